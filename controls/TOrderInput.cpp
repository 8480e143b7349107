/*
 * Arranges a caption label and an inner edit in one widget and passes the edit's text, state and
 * events on as the control's own. Size changes run two ways: an outside resize reaches LayOut,
 * which fits the edit into what the label leaves, while a caption change reaches FitToCaption or
 * RemoveCaption, which resize the control. Both raise FCagriDrm, so the resizeEvent they cause
 * does not lay out again. Caption setters store their values and nothing more until the first
 * paintEvent clears FILKYukleme. Loaded has to run before the outer event handlers are called.
 */
#include "controls/TOrderInput.h"

#include "core/tarnZaman.h"
#include "platform/TKeyAdapter.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <cmath>

// --- caption

void TEditCaption::Changed()
{
    // A hidden caption has no label, so its new value is just stored; SetVisible(true) later
    // builds the label from the stored settings.
    if (!FILKYukleme && FGuncelAdr->FLabel)
        FGuncelAdr->FitToCaption();
}

void TEditCaption::SetText(const QString& Value)
{
    if (Value == FText)
        return;
    FText = Value;
    Changed();
}

void TEditCaption::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    Changed();
}

void TEditCaption::SetAlign(TEditAlign Value)
{
    if (Value == FAlign)
        return;
    FAlign = Value;
    Changed();
}

void TEditCaption::SetFont(const TFont& Value)
{
    // There is no exit for an equal value here, unlike in the other setters: setting the same font
    // again measures and fits once more.
    FFont = Value;
    Changed();
}

void TEditCaption::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    // Before the first paint just the flag changes; the next LayOut makes or frees the label
    // according to it.
    if (FILKYukleme)
        return;
    if (Value)
        FGuncelAdr->FitToCaption();
    else
        FGuncelAdr->RemoveCaption();
}

// --- inner edit

bool T_OrderEdit::IsNumber() const
{
    const TEditFormat f = EditType().InputFormat;
    return f == efRealNumber || f == efNumber || f == efCurrency;
}

int T_OrderEdit::Room() const
{
    const int limit = EditType().LengthInput;
    // Numbers count their digits themselves and masks keep their length.
    if (limit <= 0 || EditType().InputFormat != efNone)
        return INT_MAX;
    // Selected characters count as free because typing replaces them: with a limit of 10, a full
    // text and 3 characters selected, 3 still fit. A text already longer than the limit gives 0,
    // not a negative count.
    return std::max(0, limit - int(text().size()) + int(selectedText().size()));
}

void T_OrderEdit::keyPressEvent(QKeyEvent* Event)
{
    // INT_MAX means no limit applies, and the whole check is passed over for it.
    const int room = Room();
    if (room != INT_MAX && !isReadOnly()) {
        if (Event->matches(QKeySequence::Paste)) {
            // the part of the pasted text that fits, as the Windows edit does
            const QString pasted = QGuiApplication::clipboard()->text().left(room);
            // insert also replaces the selection, which Room has counted as free. With no room
            // nothing is inserted, yet the key is accepted, so the base class cannot paste the
            // full text.
            if (!pasted.isEmpty())
                insert(pasted);
            Event->accept();
            return;
        }
        const QChar typed = TKeyAdapter::KeyChar(*Event);
        // Codes below 32 and keys without a character go on to the base class, so a full field can
        // still be corrected or left.
        if (room == 0 && !typed.isNull() && typed.unicode() >= 32) {
            // The key rules still run; only the character is not added.
            TKeyAdapter::Dispatch(
                *Event, [this](uint16_t& Key, TShiftState Shift) { DoKeyDown(Key, Shift); },
                [this](QChar& Key) { DoKeyPress(Key); });
            Event->accept();
            return;
        }
    }
    TOrderEdit::keyPressEvent(Event);
}

void T_OrderEdit::mousePressEvent(QMouseEvent* Event)
{
    // The base class would move the caret to the clicked spot, so for a number the press ends here
    // and just the focus is taken.
    if (Event->button() == Qt::LeftButton && IsNumber()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    TOrderEdit::mousePressEvent(Event);
    setFocus(Qt::MouseFocusReason);
}

void T_OrderEdit::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // A double click would select text in the base class, so for numbers it is held back like the
    // single press.
    if (Event->button() == Qt::LeftButton && IsNumber()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    TOrderEdit::mouseDoubleClickEvent(Event);
    setFocus(Qt::MouseFocusReason);
}

void T_OrderEdit::mouseMoveEvent(QMouseEvent* Event)
{
    // no press was taken, so no drag selection either
    if ((Event->buttons() & Qt::LeftButton) && IsNumber())
        return;
    TOrderEdit::mouseMoveEvent(Event);
}

// --- input

TOrderInput::TOrderInput(QWidget* Parent) : QWidget(Parent), FEdit(new T_OrderEdit(this)), FCaption(this)
{
    resize(150, 35);
    // Focus given to the control goes to the edit, which is the part that takes the keys.
    setFocusProxy(FEdit);
    SetColor(clWhite);
    // Handing the field to its own setter leaves it unchanged but pushes the default font and its
    // colour into the edit.
    SetFont(FFont);
}

TOrderInput::~TOrderInput()
{
    FreeLabel();
}

void TOrderInput::Loaded()
{
    // Each of these lambdas looks up the outer handler when the event arrives, so handlers may be
    // assigned before or after Loaded. They receive this control as the sender, not the inner
    // edit.
    FEdit->OnEnter = [this](QObject*) {
        FEdit->ClearPos();
        if (OnEnter)
            OnEnter(this);
    };
    FEdit->OnExit = [this](QObject*) {
        if (OnExit)
            OnExit(this);
    };
    FEdit->OnChange = [this](QObject*) {
        if (OnChange)
            OnChange(this);
    };
    FEdit->OnKeyDown = [this](QObject*, uint16_t& Key, TShiftState Shift) {
        if (OnKeyDown)
            OnKeyDown(this, Key, Shift);
    };
    FEdit->OnKeyPress = [this](QObject*, QChar& Key) {
        if (OnKeyPress)
            OnKeyPress(this, Key);
    };
    FEdit->OnMouseDown = [this](QObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
        if (OnMouseDown)
            OnMouseDown(this, Button, Shift, X, Y);
    };
    FEdit->OnMouseUp = [this](QObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
        if (OnMouseUp)
            OnMouseUp(this, Button, Shift, X, Y);
    };
    // Loaded may run again: the handlers are overwritten and the filter stays installed once.
    FEdit->removeEventFilter(this);
    FEdit->installEventFilter(this);
}

bool TOrderInput::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != FEdit)
        return QWidget::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(Event);
        // A click counts on release, with the pointer still inside the edit, so dragging off
        // before letting go cancels it. A double click gives OnClick, OnDblClick and then OnClick
        // again.
        if (e->button() == Qt::LeftButton && FEdit->rect().contains(e->position().toPoint()) && OnClick)
            OnClick(this);
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (OnDblClick)
            OnDblClick(this);
        break;
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(Event);
        if (OnMouseMove)
            OnMouseMove(this, TKeyAdapter::ShiftState(e->modifiers(), e->buttons()), int(e->position().x()),
                        int(e->position().y()));
        break;
    }
    case QEvent::KeyRelease: {
        // A handler that sets Key to 0 swallows the release: the filter returns true and the edit
        // does not see it.
        bool stop = false;
        TKeyAdapter::DispatchUp(*static_cast<QKeyEvent*>(Event), [&](uint16_t& Key, TShiftState Shift) {
            if (OnKeyUp)
                OnKeyUp(this, Key, Shift);
            stop = Key == 0;
        });
        return stop;
    }
    case QEvent::ContextMenu: {
        // When the handler reports the popup as handled, the edit's own context menu is held back.
        bool handled = false;
        if (OnContextPopup)
            OnContextPopup(this, static_cast<QContextMenuEvent*>(Event)->pos(), handled);
        return handled;
    }
    default: break;
    }
    return QWidget::eventFilter(Watched, Event);
}

QString TOrderInput::Text() const
{
    return FEdit->text();
}

void TOrderInput::SetText(const QString& Value)
{
    FEdit->setText(Value);
    FEdit->KontrolEt();
    FEdit->update();
}

TOrderEditType& TOrderInput::EditType()
{
    return FEdit->EditType();
}

void TOrderInput::SetEditType(const TOrderEditType& Value)
{
    FEdit->EditType() = Value;
}

void TOrderInput::SetCaption(const TEditCaption& Value)
{
    if (!FLabel)
        return;
    // The fields are copied past the setters, so the control keeps its size and the label takes
    // the values over at the next layout. FGuncelAdr and FILKYukleme are left out, since they
    // belong to this control and not to the settings.
    FCaption.FText = Value.FText;
    FCaption.FWidth = Value.FWidth;
    FCaption.FVisible = Value.FVisible;
    FCaption.FColor = Value.FColor;
    FCaption.FFont = Value.FFont;
    FCaption.FAlign = Value.FAlign;
    update();
}

void TOrderInput::SetColor(TColor Value)
{
    FColor = Value;
    QPalette pal = FEdit->palette();
    pal.setColor(QPalette::Base, ColorToQColor(Value));
    FEdit->setPalette(pal);
    FEdit->update();
}

void TOrderInput::SetFont(const TFont& Value)
{
    FFont = Value;
    FEdit->setFont(Value.ToQFont());
    QPalette pal = FEdit->palette();
    pal.setColor(QPalette::Text, ColorToQColor(Value.Color));
    FEdit->setPalette(pal);
    update();
}

void TOrderInput::SetBorderStyle(bool Single)
{
    if (Single == FEdit->hasFrame())
        return;
    FEdit->setFrame(Single);
    FEdit->update();
}

void TOrderInput::SetEnabled(bool Value)
{
    if (Value == FEdit->isEnabled())
        return;
    FEdit->setEnabled(Value);
    // The state is read back instead of using Value: under a disabled parent the edit stays
    // disabled whatever was asked, and the label follows the real state.
    if (FLabel)
        FLabel->setEnabled(FEdit->isEnabled());
}

void TOrderInput::SetReadOnly(bool Value)
{
    if (Value != FEdit->isReadOnly())
        FEdit->setReadOnly(Value);
}

void TOrderInput::SetPasswordChar(QChar Value)
{
    if (Value == FPasswordChar)
        return;
    FPasswordChar = Value;
    // The character just switches the echo mode; the mask that is drawn comes from the widget
    // style, not from Value.
    FEdit->setEchoMode(Value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TOrderInput::SetTabStop(bool Value)
{
    if (Value != TabStop())
        FEdit->setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

int TOrderInput::SelStart() const
{
    // With a selection the caret may stand at either end of it. In "abcdef" with "cde" selected
    // the start is 2, whichever way it was selected.
    return FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
}

void TOrderInput::SetSelStart(int Value)
{
    // Moving the caret drops the selection, so the start has to be set before the length.
    if (Value != SelStart())
        FEdit->setCursorPosition(Value);
}

int TOrderInput::SelLength() const
{
    return FEdit->selectionLength();
}

void TOrderInput::SetSelLength(int Value)
{
    if (Value != SelLength())
        FEdit->setSelection(SelStart(), Value);
}

void TOrderInput::SetSelText(const QString& Value)
{
    // insert replaces the selection, or adds at the caret when nothing is selected.
    if (Value != SelText())
        FEdit->insert(Value);
}

TDateTime TOrderInput::Time() const
{
    return tarnZaman::Sistem_Saat_Kalibi(FEdit->text());
}

void TOrderInput::SetTime(TDateTime Value)
{
    // The text takes the shape of the edit's mask: a text of another length would be
    // blanked when the edit is entered.
    QString s = tarnZaman::Normal_Saat_Kalibi(Value, EditType().InputFormat == efTimeHrMinSecSl);
    if (EditType().InputFormat == efTimeHrMin)
        s.truncate(5);
    FEdit->setText(s);
}

// --- layout

void TOrderInput::Measure(int& Height)
{
    const QFontMetrics fm(FCaption.FFont.ToQFont());
    FCaption.FWidth = fm.horizontalAdvance(FCaption.FText);
    // The extra pixel is the gap under a caption placed on top: a font 16 pixels high puts the
    // edit at y = 17.
    Height = fm.height() + 1;
}

int TOrderInput::SetUpLabel()
{
    if (!FLabel) {
        FLabel = new QLabel(this);
        FLabel->setAutoFillBackground(false);  // transparent
        FLabel->setContentsMargins(0, 0, 0, 0);
        FLabel->setIndent(0);
        FLabel->setMargin(0);
    }
    const QFont font = FCaption.FFont.ToQFont();
    FLabel->setFont(font);
    QPalette pal = FLabel->palette();
    pal.setColor(QPalette::Window, ColorToQColor(FCaption.FColor));
    pal.setColor(QPalette::WindowText, ColorToQColor(FCaption.FFont.Color));
    FLabel->setPalette(pal);
    FLabel->setText(FCaption.FText);
    // FWidth comes from the last Measure, so Measure has to run before this method; LayOut and
    // FitToCaption keep that order.
    FLabel->resize(FCaption.FWidth, QFontMetrics(font).height());
    // A child made after its parent is on screen stays hidden until it is shown explicitly.
    FLabel->show();
    return FLabel->width();
}

void TOrderInput::Place(int LabelWidth, int CaptionHeight)
{
    if (FCaption.FAlign == aLeft) {
        FEdit->resize(width() - FCaption.FWidth, FEdit->height());
        FEdit->move(LabelWidth, 0);
        // halves to even, as the original's rounding
        const int top = int(std::nearbyint(FEdit->height() / 2.0 - FLabel->height() / 2.0)) + 1;
        // An edit 35 high and a label 16 high give 17.5 - 8 = 9.5, rounded to 10, so the label
        // starts at y = 11.
        FLabel->move(0, top);
    } else {
        FLabel->move(0, 0);
        FEdit->move(0, CaptionHeight);
    }
}

void TOrderInput::LayOut()
{
    FLaidOut = true;
    // The old value is put back at the end, not plain false, so a nested call does not lower the
    // flag while an outer step is still sizing.
    const bool was = FCagriDrm;
    FCagriDrm = true;
    if (FCaption.FVisible) {
        int h = 0;
        Measure(h);
        const int w = SetUpLabel();
        FLabel->setEnabled(FEdit->isEnabled());
        // The control's size is fixed here and the edit gives way: at 150 x 35 with a caption of
        // 40 x 17 the edit becomes 110 x 35 beside it, or 150 x 18 below it.
        if (FCaption.FAlign == aLeft)
            FEdit->resize(width() - w, height());
        else
            FEdit->resize(width(), height() - h);
        Place(w, h);
    } else {
        FreeLabel();
        FEdit->setGeometry(0, 0, width(), height());
    }
    FCagriDrm = was;
}

void TOrderInput::FitToCaption()
{
    int h = 0;
    Measure(h);
    const int w = SetUpLabel();
    const bool was = FCagriDrm;
    FCagriDrm = true;
    // The edit's size is fixed here and the control gives way: an edit 110 wide with a caption of
    // 60 makes the control 170 wide.
    if (FCaption.FAlign == aLeft)
        resize(FEdit->width() + w, FEdit->height());
    else
        resize(FEdit->width(), FEdit->height() + h);
    Place(w, h);
    FCagriDrm = was;
}

void TOrderInput::RemoveCaption()
{
    const bool was = FCagriDrm;
    FCagriDrm = true;
    if (FLabel) {
        if (FCaption.FAlign == aLeft) {
            // The control may shrink to the edit but is not enlarged here; the edit keeps its size
            // and moves to the origin below.
            if (FEdit->width() < width())
                resize(FEdit->width(), height());
        } else if (FEdit->height() < height()) {
            resize(width(), FEdit->height());
        }
        FreeLabel();
    }
    FEdit->move(0, 0);
    FCagriDrm = was;
}

void TOrderInput::FreeLabel()
{
    // The QPointer reads null if Qt has already destroyed the label, and deleting null does
    // nothing.
    delete FLabel.data();
    FLabel = nullptr;
}

void TOrderInput::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    if (!FCagriDrm)
        LayOut();
}

void TOrderInput::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // the first layout, once the control is on its window
    if (!FLaidOut)
        LayOut();
}

void TOrderInput::paintEvent(QPaintEvent* Event)
{
    QWidget::paintEvent(Event);
    FCaption.FILKYukleme = false;
}
