// A continuous synchronisation run with the real cycle over stand-in panels on loopback
// ports, while the database monitor runs: every passage the panels hold is stored once
// and reaches the monitor once.

#include "core/TDefaultDateTime.h"
#include "core/tarnZaman.h"
#include "model/TAccessGroups.h"
#include "model/TDevicesMan.h"
#include "model/TDoors.h"
#include "model/TPersoneller.h"
#include "sync/TDBMonitoring.h"
#include "panel/PDevice_Const.h"
#include "panel/PanelProtocol.h"
#include "sync/TDeviceProcessThread.h"
#include "sync/TSynchronizeCommand.h"
#include "sync/TSynchronizeCycle.h"
#include "tests/model/ModelDbTest.h"
#include "tests/sync/SyncTestSupport.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimStores.h"

#include <QElapsedTimer>

#include <map>
#include <set>

using TCommand = TDeviceCommandProccess::TDeviceCommandInfo;

namespace {

constexpr int kPanels = 3;

// Three panels, their device rows, and a region holding reader 1 of each, so every
// cycle also reads its door copies and writes door sensors and zone counts.
class TDeviceProcessRunTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Devices = std::make_unique<TDevicesMan>(&DB());
        Doors = std::make_unique<TDoors>(&DB());
        Groups = std::make_unique<TAccessGroups>(&DB());
        Persons = std::make_unique<TPersoneller>(&DB());
        TSynchronizeCycle::Register({&DB(), Devices.get(), Doors.get(), Groups.get(), Persons.get()});
        TDoors::TDoor* plan = Add_Door(*Doors, nullptr, TDoors::gtPlan, "Plan");
        TDoors::TDoor* region = Add_Door(*Doors, plan, TDoors::gtDoorGroup, "Bölge");
        for (int i = 0; i < kPanels; ++i) {
            Sims.push_back(std::make_unique<PanelSim>(1002));
            ASSERT_TRUE(Sims.back()->ListenTcp());
            TDevice device;
            device.Device_Name = QString("Panel %1").arg(i + 1);
            device.IP_Addr = "127.0.0.1";
            device.Port = Sims.back()->TcpPort();
            device.Device_Num = 1;
            ASSERT_TRUE(Devices->Save_Device(device));
            Panel_Doors.push_back(
                Add_Door(*Doors, region, TDoors::gtDoor, QString("Kapı %1").arg(i + 1), device.Code, 1));
            Run_Devices.Add()->Assign(device);
        }
    }

    void TearDown() override
    {
        EXPECT_TRUE(Registry.Shutdown(kBound));
        TDeviceCommandProccess::Set_Executor(1, {});
        Persons.reset();
        Groups.reset();
        Doors.reset();
        Devices.reset();
        Sims.clear();
        DbFixture::TearDown();
    }

    // The database monitor over today's rows, counting each card's deliveries.
    std::unique_ptr<TDBMonitoring> Counting_Monitor(std::map<int64_t, int>& Cards)
    {
        auto monitor = std::make_unique<TDBMonitoring>(
            DB(), 100, TDBMonitoring::TDoorStateEvent{},
            [&Cards](TDBMonitoring*, TLogs::TLogList* Logs, bool&) {
                for (int i = 0; i < Logs->Count(); ++i)
                    ++Cards[Logs->Get_Item(i)->Card_Id];
            },
            TDBMonitoring::TStoppedEvent{});
        const TDateTime today = tarnZaman::DateOf(tarnZaman::Now());
        monitor->Range.Begin = today - 1;
        monitor->Range.End = today + 2;
        monitor->Start(true);
        return monitor;
    }

    // Rounds of Per_Panel passages on every panel of Sims, Pause_Ms apart, their cards
    // counted on from Card and added to Injected.
    void Inject(uint64_t& Card, int Rounds, int Per_Panel, int Pause_Ms, std::set<int64_t>& Injected)
    {
        for (int round = 0; round < Rounds; ++round) {
            const uint32_t seconds = uint32_t(TDefaultDateTime::ToIndex(tarnZaman::Now(), false, false, false));
            for (auto& sim : Sims)
                for (int k = 0; k < Per_Panel; ++k) {
                    sim->Stores().AddLog({Card, 0, 0, seconds, 0});
                    Injected.insert(int64_t(Card++));
                }
            TDeviceWait::Pause(Pause_Ms);
        }
    }
    // Stops the run and the monitor; false when either does not end in time.
    static bool Stop_Run_And_Monitor(const QPointer<TDeviceProcessThread>& Run, const bool& Finished,
                                     TDBMonitoring& Monitor)
    {
        Run->Stop();
        if (!Eventually([&] { return Finished && Run.isNull(); }))
            return false;
        Monitor.Stop();
        return Eventually([&] { return !Monitor.Is_Active(); });
    }
    // Requests of that command the panel has taken.
    static int Asked(const PanelSim& Panel, uint8_t Command)
    {
        int n = 0;
        for (const PanelSimRequest& r : Panel.Requests())
            n += r.Command == Command ? 1 : 0;
        return n;
    }
    static bool Delivered(const std::map<int64_t, int>& Cards, const std::set<int64_t>& Injected)
    {
        for (int64_t k : Injected)
            if (Cards.count(k) == 0)
                return false;
        return true;
    }

    TDeviceThreads Registry;
    std::vector<std::unique_ptr<PanelSim>> Sims;
    std::unique_ptr<TDevicesMan> Devices;
    std::unique_ptr<TDoors> Doors;
    std::unique_ptr<TAccessGroups> Groups;
    std::unique_ptr<TPersoneller> Persons;
    TDeviceList Run_Devices;
    std::vector<TDoors::TDoor*> Panel_Doors; // reader 1 of each panel
};

} // namespace

TEST_P(TDeviceProcessRunTest, EveryPassageInjectedDuringAContinuousRunIsStoredAndDeliveredOnce)
{
    std::map<int64_t, int> cards; // card -> deliveries
    const std::unique_ptr<TDBMonitoring> monitor = Counting_Monitor(cards);

    bool finished = false;
    QPointer<TDeviceProcessThread> run = new TDeviceProcessThread(
        false, 64, true, Run_Devices, {}, {}, [&](TDeviceProcessThread*, int64_t) { finished = true; }, &Registry);

    // Rounds of passages on every panel while the run polls them.
    constexpr int kRounds = 6, kPerRound = 7;
    uint64_t card = 1000;
    std::set<int64_t> injected;
    for (int round = 0; round < kRounds; ++round) {
        const uint32_t seconds = uint32_t(TDefaultDateTime::ToIndex(tarnZaman::Now(), false, false, false));
        for (auto& sim : Sims)
            for (int i = 0; i < kPerRound; ++i) {
                sim->Stores().AddLog({card, 0, 0, seconds, 0});
                injected.insert(int64_t(card++));
            }
        TDeviceWait::Pause(60);
    }
    ASSERT_TRUE(Eventually([&] { return cards.size() >= injected.size(); }));
    TDeviceWait::Pause(300); // a second delivery would come within three periods
    ASSERT_TRUE(Stop_Run_And_Monitor(run, finished, *monitor));

    for (int64_t c : injected)
        EXPECT_EQ(cards[c], 1) << c;
    EXPECT_EQ(cards.size(), injected.size());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), int64_t(injected.size()));
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT Card_Id) FROM Logs"), int64_t(injected.size()));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs WHERE Code_Doors > 0"), int64_t(injected.size()));
    for (auto& sim : Sims)
        EXPECT_EQ(sim->Stores().WaitingLogs(), 0);
}

// Cycles per panel over a while of an idle continuous run: about one a poll period, and
// fewer still for a panel that does not answer. Counts with wide bounds, not timings.
TEST_P(TDeviceProcessRunTest, IdlePanelsArePolledOncePerPeriodAndADeadOneBacksOff)
{
    const TDeadPort gone;
    TDevice dead;
    dead.Device_Name = "Yok";
    dead.IP_Addr = "127.0.0.1";
    dead.Port = gone.Port();
    dead.Device_Num = 1;
    ASSERT_TRUE(Devices->Save_Device(dead));
    Run_Devices.Add()->Assign(dead);

    std::map<int64_t, int> cycles;
    std::map<int64_t, int> failed;
    bool finished = false;
    QPointer<TDeviceProcessThread> run = new TDeviceProcessThread(
        true, 64, true, Run_Devices, {},
        [&](TDeviceThread*, TDevice* Device, int64_t, TDeviceCommandProccess::TDeviceCommandInfo* Command, bool,
            bool&) {
            if (Command && Command->Code == 1 && Command->Ended()) {
                ++cycles[Device->Code];
                failed[Device->Code] += Command->State != TDeviceCommandProccess::csDone ? 1 : 0;
            }
        },
        [&](TDeviceProcessThread*, int64_t) { finished = true; }, &Registry);
    run->Set_Poll_Period(10);
    EXPECT_EQ(run->Poll_Period(), TDeviceProcessThread::Min_Poll_Period) << "never below the monitor's period";
    run->Set_Poll_Period(TDeviceProcessThread::Default_Poll_Period);
    run->Start();
    constexpr int64_t kWatch = 3000;
    TDeviceWait::Pause(kWatch);
    run->Stop();
    ASSERT_TRUE(Eventually([&] { return finished && run.isNull(); }));

    // 250 ms periods over 3 s: about 12 cycles of each panel that answers
    const int expected = int(kWatch / TDeviceProcessThread::Default_Poll_Period);
    for (int i = 0; i < kPanels; ++i) {
        const int64_t code = Run_Devices[i]->Code;
        SCOPED_TRACE(i);
        EXPECT_GE(cycles[code], expected / 3);
        EXPECT_LE(cycles[code], expected + 3);
        EXPECT_EQ(failed[code], 0);
        EXPECT_LE(Sims[size_t(i)]->RequestCount(), (expected + 3) * 12);
    }
    // 250, then 500, 1000, 2000 ms after each failure: at most four or so in 3 s
    EXPECT_GE(cycles[dead.Code], 1);
    EXPECT_LE(cycles[dead.Code], 5);
    EXPECT_EQ(failed[dead.Code], cycles[dead.Code]);
}

// A write added to a polling run as the synchronisation panel adds it, its end handled as
// the panel handles it (a panel that took it is marked finished, a refusing one is written
// again): every panel goes on being polled, so passages made afterwards reach the monitor,
// each once. Also for a write to one panel of several, a second write added while the
// first runs, and a panel that refuses every write.
TEST_P(TDeviceProcessRunTest, PollingGoesOnAfterAWriteAddedToTheRunningRun)
{
    enum TTarget { All, One_Of_Several, Second_While_First_Runs, One_Refusing };
    struct TCase
    {
        const char* Name;
        int Panels;
        TDevice::TDeviceSynchronizeCommandParam Kind;
        TTarget Target;
    };
    const TCase cases[] = {
        {"one panel, Üzerine Yaz", 1, TDevice::dcSynchronize_Update, All},
        {"one panel, Temizle Yaz", 1, TDevice::dcSynchronize, All},
        {"three panels, Üzerine Yaz", kPanels, TDevice::dcSynchronize_Update, All},
        {"three panels, Temizle Yaz", kPanels, TDevice::dcSynchronize, All},
        {"one of three", kPanels, TDevice::dcSynchronize_Update, One_Of_Several},
        {"a second write while the first runs", kPanels, TDevice::dcSynchronize, Second_While_First_Runs},
        {"a panel refusing every write", kPanels, TDevice::dcSynchronize_Update, One_Refusing},
    };
    uint64_t card = 5000;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec("DELETE FROM Logs");
        TDeviceList devices;
        for (int i = 0; i < c.Panels; ++i)
            devices.Add()->Assign(*Run_Devices[i]);
        if (c.Target == One_Refusing) {
            PanelSimFaults refuse;
            refuse.RefuseCommand = PanelProtocol::Cmd_Write_Group_Access_Zones;
            Sims[1]->SetFaults(refuse);
        }

        std::map<int64_t, int> cards; // card -> deliveries
        const std::unique_ptr<TDBMonitoring> monitor = Counting_Monitor(cards);

        bool finished = false;
        int written = 0, refused = 0;
        bool second_added = false;
        QPointer<TDeviceProcessThread> run;
        auto write_of = [](TCommand* Command) {
            TSynchronizeCommand w;
            if (Command && Command->Code == 1)
                w.Decode(Command->Data);
            return w.Param == TDevice::dcSynchronize || w.Param == TDevice::dcSynchronize_Update ? w.Param
                                                                                                  : TDevice::dcNone;
        };
        run = new TDeviceProcessThread(
            true, 64, true, devices,
            [&](TDeviceThread*, TDevice*, int64_t, TCommand* Command, bool&, bool&) {
                // the operator's second click comes while the first write is on a panel
                if (c.Target == Second_While_First_Runs && !second_added && write_of(Command) != TDevice::dcNone) {
                    second_added = true;
                    run->Add_Kinds_All({c.Kind});
                }
            },
            [&](TDeviceThread*, TDevice* Device, int64_t, TCommand* Command, bool,
                bool&) {
                const TDevice::TDeviceSynchronizeCommandParam kind = write_of(Command);
                if (kind == TDevice::dcNone)
                    return;
                if (Command->State == TDeviceCommandProccess::csDone) {
                    ++written;
                    std::lock_guard lock(Device->Run_State_Lock());
                    Device->Done = true;
                } else {
                    ++refused;
                    run->Add_Kinds_Device(false, false, {kind}, Device->Code);
                }
            },
            [&](TDeviceProcessThread*, int64_t) { finished = true; }, &Registry);
        run->Start();

        std::set<int64_t> injected;
        auto inject = [&](int Per_Panel) {
            const uint32_t seconds = uint32_t(TDefaultDateTime::ToIndex(tarnZaman::Now(), false, false, false));
            for (int i = 0; i < c.Panels; ++i)
                for (int k = 0; k < Per_Panel; ++k) {
                    Sims[size_t(i)]->Stores().AddLog({card, 0, 0, seconds, 0});
                    injected.insert(int64_t(card++));
                }
        };
        auto delivered = [&] {
            for (int64_t k : injected)
                if (cards.count(k) == 0)
                    return false;
            return true;
        };
        // polling before the write
        inject(3);
        ASSERT_TRUE(Eventually(delivered));

        int writes = 0; // the writes that have to be taken
        if (c.Target == One_Of_Several) {
            run->Add_Kinds_Device(false, false, {c.Kind}, devices[1]->Code);
            writes = 1;
        } else {
            run->Add_Kinds_All({c.Kind});
            writes = c.Target == Second_While_First_Runs ? 2 * c.Panels : c.Panels;
            if (c.Target == One_Refusing)
                writes = c.Panels - 1;
        }
        ASSERT_TRUE(Eventually([&] { return written >= writes && (c.Target != One_Refusing || refused >= 3); }))
            << written << " of " << writes << " written";
        if (c.Target == Second_While_First_Runs) {
            EXPECT_TRUE(second_added);
        }

        // passages made after the write's end, in a few rounds
        for (int round = 0; round < 3; ++round) {
            inject(4);
            TDeviceWait::Pause(50);
        }
        EXPECT_TRUE(Eventually(delivered)) << cards.size() << " of " << injected.size() << " delivered";
        TDeviceWait::Pause(300); // a second delivery would come within three periods
        ASSERT_TRUE(Stop_Run_And_Monitor(run, finished, *monitor));
        Sims[1]->SetFaults(PanelSimFaults());

        for (int64_t k : injected)
            EXPECT_EQ(cards[k], 1) << k;
        EXPECT_EQ(cards.size(), injected.size());
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), int64_t(injected.size()));
        EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT Card_Id) FROM Logs"), int64_t(injected.size()));
        for (int i = 0; i < c.Panels; ++i)
            EXPECT_EQ(Sims[size_t(i)]->Stores().WaitingLogs(), 0) << i;
        if (c.Target == One_Refusing) {
            EXPECT_EQ(written, writes); // the refusing panel never took it
        }
        injected.clear();
    }
}

// A panel that refuses every user write during monitoring, the write's end handled as the
// synchronisation panel handles it: the write goes to it again only at its poll pace, backing
// off after each refusal, while it is polled on and its passages are stored; switched back,
// it takes the write and the retries end. Counted on the stand-in's side over a window of
// about three seconds, bounds wide: a refused write sent again on every pass came 36-55
// times a second.
TEST_P(TDeviceProcessRunTest, AWriteThePanelRefusesIsRetriedAtItsPollPaceUntilTaken)
{
    // two persons with the door of every panel, so a write sends users
    TAccessGroups::TAccessGroup* group = Add_Access_Node(*Groups, nullptr, TAccessGroups::gtAccessGroup, "Grup");
    for (TDoors::TDoor* door : Panel_Doors) {
        TAccessGroups::TAccessGroup* entry = nullptr;
        Groups->Add_Node(group, entry, nullptr);
        entry->Assign(*door);
        entry->Info.Week_Periods.Days[0][0].Begin = 480;
        entry->Info.Week_Periods.Days[0][0].End = 960;
        ASSERT_TRUE(Groups->Save_Group(entry));
    }
    TPersoneller::TPersonel* org = Add_Person(*Persons, nullptr, TPersoneller::gtOrganizasyon, "Org");
    for (int64_t person_card : {8001, 8002})
        Add_Person(*Persons, org, TPersoneller::gtPerson, QString("Kişi %1").arg(person_card),
                   [&](TPersoneller::TPersonel& P) {
                       P.Code_Access_Groups = group->Code;
                       P.Kart_No1 = person_card;
                   });

    PanelSim& refusing = *Sims[1];
    refusing.SetRefuseUserWrites(true);
    const int64_t code = Run_Devices[1]->Code;
    const auto user_writes = [&refusing] { return Asked(refusing, PanelProtocol::Cmd_Write_Users); };

    std::map<int64_t, int> cards; // card -> deliveries
    const std::unique_ptr<TDBMonitoring> monitor = Counting_Monitor(cards);
    bool finished = false;
    int written = 0, refused = 0, refused_elsewhere = 0;
    QPointer<TDeviceProcessThread> run;
    run = new TDeviceProcessThread(
        true, 64, true, Run_Devices, {},
        [&](TDeviceThread*, TDevice* Device, int64_t, TCommand* Command, bool, bool&) {
            TSynchronizeCommand w;
            if (Command && Command->Code == 1)
                w.Decode(Command->Data);
            if (w.Param != TDevice::dcSynchronize_Update)
                return;
            if (Command->State == TDeviceCommandProccess::csDone) {
                ++written;
                std::lock_guard lock(Device->Run_State_Lock());
                Device->Done = true;
                return;
            }
            ++(Device->Code == code ? refused : refused_elsewhere);
            if (run)
                run->Add_Kinds_Device(false, false, {w.Param}, Device->Code);
        },
        [&](TDeviceProcessThread*, int64_t) { finished = true; }, &Registry);
    const int64_t period = run->Poll_Period();
    run->Start();
    run->Add_Kinds_All({TDevice::dcSynchronize_Update});
    // the others take it; refused twice, the panel's next try waits four periods or more
    ASSERT_TRUE(Eventually([&] { return written == kPanels - 1 && refused >= 2; }))
        << written << " written, " << refused << " refused";

    const int writes0 = user_writes(), requests0 = refusing.RequestCount(), refused0 = refused;
    QElapsedTimer window;
    window.start();
    uint64_t card = 7000;
    std::set<int64_t> injected;
    Inject(card, 6, 3, 500, injected);
    const int64_t elapsed = window.elapsed();
    const int attempts = user_writes() - writes0;
    const int requests = refusing.RequestCount() - requests0;
    // each try waits twice the period or more after the refusal before it
    const int64_t most_tries = elapsed / (2 * period) + 1;
    EXPECT_LE(attempts, most_tries) << elapsed << " ms";
    EXPECT_EQ(attempts, refused - refused0);
    // a poll a period at most (about 10 requests), and a write cycle's requests (about 56
    // up to the refused upload) for each try
    constexpr int kPoll_Requests = 12, kWrite_Requests = 64;
    EXPECT_LE(requests, (elapsed / period + 2) * kPoll_Requests + most_tries * kWrite_Requests)
        << attempts << " tries in " << elapsed << " ms";
    EXPECT_GE(requests, 1) << "polled on";
    EXPECT_TRUE(Eventually([&] { return Delivered(cards, injected); }))
        << cards.size() << " of " << injected.size() << " delivered";

    // switched back, the panel takes the write at its next try; no try comes after it
    refusing.SetRefuseUserWrites(false);
    ASSERT_TRUE(Eventually([&] { return written == kPanels; }));
    const int taken = user_writes(), refused_before = refused;
    TDeviceWait::Pause(4 * period);
    EXPECT_EQ(user_writes(), taken);
    EXPECT_EQ(refused, refused_before);
    EXPECT_EQ(refused_elsewhere, 0);

    ASSERT_TRUE(Stop_Run_And_Monitor(run, finished, *monitor));
    for (int64_t k : injected)
        EXPECT_EQ(cards[k], 1) << k;
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), int64_t(injected.size()));
    for (auto& sim : Sims)
        EXPECT_EQ(sim->Stores().WaitingLogs(), 0);
    EXPECT_EQ(refusing.Stores().UserCount(), 2);
}

// Panels whose facts no panel can have, each streaming a 64 MiB reply slowly behind the
// command built on the lying fact, polled beside the honest ones: every cycle of a liar
// fails at its facts, nothing of it is read, handed out, owed or erased, and the honest
// panels' passages are stored and delivered, each once.
TEST_P(TDeviceProcessRunTest, PanelsLyingInTheirFactsFailWhileTheHonestOnesAreCollected)
{
    struct TLiar
    {
        const char* Field;
        uint64_t Value;
        uint8_t Command;
    };
    const TLiar liars[] = {
        {"Group_Access_Zones_Size", 0xFFFFFFFFu, PanelProtocol::Cmd_Read_Group_Access_Zones},
        {"Group_Access_Zone_Size", 4u << 20, PanelProtocol::Cmd_Read_Group_Access_Zones},
        {"Log_Size", 67109, PanelProtocol::Cmd_Read_Logs_Limited},
        {"Memory_Size", 1ull << 30, PanelProtocol::Cmd_Read_Logs_Limited},
    };
    constexpr int kHeld = 20;
    std::vector<std::unique_ptr<PanelSim>> lying;
    std::set<int64_t> liar_codes;
    for (const TLiar& l : liars) {
        lying.push_back(std::make_unique<PanelSim>(1002));
        PanelSim& sim = *lying.back();
        ASSERT_TRUE(sim.ListenTcp());
        PanelSimFacts facts = sim.Facts();
        ASSERT_TRUE(facts.Set(l.Field, l.Value));
        sim.SetFacts(facts);
        sim.SetFaults(PanelSimFaults::Lying_Header(l.Command, 64u << 20, 600));
        sim.Stores().SeedLogs(kHeld);
        TDevice device;
        device.Device_Name = QString("Yalancı %1").arg(l.Field);
        device.IP_Addr = "127.0.0.1";
        device.Port = sim.TcpPort();
        device.Device_Num = 1;
        ASSERT_TRUE(Devices->Save_Device(device));
        Run_Devices.Add()->Assign(device);
        liar_codes.insert(device.Code);
    }

    std::map<int64_t, int> cards; // card -> deliveries
    const std::unique_ptr<TDBMonitoring> monitor = Counting_Monitor(cards);
    std::map<int64_t, int> cycles, failed, no_connection;
    bool finished = false;
    QPointer<TDeviceProcessThread> run = new TDeviceProcessThread(
        true, 64, true, Run_Devices, {},
        [&](TDeviceThread*, TDevice* Device, int64_t, TCommand* Command, bool, bool&) {
            if (Command && Command->Code == 1 && Command->Ended()) {
                ++cycles[Device->Code];
                failed[Device->Code] += Command->State != TDeviceCommandProccess::csDone ? 1 : 0;
                no_connection[Device->Code] += Command->State == TDeviceCommandProccess::csNo_Connection ? 1 : 0;
            }
        },
        [&](TDeviceProcessThread*, int64_t) { finished = true; }, &Registry);
    run->Start();

    uint64_t card = 3000;
    std::set<int64_t> injected;
    Inject(card, 4, 3, 100, injected);
    EXPECT_TRUE(Eventually([&] {
        if (!Delivered(cards, injected))
            return false;
        for (int64_t code : liar_codes)
            if (cycles[code] < 2)
                return false;
        return true;
    })) << cards.size() << " of " << injected.size() << " delivered";
    TDeviceWait::Pause(300); // a second delivery would come within three periods
    // a worker a liar held in its stream lets go, so the run can end and the test report
    for (auto& sim : lying)
        sim->DropConnections();
    ASSERT_TRUE(Stop_Run_And_Monitor(run, finished, *monitor));

    for (int64_t k : injected)
        EXPECT_EQ(cards[k], 1) << k;
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), int64_t(injected.size())) << "nothing of a liar stored";
    for (int i = 0; i < kPanels; ++i) {
        EXPECT_EQ(Sims[size_t(i)]->Stores().WaitingLogs(), 0) << i;
        EXPECT_EQ(failed[Run_Devices[i]->Code], 0) << i;
    }
    for (size_t i = 0; i < lying.size(); ++i) {
        SCOPED_TRACE(liars[i].Field);
        const int64_t code = Run_Devices[kPanels + int(i)]->Code;
        EXPECT_GE(cycles[code], 2);
        EXPECT_EQ(no_connection[code], cycles[code]) << "every cycle failed at the facts";
        for (const PanelSimRequest& r : lying[i]->Requests())
            EXPECT_EQ(r.Command, PanelProtocol::Cmd_Read_Device_Capacity) << "nothing asked beyond the facts";
        EXPECT_EQ(lying[i]->Stores().WaitingLogs(), kHeld);
        EXPECT_EQ(lying[i]->Stores().LogPointer(), 0) << "nothing handed out";
        EXPECT_EQ(Scalar(QString("SELECT Log_Rollback_Count FROM Devices WHERE Code = %1").arg(code)), 0)
            << "nothing owed";
    }
}

// A panel whose count never falls, beside honest ones: it says 5000 waiting and holds
// none, or it hands the same full batch out at every read (its hand-out pointer stuck).
// Each of its cycles ends at one short batch, or at the first batch that adds nothing,
// so its log reads follow its polls; the honest panels' passages are stored meanwhile, a
// write for it ("Cihaza Yaz") is sent at its next pass, and Stop ends the run with
// nothing asked of any panel after its end.
TEST_P(TDeviceProcessRunTest, APanelWhoseCountNeverFallsIsReadOnceAPollAndStopEndsAll)
{
    struct TCase
    {
        const char* Name;
        uint64_t Claimed;
        int Repeated; // records every read hands back again
    };
    const TCase cases[] = {
        {"a count that never falls", 5000, 0},
        {"the same full batch at every read", PDevice_Const::Max_Panel_Logs, 1000},
    };
    const int64_t stuck = Run_Devices[0]->Code;
    PanelSim& panel = *Sims[0];
    int64_t injected = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        PanelSimFaults f;
        f.Claim_Count = c.Claimed;
        f.Extra_Records = c.Repeated;
        panel.SetFaults(f);
        panel.ClearRequests();
        const int64_t stored_before = Scalar(QString("SELECT COUNT(*) FROM Logs WHERE Code_Devices = %1").arg(stuck));
        std::map<int64_t, int> polls;
        int written = 0;
        bool finished = false;
        std::vector<int> at_end;
        QPointer<TDeviceProcessThread> run = new TDeviceProcessThread(
            false, 64, true, Run_Devices, {},
            [&](TDeviceThread*, TDevice* Device, int64_t, TCommand* Command, bool, bool&) {
                if (!Command || Command->Code != 1 || !Command->Ended())
                    return;
                TSynchronizeCommand w;
                w.Decode(Command->Data);
                if (w.Read_Logs) {
                    ++polls[Device->Code];
                } else if (Command->State == TDeviceCommandProccess::csDone) {
                    ++written;
                    std::lock_guard lock(Device->Run_State_Lock());
                    Device->Done = true;
                }
            },
            [&](TDeviceProcessThread*, int64_t) {
                finished = true;
                for (const auto& sim : Sims)
                    at_end.push_back(sim->RequestCount());
            },
            &Registry);

        const uint32_t seconds = uint32_t(TDefaultDateTime::ToIndex(tarnZaman::Now(), false, false, false));
        for (size_t i = 1; i < Sims.size(); ++i)
            for (int k = 0; k < 5; ++k, ++injected)
                Sims[i]->Stores().AddLog({uint64_t(2000 + injected), 0, 0, seconds, 0});
        const QString honest = QString("SELECT COUNT(*) FROM Logs WHERE Code_Devices <> %1").arg(stuck);
        constexpr int kPolls = 6;
        ASSERT_TRUE(Eventually([&] { return polls[stuck] >= kPolls && Scalar(honest) == injected; }));

        // a write owed to it goes out at its next pass, between two polls
        const auto asked = [&](uint8_t Command) { return Asked(panel, Command); };
        run->Add_Kinds_Device(false, false, {TDevice::dcSynchronize_Update}, stuck);
        EXPECT_TRUE(Eventually([&] { return asked(PanelProtocol::Cmd_Write_Date) >= 1 && written >= 1; }));
        const int polled = polls[stuck];
        EXPECT_TRUE(Eventually([&] { return polls[stuck] >= polled + 2; })) << "polled on after the write";

        run->Stop();
        ASSERT_TRUE(Eventually([&] { return finished && run.isNull() && Registry.Count() == 0; }));

        // one batch a poll; the repeating panel's first poll takes one more, which brings
        // its records, stored once
        const int reads = asked(PanelProtocol::Cmd_Read_Logs_Limited);
        EXPECT_GE(reads, kPolls);
        EXPECT_LE(reads, polls[stuck] + (c.Repeated > 0 ? 1 : 0)) << "one batch a poll";
        EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Logs WHERE Code_Devices = %1").arg(stuck)) - stored_before,
                  c.Repeated);
        EXPECT_EQ(Scalar(QString("SELECT Log_Rollback_Count FROM Devices WHERE Code = %1").arg(stuck)), 0);
        ASSERT_EQ(at_end.size(), Sims.size());
        for (size_t i = 0; i < Sims.size(); ++i)
            EXPECT_EQ(Sims[i]->RequestCount(), at_end[i]) << "asked after the run's end: panel " << i;
    }
}

// The devices re-read from their rows and given to a running run, as the synchronisation
// panel does when the devices page is left. A reading stores what it owes the panel before
// each batch: a re-read while the first batch is on the line finds that passing count in
// the row, and the run must not keep it once the batch is stored, or the next poll rolls
// the panel back and the batch is handed out and counted twice. An operator's roll-back
// count given between commands is performed once, its records counted as loaded again.
TEST_P(TDeviceProcessRunTest, DevicesReReadDuringAReadingRollThePanelBackOnlyByTheOperatorsCount)
{
    constexpr int kBatch = 20;
    struct TCase
    {
        const char* Name;
        bool During_First_Batch; // re-read while the first batch's reply is held
        int64_t Operator_Count;  // saved in the row and given between commands (0: none)
        int Rollbacks, Batches;
        int64_t Log_Count, Stored_Log_Count;
    };
    const TCase cases[] = {
        {"re-read during the first batch", true, 0, 0, 1, kBatch, kBatch},
        {"operator's count between commands", false, 5, 1, 2, kBatch + 5, 5},
    };
    uint64_t card = 3000;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const TCase& c = cases[k];
        SCOPED_TRACE(c.Name);
        PanelSim& panel = *Sims[k];
        const int64_t code = Run_Devices[int(k)]->Code;
        const auto reload = [&](TDeviceProcessThread& Run) {
            TDeviceList rows;
            Devices->Load_Devices(&rows, 0);
            bool changed = false;
            for (int i = 0; i < rows.Count(); ++i)
                if (Run.Change_Device(*rows[i]) && rows[i]->Code == code)
                    changed = true;
            return changed;
        };
        const uint32_t seconds = uint32_t(TDefaultDateTime::ToIndex(tarnZaman::Now(), false, false, false));
        for (int i = 0; i < kBatch; ++i)
            panel.Stores().AddLog({card++, 0, 0, seconds, 0});
        PanelSimFaults held;
        held.Spoil = PanelSimFaults::Spoil_Held;
        held.SpoilCommand = PanelProtocol::Cmd_Read_Logs_Limited;
        panel.SetFaults(c.During_First_Batch ? held : PanelSimFaults{});

        // readings of the panel since its batch was stored, and the counts the last one left
        int after_batch = -1;
        int64_t log_count = 0, stored_log_count = 0, owed = -1;
        bool given = false, taken = false, finished = false;
        QPointer<TDeviceProcessThread> run;
        run = new TDeviceProcessThread(
            true, 64, true, Run_Devices, {},
            [&](TDeviceThread*, TDevice* Device, int64_t, TCommand* Command, bool, bool&) {
                if (!Device || Device->Code != code || !Command || Command->Code != 1 || !Command->Ended())
                    return;
                TSynchronizeCommand w;
                w.Decode(Command->Data);
                if (!w.Read_Logs)
                    return;
                log_count = Device->Log_Count;
                stored_log_count = Device->Stored_Log_Count;
                owed = Device->Log_Rollback_Count;
                after_batch += after_batch >= 0 || log_count > 0 ? 1 : 0;
                if (c.Operator_Count > 0 && log_count > 0 && !given && run) {
                    // the devices page saves the operator's count; the device is between commands
                    given = true;
                    TDevice edited;
                    edited.Code = code;
                    edited.Log_Rollback_Count = c.Operator_Count;
                    EXPECT_TRUE(Devices->Save_Log_Rollback_Count(edited));
                    taken = reload(*run) && Device->Log_Rollback_Count == c.Operator_Count;
                }
            },
            [&](TDeviceProcessThread*, int64_t) { finished = true; }, &Registry);
        run->Start();
        bool on_line = true;
        if (c.During_First_Batch) {
            on_line = Eventually([&] { return Asked(panel, PanelProtocol::Cmd_Read_Logs_Limited) >= 1; });
            if (on_line) {
                EXPECT_EQ(Scalar(QString("SELECT Log_Rollback_Count FROM Devices WHERE Code = %1").arg(code)),
                          kBatch)
                    << "the batch on the line is owed";
                EXPECT_TRUE(reload(*run)) << "the row differs from the run's device";
            }
            panel.ReleaseHeldReplies();
        }
        // three polls after the one that stored the batch
        const bool polled = on_line && Eventually([&] { return after_batch >= 3; });
        run->Stop();
        ASSERT_TRUE(Eventually([&] { return finished && run.isNull(); }));
        ASSERT_TRUE(on_line) << "the first batch was never asked for";
        ASSERT_TRUE(polled) << after_batch;

        EXPECT_EQ(given, c.Operator_Count > 0);
        EXPECT_EQ(taken, c.Operator_Count > 0) << "taken at once between commands";
        EXPECT_EQ(Asked(panel, PanelProtocol::Cmd_Log_Rollback), c.Rollbacks);
        EXPECT_EQ(Asked(panel, PanelProtocol::Cmd_Read_Logs_Limited), c.Batches) << "the batch handed out once";
        EXPECT_EQ(log_count, c.Log_Count);
        EXPECT_EQ(stored_log_count, c.Stored_Log_Count);
        EXPECT_EQ(owed, 0);
        EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Logs WHERE Code_Devices = %1").arg(code)), kBatch);
        EXPECT_EQ(Scalar(QString("SELECT Log_Rollback_Count FROM Devices WHERE Code = %1").arg(code)), 0);
        EXPECT_EQ(panel.Stores().WaitingLogs(), 0);
    }
}

PORTAVO_DB_TEST_SUITE(TDeviceProcessRunTest);
