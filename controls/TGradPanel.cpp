/*
 * Draws a button-like panel into the image bm and turns Qt input events into the panel's own
 * handlers. paintEvent calls Paint, which layers gradient, frame, caption and focus rectangle in
 * bm, and then copies the finished image to the widget. The Qt mouse and key overrides translate
 * their arguments and pass them to the virtual MouseDown, MouseUp, KeyDown and KeyPress. Mouse,
 * Enter and accelerator all end in Click. The two sides share mUp, which the mouse methods set and
 * Paint reads to choose the raised or pressed look.
 */
#include "controls/TGradPanel.h"

#include "platform/TKeyAdapter.h"

#include <QFontMetrics>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

namespace {
TMouseButton ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

TGradientDrawType DrawTypeOf(TGradientStyle s)
{
    return TGradientDrawType(int(s));  // same order
}

// The class library's 3D frame: top and left lines in TopColor, bottom and right in
// BottomColor, Width rings from the outside in.
void Frame3D(QPainter& p, QRect r, TColor TopColor, TColor BottomColor, int Width)
{
    // Both far edges are inclusive pixel positions: a 10 by 10 rectangle at 0,0 has right and
    // bottom 9. With Width 2 the rings run over 0..9 and then 1..8.
    int left = r.x(), top = r.y(), right = r.x() + r.width() - 1, bottom = r.y() + r.height() - 1;
    const QColor tc = ColorToQColor(TopColor), bc = ColorToQColor(BottomColor);
    for (int i = 0; i < Width; ++i) {
        // Once the rings have met in the middle the edges cross, and the remaining rounds draw
        // nothing.
        if (right >= left && bottom >= top) {
            p.fillRect(QRect(left, top, 1, bottom - top), tc);    // left column, bottom corner excluded
            p.fillRect(QRect(left, top, right - left, 1), tc);    // top row, right corner excluded
            p.fillRect(QRect(right, top, 1, bottom - top + 1), bc);
            p.fillRect(QRect(left, bottom, right - left + 1, 1), bc);
        }
        ++left;
        ++top;
        --right;
        --bottom;
    }
}

struct PresetRow {
    TColor Disabled, Begin, End;
    int FontSize;
    const char* FontName;
    TColor FontColor;
    TFontStyles FontStyle;
    TGradientStyle Gradient;
    TShadeType Shade;
    TTextStyle Text;
    TColor TxtHilite, TxtShadow, BtnHilite, BtnShadow;
};

// Indexed directly by the TPreset value, so the rows must keep the order of that enum, with None
// first. SunRise is 4 and takes the fifth row: "MS Sans Serif", size 8, horizontal gradient. A new
// preset needs its row at the same position.
const PresetRow PresetRows[] = {
    {0x808080, 0x800000, 0xFFFF00, 8, "Tahoma", 0x000000, 0, gsVertCenter, stLight, tsRaised, clBtnHighlight,
     clBtnShadow, clBtnHighlight, clBtnShadow},
    {0x00BBBB, 0x00FFFF, 0x008080, 10, "Arial", 0x00BBBB, fsBold, gsVertical, stHeavy, tsRaised, 0xBFFFFF, 0x007171,
     0xB3FFFF, 0x616161},
    {0x008080, 0x000000, 0x00FF00, 8, "Courier", 0x008000, 0, gsRectangle, stLight, tsRaised, 0xACFFAC, 0x004000,
     clBtnHighlight, clBtnShadow},
    {0x808080, 0xCECECE, 0x5F5F5F, 10, "Times New Roman", 0x000000, fsBold, gsVertical, stHeavy, tsInset,
     clBtnHighlight, clBtnShadow, 0xFFFFFF, 0x000000},
    {0x808080, 0x00FFFF, 0x0000FF, 8, "MS Sans Serif", 0x000040, fsBold, gsHorizontal, stHeavy, tsRaised, 0xCFE7E6,
     0x0058B0, clBtnHighlight, clBtnShadow},
    {0x008080, 0xCEFFFF, 0x92C2C2, 9, "Verdana", 0x000080, 0, gsElliptic, stLight, tsNormal, 0xEFFFFF, 0x92C2C2,
     0xEFFFFF, 0x92C2C2},
};
}

TGradPanel::TGradPanel(QWidget* Parent) : QWidget(Parent)
{
    FFont.Color = clBlack;
    QWidget::setFont(FFont.ToQFont());
    // Qt does not erase the background of an opaque widget, so Paint has to fill the whole image
    // each time.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_Hover, false);
    setFocusPolicy(Qt::NoFocus);
    resize(75, 25);
}

// Shared by the inline colour setters in the header, which pass their own field by reference.
// Setting the colour it already has causes no repaint.
void TGradPanel::SetColor(TColor& Field, TColor Value)
{
    if (Field == Value)
        return;
    Field = Value;
    update();
}

void TGradPanel::SetBtnFrameSize(int Value)
{
    // The limit uses the size at the moment of the call; a later resize does not check it again.
    // At the constructor's 75 by 25 the height decides: 25 / 2 - 5 allows frames up to 7, and a
    // larger value leaves the old one in place.
    if (Value <= width() / 2 - 5 && Value <= height() / 2 - 5) {
        FBtnFrameSize = Value;
        update();
    }
}

void TGradPanel::SetGradientStyle(TGradientStyle Value)
{
    if (FGradientStyle != Value) {
        FGradientStyle = Value;
        update();
    }
}

void TGradPanel::SetTextStyle(TTextStyle Value)
{
    if (FTextStyle != Value) {
        FTextStyle = Value;
        update();
    }
}

void TGradPanel::SetTextShadeType(TShadeType Value)
{
    if (FShadeType != Value) {
        FShadeType = Value;
        update();
    }
}

void TGradPanel::SetPresets(TPreset Value)
{
    if (!FDesigning)
        return;
    const PresetRow& r = PresetRows[int(Value)];
    FDisabledColor = r.Disabled;
    FBeginClr = r.Begin;
    FEndClr = r.End;
    // The font is changed on a copy and goes through SetFont, so that the widget's own font
    // follows FFont; fields of the font that the row lacks keep their values.
    TFont f = FFont;
    f.Size = r.FontSize;
    f.Name = QString::fromLatin1(r.FontName);
    f.Color = r.FontColor;
    f.Style = r.FontStyle;
    SetFont(f);
    FGradientStyle = r.Gradient;
    FShadeType = r.Shade;
    FTextStyle = r.Text;
    FTxtHiliteClr = r.TxtHilite;
    FTxtShadowClr = r.TxtShadow;
    FBtnHiliteClr = r.BtnHilite;
    FBtnShadowClr = r.BtnShadow;
    if (Value == BrassedOff)
        FSwapClr = false;
    FPreset = Value;
    update();
}

void TGradPanel::SetCaption(const QString& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    // The accelerator comes from the caption's text, so it has to be grabbed anew whenever that
    // text changes.
    UpdateShortcut();
    update();
}

void TGradPanel::SetShowCaption(bool Value)
{
    FShowCaption = Value;
    update();
}

void TGradPanel::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    update();
}

void TGradPanel::SetFont(const TFont& Value)
{
    FFont = Value;
    QWidget::setFont(FFont.ToQFont());
    update();
}

void TGradPanel::SetTabStop(bool Value)
{
    FTabStop = Value;
    setFocusPolicy(Value ? Qt::TabFocus : Qt::NoFocus);
}

// Releases the old shortcut before grabbing the new one; otherwise the letter of the former
// caption would still click the panel. "&Save" gives Alt+S. A caption without a mark gives an
// empty sequence and leaves FShortcutId at 0, which means no shortcut.
void TGradPanel::UpdateShortcut()
{
    if (FShortcutId) {
        releaseShortcut(FShortcutId);
        FShortcutId = 0;
    }
    const QKeySequence seq = QKeySequence::mnemonic(FCaption);
    if (!seq.isEmpty())
        FShortcutId = grabShortcut(seq);
}

QString TGradPanel::StripAccelerators(const QString& Caption)
{
    QString s;
    const int n = int(Caption.size());
    for (int i = 0; i < n; ++i) {
        // A mark is dropped only when another character follows it that is not a mark itself. In
        // "Save && E&xit" the first of the pair stays, the second is dropped before the space, and
        // the one before x is dropped, which gives "Save & Exit". A mark at the very end stays.
        if (i < n - 1 && Caption[i] == u'&' && Caption[i + 1] != u'&')
            continue;
        s += Caption[i];
    }
    return s;
}

void TGradPanel::Click()
{
    Clicking = true;
    if (OnClick)
        OnClick(this);
}

// Draws one layer of the caption; Paint calls it up to three times with different shifts and
// colours. o is the pressed offset (0 or 1), dx and dy move the highlight or shadow layer. The
// width is measured on Caption2, without the marks, while FCaption is drawn, so that Qt can
// underline the accelerator letter. Centred in 75 pixels, a text 31 wide starts at 22, or at 23
// when pressed.
void TGradPanel::DrawCaption(QPainter& P, int o, int dx, int dy, TColor Color)
{
    const QFontMetrics fm(P.font());
    const int th = fm.height();
    const int tw = fm.horizontalAdvance(Caption2);
    const int y = (bm.height() - th) / 2 + o + dy;
    int x = 0;
    int flag = Qt::AlignLeft;
    switch (FAlignment) {
    case taLeftJustify: x = o + 2 + dx; break;
    case taRightJustify:
        x = bm.width() - tw - 2 + o + dx;
        flag = Qt::AlignRight;
        break;
    case taCenter:
        x = (bm.width() - tw) / 2 + o + dx;
        flag = Qt::AlignHCenter;
        break;
    }
    // Caption2 is also empty when the caption is switched off, so this test covers both cases.
    if (Caption2.isEmpty())
        return;
    P.setPen(ColorToQColor(Color));
    P.drawText(QRect(x, y, tw, th), flag | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine,
               FCaption);
}

void TGradPanel::Paint()
{
    if (bm.size() != size())
        bm = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // A new image holds whatever its memory held, and a horizontal gradient leaves the
    // last row unpainted: that row shows the panel's own colour, not leftovers.
    bm.fill(palette().color(QPalette::Window));
    QPainter p(&bm);
    p.setFont(FFont.ToQFont());
    const QRect r(0, 0, width(), height());
    tarnGradient::GradientDraw(p, r, FBeginClr, FEndClr, DrawTypeOf(FGradientStyle));
    p.setBrush(Qt::NoBrush);
    const int o = mUp ? 0 : 1;
    if (FBtnFrameSize > 0) {
        // Swapping the two colours moves the light edge to the bottom right, which makes the frame
        // look sunken.
        if (mUp)
            Frame3D(p, r, FBtnHiliteClr, FBtnShadowClr, FBtnFrameSize);
        else
            Frame3D(p, r, FBtnShadowClr, FBtnHiliteClr, FBtnFrameSize);
    }
    Caption2.clear();
    if (FShowCaption && !FCaption.isEmpty())
        Caption2 = StripAccelerators(FCaption);
    const bool heavy = FShadeType == stHeavy;
    // A disabled panel is drawn inset whatever its text style, with FDisabledColor for the top
    // layer.
    const TTextStyle style = isEnabled() ? FTextStyle : tsInset;
    switch (style) {
    case tsNormal: DrawCaption(p, o, 0, 0, FFont.Color); break;
    case tsRaised:
        // The layers overlap, so their order matters: the highlight up and left, for stHeavy the
        // shadow down and right, and the caption itself last, on top of both. The inset style
        // swaps the two sides.
        DrawCaption(p, o, -1, -1, FTxtHiliteClr);
        if (heavy)
            DrawCaption(p, o, 1, 1, FTxtShadowClr);
        DrawCaption(p, o, 0, 0, FFont.Color);
        break;
    case tsInset:
        if (heavy)
            DrawCaption(p, o, -1, -1, FTxtShadowClr);
        DrawCaption(p, o, 1, 1, FTxtHiliteClr);
        DrawCaption(p, o, 0, 0, isEnabled() ? FFont.Color : FDisabledColor);
        break;
    }
    if (!FDesigning && FShowFocus && hasFocus()) {
        // XOR with white inverts the pixels below, so the dots stand out on light and dark
        // gradients alike. drawRect covers one pixel more than the given width: at 75 wide it runs
        // from 2 to 72, two pixels from either edge.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.drawRect(QRect(2, 2, width() - 5, height() - 5));
    }
}

void TGradPanel::paintEvent(QPaintEvent*)
{
    Paint();
    QPainter(this).drawImage(0, 0, bm);
}

bool TGradPanel::event(QEvent* e)
{
    if (e->type() == QEvent::Shortcut) {
        auto* se = static_cast<QShortcutEvent*>(e);
        // A shortcut arrives here as an event with the id from grabShortcut. The test against 0
        // keeps a panel without an accelerator from matching.
        if (se->shortcutId() == FShortcutId && FShortcutId != 0 && isEnabled()) {
            Click();
            return true;
        }
    }
    return QWidget::event(e);
}

void TGradPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
    if (Button == mbLeft && mUp)
        mUp = false;
}

void TGradPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
    Clicking = false;
    if (Button == mbLeft)
        mUp = true;
}

void TGradPanel::KeyDown(uint16_t& Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

// OnKeyPress gets the key by reference and runs first, so a handler that changes it keeps Enter
// (13) from clicking.
void TGradPanel::KeyPress(QChar& Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
    if (Key.unicode() == 13)
        Click();
}

void TGradPanel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        FLeftHeld = true;
    const QPoint pos = e->position().toPoint();
    MouseDown(ButtonOf(e->button()), TKeyAdapter::ShiftState(e->modifiers(), e->buttons()), pos.x(), pos.y());
}

void TGradPanel::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // the click comes before the release handling, as on the original
    if (e->button() == Qt::LeftButton && FLeftHeld && rect().contains(pos))
        Click();
    if (e->button() == Qt::LeftButton)
        FLeftHeld = false;
    MouseUp(ButtonOf(e->button()), TKeyAdapter::ShiftState(e->modifiers(), e->buttons()), pos.x(), pos.y());
}

void TGradPanel::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (OnMouseMove)
        OnMouseMove(this, TKeyAdapter::ShiftState(e->modifiers(), e->buttons()), pos.x(), pos.y());
}

void TGradPanel::keyPressEvent(QKeyEvent* e)
{
    bool clicked = false;
    const auto r = TKeyAdapter::Dispatch(
        *e, [this](uint16_t& k, TShiftState s) { KeyDown(k, s); },
        [this, &clicked](QChar& c) {
            KeyPress(c);
            // Read after KeyPress, so it sees the character as the handler left it.
            clicked = c.unicode() == 13;
        });
    // keys the panel does nothing with go on to the window (Esc closes a dialog)
    e->setAccepted(clicked || r.KeyDownHandled || r.KeyPressHandled);
}

void TGradPanel::keyReleaseEvent(QKeyEvent* e)
{
    TKeyAdapter::DispatchUp(*e, [this](uint16_t& k, TShiftState s) {
        if (OnKeyUp)
            OnKeyUp(this, k, s);
    });
    e->accept();
}

// With the left button held since a press here, coming back presses the panel again, as leaveEvent
// had let it up. Both go through MouseDown and MouseUp, so OnMouseDown and OnMouseUp fire too,
// with the position given as 0,0.
void TGradPanel::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    if (FLeftHeld)
        MouseDown(mbLeft, ssLeft, 0, 0);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TGradPanel::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    if (FLeftHeld)
        MouseUp(mbLeft, ssLeft, 0, 0);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TGradPanel::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    if (OnEnter)
        OnEnter(this);
    // The focus rectangle is drawn only outside design mode, so only then does a focus change need
    // a repaint.
    if (!FDesigning)
        update();
}

void TGradPanel::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    if (OnExit)
        OnExit(this);
    if (!FDesigning)
        update();
}

void TGradPanel::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Paint picks caption style and colour by the enabled state, so a change of it has to redraw
    // the panel.
    if (e->type() == QEvent::EnabledChange)
        update();
}
