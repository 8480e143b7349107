#include "SyncTestSupport.h"

#include "sync/TDeviceProcessThread.h"
#include "sync/TSynchronizeCommand.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <map>
#include <set>
#include <vector>

using TCommand = TDeviceCommandProccess::TDeviceCommandInfo;
using TKinds = TDevice::TDeviceSynchronizeCommandParams;

namespace {

// One command 1 as its executor saw it.
struct TSeen
{
    int64_t Code = 0;
    int32_t Port = 0; // of the command's copy of its device
    TSynchronizeCommand Command;
    const TDeviceCommandProccess* Queue = nullptr;
};

// A fake executor of command 1 that records what it ran, can be held, and notes how
// many workers were inside one device's command at once.
class TFakeCycle
{
public:
    explicit TFakeCycle(TFakeExecutors& Executors)
    {
        Executors.Set(1, [this](TDeviceCommandProccess& Queue, TCommand& Command, TDevice* Device) {
            TSeen seen;
            seen.Code = Device->Code;
            seen.Port = Device->Port;
            seen.Command.Decode(Command.Data);
            seen.Queue = &Queue;
            std::shared_ptr<TLatch> hold;
            int64_t delay;
            bool refuse;
            {
                std::lock_guard lock(FMutex);
                refuse = Refuse_Code == seen.Code && seen.Command.Param != TDevice::dcMonitoring;
                const int inside = ++FInside[seen.Code];
                FMost_Inside = std::max(FMost_Inside, inside);
                FSeen.push_back(seen);
                if (Hold_Code == 0 || Hold_Code == seen.Code)
                    hold = Hold;
                delay = Delay_Code == 0 || Delay_Code == seen.Code ? Delay : 0;
            }
            if (hold)
                hold->Arrive_And_Wait();
            if (delay > 0)
                QThread::msleep(uint64_t(delay));
            // its next request to the panel: not sent once its device has left the run
            const auto& cancelled = Queue.Drivers().DeviceLib->Cancelled;
            const bool stopped = cancelled && cancelled();
            std::lock_guard lock(FMutex);
            --FInside[seen.Code];
            if (stopped)
                FStopped.push_back(seen.Code);
            // the outcome is left in the device, as the station's cycle leaves it
            const uint8_t state =
                refuse || stopped ? TDeviceCommandProccess::csWrite_Failed : TDeviceCommandProccess::csDone;
            Device->Status = uint8_t(TDeviceCommandProccess::State_Index(state));
            return state;
        });
    }

    std::vector<TSeen> Seen()
    {
        std::lock_guard lock(FMutex);
        return FSeen;
    }
    // Param dcNone: every kind.
    std::vector<TSeen> Of(int64_t Code, TDevice::TDeviceSynchronizeCommandParam Param = TDevice::dcNone)
    {
        std::vector<TSeen> r;
        for (const TSeen& s : Seen())
            if (s.Code == Code && (Param == TDevice::dcNone || s.Command.Param == Param))
                r.push_back(s);
        return r;
    }
    // Devices whose command found its next request refused, in order.
    std::vector<int64_t> Stopped()
    {
        std::lock_guard lock(FMutex);
        return FStopped;
    }
    int Most_Inside()
    {
        std::lock_guard lock(FMutex);
        return FMost_Inside;
    }
    // Code 0: every device.
    void Set_Hold(std::shared_ptr<TLatch> Latch, int64_t Code = 0)
    {
        std::lock_guard lock(FMutex);
        Hold = std::move(Latch);
        Hold_Code = Code;
    }
    void Set_Delay(int64_t MSec, int64_t Code = 0)
    {
        std::lock_guard lock(FMutex);
        Delay = MSec;
        Delay_Code = Code;
    }
    // Every command but monitoring of that device fails (0: none).
    void Set_Refuse(int64_t Code)
    {
        std::lock_guard lock(FMutex);
        Refuse_Code = Code;
    }

private:
    std::mutex FMutex;
    std::vector<TSeen> FSeen;
    std::vector<int64_t> FStopped;
    std::map<int64_t, int> FInside;
    int FMost_Inside = 0;
    std::shared_ptr<TLatch> Hold;
    int64_t Hold_Code = 0;
    int64_t Delay = 0;
    int64_t Delay_Code = 0;
    int64_t Refuse_Code = 0;
};

class TDispatcherTest : public TRegistryFixture
{
protected:
    TDevice* Add_Device(int64_t Code)
    {
        TDevice* d = Devices.Add();
        d->Code = Code;
        d->Device_Name = QStringLiteral("Panel %1").arg(Code);
        return d;
    }

    TDeviceProcessThread* Make(bool Continuous, int MaxWorkers = 64)
    {
        Run = new TDeviceProcessThread(
            true, MaxWorkers, Continuous, Devices, {}, {},
            [this](TDeviceProcessThread* Sender, int64_t Key) {
                ++Finished;
                Finish_Key = Key;
                EXPECT_TRUE(On_Main_Thread());
                EXPECT_EQ(Sender, Run.data());
                // the rings are empty by now
                TDeviceList& devices = Sender->List().Devices();
                for (int i = 0; i < devices.Count(); ++i)
                    Rings_Empty = Rings_Empty && devices[i]->Sync_Commands.Is_Empty();
            },
            &Registry);
        return Run;
    }

    // Waits until the run has raised OnFinish and freed itself.
    bool Ended(int64_t TimeOut = kBound)
    {
        return Eventually([&] { return Finished > 0 && Run.isNull(); }, TimeOut);
    }

    void TearDown() override
    {
        if (Run)
            Run->Stop();
        EXPECT_TRUE(Ended());
        TRegistryFixture::TearDown();
    }

    TFakeCycle Cycle{Executors};
    TDeviceList Devices;
    QPointer<TDeviceProcessThread> Run;
    int Finished = 0;
    int64_t Finish_Key = -1;
    bool Rings_Empty = true;
};

} // namespace

TEST_F(TDispatcherTest, OneShotRunOverIdleDevicesEndsAfterFiveIdlePassesAndEmptiesTheRings)
{
    for (int64_t code : {11, 12, 13})
        Add_Device(code);
    // passed over for its Skip, so its kinds are still on the ring at the end
    Devices[2]->Skip = true;
    TDeviceProcessThread* run = Make(false);
    EXPECT_EQ(int(run->List().Threads().size()), 3);
    run->Add_Kinds_Device(false, true, {TDevice::dcSynchronize}, 13);
    QElapsedTimer t;
    t.start();
    run->Start();
    ASSERT_TRUE(Ended());
    // four pauses of 20 ms between the five idle passes, then the workers' 100 ms
    EXPECT_GE(t.elapsed(), 4 * TDeviceProcessThread::Idle_Pass_Wait + 100);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(Finished, 1);
    EXPECT_EQ(Finish_Key, 0);
    EXPECT_TRUE(Rings_Empty);
    EXPECT_TRUE(Cycle.Seen().empty());
    EXPECT_TRUE(Eventually([&] { return Registry.Count() == 0; }));
}

// "Cihaza Yaz" without monitoring, a panel refusing it three times and its refusals handled
// as the synchronisation panel handles them: each try waits twice as long as the one before
// (two, four, eight periods), the run is not idle meanwhile, and it ends once the write is
// taken. The other panel is written once, at once.
TEST_F(TDispatcherTest, AOneShotRunWaitsOutARefusedWritesBackOffAndEndsOnceItIsTaken)
{
    constexpr int64_t refusing = 301, other = 302;
    Add_Device(refusing);
    Add_Device(other);
    Cycle.Set_Refuse(refusing);
    QPointer<TDeviceProcessThread> run = Make(false);
    run->Set_Poll_Period(TDeviceProcessThread::Min_Poll_Period);
    int refused = 0;
    run->List().SetOnAfter([&, run](TDeviceThread*, TDevice* Device, int64_t, TCommand* Command, bool, bool&) {
        if (Command->State == TDeviceCommandProccess::csDone) {
            std::lock_guard lock(Device->Run_State_Lock());
            Device->Done = true;
            return;
        }
        if (++refused == 3)
            Cycle.Set_Refuse(0);
        if (run)
            run->Add_Kinds_Device(false, false, {TDevice::dcSynchronize}, Device->Code);
    });
    run->Add_Kinds_All({TDevice::dcSynchronize});
    QElapsedTimer t;
    t.start();
    run->Start();
    ASSERT_TRUE(Ended());
    EXPECT_GE(t.elapsed(), (2 + 4 + 8) * TDeviceProcessThread::Min_Poll_Period);
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(Cycle.Of(refusing, TDevice::dcSynchronize).size(), 4u);
    EXPECT_EQ(Cycle.Of(other, TDevice::dcSynchronize).size(), 1u);
    EXPECT_TRUE(Cycle.Of(refusing, TDevice::dcMonitoring).empty());
    EXPECT_EQ(Finished, 1);
}

TEST_F(TDispatcherTest, WorkerCountFollowsTheDevicesUpToTheMaximum)
{
    struct TCase
    {
        int Devices;
        int Max;
        int Workers;
    };
    for (const TCase& c : {TCase{0, 3, 3}, TCase{2, 3, 2}, TCase{3, 3, 3}, TCase{5, 3, 3}}) {
        Devices.Clear();
        for (int i = 0; i < c.Devices; ++i)
            Add_Device(100 + i);
        Finished = 0;
        TDeviceProcessThread* run = Make(true, c.Max);
        EXPECT_EQ(int(run->List().Threads().size()), c.Workers) << c.Devices << " devices";
        EXPECT_EQ(run->List().Devices().Count(), c.Devices);
        run->Start();
        run->Stop();
        ASSERT_TRUE(Ended());
    }
}

TEST_F(TDispatcherTest, RunWithoutDevicesEndsOnlyOnStop)
{
    TDeviceProcessThread* run = Make(false, 2);
    run->Add_Kinds_All({TDevice::dcSynchronize});
    run->Start();
    EXPECT_FALSE(Eventually([&] { return Finished > 0; }, 400));
    run->Stop();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Finished, 1);
}

TEST_F(TDispatcherTest, OneShotRunQueuesEveryPushedKindInOrderWithItsParameters)
{
    Add_Device(21);
    Add_Device(22);
    TDeviceProcessThread* run = Make(false);
    run->Add_Kinds_All({TDevice::dcSynchronize_Update, TDevice::dcMonitoring, TDevice::dcSynchronize});
    TSynchronizeCommand trigger;
    trigger.Relay_Triggers.Items[2].Trigger = true;
    trigger.Relay_Triggers.Items[2].Relay_Num = 3;
    trigger.Relay_Triggers.Items[2].Duration = 1500;
    run->Queue_Relay_Trigger(trigger, 22);
    run->Add_Kinds_All({}); // nothing
    run->Add_Kinds_All(TKinds(uint8_t(1))); // only the empty kind: nothing
    run->Start();
    ASSERT_TRUE(Ended());

    struct TExpect
    {
        TDevice::TDeviceSynchronizeCommandParam Param;
        bool Update, Read_Logs, Delete;
    };
    const std::vector<TExpect> three = {{TDevice::dcMonitoring, false, true, true},
                                        {TDevice::dcSynchronize, false, false, false},
                                        {TDevice::dcSynchronize_Update, true, false, false}};
    for (int64_t code : {21, 22}) {
        const std::vector<TSeen> seen = Cycle.Of(code);
        ASSERT_EQ(seen.size(), code == 21 ? 3u : 4u) << code;
        for (size_t i = 0; i < three.size(); ++i) {
            EXPECT_EQ(seen[i].Command.Param, three[i].Param);
            EXPECT_EQ(seen[i].Command.Update, three[i].Update);
            EXPECT_EQ(seen[i].Command.Read_Logs, three[i].Read_Logs);
            EXPECT_EQ(seen[i].Command.Delete_After_Reading, three[i].Delete);
            EXPECT_EQ(seen[i].Command.Log_Count, 0);
            EXPECT_EQ(seen[i].Queue, seen[0].Queue); // one device, one worker
        }
    }
    const TSeen relay = Cycle.Of(22).back();
    EXPECT_EQ(relay.Command.Param, TDevice::dcSynchronize_Trigger_Relay);
    EXPECT_FALSE(relay.Command.Read_Logs);
    EXPECT_TRUE(relay.Command.Relay_Triggers.Items[2].Trigger);
    EXPECT_EQ(relay.Command.Relay_Triggers.Items[2].Relay_Num, 3);
    EXPECT_EQ(relay.Command.Relay_Triggers.Items[2].Duration, 1500u);
    EXPECT_FALSE(relay.Command.Relay_Triggers.Items[1].Trigger);
}

TEST_F(TDispatcherTest, FullRingOfKindsOnABusyWorkerLosesNone)
{
    auto hold = std::make_shared<TLatch>();
    Cycle.Set_Hold(hold);
    Add_Device(31);
    TDeviceProcessThread* run = Make(false);
    run->Add_Kinds_All({TDevice::dcMonitoring});
    run->Start();
    ASSERT_TRUE(Eventually([&] { return hold->Arrived(); }));
    // Nine entries of all four kinds: 36 commands for a queue of nine.
    const TKinds all{TDevice::dcMonitoring, TDevice::dcSynchronize, TDevice::dcSynchronize_Update,
                     TDevice::dcSynchronize_Trigger_Relay};
    for (int i = 0; i < 9; ++i)
        run->Add_Kinds_Device(false, false, all, 31);
    TDeviceWait::Pause(50);
    hold->Open();
    ASSERT_TRUE(Ended());
    const std::vector<TSeen> seen = Cycle.Of(31);
    ASSERT_EQ(seen.size(), 1u + 36u);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(int(seen[i].Command.Param), int(1 + (i - 1) % 4)) << i;
        EXPECT_EQ(seen[i].Queue, seen[0].Queue);
    }
}

TEST_F(TDispatcherTest, ContinuousRunNeverQueuesASecondMonitoringOnABusyWorker)
{
    auto hold = std::make_shared<TLatch>();
    Cycle.Set_Hold(hold);
    Add_Device(41);
    Add_Device(42);
    TDeviceProcessThread* run = Make(true);
    run->Start();
    ASSERT_TRUE(Eventually([&] { return Cycle.Seen().size() == 2; }));
    TDeviceWait::Pause(200);
    EXPECT_EQ(Cycle.Seen().size(), 2u);
    for (TDeviceThread* w : run->List().Threads())
        EXPECT_EQ(w->Commands().Pending_Count(), 0);
    Cycle.Set_Hold(nullptr);
    hold->Open();
    // monitoring goes on, for each device on one worker at a time
    ASSERT_TRUE(Eventually([&] { return Cycle.Of(41).size() >= 5 && Cycle.Of(42).size() >= 5; }));
    EXPECT_EQ(Cycle.Most_Inside(), 1);
    for (const TSeen& s : Cycle.Seen())
        EXPECT_EQ(s.Command.Param, TDevice::dcMonitoring);
}

TEST_F(TDispatcherTest, KindsPushedDuringARunGoToTheWorkerServingTheDevice)
{
    auto hold = std::make_shared<TLatch>();
    Cycle.Set_Hold(hold);
    Add_Device(51);
    Add_Device(52);
    Devices[1]->Skip = true; // passed over until kinds come for it
    TDeviceProcessThread* run = Make(true);
    run->Start();
    ASSERT_TRUE(Eventually([&] { return hold->Arrived(); }));
    run->Add_Kinds_Device(false, false, {TDevice::dcSynchronize}, 51);
    TDeviceWait::Pause(100);
    // queued behind the held monitoring command, on the same worker; the other stays idle
    int pending = 0;
    for (TDeviceThread* w : run->List().Threads())
        pending += w->Commands().Pending_Count();
    EXPECT_EQ(pending, 1);
    Cycle.Set_Hold(nullptr);
    hold->Open();
    ASSERT_TRUE(Eventually([&] { return Cycle.Of(51).size() >= 3; }));
    const std::vector<TSeen> seen = Cycle.Of(51);
    EXPECT_EQ(seen[0].Command.Param, TDevice::dcMonitoring);
    EXPECT_EQ(seen[1].Command.Param, TDevice::dcSynchronize);
    EXPECT_EQ(seen[1].Queue, seen[0].Queue);
    EXPECT_TRUE(Cycle.Of(52).empty());
    // kinds with Skip cleared: now it is served too
    run->Add_Kinds_Device(false, false, {TDevice::dcMonitoring}, 52);
    EXPECT_TRUE(Eventually([&] { return Cycle.Of(52).size() >= 2; }));
}

TEST_F(TDispatcherTest, SkippedDevicesArePassedOverAndFinishedOnesAreStillPolled)
{
    Add_Device(61)->Skip = true;
    Add_Device(62)->Done = true;
    Add_Device(63);
    Devices[0]->Sync_Commands.Push({TDevice::dcSynchronize}); // a copy starts empty
    TDeviceProcessThread* run = Make(true);
    run->Add_Kinds_Device(false, true, {TDevice::dcSynchronize}, 61); // Skip kept
    run->Start();
    ASSERT_TRUE(Eventually([&] { return Cycle.Of(63).size() >= 3; }));
    EXPECT_TRUE(Cycle.Of(61).empty());
    // a device whose write has ended is monitored on in a continuous run
    EXPECT_TRUE(Eventually([&] { return Cycle.Of(62).size() >= 3; }));
    // Skip cleared: its pushed kind runs first, then monitoring
    run->Add_Kinds_Device(false, false, {TDevice::dcMonitoring}, 61);
    ASSERT_TRUE(Eventually([&] { return Cycle.Of(61).size() >= 3; }));
    EXPECT_EQ(Cycle.Of(61)[0].Command.Param, TDevice::dcSynchronize);
    EXPECT_EQ(Cycle.Of(61)[1].Command.Param, TDevice::dcMonitoring);
}

TEST_F(TDispatcherTest, SlowPanelsWithKindsPushedQuicklyAreNeverServedByTwoWorkersAtOnce)
{
    // Fewer workers than panels, commands slower than the pushes: a device's next
    // command must not go to another worker while one of it still waits.
    Cycle.Set_Delay(3);
    const std::vector<int64_t> codes = {71, 72, 73, 74};
    for (int64_t code : codes)
        Add_Device(code);
    TDeviceProcessThread* run = Make(true, 2);
    run->Start();
    for (int i = 0; i < 60; ++i) {
        for (int64_t code : codes)
            run->Add_Kinds_Device(false, false, i % 2 ? TKinds{TDevice::dcSynchronize} : TKinds{TDevice::dcMonitoring},
                                  code);
        TDeviceWait::Pause(2);
    }
    ASSERT_TRUE(Eventually([&] {
        for (int64_t code : codes)
            if (Cycle.Of(code).size() < 10)
                return false;
        return true;
    }));
    EXPECT_EQ(Cycle.Most_Inside(), 1);
}

TEST_F(TDispatcherTest, ADeviceStaysOnTheWorkerHoldingItsCommandUntilThatWorkerIsIdle)
{
    // Worker 0 ends a command of panel 81 and is held in the main thread's OnAfter:
    // idle, its last command still 81's. Meanwhile 82 gets worker 0, and more kinds come
    // for 81. Those must not queue behind 82 on worker 0 and then, once worker 0 has
    // taken 82, find another worker: 81 would be served by two workers at once.
    auto hold = std::make_shared<TLatch>();
    Cycle.Set_Hold(hold, 82);
    for (int64_t code : {81, 82, 83})
        Add_Device(code)->Done = true;
    TDeviceProcessThread* run = Make(false);
    // Shared, not on this frame: a worker's last call may come after the run has ended.
    auto first = std::make_shared<bool>(true);
    run->List().SetOnAfter([run, first](TDeviceThread*, TDevice* Device, int64_t, TCommand*, bool, bool&) {
        if (!*first || Device->Code != 81)
            return;
        *first = false;
        run->Add_Kinds_Device(false, false, {TDevice::dcSynchronize}, 82);
        QThread::msleep(100);
        run->Add_Kinds_Device(false, false, {TDevice::dcSynchronize}, 81);
        QThread::msleep(100);
    });
    run->Add_Kinds_Device(false, false, {TDevice::dcSynchronize}, 81);
    run->Start();
    ASSERT_TRUE(Eventually([&] { return hold->Arrived(); }));
    // slow from here on, so that two workers on 81 would overlap
    Cycle.Set_Delay(300, 81);
    run->Add_Kinds_Device(false, false, {TDevice::dcSynchronize}, 81);
    TDeviceWait::Pause(100);
    hold->Open();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Cycle.Of(81).size(), 3u);
    EXPECT_EQ(Cycle.Of(82).size(), 1u);
    EXPECT_EQ(Cycle.Most_Inside(), 1);
}

TEST_F(TDispatcherTest, EachDeviceGoesBackToTheWorkerThatServedItLast)
{
    // A worker's copies of its device then already hold the device's texts. Commands come
    // for one panel at a time, the last panel first: with as many workers as panels each
    // keeps a worker of its own, though another is free whenever one is asked for.
    const std::vector<int64_t> codes = {91, 92, 93, 94};
    for (int64_t code : codes)
        Add_Device(code)->Done = true;
    TDeviceProcessThread* run = Make(true);
    run->Start();
    for (int round = 1; round <= 3; ++round)
        for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
            run->Add_Kinds_Device(true, false, {TDevice::dcSynchronize}, *code);
            ASSERT_TRUE(Eventually([&] { return int(Cycle.Of(*code, TDevice::dcSynchronize).size()) == round; }));
        }
    std::set<const TDeviceCommandProccess*> workers;
    for (int64_t code : codes) {
        std::set<const TDeviceCommandProccess*> own;
        for (const TSeen& s : Cycle.Of(code))
            own.insert(s.Queue);
        EXPECT_EQ(own.size(), 1u) << "panel " << code;
        workers.insert(own.begin(), own.end());
    }
    EXPECT_EQ(workers.size(), codes.size());
}

TEST_F(TDispatcherTest, AContinuousRunPollsADeviceAgainWhateverEndedOrWaitsOnIt)
{
    // Its end handled as the synchronisation panel handles it: a write taken marks the
    // device finished, a refused one is pushed again and goes at the panel's poll pace.
    enum TEvent { Write_Taken, Write_Refused, Relay_Trigger, Write_Behind_A_Queued_Cycle };
    const struct
    {
        const char* Name;
        TEvent Event;
    } cases[] = {{"a write taken", Write_Taken},
                 {"a write refused on every try", Write_Refused},
                 {"a relay trigger from the door menu", Relay_Trigger},
                 {"a write added while a cycle of the panel is queued", Write_Behind_A_Queued_Cycle}};
    int64_t code = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Devices.Clear();
        const int64_t own = ++code, other = ++code;
        Add_Device(own);
        Add_Device(other);
        Finished = 0;
        Cycle.Set_Refuse(c.Event == Write_Refused ? own : 0);
        QPointer<TDeviceProcessThread> run = Make(true);
        if (c.Event == Write_Refused)
            run->Set_Poll_Period(TDeviceProcessThread::Min_Poll_Period); // its back-off comes sooner
        auto ended = std::make_shared<int>(0); // writes of the first device that ended
        run->List().SetOnAfter([run, ended, own](TDeviceThread*, TDevice* Device, int64_t, TCommand* Command, bool,
                                                 bool&) {
            TSynchronizeCommand w;
            w.Decode(Command->Data);
            if (w.Param != TDevice::dcSynchronize)
                return;
            *ended += Device->Code == own ? 1 : 0;
            if (Command->State == TDeviceCommandProccess::csDone) {
                std::lock_guard lock(Device->Run_State_Lock());
                Device->Done = true;
            } else if (run) {
                run->Add_Kinds_Device(false, false, {TDevice::dcSynchronize}, Device->Code);
            }
        });
        run->Start();
        ASSERT_TRUE(Eventually([&] { return Cycle.Of(own, TDevice::dcMonitoring).size() >= 2; }));
        std::shared_ptr<TLatch> hold;
        if (c.Event == Write_Behind_A_Queued_Cycle) {
            hold = std::make_shared<TLatch>();
            Cycle.Set_Hold(hold, own);
            ASSERT_TRUE(Eventually([&] { return hold->Arrived(); }));
        }
        if (c.Event == Relay_Trigger) {
            TSynchronizeCommand trigger;
            trigger.Relay_Triggers.Items[0].Trigger = true;
            run->Queue_Relay_Trigger(trigger, own);
            ASSERT_TRUE(Eventually([&] { return !Cycle.Of(own, TDevice::dcSynchronize_Trigger_Relay).empty(); }));
        } else {
            run->Add_Kinds_All({TDevice::dcSynchronize});
        }
        if (hold) {
            Cycle.Set_Hold(nullptr);
            hold->Open();
        }
        const int writes = c.Event == Write_Refused ? 4 : c.Event == Relay_Trigger ? 0 : 1;
        ASSERT_TRUE(Eventually([&] { return *ended >= writes; }));
        // both panels are polled on; a refused write is still sent again and again
        const size_t polled = Cycle.Of(own, TDevice::dcMonitoring).size();
        const size_t other_polled = Cycle.Of(other, TDevice::dcMonitoring).size();
        EXPECT_TRUE(Eventually([&] { return Cycle.Of(own, TDevice::dcMonitoring).size() >= polled + 3; }));
        EXPECT_TRUE(Eventually([&] { return Cycle.Of(other, TDevice::dcMonitoring).size() >= other_polled + 3; }));
        if (c.Event == Write_Refused) {
            // sent again at the poll's pace, each time twice the period or more after the
            // refusal before it (right away, three would come within milliseconds)
            const int sent = *ended;
            QElapsedTimer waited;
            waited.start();
            EXPECT_TRUE(Eventually([&] { return *ended >= sent + 3; }));
            EXPECT_LE(*ended - sent, waited.elapsed() / (2 * run->Poll_Period()) + 1);
        }
        EXPECT_EQ(Cycle.Most_Inside(), 1);
        run->Stop();
        ASSERT_TRUE(Ended());
    }
    Cycle.Set_Refuse(0);
}

TEST_F(TDispatcherTest, ARemovedDeviceLeavesTheRunningRunWithItsQueuedCommandsAndItsWorker)
{
    // Its monitoring cycle is held while a write and a relay trigger queue behind it.
    auto hold = std::make_shared<TLatch>();
    Cycle.Set_Hold(hold, 81);
    for (int64_t code : {81, 82, 83})
        Add_Device(code);
    TDeviceProcessThread* run = Make(true);
    run->Start();
    ASSERT_TRUE(Eventually([&] { return hold->Arrived(); }));
    TDevice* copy = run->List().Devices()[0];
    TDeviceThread* worker = nullptr;
    for (TDeviceThread* w : run->List().Threads())
        if (w->Commands().Runs_For(copy))
            worker = w;
    ASSERT_NE(worker, nullptr);
    run->Add_Kinds_Device(false, false, {TDevice::dcSynchronize}, 81);
    TSynchronizeCommand trigger;
    trigger.Relay_Triggers.Items[0].Trigger = true;
    run->Queue_Relay_Trigger(trigger, 81);
    ASSERT_TRUE(Eventually([&] { return worker->Commands().Pending_Count() == 2; }));

    run->Remove_Device(81);
    EXPECT_EQ(worker->Commands().Pending_Count(), 0);
    EXPECT_TRUE(run->Device_Running(81));
    EXPECT_EQ(run->Device_Codes(), (std::vector<int64_t>{82, 83}));
    // whatever comes for it later goes nowhere
    run->Add_Kinds_All({TDevice::dcSynchronize_Update});
    run->Add_Kinds_Device(false, false, {TDevice::dcSynchronize}, 81);
    run->Queue_Relay_Trigger(trigger, 81);
    Cycle.Set_Hold(nullptr);
    hold->Open();
    ASSERT_TRUE(Eventually([&] { return !run->Device_Running(81); }));

    // the others go on, each written and polled, while it gets nothing; one worker less
    const size_t polled = Cycle.Of(82, TDevice::dcMonitoring).size() + Cycle.Of(83, TDevice::dcMonitoring).size();
    ASSERT_TRUE(Eventually([&] {
        return !Cycle.Of(82, TDevice::dcSynchronize_Update).empty() &&
               !Cycle.Of(83, TDevice::dcSynchronize_Update).empty() &&
               Cycle.Of(82, TDevice::dcMonitoring).size() + Cycle.Of(83, TDevice::dcMonitoring).size() >= polled + 6;
    }));
    EXPECT_EQ(Cycle.Of(81).size(), 1u);
    EXPECT_TRUE(Eventually([&] { return Registry.Count() == 2; }));
    EXPECT_EQ(Finished, 0);

    // put back (its deletion failed): what it was owed runs, and it is polled again
    run->Restore_Device(81);
    ASSERT_TRUE(Eventually([&] {
        return !Cycle.Of(81, TDevice::dcSynchronize).empty() && !Cycle.Of(81, TDevice::dcSynchronize_Trigger_Relay).empty() &&
               Cycle.Of(81, TDevice::dcMonitoring).size() >= 3;
    }));
    EXPECT_EQ(run->Device_Codes(), (std::vector<int64_t>{81, 82, 83}));
    EXPECT_EQ(Cycle.Most_Inside(), 1);
}

// A device stored while a run goes on joins it: a continuous run polls it from its next pass,
// on a worker made for it while the run has fewer than its devices and the maximum, and it is
// owed no write pushed before it came, only those pushed after.
TEST_F(TDispatcherTest, ADeviceAddedDuringARunIsPolledAndOwedOnlyWhatIsPushedAfter)
{
    struct TCase
    {
        int Max;
        size_t Workers; // once the device has joined
        int64_t First, Added;
    };
    for (const TCase& c : {TCase{64, 2, 101, 102}, TCase{1, 1, 131, 132}}) {
        SCOPED_TRACE(c.Max);
        Devices.Clear();
        Add_Device(c.First);
        Finished = 0;
        TDeviceProcessThread* run = Make(true, c.Max);
        run->Start();
        run->Add_Kinds_All({TDevice::dcSynchronize_Update});
        ASSERT_TRUE(Eventually([&] { return !Cycle.Of(c.First, TDevice::dcSynchronize_Update).empty(); }));

        TDevice added;
        added.Code = c.Added;
        added.Port = 4102;
        EXPECT_TRUE(run->Add_Device(added));
        EXPECT_FALSE(run->Add_Device(added));
        EXPECT_EQ(run->List().Threads().size(), c.Workers);
        EXPECT_EQ(run->Device_Codes(), (std::vector<int64_t>{c.First, c.Added}));
        ASSERT_TRUE(Eventually([&] { return Cycle.Of(c.Added, TDevice::dcMonitoring).size() >= 3; }));
        EXPECT_TRUE(Cycle.Of(c.Added, TDevice::dcSynchronize_Update).empty());
        EXPECT_EQ(Cycle.Of(c.Added)[0].Port, 4102);
        // a write pushed now is its too
        run->Add_Kinds_All({TDevice::dcSynchronize});
        EXPECT_TRUE(Eventually([&] { return !Cycle.Of(c.Added, TDevice::dcSynchronize).empty(); }));
        EXPECT_TRUE(Eventually([&] { return Cycle.Of(c.First, TDevice::dcMonitoring).size() >= 3; }));
        EXPECT_EQ(Cycle.Most_Inside(), 1);
        run->Stop();
        ASSERT_TRUE(Ended());
    }
}

// "Cihaza Yaz" without monitoring: a device stored while its writes run is not owed them; the
// run ends as it would have without it.
TEST_F(TDispatcherTest, ADeviceAddedToAOneShotRunIsNotOwedItsWrite)
{
    auto hold = std::make_shared<TLatch>();
    Cycle.Set_Hold(hold, 111);
    Add_Device(111);
    TDeviceProcessThread* run = Make(false);
    run->Add_Kinds_All({TDevice::dcSynchronize});
    run->Start();
    ASSERT_TRUE(Eventually([&] { return hold->Arrived(); }));
    TDevice added;
    added.Code = 112;
    EXPECT_TRUE(run->Add_Device(added));
    EXPECT_EQ(run->List().Threads().size(), 1u);
    hold->Open();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Cycle.Of(111).size(), 1u);
    EXPECT_TRUE(Cycle.Of(112).empty());
}

// A device's address changed while its worker talks to it: the exchange under way ends on the
// old settings, and the command ending there does not put them back over the new ones; every
// later command goes to the new port, with the write and relay trigger it was owed, on one
// worker at a time. A change to a device not under a worker is taken at once.
TEST_F(TDispatcherTest, AChangedDeviceTakesItsSettingsBetweenItsCommandsKeepingWhatItIsOwed)
{
    auto hold = std::make_shared<TLatch>();
    Cycle.Set_Hold(hold, 121);
    Add_Device(121)->Port = 1000;
    Add_Device(122)->Port = 1000;
    Devices[1]->Skip = true; // never under a worker
    TDeviceProcessThread* run = Make(true);
    run->Start();
    ASSERT_TRUE(Eventually([&] { return hold->Arrived(); }));
    run->Add_Kinds_Device(false, false, {TDevice::dcSynchronize}, 121);
    TSynchronizeCommand trigger;
    trigger.Relay_Triggers.Items[0].Trigger = true;
    run->Queue_Relay_Trigger(trigger, 121);

    TDevice changed;
    changed.Assign(*Devices[0]);
    changed.Port = 2000;
    EXPECT_TRUE(run->Change_Device(changed));
    EXPECT_FALSE(run->Change_Device(changed)); // nothing differs from what waits
    TDevice* copy = run->List().Devices()[0];
    EXPECT_EQ(copy->Port, 1000);
    Cycle.Set_Hold(nullptr);
    hold->Open();
    ASSERT_TRUE(Eventually([&] {
        return !Cycle.Of(121, TDevice::dcSynchronize).empty() &&
               !Cycle.Of(121, TDevice::dcSynchronize_Trigger_Relay).empty() &&
               Cycle.Of(121, TDevice::dcMonitoring).size() >= 3;
    }));
    const std::vector<TSeen> seen = Cycle.Of(121);
    EXPECT_EQ(seen[0].Port, 1000);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].Port, 2000) << i;
    EXPECT_EQ(copy->Port, 2000);
    EXPECT_EQ(Cycle.Most_Inside(), 1);

    TDevice other;
    other.Assign(*Devices[1]);
    other.IP_Addr = QStringLiteral("10.0.0.9");
    EXPECT_TRUE(run->Change_Device(other));
    EXPECT_EQ(run->List().Devices()[1]->IP_Addr, QStringLiteral("10.0.0.9"));
    EXPECT_TRUE(run->List().Devices()[1]->Skip);
    other.Code = 999;
    EXPECT_FALSE(run->Change_Device(other));
}

// "Cihaza Yaz" without monitoring, one panel deleted while its write is under way, its
// refusal handled as the synchronisation panel handles it. The write sends nothing after
// the exchange in flight; the refusal is kept for the device, so a deletion that fails
// gives the write back, and the run waits for the deletion to be decided.
TEST_F(TDispatcherTest, AWriteToADeviceRemovedStopsAtItsNextRequestAndComesBackWithIt)
{
    struct TCase
    {
        const char* Name;
        int64_t Gone, Other;
        bool Deleted;
    };
    for (const TCase& c : {TCase{"deletion failed", 91, 92, false}, TCase{"deleted", 93, 94, true}}) {
        SCOPED_TRACE(c.Name);
        Devices.Clear();
        Finished = 0;
        Add_Device(c.Gone);
        Add_Device(c.Other);
        auto hold = std::make_shared<TLatch>();
        Cycle.Set_Hold(hold, c.Gone);
        QPointer<TDeviceProcessThread> run = Make(false);
        run->Set_Poll_Period(TDeviceProcessThread::Min_Poll_Period);
        std::atomic<int> refused{0};
        run->List().SetOnAfter([&, run](TDeviceThread*, TDevice* Device, int64_t, TCommand* Command, bool, bool&) {
            if (Command->State == TDeviceCommandProccess::csDone) {
                std::lock_guard lock(Device->Run_State_Lock());
                Device->Done = true;
                return;
            }
            ++refused;
            if (run)
                run->Add_Kinds_Device(false, false, {TDevice::dcSynchronize}, Device->Code);
        });
        run->Add_Kinds_All({TDevice::dcSynchronize});
        run->Start();
        ASSERT_TRUE(Eventually([&] { return hold->Arrived(); }));

        run->Remove_Device(c.Gone);
        Cycle.Set_Hold(nullptr);
        hold->Open();
        ASSERT_TRUE(Eventually([&] { return !run->Device_Running(c.Gone) && refused == 1; }));
        EXPECT_EQ(Cycle.Stopped().back(), c.Gone);
        // the other panel is written meanwhile; the run waits for the deletion
        ASSERT_TRUE(Eventually([&] { return Cycle.Of(c.Other, TDevice::dcSynchronize).size() == 1u; }));
        EXPECT_EQ(Cycle.Of(c.Gone).size(), 1u);
        ASSERT_TRUE(run);
        EXPECT_EQ(Finished, 0);

        if (c.Deleted)
            run->Drop_Device(c.Gone);
        else
            run->Restore_Device(c.Gone);
        ASSERT_TRUE(Ended());
        EXPECT_EQ(Cycle.Of(c.Gone, TDevice::dcSynchronize).size(), c.Deleted ? 1u : 2u);
        EXPECT_EQ(Cycle.Of(c.Other, TDevice::dcSynchronize).size(), 1u);
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(Finished, 1);
    }
}
