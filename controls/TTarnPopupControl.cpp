/*
 * Shows a frame below its owner or at a given point, as a child of the owner's window or as a
 * separate tool window. The Popup overloads that show it end in Popup(X, Y), which picks the
 * parent, limits X to the free width and shows the frame. A watch on the application's focus
 * changes raises OnExit when the focus goes from inside the panel to outside it.
 */
#include "controls/TTarnPopupControl.h"

#include "core/tarnEkran.h"

#include <QApplication>
#include <QScreen>

namespace {
bool Inside(const QWidget* Panel, const QWidget* W)
{
    // A null widget counts as outside, so focus that goes to no widget at all also raises OnExit.
    return W && (W == Panel || Panel->isAncestorOf(W));
}
}

TTarnPopupControl::TTarnPopupControl(QWidget* AOwner) : QFrame(AOwner), FOwnerControl(AOwner)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    hide();
    FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* Old, QWidget* Now) {
        if (Inside(this, Old) && !Inside(this, Now) && OnExit)
            OnExit(this);
    });
}

TTarnPopupControl::~TTarnPopupControl()
{
    // QObject would drop the connection only after OnExit is destroyed, so the watch is cut while
    // the handler still exists.
    disconnect(FFocusWatch);
}

void TTarnPopupControl::Popup(bool Hide)
{
    if (Hide) {
        hide();
        FShow = false;
    } else
        Popup();
}

void TTarnPopupControl::Popup()
{
    QWidget* owner = FOwnerControl;
    if (!owner)
        return;
    QPoint p;
    if (FParentForm == ppParentForm)
        p = tarnEkran::ParentOrigin(owner);
    else
        p = owner->mapToGlobal(QPoint(0, 0));
    Popup(p.x(), p.y() + owner->height() + 1);
}

void TTarnPopupControl::Popup(int X, int Y)
{
    FShow = true;
    int available = 0;
    if (FParentForm == ppDesktopWindow) {
        if (parentWidget() || !isWindow()) {
            setParent(nullptr, Qt::Tool | Qt::FramelessWindowHint);
            setAttribute(Qt::WA_ShowWithoutActivating);
        }
        QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        available = s ? s->geometry().width() : 0;
    } else {
        // the owner's own window: a dialog's panel must not land in the window behind it
        QWidget* form = tarnEkran::GetParentForm(FOwnerControl, false);
        if (form && parentWidget() != form)
            setParent(form);
        available = parentWidget() ? parentWidget()->contentsRect().width() : 0;
    }
    int x = std::max(X, 0);
    // With 300 pixels available, MarginRight 3 and a width of 100, an X of 250 would end at 350,
    // past 297, so x becomes 196.
    if (x + width() > available - MarginRight)
        x = available - MarginRight - width() - 1;
    setGeometry(x, Y, width(), height());
    raise();
    show();
}

void TTarnPopupControl::SetFocus()
{
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o)) {
            w->setFocus();
            return;
        }
}

bool TTarnPopupControl::Focused() const
{
    const QWidget* f = QApplication::focusWidget();
    return f && f != this && isAncestorOf(f);
}
