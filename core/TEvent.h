/*
 * Lets threads sleep until another thread raises a flag or a time limit passes, with FMutex
 * guarding every access to FSignalled.
 */
#pragma once
// A manual-reset event: stays signalled from SetEvent until ResetEvent.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class TEvent
{
public:
    static constexpr uint32_t WAIT_OBJECT_0 = 0;
    static constexpr uint32_t WAIT_TIMEOUT = 258;

    explicit TEvent(bool InitialState = false) : FSignalled(InitialState) {}

    void SetEvent()
    {
        {
            std::lock_guard lock(FMutex);
            FSignalled = true;
        }
        // Wakes all waiters, because a wait does not consume the flag.
        FCondition.notify_all();
    }

    void ResetEvent()
    {
        std::lock_guard lock(FMutex);
        FSignalled = false;
    }

    // WAIT_OBJECT_0 when signalled within MSec milliseconds, else WAIT_TIMEOUT.
    uint32_t WaitFor(uint32_t MSec)
    {
        std::unique_lock lock(FMutex);
        // The predicate is tested before sleeping and after each wake-up, so an already set event
        // returns at once, even with MSec 0.
        const bool signalled =
            FCondition.wait_for(lock, std::chrono::milliseconds(MSec), [this] { return FSignalled; });
        return signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }

private:
    std::mutex FMutex;
    std::condition_variable FCondition;
    bool FSignalled;
};
