/*
 * Checks the door tree against a real database fixture: nodes are added and saved through the
 * model, then verified in memory, in the rows, and again after a reload. The fixture builds one
 * small tree, and the tests read it back as flat name lists, as panel snapshots, or through direct
 * SQL that also changes rows behind the model. Load_Doors frees the existing nodes, so a test that
 * reloads must first keep the codes it needs and look nodes up again. Two tests run a worker
 * thread against reloads on the main thread. The closing stream and text tests need no database
 * and work on loose objects.
 */
#include "core/tarnBytes.h"
#include "core/tarnDB.h"
#include "model/TDevice.h"
#include "model/TDevicesMan.h"
#include "model/TDoors.h"
#include "tests/model/ModelDbTest.h"

#include <QCoreApplication>
#include <atomic>
#include <functional>
#include <QThread>

using TDoor = TDoors::TDoor;

namespace {

// Gives hex pairs parted by spaces, so an expected byte layout can be written as text and a
// mismatch reads at a glance.
QString doorsHex(const TBytes& b) { return tarnBytes::ToString(b, true, " ", false); }

} // namespace

// A door tree:
//   Plan
//     Region R1            doors D1 (panel 100, reader 1); F1: D2 (100, 2), D3 (200, 1)
//     Region R2            no doors
//     Folder F0            outside every region
class TDoorsTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        // The base step can skip or fail when no database is available; the tree must not be built
        // then, because the model is constructed on DB().
        DbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Doors = std::make_unique<TDoors>(&DB());
        // The order of these calls is part of the expectations: regions are numbered as they are
        // saved, so R1 gets 1 and R2 gets 2, and siblings are listed in the order they were added.
        Plan = Add(nullptr, TDoors::gtPlan, "Plan");
        R1 = Add(Plan, TDoors::gtDoorGroup, "R1");
        D1 = Add(R1, TDoors::gtDoor, "D1", 100, 1);
        F1 = Add(R1, TDoors::gtFolder, "F1");
        D2 = Add(F1, TDoors::gtDoor, "D2", 100, 2);
        D3 = Add(F1, TDoors::gtDoor, "D3", 200, 1);
        R2 = Add(Plan, TDoors::gtDoorGroup, "R2");
        F0 = Add(Plan, TDoors::gtFolder, "F0");
    }

    void TearDown() override
    {
        // The model holds a pointer to the database, so it goes first. After a skipped SetUp the
        // pointer is null and reset does nothing.
        Doors.reset();
        DbFixture::TearDown();
    }

    // Device 0 means the node is bound to no panel, which suits plans, regions and folders. The
    // returned node belongs to the tree in Doors and must not be deleted by the caller.
    TDoor* Add(TDoor* Parent, uint8_t Type, const QString& Name, int64_t Device = 0, int Reader = 1)
    {
        return Add_Door(*Doors, Parent, Type, Name, Device, Reader);
    }

    // Names of the loaded tree, depth first, indented by level.
    static QStringList Names(const TDoors::TDoorList& L, int Level = 0)
    {
        // Works on live trees and on copied lists alike, since it only follows Children. D2 under
        // Plan, R1 and F1 is at level 3 and gives "...D2"; a list of nodes without children gives
        // bare names.
        QStringList s;
        for (const TDoor* n : L) {
            s << QString(Level, '.') + n->Display_Name;
            s << Names(n->Children, Level + 1);
        }
        return s;
    }

    // Owns the tree that the raw pointers below refer to. After Load_Doors those pointers dangle,
    // unless a test looks its nodes up again.
    std::unique_ptr<TDoors> Doors;
    TDoor *Plan = nullptr, *R1 = nullptr, *D1 = nullptr, *F1 = nullptr, *D2 = nullptr, *D3 = nullptr, *R2 = nullptr,
          *F0 = nullptr;
};

TEST_P(TDoorsTest, StoresAndLoadsTheTreeWithRegionNumbers)
{
    EXPECT_EQ(R1->Access_Zone.Door_Group_Id, 1);
    EXPECT_EQ(R2->Access_Zone.Door_Group_Id, 2);
    // The parent group is the nearest region above, not the direct parent: D2 sits in folder F1
    // but still gets R1's code. F0 has no region above it, hence 0.
    EXPECT_EQ(D2->Code_Parent_Group, R1->Code);
    EXPECT_EQ(F1->Code_Parent_Group, R1->Code);
    EXPECT_EQ(F0->Code_Parent_Group, 0);
    EXPECT_GT(D1->Id, 0);

    // a door outside every region is refused and keeps no code
    TDoor* stray = nullptr;
    // Add_Node hands the new node back through the reference and puts it under F0 in memory only.
    // It starts as a region, so the kind has to be changed to a door before saving.
    Doors->Add_Node(F0, stray, nullptr);
    stray->Group_Type = TDoors::gtDoor;
    // The count is taken before the refused save, so the later comparison shows that no row was
    // inserted at all.
    const int64_t rows = Scalar("SELECT COUNT(*) FROM Doors");
    EXPECT_FALSE(Doors->Save_Door(stray));
    EXPECT_EQ(stray->Code, 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Doors"), rows);
    EXPECT_TRUE(Doors->Remove_Node(stray));
    EXPECT_FALSE(Doors->Remove_Node(nullptr));

    // what a load gives back
    D2->Direction = 2;
    // The spaces around the text are deliberate: the reload is expected to give back "arka"
    // without them.
    D2->Description = "  arka  ";
    D2->Door_Sensors = 5;
    D2->Opening_Times.Days[2][0].Begin = 480;
    D2->Opening_Times.Days[2][0].End = 1020;
    D2->Opening_Times.Days[2][0].Access_Count = 9;
    R1->Access_Zone.Capacity_Item.Value = 40;
    R1->Access_Zone.Monitor_IP = "10.0.0.9";
    R1->Access_Zone.Welcome_Item.Text = "Hoş geldiniz";
    ASSERT_TRUE(Doors->Save_Door(D2));
    ASSERT_TRUE(Doors->Save_Door(R1));
    // the load frees the nodes made above
    const int64_t d2Code = D2->Code, r1Code = R1->Code;
    Doors->Load_Doors(nullptr, QString(), 0);
    EXPECT_EQ(Names(Doors->Doors), (QStringList{"Plan", ".R1", "..D1", "..F1", "...D2", "...D3", ".R2", ".F0"}));
    TDoor* d2 = Doors->Find_Door({TDoors::gtDoor}, d2Code);
    ASSERT_TRUE(d2);
    EXPECT_EQ(d2->Direction, 2);
    EXPECT_EQ(d2->Description, "arka");
    EXPECT_EQ(d2->Door_Sensors, 5);
    EXPECT_EQ(d2->Opening_Times.Days[2][0].End, 1020);
    EXPECT_EQ(d2->Opening_Times.Days[2][0].Access_Count, 0); // allowances are not stored
    EXPECT_EQ(d2->Parent->Display_Name, "F1");
    TDoor* r1 = Doors->Find_Door({TDoors::gtDoorGroup}, r1Code);
    ASSERT_TRUE(r1);
    EXPECT_EQ(r1->Access_Zone.Door_Group_Id, 1);
    EXPECT_EQ(r1->Access_Zone.Capacity_Item.Value, 40);
    EXPECT_EQ(r1->Access_Zone.Monitor_IP, "10.0.0.9");
    EXPECT_EQ(r1->Access_Zone.Welcome_Item.Text, "Hoş geldiniz");
    // The kind filter counts as much as the code: R1's code exists, but asking for it among doors
    // gives null.
    EXPECT_EQ(Doors->Find_Door({TDoors::gtDoor}, r1Code), nullptr);
}

TEST_P(TDoorsTest, RegionNumbersPastTheLastTakeTheLowestFree)
{
    // Only the row changes; R2 in memory still says 2. That R3 then gets 2 shows that free numbers
    // are taken from the stored rows. With 1 and 65534 in use, nothing follows the last number, so
    // the search goes back to the lowest gap: 2, then 3.
    Exec(QString("UPDATE Doors SET Door_Group_Id = 65534 WHERE Code = %1").arg(R2->Code));
    TDoor* r = Add(Plan, TDoors::gtDoorGroup, "R3");
    EXPECT_EQ(r->Access_Zone.Door_Group_Id, 2);
    r = Add(Plan, TDoors::gtDoorGroup, "R4");
    EXPECT_EQ(r->Access_Zone.Door_Group_Id, 3);
    // a stored value above the range
    Exec(QString("UPDATE Doors SET Door_Group_Id = 70000 WHERE Code = %1").arg(R2->Code));
    // The rows now hold 1, 2, 3 and 70000. The oversized value is not counted on from, and the
    // lowest free number is 4.
    r = Add(Plan, TDoors::gtDoorGroup, "R5");
    EXPECT_EQ(r->Access_Zone.Door_Group_Id, 4);
}

TEST_P(TDoorsTest, DoorRestrictionKeepsOtherNodesAndOnlyListedDoors)
{
    struct Case
    {
        QString Codes;
        QStringList Doors;
    };
    // Codes are turned into text before the loop, because the first load inside it frees D1 and
    // D3.
    const QString d1 = QString::number(D1->Code), d3 = QString::number(D3->Code);
    // An empty string means no restriction, while a non-empty one with no usable number means no
    // doors at all. In " d3 , abc" the spaces are ignored and the word is dropped, leaving D3. "1)
    // OR (1=1" is not a number as a whole, so it selects nothing.
    const Case cases[] = {
        {"", {"D1", "D2", "D3"}},
        {d1 + "," + d3, {"D1", "D3"}},
        {" " + d3 + " , abc", {"D3"}},
        {"abc", {}},
        {"1) OR (1=1", {}},
        {"0", {}},
    };
    for (const Case& c : cases) {
        Doors->Load_Doors(nullptr, c.Codes, 0);
        QStringList doors, others;
        // The fixture's door names all begin with D and its other names do not, so the first
        // letter sorts the list. Plan, regions and folders must survive whatever the restriction
        // is, even a folder left without doors.
        for (const QString& n : Names(Doors->Doors)) {
            const QString name = QString(n).remove('.');
            (name.startsWith('D') ? doors : others) << name;
        }
        EXPECT_EQ(doors, c.Doors) << c.Codes.toStdString();
        EXPECT_EQ(others, (QStringList{"Plan", "R1", "F1", "R2", "F0"})) << c.Codes.toStdString();
    }
}

TEST_P(TDoorsTest, RenameIsCarriedIntoLogsLinkedDoorsAndAccessGroups)
{
    TDoor* linked = Add(R2, TDoors::gtDoor, "Linked", 300, 4);
    // The link points at region R1 while the door itself lies in R2. The two differ so that a name
    // or number taken from the wrong region would show.
    linked->Code_Linked_Door = R1->Code;
    ASSERT_TRUE(Doors->Save_Door(linked));
    // Both log rows carry R1 as region, but only the first belongs to D1. Renaming the door must
    // therefore touch one row and renaming the region both.
    Exec(QString("INSERT INTO Logs (Code_Doors, Code_Doors_Group, Door_Name, Door_Group_Name, Indeks) "
                 "VALUES (%1, %2, 'D1', 'R1', 1)")
             .arg(D1->Code)
             .arg(R1->Code));
    Exec(QString("INSERT INTO Logs (Code_Doors, Code_Doors_Group, Door_Name, Door_Group_Name, Indeks) "
                 "VALUES (%1, %2, 'D2', 'R1', 2)")
             .arg(D2->Code)
             .arg(R1->Code));
    Exec(QString("INSERT INTO Access_Groups (Code, Code_Doors, Group_Type, Display_Name, Door_Name, Deleted) "
                 "VALUES (1, %1, 3, 'D1', 'D1', 0)")
             .arg(D1->Code));
    Exec(QString("INSERT INTO Access_Groups (Code, Code_Doors, Group_Type, Display_Name, Door_Name, Deleted) "
                 "VALUES (2, %1, 3, 'R1 entry', 'R1', 0)")
             .arg(R1->Code));

    // Name, panel, reader and relay count change in one save, because the access group entry of a
    // door holds copies of all four.
    D1->Display_Name = "Ana Kapı";
    D1->Code_Devices = 101;
    D1->Reader_Num = 3;
    D1->Relay_Count = 4;
    ASSERT_TRUE(Doors->Save_Door(D1));
    R1->Display_Name = "Lobi";
    ASSERT_TRUE(Doors->Save_Door(R1));

    EXPECT_EQ(Text("SELECT Door_Name FROM Logs WHERE Indeks = 1"), "Ana Kapı");
    // The second log row belongs to D2, so D1's new name must not reach it, while its region name
    // follows R1.
    EXPECT_EQ(Text("SELECT Door_Name FROM Logs WHERE Indeks = 2"), "D2");
    EXPECT_EQ(Text("SELECT Door_Group_Name FROM Logs WHERE Indeks = 2"), "Lobi");
    EXPECT_EQ(Text(QString("SELECT Linked_Door_Name FROM Doors WHERE Code = %1").arg(linked->Code)), "Lobi");
    EXPECT_EQ(Text("SELECT Display_Name FROM Access_Groups WHERE Code = 1"), "Ana Kapı");
    EXPECT_EQ(Text("SELECT Door_Name FROM Access_Groups WHERE Code = 1"), "Ana Kapı");
    EXPECT_EQ(Scalar("SELECT Code_Devices FROM Access_Groups WHERE Code = 1"), 101);
    EXPECT_EQ(Scalar("SELECT Reader_Num FROM Access_Groups WHERE Code = 1"), 3);
    EXPECT_EQ(Scalar("SELECT Relay_Count FROM Access_Groups WHERE Code = 1"), 4);
    // a region's entry takes the door name, not the display name
    EXPECT_EQ(Text("SELECT Display_Name FROM Access_Groups WHERE Code = 2"), "R1 entry");
    EXPECT_EQ(Text("SELECT Door_Name FROM Access_Groups WHERE Code = 2"), "Lobi");

    // in memory, the bound doors follow
    Doors->Update_Linked_Doors(R1);
    EXPECT_EQ(linked->Linked_Door_Name, "Lobi");
    // This is R1's number, the region linked to, and not 2, the number of the region the door
    // stands in.
    EXPECT_EQ(linked->Linked_Door_Group_Id, 1);

    // a row that is gone: False, nothing carried
    Exec(QString("DELETE FROM Doors WHERE Code = %1").arg(D2->Code));
    D2->Display_Name = "X";
    EXPECT_FALSE(Doors->Save_Door(D2));
    EXPECT_EQ(Text("SELECT Door_Name FROM Logs WHERE Indeks = 2"), "D2");
}

TEST_P(TDoorsTest, DeletingARegionTakesItsDoorsLogsAndEntries)
{
    // A door in the other region serves as the control: its log row and its access entry must
    // outlive the deletion of R1.
    TDoor* other = Add(R2, TDoors::gtDoor, "Other", 300, 1);
    for (TDoor* d : {D1, D2, other})
        Exec(QString("INSERT INTO Logs (Code_Doors, Indeks) VALUES (%1, 1)").arg(d->Code));
    Exec(QString("INSERT INTO Access_Groups (Code, Code_Doors, Group_Type, Deleted) VALUES (1, %1, 3, 0)").arg(D3->Code));
    Exec(QString("INSERT INTO Access_Groups (Code, Code_Doors, Group_Type, Deleted) VALUES (2, %1, 3, 0)")
             .arg(other->Code));

    // D2 and D3 lie one level down in F1, so the deletion has to go through folders. Of the three
    // log rows those of D1 and D2 go, leaving one; of the two entries, D3's goes.
    ASSERT_TRUE(Doors->Delete_Doors(R1));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 1);
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Logs WHERE Code_Doors = %1").arg(other->Code)), 1);
    EXPECT_EQ(Scalar("SELECT Code FROM Access_Groups"), 2);
    // Reading the tree afresh shows that the rows are gone, not just the nodes in memory.
    Doors->Load_Doors(nullptr, QString(), 0);
    EXPECT_EQ(Names(Doors->Doors), (QStringList{"Plan", ".R2", "..Other", ".F0"}));

    // A node that was never saved has no row to delete and gives False, as does null.
    TDoor fresh;
    EXPECT_FALSE(Doors->Delete_Doors(&fresh));
    EXPECT_FALSE(Doors->Delete_Doors(nullptr));
}

TEST_P(TDoorsTest, DeviceDoorsAreCopiesThatLookupsCanWalk)
{
    TDoors::TDoorList copies;
    // The result is flat: one copied region per live region with matching doors, and the doors
    // directly below it. Folder F1 vanishes, so D2, two levels down in the live tree, becomes the
    // second child of the copy of R1.
    TDoors::Get_Device_Doors(&Doors->Doors, &copies, 100);
    ASSERT_EQ(copies.Count(), 1);
    TDoor* region = copies[0];
    EXPECT_EQ(region->Copied_From, R1);
    EXPECT_EQ(region->Parent, nullptr);
    ASSERT_EQ(region->Children.Count(), 2);
    EXPECT_EQ(region->Children[0]->Copied_From, D1);
    EXPECT_EQ(region->Children[1]->Copied_From, D2);
    EXPECT_EQ(region->Children[1]->Parent, region);

    // the lookups of the log writer and the worker, on the copies
    TDoor* d2 = Doors->Find_Reader_Door(2, 100, &copies);
    ASSERT_TRUE(d2);
    EXPECT_EQ(d2->Copied_From, D2);
    // A copied door has its copied region as parent, so walking upwards stays among the copies and
    // never enters the live tree.
    EXPECT_EQ(TDoors::Door_Group_Of(d2), region);
    QString name = "unchanged";
    TDoors::Door_Group_Name(d2, name);
    EXPECT_EQ(name, "R1");
    TDoor scratch;
    // Fills a node the caller owns instead of returning a pointer. Copied_From then names the node
    // that was found, here the copy d2 and not the live D2.
    ASSERT_TRUE(Doors->Get_Reader_Door(2, &scratch, 100, &copies));
    EXPECT_EQ(scratch.Code, D2->Code);
    EXPECT_EQ(scratch.Copied_From, d2);
    EXPECT_FALSE(Doors->Get_Reader_Door(9, &scratch, 100, &copies));
    // Without a list the live tree is searched. Reader 1 exists on both panels, so the panel
    // decides: 100 would give D1, 200 gives D3.
    EXPECT_EQ(Doors->Find_Reader_Door(1, 200), D3);

    // every panel; a region without doors never shows
    TDoors::Get_Device_Doors(&Doors->Doors, &copies, 0);
    ASSERT_EQ(copies.Count(), 1);
    EXPECT_EQ(copies[0]->Children.Count(), 3);
    TDoors::Get_Device_Doors(&Doors->Doors, &copies, 999);
    EXPECT_EQ(copies.Count(), 0);

    // node lists: below a node, by kind and panel
    TDoors::TDoorList nodes;
    // The last two arguments are the code of the node to search below and the panel; 0 lifts
    // either limit, and an empty kind set accepts every kind. Below F1, panel 100 leaves D2 and
    // drops D3. The names come out without dots or repeats, so the listed nodes bring no children
    // along.
    Doors->Get_Node_List(&Doors->Doors, &nodes, {TDoors::gtDoor}, R1->Code, 0);
    EXPECT_EQ(Names(nodes), (QStringList{"D1", "D2", "D3"}));
    Doors->Get_Node_List(&Doors->Doors, &nodes, {}, F1->Code, 100);
    EXPECT_EQ(Names(nodes), (QStringList{"D2"}));
    Doors->Get_Node_List(&Doors->Doors, &nodes, {TDoors::gtDoorGroup, TDoors::gtFolder}, 0, 0);
    EXPECT_EQ(Names(nodes), (QStringList{"R1", "F1", "R2", "F0"}));
}

TEST_P(TDoorsTest, ReportedCountersReachRegionsThatHoldDoors)
{
    TPDeviceLib::TGroupAccessZones zones;
    // Zones are matched by Group_Id against the region number, not by their slot, which is why R1
    // sits in slot 2 here.
    zones.Zones(0)->Group_Id = 0;  // matches nothing
    zones.Zones(0)->AccessCount = 5;
    zones.Zones(1)->Group_Id = 2;  // R2, which holds no door
    zones.Zones(1)->AccessCount = 6;
    zones.Zones(2)->Group_Id = 1;  // R1
    zones.Zones(2)->AccessCount = 12;
    zones.Zones(2)->Capacity = 99; // not taken over
    // Zones that match no region with doors are passed over without counting as failures, so the
    // result is still True. R1 takes the count 12 but keeps its own capacity of 0.
    EXPECT_TRUE(Doors->Save_Group_Access_Counts(zones));
    EXPECT_EQ(R1->Access_Zone.Full_Item.Value, 12);
    EXPECT_EQ(R1->Access_Zone.Capacity_Item.Value, 0);
    EXPECT_EQ(R2->Access_Zone.Full_Item.Value, 0);
    EXPECT_EQ(Scalar(QString("SELECT Door_Group_AccessCount FROM Doors WHERE Code = %1").arg(R1->Code)), 12);
    EXPECT_EQ(Scalar(QString("SELECT Door_Group_AccessCount FROM Doors WHERE Code = %1").arg(R2->Code)), 0);

    // an unused panel slot (0) never reaches a region, even one stored without a number
    Exec(QString("UPDATE Doors SET Door_Group_Id = 0 WHERE Code = %1").arg(R1->Code));
    // Row and node both get number 0, the same as slot 0 of the report. If 0 were matched, R1's
    // count would drop from 12 to 5.
    R1->Access_Zone.Door_Group_Id = 0;
    EXPECT_TRUE(Doors->Save_Group_Access_Counts(zones));
    EXPECT_EQ(R1->Access_Zone.Full_Item.Value, 12);

    // a region whose row is gone: False
    Exec(QString("UPDATE Doors SET Door_Group_Id = 1 WHERE Code = %1").arg(R1->Code));
    // The number is put back so that slot 2 matches R1 again; otherwise the region would be passed
    // over and the missing row would never be noticed.
    R1->Access_Zone.Door_Group_Id = 1;
    Exec(QString("DELETE FROM Doors WHERE Code = %1").arg(R1->Code));
    EXPECT_FALSE(Doors->Save_Group_Access_Counts(zones));
}

TEST_P(TDoorsTest, OnlyAChangedSensorValueIsWritten)
{
    D1->Door_Sensors = 4;
    ASSERT_TRUE(Doors->Save_Door_Sensors(D1));
    EXPECT_EQ(Scalar(QString("SELECT Door_Sensors FROM Doors WHERE Code = %1").arg(D1->Code)), 4);
    // behind the model's back: an unchanged report must not write it over
    Exec(QString("UPDATE Doors SET Door_Sensors = 99 WHERE Code = %1").arg(D1->Code));
    EXPECT_FALSE(Doors->Set_Door_Sensors(D1, 4));
    EXPECT_EQ(Scalar(QString("SELECT Door_Sensors FROM Doors WHERE Code = %1").arg(D1->Code)), 99);

    // a copy's change reaches the row and the live door
    TDoors::TDoorList copies;
    TDoors::Get_Device_Doors(&Doors->Doors, &copies, 100);
    // The copy starts from D1's current 4, so 6 counts as a change. One call then has to update
    // the copy, the live door it came from and the row.
    TDoor* copy = Doors->Find_Reader_Door(1, 100, &copies);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(Doors->Set_Door_Sensors(copy, 6));
    EXPECT_EQ(D1->Door_Sensors, 6);
    EXPECT_EQ(Scalar(QString("SELECT Door_Sensors FROM Doors WHERE Code = %1").arg(D1->Code)), 6);

    TDoor fresh;
    EXPECT_FALSE(Doors->Save_Door_Sensors(&fresh));
}

TEST_P(TDoorsTest, WebModeCountersAndSensorStatesReachRegionsDoorsAndPanel)
{
    TDevicesMan devices(&DB());
    TDevice panel;
    panel.Device_Name = "P";
    panel.IP_Addr = "10.0.0.9";
    ASSERT_TRUE(devices.Save_Device(panel));
    // The fixture's doors are bound to panel 100, so the saved panel is moved to that code. The
    // object must follow, or its later sensor update would look for the old row.
    Exec(QString("UPDATE Devices SET Code = 100 WHERE Code = %1").arg(panel.Code));
    panel.Code = 100;

    THttpParams message;
    EXPECT_TRUE(Doors->Apply_Group_Access_Zones(message)); // no zone numbers: nothing to store
    // Slot 4 is arbitrary: the region number inside it picks R1. The capacity of 50 is ignored, as
    // it is for counters reported the other way.
    message.Group_Access_Zones.Get_Zone(4).Group_Id = uint32_t(R1->Access_Zone.Door_Group_Id);
    message.Group_Access_Zones.Get_Zone(4).Capacity = 50;
    message.Group_Access_Zones.Get_Zone(4).AccessCount = 7;
    EXPECT_TRUE(Doors->Apply_Group_Access_Zones(message));
    EXPECT_EQ(R1->Access_Zone.Full_Item.Value, 7);
    EXPECT_EQ(R1->Access_Zone.Capacity_Item.Value, 0);
    EXPECT_EQ(Scalar(QString("SELECT Door_Group_AccessCount FROM Doors WHERE Code = %1").arg(R1->Code)), 7);

    message.Sensors.Fire = true;
    // The reader index starts at 0 and reader numbers at 1, so Readers[0] is D1 and Readers[1] is
    // D2. Sensor1 is stored as 4, Exit as 1, and Fire on the panel as 16.
    message.Sensors.Readers[0].Sensor1 = true; // D1
    message.Sensors.Readers[1].Exit = true;    // D2
    TDoors::TDoorList copies;
    TDoors::Get_Device_Doors(&Doors->Doors, &copies, 100);
    Doors->Save_Sensor_Signals(panel, message, &copies);
    EXPECT_EQ(panel.Device_Sensors, 16);
    EXPECT_EQ(Scalar("SELECT Device_Sensors FROM Devices WHERE Code = 100"), 16);
    EXPECT_EQ(D1->Door_Sensors, 4);
    EXPECT_EQ(D2->Door_Sensors, 1);
    EXPECT_EQ(D3->Door_Sensors, 0); // another panel's reader 1
    EXPECT_EQ(Scalar(QString("SELECT Door_Sensors FROM Doors WHERE Code = %1").arg(D2->Code)), 1);

    // Unchanged states write nothing; a reader gone quiet is written back to 0.
    Exec("UPDATE Devices SET Device_Sensors = 99 WHERE Code = 100");
    Exec(QString("UPDATE Doors SET Door_Sensors = 99 WHERE Code = %1").arg(D1->Code));
    message.Sensors.Readers[1].Exit = false;
    Doors->Save_Sensor_Signals(panel, message); // the live tree
    EXPECT_EQ(Scalar("SELECT Device_Sensors FROM Devices WHERE Code = 100"), 99);
    EXPECT_EQ(Scalar(QString("SELECT Door_Sensors FROM Doors WHERE Code = %1").arg(D1->Code)), 99);
    EXPECT_EQ(D2->Door_Sensors, 0);
    EXPECT_EQ(Scalar(QString("SELECT Door_Sensors FROM Doors WHERE Code = %1").arg(D2->Code)), 0);

    // A copy keeps what is stored: a state its row did not take is taken again next time.
    TDoors::TDoorList kept;
    // Taken while D2 is at 0 and before its row is deleted, so the next report of 1 is a change
    // that cannot be stored. If the copy took the 1 anyway, the following report would look
    // unchanged and the state would never be tried again.
    TDoors::Get_Device_Doors(&Doors->Doors, &kept, 100);
    Exec(QString("DELETE FROM Doors WHERE Code = %1").arg(D2->Code));
    message.Sensors.Readers[1].Exit = true;
    Doors->Save_Sensor_Signals(panel, message, &kept);
    const TDoors::TDoor* copy = Doors->Find_Reader_Door(2, 100, &kept);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Door_Sensors, 0);
}

TEST_P(TDoorsTest, CountersStoredFromAWorkerWhileTheTreeReloads)
{
    const int64_t r1Code = R1->Code; // the reloads free the nodes made above
    // Shared between the two threads, so both flags are atomic; the worker sets done last, after
    // its final store.
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    // a Qt thread, as the station's workers are
    std::unique_ptr<QThread> worker(QThread::create([&] {
        TPDeviceLib::TGroupAccessZones zones;
        zones.Zones(0)->Group_Id = 1;
        // The counts rise to 40 so that the end state is known: however the stores and reloads
        // interleave, an older count must not remain in the row or in the tree.
        for (int i = 1; i <= 40; ++i) {
            zones.Zones(0)->AccessCount = uint32_t(i);
            if (!Doors->Save_Group_Access_Counts(zones))
                ++failures;
        }
        done = true;
    }));
    worker->start();
    int reloads = 0;
    while (!done) {
        // The main thread keeps replacing the nodes while the worker looks for region 1, and
        // pending events are handled between loads.
        Doors->Load_Doors(nullptr, QString(), 0);
        ++reloads;
        QCoreApplication::processEvents();
    }
    // The worker captures locals of this function by reference and must have ended before they are
    // read for the last time or go out of scope.
    worker->wait();
    EXPECT_EQ(failures, 0);
    EXPECT_GT(reloads, 0);
    EXPECT_EQ(Scalar(QString("SELECT Door_Group_AccessCount FROM Doors WHERE Code = %1").arg(r1Code)), 40);
    EXPECT_EQ(Doors->Find_Door({TDoors::gtDoorGroup}, r1Code)->Access_Zone.Full_Item.Value, 40);
}

TEST_P(TDoorsTest, DeviceSnapshotTakenFromAWorkerWhileTheTreeReloads)
{
    // nested region and a second region of the same panel, in tree order after R1
    TDoor* R3 = Add(F1, TDoors::gtDoorGroup, "R3");
    Add(R3, TDoors::gtDoor, "D4", 100, 4);
    TDoor* R4 = Add(Plan, TDoors::gtDoorGroup, "R4");
    Add(R4, TDoors::gtDoor, "D5", 100, 5);
    Add(R2, TDoors::gtDoor, "D6", 200, 2);

    // on the main thread: the copies point at the live nodes and own their children
    std::unique_ptr<TDoors::TDoorList> snap = Doors->Copy_Device_Regions(100);
    ASSERT_TRUE(snap);
    EXPECT_EQ(Names(*snap), (QStringList{"R1", ".D1", ".D2", "R3", ".D4", "R4", ".D5"}));
    EXPECT_EQ((*snap)[0]->Copied_From, R1);
    EXPECT_EQ((*snap)[0]->Children[1]->Copied_From, D2);
    EXPECT_EQ((*snap)[0]->Children[1]->Parent, (*snap)[0]);
    // R3 is nested in the live tree, but its copy stands at the top of the list and therefore has
    // no parent.
    EXPECT_EQ((*snap)[1]->Parent, nullptr);
    (*snap)[0]->Children[0]->Door_Sensors = 77; // a copy changed: the live door is not
    EXPECT_EQ(D1->Door_Sensors, 0);
    // A panel without doors gives an empty list, not null, so callers can loop over the result
    // directly.
    EXPECT_EQ(Doors->Copy_Device_Regions(999)->Count(), 0);

    // from a worker, while the main thread reloads the tree under it
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (int i = 0; i < 30; ++i) {
            std::unique_ptr<TDoors::TDoorList> s = Doors->Copy_Device_Regions(200);
            // The tree's contents do not change between loads, so every snapshot must be complete.
            // A shorter list would mean that a half-loaded tree had been copied.
            if (Names(*s) != QStringList{"R1", ".D3", "R2", ".D6"})
                ++wrong;
        }
        done = true;
    }));
    worker->start();
    while (!done) {
        Doors->Load_Doors(nullptr, QString(), 0);
        QCoreApplication::processEvents();
    }
    worker->wait();
    EXPECT_EQ(wrong, 0);
}

TEST_P(TDoorsTest, DeviceSnapshotFollowsAReaderRebindAndADeviceDeletion)
{
    // The copies live only until the end of the statement; Names returns plain strings, so nothing
    // refers to them afterwards.
    const auto snapshot = [&](int64_t Device) { return Names(*Doors->Copy_Device_Regions(Device)); };
    EXPECT_EQ(snapshot(100), (QStringList{"R1", ".D1", ".D2"}));
    EXPECT_EQ(snapshot(200), (QStringList{"R1", ".D3"}));

    // D3 bound to reader 3 of panel 100 and saved
    D3->Code_Devices = 100;
    D3->Reader_Num = 3;
    // D3 moves between panels without a reload: after the save it must appear under 100 and be
    // gone from 200, whose snapshot then has no region left.
    ASSERT_TRUE(Doors->Save_Door(D3));
    EXPECT_EQ(snapshot(100), (QStringList{"R1", ".D1", ".D2", ".D3"}));
    EXPECT_TRUE(snapshot(200).isEmpty());

    // panel 100 deleted: its doors lose it, and the tree is loaded again (its old
    // nodes freed under the index)
    TDevicesMan devices(&DB());
    TDevice panel;
    panel.Device_Name = "P";
    ASSERT_TRUE(devices.Save_Device(panel));
    Exec(QString("UPDATE Devices SET Code = 100 WHERE Code = %1").arg(panel.Code));
    ASSERT_TRUE(devices.Delete_Device(100));
    Doors->Load_Doors(nullptr, QString(), 0);
    EXPECT_TRUE(snapshot(100).isEmpty());
    // The doors still exist without a panel, and panel 0 lists them all.
    EXPECT_EQ(snapshot(0), (QStringList{"R1", ".D1", ".D2", ".D3"}));
}

// A poll's copies, written over in place once the poll let them go, are field for field and
// node for node what a fresh snapshot gives, whatever the poll wrote into them and whatever
// changed meanwhile; copies still held are never written over.
TEST_P(TDoorsTest, ADeviceSnapshotWrittenOverInPlaceIsAFreshOne)
{
    // Writes a snapshot out as text for comparison. The address in Copied_From is included, so two
    // pictures match only when both refer to the same live nodes. A door with a wrong parent or
    // any child is marked "stray".
    const auto picture = [](const TDoors::TDoorList& Regions) {
        QStringList p;
        for (const TDoor* r : Regions) {
            p << QString("region %1|%2|%3|%4")
                     .arg(r->Display_Name)
                     .arg(r->Access_Zone.Capacity_Item.Value)
                     .arg(r->Access_Zone.Welcome_Item.Font.Size)
                     .arg(quintptr(r->Copied_From));
            for (const TDoor* d : r->Children)
                p << QString("%1|%2|%3|%4|%5|%6|%7")
                         .arg(d->Display_Name)
                         .arg(d->Reader_Num)
                         .arg(d->Door_Sensors)
                         .arg(d->Opening_Times.Days[0][0].End)
                         .arg(d->Opening_Times.Holiday.Holiday_Days.Count())
                         .arg(quintptr(d->Copied_From))
                         .arg(d->Parent == r && d->Children.Count() == 0 ? "" : "stray");
        }
        return p;
    };
    // the poll's own reference, let go before the next poll takes its copies
    std::shared_ptr<TDoors::TDoorList> kept;
    const auto same = [&] {
        // The reference has to be dropped before sharing again: while it is held, the list counts
        // as in use and a new one would be handed out. The result is then compared with an
        // independent fresh copy.
        kept.reset();
        kept = Doors->Share_Device_Regions(100);
        return picture(*kept) == picture(*Doors->Copy_Device_Regions(100));
    };
    ASSERT_TRUE(same());
    ASSERT_EQ(kept->Count(), 1);

    // held by a poll yet: another poll gets copies of its own, the held ones stay as they are
    {
        const QStringList held = picture(*kept);
        // The rename makes old and new copies distinguishable: the held picture must keep the
        // former name, while the second snapshot shows the new one although nothing was saved.
        D1->Display_Name = "Yan Giriş";
        const std::shared_ptr<TDoors::TDoorList> other = Doors->Share_Device_Regions(100);
        EXPECT_NE(other.get(), kept.get());
        EXPECT_EQ(picture(*kept), held);
        EXPECT_EQ(picture(*other), picture(*Doors->Copy_Device_Regions(100)));
    }

    struct TCase
    {
        const char* Change;
        std::function<void()> Make;
    };
    // The cases build on one another and their order matters. Those that use D1, D2, D3, R1 or
    // Plan must come before the tree is loaded again, since that frees these nodes; the last case
    // works through SQL alone.
    const TCase cases[] = {
        {"the poll wrote into its copies",
         [&] {
             TDoors::TDoorList& copies = *kept;
             copies[0]->Children[0]->Door_Sensors = 77;
             // Leaves surplus nodes at all three levels: below a door, below a region and in the
             // list itself. Writing over the copies has to remove each of them, as well as the 77.
             copies[0]->Children[0]->Children.Add(new TDoor);
             copies[0]->Children.Add(new TDoor);
             copies.Add(new TDoor);
         }},
        {"fields of the live nodes set",
         [&] {
             D1->Display_Name = "Ana Giriş";
             D1->Reader_Num = 5;
             D1->Door_Sensors = 3;
             D1->Opening_Times.Days[0][0].End = 600;
             // Adds one holiday that the following case clears again, so the list inside the copy
             // has to grow from 0 to 1 and then shrink back.
             D1->Opening_Times.Holiday.Holiday_Days.Add();
             R1->Access_Zone.Capacity_Item.Value = 12;
             R1->Access_Zone.Welcome_Item.Font.Size = 40;
         }},
        {"a holiday taken off", [&] { D1->Opening_Times.Holiday.Holiday_Days.Clear(); }},
        {"a door of another panel bound to it", [&] { D3->Code_Devices = 100; ASSERT_TRUE(Doors->Save_Door(D3)); }},
        {"a region of its own added", [&] { Add(Add(Plan, TDoors::gtDoorGroup, "R3"), TDoors::gtDoor, "D4", 100, 4); }},
        {"a door taken away", [&] { ASSERT_TRUE(Doors->Remove_Node(D2)); }},
        {"the tree loaded again", [&] { Doors->Load_Doors(nullptr, QString(), 0); }},
        {"its doors bound elsewhere",
         [&] {
             // No door is left on panel 100, so the reused list must end up empty, with the former
             // regions removed from it.
             Exec("UPDATE Doors SET Code_Devices = 300");
             Doors->Load_Doors(nullptr, QString(), 0);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Change);
        c.Make();
        EXPECT_TRUE(same());
    }
    EXPECT_EQ(kept->Count(), 0);

    // the list and the nodes already there are the ones written over
    Exec("UPDATE Doors SET Code_Devices = 100");
    Doors->Load_Doors(nullptr, QString(), 0);
    ASSERT_TRUE(same());
    ASSERT_GT(kept->Count(), 0);
    // Kept only to compare addresses: the next call must return the same list and the same region
    // node, refilled and not allocated anew.
    const TDoors::TDoorList* list = kept.get();
    const TDoor* region = (*kept)[0];
    ASSERT_TRUE(same());
    EXPECT_EQ(kept.get(), list);
    EXPECT_EQ((*kept)[0], region);
}

TEST_P(TDoorsTest, DeleteOfUnsavedAndAddNodeNumbers)
{
    TDoor* n = nullptr;
    // The result is the position among the siblings: R2 has no children, so 0. At the top level
    // Plan already takes 0, so the second node gets 1.
    EXPECT_EQ(Doors->Add_Node(R2, n, nullptr), 0);
    EXPECT_EQ(n->Code_Parent, R2->Code);
    EXPECT_EQ(n->Parent, R2);
    EXPECT_EQ(n->Group_Type, TDoors::gtDoorGroup);
    EXPECT_EQ(n->Reader_Num, 1);
    EXPECT_EQ(Doors->Add_Node(nullptr, n, nullptr), 1);
    EXPECT_EQ(n->Parent, nullptr);
    R1->Item_No = 7;
    Doors->Save_Item_No(R1);
    EXPECT_EQ(Scalar(QString("SELECT Item_No FROM Doors WHERE Code = %1").arg(R1->Code)), 7);
}

// Parameterised tests run only once their suite is instantiated. The tests below are plain ones
// and stand outside this.
PORTAVO_DB_TEST_SUITE(TDoorsTest);

// ---------------------------------------------------------------- streams and texts

TEST(TDoorsStreamTest, DoorInfoDefaultsAndRoundTrip)
{
    TDoor d;
    const TBytes b = d.Door_Info_To_Bytes();
    // "Boş" and "HOŞ GELDİNİZ" take one byte a letter in the ANSI code page
    ASSERT_EQ(b.size(), 147u);
    // The stream opens with the number 100 in four bytes, highest byte first: 0x64 is 100.
    EXPECT_EQ(doorsHex(TBytes(b.begin(), b.begin() + 12)), "00 00 00 64 00 00 00 00 00 00 00 00");

    TDoor e;
    auto& z = e.Access_Zone;
    z.Monitor_No = 2;
    z.Monitor_IP = "192.168.1.20";
    z.Free_Item.Text = "Boş Yer";
    // Has its top bit set, so it comes back unchanged only if all 32 bits are kept and treated as
    // unsigned.
    z.Free_Item.Reserved = 0xDEADBEEF;
    z.Free_Item.Font.Name = "DejaVu Sans";
    z.Free_Item.Font.Size = 42;
    z.Free_Item.Font.Color = 0x00123456;
    // Only bold survives the stream: italic with underline comes back as 0, and bold with italic
    // as bold alone.
    z.Free_Item.Font.Style = fsItalic | fsUnderline;
    z.Welcome_Item.Font.Style = fsBold | fsItalic;
    TDoor r;
    r.Door_Info_From_Bytes(e.Door_Info_To_Bytes());
    EXPECT_EQ(r.Access_Zone.Monitor_No, 2);
    EXPECT_EQ(r.Access_Zone.Monitor_IP, "192.168.1.20");
    EXPECT_EQ(r.Access_Zone.Free_Item.Text, "Boş Yer");
    EXPECT_EQ(r.Access_Zone.Free_Item.Reserved, 0xDEADBEEFu);
    EXPECT_EQ(r.Access_Zone.Free_Item.Font.Name, "DejaVu Sans");
    EXPECT_EQ(r.Access_Zone.Free_Item.Font.Size, 42);
    EXPECT_EQ(r.Access_Zone.Free_Item.Font.Color, 0x00123456u);
    EXPECT_EQ(r.Access_Zone.Free_Item.Font.Style, 0u);          // italic and underline are not kept
    EXPECT_EQ(r.Access_Zone.Welcome_Item.Font.Style, fsBold);
    // These items were never set in e, so they show that default texts, fonts and colours pass
    // through the stream too.
    EXPECT_EQ(r.Access_Zone.Capacity_Item.Text, "Kapasite");
    EXPECT_EQ(r.Access_Zone.Capacity_Item.Font.Name, "Tahoma");
    EXPECT_EQ(r.Access_Zone.Capacity_Item.Font.Color, 0x000080FFu);
    EXPECT_EQ(r.Access_Zone.Welcome_Item.Font.Size, 80);

    // an older or empty stream keeps what is there
    TBytes old = e.Door_Info_To_Bytes();
    // Changes the last byte of the leading number, turning 100 into 99.
    old[3] = 99;
    r.Door_Info_From_Bytes(old);
    r.Door_Info_From_Bytes({});
    EXPECT_EQ(r.Access_Zone.Monitor_IP, "192.168.1.20");
}

TEST(TDoorsStreamTest, OpeningTimesAreWindowMajor)
{
    TDoors::TDoorOpeningTimes t;
    // Indexed by day first, then window. The stream turns this round: window 0 of all seven days,
    // then window 1. With 8 bytes per window, Days[1][0] starts at byte 8 and Days[0][1] at 7 * 8
    // = 56.
    t.Days[0][0].Begin = 480;
    t.Days[0][0].End = 1020;
    t.Days[1][0].Begin = 540;
    t.Days[1][0].End = 1440;
    t.Days[0][1].Begin = 1200;
    t.Days[0][1].End = 1260;
    t.Holiday.Periods[0].Begin = 1;
    const TBytes b = t.To_Bytes();
    ASSERT_EQ(b.size(), 560u);
    // Begin and End take four bytes each, highest first: 480 is 0x1E0, 1020 is 0x3FC, 540 is 0x21C
    // and 1440 is 0x5A0.
    EXPECT_EQ(doorsHex(TBytes(b.begin(), b.begin() + 16)), "00 00 01 E0 00 00 03 FC 00 00 02 1C 00 00 05 A0");
    EXPECT_EQ(doorsHex(TBytes(b.begin() + 56, b.begin() + 64)), "00 00 04 B0 00 00 04 EC"); // Monday window 1

    TDoors::TDoorOpeningTimes r;
    // Set before reading because the stream does not carry allowances: 7 must still be there
    // afterwards. The holiday period is not carried either, so r keeps its own -1 and not the 1
    // set in t.
    r.Days[3][3].Access_Count = 7;
    r.From_Bytes(b);
    EXPECT_EQ(r.Days[1][0].End, 1440);
    EXPECT_EQ(r.Days[0][1].Begin, 1200);
    EXPECT_EQ(r.Days[3][3].Access_Count, 7);
    EXPECT_EQ(r.Holiday.Periods[0].Begin, -1);
    // Ten bytes hold the first window and two bytes of the next. Days[1][0] held 540 and 1440 from
    // the full read, so the zeros show that times missing from a short stream are cleared.
    r.From_Bytes(TBytes(b.begin(), b.begin() + 10));
    EXPECT_EQ(r.Days[0][0].Begin, 480);
    EXPECT_EQ(r.Days[1][0].Begin, 0);
    EXPECT_EQ(r.Days[1][0].End, 0);
}

TEST(TDoorsStreamTest, DirectionAndReaderTexts)
{
    const std::pair<int, QString> directions[] = {{0, "Giriş-Çıkış"}, {1, "Giriş"}, {2, "Çıkış"}, {3, "keep"}};
    for (const auto& [d, text] : directions) {
        // Set anew on each pass, so a text left from the previous direction cannot pass for a
        // result. Direction 3 is unknown and leaves the string as it was.
        QString s = "keep";
        TDoors::Direction_Text(d, s);
        EXPECT_EQ(s, text);
    }
    TDoor door;
    door.Device_Name = "Lobby";
    door.Reader_Num = 3;
    // Starts non-empty to show that a door without a panel clears the text, even though it has a
    // device name.
    QString s = "x";
    TDoors::Reader_Text(&door, s);
    EXPECT_EQ(s, "");
    door.Code_Devices = 5;
    TDoors::Reader_Text(&door, s);
    EXPECT_EQ(s, "(Lobby |  3.Okuyucu)");
}
