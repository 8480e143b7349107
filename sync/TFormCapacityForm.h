#pragma once
// The capacity-screen settings of a door region: limit and count, and the four texts of
// the screen with their fonts and colours. The dialog works on its own copy of the
// region's zone; its caller copies the zone in and reads the boxes back on OK.

#include "core/TTarnDialog.h"
#include "model/TDoors.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TNumberEdit;

class TFormCapacityForm : public TTarnDialog
{
public:
    using TZone = TDoors::TDoor::TDoorGroupAccessZone;
    using TZoneItem = TDoors::TDoor::TDoorGroupAccessZoneItem;

    explicit TFormCapacityForm(QWidget* Parent = nullptr);
    ~TFormCapacityForm() override;

    TZone& Zone() { return *FZone; }

    QTabWidget* PageControl = nullptr;
    TNumberEdit* Edit_Capacity = nullptr;
    TNumberEdit* Edit_Inside = nullptr;
    QLabel* Label_Monitor_IP = nullptr;
    QLineEdit* Edit_Monitor_IP = nullptr;
    QComboBox* Combo_Monitor = nullptr;
    // Kapasite, İçeride, Girebilir, Mesaj, in the zone's item order
    QLineEdit* Edit_Texts[4];
    QPushButton* Btn_Colors[4];
    QPushButton* Btn_Fonts[4];
    QPushButton* Btn_Tamam = nullptr;
    QPushButton* Btn_Iptal = nullptr;

    // The zone's four items in the order of the boxes.
    TZoneItem* Item(int Index);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    std::unique_ptr<TZone> FZone;
};
