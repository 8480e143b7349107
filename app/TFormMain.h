#pragma once
// The station's main window: main menu, top bar, a side menu of list menus that switches
// the embedded pages, the page area, the change notification between pages, the
// operator's rights and the ordered close.

#include "controls/TBaseMenuForm.h"
#include "controls/TWexoListMenu.h"
#include "model/TProgramUser.h"
#include "platform/Events.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class TCPUUsage;
class QLabel;
class QMenu;
class QProgressBar;
class QStatusBar;
class QToolButton;
class TCategoryPanel;
class TFormDeviceSendProcess;
class TWexoGifImage;
class TGradPanel;
class TLayers;

class TFormMain : public QMainWindow
{
public:
    enum TPageKind { pkDevices, pkDoors, pkPersons, pkMonitor, pkReports, pkCount };

    // Change flags of the notification between pages.
    static constexpr uint16_t cfPageClosed = 0x0002, cfSyncDevices = 0x0004, cfDevices = 0x0008, cfDoors = 0x0010,
                              cfAccessGroups = 0x0020, cfPersons = 0x0040, cfPersonsRefresh = 0x0080,
                              cfSpecialGroups = 0x0100, cfKey = 0x0200, cfDeviceState = 0x0400;

    // What the notification, the rights and the close ask of the pages and of the
    // synchronisation panel; each page connects its own as it joins the window.
    struct TPageLinks
    {
        std::function<void()> Sync_Load_Devices;
        std::function<void()> Sync_Load_Web_Settings;
        std::function<void()> Devices_Fill_Sync_List;
        std::function<void()> Devices_Show_Current_State;
        std::function<void()> Persons_Refresh;
        std::function<void(bool Frozen)> Doors_Person_Tree_Update;
        std::function<void()> Doors_Load_Persons;
        std::function<void()> Persons_Load_Access_Groups;
        std::function<void()> Reports_Organizasyonlari_Yukle;
        std::function<void()> Reports_Arac_Grubu_Var_Mi;
        std::function<void()> Reports_Kapi_Agacini_Yukle;
        std::function<void()> Reports_Ozel_Gruplari_Yukle;
        std::function<void(int Index)> Reports_Rapor_Sec;
        std::function<void()> Monitor_Load_Doors;
        std::function<void(bool Start)> Monitor_Set_Monitoring;
        std::function<void()> Monitor_Stop_DB_Monitoring;
        // After the window was minimised and restored: the second screens are put back.
        std::function<void()> Monitor_Refresh_Second_Screens;
        std::function<bool()> Sync_Is_Web_Listening;
        // Runs a one-off panel command of the devices page with the synchronisation
        // panel's run out of its way and started again after it, writes still owed to
        // panels carried into it.
        std::function<void(const std::function<void()>& Action)> Sync_Without_Run;
        // Deletes a device through Delete with the synchronisation panel's run letting it go
        // first; Delete's result.
        std::function<bool(int64_t Code, const std::function<bool()>& Delete)> Sync_Delete_Device;
        // The devices page stored a device: a device run going on takes the stored devices.
        std::function<void()> Sync_Device_Saved;
        // Rights inside the pages: doors (week days, weekly access times), persons editing,
        // and the synchronisation panel (monitoring mode, send, top panel; M False detaches it).
        std::function<void(bool Kapi, bool Gecis)> Doors_Edit_Rights;
        std::function<void(bool Editing)> Persons_Edit_Rights;
        std::function<void(bool M, bool Monitoring_Mode, bool Send, bool Top_Panel)> Sync_Rights;
        // Jumps between pages, each called after Sayfa_Goster showed the target page: the
        // doors page selects a door's node and focuses its tree; the devices page shows a
        // panel's row and the reader's row (False when no row matches).
        std::function<void(int64_t Door_Code)> Doors_Select_Door;
        std::function<bool(int64_t Device_Code, int32_t Reader_Num)> Devices_Go_To_Reader;
        // The persons page selects the node of that code and kind (a person or a vehicle group).
        std::function<void(int64_t Code, uint8_t Group_Type)> Persons_Select_Node;
    };

    explicit TFormMain(QWidget* Parent = nullptr);
    ~TFormMain() override;

    TPageLinks Links;
    // The pages, when built; embedded on the first showing.
    TBaseMenuForm* Pages[pkCount] = {};

    void Degisiklik_Bildir(QObject* Sender, uint16_t Flags, QObject* Data);
    void Ana_Menuyu_Goster();
    void Apply_Rights();
    void Set_Backup_Menus();
    void Sayfalari_Gizle(TBaseMenuForm* Except);
    // Whether the logged-in operator may see the page.
    bool Page_Allowed(TPageKind Kind) const;
    // Every page switch comes here: the right is checked, the shown page asked whether it
    // may be left, then the page shown and the others hidden. False when refused or when
    // the page is not built.
    bool Sayfa_Goster(TPageKind Kind, int Menu_Index = 0);
    // Whether the shown page, unless it is Next, may be left; when not, its menu entry is
    // marked again.
    bool Sayfa_Birakilabilir(TBaseMenuForm* Next);
    // The page that shows, or -1.
    int Visible_Page() const;

    void ListMenu_Action(QObject* Sender, int Menu_Index);
    void ListMenu_Chaning(QObject* Sender, int Menu_Index, bool& Change);
    void Btn_DevicesClick() { Top_Button(ListMenu_Cihaz_Tanimlari); }
    void Btn_DoorsClick() { Top_Button(ListMenu_Kapi_Tanimlari); }
    void Btn_PersonsClick() { Top_Button(ListMenu_Personeller); }
    void Btn_MonitorClick() { Top_Button(ListMenu_Monitor); }
    void Btn_Split_ViewClick();
    // Opens and focuses the synchronisation side view, or closes it.
    void Btn_Device_Split_ViewClick();
    // A press on the page area, the top bar or the side menu closes the side view.
    void LayersMouseDown();
    void Embed_Pages();

    // The synchronisation panel: its side view joins the window on the first showing,
    // and the links, the busy question and the stop of the record deletion reach it.
    void Set_Sync_Panel(TFormDeviceSendProcess* Panel);
    TFormDeviceSendProcess* Sync_Panel() const;

    // Database commands of the main menu.
    void MenuItem_DB_SettingsClick();
    void MenuItem_Backup_SaveClick();
    void MenuItem_Backup_LoadClick();
    void MenuItem_DB_BakimiClick();
    void MenuItem_Delete_RecordsClick();
    // Installs or removes the time-synchronisation service by the check mark.
    void MenuItem_Time_ServiceClick();
    // Starts the service program with its parameters without waiting for it; False when
    // it could not be started. Tests record in its place.
    std::function<bool(const QStringList& Parameters)> Start_Time_Service;
    // The restore's file picker; tests answer in its place. Empty: nothing chosen.
    std::function<QString(const QString& Folder)> Select_Backup_File;
    // Operator, help and exit commands of the main menu.
    void MenuItem_Program_UsersClick();
    void MenuItem_Password_ChangeClick();
    void MenuItem_User_GuideClick();
    void MenuItem_HakkindaClick();
    void MenuItem_Program_CloseClick();
    // The processor load sampler of the top bar; started on the first showing.
    std::unique_ptr<TCPUUsage> CPU_Usage;
    // The eight list menus of the side menu.
    const std::vector<TWexoListMenu*>& List_Menus() const { return FListMenus; }

    // main menu
    QMenu* Menu_Dosya;
    QMenu* Menu_Yardim;
    QAction* MenuItem_Veritabani;
    QAction* MenuItem_Veritabani_Ayarlari;
    QAction* MenuItem_Yedek_Al;
    QAction* MenuItem_Yedek_Ac;
    QAction* MenuItem_Bakim;
    QAction* MenuItem_Kayit_Sil;
    QAction* MenuItem_Kullanici_Islemleri;
    QAction* MenuItem_Saat_Esitle;
    QAction* MenuItem_Sifre_Degistir;
    QAction* MenuItem_Kullanim_Kilavuzu;
    QAction* MenuItem_Hakkinda;
    QAction* MenuItem_Cikis;

    // top bar
    TGradPanel* Panel_Ust;
    QToolButton* Btn_Split_View;
    QToolButton* Btn_Menu_All_Close;
    QWidget* Panel_Devices;
    QToolButton* Btn_Devices;
    QWidget* Panel_Doors;
    QToolButton* Btn_Doors;
    QWidget* Panel_Persons;
    QToolButton* Btn_Persons;
    QWidget* Panel_DB_Monitor;
    QToolButton* Btn_Monitor;
    QLabel* Label_CPU_Usage;
    QProgressBar* ProgressBar1;
    // Shown by the synchronisation panel while panels are served.
    TWexoGifImage* GifImage_Monitor;
    QWidget* Panel_Monitoring;
    QToolButton* Image_Monitor_Start;
    QToolButton* Image_Monitor_Stop;
    QWidget* Panel_Btn_Device_Split_View;
    QToolButton* Btn_Device_Split_View;
    QStatusBar* Main_StatusBar;
    QLabel* StatusPanel0;

    // client area
    QWidget* Panel_MainForm;
    QWidget* SV;
    TCategoryPanel* CategoryPanel_Tanimlamalar;
    TCategoryPanel* CategoryPanel_Personeller;
    TCategoryPanel* CategoryPanel_Ziyaretciler;
    TCategoryPanel* CategoryPanel_Monitor;
    TCategoryPanel* CategoryPanel_Raporlar;
    QWidget* Panel_ListMenu_Cihaz_Tanimlari;
    QWidget* Panel_ListMenu_Kapi_Tanimlari;
    QWidget* Panel_ListMenu_Monitor;
    QWidget* Panel_ListMenu_Log_Islemleri;
    TWexoListMenu* ListMenu_Cihaz_Tanimlari;
    TWexoListMenu* ListMenu_Kapi_Tanimlari;
    TWexoListMenu* ListMenu_Personeller;
    TWexoListMenu* ListMenu_Ziyaretciler;
    TWexoListMenu* ListMenu_Ziyaretci_Raporlari;
    TWexoListMenu* ListMenu_Monitor;
    TWexoListMenu* ListMenu_Log_Islemleri;
    TWexoListMenu* ListMenu_Raporlar;
    QWidget* Panel_Layer;
    TLayers* Layers;
    // Logos over the background: Image_Logo_2 stands in the middle, Image_Logo in the
    // bottom-right corner; both follow the page area when shown.
    QLabel* Image_Logo;
    QLabel* Image_Logo_1;
    QLabel* Image_Logo_2;
    QWidget* Panel_Right_Margin;
    QTimer Timer_Show;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    TWexoListMenu* Add_List_Menu(TCategoryPanel* Category, const char* Name, const QString& Caption,
                                 QWidget** Panel = nullptr);
    TWexoListMenu* Menu_Of(TPageKind Kind) const;
    void Top_Button(TWexoListMenu* Menu);
    // The side menu marks the entry Item of the page's menu, and nothing in the others.
    void Mark_Menu(TPageKind Kind, int Item);
    void Fit_Pages();
    void Place_Logos();
    void FormKeyDown(uint16_t Key, TShiftState Shift);
    void FormClose();
    // Refuses a database command while panels are served or the live monitor runs.
    bool Busy();
    // Whether the logged-in operator may run a database command: an administrator always,
    // another operator with the database switch and the command's own (null: none may).
    bool DB_Command_Allowed(bool TProgramUser::TUserInfo::*Right) const;
    // Nobody logged in may do nothing, the administrator everything, another operator what
    // Check finds in his rights.
    bool Operator_May(const std::function<bool(const TProgramUser::TUserInfo&)>& Check) const;
    static bool Page_Right(TPageKind Kind, const TProgramUser::TUserInfo& r);
    // A command the operator may not run is refused with the warning; True when refused.
    bool Refused(bool Allowed);

    std::vector<TWexoListMenu*> FListMenus;
    QPointer<TFormDeviceSendProcess> FSync_Panel;
    const QEvent* FLastKey = nullptr;
    QPointer<QWidget> FLastKeyReceiver;
    bool FEmbedded = false;
    bool FClosed = false;
};
