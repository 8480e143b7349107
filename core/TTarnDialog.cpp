#include "core/TTarnDialog.h"

#include "platform/TEscapeKeyUser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

TTarnDialog::TTarnDialog(QWidget* Parent, Qt::WindowFlags Flags) : QDialog(Parent, Flags)
{
    // Key events go to the focused control first; the application's filter is the one
    // place that sees them before any control of this window.
    qApp->installEventFilter(this);
}

namespace {
bool UsesEscape(const QObject* Component)
{
    if (auto* user = dynamic_cast<const TEscapeKeyUser*>(Component))
        return user->EscapeKeyInUse();
    // The plain combo box of the class library: its list is a popup only while dropped down.
    if (auto* combo = qobject_cast<const QComboBox*>(Component))
        return combo->view() && combo->view()->isVisible();
    return false;
}
}  // namespace

bool TTarnDialog::Form_Kapansin(const QWidget* Frm)
{
    if (!Frm)
        return false;
    // Every control below the window in creation order, nested ones included.
    for (const QObject* component : Frm->findChildren<QObject*>())
        if (UsesEscape(component))
            return false;
    return true;
}

void TTarnDialog::Form_Kapat(QWidget* Frm)
{
    if (Form_Kapansin(Frm))
        Frm->close();
}

void TTarnDialog::Form_Kapat(QWidget* Frm, int Key)
{
    if (Key == 27)
        Form_Kapat(Frm);
}

namespace {
bool PlainKey(const QKeyEvent* Event)
{
    return (Event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) == Qt::KeyboardModifiers();
}
}  // namespace

bool TTarnDialog::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress && Watched != this && Watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(Event);
        auto* widget = static_cast<QWidget*>(Watched);
        if (key->key() == Qt::Key_Escape && PlainKey(key) && widget->window() == this && EscapeCloses() &&
            Form_Kapansin(this)) {
            Form_Kapat(this, 27);
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TTarnDialog::keyPressEvent(QKeyEvent* Event)
{
    // Qt's own handling would close on Esc and press the default button on Enter
    // without asking the controls first.
    if (!PlainKey(Event)) {
        QDialog::keyPressEvent(Event);
        return;
    }
    switch (Event->key()) {
    case Qt::Key_Escape:
        if (EscapeCloses())
            Form_Kapat(this, 27);
        Event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Form_Kapansin(this)) {
            QPushButton* button = nullptr;
            for (QPushButton* b : findChildren<QPushButton*>())
                if (b->isDefault() && b->isVisible() && b->isEnabled())
                    button = b;
            if (!button)
                if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused && focused->autoDefault())
                    button = focused;
            if (button)
                button->click();
            else
                accept();
        }
        Event->accept();
        return;
    default:
        QDialog::keyPressEvent(Event);
    }
}
