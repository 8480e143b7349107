#pragma once
// The process's resident high-water mark (VmHWM of /proc/self/status): reset before a
// measured part, read after it.
#include <cstring>
#include <fstream>
#include <string>

inline void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A line of /proc/self/status in MiB ("VmHWM:", "VmRSS:"); 0 when it is not there.
inline double StatusMiB(const char* Key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(Key, 0) == 0)
            return std::stod(line.substr(std::strlen(Key))) / 1024.0;
    return 0;
}

inline double PeakMemoryMiB()
{
    return StatusMiB("VmHWM:");
}

// How far the resident memory rose above what it was while Call ran, in MiB.
template <class F>
double PeakGrowthMiB(F&& Call)
{
    ResetPeakMemory();
    const double before = PeakMemoryMiB();
    Call();
    return PeakMemoryMiB() - before;
}
