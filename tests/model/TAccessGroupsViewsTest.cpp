/*
 * Checks how TAccessGroups shows its tree of plans, folders, groups and door entries in tree
 * views, grids and lists, and how it moves or copies nodes. The in-memory tests share one small
 * tree built by SetUp. Fill_Tree links the entries to tree nodes, and Fill_Grid and Select_Node
 * work from those nodes, so the tree is filled first. The move tests change the tree view before
 * the model and compare both. The last test uses a database and merges a person's rules over a
 * group's.
 */
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "core/TStringList.h"
#include "core/tarnZaman.h"
#include "model/TAccessGroups.h"
#include "model/TMainClass.h"
#include "tests/model/ModelDbTest.h"
#include "tests/model/ViewsTest.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using TAccessGroup = TAccessGroups::TAccessGroup;
using TAG = TAccessGroups;

using namespace ViewsTest;

namespace {

int32_t Minutes(int Year, int Month, int Day, int Hour, int Min)
{
    return int32_t(tarnZaman::DateTimeToMin(tarnZaman::EncodeDateTime(Year, Month, Day, Hour, Min), false));
}

// Writes the ends straight into the slot, with no check of their order or of Index. Both are
// minutes of the day: 8 * 60 = 480 shows as 08:00.
void Window(TAccessGroups::TAccessGroupInfo& Info, int Index, int Begin, int End)
{
    Info.Day_Periods.Periods[size_t(Index)].Begin = Begin;
    Info.Day_Periods.Periods[size_t(Index)].End = End;
}

} // namespace

// In memory:
//   Plan (10)
//     Folder (11)
//       Group A (12): persons folder K (13), entry E1 (14, door 3, manager), E2 (15, door 5, APB in)
//       Group B (16): entry E3 (17, door 5, APB out)
class TAccessGroupsViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Plan = Add(nullptr, TAG::gtPlan, "Plan", 10);
        Folder = Add(Plan, TAG::gtFolder, "Merkez", 11);
        A = Add(Folder, TAG::gtAccessGroup, "Personel", 12);
        K = Add(A, TAG::gtPersons, "Kişiler", 13);
        E1 = Add(A, TAG::gtDoor, "Ana Giriş", 14, 3, 1);
        E2 = Add(A, TAG::gtDoor, "Arka Kapı", 15, 5, 2);
        B = Add(Folder, TAG::gtAccessGroup, "Ziyaretçi", 16);
        E3 = Add(B, TAG::gtDoor, "Arka Kapı", 17, 5, 3);
    }

    // Add_Node hands the new node back through n, so its fields are filled afterwards. Door is the
    // code of a door, not of the entry: 5 on both E2 and E3 makes them two entries of one door,
    // told apart by Use.
    TAccessGroup* Add(TAccessGroup* Parent, uint8_t Type, const QString& Name, int64_t Code, int64_t Door = 0,
                      uint8_t Use = 0)
    {
        TAccessGroup* n = nullptr;
        Groups.Add_Node(Parent, n, nullptr);
        n->Group_Type = Type;
        n->Info.Display_Name = Name;
        n->Code = Code;
        n->Code_Doors = Door;
        n->Info.Door_Using_Type = Use;
        return n;
    }

    TAccessGroups Groups{nullptr};
    TAccessGroup *Plan, *Folder, *A, *K, *E1, *E2, *B, *E3;
};

TEST_F(TAccessGroupsViewsTest, PicturesByKindAndDoorUse)
{
    struct Case
    {
        uint8_t Type, Use;
        int Image;
    };
    // Use picks the picture for type 3: 1, 2, 3 and 4 give 5, 7, 8 and 9, while 0 and 7 fall back
    // to 6. Type 2 ignores its use of 4, and type 6 gets 0 like type 0.
    for (const Case& c : std::vector<Case>{{0, 0, 0}, {1, 0, 3}, {2, 4, 2}, {3, 1, 5}, {3, 2, 7}, {3, 3, 8}, {3, 4, 9},
                                           {3, 0, 6}, {3, 7, 6}, {4, 0, 10}, {5, 0, 11}, {6, 0, 0}})
        EXPECT_EQ(TAG::Image_Index(c.Type, c.Use), c.Image) << int(c.Type) << "/" << int(c.Use);
    TTarnTreeView tree;
    TTreeNode* t = tree.AddObject(nullptr, "x", nullptr);
    t->StateIndex = 2;
    TAG::Set_Node_Image(t, TAG::gtDoor, 4);
    EXPECT_EQ(std::vector<int>({t->ImageIndex, t->SelectedIndex, t->ExpandedImageIndex, t->StateIndex}),
              std::vector<int>({9, 9, 9, -1}));
}

TEST_F(TAccessGroupsViewsTest, FillTreeWithPicturesUnderTheLastNode)
{
    TTarnTreeView tree;
    Groups.Fill_Tree(&tree, nullptr);
    EXPECT_EQ(Shape(tree), QStringList({"Plan", "  Merkez", "    Personel", "      Kişiler", "      Ana Giriş",
                                        "      Arka Kapı", "    Ziyaretçi", "      Arka Kapı"}));
    EXPECT_EQ(K->Tree_Node->ImageIndex, 10);
    EXPECT_EQ(E1->Tree_Node->ImageIndex, 5);
    EXPECT_EQ(E3->Tree_Node->ImageIndex, 8);
    EXPECT_EQ(E3->Tree_Node->Data, E3);

    TTarnTreeView part;
    // A tree that already has a node is not cleared: the passed child list is hung below that
    // node.
    part.AddObject(nullptr, "Kök", nullptr);
    Groups.Fill_Tree(&part, &B->Children);
    EXPECT_EQ(Shape(part), QStringList({"Kök", "  Arka Kapı"}));
}

TEST_F(TAccessGroupsViewsTest, FillGridTenColumns)
{
    auto& i = E1->Info;
    i.Time_Limited = 15;
    i.Daily_Access_Number = 0;
    i.LifeTime_Begin = Minutes(2026, 3, 5, 14, 30);
    i.LifeTime_End = Minutes(1900, 1, 1, 0, 0); // not after the empty date
    i.LifeTime_Access_Number = 200;
    // Bits 0 to 2 give the three weekdays; bit 7 for holidays adds nothing to the text of the days
    // column.
    i.Access_Days.Decode(0x07 | 0x80); // Monday to Wednesday and holidays
    Window(i, 0, 8 * 60, 12 * 60);
    Window(i, 1, 13 * 60, 17 * 60 + 30);
    TTarnTreeView tree;
    Groups.Fill_Tree(&tree, nullptr);
    TTarnGrid grid;
    Prepare(grid, 10);
    // Starting at the folder collects the doors of both groups: a heading row plus E1, E2 and E3
    // makes 4. The persons folder is left out by the type asked for.
    Groups.Fill_Grid(Folder->Tree_Node, &grid, TAG::gtDoor);
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(Row(grid, 1, 1, 9), QStringList({"Ana Giriş", "Yönetici", "15", "", "05.03.2026  14:30", "", "200",
                                              "Pzt, Sal, Çar", "08:00~12:00, 13:00~17:30"}));
    EXPECT_EQ(Row(grid, 2, 1, 2), QStringList({"Arka Kapı", "Anti-Passback Giriş"}));
    EXPECT_EQ(Row(grid, 3, 1, 2), QStringList({"Arka Kapı", "Anti-Passback Çıkış"}));
    EXPECT_EQ(grid.RowObject(3), E3->Tree_Node);
    EXPECT_EQ(grid.Cells(10, 1), ""); // no station, no panel to name the relays

    // an entry: the group's entries with its own row current
    Groups.Fill_Grid(E2->Tree_Node, &grid, TAG::gtDoor);
    EXPECT_EQ(grid.Row(), 2);
    // Still the folder's listing: group A alone would give a heading and two rows, 3. An entry
    // already listed just has its row made current.
    EXPECT_EQ(grid.RowCount(), 4);
    Groups.Fill_Grid(E3->Tree_Node, &grid, TAG::gtDoor);
    EXPECT_EQ(grid.RowCount(), 4); // listed already
    // Marking the group is enough to drop E3 from the listing, though E3 itself is not marked: the
    // heading, E1 and E2 leave 3 rows.
    B->Deleted = 1;
    Groups.Fill_Grid(Plan->Tree_Node, &grid, TAG::gtDoor);
    EXPECT_EQ(grid.RowCount(), 3);
}

TEST_F(TAccessGroupsViewsTest, DoorRightsListAndCopies)
{
    B->Deleted = 1;
    TStringList names;
    Groups.Fill_Door_Rights(&names, TAG::gtAccessGroup, nullptr, nullptr);
    EXPECT_EQ(names.Texts(), QStringList({"Personel"}));
    EXPECT_EQ(names.Objects(0), A);
    // A list of groups as target receives new entries that point back to their source through
    // Copied_From. Of A's three children, the type filter passes the two doors.
    TAG::TAccessGroupList copies;
    Groups.Fill_Door_Rights(&copies, TAG::gtDoor, nullptr, &A->Children);
    ASSERT_EQ(copies.Count(), 2);
    EXPECT_EQ(copies[1]->Copied_From, E2);
}

TEST_F(TAccessGroupsViewsTest, RefreshNamesKeepsTheDoorUse)
{
    TTarnTreeView tree;
    Groups.Fill_Tree(&tree, nullptr);
    TTarnGrid grid;
    Prepare(grid, 10);
    Groups.Fill_Grid(Plan->Tree_Node, &grid, TAG::gtDoor);
    TDoors::TDoor door;
    // Entries are matched by Code_Doors: 5 finds E2 and E3 in their different groups and passes
    // over E1 with door 3.
    door.Code = 5;
    door.Group_Type = TDoors::gtDoor;
    door.Display_Name = "Yeni Arka Kapı";
    // The door's own direction must not reach the entries: their use, 2 and 3, belongs to the
    // access rule and stays.
    door.Direction = 1;
    door.Code_Devices = 300;
    door.Reader_Num = 4;
    TAG::Refresh_Names(&door, &tree, &grid);
    EXPECT_EQ(E2->Tree_Node->Text, "Yeni Arka Kapı");
    EXPECT_EQ(E3->Tree_Node->Text, "Yeni Arka Kapı");
    EXPECT_EQ(E1->Tree_Node->Text, "Ana Giriş");
    EXPECT_EQ(E2->Info.Door_Using_Type, 2);
    EXPECT_EQ(E3->Info.Door_Using_Type, 3);
    EXPECT_EQ(E3->Code_Devices, 300);
    EXPECT_EQ(E3->Reader_Num, 4);
    EXPECT_EQ(grid.Cells(1, 2), "Yeni Arka Kapı");
    EXPECT_EQ(grid.Cells(1, 3), "Yeni Arka Kapı");
    EXPECT_EQ(grid.Cells(1, 1), "Ana Giriş");
}

TEST_F(TAccessGroupsViewsTest, SelectNodeByCodeElseItsParentExpanded)
{
    TTarnTreeView tree;
    Groups.Fill_Tree(&tree, nullptr);
    QStringList seen;
    tree.OnSelected = [&](QObject*, TTreeNode* n, TTreeNode*) { seen << n->Text; };
    TAG::Select_Node(&tree, 12, 15);
    EXPECT_EQ(tree.Selected(), E2->Tree_Node);
    // Collapsed first, so that the expanded state below is the work of Select_Node. Code 999
    // matches nothing, so the parent with code 12 is selected instead.
    A->Tree_Node->Collapse(false);
    TAG::Select_Node(&tree, 12, 999);
    EXPECT_EQ(tree.Selected(), A->Tree_Node);
    EXPECT_TRUE(A->Tree_Node->Expanded());
    // Neither code is found: the selection stays and OnSelected does not fire, so seen ends with
    // two names.
    TAG::Select_Node(&tree, -1, 999);
    EXPECT_EQ(tree.Selected(), A->Tree_Node);
    EXPECT_EQ(seen, QStringList({"Arka Kapı", "Personel"}));
}

// Keeps a tree view and the groups in step through a drop. Both sides refuse what Vetoed names,
// the view by node text and the model by display name; if they disagreed, their children would no
// longer match by position.
class TAccessGroupsMoveTest : public TAccessGroupsViewsTest
{
protected:
    void SetUp() override
    {
        TAccessGroupsViewsTest::SetUp();
        Groups.Fill_Tree(&Tree, nullptr);
        Tree.OnMovingItem = [this](QObject*, TTreeNode*, TTreeNode*, TTreeNode* Src, TTreeNode*, bool& Cancel) {
            Cancel = Vetoed.contains(Src->Text);
        };
    }

    // Plays a drop in three steps: the tree node is copied, the source node of a move is deleted,
    // and Move_Node then brings the groups in line with the new node. When CopyTo gives no node,
    // the source node stays. One Mode serves both sides: 2 appends as the target's last child, 4
    // inserts before the target. The callbacks can cancel a node, log a created one as source@new,
    // and log a renumbered one with m for move or c for copy.
    TAccessGroup* Drop(TAccessGroup* Source, TAccessGroup* Target, int Mode, bool Move)
    {
        TTreeNode* src = Source->Tree_Node;
        TTreeNode* made = Tree.CopyTo(src, Target->Tree_Node, TNodeAttachMode(Mode));
        if (Move && made)
            src->Delete();
        return Groups.Move_Node(
            made, Source, Target, Mode, Move,
            [&](TAccessGroup* S, TAccessGroup*, bool& Cancel) { Cancel = Vetoed.contains(S->Info.Display_Name); },
            [&](TAccessGroup* S, TAccessGroup* N, bool) { Created << S->Info.Display_Name + "@" + N->Info.Display_Name; },
            [&](TAccessGroup* N, bool M) { Renumbered << N->Info.Display_Name + "=" + QString::number(N->Item_No) + (M ? "m" : "c"); });
    }

    static QStringList Names(const TAG::TAccessGroupList& L)
    {
        QStringList n;
        for (TAccessGroup* g : L)
            n << g->Info.Display_Name;
        return n;
    }

    TTarnTreeView Tree;
    QStringList Vetoed, Created, Renumbered;
};

TEST_F(TAccessGroupsMoveTest, NothingIntoItsOwnSubtreeOrOntoItself)
{
    EXPECT_EQ(Groups.Move_Node(nullptr, A, E1, 2, true, {}, {}, {}), nullptr);
    EXPECT_EQ(Groups.Move_Node(nullptr, Folder, A, 0, true, {}, {}, {}), nullptr);
    EXPECT_EQ(Groups.Move_Node(nullptr, A, A, 4, true, {}, {}, {}), nullptr);
    Vetoed << "Personel";
    EXPECT_EQ(Drop(A, B, 2, false), nullptr);
    EXPECT_EQ(Names(B->Children), QStringList({"Arka Kapı"}));
}

TEST_F(TAccessGroupsMoveTest, SiblingsNumberFromOneAndThePersonsFolderKeepsZero)
{
    TAccessGroup* moved = Drop(E2, E1, 4, true);
    ASSERT_TRUE(moved);
    EXPECT_EQ(Names(A->Children), QStringList({"Kişiler", "Arka Kapı", "Ana Giriş"}));
    // The persons folder is reported with 0 and does not count, so the doors behind it start at 1.
    EXPECT_EQ(Renumbered, QStringList({"Kişiler=0m", "Arka Kapı=1m", "Ana Giriş=2m"}));
    EXPECT_EQ(moved->Code_Parent_Group, A->Code);
    EXPECT_EQ(moved->Code_Parent, A->Code);
    EXPECT_EQ(moved->Tree_Node->Data, moved);
}

TEST_F(TAccessGroupsMoveTest, CopyOfAGroupSkipsAVetoedChild)
{
    Vetoed << "Ana Giriş";
    TAccessGroup* copy = Drop(A, Plan, 2, false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(Names(Plan->Children), QStringList({"Merkez", "Personel"}));
    EXPECT_EQ(Names(copy->Children), QStringList({"Kişiler", "Arka Kapı"}));
    // the tree view skipped it too: the children's tree nodes match by position
    ASSERT_EQ(copy->Tree_Node->Count(), 2);
    // Had just one side skipped Ana Giriş, position 1 would hold different entries in the tree and
    // in the model.
    EXPECT_EQ(copy->Children[1]->Tree_Node, copy->Tree_Node->Item(1));
    EXPECT_EQ(copy->Tree_Node->Item(1)->Text, "Arka Kapı");
    EXPECT_EQ(copy->Children[1]->Code_Parent_Group, copy->Code); // an entry lies in the copied group
    EXPECT_EQ(copy->Copied_From, A);
    EXPECT_EQ(Created, QStringList({"Personel@Personel", "Kişiler@Kişiler", "Arka Kapı@Arka Kapı"}));
    EXPECT_EQ(Renumbered, QStringList({"Merkez=1c", "Personel=2c"}));
    EXPECT_EQ(Names(A->Children).size(), 3); // the source stays whole
}

// The person's own rules over the group's, with the relay names of the entry's panel.
class TAccessGroupsRightsTest : public ModelDbTest
{
};

TEST_P(TAccessGroupsRightsTest, PersonRulesMergeOverTheGroups)
{
    QTemporaryDir home;
    if (IsPostgres())
        qputenv("PORTAVO_HOME", home.path().toUtf8());
    auto m = TMainClass::Create(&Test->Info);
    ASSERT_TRUE(m);
    MainClass = m.get();
    // The relay texts need a panel: this code 100 is the one the entries name in Code_Devices.
    m->Devices().Devices.Add()->Code = 100;

    TAccessGroups groups(&m->Database());
    TAccessGroup *g = nullptr, *e1 = nullptr, *e2 = nullptr, *e3 = nullptr;
    groups.Add_Node(nullptr, g, nullptr);
    g->Info.Display_Name = "Personel";
    for (auto [e, code, name] : {std::tuple{&e1, 21, "Giriş"}, std::tuple{&e2, 22, "Çıkış"}, std::tuple{&e3, 23, "Depo"}}) {
        groups.Add_Node(g, *e, nullptr);
        (*e)->Group_Type = TAG::gtDoor;
        (*e)->Code = code;
        (*e)->Info.Display_Name = name;
        (*e)->Code_Devices = 100;
        (*e)->Relay_Count = 4;
        (*e)->Info.Using_Relays = 1;
        Window((*e)->Info, 0, 9 * 60, 18 * 60);
    }
    // own rules for e1 (with an own daily list) and e2 (with none); e3 has no own entry
    TAG::TAccessGroupDoorList own;
    auto* o1 = own.Add();
    o1->Assign(*e1);
    o1->Info.Daily_Access_Number = 3;
    // Bit 0 stands for relay 1, so 2 | 4 sets bits 1 and 2 and shows as Röle-2, Röle-3.
    o1->Info.Using_Relays = 2 | 4;
    Window(o1->Info, 0, 7 * 60, 8 * 60);
    auto* o2 = own.Add();
    o2->Assign(*e2);
    o2->Info.Day_Periods = {};
    o2->Info.Time_Limited = 9;

    TTarnGrid grid;
    Prepare(grid, 10);
    grid.SetRowCount(9);
    // Changes own as well as the grid: an empty window list there is filled from the group, and a
    // door without an own entry gets one.
    groups.Fill_Door_Rights(&grid, TAG::gtDoor, &own, &g->Children);
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.RowObject(1), e1);
    EXPECT_EQ(Row(grid, 1, 3, 4), QStringList({"", "3"}));
    EXPECT_EQ(grid.Cells(9, 1), "07:00~08:00");
    EXPECT_EQ(grid.Cells(10, 1), "Röle-2, Röle-3");
    EXPECT_EQ(Row(grid, 2, 3, 4), QStringList({"9", ""}));
    EXPECT_EQ(grid.Cells(9, 2), "09:00~18:00"); // the empty own list takes the group's
    EXPECT_EQ(o2->Info.Day_Periods.ToString(), "09:00~18:00");
    EXPECT_EQ(grid.Cells(10, 3), "Röle-1");
    // the missing own entry was appended as a copy of the group's
    ASSERT_EQ(own.Count(), 3);
    EXPECT_EQ(own[2]->Code, 23);
    EXPECT_EQ(own[2]->Info.Using_Relays, 1);
    EXPECT_EQ(own[2]->Info.Day_Periods.ToString(), "09:00~18:00");
    // m is destroyed at the end of this body, so the global must stop pointing at it first.
    MainClass = nullptr;
}

PORTAVO_DB_TEST_SUITE(TAccessGroupsRightsTest);
