/*
 * Checks the CPU load meter against fixed /proc/stat texts and a made-up process folder, so the
 * expected percentages can be worked out by hand. TStatSource swaps the global text source for as
 * long as it lives, and the tests call ExecuteSync directly instead of waiting for the meter's
 * thread. One load reading and the last process table check use the running system.
 */
#include "app/TCPUUsage.h"

#include "core/TQenThread.h"
#include "core/tarnSistem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Hands the given /proc/stat texts one after the other and counts the reads.
class TStatSource
{
public:
    explicit TStatSource(QList<QByteArray> Texts) : FTexts(std::move(Texts)), FBefore(tarnSistem::Proc_Stat_Source())
    {
        // The lambda holds this, so the object must stay alive and in place until its destructor
        // puts the old source back. Past the last text, value() gives an empty array.
        tarnSistem::Proc_Stat_Source() = [this] { return FTexts.value(Reads++); };
    }
    ~TStatSource() { tarnSistem::Proc_Stat_Source() = FBefore; }
    int Reads = 0;

private:
    QList<QByteArray> FTexts;
    std::function<QByteArray()> FBefore;
};

// A cpu line with the given working and waiting ticks.
QByteArray Stat(int Busy, int Idle)
{
    return QStringLiteral("cpu  %1 0 0 %2 0 0 0 0 0 0\ncpu0 1 2 3 4\n").arg(Busy).arg(Idle).toLatin1();
}

} // namespace

TEST(TCPUUsage, ReportsTheMeanOfTheLastThreeSamples)
{
    // samples 10, 20, 31, then 0
    TStatSource source({Stat(10, 90), Stat(30, 170), Stat(61, 239), Stat(61, 339)});
    TCPUUsage usage;
    std::vector<int> reports;
    usage.OnUsage = [&](QObject* Sender, int32_t Percent) {
        EXPECT_EQ(Sender, &usage);
        reports.push_back(Percent);
    };
    // Each load is a difference: 30 - 10 busy in 100 ticks is 20, 61 - 30 is 31. Three slots are
    // summed and divided by 3, fraction dropped: 10/3 = 3, 30/3 = 10, 61/3 = 20; the fourth sample
    // replaces the 10, so 51/3 = 17.
    bool stop = false;
    for (int i = 0; i < 4; ++i)
        usage.ExecuteSync(nullptr, 0, stop);
    // the first report is a third of the first sample: the other slots are still 0
    EXPECT_EQ(reports, (std::vector<int>{3, 10, 20, 17}));
    EXPECT_EQ(usage.Usage_List().Produce_Index, 1);
    EXPECT_FALSE(stop);
}

TEST(TCPUUsage, NoReceiverNoSample)
{
    TStatSource source({Stat(10, 90)});
    TCPUUsage usage;
    bool stop = false;
    usage.ExecuteSync(nullptr, 0, stop);
    // With no OnUsage set the call ends before the source is read, so the counters and the slots
    // keep their starting values.
    EXPECT_EQ(source.Reads, 0);
    EXPECT_EQ(usage.PrevSystemTimes().Busy, 0u);
    EXPECT_EQ(usage.Usage_List().Produce_Index, 0);
    EXPECT_EQ(usage.Thread().Interval(), 500u);
    EXPECT_FALSE(usage.Thread().Enabled());
}

TEST(TCPUUsage, SystemTimesFromProcStat)
{
    const QByteArray fixture = "intr 1 2 3\n"
                               "cpu  4705 150 1120 16250 520 30 45 7 100 0\n"
                               "cpu0 2000 70 500 8000 260 15 20 3 50 0\n"
                               "ctxt 123\n";
    TSystemTimes t;
    ASSERT_TRUE(tarnSistem::Parse_Proc_Stat(fixture, t));
    EXPECT_EQ(t.Idle, 16250u + 520u);
    EXPECT_EQ(t.Busy, 4705u + 150u + 1120u + 30u + 45u + 7u) << "guest time is inside user time";
    EXPECT_FALSE(tarnSistem::Parse_Proc_Stat("cpu0 1 2 3 4\n", t));
    EXPECT_FALSE(tarnSistem::Parse_Proc_Stat("cpu  1 x 3 4\n", t));

    // counters read from the real system, and a source that gives nothing
    TSystemTimes prev;
    const int load = tarnSistem::GetCPUUsage(prev);
    EXPECT_GE(load, 0);
    EXPECT_LE(load, 100);
    EXPECT_GT(prev.Busy + prev.Idle, 0u);
    // Installed only here, because the reading above must come from the real source. An empty text
    // gives load 0 and leaves the previous counters alone, so the next difference still has its
    // base.
    TStatSource none({});
    TSystemTimes kept = prev;
    EXPECT_EQ(tarnSistem::GetCPUUsage(kept), 0);
    EXPECT_EQ(kept.Busy, prev.Busy);
}

TEST(TCPUUsage, ProcessTableFromAProcFolder)
{
    QTemporaryDir proc;
    auto write = [&](const QString& Path, const QByteArray& Text) {
        QDir(proc.path()).mkpath(QFileInfo(proc.path() + "/" + Path).path());
        QFile f(proc.path() + "/" + Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
    };
    write("stat", "cpu  300 100 200 1000 0 0 0 0\n");
    // fields after the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
    write("12/stat", "12 (a (odd) name) S 1 12 12 0 -1 0 0 0 0 0 60 30 0 0\n");
    write("34/stat", "34 (short) S\n");
    // Process 56 has no stat file; "self" is no number and must get no entry.
    QDir(proc.path()).mkpath("56");
    QDir(proc.path()).mkpath("self");
    TCPUUsage::TProcessTable table;
    table[99] = std::make_unique<TCPUUsage::TProcessCpuUsage>();
    const double sum = TCPUUsage::Measure_Processes(table, proc.path());
    // Asserted before the lookups: operator[] would add a null entry for a missing process.
    ASSERT_EQ(table.size(), 3u) << "ended processes go, unreadable ones count 0";
    // 60 + 30 process ticks over 300 + 100 + 200 system ticks, idle left out, make 15.
    EXPECT_DOUBLE_EQ(table[12]->ProcessCPUusagePercentage, 90.0 / 600.0 * 100.0);
    EXPECT_EQ(table[12]->LastProcessTimes.UserTime, 60u);
    EXPECT_EQ(table[12]->LastProcessTimes.KernelTime, 30u);
    EXPECT_EQ(table[12]->LastSystemTimes.UserTime, 400u);
    EXPECT_EQ(table[34]->ProcessCPUusagePercentage, 0);
    EXPECT_EQ(table[56]->ProcessCPUusagePercentage, 0);
    EXPECT_DOUBLE_EQ(sum, 15.0);
    EXPECT_FALSE(TCPUUsage::Process_Table().empty()) << "the running system, measured once";
}
