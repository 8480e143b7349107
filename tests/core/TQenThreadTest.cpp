/*
 * Checks a component that calls its handlers at an interval from a worker thread: OnExecute runs
 * on the worker, the other handlers on the main thread. A Record collects what they saw, and the
 * tests wait with qWaitFor, which keeps the event loop running so that the main-thread handlers
 * get their turn. The cases cover using up the work time, stopping, pausing and destroying the
 * component. The last test checks TMainThread::Synchronize on its own.
 */
#include "core/TMainThread.h"
#include "core/TQenThread.h"
#include "core/tarnZaman.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kBound = 30000; // failure bound only

bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// Everything the handlers saw, in order.
struct Record
{
    // Guards the lists that OnExecute fills on the worker while the test polls Count. Ends needs
    // no lock, as it is filled and polled on the main thread.
    std::mutex Mutex;
    std::vector<int64_t> Executions;     // RemainingTime of OnExecute
    std::vector<int64_t> SyncExecutions; // RemainingTime of OnExecuteSync
    std::vector<QString> Ends;           // "stop 0", "completed 0"
    std::vector<QThread*> Workers;
    // Set with |=, so a single call on the wrong thread stays recorded to the end.
    bool WrongThread = false;

    // The handlers keep a pointer to this Record. The tests declare it before the component, so it
    // is destroyed after it.
    void Attach(TQenThread& q)
    {
        q.OnExecute = [this](QObject*, int64_t remaining, bool&) {
            std::lock_guard lock(Mutex);
            WrongThread |= onMainThread();
            Executions.push_back(remaining);
            Workers.push_back(QThread::currentThread());
        };
        q.OnExecuteSync = [this](QObject*, int64_t remaining, bool&) {
            std::lock_guard lock(Mutex);
            WrongThread |= !onMainThread();
            SyncExecutions.push_back(remaining);
        };
        q.OnStop = [this](QObject*, int64_t remaining) {
            WrongThread |= !onMainThread();
            Ends.push_back(QStringLiteral("stop %1").arg(remaining));
        };
        q.OnCompleted = [this](QObject*, int64_t remaining) {
            WrongThread |= !onMainThread();
            Ends.push_back(QStringLiteral("completed %1").arg(remaining));
        };
    }
    size_t Count()
    {
        std::lock_guard lock(Mutex);
        return Executions.size();
    }
};

} // namespace

TEST(TQenThread, PropertiesStartAsTheComponentDefaults)
{
    TQenThread q;
    // -1 means no limit on the work time.
    EXPECT_EQ(q.MaxWorkTime(), -1);
    EXPECT_EQ(q.Interval(), 1u);
    EXPECT_FALSE(q.Enabled());
    q.SetInterval(250);
    EXPECT_EQ(q.Interval(), 250u);
    q.SetInterval(0);
    // An interval of 0 is raised to 1.
    EXPECT_EQ(q.Interval(), 1u);
}

TEST(TQenThread, WorkTimeIsUsedUpInIntervalSteps)
{
    Record r;
    TQenThread q;
    r.Attach(q);
    q.SetMaxWorkTime(30);
    q.SetInterval(10);
    q.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.Ends.empty(); }, kBound));
    // A handler receives the time left after its own interval is taken off: 30 - 10 = 20, then 10,
    // then 0.
    EXPECT_EQ(r.Executions, (std::vector<int64_t>{20, 10, 0}));
    EXPECT_EQ(r.SyncExecutions, (std::vector<int64_t>{20, 10, 0}));
    // Running out of time raises only OnCompleted; OnStop belongs to an early end.
    EXPECT_EQ(r.Ends, (std::vector<QString>{"completed 0"}));
    EXPECT_FALSE(r.WrongThread);
    // the worker clears Enabled as its last step
    EXPECT_TRUE(QTest::qWaitFor([&] { return !q.Enabled(); }, kBound));
}

TEST(TQenThread, LongIntervalsFireOnWholeSeconds)
{
    // 1500 ms fires at 2000 ms: with 2000 ms of work there is exactly one execution
    Record r;
    TQenThread q;
    r.Attach(q);
    q.SetMaxWorkTime(2000);
    q.SetInterval(1500);
    q.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.Ends.empty(); }, kBound));
    // Firing at 1500 ms would have reported 500 first.
    EXPECT_EQ(r.Executions, (std::vector<int64_t>{0}));
}

TEST(TQenThread, AHandlerEndsTheWorkWithAStop)
{
    struct Case { bool fromSync; };
    for (const Case c : {Case{false}, Case{true}}) {
        Record r;
        TQenThread q;
        r.Attach(q);
        int executions = 0;
        auto stopOnSecond = [&](QObject*, int64_t, bool& stop) {
            if (++executions == 2)
                stop = true;
        };
        // Replaces just one of the handlers that Attach set, so the stop request comes from the
        // worker in one round and from the main thread in the other.
        if (c.fromSync)
            q.OnExecuteSync = stopOnSecond;
        else
            q.OnExecute = stopOnSecond;
        q.SetInterval(2);
        q.SetEnabled(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.Ends.size() == 2 && !q.Enabled(); }, kBound));
        // Ten intervals of 2 ms, enough for a surplus execution to show up.
        QTest::qWait(20);
        EXPECT_EQ(executions, 2) << c.fromSync;
        // An early end raises OnStop first and OnCompleted after it. Both report -1, because no
        // work time was set.
        EXPECT_EQ(r.Ends, (std::vector<QString>{"stop -1", "completed -1"}));
    }
}

TEST(TQenThread, StopEndsAnEndlessWorker)
{
    Record r;
    TQenThread q;
    r.Attach(q);
    q.SetInterval(1);
    q.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.Count() >= 3; }, kBound));
    q.Stop();
    EXPECT_FALSE(q.Enabled());
    // Stop clears Enabled at once, but the end handlers arrive later through the event loop, so
    // they have to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.Ends.size() == 2; }, kBound));
    EXPECT_EQ(r.Ends, (std::vector<QString>{"stop -1", "completed -1"}));
    const size_t count = r.Count();
    QTest::qWait(20);
    EXPECT_EQ(r.Count(), count);
    for (int64_t remaining : r.Executions)
        EXPECT_EQ(remaining, -1);
}

TEST(TQenThread, PausingKeepsTheWorkerAndItsRemainingTime)
{
    Record r;
    TQenThread q;
    r.Attach(q);
    q.SetMaxWorkTime(30);
    q.SetInterval(10);
    // pause from the main thread right after the first execution
    q.OnExecuteSync = [&](QObject*, int64_t remaining, bool&) {
        r.SyncExecutions.push_back(remaining);
        // Pauses only at the first execution; otherwise the resumed worker would be paused again
        // and never reach its end.
        if (r.SyncExecutions.size() == 1)
            q.SetEnabled(false);
    };
    q.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.SyncExecutions.size() == 1; }, kBound));
    // Twice the whole work time of 30 ms, so a worker that ignored the pause would have finished
    // by now.
    QTest::qWait(60);
    EXPECT_EQ(r.Count(), 1u);
    EXPECT_FALSE(q.Enabled());
    q.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.Ends.empty(); }, kBound));
    // The count goes on from 20, so the pause used up no work time.
    EXPECT_EQ(r.Executions, (std::vector<int64_t>{20, 10, 0}));
    ASSERT_EQ(r.Workers.size(), 3u);
    // The same thread served before and after the pause, so resuming started no new worker.
    EXPECT_EQ(r.Workers[0], r.Workers[2]);
    // The end handler runs before the worker clears Enabled, so a restart needs this second wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !q.Enabled(); }, kBound));

    // after the end a new worker starts with the current properties
    r.Executions.clear();
    r.Ends.clear();
    q.OnExecuteSync = {};
    q.SetMaxWorkTime(20);
    q.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.Ends.empty(); }, kBound));
    EXPECT_EQ(r.Executions, (std::vector<int64_t>{10, 0}));
}

TEST(TQenThread, DestroyingStopsAndJoinsTheWorker)
{
    enum How { Running, Paused, FromItsOwnHandler, AfterStop };
    for (How how : {Running, Paused, FromItsOwnHandler, AfterStop}) {
        auto* q = new TQenThread;
        auto alive = std::make_shared<std::atomic<int>>(0);
        std::atomic<int> afterDestroy{0};
        std::atomic<bool> destroyed{false};
        q->SetInterval(1);
        q->OnExecute = [&, q](QObject* sender, int64_t, bool&) {
            EXPECT_EQ(sender, q);
            if (destroyed)
                ++afterDestroy;
            // reads the component: freed memory here is what the sanitizer catches
            (void)static_cast<TQenThread*>(sender)->Interval();
        };
        q->OnExecuteSync = [&, q](QObject*, int64_t, bool&) {
            // Comparing with exactly 3 makes the delete happen once.
            if (++*alive == 3 && how == FromItsOwnHandler) {
                // Set ahead of the delete, because this lambda and its captures belong to the
                // component and must not be used once it is gone.
                destroyed = true;
                delete q;
            }
        };
        q->SetEnabled(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return *alive >= 3; }, kBound)) << how;
        if (how == Paused)
            q->SetEnabled(false);
        if (how == AfterStop)
            q->Stop();
        // In the handler case the component no longer exists here, so q must not be touched again.
        if (how != FromItsOwnHandler) {
            destroyed = true;
            delete q;
        }
        // Thirty intervals in which a worker that outlived its component would be noticed.
        QTest::qWait(30);
        EXPECT_EQ(afterDestroy, 0) << how;
    }
}

TEST(TMainThread, SynchronizeRunsOnTheMainThreadWhileItWaits)
{
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> errorReachedWorker{false};
    QThread* worker = QThread::create([&] {
        // Blocks the worker until the main thread has run the callback. The main thread must keep
        // processing events meanwhile, since a plain join would leave each thread waiting for the
        // other.
        TMainThread::Synchronize([&] { ranOnMain = onMainThread(); });
        try {
            // The exception is thrown on the main thread but carried back and raised again in the
            // waiting worker.
            TMainThread::Synchronize([] { throw std::runtime_error("x"); });
        } catch (const std::runtime_error&) {
            errorReachedWorker = true;
        }
    });
    worker->start();
    // a message-pumping wait serves the worker's calls
    while (!worker->wait(QDeadlineTimer(0)))
        tarnZaman::Wait(5);
    delete worker;
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(errorReachedWorker);

    bool direct = false;
    // On the main thread the callback runs directly and is done on return, with no event loop
    // involved.
    TMainThread::Synchronize([&] { direct = true; });
    EXPECT_TRUE(direct);
}
