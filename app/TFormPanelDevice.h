#pragma once
// The panel settings window: the settings of the panel selected on the devices page.
// Never shown on its own: the devices page moves Panel_Body into its lower part and
// drives it. Device_To_Controls shows a device; every change the operator makes goes
// back through the devices page, which applies the row (Controls_To_Device), marks the
// device changed and stores it when the row is left or saved.
//
// The pages live in their own source files: the "Ayarlar" page, the frame and the
// transfers here; the readers page in TFormPanelDevice_Readers.cpp; the local sensors
// and the relay plan in TFormPanelDevice_Sensors.cpp; the device clock and the service
// pages in TFormPanelDevice_Service.cpp. Each of those owns its section below.

#include "model/TAccessPeriodsManagement.h"
#include "platform/Events.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class TDevice;
class TFormDevices;
class TMyComboBox;
class TNumberEdit;
class TTarnGrid;
class TWexoHexEdit;
class TWexoListView;

class TFormPanelDevice : public QWidget
{
public:
    explicit TFormPanelDevice(QWidget* Parent = nullptr);
    ~TFormPanelDevice() override;

    // Joins the devices page: fills its hooks; the page moves Panel_Body into its
    // Panel_Device_Body when it is embedded.
    void Attach(TFormDevices* Devices);
    // Moves Panel_Body into Host (a no-op when it is there already).
    void Embed_Body(QWidget* Host);

    // The device of the devices page's current row, or null.
    TDevice* Current_Device() const;
    // The devices page's Tracking flag, and the reader grid's row selection with it.
    void Set_Tracking(bool On);
    void Device_To_Controls(TDevice* Device);
    void Controls_To_Device(TDevice* Device);
    void Edit_DeviceDataChanged();
    // Closes the open cell editors of the window's grids, their values applied.
    void End_Editing();
    // Ctrl+X, C and V on the window's lists and grids; other keys and senders are ignored.
    void Copy_Paste_Keys(QObject* Sender, uint16_t& Key, TShiftState Shift);

    bool Rebuild_Readers() const { return FRebuild_Readers; }
    void Set_Rebuild_Readers(bool Value) { FRebuild_Readers = Value; }

    // Handlers
    void Check_Tum_OlaylarClick();
    void ListView_OlaylarItemChecked();
    void ListView_OlaylarExit();

    // frame
    QWidget* Panel_Body;
    QTabWidget* PageControl;
    QWidget* TabSheet_Readers;
    QWidget* TabSheet_Genel;
    QWidget* TabSheet_Local_Sensors;
    QWidget* TabSheet_Device_Time;
    QWidget* TabSheet_Relays;
    QWidget* TabSheet_Users;
    QWidget* TabSheet_Logs;
    QWidget* TabSheet_Access_Groups;

    // never shown; its controls are still loaded and stored
    QWidget* Panel35;
    QGroupBox* GroupBox_Master_Cards;
    QLineEdit* Edit_Presentation_Card;
    QLineEdit* Edit_Deleting_Card;
    TNumberEdit* Edit_Device_Id;
    QToolButton* Btn_Device_Id_Uret;
    QCheckBox* Check_TimeSync;
    TWexoHexEdit* Edit_Default_Key;

    // "Ayarlar"
    TNumberEdit* Edit_Device_Num;
    TMyComboBox* Combo_Baudrate;
    QCheckBox* Check_Daylight_Saving_Time;
    QCheckBox* Check_Crypto_Web_Request;
    QCheckBox* Check_Web_Request;
    QCheckBox* Check_Access_Control;
    QCheckBox* Check_Card_Data_Read_Enable;
    QLabel* Label_Olaylar;
    TWexoListView* ListView_Olaylar;
    QCheckBox* Check_Tum_Olaylar;
    QGroupBox* GroupBox_Mifare;
    TWexoHexEdit* Edit_DESFire_App_Id;
    TNumberEdit* Edit_DESFire_File_No;
    TNumberEdit* Edit_Mifare_Classic_Sector_Num;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Create_Frame();
    void Create_Settings_Page();
    void Create_Panel35();
    void Set_Events_Checked(bool Attach);
    void Events_To_List(TDevice* Device);

    QPointer<TFormDevices> FDevices;
    QPointer<QWidget> FBody;
    bool FRebuild_Readers = true;
    bool FEvents_Checked = true;
    // The device the controls show (compared only, never reached through).
    const TDevice* FShown = nullptr;

    // Made on first use by the access-group service page, freed with the window.
    std::unique_ptr<TAccessPeriodsManagement::TAccessPeriods> Access_Periods;

    // ---------------------------------------------------------------- Readers page
public:
    // Builds TabSheet_Readers' content; called from the constructor.
    void Create_Readers_Page();
    // The relay boxes of the reader page: caption and visibility from the device.
    void Readers_Relay_Boxes(TDevice* Device);
    // The device-level card mask and card detection shown on the reader page.
    void Reader_Card_To_Controls(TDevice* Device);
    // Refills Grid_Readers and shows row 1's reader.
    void Readers_Rebuild(TDevice* Device);
    void Reader_Card_From_Controls(TDevice* Device);
    // The reader of the current row and the reader names back into the device.
    void Readers_Controls_To_Device(TDevice* Device);
    void Readers_End_Editing();
    // True when the key was handled.
    bool Readers_Copy_Paste_Keys(QObject* Sender, uint16_t Key, TShiftState Shift);
    // Detaches or attaches the reader grid's row selection.
    void Readers_Set_Grid_Events(bool Attach);
    // ---------------------------------------------------------------- end of Readers page

    // ---------------------------------------------------------------- Local sensors and relay plan pages
public:
    void Create_Local_Sensors_Page();
    void Create_Relays_Page();
    void Local_Sensors_To_Grid(TDevice* Device);
    // The relay plan of the selected week day.
    void Relay_Plan_Show(TDevice* Device);
    void Local_Sensors_From_Grid(TDevice* Device);
    void Sensors_End_Editing();
    // True when the key was handled.
    bool Sensors_Copy_Paste_Keys(QObject* Sender, uint16_t Key, TShiftState Shift);
    // ---------------------------------------------------------------- end of Local sensors and relay plan pages

    // ---------------------------------------------------------------- Device clock and service pages
public:
    void Create_Device_Time_Page();
    // Users, Logs and Access Groups.
    void Create_Service_Pages();
    void Clock_To_Controls(TDevice* Device);
    // ---------------------------------------------------------------- end of Device clock and service pages
};
