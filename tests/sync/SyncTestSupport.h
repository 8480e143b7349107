#pragma once
// Fake executors, a latch a command can be held on, and waits that keep the main
// thread's events running.

#include "core/tarnZaman.h"
#include "sync/TDeviceCommandProccess.h"
#include "sync/TDeviceThreads.h"
#include "sync/TDeviceWait.h"
#include "tests/support/TDeadPort.h"
#include "tests/support/TJoinedThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

constexpr int64_t kBound = 30000; // failure bound only

// A loopback port nobody listens on now (another process may take it before the station does).
inline uint16_t Free_Port()
{
    QTcpServer s;
    EXPECT_TRUE(s.listen(QHostAddress::LocalHost, 0));
    return s.serverPort();
}

inline bool On_Main_Thread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// Events run while waiting, so workers' calls to the main thread are served. Workers'
// ends, the panel sims and the main thread's own events wake the wait; the tick is
// only for what changes unseen.
inline bool Eventually(const std::function<bool()>& Done, int64_t TimeOut = kBound)
{
    return TDeviceWait::Until(Done, TimeOut, 10);
}

// Joins and frees a helper thread of the test, events running meanwhile.
inline void Join(QThread* Thread)
{
    Wait_Running_Events(*Thread);
    delete Thread;
}

// Wall time pinned, steady time real: panel time-outs still run.
class TPinnedWallClock
{
public:
    explicit TPinnedWallClock(TDateTime At) { tarnZaman::SetClock([At] { return At; }, {}); }
    ~TPinnedWallClock() { tarnZaman::SetClock({}, {}); }
    TPinnedWallClock(const TPinnedWallClock&) = delete;
    TPinnedWallClock& operator=(const TPinnedWallClock&) = delete;
};

// A gate a command waits at until the test opens it.
class TLatch
{
public:
    void Open()
    {
        {
            std::lock_guard lock(*FMutex);
            FOpen = true;
        }
        FChanged.notify_all();
    }
    // Called by the command: marks it as arrived, then waits for the gate.
    void Arrive_And_Wait()
    {
        std::unique_lock lock(*FMutex);
        FArrived = true;
        FChanged.notify_all();
        FChanged.wait_for(lock, std::chrono::milliseconds(kBound), [this] { return FOpen; });
    }
    bool Arrived()
    {
        std::lock_guard lock(*FMutex);
        return FArrived;
    }

private:
    // On the heap: the thread sanitizer forgets a lock only when its memory is freed, and
    // a lock on the stack would be taken for an earlier test's lock at the same place.
    std::unique_ptr<std::mutex> FMutex = std::make_unique<std::mutex>();
    std::condition_variable FChanged;
    bool FOpen = false;
    bool FArrived = false;
};

// Installs executors for the test's lifetime; every code has none again afterwards.
class TFakeExecutors
{
public:
    ~TFakeExecutors()
    {
        for (uint8_t code = 0; code <= TDeviceCommandProccess::Last_Code; ++code)
            TDeviceCommandProccess::Set_Executor(code, {});
    }
    void Set(uint8_t Code, TDeviceCommandProccess::TExecutor Executor)
    {
        TDeviceCommandProccess::Set_Executor(Code, std::move(Executor));
    }
    // Every code from 1 to 21 ends in State.
    void Set_All(uint8_t State)
    {
        for (uint8_t code = 1; code <= TDeviceCommandProccess::Last_Code; ++code)
            Set(code, [State](auto&, auto&, TDevice*) { return State; });
    }
};

// A registry whose workers must all have ended (and freed themselves) when the test ends.
class TRegistryFixture : public ::testing::Test
{
protected:
    void TearDown() override { EXPECT_TRUE(Registry.Shutdown(kBound)); }

    TFakeExecutors Executors;
    TDeviceThreads Registry;
};
