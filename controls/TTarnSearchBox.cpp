/*
 * Runs a line edit as a search field whose prompt, right button picture and drop-down panel follow
 * the focus. Apply_Settings brings the three in line with the current focus, and the focus, key
 * and button handlers call it after a change. A change of the text restarts a timer, and
 * SearchStep then raises OnInvokeSearch unless the box holds nothing but the prompt. FChangeHooked
 * mutes that path while the code itself sets the text.
 */
#include "controls/TTarnSearchBox.h"

#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "core/TGraphic.h"
#include "platform/TKeyAdapter.h"

#include <QApplication>
#include <QPainter>
#include <QToolButton>

namespace {
QString Bicimle(const QString& S)
{
    return tarnStr::Bosluk_At(tarnStr::Kucuk_Harfe_Cevir_Ingilizce(S));
}

// Own pictures when the page gives none: even indexes a magnifier, odd a cross.
QPixmap DefaultGlyph(bool Cancel, int Size)
{
    QPixmap pm(Size, Size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.6));
    const double s = Size;
    if (Cancel) {
        p.drawLine(QPointF(s * 0.25, s * 0.25), QPointF(s * 0.75, s * 0.75));
        p.drawLine(QPointF(s * 0.75, s * 0.25), QPointF(s * 0.25, s * 0.75));
    } else {
        p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.5, s * 0.5));
        p.drawLine(QPointF(s * 0.58, s * 0.58), QPointF(s * 0.85, s * 0.85));
    }
    return pm;
}
}

TTarnSearchBox::TTarnSearchBox(QWidget* AOwner) : QLineEdit(AOwner), SearchPopup_Width(width())
{
    FButton = new QToolButton(this);
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setCursor(Qt::ArrowCursor);
    FButton->setAutoRaise(true);
    // A press on the button focuses the box before the button sees it: the button acts
    // by the picture it showed before that.
    connect(FButton, &QToolButton::pressed, this, [this] {
        FImageAtPress = FFocusByMouse ? FImageBeforeFocus : FButtonImage;
        FFocusByMouse = false;
    });
    connect(FButton, &QToolButton::clicked, this, [this] { RightButtonClicked(); });
    FTimer.setInterval(FSearchInterval);
    connect(&FTimer, &QTimer::timeout, this, [this] { SearchStep(); });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (FChangeHooked)
            TextChanged();
    });
    // Set quietly, so that building the box neither raises OnChange nor starts the search timer.
    SetTextQuiet(SearchText);
    SetFontColor(0xC0C0C0);
    Apply_Settings();
}

TTarnSearchBox::~TTarnSearchBox()
{
    // The panel can outlive the box, and its OnExit handler captures this box.
    if (FSearchPopup)
        FSearchPopup->OnExit = nullptr;
}

void TTarnSearchBox::SetTextQuiet(const QString& S)
{
    // Restores the former state instead of plain true, so a call made while changes are already
    // muted leaves them muted.
    const bool hooked = FChangeHooked;
    FChangeHooked = false;
    setText(S);
    FChangeHooked = hooked;
}

void TTarnSearchBox::SetFontColor(TColor C)
{
    FFontColor = C;
    QPalette pal = palette();
    pal.setColor(QPalette::Text, ColorToQColor(C));
    setPalette(pal);
}

bool TTarnSearchBox::IsPlaceholder(const QString& S) const
{
    return Bicimle(S) == Bicimle(SearchText);
}

bool TTarnSearchBox::ShowsPlaceholder() const
{
    return Bicimle(text()).isEmpty() || IsPlaceholder(text());
}

void TTarnSearchBox::SetImages(const TImageList* Value)
{
    FImages = Value;
    UpdateButton();
}

void TTarnSearchBox::UpdateButton()
{
    // For a height of 24 the size is 18: the button is 20 by 20 at x = width - 22, y = 2, and the
    // text keeps 22 pixels free on the right.
    const int size = std::max(8, height() - 6);
    QPixmap pm;
    if (FImages && FButtonImage >= 0 && FButtonImage < FImages->Count())
        pm = QPixmap::fromImage(FImages->Get(FButtonImage));
    // Reached without an image list, with an index outside it, or with an empty picture. The cross
    // then belongs to the cancel index, and other indexes get the magnifier.
    if (pm.isNull())
        pm = DefaultGlyph(FButtonImage == FSearchCancelImageIndex, size);
    FButton->setIcon(QIcon(pm));
    FButton->setIconSize(pm.size());
    FButton->setGeometry(width() - size - 4, (height() - size - 2) / 2, size + 2, size + 2);
    setTextMargins(0, 0, size + 4, 0);
}

void TTarnSearchBox::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    UpdateButton();
}

// A search text the user typed survives both branches: losing the focus puts the prompt back only
// into an empty box, and gaining it removes only the prompt.
void TTarnSearchBox::Apply_Settings()
{
    const bool hooked = FChangeHooked;
    FChangeHooked = false;
    if (!hasFocus()) {
        FButtonImage = FSearchDefaultImageIndex;
        if (FSearchPopup)
            FSearchPopup->Popup(true);
        if (Bicimle(text()).isEmpty() || text() == SearchText) {
            SetFontColor(0xC0C0C0);
            setText(SearchText);
        }
    } else {
        FButtonImage = FSearchCancelImageIndex;
        SetFontColor(clWindowText);
        if (IsPlaceholder(text()))
            setText(QString());
    }
    FChangeHooked = hooked;
    UpdateButton();
}

void TTarnSearchBox::Popup(bool Hide)
{
    if (!FSearchPopup)
        return;
    if (Hide) {
        if (FSearchPopup->ShowPopup())
            FSearchPopup->Popup(true);
        return;
    }
    // A panel already open stays as it is, so this can run on each keystroke without moving or
    // resizing it.
    if (FSearchPopup->ShowPopup())
        return;
    // The owner and the size come first, because the panel derives its position from the owner and
    // limits it by its own width.
    FSearchPopup->Set_Owner(this);
    FSearchPopup->resize(SearchPopup_Width, SearchPopup_Height);
    FSearchPopup->Popup(false);
}

void TTarnSearchBox::SetSearchDropDownMenu(TTarnPopupControl* Value)
{
    if (FSearchPopup)
        FSearchPopup->OnExit = nullptr;
    FSearchPopup = Value;
    if (!Value)
        return;
    Value->Set_Owner(this);
    Value->OnExit = [this](QObject*) {
        // Focus that went back to the box keeps the panel open; focus that went elsewhere closes
        // it and restores the unfocused look.
        if (!hasFocus()) {
            Apply_Settings();
            if (FSearchPopup)
                FSearchPopup->Popup(true);
        }
    };
}

void TTarnSearchBox::SetSearchInterval(int Value)
{
    if (Value == FSearchInterval)
        return;
    FSearchInterval = Value;
    FTimer.setInterval(Value);
}

void TTarnSearchBox::SetSearchDefault_ImageIndex(int Value)
{
    if (Value == FSearchDefaultImageIndex)
        return;
    FSearchDefaultImageIndex = Value;
    Apply_Settings();
    update();
}

void TTarnSearchBox::SetSearchCancel_ImageIndex(int Value)
{
    if (Value == FSearchCancelImageIndex)
        return;
    FSearchCancelImageIndex = Value;
    Apply_Settings();
    update();
}

void TTarnSearchBox::SearchStep()
{
    // Makes the repeating timer fire once per change, and keeps a search started by Enter from
    // being repeated by a timer still running.
    FTimer.stop();
    if (OnInvokeSearch && !ShowsPlaceholder())
        OnInvokeSearch(this, text());
}

void TTarnSearchBox::Clear_Search()
{
    if (!hasFocus())
        Apply_Settings();
    // Clearing raises no OnChange. A timer still running does no harm, as SearchStep finds the box
    // empty and asks for nothing.
    SetTextQuiet(QString());
    Popup(true);
}

void TTarnSearchBox::TextChanged()
{
    // Each change starts the wait anew: with an interval of 500 ms, changes at 0, 200 and 400 ms
    // give one search at about 900 ms.
    FTimer.stop();
    if (OnChange)
        OnChange(this);
    tarnZaman::Zaman_Ver(1, 1);
    if (!ShowsPlaceholder())
        FTimer.start();
}

void TTarnSearchBox::mousePressEvent(QMouseEvent* e)
{
    // A press in the text itself ends the mouse-focus case, so a later press on the button goes by
    // the picture shown then.
    FFocusByMouse = false;
    QLineEdit::mousePressEvent(e);
}

void TTarnSearchBox::focusInEvent(QFocusEvent* e)
{
    // Must be read before Apply_Settings below swaps the picture.
    FImageBeforeFocus = FButtonImage;
    FFocusByMouse = e->reason() == Qt::MouseFocusReason;
    QLineEdit::focusInEvent(e);
    if (OnEnter)
        OnEnter(this);
    Apply_Settings();
}

void TTarnSearchBox::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Focus that moved to a child of the panel leaves the panel open for picking a result; the
    // panel's OnExit does the closing later.
    if (FSearchPopup && !FSearchPopup->Focused()) {
        Apply_Settings();
        FSearchPopup->Popup(true);
    }
    if (OnExit)
        OnExit(this);
}

void TTarnSearchBox::keyPressEvent(QKeyEvent* e)
{
    bool swallow = false;
    TKeyAdapter::Dispatch(*e, {}, [&](QChar& Key) {
        if (OnKeyPress)
            OnKeyPress(this, Key);
        // OnKeyPress has run by now and may have changed Key. Enter searches at once instead of
        // waiting for the timer, and neither Enter nor Esc is passed on to the line edit.
        if (Key == QChar(13)) {
            swallow = true;
            if (!text().isEmpty())
                Popup(false);
            SearchStep();
        } else if (Key == QChar(27)) {
            swallow = true;
            Clear_Search();
        } else {
            Popup(false);
            // A handler that sets Key to null discards the character.
            if (Key.isNull())
                swallow = true;
        }
    });
    if (!swallow)
        QLineEdit::keyPressEvent(e);
}

void TTarnSearchBox::keyReleaseEvent(QKeyEvent* e)
{
    TKeyAdapter::DispatchUp(*e, [&](uint16_t& Key, TShiftState Shift) {
        if (OnKeyUp)
            OnKeyUp(this, Key, Shift);
        // The panel has to be shown before one of its children can take the focus. With an empty
        // box Down does nothing here.
        if (Key == VK_DOWN && FSearchPopup && !text().isEmpty()) {
            Apply_Settings();
            Popup(false);
            FSearchPopup->SetFocus();
        }
    });
    QLineEdit::keyReleaseEvent(e);
}

void TTarnSearchBox::RightButtonClicked()
{
    // With indexes 0 and 2, a press on the unfocused box's button shows 2 by the time of the
    // click, but FImageAtPress holds 0, so the click searches instead of cancelling. A value of -1
    // means no press was recorded.
    const int shown = FImageAtPress >= 0 ? FImageAtPress : FButtonImage;
    FImageAtPress = -1;
    if (shown != FSearchCancelImageIndex) {
        setFocus();
        Apply_Settings();
        Popup(false);
        if (OnSearchFind)
            OnSearchFind(this);
    } else {
        Clear_Search();
        if (OnSearchCancel)
            OnSearchCancel(this);
        Apply_Settings();
    }
    if (OnRightButtonClick)
        OnRightButtonClick(this);
}
