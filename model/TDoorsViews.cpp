// The door tree in tree views, grids and lists: pictures, check marks of the choice
// trees, and moving or copying subtrees dropped in a tree view.
#include "core/TStringList.h"
#include "core/tarnMath.h"
#include "model/TAccessGroups.h"
#include "model/TDoors.h"
#include "model/TMainClass.h"
#include "model/TModelSQL.h"
#include "model/TModelTree.h"
#include "model/TModelViews.h"

namespace {

using TDoor = TDoors::TDoor;
using TDoorList = TDoors::TDoorList;

// The numeric order of the kinds matters here: whatever is numbered up to gtDoorGroup may carry
// children in a view.
bool doorViewHasChildren(uint8_t Type) { return Type <= TDoors::gtDoorGroup; }

// The cast is unchecked, so use this with trees whose nodes carry a TDoor or null in Data.
TDoor* doorOf(const TTreeNode* Node) { return Node ? static_cast<TDoor*>(Node->Data) : nullptr; }

// The pictures of the choice trees, by kind.
int tickedImage(uint8_t Type)
{
    switch (Type) {
    case TDoors::gtPlan:
        return 13;
    case TDoors::gtFolder:
        return 15;
    case TDoors::gtDoorGroup:
        return 14;
    default:
        return 17;
    }
}

int untickedImage(uint8_t Type, int Direction)
{
    // An unticked door loses its direction picture. For the other kinds Direction has no effect,
    // since Image_Index looks at it just for doors.
    return Type == TDoors::gtDoor ? 16 : TDoors::Image_Index(Type, Direction);
}

// Every node of a kind below L, walking below plans, folders and regions.
template <class F>
void eachOfType(const TDoorList& L, uint8_t Type, F&& Visit)
{
    TModelTree::Walk(L, [&](TDoor* n) {
        if (n->Group_Type == Type)
            Visit(n);
        return false;
    });
}

} // namespace

int TDoors::Image_Index(uint8_t Group_Type, int Direction)
{
    switch (Group_Type) {
    case gtFolder:
        return 3;
    case gtDoorGroup:
        return 1;
    case gtDoor:
        return Direction == 1 ? 7 : Direction == 2 ? 8 : 6;
    default:
        return 0;
    }
}

void TDoors::Set_Node_Image(TTreeNode* Tree_Node, uint8_t Group_Type, const TDoor* Door, bool Flag, int Direction)
{
    int image = Image_Index(Group_Type, Direction);
    // Picture 87 marks a door without a device or a reader number, such as Code_Devices 12 with
    // Reader_Num 0. It needs both Flag and the door itself.
    if (Flag && Door && Door->Group_Type == gtDoor && (Door->Code_Devices <= 0 || Door->Reader_Num < 1))
        image = 87;
    TModelViews::Set_Image(Tree_Node, image);
}

void TDoors::Fill_Tree(TTarnTreeView* Tree, TDoorList* List, int Door_Image, int Region_Image, bool Flag)
{
    TModelViews::Append_Tree(
        Tree, List ? *List : Doors, [](const TDoor& n) { return n.Display_Name; },
        [&](TTreeNode* t, const TDoor& n) {
            // The ordinary picture is set first because the two overrides below replace it. A
            // Door_Image of 0 or more also covers picture 87; a negative one keeps what was set
            // here.
            Set_Node_Image(t, n.Group_Type, &n, Flag, n.Direction);
            if (Region_Image >= 0 && n.Group_Type == gtDoorGroup)
                TModelViews::Set_Image(t, Region_Image);
            if (Door_Image >= 0 && n.Group_Type == gtDoor)
                TModelViews::Set_Image(t, Door_Image);
        },
        doorViewHasChildren);
}

void TDoors::Fill_Grid(TTreeNode* Tree_Node, TTarnGrid* Grid, uint8_t Group_Type)
{
    TModelViews::Fill_Grid<TDoor>(Tree_Node, Grid, Group_Type, [&](int Row, const TDoor& d) {
        QString direction, reader;
        Direction_Text(d.Direction == 1 || d.Direction == 2 ? d.Direction : 0, direction);
        Reader_Text(&d, reader);
        Grid->SetCells(1, Row, d.Display_Name);
        Grid->SetCells(2, Row, direction);
        Grid->SetCells(3, Row, d.Reader_Name);
        Grid->SetCells(4, Row, reader);
        Grid->SetCells(5, Row, d.Linked_Door_Name);
        Grid->SetCells(6, Row, d.Description);
    });
}

void TDoors::Fill_Control(TStringList* Control, uint8_t Group_Type, TDoorList* List)
{
    if (!Control)
        return;
    // Each entry carries the address of the tree's own node, so it must not be used after that
    // node is deleted.
    eachOfType(List ? *List : Doors, Group_Type, [&](TDoor* n) { Control->AddObject(n->Display_Name, n); });
}

void TDoors::Fill_Control(TTarnGrid* Control, uint8_t Group_Type, TDoorList* List)
{
    if (!Control)
        return;
    TModelViews::TUpdate update(*Control);
    Control->SetRowCount(2);
    Control->Clear(false, 0);
    eachOfType(List ? *List : Doors, Group_Type, [&](TDoor* n) {
        const int row = Control->AddRow(n, true);
        const int32_t limit = n->Access_Zone.Capacity_Item.Value;
        const int32_t inside = n->Access_Zone.Full_Item.Value;
        Control->SetCells(1, row, n->Display_Name);
        Control->SetCells(2, row, QString::number(limit));
        Control->SetCells(3, row, QString::number(inside));
        // A region over its limit shows 0 free places, not a negative number: limit 50 with 48
        // inside gives 2, with 52 inside gives 0. The subtraction is 64-bit because a large limit
        // and a negative count could leave the 32-bit range.
        Control->SetCells(4, row, inside > limit ? QStringLiteral("0") : QString::number(int64_t(limit) - inside));
    });
}

void TDoors::Fill_Control(TDoorList* Control, uint8_t Group_Type, TDoorList* List)
{
    Get_Node_List(List ? List : &Doors, Control, {Group_Type}, 0, 0);
}

// ---------------------------------------------------------------- check marks

void TDoors::Get_Checked_Codes(const TTreeNodes& Tree_Nodes, QString& Text)
{
    std::vector<int64_t> codes;
    Tree_Nodes.ForEach([&](TTreeNode* t) {
        if (TDoor* d = doorOf(t); d && d->Group_Type == gtDoor && d->Checked == 1)
            codes.push_back(d->Code);
    });
    Text = TModelSQL::Code_List(codes);
}

void TDoors::Get_Checked_Door_Codes(const TTreeNodes& Tree_Nodes, QString& Text, const TAccessGroups* Groups)
{
    // Cleared before the early return, so that without groups the caller gets an empty text and
    // not its old one.
    Text.clear();
    if (!Groups && MainClass)
        Groups = &MainClass->Access_Groups();
    if (!Groups)
        return;
    TAccessGroups::TAccessGroupFindList found;
    Tree_Nodes.ForEach([&](TTreeNode* t) {
        if (TDoor* d = doorOf(t); d && d->Group_Type == gtDoor && d->Checked == 1)
            for (int64_t code : Groups->Groups_Of_Door(d->Code).Codes)
                found.Add(code);
    });
    Text = TModelSQL::Code_List(found.Codes);
}

void TDoors::Set_Checked_Codes(const TTreeNodes& Tree_Nodes, const QString& Text)
{
    // The marks are replaced, not added to: this pass unticks the doors of the tree, the next
    // ticks those named. With doors 4 and 7 and the text 4,9, door 4 ends ticked, 7 unticked, and
    // 9 is passed over. Pictures stay as they are; Set_Tree_Images draws them from the marks.
    std::vector<TDoor*> doors;
    Tree_Nodes.ForEach([&](TTreeNode* t) {
        if (TDoor* d = doorOf(t); d && d->Group_Type == gtDoor) {
            d->Checked = 0;
            doors.push_back(d);
        }
    });
    for (const QString& part : Text.split(u',')) {
        // a part that is no number reads as 0, which no stored door has
        const int64_t code = tarnMath::Str_Int(part, 0);
        if (code < 1)
            continue;
        for (TDoor* d : doors)
            if (d->Code == code) {
                d->Checked = 1;
                break;
            }
    }
}

// Sets mark and picture together for a node and what lies below it. Nodes above it keep their
// marks, whatever becomes of their children.
void TDoors::Set_Node_Checked(const TTreeNodes& Tree_Nodes, TTreeNode* Tree_Node, bool Checked)
{
    auto tick = [Checked](TTreeNode* t) {
        TDoor* d = doorOf(t);
        if (!d)
            return;
        d->Checked = Checked ? 1 : 0;
        TModelViews::Set_Image(t, Checked ? tickedImage(d->Group_Type) : untickedImage(d->Group_Type, d->Direction));
    };
    TDoor* door = doorOf(Tree_Node);
    if (!door)
        return;
    tick(Tree_Node);
    if (door->Group_Type == gtDoor)
        return;
    // the following nodes deeper than this one: its subtree
    const int level = Tree_Node->Level();
    bool inside = false;
    // This relies on ForEach giving parents before their children, in display order. If the levels
    // from the clicked node on are 1, 2, 3, 2, 1, the three in the middle are ticked and the last,
    // a sibling, ends the run.
    Tree_Nodes.ForEach([&](TTreeNode* t) {
        if (t == Tree_Node) {
            inside = true;
            return;
        }
        if (!inside)
            return;
        if (t->Level() <= level) {
            inside = false;
            return;
        }
        tick(t);
    });
}

void TDoors::Set_Tree_Images(const TTreeNodes& Tree_Nodes)
{
    // Marks are read here and not changed. An unticked container gets its ordinary picture, and
    // the null door and false flag passed on keep picture 87 out of the choice trees.
    Tree_Nodes.ForEach([](TTreeNode* t) {
        TDoor* d = doorOf(t);
        if (!d)
            return;
        if (d->Group_Type == gtDoor)
            TModelViews::Set_Image(t, d->Checked == 1 ? 17 : 16);
        else if (d->Checked == 1)
            TModelViews::Set_Image(t, tickedImage(d->Group_Type));
        else
            Set_Node_Image(t, d->Group_Type, nullptr, false, d->Direction);
    });
}

// ---------------------------------------------------------------- moves

TDoors::TDoor* TDoors::Move_Node(TTreeNode* Tree_Node, TDoor* Source, TDoor* Target, int Mode, bool Move,
                                 const TCreatedEvent& Created, const TRenumberedEvent& Renumbered, QString* Error)
{
    // Dropped before the move starts, so the index counts as stale even when the move is refused
    // or breaks off half way.
    FIndex_Valid = false;
    TModelTree::TMoveEvents<TDoor> events;
    events.Created = Created;
    events.Renumbered = Renumbered;
    return TModelTree::Move_Node(Doors, Tree_Node, Source, Target, Mode, Move, events, TModelTree::TNumbering{0, {}},
                                 &Door_Group_Of, Error);
}
