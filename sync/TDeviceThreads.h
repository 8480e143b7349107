#pragma once
// The registry of live device workers, in the order they were registered. It never
// frees a worker: workers free themselves. Its lists are guarded by a lock that is never
// held across a wait or a call to the main thread, so the synchronisation dispatcher may
// walk them from its own thread while the main thread adds and removes workers.
//
// Main-thread waits keep the events running (workers' calls to the main thread are
// served meanwhile); waits on other threads sleep.

#include "sync/TDeviceThread.h"
#include "sync/TDeviceThreadOwner.h"

#include <cstdint>
#include <mutex>
#include <vector>

class TDeviceThreads final : public TDeviceThreadOwner
{
public:
    using TThreads = std::vector<TDeviceThread*>;

    TDeviceThreads() = default;
    // Workers still running are cut loose and forget the registry.
    ~TDeviceThreads();
    TDeviceThreads(const TDeviceThreads&) = delete;
    TDeviceThreads& operator=(const TDeviceThreads&) = delete;

    // Key 0 or below, or a key in use, becomes the time of day in milliseconds, or the
    // first millisecond after it that no registered worker has. Without OnFinish the
    // worker removes itself when it ends. The worker is registered and started.
    TDeviceThread* Add_Thread(int64_t Key, TDeviceThread::TBeforeEvent OnBefore, TDeviceThread::TAfterEvent OnAfter,
                              TDeviceThread::TFinishEvent OnFinish);
    int Find_Thread(int64_t Key);
    void Remove_Thread(int64_t Key);
    void Thread_Finished(TDeviceThread* Sender, int64_t Key);
    int Count();

    // Only workers that still exist are looked at; empty entries are skipped.
    bool Any_Busy(const TThreads& Threads);
    bool Wait_Threads(const TThreads& Threads, int64_t TimeOut);
    void Finish_Threads(const TThreads& Threads);
    // Finishes the given workers, pauses 100 ms, then waits up to TimeOut for them; those
    // not yet ended then are terminated (their panel links halted for good). Workers not
    // given are left alone. Blocks no longer than the pause, TimeOut and one 10 ms step.
    // Always True.
    bool Finish_And_Wait(const TThreads& Threads, int64_t TimeOut);
    // Every registered worker is finished, and those still registered 100 ms later are
    // terminated. The station's close. Always True.
    bool Finish_All();

    // The station's end: every worker is told to finish and its exchange is stopped;
    // waits up to TimeOut ms, events running, for all of them to end, then cuts the rest
    // loose. True when every worker ended.
    bool Shutdown(int64_t TimeOut);

private:
    void Forget(TDeviceThread* Thread) override;
    bool Alive_Locked(TDeviceThread* Thread) const;

    std::mutex FLock;
    TDeviceThreads::TThreads FList;  // registered
    TDeviceThreads::TThreads FAlive; // made here and not yet freed
};

// The station's registry, made at start-up.
extern TDeviceThreads* DeviceThreads;
