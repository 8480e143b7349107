/*
 * Exercises the order edit in its number, free text, date and time formats, mostly through tables
 * of typed keys with the expected text, caret and beeps. Each table row sets the format and the
 * text, gives the edit the focus and types through the fixture, which turns single letters into
 * editing keys. A second edit takes the focus away, because entering is what lays out an empty
 * mask and leaving is what completes a half-typed date or time. Completion is also checked
 * directly through CompleteOnExit, without a window. The decimal separator is shared by the whole
 * program, so number tests that depend on it pin it and put it back afterwards.
 */
#include "controls/TOrderEdit.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"
#include "platform/TMessageSink.h"
#include "tests/support/TTestWindow.h"

#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Pins the decimal separator for one test.
class PinnedSeparator {
public:
    // SetOndalik_Ayiraci hands back the separator it replaces. Keeping that one lets the
    // destructor restore it even when an ASSERT leaves the test early.
    explicit PinnedSeparator(QChar C) : FOld(tarnMath::SetOndalik_Ayiraci(C)) {}
    ~PinnedSeparator() { tarnMath::SetOndalik_Ayiraci(FOld); }

private:
    QChar FOld;
};

class OrderEdit : public ::testing::Test {
protected:
    TTestWindow Window;
    TOrderEdit* Edit = new TOrderEdit(&Window);
    TOrderEdit* Next = new TOrderEdit(&Window);
    TRecordingSink Sink;

    void SetUp() override
    {
        Edit->setGeometry(10, 10, 200, 24);
        Next->setGeometry(10, 50, 200, 24);
        ASSERT_TRUE(Window.ShowActive());
    }

    // Digits and signs as typed; R and L are the arrow keys, B Backspace, D Delete, H Home, E End,
    // A Ctrl+A, M a mark over the whole text (as a mouse drag leaves it).
    void Type(const QString& Keys)
    {
        // The letters R, L, B, D, H, E, A and M are taken as commands, so a key table cannot type
        // them as text; lower-case letters go through as they are.
        for (QChar c : Keys) {
            if (c == u'R')
                QTest::keyClick(Edit, Qt::Key_Right);
            else if (c == u'L')
                QTest::keyClick(Edit, Qt::Key_Left);
            else if (c == u'B')
                QTest::keyClick(Edit, Qt::Key_Backspace);
            else if (c == u'D')
                QTest::keyClick(Edit, Qt::Key_Delete);
            else if (c == u'H')
                QTest::keyClick(Edit, Qt::Key_Home);
            else if (c == u'E')
                QTest::keyClick(Edit, Qt::Key_End);
            else if (c == u'A')
                QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
            else if (c == u'M')
                Edit->selectAll();
            else
                QTest::keyClicks(Edit, QString(c));
        }
        TTestWindow::Pump();
    }

    // The format is set before the focus arrives, because an empty edit lays out its mask on
    // entering. If the edit already had the focus, nothing would be entered, so the date and time
    // tests move to Next first.
    void Start(TEditFormat F)
    {
        Edit->EditType().InputFormat = F;
        ASSERT_TRUE(TTestWindow::Focus(Edit));
    }
};

struct NumberCase {
    TEditFormat Format;
    int FractionSize;
    // Counts the digits before the decimal separator, without thousands separators; 0 sets no
    // width. With 4, the keys 12345,678 keep 2.345 and, for a fraction size of 2, the decimals 67.
    int LengthInput;
    int64_t Min;
    int64_t Max;
    QString Keys;  // with "," as the decimal separator; swapped for the "." run
    QString Text;
    bool Beeps;
};

// Widths, fraction sizes and limits act differently. A digit past the width pushes the oldest one
// out: with width 3, 1005 becomes 005 and then 5. A digit past the fraction size is dropped
// silently. A digit that breaks a limit is refused with a beep: with a maximum of 9999 the 5 of
// 12345 is refused and 1.234 stays.
TEST_F(OrderEdit, NumberTypingTableWithEitherSeparator)
{
    const int64_t big = std::numeric_limits<int64_t>::max();
    const NumberCase cases[] = {
        {efNumber, 0, 0, -100, big, "-12", "-12", false},
        {efNumber, 0, 0, 0, big, "-12", "-", true},  // -1 is below the default minimum
        {efNumber, 0, 3, 0, big, "1234", "234", false}, // past the width the oldest digit rolls out
        {efNumber, 0, 3, -10000, big, "-1234", "-234", false}, // the sign stays in front
        {efNumber, 0, 3, -10000, big, "-123-", "-123", false}, // a sign after the digits is no digit
        {efNumber, 0, 3, 0, big, "1005", "5", false}, // the zeros left in front go
        {efNumber, 0, 0, 0, big, "1a2,+", "12", false},
        {efNumber, 0, 0, 0, big, "0012", "12", false},
        {efRealNumber, 0, 0, 0, big, "1,5", "15", false},
        {efRealNumber, 2, 0, 0, big, "1,567", "1,56", false},
        {efRealNumber, 2, 0, 0, big, "00,50", "0,50", false},
        {efRealNumber, 2, 0, 0, big, ",", "", false},
        {efCurrency, 0, 0, 0, big, "1234567", "1.234.567", false},
        {efCurrency, 0, 0, 0, big, "-12", "12", false},
        {efCurrency, 2, 4, 0, big, "12345,678", "2.345,67", false},
        // limits hold when the text carries thousands separators or a fraction
        {efCurrency, 0, 0, 0, 9999, "12345", "1.234", true},
        {efRealNumber, 2, 0, 0, 10, "10,5", "10,", true},
        {efRealNumber, 2, 0, -5, big, "-5,0", "-5,0", false},
        {efRealNumber, 2, 0, -5, big, "-5,01", "-5,0", true},
        {efRealNumber, 2, 0, 0, 10, "10,0", "10,0", false},
    };
    for (QChar sep : {QChar(u','), QChar(u'.')}) {
        PinnedSeparator pin(sep);
        // The thousands separator is the other one of the two characters.
        const QChar step = sep == u',' ? QChar(u'.') : QChar(u',');
        auto swap = [&](QString s) {
            // Both characters are exchanged in one pass, so a comma already turned into a point is
            // not turned back. In the "." run 2.345,67 becomes 2,345.67.
            for (QChar& c : s)
                c = c == u',' ? sep : c == u'.' ? step : c;
            return s;
        };
        for (const NumberCase& c : cases) {
            SCOPED_TRACE((QString("sep %1 keys %2 format %3").arg(sep).arg(c.Keys).arg(int(c.Format))).toStdString());
            // TOrderEditType takes the width first, then the format and the fraction size, which
            // is not the field order of NumberCase.
            Edit->EditType() = TOrderEditType{c.LengthInput, c.Format, c.FractionSize, c.Min, c.Max};
            Edit->setText(QString());
            ASSERT_TRUE(TTestWindow::Focus(Edit));
            // Cleared after the text is set and the focus has arrived, so that only beeps from the
            // typed keys count.
            Sink.Beeps.clear();
            Type(swap(c.Keys));
            // The text is filled with blanks in front to align it right, so it is trimmed before
            // the comparison.
            EXPECT_EQ(tarnStr::Trim(Edit->text()), swap(c.Text));
            EXPECT_EQ(!Sink.Beeps.empty(), c.Beeps);
            EXPECT_EQ(Edit->cursorPosition(), Edit->text().size());
        }
    }
}

// Marks and caret moves do not change where a digit goes. For 35261 with width 5 and the keys
// A5263, Ctrl+A marks nothing and the digits roll in at the end: 52615, 26152, 61526, 15263.
// Backspace likewise takes the last digit, even with the whole text marked.
TEST_F(OrderEdit, NumberTypingGoesToTheEndWhateverIsMarked)
{
    PinnedSeparator pin(u',');
    const struct {
        TEditFormat Format;
        int FractionSize;
        int LengthInput;
        QString Start;
        QString Keys;
        QString Text;
        bool Beeps;
    } cases[] = {
        {efNumber, 0, 5, "35261", "A5263", "15263", false},
        {efNumber, 0, 5, "35261", "5", "52615", false},
        {efNumber, 0, 5, "35261", "AB7", "35267", false},
        {efNumber, 0, 5, "35261", "B", "3526", false},
        {efNumber, 0, 5, "35261", "A-", "35261", false},
        {efNumber, 0, 5, "35261", "AD7", "7", false}, // Delete clears the number
        {efNumber, 0, 5, "35261", "HL9", "52619", false}, // typed at the end wherever the caret went
        {efNumber, 0, 5, "35261", "M9", "52619", false},
        {efNumber, 0, 5, "35261", "MB", "3526", false},
        {efNumber, 0, 0, "900000", "1", "900000", true}, // the limit reads the digit appended at the end
        {efCurrency, 2, 4, "1.234,56", "M7", "1.234,56", false},
        {efCurrency, 2, 4, "1.234", "A5", "2.345", false},
        {efRealNumber, 2, 3, "12,5", "A0,25", "12,50", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.Start + " keys " + c.Keys).toStdString());
        Edit->EditType() = TOrderEditType{c.LengthInput, c.Format, c.FractionSize, -1000, 1000000};
        Edit->setText(c.Start);
        ASSERT_TRUE(TTestWindow::Focus(Edit));
        Sink.Beeps.clear();
        Type(c.Keys);
        EXPECT_EQ(tarnStr::Trim(Edit->text()), c.Text);
        EXPECT_EQ(!Sink.Beeps.empty(), c.Beeps);
        // Leaves the edit, so that the next row gets its format and text while the edit is without
        // focus and then enters it anew.
        ASSERT_TRUE(TTestWindow::Focus(Next));
    }
    // Ctrl+A marks nothing: the caret stays at the end, where the next digit goes
    Edit->setText("42");
    ASSERT_TRUE(TTestWindow::Focus(Edit));
    Type("A");
    EXPECT_FALSE(Edit->hasSelectedText());
    EXPECT_EQ(Edit->cursorPosition(), Edit->text().size());
}

TEST_F(OrderEdit, ProgramTextIsNormalisedAndRightAligned)
{
    PinnedSeparator pin(u',');
    Edit->EditType().InputFormat = efRealNumber;
    Edit->EditType().FractionSize = 2;
    int changes = 0;
    Edit->OnChange = [&](QObject*) { ++changes; };
    // "-,5" is cleared as a whole, while a lone sign and a text such as "a1" stay as written.
    const std::pair<QString, QString> cases[] = {
        {"-,5", ""}, {"0012", "12"}, {"00,50", "0,50"}, {"1,2345", "1,23"}, {"+7", "+7"}, {"-", "-"}, {"a1", "a1"},
    };
    for (const auto& [in, out] : cases) {
        Edit->setText(in);
        EXPECT_EQ(tarnStr::Trim(Edit->text()), out) << in.toStdString();
    }
    EXPECT_EQ(changes, int(std::size(cases)));  // once per write, not for the edit's own rewrite

    // blanks fill the width; one more would not fit
    Edit->setText(QString());
    const QFontMetrics fm(Edit->font());
    // The fill is measured against the width less 6 pixels, so this has to agree with the edit's
    // own calculation.
    const int w = Edit->width() - 6;
    EXPECT_TRUE(tarnStr::Trim(Edit->text()).isEmpty());
    // Together with the next check this fixes the exact number of blanks: those present fit, and
    // one more does not.
    EXPECT_LE(fm.horizontalAdvance(Edit->text()), w);
    EXPECT_GT(fm.horizontalAdvance(Edit->text() + u' '), w);
    Edit->setText("12");
    EXPECT_TRUE(Edit->text().endsWith("12"));
    EXPECT_GT(fm.horizontalAdvance(Edit->text() + u' '), w);
    const QString wide(200, u'9');
    Edit->setText(wide);
    EXPECT_EQ(Edit->text(), wide);  // wider than the edit: no padding
}

TEST_F(OrderEdit, NumberEditingKeys)
{
    PinnedSeparator pin(u',');
    Start(efCurrency);
    Type("12345");
    QTest::keyClick(Edit, Qt::Key_Home);
    EXPECT_EQ(Edit->cursorPosition(), Edit->text().size());
    Type("B");
    // Backspace takes the 5 off 12.345 and the separators are set anew for the digits left.
    EXPECT_EQ(tarnStr::Trim(Edit->text()), "1.234");
    // Delete clears the whole number, not one digit.
    Type("D");
    EXPECT_EQ(tarnStr::Trim(Edit->text()), "");
    Type("7");
    Type(QString(TOrderEdit::ClearCode));
    EXPECT_EQ(tarnStr::Trim(Edit->text()), "");

    // read-only: nothing typed, Backspace and Delete change nothing
    Type("42");
    Edit->setReadOnly(true);
    Type("1BD");
    EXPECT_EQ(tarnStr::Trim(Edit->text()), "42");
    Edit->setReadOnly(false);

    // Enter inserts nothing and moves on
    QTest::keyClick(Edit, Qt::Key_Return);
    // Waits for up to five seconds, since the focus need not have moved by the time keyClick
    // returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Next->hasFocus(); }, 5000));
    EXPECT_EQ(tarnStr::Trim(Edit->text()), "42");
}

TEST_F(OrderEdit, KeyPressHandlerRunsFirstAndMayChangeTheKey)
{
    Start(efNumber);
    // The edit works with the key as the handler leaves it: the 5 goes in as 6, and the 9, set to
    // null, is dropped.
    Edit->OnKeyPress = [](QObject*, QChar& Key) {
        if (Key == u'5')
            Key = u'6';
        else if (Key == u'9')
            Key = QChar();
    };
    Type("159");
    EXPECT_EQ(tarnStr::Trim(Edit->text()), "16");
}

TEST_F(OrderEdit, NoneFormatPassesTextButChecksDigits)
{
    PinnedSeparator pin(u',');
    Start(efNone);
    // The limits are set with the focus already in the edit and still hold for the next key.
    Edit->EditType().MinValue = -10;
    Edit->EditType().MaxValue = 50;
    // -1 is inside the limits, but -12 is below -10, so the 2 is refused with a beep.
    Type("-12");
    EXPECT_EQ(Edit->text(), "-1");
    EXPECT_EQ(Sink.Beeps, std::vector<unsigned>{0});
    Edit->setText(QString());
    // "50," still reads as 50, while 50,5 would be above the maximum.
    Type("50,5");
    EXPECT_EQ(Edit->text(), "50,");
    Edit->setText("ab");
    Type("7x");
    EXPECT_EQ(Edit->text(), "ab7x");  // no number: reads as 0, inside the limits
}

// Caret is the zero-based cursor position after the last key. It is 0 again once the last field is
// full.
struct DateCase {
    TEditFormat Format;
    QString Keys;
    QString Text;
    int Caret;
};

// A field is checked when its second digit arrives, and a refused one is blanked with the caret
// back at its start. In 1513 the day 15 is taken, month 13 is not, and the caret waits at 3. Left
// steps back over the separator, so 31L0 replaces the 1 and gives 30. Right out of a half-typed
// day blanks it, as in 1R. 00 is refused as a day but is a valid hour.
TEST_F(OrderEdit, DateTimeTypingTable)
{
    const DateCase cases[] = {
        {efDateddmmyy, "32", "  .  .    ", 0},
        {efDateddmmyy, "31", "31.  .    ", 3},
        {efDateddmmyy, "00", "  .  .    ", 0},
        {efDateddmmyy, "1a+B", "1 .  .    ", 1},
        {efDateddmmyy, "15032024", "15.03.2024", 0},
        {efDateddmmyy, "1513", "15.  .    ", 3},
        {efDateddmmyy, "31L", "31.  .    ", 1},
        {efDateddmmyy, "31L0", "30.  .    ", 3},
        {efDateddmmyy, "RR", "  .  .    ", 0},
        {efDateddmmyy, "1R", "  .  .    ", 0},
        {efDateddmmyy, "15R", "15.  .    ", 4},
        {efDatemmddyy, "1331", "  .  .    ", 0},
        {efDatemmddyy, "1231", "12.31.    ", 6},
        {efDateyymmdd, "202415", "2024.  .  ", 5},
        {efDateyymmdd, "20241232", "2024.12.  ", 8},
        {efDateyymmdd, "2024123", "2024.12.3 ", 9},
        {efTimeHrMin, "00", "00:  ", 3},
        {efTimeHrMin, "2359", "23:59", 0},
        {efTimeHrMin, "2360", "23:  ", 3},
        {efTimeHrMin, "24", "  :  ", 0},
        {efTimeHrMinSecSl, "12345699", "12:34:56:99", 0},
        {efTimeHrMinSec, "123460", "12:34:  ", 6},
        // Home and End leave the caret at the typing place: the digits go on in order
        {efTimeHrMinSec, "H0830", "08:30:  ", 6},
        {efTimeHrMinSec, "12H34", "12:34:  ", 6},
        {efTimeHrMinSec, "1E2H3", "12:3 :  ", 4},
        {efTimeHrMin2, "1230", "12:30 ~   :  ", 8},
        {efTimeHrMin2, "12301345", "12:30 ~ 13:45", 0},
        {efDateTimeddmmyyHrMin, "01022024", "01.02.2024    :  ", 12},
        {efDateTimeddmmyyHrMin, "01022024L", "01.02.2024    :  ", 9},
        {efDateTimeddmmyyHrMinSec, "01022024235960", "01.02.2024  23:59:  ", 18},
        {efDateTimemmddyyHrMin, "1331", "  .  .        :  ", 0},
        {efDateTimeyymmddHrMin, "202403152", "2024.03.15  2 :  ", 13},
        {efDateTimeyymmddHrMinSec, "2024031524", "2024.03.15    :  :  ", 12},
        // the range formats step over " ~ " and wrap like the single ones
        {efTimeHrMinSec2, "123456", "12:34:56 ~   :  :  ", 11},
        {efTimeHrMinSec2, "123456235959", "12:34:56 ~ 23:59:59", 0},
        {efDateTimeddmmyyHrMin2, "010220241200", "01.02.2024  12:00 ~   .  .        :  ", 20},
        {efDateTimeddmmyyHrMinSec2, "010220241200003", "01.02.2024  12:00:00 ~ 3 .  .        :  :  ", 24},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE((QString("format %1 keys %2").arg(int(c.Format)).arg(c.Keys)).toStdString());
        // The edit is emptied while Next has the focus; entering it again then has to bring up the
        // mask of the new format.
        ASSERT_TRUE(TTestWindow::Focus(Next));
        Edit->setText(QString());
        Start(c.Format);
        EXPECT_EQ(Edit->text(), TOrderEdit::EmptyMask(c.Format));
        EXPECT_EQ(Edit->cursorPosition(), 0);
        Type(c.Keys);
        EXPECT_EQ(Edit->text(), c.Text);
        EXPECT_EQ(Edit->cursorPosition(), c.Caret);
    }
}

// Day_End allows 24:00 as the last time of the edit, which in a range is the end and not the
// begin. Typing 24 fills in the minutes 00 at once and leaves the caret on them at 3. Typing 00
// over them wraps to 0, while 30 is refused and blanks the minutes.
TEST_F(OrderEdit, AnEndOfTheDayEditTakes2400AsItsLastTime)
{
    const struct
    {
        TEditFormat Format;
        QString Keys, Text;
        int Caret;
    } cases[] = {
        {efTimeHrMin, "24", "24:00", 3},       // the minutes of 24 are 00
        {efTimeHrMin, "2400", "24:00", 0},     // and typing them over wraps on
        {efTimeHrMin, "2430", "24:  ", 3},     // 24:30 is no time
        {efTimeHrMin, "25", "  :  ", 0},
        {efTimeHrMin2, "24", "  :   ~   :  ", 0}, // the begin stays within the day
        {efTimeHrMin2, "080024", "08:00 ~ 24:00", 11},
        {efTimeHrMin2, "08002415", "08:00 ~ 24:  ", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((QString("format %1 keys %2").arg(int(c.Format)).arg(c.Keys)).toStdString());
        ASSERT_TRUE(TTestWindow::Focus(Next));
        Edit->setText(QString());
        Edit->EditType().Day_End = true;
        Start(c.Format);
        Type(c.Keys);
        EXPECT_EQ(Edit->text(), c.Text);
        EXPECT_EQ(Edit->cursorPosition(), c.Caret);
    }
    // leaving keeps 24:00, and only with the switch
    ASSERT_TRUE(TTestWindow::Focus(Next));
    Edit->setText(QString());
    Start(efTimeHrMin2);
    Type("080024");
    ASSERT_TRUE(TTestWindow::Focus(Next));
    EXPECT_EQ(Edit->text(), "08:00 ~ 24:00");
    // The last argument plays the part of Day_End. Without it 24:00 is refused and comes back
    // empty, and so does a range that begins at 24:00 even with it.
    EXPECT_EQ(TOrderEdit::CompleteOnExit("08:00 ~ 24:00", efTimeHrMin2, true), "08:00 ~ 24:00");
    EXPECT_EQ(TOrderEdit::CompleteOnExit("24:00", efTimeHrMin, true), "24:00");
    EXPECT_EQ(TOrderEdit::CompleteOnExit("24:00", efTimeHrMin, false), "");
    EXPECT_EQ(TOrderEdit::CompleteOnExit("24:01", efTimeHrMin, true), "");
    EXPECT_EQ(TOrderEdit::CompleteOnExit("24:00 ~ 08:00", efTimeHrMin2, true), "");
}

TEST_F(OrderEdit, DateDeleteClearsAndABrokenLayoutIsRepairedByTheNextKey)
{
    ASSERT_TRUE(TTestWindow::Focus(Next));
    Start(efDateddmmyy);
    Type("1503");
    // Delete empties the whole mask, not just one place, so the 2 typed next lands in the first
    // place of the day.
    Type("D");
    EXPECT_NE(Edit->text().left(2), "15");
    Type("2");
    EXPECT_EQ(Edit->text(), "2 .  .    ");
    Edit->setText("garbage");
    // The garbage does not fit the date mask; the key first brings the mask back and then puts the
    // 1 in its first place.
    Type("1");
    EXPECT_EQ(Edit->text(), "1 .  .    ");
    Edit->setReadOnly(true);
    Type("5");
    EXPECT_EQ(Edit->text(), "1 .  .    ");
}

TEST_F(OrderEdit, ClickOnASeparatorOrPastTheMaskGoesToTheStart)
{
    ASSERT_TRUE(TTestWindow::Focus(Next));
    Start(efDateddmmyy);
    Type("1503");
    // Finds a pixel for a cursor position by trying each x at half height, so the test does not
    // depend on the font. It returns (-1, -1) if none matches.
    auto pointOf = [&](int Pos) {
        for (int x = 0; x < Edit->width(); ++x)
            if (Edit->cursorPositionAt(QPoint(x, Edit->height() / 2)) == Pos)
                return QPoint(x, Edit->height() / 2);
        return QPoint(-1, -1);
    };
    QTest::mouseClick(Edit, Qt::LeftButton, {}, pointOf(4));
    // FPoz counts from 1 and the cursor position from 0, so position 4, in front of the 3 of the
    // month, is 5 here. The 4 then replaces that 3.
    EXPECT_EQ(Edit->FPoz, 5);
    Type("4");
    EXPECT_EQ(Edit->text(), "15.04.    ");
    QTest::mouseClick(Edit, Qt::LeftButton, {}, pointOf(2));  // before the "."
    EXPECT_EQ(Edit->FPoz, 1);  // the next digit would land on the ".": back to the start
    EXPECT_EQ(Edit->cursorPosition(), 0);
    QTest::mouseClick(Edit, Qt::LeftButton, {}, QPoint(Edit->width() - 3, Edit->height() / 2));
    EXPECT_EQ(Edit->FPoz, 1);
    EXPECT_EQ(Edit->cursorPosition(), 0);
}

// An empty Completed means that the text was refused and cleared.
struct ExitCase {
    TEditFormat Format;
    QString Text;
    QString Completed;
};

// Blanks in a field become leading zeros, so "1 .2 .24  " gives 01.02.0024: the year is taken as
// typed and no century is added. A date without a time gets 00:00:00, but a time without a date is
// cleared. A time may be cut short, as 9:5 becomes 09:05:00, whereas a date one character short is
// cleared. The formats in the last three rows return their text unchanged.
TEST(OrderEditCompletion, CompletionOnExitTable)
{
    const ExitCase cases[] = {
        {efDateddmmyy, "1 .2 .24  ", "01.02.0024"},
        {efDateddmmyy, "  .  .    ", ""},
        {efDateddmmyy, "01.31.2024", ""},
        {efDateddmmyy, "31.02.2024", "31.02.2024"},  // the day is checked against 31 only
        {efDateddmmyy, "01/02/2024", ""},
        {efDateddmmyy, "01.02.202", ""},
        {efDatemmddyy, "12.31.2024", "12.31.2024"},
        {efDatemmddyy, "31.12.2024", ""},
        {efDateyymmdd, "2024.2 .5 ", "2024.02.05"},
        {efDateyymmdd, "2024.05.32", ""},
        {efTimeHrMin, " 9: 5", "09:05"},
        {efTimeHrMin, "  :  ", ""},
        {efTimeHrMin, "24:00", ""},
        {efTimeHrMinSec, "12:  :30", "12:00:30"},
        {efTimeHrMinSec, "9:5", "09:05:00"},
        {efTimeHrMinSec, "23:60:00", ""},
        {efTimeHrMinSecSl, "  :  :  :  ", "00:00:00:00"},
        {efTimeHrMinSecSl, "1 :2 :3 :4 ", "01:02:03:04"},
        {efTimeHrMin2, "12:30 ~   :  ", ""},
        {efTimeHrMin2, "1 :3  ~  9: 5", "01:03 ~ 09:05"},
        {efTimeHrMin2, "12:30 ~ 24:00", ""},
        {efDateTimeddmmyyHrMinSec, "15.03.2024    :  :  ", "15.03.2024  00:00:00"},
        {efDateTimeddmmyyHrMinSec, "  .  .      12:00:00", ""},
        {efDateTimeddmmyyHrMinSec, "15.03.2024   1: 2: 3", "15.03.2024  01:02:03"},
        {efDateTimeddmmyyHrMin, "15.13.2024  10:00", ""},
        {efDateTimemmddyyHrMin, "12.31.2024   9: 5", "12.31.2024  09:05"},
        {efDateTimeyymmddHrMin, "2024.03.15   9: 5", "2024.03.15  09:05"},
        {efDateTimeyymmddHrMinSec, "2024.3 .15  12:  :  ", "2024.03.15  12:00:00"},
        {efDateTimeyymmddHrMinSec, "2024.03.15  12:00", ""},
        {efTimeHrMinSec2, "1 :  :   ~   :  :  ", "1 :  :   ~   :  :  "},
        {efDateTimeddmmyyHrMin2, "x", "x"},
        {efNumber, " 12", " 12"},
    };
    for (const ExitCase& c : cases)
        EXPECT_EQ(TOrderEdit::CompleteOnExit(c.Text, c.Format), c.Completed)
            << int(c.Format) << " " << c.Text.toStdString();
}

TEST_F(OrderEdit, LeavingCompletesBeforeOnExitWithoutChangeEvents)
{
    ASSERT_TRUE(TTestWindow::Focus(Next));
    Start(efDateddmmyy);
    Type("150324");
    int changes = 0;
    QString seen = "unset";
    // Set only after the date was typed, so the counter starts with what leaving the edit does.
    Edit->OnChange = [&](QObject*) { ++changes; };
    Edit->OnExit = [&](QObject*) { seen = Edit->text(); };
    ASSERT_TRUE(TTestWindow::Focus(Next));
    EXPECT_EQ(Edit->text(), "15.03.0024");
    // The exit handler already sees the completed text, so the completion has run before it.
    EXPECT_EQ(seen, "15.03.0024");
    EXPECT_EQ(changes, 0);

    // entering again keeps a complete text and puts the caret at the start
    Start(efDateddmmyy);
    EXPECT_EQ(Edit->text(), "15.03.0024");
    EXPECT_EQ(Edit->cursorPosition(), 0);
    // The 3 goes in and the 2 makes 32, which blanks the day. Each of the two keys raises one
    // change event; going back to the old date on leaving raises none.
    Type("32");
    EXPECT_EQ(Edit->text(), "  .03.0024");
    // the refused day is not completed away: the date the edit was entered with stays
    ASSERT_TRUE(TTestWindow::Focus(Next));
    EXPECT_EQ(Edit->text(), "15.03.0024");
    EXPECT_EQ(changes, 2);  // the two typed keys only
}

// A field typed out of range is blanked and the edit says why, red, until the field is
// typed right; left before that, it keeps the text it was entered with.
TEST_F(OrderEdit, AFieldOutOfRangeIsToldAndNeverCompletedAway)
{
    ASSERT_TRUE(TTestWindow::Focus(Next));
    Edit->EditType().Day_End = true;
    Edit->setText("08:00 ~ 17:00");
    // Taken before the first refusal, so that it can be compared with the colour during the mark
    // and after it.
    const QColor plain = Edit->palette().color(QPalette::Base);
    Start(efTimeHrMin2);
    Type("25");
    EXPECT_EQ(Edit->text(), "  :00 ~ 17:00");
    ASSERT_TRUE(Edit->Mark().Shown());
    EXPECT_NE(Edit->palette().color(QPalette::Base), plain);
    // The pointer is kept for the loop below, which reads each new rule from this same balloon.
    const TBalloonHint* balloon = Edit->Mark().Balloon();
    ASSERT_TRUE(balloon);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->Title(), "Geçersiz değer: 25");
    EXPECT_EQ(balloon->Text(), "Saat 00 ile 23 arasında olmalı.");
    TTestWindow::SavePng(const_cast<TBalloonHint*>(balloon), "order_edit_out_of_range_balloon");

    // After the refusal the caret is back at the start of the hour, so 09 fills the blank and 30
    // goes over the 00. The hour typed right takes the mark away and the plain colour returns.
    Type("0930");
    EXPECT_EQ(Edit->text(), "09:30 ~ 17:00");
    EXPECT_FALSE(Edit->Mark().Shown());
    EXPECT_EQ(Edit->palette().color(QPalette::Base), plain);

    // Each row types into the end of the range, after 0930 has filled the begin. 2470 first gives
    // 24:00 and then loses its minutes to the refused 70. 31 blanks only the hour and leaves the
    // :00 of the old end. The hour rule has a second line here because an end may also be 24:00.
    const struct
    {
        const char* Keys;
        const char* Text;
        const char* Rule;
    } refused[] = {
        {"2470", "09:30 ~ 24:  ", "Saat 24 ise dakika 00 olmalı."},
        {"1275", "09:30 ~ 12:  ", "Dakika 00 ile 59 arasında olmalı."},
        {"31", "09:30 ~   :00", "Saat 00 ile 23 arasında olmalı.\nBitiş saati 24:00 da olabilir."},
    };
    for (const auto& r : refused) {
        // The text has to be set while the edit is without focus, because the text it holds on
        // entering is the one it goes back to.
        ASSERT_TRUE(TTestWindow::Focus(Next));
        Edit->setText("08:00 ~ 17:00");
        Start(efTimeHrMin2);
        Type("0930");
        Type(r.Keys);
        EXPECT_EQ(Edit->text(), r.Text) << r.Keys;
        EXPECT_EQ(balloon->Text(), QString::fromUtf8(r.Rule)) << r.Keys;
        ASSERT_TRUE(TTestWindow::Focus(Next));
        // Going back covers the whole text: the begin 09:30 was valid, but it is given up together
        // with the refused end.
        EXPECT_EQ(Edit->text(), "08:00 ~ 17:00") << r.Keys;
        EXPECT_FALSE(Edit->Mark().Shown()) << r.Keys;
    }
}

}  // namespace
