/*
 * Checks how a door tree held in memory is shown in tree views, grids and lists, how it is ticked
 * by codes, and how its nodes are moved or copied. The first fixture builds a small model without
 * a database. Fill_Tree then ties model and view together through Tree_Node on the door and Data
 * on the view node, and the grid, tick and move tests go through these links, so they fill a tree
 * before anything else. The second fixture adds such a filled tree and a helper that changes the
 * view first and the model after it, collecting what the callbacks report.
 */
#include "controls/TFormResourcesImage.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "core/TStringList.h"
#include "model/TAccessGroups.h"
#include "model/TDoors.h"
#include "tests/model/ViewsTest.h"
#include "tests/support/TTestWindow.h"

#include <gtest/gtest.h>

using TDoor = TDoors::TDoor;

using namespace ViewsTest;

// In memory:
//   P plan
//     R1 region        D1 in (panel 100, reader 1); F1: D2 out (100, 2), D3 (no panel)
//     R2 region        D4 (panel 200, reader 0), capacity 5 with 7 inside
class TDoorsViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        P = Add(nullptr, TDoors::gtPlan, "Plan", 1);
        R1 = Add(P, TDoors::gtDoorGroup, "Bölge 1", 2);
        D1 = Add(R1, TDoors::gtDoor, "Ana Giriş", 3, 1, 100, 1);
        F1 = Add(R1, TDoors::gtFolder, "Kat 1", 4);
        D2 = Add(F1, TDoors::gtDoor, "Arka Çıkış", 5, 2, 100, 2);
        D3 = Add(F1, TDoors::gtDoor, "Depo", 6, 0, 0, 1);
        R2 = Add(P, TDoors::gtDoorGroup, "Bölge 2", 7);
        D4 = Add(R2, TDoors::gtDoor, "Otopark", 8, 0, 200, 0);
        // Region 2 holds more than its capacity on purpose (5 - 7 is below zero), while region 1
        // has room left (40 - 12 = 28). The capacity grid test needs both cases.
        R2->Access_Zone.Capacity_Item.Value = 5;
        R2->Access_Zone.Full_Item.Value = 7;
        R1->Access_Zone.Capacity_Item.Value = 40;
        R1->Access_Zone.Full_Item.Value = 12;
        D1->Device_Name = "Panel A";
        D1->Reader_Name = "Okuyucu 1";
        D1->Linked_Door_Name = "Depo";
        D1->Description = "Lobi";
    }

    // Add_Node hands the new node back through its second argument. Reader defaults to 1, so D3
    // has a reader but no panel, while D4 has a panel but reader 0: each door lacks a different
    // half of the binding.
    TDoor* Add(TDoor* Parent, uint8_t Type, const QString& Name, int64_t Code, int Direction = 0, int64_t Device = 0,
               int Reader = 1)
    {
        TDoor* n = nullptr;
        Doors.Add_Node(Parent, n, nullptr);
        n->Group_Type = Type;
        n->Display_Name = Name;
        n->Code = Code;
        n->Direction = uint8_t(Direction);
        n->Code_Devices = Device;
        n->Reader_Num = Reader;
        return n;
    }

    TDoors Doors{nullptr};
    TDoor *P, *R1, *D1, *F1, *D2, *D3, *R2, *D4;
};

TEST_F(TDoorsViewsTest, PicturesByKindDirectionAndBinding)
{
    struct Case
    {
        uint8_t Type;
        int Direction;
        int Image;
    };
    // Direction counts only for type 3: 1 gives picture 7, 2 gives 8, and any other value, such as
    // 0 or 9, gives 6. Type 1 keeps picture 3 even with direction 2.
    for (const Case& c : std::vector<Case>{{0, 0, 0}, {1, 2, 3}, {2, 1, 1}, {3, 1, 7}, {3, 2, 8}, {3, 0, 6}, {3, 9, 6}, {4, 1, 0}})
        EXPECT_EQ(TDoors::Image_Index(c.Type, c.Direction), c.Image) << int(c.Type) << "/" << c.Direction;

    TTarnTreeView tree;
    TTreeNode* t = tree.AddObject(nullptr, "x", nullptr);
    // A state picture is set beforehand so that the loop can see Set_Node_Image put it back to -1.
    t->StateIndex = 3;
    // a door with no panel or no reader is marked only with the flag
    struct Bound
    {
        TDoor* Door;
        bool Flag;
        int Image;
    };
    // D3 appears twice: with the flag it gets the mark 87, without it the plain door picture 6. R1
    // has no panel either, yet keeps picture 1 with the flag set, so the mark is for doors and not
    // for regions.
    for (const Bound& b : std::vector<Bound>{{D1, true, 7}, {D2, true, 8}, {D3, true, 87}, {D4, true, 87}, {D3, false, 6},
                                             {R1, true, 1}}) {
        TDoors::Set_Node_Image(t, b.Door->Group_Type, b.Door, b.Flag, b.Door->Direction);
        EXPECT_EQ(t->ImageIndex, b.Image) << b.Door->Display_Name.toStdString();
        // The selected and expanded pictures must equal the normal one, or a node would change its
        // picture when it is clicked or opened.
        EXPECT_EQ(t->SelectedIndex, b.Image);
        EXPECT_EQ(t->ExpandedImageIndex, b.Image);
        EXPECT_EQ(t->StateIndex, -1);
    }
}

TEST_F(TDoorsViewsTest, FillTreeBindsNodesBothWaysAndAddsUnderTheLastNode)
{
    TTarnTreeView tree;
    // A null list means the whole model from its top level. The two -1 values keep the usual
    // pictures, and the last argument asks for the mark on doors without a full binding.
    Doors.Fill_Tree(&tree, nullptr, -1, -1, true);
    EXPECT_EQ(Shape(tree), QStringList({"Plan", "  Bölge 1", "    Ana Giriş", "    Kat 1", "      Arka Çıkış",
                                        "      Depo", "  Bölge 2", "    Otopark"}));
    // Going from the view node to its door through Data and back through Tree_Node must end at the
    // same node.
    tree.Items().ForEach([](TTreeNode* t) { EXPECT_EQ(static_cast<TDoor*>(t->Data)->Tree_Node, t); });
    EXPECT_EQ(D3->Tree_Node->ImageIndex, 87);
    EXPECT_EQ(D1->Tree_Node->ImageIndex, 7);
    EXPECT_EQ(F1->Tree_Node->ImageIndex, 3);

    // the pictures of regions and doors replaced
    TTarnTreeView other;
    // The first number replaces the picture of doors and the second that of regions. No region
    // lies below R1, so just 24 shows up here, and the folder keeps its 3.
    Doors.Fill_Tree(&other, &R1->Children, 24, 13, false);
    EXPECT_EQ(Shape(other), QStringList({"Ana Giriş", "Kat 1", "  Arka Çıkış", "  Depo"}));
    // A door has a single Tree_Node, so the latest fill wins: D1 now points into the second tree,
    // and its node in the first tree can no longer be reached from the door.
    EXPECT_EQ(D1->Tree_Node->ImageIndex, 24);
    EXPECT_EQ(D3->Tree_Node->ImageIndex, 24);
    EXPECT_EQ(F1->Tree_Node->ImageIndex, 3);

    // a tree holding nodes: the new ones go under its last node ("Depo"), nothing cleared
    Doors.Fill_Tree(&other, &R2->Children, -1, -1, false);
    // "Otopark" is a direct child of its region in the model, but stands two levels deep here
    // because it was hung below "Depo", itself a child of "Kat 1".
    EXPECT_EQ(Shape(other), QStringList({"Ana Giriş", "Kat 1", "  Arka Çıkış", "  Depo", "    Otopark"}));
}

TEST_F(TDoorsViewsTest, FillGridListsDoorsBelowAndSelectsAListedDoor)
{
    TTarnTreeView tree;
    // Fill_Grid is given view nodes, so the tree has to be filled before any grid.
    Doors.Fill_Tree(&tree, nullptr, -1, -1, false);
    TTarnGrid grid;
    Prepare(grid, 6);
    // Deleted is set after the tree was filled, so "Depo" still has a view node. The grid must
    // leave it out by the flag, which makes three rows: the heading and two doors.
    D3->Deleted = 1;
    Doors.Fill_Grid(R1->Tree_Node, &grid, TDoors::gtDoor);
    ASSERT_EQ(grid.RowCount(), 3);
    // The columns are name, direction, reader name, panel with reader number, linked door and
    // description. Direction 1 is written as "Giriş" and 2 as "Çıkış".
    EXPECT_EQ(Row(grid, 1, 1, 6),
              QStringList({"Ana Giriş", "Giriş", "Okuyucu 1", "(Panel A |  1.Okuyucu)", "Depo", "Lobi"}));
    EXPECT_EQ(Row(grid, 2, 1, 6).mid(0, 2), QStringList({"Arka Çıkış", "Çıkış"}));
    // The object behind a grid row is the view node, not the door itself. The door is reached
    // through its Data.
    EXPECT_EQ(grid.RowObject(1), D1->Tree_Node);
    EXPECT_EQ(grid.RowObject(2), D2->Tree_Node);

    // a listed door: only its row becomes current
    grid.SetCells(1, 1, "dokunulmadı");
    Doors.Fill_Grid(D2->Tree_Node, &grid, TDoors::gtDoor);
    EXPECT_EQ(grid.Row(), 2);
    // A refill would have written "Ana Giriş" back into this cell, so the surviving text proves
    // that the rows were left alone.
    EXPECT_EQ(grid.Cells(1, 1), "dokunulmadı");

    // a door not listed: its parent's doors, then its row
    Doors.Fill_Grid(D4->Tree_Node, &grid, TDoors::gtDoor);
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cells(1, 1), "Otopark");
    // D4 has direction 0, which is shown as both ways.
    EXPECT_EQ(grid.Cells(2, 1), "Giriş-Çıkış");
    EXPECT_EQ(grid.Row(), 1);

    // a deleted folder hides what lies below it
    F1->Deleted = 1;
    Doors.Fill_Grid(P->Tree_Node, &grid, TDoors::gtDoor);
    // Three rows are the heading, "Ana Giriş" and "Otopark". "Arka Çıkış" is missing although its
    // own Deleted flag is not set, because the walk does not go below a deleted folder.
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cells(1, 1), "Ana Giriş");
    EXPECT_EQ(grid.Cells(1, 2), "Otopark");
}

TEST_F(TDoorsViewsTest, FillControlCapacityGridNamesAndCopies)
{
    TTarnGrid grid;
    Prepare(grid, 4);
    // The grid starts longer than needed, with old text in its last row, to show that the fill
    // cuts it down to the heading and two regions.
    grid.SetRowCount(6);
    grid.SetCells(1, 5, "eski");
    Doors.Fill_Control(&grid, TDoors::gtDoorGroup, nullptr);
    ASSERT_EQ(grid.RowCount(), 3);
    // The last column is the room left: 40 - 12 = 28. For region 2 the difference would be -2 and
    // is held at 0.
    EXPECT_EQ(Row(grid, 1, 1, 4), QStringList({"Bölge 1", "40", "12", "28"}));
    EXPECT_EQ(Row(grid, 2, 1, 4), QStringList({"Bölge 2", "5", "7", "0"})); // more inside than allowed
    // No tree was filled in this test, and the row object is the model node itself, unlike the
    // rows made by Fill_Grid.
    EXPECT_EQ(grid.RowObject(2), R2);

    TStringList names;
    names.Add("önceki");
    Doors.Fill_Control(&names, TDoors::gtDoor, &R1->Children);
    // The names are appended, so the text already there stays at index 0 and D2 is found at index
    // 2. The two doors inside the folder are listed along with the direct child.
    EXPECT_EQ(names.Texts(), QStringList({"önceki", "Ana Giriş", "Arka Çıkış", "Depo"}));
    EXPECT_EQ(names.Objects(2), D2);

    TDoors::TDoorList copies;
    Doors.Fill_Control(&copies, TDoors::gtDoor, nullptr);
    ASSERT_EQ(copies.Count(), 4);
    // This overload fills the list with new nodes in tree order, and Copied_From leads back to the
    // original.
    EXPECT_EQ(copies[3]->Copied_From, D4);
}

TEST_F(TDoorsViewsTest, CheckMarksByCodesInTreeOrder)
{
    TTarnTreeView tree;
    Doors.Fill_Tree(&tree, nullptr, -1, -1, false);
    const TTreeNodes& nodes = tree.Items();
    // This door is ticked by hand and is not in the list of codes below, so setting the codes must
    // also clear old ticks.
    D4->Checked = 1;
    // unknown codes, words and blanks tick nothing; the rest in tree order
    TDoors::Set_Checked_Codes(nodes, "5, x,999,,3,-3");
    QString text;
    TDoors::Get_Checked_Codes(nodes, text);
    // The codes were given as 5 then 3, but D1 (code 3) comes before D2 (code 5) in the tree.
    EXPECT_EQ(text, "3,5");
    EXPECT_EQ(D4->Checked, 0);
    TDoors::Set_Checked_Codes(nodes, "abc");
    TDoors::Get_Checked_Codes(nodes, text);
    EXPECT_EQ(text, "");

    // the access groups of the ticked doors, each once, in the order first met
    TAccessGroups groups(nullptr);
    // Puts a door entry below an access group. The link to the door is the code in Code_Doors, not
    // a pointer.
    auto entry = [&](TAccessGroups::TAccessGroup* Group, int64_t Door) {
        TAccessGroups::TAccessGroup* e = nullptr;
        groups.Add_Node(Group, e, nullptr);
        e->Group_Type = TAccessGroups::gtDoor;
        e->Code_Doors = Door;
        e->Code_Parent_Group = Group->Code;
    };
    TAccessGroups::TAccessGroup *a = nullptr, *b = nullptr;
    groups.Add_Node(nullptr, b, nullptr);
    b->Code = 57;
    groups.Add_Node(nullptr, a, nullptr);
    a->Code = 12;
    entry(b, D2->Code);
    entry(a, D1->Code);
    entry(a, D2->Code);
    TDoors::Set_Checked_Codes(nodes, "5,3");
    TDoors::Get_Checked_Door_Codes(nodes, text, &groups);
    // The ticked doors are walked in tree order. D1 belongs to group 12 alone, so 12 comes first;
    // D2 belongs to 57 and 12 and adds just 57. The order in which the groups were created (57,
    // then 12) plays no part.
    EXPECT_EQ(text, "12,57");
    TDoors::Set_Checked_Codes(nodes, "");
    TDoors::Get_Checked_Door_Codes(nodes, text, &groups);
    EXPECT_EQ(text, "");
}

TEST_F(TDoorsViewsTest, TickingARegionTicksItsSubtreeWithPictures)
{
    TFormResourcesImage pictures;
    TTestWindow window(QSize(260, 220));
    // The tree gets the window as its Qt parent, which deletes it, so the test must not do so.
    auto* tree = new TTarnTreeView(&window);
    tree->resize(window.size());
    tree->SetImages(&pictures.ImageList_20x24);
    Doors.Fill_Tree(tree, nullptr, -1, -1, true);
    tree->Items().ForEach([](TTreeNode* t) { t->Expand(false); });
    const TTreeNodes& nodes = tree->Items();

    TDoors::Set_Node_Checked(nodes, R1->Tree_Node, true);
    // Ticked nodes have pictures of their own: 14 in place of 1 for a region, 15 in place of 3 for
    // a folder, and 17 for a door whatever its direction. The mark 87 that the fill gave D3 is
    // replaced as well.
    for (auto [door, image] : std::vector<std::pair<TDoor*, int>>{{R1, 14}, {D1, 17}, {F1, 15}, {D2, 17}, {D3, 17}}) {
        EXPECT_EQ(door->Checked, 1) << door->Display_Name.toStdString();
        EXPECT_EQ(door->Tree_Node->ImageIndex, image) << door->Display_Name.toStdString();
    }
    EXPECT_EQ(R2->Checked, 0);
    EXPECT_EQ(D4->Checked, 0);
    // Ticks spread downwards only, so the plan above the region stays clear.
    EXPECT_EQ(P->Checked, 0);

    TDoors::Set_Node_Checked(nodes, F1->Tree_Node, false);
    EXPECT_EQ(F1->Tree_Node->ImageIndex, 3);
    // An unticked door gets 16, not the direction picture 8 it had after the fill.
    EXPECT_EQ(D2->Tree_Node->ImageIndex, 16);
    EXPECT_EQ(D1->Checked, 1);
    // a door alone
    TDoors::Set_Node_Checked(nodes, D4->Tree_Node, true);
    EXPECT_EQ(D4->Tree_Node->ImageIndex, 17);
    EXPECT_EQ(R2->Checked, 0);

    // the pictures again from the marks
    TDoors::Set_Tree_Images(nodes);
    // R1 keeps its tick although the folder below it was cleared: unticking does not travel up to
    // the parent.
    const std::vector<std::pair<TDoor*, int>> images = {{P, 0},  {R1, 14}, {D1, 17}, {F1, 3},
                                                        {D2, 16}, {D3, 16}, {R2, 1}, {D4, 17}};
    for (auto [door, image] : images)
        EXPECT_EQ(door->Tree_Node->ImageIndex, image) << door->Display_Name.toStdString();
    ASSERT_TRUE(window.ShowActive());
    EXPECT_FALSE(TTestWindow::SavePng(&window, "TDoors_ChoiceTree").isEmpty());
}

// The tree view copies first, as the windows do; the model follows.
class TDoorsMoveTest : public TDoorsViewsTest
{
protected:
    // The base fixture must run first. Filling the tree then gives the doors the Tree_Node that
    // Drop reads.
    void SetUp() override
    {
        TDoorsViewsTest::SetUp();
        Doors.Fill_Tree(&Tree, nullptr, -1, -1, false);
    }

    // Mode goes to both the view and the model, so the two copies land in the same place. The
    // result is the new model node, or null when the move is refused.
    TDoor* Drop(TDoor* Source, TDoor* Target, int Mode, bool Move, QString* Error = nullptr)
    {
        TTreeNode* src = Source->Tree_Node;
        TTreeNode* made = Tree.CopyTo(src, Target->Tree_Node, TNodeAttachMode(Mode));
        // On a move the old view node goes before the model is told, so Move_Node has to work with
        // the new node passed to it.
        if (Move && made)
            src->Delete();
        // The callbacks leave a trace to compare: "A>B" for a moved node, "A+B" for a copied one,
        // and "name=number" for a new position.
        return Doors.Move_Node(
            made, Source, Target, Mode, Move, [&](TDoor* S, TDoor* N, bool M) { Created << S->Display_Name + (M ? ">" : "+") + N->Display_Name; },
            [&](TDoor* N, bool) { Renumbered << N->Display_Name + "=" + QString::number(N->Item_No); }, Error);
    }

    static QStringList Names(const TDoors::TDoorList& L)
    {
        QStringList n;
        for (TDoor* d : L)
            n << d->Display_Name;
        return n;
    }

    // Being a member of the derived class, the view is destroyed before the Doors of the base
    // class.
    TTarnTreeView Tree;
    QStringList Created, Renumbered;
};

TEST_F(TDoorsMoveTest, NothingForItselfItsSubtreeOrAMissingNode)
{
    EXPECT_EQ(Drop(R1, R1, 2, true), nullptr);
    EXPECT_EQ(Doors.Move_Node(nullptr, R1, D2, 2, true, {}, {}), nullptr); // into its own subtree
    EXPECT_EQ(Doors.Move_Node(nullptr, nullptr, D2, 2, true, {}, {}), nullptr);
    EXPECT_EQ(Doors.Move_Node(nullptr, D2, nullptr, 2, true, {}, {}), nullptr);
    EXPECT_EQ(Names(R1->Children), QStringList({"Ana Giriş", "Kat 1"}));
    // A refused move must not report any node, because a caller may write to its tables from that
    // callback.
    EXPECT_TRUE(Created.isEmpty());
}

TEST_F(TDoorsMoveTest, DeviceSnapshotFollowsMovesAndReaderChanges)
{
    // Lists the regions that hold doors of one panel, with those doors marked by a dot.
    // Copy_Device_Regions hands over a list that the caller owns.
    const auto snapshot = [&](int64_t Device) {
        QStringList n;
        const std::unique_ptr<TDoors::TDoorList> regions = Doors.Copy_Device_Regions(Device);
        for (const TDoor* r : *regions) {
            n << r->Display_Name;
            for (const TDoor* d : r->Children)
                n << "." + d->Display_Name;
        }
        return n;
    };
    // "Arka Çıkış" stands directly below its region although it lies in a folder, and "Depo" is
    // absent because it has no panel.
    EXPECT_EQ(snapshot(100), QStringList({"Bölge 1", ".Ana Giriş", ".Arka Çıkış"}));
    EXPECT_EQ(snapshot(200), QStringList({"Bölge 2", ".Otopark"}));

    // the folder with panel 100's reader 2 moved into region 2 (its old nodes freed)
    ASSERT_TRUE(Drop(F1, R2, 2, true));
    EXPECT_EQ(snapshot(100), QStringList({"Bölge 1", ".Ana Giriş", "Bölge 2", ".Arka Çıkış"}));

    // a door bound to another panel, as the doors page does before the save
    D1->Code_Devices = 200;
    // A changed Code_Devices has to be announced with this call before the door appears under its
    // new panel. D1 stays in region 1, so panel 200 now covers both regions.
    Doors.Device_Doors_Changed();
    EXPECT_EQ(snapshot(100), QStringList({"Bölge 2", ".Arka Çıkış"}));
    EXPECT_EQ(snapshot(200), QStringList({"Bölge 1", ".Ana Giriş", "Bölge 2", ".Otopark"}));
    // ... and away from it without a word: not offered as panel 200's any more
    D1->Code_Devices = 300;
    // No call announces this change, yet the door is gone at once: the panel code it has now
    // decides, even where the earlier grouping still counted it.
    EXPECT_EQ(snapshot(200), QStringList({"Bölge 2", ".Otopark"}));
}

TEST_F(TDoorsMoveTest, MoveBeforeASiblingRenumbersFromZero)
{
    // An odd number to start with shows that the whole level is counted again: D1 goes from 7 to
    // 1.
    D1->Item_No = 7;
    TDoor* moved = Drop(F1, D1, 4, true);
    ASSERT_TRUE(moved);
    EXPECT_EQ(Names(R1->Children), QStringList({"Kat 1", "Ana Giriş"}));
    EXPECT_EQ(Renumbered, QStringList({"Kat 1=0", "Ana Giriş=1"}));
    // The callback runs once for each node of the subtree, parents before children.
    EXPECT_EQ(Created, QStringList({"Kat 1>Kat 1", "Arka Çıkış>Arka Çıkış", "Depo>Depo"}));
    // the copies sit in the view's copy, children by position
    EXPECT_EQ(moved->Tree_Node->Data, moved);
    ASSERT_EQ(moved->Children.Count(), 2);
    EXPECT_EQ(moved->Children[1]->Tree_Node, moved->Tree_Node->Item(1));
    EXPECT_EQ(moved->Children[1]->Tree_Node->Data, moved->Children[1]);
    EXPECT_EQ(moved->Children[1]->Parent, moved);
    EXPECT_EQ(moved->Copied_From, nullptr); // the source is gone
    // The copy takes over the code of its source, so a moved folder is still the same record.
    EXPECT_EQ(moved->Code, 4);
    EXPECT_EQ(Shape(Tree).mid(1, 5), QStringList({"  Bölge 1", "    Kat 1", "      Arka Çıkış", "      Depo", "    Ana Giriş"}));
}

TEST_F(TDoorsMoveTest, CopyIntoAnotherRegionTakesItsCodes)
{
    TDoor* copy = Drop(F1, R2, 2, false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(Names(R1->Children), QStringList({"Ana Giriş", "Kat 1"})); // the source stays
    EXPECT_EQ(Names(R2->Children), QStringList({"Otopark", "Kat 1"}));
    EXPECT_EQ(copy->Copied_From, F1);
    // The top node of the copy takes the code of its new parent at once, whereas the nodes below
    // it still name the old folder's code as their parent.
    EXPECT_EQ(copy->Code_Parent, R2->Code);
    EXPECT_EQ(copy->Parent, R2);
    EXPECT_EQ(copy->Code_Parent_Group, R2->Code);
    EXPECT_EQ(copy->Children[0]->Code_Parent, F1->Code); // the copy keeps the codes until it is saved
    // The region code, unlike the parent code, is already the new one at every level shown here.
    EXPECT_EQ(copy->Children[0]->Code_Parent_Group, R2->Code);
    EXPECT_EQ(Renumbered, QStringList({"Otopark=0", "Kat 1=1"}));
    EXPECT_EQ(Created.first(), "Kat 1+Kat 1");

    // to the top level, first
    TDoor* top = Drop(D4, P, 1, true);
    ASSERT_TRUE(top);
    EXPECT_EQ(Names(Doors.Doors), QStringList({"Otopark", "Plan"}));
    // At the top level there is no parent and no region, so both codes become 0.
    EXPECT_EQ(top->Code_Parent, 0);
    EXPECT_EQ(top->Code_Parent_Group, 0);
    EXPECT_EQ(top->Parent, nullptr);
}

TEST_F(TDoorsMoveTest, AnErrorEndsQuietlyAndIsReported)
{
    QString error;
    // The view node is null, so the model is changed alone. The callback fails at "Depo", the last
    // node of the subtree.
    TDoor* made = Doors.Move_Node(
        nullptr, F1, R2, 3, true,
        [](TDoor* S, TDoor*, bool) {
            if (S->Display_Name == "Depo")
                throw EDatabaseError("kayıt yazılamadı");
        },
        {}, &error);
    // The new node is returned despite the failure, so a caller has to look at the error text and
    // not just at the result.
    ASSERT_TRUE(made);
    EXPECT_EQ(error, "kayıt yazılamadı");
    EXPECT_EQ(Names(R2->Children), QStringList({"Kat 1", "Otopark"}));
    // "Depo" is in the copy although its callback threw, because a node is attached before it is
    // reported.
    EXPECT_EQ(Names(made->Children), QStringList({"Arka Çıkış", "Depo"}));
    EXPECT_EQ(Names(R1->Children), QStringList({"Ana Giriş", "Kat 1"})); // the source was not freed
    EXPECT_EQ(Doors.Move_Node(nullptr, D4, D1, 0, false, {}, {}, &error)->Display_Name, "Otopark");
    // A call that succeeds empties the error text, so a message from an earlier call cannot be
    // mistaken for a new one.
    EXPECT_EQ(error, "");
}
