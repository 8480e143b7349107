// Log collection through faults: a stand-in panel hands out numbered records, the
// station's own cycle collects them over real TCP while replies are cut, late, spoilt or
// refused, while roll-backs are refused and while station processes are killed; every
// record must end up in table Logs exactly once.

#include "core/tarnDB.h"
#include "model/TAccessGroups.h"
#include "model/TDevicesMan.h"
#include "model/TDoors.h"
#include "model/TPersoneller.h"
#include "panel/PDevice_Const.h"
#include "panel/PanelProtocol.h"
#include "sync/TSynchronizeCommand.h"
#include "sync/TSynchronizeCycle.h"
#include "tools/panel-sim/PanelSimConsole.h"
#include "tests/sync/LoopbackPanelTest.h"
#include "tests/sync/PowerCutVfs.h"
#include "tests/sync/SyncTestSupport.h"
#include "tests/panel/PanelOnSim.h"
#include "tests/support/PeakMemory.h"

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>

namespace {

using P = PanelProtocol;
using Q = TDeviceCommandProccess;

// Set in the environment of a station process the test starts (see TLogCollectionChild).
const char* const Child_Db = "PORTAVO_COLLECT_DB";         // "sqlite" or the PostgreSQL database name
const char* const Child_Device = "PORTAVO_COLLECT_DEVICE"; // the device's code
const char* const Child_Until_Idle = "PORTAVO_COLLECT_UNTIL_IDLE";

TSynchronizeCommand Collect_Monitoring(bool Delete_After_Reading = true)
{
    TSynchronizeCommand c;
    c.Read_Logs = true;
    c.Delete_After_Reading = Delete_After_Reading;
    c.Param = TDevice::dcMonitoring;
    return c;
}

// The station's managers over one database, the cycle registered on them, one worker.
struct TStation
{
    explicit TStation(TVeritabani& Db) : Devices(&Db), Doors(&Db), Groups(&Db), Persons(&Db)
    {
        TSynchronizeCycle::Register({&Db, &Devices, &Doors, &Groups, &Persons});
        Worker = Registry.Add_Thread(0, {}, {}, {});
    }
    ~TStation()
    {
        EXPECT_TRUE(Registry.Shutdown(kBound));
        TDeviceCommandProccess::Set_Executor(1, {});
    }
    uint8_t Run(TDevice& Device, bool Delete_After_Reading = true)
    {
        return Worker->Commands().Synchronize_Device(&Device, Collect_Monitoring(Delete_After_Reading), true)->State;
    }

    TDevicesMan Devices;
    TDoors Doors;
    TAccessGroups Groups;
    TPersoneller Persons;
    TDeviceThreads Registry;
    TDeviceThread* Worker = nullptr;
};

class TLogCollectionTest : public LoopbackPanelTest
{
protected:
    void SetUp() override
    {
        LoopbackPanelTest::SetUp();
        if (!Ready())
            return;
        Station = std::make_unique<TStation>(DB());
        ASSERT_TRUE(Station->Devices.Save_Device(Device));
    }

    void TearDown() override
    {
        Station.reset();
        LoopbackPanelTest::TearDown();
    }

    // Records numbered From .. From + N - 1 in their registration number, each its own second.
    void Seed(int N)
    {
        for (int i = Seeded; i < Seeded + N; ++i)
            Sim->Stores().AddLog({0x100 + uint64_t(i % 500), 0, uint8_t(i % 4), 700000000u + uint32_t(i), uint64_t(i)});
        Seeded += N;
    }

    // Cycles until the panel holds nothing and owes nothing; the states they ended in.
    std::vector<uint8_t> Collect()
    {
        std::vector<uint8_t> states;
        for (int i = 0; i < 12; ++i) {
            states.push_back(Station->Run(Device));
            if (states.back() == Q::csDone && Sim->Stores().WaitingLogs() == 0 && Device.Log_Rollback_Count == 0)
                break;
        }
        return states;
    }

    int64_t Stored_Rollback_Count()
    {
        return Scalar(QString("SELECT Log_Rollback_Count FROM Devices WHERE Code = %1").arg(Device.Code));
    }

    // Every record handed out so far is in Logs, once.
    void Expect_Each_Once()
    {
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), Seeded);
        EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT Registration_Number) FROM Logs"), Seeded);
        EXPECT_EQ(Scalar("SELECT MIN(Registration_Number) FROM Logs"), 0);
        EXPECT_EQ(Scalar("SELECT MAX(Registration_Number) FROM Logs"), Seeded - 1);
        EXPECT_EQ(Sim->Stores().WaitingLogs(), 0);
    }

    int Requests_Of(uint8_t Command) const
    {
        int n = 0;
        for (const PanelSimRequest& r : Sim->Requests())
            n += r.Command == Command ? 1 : 0;
        return n;
    }

    // A station process of its own on this database and panel (this executable, running
    // TLogCollectionChild); Until_Idle: it ends once the panel is collected.
    std::unique_ptr<QProcess> Start_Station(bool Until_Idle)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(Child_Db, IsPostgres() ? Test->Info.Database_Name : QStringLiteral("sqlite"));
        env.insert(Child_Device, QString::number(Device.Code));
        env.insert(Child_Until_Idle, Until_Idle ? "1" : "0");
        // The child runs its one case whatever shard of the suite this process is.
        env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=TLogCollectionChild.CollectsTheTestsPanel"});
        EXPECT_TRUE(p->waitForStarted(kBound));
        return p;
    }

    std::unique_ptr<TStation> Station;
    int Seeded = 0;
};

} // namespace

// The stand-in's console logs a passage with the registration number stored with the
// card's user, as a panel does, so a vehicle's passage finds its vehicle: here the running
// number would have named the person whose registration number is 1.
TEST_P(TLogCollectionTest, AVehiclePassageFromTheConsoleIsStoredWithItsPlateAndName)
{
    using TPersonel = TPersoneller::TPersonel;
    TPersoneller& persons = Station->Persons;
    const auto add = [&](TPersonel* Parent, uint8_t Type, const QString& Name) {
        TPersonel* n = nullptr;
        persons.Add_Node(Parent, n, nullptr);
        n->Group_Type = Type;
        n->Display_Name = Name;
        n->Ad = Name.section(' ', 0, 0);
        n->Soyad = Name.section(' ', 1);
        EXPECT_TRUE(persons.Save_Person(n, true)) << Name.toStdString();
        return n;
    };
    TPersonel* org = add(nullptr, TPersoneller::gtOrganizasyon, "Firma");
    TPersonel* group = add(org, TPersoneller::gtVehicleGroup, "Şirket Araçları");
    TPersonel* ali = add(org, TPersoneller::gtPerson, "Ali Veli");
    Exec(QString("UPDATE Persons SET Sicil_No = 1 WHERE Code = %1").arg(ali->Code));
    TPersoneller::TAracBilgisi* car = group->Cars.Add();
    car->Code_Persons = group->Code;
    car->Plaka_No = "34 ABC 12";
    car->Kart_No = 5001;
    car->Kisi_Adi = "Ayşe Kaya";
    ASSERT_TRUE(persons.Insert_Car(car));

    // the station's user for the vehicle's card reaches the panel over TCP
    TPDeviceLib::TUserLib::TUsers users;
    TPersoneller::Person_To_Device_User(*group, car->Kart_No, nullptr, &users, false, nullptr);
    TPDeviceLib lib;
    ASSERT_TRUE(lib.Write_Users(Device.IP_Addr, uint32_t(Device.Port), 1, &users, true));
    Seed(1);
    const QByteArray answer = PanelSimConsole(*Sim, "pass 5001");
    EXPECT_TRUE(answer.startsWith("log 1 card=5001 reader=1 event=0 registration=" +
                                  QByteArray::number(group->Sicil_No) + " "))
        << answer.toStdString();
    // a card without a user carries none
    EXPECT_TRUE(PanelSimConsole(*Sim, "pass 4660").contains(" registration=0 "));
    EXPECT_EQ(Collect().back(), Q::csDone);

    auto q = DB().CreateQuery("SELECT Code_Persons, Code_Cars, Plaka_No, Person_Name, Person_Name_Car, Group_Type "
                              "FROM Logs WHERE Card_Id = 5001",
                              true, ctOpenForwardOnly);
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("Code_Persons").AsLargeInt(), group->Code);
    EXPECT_EQ(q->FieldByName("Code_Cars").AsLargeInt(), car->Code);
    EXPECT_EQ(q->FieldByName("Plaka_No").AsString(), "34 ABC 12");
    EXPECT_EQ(q->FieldByName("Person_Name").AsString(), "Şirket Araçları");
    EXPECT_EQ(q->FieldByName("Person_Name_Car").AsString(), "Ayşe Kaya");
    EXPECT_EQ(q->FieldByName("Group_Type").AsInteger(), 3);
    tarnDB::DestroyDataSet(q);
}

TEST_P(TLogCollectionTest, AFaultAfterTheHandOutLosesNothing)
{
    struct TCase
    {
        const char* Name;
        std::function<void(PanelSimFaults&)> Set;
    };
    auto spoil = [](PanelSimFaults::TSpoil Spoil, int Late = 0) {
        return [=](PanelSimFaults& f) {
            f.Spoil = Spoil;
            f.SpoilCommand = P::Cmd_Read_Logs_Limited;
            f.LateMs = Late;
        };
    };
    const TCase cases[] = {
        {"reply cut halfway", spoil(PanelSimFaults::Spoil_Cut)},
        // the cycle's read waits 10 s of silence
        {"reply after the time-out", spoil(PanelSimFaults::Spoil_Late, 10600)},
        {"bad checksum", spoil(PanelSimFaults::Spoil_Bad_Checksum)},
        {"connection closed inside the reply",
         [](PanelSimFaults& f) {
             f.DropOnCommand = P::Cmd_Read_Logs_Limited;
             f.DropAfter = 100;
         }},
        {"read refused",
         [](PanelSimFaults& f) {
             f.RefuseCommand = P::Cmd_Read_Logs_Limited;
             f.RefuseOnNth = 1;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Seed(300);
        PanelSimFaults f;
        c.Set(f);
        Sim->SetFaults(f);
        const std::vector<uint8_t> states = Collect();
        ASSERT_GE(states.size(), 2u);
        EXPECT_EQ(states.front(), Q::csLogs_Not_Read);
        EXPECT_EQ(states.back(), Q::csDone);
        Expect_Each_Once();
        EXPECT_EQ(Stored_Rollback_Count(), 0);
    }
}

// A hostile reply to the log read ends the cycle with nothing of it stored and the
// process grown by about the reply's own bytes (under 1 MiB here; building on the panel's
// word would take hundreds of MiB, the bound leaves room for the sanitizers); the next
// cycle takes back what the panel handed out and stores every record once.
TEST_P(TLogCollectionTest, AHostileReplyIsRefusedAndLosesNothing)
{
    constexpr double Bound_MiB = 48;
    TShortDeadline deadline(2000);
    struct TCase
    {
        const char* Name;
        std::function<void(PanelSimFaults&)> Set;
        bool Handed_Out;
    };
    const TCase cases[] = {
        {"records beyond the count asked", [](PanelSimFaults& f) { f.Extra_Records = 20000; }, true},
        {"log size below the layout", [](PanelSimFaults& f) { f.Claim_Log_Size = 1; }, false},
        {"header announcing more than the batch asked",
         [](PanelSimFaults& f) {
             f.Lie_Command = P::Cmd_Read_Logs_Limited;
             f.Announce_Length = 48u << 20;
         },
         true},
        {"reply trickled past the deadline",
         [](PanelSimFaults& f) {
             f.Spoil = PanelSimFaults::Spoil_Trickle;
             f.SpoilCommand = P::Cmd_Read_Logs_Limited;
             f.ByteGapMs = 50;
         },
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int64_t stored = Scalar("SELECT COUNT(*) FROM Logs");
        Seed(300);
        PanelSimFaults f;
        c.Set(f);
        Sim->SetFaults(f);
        uint8_t state = 0;
        const double grown = PeakGrowthMiB([&] { state = Station->Run(Device); });
        EXPECT_EQ(state, Q::csLogs_Not_Read);
        EXPECT_LT(grown, Bound_MiB);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), stored);
        EXPECT_EQ(Stored_Rollback_Count(), c.Handed_Out ? 300 : 0);

        Sim->SetFaults({});
        EXPECT_EQ(Collect().back(), Q::csDone);
        Expect_Each_Once();
        EXPECT_EQ(Stored_Rollback_Count(), 0);
    }
}

// A cycle that leaves the records on the panel stores what the panel counted waiting and
// builds nothing for the passages it logged meanwhile; a flood beyond those is refused
// from its header and nothing is stored for it. Nothing is owed either way, and a later
// collection with deletion stores every record once.
TEST_P(TLogCollectionTest, AKeptReadStoresWhatThePanelCountedAndNoMore)
{
    constexpr double Bound_MiB = 48;
    Seed(300);
    PanelSimFaults f;
    f.Extra_Records = int(PDevice_Const::Log_Read_Margin);
    Sim->SetFaults(f);
    uint8_t state = 0;
    double grown = PeakGrowthMiB([&] { state = Station->Run(Device, false); });
    EXPECT_EQ(state, Q::csDone);
    EXPECT_LT(grown, Bound_MiB);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 300);
    EXPECT_EQ(Sim->Stores().WaitingLogs(), 300);
    EXPECT_EQ(Stored_Rollback_Count(), 0);

    f.Extra_Records = 20000;
    Sim->SetFaults(f);
    grown = PeakGrowthMiB([&] { state = Station->Run(Device, false); });
    EXPECT_EQ(state, Q::csLogs_Not_Read);
    EXPECT_LT(grown, Bound_MiB);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 300);
    EXPECT_EQ(Sim->Stores().WaitingLogs(), 300);
    EXPECT_EQ(Stored_Rollback_Count(), 0);

    Sim->SetFaults({});
    EXPECT_EQ(Collect().back(), Q::csDone);
    Expect_Each_Once();
}

TEST_P(TLogCollectionTest, ARefusedRollBackStaysOwedUntilThePanelTakesIt)
{
    // A spoilt reply leaves 200 owed; the panel then refuses the roll-back once.
    Seed(200);
    PanelSimFaults f;
    f.Spoil = PanelSimFaults::Spoil_Bad_Checksum;
    f.SpoilCommand = P::Cmd_Read_Logs_Limited;
    f.RefuseCommand = P::Cmd_Log_Rollback;
    f.RefuseOnNth = 1;
    Sim->SetFaults(f);
    EXPECT_EQ(Station->Run(Device), Q::csLogs_Not_Read);
    EXPECT_EQ(Stored_Rollback_Count(), 200);
    EXPECT_EQ(Station->Run(Device), Q::csRollback_Failed);
    EXPECT_EQ(Device.Log_Rollback_Count, 200);
    EXPECT_EQ(Stored_Rollback_Count(), 200);
    EXPECT_EQ(Collect().back(), Q::csDone);
    Expect_Each_Once();

    // The writer stops at record 210; the roll-back of the rest is refused: the rest stays
    // owed, committed with the rows before it.
    Seed(100);
    const QStringList refuse =
        IsPostgres()
            ? QStringList{"CREATE FUNCTION refuse_210() RETURNS trigger AS $$ BEGIN IF NEW.Registration_Number = 210 "
                          "THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql",
                          "CREATE TRIGGER refuse_210 BEFORE INSERT ON Logs FOR EACH ROW EXECUTE FUNCTION "
                          "refuse_210()"}
            : QStringList{"CREATE TRIGGER refuse_210 BEFORE INSERT ON Logs WHEN NEW.Registration_Number = 210 BEGIN "
                          "SELECT RAISE(ABORT, 'refused'); END"};
    QString error;
    ASSERT_TRUE(Test->Raw(refuse, &error)) << error.toStdString();
    PanelSimFaults rollback;
    rollback.RefuseCommand = P::Cmd_Log_Rollback;
    rollback.RefuseOnNth = 1;
    Sim->SetFaults(rollback);
    EXPECT_EQ(Station->Run(Device), Q::csRollback_Failed);
    EXPECT_EQ(Device.Stored_Log_Count, 10);
    EXPECT_EQ(Device.Log_Rollback_Count, 90);
    EXPECT_EQ(Stored_Rollback_Count(), 90);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 210);
    ASSERT_TRUE(Test->Raw({IsPostgres() ? "DROP TRIGGER refuse_210 ON Logs" : "DROP TRIGGER refuse_210"}, &error))
        << error.toStdString();
    EXPECT_EQ(Collect().back(), Q::csDone);
    Expect_Each_Once();
}

TEST_P(TLogCollectionTest, APanelBefore900IsCollectedWithoutZones)
{
    Sim->SetVersion(850);
    Seed(150);
    EXPECT_EQ(Collect().back(), Q::csDone);
    EXPECT_EQ(Device.Description, "Bağlantı kuruldu");
    Expect_Each_Once();
    EXPECT_EQ(Requests_Of(P::Cmd_Read_Group_Access_Zones), 0);
}

TEST_P(TLogCollectionTest, ABacklogIsReadInFullBatchesBackToBackInOneCycle)
{
    Seed(2500);
    Sim->ClearRequests();
    EXPECT_EQ(Station->Run(Device), Q::csDone);
    Expect_Each_Once();
    // 1000, 1000 and 500, each after the count it was cut from; the last batch took
    // all the count said, so no further count is asked
    EXPECT_EQ(Requests_Of(P::Cmd_Read_Logs_Limited), 3);
    EXPECT_EQ(Requests_Of(P::Cmd_Read_Log_Count), 3);
    EXPECT_EQ(Requests_Of(P::Cmd_Read_Sensors), 1) << "in one cycle";
}

// A count that says more than the panel holds, or never falls: one cycle hands out at
// most what was counted as it began, and a batch shorter than asked, or one that adds no
// row (a panel handing the same records out again and again), ends it; nothing is owed
// afterwards. A count past what any panel holds is refused, and nothing is handed out.
// The cycle's batches are one reading: it is shown loaded what they all stored, records
// stored before included, while a batch that adds no row still ends it.
TEST_P(TLogCollectionTest, ACountThatNeverFallsEndsTheCycleAtAShortOrStaleBatch)
{
    struct TCase
    {
        const char* Name;
        uint64_t Claimed;
        int Held;
        int Repeated; // records every read hands back again, beyond those held
        uint8_t State;
        int Reads;
        int Added;
        int Left;
        int Loaded; // below 0: nothing came, the counters stay
    };
    constexpr uint64_t Most = PDevice_Const::Max_Panel_Logs;
    const TCase cases[] = {
        {"nothing held", 5000, 0, 0, Q::csDone, 1, 0, 0, -1},
        {"fewer held than counted", 5000, 1500, 0, Q::csDone, 2, 1500, 0, 1500}, // 1000, then 500 of 1000 asked
        // the first read brings them, the second the same again
        {"the same full batch, first poll", Most, 0, 1000, Q::csDone, 2, 1000, 0, 2000},
        {"the same full batch, next poll", Most, 0, 1000, Q::csDone, 1, 0, 0, 1000},
        {"a count past the ceiling", Most + 1, 0, 1000, Q::csLogs_Not_Read, 0, 0, 0, -1},
        {"more held than counted", 1500, 3000, 0, Q::csDone, 2, 1500, 1500, 1500}, // 1000 and 500: all it counted
    };
    constexpr int64_t Untouched = 123456;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        PanelSimFaults f;
        f.Claim_Count = c.Claimed;
        f.Extra_Records = c.Repeated;
        Sim->SetFaults(f);
        const int64_t before = Scalar("SELECT COUNT(*) FROM Logs");
        Device.Stored_Log_Count = Untouched;
        const int64_t total = Device.Log_Count;
        Seed(c.Held);
        Sim->ClearRequests();
        EXPECT_EQ(Station->Run(Device), c.State);
        EXPECT_EQ(Requests_Of(P::Cmd_Read_Logs_Limited), c.Reads);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs") - before, c.Added);
        EXPECT_EQ(Device.Stored_Log_Count, c.Loaded < 0 ? Untouched : c.Loaded);
        EXPECT_EQ(Device.Log_Count - total, std::max(c.Loaded, 0));
        EXPECT_EQ(Sim->Stores().WaitingLogs(), c.Left);
        EXPECT_EQ(Device.Log_Rollback_Count, 0);
        EXPECT_EQ(Stored_Rollback_Count(), 0);
    }
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT Registration_Number) FROM Logs"), Scalar("SELECT COUNT(*) FROM Logs"));
}

// A full batch of invalid records adds no row and ends the cycle; the panel drops them
// (nothing is owed for them) and the records behind them are stored at the next poll. A
// cycle whose earlier batch stored passages is shown loaded with them: its reading is
// all its batches, not the last.
TEST_P(TLogCollectionTest, AFullBatchOfInvalidRecordsEndsTheCycleAndThoseBehindComeAtTheNextPoll)
{
    struct TPoll
    {
        int Reads;
        int Loaded;
        int Left;
    };
    struct TCase
    {
        const char* Name;
        int Before; // valid records ahead of the invalid ones
        int Behind; // valid records behind them
        TPoll First, Next;
    };
    const TCase cases[] = {
        {"invalid first", 0, 300, {1, 0, 300}, {1, 300, 0}},
        {"after a full batch of passages", 1000, 300, {2, 1000, 300}, {1, 300, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Seed(c.Before);
        // card 0: the writer passes them over
        for (int i = 0; i < 1000; ++i)
            Sim->Stores().AddLog({0, 0, 0, 710000000u + uint32_t(i), 0});
        Seed(c.Behind);
        const int64_t before = Scalar("SELECT COUNT(*) FROM Logs");
        for (const TPoll& p : {c.First, c.Next}) {
            const int64_t total = Device.Log_Count;
            Device.Stored_Log_Count = -1; // a reading of records sets it, whatever they were
            Sim->ClearRequests();
            EXPECT_EQ(Station->Run(Device), Q::csDone);
            EXPECT_EQ(Requests_Of(P::Cmd_Read_Logs_Limited), p.Reads);
            EXPECT_EQ(Device.Stored_Log_Count, p.Loaded);
            EXPECT_EQ(Device.Log_Count - total, p.Loaded);
            EXPECT_EQ(Sim->Stores().WaitingLogs(), p.Left);
            EXPECT_EQ(Device.Log_Rollback_Count, 0);
            EXPECT_EQ(Stored_Rollback_Count(), 0);
        }
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs") - before, c.Before + c.Behind);
    }
    Expect_Each_Once();
}

// The worker asked to end while a backlog is being read: the batch handed out is stored,
// and the next one is not asked for; the rest waits on the panel, nothing owed.
TEST_P(TLogCollectionTest, AStopDuringABacklogEndsTheCycleAfterTheBatchInHand)
{
    Seed(2500);
    Sim->ClearRequests();
    TDeviceThread* worker = Station->Worker;
    Sim->SetHook([worker](uint8_t Command, bool Carried_Out) {
        if (Carried_Out && Command == P::Cmd_Read_Logs_Limited)
            worker->Finish();
        return true;
    });
    EXPECT_EQ(Station->Run(Device), Q::csDone);
    Sim->SetHook({});
    EXPECT_EQ(Requests_Of(P::Cmd_Read_Logs_Limited), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 1000);
    EXPECT_EQ(Sim->Stores().WaitingLogs(), 1500);
    EXPECT_EQ(Device.Log_Rollback_Count, 0);
    EXPECT_EQ(Stored_Rollback_Count(), 0);
}

TEST_P(TLogCollectionTest, AStationKilledBetweenHandOutAndCommitLosesNothing)
{
    // The panel's reply to the read is held back (the station waits for it when killed),
    // or sent at once and the station killed as it stores the batch.
    struct TRound
    {
        int Late_Ms;
        int Kill_After_Ms;
    };
    const TRound rounds[] = {{4000, 0}, {0, 0}, {0, 2}, {0, 10}, {4000, 0}, {0, 5}};
    for (const TRound& r : rounds) {
        SCOPED_TRACE(::testing::Message() << "late " << r.Late_Ms << " kill after " << r.Kill_After_Ms);
        Seed(200);
        PanelSimFaults f;
        if (r.Late_Ms > 0) {
            f.Spoil = PanelSimFaults::Spoil_Late;
            f.SpoilCommand = P::Cmd_Read_Logs_Limited;
            f.LateMs = r.Late_Ms;
        }
        Sim->SetFaults(f);
        const int reads = Requests_Of(P::Cmd_Read_Logs_Limited);
        std::unique_ptr<QProcess> station = Start_Station(false);
        // the panel has handed the batch out
        ASSERT_TRUE(Eventually([&] {
            return Requests_Of(P::Cmd_Read_Logs_Limited) > reads || station->state() == QProcess::NotRunning;
        }));
        ASSERT_EQ(station->state(), QProcess::Running);
        if (r.Kill_After_Ms > 0)
            QThread::msleep(uint64_t(r.Kill_After_Ms));
        station->kill(); // SIGKILL
        ASSERT_TRUE(station->waitForFinished(kBound));
        if (r.Late_Ms > 0) {
            EXPECT_GT(Stored_Rollback_Count(), 0) << "the batch in flight is owed";
        }
    }

    // Started again on the same database and panel.
    Sim->SetFaults({});
    std::unique_ptr<QProcess> station = Start_Station(true);
    ASSERT_TRUE(station->waitForFinished(kBound));
    EXPECT_EQ(station->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station->exitCode(), 0);
    Expect_Each_Once();
    EXPECT_EQ(Stored_Rollback_Count(), 0);
}

PORTAVO_DB_TEST_SUITE(TLogCollectionTest);

// The same collection on a file whose machine loses its power: the file layer drops what
// was never synced, the panel hears nothing more from the station, and the station
// starts again on what the disk kept.
class TPowerCutTest : public TLogCollectionTest
{
protected:
    using TCut = std::function<bool(uint8_t Command, bool Carried_Out)>;

    void SetUp() override
    {
        Vfs = std::make_unique<PowerCutVfs>();
        TLogCollectionTest::SetUp();
        if (!Ready())
            return;
        // what the test laid down is on the disk before any cut
        Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }

    void TearDown() override
    {
        TLogCollectionTest::TearDown();
        Vfs.reset();
        TVeritabani::Set_Durable_Commits(true);
    }

    // Cuts the power as the panel takes a request for which Cut says so: before it is
    // carried out the request never left the station; after, the reply goes to a dead one.
    // What a dead station still sends is refused untouched (at once, so nothing waits).
    void Cut_When(TCut Cut)
    {
        Sim->SetHook([this, Cut = std::move(Cut)](uint8_t Command, bool Carried_Out) {
            if (Severed)
                return false;
            if (!Cut(Command, Carried_Out))
                return true;
            Vfs->Cut();
            Severed = true;
            return Carried_Out;
        });
    }

    // Runs cycles until the power is gone, then starts the station again on what the
    // disk kept, and collects the rest.
    void Run_Until_Cut_Then_Restart()
    {
        for (int i = 0; i < 12 && !Severed; ++i)
            Station->Run(Device);
        EXPECT_TRUE(Severed) << "the power was never cut";
        Station.reset();
        CloseDB();
        Vfs->Restore();
        Severed = false;
        Sim->SetHook({});
        Station = std::make_unique<TStation>(DB());
        Device.Log_Rollback_Count = Stored_Rollback_Count();
        EXPECT_EQ(Collect().back(), Q::csDone);
    }

    struct TMoment
    {
        const char* Name;
        std::function<TCut()> Make; // a new one for each round
    };
    // The moments at which a cut may lose records, around the second batch of a backlog.
    static std::vector<TMoment> Dangerous_Moments()
    {
        const auto second_read = [](bool Carried_Out) {
            return [Carried_Out, reads = 0](uint8_t Command, bool Done) mutable {
                return Command == P::Cmd_Read_Logs_Limited && Done == Carried_Out && ++reads == 2;
            };
        };
        return {
            {"after the count's commit, before the read goes out", [=] { return TCut(second_read(false)); }},
            {"after the hand-out, before the batch's commit", [=] { return TCut(second_read(true)); }},
            {"after the batch's commit",
             [=] {
                 // the station's next request after the second hand-out
                 return TCut([handed = false, read = second_read(true)](uint8_t Command, bool Done) mutable {
                     if (handed && !Done)
                         return true;
                     handed = handed || read(Command, Done);
                     return false;
                 });
             }},
        };
    }

    std::unique_ptr<PowerCutVfs> Vfs;
    std::atomic<bool> Severed{false};
};

TEST_P(TPowerCutTest, APowerCutAtADangerousMomentLosesNothing)
{
    for (const TMoment& m : Dangerous_Moments()) {
        SCOPED_TRACE(m.Name);
        Seed(2500);
        Cut_When(m.Make());
        Run_Until_Cut_Then_Restart();
        Expect_Each_Once();
        EXPECT_EQ(Stored_Rollback_Count(), 0);
    }
}

TEST_P(TPowerCutTest, APowerCutAtARandomMomentLosesNothing)
{
    // A backlog collected whole gives the writes and syncs the file layer sees for one.
    Seed(2500);
    const int64_t before = Vfs->Operations();
    EXPECT_EQ(Collect().back(), Q::csDone);
    const int64_t operations = Vfs->Operations() - before;
    ASSERT_GT(operations, 0);
    std::mt19937 random(20261216);
    for (int round = 0; round < 6; ++round) {
        // a margin at the end: a later round may write a little less (no checkpoint in it)
        const int64_t at = std::uniform_int_distribution<int64_t>(1, operations - operations / 10)(random);
        SCOPED_TRACE(::testing::Message() << "cut at write or sync " << at);
        Seed(2500);
        Vfs->Cut_At(at, [this] { Severed = true; });
        Cut_When([](uint8_t, bool) { return false; });
        Run_Until_Cut_Then_Restart();
        Expect_Each_Once();
        EXPECT_EQ(Stored_Rollback_Count(), 0);
    }
}

TEST_P(TPowerCutTest, WithoutTheSyncACutLosesWhatThePanelHandedOut)
{
    // The file's commits as they were: a cut takes back the count and the batch together.
    TVeritabani::Set_Durable_Commits(false);
    for (const TMoment& m : Dangerous_Moments()) {
        SCOPED_TRACE(m.Name);
        const int from = Seeded;
        Seed(2500);
        Cut_When(m.Make());
        Run_Until_Cut_Then_Restart();
        EXPECT_EQ(Sim->Stores().WaitingLogs(), 0);
        EXPECT_LT(Scalar(QString("SELECT COUNT(*) FROM Logs WHERE Registration_Number >= %1").arg(from)), 2500)
            << "nothing lost";
    }
}

// The power cut is the file engine's: the server keeps its own promise (see TVeritabaniTest).
INSTANTIATE_TEST_SUITE_P(Engines, TPowerCutTest, ::testing::Values(TDBDialect::deSQLite), DbEngineName);

// The station process of AStationKilledBetweenHandOutAndCommitLosesNothing: monitors the
// test's panel on the test's database until killed, or (until idle) until it is collected.
TEST(TLogCollectionChild, CollectsTheTestsPanel)
{
    const QString db = qEnvironmentVariable(Child_Db);
    if (db.isEmpty())
        GTEST_SKIP() << "a station process of TLogCollectionTest only";
    TVeritabani::TDBInfo info;
    if (db == "sqlite") {
        info.DB_Type = 1; // the file of the station folder the test set
    } else {
        info.DB_Type = 0;
        info.SQL_Authentication = true;
        info.Server_Name =
            qEnvironmentVariable("PORTAVO_TEST_PG_HOST") + ":" + qEnvironmentVariable("PORTAVO_TEST_PG_PORT", "5432");
        info.User_Name = qEnvironmentVariable("PORTAVO_TEST_PG_USER");
        info.Password = qEnvironmentVariable("PORTAVO_TEST_PG_PASSWORD");
        info.SSL_Mode = "disable";
        info.Database_Name = db;
    }
    TVeritabani::ApplyDefaults(info);
    TVeritabani database(info);
    ASSERT_TRUE(database.Connected());
    {
        TStation station(database);
        station.Devices.Load_Devices(nullptr, 0);
        TDevice* device = station.Devices.Find_Device(qEnvironmentVariable(Child_Device).toLongLong());
        ASSERT_NE(device, nullptr);
        const bool until_idle = qEnvironmentVariable(Child_Until_Idle) == "1";
        QElapsedTimer t;
        t.start();
        for (int idle = 0; idle < 2 && t.elapsed() < kBound;) {
            const int64_t before = device->Log_Count;
            const uint8_t state = station.Run(*device);
            const bool quiet = state == Q::csDone && device->Log_Count == before && device->Log_Rollback_Count == 0;
            idle = until_idle && quiet ? idle + 1 : 0;
        }
    }
}
