#pragma once
// The live monitor page "Canlı İzle": starts and stops monitoring for the station, shows
// the passages that reach table Logs as they arrive (newest on top, filtered by the
// operator's door rights, the event filter and the door filter), a card of the person or
// vehicle of the selected passage, a full-screen person display for a second monitor,
// search, clear and export. It owns the station's database monitor. Its second tab
// watches the doors: door icons that follow the sensors, the capacity figures of the
// door regions with their screen for a second monitor, and a menu that opens and
// closes doors through the panels' relays.
//
// The page reaches the main window and the synchronisation panel through links set when
// the station starts, so the page lives in the synchronisation library.

#include "controls/TBaseMenuForm.h"
#include "model/TLogs.h"
#include "model/TPersoneller.h"
#include "platform/TColor.h"
#include "sync/TDBMonitoring.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class TEditDate;
class TDeviceProcessThread;
class TExportImport;
class TFormMonitoringDoorFilter;
class TFormMonitoringDoorZones;
class TFormMonitoringLogFilter;
class TFormMonitoringSlave;
class TMainClass;
class TTarnGrid;
class TTarnPopupControl;
class TTarnSearchBox;
class TTarnTreeView;

class TFormDBMonitoring : public TBaseMenuForm
{
public:
    // What the page asks of the main window (its menus it reaches through the container).
    struct TMainLinks
    {
        // The top bar's pictures: the stop picture while running, else the start picture.
        std::function<void(bool Running)> Show_Monitoring_Image;
        std::function<void(bool Show)> Busy_Animation;
        // Asks the side menu whether it may change, then shows this page.
        std::function<void()> Show_Page;
        std::function<void()> Ana_Menuyu_Goster;
        // Edits the person or vehicle of a passage (Node is the page's); True when it
        // was stored. Parent_Code is the place chosen last.
        std::function<bool(TPersoneller::TPersonel* Node, int64_t& Parent_Code)> Edit_Passage_Person;
    };
    // What the page asks of the synchronisation panel.
    struct TSyncLinks
    {
        std::function<void(bool Start)> Start_Polling;
        std::function<void(bool On)> Set_Web_Listening;
        std::function<bool()> Is_Web_Listening;
        std::function<bool()> Is_Run_Active;
        std::function<void()> Stop_All;
        std::function<void(bool Enabled)> Set_Enabled;
        // The running synchronisation run, null when none: relay triggers go to it.
        std::function<TDeviceProcessThread*()> Current_Run;
    };

    // Grid columns when plates are shown; without plates the later ones move one left.
    enum TColumn { colDoor = 1, colDate, colTime, colName, colCard, colPlate, colDirection, colEvent };

    explicit TFormDBMonitoring(TMainClass& Main, QWidget* Owner = nullptr);
    ~TFormDBMonitoring() override;

    TMainLinks Main_Links;
    TSyncLinks Sync_Links;
    // The filters and screens, made at their own steps of the start.
    QPointer<TFormMonitoringLogFilter> Log_Filter;
    QPointer<TFormMonitoringDoorFilter> Door_Filter;
    QPointer<TFormMonitoringSlave> Slave_Screen;
    QPointer<TFormMonitoringDoorZones> Door_Zones_Screen;

    TDBMonitoring& Monitor() { return *FMonitor; }

    void Set_Monitoring(bool Start);
    bool Is_DB_Monitoring() const { return FMonitoring; }
    void Start_DB_Monitoring(bool Show_Page);
    void Stop_DB_Monitoring();
    void Set_DB_Monitoring(bool Start);
    void Load_Doors();
    void Refresh_Second_Screens();

    void Form_Yerlestir(QWidget* AHost, TChangeEvent AOnChange) override;
    void Form_Hazirla() override;
    void Form_Goster() override;
    void Form_KeyDown(uint16_t& Key, TShiftState Shift) override;

    bool Plates_Shown() const { return FPlates; }
    bool Range_Changed() const { return FRange_Changed; }
    // The grid column of a caption of the column table (0 for the plate without plates).
    int Column_Of(int Caption_Index) const;
    // Inserts a passage at the first data row, newest on top; the row carries Row.
    static void Insert_Log_Row(TTarnGrid& Grid, TLogs::TLog* Row, bool Plates);

    void Show_Detail(int Row, bool Show_Second_Screen);
    // Double click on a passage: the person or vehicle of its card is edited, and the
    // passages of that card not yet bound to anyone take it.
    void Grid_LogsDblClick();
    // Row (a copy of the clicked passage) takes Node, a person or the vehicle group
    // holding its card; then the stored passages of the card not bound to anyone and
    // their shown rows take the same.
    void Complete_Card_Passages(TLogs::TLog& Row, const TPersoneller::TPersonel& Node);
    void New_Logs(TLogs::TLogList* Logs);
    void Search(const QString& Text);
    void Clear_List();

    void Btn_ListeleClick();
    void Btn_Log_FilterClick();
    void Btn_Door_FilterClick();
    void Btn_ClearClick() { Clear_List(); }
    void Btn_ExportClick();
    void Btn_Second_ScreenClick();
    void Btn_Hide_MenuClick();
    // The export component's handler: the grid's rows into the chosen fields.
    void Export_Rows(QProgressBar* Progress, bool& Kaydet);

    // ---- doors and capacity
    // Capacity-grid columns.
    enum TDoorColumn { dcRegion = 1, dcLimit, dcInside, dcFree };
    // The monitor's report of a door region (figures) or a door (sensors).
    void OnDoorState(TDoors::TDoor* Door, int32_t Door_Sensors);
    // The door-zone screen for a capacity-grid row, when the screen is active; Open
    // shows it when hidden.
    void Refresh_Door_Zone_Screen(int Row, bool Open);
    void Fill_Door_Zones_Screen(int Row);
    void Btn_Door_ZonesClick();
    // Double click on a capacity-grid row: the region's capacity settings.
    void Grid_Door_ListDblClick();
    // Right mouse button on the door tree at X, Y (viewport coordinates).
    void Tree_Door_ListRightClick(int X, int Y);
    // The door menu's item: opens or closes the chosen door or the doors below a node.
    void MenuItem_DoorClick();
    // A zone is full when its limit is at or below its count (a limit of 0 always).
    static bool Zone_Full(const TDoors::TDoor::TDoorGroupAccessZone& Zone);
    // Text colours of the capacity grid.
    static constexpr TColor Full_Color = 0x0000FF, Normal_Color = 0x2D2D2D;
    static constexpr int Door_Open_Image = 24;
    static constexpr uint32_t Door_Open_Duration = 86400;

    QFrame* Panel_Form = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* Panel_Toolbar = nullptr;
    TEditDate* Edit_Begin_Time = nullptr;
    TEditDate* Edit_End_Time = nullptr;
    QPushButton* Btn_Listele = nullptr;
    TTarnSearchBox* Edit_Search = nullptr;
    TTarnPopupControl* Popup_Search = nullptr;
    QLabel* Label_Search_Title = nullptr;
    QListWidget* List_Search = nullptr;
    QToolButton* Btn_Log_Filter = nullptr;
    QToolButton* Btn_Door_Filter = nullptr;
    QToolButton* Btn_Clear = nullptr;
    QToolButton* Btn_Export = nullptr;
    QToolButton* Btn_Second_Screen = nullptr;
    QToolButton* Btn_Hide_Menu = nullptr;
    QMenu* Popup_Screens = nullptr;
    TTarnGrid* Grid_Logs = nullptr;
    // One line over the passages when the operator has no doors to watch.
    QLabel* Label_No_Doors = nullptr;
    QWidget* Panel_Card = nullptr;
    QLabel* Image_Person = nullptr;
    QLabel* Image_Direction = nullptr;
    QLabel* Label_Name = nullptr;
    QLabel* Label_Door = nullptr;
    QLabel* Label_Plate = nullptr;
    QLabel* Label_Access_Group = nullptr;
    TTarnTreeView* Tree_Door_List = nullptr;
    TTarnGrid* Grid_Door_List = nullptr;
    QToolButton* Btn_Door_Zones = nullptr;
    QMenu* Popup_Door = nullptr;
    QAction* MenuItem_Door = nullptr;
    TExportImport* EI = nullptr;
    QTimer Timer_Slave_Screen_Close;

    // The pictures the card shows: the passage's result and the empty person and car.
    static QImage Ok_Image();
    static QImage Cancel_Image();
    static QImage Empty_Person_Image(bool Car);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Prepare_Columns();
    void Check_Dates();
    void Set_Range();
    // The range a date box stands for when it is empty or typed wrong.
    static TDateTime First_Date();
    static TDateTime Last_Date();
    void Range_Edited();
    void Clear_Second_Screen();
    void Use_Screen(int Index);
    bool User_May_Monitor() const;
    void Draw_Log_Cell(int ACol, int ARow, const QRect& Rect);
    void Notify_Finish_Edits();
    void Create_Door_Monitor(QWidget* Tab);
    void Use_Door_Zone_Screen(int Index);
    void Edit_Region_Capacity(int Row);
    void Set_Region_Row(int Row, const TDoors::TDoor::TDoorGroupAccessZone& Zone);
    bool May_Open_Doors() const;
    bool May_Edit_Capacity() const;
    // The monitor's node of that kind and code, found again after events ran.
    TDoors::TDoor* Monitor_Door(uint8_t Group_Type, int64_t Code) const;
    void Select_Door_Node(uint8_t Group_Type, int64_t Code);

    TMainClass& FMain;
    std::unique_ptr<TDBMonitoring> FMonitor;
    bool FMonitoring = false;
    bool FRange_Changed = false;
    bool FPlates = false;
    bool FStarting = false;
    bool FStopping = false;
    bool FQuiet_Dates = false;
    bool FAdding = false;
    int64_t FParent_Code = 0;
    // The node the door menu was opened on.
    uint8_t FMenu_Type = 0;
    int64_t FMenu_Code = 0;
    bool FSwitching = false;
};
