// The doors page's door list and the weekly opening times of a door.

#include "app/TFormDoors.h"

#include "app/TFormDeviceSelect.h"
#include "app/TFormMain.h"
#include "controls/TFormResourcesImage.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "core/TModalRunner.h"
#include "core/TStringList.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "model/TAccessGroups.h"
#include "model/TMainClass.h"
#include "model/TModelTree.h"
#include "model/TModelViews.h"
#include "platform/TKeyAdapter.h"
#include "platform/TMessageSink.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

#include <utility>

namespace {

using TDoor = TDoors::TDoor;
using TAPM = TAccessPeriodsManagement;

// Numbered from 1 because column 0 is the caption column. The values index GridColumns() and are
// compared with the Col the grid events pass. Fill_Grid gets the grid but not these numbers, so
// both sides must agree on the layout.
enum TDoorColumn { colDoorName = 1, colDirection, colReader, colDevice, colLinked, colDescription };

constexpr TColor Device_Text_Color = 0xC0C0C0;

// Packs an object's address as a plain number so that a combo item can carry it; null becomes 0.
// The item does not own the object, which must still exist when the choice is read back.
QVariant Pointer(void* Object) { return QVariant::fromValue<quintptr>(quintptr(Object)); }

// The value a combo editor's chosen item carries; Default when none is chosen.
QVariant Chosen(const QWidget* Control, const QVariant& Default = {})
{
    // A null control, or an editor that is no combo box, also ends in Default, so callers need no
    // check of their own.
    const auto* box = qobject_cast<const QComboBox*>(Control);
    return box && box->currentIndex() >= 0 ? box->itemData(box->currentIndex()) : Default;
}

// Shows a control's key presses to the page before the control's own key handling;
// a key the page zeroes goes no further.
class TKeys_First : public QObject
{
public:
    using TKeyDown = std::function<void(uint16_t& Key, TShiftState Shift)>;
    // The parent owns the filter, so a filter created with its grid as parent goes when the grid
    // goes.
    TKeys_First(QObject* Parent, TKeyDown Key_Down) : QObject(Parent), FKey_Down(std::move(Key_Down)) {}

protected:
    // Hands the page a copy of the key code and stops the event when the page has set that copy to
    // zero. Other events pass through untouched.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // keys an open cell editor passes on are not the grid's own
        auto* w = qobject_cast<QWidget*>(Watched);
        if (Event->type() != QEvent::KeyPress || !w || !w->hasFocus())
            return false;
        const auto& e = static_cast<const QKeyEvent&>(*Event);
        const uint16_t pressed = TKeyAdapter::VirtualKey(e);
        uint16_t key = pressed;
        // A press with no virtual key code is 0 from the start; it is not shown to the page and
        // must not be taken for a swallowed one.
        if (key)
            FKey_Down(key, TKeyAdapter::ShiftState(e.modifiers()));
        // True stops the event in Qt. F2 on a grid that is not yet editable goes in as VK_F2,
        // comes back as 0 and ends here; a key left as it was goes on to the grid.
        return pressed != 0 && key == 0;
    }

private:
    TKeyDown FKey_Down;
};

// Run once a choice has been written to the door, so that the next call of Chosen does not find
// the old pick.
void Clear_Choice(QWidget* Control)
{
    if (auto* box = qobject_cast<QComboBox*>(Control))
        box->setCurrentIndex(-1);
}

} // namespace

// Sets up both grids of the page and wires their events. An edit runs through OnGridChanged, which
// writes the cell into the selected door and marks it modified, and then OnGridChangedApply, which
// saves it. Handlers that save or move the selection check FEvents_Off, so code that fills the
// grids must switch events off first.
void TFormDoors::Build_Door_List()
{
    TTarnGrid* g = Grid_Door_List;
    const struct {
        int Col;
        TColumnCellDataType Type;
        int Size;
    } cells[] = {{colDoorName, cdtText, 30},      {colDirection, cdtComboBox, 0}, {colReader, cdtText, 0},
                 {colDevice, cdtText, 0},     {colLinked, cdtComboBox, 0},    {colDescription, cdtText, 255}};
    for (const auto& c : cells) {
        auto& cell = g->GridColumns()[c.Col].Properties.CellProperties;
        cell.SetDataType(c.Type);
        cell.SetInputSize(c.Size);
    }
    // the panel and reader text in grey; a selected row keeps the selection's font
    TTarnGrid::TVisualProperties& device = g->GridColumns()[colDevice].Properties.VisualProperties;
    // The colour is changed on a copy of the column's own font, which keeps the other font
    // settings.
    TFont grey = device.Font();
    grey.Color = Device_Text_Color;
    device.SetFont(grey);
    // room for the whole panel text; the caption column holds nothing
    g->SetColWidths(colDevice, 140);
    g->GridCaptions().ColCaptions().SetWidth(24);
    // the door's picture stands in front of the direction text
    g->GridColumns()[colDirection].Properties.VisualProperties.MarginX =
        TFormResourcesImage::Shared().ImageList_20x24.Width + 4;
    // Comes after the cell types are set and before the linked column's combo box is fetched
    // through Control().
    g->AddControls();
    if (auto* box = qobject_cast<QComboBox*>(g->GridColumns()[colLinked].Properties.CellProperties.Control()))
        box->setMaxVisibleItems(30);
    // The grid starts read-only; a double click, F2 or Enter turns editing on, and a row change or
    // leaving the grid turns it off again.
    g->Set_Editable(false, colDoorName);
    g->installEventFilter(new TKeys_First(g, [this](uint16_t& Key, TShiftState Shift) { Grid_Door_ListKeyDown(Key, Shift); }));
    g->OnDblClick = [this](QObject*) { Grid_Door_ListDblClick(); };
    g->OnGridShowControl = [this](QObject*, QWidget* Control, int Col, int Row, bool& Show) {
        Grid_Door_ListShowControl(Control, Col, Row, Show);
    };
    // typing in an editor already leaves something to save
    auto typing = [this](QObject*, QWidget*, int, int, QString&) {
        if (Door_Right())
            Btn_Save_Door->setEnabled(true);
    };
    g->OnGridChange = typing;
    g->OnGridChanged = [this](QObject*, QWidget* Control, int Col, int Row, QString& Value) {
        Grid_Door_ListChanged(Control, Col, Row, Value);
    };
    g->OnGridChangedApply = [this](QObject*, int Row) {
        if (FEvents_Off)
            return;
        Apply_Door_Row(Row);
        // Noted whether or not the save succeeded, so that Grid_Door_ListSelectRow does not try
        // the same row again.
        Door_Row_Applied = Row;
    };
    g->OnGridSelectRow = [this](QObject*, int Old_Row, int New_Row) {
        if (!FEvents_Off)
            Grid_Door_ListSelectRow(Old_Row, New_Row);
    };
    // The tree may have moved on while the focus was elsewhere; entering the grid brings the tree
    // selection and the opening times back to its current row.
    g->OnEnter = [this](QObject*) {
        if (!FEvents_Off)
            Follow_Door_Row(Grid_Door_List->Row());
    };
    g->OnExit = [this](QObject*) {
        // an apply on leaving the grid belongs to no row change
        Door_Row_Applied = -1;
        Grid_Door_List->Set_Editable(false, Grid_Door_List->Col());
    };
    g->OnDrawCell = [this](QObject*, int Col, int Row, QRect Rect, TTarnGrid::TGridDrawState State) {
        if (Col != colDirection || Row < Grid_Door_List->FirstDataRow())
            return;
        const TDoor* d = Row_Door(Row);
        const TImageList& pics = TFormResourcesImage::Shared().ImageList_20x24;
        const int index = d ? TDoors::Image_Index(TDoors::gtDoor, d->Direction) : -1;
        // The index is checked against the list because a row without a door gives -1. The picture
        // is centred in height: in a cell 30 high, one 24 high starts 3 down.
        if (index >= 0 && index < pics.Count())
            Grid_Door_List->CellImageDraw(pics.Get(index), 2, (Rect.height() - pics.Height) / 2, Col, Row, Rect,
                                          State);
    };
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QWidget::customContextMenuRequested, this, [this](const QPoint& P) {
        // The menu follows the tree's selection, which Follow_Door_Row keeps on the grid's current
        // row.
        Update_Door_Menu(Tree_Door_List->Selected());
        Popup_Doors->popup(Grid_Door_List->mapToGlobal(P));
    });

    // opening times: one row per week day, one column per period
    TTarnGrid* w = Grid_Week_Days;
    // One caption row and seven days: row 1 is Monday and day 0 of the opening times, row 7 is
    // Sunday and day 6.
    w->SetRowCount(8);
    // The leading empty text belongs to the caption row, so that each day's name falls on its own
    // row.
    QStringList days{QString()};
    for (const char* day : {"Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar"})
        days << QString::fromUtf8(day);
    w->GridCaptions().ColCaptions().SetCaptions(days);
    w->GridCaptions().ColCaptions().SetWidth(90);
    for (int c = 1; c <= TAPM::Max_Hour_Periods(); ++c) {
        w->GridColumns()[c].Properties.CellProperties.SetDataType(cdtTimeHrMn2);
        w->GridColumns()[c].Properties.CellProperties.SetDayEnd(true);
    }
    w->AddControls();
    w->SetGridCellDirection(cdDown);
    w->SetGridJumpWithKeyUpDown(true);
    w->Set_Editable(false, 1);
    w->OnGridChange = typing;
    w->OnGridChanged = [this](QObject*, QWidget*, int Col, int Row, QString& Value) {
        // Kept before Value is overwritten below, as the balloon has to quote what the operator
        // typed.
        const QString typed = Value;
        Read_Opening_Times();
        // the cell shows the period as it was read
        const TDoor* d = Door_Of(Tree_Door_List->Selected());
        // Read_Opening_Times does not report that it skipped the door, so its conditions are
        // tested again here before the door is used. The range checks keep Row - 1 within 0 to 6
        // and Col - 1 within the day's periods.
        if (!d || d->Group_Type != TDoors::gtDoor || !Door_Right() || Row < 1 || Row > 7 || Col < 1 ||
            Col > TAPM::Max_Hour_Periods())
            return;
        const TAPM::THourPeriod& p = (*d->Opening_Times.Get_Day(Row - 1))[size_t(Col - 1)];
        Value = p.IsValid() ? p.Begin_Text() + QStringLiteral(" ~ ") + p.End_Text() : QString();
        Tell_Exchanged_Window(Grid_Week_Days, Col, Row, typed);
    };
    w->OnGridChangedApply = [this](QObject*, int) {
        if (!FEvents_Off)
            Apply_Door_Row(Grid_Door_List->Row());
    };
    w->OnKeyDown = [this](QObject*, uint16_t& Key, TShiftState Shift) { Grid_Week_DaysKeyDown(Key, Shift); };

    Popup_Week_Days = new QMenu(w);
    Popup_Week_Days->setObjectName(QStringLiteral("Popup_Week_Days"));
    MenuItem_Week_Days_Copy = Popup_Week_Days->addAction(QStringLiteral("Kopyala       Ctrl+C"));
    MenuItem_Week_Days_Paste = Popup_Week_Days->addAction(QStringLiteral("Yapıştır        Ctrl+V"));
    MenuItem_Week_Days_Paste->setVisible(false);
    const TImageList& pics = TFormResourcesImage::Shared().ImageList_20x24;
    for (const auto& [item, picture] : {std::pair{MenuItem_Week_Days_Copy, 41}, std::pair{MenuItem_Week_Days_Paste, 42}})
        if (picture < pics.Count())
            item->setIcon(QIcon(QPixmap::fromImage(pics.Get(picture))));
    // The menu items take the same path as the keys, so choosing copy also reveals the paste item.
    // Key is the lambda's own copy, which the handler is free to zero.
    auto press = [this](uint16_t Key) {
        Grid_Week_DaysKeyDown(Key, ssCtrl);
    };
    connect(MenuItem_Week_Days_Copy, &QAction::triggered, this, [press] { press('C'); });
    connect(MenuItem_Week_Days_Paste, &QAction::triggered, this, [press] { press('V'); });
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { Popup_Week_Days->popup(Grid_Week_Days->mapToGlobal(P)); });
}

void TFormDoors::Apply_Door_Rights()
{
    // The two grids differ: the week grid is editable whenever the right is there, while the door
    // grid is only closed here and waits for a double click or a key to open.
    const bool right = Door_Right();
    Grid_Week_Days->Set_Editable(right, Grid_Week_Days->Col());
    if (!right)
        Grid_Door_List->Set_Editable(false, Grid_Door_List->Col());
}

// Gives null for a caption row, a row past the end, a node no longer in the tree and a node that
// is not a door, so one null check covers all of these in the callers.
TDoors::TDoor* TFormDoors::Row_Door(int Row) const
{
    if (Row < Grid_Door_List->FirstDataRow() || Row >= Grid_Door_List->RowCount())
        return nullptr;
    // a row may outlive its node for a moment while the tree is rebuilt
    auto* node = Grid_Door_List->RowObjectAs<TTreeNode>(Row);
    // Node_Alive is asked before Door_Of, so a node that has gone is not looked into.
    TDoor* d = node && Node_Alive(Tree_Door_List, node) ? Door_Of(node) : nullptr;
    return d && d->Group_Type == TDoors::gtDoor ? d : nullptr;
}

void TFormDoors::Show_Door_Node(TTreeNode* Node)
{
    // Filling the grid can change its current row; with events on, that would reach the handlers
    // that save a door or move the tree's selection.
    Set_Events(false);
    if (Node)
        FMain.Doors().Fill_Grid(Node, Grid_Door_List, TDoors::gtDoor);
    else
        Grid_Door_List->FastClear();
    const TDoor* d = Door_Of(Node);
    // A group or an empty selection passes null, which blanks the week grid instead of leaving the
    // previous door's times in it.
    Show_Opening_Times(d && d->Group_Type == TDoors::gtDoor ? d : nullptr);
    Set_Events(true);
}

void TFormDoors::Refresh_Door_Row(const TDoors::TDoor* Door)
{
    // The row is found through the door's tree node, not its position. A door the grid is not
    // showing has no row, and nothing is done.
    const int row = Door ? TModelViews::Find_Row(*Grid_Door_List, Door->Tree_Node) : -1;
    if (row < 0)
        return;
    QString direction, reader;
    TDoors::Direction_Text(Door->Direction, direction);
    TDoors::Reader_Text(Door, reader);
    Grid_Door_List->SetCells(colDoorName, row, Door->Display_Name);
    Grid_Door_List->SetCells(colDirection, row, direction);
    Grid_Door_List->SetCells(colReader, row, Door->Reader_Name);
    // The text made by Reader_Text goes in the device column; the reader column takes the stored
    // reader name.
    Grid_Door_List->SetCells(colDevice, row, reader);
}

// ---------------------------------------------------------------- door grid

void TFormDoors::Grid_Door_ListDblClick()
{
    TTarnGrid* g = Grid_Door_List;
    // the double click's first press may have opened the cell already
    if (!Door_Right() || g->CellEditing())
        return;
    // With an empty tree there is no door to edit, so editing is switched off rather than opened.
    if (!Tree_Door_List->Items().GetFirstNode()) {
        g->Set_Editable(false, g->Col());
        return;
    }
    g->Set_Editable(true, g->Col());
    g->ShowColumnControl();
}

void TFormDoors::Grid_Door_ListKeyDown(uint16_t& Key, TShiftState Shift)
{
    TTarnGrid* g = Grid_Door_List;
    // Opens editing on the first F2 or Enter and starts at the door's name, whereas a double click
    // starts at the current column.
    if (Key == VK_F2 || Key == VK_RETURN) {
        // once editing is on, the grid opens its editors itself
        if (g->Editable())
            return;
        // Zeroing the key makes TKeys_First swallow it, so the grid does not act on the same press
        // as well.
        Key = 0;
        if (Tree_Door_List->Items().GetFirstNode() && Door_Right()) {
            g->Set_Editable(true, colDoorName);
            g->ShowColumnControl();
        } else {
            g->Set_Editable(false, g->Col());
        }
        return;
    }
    if (Key == VK_DELETE) {
        // the grid empties an edited cell; the reader is changed only through the picker
        if (g->Col() == colReader || g->Col() == colDevice)
            Key = 0;
        return;
    }
    // The remaining keys are handled as if pressed in the tree, so both lists share one set of
    // shortcuts.
    Tree_Door_ListKeyDown(Key, Shift);
}

// Called when a cell is about to open its editor. Combo lists are refilled each time, so they show
// the present regions; the reader columns open the picker instead of an editor.
void TFormDoors::Grid_Door_ListShowControl(QWidget* Control, int Col, int Row, bool& Show)
{
    if (!Row_Door(Row) || !Door_Right()) {
        Show = false;
        return;
    }
    auto* box = qobject_cast<QComboBox*>(Control);
    switch (Col) {
    case colDirection:
        if (!box)
            return;
        box->clear();
        for (int d = 0; d <= 2; ++d) {
            QString text;
            TDoors::Direction_Text(d, text);
            // The item carries the direction's number, which Grid_Door_ListChanged reads back
            // through Chosen; the text is for display only.
            box->addItem(text, d);
        }
        box->setCurrentIndex(-1);
        break;
    case colReader:
    case colDevice:
        // Show is cleared because the picker takes the editor's place; Change_Door_Reader writes
        // the door and its row itself.
        Show = false;
        Change_Door_Reader(Row);
        break;
    case colLinked: {
        if (!box)
            return;
        box->clear();
        // The blank first item carries a null pointer, and choosing it removes the link.
        box->addItem(QString(), Pointer(nullptr));
        TStringList regions;
        FMain.Doors().Fill_Control(&regions, TDoors::gtDoorGroup, nullptr);
        for (int i = 0; i < regions.Count(); ++i)
            box->addItem(regions.Strings(i), Pointer(regions.Objects(i)));
        box->setCurrentIndex(-1);
        break;
    }
    default:
        break;
    }
}

// Writes one finished cell into the door. Value goes back to the grid, so the cell shows what was
// stored, such as a trimmed name, and not what was typed.
void TFormDoors::Grid_Door_ListChanged(QWidget* Control, int Col, int Row, QString& Value)
{
    TDoor* d = Row_Door(Row);
    if (!d || !Door_Right())
        return;
    TTreeNode* node = d->Tree_Node;
    switch (Col) {
    case colDoorName: {
        QString name = tarnStr::Trim(Value);
        // A door is not left nameless by a blank entry: three spaces trim to nothing and the
        // reader's name is used instead.
        if (name.isEmpty())
            name = d->Reader_Name;
        d->Display_Name = name;
        node->Text = name;
        Value = name;
        Tree_Door_List->viewport()->update();
        break;
    }
    case colDirection:
        d->Direction = uint8_t(Chosen(Control, 0).toInt());
        TDoors::Set_Node_Image(node, TDoors::gtDoor, d, true, d->Direction);
        TDoors::Direction_Text(d->Direction, Value);
        Clear_Choice(Control);
        Tree_Door_List->viewport()->update();
        break;
    case colLinked: {
        // The link is cleared first, so the blank item, whose pointer is null, leaves the door
        // unlinked. For a region, its code, name and group id are copied; the pointer is not kept.
        d->Code_Linked_Door = 0;
        d->Linked_Door_Name.clear();
        d->Linked_Door_Group_Id = 0;
        if (auto* region = reinterpret_cast<TDoor*>(Chosen(Control).value<quintptr>())) {
            d->Code_Linked_Door = region->Code;
            d->Linked_Door_Name = region->Display_Name;
            d->Linked_Door_Group_Id = region->Access_Zone.Door_Group_Id;
        }
        Value = d->Linked_Door_Name;
        Clear_Choice(Control);
        break;
    }
    case colDescription:
        d->Description = tarnStr::Trim(Value);
        Value = d->Description;
        break;
    default:
        // The reader columns leave here, before the door is marked modified; Change_Door_Reader
        // does that for them.
        return;
    }
    d->Modified = true;
    Btn_Save_Door->setEnabled(true);
}

void TFormDoors::Grid_Door_ListSelectRow(int Old_Row, int New_Row)
{
    Grid_Door_List->Set_Editable(false, Grid_Door_List->Col());
    // a row the grid's own apply has just tried is not saved (and reported) twice
    const bool applied = std::exchange(Door_Row_Applied, -1) == Old_Row;
    Set_Events(false);
    if (TDoor* old = Row_Door(Old_Row); old && old->Modified && !applied)
        Apply_Door_Row(Old_Row);
    Set_Events(true);
    // Comes after the save, since it moves the tree's selection and the week grid on to the new
    // row.
    Follow_Door_Row(New_Row);
}

// Brings the tree, the opening times and the menu to the door of a grid row. A row without a door
// leaves all three as they are.
void TFormDoors::Follow_Door_Row(int Row)
{
    TTreeNode* node = Row_Door(Row) ? Grid_Door_List->RowObjectAs<TTreeNode>(Row) : nullptr;
    if (!node)
        return;
    // Selecting the tree node would otherwise set off the tree's own handling and come back to the
    // grid.
    Set_Events(false);
    Show_Opening_Times(Door_Of(node));
    if (Tree_Door_List->Selected() != node) {
        TModelViews::TTreeUpdate update(*Tree_Door_List);
        Tree_Door_List->Select(node);
    }
    Update_Door_Menu(node);
    Set_Events(true);
}

// Saves one door and tells by its result whether that worked; an exception counts as not saved.
bool TFormDoors::Save_Door_Edit(TDoors::TDoor* Door)
{
    // the access tree's entries of the door carry its name
    TAccessGroups::Refresh_Names(Door, Tree_Access_Groups_List, Grid_Access_Group_List);
    bool saved = false;
    try {
        saved = FMain.Doors().Save_Door(Door);
    } catch (...) {
    }
    // the save renames the door's reader too
    if (saved)
        Refresh_Door_Row(Door);
    // Once a door has been saved the flag stays set; a later failure does not take it back.
    Doors_Changed = Doors_Changed || saved;
    return saved;
}

bool TFormDoors::Edits_Pending() const
{
    bool pending = false;
    // A callback that returns true ends the walk. This one overwrites pending for each door, so it
    // depends on stopping at the first modified one; the next walk keeps a hit already found.
    TModelTree::Walk(FMain.Doors().Doors, [&](TDoor* d) { return pending = d->Modified; });
    TModelTree::Walk(FMain.Access_Groups().Groups,
                     [&](TAccessGroups::TAccessGroup* g) { return pending = pending || g->Modified; });
    return pending;
}

// True means that nothing is left unsaved for this row, which includes the case where there is no
// door at all.
bool TFormDoors::Apply_Door_Row(int Row)
{
    TDoor* d = Row_Door(Row);
    if (!d)
        d = Door_Of(Tree_Door_List->Selected());
    if (!d)
        return true;
    Grid_Door_List->Set_Changed(false);
    if (!Save_Door_Edit(d)) {
        Keep_Not_Saved();
        return false;
    }
    // The button stays on while another door or an access group still has unsaved edits.
    Btn_Save_Door->setEnabled(Edits_Pending());
    return true;
}

bool TFormDoors::Apply_Door_Changes()
{
    // an open editor hands its value over first
    for (TTarnGrid* g : {Grid_Door_List, Grid_Week_Days})
        if (g->CellEditing())
            g->HideColumnControl(g->Col(), g->Row());
    Grid_Door_List->Set_Changed(false);
    Grid_Week_Days->Set_Changed(false);
    // the doors edited since the last save; one that fails stays marked
    bool ok = true;
    TModelTree::Walk(FMain.Doors().Doors, [&](TDoor* d) {
        if (d->Modified)
            ok = Save_Door_Edit(d) && ok;
        // False keeps the walk going through all the doors.
        return false;
    });
    return ok;
}

void TFormDoors::Change_Door_Reader(int Row)
{
    TDoor* d = Row_Door(Row);
    TFormDeviceSelect* pick = TFormDeviceSelect::Form();
    if (!d || !pick || !Door_Right())
        return;
    pick->Prepare_Readers(d->Reader_Num, d->Code_Devices);
    // Only a door without a reader is turned away when none is free; one that has a reader may
    // still open the picker to give it up or rename it.
    if (d->Code_Devices <= 0 && !pick->Has_Free_Reader()) {
        QWidget* owner = FForm_Main ? static_cast<QWidget*>(FForm_Main.data()) : this;
        TMessageSink::Current().Message(owner,
                                        QStringLiteral("Kullanılabilir cihaz kalmadı!\r\"Cihaz Tanımları\" menüsüne "
                                                       "giderek yeni bir cihaz ekleyin ve tekrar deneyin."),
                                        QString(), MB_ICONWARNING);
        return;
    }
    const int answer = TModalRunner::Execute(*pick);
    // the operator has been away from the grid
    Grid_Door_List->Set_Editable(false, Grid_Door_List->Col());
    if (answer == QDialog::Accepted) {
        d->Display_Name = pick->Reader_Name;
        Bind_Reader(d, pick);
        FMain.Doors().Device_Doors_Changed(); // live before the save
    } else if (answer == TFormDeviceSelect::No) {
        // The reader is taken off, but the door keeps its display name.
        Bind_Reader(d, nullptr);
        FMain.Doors().Device_Doors_Changed();
    } else if (pick->Reader_Names_Changed) {
        // the operator may have renamed the door's own reader inside the picker
        const TDevice* panel = FMain.Devices().Find_Device(d->Code_Devices);
        const TPDeviceLib::TReaders* readers = panel ? &panel->Device_Info.Panel_Info.Readers : nullptr;
        // Reader numbers run from 1 to Count(), and a door without a reader has 0, so the number
        // is checked before the lookup.
        if (readers && d->Reader_Num >= 1 && d->Reader_Num <= readers->Count()) {
            d->Display_Name = readers->Reader(d->Reader_Num)->Name();
            d->Reader_Name = d->Display_Name;
        }
    } else {
        // Cancelled with nothing renamed: the door stays unmarked and the save button as it was.
        return;
    }
    Doors_Changed = true;
    d->Modified = true;
    Refresh_Door_Row(d);
    d->Tree_Node->Text = d->Display_Name;
    TDoors::Set_Node_Image(d->Tree_Node, TDoors::gtDoor, d, true, d->Direction);
    Tree_Door_List->viewport()->update();
    // The picker wrote the row without a cell editor, so the grid has to be told that it holds a
    // change.
    Grid_Door_List->Set_Changed(true);
    Btn_Save_Door->setEnabled(true);
}

// Sets the reader's six fields together, so that no part of the former reader stays behind. A null
// Pick unbinds: Code_Devices becomes 0, which Change_Door_Reader takes as having no reader.
// Marking the door as modified is left to the caller.
void TFormDoors::Bind_Reader(TDoors::TDoor* Door, const TFormDeviceSelect* Pick)
{
    Door->Code_Devices = Pick ? Pick->Device_Code : 0;
    Door->Reader_Num = Pick ? Pick->Reader_Num : 0;
    Door->Relay_Count = Pick ? Pick->Relay_Count : 0;
    Door->Device_IP = Pick ? Pick->Device_IP : QString();
    Door->Device_Name = Pick ? Pick->Device_Name : QString();
    Door->Reader_Name = Pick ? Pick->Reader_Name : QString();
}

// ---------------------------------------------------------------- opening times

void TFormDoors::Show_Opening_Times(const TDoors::TDoor* Door)
{
    TModelViews::TUpdate update(*Grid_Week_Days);
    for (int day = 0; day <= 6; ++day)
        for (int k = 0; k < TAPM::Max_Hour_Periods(); ++k) {
            QString text;
            if (Door) {
                // Works on a copy, as the door is only shown here. The converted times are not
                // used; the call's result decides whether the period is written or its cell left
                // blank.
                TAPM::THourPeriod p = (*Door->Opening_Times.Get_Day(day))[size_t(k)];
                TDateTime begin = 0, end = 0;
                if (p.To_DateTime(begin, end))
                    text = p.Begin_Text() + QStringLiteral(" ~ ") + p.End_Text();
            }
            // Periods and days count from 0 but the grid's cells from 1: the first period of
            // Monday goes to column 1, row 1.
            Grid_Week_Days->SetCells(k + 1, day + 1, text);
        }
}

// Reads the whole week grid back, not just the edited cell, into the door selected in the tree.
// The grid must therefore be showing that door, which Follow_Door_Row and Show_Door_Node see to.
void TFormDoors::Read_Opening_Times()
{
    TDoor* d = Door_Of(Tree_Door_List->Selected());
    if (!d || d->Group_Type != TDoors::gtDoor || !Door_Right())
        return;
    for (int day = 0; day <= 6; ++day) {
        TAPM::TDay& periods = *d->Opening_Times.Get_Day(day);
        for (int k = 0; k < TAPM::Max_Hour_Periods(); ++k) {
            // a missing time reads as 00:00; equal times leave the period unset; an end
            // of 24:00 is the end of the day
            const QString cell = Grid_Week_Days->Cells(k + 1, day + 1);
            // For "08:30 ~ 17:00" the tilde is at 6; the left part gives 510 minutes and the part
            // from 7 on gives 1020.
            const qsizetype tilde = cell.indexOf(u'~');
            int32_t begin = 0, end = 0;
            if (tilde < 0 || !TAPM::THourPeriod::Text_To_Minutes(cell.left(tilde), begin))
                begin = 0;
            if (tilde < 0 || !TAPM::THourPeriod::Text_To_Minutes(cell.mid(tilde + 1), end))
                end = 0;
            TAPM::THourPeriod& p = periods[size_t(k)];
            p.Begin = begin;
            p.End = end;
            // Needs both ends in place, since it judges the pair.
            p.Correct();
        }
    }
    d->Modified = true;
    Btn_Save_Door->setEnabled(true);
}

// Tells the operator when the period typed had its end before its beginning. Typed is parsed
// afresh, because the door already holds the corrected period.
void TFormDoors::Tell_Exchanged_Window(TTarnGrid* Grid, int Col, int Row, const QString& Typed)
{
    const qsizetype tilde = Typed.indexOf(u'~');
    TAPM::THourPeriod p;
    // The ends are compared before Correct() changes them. "22:00 ~ 06:00" gives 1320 and 360 and
    // goes on to the balloon; "08:00 ~ 17:00", equal times or a text without a tilde return
    // silently.
    if (tilde < 0 || !TAPM::THourPeriod::Text_To_Minutes(Typed.left(tilde), p.Begin) ||
        !TAPM::THourPeriod::Text_To_Minutes(Typed.mid(tilde + 1), p.End) || p.End >= p.Begin || !p.Correct())
        return;
    // a window never runs over midnight
    Balloon_Doors->Show_At(QStringLiteral("Saat aralığı çevrildi: ") + tarnStr::Trim(Typed),
                           QStringLiteral("Başlangıç bitişten sonra olamaz; aralık %1 ~ %2 olarak alındı.\n"
                                          "Gece yarısını aşan bir geçiş için iki aralık giriniz\n"
                                          "(örnek: 22:00 ~ 24:00 ve 00:00 ~ 06:00).")
                               .arg(p.Begin_Text(), p.End_Text()),
                           Grid->viewport()->mapToGlobal(Grid->CellRect(Col, Row).bottomLeft()));
}

void TFormDoors::Grid_Week_DaysKeyDown(uint16_t& Key, TShiftState Shift)
{
    const bool ctrl = Shift & ssCtrl;
    // Without the right or a selected door the key is dropped here, before Copy_Man could paste
    // into the grid.
    if (ctrl && Key == 'V' && (!Door_Right() || !Door_Of(Tree_Door_List->Selected())))
        Key = 0;
    // the pasted cell is read back into the door as an edited one is
    FMain.Devices().Copy_Man.Grid_Key_Down(*Grid_Week_Days, Key, Shift);
    if (ctrl && Key == 'C')
        MenuItem_Week_Days_Paste->setVisible(true);
    Form_KeyDown(Key, Shift);
}

void TFormDoors::MenuItem_Saatleri_YapistirClick()
{
    // the clipboard door's opening times, saved with the next save
    TDoors::TDoor* from = Door_Of(Door_Clipboard);
    TDoors::TDoor* to = Door_Of(Tree_Door_List->Selected());
    if (!Door_Right() || !from || !to || !Node_Alive(Tree_Door_List, Door_Clipboard))
        return;
    // Going through bytes copies the values, so later edits to one door do not touch the other.
    to->Opening_Times.From_Bytes(from->Opening_Times.To_Bytes());
    to->Modified = true;
    Grid_Door_List->Set_Changed(true);
    Btn_Save_Door->setEnabled(true);
    // The week grid still shows the old times; filling it again from the door brings the pasted
    // ones on screen.
    Show_Door_Node(Tree_Door_List->Selected());
}
