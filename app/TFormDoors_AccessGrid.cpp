// The doors page's access grid (the door entries of a group), the weekly access times of
// an entry and the persons of a group.

#include "app/TFormDoors.h"

#include "app/TDoorRightsGrid.h"
#include "app/TFormMain.h"
#include "controls/TFormResourcesImage.h"
#include "controls/TOrderEdit.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "core/TStringList.h"
#include "core/tarnEkran.h"
#include "core/tarnMesaj.h"
#include "core/tarnStr.h"
#include "model/TDevicesMan.h"
#include "model/TMainClass.h"
#include "model/TModelTree.h"
#include "model/TModelViews.h"
#include "model/TPersoneller.h"
#include "platform/TKeyAdapter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace {

using TAccessGroup = TAccessGroups::TAccessGroup;

// The columns of every door-rights grid.
using TDRG = TDoorRightsGrid;

// Stands in for a display name that is blank after trimming, so the cell and the tree node have
// text to show.
const QString Unnamed = QStringLiteral("(İsimsiz)");

// Hands a widget's events to a function first; True keeps the event from the widget.
class TEventHook : public QObject
{
public:
    // The target is both the watched object and the QObject parent, so the hook is deleted along
    // with its widget. That is why the callers below use a bare new and keep no pointer. Whatever
    // the function captures has to stay valid for as long as the widget can receive events.
    TEventHook(QObject* Target, std::function<bool(QEvent*)> Hook) : QObject(Target), FHook(std::move(Hook))
    {
        Target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override { return FHook(Event); }

private:
    std::function<bool(QEvent*)> FHook;
};

// Data is cast without a check, so pass only nodes of the access tree here. A null node gives
// null, and callers test the result instead of the node.
TAccessGroup* Group_Node(const TTreeNode* Node) { return Node ? static_cast<TAccessGroup*>(Node->Data) : nullptr; }
// The counterpart of Group_Node for the persons tree. The two trees keep different types behind
// Data, and mixing up the helpers would compile without a warning.
TPersoneller::TPersonel* Person_Node(const TTreeNode* Node)
{
    return Node ? static_cast<TPersoneller::TPersonel*>(Node->Data) : nullptr;
}

// The membership pictures of the persons list.
bool Shows_Member(const TTreeNode* Node)
{
    // Pictures 1, 3, 5 and 8 count as membership. Toggle_Group_Membership passes the negated
    // answer on, so clicking a node with picture 3 takes the access away and clicking one with
    // picture 2 gives it.
    const int i = Node->ImageIndex;
    return i == 1 || i == 3 || i == 5 || i == 8;
}

// Tells whether the group already holds an entry for this door. Entries marked as deleted are
// skipped, so a door that was removed from the group can be chosen again.
bool Grid_Group_Has_Door(const TAccessGroup* Group, int64_t Door_Code)
{
    bool found = false;
    TModelTree::Walk(Group->Children, [&](TAccessGroup* n) {
        // found is assigned anew for each visited node, so the answer depends on the walk ending
        // at the first true. If it went on, a later entry would overwrite the hit.
        found = n->Deleted == 0 && n->Group_Type == TAccessGroups::gtDoor && n->Code_Doors == Door_Code;
        return found;
    });
    return found;
}

// The weekly grid shows the entry's times, and nothing for no entry: never those of
// another node.
void Show_Week(const TAccessGroup* Entry, TTarnGrid* Grid)
{
    if (Entry)
        Entry->Info.Week_Periods.Show_Grid(Grid);
    else
        Grid->Clear(false, 0);
}

} // namespace

// ---------------------------------------------------------------- building

void TFormDoors::Build_Access_Grid()
{
    TTarnGrid* g = Grid_Access_Group_List;
    struct TCol
    {
        TColumnCellDataType Type;
        int Size;
        int Width;
    } const cols[] = {
        {cdtComboBox, 0, 150}, {cdtComboBox, 0, 190}, {cdtNumber, 3, 85},    {cdtNumber, 3, 85},
        {cdtDateHrMn, 0, 125}, {cdtDateHrMn, 0, 125}, {cdtNumber, 4, 85},    {cdtNone, 0, 140},
        {cdtNone, 0, 140},     {cdtNone, 0, 120},
    };
    // Column c takes entry c - 1 of the table, so column 1 gets the combo box of width 150 and
    // column 3 a number of 3 digits. A column added between colDoor and colRelays needs its entry
    // at the same place in the table.
    for (int c = TDRG::colDoor; c <= TDRG::colRelays; ++c) {
        auto& cell = g->GridColumns()[c].Properties.CellProperties;
        cell.SetDataType(cols[c - 1].Type);
        cell.SetInputSize(cols[c - 1].Size);
        g->SetColWidths(c, cols[c - 1].Width);
    }
    // Leaves room for the picture that OnDrawCell paints at offset 2: the picture's width plus 2
    // pixels on either side.
    g->GridColumns()[TDRG::colUsing].Properties.VisualProperties.MarginX =
        TFormResourcesImage::Shared().ImageList_20x24.Width + 4;
    // The loop below fetches the combo boxes with Control() and hooks them without a null test, so
    // the data types and this call have to come first.
    g->AddControls();
    g->Set_Editable(false, TDRG::colDoor);
    for (int c : {TDRG::colDoor, TDRG::colUsing}) {
        // the lists open with no item chosen: the grid's own choice by the cell's text goes
        auto* box = qobject_cast<QComboBox*>(g->GridColumns()[c].Properties.CellProperties.Control());
        new TEventHook(box, [box](QEvent* E) {
            if (E->type() == QEvent::Show)
                box->setCurrentIndex(-1);
            return false;
        });
    }
    g->OnDblClick = [this](QObject*) { Grid_Access_Group_ListDblClick(); };
    new TEventHook(g, [this](QEvent* E) {
        if (E->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(E);
        // The keypad modifier is masked out, so Enter on the keypad works like the main one, while
        // Ctrl, Shift or Alt leaves the key to the grid. When Grid_Access_Group_ListEditKey
        // returns true, the grid does not see the key at all.
        return (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && Grid_Access_Group_ListEditKey(k->key());
    });
    g->OnKeyDown = [this](QObject*, uint16_t& Key, TShiftState Shift) { Grid_Access_Group_ListKeyDown(Key, Shift); };
    g->OnGridShowControl = [this](QObject*, QWidget* Control, int Col, int Row, bool& Show) {
        Grid_Access_Group_ListShowControl(Control, Col, Row, Show);
    };
    g->OnGridChanged = [this](QObject*, QWidget* Control, int Col, int Row, QString& Value) {
        Grid_Access_Group_ListChanged(Control, Col, Row, Value);
    };
    g->OnGridChangedApply = [this](QObject*, int Row) {
        if (FEvents_Off)
            return;
        Apply_Access_Row(Row);
        // Remembers the row for the row change that may follow. If row 3 is applied here and the
        // selection then leaves row 3, Grid_Access_Group_ListSelectRow finds the same number and
        // does not save again. The number is kept even if the save failed, so one move does not
        // try it twice.
        Access_Applied_Row = Row;
    };
    g->OnGridSelectRow = [this](QObject*, int Old_Row, int New_Row) {
        if (!FEvents_Off)
            Grid_Access_Group_ListSelectRow(Old_Row, New_Row);
        // Reset outside the test, so a row change made while events are off also forgets the
        // applied row.
        Access_Applied_Row = -1;
    };
    g->OnEnter = [this](QObject*) {
        if (!FEvents_Off)
            Grid_Access_Group_ListEnter(Grid_Access_Group_List->Row());
    };
    g->OnExit = [this](QObject*) { Grid_Access_Group_ListExit(); };
    g->OnDrawCell = [this](QObject*, int Col, int Row, QRect Rect, TTarnGrid::TGridDrawState State) {
        if (Col != TDRG::colUsing || Row < Grid_Access_Group_List->FirstDataRow())
            return;
        const TAccessGroup* e = Entry_Of_Row(Row);
        const TImageList& pics = TFormResourcesImage::Shared().ImageList_20x24;
        // -1 means no picture, for a row whose node is not a door entry. The range test below also
        // covers an index beyond the loaded images.
        const int index = e ? TAccessGroups::Image_Index(e->Group_Type, e->Info.Door_Using_Type) : -1;
        // Centres the picture vertically: with a cell 30 high and a picture 24 high it starts 3
        // pixels down.
        if (index >= 0 && index < pics.Count())
            Grid_Access_Group_List->CellImageDraw(pics.Get(index), 2, (Rect.height() - pics.Height) / 2, Col, Row, Rect,
                                                  State);
    };
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QWidget::customContextMenuRequested, this, [this](const QPoint& P) {
        // The grid has no menu of its own: it opens the access groups menu, brought up to date for
        // the node selected in the tree. Grid_Access_Group_ListEnter keeps that selection on the
        // grid's current row.
        Update_Access_Menu(Tree_Access_Groups_List->Selected());
        Popup_Access_Groups->popup(Grid_Access_Group_List->viewport()->mapToGlobal(P));
    });
    // the rows carry access-tree nodes: a node that goes takes the grid's rows with it
    auto deletion = Tree_Access_Groups_List->OnDeletion;
    Tree_Access_Groups_List->OnDeletion = [this, deletion](QObject* Sender, TTreeNode* Node) {
        if (deletion)
            deletion(Sender, Node);
        TTarnGrid* grid = Grid_Access_Group_List;
        // A node that is not in the grid leaves the rows alone. If it is there, all rows go,
        // because they hold plain pointers to tree nodes.
        if (TModelViews::Find_Row(*grid, Node) < 0)
            return;
        // an open editor is dropped as Esc drops it: its entry may be gone already
        if (grid->CellEditing())
            if (QWidget* editor = grid->GridColumns()[grid->Col()].Properties.CellProperties.Control()) {
                // sendEvent delivers the key before it returns, so the editor has handled Esc by
                // the time the rows are cleared below. It also allows the event to live on the
                // stack.
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(editor, &esc);
            }
        grid->Set_Changed(false);
        grid->FastClear();
        // The week on display belonged to an entry of the cleared rows, so it goes too.
        Grid_Weekly_Access_Times->Clear(false, 0);
    };

    // weekly access times: a row per day and the holidays
    TTarnGrid* w = Grid_Weekly_Access_Times;
    // Nine rows: the caption row, seven days and Özel Günler. The empty first caption below
    // belongs to the caption row.
    w->SetRowCount(9);
    w->GridCaptions().ColCaptions().SetCaptions({QString(), QStringLiteral("Pazartesi"), QStringLiteral("Salı"),
                                                 QStringLiteral("Çarşamba"), QStringLiteral("Perşembe"),
                                                 QStringLiteral("Cuma"), QStringLiteral("Cumartesi"),
                                                 QStringLiteral("Pazar"), QStringLiteral("Özel Günler")});
    w->SetColWidths(0, 100);
    for (int c = 1; c < w->ColCount(); ++c) {
        auto& cell = w->GridColumns()[c].Properties.CellProperties;
        // Columns come in pairs, an odd one for a time range and the even one after it for a
        // number of up to 3 digits. Column 3, for example, is a time range of width 110 and column
        // 4 a number of width 60.
        const bool times = c % 2 == 1;
        cell.SetDataType(times ? cdtTimeHrMn2 : cdtNumber);
        cell.SetDayEnd(times);
        cell.SetInputSize(times ? 0 : 3);
        w->SetColWidths(c, times ? 110 : 60);
    }
    w->AddControls();
    w->SetGridCellDirection(cdDown);
    for (int c = 1; c < w->ColCount(); ++c)
        if (auto* edit = qobject_cast<TOrderEdit*>(w->GridColumns()[c].Properties.CellProperties.Control()))
            edit->OnKeyDown = [w](QObject*, uint16_t& Key, TShiftState) {
                // up and down leave the editor for the row above or below
                if (Key != VK_UP && Key != VK_DOWN)
                    return;
                const Qt::Key move = Key == VK_UP ? Qt::Key_Up : Qt::Key_Down;
                // Zeroing the key marks it as used, so the editor does not act on it as well.
                Key = 0;
                w->setFocus(Qt::OtherFocusReason);
                w->HideColumnControl(w->Col(), w->Row());
                // Posted, not sent: the grid gets the key after this handler of the now hidden
                // editor has returned. The event queue takes ownership, so the event has to be
                // allocated with new.
                QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, move, Qt::NoModifier));
            };
    w->OnGridChanged = [this](QObject*, QWidget*, int Col, int Row, QString& Value) {
        Grid_Weekly_Access_TimesChanged(Col, Row, Value);
    };
    w->OnKeyDown = [this](QObject*, uint16_t& Key, TShiftState Shift) { Grid_Weekly_Access_TimesKeyDown(Key, Shift); };
    Popup_Weekly_Access_Times = new QMenu(w);
    Popup_Weekly_Access_Times->setObjectName(QStringLiteral("Popup_Weekly_Access_Times"));
    MenuItem_Weekly_Copy = Popup_Weekly_Access_Times->addAction(QStringLiteral("Kopyala       Ctrl+C"));
    MenuItem_Weekly_Paste = Popup_Weekly_Access_Times->addAction(QStringLiteral("Yapıştır        Ctrl+V"));
    // Stays hidden until something has been copied; Grid_Weekly_Access_TimesKeyDown shows it and
    // also uses its visibility as the condition for Ctrl+V.
    MenuItem_Weekly_Paste->setVisible(false);
    // The menu actions go through the key handler as if Ctrl and the letter had been pressed, so
    // menu and keyboard pass the same tests. The local copy k is needed because the handler takes
    // the key by reference.
    auto key = [this](uint16_t Key) {
        return [this, Key] {
            uint16_t k = Key;
            Grid_Weekly_Access_TimesKeyDown(k, ssCtrl);
        };
    };
    connect(MenuItem_Weekly_Copy, &QAction::triggered, this, key('C'));
    connect(MenuItem_Weekly_Paste, &QAction::triggered, this, key('V'));
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [this](const QPoint& P) {
        Popup_Weekly_Access_Times->popup(Grid_Weekly_Access_Times->viewport()->mapToGlobal(P));
    });

    // persons of a group
    Tree_Persons->OnMouseDown = [this](QObject*, TMouseButton Button, TShiftState, int X, int Y) {
        Tree_PersonsMouseDown(Button, X, Y);
    };
    Tree_Persons->OnKeyUp = [this](QObject*, uint16_t& Key, TShiftState) { Tree_PersonsKeyUp(Key); };
    new TEventHook(Tree_Persons, [this](QEvent* E) {
        if (E->type() == QEvent::FocusOut) {
            // Leaving the tree drops the selection, except when a popup opens or the window loses
            // activation. Without the popup exception the context menu would clear the very node
            // that MenuItem_Kisiye_GitClick reads.
            const auto reason = static_cast<QFocusEvent*>(E)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                Tree_Persons->Deselect_All();
        }
        return false;
    });
    Popup_TreePersons = new QMenu(Tree_Persons);
    Popup_TreePersons->setObjectName(QStringLiteral("Popup_TreePersons"));
    MenuItem_Kisiye_Git = Popup_TreePersons->addAction(QStringLiteral("Kişiye Git"));
    MenuItem_Kisiye_Git->setObjectName(QStringLiteral("MenuItem_Kisiye_Git"));
    connect(MenuItem_Kisiye_Git, &QAction::triggered, this, [this] { MenuItem_Kisiye_GitClick(); });
    Tree_Persons->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Tree_Persons, &QWidget::customContextMenuRequested, this, [this](const QPoint& P) {
        // Tree_PersonsMouseDown selects the node under a right click, and the menu works on that
        // selection. Nodes of other kinds than persons and vehicle groups get no menu.
        const TPersoneller::TPersonel* p = Person_Node(Tree_Persons->Selected());
        if (!p || (p->Group_Type != TPersoneller::gtPerson && p->Group_Type != TPersoneller::gtVehicleGroup))
            return;
        const bool person = p->Group_Type == TPersoneller::gtPerson;
        const TImageList& pics = TFormResourcesImage::Shared().ImageList_20x24;
        const int picture = person ? 72 : 73;
        MenuItem_Kisiye_Git->setText(person ? QStringLiteral("Kişiye Git") : QStringLiteral("Araç Grubuna Git"));
        // An empty icon is set when the picture is not loaded, so the one from the previous popup
        // does not remain.
        MenuItem_Kisiye_Git->setIcon(picture < pics.Count() ? QIcon(QPixmap::fromImage(pics.Get(picture))) : QIcon());
        Popup_TreePersons->popup(Tree_Persons->viewport()->mapToGlobal(P));
    });
}

// ---------------------------------------------------------------- showing a node

TAccessGroups::TAccessGroup* TFormDoors::Entry_Of_Row(int Row) const
{
    const TTarnGrid* g = Grid_Access_Group_List;
    // Any row below 1 stands for the current row, which is how callers ask for it with 0. A caller
    // holding a row number that may be invalid therefore gets the current entry, not null.
    if (Row < 1)
        Row = g->Row();
    if (Row < g->FirstDataRow() || Row >= g->RowCount())
        return nullptr;
    TAccessGroup* e = Group_Node(g->RowObjectAs<TTreeNode>(Row));
    // Rows can carry nodes of other kinds; those give null, so callers may treat a result as a
    // door entry without testing its type.
    return e && e->Group_Type == TAccessGroups::gtDoor ? e : nullptr;
}

// Fills the access grid, the week and the persons panel for a tree node. The weekly editor has to
// be closed while the old rows still stand, because its handler writes to the entry of the grid's
// current row; after Fill_Grid that would be a different entry.
void TFormDoors::Show_Access_Node(TTreeNode* Node)
{
    TTarnGrid* g = Grid_Access_Group_List;
    // what an open editor holds goes into its entry before the rows change
    if (Grid_Weekly_Access_Times->CellEditing())
        Grid_Weekly_Access_Times->HideColumnControl(Grid_Weekly_Access_Times->Col(), Grid_Weekly_Access_Times->Row());
    if (g->CellEditing())
        g->HideColumnControl(g->Col(), g->Row());
    g->Set_Editable(false, g->Col());
    g->Set_Changed(false);
    // Filling can move the current row. With events off, the row handlers do not take that for a
    // user's move and save entries or change the tree selection.
    Set_Events(false);
    FMain.Access_Groups().Fill_Grid(Node, g, TAccessGroups::gtDoor);
    // Row 0 asks for the current row after the fill. If that is no door entry, the weekly grid is
    // emptied.
    Show_Week(Entry_Of_Row(0), Grid_Weekly_Access_Times);
    Show_Group_Persons(Node);
    Set_Events(true);
}

// Shows the persons panel for a gtPersons node and the access grid for any other. The person list
// is loaded once; for later groups just the membership pictures are marked again.
void TFormDoors::Show_Group_Persons(TTreeNode* Node)
{
    TAccessGroup* n = Group_Node(Node);
    TAccessGroup* g = TAccessGroups::Group_Of(n);
    if (!g || n->Group_Type != TAccessGroups::gtPersons) {
        Set_Person_Panel(false, QString(), -1);
        return;
    }
    // The panel already shows this group. Hiding it sets Shown_Group to -1, so coming back to the
    // same group marks the members afresh.
    if (g->Code == Shown_Group)
        return;
    // Set_Person_Panel handles pending events while it switches the panels, so the menus stay
    // disabled until the display is complete.
    FMain.Set_Menus_Enabled(false);
    if (Tree_Persons->Items().Count() == 0)
        Load_Person_List();
    TPersoneller::Mark_Access_Group_Members(Tree_Persons->Items(), g->Code);
    Set_Person_Panel(true, g->Info.Display_Name, g->Code);
    FMain.Set_Menus_Enabled(true);
}

void TFormDoors::Set_Person_Panel(bool Show, const QString& Name, int64_t Code)
{
    // Hidden and to be shown, or visible and to be hidden: the panels are switched only when the
    // state really changes. A change from one group to another just updates the code and the
    // header.
    if (Panel_Person_List->isHidden() == Show) {
        Grid_Access_Group_List->setVisible(!Show);
        Panel_Access_Times->setVisible(!Show);
        Panel_Person_List->setVisible(Show);
        // Lets the switched panels paint at once. Other waiting events run here too, so callers
        // must be prepared for handlers being entered at this point.
        QCoreApplication::processEvents();
    }
    Shown_Group = Show ? Code : -1;
    if (auto* head = Panel_Person_List->findChild<QLabel*>(QStringLiteral("Panel_Person_List_Header")))
        head->setText(tarnStr::Trim(Name).isEmpty() ? QStringLiteral("Kişiler")
                                                    : Name + QStringLiteral(" Grubunu Kullanan Kişiler"));
}

// ---------------------------------------------------------------- applying

bool TFormDoors::Apply_Access_Row(int Row)
{
    // Saves one row's entry if it is modified. A row without an entry or without edits counts as
    // success and still refreshes the state of the save button.
    TAccessGroup* e = Entry_Of_Row(Row);
    bool ok = true;
    if (e && e->Modified) {
        try {
            ok = FMain.Access_Groups().Save_Group(e);
        } catch (...) {
            // An exception is treated like a refused save, so nothing escapes into the grid's
            // event code.
            ok = false;
        }
        Groups_Changed = Groups_Changed || ok;
    }
    if (!ok) {
        // Returning here leaves the grid's change mark and the save button as they are, so the
        // edit still counts as unsaved.
        Keep_Not_Saved();
        return false;
    }
    Grid_Access_Group_List->Set_Changed(false);
    // other edits of the page may still wait for the button
    bool pending = false;
    // Returning the value just assigned ends the walk at the first modified door, which keeps
    // pending true.
    TModelTree::Walk(FMain.Doors().Doors, [&](TDoors::TDoor* d) { return pending = d->Modified; });
    // Here the earlier result is carried along: if a door was modified, pending stays true
    // whatever the access nodes say. The button goes off when neither tree holds an edit.
    TModelTree::Walk(FMain.Access_Groups().Groups, [&](TAccessGroup* n) { return pending = pending || n->Modified; });
    Btn_Save_Door->setEnabled(pending);
    return true;
}

bool TFormDoors::Apply_Access_Changes()
{
    // Closing an editor can still change an entry and mark it as modified, so both grids are
    // closed before the walk looks for modified entries.
    for (TTarnGrid* g : {Grid_Weekly_Access_Times, Grid_Access_Group_List})
        if (g->CellEditing())
            g->HideColumnControl(g->Col(), g->Row());
    // The entries edited since the last save; one that fails stays marked.
    bool ok = true;
    TModelTree::Walk(FMain.Access_Groups().Groups, [&](TAccessGroup* n) {
        if (n->Modified) {
            bool done = false;
            try {
                done = FMain.Access_Groups().Save_Group(n);
            } catch (...) {
            }
            Groups_Changed = Groups_Changed || done;
            ok = ok && done;
        }
        // Returning false keeps the walk going, so one failed save does not hold back the entries
        // after it; ok remembers the failure for the result.
        return false;
    });
    if (ok)
        Grid_Access_Group_List->Set_Changed(false);
    return ok;
}

// ---------------------------------------------------------------- editing the grid

void TFormDoors::Grid_Access_Group_ListDblClick()
{
    TTarnGrid* g = Grid_Access_Group_List;
    if (!Access_Right())
        return;
    if (!Tree_Access_Groups_List->Items().GetFirstNode()) {
        g->Set_Editable(false, g->Col());
        return;
    }
    const int col = g->Col();
    // Columns from colDays on have no editor in the cell; their values are picked through
    // TDRG::Pick.
    if (col >= TDRG::colDays) {
        Edit_Access_Picker(col, g->Row());
        return;
    }
    g->Set_Editable(true, col);
    g->ShowColumnControl();
}

// Starts editing at the door column, whichever column is current. For its own keys it returns true
// even when editing is refused, so that the grid cannot open an editor by itself.
bool TFormDoors::Grid_Access_Group_ListEditKey(int Key)
{
    if (Key != Qt::Key_F2 && Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return false;
    TTarnGrid* g = Grid_Access_Group_List;
    if (!Access_Right())
        return true;
    if (!Tree_Access_Groups_List->Items().GetFirstNode()) {
        g->Set_Editable(false, g->Col());
        return true;
    }
    g->Set_Editable(true, TDRG::colDoor);
    g->ShowColumnControl();
    return true;
}

void TFormDoors::Grid_Access_Group_ListKeyDown(uint16_t& Key, TShiftState Shift)
{
    // what the grid uses while it edits stays with it
    if (!Key || (Grid_Access_Group_List->Editable() && (Key == VK_DELETE || Key == VK_BACK)))
        return;
    Tree_Access_Groups_ListKeyDown(Key, Shift);
}

void TFormDoors::Grid_Access_Group_ListShowControl(QWidget* Control, int Col, int Row, bool& Show)
{
    auto* box = qobject_cast<QComboBox*>(Control);
    if (!Entry_Of_Row(Row) || !Access_Right()) {
        Show = false;
        return;
    }
    if (!box)
        return;
    // The list is rebuilt each time the editor opens, so it offers the doors that exist at that
    // moment.
    box->clear();
    if (Col == TDRG::colDoor) {
        box->setMaxVisibleItems(30);
        TStringList doors;
        FMain.Doors().Fill_Control(&doors, TDoors::gtDoor, nullptr);
        // The door's code travels as item data and Grid_Access_Group_ListChanged finds the door by
        // it, so the shown names need not be unique.
        for (int i = 0; i < doors.Count(); ++i)
            box->addItem(doors.Strings(i), QVariant::fromValue(qlonglong(doors.ObjectAs<TDoors::TDoor>(i)->Code)));
    } else if (Col == TDRG::colUsing) {
        box->setMaxVisibleItems(5);
        TDRG::Fill_Using(box);
    }
    box->setEditable(false);
    box->setCurrentIndex(-1);
}

// Takes an edited cell into its entry. Value goes back to the grid by reference, so changing it
// here changes what the cell shows. Paths that return early leave the entry unmarked.
void TFormDoors::Grid_Access_Group_ListChanged(QWidget* Control, int Col, int Row, QString& Value)
{
    TAccessGroup* e = Entry_Of_Row(Row);
    if (!e || !Access_Right())
        return;
    TAccessGroups::TAccessGroupInfo& info = e->Info;
    auto* box = qobject_cast<QComboBox*>(Control);
    const int chosen = box ? box->currentIndex() : -1;
    switch (Col) {
    case TDRG::colDoor: {
        // With no item chosen the entry loses its door: codes, reader number and relay count
        // become 0. Display_Name stays, and a blank cell gets it back below.
        if (chosen < 0) {
            e->Code_Devices = 0;
            e->Code_Doors = 0;
            e->Reader_Num = 0;
            e->Relay_Count = 0;
            info.Door_Name.clear();
        } else {
            const TDoors::TDoor* d = FMain.Doors().Find_Door({TDoors::gtDoor}, box->itemData(chosen).toLongLong());
            TAccessGroup* group = TAccessGroups::Group_Of(e);
            if (!d || !group)
                return;
            // Choosing the door the entry already has is no duplicate, hence the first test. For a
            // door used elsewhere in the group, the cell returns to the old name and the entry
            // keeps its codes.
            if (d->Code != e->Code_Doors && Grid_Group_Has_Door(group, d->Code)) {
                Value = info.Display_Name;
                tarnMesaj::Mesaj({u'"' + d->Display_Name + QStringLiteral("\" isimli kapı bu grupta daha önce tanımlanmış!")},
                                 u' ', mtWarning);
            } else {
                e->Code_Devices = d->Code_Devices;
                e->Code_Doors = d->Code;
                e->Reader_Num = d->Reader_Num;
                e->Relay_Count = d->Relay_Count;
                info.Display_Name = d->Display_Name;
                info.Door_Name = d->Display_Name;
            }
        }
        info.Display_Name = tarnStr::Trim(info.Display_Name);
        // A name of blanks only is trimmed to nothing and becomes Unnamed; a blank cell text then
        // takes over that name.
        if (info.Display_Name.isEmpty())
            info.Display_Name = Unnamed;
        Value = tarnStr::Trim(Value);
        if (Value.isEmpty())
            Value = info.Display_Name;
        if (e->Tree_Node) {
            e->Tree_Node->Text = info.Display_Name;
            Tree_Access_Groups_List->viewport()->update();
        }
        break;
    }
    case TDRG::colUsing:
        TDRG::Take_Using(box, info, Value);
        // The tree picture follows the new type. The grid's own picture is worked out from the
        // same type when the cell is painted.
        TAccessGroups::Set_Node_Image(e->Tree_Node, e->Group_Type, info.Door_Using_Type);
        Tree_Access_Groups_List->viewport()->update();
        break;
    default:
        // A value that Take_Typed refuses leaves before the entry is marked as modified.
        if (!TDRG::Take_Typed(Col, info, Value))
            return;
    }
    if (box)
        box->setCurrentIndex(-1);
    e->Modified = true;
    Btn_Save_Door->setEnabled(true);
}

void TFormDoors::Edit_Access_Picker(int Col, int Row)
{
    TAccessGroup* e = Entry_Of_Row(Row);
    if (!e || !Access_Right())
        return;
    TTarnGrid* g = Grid_Access_Group_List;
    QString text;
    if (!TDRG::Pick(FMain, Col, *e, e->Info, text))
        return;
    // The text is written by code, not by a cell editor, so the marks that an edit sets in
    // Grid_Access_Group_ListChanged are set here by hand. A pick that returns false has already
    // left without touching anything.
    g->SetCells(Col, Row, text);
    g->Set_Changed(true);
    e->Modified = true;
    Btn_Save_Door->setEnabled(true);
    if (g->isVisible())
        g->setFocus();
}

void TFormDoors::Grid_Access_Group_ListSelectRow(int Old_Row, int New_Row)
{
    TTarnGrid* g = Grid_Access_Group_List;
    g->Set_Editable(false, g->Col());
    Set_Events(false);
    // Saves the row being left unless OnGridChangedApply has just dealt with it. An edit of the
    // weekly times marks the same entry, so it is saved here as well.
    if (Old_Row != Access_Applied_Row)
        if (TAccessGroup* old = Entry_Of_Row(Old_Row); old && old->Modified)
            Apply_Access_Row(Old_Row);
    Show_Week(Entry_Of_Row(New_Row), Grid_Weekly_Access_Times);
    if (New_Row >= g->FirstDataRow() && New_Row < g->RowCount())
        Show_Group_Persons(g->RowObjectAs<TTreeNode>(New_Row));
    Set_Events(true);
    // Runs last, once the new row is on display, to bring the tree selection and the menu in line
    // with it.
    Grid_Access_Group_ListEnter(New_Row);
}

void TFormDoors::Grid_Access_Group_ListEnter(int Row)
{
    TTarnGrid* g = Grid_Access_Group_List;
    if (Row < g->FirstDataRow() || Row >= g->RowCount())
        return;
    TTreeNode* node = g->RowObjectAs<TTreeNode>(Row);
    if (!node)
        return;
    Set_Events(false);
    // A node that is already selected is not selected again. Events are off around this so that
    // the change is not taken for the user's own choice in the tree.
    if (Tree_Access_Groups_List->Selected() != node) {
        TModelViews::TTreeUpdate update(*Tree_Access_Groups_List);
        Tree_Access_Groups_List->Select(node);
    }
    Update_Access_Menu(node);
    Set_Events(true);
}

void TFormDoors::Grid_Access_Group_ListExit()
{
    Grid_Access_Group_List->Set_Editable(false, Grid_Access_Group_List->Col());
    // Forgets the applied row, so if the user comes back and edits the same row again, leaving it
    // saves it again.
    Access_Applied_Row = -1;
}

// ---------------------------------------------------------------- weekly access times

void TFormDoors::Grid_Weekly_Access_TimesChanged(int Col, int Row, QString& Value)
{
    TTarnGrid* w = Grid_Weekly_Access_Times;
    // The weekly grid belongs to the current row of the access grid, which row 0 stands for.
    TAccessGroup* e = Entry_Of_Row(0);
    if (!e)
        return;
    TAccessPeriodsManagement::TWeekPeriods& week = e->Info.Week_Periods;
    // Read_Grid takes the grid as a whole, not just the edited cell. Without the right to edit,
    // the old times are also put back, but with no balloon.
    if (!Access_Right() || !week.Read_Grid(w, -1)) {
        // the entry stays as it was and shows itself again, saying why
        week.Show_Grid(w);
        if (Access_Right())
            Balloon_Doors->Show_At(QStringLiteral("Geçersiz saat aralığı: ") + Value,
                                   QStringLiteral("Saatler 00:00 ile 24:00 arasında, SS:DD ~ SS:DD olarak girilir "
                                                  "(örnek: 08:00 ~ 17:30).\nÖnceki değer korundu."),
                                   w->viewport()->mapToGlobal(w->CellRect(Col, Row).bottomLeft()));
        // Hands the restored text back, so the refused input does not end up in the cell.
        Value = w->Cells(Col, Row);
        return;
    }
    week.Zone_No = e->Access_Group_Code;
    // the read also puts the periods in order
    week.Show_Grid(w);
    // Needs Value as it was typed, so it has to run before the next line replaces it with the
    // ordered text.
    Tell_Exchanged_Window(w, Col, Row, Value);
    Value = w->Cells(Col, Row);
    e->Modified = true;
    Btn_Save_Door->setEnabled(true);
    // The times are part of the access grid's current entry, so that grid carries the change mark
    // for them.
    Grid_Access_Group_List->Set_Changed(true);
}

void TFormDoors::Grid_Weekly_Access_TimesKeyDown(uint16_t& Key, TShiftState Shift)
{
    TTarnGrid* w = Grid_Weekly_Access_Times;
    // Copying needs nothing but Ctrl+C. Pasting needs an earlier copy, the right to edit, a grid
    // in editing state and an entry to receive the times.
    if ((Shift & ssCtrl) && (Key == 'C' || (Key == 'V' && MenuItem_Weekly_Paste->isVisible() && Access_Right() &&
                                            w->GridEditing() && Entry_Of_Row(0)))) {
        FMain.Devices().Copy_Man.Grid_Key_Down(*w, Key, Shift);
        if (Key == 'C')
            MenuItem_Weekly_Paste->setVisible(true);
    }
    // Reached after a copy or paste too, not just for other keys.
    Form_KeyDown(Key, Shift);
}

// ---------------------------------------------------------------- persons of a group

bool TFormDoors::Person_Right() const
{
    const TProgramUser& op = FMain.Operator();
    if (op.Is_Admin())
        return true;
    const TProgramUser::TUserInfo& r = op.UserInfo();
    // An operator who is not an administrator needs both flags: the one for persons and the one
    // for changing them.
    return r.Personeller && r.Personeller_Degisiklik;
}

void TFormDoors::Tree_PersonsMouseDown(TMouseButton Button, int X, int Y)
{
    TTreeNode* node = Tree_Persons->GetNodeAt(X, Y);
    if (Button == mbRight) {
        if (node)
            Tree_Persons->SetSelected(node);
        return;
    }
    // A left click counts only on the node that is selected when this handler runs. The icon then
    // toggles membership, while the label leads to the person's access group.
    if (Button != mbLeft || !node || Tree_Persons->Selected() != node)
        return;
    const THitTests h = Tree_Persons->GetHitTestInfoAt(X, Y);
    if (h & htOnIcon) {
        Toggle_Group_Membership(node);
    } else if (h & htOnLabel) {
        if (const TPersoneller::TPersonel* p = Person_Node(node))
            Select_Group_Persons_Node(p->Code_Access_Groups);
        // Showing the group in the other tree can take the focus, and losing it clears the
        // selection through the focus hook. So the node is selected again before the focus
        // returns.
        Tree_Persons->SetSelected(node);
        Tree_Persons->setFocus();
    }
}

void TFormDoors::Toggle_Group_Membership(TTreeNode* Node)
{
    // giving or taking access for whole organisations is a change of persons as well
    if (!Access_Right() || !Person_Right())
        return;
    TAccessGroup* g = TAccessGroups::Group_Of(Group_Node(Tree_Access_Groups_List->Selected()));
    if (!g)
        return;
    FMain.Set_Menus_Enabled(false);
    // The clicked node decides for its whole branch: all of it is set to the opposite of what that
    // node shows, instead of each node being flipped. Persons_Changed is set only when the call
    // reports success.
    if (FMain.Personeller().Set_Access_Group_Of_Branch(Tree_Persons->Items(), Node, !Shows_Member(Node), g->Code))
        Persons_Changed = true;
    FMain.Set_Menus_Enabled(true);
    Tree_Persons->viewport()->update();
}

void TFormDoors::Tree_PersonsKeyUp(uint16_t Key)
{
    TTreeNode* node = Tree_Persons->Selected();
    if (!node)
        return;
    if (const TPersoneller::TPersonel* p = Person_Node(node))
        Select_Group_Persons_Node(p->Code_Access_Groups);
    // As with a click on the label, the node is selected again after the access group has been
    // shown.
    Tree_Persons->SetSelected(node);
    // After a navigation key the focus comes back to the persons tree, so the user can go on
    // moving with the keyboard.
    const bool moves = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME || Key == VK_UP ||
                       Key == VK_DOWN;
    if (moves && !Tree_Persons->hasFocus())
        Tree_Persons->setFocus();
}

void TFormDoors::MenuItem_Kisiye_GitClick()
{
    const TPersoneller::TPersonel* p = Person_Node(Tree_Persons->Selected());
    if (!p || !FForm_Main ||
        (p->Group_Type != TPersoneller::gtPerson && p->Group_Type != TPersoneller::gtVehicleGroup))
        return;
    // Code and kind are copied before the page changes, so p is not read again after Sayfa_Goster.
    const int64_t code = p->Code;
    const uint8_t kind = p->Group_Type;
    tarnEkran::Kum_Saati();
    // The node is selected only if the persons page was really shown and has set its link;
    // otherwise just the cursor is restored.
    if (FForm_Main->Sayfa_Goster(TFormMain::pkPersons) && FForm_Main->Links.Persons_Select_Node)
        FForm_Main->Links.Persons_Select_Node(code, kind);
    tarnEkran::Normal_Imlec();
}
