/*
 * Checks the TTiming record, which measures a period by being polled, and the waits that keep
 * events running meanwhile. TimingInit fills the record, Timing with -1 polls it, and Timing with
 * a period of zero or more starts it again. The record tests move a FakeClock by exact
 * milliseconds, so their sums are exact. Most wait tests run in real time instead and use
 * PassCounter or a zero timer to see whether the event loop ran.
 */
#include "core/tarnZaman.h"
#include "tests/core/FakeClock.h"
#include "tests/support/TJoinedThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace {

// Expected times come from the same clock as the record's, so they can be compared for equality.
int64_t nowMs() { return tarnZaman::DateTimeToMilliSecond(tarnZaman::Now(), false); }

// Counts passes of the event loop: each pass handles the event posted before it and
// posts the next one.
class PassCounter : public QObject
{
public:
    // The first event starts the chain; without it no pass would ever be counted.
    PassCounter() { post(); }
    ~PassCounter() override { QCoreApplication::removePostedEvents(this); }
    int Passes = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // Counting and posting again happen together, so there is one event in the queue for the
        // next pass.
        ++Passes;
        post();
        return true;
    }

private:
    void post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
};

} // namespace

TEST(TTiming, StartingTheRecord)
{
    FakeClock clock;
    const int64_t now = nowMs();
    TTiming t;
    tarnZaman::TimingInit(t, 1000, now + 5000); // a first time in the future is now
    EXPECT_EQ(t.FirstTime, now);
    EXPECT_EQ(t.StartTime, now);
    EXPECT_EQ(t.EndTime, now + 1000);
    EXPECT_EQ(t.WorkTime, 1000);
    EXPECT_FALSE(t.Completed);

    // The work time runs from the first time: 5000 ms already gone plus 10000 to come gives 15000.
    tarnZaman::TimingInit(t, 10000, now - 5000);
    EXPECT_EQ(t.WorkTime, 15000);
    clock.Advance(9999);
    EXPECT_FALSE(tarnZaman::Timing(t, -1));
    // 5000 + 9999 = 14999 of 15000. Percent already shows 100 here while Timing still returns
    // false, so Percent cannot serve as the sign of completion.
    EXPECT_EQ(t.ElapsedTime, 14999);
    EXPECT_EQ(t.Percent, 100); // 99.993 rounds up
    clock.Advance(1);
    EXPECT_TRUE(tarnZaman::Timing(t, -1));
    EXPECT_EQ(t.Percent, 100);
    EXPECT_EQ(t.LastNowTime, now + 10000);

    tarnZaman::TimingClear(t);
    EXPECT_EQ(t.WorkTime, 0);
    EXPECT_EQ(t.Percent, 100);
    EXPECT_FALSE(t.Completed);
}

TEST(TTiming, PollingPercentAndRestart)
{
    FakeClock clock;
    TTiming t;
    tarnZaman::TimingInit(t, 1000, 0);
    clock.Advance(505);
    EXPECT_FALSE(tarnZaman::Timing(t, -1));
    // 505 of 1000 is 50.5 and gives 50, while 515 below is 51.5 and gives 52. Rounding halves up
    // would give 51 for the first.
    EXPECT_EQ(t.Percent, 50); // halves go to even
    clock.Advance(10);
    tarnZaman::Timing(t, -1);
    EXPECT_EQ(t.Percent, 52);
    clock.Advance(500);
    EXPECT_TRUE(tarnZaman::Timing(t, -1));

    // a completed record answers without reading the clock
    const int reads = clock.Reads();
    EXPECT_TRUE(tarnZaman::Timing(t, -1));
    EXPECT_EQ(clock.Reads(), reads);
    EXPECT_EQ(t.Percent, 100);

    // a new period restarts it, keeping the first time
    const int64_t first = t.FirstTime;
    // The restarting call returns false even for a period of 0; the next poll completes it
    // although the clock has not moved.
    EXPECT_FALSE(tarnZaman::Timing(t, 0));
    EXPECT_EQ(t.FirstTime, first);
    EXPECT_FALSE(t.Completed);
    EXPECT_TRUE(tarnZaman::Timing(t, -1));
}

TEST(TTiming, AWallClockStepNeitherEndsNorStretchesThePeriod)
{
    FakeClock clock;
    TTiming t;
    tarnZaman::TimingInit(t, 10000, 0);
    clock.Advance(2000);
    EXPECT_FALSE(tarnZaman::Timing(t, -1));
    clock.StepWall(-3600000); // daylight saving ends
    EXPECT_FALSE(tarnZaman::Timing(t, -1));
    // 2000 of 10000 ms is 20 percent. StepWall moves the wall clock alone, so progress must come
    // from a clock that such steps do not touch.
    EXPECT_EQ(t.Percent, 20);
    clock.StepWall(7200000); // a time service jumps ahead
    EXPECT_FALSE(tarnZaman::Timing(t, -1));
    // 2000 + 7999 = 9999, one short of the period.
    clock.Advance(7999);
    EXPECT_FALSE(tarnZaman::Timing(t, -1));
    clock.Advance(1);
    EXPECT_TRUE(tarnZaman::Timing(t, -1));
}

TEST(TTiming, TheLargestWorkTimeNeverRunsOut)
{
    FakeClock clock;
    TTiming t;
    const int64_t endless = std::numeric_limits<int64_t>::max();
    // Adding this period to the present time would overflow 64 bits, and a wrapped end time would
    // lie in the past. The first time 60 seconds back makes the sum larger still.
    tarnZaman::TimingInit(t, endless, nowMs() - 60000);
    // 2^40 ms is nearly 35 years.
    clock.Advance(int64_t(1) << 40);
    EXPECT_FALSE(tarnZaman::Timing(t, -1));
    tarnZaman::TimingInit(t, endless, 0);
    clock.Advance(int64_t(1) << 40);
    EXPECT_FALSE(tarnZaman::Timing(t, -1));
}

TEST(Waits, WaitPollsCallsBackAndRunsEvents)
{
    FakeClock clock;
    QObject sender;
    int calls = 0;
    bool eventRan = false;
    QTimer::singleShot(0, [&] { eventRan = true; });
    // The callback itself moves the fake clock, so ten calls of 10 ms use up the 100 ms.
    tarnZaman::Wait(100, &sender, [&](QObject* s, TTiming* t) {
        EXPECT_EQ(s, &sender);
        EXPECT_FALSE(t->Completed);
        ++calls;
        clock.Advance(10);
    });
    EXPECT_EQ(calls, 10);
    EXPECT_TRUE(eventRan);

    calls = 0;
    tarnZaman::Wait(0, &sender, [&](QObject*, TTiming*) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(Waits, WaitYieldsInsteadOfSpinning)
{
    PassCounter counter;
    tarnZaman::Wait(30);
    // every pass is followed by a sleep of at least a millisecond
    EXPECT_GE(counter.Passes, 1);
    // With at least 1 ms of sleep after a pass, 30 ms leave room for 30 passes and the one at the
    // start.
    EXPECT_LE(counter.Passes, 31);
}

TEST(Waits, MessagePassesOfTheShortWaits)
{
    struct Case { const char* name; std::function<void()> wait; int passes; };
    const Case cases[] = {
        {"Zaman_Ver(1000, 0)", [] { tarnZaman::Zaman_Ver(1000, 0); }, 1},
        {"Zaman_Ver(1, 2)", [] { tarnZaman::Zaman_Ver(1, 2); }, 1},
        {"ProcessMessages(0, 50)", [] { tarnZaman::ProcessMessages(0, 50); }, 1},
        {"ProcessMessages(10, 0)", [] { tarnZaman::ProcessMessages(10, 0); }, 11},
        {"ProcessMessages(2, 3)", [] { tarnZaman::ProcessMessages(2, 3); }, 9},
        {"WaitForSingleObjEx(1)", [] { EXPECT_EQ(tarnZaman::WaitForSingleObjEx(1), tarnZaman::WAIT_TIMEOUT); }, 1},
    };
    for (const Case& c : cases) {
        // The counter is built just before the wait with its first event already queued, so the
        // count is that of this wait alone.
        PassCounter counter;
        c.wait();
        EXPECT_EQ(counter.Passes, c.passes) << c.name;
    }
}

TEST(Waits, WaitForSingleObjWaitsOnTheGivenEvent)
{
    TEvent event;
    EXPECT_EQ(tarnZaman::WaitForSingleObj(1, &event), tarnZaman::WAIT_TIMEOUT);
    EXPECT_EQ(tarnZaman::WaitForSingleObj(1, nullptr), tarnZaman::WAIT_TIMEOUT);
    std::thread setter([&] {
        QThread::msleep(5);
        event.SetEvent();
    });
    // The minute is only an upper bound; the wait ends when the setter sets the event.
    EXPECT_EQ(tarnZaman::WaitForSingleObj(60000, &event), tarnZaman::WAIT_OBJECT_0);
    setter.join();
    EXPECT_EQ(tarnZaman::WaitForSingleObj(0, &event), tarnZaman::WAIT_OBJECT_0); // manual reset: stays set
    event.ResetEvent();
    EXPECT_EQ(tarnZaman::WaitForSingleObj(0, &event), tarnZaman::WAIT_TIMEOUT);
}

TEST(Waits, BekleRunsEventsUntilItsTimerTicks)
{
    EXPECT_TRUE(tarnZaman::Bekle(0));
    bool eventRan = false;
    QTimer::singleShot(0, [&] { eventRan = true; });
    EXPECT_TRUE(tarnZaman::Bekle(20));
    EXPECT_TRUE(eventRan);

    // on a worker thread the timer ticks there
    std::atomic<bool> workerResult{false};
    {
        // The worker writes to an atomic declared outside this block, and Wait bounds how long a
        // hanging Bekle can hold up the test.
        TJoinedThread worker([&] { workerResult = tarnZaman::Bekle(10); });
        ASSERT_TRUE(worker.Wait(60000));
    }
    EXPECT_TRUE(workerResult);

    // a plain thread has no event loop: Bekle sleeps instead
    std::thread plain([&] { workerResult = tarnZaman::Bekle(5) && tarnZaman::Bekle(5); });
    plain.join();
    EXPECT_TRUE(workerResult);
}
