// A continuous synchronisation run of 64 workers polling 64 stand-in panels (each on
// its own loopback port, a passage a second injected into each while it runs) with the
// database monitor running, on SQLite and (when the test server variables are set)
// PostgreSQL. Command 1 is a poll of its own here: read the logs, store them with the
// log writer, roll the panel back by what was not stored.
//
// Counters: main_busy_share, the main thread's time in the workers' and the monitor's
// calls to it over wall time (aim: below 0.10); polls_per_panel_s; delay_mean_periods and
// delay_worst_periods, from a Logs row's commit to its delivery by OnNewLogs in monitor
// periods (aim: mean within one period); lost and doubled rows (both must be 0).

#include "bench/BenchDatabase.h"
#include "core/TDefaultDateTime.h"
#include "core/tarnZaman.h"
#include "sync/TDBMonitoring.h"
#include "sync/TDeviceCommandProccess.h"
#include "sync/TDeviceProcessThread.h"
#include "sync/TDeviceWait.h"
#include "sync/TSynchronizeCommand.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimStores.h"

#include <QCoreApplication>
#include <QEvent>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

constexpr int kPanels = 64;
constexpr int64_t kPeriod = 100;
constexpr int64_t kWarmUp = 1000;
constexpr int64_t kMeasure = 5000;
// Every 100 ms a tenth of the panels gets a passage: one a second on each panel.
constexpr int64_t kInjectEvery = 100;

int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The application object: times the calls workers and the monitor make to the main
// thread (they arrive as meta-call events on it).
class TTimedApplication : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;
    std::atomic<int64_t> BusyUs{0};

    bool notify(QObject* Receiver, QEvent* Event) override
    {
        if (Receiver != this || Event->type() != QEvent::MetaCall)
            return QCoreApplication::notify(Receiver, Event);
        const int64_t start = nowUs();
        const bool r = QCoreApplication::notify(Receiver, Event);
        BusyUs += nowUs() - start;
        return r;
    }
};

TTimedApplication* timedApp() { return static_cast<TTimedApplication*>(QCoreApplication::instance()); }

TBenchDatabase& database(TDBDialect::TEngine engine)
{
    return BenchDatabase<>(engine, [](TBenchDatabase&, TDBDialect::TEngine) {});
}

// Notes when each batch was committed: the writer lifts its pause right after the commit.
class TCommitProbe : public TLogs::TPauseClient
{
public:
    explicit TCommitProbe(TVeritabani& Db) : FDb(Db) {}

    void Pause(bool Value) override
    {
        if (Value)
            return;
        auto q = FDb.CreateQuery("SELECT MAX(Id) AS Last_Id FROM Logs", true, ctOpenForwardOnly);
        const int64_t id = q->FieldByName("Last_Id").AsLargeInt();
        const int64_t at = nowUs();
        std::lock_guard lock(FMutex);
        if (FCommits.empty() || FCommits.back().first < id)
            FCommits.emplace_back(id, at);
    }
    bool Wait_Pause_Acknowledged(int64_t) override { return true; }

    // When the batch holding row Id was committed; -1 when unknown.
    int64_t Commit_Of(int64_t Id)
    {
        std::lock_guard lock(FMutex);
        auto it = std::lower_bound(FCommits.begin(), FCommits.end(), std::make_pair(Id, int64_t(-1)));
        return it == FCommits.end() ? -1 : it->second;
    }

private:
    TVeritabani& FDb;
    std::mutex FMutex;
    std::vector<std::pair<int64_t, int64_t>> FCommits; // last Id of a batch, commit time
};

// Command 1 as a poll: read the panel's logs, store them, roll the panel back by what
// was not stored.
void installPoll(TVeritabani& Db)
{
    TDeviceCommandProccess::Set_Executor(1, [&Db](TDeviceCommandProccess& Queue,
                                                  TDeviceCommandProccess::TDeviceCommandInfo& Command,
                                                  TDevice* Device) -> uint8_t {
        TSynchronizeCommand c;
        c.Decode(Command.Data);
        if (!c.Read_Logs)
            return TDeviceCommandProccess::csDone;
        TPDeviceLib& lib = *Queue.Drivers().DeviceLib;
        TPDeviceLib::TLogLib::TLogs logs;
        if (!lib.Read_Logs(Device->IP_Addr, uint32_t(Device->Port), uint32_t(Device->Device_Num),
                           c.Delete_After_Reading, &logs, true, -1))
            return TDeviceCommandProccess::csLogs_Not_Read;
        if (logs.Count() == 0)
            return TDeviceCommandProccess::csDone;
        const int64_t saved = TLogs::Save(Db, logs, *Device, nullptr);
        if (saved < logs.Count() &&
            !lib.Log_Rollback(Device->IP_Addr, uint64_t(Device->Port), uint64_t(Device->Device_Num),
                              uint64_t(logs.Count() - saved)))
            return TDeviceCommandProccess::csRollback_Failed;
        return TDeviceCommandProccess::csDone;
    });
}

void pollingRun(benchmark::State& state, TDBDialect::TEngine engine)
{
    TBenchDatabase& b = database(engine);
    if (!b.Usable(state))
        return;
    b.Exec("DELETE FROM Logs");
    installPoll(*b.Db);

    std::vector<std::unique_ptr<PanelSim>> sims;
    TDeviceList devices;
    for (int i = 0; i < kPanels; ++i) {
        sims.push_back(std::make_unique<PanelSim>());
        if (!sims.back()->ListenTcp()) {
            state.SkipWithError("a stand-in panel could not listen");
            return;
        }
        TDevice* d = devices.Add();
        d->Code = 1000 + i;
        d->Device_Name = QString("Panel %1").arg(i);
        d->IP_Addr = "127.0.0.1";
        d->Port = sims.back()->TcpPort();
        d->Device_Num = 1;
    }

    // Delivered rows and their delays.
    TCommitProbe probe(*b.Db);
    std::map<int64_t, int> delivered;
    std::vector<int64_t> delaysUs;
    TDBMonitoring monitor(*b.Db, kPeriod, {}, [&](TDBMonitoring*, TLogs::TLogList* Logs, bool&) {
        const int64_t at = nowUs();
        for (int i = 0; i < Logs->Count(); ++i) {
            const int64_t id = Logs->Get_Item(i)->Id;
            if (++delivered[id] == 1) {
                const int64_t committed = probe.Commit_Of(id);
                if (committed >= 0)
                    delaysUs.push_back(at - committed);
            }
        }
    }, {});
    TLogs::Add_Pause_Client(&probe); // after the monitor: asked once its pause holds
    const TDateTime today = tarnZaman::DateOf(tarnZaman::Now());
    monitor.Range.Begin = today - 1;
    monitor.Range.End = today + 2;
    monitor.Start(true);

    std::map<int64_t, int64_t> polls;
    TDeviceThreads registry;
    bool finished = false;
    auto* run = new TDeviceProcessThread(
        true, kPanels, true, devices, {},
        [&](TDeviceThread*, TDevice* Device, int64_t, TDeviceCommandProccess::TDeviceCommandInfo* Command, bool,
            bool&) {
            if (Command->State == TDeviceCommandProccess::csDone)
                ++polls[Device->Code];
        },
        [&](TDeviceProcessThread*, int64_t) { finished = true; }, &registry);
    run->Start();

    uint64_t card = 1;
    int64_t injected = 0;
    int tick = 0;
    auto inject = [&] {
        const uint32_t seconds = uint32_t(TDefaultDateTime::ToIndex(tarnZaman::Now(), false, false, false));
        for (int i = tick % 10; i < kPanels; i += 10) {
            sims[size_t(i)]->Stores().AddLog({card++, 0, 0, seconds, 0});
            ++injected;
        }
        ++tick;
    };
    auto runFor = [&](int64_t MSec) {
        const int64_t end = nowUs() + MSec * 1000;
        while (nowUs() < end) {
            inject();
            TDeviceWait::Pause(kInjectEvery);
        }
    };

    double busyShare = 0, pollRate = 0;
    for (auto _ : state) {
        runFor(kWarmUp);
        polls.clear();
        const int64_t busy0 = timedApp()->BusyUs;
        const int64_t t0 = nowUs();
        runFor(kMeasure);
        const int64_t wall = nowUs() - t0;
        busyShare = double(timedApp()->BusyUs - busy0) / double(wall);
        int64_t all = 0;
        for (const auto& [code, n] : polls)
            all += n;
        pollRate = double(all) / kPanels / (double(wall) / 1e6);
    }
    // Everything injected is collected and delivered before the end.
    TDeviceWait::Until(
        [&] {
            for (auto& sim : sims)
                if (sim->Stores().WaitingLogs() > 0)
                    return false;
            return int64_t(delivered.size()) >= injected;
        },
        30000, 10);
    run->Stop();
    TDeviceWait::Until([&] { return finished; }, 60000, 10);
    TLogs::Remove_Pause_Client(&probe);
    monitor.Stop();
    TDeviceWait::Until([&] { return !monitor.Is_Active(); }, 30000, 10);
    registry.Shutdown(30000);
    TDeviceCommandProccess::Set_Executor(1, {});

    int64_t doubled = 0;
    for (const auto& [id, n] : delivered)
        doubled += n > 1 ? 1 : 0;
    std::sort(delaysUs.begin(), delaysUs.end());
    double mean = 0;
    for (int64_t d : delaysUs)
        mean += double(d);
    mean = delaysUs.empty() ? 0 : mean / double(delaysUs.size());
    const double period = kPeriod * 1000.0;
    state.counters["main_busy_share"] = busyShare;
    state.counters["polls_per_panel_s"] = pollRate;
    state.counters["delay_mean_periods"] = mean / period;
    state.counters["delay_worst_periods"] = delaysUs.empty() ? 0 : double(delaysUs.back()) / period;
    state.counters["rows"] = double(delivered.size());
    state.counters["lost"] = double(injected - int64_t(delivered.size()));
    state.counters["doubled"] = double(doubled);
}

} // namespace

BENCHMARK_CAPTURE(pollingRun, SQLite, TDBDialect::deSQLite)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pollingRun, PostgreSQL, TDBDialect::dePostgreSQL)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    TTimedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& release : BenchDatabasesRelease())
        release();
    return 0;
}
