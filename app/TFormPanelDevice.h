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
    // The panel's communication password: the key of every exchange with the device.
    QLineEdit* Edit_Link_Key;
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
    // Sets the main window's link to Devices_Go_To_Reader (from Attach).
    void Readers_Attach();
    // Selects reader Reader_Num's row, showing it (the search's reader hits).
    void Readers_Select(int Reader_Num);

    // The reader of a row of Grid_Readers (Row below 1: the current row) while the row is
    // one of the current device's readers; null otherwise.
    TPDeviceLib::TReader* Current_Reader(int Row) const;
    void Reader_To_Controls(TPDeviceLib::TReader* Reader);
    // The devices page shows the panel's row, this page and the reader's row with the
    // reader grid focused; false when no listed panel has that reader.
    bool Devices_Go_To_Reader(int64_t Device_Code, int32_t Reader_Num);

    // Handlers
    void Grid_ReadersGridSelectRow(int Row);
    void Grid_ReadersExit();
    void Grid_ReadersDblClick();
    void Grid_ReadersKeyDown(uint16_t& Key, TShiftState Shift);
    void Grid_ReadersGridChanged();
    void MenuItem_Readers_CopyClick();
    void MenuItem_Readers_PasteClick();
    void MenuItem_Reader_Sensors_CopyClick();
    void MenuItem_Reader_Sensors_PasteClick();
    void Grid_Reader_SensorsDblClick();
    void Grid_Reader_SensorsKeyDown(uint16_t& Key, TShiftState Shift);
    void Grid_Reader_SensorsGridShowControl(QWidget* Control, int Col, int Row);
    void Check_WF_AllClick();
    void MenuItem_Go_To_DoorClick();
    void Btn_Edit_Relays_NameClick();

    TTarnGrid* Grid_Readers;
    QMenu* Popup_Readers;
    QAction* MenuItem_Readers_Copy;
    QAction* MenuItem_Readers_Paste;
    QAction* MenuItem_Go_To_Door;
    QTabWidget* PageControl_Reader;
    QWidget* TabSheet_Reader_General;
    QWidget* TabSheet_Reader_Wiegand;
    QWidget* TabSheet_Reader_Sensors;
    QWidget* TabSheet_Reader_GDM;
    // "Genel"
    TNumberEdit* Edit_Reader_Relay_Duration;
    TNumberEdit* Edit_Reader_Led_Ok_Duration;
    TNumberEdit* Edit_Reader_Card_Read_Rate;
    TNumberEdit* Edit_Reader_Repeated_Read_Rate;
    TMyComboBox* ComboBox_Reader_Password_Using;
    TMyComboBox* Combo_Reader_Work_Mode;
    QCheckBox* Check_Reader_Two_Man_Rule;
    QCheckBox* Check_Reader_Credit;
    QCheckBox* Check_Reader_Common_Working;
    QCheckBox* Check_Reader_Common_Inclusion;
    QCheckBox* Check_Reader_Time_Counter_Mode;
    QCheckBox* CheckBox_Reader_Disable;
    QCheckBox* Check_Reader_Monday;
    QCheckBox* Check_Reader_Tuesday;
    QCheckBox* Check_Reader_Wednesday;
    QCheckBox* Check_Reader_Thursday;
    QCheckBox* Check_Reader_Friday;
    QCheckBox* Check_Reader_Saturday;
    QCheckBox* Check_Reader_Sunday;
    // "Wiegand Format"
    QCheckBox* Check_WF_24bit;
    QCheckBox* Check_WF_26bit;
    QCheckBox* Check_WF_32bit;
    QCheckBox* Check_WF_34bit;
    QCheckBox* Check_WF_35bit;
    QCheckBox* Check_WF_37bit;
    QCheckBox* Check_WF_40bit;
    QCheckBox* Check_WF_42bit;
    QCheckBox* Check_WF_48bit;
    QCheckBox* Check_WF_56bit;
    QCheckBox* Check_WF_58bit;
    QCheckBox* Check_WF_All;
    QCheckBox* Check_Card_Invert_Bits;
    QGroupBox* Radio_CardByteDirection;
    std::array<QRadioButton*, 2> Radio_CardByteDirection_Items{}; // "Little-Endian", "Big-Endian"
    TWexoHexEdit* Edit_Card_Mask_Value;
    TMyComboBox* Combo_Auto_Card_Detect;
    // "Kapı Sensörleri ve Röleler"
    std::array<QCheckBox*, 16> Check_Reader_Relay{}; // [k - 1] is Check_Reader_Relay<k>
    QPushButton* Btn_Edit_Relays_Name;
    TTarnGrid* Grid_Reader_Sensors;
    QMenu* Popup_Reader_Sensors;
    QAction* MenuItem_Reader_Sensors_Copy;
    QAction* MenuItem_Reader_Sensors_Paste;
    // "Geçiş Denetleme Ayarları"
    QCheckBox* Check_Reader_GDM_Enabled;
    TNumberEdit* Edit_Reader_GDM_Duration;
    TMyComboBox* Combo_Reader_Interlock;
    std::array<QCheckBox*, 16> Check_Interlock_Reader_Relay{}; // [k - 1] is Check_Interlock_Reader_Relay<k>
    QCheckBox* Check_Led2_Door_Forcibly_Opened;
    QCheckBox* Check_Led2_Door_Open_Remained;
    QCheckBox* Check_Led2_UnauthorizedAccess;
    TMyComboBox* Combo_Led2_Relay_Num;
    TNumberEdit* Edit_Reader_Door_Open_Remained_Duration;

private:
    // The reader controls that show one field each: showing and writing a reader walk
    // the same table.
    struct TReaderBindings;
    struct TReaderBindings_Free
    {
        void operator()(TReaderBindings* Bindings) const;
    };
    std::unique_ptr<TReaderBindings, TReaderBindings_Free> FReader_Bindings;
    // A reader changed in place is shown again and its device waits to be stored.
    void Reader_Changed(TDevice* Device, TPDeviceLib::TReader* Reader);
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

    // The week day (1..7) of the relay plan: Monday when no day is selected, or without a device.
    int Selected_Relay_Day();
    void Relay_Plan_To_Grid(TPDeviceLib::TRelayLib::TRelays& Day_Plan);
    // The relays that sensor row 1..3 triggers, through the relay picker.
    void Pick_Sensor_Relays(int Row);

    // Handlers
    void Grid_Local_SensorsGridShowControl(QWidget* Control, int Col, int Row, bool& Show);
    void Grid_Local_SensorsDblClick();
    void Grid_Local_SensorsKeyDown(uint16_t& Key, TShiftState Shift);
    void Grid_Local_SensorsGridChanged();
    void MenuItem_Local_Sensors_CopyClick();
    void MenuItem_Local_Sensors_PasteClick();
    void ListView_Relay_DaysItemIndexChanged();
    void Grid_RelaysGridChanged(int Col, int Row, QString& Value);
    void MenuItem_Relays_CutClick();
    void MenuItem_Relays_CopyClick();
    void MenuItem_Relays_PasteClick();

    // "Lokal Sensörler"
    TTarnGrid* Grid_Local_Sensors;
    QMenu* Popup_Local_Sensors;
    QAction* MenuItem_Local_Sensors_Copy;
    QAction* MenuItem_Local_Sensors_Paste;
    // "Röle Saatleri"
    TWexoListView* ListView_Relay_Days;
    QMenu* Popup_Relay_Days;
    QAction* MenuItem_Relays_Cut;
    QAction* MenuItem_Relays_Copy;
    QAction* MenuItem_Relays_Paste;
    TTarnGrid* Grid_Relays;

private:
    void Start_Sensor_Editing();
    void Settings_Changed(TDevice* Device);
    // The window of the shown day that a row of Grid_Relays edits; an empty row takes the
    // first window no row shows and that holds no valid time. -1 when none is free.
    int Relay_Window_Of_Row(TPDeviceLib::TRelayLib::TRelays& Day_Plan, int Row);
    // Per row of Grid_Relays the window it shows (-1: none).
    std::vector<int> FRelay_Windows;
    // ---------------------------------------------------------------- end of Local sensors and relay plan pages

    // ---------------------------------------------------------------- Device clock and service pages
public:
    void Create_Device_Time_Page();
    // Users, Logs and Access Groups.
    void Create_Service_Pages();
    void Clock_To_Controls(TDevice* Device);

    // Handlers
    void Btn_Read_Date_TimeClick();
    void Btn_Write_Date_TimeClick();
    void Btn_SyncToPCClick();
    void Btn_Read_User_CountClick();
    void Btn_Read_UsersClick();
    void Btn_Erase_All_UsersClick();
    void Btn_Read_Log_CountClick();
    // Both read buttons: "Read Logs Limited" reads as many as the log count edit says.
    void Btn_Read_LogsClick(bool Limited);
    void Btn_Erase_All_LogsClick();
    void Btn_Log_RollbackClick();
    void Btn_Add_Access_GroupClick();
    // What "Listeye Ekle" built, a line a day, as Preview_List shows it.
    static QString Preview_Text(const TAccessPeriodsManagement::TWeekPeriods& Week);
    void Btn_Send_Access_GroupClick();
    void Show_Log_Row(const TPDeviceLib::TLogLib::TLog& Log);

    // "Cihaz Zamanı"
    QGroupBox* GroupBox_Device_Time;
    QDateEdit* DateTime_Date;
    QTimeEdit* DateTime_Time;
    QPushButton* Btn_Read_Date_Time;
    QPushButton* Btn_Write_Date_Time;
    QPushButton* Btn_SyncToPC;
    // "Users"
    QPushButton* Btn_Read_User_Count;
    QLineEdit* Edit_User_Count;
    QPushButton* Btn_Read_Users;
    QPushButton* Btn_Erase_All_Users;
    TWexoListView* User_List;
    // "Logs"
    QPushButton* Btn_Read_Log_Count;
    QLineEdit* Edit_Log_Count;
    QPushButton* Btn_Read_Logs;
    QPushButton* Btn_Read_Logs_Limited;
    QPushButton* Btn_Erase_All_Logs;
    TNumberEdit* Edit_Log_Rollback_Count;
    QPushButton* Btn_Log_Rollback;
    TWexoListView* Log_List;
    // "Access Groups"
    TTarnGrid* Grid_Time_Zones;
    class QTextEdit* Preview_List;
    QPushButton* Btn_Add_Access_Group;
    QPushButton* Btn_Send_Access_Group;

private:
    // One command for Device on a worker made for it, waited for with the main menu off.
    using TServiceCall = std::function<void(class TDeviceCommandProccess& Queue, TDevice* Stand_In)>;
    void Run_Service(TDevice* Device, const TServiceCall& Call);
    // The frame of an action on the current device: hourglass, the devices page's edits
    // committed, the command; Device is the listed device the command stands for.
    using TDeviceCall = std::function<void(class TDeviceCommandProccess& Queue, TDevice* Stand_In, TDevice& Device)>;
    void Service_Frame(const TDeviceCall& Call);
    // False, after the warning, while the synchronisation panel works with the panels.
    bool Panel_Idle();
    // ---------------------------------------------------------------- end of Device clock and service pages
};
