#pragma once
// The machine's processor load for the top bar: every 500 ms a sample of the system-wide
// load is taken on the main thread and the mean of the last three samples reported.

#include "core/tarnSistem.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class TQenThread;

class TCPUUsage : public QObject
{
public:
    using TCPUUsageEvent = std::function<void(QObject* Sender, int32_t Usage_Percent)>;

    struct TUsageList
    {
        int32_t Usage_List[3] = {0, 0, 0};
        int32_t Produce_Index = 0; // next slot, 0 to 2
        int32_t Avg = 0;
    };

    TCPUUsage();
    ~TCPUUsage() override;
    TCPUUsage(const TCPUUsage&) = delete;
    TCPUUsage& operator=(const TCPUUsage&) = delete;

    void Start();
    // The periodic step: no receiver, no sample.
    void ExecuteSync(QObject* Sender, int64_t RemainingTime, bool& AStop);

    TCPUUsageEvent OnUsage;

    const TUsageList& Usage_List() const { return FUsageList; }
    const TSystemTimes& PrevSystemTimes() const { return FPrevSystemTimes; }
    TQenThread& Thread() const { return *FThread; }

    // One process's share of the processor between two measurements.
    struct TProcessCpuUsage
    {
        struct TTimes
        {
            uint64_t KernelTime = 0;
            uint64_t UserTime = 0;
        };
        TTimes LastSystemTimes;
        TTimes LastProcessTimes;
        double ProcessCPUusagePercentage = 0;
    };
    using TProcessTable = std::map<uint32_t, std::unique_ptr<TProcessCpuUsage>>;
    // Measures every running process against its entry (made when missing; entries of
    // ended processes removed); a process that cannot be read counts 0. Returns the sum
    // of the percentages. ProcRoot is the /proc folder.
    static double Measure_Processes(TProcessTable& Table, const QString& ProcRoot = QStringLiteral("/proc"));
    // The table measured once at start-up; nothing reads it afterwards.
    static const TProcessTable& Process_Table();

private:
    std::unique_ptr<TQenThread> FThread;
    TSystemTimes FPrevSystemTimes;
    TUsageList FUsageList;
};
