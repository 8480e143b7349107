/*
 * Checks the access-group tree against a database, then the door-right streams, conversions and
 * relay display without one. The fixture stores the same small tree before each database test; the
 * tests change it through the manager or by direct SQL and compare the reloaded tree or the raw
 * rows. Node pointers last only until the tree is loaded again, so codes needed later are copied
 * first. The plain tests build their objects in memory and check exact bytes, older formats and
 * bit masks.
 */
#include "core/tarnBytes.h"
#include "core/tarnDB.h"
#include "controls/TListItems.h"
#include "model/TAccessGroups.h"
#include "model/TDevice.h"
#include "tests/model/ModelDbTest.h"

using TNode = TAccessGroups::TAccessGroup;

// An access-group tree:
//   Plan
//     Group G1             entries E1 (door 11, panel 100, reader 2), folder GF: E2 (door 12, panel 100, reader 1)
//     Group G2             entry E3 (door 11, panel 200)
//     Folder F0            outside every group
class TAccessGroupsTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        Groups = std::make_unique<TAccessGroups>(&DB());
        Plan = Add(nullptr, TAccessGroups::gtPlan, "Plan");
        G1 = Add(Plan, TAccessGroups::gtAccessGroup, "G1");
        // Panel codes follow the order of saving: E1, E2 and E3 get 1, 2 and 3, and the folder and
        // group saved in between use up no number. Reordering these calls changes the codes the
        // tests expect.
        E1 = Add(G1, TAccessGroups::gtDoor, "E1", 11, 100, 2);
        GF = Add(G1, TAccessGroups::gtFolder, "GF");
        E2 = Add(GF, TAccessGroups::gtDoor, "E2", 12, 100, 1);
        G2 = Add(Plan, TAccessGroups::gtAccessGroup, "G2");
        E3 = Add(G2, TAccessGroups::gtDoor, "E3", 11, 200, 1);
        F0 = Add(Plan, TAccessGroups::gtFolder, "F0");
    }

    void TearDown() override
    {
        // The manager was given a pointer to the fixture's database, so it goes before the base
        // class tears that down.
        Groups.reset();
        DbFixture::TearDown();
    }

    // Adds a node below Parent, or at the root for null, and stores it at once, so its Code is set
    // on return. Plans, groups and folders leave the door, panel and reader at 0.
    TNode* Add(TNode* Parent, uint8_t Type, const QString& Name, int64_t Door = 0, int64_t Device = 0, int Reader = 0)
    {
        TNode* n = nullptr;
        Groups->Add_Node(Parent, n, nullptr);
        n->Group_Type = Type;
        n->Info.Display_Name = Name;
        n->Code_Doors = Door;
        n->Code_Devices = Device;
        n->Reader_Num = Reader;
        EXPECT_TRUE(Groups->Save_Group(n)) << Name.toStdString();
        return n;
    }

    // Flattens a tree depth first, each parent before its children, with one dot per level: E2
    // inside GF inside G1 inside Plan becomes "...E2". One comparison thus covers both order and
    // nesting.
    static QStringList Names(const TAccessGroups::TAccessGroupList& L, int Level = 0)
    {
        QStringList s;
        for (const TNode* n : L) {
            s << QString(Level, '.') + n->Info.Display_Name;
            s << Names(n->Children, Level + 1);
        }
        return s;
    }

    std::unique_ptr<TAccessGroups> Groups;
    // Borrowed pointers: the nodes belong to Groups and dangle after Load_Tree.
    TNode *Plan = nullptr, *G1 = nullptr, *E1 = nullptr, *GF = nullptr, *E2 = nullptr, *G2 = nullptr, *E3 = nullptr,
          *F0 = nullptr;
};

TEST_P(TAccessGroupsTest, EntriesTakePanelCodesAndLoadBack)
{
    EXPECT_EQ(E1->Access_Group_Code, 1);
    EXPECT_EQ(E2->Access_Group_Code, 2);
    EXPECT_EQ(E3->Access_Group_Code, 3);
    EXPECT_EQ(G1->Access_Group_Code, 0);
    EXPECT_EQ(E2->Code_Parent_Group, G1->Code);
    EXPECT_EQ(GF->Code_Parent_Group, G1->Code);
    EXPECT_EQ(F0->Code_Parent_Group, 0);

    // an entry below a folder outside every group is refused and keeps no code
    TNode* stray = nullptr;
    Groups->Add_Node(F0, stray, nullptr);
    stray->Group_Type = TAccessGroups::gtDoor;
    EXPECT_FALSE(Groups->Save_Group(stray));
    EXPECT_EQ(stray->Code, 0);
    EXPECT_EQ(stray->Access_Group_Code, 0);
    // The eight rows are the fixture's own nodes, so the refused entry left nothing behind in the
    // table.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Access_Groups"), 8);
    // A refused save leaves the node in the tree in memory, where Add_Node put it, so it has to be
    // taken out separately.
    EXPECT_TRUE(Groups->Remove_Node(stray));

    E1->Info.Door_Using_Type = 4;
    E1->Info.LifeTime_Begin = 1000;
    E1->Info.Using_Relays = 5;
    E1->Info.Access_Days.Sunday = false;
    E1->Info.Day_Periods.Periods[0].Begin = 60;
    E1->Info.Day_Periods.Periods[0].End = 120;
    // The second period of the last day is set, so a load that mixes up day and period indexes
    // shows. Times are minutes from midnight: 600 to 660 is 10:00 to 11:00.
    E1->Info.Week_Periods.Days[6][1].Begin = 600;
    E1->Info.Week_Periods.Days[6][1].End = 660;
    ASSERT_TRUE(Groups->Save_Group(E1));

    // the load frees the nodes made above
    const int64_t g1Code = G1->Code, e1Code = E1->Code;
    Groups->Load_Tree("", nullptr, 0);
    EXPECT_EQ(Names(Groups->Groups),
              (QStringList{"Plan", ".G1", "..E1", "..GF", "...E2", ".G2", "..E3", ".F0"}));
    TNode* g1 = Groups->Find_Group(g1Code);
    ASSERT_TRUE(g1);
    TNode* e1 = g1->Children[0];
    EXPECT_EQ(e1->Parent, g1);
    EXPECT_EQ(e1->Info.Door_Using_Type, 4);
    EXPECT_EQ(e1->Info.LifeTime_Begin, 1000);
    // Only the beginning was set; the untouched end must come back as the "no limit" marker and
    // not as 0.
    EXPECT_EQ(e1->Info.LifeTime_End, TAccessGroups::TAccessGroupInfo::No_LifeTime);
    EXPECT_EQ(e1->Info.Using_Relays, 5);
    EXPECT_FALSE(e1->Info.Access_Days.Sunday);
    EXPECT_TRUE(e1->Info.Access_Days.Monday);
    EXPECT_EQ(e1->Info.Day_Periods.Periods[0].End, 120);
    EXPECT_EQ(e1->Info.Week_Periods.Days[6][1].End, 660);
    EXPECT_EQ(e1->Info.Week_Periods.Days[0][0].End, 1439); // a new node's whole day
    EXPECT_EQ(e1->Info.Week_Periods.Zone_No, 1);
    // E1 was loaded, as the name list shows, yet Find_Group gives null for the code of a door
    // entry.
    EXPECT_EQ(Groups->Find_Group(e1Code), nullptr);

    // another order, and an order that is not a column list
    Groups->Load_Tree("Code DESC", nullptr, 0);
    // Plan is the single root, so it stays first under a descending order too.
    EXPECT_EQ(Names(Groups->Groups).first(), "Plan");
    EXPECT_THROW(Groups->Load_Tree("Code; DROP TABLE Persons", nullptr, 0), EDatabaseError);
}

TEST_P(TAccessGroupsTest, PanelCodesPastTheLastTakeTheLowestFree)
{
    // Written behind the manager's back: E2 in memory still holds 2, so handing out 2 next shows
    // that the stored codes decide. The stored codes are now 1, 3 and 2147483646, which makes 2
    // the lowest free one and 4 the next.
    Exec(QString("UPDATE Access_Groups SET Access_Group_Code = 2147483646 WHERE Code = %1").arg(E2->Code));
    EXPECT_EQ(Add(G2, TAccessGroups::gtDoor, "E4", 13, 100, 3)->Access_Group_Code, 2);
    EXPECT_EQ(Add(G2, TAccessGroups::gtDoor, "E5", 14, 100, 4)->Access_Group_Code, 4);
    // the largest value a column can hold must not wrap around
    Exec(QString("UPDATE Access_Groups SET Access_Group_Code = 2147483647 WHERE Code = %1").arg(E2->Code));
    // 1 to 4 are taken by now. Adding one to the stored maximum would overflow a signed 32-bit
    // value, so the search from below must give 5.
    EXPECT_EQ(Add(G2, TAccessGroups::gtDoor, "E6", 15, 100, 5)->Access_Group_Code, 5);
}

TEST_P(TAccessGroupsTest, DeletingAGroupClearsOnlyItsMembers)
{
    Exec(QString("INSERT INTO Persons (Code, Code_Access_Groups, Deleted) VALUES (1, %1, 0)").arg(G1->Code));
    Exec(QString("INSERT INTO Persons (Code, Code_Access_Groups, Deleted) VALUES (2, %1, 0)").arg(G2->Code));
    Exec("INSERT INTO Persons (Code, Code_Access_Groups, Deleted) VALUES (3, 0, 0)");
    // Deleting G1 takes its whole subtree, E1, GF and E2, and resets the group of person 1 to 0,
    // while person 2 keeps G2.
    ASSERT_TRUE(Groups->Delete_Groups(G1));
    EXPECT_EQ(Scalar("SELECT Code_Access_Groups FROM Persons WHERE Code = 1"), 0);
    EXPECT_EQ(Scalar("SELECT Code_Access_Groups FROM Persons WHERE Code = 2"), G2->Code);
    Groups->Load_Tree("", nullptr, 0);
    EXPECT_EQ(Names(Groups->Groups), (QStringList{"Plan", ".G2", "..E3", ".F0"}));

    // A node that was not saved has no row to delete; it is refused with false, as null is.
    TNode fresh;
    EXPECT_FALSE(Groups->Delete_Groups(&fresh));
    EXPECT_FALSE(Groups->Delete_Groups(nullptr));
}

TEST_P(TAccessGroupsTest, DeviceGroupsHoldOnlyThePanelsEntries)
{
    TAccessGroups::TAccessGroupList list;
    // Panel 100 is reached through E1 and E2, both under G1. E3 opens the same door 11 as E1 but
    // through panel 200, so G2 stays out.
    Groups->Load_Device_Groups(&list, 100);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0]->Code, G1->Code);
    EXPECT_EQ(list[0]->Parent, nullptr);
    // direct children whatever folders lie between, in reader order
    EXPECT_EQ(Names(list[0]->Children), (QStringList{"E2", "E1"}));
    EXPECT_EQ(list[0]->Children[0]->Parent, list[0]);
    EXPECT_EQ(list[0]->Children[1]->Info.Week_Periods.Zone_No, 1);

    // The same list is passed again: each load replaces its contents, and a panel without entries
    // leaves it empty.
    Groups->Load_Device_Groups(&list, 200);
    EXPECT_EQ(Names(list), (QStringList{"G2", ".E3"}));
    Groups->Load_Device_Groups(&list, 999);
    EXPECT_EQ(list.Count(), 0);
    // Nothing is asserted here; the call just has to return when given no list.
    Groups->Load_Device_Groups(nullptr, 100);
}

TEST_P(TAccessGroupsTest, LookupsOverTheTree)
{
    // The climb from E2 passes the folder GF to reach G1, a group is its own answer, and F0 meets
    // no group on the way up.
    EXPECT_EQ(TAccessGroups::Group_Of(E2), G1);
    EXPECT_EQ(TAccessGroups::Group_Of(G2), G2);
    EXPECT_EQ(TAccessGroups::Group_Of(F0), nullptr);
    EXPECT_EQ(Groups->Groups_Of_Door(11).Codes, (std::vector<int64_t>{G1->Code, G2->Code}));
    EXPECT_EQ(Groups->Groups_Of_Door(12).Codes, (std::vector<int64_t>{G1->Code}));
    EXPECT_EQ(Groups->Groups_Of_Door(99).Count(), 0);

    TAccessGroups::TAccessGroupList nodes;
    // Collects copies into a flat list, limited to the given types and to the subtree of the given
    // code. Copied_From leads from a copy back to the node in the tree.
    TAccessGroups::Get_Node_List(&Groups->Groups, &nodes, {TAccessGroups::gtDoor}, G1->Code);
    EXPECT_EQ(Names(nodes), (QStringList{"E1", "E2"}));
    EXPECT_EQ(nodes[1]->Copied_From, E2);
    // An empty type set and code 0 select every node. The count is 8 and not 10, so the two
    // earlier copies were dropped first.
    TAccessGroups::Get_Node_List(&Groups->Groups, &nodes, {}, 0);
    EXPECT_EQ(nodes.Count(), 8);

    G2->Item_No = 5;
    Groups->Save_Item_No(G2);
    EXPECT_EQ(Scalar(QString("SELECT Item_No FROM Access_Groups WHERE Code = %1").arg(G2->Code)), 5);
}

PORTAVO_DB_TEST_SUITE(TAccessGroupsTest);

// ---------------------------------------------------------------- person door rights

TEST(TAccessGroupDoorsTest, DoorRightsStreamRoundTrip)
{
    TAccessGroups::TAccessGroupDoorList list;
    auto* e = list.Add();
    e->Code = 0x0102030405060708;
    e->Info.Door_Using_Type = 2;
    e->Info.Daily_Access_Number = 3;
    e->Info.LifeTime_End = 123456;
    e->Info.Access_Days.Holidays = false;
    e->Info.Day_Periods.Periods[4].Begin = 100;
    e->Info.Day_Periods.Periods[4].End = 200;
    e->Info.Week_Periods.Days[2][0].Begin = 300;
    e->Info.Week_Periods.Days[2][0].End = 400;
    const TBytes b = list.To_Bytes();
    // Eight bytes of list header and one record: 00 00 04 9C is 1180, the record's length, and
    // 1180 + 8 = 1188. Numbers are big-endian; 64 (100) is the list's format and 65 (101) the
    // record's, followed by the eight bytes of the code.
    ASSERT_EQ(b.size(), 1188u);
    EXPECT_EQ(tarnBytes::ToString(TBytes(b.begin(), b.begin() + 20), true, " ", false),
              "00 00 00 64 00 00 04 9C 00 00 00 65 01 02 03 04 05 06 07 08");

    auto* f = list.Add();
    f->Code = 9;
    TAccessGroups::TAccessGroupDoorList r;
    r.From_Bytes(list.To_Bytes());
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r[0]->Code, 0x0102030405060708);
    EXPECT_EQ(r[0]->Group_Type, TAccessGroups::gtDoor);
    EXPECT_EQ(r[0]->Info.LifeTime_End, 123456);
    EXPECT_FALSE(r[0]->Info.Access_Days.Holidays);
    EXPECT_EQ(r[0]->Info.Day_Periods.Periods[4].End, 200);
    EXPECT_EQ(r[0]->Info.Week_Periods.Days[2][0].End, 400);
    // Comparing the streams also covers the fields not checked one by one.
    EXPECT_EQ(r.To_Bytes(), list.To_Bytes());
    EXPECT_EQ(TAccessGroups::Find_Group_Door(&r, 9), r[1]);
    EXPECT_EQ(TAccessGroups::Find_Group_Door(&r, 10), nullptr);
    EXPECT_EQ(TAccessGroups::Find_Group_Door(nullptr, 9), nullptr);

    // an older stream yields an empty list
    TBytes old = b;
    // Lowers the list format from 100 to 99. The list still holds two entries from the read above,
    // so a count of 0 also shows that it is cleared.
    old[3] = 99;
    r.From_Bytes(old);
    EXPECT_EQ(r.Count(), 0);
}

TEST(TAccessGroupDoorsTest, OlderEntryRecordsAllowEveryDay)
{
    TAccessGroups::TAccessGroupDoor e;
    e.Code = 77;
    e.Info.Access_Days.Decode(0);
    TBytes rec = e.To_Bytes();
    rec[3] = 100;               // format 100: no day byte
    // The days are the last four bytes of a format 101 record, so cutting them off gives the
    // shorter, older layout.
    rec.resize(rec.size() - 4);
    TAccessGroups::TAccessGroupDoor r;
    // Every day is switched off in the target beforehand, so the 255, all eight bits set, must
    // come from reading the record and not from the constructor.
    r.Info.Access_Days.Decode(0);
    r.From_Bytes(rec);
    EXPECT_EQ(r.Code, 77);
    EXPECT_EQ(r.Info.Access_Days.Encode(), 255);

    // below 100: default rules
    rec[3] = 99;
    TAccessGroups::TAccessGroupDoor d;
    d.From_Bytes(rec);
    // The record still carries code 77, but a format below 100 is not read, so the code stays 0.
    EXPECT_EQ(d.Code, 0);
    EXPECT_EQ(d.Info.LifeTime_Begin, TAccessGroups::TAccessGroupInfo::No_LifeTime);
}

TEST(TAccessGroupDoorsTest, EntriesFromDoorsAndCopies)
{
    TDoors::TDoor door;
    door.Code = 5;
    door.Code_Devices = 6;
    door.Reader_Num = 7;
    door.Relay_Count = 8;
    door.Display_Name = "Kapı";
    door.Group_Type = TDoors::gtDoor;
    // Pairs a door's direction with the use its entry gets: 0 gives 0, 1 gives 2 and 2 gives 3, so
    // the number cannot simply be copied.
    const std::pair<int, int> uses[] = {{0, 0}, {1, 2}, {2, 3}};
    for (const auto& [direction, use] : uses) {
        door.Direction = uint8_t(direction);
        TNode n;
        n.Assign(door);
        EXPECT_EQ(n.Info.Door_Using_Type, use);
        EXPECT_EQ(n.Code_Doors, 5);
        EXPECT_EQ(n.Code_Devices, 6);
        EXPECT_EQ(n.Reader_Num, 7);
        EXPECT_EQ(n.Relay_Count, 8);
        EXPECT_EQ(n.Info.Door_Name, "Kapı");
        EXPECT_EQ(n.Group_Type, TAccessGroups::gtDoor);
    }
    EXPECT_EQ(TAccessGroups::TAccessGroupInfo::Door_Using_Text(4), "Anti-Passback Serbest Çıkış");
    // A number far beyond the uses mapped above still gives a text, not an empty string.
    EXPECT_EQ(TAccessGroups::TAccessGroupInfo::Door_Using_Text(9), "Giriş-Çıkış");

    TNode n;
    n.Code = 3;
    n.Modified = true;
    n.Info.Time_Limited = 4;
    TAccessGroups::TAccessGroupDoor d;
    d.Assign(n);
    EXPECT_EQ(d.Code, 3);
    EXPECT_EQ(d.Group_Type, TAccessGroups::gtAccessGroup);
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(d.Info.Time_Limited, 4);

    TAccessGroups::TAccessGroupFindList f;
    f.Add(3);
    f.Add(1);
    f.Add(3);
    // The second 3 is dropped, and the codes keep the order of adding instead of being sorted.
    EXPECT_EQ(f.Codes, (std::vector<int64_t>{3, 1}));
}

TEST(TAccessGroupDoorsTest, RelaysShownFromThePanelsNamesAndReadBack)
{
    TDevice device;
    device.Device_Info.Panel_Info.Relay_Names.Names[0] = "Kapı";
    device.Device_Info.Panel_Info.Relay_Names.Names[2] = "Turnike";
    TAccessGroups::TAccessGroupInfo info;
    // Bit n stands for relay n + 1: 5 sets bits 0 and 2, relays 1 and 3, and 1 << 6 adds relay 7,
    // which makes 69.
    info.Using_Relays = 5 | (1 << 6);
    TListItems items(nullptr);
    items.Add()->Caption = "old";
    QString text = "old";
    info.Show_Relays(4, &items, text, &device);
    ASSERT_EQ(items.Count(), 4);
    EXPECT_EQ(items[1]->Caption, device.Device_Info.Panel_Info.Relay_Names.Names[1]);
    EXPECT_EQ(text, "Kapı, Turnike"); // relay 7 lies beyond the four shown
    EXPECT_TRUE(items[0]->Checked());
    EXPECT_FALSE(items[1]->Checked());

    // The item list is optional. With 40 relays shown, relay 7 comes into range and its preset
    // name joins the text.
    info.Show_Relays(40, nullptr, text, &device);
    EXPECT_EQ(text, "Kapı, Turnike, " + device.Device_Info.Panel_Info.Relay_Names.Names[6]);
    // Without a panel there are no names to list, so the text is emptied, yet the four items
    // remain for the read below.
    info.Show_Relays(4, &items, text, nullptr);
    EXPECT_EQ(text, "");
    EXPECT_EQ(items.Count(), 4);

    // the check marks back into the mask; bits past the items stay
    items[1]->SetChecked(true);
    items[2]->SetChecked(false);
    info.Read_Relays(&items);
    // From 69, item 1 sets bit 1 and item 2 clears bit 2, while bit 6 has no item and survives: 1
    // + 2 + 64 = 67.
    EXPECT_EQ(info.Using_Relays, 1 | 2 | (1 << 6));
}
