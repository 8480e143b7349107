/*
 * Types and pastes into a number edit and a hex edit as a user would, and checks the text, the
 * numeric value, the caret and the beeps. The number tests share a fixture that gives the edit the
 * focus, offers a second edit to leave to, and records beeps in a sink. They set limits first and
 * type afterwards, because a new limit may itself change the value and the text. What the edit
 * refuses while typing and what it corrects only on leaving are checked separately.
 */
#include "controls/TNumberEdit.h"
#include "controls/TWexoHexEdit.h"
#include "platform/TMessageSink.h"
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Window is declared first because both edits are created with it as their parent; it also deletes
// them, so the raw pointers need no cleanup.
struct NumberFixture : ::testing::Test {
    TTestWindow Window;
    TNumberEdit* Edit = new TNumberEdit(&Window);
    QLineEdit* Other = new QLineEdit(&Window);
    TRecordingSink Sink;
    void SetUp() override
    {
        Other->move(0, 50);
        ASSERT_TRUE(Window.ShowActive());
        ASSERT_TRUE(TTestWindow::Focus(Edit));
    }
    void Type(const QString& s) { QTest::keyClicks(Edit, s); }
    // Goes through the clipboard and Ctrl+V, so the text takes the edit's own paste path and
    // replaces what the clipboard held.
    void Paste(const QString& s)
    {
        QApplication::clipboard()->setText(s);
        QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    }
};
}  // namespace

TEST_F(NumberFixture, DigitPastTheUpperLimitIsRefusedWithABeep)
{
    Edit->Value_Limit().SetMinValue(1);
    Edit->Value_Limit().SetMaxValue(65535);
    EXPECT_EQ(Edit->text(), "1");  // the value 0 was pulled up to the new lower limit
    // Without this the digits would be typed next to the "1" that the lower limit put there.
    Edit->clear();
    Type("6553");
    EXPECT_EQ(Edit->Value(), 6553);
    EXPECT_TRUE(Sink.Beeps.empty());
    // 65536 is one above the limit, so the last digit is taken back and one beep of type 0 is
    // recorded.
    Type("6");
    EXPECT_EQ(Edit->text(), "6553");
    EXPECT_EQ(Edit->Value(), 6553);
    EXPECT_EQ(Sink.Beeps, std::vector<unsigned>{0});
    EXPECT_EQ(Edit->cursorPosition(), 4);
    // A digit in the middle goes out again where it came in.
    Edit->setCursorPosition(1);
    // The 9 would make 69553, which is above 65535.
    Type("9");
    EXPECT_EQ(Edit->text(), "6553");
    EXPECT_EQ(Edit->cursorPosition(), 1);
}

TEST_F(NumberFixture, LowerLimitLetsTheFirstDigitsInAndClampsOnExit)
{
    Edit->Value_Limit().SetMaxValue(255);
    Edit->Value_Limit().SetMinValue(15);
    Edit->clear();
    int changes = 0, exits = 0;
    Edit->OnChange = [&](QObject* s) {
        EXPECT_EQ(s, Edit);
        ++changes;
    };
    Edit->OnExit = [&](QObject*) { ++exits; };
    // 1 is below 15 but may still grow into an allowed number, so it stays without a beep; only
    // losing the focus raises it to 15.
    Type("1");
    EXPECT_EQ(Edit->Value(), 1);
    EXPECT_EQ(Edit->text(), "1");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(Sink.Beeps.empty());
    ASSERT_TRUE(TTestWindow::Focus(Other));
    EXPECT_EQ(Edit->text(), "15");
    EXPECT_EQ(Edit->Value(), 15);
    EXPECT_EQ(exits, 1);
}

TEST_F(NumberFixture, MinusOnlyAtTheStartAndPastedTextIsCleaned)
{
    Edit->Value_Limit().SetMinValue(-100);
    Type("5-");
    EXPECT_EQ(Edit->text(), "5");
    Edit->setCursorPosition(0);
    Type("-");
    EXPECT_EQ(Edit->text(), "-5");
    EXPECT_EQ(Edit->Value(), -5);

    const struct {
        const char* pasted;
        const char* text;
        // A lone "-" stays in the text, as a number may follow, and reads as 0.
        int64_t value;
    } cases[] = {{"12-3", "123", 123}, {"-5a", "-5", -5}, {"x", "", 0}, {"-", "-", 0}, {"1 000", "1000", 1000}};
    for (const auto& c : cases) {
        Edit->clear();
        Paste(c.pasted);
        EXPECT_EQ(Edit->text(), c.text) << c.pasted;
        EXPECT_EQ(Edit->Value(), c.value) << c.pasted;
    }
}

TEST_F(NumberFixture, LettersAreDroppedButTheHandlerSeesThem)
{
    QString seen;
    Edit->OnKeyPress = [&](QObject*, QChar& k) { seen += k; };
    Type("a1b2");
    EXPECT_EQ(Edit->text(), "12");
    EXPECT_EQ(seen, "a1b2");
    Edit->setCursorPosition(1);
    Type("-");
    EXPECT_EQ(seen, "a1b2");  // a misplaced minus is dropped before the handler
}

TEST_F(NumberFixture, NumbersPastSixtyFourBitsNeverSlipThrough)
{
    // The lower limit has to go down to INT64_MIN, or the negative number typed below would be
    // refused.
    Edit->Value_Limit().SetMinValue(INT64_MIN);
    Type("9223372036854775807");
    EXPECT_EQ(Edit->Value(), INT64_MAX);
    // A further 0 would need more than 64 bits; it is refused with one beep rather than wrapping
    // round to a value inside the limits.
    Type("0");
    EXPECT_EQ(Edit->text(), "9223372036854775807");
    EXPECT_EQ(Edit->Value(), INT64_MAX);
    EXPECT_EQ(Sink.Beeps.size(), 1u);
    Edit->clear();
    Type("-9223372036854775808");
    EXPECT_EQ(Edit->Value(), INT64_MIN);
    Type("1");
    EXPECT_EQ(Edit->Value(), INT64_MIN);
}

TEST_F(NumberFixture, ValueAndLimitsClampAndShowZero)
{
    EXPECT_EQ(Edit->text(), "");
    EXPECT_EQ(Edit->Value(), 0);
    Edit->Value_Limit().SetMinValue(10);
    Edit->Value_Limit().SetMaxValue(20);
    EXPECT_EQ(Edit->Value(), 10);  // a new limit pulls the value in
    EXPECT_EQ(Edit->text(), "10");
    const struct {
        int64_t set, value;
        const char* text;
    } cases[] = {{5, 10, "10"}, {15, 15, "15"}, {99, 20, "20"}};
    for (const auto& c : cases) {
        Edit->SetValue(c.set);
        EXPECT_EQ(Edit->Value(), c.value);
        EXPECT_EQ(Edit->text(), c.text);
    }
    // Limits that would cross are ignored.
    Edit->Value_Limit().SetMinValue(20);
    Edit->Value_Limit().SetMaxValue(10);
    // The two calls above would only have made the limits equal, 20 with 20 and 10 with 10, and
    // that is ignored as well.
    EXPECT_EQ(Edit->Value_Limit().MinValue(), 10);
    EXPECT_EQ(Edit->Value_Limit().MaxValue(), 20);

    // With -5 as the lower limit 0 becomes a reachable value; it shows as an empty text until
    // SetShowIsZero(true).
    Edit->Value_Limit().SetMinValue(-5);
    Edit->SetValue(0);
    EXPECT_EQ(Edit->text(), "");
    Edit->SetShowIsZero(true);
    Edit->SetValue(0);
    EXPECT_EQ(Edit->text(), "0");
}

TEST_F(NumberFixture, CtrlShortcutsStillWork)
{
    Type("123");
    QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Edit->selectedText(), "123");
    QTest::keyClick(Edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Edit->text(), "");
    Paste("77");
    EXPECT_EQ(Edit->Value(), 77);
}

TEST(TWexoHexEdit, TakesHexDigitsInUpperCase)
{
    TTestWindow window;
    auto* edit = new TWexoHexEdit(&window);
    ASSERT_TRUE(window.ShowActive());
    ASSERT_TRUE(TTestWindow::Focus(edit));
    TRecordingSink sink;
    // g, Z, the minus, x and the blank are dropped without a beep, and the letters kept are turned
    // to upper case, which leaves 0A9FB.
    QTest::keyClicks(edit, "0a9FgZ-x b");
    EXPECT_EQ(edit->text(), "0A9FB");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "0A9F");
    EXPECT_TRUE(sink.Beeps.empty());
    edit->setText("ab");
    EXPECT_EQ(edit->text(), "AB");
}
