/*
 * Drives TDevicesMan against a real database and then, without one, its control filling, its
 * reader work groups and the clipboard TCopyMan. The database tests save a device first, because
 * the save gives it the Code that rows in Doors, Access_Groups and Logs refer to, and then look at
 * the tables with plain SQL as well as through the manager. Failures are provoked with triggers or
 * by deleting rows directly. Two tests create a whole TMainClass, for its door tree and for the
 * relay helpers in its Tools.
 */
#include "controls/TListItems.h"
#include "controls/TTarnGrid.h"
#include "controls/TWexoListView.h"
#include "core/tarnDB.h"
#include "model/TDevicesMan.h"
#include "model/TMainClass.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TTestWindow.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A device as the devices window would fill it in.
void FillDevice(TDevice& d, const QString& Name, const QString& Address)
{
    d.Device_Name = Name;
    d.IP_Addr = Address;
    d.Port = 4001;
    d.Device_Num = 3;
    // Wider than 32 bits, so a column or conversion that cuts the number would show up after the
    // reload.
    d.Device_Id = 0x1234567890LL;
    d.Set_Model(0, TDevice::Model_Name(5), false);
    d.Device_Version = "9.9.7";
    d.Device_Serial_No = "SN-77";
    d.Log_Rollback_Count = 12;
    d.Status = 4;
    d.Description = "Kişiler cihaza gönderildi.";
    d.Device_Sensors = 0x2A;
    d.Changed = true;
    TPanelDeviceInfo& p = d.Device_Info.Panel_Info;
    p.Baudrate = 9600;
    p.Relay_Names.Names[2] = "Otopark";
    // All 16 readers get a name although model 5 has 8: the panel settings hold 16 readers
    // whatever the model.
    for (int n = 1; n <= 16; ++n)
        p.Readers.Reader(n)->Set_Reader_Name(QString("%1 Okuyucu-%2").arg(Name).arg(n));
}

} // namespace

class TDevicesManTest : public DbFixture
{
protected:
    // The statement must name its result column N. The value is read before the data set is
    // destroyed.
    int64_t Count(const QString& Sql)
    {
        auto q = DB().CreateQuery(Sql, false, ctOpenForwardOnly);
        q->Open();
        const int64_t n = q->FieldByName("N").AsLargeInt();
        tarnDB::DestroyDataSet(q);
        return n;
    }
    void Exec(const QString& Sql)
    {
        auto q = DB().CreateQuery(Sql, false, ctOpenForwardOnly);
        q->ExecSQL();
        tarnDB::DestroyDataSet(q);
    }
    // A door and an access-group entry bound to reader Reader of device Code, and a passage.
    void Bind(int64_t Code, int Reader, int64_t RowCode)
    {
        // RowCode becomes the Code of the door and of the access-group entry and the Indeks of the
        // passage, so each call needs its own number. The short texts and the relay count 8 are
        // placeholders that a later save or delete visibly replaces; Index_Display_Name is left
        // unset.
        Exec(QString("INSERT INTO Doors (Code, Code_Devices, Reader_Num, Relay_Count, Device_IP, Device_Name, "
                     "Reader_Name, Display_Name, Group_Type, Deleted) VALUES (%1, %2, %3, 8, 'ip', 'dev', 'r', "
                     "'d', 3, 0)")
                 .arg(RowCode)
                 .arg(Code)
                 .arg(Reader));
        Exec(QString("INSERT INTO Access_Groups (Code, Code_Devices, Reader_Num, Relay_Count, Display_Name, "
                     "Door_Name, Group_Type, Deleted) VALUES (%1, %2, %3, 8, 'd', 'd', 3, 0)")
                 .arg(RowCode)
                 .arg(Code)
                 .arg(Reader));
        Exec(QString("INSERT INTO Logs (Code_Devices, Reader_Num, Event, Indeks) VALUES (%1, %2, 0, %3)")
                 .arg(Code)
                 .arg(Reader)
                 .arg(RowCode));
    }
    // Makes the database refuse an operation on a table: Action "skip" drops inserted
    // rows without an error, "fail" raises.
    void Trigger(const QString& Table, const QString& When, const QString& Action)
    {
        QString error;
        const QString name = "t_" + Table + "_" + Action;
        QStringList s;
        // PostgreSQL needs a trigger function before the trigger, hence two statements; SQLite
        // takes the action inside the trigger body. RETURN NULL and RAISE(IGNORE) both cancel the
        // row quietly, so the caller sees no error, just no affected row.
        if (IsPostgres()) {
            s << "CREATE OR REPLACE FUNCTION f_" + Action + "() RETURNS trigger AS $$ BEGIN " +
                     (Action == "skip" ? "RETURN NULL;" : "RAISE EXCEPTION 'refused';") + " END $$ LANGUAGE plpgsql"
              << "CREATE TRIGGER " + name + " BEFORE " + When + " ON " + Table +
                     " FOR EACH ROW EXECUTE FUNCTION f_" + Action + "()";
        } else {
            s << "CREATE TRIGGER " + name + " BEFORE " + When + " ON " + Table + " BEGIN SELECT " +
                     (Action == "skip" ? "RAISE(IGNORE)" : "RAISE(ABORT, 'refused')") + "; END";
        }
        // A failed ASSERT leaves this helper but not the calling test, which is marked as failed
        // and runs on.
        ASSERT_TRUE(Test->Raw(s, &error)) << error.toStdString();
    }
};

TEST_P(TDevicesManTest, StoreReloadAndCompare)
{
    TDevicesMan man(&DB());
    TDevice* d = man.Devices.Add();
    FillDevice(*d, "Ana Giriş", " 192.168.1.20 ");
    d->Deleted = 5; // a new row is always live
    ASSERT_TRUE(man.Save_Device(*d));
    EXPECT_GT(d->Code, 0);
    EXPECT_GT(d->Id, 0);
    EXPECT_FALSE(d->Changed);
    // The save fills the index columns itself. The address index equals that of the trimmed
    // address, so the blanks typed around it do not hinder a search.
    EXPECT_EQ(Count(QString("SELECT COUNT(*) AS N FROM Devices WHERE Deleted = 0 AND Index_IP_Addr = '%1' AND "
                            "Index_Device_Name = 'anagiris'")
                        .arg(TDevice::Make_IP_Index("192.168.1.20", 4001))),
              1);

    // Loading into a separate list leaves man.Devices alone, so d stays valid for the comparison
    // below.
    TDeviceList loaded;
    man.Load_Devices(&loaded, 0);
    ASSERT_EQ(loaded.Count(), 1);
    const TDevice& l = *loaded[0];
    EXPECT_EQ(l.Id, d->Id);
    EXPECT_EQ(l.Code, d->Code);
    EXPECT_EQ(l.Device_Name, "Ana Giriş");
    EXPECT_EQ(l.IP_Addr, "192.168.1.20"); // trimmed
    EXPECT_EQ(l.Port, 4001);
    EXPECT_EQ(l.Device_Num, 3);
    EXPECT_EQ(l.Device_Id, 0x1234567890LL);
    EXPECT_EQ(l.Device_Model, 5);
    EXPECT_EQ(l.Device_Version, "9.9.7");
    EXPECT_EQ(l.Device_Serial_No, "SN-77");
    EXPECT_EQ(l.FReader_Count, 3);
    EXPECT_EQ(l.FRelay_Count, 8);
    // The device was set up by name, which leaves its own Last_ counts at a new device's 4 and 16.
    // The loaded record has 3 and 8 instead, the same as its stored counts.
    EXPECT_EQ(l.Last_Reader_Count, 3);
    EXPECT_EQ(l.Last_Relay_Count, 8);
    EXPECT_EQ(l.Log_Rollback_Count, 12);
    EXPECT_EQ(l.Status, 4);
    EXPECT_EQ(l.Description, "Kişiler cihaza gönderildi.");
    EXPECT_EQ(l.Device_Sensors, 0x2A);
    EXPECT_EQ(l.Device_Info_Bytes(), d->Device_Info_Bytes());
    EXPECT_EQ(l.Device_Info.Panel_Info.Relay_Names.Names[2], "Otopark");

    // an update goes to the same row, Deleted included; the Commands column reads into the set
    d->Deleted = 0;
    d->Device_Name = "Yan Giriş";
    d->Changed = true;
    ASSERT_TRUE(man.Save_Device(*d));
    // Kept in a variable because the next load into man.Devices replaces its records, after which
    // d must not be used.
    const int64_t code = d->Code;
    // 5 is 1 + 4, monitoring and update. The set built from the same two commands has Bits 2 + 8,
    // so the column cannot be copied into Bits as it stands.
    Exec(QString("UPDATE Devices SET Commands = 5 WHERE Code = %1").arg(code));
    man.Load_Devices(nullptr, 0);
    ASSERT_EQ(man.Devices.Count(), 1);
    EXPECT_EQ(man.Devices[0]->Device_Name, "Yan Giriş");
    EXPECT_EQ(man.Devices[0]->Commands, (TDevice::TDeviceSynchronizeCommandParams{TDevice::dcMonitoring,
                                                                                   TDevice::dcSynchronize_Update}));
    EXPECT_EQ(man.Find_Device(code), man.Devices[0]) << "the reload replaced the records";
    EXPECT_EQ(man.Find_Device(code + 1), nullptr);
    // The second argument selects by the Deleted column. No row has 1, and the list is emptied
    // rather than left with the earlier records.
    man.Load_Devices(nullptr, 1);
    EXPECT_EQ(man.Devices.Count(), 0);
}

TEST_P(TDevicesManTest, UpdateOfAVanishedRowKeepsChanged)
{
    TDevicesMan man(&DB());
    TDevice d;
    FillDevice(d, "Depo", "10.0.0.9");
    ASSERT_TRUE(man.Save_Device(d));
    // The row goes away behind the manager's back, so the update touches no row. The save must
    // report that and leave Changed set, or the edit would pass for stored.
    Exec(QString("DELETE FROM Devices WHERE Code = %1").arg(d.Code));
    d.Changed = true;
    EXPECT_FALSE(man.Save_Device(d));
    EXPECT_TRUE(d.Changed);
}

TEST_P(TDevicesManTest, RefusedInsertLeavesTheDeviceUnstored)
{
    // The table has to exist before a trigger can be put on it, so the database is asked for
    // first.
    DB();
    Trigger("Devices", "INSERT", "skip");
    TDevicesMan man(&DB());
    TDevice d;
    FillDevice(d, "Depo", "10.0.0.9");
    // The insert raises no error here, so the save has to notice by itself that no row arrived.
    // Code and Id stay 0; otherwise the device would carry a code that leads to no row.
    EXPECT_FALSE(man.Save_Device(d));
    EXPECT_EQ(d.Code, 0);
    EXPECT_EQ(d.Id, 0);
    EXPECT_TRUE(d.Changed);
}

TEST_P(TDevicesManTest, ReaderNamesOfAllSixteenReadersReachDoorsAndAccessGroups)
{
    TDevicesMan man(&DB());
    TDevice d;
    FillDevice(d, "Kapı", "10.0.0.5");
    // Model 12 has a single reader, yet rows for readers 1 to 16 are bound below and each must
    // follow the save: the update may not stop at the model's reader count.
    d.Set_Model(0, TDevice::Model_Name(12), false); // one reader, two relays
    ASSERT_TRUE(man.Save_Device(d));
    for (int r = 1; r <= 16; ++r)
        Bind(d.Code, r, 100 + r);
    // Same reader number but a different Code_Devices, so an update that matched on Reader_Num
    // alone would change this row.
    Bind(d.Code + 1, 2, 200); // another panel's reader 2 stays
    d.Device_Info.Panel_Info.Readers.Reader(16)->Set_Reader_Name("Arka Kapı");
    ASSERT_TRUE(man.Save_Device(d));

    for (int r = 1; r <= 16; ++r) {
        const QString name = d.Device_Info.Panel_Info.Readers.Reader(r)->Name();
        auto q = DB().CreateQuery(QString("SELECT * FROM Doors WHERE Code = %1").arg(100 + r), false,
                                  ctOpenForwardOnly);
        q->Open();
        EXPECT_EQ(q->FieldByName("Display_Name").AsString(), name);
        EXPECT_EQ(q->FieldByName("Reader_Name").AsString(), name);
        EXPECT_EQ(q->FieldByName("Device_Name").AsString(), "Kapı");
        EXPECT_EQ(q->FieldByName("Device_IP").AsString(), "10.0.0.5");
        // Bind stored 8 relays; 2 is the count of model 12, so the save passes on the relay count
        // together with the names.
        EXPECT_EQ(q->FieldByName("Relay_Count").AsInteger(), 2);
        EXPECT_EQ(q->FieldByName("Index_Display_Name").AsString(), TMainClass::Tools::Index_Text(name, 30, false, ' '));
        tarnDB::DestroyDataSet(q);
        q = DB().CreateQuery(QString("SELECT * FROM Access_Groups WHERE Code = %1").arg(100 + r), false,
                             ctOpenForwardOnly);
        q->Open();
        EXPECT_EQ(q->FieldByName("Display_Name").AsString(), name);
        EXPECT_EQ(q->FieldByName("Door_Name").AsString(), name);
        EXPECT_EQ(q->FieldByName("Relay_Count").AsInteger(), 2);
        tarnDB::DestroyDataSet(q);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM Doors WHERE Code = 200 AND Display_Name = 'd'"), 1);
    // Row 116 belongs to reader 16, renamed before the second save. Its index follows the new
    // name: lower case, no blank, ı as i.
    EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM Doors WHERE Code = 116 AND Index_Display_Name = 'arkakapi'"), 1);
}

TEST_P(TDevicesManTest, DeleteUnbindsAndRemovesEverythingOfTheDevice)
{
    TDevicesMan man(&DB());
    // Doors bound to no device have Code_Devices 0, as the checks further down show, so a deletion
    // by code 0 could match them. Codes of 0 and below are refused.
    EXPECT_FALSE(man.Delete_Device(0));
    EXPECT_FALSE(man.Delete_Device(-5));
    TDevice a, b;
    FillDevice(a, "A", "10.0.0.1");
    FillDevice(b, "B", "10.0.0.2");
    ASSERT_TRUE(man.Save_Device(a));
    ASSERT_TRUE(man.Save_Device(b));
    Bind(a.Code, 1, 11);
    Bind(a.Code, 2, 12);
    Bind(b.Code, 1, 21);
    // what the deletion will take, counted for the operator's question
    EXPECT_EQ(man.Log_Count(a.Code), 2);
    EXPECT_EQ(man.Log_Count(b.Code), 1);

    ASSERT_TRUE(man.Delete_Device(a.Code));
    EXPECT_EQ(man.Log_Count(a.Code), 0);
    // The query has no condition on Deleted, so the row must really be gone and not just be
    // flagged.
    EXPECT_EQ(Count(QString("SELECT COUNT(*) AS N FROM Devices WHERE Code = %1").arg(a.Code)), 0);
    EXPECT_EQ(Count(QString("SELECT COUNT(*) AS N FROM Logs WHERE Code_Devices = %1").arg(a.Code)), 0);
    // The doors survive the device: the binding, the address and the device and reader names are
    // cleared, while Display_Name keeps its text.
    EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM Doors WHERE Code IN (11, 12) AND Code_Devices = 0 AND Reader_Num = 0 "
                    "AND Relay_Count = 0 AND Device_IP = '' AND Device_Name = '' AND Reader_Name = '' "
                    "AND Display_Name = 'd'"),
              2);
    EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM Access_Groups WHERE Code IN (11, 12) AND Code_Devices = 0 "
                    "AND Reader_Num = 0 AND Relay_Count = 0"),
              2);
    // the other device keeps everything
    EXPECT_EQ(Count(QString("SELECT COUNT(*) AS N FROM Logs WHERE Code_Devices = %1").arg(b.Code)), 1);
    EXPECT_EQ(Count(QString("SELECT COUNT(*) AS N FROM Doors WHERE Code = 21 AND Code_Devices = %1").arg(b.Code)), 1);
    // a device no longer there: nothing to delete, nothing changed
    EXPECT_FALSE(man.Delete_Device(a.Code));
}

TEST_P(TDevicesManTest, DeleteWhoseLastStepFailsChangesNothing)
{
    TDevicesMan man(&DB());
    TDevice a;
    FillDevice(a, "A", "10.0.0.1");
    ASSERT_TRUE(man.Save_Device(a));
    Bind(a.Code, 1, 11);
    // The refusal hits the device row itself, after the doors and access groups were unbound and
    // the passages removed. Those steps must be rolled back, so the checks below look for the
    // values Bind wrote.
    Trigger("Devices", "DELETE", "fail");
    // The database error reaches the caller as an exception; false is the answer for a device that
    // is not there.
    EXPECT_ANY_THROW(man.Delete_Device(a.Code));
    EXPECT_EQ(Count(QString("SELECT COUNT(*) AS N FROM Devices WHERE Code = %1").arg(a.Code)), 1);
    EXPECT_EQ(Count(QString("SELECT COUNT(*) AS N FROM Logs WHERE Code_Devices = %1").arg(a.Code)), 1);
    EXPECT_EQ(Count(QString("SELECT COUNT(*) AS N FROM Doors WHERE Code = 11 AND Code_Devices = %1 AND "
                            "Reader_Num = 1 AND Device_Name = 'dev'")
                        .arg(a.Code)),
              1);
    EXPECT_EQ(Count(QString("SELECT COUNT(*) AS N FROM Access_Groups WHERE Code = 11 AND Code_Devices = %1")
                        .arg(a.Code)),
              1);
    // the connection is usable afterwards
    EXPECT_TRUE(man.Save_Status(a));
}

TEST_P(TDevicesManTest, RunTimeColumns)
{
    TDevicesMan man(&DB());
    TDevice d;
    FillDevice(d, "A", "10.0.0.1");
    // Before the first save there is no row to update, so all three partial saves return false.
    // They do so again once the row has been deleted, as the last line checks for the status.
    EXPECT_FALSE(man.Save_Status(d));
    EXPECT_FALSE(man.Save_Log_Rollback_Count(d));
    EXPECT_FALSE(man.Save_Device_Sensors(d));
    ASSERT_TRUE(man.Save_Device(d));
    d.Status = 9;
    d.Description = "Bağlantı yok";
    // This is 2 to the power of 32; cut to 32 bits it would come back as 0.
    d.Log_Rollback_Count = 0x100000000LL;
    d.Device_Sensors = 7;
    EXPECT_TRUE(man.Save_Status(d));
    EXPECT_TRUE(man.Save_Log_Rollback_Count(d));
    EXPECT_TRUE(man.Save_Device_Sensors(d));
    man.Load_Devices(nullptr, 0);
    ASSERT_EQ(man.Devices.Count(), 1);
    EXPECT_EQ(man.Devices[0]->Status, 9);
    EXPECT_EQ(man.Devices[0]->Description, "Bağlantı yok");
    EXPECT_EQ(man.Devices[0]->Log_Rollback_Count, 0x100000000LL);
    EXPECT_EQ(man.Devices[0]->Device_Sensors, 7);
    Exec(QString("DELETE FROM Devices WHERE Code = %1").arg(d.Code));
    EXPECT_FALSE(man.Save_Status(d));
}

// The station's door tree names the work groups: each reader with a door of the panel in
// a region gets the region's number and the number of the region its door leads to.
TEST_P(TDevicesManTest, ReadersTakeTheirWorkGroupsFromTheStationsDoorTree)
{
    // Declared before the main class, so the directory is removed after it: locals are destroyed
    // in reverse order.
    QTemporaryDir home;
    if (IsPostgres())
        qputenv("PORTAVO_HOME", home.path().toUtf8());
    auto m = TMainClass::Create(&Test->Info);
    ASSERT_TRUE(m);
    TDoors& doors = m->Doors();
    // Add_Node hands the new node back through n. The node is saved at once because later calls
    // use its Door_Group_Id as a link target. A lambda that returns a value cannot use ASSERT,
    // hence the EXPECT.
    auto add = [&](TDoors::TDoor* Parent, uint8_t Type, int64_t Device, int Reader, int Linked) {
        TDoors::TDoor* n = nullptr;
        doors.Add_Node(Parent, n, nullptr);
        n->Group_Type = Type;
        n->Display_Name = "n";
        n->Code_Devices = Device;
        n->Reader_Num = Reader;
        n->Linked_Door_Group_Id = Linked;
        EXPECT_TRUE(doors.Save_Door(n));
        return n;
    };
    // The tree has two regions under one plan. The hall holds reader 1 and, inside a folder,
    // reader 3, whose door leads to the lab; the lab holds reader 4, whose door leads back to the
    // hall, and a door of panel 200.
    TDoors::TDoor* plan = add(nullptr, TDoors::gtPlan, 0, 1, 0);
    TDoors::TDoor* hall = add(plan, TDoors::gtDoorGroup, 0, 1, 0);
    TDoors::TDoor* lab = add(plan, TDoors::gtDoorGroup, 0, 1, 0);
    add(hall, TDoors::gtDoor, 100, 1, 0);
    TDoors::TDoor* folder = add(hall, TDoors::gtFolder, 0, 1, 0);
    add(folder, TDoors::gtDoor, 100, 3, lab->Access_Zone.Door_Group_Id);
    add(lab, TDoors::gtDoor, 100, 4, hall->Access_Zone.Door_Group_Id);
    add(lab, TDoors::gtDoor, 200, 2, 0); // another panel
    // The ids are copied as numbers before the tree is loaded again, so the node pointers are not
    // needed afterwards.
    const uint32_t hallId = uint32_t(hall->Access_Zone.Door_Group_Id);
    const uint32_t labId = uint32_t(lab->Access_Zone.Door_Group_Id);
    ASSERT_NE(hallId, labId);
    doors.Load_Doors(nullptr, QString(), 0); // the stored tree, as the station has it

    TDevice d;
    d.Code = 100;
    // A leftover group on a reader without a door of this panel. It must end as 0, which shows
    // both that old values are cleared and that reader 2 of panel 200 is not mistaken for this
    // one.
    d.Device_Info.Panel_Info.Readers.Reader(2)->Work_Group.Group_Id = 99;
    m->Devices().Set_Reader_Work_Groups(d);
    // A reference into the device, so the check after the second call sees the new values too.
    const auto& r = d.Device_Info.Panel_Info.Readers;
    EXPECT_EQ(r.Reader(1)->Work_Group.Group_Id, hallId);
    EXPECT_EQ(r.Reader(1)->Work_Group.Parent_Group_Id, 0u);
    EXPECT_EQ(r.Reader(3)->Work_Group.Group_Id, hallId) << "a door in a folder of the region";
    EXPECT_EQ(r.Reader(3)->Work_Group.Parent_Group_Id, labId);
    EXPECT_EQ(r.Reader(4)->Work_Group.Group_Id, labId);
    EXPECT_EQ(r.Reader(4)->Work_Group.Parent_Group_Id, hallId);
    EXPECT_EQ(r.Reader(2)->Work_Group.Group_Id, 0u) << "the other panel's door names no reader here";

    d.Code = 0; // unsaved: no door is taken, not even those bound to no panel
    m->Devices().Set_Reader_Work_Groups(d);
    EXPECT_EQ(r.Reader(1)->Work_Group.Group_Id, 0u);
}

TEST_P(TDevicesManTest, RelayItemsAndCheckedMask)
{
    QTemporaryDir home;
    if (IsPostgres())
        qputenv("PORTAVO_HOME", home.path().toUtf8());
    auto m = TMainClass::Create(&Test->Info);
    ASSERT_TRUE(m);
    // The relay helpers get just a device code and find the device through this global. It is
    // reset at the end of the test, before m is destroyed, so that no later test meets a dangling
    // pointer.
    MainClass = m.get();
    TDevice* d = m->Devices().Devices.Add();
    d->Code = 42;

    TWexoListView view;
    QString text = "eski";
    // Mask 5 has bits 0 and 2 set, which are relays 1 and 3. The list gets an item for each of the
    // 4 relays, while the text names the checked ones and replaces what it held.
    TMainClass::Tools::Fill_Relay_Items(5, 4, 42, &view.Items(), text);
    EXPECT_EQ(text, "Röle-1, Röle-3");
    ASSERT_EQ(view.Items().Count(), 4);
    EXPECT_EQ(view.Items()[2]->Caption, "Röle-3");
    EXPECT_TRUE(view.Items()[0]->Checked());
    EXPECT_FALSE(view.Items()[1]->Checked());
    EXPECT_TRUE(view.Items()[2]->Checked());

    // an unknown device leaves the list alone
    TMainClass::Tools::Fill_Relay_Items(0xFFFF, 4, 43, &view.Items(), text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(view.Items().Count(), 4);

    // a count beyond the 16 relay names stops at the names; bits above 31 are never read
    TMainClass::Tools::Fill_Relay_Items(0x80008000u, 100, 42, &view.Items(), text);
    EXPECT_EQ(view.Items().Count(), 16);
    EXPECT_EQ(text, "Röle-16");
    // 0x82 is 130, and modulo 128 that leaves 2 relays. Without a list just the text is built.
    TMainClass::Tools::Fill_Relay_Items(1, 0x80 + 2, 42, nullptr, text); // the count is taken modulo 128
    EXPECT_EQ(text, "Röle-1");

    // the mask: bits of the items only
    uint32_t mask = 0xFFFFFF00u | 0x5A;
    TMainClass::Tools::Fill_Relay_Items(0x81, 8, 42, &view.Items(), text);
    TMainClass::Tools::Mask_Of_Checked_Items(mask, view.Items());
    EXPECT_EQ(mask, 0xFFFFFF00u | 0x81);
    // Brings the list to 48 items. Those from index 8 on are checked in turn, which fills bits 8
    // to 31 with 0x555555; items beyond index 31 have no bit in the mask and must not disturb it.
    for (int i = 0; i < 40; ++i)
        view.Items().Add()->SetChecked(i % 2 == 0);
    mask = 0;
    TMainClass::Tools::Mask_Of_Checked_Items(mask, view.Items());
    EXPECT_EQ(mask & 0xFF, 0x81u);
    EXPECT_EQ(mask >> 8, 0x555555u);
    MainClass = nullptr;
}

PORTAVO_DB_TEST_SUITE(TDevicesManTest);

TEST(TDevicesManFillTest, GridOfThreeOrNineColumnsAndListView)
{
    // Filling controls and naming work groups use records in memory, so no database is given.
    TDevicesMan man(nullptr);
    for (const char* name : {"B", "A"}) {
        TDevice* d = man.Devices.Add();
        FillDevice(*d, name, QString("10.0.0.%1").arg(name[0] == 'A' ? 1 : 2));
        d->Skip = name[0] == 'A';
    }
    TTestWindow w;
    auto* narrow = new TTarnGrid(&w);
    // Column 0 is not filled, which leaves two for name and address. The grid starts with 5 rows
    // and old text in the last; filling cuts it to 3, a heading and one row per device, so grid
    // row 2 belongs to man.Devices[1].
    narrow->SetColCount(3);
    narrow->SetRowCount(5);
    narrow->Loaded();
    narrow->SetCells(2, 4, "eski");
    man.Fill_Control(narrow, nullptr);
    EXPECT_EQ(narrow->RowCount(), 3);
    EXPECT_EQ(narrow->Cells(1, 1), "B");
    EXPECT_EQ(narrow->Cells(2, 2), "10.0.0.1");
    EXPECT_EQ(narrow->RowObjectAs<TDevice>(2), man.Devices[1]);

    auto* wide = new TTarnGrid(&w);
    wide->SetColCount(10);
    wide->Loaded();
    man.Fill_Control(wide, nullptr);
    EXPECT_EQ(wide->RowCount(), 3);
    const QStringList row{"A", "10.0.0.1", "4001", TDevice::Model_Name(5), "8", "8", "9.9.7", "12",
                          "Kişiler cihaza gönderildi."};
    for (int c = 1; c <= 9; ++c)
        EXPECT_EQ(wide->Cells(c, 2), row[c - 1]) << c;

    TDeviceList copy;
    // The view's items point at the devices of the list passed in, here the copy, so that list has
    // to live as long as the view uses them.
    copy.Assign(man.Devices);
    auto* view = new TWexoListView(&w);
    man.Fill_Control(view, &copy);
    ASSERT_EQ(view->Items().Count(), 2);
    EXPECT_EQ(view->Items()[1]->Data, copy[1]);
    // The check mark shows Skip, which is set for A alone.
    EXPECT_TRUE(view->Items()[1]->Checked());
    EXPECT_FALSE(view->Items()[0]->Checked());
    EXPECT_EQ(view->Items()[1]->SubItems, (QStringList{"10.0.0.1", "A", TDevice::Model_Name(5), "", ""}));

    QObject other;
    man.Fill_Control(&other, nullptr); // left alone
}

TEST(TDevicesManWorkGroupTest, DoorsNameTheirReadersWorkGroups)
{
    TDevicesMan man(nullptr);
    TDevice d;
    d.Device_Info.Panel_Info.Readers.Reader(5)->Work_Group.Group_Id = 99;
    int64_t asked = -1;
    man.Get_Device_Doors = [&](int64_t Code) {
        asked = Code;
        // Each entry is a region's number followed by pairs of reader number and linked region.
        // Readers 0 and 17 lie outside 1 to 16 and are passed over; reader 3 occurs in both
        // regions, which settles the order.
        return TDevicesMan::TDeviceDoors{{7, {{1, 70}, {3, 71}, {0, 5}, {17, 5}}}, {8, {{3, 80}}}};
    };
    man.Set_Reader_Work_Groups(d);
    EXPECT_EQ(asked, 1) << "an unsaved device finds no door";
    const auto& r = d.Device_Info.Panel_Info.Readers;
    EXPECT_EQ(r.Reader(1)->Work_Group.Group_Id, 7u);
    EXPECT_EQ(r.Reader(1)->Work_Group.Parent_Group_Id, 70u);
    EXPECT_EQ(r.Reader(3)->Work_Group.Group_Id, 8u) << "the last door of a reader wins";
    EXPECT_EQ(r.Reader(3)->Work_Group.Parent_Group_Id, 80u);
    EXPECT_EQ(r.Reader(5)->Work_Group.Group_Id, 0u) << "cleared";
    EXPECT_EQ(r.Reader(16)->Work_Group.Group_Id, 0u);

    d.Code = 555;
    man.Get_Device_Doors = nullptr;
    // Reader 1 still has group 7 from the first call, so the 0 below shows that clearing does not
    // depend on the callback.
    man.Set_Reader_Work_Groups(d);
    EXPECT_EQ(r.Reader(1)->Work_Group.Group_Id, 0u) << "without a door tree no reader has a group";
}

TEST(TCopyManTest, PasteKeepsTheTargetsNumberAndName)
{
    TCopyMan clip;
    TDevice source, target;
    TPDeviceLib::TReader& from = *source.Device_Info.Panel_Info.Readers.Reader(1);
    from.Set_Reader_Name("Kaynak");
    from.Card_Read_Rate = 9;
    from.Two_Man_Rule = true;
    from.Sensors.Sensor2.NoLog = true;
    clip.Copy_Reader(source, from);
    TPDeviceLib::TReader& to = *target.Device_Info.Panel_Info.Readers.Reader(3);
    // Reader 3 gets a name of its own before the paste, since the settings are to change while its
    // number and name stay.
    to.Set_Reader_Name("Giriş");
    clip.Paste_Reader(target, to);
    EXPECT_EQ(to.Reader_Num, 3);
    EXPECT_EQ(to.Name(), "Giriş");
    EXPECT_EQ(to.Card_Read_Rate, 9u);
    EXPECT_TRUE(to.Two_Man_Rule);
    EXPECT_TRUE(to.Sensors.Sensor2.NoLog);

    // sensors, local sensors, whole settings
    TPDeviceLib::TReader::TReaderSensors sensors;
    clip.Copy_Reader_Sensors(source, from.Sensors);
    clip.Paste_Reader_Sensors(target, sensors);
    EXPECT_TRUE(sensors.Sensor2.NoLog);
    source.Device_Info.Panel_Info.Baudrate = 19200;
    clip.Copy_Device_Info(source);
    clip.Paste_Device_Info(target);
    // Unlike the paste of a single reader, this one spares no field: the byte forms match
    // completely.
    EXPECT_EQ(target.Device_Info_Bytes(), source.Device_Info_Bytes());

    // relay windows of a day: cut empties it, paste gives it to another day
    auto& week = source.Device_Info.Panel_Info.Relays_Week_List;
    week[1]->FillUpTo(1);
    week[1]->Items(0)->Hour1 = 8;
    week[1]->Items(0)->Relay = 2;
    clip.Cut_Relays(source, 2);
    // An hour of 255 marks an empty window; the item itself is still there after the cut.
    EXPECT_EQ(week[1]->Items(0)->Hour1, 255);
    clip.Paste_Relays(source, 7);
    EXPECT_EQ(week[6]->Items(0)->Hour1, 8);
    EXPECT_EQ(week[6]->Items(0)->Relay, 2);
    clip.Paste_Relays(source, 0); // no such day
    clip.Paste_Relays(source, 8);
}

TEST(TCopyManTest, CtrlVOnTheLastRowMovesToTheFirst)
{
    TTestWindow w(QSize(400, 200));
    auto* grid = new TTarnGrid(&w);
    grid->setGeometry(0, 0, 400, 200);
    grid->SetColCount(3);
    grid->SetRowCount(4);
    grid->Loaded();
    grid->SetCells(1, 1, "08:30");
    TCopyMan clip;
    grid->OnKeyDown = [&](QObject*, uint16_t& Key, TShiftState Shift) { clip.Grid_Key_Down(*grid, Key, Shift); };
    // Key presses need an active window and a focused grid; without them the copy and paste checks
    // below would mean nothing.
    ASSERT_TRUE(w.ShowActive());
    ASSERT_TRUE(TTestWindow::Focus(grid));
    grid->SetColRow(1, 1);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clip.Paste_Text(), "08:30");
    // With 4 rows and the heading in row 0, row 3 is the last. Pasting fills the current cell
    // first and then moves down, from 3 round to 1 and, further below, from 2 to 3.
    grid->SetColRow(1, 3);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->Cells(1, 3), "08:30");
    EXPECT_EQ(grid->Row(), 1);
    grid->SetColRow(1, 2);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->Cells(1, 2), "08:30");
    EXPECT_EQ(grid->Row(), 3);
}
