/*
 * These tests check TGradPanel, a button-like panel with a gradient, by grabbing it as an image
 * and reading pixels, and by sending it mouse and key events. Exact colours can be compared
 * because the helper panel is plain white with unsmoothed text, so whatever is not white is
 * caption, frame or focus ring. Colours given to the panel carry red in the lowest byte, while
 * qRgb takes red first, so 0x0000FF shows up as qRgb(255, 0, 0). Event handlers record what they
 * receive, which fixes both the click conditions and the order of the calls.
 */
#include "controls/TGradPanel.h"
#include "tests/support/TTestWindow.h"

#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Bounding box of the pixels that differ from the background colour.
QRect InkBox(const QImage& img, QRgb background)
{
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. An image of
    // pure background therefore returns QRect(), which callers can compare with.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Matches the whole value including alpha, so a blended edge pixel does not count as the colour.
bool HasPixel(const QImage& img, QRgb c)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == c)
                return true;
    return false;
}

// The top byte is alpha: a grabbed opaque white pixel reads as this value.
constexpr QRgb GradWhite = 0xFFFFFFFF;

// A white panel with a black caption and nothing else.
TGradPanel* WhitePanel(QWidget* parent, const QString& caption)
{
    // Owned by its parent, so tests need not delete it.
    auto* p = new TGradPanel(parent);
    p->SetBeginColor(clWhite);
    p->SetEndColor(clWhite);
    p->SetCaption(caption);
    TFont f = p->Font();
    f.Quality = fqNonAntialiased;  // pure colours, no blended edges
    p->SetFont(f);
    p->resize(120, 40);
    return p;
}

// The window is a member, so a panel that a test puts on the stack is gone before its parent is
// destroyed.
struct GradPanelWindow : ::testing::Test {
    TTestWindow Window;
};
}

TEST(GradPanel, AcceleratorMarksAreStripped)
{
    // The less obvious cases are the last ones: a mark at the very end has no letter to underline
    // and stays, and a text of two ampersands alone is kept whole, unlike the pair inside "A&&B".
    const std::pair<QString, QString> cases[] = {
        {"&Tamam", "Tamam"}, {"A&&B", "A&B"}, {"Kay&det", "Kaydet"}, {"x&", "x&"}, {"", ""}, {"&&", "&&"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TGradPanel::StripAccelerators(in), out) << in.toStdString();
}

TEST_F(GradPanelWindow, NewPanelIsFlatAndTakesOnlyFrameSizesThatFit)
{
    TGradPanel p(&Window);
    EXPECT_EQ(p.size(), QSize(75, 25));
    EXPECT_EQ(p.GradientStyle(), gsVertCenter);
    EXPECT_EQ(p.DisabledColor(), clGrayText);
    EXPECT_EQ(p.Font().Color, clBlack);
    const QImage img = TTestWindow::Grab(&p);
    EXPECT_EQ(InkBox(img, qRgb(0xED, 0xE9, 0xD8)), QRect());  // equal colours: flat, and no caption
    // A size that does not fit is refused and the old value stays; it is not cut down to the
    // limit.
    p.SetBtnFrameSize(8);
    EXPECT_EQ(p.BtnFrameSize(), 0);  // 25 div 2 - 5 = 7
    p.SetBtnFrameSize(7);
    EXPECT_EQ(p.BtnFrameSize(), 7);
}

TEST_F(GradPanelWindow, BackgroundFollowsTheGradientStyle)
{
    TGradPanel p(&Window);
    // With 256 rows and red going from 0 to 255, each row is one step, so row 128 must read
    // exactly 128.
    p.resize(60, 256);
    p.SetBeginColor(clBlack);
    p.SetEndColor(0x0000FF);
    p.SetGradientStyle(gsVertical);
    QImage img = TTestWindow::Grab(&p);
    EXPECT_EQ(img.pixel(30, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(30, 128), qRgb(128, 0, 0));
    EXPECT_EQ(img.pixel(30, 255), qRgb(255, 0, 0));
    // This style runs from the begin colour to the end colour at the middle and back again, so
    // both outer rows are black and the middle is red.
    p.SetGradientStyle(gsVertCenter);
    img = TTestWindow::Grab(&p);
    EXPECT_EQ(img.pixel(30, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(30, 255), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(30, 128), qRgb(255, 0, 0));
}

// The horizontal gradient leaves the last row unpainted; a header's bitmap is made anew at
// each new size, and what its memory held must not show there.
TEST_F(GradPanelWindow, RowsNoGradientReachesShowThePanelsColour)
{
    // Green occurs neither in the gradient nor in the default look, so a pixel of it can only come
    // from the palette set here.
    const QRgb green = qRgb(0, 255, 0);
    TGradPanel p(&Window);
    QPalette pal = p.palette();
    pal.setColor(QPalette::Window, QColor(green));
    p.setPalette(pal);
    p.SetBeginColor(clWhite);
    p.SetEndColor(0xC8A877);
    p.SetGradientStyle(gsHorizontal);
    // Each size differs from the one before, so the background has to be built again each time,
    // once growing wider and once narrower but higher.
    for (const QSize size : {QSize(300, 26), QSize(520, 26), QSize(200, 40)}) {
        SCOPED_TRACE(size.width());
        p.resize(size);
        const QImage img = TTestWindow::Grab(&p);
        for (int x = 0; x < size.width(); ++x)
            ASSERT_EQ(img.pixel(x, size.height() - 1), green) << x;
        // The row just above must be painted, which proves that the gradient was drawn at all and
        // misses only the last row.
        EXPECT_NE(img.pixel(size.width() / 2, size.height() - 2), green);
    }
}

TEST_F(GradPanelWindow, CaptionIsPlacedByAlignmentAndMovesWhenPressed)
{
    TGradPanel* p = WhitePanel(&Window, "&Tamam");
    ASSERT_TRUE(Window.ShowActive());
    // The limits are worked out from the metrics of the font in use, so the test does not depend
    // on which font the machine supplies. In a panel 40 high, a line height of 16 would put the
    // text's top at 12.
    const QFontMetrics fm(p->Font().ToQFont());
    const int th = fm.height(), tw = fm.horizontalAdvance("Tamam");
    const int top = (p->height() - th) / 2;

    p->SetAlignment(taLeftJustify);
    QRect ink = InkBox(TTestWindow::Grab(p), GradWhite);
    ASSERT_FALSE(ink.isEmpty());
    // The caption starts 2 pixels in. A negative bearing lets the T reach left of that, and a
    // positive one may move its ink right by up to about a character's width.
    EXPECT_GE(ink.left(), 2 + std::min(0, fm.leftBearing(u'T')));
    EXPECT_LE(ink.left(), 2 + fm.averageCharWidth());
    EXPECT_LE(ink.right(), 2 + tw);
    EXPECT_GE(ink.top(), top);
    EXPECT_LE(ink.bottom(), top + th);  // the underline of T stays within the line

    p->SetAlignment(taRightJustify);
    ink = InkBox(TTestWindow::Grab(p), GradWhite);
    EXPECT_LE(ink.right(), p->width() - 2);
    EXPECT_GE(ink.right(), p->width() - 2 - fm.averageCharWidth());

    p->SetAlignment(taCenter);
    const QRect up = InkBox(TTestWindow::Grab(p), GradWhite);
    EXPECT_NEAR(up.center().x(), p->width() / 2, fm.averageCharWidth());

    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(p->IsUp());
    const QRect down = InkBox(TTestWindow::Grab(p), GradWhite);
    // The whole ink box is compared, so the pressed caption must move by one pixel right and down
    // without changing its size.
    EXPECT_EQ(down, up.translated(1, 1));
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(p->IsUp());
}

TEST_F(GradPanelWindow, DoubledAmpersandShowsOneAmpersandWithoutUnderline)
{
    TGradPanel* a = WhitePanel(&Window, "A&&B");
    TGradPanel* b = WhitePanel(&Window, "A&B");  // B underlined
    TGradPanel* c = WhitePanel(&Window, "AB");
    const QRect amp = InkBox(TTestWindow::Grab(a), GradWhite);
    const QRect underlined = InkBox(TTestWindow::Grab(b), GradWhite);
    const QRect plain = InkBox(TTestWindow::Grab(c), GradWhite);
    const QFontMetrics fm(a->Font().ToQFont());
    EXPECT_NEAR(amp.width(), fm.boundingRect("A&B").width(), 2);
    EXPECT_GT(amp.width(), plain.width());
    // None of these letters goes below the baseline, so a lower bottom edge can only be an
    // underline. The panel with a single mark confirms that one would be seen.
    EXPECT_EQ(amp.bottom(), plain.bottom());  // no underline
    EXPECT_GT(underlined.bottom(), plain.bottom());
}

TEST_F(GradPanelWindow, CaptionStylesUseTheirColours)
{
    TGradPanel* p = WhitePanel(&Window, "Kaydet");
    p->SetTxtHiliteClr(0xFF0000);  // blue
    p->SetTxtShadowClr(0x00FF00);  // green
    p->SetDisabledColor(0x0000FF);  // red
    const QRgb blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0), red = qRgb(255, 0, 0), black = qRgb(0, 0, 0);
    // The last four fields tell whether at least one pixel of that colour must be present, or none
    // at all.
    struct Case {
        TTextStyle Style;
        TShadeType Shade;
        bool Enabled;
        bool Blue, Green, Red, Black;
    };
    // The light shade draws the highlight colour beside the black face, and the heavy shade adds
    // the shadow colour. The disabled row shows blue although its style is normal, since the
    // disabled look brings its own highlight.
    const Case cases[] = {
        {tsNormal, stHeavy, true, false, false, false, true},
        {tsRaised, stLight, true, true, false, false, true},
        {tsRaised, stHeavy, true, true, true, false, true},
        {tsInset, stLight, true, true, false, false, true},
        {tsInset, stHeavy, true, true, true, false, true},
        {tsNormal, stLight, false, true, false, true, false},  // disabled: inset, face in DisabledColor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Style) * 10 + int(c.Shade));
        p->SetTextStyle(c.Style);
        p->SetTextShadeType(c.Shade);
        p->setEnabled(c.Enabled);
        const QImage img = TTestWindow::Grab(p);
        EXPECT_EQ(HasPixel(img, blue), c.Blue);
        EXPECT_EQ(HasPixel(img, green), c.Green);
        EXPECT_EQ(HasPixel(img, red), c.Red);
        EXPECT_EQ(HasPixel(img, black), c.Black);
    }
}

TEST_F(GradPanelWindow, FrameIsRaisedWhenUpAndSunkWhenPressed)
{
    // No caption and a grey face, so white and black pixels can come only from the frame.
    TGradPanel* p = WhitePanel(&Window, "");
    p->SetBeginColor(0x808080);
    p->SetEndColor(0x808080);
    p->SetBtnHiliteClr(clWhite);
    p->SetBtnShadowClr(clBlack);
    p->SetBtnFrameSize(2);
    const int r = p->width() - 1, b = p->height() - 1;
    const QRgb w = qRgb(255, 255, 255), k = qRgb(0, 0, 0), g = qRgb(128, 128, 128);
    QImage img = TTestWindow::Grab(p);
    EXPECT_EQ(img.pixel(0, 0), w);
    EXPECT_EQ(img.pixel(1, 1), w);
    EXPECT_EQ(img.pixel(r - 1, 0), w);
    // The corners where light and dark sides meet belong to the dark one: the top row is white up
    // to r - 1 and black at r, and the lower left corner is black as well.
    EXPECT_EQ(img.pixel(r, 0), k);
    EXPECT_EQ(img.pixel(0, b), k);
    EXPECT_EQ(img.pixel(r, b), k);
    EXPECT_EQ(img.pixel(r - 1, b - 1), k);
    // A frame of 2 covers offsets 0 and 1, so offset 2 from either corner is the face again.
    EXPECT_EQ(img.pixel(2, 2), g);
    EXPECT_EQ(img.pixel(r - 2, b - 2), g);
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(5, 5));
    img = TTestWindow::Grab(p);
    // Pressing swaps the two frame colours.
    EXPECT_EQ(img.pixel(0, 0), k);
    EXPECT_EQ(img.pixel(r, b), w);
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(5, 5));
}

TEST_F(GradPanelWindow, EnterAndAcceleratorClick)
{
    TGradPanel* p = WhitePanel(&Window, "&Tamam");
    int clicks = 0;
    p->OnClick = [&](QObject* s) {
        EXPECT_EQ(s, p);
        EXPECT_TRUE(p->IsClicking());
        ++clicks;
    };
    ASSERT_TRUE(Window.ShowActive());
    ASSERT_TRUE(TTestWindow::Focus(p));
    QTest::keyClick(p, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    // A plain letter does nothing, even with the focus on the panel.
    QTest::keyClick(p, Qt::Key_A);
    EXPECT_EQ(clicks, 1);
    // Sent to the window and not to the panel: the accelerator has to find its panel from there.
    QTest::keyClick(&Window, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(clicks, 2);
    QTest::keyClick(&Window, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(clicks, 2);
    // a key-press handler that swallows Enter stops the click
    p->OnKeyPress = [](QObject*, QChar& k) {
        // The character arrives by reference, so setting it to null tells the panel to ignore the
        // key.
        if (k.unicode() == 13)
            k = QChar();
    };
    QTest::keyClick(p, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
    p->setEnabled(false);
    // The handler above touches only Enter, so a missing click here is due to the panel being
    // disabled.
    QTest::keyClick(&Window, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(clicks, 2);
}

TEST_F(GradPanelWindow, MouseClicksOnlyWhenReleasedInsideAndTracksThePress)
{
    TGradPanel* p = WhitePanel(&Window, "x");
    std::vector<std::string> calls;
    p->OnClick = [&](QObject*) { calls.push_back("click"); };
    p->OnMouseDown = [&](QObject*, TMouseButton b, TShiftState, int, int) { calls.push_back("down" + std::to_string(b)); };
    p->OnMouseUp = [&](QObject*, TMouseButton b, TShiftState, int, int) { calls.push_back("up" + std::to_string(b)); };
    p->OnMouseEnter = [&](QObject*) { calls.push_back("enter"); };
    p->OnMouseLeave = [&](QObject*) { calls.push_back("leave"); };
    ASSERT_TRUE(Window.ShowActive());
    // Puts the pointer on the panel and lets the resulting events arrive before the list is
    // cleared, so that a stray "enter" does not spoil the sequences below.
    QTest::mouseMove(p, QPoint(10, 10));
    TTestWindow::Pump();
    calls.clear();

    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(10, 10));
    // The click is reported between down and up, not after the release has been reported. The
    // digit is the button's number, 0 for left and 1 for right.
    EXPECT_EQ(calls, (std::vector<std::string>{"down0", "click", "up0"}));
    EXPECT_FALSE(p->IsClicking());

    calls.clear();
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(p->IsUp());
    // Sent directly, because the test needs a leave and an enter at exact points while the button
    // is held.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(p, &leave);
    EXPECT_TRUE(p->IsUp());
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(p, &enter);
    EXPECT_FALSE(p->IsUp());
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(500, 500));  // outside: no click
    EXPECT_TRUE(p->IsUp());
    // Leaving while pressed lets the panel up and reports "up0" before "leave"; coming back
    // presses it again with "down0" before "enter". One press can therefore bring several down and
    // up calls, and handlers must not count them as clicks.
    EXPECT_EQ(calls, (std::vector<std::string>{"down0", "up0", "leave", "down0", "enter", "up0"}));

    calls.clear();
    QTest::mouseClick(p, Qt::RightButton, {}, QPoint(10, 10));
    // The right button reports its events but neither clicks nor leaves the panel pressed.
    EXPECT_TRUE(p->IsUp());
    EXPECT_EQ(calls, (std::vector<std::string>{"down1", "up1"}));
}

TEST_F(GradPanelWindow, PresetsApplyOnlyWhileDesigning)
{
    TGradPanel p(&Window);
    // Outside design mode the call changes nothing, neither the stored preset nor the colours.
    p.SetPresets(GoldCoast);
    EXPECT_EQ(p.Presets(), None);
    EXPECT_EQ(p.BeginColor(), 0xD8E9EDu);
    p.SetDesigning(true);
    p.SetPresets(GoldCoast);
    EXPECT_EQ(p.Presets(), GoldCoast);
    EXPECT_EQ(p.BeginColor(), 0x00FFFFu);
    EXPECT_EQ(p.EndColor(), 0x008080u);
    EXPECT_EQ(p.Font().Name, "Arial");
    EXPECT_EQ(p.Font().Size, 10);
    EXPECT_EQ(p.Font().Style, fsBold);
    EXPECT_EQ(p.GradientStyle(), gsVertical);
    EXPECT_EQ(p.TextShadeType(), stHeavy);
    EXPECT_EQ(p.BtnShadowClr(), 0x616161u);
    EXPECT_TRUE(p.SwapColors());
    // A second preset must also set back what the first one changed, such as SwapColors, instead
    // of only adding to it.
    p.SetPresets(BrassedOff);
    EXPECT_FALSE(p.SwapColors());
    EXPECT_EQ(p.GradientStyle(), gsElliptic);
    EXPECT_EQ(p.TextStyle(), tsNormal);
}

namespace {
// Records key presses without passing them on, so a key seen here has come up from the child and
// stops here.
class KeyCatcher : public QWidget {
public:
    std::vector<int> Keys;

protected:
    void keyPressEvent(QKeyEvent* e) override { Keys.push_back(e->key()); }
};
}

TEST_F(GradPanelWindow, KeysThePanelDoesNotUseGoOnToItsParent)
{
    auto* parent = new KeyCatcher;
    parent->setParent(&Window);
    parent->resize(200, 100);
    TGradPanel* p = WhitePanel(parent, "x");
    ASSERT_TRUE(Window.ShowActive());
    ASSERT_TRUE(TTestWindow::Focus(p));
    QTest::keyClick(p, Qt::Key_Escape);
    QTest::keyClick(p, Qt::Key_Return);
    // Escape is ignored by the panel, so Qt offers it to the parent. Return is used for the click
    // and must not arrive.
    EXPECT_EQ(parent->Keys, std::vector<int>{Qt::Key_Escape});
}

TEST_F(GradPanelWindow, FocusRectangleOnlyWithShowFocusAndTheFocus)
{
    TGradPanel* p = WhitePanel(&Window, "");
    auto* other = WhitePanel(&Window, "");
    // Placed below the first panel, which is 40 high, to give the focus another place to go.
    other->move(0, 50);
    ASSERT_TRUE(Window.ShowActive());
    // Counts the non-white pixels of row 2 between the side margins. With no caption and a white
    // face, these can only belong to the focus rectangle.
    auto ringInk = [p] {
        const QImage img = TTestWindow::Grab(p);
        int n = 0;
        for (int x = 2; x < p->width() - 2; ++x)
            n += img.pixel(x, 2) != GradWhite;
        return n;
    };
    ASSERT_TRUE(TTestWindow::Focus(p));
    EXPECT_EQ(ringInk(), 0);  // ShowFocus is off
    p->SetShowFocus(true);
    EXPECT_GT(ringInk(), 0);
    ASSERT_TRUE(TTestWindow::Focus(other));
    EXPECT_EQ(ringInk(), 0);
    ASSERT_TRUE(TTestWindow::Focus(p));
    // The panel still has the focus here, so it is design mode alone that hides the rectangle.
    p->SetDesigning(true);
    EXPECT_EQ(ringInk(), 0);
}
