#pragma once
// Waits for device workers. Whatever a waiter may be waiting for (a command ended, a
// worker ended) raises one process-wide signal, so waiters sleep instead of polling.
//
// On the main thread a wait sleeps in the event loop, so a worker's call to the main
// thread is served at once, and is woken by the signal; the sleep is bounded by Step ms.
// On any other thread it sleeps on the signal alone.

#include <cstdint>
#include <functional>
#include <limits>

class TDeviceWait
{
public:
    TDeviceWait() = delete;

    static constexpr int64_t Infinite = std::numeric_limits<int64_t>::max();

    // Wake_Main False leaves the main thread's event loop alone (a worker cut loose at
    // shutdown must not reach an application object that may be gone).
    static void Raise(bool Wake_Main = true);
    // True once Done holds; False when TimeOut ms went by first (Infinite: no limit).
    static bool Until(const std::function<bool()>& Done, int64_t TimeOut, int64_t Step);
    // Sleeps MSec ms, with the events running when on the main thread.
    static void Pause(int64_t MSec);
};
