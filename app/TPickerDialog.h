#pragma once
// What the small pickers of a grid cell share: a fixed border with only the system menu,
// "Tamam" and "İptal", and their place over the main window each time they are shown.

#include "core/TTarnDialog.h"

class QHBoxLayout;
class QPushButton;
class TWexoListView;

class TPickerDialog : public TTarnDialog
{
public:
    explicit TPickerDialog(QWidget* Parent, const QString& Caption);

    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

protected:
    // "Tamam" and "İptal" at the right, Left (may be null) at the left edge.
    QHBoxLayout* Button_Row(QWidget* Left);
    // The client area: at least the given size, more when the texts need it.
    void Fix_Client_Size(int Width, int Height);
    // For an event filter: a plain Enter pressed anywhere in this window (a dropped-down
    // list is a window of its own and keeps its Enter).
    bool Enter_Pressed(QObject* Watched, QEvent* Event) const;
    // Enter_Pressed presses "Tamam"; True when it did (the key is then used up).
    bool Enter_Confirms(QObject* Watched, QEvent* Event);
    // Every item of List takes the one check mark (the "all" boxes under the lists).
    static void Check_All(TWexoListView* List, bool Checked);
    void showEvent(QShowEvent* Event) override;
};
