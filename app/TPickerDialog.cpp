#include "app/TPickerDialog.h"

#include "controls/TDialogParts.h"
#include "controls/TWexoListView.h"
#include "platform/TFont.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

TPickerDialog::TPickerDialog(QWidget* Parent, const QString& Caption)
    : TTarnDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint)
{
    setWindowTitle(Caption);
    TFont f;
    f.Charset = TURKISH_CHARSET;
    setFont(f.ToQFont());
    Btn_Ok = nullptr;
    Btn_Cancel = nullptr;
}

QHBoxLayout* TPickerDialog::Button_Row(QWidget* Left)
{
    QHBoxLayout* row = TDialogParts::Ok_Cancel_Row(Left, Btn_Ok, Btn_Cancel);
    connect(Btn_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

bool TPickerDialog::Enter_Pressed(QObject* Watched, QEvent* Event) const
{
    if (Event->type() != QEvent::KeyPress || !Watched->isWidgetType() ||
        static_cast<QWidget*>(Watched)->window() != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(Event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier));
}

bool TPickerDialog::Enter_Confirms(QObject* Watched, QEvent* Event)
{
    if (!Enter_Pressed(Watched, Event))
        return false;
    Btn_Ok->click();
    return true;
}

void TPickerDialog::Fix_Client_Size(int Width, int Height)
{
    // What the controls need at the least (a list's own wish of 256 pixels does not count).
    const QSize need = minimumSizeHint();
    setFixedSize(std::max(Width, need.width()), std::max(Height, need.height()));
}

void TPickerDialog::showEvent(QShowEvent* Event)
{
    // Centred over the main window, or over the screen for a picker made without one.
    // A page's own window is hidden once the page is embedded in the main window: then
    // the window the page is shown in counts.
    QRect over;
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner && !owner->isVisible())
        owner = QApplication::activeWindow() && QApplication::activeWindow() != this ? QApplication::activeWindow()
                                                                                    : nullptr;
    if (owner)
        over = owner->geometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    if (over.isValid())
        move(over.center() - rect().center());
    TTarnDialog::showEvent(Event);
}

void TPickerDialog::Check_All(TWexoListView* List, bool Checked)
{
    for (int i = 0; i < List->Items().Count(); ++i)
        List->Items()[i]->SetChecked(Checked);
    List->viewport()->update();
}
