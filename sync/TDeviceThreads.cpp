/*
 * Makes the device workers, keeps track of them and brings them to an end. FList holds a worker
 * until its finish handler takes it out, FAlive until its destructor calls Forget; FLock guards
 * both. Ending goes in stages: Finish lets the running command complete, Terminate halts the panel
 * link, and Cut_Loose stops calls to the main thread.
 */
#include "sync/TDeviceThreads.h"

#include "core/tarnZaman.h"
#include "sync/TDeviceWait.h"

#include <algorithm>

TDeviceThreads* DeviceThreads = nullptr;

namespace {

constexpr int64_t Wait_Step = 10;
constexpr int64_t Finish_Pause = 100;

// 24 x 60 x 60 x 1000. Keys counted upward wrap here: 86399999 is followed by 0.
constexpr int64_t Day_MSec = 86400000;

int64_t Time_Key() { return tarnZaman::TimeToMilliSecond(tarnZaman::Now()); }

} // namespace

TDeviceThreads::~TDeviceThreads()
{
    std::lock_guard lock(FLock);
    for (TDeviceThread* t : FAlive) {
        // Workers may outlive the registry. Without the pointer their destructors no longer call
        // Forget, and cut loose they do not run the default OnFinish, which holds this registry.
        t->FRegistry = nullptr;
        t->Cut_Loose();
    }
}

TDeviceThread* TDeviceThreads::Add_Thread(int64_t Key, TDeviceThread::TBeforeEvent OnBefore,
                                          TDeviceThread::TAfterEvent OnAfter, TDeviceThread::TFinishEvent OnFinish)
{
    // A caller with its own OnFinish has to call Remove_Thread itself, else the worker stays in
    // FList until it is freed.
    if (!OnFinish)
        OnFinish = [this](TDeviceThread* Sender, int64_t K) { Thread_Finished(Sender, K); };
    TDeviceThread* t;
    {
        std::lock_guard lock(FLock);
        auto inUse = [&](int64_t k) {
            return std::any_of(FList.begin(), FList.end(), [k](TDeviceThread* w) { return w->Key() == k; });
        };
        // A positive key not in use is kept. Two workers asked for with key 0 while the clock
        // gives 5000 get 5000 and 5001.
        if (Key <= 0 || inUse(Key))
            Key = Time_Key();
        // The next free millisecond, not a wait for the clock to reach it: a batch makes
        // dozens of workers at once, and a clock held still would never move on.
        while (inUse(Key))
            Key = (Key + 1) % Day_MSec;
        // Made suspended, so that it is registered and listed before its loop can run and finish.
        t = new TDeviceThread(true, Key, std::move(OnBefore), std::move(OnAfter), std::move(OnFinish));
        t->FRegistry = this;
        FList.push_back(t);
        FAlive.push_back(t);
    }
    t->Start();
    return t;
}

int TDeviceThreads::Find_Thread(int64_t Key)
{
    std::lock_guard lock(FLock);
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->Key() == Key)
            return int(i);
    // An index found here holds only until the list next changes, as the lock is released on
    // return.
    return -1;
}

void TDeviceThreads::Remove_Thread(int64_t Key)
{
    std::lock_guard lock(FLock);
    auto it = std::find_if(FList.begin(), FList.end(), [Key](TDeviceThread* w) { return w->Key() == Key; });
    // The worker stays in FAlive, so it can still be stopped or cut loose until it is freed.
    if (it != FList.end())
        FList.erase(it);
}

void TDeviceThreads::Thread_Finished(TDeviceThread* Sender, int64_t Key) { Remove_Thread(Key); }

int TDeviceThreads::Count()
{
    std::lock_guard lock(FLock);
    return int(FList.size());
}

void TDeviceThreads::Forget(TDeviceThread* Thread)
{
    std::lock_guard lock(FLock);
    std::erase(FList, Thread);
    std::erase(FAlive, Thread);
}

bool TDeviceThreads::Alive_Locked(TDeviceThread* Thread) const
{
    // Compares the pointer without following it, so a worker already freed can be asked about. The
    // answer holds only while FLock is kept, because a destructor has to pass through Forget.
    return Thread && std::find(FAlive.begin(), FAlive.end(), Thread) != FAlive.end();
}

bool TDeviceThreads::Any_Busy(const TThreads& Threads)
{
    std::lock_guard lock(FLock);
    for (TDeviceThread* t : Threads) {
        try {
            // A freed worker counts as idle.
            if (Alive_Locked(t) && t->Commands().Has_Pending())
                return true;
        } catch (...) {
        }
    }
    return false;
}

bool TDeviceThreads::Wait_Threads(const TThreads& Threads, int64_t TimeOut)
{
    return TDeviceWait::Until([&] { return !Any_Busy(Threads); }, TimeOut, Wait_Step);
}

void TDeviceThreads::Finish_Threads(const TThreads& Threads)
{
    std::lock_guard lock(FLock);
    for (TDeviceThread* t : Threads) {
        try {
            if (Alive_Locked(t)) {
                // A worker never started would not reach its loop and so would never see Stop.
                t->Start();
                t->Finish();
            }
        } catch (...) {
        }
    }
}

// Returns true on both paths: workers still busy after TimeOut are halted but not waited for.
bool TDeviceThreads::Finish_And_Wait(const TThreads& Threads, int64_t TimeOut)
{
    Finish_Threads(Threads);
    TDeviceWait::Pause(Finish_Pause);
    if (Wait_Threads(Threads, TimeOut))
        return true;
    // Only the workers given: another run's workers, registered beside them, go on.
    std::lock_guard lock(FLock);
    for (TDeviceThread* t : Threads) {
        try {
            if (Alive_Locked(t))
                t->Terminate();
        } catch (...) {
        }
    }
    return true;
}

bool TDeviceThreads::Finish_All()
{
    {
        // Released before the pause, since finishing workers need this lock to leave the list.
        std::lock_guard lock(FLock);
        if (FList.empty())
            return true;
        for (TDeviceThread* t : FList) {
            t->Start();
            t->Finish();
        }
    }
    // Finished workers remove themselves meanwhile.
    TDeviceWait::Pause(Finish_Pause);
    std::lock_guard lock(FLock);
    for (TDeviceThread* t : FList)
        t->Terminate();
    return true;
}

bool TDeviceThreads::Shutdown(int64_t TimeOut)
{
    auto stopAll = [this] {
        std::lock_guard lock(FLock);
        for (TDeviceThread* t : FAlive) {
            t->Start();
            t->Finish();
            t->Terminate();
        }
        // Empty only once the destructors have run, so the wait covers the freeing of the workers
        // and not just the end of their loops.
        return FAlive.empty();
    };
    // An exchange that began after the first stop is stopped on a later step.
    const bool ended = TDeviceWait::Until(stopAll, TimeOut, Wait_Step);
    std::lock_guard lock(FLock);
    // Whatever outlasted TimeOut may go on running, but no longer calls the main thread.
    for (TDeviceThread* t : FAlive)
        t->Cut_Loose();
    return ended;
}
