/*
 * Drives synchronization cycles of a device worker against a simulated panel and compares three
 * places afterwards: what the simulator received or holds, what the database rows say, and what
 * the device and door objects carry in memory. The fixture saves two devices, builds a small door
 * tree and registers the managers that the cycle works with. A test then prepares the simulator or
 * the tree, runs a command and reads the results back. The database is a test parameter, so some
 * tests carry both a PostgreSQL and an SQLite form of their SQL. Two plain tests at the start need
 * neither panel nor database.
 */
#include "core/Ansi.h"
#include "core/tarnBytes.h"
#include "core/tarnDB.h"
#include "model/TAccessGroups.h"
#include "model/TDevicesMan.h"
#include "model/TDoors.h"
#include "model/TLogs.h"
#include "model/TPersoneller.h"
#include "panel/PanelProtocol.h"
#include "panel/TPHaberlesme.h"
#include "sync/TSynchronizeCommand.h"
#include "sync/TSynchronizeCycle.h"
#include "tests/sync/LoopbackPanelTest.h"
#include "tests/sync/SyncTestSupport.h"
#include "tests/support/PgProxy.h"

#include <QSet>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace {

using P = PanelProtocol;
using Q = TDeviceCommandProccess;
using TDoor = TDoors::TDoor;

// The poll used throughout the tests. It asks for the logs and for their removal from the panel
// once read, which is why WaitingLogs drops as cycles succeed.
TSynchronizeCommand Cycle_Monitoring()
{
    TSynchronizeCommand c;
    c.Read_Logs = true;
    c.Delete_After_Reading = true;
    c.Param = TDevice::dcMonitoring;
    return c;
}

// Update and Param are set from the same argument so that they cannot disagree. With true the
// write goes over what the panel holds and keeps its zone counts; with false it is the clean
// write, which replaces them with the station's.
TSynchronizeCommand Writing(bool Update)
{
    TSynchronizeCommand c;
    c.Update = Update;
    c.Param = Update ? TDevice::dcSynchronize_Update : TDevice::dcSynchronize;
    return c;
}

// One window of a day plan as the panel keeps it (4 bytes).
struct TWindow
{
    int Hour1, Min1, Hour2, Min2, Relay;
    bool operator==(const TWindow&) const = default;
};

// Unpacks the slots that are in use. The hours sit in the low five bits of bytes 0 and 2, and the
// relay number is split over the bits above them: bits 5-7 of byte 0 give its upper three bits,
// bit 7 of byte 2 its lowest. For example 0x48, 30, 0x91, 0 reads as 08:30-17:00 with relay 4 | 1
// = 5. Four bits reach from 0 to 15.
std::vector<TWindow> Windows(const QByteArray& Day)
{
    std::vector<TWindow> w;
    // A trailing piece shorter than four bytes is ignored, and an empty day gives an empty list.
    for (int i = 0; i + 4 <= Day.size(); i += 4) {
        // The cast keeps the byte unsigned. Where char is signed, 0x91 would be negative and its
        // shift by 7 would give -1 instead of 1, spoiling the relay number.
        const auto b = [&](int k) { return uint8_t(Day[i + k]); };
        // An hour of 24 or more marks a slot without a window. Such slots are dropped, so an index
        // in the result is not the slot's index in the day.
        if ((b(0) & 0x1F) >= 24)
            continue;
        w.push_back({b(0) & 0x1F, b(1), b(2) & 0x1F, b(3), ((b(0) >> 4) & 14) | (b(2) >> 7)});
    }
    return w;
}

} // namespace

TEST(TSynchronizeCycleNote, SkippedPersonsAreNamedInTheStatusText)
{
    EXPECT_TRUE(TSynchronizeCycle::Skipped_Note({}).isEmpty());
    const QString note = TSynchronizeCycle::Skipped_Note({"Gül Ak", "Kapı Görevlisi"});
    EXPECT_EQ(note, " - Geçiş hakkı okunamayan kişiler atlandı: Gül Ak, Kapı Görevlisi");
    // Skipped_Note_Of finds the note again inside a longer status text and returns it without the
    // leading " - ", which is the three characters that mid(3) cuts off.
    EXPECT_EQ(TSynchronizeCycle::Skipped_Note_Of("Tamamlandı" + note), note.mid(3));
    EXPECT_TRUE(TSynchronizeCycle::Skipped_Note_Of("Tamamlandı").isEmpty());
}

TEST(TSynchronizeCycleBytes, MonitoringAndRelayCommandsInTheirBytes)
{
    // The expected block is 3 + 8 + 1 + 96 = 108 bytes, the same length as the relay command
    // below. The byte at index 11 is the one that tells the two kinds apart: 0x01 here, 0x04
    // there.
    TBytes monitoring{0x00, 0x01, 0x01};
    monitoring.insert(monitoring.end(), 8, 0x00);
    monitoring.push_back(0x01);
    monitoring.insert(monitoring.end(), 96, 0x00);
    EXPECT_EQ(Cycle_Monitoring().Encode(), monitoring);

    TSynchronizeCommand relay;
    relay.Param = TDevice::dcSynchronize_Trigger_Relay;
    relay.Relay_Triggers.Items[0] = {true, 3, 5000};
    const TBytes b = relay.Encode();
    ASSERT_EQ(b.size(), 108u);
    EXPECT_EQ(b[11], 0x04);
    // The first trigger starts right after index 11 and takes six bytes: the flag, the relay
    // number, then 5000 as a four-byte big-endian value, 0x00001388.
    EXPECT_EQ(TBytes(b.begin() + 12, b.begin() + 18), (TBytes{0x01, 0x03, 0x00, 0x00, 0x13, 0x88}));
}

// A panel on a loopback port, its device row, a worker, and a door tree:
//   Plan
//     R1 (region 1)   D1 reader 1, D2 reader 2 (this panel); D9 reader 1 of another panel
//     R2 (region 2)   D3 reader 3
//     R3 (region 3)   no door
class TSynchronizeCycleTest : public LoopbackPanelTest
{
protected:
    // When the base fixture is not ready this returns early and leaves Worker and the managers
    // null, a state TearDown has to accept.
    void SetUp() override
    {
        LoopbackPanelTest::SetUp();
        if (!Ready())
            return;
        Devices = std::make_unique<TDevicesMan>(&DB());
        Doors = std::make_unique<TDoors>(&DB());
        Groups = std::make_unique<TAccessGroups>(&DB());
        Persons = std::make_unique<TPersoneller>(&DB());
        // The registration passes plain pointers, so the managers must outlive the cycles that use
        // them. It is done before the worker is created.
        TSynchronizeCycle::Register({&DB(), Devices.get(), Doors.get(), Groups.get(), Persons.get()});

        // Both devices are saved before the tree is built because the doors below refer to them by
        // Code.
        ASSERT_TRUE(Devices->Save_Device(Device));
        Other.Device_Name = "Other";
        ASSERT_TRUE(Devices->Save_Device(Other));

        Plan = Add(nullptr, TDoors::gtPlan, "Plan");
        R1 = Add(Plan, TDoors::gtDoorGroup, "R1");
        D1 = Add(R1, TDoors::gtDoor, "D1", Device.Code, 1);
        D2 = Add(R1, TDoors::gtDoor, "D2", Device.Code, 2);
        // Has the same reader number as D1 but belongs to the other device. A cycle that matched
        // doors by reader number alone would mix the two up.
        Add(R1, TDoors::gtDoor, "D9", Other.Code, 1);
        R2 = Add(Plan, TDoors::gtDoorGroup, "R2");
        D3 = Add(R2, TDoors::gtDoor, "D3", Device.Code, 3);
        R3 = Add(Plan, TDoors::gtDoorGroup, "R3");

        Worker = Registry.Add_Thread(0, {}, {}, {});
    }

    // The order matters: the worker is shut down first, so no cycle is still using the managers
    // when they are destroyed, and the managers go before the base class takes down the database
    // they point to.
    void TearDown() override
    {
        // Null when SetUp stopped early; there is nothing to shut down then.
        if (Worker) {
            EXPECT_TRUE(Registry.Shutdown(kBound));
        }
        // Emptied after the worker has ended and before the managers go, so that no executor is
        // left behind for the next test.
        TDeviceCommandProccess::Set_Executor(1, {});
        Persons.reset();
        Groups.reset();
        Doors.reset();
        Devices.reset();
        LoopbackPanelTest::TearDown();
    }

    // Plan and group nodes leave Device_Code at 0; a door passes its device's code and its reader
    // number.
    TDoor* Add(TDoor* Parent, uint8_t Type, const QString& Name, int64_t Device_Code = 0, int Reader = 1)
    {
        return Add_Door(*Doors, Parent, Type, Name, Device_Code, Reader);
    }

    // Runs one cycle on the worker and waits for it; the device has its results back.
    uint8_t Run(const TSynchronizeCommand& Command)
    {
        // The last argument makes the call wait for the end of the command.
        // CyclesRunWhileTheDoorTreeIsReloaded passes false there and watches Ended() itself.
        return Worker->Commands().Synchronize_Device(&Device, Command, true)->State;
    }

    // Starts from fresh faults on each call, so a test that calls it in a loop has one refused
    // command at a time.
    void Refuse(uint8_t Command)
    {
        PanelSimFaults f;
        f.RefuseCommand = Command;
        Sim->SetFaults(f);
    }

    // Searches the requests the simulator has recorded so far, not just those of the last cycle. A
    // test that asks about one cycle calls ClearRequests before running it.
    bool Sent(uint8_t Command) const
    {
        for (const PanelSimRequest& r : Sim->Requests())
            if (r.Command == Command)
                return true;
        return false;
    }

    // Persons with these cards in one access group whose entry opens D1 (on day 0 from
    // Begin to End minutes, when End is set); false when something was not stored.
    bool AddGroupedPersons(std::initializer_list<int64_t> Cards, int Begin = 0, int End = 0)
    {
        // The group is saved before its entry and the persons are made, since the persons are
        // linked to it through group->Code.
        TAccessGroups::TAccessGroup* group = nullptr;
        Groups->Add_Node(nullptr, group, nullptr);
        group->Group_Type = TAccessGroups::gtAccessGroup;
        if (!Groups->Save_Group(group))
            return false;
        TAccessGroups::TAccessGroup* entry = nullptr;
        Groups->Add_Node(group, entry, nullptr);
        entry->Assign(*D1);
        // With End at 0 the entry keeps the periods it has after Assign; day 0, slot 0 is written
        // only when a window was asked for.
        if (End > 0) {
            entry->Info.Week_Periods.Days[0][0].Begin = Begin;
            entry->Info.Week_Periods.Days[0][0].End = End;
        }
        if (!Groups->Save_Group(entry))
            return false;
        // The persons hang below an organisation node, which is saved first as their parent.
        TPersoneller::TPersonel* org = nullptr;
        Persons->Add_Node(nullptr, org, nullptr);
        org->Display_Name = "Org";
        if (!Persons->Save_Person(org, true))
            return false;
        for (int64_t card : Cards) {
            TPersoneller::TPersonel* p = nullptr;
            Persons->Add_Node(org, p, nullptr);
            p->Group_Type = TPersoneller::gtPerson;
            p->Ad = QString("Kişi %1").arg(card);
            p->Code_Access_Groups = group->Code;
            // The card number is what the tests later compare with the users held by the panel, so
            // the cards passed in should differ from one another.
            p->Kart_No1 = card;
            if (!Persons->Save_Person(p, true))
                return false;
        }
        return true;
    }

    TDeviceThreads Registry;
    TDeviceThread* Worker = nullptr;
    std::unique_ptr<TDevicesMan> Devices;
    std::unique_ptr<TDoors> Doors;
    std::unique_ptr<TAccessGroups> Groups;
    std::unique_ptr<TPersoneller> Persons;
    TDevice Other;
    // Nodes of the tree in Doors. Load_Doors builds that tree anew, so a test that reloads it and
    // still needs a door looks it up by its code instead of using these pointers.
    TDoor *Plan = nullptr, *R1 = nullptr, *R2 = nullptr, *R3 = nullptr, *D1 = nullptr, *D2 = nullptr, *D3 = nullptr;
};

// Refuses one panel command per row, so that the cycle gets as far as that step and ends there.
// State, status and description must then all name the step. Some steps share a result: a refused
// log count and a refused log read both end in 8, and both refused settings end in 4.
TEST_P(TSynchronizeCycleTest, EachFailingStepEndsInItsState)
{
    struct TCase
    {
        const char* Step;
        uint8_t Command;      // refused by the panel
        bool Monitoring;
        // Set on the simulator before the cycle, because the steps depend on it: the device
        // options are written only from version 997 on.
        uint32_t Version;
        uint8_t State;
        const char* Text;
    };
    const TCase cases[] = {
        {"sensors", P::Cmd_Read_Sensors, true, 1002, 17, "Sensörler okunamadı!"},
        {"zone read", P::Cmd_Read_Group_Access_Zones, true, 1002, 10, "Grup erişim bölgeleri cihazdan yüklenemedi!"},
        {"roll-back", P::Cmd_Log_Rollback, true, 1002, 15, "Kayıtlar geri alınamadı!"},
        {"log count", P::Cmd_Read_Log_Count, true, 1002, 8, "Cihazdaki kayıtlar yüklenemedi!"},
        {"logs", P::Cmd_Read_Logs_Limited, true, 1002, 8, "Cihazdaki kayıtlar yüklenemedi!"},
        {"zone write", P::Cmd_Write_Group_Access_Zones, false, 1002, 9, "Grup erişim bölgeleri cihaza gönderilemedi!"},
        {"relay plan", P::Cmd_Write_Relay_Program, false, 1002, 6, "Röle programları cihaza yazılamadı!"},
        {"access groups", P::Cmd_Erase_All_Access_Conf, false, 1002, 13, "Geçiş grupları gönderilemedi!"},
        {"users", P::Cmd_Erase_All_Users, false, 1002, 11, "Kullanıcılar cihaza gönderilemedi!"},
        {"options of a 997 panel", P::Cmd_Write_Device_Options, false, 997, 4, "Cihaza yazma başarısız!"},
        {"a setting", P::Cmd_Write_Readers, false, 1002, 4, "Cihaza yazma başarısız!"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Step);
        Sim->SetVersion(c.Version);
        Refuse(c.Command);
        // Set again for each row, as the roll-back command is sent only while a count is pending.
        Device.Log_Rollback_Count = 2; // a pending roll-back for the monitoring cases
        // Makes sure a record is waiting, so that the log steps have something to read when their
        // turn comes.
        Sim->Stores().SeedLogs(1);
        EXPECT_EQ(Run(c.Monitoring ? Cycle_Monitoring() : Writing(false)), c.State);
        EXPECT_EQ(Device.Status, Q::State_Index(c.State));
        EXPECT_EQ(Device.Description, QString::fromUtf8(c.Text));
    }

    // a worker without a database connection asks the panel nothing
    Sim->SetFaults({});
    // Cleared so that the request count of 0 below speaks for this cycle alone.
    Sim->ClearRequests();
    DB().CloseAllConnections();
    EXPECT_EQ(Run(Cycle_Monitoring()), 14);
    EXPECT_EQ(Device.Description, "Bilinmeyen hata!");
    EXPECT_EQ(Sim->RequestCount(), 0);
    // The next case needs the connection back; without it the cycle would end in 14 again and not
    // in 3.
    ASSERT_TRUE(DB().Reopen());

    // a panel that does not answer: nothing after the facts is asked
    PanelSimFaults silent;
    silent.Silent = true;
    Sim->SetFaults(silent);
    Sim->ClearRequests();
    EXPECT_EQ(Run(Cycle_Monitoring()), 3);
    EXPECT_EQ(Device.Description, "Bağlantı kurulamadı!");
    EXPECT_FALSE(Sent(P::Cmd_Read_Sensors));
    EXPECT_FALSE(Sent(P::Cmd_Read_Log_Count));
    EXPECT_FALSE(Sent(P::Cmd_Read_Logs_Limited));
}

// Follows the values of one poll from the panel into the objects and rows, then polls again to see
// what is left unwritten when nothing has changed.
TEST_P(TSynchronizeCycleTest, MonitoringStoresSensorsCountersAndRollsBackWhatWasPending)
{
    PanelSimReaders readers = Sim->Readers();
    readers.LiveState.Local = 0b100001;
    readers.LiveState.Readers[0] = 0b101; // reader 1: sensor 1 and exit
    readers.LiveState.Readers[2] = 0b010; // reader 3: sensor 2
    Sim->SetReaders(readers);
    TPDeviceLib::TGroupAccessZones zones;
    zones.Enable = true;
    // Zone 0 carries group id 2, the region of R2. Its count of 17 must therefore arrive at R2,
    // whatever the zone's position in the block.
    zones.Zones(0)->Group_Id = 2;
    zones.Zones(0)->AccessCount = 17;
    const TBytes z = zones.Encode();
    Sim->Stores().SetGroupZones(QByteArray(reinterpret_cast<const char*>(z.data()), qsizetype(z.size())));
    Sim->Stores().SeedLogs(6);
    // three read earlier were not stored: the panel hands them back first
    Sim->Stores().SeedLogs(3);
    // Takes all 6 + 3 records, which leaves the panel empty. The roll-back of 3 and the 2 new
    // records then make exactly 5 for the next cycle.
    ASSERT_EQ(Run(Cycle_Monitoring()), 1);
    ASSERT_EQ(Sim->Stores().WaitingLogs(), 0);
    Device.Log_Rollback_Count = 3;
    Sim->Stores().SeedLogs(2, 0, 800000000u);

    // Read after the first cycle, so the difference checked below belongs to the second one only.
    const int64_t before = Device.Log_Count;
    ASSERT_EQ(Run(Cycle_Monitoring()), 1);
    EXPECT_EQ(Device.Description, "Bağlantı kuruldu");
    EXPECT_EQ(Device.Log_Rollback_Count, 0);
    // The pending count must be cleared in the row as well as in the object; otherwise a reloaded
    // device would ask for the same records again.
    EXPECT_EQ(Scalar(QString("SELECT Log_Rollback_Count FROM Devices WHERE Code = %1").arg(Device.Code)), 0);
    // the three handed back, stored before, count as loaded with the two new ones
    EXPECT_EQ(Device.Stored_Log_Count, 5);
    EXPECT_EQ(Device.Log_Count, before + 5);

    EXPECT_EQ(Device.Device_Sensors, 0b100001);
    EXPECT_EQ(Scalar(QString("SELECT Device_Sensors FROM Devices WHERE Code = %1").arg(Device.Code)), 0b100001);
    EXPECT_EQ(D1->Door_Sensors, 0b101);
    EXPECT_EQ(D3->Door_Sensors, 0b010);
    EXPECT_EQ(Scalar(QString("SELECT Door_Sensors FROM Doors WHERE Code = %1").arg(D1->Code)), 0b101);
    EXPECT_EQ(R2->Access_Zone.Full_Item.Value, 17);
    EXPECT_EQ(Scalar(QString("SELECT Door_Group_AccessCount FROM Doors WHERE Code = %1").arg(R2->Code)), 17);

    // unchanged states are not written again
    Exec(QString("UPDATE Doors SET Door_Sensors = 99 WHERE Code = %1").arg(D1->Code));
    Exec(QString("UPDATE Devices SET Device_Sensors = 99 WHERE Code = %1").arg(Device.Code));
    ASSERT_EQ(Run(Cycle_Monitoring()), 1);
    // The 99 exists only in the rows. In memory the door still has 5 and the device 33, the same
    // as the panel reports, so the poll sees no difference and the planted values survive.
    EXPECT_EQ(Scalar(QString("SELECT Door_Sensors FROM Doors WHERE Code = %1").arg(D1->Code)), 99);
    EXPECT_EQ(Scalar(QString("SELECT Device_Sensors FROM Devices WHERE Code = %1").arg(Device.Code)), 99);
    // a panel without logs leaves the counters alone
    EXPECT_EQ(Device.Stored_Log_Count, 5);
    EXPECT_EQ(Device.Log_Count, before + 5);
}

// Of the 20 records 5 are invalid, which leaves 15 to be stored in two portions, 8 and then 7. A
// trigger that refuses one card splits the run between them, and a second kind of trigger later
// ends the writer's whole transaction.
TEST_P(TSynchronizeCycleTest, EveryValidLogIsStoredOnceOverCyclesAndAWriterErrorHandsTheBatchBack)
{
    // 20 records, every 4th invalid; the writer refuses card 0x10A (the 11th) for a while
    Sim->Stores().SeedLogs(20, 4);
    const QStringList refuse =
        IsPostgres()
            ? QStringList{"CREATE FUNCTION refuse_card() RETURNS trigger AS $$ BEGIN IF NEW.Card_Id = 266 THEN RAISE "
                          "EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql",
                          "CREATE TRIGGER refuse_card BEFORE INSERT ON Logs FOR EACH ROW EXECUTE FUNCTION "
                          "refuse_card()"}
            : QStringList{"CREATE TRIGGER refuse_card BEFORE INSERT ON Logs WHEN NEW.Card_Id = 266 BEGIN "
                          "SELECT RAISE(ABORT, 'refused'); END"};
    QString error;
    // PostgreSQL needs a function and a trigger that calls it, while SQLite puts the condition and
    // the error in the trigger itself. In both, the error fails the insert of card 266.
    ASSERT_TRUE(Test->Raw(refuse, &error)) << error.toStdString();

    // records 1..10 (two invalid, not counted loaded) are taken; the panel gets 10 back
    EXPECT_EQ(Run(Cycle_Monitoring()), 1);
    // Records 4 and 8 are the invalid ones among the first ten, hence 10 - 2 = 8. The cycle still
    // ends as done because part of the batch was stored.
    EXPECT_EQ(Device.Stored_Log_Count, 8);
    EXPECT_EQ(Sim->Stores().WaitingLogs(), 10);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 8);
    // the refused record is now first: nothing of the batch can be stored
    EXPECT_EQ(Run(Cycle_Monitoring()), 8);
    EXPECT_EQ(Device.Description, "Cihazdaki kayıtlar yüklenemedi!");
    EXPECT_EQ(Device.Stored_Log_Count, 0);
    // The same ten records wait again: a batch that stores nothing is handed back in full and is
    // not lost.
    EXPECT_EQ(Sim->Stores().WaitingLogs(), 10);

    ASSERT_TRUE(Test->Raw({IsPostgres() ? "DROP TRIGGER refuse_card ON Logs" : "DROP TRIGGER refuse_card"}, &error))
        << error.toStdString();
    // With the trigger gone the ten waiting records go through. Records 12, 16 and 20 are invalid,
    // so 7 rows are added to the 8 already there.
    EXPECT_EQ(Run(Cycle_Monitoring()), 1);
    EXPECT_EQ(Sim->Stores().WaitingLogs(), 0);
    QSet<qlonglong> cards;
    {
        auto q = DB().CreateQuery("SELECT Card_Id FROM Logs", true, ctOpenForwardOnly);
        while (!q->Eof()) {
            cards.insert(q->FieldByName("Card_Id").AsLargeInt());
            q->Next();
        }
        tarnDB::DestroyDataSet(q);
    }
    // The row count and the number of different cards are both 15, so no record was stored twice
    // although the batch was read more than once.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 15);
    EXPECT_EQ(cards.size(), 15);
    EXPECT_FALSE(cards.contains(0));

    // an error that escapes the writer: the whole batch goes back to the panel
    const QStringList end =
        IsPostgres()
            ? QStringList{"CREATE FUNCTION end_batch() RETURNS trigger AS $$ BEGIN PERFORM "
                          "pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$ LANGUAGE plpgsql",
                          "CREATE TRIGGER end_batch BEFORE INSERT ON Logs FOR EACH ROW EXECUTE FUNCTION end_batch()"}
            : QStringList{"CREATE TRIGGER end_batch BEFORE INSERT ON Logs BEGIN SELECT RAISE(ROLLBACK, 'ended'); END"};
    // These triggers do more than fail one insert. On PostgreSQL the writer's own connection is
    // terminated, and on SQLite RAISE(ROLLBACK) ends the transaction under it.
    ASSERT_TRUE(Test->Raw(end, &error)) << error.toStdString();
    Sim->Stores().SeedLogs(4);
    EXPECT_EQ(Run(Cycle_Monitoring()), 8);
    // All four new records are back on the panel and the table still has its 15 rows, so nothing
    // was half stored.
    EXPECT_EQ(Sim->Stores().WaitingLogs(), 4);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 15);
}

// Holds the log writer's lock in another thread and polls an empty panel meanwhile. The polls must
// finish although the lock is taken, and on PostgreSQL the relay's statement count must not move.
TEST_P(TSynchronizeCycleTest, APollWithoutRecordsTakesNoLogLockAndSendsNoStatement)
{
    // On the server the station goes through a relay that counts its statements; its
    // managers and the cycle use that connection alone.
    std::unique_ptr<PgProxy> relay;
    // Declared after the relay, so it is destroyed first and its connection closes while the relay
    // still exists.
    std::unique_ptr<TVeritabani> far;
    if (IsPostgres()) {
        relay = std::make_unique<PgProxy>(uint16_t(qEnvironmentVariableIntValue("PORTAVO_TEST_PG_PORT")),
                                          std::chrono::microseconds(0));
        // A copy of the test's connection data with only the server changed, so this connection
        // reaches the same database by way of the relay.
        TVeritabani::TDBInfo info = Test->Info;
        info.Server_Name = QString("127.0.0.1:%1").arg(relay->Port());
        far = std::make_unique<TVeritabani>(info);
        ASSERT_TRUE(far->Connected());
    }
    // On SQLite there is no relay; the station is then the test's own database and only the lock
    // part is checked.
    TVeritabani& station = far ? *far : DB();
    // A second set of managers on the counted connection; it replaces the fixture's in the
    // registration below. They live on this test's stack, and the cycles here are waited for, so
    // those cycles end before the managers do.
    TDevicesMan devices(&station);
    TDoors doors(&station);
    TAccessGroups groups(&station);
    TPersoneller persons(&station);
    // Built from the inside out: the plan is the parent of the group, and the group the parent of
    // the door on reader 1.
    Add_Door(doors, Add_Door(doors, Add_Door(doors, nullptr, TDoors::gtPlan, "Plan", 0, 1), TDoors::gtDoorGroup, "R",
                             0, 1),
             TDoors::gtDoor, "D", Device.Code, 1);
    TSynchronizeCycle::Register({&station, &devices, &doors, &groups, &persons});
    // the panel's first states are stored by the first poll, and a record by the second
    ASSERT_EQ(Run(Cycle_Monitoring()), Q::csDone);
    Sim->Stores().SeedLogs(1);
    // Taken before a poll that does store a record. The count has to rise there, which shows that
    // the relay sees the cycle's statements and that the equality at the end means something.
    const int64_t idle = relay ? relay->Statements() : 0;
    ASSERT_EQ(Run(Cycle_Monitoring()), Q::csDone);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 1);
    if (relay) {
        EXPECT_GT(relay->Statements(), idle);
    }

    // Another panel's batch is held inside the log writer, its lock taken.
    struct THold : TLogs::TPauseClient
    {
        TLatch Gate;
        // Written by the writer thread and read by the test's thread, hence atomic.
        std::atomic<bool> Released{false};
        void Pause(bool) override {}
        // Called from within the log writer and blocks until the gate is opened, which keeps the
        // writer's lock taken for as long as the test wants.
        bool Wait_Pause_Acknowledged(int64_t) override
        {
            Gate.Arrive_And_Wait();
            Released = true;
            return true;
        }
    } hold;
    TLogs::Add_Pause_Client(&hold);
    // Saves through DB() and not through the station, so on PostgreSQL its statements do not pass
    // the relay and cannot disturb the count.
    QThread* writer = QThread::create([&] {
        TPDeviceLib::TLogLib::TLogs batch;
        auto* r = batch.Add(new TPDeviceLib::TLogLib::TLog(tarnZaman::Now()));
        r->Source = Other.IP_Addr;
        r->Card_Info = 5;
        r->Reader = 1;
        EXPECT_EQ(TLogs::Save(DB(), batch, Other, nullptr), 1);
    });
    writer->start();
    // The polls may start only once the writer stands at the gate; earlier they could finish
    // before the lock was taken and prove nothing.
    EXPECT_TRUE(Eventually([&] { return hold.Gate.Arrived(); }));
    const int64_t sent = relay ? relay->Statements() : 0;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Run(Cycle_Monitoring()), Q::csDone);
    // Still false, so the three polls above ended while the writer was being held.
    EXPECT_FALSE(hold.Released.load());
    // Must come before Join, because the writer thread cannot end while the gate is closed.
    hold.Gate.Open();
    Join(writer);
    // hold is a local object, so it is taken off the list before it goes out of scope.
    TLogs::Remove_Pause_Client(&hold);
    if (relay) {
        EXPECT_EQ(relay->Statements(), sent);
    }
}

// Compares the two kinds of write from the same starting zones and then checks relay plans,
// settings and users. The overwriting one runs first and the clean one last, so the checks after
// the loop see the state the clean write left.
TEST_P(TSynchronizeCycleTest, WritingSendsZonesRelayPlansSettingsAndUsers)
{
    // panel zone 1 still counts region 1, zone 2 another region
    TPDeviceLib::TGroupAccessZones panel;
    panel.Enable = true;
    panel.Zones(0)->Group_Id = 1;
    panel.Zones(0)->AccessCount = 40;
    panel.Zones(1)->Group_Id = 9;
    panel.Zones(1)->AccessCount = 50;
    const TBytes pz = panel.Encode();
    const QByteArray panelZones(reinterpret_cast<const char*>(pz.data()), qsizetype(pz.size()));
    // The station's own counts differ from the panel's 40 and 50 on purpose, so that a sent value
    // shows where it came from.
    R1->Access_Zone.Full_Item.Value = 5;
    R1->Access_Zone.Capacity_Item.Value = 30;
    R2->Access_Zone.Full_Item.Value = 6;
    ASSERT_TRUE(Doors->Save_Door(R1));
    ASSERT_TRUE(Doors->Save_Door(R2));

    // Monday 08:30-17:00 on every door; reader 1 drives relays 4 and 16, readers 2 and 3 none
    for (TDoor* d : {D1, D2, D3}) {
        // Minutes since midnight: 510 is 8 x 60 + 30 and 1020 is 17 x 60.
        d->Opening_Times.Days[0][0].Begin = 510;
        d->Opening_Times.Days[0][0].End = 1020;
        d->Opening_Times.Days[0][1].Begin = 600; // not a window
        d->Opening_Times.Days[0][1].End = 600;
        ASSERT_TRUE(Doors->Save_Door(d));
    }
    TPDeviceLib::TReaders& readers = Device.Device_Info.Panel_Info.Readers;
    readers[0]->Relays.Clear();
    readers[0]->Relays.Set_Items(4, true);
    readers[0]->Relays.Set_Items(16, true);
    readers[1]->Relays.Clear();
    readers[2]->Relays.Clear();
    Device.Device_Info.Panel_Info.Baudrate = 57600;

    // persons in an access group with an entry on reader 1
    ASSERT_TRUE(AddGroupedPersons({7001, 7002}, 480, 960));
    Sim->Stores().SeedUsers(3, Sim->Facts()); // cleared by the clean write

    for (bool update : {true, false}) {
        SCOPED_TRACE(update ? "Üzerine Yaz" : "Temizle Yaz");
        // The previous round has overwritten the zones, so the panel's block is put back before
        // each write.
        Sim->Stores().SetGroupZones(panelZones);
        ASSERT_EQ(Run(Writing(update)), 1);
        TPDeviceLib::TGroupAccessZones sent;
        // Decode needs the facts of the panel to know the layout of the block; here they are
        // filled in by hand instead of being read.
        TPDeviceLib::TReadDeviceCapacity facts;
        facts.Device_Version = 1002;
        facts.Group_Access_Zones_Size = 193;
        facts.Group_Access_Zone_Size = 12;
        const QByteArray got = Sim->Stores().GroupZones();
        ASSERT_TRUE(sent.Decode(TBytes(got.begin(), got.end()), facts));
        EXPECT_TRUE(sent.Enable);
        EXPECT_EQ(sent.Zones(0)->Group_Id, 1u);
        EXPECT_EQ(sent.Zones(0)->Capacity, 30u);
        // Zone 0 is still region 1 on the panel, so an overwrite keeps the 40 it has counted,
        // while a clean write sends the station's 5. The capacity is the station's in both cases.
        EXPECT_EQ(sent.Zones(0)->AccessCount, update ? 40u : 5u);
        EXPECT_EQ(sent.Zones(1)->Group_Id, 2u);
        EXPECT_EQ(sent.Zones(1)->AccessCount, 6u); // the panel's zone 2 is another region
        EXPECT_EQ(sent.Zones(2)->Group_Id, 0u);    // a region without doors holds no zone
    }

    // relay plans: relay 4 for reader 1 (16 gets none), the reader number for the others
    const std::vector<TWindow> monday = Windows(Sim->Stores().RelayDay(1));
    // One window for each of the three doors. A window for relay 16 or for the 600-600 slot would
    // raise the number.
    EXPECT_EQ(monday.size(), 3u);
    for (int relay : {4, 2, 3})
        EXPECT_NE(std::find(monday.begin(), monday.end(), TWindow{8, 30, 17, 0, relay}), monday.end()) << relay;
    // Only Days[0] was filled, which is the panel's day 1; day 2 must stay without windows.
    EXPECT_TRUE(Windows(Sim->Stores().RelayDay(2)).empty());

    // settings of a 1002 panel, the work groups saved with the device
    EXPECT_EQ(Sim->Settings().Baudrate, 57600u);
    EXPECT_TRUE(Sent(P::Cmd_Write_Device_Options));
    // Index 1 is reader 2, whose door D2 lies in region 1; index 2 is reader 3, whose door D3 lies
    // in region 2.
    EXPECT_EQ(Device.Device_Info.Panel_Info.Readers[1]->Work_Group.Group_Id, 1u);
    EXPECT_EQ(Device.Device_Info.Panel_Info.Readers[2]->Work_Group.Group_Id, 2u);
    {
        // Loaded into a fresh list from the database, so this checks the saved row and not the
        // copy the cycle worked on.
        TDeviceList stored;
        Devices->Load_Devices(&stored, 0);
        const TDevice* row = nullptr;
        for (const TDevice* d : stored)
            if (d->Code == Device.Code)
                row = d;
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Device_Info.Panel_Info.Readers[2]->Work_Group.Group_Id, 2u);
    }

    // the users the panel holds are the station's list for it
    TAccessGroups::TAccessGroupList loaded;
    Groups->Load_Device_Groups(&loaded, Device.Code);
    TPDeviceLib::TUserLib::TUsers users;
    // Builds the list the way the station does, from the groups loaded for this device, to have an
    // expectation that follows its rules.
    Persons->Build_Device_Users(&loaded, &users, true, 0);
    std::vector<uint64_t> expected, held;
    for (const auto* u : users)
        expected.push_back(u->Card_Info);
    for (const PanelSimUser& u : Sim->Stores().Users())
        held.push_back(u.Card);
    EXPECT_EQ(held, expected);
    // The fixed cards make sure the comparison above did not succeed on two empty or equally wrong
    // lists. The three seeded users are gone as well.
    EXPECT_EQ(held, (std::vector<uint64_t>{7001, 7002}));
    EXPECT_FALSE(Sim->Stores().AccessFrames(P::Cmd_Write_Access_Groups).empty());
}

// A user holds only the readers of its panel: what a write sends is still, reader for
// reader, the record of a user holding all sixteen, those its group does not name disabled.
TEST_P(TSynchronizeCycleTest, UsersGoOutWithEveryReaderOfThePanel)
{
    ASSERT_TRUE(AddGroupedPersons({7001}));

    // The user record is built from the panel's facts, so its layout is checked for several
    // versions.
    for (const uint32_t version : {900u, 990u, 1002u}) {
        SCOPED_TRACE(version);
        Sim->SetVersion(version);
        Sim->ClearRequests();
        ASSERT_EQ(Run(Writing(false)), 1);
        TPDeviceLib lib;
        TPDeviceLib::TReadDeviceCapacity facts;
        // Asks the simulator directly after the cycle. This adds requests of its own, which does
        // no harm since only Cmd_Write_Users is looked at below.
        ASSERT_TRUE(lib.Read_Device_Capacity(Device.IP_Addr, Device.Port, 1, facts));

        TAccessGroups::TAccessGroupList loaded;
        Groups->Load_Device_Groups(&loaded, Device.Code);
        TPDeviceLib::TUserLib::TUsers all; // every reader held
        Persons->Build_Device_Users(&loaded, &all, true, 0);
        ASSERT_EQ(all.Count(), 1);
        // The group names reader 1 only, so the panel's last reader must be present in the full
        // user and disabled.
        ASSERT_TRUE(all[0]->Readers.Reader(int(facts.Reader_Count)).Status.Disable);
        TBytes record;
        TPDeviceLib::TUserLib::Kullanici_Bilgisi_Hazirla(*all[0], facts, record);

        QByteArray sent;
        for (const PanelSimRequest& r : Sim->Requests())
            if (r.Command == P::Cmd_Write_Users)
                sent = r.Payload;
        // Only the end is compared, because the payload may have other bytes in front of the
        // user's record.
        EXPECT_TRUE(sent.endsWith(QByteArray(reinterpret_cast<const char*>(record.data()), qsizetype(record.size()))));
    }
}

// The run works on Device, a copy that still has the old reader name. The test makes sure that
// writing with it does not bring the old name back to the tree, the rows or the panel.
TEST_P(TSynchronizeCycleTest, ADoorRenamedInTheTreeKeepsItsNameThroughAWrite)
{
    // as the station plugs the door tree into the device manager
    Doors->Rename_Reader = [this](int64_t Code, int32_t Reader, const QString& Name) {
        return Devices->Rename_Reader(Code, Reader, Name);
    };
    // Fills the manager's own list, which Find_Device searches below.
    Devices->Load_Devices(nullptr, 0);
    const auto name = [](const TDevice& D, int Reader) { return D.Device_Info.Panel_Info.Readers.Reader(Reader)->Name(); };

    // Device is the run's copy, taken before the rename
    D1->Display_Name = "Ana Giriş";
    // Saving the door calls Rename_Reader, which changes the reader in the manager's device. The
    // copy in Device is not touched and still says "Okuyucu-1".
    ASSERT_TRUE(Doors->Save_Door(D1));
    EXPECT_EQ(D1->Reader_Name, "Ana Giriş");
    EXPECT_EQ(name(*Devices->Find_Device(Device.Code), 1), "Ana Giriş");
    EXPECT_EQ(name(Device, 1), "Okuyucu-1");

    ASSERT_EQ(Run(Writing(false)), Q::csDone);
    // After the cycle the copy has taken over the new name.
    EXPECT_EQ(name(Device, 1), "Ana Giriş");
    const QString door = QString("SELECT %2 FROM Doors WHERE Code = %1").arg(D1->Code);
    EXPECT_EQ(Text(door.arg("Display_Name")), "Ana Giriş");
    EXPECT_EQ(Text(door.arg("Reader_Name")), "Ana Giriş");
    // D2 was not renamed by hand; it was added as "D2" and now shows the name of its reader.
    EXPECT_EQ(Text(QString("SELECT Display_Name FROM Doors WHERE Code = %1").arg(D2->Code)), "Okuyucu-2");
    ASSERT_FALSE(Sim->Readers().Records.empty());
    // The panel keeps names in the encoding made by Ansi::EncodeQ, so the search text is encoded
    // the same way.
    EXPECT_TRUE(Sim->Readers().Records[0].contains(Ansi::EncodeQ("Ana Giriş")));

    // after a restart: the stored device and door tree
    TDeviceList devices;
    Devices->Load_Devices(&devices, 0);
    const TDevice* stored = nullptr;
    for (int i = 0; i < devices.Count(); ++i)
        if (devices[i]->Code == Device.Code)
            stored = devices[i];
    ASSERT_TRUE(stored);
    EXPECT_EQ(name(*stored, 1), "Ana Giriş");
    // A new tree object, so the name has to come from the stored rows and not from the nodes
    // changed above.
    TDoors reloaded(&DB());
    reloaded.Load_Doors(nullptr, QString(), 0);
    const TDoor* d1 = reloaded.Find_Door({TDoors::gtDoor}, D1->Code);
    ASSERT_TRUE(d1);
    EXPECT_EQ(d1->Display_Name, "Ana Giriş");
}

TEST_P(TSynchronizeCycleTest, OptionsOnlyFrom997AndNoRegionsGiveADisabledBlock)
{
    for (uint32_t version : {996u, 997u}) {
        SCOPED_TRACE(version);
        Sim->SetVersion(version);
        // Cleared per version, otherwise requests of one round would be counted in the next.
        Sim->ClearRequests();
        ASSERT_EQ(Run(Writing(false)), 1);
        EXPECT_EQ(Sent(P::Cmd_Read_Device_Options), version >= 997);
        EXPECT_EQ(Sent(P::Cmd_Write_Device_Options), version >= 997);
        EXPECT_EQ(Sent(P::Cmd_Write_Mifare_Card_Settings), version >= 997);
    }

    // a panel none of whose readers is a door
    TDevice bare;
    bare.Device_Name = "Bare";
    bare.IP_Addr = "127.0.0.1";
    bare.Port = Sim->TcpPort();
    bare.Device_Num = 1;
    ASSERT_TRUE(Devices->Save_Device(bare));
    // Filled with ones beforehand, so the zeros expected below show that a block was really
    // written.
    Sim->Stores().SetGroupZones(QByteArray(193, char(1)));
    // Run is tied to Device, so the worker is called directly for this second device on the same
    // simulator.
    ASSERT_EQ(Worker->Commands().Synchronize_Device(&bare, Writing(true), true)->State.load(), 1);
    EXPECT_EQ(Sim->Stores().GroupZones(), QByteArray(193, 0));
    for (int day = 1; day <= 7; ++day)
        EXPECT_TRUE(Windows(Sim->Stores().RelayDay(day)).empty()) << day;
}

TEST_P(TSynchronizeCycleTest, RelayKindTriggersEachListedRelay)
{
    TSynchronizeCommand c;
    c.Param = TDevice::dcSynchronize_Trigger_Relay;
    c.Relay_Triggers.Items[1] = {true, 3, 5000};
    // Has its flag off and a time of 0, yet it counts as listed: two pulses are expected. The
    // empty slots between the two items send none.
    c.Relay_Triggers.Items[4] = {false, 5, 0};
    Sim->ClearRequests();
    ASSERT_EQ(Run(c), 1);
    std::vector<QByteArray> pulses;
    for (const PanelSimRequest& r : Sim->Requests())
        if (r.Command == P::Cmd_Trigger_Relay)
            pulses.push_back(r.Payload);
    ASSERT_EQ(pulses.size(), 2u);
    EXPECT_FALSE(Sent(P::Cmd_Read_Logs));

    Refuse(P::Cmd_Trigger_Relay);
    // A refused relay has no state of its own and ends in 14, the same as a cycle without a
    // database.
    EXPECT_EQ(Run(c), 14);
}

// Queues cycles without waiting and reloads the door tree on the main thread meanwhile. The cycles
// must neither fail nor lose or repeat a record.
TEST_P(TSynchronizeCycleTest, CyclesRunWhileTheDoorTreeIsReloaded)
{
    Sim->Stores().SeedLogs(50);
    std::vector<Q::TDeviceCommandInfo*> sent;
    int ended = 0;
    for (int round = 0; round < 3; ++round) {
        for (bool monitoring : {true, false, true})
            sent.push_back(Worker->Commands().Synchronize_Device(&Device, monitoring ? Cycle_Monitoring() : Writing(true),
                                                                  false));
        // the main thread reloads the tree while the worker copies and walks it
        ASSERT_TRUE(Eventually([&] {
            Doors->Load_Doors(nullptr, QString(), 0);
            // Stops the waiting as soon as one command has ended badly; the loop after it then
            // reports which state it had, instead of the test running into the time limit.
            for (auto* c : sent)
                if (c->Ended() && c->State != 1)
                    return true;
            return std::all_of(sent.begin(), sent.end(), [](auto* c) { return c->Ended(); });
        }));
        for (auto* c : sent)
            EXPECT_EQ(c->State.load(), 1);
        ended += int(sent.size());
        sent.clear();
    }
    EXPECT_EQ(ended, 9);
    // Six of the nine cycles are polls, and the 50 seeded records still end up in the table once
    // each.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 50);
}

// A poll's copies serve the panel's next poll: whatever changed on the main thread
// between two polls, by any path, is what the second one sees, and its own sensor writes
// reach the live door and row every time they differ.
TEST_P(TSynchronizeCycleTest, ChangesMadeBetweenTwoPollsReachTheSecond)
{
    PanelSimReaders readers = Sim->Readers();
    readers.LiveState.Local = 0b100001;
    readers.LiveState.Readers[0] = 0b101;
    readers.LiveState.Readers[3] = 0b011;
    Sim->SetReaders(readers);
    // The code is kept rather than the pointer, because one of the changes loads the tree again;
    // live() looks the door up each time.
    const int64_t d1 = D1->Code;
    const auto live = [&] { return Doors->Find_Door({TDoors::gtDoor}, d1); };
    const QString row = QString("SELECT Door_Sensors FROM Doors WHERE Code = %1").arg(d1);
    const auto clearRow = [&] { Exec(QString("UPDATE Doors SET Door_Sensors = 0 WHERE Code = %1").arg(d1)); };
    struct TCase
    {
        const char* Change;
        std::function<void()> Make;
    };
    // The order counts: the third change binds the door to reader 4 and the fourth needs it there
    // to bind it back to reader 1.
    const TCase cases[] = {
        {"a door's state set in the tree", [&] { live()->Door_Sensors = 0; clearRow(); }},
        {"a door's state stored by another path", [&] { ASSERT_TRUE(Doors->Set_Door_Sensors(live(), 0)); }},
        {"a door bound to another reader", [&] { live()->Reader_Num = 4; }},
        {"a door bound back, its state stored", [&] { live()->Reader_Num = 1; ASSERT_TRUE(Doors->Set_Door_Sensors(live(), 0)); }},
        {"the tree loaded again", [&] { clearRow(); Doors->Load_Doors(nullptr, QString(), 0); }},
        {"the device's state set", [&] { Device.Device_Sensors = 0; }},
    };
    // This poll fills the copies that the following ones could reuse, so each later poll is a real
    // test of whether a change is noticed.
    ASSERT_EQ(Run(Cycle_Monitoring()), 1);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Change);
        c.Make();
        ASSERT_EQ(Run(Cycle_Monitoring()), 1);
        const TDoor* door = live();
        ASSERT_TRUE(door);
        // Reader 1 reports 0b101 and reader 4 reports 0b011, so the value shows which reader the
        // poll took the door to be bound to.
        const int expected = door->Reader_Num == 4 ? 0b011 : 0b101;
        EXPECT_EQ(door->Door_Sensors, expected);
        EXPECT_EQ(Scalar(row), expected);
        EXPECT_EQ(Device.Device_Sensors, 0b100001);
    }
}

TEST_P(TSynchronizeCycleTest, EditsMadeBetweenTwoWritesReachThePanel)
{
    D1->Opening_Times.Days[0][0].Begin = 510;
    D1->Opening_Times.Days[0][0].End = 1020;
    ASSERT_TRUE(Doors->Save_Door(D1));
    TPDeviceLib::TReaders& readers = Device.Device_Info.Panel_Info.Readers;
    // Without relays of their own the readers fall back to their reader number, which gives relay
    // 1 for D1 in the first write.
    for (int i = 0; i < 3; ++i)
        readers[i]->Relays.Clear();
    TPDeviceLib::TReadDeviceCapacity facts;
    facts.Device_Version = 1002;
    facts.Group_Access_Zones_Size = 193;
    facts.Group_Access_Zone_Size = 12;
    // EXPECT is used because an ASSERT cannot return from a function that has a result. The zone
    // is returned by value, as the decoded block ends with the call.
    const auto sentZone = [&] {
        TPDeviceLib::TGroupAccessZones sent;
        const QByteArray got = Sim->Stores().GroupZones();
        EXPECT_TRUE(sent.Decode(TBytes(got.begin(), got.end()), facts));
        return *sent.Zones(0);
    };
    const auto monday = [&] { return Windows(Sim->Stores().RelayDay(1)); };

    ASSERT_EQ(Run(Writing(false)), 1);
    EXPECT_EQ(monday(), (std::vector<TWindow>{{8, 30, 17, 0, 1}}));
    EXPECT_EQ(sentZone().Capacity, 0u);

    // unsaved edits in the tree and on the device, as the poll before this change took them
    D1->Opening_Times.Days[0][0].End = 1080;
    R1->Access_Zone.Capacity_Item.Value = 44;
    readers[0]->Relays.Set_Items(5, true);
    Device.Device_Info.Panel_Info.Baudrate = 38400;
    ASSERT_EQ(Run(Writing(false)), 1);
    // All three edits show up: 1080 minutes is 18:00, and relay 5 has taken the place of the
    // reader number 1.
    EXPECT_EQ(monday(), (std::vector<TWindow>{{8, 30, 18, 0, 5}}));
    EXPECT_EQ(sentZone().Capacity, 44u);
    EXPECT_EQ(Sim->Settings().Baudrate, 38400u);

    // a region of the panel's own added, with a door on reader 4
    TDoor* R4 = Add(Plan, TDoors::gtDoorGroup, "R4");
    Add(R4, TDoors::gtDoor, "D4", Device.Code, 4);
    ASSERT_EQ(Run(Writing(false)), 1);
    EXPECT_EQ(sentZone().Capacity, 44u);
    TPDeviceLib::TGroupAccessZones all;
    const QByteArray got = Sim->Stores().GroupZones();
    ASSERT_TRUE(all.Decode(TBytes(got.begin(), got.end()), facts));
    // R4 gets the third zone, index 2, since R3 has no door and takes none. Its id is read from
    // the node because it is given when the group is added.
    EXPECT_EQ(all.Zones(2)->Group_Id, uint32_t(R4->Access_Zone.Door_Group_Id));
    EXPECT_EQ(Device.Device_Info.Panel_Info.Readers[3]->Work_Group.Group_Id, uint32_t(R4->Access_Zone.Door_Group_Id));
}

TEST_P(TSynchronizeCycleTest, MonitoringOverASerialLine)
{
    ASSERT_TRUE(Sim->OpenSerial());
    // Ties COM11 to the simulator's serial path. The setting is static and would outlive the test,
    // so it is removed at the end.
    TPHaberlesme::Set_Com_Port_Device(11, Sim->SerialPath());
    Device.IP_Addr = "COM11";
    // For a COM address the port field carries the line speed.
    Device.Port = 115200;
    // Every fifth record is invalid, so four of the five are stored and counted.
    Sim->Stores().SeedLogs(5, 5);
    EXPECT_EQ(Run(Cycle_Monitoring()), 1);
    EXPECT_EQ(Device.Stored_Log_Count, 4);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 4);
    TPHaberlesme::Set_Com_Port_Device(11, QString());
}

// Parameterised tests do not run until the suite is instantiated; this supplies the databases they
// run on.
PORTAVO_DB_TEST_SUITE(TSynchronizeCycleTest);
