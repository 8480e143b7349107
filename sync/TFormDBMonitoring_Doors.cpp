// The door side of the live monitor page: the door tree whose icons follow the door
// sensors, the capacity grid of the door regions with the door-zone screen, the
// capacity settings of a region, and the door menu that opens and closes doors.
#include "sync/TFormDBMonitoring.h"

#include "controls/TFormResourcesImage.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "controls/TTreeNodes.h"
#include "core/TModalRunner.h"
#include "core/tarnEkran.h"
#include "core/tarnMesaj.h"
#include "core/tarnStr.h"
#include "controls/TNumberEdit.h"
#include "model/TDevicesMan.h"
#include "model/TMainClass.h"
#include "model/TModelViews.h"
#include "model/TProgramUser.h"
#include "panel/TPDeviceLib.h"
#include "platform/TScreens.h"
#include "sync/TDeviceProcessThread.h"
#include "sync/TFormCapacityForm.h"
#include "sync/TFormMonitoringDoorFilter.h"
#include "sync/TFormMonitoringSlave.h"
#include "sync/TSynchronizeCommand.h"

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using TDoor = TDoors::TDoor;
using TZone = TDoor::TDoorGroupAccessZone;
using TZoneItem = TDoor::TDoorGroupAccessZoneItem;

// Room left in a region as text, floored at zero: a capacity of 50 with 48 inside gives "2", and
// 53 inside gives "0" instead of "-3".
QString Free_Text(const TZone& Zone)
{
    const int64_t limit = Zone.Capacity_Item.Value, inside = Zone.Full_Item.Value;
    return inside > limit ? QStringLiteral("0") : QString::number(limit - inside);
}

// A label of the door-zone screen takes an item's font and colour.
void Take_Font(QLabel* Label, const TZoneItem& Item)
{
    Label->setFont(Item.Font.ToQFont());
    QPalette p = Label->palette();
    p.setColor(QPalette::WindowText, ColorToQColor(Item.Font.Color));
    Label->setPalette(p);
}

// Focus leaving the door tree, but not for its own menu, clears its selection.
class TTreeLeave : public QObject
{
public:
    // The tree is both the parent and the watched object, so the filter is deleted with the tree
    // and FTree does not outlive it.
    TTreeLeave(TTarnTreeView* Tree) : QObject(Tree), FTree(Tree) { Tree->installEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The popup reason is left out because opening Popup_Door takes the focus too, and the
        // node it was opened on should stay selected. A disabled tree is left alone as well:
        // MenuItem_DoorClick disables it while doors switch, and the loss of focus this causes
        // must not clear the selection.
        if (Watched == FTree && Event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason && FTree->isEnabled())
            FTree->SetSelected(nullptr);
        return false;
    }

private:
    TTarnTreeView* FTree;
};

// What sending one panel's trigger table needs, copied before the first exchange.
struct TPanelSend
{
    int64_t Device_Code = 0;
    QString IP;
    uint32_t Port = 0;
    uint32_t Device_Num = 0;
    QString Link_Key;
    TRelayTriggers Table;
    // Codes of the doors whose entries went into Table. They are codes and not pointers because
    // the door list can be reloaded while the panels are being reached.
    std::vector<int64_t> Doors;
    // Set when the table was queued to a worker or when Send_Direct carried it out; only then do
    // the doors of this panel change their Held_Open flag.
    bool Sent = false;
};

// The panel's entry of a door: relay = reader, held for the whole duration.
bool Add_Entry(TPanelSend& Send, const TDoor& Door, bool Trigger)
{
    // Readers count from 1, entries from 0: reader 2 fills Items[1] and names relay 2. A number
    // below 1 or beyond the table is refused before it is used as an index, and that door is left
    // out.
    if (Door.Reader_Num < 1 || Door.Reader_Num > int(Send.Table.Items.size()))
        return false;
    // Two doors on the same reader share this entry. Both are still listed in Doors, so both get
    // the new flag.
    TRelayTrigger& e = Send.Table.Items[size_t(Door.Reader_Num - 1)];
    e.Trigger = Trigger;
    e.Relay_Num = uint8_t(Door.Reader_Num);
    e.Duration = TFormDBMonitoring::Door_Open_Duration;
    Send.Doors.push_back(Door.Code);
    return true;
}

TPanelSend Panel_Send(const TDevice& Device)
{
    TPanelSend s;
    s.Device_Code = Device.Code;
    s.IP = Device.IP_Addr;
    s.Port = uint32_t(Device.Port);
    s.Device_Num = uint32_t(Device.Device_Num);
    s.Link_Key = Device.Device_Info.Panel_Info.Link_Key;
    return s;
}

// The page talks to the panel itself; the library's waits let events run.
bool Send_Direct(const TPanelSend& Send)
{
    TPDeviceLib lib;
    lib.SetPassword(Send.Link_Key);
    if (!lib.Device_Control(Send.IP, Send.Port, Send.Device_Num, -1, false))
        return false;
    // Entries with relay 0 are passed over. The first relay that fails ends the loop with false,
    // so a panel counts as sent only when all its named relays succeeded.
    for (const TRelayTrigger& e : Send.Table.Items) {
        if (e.Relay_Num == 0)
            continue;
        if (!lib.Trigger_Relay(Send.IP, Send.Port, Send.Device_Num, e.Relay_Num, e.Trigger, e.Duration, e.Duration))
            return false;
    }
    return true;
}

} // namespace

// Builds the door page inside Tab and wires it. Tree_Door_List must exist already, since it is
// used from the first line on; the grid, the door menu and the screen button are created here.
void TFormDBMonitoring::Create_Door_Monitor(QWidget* Tab)
{
    Tree_Door_List->ReadOnly = true;
    new TTreeLeave(Tree_Door_List);
    Popup_Door = new QMenu(this);
    Popup_Door->setObjectName("Popup_Door");
    MenuItem_Door = Popup_Door->addAction(QStringLiteral("Kapıyı Aç"));
    connect(MenuItem_Door, &QAction::triggered, this, [this] { MenuItem_DoorClick(); });
    Tree_Door_List->OnMouseDown = [this](QObject*, TMouseButton Button, TShiftState, int X, int Y) {
        if (Button == mbRight)
            Tree_Door_ListRightClick(X, Y);
    };

    auto* dl = new QVBoxLayout(Tab);
    dl->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 2, 2);
    bar->addStretch(1);
    Btn_Door_Zones = new QToolButton(Tab);
    Btn_Door_Zones->setObjectName("Btn_Door_Zones");
    Btn_Door_Zones->setText(QStringLiteral("Ekran"));
    Btn_Door_Zones->setAutoRaise(true);
    Btn_Door_Zones->setMinimumHeight(30);
    Btn_Door_Zones->setToolTip(TScreens::Count() >= 2 ? QStringLiteral("   Ekranda Göster   ")
                                                       : QStringLiteral("   Ekranı Kapla   "));
    bar->addWidget(Btn_Door_Zones);
    dl->addLayout(bar);
    connect(Btn_Door_Zones, &QToolButton::clicked, this, [this] { Btn_Door_ZonesClick(); });

    Grid_Door_List = new TTarnGrid(Tab);
    Grid_Door_List->setObjectName("Grid_Door_List");
    Grid_Door_List->SetGridEditing(false);
    // The selected-row font is changed on a copy and set back. The cell font handler below reads
    // its size, so the height given here sizes the data cells too.
    TFont selected = Grid_Door_List->RowSelectFont();
    selected.Name = QStringLiteral("Tahoma");
    selected.SetHeight(-21);
    Grid_Door_List->SetRowSelectFont(selected);
    Grid_Door_List->BeginUpdate(false);
    Grid_Door_List->AddCol(true, QStringLiteral("  Kapı Bölgesi  "), clWhite, 300, talLeftCenter, false, nullptr);
    for (const char16_t* c : {u"  Kapasite  ", u"  İçeride  ", u"  Girebilir  "})
        Grid_Door_List->AddCol(false, QString::fromUtf16(c), clWhite, 150, talCenter, false, nullptr);
    Grid_Door_List->SetDefaultRowHeight(70);
    Grid_Door_List->SetRowHeights(0, 30);
    Grid_Door_List->SetRowCount(2);
    Grid_Door_List->Clear(false, 0);
    Grid_Door_List->EndUpdate(false);
    dl->addWidget(Grid_Door_List, 1);
    Grid_Door_List->installEventFilter(this);

    // every data cell in the size of the selected-row font, red when the zone is full; a
    // region without a limit is not drawn as full
    Grid_Door_List->OnGridCellFont = [this](QObject*, int, int ARow, TDrawGrid::TGridDrawState, TFont& Font) {
        const TDoor* region = Grid_Door_List->RowObjectAs<TDoor>(ARow);
        Font.Size = Grid_Door_List->RowSelectFont().Size;
        const bool red = region && region->Access_Zone.Capacity_Item.Value > 0 && Zone_Full(region->Access_Zone);
        Font.Color = red ? Full_Color : Normal_Color;
    };
    Grid_Door_List->OnGridSelectRow = [this](QObject*, int, int NowRow) {
        // The pointer is read anew at each selection, as there may be no screen. With two or more
        // screens, selecting a region may open the zone screen; with one, it is only kept up to
        // date while it is already showing, so a click does not cover the page.
        TFormMonitoringDoorZones* screen = Door_Zones_Screen;
        Refresh_Door_Zone_Screen(NowRow, TScreens::Count() >= 2 || (screen && screen->isVisible()));
    };
    Grid_Door_List->OnDblClick = [this](QObject*) { Grid_Door_ListDblClick(); };
}

bool TFormDBMonitoring::Zone_Full(const TZone& Zone)
{
    // Negative figures become 0 before the cast, since -1 would turn into 4294967295 and count as
    // a huge capacity or crowd.
    return TPDeviceLib::TGroupAccessZone::IsOverflowed(uint32_t(std::max(Zone.Capacity_Item.Value, 0)),
                                                       uint32_t(std::max(Zone.Full_Item.Value, 0)));
}

// ---------------------------------------------------------------- loading

void TFormDBMonitoring::Load_Doors()
{
    const QString codes = FMain.Operator().Door_Tree_Codes();
    Label_No_Doors->setVisible(FMain.Operator().No_Doors());
    Tree_Door_List->Items().BeginUpdate();
    // The nodes carry pointers to the doors of FMonitor->Doors in Data. They are removed before
    // that list is loaded again, as they could otherwise point at doors that no longer exist.
    Tree_Door_List->Items().Clear();
    if (Door_Filter)
        Door_Filter->Fill_Tree(nullptr);
    FMain.Doors().Load_Doors(&FMonitor->Doors, codes, 0);
    FMain.Doors().Load_Doors(&FMonitor->Filter_Doors, codes, 0);
    FMain.Doors().Fill_Tree(Tree_Door_List, &FMonitor->Doors, -1, -1, false);
    FMain.Doors().Fill_Control(Grid_Door_List, TDoors::gtDoorGroup, &FMonitor->Doors);
    Tree_Door_List->Items().ForEach([](TTreeNode* t) { t->Expand(false); });
    if (TTreeNode* first = Tree_Door_List->Items().GetFirstNode())
        Tree_Door_List->SetSelected(first);
    Tree_Door_List->Items().EndUpdate();
    if (Door_Filter) {
        Door_Filter->Fill_Tree(&FMonitor->Filter_Doors);
        Door_Filter->Load_Filter();
    }
}

// ---------------------------------------------------------------- states

void TFormDBMonitoring::OnDoorState(TDoor* Door, int32_t Door_Sensors)
{
    if (!Door)
        return;
    if (Door->Group_Type == TDoors::gtDoorGroup) {
        TTarnGrid* g = Grid_Door_List;
        // The row is looked for by code, not by address, so Door may come from another list than
        // the one the grid shows. The first match ends the search.
        for (int r = g->FirstDataRow(); r < g->RowCount(); ++r) {
            const TDoor* region = g->RowObjectAs<TDoor>(r);
            if (!region || region->Code != Door->Code)
                continue;
            const TZone& zone = Door->Access_Zone;
            // The cells are compared before they are written, so a repeated report with the same
            // figures causes no repaint. The free figure needs no test of its own: it follows from
            // the other two.
            if (g->CellsInt(dcLimit, r) != zone.Capacity_Item.Value || g->CellsInt(dcInside, r) != zone.Full_Item.Value) {
                Set_Region_Row(r, zone);
                // The current row is passed, not r, because the zone screen shows the selected
                // region. False keeps a hidden screen hidden.
                Refresh_Door_Zone_Screen(g->Row(), false);
            }
            return;
        }
    } else if (Door->Group_Type == TDoors::gtDoor) {
        TTreeNode* t = Door->Tree_Node;
        // The node must still point back at this door; a door object of another list, or one not
        // in the tree, leaves the icons alone.
        if (!t || t->Data != Door)
            return;
        // With Sensor1 set the node gets the open picture, otherwise the one for the door's
        // direction. Either is set only when the node shows something else, so steady reports do
        // not redraw the tree.
        if (TPDeviceLib::TSensorSignals::Decode_Reader_Sensors(Door_Sensors).Sensor1) {
            if (t->ImageIndex != Door_Open_Image || t->StateIndex != -1)
                TModelViews::Set_Image(t, Door_Open_Image);
        } else if (t->ImageIndex != TDoors::Image_Index(TDoors::gtDoor, Door->Direction)) {
            TDoors::Set_Node_Image(t, TDoors::gtDoor, Door, false, Door->Direction);
        }
    }
}

// Writes the three figures from Zone in one update. The free figure is computed and not read from
// Free_Item, which supplies only caption and font for the screen.
void TFormDBMonitoring::Set_Region_Row(int Row, const TZone& Zone)
{
    TTarnGrid* g = Grid_Door_List;
    g->BeginUpdate(false);
    g->SetCells(dcLimit, Row, QString::number(Zone.Capacity_Item.Value));
    g->SetCells(dcInside, Row, QString::number(Zone.Full_Item.Value));
    g->SetCells(dcFree, Row, Free_Text(Zone));
    g->EndUpdate(false);
}

// ---------------------------------------------------------------- door-zone screen

void TFormDBMonitoring::Refresh_Door_Zone_Screen(int Row, bool Open)
{
    TFormMonitoringDoorZones* screen = Door_Zones_Screen;
    const TDoor* region = Grid_Door_List->RowObjectAs<TDoor>(Row);
    if (!region || !screen || !screen->Is_Active())
        return;
    Fill_Door_Zones_Screen(Row);
    const bool full = Zone_Full(region->Access_Zone);
    screen->Panel_Full->setVisible(full);
    screen->Panel_Normal->setVisible(!full);
    if (Open && !screen->isVisible())
        screen->Show_Screen();
}

void TFormDBMonitoring::Fill_Door_Zones_Screen(int Row)
{
    TFormMonitoringDoorZones* screen = Door_Zones_Screen;
    const TDoor* region = Grid_Door_List->RowObjectAs<TDoor>(Row);
    if (!region || !screen)
        return;
    const TZone& zone = region->Access_Zone;
    // One entry per figure of the screen. Item is a reference into the region's zone, which is
    // needed only for the length of this call. The free entry takes caption and font from
    // Free_Item but its figure from Free_Text.
    const struct
    {
        const TZoneItem& Item;
        QLabel* Caption;
        QLabel* Value;
        QString Figure;
    } rows[3] = {{zone.Capacity_Item, screen->Label_Capacity, screen->Label_Capacity_Value,
                  QString::number(zone.Capacity_Item.Value)},
                 {zone.Full_Item, screen->Label_Full, screen->Label_Full_Value, QString::number(zone.Full_Item.Value)},
                 {zone.Free_Item, screen->Label_Free, screen->Label_Free_Value, Free_Text(zone)}};
    for (const auto& r : rows) {
        r.Caption->setText(r.Item.Text);
        r.Value->setText(r.Figure);
        Take_Font(r.Caption, r.Item);
        Take_Font(r.Value, r.Item);
    }
    screen->Label_Welcome->setText(zone.Welcome_Item.Text);
    Take_Font(screen->Label_Welcome, zone.Welcome_Item);
    // the captions as wide as their texts, the rows as high as the texts and 40 more
    screen->Layout_Screen();
}

void TFormDBMonitoring::Btn_Door_ZonesClick()
{
    TFormMonitoringDoorZones* screen = Door_Zones_Screen;
    if (!screen)
        return;
    Popup_Screens->clear();
    const TScreens::TScreenList screens = TScreens::List();
    const int count = int(screens.size());
    if (screen->isVisible()) {
        Btn_Door_Zones->setToolTip(count < 2 ? QStringLiteral("   Ekranı Kapla   ") : QStringLiteral("   Ekranda Göster   "));
        screen->Hide_Screen(true);
        return;
    }
    const int items = std::max(count, 1);
    for (int i = 0; i < items; ++i) {
        QAction* a = Popup_Screens->addAction(QStringLiteral("%1.Ekranda Göster").arg(i + 1));
        connect(a, &QAction::triggered, this, [this, i] { Use_Door_Zone_Screen(i); });
    }
    if (count < 2)
        Use_Door_Zone_Screen(0);
    else
        Popup_Screens->popup(QCursor::pos());
}

void TFormDBMonitoring::Use_Door_Zone_Screen(int Index)
{
    TFormMonitoringDoorZones* screen = Door_Zones_Screen;
    const TScreens::TScreenList screens = TScreens::List();
    if (!screen)
        return;
    if (screens.size() >= 2)
        Btn_Door_Zones->setToolTip(QStringLiteral("   İkinci Ekranı Kapat   "));
    screen->Show_Screen();
    // The index was chosen from an earlier list, so it is tested against the list as it is now. If
    // that screen has gone, the window stays where Show_Screen put it.
    if (Index >= 0 && Index < int(screens.size()))
        TScreens::Place(screen, screens[size_t(Index)]);
    // filled and switched at once, drawn once
    screen->setUpdatesEnabled(false);
    // Filled directly first, since the refresh after it returns early for a screen that is not
    // active. The refresh then picks the full or the normal panel.
    Fill_Door_Zones_Screen(Grid_Door_List->Row());
    Refresh_Door_Zone_Screen(Grid_Door_List->Row(), false);
    screen->setUpdatesEnabled(true);
    screen->update();
}

// ---------------------------------------------------------------- capacity settings

bool TFormDBMonitoring::May_Edit_Capacity() const
{
    const TProgramUser& op = FMain.Operator();
    return op.Is_Admin() || op.UserInfo().Kapi_Degisiklik;
}

void TFormDBMonitoring::Grid_Door_ListDblClick() { Edit_Region_Capacity(Grid_Door_List->Row()); }

void TFormDBMonitoring::Edit_Region_Capacity(int Row)
{
    // the right that gates region changes on the doors page
    if (!May_Edit_Capacity())
        return;
    TDoor* region = Grid_Door_List->RowObjectAs<TDoor>(Row);
    if (!region || region->Group_Type != TDoors::gtDoorGroup)
        return;
    // Kept as a value: events run while the dialog is open, and a reload may replace the region
    // this pointer means.
    const int64_t code = region->Code;
    auto dialog = std::make_unique<TFormCapacityForm>(this);
    dialog->Zone().Assign(region->Access_Zone);
    if (TModalRunner::Execute(*dialog) != QDialog::Accepted)
        return;

    TZone zone;
    zone.Assign(dialog->Zone());
    zone.Capacity_Item.Value = int32_t(dialog->Edit_Capacity->Value());
    zone.Full_Item.Value = int32_t(dialog->Edit_Inside->Value());
    zone.Monitor_IP = dialog->Edit_Monitor_IP->text();
    if (dialog->Combo_Monitor->count() > 0)
        zone.Monitor_No = dialog->Combo_Monitor->currentIndex();
    static const char16_t* const defaults[4] = {u"Kapasite", u"Dolu", u"Boş", u"HOŞ GELDİNİZ"};
    TZoneItem* items[4] = {&zone.Capacity_Item, &zone.Full_Item, &zone.Free_Item, &zone.Welcome_Item};
    // A text with nothing left after Bosluk_At is replaced by the default of the same position, so
    // a caption does not end up empty. Any other text is stored as it was typed.
    for (int i = 0; i < 4; ++i) {
        const QString text = dialog->Edit_Texts[i]->text();
        items[i]->Text = tarnStr::Bosluk_At(text).isEmpty() ? QString::fromUtf16(defaults[i]) : text;
    }
    dialog.reset();

    // The model's region takes the zone and is stored (a copy of the shown one when the
    // model has not loaded its tree); a failed save leaves the trees and the grid on the
    // stored figures.
    bool saved = false;
    TDoor* live = FMain.Doors().Find_Door({TDoors::gtDoorGroup}, code);
    TDoor copy;
    if (!live) {
        if (const TDoor* shown = Monitor_Door(TDoors::gtDoorGroup, code))
            copy.Assign(*shown);
        // The code matches once the shown region was copied. A region found in neither list leaves
        // live null, and the save is then reported as failed.
        live = copy.Code == code ? &copy : nullptr;
    }
    if (live) {
        // The region is changed in place before the save, so its old zone is kept to put back if
        // the save refuses or throws.
        TZone before;
        before.Assign(live->Access_Zone);
        live->Access_Zone.Assign(zone);
        try {
            saved = FMain.Doors().Save_Door(live);
        } catch (...) {
            saved = false;
        }
        if (!saved)
            live->Access_Zone.Assign(before);
    }
    if (!saved) {
        tarnMesaj::Kaydedilemedi(this);
        return;
    }
    // events ran while the dialog was open: the region and its row are found again
    if (TDoor* shown = Monitor_Door(TDoors::gtDoorGroup, code)) {
        // The page's region is looked up in its own list, apart from the one saved, so it takes
        // the zone too. Without this the grid would go on with the old limit and texts.
        shown->Access_Zone.Assign(zone);
        TTarnGrid* g = Grid_Door_List;
        for (int r = g->FirstDataRow(); r < g->RowCount(); ++r)
            if (g->RowObject(r) == shown)
                Set_Region_Row(r, zone);
    }
}

// ---------------------------------------------------------------- door menu

bool TFormDBMonitoring::May_Open_Doors() const
{
    const TProgramUser& op = FMain.Operator();
    return op.Is_Admin() || op.UserInfo().Monitor_Kapi_Acabilir;
}

// Looks in the page's own list, FMonitor->Doors, and not in the model's tree, so the result is the
// object whose Held_Open flag and node the page uses. Null when the code is not there, for
// instance after a reload.
TDoor* TFormDBMonitoring::Monitor_Door(uint8_t Group_Type, int64_t Code) const
{
    return FMain.Doors().Find_Door({Group_Type}, Code, &FMonitor->Doors);
}

void TFormDBMonitoring::Select_Door_Node(uint8_t Group_Type, int64_t Code)
{
    const TDoor* node = Monitor_Door(Group_Type, Code);
    if (node && node->Tree_Node && node->Tree_Node->Data == node)
        Tree_Door_List->SetSelected(node->Tree_Node);
}

void TFormDBMonitoring::Tree_Door_ListRightClick(int X, int Y)
{
    if (!May_Open_Doors() || FSwitching)
        return;
    if (!(Tree_Door_List->GetHitTestInfoAt(X, Y) & (htOnIcon | htOnLabel)))
        return;
    TTreeNode* t = Tree_Door_List->GetNodeAt(X, Y);
    const TDoor* node = t ? static_cast<const TDoor*>(t->Data) : nullptr;
    if (!node)
        return;
    Tree_Door_List->SetSelected(t);
    // Type and code are remembered instead of the node, because the tree can be reloaded while the
    // menu is open.
    FMenu_Type = node->Group_Type;
    FMenu_Code = node->Code;
    const bool door = node->Group_Type == TDoors::gtDoor;
    MenuItem_Door->setText(node->Held_Open ? (door ? QStringLiteral("Kapıyı Kapat") : QStringLiteral("Kapıları Kapat"))
                                           : (door ? QStringLiteral("Kapıyı Aç") : QStringLiteral("Kapıları Aç")));
    Popup_Door->popup(Tree_Door_List->viewport()->mapToGlobal(QPoint(X, Y)));
}

void TFormDBMonitoring::MenuItem_DoorClick()
{
    if (!May_Open_Doors() || FSwitching)
        return;
    const uint8_t type = FMenu_Type;
    const int64_t code = FMenu_Code;
    const TDoor* node = Monitor_Door(type, code);
    if (!node)
        return;
    const bool open = !node->Held_Open;
    const bool door = node->Group_Type == TDoors::gtDoor;

    // The tables, copied before the first exchange: the panel library lets events run,
    // and the door list may be reloaded meanwhile.
    std::vector<TPanelSend> sends;
    TDeviceList devices;
    try {
        FMain.Devices().Load_Devices(&devices, 0);
    } catch (...) {
        return;
    }
    if (door) {
        // A door hangs on one panel, so the search ends at the first device with its code. When
        // Add_Entry refuses the reader number, sends stays empty and the door keeps its flag.
        for (int i = 0; i < devices.Count(); ++i) {
            if (devices[i]->Code != node->Code_Devices)
                continue;
            TPanelSend s = Panel_Send(*devices[i]);
            if (Add_Entry(s, *node, open))
                sends.push_back(std::move(s));
            break;
        }
    } else {
        // For a group, the doors below it are gathered first and then sorted by panel: with six
        // doors on two panels, two tables go out and each carries its own doors. A panel with no
        // door of the group is skipped.
        TDoors::TDoorList below;
        FMain.Doors().Get_Node_List(&FMonitor->Doors, &below, {TDoors::gtDoor}, node->Code, 0);
        for (int i = 0; i < devices.Count(); ++i) {
            TPanelSend s = Panel_Send(*devices[i]);
            for (int k = 0; k < below.Count(); ++k)
                if (below[k]->Code_Devices == s.Device_Code)
                    Add_Entry(s, *below[k], open);
            if (!s.Doors.empty())
                sends.push_back(std::move(s));
        }
    }

    FSwitching = true;
    Tree_Door_List->setEnabled(false);
    tarnEkran::Kum_Saati();
    // A destructor does the clean-up, so the cursor, the tree and FSwitching are also restored if
    // an exchange throws. The tree is enabled before it takes the focus, since a disabled widget
    // cannot have it.
    struct TRestore
    {
        TFormDBMonitoring* Page;
        uint8_t Type;
        int64_t Code;
        ~TRestore()
        {
            tarnEkran::Normal_Imlec();
            Page->Tree_Door_List->setEnabled(true);
            Page->FSwitching = false;
            Page->Select_Door_Node(Type, Code);
            Page->Tree_Door_List->setFocus();
        }
    } restore{this, type, code};
    for (TPanelSend& s : sends) {
        // with the synchronisation run going, the panel's worker sends the table
        TDeviceProcessThread* run = Sync_Links.Current_Run ? Sync_Links.Current_Run() : nullptr;
        // The run is asked for anew for each panel, as it can end while an earlier one is served.
        // A run that is already stopping is passed by, and the page then sends the table itself.
        if (run && !run->Stop_Requested()) {
            TSynchronizeCommand command;
            command.Param = TDevice::dcSynchronize_Trigger_Relay;
            command.Relay_Triggers = s.Table;
            run->Queue_Relay_Trigger(command, s.Device_Code);
            // Here sent means handed over: the worker carries the command out later, and its
            // result does not come back to this loop.
            s.Sent = true;
        } else {
            s.Sent = Send_Direct(s);
        }
    }

    // Flags change only for the doors of panels that took their table; the nodes are
    // found again by code, as the list may have been reloaded.
    bool any = sends.empty() && !door;
    // A panel that failed is passed over, so its doors keep the old flag and the menu still offers
    // the same action for them.
    for (const TPanelSend& s : sends) {
        if (!s.Sent)
            continue;
        any = true;
        for (int64_t d : s.Doors)
            if (TDoor* n = Monitor_Door(TDoors::gtDoor, d))
                n->Held_Open = open;
    }
    // A group takes the new flag when at least one panel took its table, or when there was nothing
    // to send. A group without doors can thus still change between open and closed in its menu.
    if (!door && any)
        if (TDoor* n = Monitor_Door(type, code))
            n->Held_Open = open;
}
