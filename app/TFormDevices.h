#pragma once
// The devices page: the panels of the installation in a grid that edits the device
// manager's records in place, the search over names, addresses, cards and reader
// values, copy and paste of a panel's settings, and the one-off panel actions (write
// or read all settings, all relays on or off, initialise every panel, set every
// panel's password and card key). Every panel exchange runs on a device worker made
// for the action; the main menu is off meanwhile.

#include "controls/TBaseMenuForm.h"
#include "core/Types.h"
#include "sync/TDeviceCommandProccess.h"

#include <QListWidget>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QSplitter;
class QToolButton;
class TDevice;
class TDeviceThread;
class TDevicesMan;
class TFormMain;
class TTarnGrid;
class TTarnPopupControl;
class TTarnSearchBox;

class TFormDevices : public TBaseMenuForm
{
public:
    // What the page asks of the panel settings window in its lower part; unset hooks
    // do nothing (the window joins later).
    struct TPanelDeviceHooks
    {
        std::function<void(TDevice* Device)> Device_To_Controls;
        std::function<void(TDevice* Device)> Controls_To_Device;
        // Whether the reader list is rebuilt at the window's next showing.
        std::function<void(bool Rebuild)> Set_Rebuild_Readers;
        // Closes an open editor of the reader grid, its value applied.
        std::function<void()> Commit_Edits;
        // Shows the "Ayarlar" page (Reader -1) or the "Okuyucular" page with a reader row.
        std::function<void(int Reader_Index)> Show_Page;
        // Attaches (True) or detaches the row-selection and exit events of its reader grid.
        std::function<void(bool Attach)> Set_Grid_Events;
        // Moves the window's body into the page's lower part.
        std::function<void(QWidget* Host)> Embed_Body;
    };

    // Devices is the manager whose list the page edits; Main the window it serves.
    TFormDevices(TDevicesMan& Devices, TFormMain* Main, QWidget* AOwner = nullptr);
    ~TFormDevices() override;

    // TBaseMenuForm
    void Form_Yerlestir(QWidget* AHost, TChangeEvent AOnChange) override;
    void Form_Hazirla() override;
    void Form_Goster() override;
    void Form_Gizle() override;
    void Form_KeyDown(uint16_t& Key, TShiftState Shift) override;

    void Refresh_Row(int Row);
    TDevice* Device_Of_Row(int Row) const;
    void Commit_Edits();
    void Save_Row(int Row);
    // Stores the device in table Devices and tells a device run going on; a store that
    // fails is told to the operator and leaves the device changed. False then. Within one
    // operator's action (TAction) only its first failed store is told.
    bool Store_Device(TDevice& Device);
    void Grid_To_Device(int Row);
    void Update_Body_Visibility();
    void End_Editing();
    void Set_Grid_Events(bool Attach);

    // Handlers
    void Btn_Save_DeviceClick();
    void Btn_Add_DeviceClick();
    void Btn_Del_DeviceClick();
    void Btn_Send_DeviceClick();
    void Btn_Load_DeviceClick();
    void Btn_Trigger_All_RelaysClick();
    void Btn_Devices_DetectClick();
    void Btn_All_Device_PasswordClick();
    void Btn_Form_HiddenClick();
    void MenuItem_Device_List_CopyClick();
    void MenuItem_Device_List_PasteClick();
    void Grid_DeviceListGridSelectRow(int OldRow, int NewRow);
    void Grid_DeviceListExit();
    void Grid_DeviceListDblClick();
    void Grid_DeviceListKeyDown(uint16_t& Key, TShiftState Shift);
    void Edit_DeviceDataChanged();
    void Edit_SearchBoxInvokeSearch(const QString& Text);
    void ListBox_SearchClick(int Index);
    void Panel_Device_ListResize();

    bool Tracking() const { return FTracking; }
    void Set_Tracking(bool On) { FTracking = On; }
    bool Devices_Changed() const { return FDevices_Changed; }
    // Whether the relays of a device are open as far as this page switched them.
    bool Relays_Open(const TDevice* Device) const;

    // The workers' after-command work, on the main thread.
    void Read_Settings_Finished(TDevice* Device);
    void Initialize_Finished(TDevice* Device);
    // The row's status, model, reader and relay counts and version from the device.
    void Show_Panel_Model(const TDevice* Device);

    // Batches of the initialise action: at most this many workers side by side, and
    // how long each batch is waited for (ms).
    static constexpr int Max_Batch_Workers = 64;
    int64_t Batch_Wait = 60000;
    // Called after each wait of a batch with the number of devices handed out so far.
    std::function<void(int Devices_Sent)> OnBatchWait;

    TPanelDeviceHooks Panel_Device;

    // title and toolbar
    QWidget* Panel_Form;
    QLabel* Label_Title;
    QToolButton* Btn_Form_Hidden;
    QToolButton* Btn_Save_Device;
    QToolButton* Btn_Add_Device;
    QToolButton* Btn_Del_Device;
    QToolButton* Btn_Send_Device;
    QToolButton* Btn_Devices_Detect;
    QToolButton* Btn_Trigger_All_Relays;
    QToolButton* Btn_Load_Device;
    QToolButton* Btn_All_Device_Password;
    TTarnSearchBox* Edit_SearchBox;
    TTarnPopupControl* Popup_Search;
    QListWidget* ListBox_Search;
    QLabel* Label_Finded_Count;
    // grid and body
    QSplitter* Splitter1;
    QWidget* Panel_Device_List;
    TTarnGrid* Grid_DeviceList = nullptr;
    QWidget* Panel_Device_Body;
    QMenu* Popup_Device_List;
    QAction* MenuItem_Device_List_Copy;
    QAction* MenuItem_Device_List_Paste;
    QAction* MenuItem_Device_Delete;
    QAction* MenuItem_Device_Add;

    // The grid's pick lists.
    static QStringList Model_Texts();
    static QStringList Reader_Count_Texts();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct TRun;
    // One operator's action, however many stores it makes: one warning at most.
    class TAction
    {
    public:
        explicit TAction(TFormDevices& Page) : FPage(Page) { ++FPage.FActions; }
        ~TAction()
        {
            if (--FPage.FActions == 0)
                FPage.FAction_Told = false;
        }
        TAction(const TAction&) = delete;
        TAction& operator=(const TAction&) = delete;

    private:
        TFormDevices& FPage;
    };
    // A worker for one action whose after-command work is After (may be empty).
    TDeviceThread* Make_Worker(const std::shared_ptr<TRun>& Run, std::function<void(TDevice*)> After);
    // Copies a command's results into the listed device it stands for, once; null when
    // that device is gone.
    TDevice* Apply_Result(TRun& Run, TDevice* Stand_In);
    using TCommandCall = std::function<TDeviceCommandProccess::TDeviceCommandInfo*(TDeviceCommandProccess& Queue,
                                                                                  TDevice* Stand_In)>;
    // One command for Device on a worker made for it, waited for with the main menu off;
    // its results reach Device. Then runs before the worker is told to finish.
    void Run_Single(TDevice* Device, const TCommandCall& Call, std::function<void(TDevice*)> After,
                    const std::function<void()>& Then = {});
    void Keep_Run(const std::shared_ptr<TRun>& Run);
    // The guard of the panel actions: True when the synchronisation panel is idle.
    bool Panel_Idle();
    void Run_Batch(const TBytes& Pack);
    // A store of Device that failed: it stays changed, and the operator is told unless
    // the action under way already told him.
    void Not_Stored(TDevice& Device);
    void Forget_Device(TDevice* Device);
    QString Delete_Question(const TDevice& Device);
    int Row_Of_Device(const TDevice* Device) const;
    void Fill_Row(int Row, const TDevice& Device);
    void Start_Cell_Editing();
    void Build();

    TDevicesMan& FDevices;
    QPointer<QListWidget> FSearch_List;
    QPointer<TFormMain> FMain;
    bool FTracking = false;
    // The column of the last press on the grid, until a key moves the cursor (-1).
    int FPointed_Col = -1;
    bool FDevices_Changed = false;
    bool FGrid_Events = true;
    // A deletion waits for a run to let its device go.
    bool FDeleting = false;
    // Actions under way (one inside another is part of it), and whether a store of theirs was told as failed.
    int FActions = 0;
    bool FAction_Told = false;
    // Devices whose relays this page opened (by Code, or by address for unstored ones).
    std::vector<const TDevice*> FRelays_Open;
    // Actions whose commands may still end; their stand-ins point back to the list.
    std::vector<std::weak_ptr<TRun>> FRuns;
};
