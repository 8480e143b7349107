#pragma once
// A clock the test moves by hand: wall time and steady time advance together unless a
// test steps the wall clock alone. Installed for its lifetime.

#include "core/tarnZaman.h"

#include <atomic>

class FakeClock
{
public:
    explicit FakeClock(TDateTime start = tarnZaman::EncodeDateTime(2024, 3, 5, 14, 7, 59))
        : FWallMs(int64_t(start * 86400000.0 + 0.5)), FSteadyMs(1000)
    {
        tarnZaman::SetClock([this] { ++FReads; return TDateTime(double(FWallMs.load()) / 86400000.0); },
                            [this] { return FSteadyMs.load(); });
    }
    ~FakeClock() { tarnZaman::SetClock({}, {}); }

    void Advance(int64_t ms)
    {
        FWallMs += ms;
        FSteadyMs += ms;
    }
    // A daylight-saving change or a time service setting the clock.
    void StepWall(int64_t ms) { FWallMs += ms; }
    int Reads() const { return FReads.load(); }

private:
    std::atomic<int64_t> FWallMs;
    std::atomic<int64_t> FSteadyMs;
    std::atomic<int> FReads{0};
};
