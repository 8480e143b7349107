/*
 * Measures processor load in two separate ways. A 500 ms timer calls ExecuteSync, which puts a
 * system-wide sample into a ring of three and passes the mean to OnUsage. Measure_Processes
 * instead compares the counters under /proc with those kept in a caller's table and works out a
 * percentage per process. The constructor wires the timer and triggers the shared process
 * measurement; Start enables the timer.
 */
#include "app/TCPUUsage.h"

#include "core/TQenThread.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <vector>

TCPUUsage::TCPUUsage() : FThread(std::make_unique<TQenThread>(nullptr))
{
    FThread->SetInterval(500);
    FThread->OnExecuteSync = [this](QObject* Sender, int64_t RemainingTime, bool& AStop) {
        ExecuteSync(Sender, RemainingTime, AStop);
    };
    Process_Table();
}

TCPUUsage::~TCPUUsage()
{
    // The callback captures this and works on FUsageList and FPrevSystemTimes, which are declared
    // after FThread and so would be destroyed before it; stopping and freeing the thread here
    // keeps a late tick off dead members.
    FThread->Stop();
    FThread.reset();
}

void TCPUUsage::Start()
{
    FThread->SetEnabled(true);
}

void TCPUUsage::ExecuteSync(QObject*, int64_t, bool&)
{
    if (!OnUsage)
        return;
    FUsageList.Usage_List[FUsageList.Produce_Index] = tarnSistem::GetCPUUsage(FPrevSystemTimes);
    FUsageList.Produce_Index = (FUsageList.Produce_Index + 1) % 3;
    // The divisor is 3 from the first tick, while unfilled slots still hold 0, so the mean climbs
    // at the start: samples of 30, 30 and 30 report 10, 20 and 30.
    FUsageList.Avg = (FUsageList.Usage_List[0] + FUsageList.Usage_List[1] + FUsageList.Usage_List[2]) / 3;
    OnUsage(this, FUsageList.Avg);
}

namespace {

QByteArray readAll(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// utime and stime of a /proc/<pid>/stat text (fields 14 and 15; the name may hold blanks
// and brackets, so counting starts after its last ')').
bool processTimes(const QByteArray& Text, TCPUUsage::TProcessCpuUsage::TTimes& Times)
{
    const qsizetype close = Text.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> f = Text.mid(close + 1).simplified().split(' ');
    // after the name: state is field 3, so utime is the 12th and stime the 13th here
    if (f.size() < 13)
        return false;
    bool ok1 = false, ok2 = false;
    Times.UserTime = f[11].toULongLong(&ok1);
    Times.KernelTime = f[12].toULongLong(&ok2);
    return ok1 && ok2;
}

// The system's user and kernel times of the "cpu" line of /proc/stat.
bool systemTimes(const QByteArray& Text, TCPUUsage::TProcessCpuUsage::TTimes& Times)
{
    for (const QByteArray& line : Text.split('\n')) {
        // The label "cpu" is followed by two blanks; simplified() folds them, so f[1] is the first
        // number. The per-core lines such as "cpu0" fail the exact comparison below.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.value(0) != "cpu" || f.size() < 4)
            continue;
        // Nice time counts as user time. Idle and the later columns are left out, so the
        // percentages are shares of the busy time, not of the elapsed time.
        Times.UserTime = f[1].toULongLong() + f[2].toULongLong();
        Times.KernelTime = f[3].toULongLong();
        return true;
    }
    return false;
}

} // namespace

double TCPUUsage::Measure_Processes(TProcessTable& Table, const QString& ProcRoot)
{
    std::vector<uint32_t> ids;
    for (const QString& name : QDir(ProcRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const uint32_t id = name.toUInt(&ok);
        if (ok)
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    for (auto it = Table.begin(); it != Table.end();)
        it = std::binary_search(ids.begin(), ids.end(), it->first) ? std::next(it) : Table.erase(it);

    double sum = 0;
    for (uint32_t id : ids) {
        auto& entry = Table[id];
        if (!entry)
            entry = std::make_unique<TProcessCpuUsage>();
        TProcessCpuUsage::TTimes sys, proc;
        if (!processTimes(readAll(QStringLiteral("%1/%2/stat").arg(ProcRoot).arg(id)), proc) ||
            !systemTimes(readAll(ProcRoot + QStringLiteral("/stat")), sys)) {
            // The entry's last times stay as they were, so the next measurement that succeeds
            // spans the gap.
            entry->ProcessCPUusagePercentage = 0;
            continue;
        }
        // a reused process number starts again below its entry's last times
        auto delta = [](uint64_t Now, uint64_t Last) { return Now >= Last ? Now - Last : Now; };
        // A new entry starts with zero times, so its first percentage covers everything since
        // boot: 50 process ticks against 200 busy system ticks give 25.
        const uint64_t sysDelta = delta(sys.KernelTime, entry->LastSystemTimes.KernelTime) +
                                  delta(sys.UserTime, entry->LastSystemTimes.UserTime);
        const uint64_t procDelta = delta(proc.KernelTime, entry->LastProcessTimes.KernelTime) +
                                   delta(proc.UserTime, entry->LastProcessTimes.UserTime);
        entry->LastSystemTimes = sys;
        entry->LastProcessTimes = proc;
        entry->ProcessCPUusagePercentage = sysDelta > 0 ? double(procDelta) / double(sysDelta) * 100.0 : 0;
        sum += entry->ProcessCPUusagePercentage;
    }
    return sum;
}

const TCPUUsage::TProcessTable& TCPUUsage::Process_Table()
{
    static const TProcessTable table = [] {
        TProcessTable t;
        Measure_Processes(t);
        return t;
    }();
    return table;
}
