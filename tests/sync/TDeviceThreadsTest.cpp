#include "SyncTestSupport.h"

#include "core/TMainThread.h"

#include "tools/panel-sim/PanelSim.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <set>
#include <vector>

using TCommand = TDeviceCommandProccess::TDeviceCommandInfo;
using TRegistryTest = TRegistryFixture;

TEST_F(TRegistryTest, KeysZeroNegativeOrInUseBecomeUniqueTimeKeys)
{
    TDeviceThread* a = Registry.Add_Thread(500, {}, {}, {});
    EXPECT_EQ(a->Key(), 500);
    TDeviceThread* b = Registry.Add_Thread(0, {}, {}, {});
    TDeviceThread* c = Registry.Add_Thread(-7, {}, {}, {});
    TDeviceThread* d = Registry.Add_Thread(b->Key(), {}, {}, {});
    TDeviceThread* e = Registry.Add_Thread(500, {}, {}, {});
    std::set<int64_t> keys;
    for (TDeviceThread* w : {a, b, c, d, e}) {
        keys.insert(w->Key());
        EXPECT_TRUE(w->Started());
    }
    EXPECT_EQ(keys.size(), 5u);
    for (TDeviceThread* w : {b, c, d, e}) {
        EXPECT_GE(w->Key(), 0);
        EXPECT_LT(w->Key(), 86400000);
    }
    EXPECT_EQ(Registry.Count(), 5);
    EXPECT_EQ(Registry.Find_Thread(500), 0);
    EXPECT_EQ(Registry.Find_Thread(e->Key()), 4);
    EXPECT_EQ(Registry.Find_Thread(123456789), -1);
    Registry.Remove_Thread(123456789); // nothing
    Registry.Remove_Thread(c->Key());
    EXPECT_EQ(Registry.Count(), 4);
    EXPECT_EQ(Registry.Find_Thread(c->Key()), -1);
    // out of the list, but not freed: it still runs commands
    Executors.Set_All(1);
    EXPECT_EQ(c->Commands().Erase_All_Users(nullptr, true)->State.load(), 1);
    Registry.Finish_Threads({a, nullptr, b, c, d, e});
}

// A batch makes its workers within the same millisecond; with the clock held still it
// must not wait for the clock to move on.
TEST_F(TRegistryTest, KeysTakenWithinOneMillisecondAreTheNextFreeOnes)
{
    const struct
    {
        int Hour, Min, Sec, MSec;
        std::vector<int64_t> Keys;
    } cases[] = {
        {10, 0, 0, 0, {36000000, 36000001, 36000002, 36000003}},
        {23, 59, 59, 998, {86399998, 86399999, 0, 1}}, // the day wraps
    };
    for (const auto& c : cases) {
        const TPinnedWallClock clock(tarnZaman::EncodeDateTime(2026, 3, 5, c.Hour, c.Min, c.Sec, c.MSec));
        std::vector<TDeviceThread*> made;
        made.push_back(Registry.Add_Thread(0, {}, {}, {}));
        made.push_back(Registry.Add_Thread(-1, {}, {}, {}));
        made.push_back(Registry.Add_Thread(made[0]->Key(), {}, {}, {})); // in use
        made.push_back(Registry.Add_Thread(0, {}, {}, {}));
        std::vector<int64_t> keys;
        for (TDeviceThread* w : made)
            keys.push_back(w->Key());
        EXPECT_EQ(keys, c.Keys);
        Registry.Finish_Threads(made);
        ASSERT_TRUE(Eventually([&] { return Registry.Count() == 0; }));
    }
}

TEST_F(TRegistryTest, DefaultOnFinishRemovesTheWorker)
{
    TDeviceThread* w = Registry.Add_Thread(321, {}, {}, {});
    QPointer<TDeviceThread> alive(w);
    EXPECT_EQ(Registry.Find_Thread(321), 0);
    w->Finish();
    ASSERT_TRUE(Eventually([&] { return alive.isNull(); }));
    EXPECT_EQ(Registry.Find_Thread(321), -1);
}

TEST_F(TRegistryTest, WaitThreadsIsTrueAtOnceWhenIdleAndFalseAfterItsTimeOut)
{
    TLatch latch;
    Executors.Set(3, [&](auto&, auto&, TDevice*) {
        latch.Arrive_And_Wait();
        return uint8_t(1);
    });
    TDeviceThread* idle = Registry.Add_Thread(0, {}, {}, {});
    TDeviceThread* busy = Registry.Add_Thread(0, {}, {}, {});
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(Registry.Wait_Threads({idle, busy, nullptr}, 60000));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_FALSE(Registry.Any_Busy({idle, busy}));

    busy->Commands().Write_Settings(nullptr, false);
    EXPECT_TRUE(Registry.Any_Busy({idle, busy}));
    t.restart();
    EXPECT_FALSE(Registry.Wait_Threads({idle, busy}, 300));
    EXPECT_GE(t.elapsed(), 290);
    EXPECT_LT(t.elapsed(), 300 + 5000);
    EXPECT_TRUE(Registry.Wait_Threads({idle}, 300)); // only the given workers count
    latch.Open();
    EXPECT_TRUE(Registry.Wait_Threads({idle, busy}, kBound));
    Registry.Finish_Threads({idle, busy});
}

TEST(TDeviceWait, AMainThreadPauseRunsEventsAsTheyComeAndLastsItsTime)
{
    // Asleep in the event loop: a timer due inside the pause fires inside it, and the
    // pause ends no sooner than asked, however often events woke it.
    QElapsedTimer t;
    t.start();
    int64_t ranAt = -1;
    int ticks = 0;
    QTimer often;
    QObject::connect(&often, &QTimer::timeout, [&] { ++ticks; });
    often.start(20);
    QTimer::singleShot(50, [&] { ranAt = t.elapsed(); });
    TDeviceWait::Pause(300);
    const int64_t paused = t.elapsed();
    often.stop();
    EXPECT_GE(paused, 295); // both clocks count whole milliseconds
    EXPECT_GE(ranAt, 50);
    EXPECT_LE(ranAt, paused);
    EXPECT_GT(ticks, 0);
}

TEST_F(TRegistryTest, FinishAllOnAnEmptyRegistryDoesNotWait)
{
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(Registry.Finish_All());
    EXPECT_LT(t.elapsed(), 90); // no 100 ms pause
}

TEST_F(TRegistryTest, FinishAndWaitFinishesAndForgetsFreedWorkers)
{
    Executors.Set_All(1);
    TDeviceThread* a = Registry.Add_Thread(0, {}, {}, {});
    TDeviceThread* b = Registry.Add_Thread(0, {}, {}, {});
    QPointer<TDeviceThread> pa(a), pb(b);
    a->Commands().Write_Settings(nullptr, false);
    // the workers free themselves while it waits: the given pointers are not read then
    EXPECT_TRUE(Registry.Finish_And_Wait({a, b}, kBound));
    ASSERT_TRUE(Eventually([&] { return pa.isNull() && pb.isNull(); }));
    EXPECT_FALSE(Registry.Any_Busy({a, b}));
    EXPECT_EQ(Registry.Count(), 0);
}

TEST_F(TRegistryTest, FinishAllFromAnotherThreadWhileTheMainThreadAddsAndRemoves)
{
    Executors.Set_All(1);
    std::atomic<bool> done{false};
    std::atomic<int> walks{0};
    QThread* dispatcher = QThread::create([&] {
        while (!done) {
            Registry.Finish_All();
            ++walks;
        }
    });
    dispatcher->start();
    QElapsedTimer t;
    t.start();
    int made = 0;
    // an empty registry is walked at once: keep adding until both sides did their share
    while ((walks < 5 || made < 20) && t.elapsed() < kBound) {
        TDeviceThread* w = Registry.Add_Thread(0, {}, {}, {});
        ++made;
        w->Commands().Erase_All_Logs(nullptr, made % 2 == 0);
        if (made % 3 == 0)
            Registry.Remove_Thread(w->Key());
        Registry.Any_Busy({w});
        TDeviceWait::Pause(5);
    }
    done = true;
    Join(dispatcher);
    EXPECT_GE(walks.load(), 5);
    EXPECT_GT(made, 5);
}

// A run's stop that outlives its wait halts the workers of that run only: another run's
// worker, on another panel, is polled throughout and after, while the stopped one's panel
// hears nothing more.
TEST_F(TRegistryTest, AStopPastItsWaitHaltsOnlyTheWorkersItWasGiven)
{
    PanelSim held(1002);
    PanelSim honest(1002);
    ASSERT_TRUE(held.ListenTcp());
    ASSERT_TRUE(honest.ListenTcp());
    // The stopped run's panel keeps its answers: only the halt ends its exchange.
    PanelSimFaults keep;
    keep.Spoil = PanelSimFaults::Spoil_Held;
    keep.SpoilCommand = PanelProtocol::Cmd_Device_Check;
    keep.SpoilOnNth = 0;
    held.SetFaults(keep);
    const uint16_t heldPort = held.TcpPort();
    const uint16_t honestPort = honest.TcpPort();
    const auto check = [](TDeviceCommandProccess& q, uint16_t Port, uint32_t TimeOut) {
        return q.Drivers().DeviceLib->Send_Bytes(QStringLiteral("127.0.0.1"), Port, 1,
                                                 PanelProtocol::Cmd_Device_Check, {}, TimeOut, true);
    };
    // A command that goes on asking its panel, each time waiting longer than the test.
    Executors.Set(4, [&](TDeviceCommandProccess& q, auto&, TDevice*) {
        for (int i = 0; i < 3; ++i)
            check(q, heldPort, kBound);
        return uint8_t(3);
    });
    Executors.Set(3, [&](TDeviceCommandProccess& q, auto&, TDevice*) {
        return uint8_t(check(q, honestPort, 10000) ? 1 : 3);
    });
    TDeviceThread* stopped = Registry.Add_Thread(0, {}, {}, {});
    TDeviceThread* other = Registry.Add_Thread(0, {}, {}, {});
    QPointer<TDeviceThread> stoppedAlive(stopped);
    QPointer<TDeviceThread> otherAlive(other);
    stopped->Commands().Read_Settings(nullptr, false);
    ASSERT_TRUE(held.WaitForRequests(1));

    // From a thread of its own, as a run's dispatcher stops its workers.
    std::atomic<bool> stopping{true};
    QThread* dispatcher = QThread::create([&] {
        Registry.Finish_And_Wait({stopped}, 200);
        stopping = false;
    });
    dispatcher->start();
    int polled = 0;
    int failed = 0;
    while (stopping) {
        ++polled;
        failed += other->Commands().Write_Settings(nullptr, true)->State.load() != 1;
    }
    Join(dispatcher);
    EXPECT_GT(polled, 0);
    EXPECT_EQ(failed, 0);
    ASSERT_TRUE(Eventually([&] { return stoppedAlive.isNull(); }));
    EXPECT_EQ(held.RequestCount(), 1);

    ASSERT_FALSE(otherAlive.isNull());
    EXPECT_FALSE(other->Stop());
    const int before = honest.RequestCount();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(other->Commands().Write_Settings(nullptr, true)->State.load(), 1) << i;
    EXPECT_EQ(honest.RequestCount(), before + 3);
    EXPECT_EQ(held.RequestCount(), 1);
    Registry.Finish_Threads({other});
}

TEST_F(TRegistryTest, ShutdownEndsAWorkerInOnAfterAndOneInASilentExchange)
{
    PanelSim sim(1002);
    ASSERT_TRUE(sim.ListenTcp());
    PanelSimFaults silent;
    silent.Silent = true;
    sim.SetFaults(silent);
    const uint16_t port = sim.TcpPort();

    std::atomic<bool> exchanging{false};
    std::atomic<bool> answered{true};
    Executors.Set(4, [&](TDeviceCommandProccess& q, auto&, TDevice*) {
        exchanging = true;
        TPDeviceLib::TReadDeviceCapacity facts;
        answered = q.Drivers().DeviceLib->Read_Device_Capacity(QStringLiteral("127.0.0.1"), port, 1, facts);
        return uint8_t(answered ? 1 : 3);
    });
    std::atomic<bool> ran{false};
    Executors.Set(3, [&](auto&, auto&, TDevice*) {
        ran = true;
        return uint8_t(1);
    });
    int afters = 0;
    TDeviceThread* inAfter = Registry.Add_Thread(
        0, {}, [&](TDeviceThread*, TDevice*, int64_t, TCommand*, bool, bool&) { ++afters; }, {});
    TDeviceThread* inExchange = Registry.Add_Thread(0, {}, {}, {});
    QPointer<TDeviceThread> a(inAfter), b(inExchange);
    inAfter->Commands().Write_Settings(nullptr, false);
    inExchange->Commands().Read_Settings(nullptr, false);
    // No events run here: the first worker blocks in its call for OnAfter.
    QElapsedTimer t;
    t.start();
    while ((!ran || !exchanging) && t.elapsed() < kBound)
        QThread::msleep(1);
    QThread::msleep(50);
    ASSERT_EQ(afters, 0);

    t.restart();
    EXPECT_TRUE(Registry.Shutdown(kBound));
    EXPECT_LT(t.elapsed(), 4000); // the exchange was stopped, not timed out (5 s)
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(afters, 1);
    EXPECT_FALSE(answered);
}

TEST_F(TRegistryTest, WorkersCutLooseCallNothingOnTheMainThread)
{
    TLatch latch;
    int calls = 0;
    TDeviceThread* w = Registry.Add_Thread(
        0, {}, [&](TDeviceThread*, TDevice*, int64_t, TCommand*, bool, bool&) { ++calls; },
        [&](TDeviceThread* Sender, int64_t Key) {
            ++calls;
            Registry.Thread_Finished(Sender, Key);
        });
    QPointer<TDeviceThread> alive(w);
    TDevice device;
    device.Description = QStringLiteral("eski");
    Executors.Set(3, [&](auto&, auto&, TDevice* d) {
        latch.Arrive_And_Wait();
        d->Description = QStringLiteral("yeni");
        // What the command runs reaches for the main thread too (the door model does).
        TMainThread::Synchronize([&] { ++calls; });
        return uint8_t(1);
    });
    TCommand* c = w->Commands().Write_Settings(&device, false);
    ASSERT_TRUE(Eventually([&] { return latch.Arrived(); }));
    EXPECT_FALSE(Registry.Shutdown(100)); // still held
    latch.Open();
    // No events run here, so the worker cannot be freed before its record is read.
    QElapsedTimer t;
    t.start();
    while (!c->Ended() && t.elapsed() < kBound)
        QThread::msleep(1);
    EXPECT_EQ(c->State.load(), 1);
    ASSERT_TRUE(Eventually([&] { return alive.isNull(); }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(device.Description, QStringLiteral("eski"));
}
