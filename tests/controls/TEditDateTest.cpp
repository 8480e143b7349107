/*
 * Drives the date box by real key and mouse events and checks its three views of one date: the
 * edited text, the date value and the calendar picker. Typing overwrites digits inside a fixed
 * mask, leaving the box normalises or marks the text, and choosing in the calendar writes back
 * into it. The clock is faked, so "today" is known, and the tests need an active window because
 * much of the behaviour hangs on focus.
 */
#include "controls/TEditDate.h"
#include "core/tarnZaman.h"
#include "tests/core/FakeClock.h"
#include "tests/support/TTestWindow.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DateBox : public ::testing::Test {
protected:
    // Declared first, so the fixed time is in force before the box below is constructed. Members
    // are initialised in order of declaration.
    FakeClock Clock{tarnZaman::EncodeDateTime(2024, 3, 5, 14, 7, 59)};
    TTestWindow Window;
    // Box and Other are children of Window and are deleted with it, so the fixture holds plain
    // pointers.
    TEditDate* Box = new TEditDate(&Window);
    QWidget* Other = new QWidget(&Window);
    TEditTarih* Edit = Box->Edit();
    int Changes = 0;

    void SetUp() override
    {
        Box->move(10, 10);
        Other->setGeometry(10, 60, 20, 20);
        Other->setFocusPolicy(Qt::StrongFocus);
        // Each change report also proves its sender is the box itself, not the inner edit or the
        // picker.
        Box->OnChange = [this](QObject* Sender) {
            EXPECT_EQ(Sender, Box);
            ++Changes;
        };
        ASSERT_TRUE(Window.ShowActive());
        // Focus starts elsewhere, so that focusing the box in a test is a real focus-in event.
        ASSERT_TRUE(TTestWindow::Focus(Other));
    }
};

TEST_F(DateBox, DigitsOverwriteInPlaceAndTheCaretJumpsSeparators)
{
    ASSERT_TRUE(TTestWindow::Focus(Box));
    EXPECT_TRUE(Edit->hasFocus());
    // The empty box shows its mask of blanks and separators while it has the focus; without focus
    // the empty text is "".
    EXPECT_EQ(Edit->text(), "  .  .    ");
    // The caret after each digit. The second digit fills place 1 and the caret skips the separator
    // at 2, landing on 3; the fourth skips from 5 to 6; the eighth fills the last place and wraps
    // to 0.
    const int carets[] = {1, 3, 4, 6, 7, 8, 9, 0};
    const QString digits = "15032024";
    for (int i = 0; i < digits.size(); ++i) {
        QTest::keyClicks(Edit, digits.mid(i, 1));
        EXPECT_EQ(Edit->cursorPosition(), carets[i]) << i;
        // Refused keys must neither move the caret nor report a change, which is why Changes ends
        // at 8 for eight digits.
        QTest::keyClicks(Edit, "a-");  // refused
    }
    EXPECT_EQ(Edit->text(), "15.03.2024");
    EXPECT_EQ(Changes, 8);
    EXPECT_EQ(Box->Value(), "15.03.2024");
    EXPECT_EQ(Box->Date(), tarnZaman::EncodeDateTime(2024, 3, 15));
    // a digit typed just before a separator belongs after it
    QTest::keyClick(Edit, Qt::Key_End);
    // Home and two steps right put the caret at 2, before the first separator. The 1 then goes to
    // place 3, turning month 03 into 13, and the caret ends at 4.
    QTest::keyClick(Edit, Qt::Key_Home);
    QTest::keyClick(Edit, Qt::Key_Right);
    QTest::keyClick(Edit, Qt::Key_Right);
    QTest::keyClicks(Edit, "1");
    EXPECT_EQ(Edit->text(), "15.13.2024");
    EXPECT_EQ(Edit->cursorPosition(), 4);
    QTest::keyClick(Edit, Qt::Key_End);
    QTest::keyClicks(Edit, "9");  // past the year: nowhere to put it
    EXPECT_EQ(Edit->text(), "15.13.2024");

    Box->SetAyirac(u'/');
    EXPECT_EQ(Edit->text(), "15/13/2024");
    Changes = 0;
    // Delete empties every place whatever the caret position and keeps the separators. Value()
    // reads "" for the bare mask, and the whole clearing counts as one change.
    QTest::keyClick(Edit, Qt::Key_Delete);
    EXPECT_EQ(Edit->text(), "  /  /    ");
    EXPECT_EQ(Box->Value(), "");
    EXPECT_EQ(Changes, 1);
}

// Select-all, then the digits: the whole date is written from its first place, wherever
// the caret was.
TEST_F(DateBox, SelectAllThenDigitsWritesTheWholeDate)
{
    Box->SetDate(tarnZaman::EncodeDateTime(2024, 3, 15));
    ASSERT_TRUE(TTestWindow::Focus(Box));
    for (Qt::Key caret : {Qt::Key_End, Qt::Key_Home}) {
        QTest::keyClick(Edit, caret);
        QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(Edit->selectedText(), Edit->text());
        QTest::keyClicks(Edit, "01012022");
        EXPECT_EQ(Edit->text(), "01.01.2022");
        EXPECT_EQ(Box->Date(), tarnZaman::EncodeDateTime(2022, 1, 1));
        // Puts the old date back so that the second pass, with the caret at Home, also has
        // something to overwrite.
        Box->SetDate(tarnZaman::EncodeDateTime(2024, 3, 15));
    }
}

// A date is normalised on leaving; text that is no date stays as typed and marked.
TEST_F(DateBox, LeavingNormalisesOrMarks)
{
    struct Case {
        QString Keys;
        QString Left;
        bool Marked;
    };
    // 31 February has eight digits but no such day, and a lone day is incomplete, so both are
    // marked. Day and month without a year are accepted with the year 2000, not the clock's 2024.
    const Case cases[] = {{"31022024", "31.02.2024", true},
                          {"15", "15.  .    ", true},
                          {"01032024", "01.03.2024", false},
                          {"0103", "01.03.2000", false}};
    for (const Case& c : cases) {
        // Empties the box and clears the previous mark, so each case starts from the bare mask.
        Box->SetDate(0);
        ASSERT_TRUE(TTestWindow::Focus(Edit));
        QTest::keyClicks(Edit, c.Keys);
        ASSERT_TRUE(TTestWindow::Focus(Other));
        EXPECT_EQ(Edit->text(), c.Left) << c.Keys.toStdString();
        EXPECT_EQ(Box->Invalid(), c.Marked) << c.Keys.toStdString();
        // The text stays for the user to correct, while the date reads as 0, the same as an empty
        // box.
        if (c.Marked) {
            EXPECT_EQ(Box->Date(), 0);
        }
    }
    Box->SetDate(0);
    EXPECT_FALSE(Box->Invalid());
    EXPECT_EQ(Edit->text(), "");
    Changes = 0;
    // One-digit parts are padded to two, and setting the whole text counts as a single change.
    Box->SetValue("7.4.2023");
    EXPECT_EQ(Edit->text(), "07.04.2023");
    EXPECT_EQ(Changes, 1);
    // The box shows only the day, yet 06:30 has to survive the round trip.
    Box->SetDateTime(tarnZaman::EncodeDateTime(2023, 4, 8, 6, 30));
    EXPECT_EQ(Box->DateTime(), tarnZaman::EncodeDateTime(2023, 4, 8, 6, 30));
}

// A day or month out of range marks the box at once: red, with a balloon saying what
// it takes, until corrected; the typed digits stay.
TEST_F(DateBox, TypedWrongIsMarkedUntilCorrected)
{
    Box->SetDate(tarnZaman::EncodeDateTime(2026, 12, 16));
    // Taken before anything wrong is typed, to compare with the marked colour and with the colour
    // after correction.
    const QColor plain = Edit->palette().color(QPalette::Base);
    ASSERT_TRUE(TTestWindow::Focus(Edit));
    // The digits overwrite day 16 from the first place, giving 61.12.2026. The mark must appear
    // while the edit still has the focus.
    QTest::keyClicks(Edit, "61");
    EXPECT_EQ(Edit->text(), "61.12.2026");
    ASSERT_TRUE(Box->Invalid());
    EXPECT_NE(Edit->palette().color(QPalette::Base), plain);
    const TBalloonHint* balloon = Edit->Mark().Balloon();
    ASSERT_TRUE(balloon);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->Title(), "Geçersiz tarih");
    EXPECT_EQ(balloon->Text(), "Takvimde olan bir gün giriniz: gün 01-31, ay 01-12,\nyıl dört haneli (örnek: 28.02.2026)");
    TTestWindow::SavePng(&Window, "date_box_invalid");
    TTestWindow::SavePng(const_cast<TBalloonHint*>(balloon), "date_box_invalid_balloon");

    // left as it is: kept, still marked
    ASSERT_TRUE(TTestWindow::Focus(Other));
    EXPECT_EQ(Edit->text(), "61.12.2026");
    EXPECT_TRUE(Box->Invalid());
    ASSERT_TRUE(TTestWindow::Focus(Edit));
    // Coming back puts the caret at the first place again, so 16 replaces 61 and the mark goes
    // without leaving the box.
    QTest::keyClicks(Edit, "16");
    EXPECT_FALSE(Box->Invalid());
    EXPECT_FALSE(balloon->isVisible());
    EXPECT_EQ(Edit->palette().color(QPalette::Base), plain);
    EXPECT_EQ(Box->Date(), tarnZaman::EncodeDateTime(2026, 12, 16));

    // a month of 15 too; Delete empties the box and the mark goes with the text
    QTest::keyClicks(Edit, "15");
    // The caret stood at 3 after the corrected day, so 15 went into the month and the text became
    // 16.15.2026.
    EXPECT_TRUE(Box->Invalid());
    QTest::keyClick(Edit, Qt::Key_Delete);
    EXPECT_FALSE(Box->Invalid());
}

TEST_F(DateBox, EmptyDatePointsThePickerAtToday)
{
    Box->SetDate(tarnZaman::EncodeDateTime(2020, 1, 2));
    EXPECT_EQ(Box->Picker()->Date(), tarnZaman::EncodeDateTime(2020, 1, 2));
    Changes = 0;
    Box->SetDate(0);
    EXPECT_EQ(Edit->text(), "");
    // The picker gets the clock's day without its 14:07:59.
    EXPECT_EQ(Box->Picker()->Date(), tarnZaman::EncodeDateTime(2024, 3, 5));
    // Emptying through SetDate is not reported, unlike the Delete key and SetValue.
    EXPECT_EQ(Changes, 0);
    // Moves the picker away while the box stays empty; focusing the edit must point it back at
    // today.
    Box->Picker()->SetDate(tarnZaman::EncodeDateTime(2019, 1, 1));
    ASSERT_TRUE(TTestWindow::Focus(Edit));
    EXPECT_EQ(Box->Picker()->Date(), tarnZaman::EncodeDateTime(2024, 3, 5));
}

TEST_F(DateBox, ChoosingInTheCalendarWritesTheTextOnceAndReturnsFocus)
{
    Box->SetDate(tarnZaman::EncodeDateTime(2024, 3, 1));
    Changes = 0;
    QTest::mouseClick(Box->Picker(), Qt::LeftButton);
    QCalendarWidget* calendar = Box->Picker()->Calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 1));
    // This only moves the selection. Return in the day view makes the choice, and the calendar
    // closes after it.
    calendar->setSelectedDate(QDate(2024, 3, 15));
    QWidget* days = calendar->findChild<QAbstractItemView*>();
    ASSERT_NE(days, nullptr);
    QTest::keyClick(days, Qt::Key_Return);
    TTestWindow::Pump();
    // Calendar() is null while the drop-down is closed, so this confirms that the choice closed
    // it.
    EXPECT_EQ(Box->Picker()->Calendar(), nullptr);
    EXPECT_EQ(Box->Value(), "15.03.2024");
    EXPECT_EQ(Changes, 1);
    // the offscreen platform leaves no window active after a popup; the desktop's manager does
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Edit->hasFocus(); }, 5000));

    // closing without a choice changes nothing
    Box->Picker()->DropDown();
    Box->Picker()->Calendar()->close();
    TTestWindow::Pump();
    EXPECT_EQ(Box->Value(), "15.03.2024");
    EXPECT_EQ(Changes, 1);
}

TEST_F(DateBox, WidthFollowsTheFont)
{
    // The font is read at each call, so the second comparison measures the enlarged font.
    auto expected = [&] { return QFontMetrics(Edit->font()).horizontalAdvance("000.00.0000") + 5 + 19; };
    EXPECT_EQ(Box->width(), expected());
    int sizes = 0;
    Box->OnSize = [&](QObject*) { ++sizes; };
    QFont f = Box->font();
    f.setPointSize(f.pointSize() + 6);
    Box->setFont(f);
    EXPECT_EQ(Box->width(), expected());
    EXPECT_EQ(Box->Picker()->x(), Edit->width() - 1);
    // At least one report: a font change may resize the box in more than one step.
    EXPECT_GE(sizes, 1);
    // in a row of a layout it takes its own width: no empty box beside the picker
    QWidget row;
    auto* l = new QHBoxLayout(&row);
    auto* inRow = new TEditDate(&row);
    l->addWidget(inRow);
    // The stretch takes the rest of the 600 pixels, so any extra width would come from the box's
    // own size rules.
    l->addStretch(1);
    row.resize(600, 40);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    EXPECT_EQ(inRow->width(), inRow->Edit()->width() + 19);
    EXPECT_EQ(inRow->width(), inRow->sizeHint().width());
}

}  // namespace
