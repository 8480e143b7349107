#include "SyncTestSupport.h"

#include "core/TDefaultDateTime.h"
#include "core/tarnBytes.h"
#include "core/tarnZaman.h"
#include "tools/panel-sim/PanelSim.h"

#include <QEvent>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

using TCommand = TDeviceCommandProccess::TDeviceCommandInfo;
using TWorkerTest = TRegistryFixture;

namespace {

// Counts the calls workers make to the main thread (they arrive as meta-call events
// on the application object).
class TMainCallCounter : public QObject
{
public:
    TMainCallCounter() { qApp->installEventFilter(this); }
    ~TMainCallCounter() override { qApp->removeEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* e) override
    {
        if (Watched == qApp && e->type() == QEvent::MetaCall)
            ++Count;
        return false;
    }
};

} // namespace

TEST_F(TWorkerTest, FinishWhileRunningCompletesTheCommandThenFinishesLeavingQueuedOnesUnrun)
{
    TLatch latch;
    Executors.Set_All(1);
    Executors.Set(3, [&](auto&, auto&, TDevice*) {
        latch.Arrive_And_Wait();
        return uint8_t(1);
    });
    std::vector<std::string> events;
    TCommand* running = nullptr;
    TCommand* queued1 = nullptr;
    TCommand* queued2 = nullptr;
    TDevice device;
    TDeviceThread* w = Registry.Add_Thread(
        0, {}, [&](TDeviceThread*, TDevice* d, int64_t, TCommand* c, bool, bool&) {
            EXPECT_TRUE(On_Main_Thread());
            EXPECT_EQ(d, &device);
            events.push_back("after " + std::to_string(c->Code) + " " + std::to_string(c->State));
        },
        [&](TDeviceThread* Sender, int64_t Key) {
            EXPECT_TRUE(On_Main_Thread());
            // the records go with the worker: read them while it is there
            events.push_back("finish " + std::to_string(running->State) + std::to_string(queued1->State) +
                             std::to_string(queued2->State));
            Registry.Thread_Finished(Sender, Key);
        });
    QPointer<TDeviceThread> alive(w);
    running = w->Commands().Write_Settings(&device, false);
    ASSERT_TRUE(Eventually([&] { return latch.Arrived(); }));
    queued1 = w->Commands().Read_Settings(&device, false);
    queued2 = w->Commands().Erase_All_Logs(&device, false);
    w->Finish();
    EXPECT_TRUE(w->Stop());
    latch.Open();
    ASSERT_TRUE(Eventually([&] { return alive.isNull(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"after 3 1", "finish 100"}));
    EXPECT_EQ(Registry.Count(), 0);
}

// The worker's end stops its panel link for good: whatever its running command asks
// next, after an exchange that was over when the stop came, goes nowhere.
TEST_F(TWorkerTest, AStopLandingBetweenTwoExchangesIsNotLost)
{
    PanelSim sim;
    ASSERT_TRUE(sim.ListenTcp());
    const QString ip = QStringLiteral("127.0.0.1");
    const uint32_t port = sim.TcpPort();
    const auto facts = [&](TPDeviceLib& Lib) {
        TPDeviceLib::TReadDeviceCapacity f;
        return Lib.Read_Device_Capacity(ip, port, 1, f);
    };
    struct TCase
    {
        const char* Name;
        std::function<bool(TPDeviceLib&)> Next;
    };
    const TCase cases[] = {
        {"a command", facts},
        {"the stop exchange, then a command",
         [&](TPDeviceLib& Lib) {
             Lib.Stop_Process(ip, port, 1);
             return facts(Lib);
         }},
        {"a command retried on a fresh link", [&](TPDeviceLib& Lib) { return Lib.Device_Control(ip, port, 1, -1, true); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLatch between;
        std::atomic<bool> first{false};
        std::atomic<bool> next{true};
        Executors.Set(3, [&](TDeviceCommandProccess& Queue, auto&, TDevice*) {
            TPDeviceLib& lib = *Queue.Drivers().DeviceLib;
            first = facts(lib);
            between.Arrive_And_Wait();
            next = c.Next(lib);
            return uint8_t(next ? 1 : 5);
        });
        TDevice device;
        TDeviceThread* w = Registry.Add_Thread(0, {}, {}, {});
        QPointer<TDeviceThread> alive(w);
        w->Commands().Write_Settings(&device, false);
        ASSERT_TRUE(Eventually([&] { return between.Arrived(); }));
        const int asked = sim.RequestCount();
        // as the run's end does once its wait has run out
        w->Finish();
        w->Terminate();
        between.Open();
        ASSERT_TRUE(Eventually([&] { return alive.isNull(); }));
        EXPECT_TRUE(first);
        EXPECT_FALSE(next);
        EXPECT_EQ(sim.RequestCount(), asked);
    }
}

TEST_F(TWorkerTest, ThrowingExecutorEndsIn14AndTheWorkerGoesOn)
{
    Executors.Set(4, [](auto&, auto&, TDevice*) -> uint8_t { throw std::runtime_error("broken"); });
    Executors.Set(13, [](auto&, auto&, TDevice*) {
        EXPECT_FALSE(On_Main_Thread());
        return uint8_t(1);
    });
    TDeviceThread* w = Registry.Add_Thread(0, {}, {}, {});
    TCommand* failed = w->Commands().Read_Settings(nullptr, true);
    EXPECT_EQ(failed->State.load(), 14);
    EXPECT_EQ(TDeviceCommandProccess::State_Text(failed->State), QStringLiteral("Bilinmeyen hata!"));
    TCommand* next = w->Commands().Erase_All_Logs(nullptr, true);
    EXPECT_EQ(next->State.load(), 1);
    w->Finish();
}

TEST_F(TWorkerTest, HandlerExceptionsAreIgnoredAndStopOrSkipStaySet)
{
    Executors.Set_All(1);
    int before = 0, after = 0;
    TDeviceThread* w = Registry.Add_Thread(
        0,
        [&](TDeviceThread*, TDevice*, int64_t, TCommand*, bool& Skip, bool& Stop) {
            EXPECT_FALSE(Skip);
            EXPECT_FALSE(Stop);
            ++before;
            Skip = true; // from the next command on
            throw std::runtime_error("handler");
        },
        [&](TDeviceThread*, TDevice*, int64_t, TCommand*, bool, bool&) {
            ++after;
            throw std::runtime_error("handler");
        },
        {});
    QPointer<TDeviceThread> alive(w);
    TCommand* first = w->Commands().Write_Settings(nullptr, true);
    EXPECT_EQ(first->State.load(), 1); // a handler's throw is not the command's
    EXPECT_TRUE(w->Skip());
    // skipped: never run, so no OnAfter and the state stays queued
    TCommand* second = w->Commands().Read_Settings(nullptr, false);
    EXPECT_TRUE(Eventually([&] { return before == 2; }));
    EXPECT_FALSE(Eventually([&] { return second->State.load() != 0; }, 100));
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(w->Skip());
    w->Finish();
    ASSERT_TRUE(Eventually([&] { return alive.isNull(); }));
}

TEST_F(TWorkerTest, IdleWorkerMakesNoCallToTheMainThread)
{
    Executors.Set_All(1);
    int afters = 0;
    TMainCallCounter counter;
    TDeviceThread* w = Registry.Add_Thread(
        0, [](TDeviceThread*, TDevice*, int64_t, TCommand*, bool&, bool&) {},
        [&](TDeviceThread*, TDevice*, int64_t, TCommand*, bool, bool&) { ++afters; }, {});
    w->SetOnBefore([](TDeviceThread*, TDevice*, int64_t, TCommand*, bool&, bool&) {}); // a change wakes it
    TDeviceWait::Pause(200);
    EXPECT_EQ(counter.Count, 0);
    EXPECT_EQ(w->Commands().Erase_All_Logs(nullptr, true)->State.load(), 1);
    EXPECT_TRUE(Eventually([&] { return afters == 1; }));
    EXPECT_GE(counter.Count, 2); // the counter does see calls: OnBefore and OnAfter
    const int busy = counter.Count;
    TDeviceWait::Pause(200);
    EXPECT_EQ(counter.Count, busy);
    w->Finish();
}

TEST_F(TWorkerTest, CommandOnADeviceCallsTheMainThreadOnceBeforeAndOnceAfter)
{
    // Handler and device copy share the call before, copy back and handler the call after.
    Executors.Set_All(1);
    int afters = 0;
    TDeviceThread* w = Registry.Add_Thread(
        0, [](TDeviceThread*, TDevice*, int64_t, TCommand*, bool&, bool&) {},
        [&](TDeviceThread*, TDevice*, int64_t, TCommand*, bool, bool&) { ++afters; }, {});
    TDevice device;
    TMainCallCounter counter;
    EXPECT_EQ(w->Commands().Read_Settings(&device, true)->State.load(), 1);
    ASSERT_TRUE(Eventually([&] { return afters == 1; }));
    EXPECT_EQ(counter.Count, 2);
    w->Finish();
}

TEST_F(TWorkerTest, PreparerRunsWithTheDeviceCopyOnTheMainThreadAndGoesWithItsExecutor)
{
    TDevice device;
    device.Code = 42;
    std::shared_ptr<void> seen;
    const auto executor = [&](auto&, TCommand& c, TDevice*) {
        seen = c.Prepared;
        return uint8_t(1);
    };
    Executors.Set(4, executor);
    TDeviceCommandProccess::Set_Preparer(4, [](TDevice& Copy) -> std::shared_ptr<void> {
        EXPECT_TRUE(On_Main_Thread());
        return std::make_shared<int64_t>(Copy.Code);
    });
    TDeviceThread* w = Registry.Add_Thread(0, {}, {}, {});
    TMainCallCounter counter;
    TCommand* c = w->Commands().Read_Settings(&device, true);
    EXPECT_EQ(c->State.load(), 1);
    ASSERT_TRUE(seen);
    EXPECT_EQ(*std::static_pointer_cast<int64_t>(seen), 42);
    EXPECT_FALSE(c->Prepared); // dropped as the command ended
    // Waited for on the main thread: copied as it was queued, ended by its waiter; a
    // worker held up past its hand-over time (a loaded machine) ends it through the
    // main thread's events instead, one call.
    EXPECT_LE(counter.Count, 1);
    // Not waited for: the worker calls the main thread for the copy and the end.
    counter.Count = 0;
    seen.reset();
    c = w->Commands().Read_Settings(&device, false);
    EXPECT_TRUE(TDeviceWait::Until([&] { return c->Ended(); }, 5000, 1));
    EXPECT_EQ(c->State.load(), 1);
    ASSERT_TRUE(seen);
    EXPECT_EQ(*std::static_pointer_cast<int64_t>(seen), 42);
    EXPECT_EQ(counter.Count, 2);
    // A new executor for the code comes without the old preparer.
    Executors.Set(4, executor);
    EXPECT_EQ(w->Commands().Read_Settings(&device, true)->State.load(), 1);
    EXPECT_FALSE(seen);
    w->Finish();
}

// The end of a waited command goes to its waiter; a waiter held up elsewhere (a dialog
// opened from within its wait) gets it through its events once the hand-over is due, and
// a command queued meanwhile runs on the device as that end left it.
TEST_F(TWorkerTest, AHandedOverEndReachesAWaiterHeldUpElsewhereBeforeTheNextCommandRuns)
{
    TDevice device;
    std::atomic<TCommand*> running{nullptr};
    std::atomic<int> runs{0};
    QString seenBySecond;
    Executors.Set(4, [&](auto&, TCommand& c, TDevice* d) {
        if (++runs == 1) {
            running = &c;
            QThread::msleep(50); // the waiter is in its dialog by now
            d->Device_Serial_No = QStringLiteral("SN-42");
        } else {
            seenBySecond = d->Device_Serial_No;
        }
        return uint8_t(1);
    });
    TDeviceThread* w = Registry.Add_Thread(0, {}, {}, {});
    TMainCallCounter counter;
    // Not held up: ended by its waiter, and the idle worker calls nothing later on.
    EXPECT_EQ(w->Commands().Read_Settings(&device, true)->State.load(), 1);
    TDeviceWait::Pause(60);
    EXPECT_LE(counter.Count, 1); // one when a loaded machine held the waiter past its time
    runs = 0;
    running = nullptr;
    device.Device_Serial_No.clear();

    TCommand* second = nullptr;
    bool endedInDialog = false;
    QString serialInDialog;
    QTimer::singleShot(0, [&] {
        // The dialog: its own loop, which knows nothing of the waited command.
        second = w->Commands().Read_Settings(&device, false);
        endedInDialog = Eventually([&] { return running && running.load()->Ended(); });
        serialInDialog = device.Device_Serial_No;
    });
    TCommand* first = w->Commands().Read_Settings(&device, true);
    EXPECT_EQ(first->State.load(), 1);
    EXPECT_TRUE(endedInDialog);
    EXPECT_EQ(serialInDialog, QStringLiteral("SN-42"));
    ASSERT_TRUE(second);
    ASSERT_TRUE(w->Commands().Wait_Command(*second, kBound));
    EXPECT_EQ(second->State.load(), 1);
    EXPECT_EQ(seenBySecond, QStringLiteral("SN-42"));
    w->Finish();
}

TEST_F(TWorkerTest, ResultsReachTheCallersDeviceBeforeTheStateIsFinal)
{
    TDevice device;
    device.Description = QStringLiteral("eski");
    device.Skip = true;
    device.Sync_Commands.Push({TDevice::dcMonitoring});
    TDevice* seen = nullptr;
    Executors.Set(4, [&](auto&, TCommand& c, TDevice* d) {
        seen = d;
        EXPECT_FALSE(On_Main_Thread());
        EXPECT_EQ(d->Description, QStringLiteral("eski")); // a copy of the caller's
        d->Status = uint8_t(TDeviceCommandProccess::State_Index(1));
        d->Description = TDeviceCommandProccess::State_Text(1);
        d->Device_Serial_No = QStringLiteral("SN-42");
        d->Skip = false;
        d->Done = true;
        d->Sync_Commands.Clear();
        QThread::msleep(20);
        return uint8_t(1);
    });
    TDeviceThread* w = Registry.Add_Thread(0, {}, {}, {});
    // A caller polling the state from another thread sees the results with it.
    std::atomic<bool> consistent{false}, given_up{false};
    TCommand* c = w->Commands().Read_Settings(&device, false);
    TJoinedThread watcher(
        [&] {
            TCommand* current = nullptr;
            while (!given_up && !(current = w->Commands().Current_Command()))
                QThread::yieldCurrentThread();
            while (!given_up && !current->Ended())
                QThread::yieldCurrentThread();
            consistent = !given_up && current->State == 1;
        },
        [&] { given_up = true; });
    ASSERT_TRUE(w->Commands().Wait_Command(*c, kBound));
    EXPECT_NE(seen, &device);
    EXPECT_EQ(c->State.load(), 1);
    EXPECT_EQ(device.Status, 1);
    EXPECT_EQ(device.Description, QStringLiteral("Bağlantı kuruldu"));
    EXPECT_EQ(device.Device_Serial_No, QStringLiteral("SN-42"));
    // the run marks and the request ring stay the caller's
    EXPECT_TRUE(device.Skip);
    EXPECT_FALSE(device.Done);
    EXPECT_FALSE(device.Sync_Commands.Is_Empty());
    watcher.Join();
    EXPECT_TRUE(consistent);
    w->Finish();
}

TEST_F(TWorkerTest, WaitingEnqueueOnAReusedRecordWaitsForTheNewCommand)
{
    std::atomic<int> runs{0};
    Executors.Set(5, [&](auto&, TCommand& c, TDevice*) {
        QThread::msleep(10);
        ++runs;
        return uint8_t(c.Data.size() == 1 ? TDeviceCommandProccess::csRollback_Done : 1);
    });
    TDeviceThread* w = Registry.Add_Thread(0, {}, {}, {});
    TCommand* first = nullptr;
    for (int i = 0; i < 10; ++i) {
        TCommand* c = w->Commands().Write_Date_Time(nullptr, true, 1, 0);
        if (i == 0)
            first = c;
        EXPECT_EQ(c->State.load(), 1);
    }
    TCommand* again = w->Commands().Enqueue(5, nullptr, int32_t(0), {0xFF}, true, kBound);
    EXPECT_EQ(again, first);
    EXPECT_EQ(runs.load(), 11);
    EXPECT_EQ(again->State.load(), TDeviceCommandProccess::csRollback_Done);
    w->Finish();
}

TEST_F(TWorkerTest, ReadDateTimeGivesThePanelClockOnlyWhenWaitedAndDone)
{
    const TDateTime panel = tarnZaman::EncodeDateTime(2023, 11, 4, 8, 9, 10);
    std::atomic<uint8_t> result{1};
    Executors.Set(6, [&](auto&, TCommand& c, TDevice*) {
        c.Data = tarnBytes::Sayisal_Veri(tarnZaman::DateTimeToSecond(panel, false), 8, false);
        return result.load();
    });
    TDeviceThread* w = Registry.Add_Thread(0, {}, {}, {});
    TDateTime date = 5, time = 5;
    w->Commands().Read_Date_Time(nullptr, date, time, true);
    EXPECT_EQ(date, tarnZaman::EncodeDateTime(2023, 11, 4));
    EXPECT_NEAR(time, tarnZaman::EncodeDateTime(1899, 12, 30, 8, 9, 10), 1e-9);

    const TDateTime base = TDefaultDateTime::MinDate();
    EXPECT_EQ(base, tarnZaman::EncodeDateTime(2000, 1, 1));
    TCommand* c = w->Commands().Read_Date_Time(nullptr, date, time, false);
    EXPECT_EQ(date, base);
    EXPECT_EQ(time, base);
    ASSERT_TRUE(w->Commands().Wait_Command(*c, kBound));

    result = 5;
    date = time = 5;
    w->Commands().Read_Date_Time(nullptr, date, time, true);
    EXPECT_EQ(date, base);
    EXPECT_EQ(time, base);
    w->Finish();
}

TEST_F(TWorkerTest, CountCommandEndingAfterItsCallerGaveUpWritesNothingOfTheCallers)
{
    // Once the command runs, every look at the steady clock finds a second more gone.
    std::atomic<bool> running{false};
    std::atomic<int64_t> skew{0};
    tarnZaman::SetClock({}, [&] {
        if (running)
            skew += 1000;
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count() +
               skew.load();
    });
    TLatch latch;
    for (uint8_t code : {11, 20})
        Executors.Set(code, [&](auto&, TCommand& c, TDevice*) {
            running = true;
            latch.Arrive_And_Wait();
            c.Data = tarnBytes::Sayisal_Veri(1234, 8, false);
            return uint8_t(1);
        });
    TDeviceThread* w = Registry.Add_Thread(0, {}, {}, {});
    {
        auto count = std::make_unique<uint64_t>(7);
        TCommand* c = w->Commands().Read_Log_Count(nullptr, *count, true);
        EXPECT_FALSE(c->Ended()); // gave up
        EXPECT_EQ(*count, 7u);
        count.reset(); // the caller's variable is gone
        latch.Open();
        ASSERT_TRUE(w->Commands().Wait_Command(*c, kBound));
        EXPECT_EQ(c->State.load(), 1);
    }
    running = false;
    tarnZaman::SetClock({}, {});
    Executors.Set(20, [](auto&, TCommand& c, TDevice*) {
        c.Data = tarnBytes::Sayisal_Veri(99, 8, false);
        return uint8_t(1);
    });
    uint64_t users = 0;
    EXPECT_EQ(w->Commands().Read_User_Count(nullptr, users, true)->State.load(), 1);
    EXPECT_EQ(users, 99u);
    w->Finish();
}

TEST_F(TWorkerTest, WaitEndsWhenTheWorkerIsFinishedMeanwhileAndTheRecordStaysReadable)
{
    TLatch latch;
    Executors.Set(3, [&](auto&, auto&, TDevice*) {
        latch.Arrive_And_Wait();
        return uint8_t(1);
    });
    Executors.Set(4, [](auto&, auto&, TDevice*) { return uint8_t(1); });
    TDeviceThread* w = Registry.Add_Thread(0, {}, {}, {});
    QPointer<TDeviceThread> alive(w);
    w->Commands().Write_Settings(nullptr, false);
    ASSERT_TRUE(Eventually([&] { return latch.Arrived(); }));
    // Someone else finishes the worker while this caller waits for its next command.
    QTimer::singleShot(20, [&] {
        Registry.Finish_Threads({w});
        latch.Open();
    });
    TCommand* c = w->Commands().Read_Settings(nullptr, true);
    ASSERT_FALSE(alive.isNull()); // freed only once the caller is done with its record
    EXPECT_EQ(c->State.load(), 0);
    EXPECT_TRUE(w->Commands().Worker_Ended());
    EXPECT_TRUE(Eventually([&] { return alive.isNull(); }));
}

// The worker's copy shares the caller's week plan; a write on either side stays its own.
TEST_F(TWorkerTest, TheCopySharesTheWeekPlanUntilEitherSideWrites)
{
    using TWeek = TPDeviceLib::TRelayLib::TRelaysWeekList;
    const auto relay = [](const TWeek& Week, int Day) { return Week[Day]->Get_Item(0)->Relay; };
    TDevice device;
    TWeek& week = device.Device_Info.Panel_Info.Relays_Week_List;
    for (int day = 0; day < 7; ++day) {
        week[day]->FillUpTo(100);
        week[day]->Get_Item(0)->Relay = 1;
    }
    std::atomic<bool> sharedAtStart{false}, sharedAfterReads{false}, copyKeptItsPlan{true};
    std::atomic<bool> copied{false}, originalWritten{false};
    TLatch copyWritten;
    Executors.Set(4, [&](auto&, TCommand&, TDevice* d) {
        const TWeek& copy = std::as_const(*d).Device_Info.Panel_Info.Relays_Week_List;
        sharedAtStart = copy.Shares(week);
        (void)d->Device_Info_Bytes(); // reading keeps it shared
        sharedAfterReads = copy.Shares(week);
        copied = true;
        // read while the caller writes its own
        while (!originalWritten)
            if (relay(copy, 0) != 1)
                copyKeptItsPlan = false;
        if (relay(copy, 0) != 1)
            copyKeptItsPlan = false;
        d->Device_Info.Panel_Info.Relays_Week_List[1]->Get_Item(0)->Relay = 7;
        copyWritten.Arrive_And_Wait();
        return uint8_t(1);
    });
    TDeviceThread* w = Registry.Add_Thread(0, {}, {}, {});
    TCommand* c = w->Commands().Read_Settings(&device, false);
    ASSERT_TRUE(Eventually([&] { return copied.load(); }));
    week[0]->Get_Item(0)->Relay = 2;
    originalWritten = true;
    ASSERT_TRUE(Eventually([&] { return copyWritten.Arrived(); }));
    EXPECT_EQ(relay(std::as_const(week), 1), 1); // the copy's write is not the caller's
    EXPECT_EQ(relay(std::as_const(week), 0), 2);
    copyWritten.Open();
    ASSERT_TRUE(w->Commands().Wait_Command(*c, kBound));
    EXPECT_TRUE(sharedAtStart);
    EXPECT_TRUE(sharedAfterReads);
    EXPECT_TRUE(copyKeptItsPlan);
    // the copy's plan came back
    EXPECT_EQ(relay(std::as_const(week), 1), 7);
    EXPECT_EQ(relay(std::as_const(week), 0), 1);
    w->Finish();
}

// Reader settings come back into the caller's own reader objects (a settings grid keeps
// pointers to them), and only when the command changed them: the caller's edits made
// while a command that left them alone ran are kept.
TEST_F(TWorkerTest, ReadersComeBackInPlaceOnlyWhenTheCommandChangedThem)
{
    TDevice device;
    TPDeviceLib::TReaders& readers = device.Device_Info.Panel_Info.Readers;
    TPDeviceLib::TReader* first = readers.Reader(1);
    TPDeviceLib::TReader* second = readers.Reader(2);
    bool writeReaders = true;
    TLatch edited;
    Executors.Set(4, [&](auto&, TCommand&, TDevice* d) {
        d->Status = uint8_t(TDeviceCommandProccess::State_Index(1));
        if (writeReaders) {
            d->Device_Info.Panel_Info.Readers.Reader(1)->Set_Reader_Name(QStringLiteral("Giriş Kapısı"));
            d->Device_Info.Panel_Info.Readers.Reader(1)->Card_Read_Rate = 9;
        } else {
            edited.Arrive_And_Wait();
        }
        return uint8_t(1);
    });
    TDeviceThread* w = Registry.Add_Thread(0, {}, {}, {});

    ASSERT_EQ(w->Commands().Read_Settings(&device, true)->State.load(), 1);
    EXPECT_EQ(readers.Reader(1), first);
    EXPECT_EQ(first->Name(), QStringLiteral("Giriş Kapısı"));
    EXPECT_EQ(first->Card_Read_Rate, 9u);

    writeReaders = false;
    device.Status = 0;
    TCommand* c = w->Commands().Read_Settings(&device, false);
    ASSERT_TRUE(Eventually([&] { return edited.Arrived(); }));
    second->Set_Reader_Name(QStringLiteral("Çıkış Kapısı"));
    second->Card_Read_Rate = 5;
    edited.Open();
    ASSERT_TRUE(w->Commands().Wait_Command(*c, kBound));
    EXPECT_EQ(device.Status, 1); // the rest came back
    EXPECT_EQ(readers.Reader(2), second);
    EXPECT_EQ(second->Name(), QStringLiteral("Çıkış Kapısı"));
    EXPECT_EQ(second->Card_Read_Rate, 5u);
    EXPECT_EQ(first->Name(), QStringLiteral("Giriş Kapısı"));
    EXPECT_EQ(first->Card_Read_Rate, 9u);
    w->Finish();
}

TEST_F(TWorkerTest, SuccessivePollsOfAPanelKeepOneCopyThatShowsTheEditsMadeBetween)
{
    TDevice a, b;
    a.Device_Name = QStringLiteral("Panel A");
    b.Device_Name = QStringLiteral("Panel B");
    struct TSeen
    {
        const TDevice* Copy;
        QString Name, Reader;
        uint32_t Rate;
    };
    std::vector<TSeen> seen;
    Executors.Set(4, [&](auto&, TCommand&, TDevice* d) {
        const TPDeviceLib::TReader* r = d->Device_Info.Panel_Info.Readers.Reader(3);
        seen.push_back({d, d->Device_Name, r->Name(), r->Card_Read_Rate});
        return uint8_t(1);
    });
    TDeviceThread* w = Registry.Add_Thread(0, {}, {}, {});
    const auto poll = [&](TDevice& Device) {
        TCommand* c = w->Commands().Read_Settings(&Device, false);
        ASSERT_TRUE(w->Commands().Wait_Command(*c, kBound));
    };
    poll(a);
    a.Device_Name = QStringLiteral("Panel A2");
    a.Device_Info.Panel_Info.Readers.Reader(3)->Set_Reader_Name(QStringLiteral("Otopark"));
    a.Device_Info.Panel_Info.Readers.Reader(3)->Card_Read_Rate = 7;
    poll(a);
    poll(b);
    poll(a);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].Copy, seen[0].Copy);
    EXPECT_EQ(seen[1].Name, QStringLiteral("Panel A2"));
    EXPECT_EQ(seen[1].Reader, QStringLiteral("Otopark"));
    EXPECT_EQ(seen[1].Rate, 7u);
    // Another panel's command between: each copy holds its own panel.
    EXPECT_EQ(seen[2].Name, QStringLiteral("Panel B"));
    EXPECT_EQ(seen[2].Reader, QStringLiteral("Okuyucu-3"));
    EXPECT_EQ(seen[3].Name, QStringLiteral("Panel A2"));
    EXPECT_EQ(seen[3].Reader, QStringLiteral("Otopark"));
    EXPECT_EQ(seen[3].Rate, 7u);
    w->Finish();
}

// A queue serving several panels in turn: each panel takes back the copy of its own last
// command, with what was edited on it since.
TEST_F(TWorkerTest, PanelsPolledInTurnEachTakeBackTheirOwnCopyWithTheEditsMadeBetween)
{
    std::array<TDevice, 3> panels;
    std::vector<std::pair<const TDevice*, QString>> seen; // the copy, what it held
    Executors.Set(4, [&](auto&, TCommand&, TDevice* d) {
        seen.emplace_back(d, d->Device_Name + "/" + d->Device_Info.Panel_Info.Readers.Reader(3)->Name());
        return uint8_t(1);
    });
    TDeviceThread* w = Registry.Add_Thread(0, {}, {}, {});
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < panels.size(); ++i) {
            TDevice& p = panels[i];
            p.Device_Name = QString("Panel %1.%2").arg(i).arg(round);
            if (round == 1 && i == 1)
                p.Device_Info.Panel_Info.Readers.Reader(3)->Set_Reader_Name(QStringLiteral("Otopark"));
            TCommand* c = w->Commands().Read_Settings(&p, false);
            ASSERT_TRUE(w->Commands().Wait_Command(*c, kBound));
        }
    ASSERT_EQ(seen.size(), 6u);
    for (size_t i = 0; i < panels.size(); ++i) {
        EXPECT_EQ(seen[i + 3].first, seen[i].first) << i;
        EXPECT_EQ(seen[i + 3].second, QString("Panel %1.1/%2").arg(i).arg(i == 1 ? "Otopark" : "Okuyucu-3"));
    }
    w->Finish();
}
