// The access-group tree in tree views, grids and lists: pictures, the door-rights
// columns (with a person's own rules over the group's), names after a door's rename,
// selection, and moving or copying subtrees dropped in a tree view.
#include "core/TDefaultDateTime.h"
#include "core/TStringList.h"
#include "core/tarnZaman.h"
#include "model/TAccessGroups.h"
#include "model/TMainClass.h"
#include "model/TModelTree.h"
#include "model/TModelViews.h"

namespace {

using TAG = TAccessGroups;
using TAccessGroup = TAG::TAccessGroup;
using TAccessGroupList = TAG::TAccessGroupList;
using TAccessGroupInfo = TAG::TAccessGroupInfo;

// Relies on the numeric order of the kinds: plans, folders and access groups lie at or below
// gtAccessGroup, persons folders are added by name. Door entries and kind 5 give false, as would a
// new kind numbered above 5.
bool groupViewHasChildren(uint8_t Type) { return Type <= TAG::gtAccessGroup || Type == TAG::gtPersons; }

// The cast is unchecked, so a tree node's Data must be null or a TAccessGroup. A null node gives
// null, which lets callers pass a grid row without a node.
TAccessGroup* groupOf(const TTreeNode* Node) { return Node ? static_cast<TAccessGroup*>(Node->Data) : nullptr; }

QString numberOrEmpty(int32_t Value) { return Value == 0 ? QString() : QString::number(Value); }

// A membership limit in minutes from 1 Jan of year 0, empty up to 1 Jan 1900.
QString lifeTimeText(int32_t Minutes)
{
    static const TDefaultDateTime dates;
    return dates.ToText(tarnZaman::MinToDateTime(Minutes, false), QString());
}

// The ten door-rights columns of an entry, the rules taken from Info and the daily
// list's text given.
void writeRights(TTarnGrid& Grid, int Row, const TAccessGroup& Entry, const TAccessGroupInfo& Info,
                 const QString& Daily)
{
    // Two sources are mixed here. The name and the door use come from Entry, while the limits,
    // periods, days and relays come from Info, so a person's own rules can replace the latter
    // without touching what identifies the door.
    QString relays;
    const TDevice* device = MainClass ? MainClass->Devices().Find_Device(Entry.Code_Devices) : nullptr;
    // No item list is passed because only the joined names are wanted. Without a main object or a
    // matching panel, device is null and the relay column stays empty.
    Info.Show_Relays(Entry.Relay_Count, nullptr, relays, device);
    Grid.SetCells(1, Row, Entry.Info.Display_Name);
    Grid.SetCells(2, Row, TAccessGroupInfo::Door_Using_Text(Entry.Info.Door_Using_Type));
    Grid.SetCells(3, Row, numberOrEmpty(Info.Time_Limited));
    Grid.SetCells(4, Row, numberOrEmpty(Info.Daily_Access_Number));
    Grid.SetCells(5, Row, lifeTimeText(Info.LifeTime_Begin));
    Grid.SetCells(6, Row, lifeTimeText(Info.LifeTime_End));
    Grid.SetCells(7, Row, numberOrEmpty(Info.LifeTime_Access_Number));
    Grid.SetCells(8, Row, Info.Access_Days.ToString(false, false, false));
    Grid.SetCells(9, Row, Daily);
    Grid.SetCells(10, Row, relays);
}

// The live nodes of a kind below L; deleted nodes are left out with their subtrees.
template <class F>
void eachLive(const TAccessGroupList& L, uint8_t Type, F&& Visit)
{
    // The descent stops at a match: nodes of the same kind nested below a visited node are not
    // visited themselves. The deleted test comes first, so a live child of a deleted folder is
    // skipped too.
    for (TAccessGroup* n : L) {
        if (!n || n->Deleted != 0)
            continue;
        if (n->Group_Type == Type)
            Visit(n);
        else
            eachLive(n->Children, Type, Visit);
    }
}

} // namespace

// The door use matters only for door entries. Picture 0 serves both plans and unknown kinds.
int TAccessGroups::Image_Index(uint8_t Group_Type, uint8_t Door_Using_Type)
{
    switch (Group_Type) {
    case gtFolder:
        return 3;
    case gtAccessGroup:
        return 2;
    case gtDoor:
        switch (Door_Using_Type) {
        case 1:
            return 5;
        case 2:
            return 7;
        case 3:
            return 8;
        case 4:
            return 9;
        default:
            return 6;
        }
    case gtPersons:
        return 10;
    case gtReserved:
        return 11;
    default:
        return 0;
    }
}

void TAccessGroups::Set_Node_Image(TTreeNode* Tree_Node, uint8_t Group_Type, uint8_t Door_Using_Type)
{
    TModelViews::Set_Image(Tree_Node, Image_Index(Group_Type, Door_Using_Type));
}

void TAccessGroups::Fill_Tree(TTarnTreeView* Tree, TAccessGroupList* List)
{
    TModelViews::Append_Tree(
        Tree, List ? *List : Groups, [](const TAccessGroup& n) { return n.Info.Display_Name; },
        [](TTreeNode* t, const TAccessGroup& n) { Set_Node_Image(t, n.Group_Type, n.Info.Door_Using_Type); },
        groupViewHasChildren);
}

void TAccessGroups::Fill_Grid(TTreeNode* Tree_Node, TTarnGrid* Grid, uint8_t Group_Type)
{
    // No person is involved here, so the entry's own rules are passed for both the identity and
    // the rights columns.
    TModelViews::Fill_Grid<TAccessGroup>(Tree_Node, Grid, Group_Type, [&](int Row, const TAccessGroup& e) {
        writeRights(*Grid, Row, e, e.Info, e.Info.Day_Periods.ToString());
    });
}

void TAccessGroups::Fill_Door_Rights(TStringList* Control, uint8_t Group_Type, TAccessGroupDoorList*,
                                     TAccessGroupList* List)
{
    if (!Control)
        return;
    // The list receives pointers to the tree's nodes, not copies, so its objects are usable only
    // while those nodes exist.
    TModelTree::Walk(List ? *List : Groups, [&](TAccessGroup* n) {
        if (n->Group_Type == Group_Type && n->Deleted == 0)
            Control->AddObject(n->Info.Display_Name, n);
        return false;
    });
}

// Filling the grid also changes Door_List: a door entry the person lacks is added as a copy of the
// group's, and an own entry may have its daily periods replaced. With no Door_List the group's
// rules are simply shown.
void TAccessGroups::Fill_Door_Rights(TTarnGrid* Control, uint8_t Group_Type, TAccessGroupDoorList* Door_List,
                                     TAccessGroupList* List)
{
    if (!Control)
        return;
    TModelViews::TUpdate update(*Control);
    Control->SetRowCount(2);
    Control->Clear(false, 0);
    eachLive(List ? *List : Groups, Group_Type, [&](TAccessGroup* n) {
        const int row = Control->AddRow(n, true);
        const QString groupDaily = n->Info.Day_Periods.ToString();
        TAccessGroupDoor* own = Door_List ? Find_Group_Door(Door_List, n->Code) : nullptr;
        if (!own) {
            // The new own entry equals the group's at this moment, so the row can be written
            // straight from the node.
            if (Door_List)
                Door_List->Add()->Assign(*n);
            writeRights(*Control, row, *n, n->Info, groupDaily);
            return;
        }
        // an own daily list that is empty or the group's own follows the group's
        QString daily = own->Info.Day_Periods.ToString();
        // The comparison uses the printed text, in which unset windows do not appear. With a group
        // list of "08:00~12:00", an own list with the same text or with no set window takes the
        // group's periods, while "09:00~11:00" is kept and shown.
        if (daily.isEmpty() || daily == groupDaily) {
            own->Info.Day_Periods.Assign(n->Info.Day_Periods);
            daily = groupDaily;
        }
        writeRights(*Control, row, *n, own->Info, daily);
    });
}

void TAccessGroups::Fill_Door_Rights(TAccessGroupList* Control, uint8_t Group_Type, TAccessGroupDoorList*,
                                     TAccessGroupList* List)
{
    // The null list stands for the whole tree. A person's door list plays no part, so the result
    // carries the group's rules.
    Get_Node_List(List ? List : &Groups, Control, {Group_Type}, 0);
}

void TAccessGroups::Refresh_Names(const TDoors::TDoor* Door, TTarnTreeView* Tree, TTarnGrid* Grid)
{
    if (!Door)
        return;
    // Entries are matched by door code, since one door can have entries in several access groups.
    auto ofDoor = [Door](const TAccessGroup* g) { return g && g->Code_Doors == Door->Code; };
    if (Tree) {
        Tree->Items().ForEach([&](TTreeNode* t) {
            TAccessGroup* g = groupOf(t);
            if (!ofDoor(g))
                return;
            // Assigning the door also sets the door use from its direction, which yields only 0, 2
            // or 3. Keeping the old value around the call preserves a use chosen for this entry,
            // such as 1 or 4.
            const uint8_t use = g->Info.Door_Using_Type;
            g->Assign(*Door);
            g->Info.Door_Using_Type = use;
            t->Text = g->Info.Display_Name;
        });
        Tree->viewport()->update();
    }
    // Rows are expected to carry tree nodes, as Fill_Grid leaves them; the door-rights grid
    // carries access-group nodes instead and does not fit here. Column 1 is the name column of
    // writeRights.
    if (Grid)
        for (int r = Grid->FirstDataRow(); r < Grid->RowCount(); ++r)
            if (ofDoor(groupOf(Grid->RowObjectAs<TTreeNode>(r))))
                Grid->SetCells(1, r, Door->Display_Name);
}

void TAccessGroups::Select_Node(TTarnTreeView* Tree, int64_t Second_Code, int64_t First_Code)
{
    if (!Tree)
        return;
    auto find = [Tree](int64_t Code) {
        TTreeNode* found = nullptr;
        // The walk is not cut short at a match, so the test on found keeps the first node when a
        // code occurs more than once.
        Tree->Items().ForEach([&](TTreeNode* t) {
            if (!found && groupOf(t) && groupOf(t)->Code == Code)
                found = t;
        });
        return found;
    };
    if (TTreeNode* t = find(First_Code)) {
        Tree->Select(t);
        return;
    }
    // A negative second code means there is no fallback, and the present selection stays as it is.
    if (Second_Code < 0)
        return;
    if (TTreeNode* t = find(Second_Code)) {
        Tree->Select(t);
        t->Expand(false);
    }
}

TAccessGroups::TAccessGroup* TAccessGroups::Move_Node(TTreeNode* Tree_Node, TAccessGroup* Source, TAccessGroup* Target,
                                                      int Mode, bool Move, const TVetoEvent& Veto,
                                                      const TCreatedEvent& Created, const TRenumberedEvent& Renumbered,
                                                      QString* Error)
{
    TModelTree::TMoveEvents<TAccessGroup> events{Veto, Created, Renumbered};
    // Persons folders and kind 5 are exempted from the numbering, which otherwise starts at 1.
    // Group_Of is handed on below so that the shared tree code can find the access group a node
    // belongs to.
    const TModelTree::TNumbering numbering{1, [](uint8_t Type) { return Type == gtPersons || Type == gtReserved; }};
    return TModelTree::Move_Node(Groups, Tree_Node, Source, Target, Mode, Move, events, numbering, &Group_Of, Error);
}
