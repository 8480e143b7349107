#pragma once
// The synchronisation panel: a side view of the main window that lists the panels with
// the outcome of their last reading and writing, starts and stops the synchronisation
// runs (continuous polling for the live monitor, "Cihaza Yaz" writing the definitions),
// holds the web-mode settings and server, and tells the station whether a run or the
// server is active.
//
// Main thread only. The run's handlers come here through the workers' synchronous
// calls; they find a row by the device's code, as the run works on its own copies of
// the devices and the panel may reload its list meanwhile.

#include "model/TDevice.h"
#include "model/TDevicesMan.h"
#include "model/TProgramUser.h"
#include "sync/TDeviceThread.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TDeviceProcessThread;
class TGradPanel;
class TMainClass;
class TNumberEdit;
class TQenHTTPServer;
class TWebProcess;
class TWexoListView;

class TFormDeviceSendProcess : public QWidget
{
public:
    // What the live monitor page does for the panel; unset hooks do nothing.
    struct TMonitorHooks
    {
        // The live monitor page starts (or restarts) its database monitor.
        std::function<void()> Start_DB_Monitoring;
        // The live monitor page stops its database monitor.
        std::function<void()> Stop_DB_Monitoring;
        // Whether the live monitor page's database monitor runs.
        std::function<bool()> Is_DB_Monitoring;
        // The live monitor page shows (True) or leaves (False) its busy state.
        std::function<void(bool Busy)> Set_Busy;
    } Monitor_Hooks;

    // Status columns of a row.
    static constexpr int Column_Read = 3, Column_Write = 4;
    // A write the panel refused, in its row's write column.
    static QString Not_Written_Text() { return QStringLiteral("Kişiler cihaza gönderilemedi!"); }
    // Row icons of the shared image list.
    static constexpr int Icon_Working = 22, Icon_Success = 19, Icon_Failure = 20;
    // Workers of a run.
    static constexpr int Run_Workers = 64;
    // Width of the open side view.
    static constexpr int Open_Width = 800;

    // Main: the station's container (database, devices, doors, settings, operator).
    explicit TFormDeviceSendProcess(TMainClass& Main, QWidget* Parent = nullptr);
    ~TFormDeviceSendProcess() override;
    TFormDeviceSendProcess(const TFormDeviceSendProcess&) = delete;
    TFormDeviceSendProcess& operator=(const TFormDeviceSendProcess&) = delete;

    // A run is active or the web server listens: device and database commands must wait.
    bool Is_Working() const;
    bool Is_Device_Run() const;
    bool Is_Web_Listening() const;
    // Stops the run and the web server, whichever is active.
    void Stop_All();
    // Runs Action (a one-off command on a worker of its own) with the panels left to it:
    // a polling run, or a run still owing writes of "Cihaza Yaz", is stopped first and
    // started again as it was once Action has run, the writes still owed going out again
    // in it, while the database monitor and the web server go on.
    void Without_Run(const std::function<void()>& Action);
    // Deletes the device with that code through Delete while a run may serve it: the run
    // lets the device go first and its exchange in progress ends, so what it read is stored
    // before Delete takes the device's passages; nothing owed to it is sent any more, and a
    // write under way to it stops before its next request. A device Delete failed on goes
    // back to the run with every write taken from it. The window stays usable during the
    // wait (re-entry is the caller's to refuse). Delete's result.
    bool Delete_Device(int64_t Code, const std::function<bool()>& Delete);
    // Monitoring started with web mode off: a continuous polling run.
    void Start_Polling(bool Start);
    // Monitoring started (On) or stopped with web mode on: the web server.
    void Set_Web_Listening(bool On);
    void Stop_Device_Run();
    void Stop_Web();
    // Reloads the panel's device list from table Devices and the rows with it; what the
    // rows showed is kept for Fill_Rows. A run going on follows the list: a device added
    // joins it, a changed one goes on with its new settings.
    void Load_Devices();
    // Fills the rows from the device list: a device's row shows what it showed before the
    // list was reloaded (both status columns, texts and icons), a new device's row is blank.
    void Fill_Rows();
    // Shows the web-mode settings and fills the rows from the device list.
    void Load_Web_Settings();
    // The row of the device with that code: its icon (unless -1), the icon of status
    // column Column (unless Sub_Icon is -1) and its text (unless Column is -1).
    void Set_Row(int Icon, int Sub_Icon, const QString& Text, int Column, int64_t Code);
    // Starts a run of Kinds or adds them to the current run; Stop ends the current run
    // and returns once it has finished. False when there are no devices to run.
    bool Start_Run(bool Stop, TDevice::TDeviceSynchronizeCommandParams Kinds);
    // The current run, null when none; relay triggers of the door monitor go to it.
    TDeviceProcessThread* Current_Run() const;

    // The panel's own device list (the rows mirror it).
    TDeviceList& Device_List() { return *FDevices; }
    TWebProcess& Web_Process() { return *FWeb_Process; }

    // The side view in the main window.
    bool Is_Open() const;
    void Open();
    void Close();
    // The rights of the operator: M False takes the side view out of the main window.
    void Set_Rights(bool M, bool Monitoring_Mode, bool Send, bool Top_Panel);
    // Re-parents the side view into Host, closed, laid over its right edge.
    void Embed(QWidget* Host);

    // The main window's change notification (the Ctrl+S key to the pages before a send).
    std::function<void(QObject* Sender, uint16_t Flags, QObject* Data)> Degisiklik_Bildir;
    // Whether the devices window reports changed devices (the list reloads on opening).
    std::function<bool()> Devices_Changed;
    // Raised after the side view opened or closed (the main window's hint, the room of
    // its pages).
    std::function<void(bool Open)> OnOpenClose;

    // Handlers of the controls.
    void Btn_Send_DevicesClick();
    void MenuItem_Send_DeviceClick(QAction* Sender);
    void Btn_Monitor_Working_ModeClick();
    void Web_Settings_Change();
    void Close_Working_Mode_Panel();

    // Controls.
    QWidget* SplitView_Device;
    TGradPanel* Panel_Top;
    QLabel* Label_Caption;
    QToolButton* Btn_Monitor_Working_Mode;
    QToolButton* Btn_Send_Devices;
    QMenu* Popup_Send_Devices;
    QAction* MenuItem_Send_Device_Update;
    QAction* MenuItem_Send_Device_New;
    QWidget* Panel_Monitor_Working_Mode;
    QCheckBox* Check_Server_Mod;
    QCheckBox* Check_Crypto_Response;
    TNumberEdit* Edit_Port;
    QLineEdit* Edit_Crypto_Key;
    TWexoListView* ListView_Devices;
    TQenHTTPServer& Web_Listen() { return *FWeb_Listen; }

private:
    friend class TSendProcessFilter;
    TProgramUser::TUserInfo Rights() const;
    // Shown only when the operator's rights allow it.
    void Show_Send_Button(bool Show);
    void Show_Working_Mode_Button(bool Show);
    // The main window's busy animation.
    void Show_Busy_Animation(bool Show);
    void Set_Busy_Cursor(bool Busy);
    static void Hook(const std::function<void()>& F);
    void Blank_Status_Columns();
    // What the rows show, by code, for the rows Fill_Rows fills next.
    void Keep_Rows();
    // The current run takes the devices of the list it does not hold and the new settings
    // of those it holds.
    void Join_Run();
    // A run given way to a one-off command: the rows and log counts it showed are kept
    // (Keep_Shown) and taken up by the run started again (Carry_Over, which else starts a
    // run's counts from nothing; rows of panels still owed a write show it refused).
    void Keep_Shown();
    void Carry_Over();
    // The writes owed before the run gave way, pushed onto the run made again.
    void Carry_Owed_Writes();
    // The write status column, the last one, takes the room the list has left and never
    // less than its failure text needs.
    void Fit_Status_Columns();
    void Enable_Web_Controls();
    void Send_Key_To_Pages();
    void Place();
    // The run's handlers, on the main thread.
    void Run_Before(TDeviceThread* Sender, TDevice* Device, int64_t Key, TDeviceThread::TDeviceCommandInfo* Command,
                    bool& Skip, bool& Stop);
    void Run_After(TDeviceThread* Sender, TDevice* Device, int64_t Key, TDeviceThread::TDeviceCommandInfo* Command,
                   bool Idle, bool& Stop);
    void Run_Finish(TDeviceProcessThread* Sender);
    // No write of the run is in progress any more.
    void Writes_Back();
    // The run has ended (or none could start).
    void Run_Ended();

    struct TPrivate;
    std::unique_ptr<TPrivate> d;
    TMainClass& FMain;
    std::unique_ptr<TDeviceList> FDevices;
    std::unique_ptr<TQenHTTPServer> FWeb_Listen;
    std::unique_ptr<TWebProcess> FWeb_Process;
};
