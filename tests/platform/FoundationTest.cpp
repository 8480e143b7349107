/*
 * Checks the platform layer that puts colours, fonts, virtual keys and message boxes on top of Qt.
 * Colour and font tests convert values in both directions. Key tests send real key clicks to a
 * focused probe widget, which passes its events through the adapter and records what the handlers
 * receive. The message test shows how a recording sink takes the place of the current one while it
 * is in scope.
 */
#include "platform/TColor.h"
#include "platform/TFont.h"
#include "platform/TKeyAdapter.h"
#include "platform/TMessageSink.h"
#include "tests/support/TTestWindow.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(Colors, SystemColoursGoThroughThePaletteAndPlainOnesStay)
{
    EXPECT_EQ(ColorToRGB(clBtnFace), RGBToColor(240, 240, 240));
    EXPECT_EQ(ColorToRGB(clWindowText), 0u);
    EXPECT_EQ(ColorToRGB(clHighlight), RGBToColor(0, 120, 215));
    EXPECT_EQ(ColorToRGB(0xFF0000FFu), 0u);  // unknown index
    // With a zero high byte the value is a plain colour and skips the palette.
    EXPECT_EQ(ColorToRGB(0x00123456), 0x00123456u);
    const QColor q = ColorToQColor(0x00123456);  // blue 0x12, green 0x34, red 0x56
    EXPECT_EQ(q, QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(QColorToColor(q), 0x00123456u);
    EXPECT_EQ(ColorToQColor(clGrayText), QColor(109, 109, 109));
    // No colour turns into a fully transparent one, so painting with it leaves no mark.
    EXPECT_EQ(ColorToQColor(clNone).alpha(), 0);
}

TEST(Fonts, HeightAndQtFontFollowTheRecord)
{
    TFont f;
    // Height is the negative pixel size: 8 * 96 / 72 is 10.67, rounded to 11. Setting -16 works
    // the other way, 16 * 72 / 96 = 12 points.
    EXPECT_EQ(f.Height(), -11);  // 8 points at 96 dpi
    f.SetHeight(-16);
    EXPECT_EQ(f.Size, 12);
    f.Style = fsBold | fsUnderline;
    f.Pitch = fpFixed;
    const QFont q = f.ToQFont();
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.italic());
    EXPECT_EQ(q.pointSize(), 12);
    TFont g;
    g.Charset = TURKISH_CHARSET;
    g.AssignQFont(q);
    EXPECT_EQ(g.Style, fsBold | fsUnderline);
    EXPECT_EQ(g.Charset, TURKISH_CHARSET);  // not a Qt font property: kept
}

namespace {
// Records the key rules a component would run.
class KeyProbe : public QWidget {
public:
    std::vector<std::pair<uint16_t, TShiftState>> Downs;
    std::vector<QChar> Presses;
    std::vector<uint16_t> Ups;
    // Makes the key-down handler set the key to 0, the way a handler marks it as consumed.
    bool ZeroDown = false;
    TKeyAdapter::TResult Last;

    KeyProbe() { setFocusPolicy(Qt::StrongFocus); }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Both handlers take their argument by reference, so they can change it, and Dispatch
        // reports back whether each one did. One Qt press can lead to a key down and then to a key
        // press with a character.
        Last = TKeyAdapter::Dispatch(
            *e,
            [this](uint16_t& k, TShiftState s) {
                Downs.emplace_back(k, s);
                if (ZeroDown) k = 0;
            },
            [this](QChar& c) { Presses.push_back(c); });
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        TKeyAdapter::DispatchUp(*e, [this](uint16_t& k, TShiftState) { Ups.push_back(k); });
    }
};
}

TEST(Keys, KeyDownThenKeyPressFromQtKeys)
{
    struct Case {
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        uint16_t Vk;
        TShiftState Shift;
        int Char;  // -1: no key press
    };
    // Ctrl+C types control code 3, the letter's place in the alphabet, and Alt+T types nothing.
    // The keypad 5 has its own virtual key but types the same character as a plain 5.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, VK_RETURN, 0, 13},
        {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE, 0, 27},
        {Qt::Key_Backspace, Qt::NoModifier, VK_BACK, 0, 8},
        {Qt::Key_A, Qt::NoModifier, 'A', 0, 'a'},
        {Qt::Key_C, Qt::ControlModifier, 'C', ssCtrl, 3},
        {Qt::Key_T, Qt::AltModifier, 'T', ssAlt, -1},
        {Qt::Key_F2, Qt::NoModifier, VK_F2, 0, -1},
        {Qt::Key_Left, Qt::ShiftModifier, VK_LEFT, ssShift, -1},
        {Qt::Key_5, Qt::KeypadModifier, VK_NUMPAD0 + 5, 0, '5'},
        {Qt::Key_7, Qt::NoModifier, '7', 0, '7'},
        {Qt::Key_Delete, Qt::NoModifier, VK_DELETE, 0, -1},
    };
    TTestWindow w;
    auto* probe = new KeyProbe;
    // The window now owns the probe and deletes it at the end of the test.
    probe->setParent(&w);
    probe->resize(50, 20);
    // Without an active window and a focused probe no key would arrive, so the test stops here if
    // either fails.
    ASSERT_TRUE(w.ShowActive());
    ASSERT_TRUE(TTestWindow::Focus(probe));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Vk);
        probe->Downs.clear();
        probe->Presses.clear();
        probe->Ups.clear();
        QTest::keyClick(probe, c.Key, c.Mods);
        // modifier keys come first, with their own codes
        ASSERT_FALSE(probe->Downs.empty());
        EXPECT_EQ(probe->Downs.back().first, c.Vk);
        EXPECT_EQ(probe->Downs.back().second, c.Shift);
        if (c.Char < 0) {
            EXPECT_TRUE(probe->Presses.empty());
        } else {
            ASSERT_EQ(probe->Presses.size(), 1u);
            EXPECT_EQ(probe->Presses[0].unicode(), c.Char);
        }
        ASSERT_FALSE(probe->Ups.empty());
        // The key is released before its modifiers, so it is the first entry here while it is the
        // last one in Downs.
        EXPECT_EQ(probe->Ups.front(), c.Vk);
        // the virtual key maps back to the same Qt key
        const QKeyCombination back = TKeyAdapter::FromVirtualKey(c.Vk, c.Shift);
        EXPECT_EQ(back.key(), c.Key);
    }
}

TEST(Keys, ZeroedKeyDownStillTypesTheCharacter)
{
    TTestWindow w;
    auto* probe = new KeyProbe;
    probe->setParent(&w);
    ASSERT_TRUE(w.ShowActive());
    ASSERT_TRUE(TTestWindow::Focus(probe));
    probe->ZeroDown = true;
    QTest::keyClick(probe, Qt::Key_Return);
    // Zeroing the key marks the key down as handled but does not hold back the character.
    // KeyPressHandled stays false because the press handler left the character as it was.
    EXPECT_TRUE(probe->Last.KeyDownHandled);
    EXPECT_FALSE(probe->Last.KeyPressHandled);
    ASSERT_EQ(probe->Presses.size(), 1u);
    EXPECT_EQ(probe->Presses[0].unicode(), 13);
}

TEST(MessageSink, RecordingSinkKeepsTextsAnswersAndRestoresThePrevious)
{
    // Kept to prove that leaving the inner block, which destroys the sink, puts the earlier sink
    // back.
    TMessageSink* before = &TMessageSink::Current();
    {
        TRecordingSink sink;
        EXPECT_EQ(&TMessageSink::Current(), &sink);
        // A queued answer is used up by one message. Once the queue is empty the answer follows
        // the buttons: IDYES for yes/no and IDOK for OK/cancel.
        sink.Answers.push_back(IDNO);
        TMessageSink::Current().Beep(MB_ICONWARNING);
        EXPECT_EQ(TMessageSink::Current().Message(nullptr, "Silinsin mi?", "Uyarı", MB_YESNO | MB_ICONQUESTION), IDNO);
        EXPECT_EQ(TMessageSink::Current().Message(nullptr, "Tamam", "Uyarı", MB_YESNO), IDYES);
        EXPECT_EQ(TMessageSink::Current().Message(nullptr, "x", "y", MB_OKCANCEL), IDOK);
        // The beep is recorded in its own list and does not count as a message.
        ASSERT_EQ(sink.Messages.size(), 3u);
        EXPECT_EQ(sink.Messages[0].Text, "Silinsin mi?");
        EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
        EXPECT_EQ(sink.Beeps, std::vector<unsigned>{MB_ICONWARNING});
    }
    EXPECT_EQ(&TMessageSink::Current(), before);
}
