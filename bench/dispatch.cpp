// pollingRun/<panels>/<workers>: a continuous synchronisation run polling that many
// stand-in panels (each on its own loopback port, a passage a second injected into each
// while it runs) with at most that many workers and the database monitor running, on
// SQLite and (when the test server variables are set) PostgreSQL. Runs: 64 and 256
// panels with a worker each, and 256 panels on the station's own worker limit. Command 1
// is the station's own cycle: panel facts, sensors, zone counts, then the logs into
// table Logs; every panel has a door in one region.
//
// Warm-up, until every panel has been polled once (the workers have connected; on
// PostgreSQL each opens its own connection): warmup_s and warmup_main_busy_share.
// Then, after a settling second, the measured run: main_busy_share, the main thread's
// time in the workers' and the monitor's calls to it over wall time (aim: below 0.03);
// main_us_per_poll, the main thread's time per poll (aim: at most 30); main_cpu_share
// and main_cpu_us_per_poll, the same in the main thread's CPU time (on a loaded machine
// the wall clock also counts the time the main thread waited for a core). Of the wall
// share, main_slept_share is in the calls during which the main thread slept (it waited for
// a lock) and main_preempted_share in those during which it lost its core. The timing's own
// clock reads are taken off: clock_reads_ns and clock_reads_cpu_ns a timed call
// (main_calls_per_poll: the workers' and the monitor's calls a poll). The
// bench's handlers only note what they see; it is counted after the run;
// polls_per_panel_s (the run's default poll period paces it: about 4) and
// failed_per_panel_s, the cycles that ended otherwise (a failed one waits longer);
// delay_mean_periods and delay_worst_periods, from the commit of a Logs row written
// while measuring to its delivery by OnNewLogs, in monitor periods (aim: worst at most
// 1.5); lost and doubled rows (both must be 0). A run in which a panel was never polled
// within the warm-up fails, its figures in the message. PostgreSQL_500us: the same with
// each of the server's answers held 0.5 ms by a relay (a server farther away).
//
// idlePanel: one idle panel (the stand-in program in a process of its own) monitored with
// the database monitor running; station_cpu_share is this process's CPU time over wall
// time (aim: below 0.02), polls_per_s the panel's cycles a second.
//
// writeDuringPolling: a continuous run polling 64 stand-in panels at the station's default
// poll period gets a write ("Üzerine Yaz") added for 8 of them, its end handled as the
// synchronisation panel handles it. polls_per_panel_s_before and _after, each panel's
// polls a second over the two seconds before the write was added and the two seconds after
// the last write ended (written_polls_per_panel_s_after: the 8 written panels alone);
// worst_gap_periods, the longest time between two poll ends of one panel from two seconds
// before the write to the end, in poll periods (aim: at most 3; a panel whose write is on
// it waits that long too, worst_gap_written_periods); write_s, from adding the write to
// its last end; stalled, panels not polled after the write (must be 0).
//
// refusingPanel/<refusing>: one panel (the stand-in program in a process of its own,
// refusing every user write when refusing is 1) monitored with the database monitor running
// gets a write ("Üzerine Yaz"), its end handled as the synchronisation panel handles it (a
// refused write is pushed again). Measured once the write has ended twice: requests_per_s
// to the panel (counted from the stand-in's request lines), tries_per_s of the write (a
// refused one waits the panel's poll pace, backing off up to Max_Poll_Backoff: at most one
// each 4 s in the end), polls_per_s, station_cpu_share (this process's CPU over wall time)
// and main_busy_share (the main thread's time in the workers' and the monitor's calls).
// refusing 0 is the same panel after it took the write.
//
// backlog: one panel holding 20 000 logs, collected by one continuous run from its start
// to the last row: logs_per_s, read back to back in full batches; SQLite_lazy the same
// without the sync of each batch's roll-back count (aim: durable within 1.5x of it).

#include "bench/BenchDatabase.h"
#include "core/TDefaultDateTime.h"
#include "core/tarnZaman.h"
#include "model/TAccessGroups.h"
#include "model/TDevicesMan.h"
#include "model/TDoors.h"
#include "model/TPersoneller.h"
#include "sync/TDBMonitoring.h"
#include "sync/TDeviceCommandProccess.h"
#include "sync/TDeviceProcessThread.h"
#include "sync/TDeviceWait.h"
#include "sync/TFormDeviceSendProcess.h"
#include "sync/TSynchronizeCommand.h"
#include "sync/TSynchronizeCycle.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimStores.h"
#include "tests/support/PgProxy.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kPanels = 64; // workers of the single-panel runs
constexpr int64_t kPeriod = 100;
constexpr int64_t kConnectWait = 60000;
constexpr int64_t kWarmUp = 1000;
constexpr int64_t kMeasure = 5000;
// Every 100 ms a tenth of the panels gets a passage: one a second on each panel.
constexpr int64_t kInjectEvery = 100;

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t nowUs() { return nowNs() / 1000; }

// CPU time of the calling thread.
int64_t threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t threadCpuUs() { return threadCpuNs() / 1000; }

// The application object: times the calls workers and the monitor make to the main
// thread (they arrive as meta-call events on it), on the wall clock (time the thread
// waited for a core included) and in the thread's own CPU time; the thread's context
// switches, read outside the timed span, tell the calls in which it slept or lost its core.
class TTimedApplication : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;
    std::atomic<int64_t> BusyUs{0};
    std::atomic<int64_t> CpuUs{0};
    std::atomic<int64_t> Calls{0}; // timed calls, for the clock reads' own cost
    std::atomic<int64_t> SleptUs{0};
    std::atomic<int64_t> PreemptedUs{0};

    bool notify(QObject* Receiver, QEvent* Event) override
    {
        if (Receiver != this || Event->type() != QEvent::MetaCall)
            return QCoreApplication::notify(Receiver, Event);
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        const int64_t start = nowUs(), cpu = threadCpuUs();
        const bool r = QCoreApplication::notify(Receiver, Event);
        const int64_t took = nowUs() - start;
        BusyUs += took;
        CpuUs += threadCpuUs() - cpu;
        ++Calls;
        getrusage(RUSAGE_THREAD, &after);
        if (after.ru_nvcsw > before.ru_nvcsw)
            SleptUs += took;
        else if (after.ru_nivcsw > before.ru_nivcsw)
            PreemptedUs += took;
        return r;
    }
};

TTimedApplication* timedApp() { return static_cast<TTimedApplication*>(QCoreApplication::instance()); }

// What notify's own clock reads add to one timed call (the thread's CPU clock is a system
// call), taken off the measured run once per timed call. The median of many empty timings,
// taken before the station runs: a mean taken on a busy thread counts the times it lost its
// core, and one preemption in the calibration would move the main thread's share by points.
struct TClockCost
{
    int64_t BusyNs = 0;
    int64_t CpuNs = 0;
};

TClockCost clockCost()
{
    static const TClockCost cost = [] {
        constexpr int kRounds = 2001;
        std::vector<int64_t> busy, cpu;
        busy.reserve(kRounds);
        cpu.reserve(kRounds);
        for (int i = 0; i < kRounds; ++i) {
            const int64_t start = nowNs(), cpu0 = threadCpuNs();
            busy.push_back(nowNs() - start);
            cpu.push_back(threadCpuNs() - cpu0);
        }
        const auto median = [](std::vector<int64_t>& v) {
            std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        return TClockCost{median(busy), median(cpu)};
    }();
    return cost;
}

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

// The station's managers over the bench database, the cycle registered on them.
struct TModel
{
    explicit TModel(TVeritabani& Db)
        : Devices(&Db), Doors(&Db), Groups(&Db), Persons(&Db)
    {
        TSynchronizeCycle::Register({&Db, &Devices, &Doors, &Groups, &Persons});
    }
    ~TModel() { TDeviceCommandProccess::Set_Executor(1, {}); }

    TDevicesMan Devices;
    TDoors Doors;
    TAccessGroups Groups;
    TPersoneller Persons;
};

// A stand-in panel listening on loopback, or null. Its serving thread runs Qt's own event
// loop rather than GLib's, which costs less a request: the panels share the bench's cores
// with the station, and their cost is not the station's. Qt picks a thread's loop when the
// thread starts, so the setting is lifted again once it has.
std::unique_ptr<PanelSim> standInPanel()
{
    const bool had = qEnvironmentVariableIsSet("QT_NO_GLIB");
    if (!had)
        qputenv("QT_NO_GLIB", "1");
    auto sim = std::make_unique<PanelSim>();
    const bool listening = sim->ListenTcp();
    if (!had)
        qunsetenv("QT_NO_GLIB");
    return listening ? std::move(sim) : nullptr;
}

TDoors::TDoor* addDoor(TDoors& Doors, TDoors::TDoor* Parent, uint8_t Type, const QString& Name, int64_t Device = 0)
{
    TDoors::TDoor* n = nullptr;
    Doors.Add_Node(Parent, n, nullptr);
    n->Group_Type = Type;
    n->Display_Name = Name;
    n->Code_Devices = Device;
    n->Reader_Num = 1;
    Doors.Save_Door(n);
    return n;
}

// The engine's database without passages, doors or devices; null when it cannot be used.
TBenchDatabase* emptied(benchmark::State& state, TDBDialect::TEngine engine)
{
    TBenchDatabase& b = database(engine);
    if (!b.Usable(state))
        return nullptr;
    b.Exec("DELETE FROM Logs");
    b.Exec("DELETE FROM Doors");
    b.Exec("DELETE FROM Devices");
    return &b;
}

// The database monitor over today's rows.
void watchToday(TDBMonitoring& Monitor)
{
    const TDateTime today = tarnZaman::DateOf(tarnZaman::Now());
    Monitor.Range.Begin = today - 1;
    Monitor.Range.End = today + 2;
    Monitor.Start(true);
}

void pollingRun(benchmark::State& state, TDBDialect::TEngine engine, int64_t Delay_Us = 0)
{
    const int panels = int(state.range(0));
    const int workers = int(state.range(1));
    clockCost(); // calibrated before anything of the station runs
    TBenchDatabase* emptiedDb = emptied(state, engine);
    if (!emptiedDb)
        return;
    TBenchDatabase& b = *emptiedDb;
    // A server farther away: the station reaches it through a relay holding each answer.
    std::unique_ptr<PgProxy> relay;
    std::unique_ptr<TVeritabani> far;
    if (Delay_Us > 0) {
        relay = std::make_unique<PgProxy>(uint16_t(qEnvironmentVariableIntValue("PORTAVO_TEST_PG_PORT")),
                                          std::chrono::microseconds(Delay_Us));
        TVeritabani::TDBInfo info = b.Test->Info;
        info.Server_Name = QString("127.0.0.1:%1").arg(relay->Port());
        far = std::make_unique<TVeritabani>(info);
        if (relay->Port() == 0 || !far->Connected()) {
            state.SkipWithError("the relay to the server could not be used");
            return;
        }
    }
    TVeritabani& db = far ? *far : *b.Db;
    TModel model(db);
    TDoors::TDoor* region =
        addDoor(model.Doors, addDoor(model.Doors, nullptr, TDoors::gtPlan, "Plan"), TDoors::gtDoorGroup, "Bölge");

    std::vector<std::unique_ptr<PanelSim>> sims;
    TDeviceList devices;
    for (int i = 0; i < panels; ++i) {
        sims.push_back(standInPanel());
        if (!sims.back()) {
            state.SkipWithError("a stand-in panel could not listen");
            return;
        }
        TDevice* d = devices.Add();
        d->Device_Name = QString("Panel %1").arg(i);
        d->IP_Addr = "127.0.0.1";
        d->Port = sims.back()->TcpPort();
        d->Device_Num = 1;
        if (!model.Devices.Save_Device(*d)) {
            state.SkipWithError("a device row could not be stored");
            return;
        }
        addDoor(model.Doors, region, TDoors::gtDoor, d->Device_Name, d->Code);
    }

    // Delivered rows and when; counted and matched with their commits after the run, so
    // that the bench's own bookkeeping is not the main thread's figure.
    // The probe's query is the bench's, not the station's, and runs under the log lock on the
    // committing worker's own connection (another connection a worker would pass the
    // server's limit at 256 workers): with a farther server the figures are pessimistic.
    TCommitProbe probe(db);
    std::vector<std::pair<int64_t, int64_t>> arrivals; // Id, delivery
    arrivals.reserve(size_t(panels) * 64);
    int64_t measureFrom = -1, measureTo = -1; // commits in between count for the delays
    std::set<int64_t> delivered;
    std::vector<int64_t> delaysUs;
    int64_t doubled = 0;
    size_t taken = 0;
    const auto take_arrivals = [&] {
        for (; taken < arrivals.size(); ++taken) {
            const auto [id, at] = arrivals[taken];
            if (!delivered.insert(id).second) {
                ++doubled;
                continue;
            }
            const int64_t committed = probe.Commit_Of(id);
            if (committed >= measureFrom && measureFrom >= 0 && (measureTo < 0 || committed <= measureTo))
                delaysUs.push_back(at - committed);
        }
    };
    TDBMonitoring monitor(db, kPeriod, {}, [&](TDBMonitoring*, TLogs::TLogList* Logs, bool&) {
        const int64_t at = nowUs();
        for (int i = 0; i < Logs->Count(); ++i)
            arrivals.emplace_back(Logs->Get_Item(i)->Id, at);
    }, {});
    TLogs::Add_Pause_Client(&probe); // after the monitor: asked once its pause holds
    watchToday(monitor);

    // Polls done, and the panels polled at least once (the warm-up's end).
    int64_t polls = 0, failedPolls = 0;
    std::unordered_set<int64_t> polled;
    polled.reserve(size_t(panels) * 2);
    bool warming = true;
    TDeviceThreads registry;
    bool finished = false;
    auto* run = new TDeviceProcessThread(
        true, workers, true, devices, {},
        [&](TDeviceThread*, TDevice* Device, int64_t, TDeviceCommandProccess::TDeviceCommandInfo* Command, bool,
            bool&) {
            if (Command->State != TDeviceCommandProccess::csDone) {
                ++failedPolls;
                return;
            }
            ++polls;
            if (warming)
                polled.insert(Device->Code);
        },
        [&](TDeviceProcessThread*, int64_t) { finished = true; }, &registry);
    run->Start();

    uint64_t card = 1;
    int64_t injected = 0;
    int tick = 0;
    auto inject = [&] {
        const uint32_t seconds = uint32_t(TDefaultDateTime::ToIndex(tarnZaman::Now(), false, false, false));
        for (int i = tick % 10; i < panels; i += 10) {
            sims[size_t(i)]->Stores().AddLog({card++, 0, 0, seconds, 0});
            ++injected;
        }
        ++tick;
    };
    // Until the time is up or, with no time given, every panel has been polled.
    auto runFor = [&](int64_t MSec) {
        const int64_t end = nowUs() + (MSec > 0 ? MSec : kConnectWait) * 1000;
        while (nowUs() < end && (MSec > 0 || int(polled.size()) < panels)) {
            inject();
            TDeviceWait::Pause(kInjectEvery);
        }
    };

    double busyShare = 0, pollRate = 0, busyPerPoll = 0, warmUpS = 0, warmUpShare = 0, cpuShare = 0, cpuPerPoll = 0;
    double sleptShare = 0, preemptedShare = 0;
    double clockBusyNs = 0, clockCpuNs = 0, callsPerPoll = 0, failedRate = 0;
    int unpolled = 0;
    for (auto _ : state) {
        const int64_t w0 = nowUs(), warmBusy0 = timedApp()->BusyUs;
        runFor(0);
        warmUpS = double(nowUs() - w0) / 1e6;
        warmUpShare = double(timedApp()->BusyUs - warmBusy0) / double(nowUs() - w0);
        unpolled = panels - int(polled.size());
        warming = false;
        runFor(kWarmUp);
        take_arrivals(); // before the measured commits: matched with theirs at the end
        const TClockCost clock = clockCost();
        const int64_t busy0 = timedApp()->BusyUs, cpu0 = timedApp()->CpuUs, calls0 = timedApp()->Calls;
        const int64_t slept0 = timedApp()->SleptUs, preempted0 = timedApp()->PreemptedUs;
        const int64_t polls0 = polls, failed0 = failedPolls;
        const int64_t t0 = nowUs();
        measureFrom = t0;
        runFor(kMeasure);
        const int64_t wall = nowUs() - t0;
        measureTo = nowUs();
        const int64_t all = polls - polls0;
        const int64_t calls = timedApp()->Calls - calls0;
        const double busy = double(timedApp()->BusyUs - busy0) - double(calls * clock.BusyNs) / 1000.0;
        const double cpu = double(timedApp()->CpuUs - cpu0) - double(calls * clock.CpuNs) / 1000.0;
        busyShare = busy / double(wall);
        pollRate = double(all) / panels / (double(wall) / 1e6);
        busyPerPoll = all > 0 ? busy / double(all) : 0;
        cpuShare = cpu / double(wall);
        sleptShare = double(timedApp()->SleptUs - slept0) / double(wall);
        preemptedShare = double(timedApp()->PreemptedUs - preempted0) / double(wall);
        cpuPerPoll = all > 0 ? cpu / double(all) : 0;
        callsPerPoll = all > 0 ? double(calls) / double(all) : 0;
        failedRate = double(failedPolls - failed0) / panels / (double(wall) / 1e6);
        clockBusyNs = double(clock.BusyNs);
        clockCpuNs = double(clock.CpuNs);
    }
    // Everything injected is collected and delivered before the end.
    TDeviceWait::Until(
        [&] {
            for (auto& sim : sims)
                if (sim->Stores().WaitingLogs() > 0)
                    return false;
            take_arrivals();
            return int64_t(delivered.size()) >= injected;
        },
        30000, 10);
    run->Stop();
    TDeviceWait::Until([&] { return finished; }, 60000, 10);
    TLogs::Remove_Pause_Client(&probe);
    monitor.Stop();
    TDeviceWait::Until([&] { return !monitor.Is_Active(); }, 30000, 10);
    registry.Shutdown(30000);

    take_arrivals();
    std::sort(delaysUs.begin(), delaysUs.end());
    double mean = 0;
    for (int64_t d : delaysUs)
        mean += double(d);
    mean = delaysUs.empty() ? 0 : mean / double(delaysUs.size());
    const double period = kPeriod * 1000.0;
    state.counters["warmup_s"] = warmUpS;
    state.counters["warmup_main_busy_share"] = warmUpShare;
    state.counters["main_busy_share"] = busyShare;
    state.counters["polls_per_panel_s"] = pollRate;
    state.counters["failed_per_panel_s"] = failedRate;
    state.counters["main_us_per_poll"] = busyPerPoll;
    state.counters["main_cpu_share"] = cpuShare;
    state.counters["main_slept_share"] = sleptShare;
    state.counters["main_preempted_share"] = preemptedShare;
    state.counters["main_cpu_us_per_poll"] = cpuPerPoll;
    state.counters["main_calls_per_poll"] = callsPerPoll;
    state.counters["clock_reads_ns"] = clockBusyNs;
    state.counters["clock_reads_cpu_ns"] = clockCpuNs;
    state.counters["delay_mean_periods"] = mean / period;
    state.counters["delay_worst_periods"] = delaysUs.empty() ? 0 : double(delaysUs.back()) / period;
    state.counters["rows"] = double(delivered.size());
    state.counters["lost"] = double(injected - int64_t(delivered.size()));
    state.counters["doubled"] = double(doubled);
    state.counters["unpolled_panels"] = unpolled;
    // A failure that keeps its figures: the table shows the message alone.
    if (unpolled > 0)
        state.SkipWithError(QString("%1 of %2 panels not polled within %3 s; polls_per_panel_s %4, main_busy_share "
                                    "%5, failed_per_panel_s %6, delay_worst_periods %7, lost %8, doubled %9")
                                .arg(unpolled)
                                .arg(panels)
                                .arg(kConnectWait / 1000)
                                .arg(pollRate, 0, 'f', 2)
                                .arg(busyShare, 0, 'f', 4)
                                .arg(failedRate, 0, 'f', 2)
                                .arg(state.counters["delay_worst_periods"].value, 0, 'f', 2)
                                .arg(state.counters["lost"].value)
                                .arg(doubled)
                                .toStdString()
                                .c_str());
}

// User and system time of this process, in microseconds.
int64_t processCpuUs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return int64_t(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000 + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

// One device row for a panel on Port, with a door in a region; the run's copy in Devices.
// The door, null when the row could not be stored.
TDoors::TDoor* addPanel(TModel& Model, TDeviceList& Devices, uint16_t Port)
{
    TDoors::TDoor* region =
        addDoor(Model.Doors, addDoor(Model.Doors, nullptr, TDoors::gtPlan, "Plan"), TDoors::gtDoorGroup, "Bölge");
    TDevice* d = Devices.Add();
    d->Device_Name = "Panel";
    d->IP_Addr = "127.0.0.1";
    d->Port = Port;
    d->Device_Num = 1;
    if (!Model.Devices.Save_Device(*d))
        return nullptr;
    return addDoor(Model.Doors, region, TDoors::gtDoor, d->Device_Name, d->Code);
}

// Count persons in an access group holding Door, so that a write sends them as users. False
// when a row could not be stored.
bool addPersons(TModel& Model, TDoors::TDoor* Door, int Count)
{
    TAccessGroups::TAccessGroup* group = nullptr;
    Model.Groups.Add_Node(nullptr, group, nullptr);
    group->Group_Type = TAccessGroups::gtAccessGroup;
    TAccessGroups::TAccessGroup* entry = nullptr;
    Model.Groups.Add_Node(group, entry, nullptr);
    entry->Assign(*Door);
    entry->Info.Week_Periods.Days[0][0].Begin = 480;
    entry->Info.Week_Periods.Days[0][0].End = 960;
    TPersoneller::TPersonel* org = nullptr;
    Model.Persons.Add_Node(nullptr, org, nullptr);
    org->Display_Name = "Org";
    if (!Model.Groups.Save_Group(group) || !Model.Groups.Save_Group(entry) || !Model.Persons.Save_Person(org, true))
        return false;
    for (int i = 0; i < Count; ++i) {
        TPersoneller::TPersonel* p = nullptr;
        Model.Persons.Add_Node(org, p, nullptr);
        p->Group_Type = TPersoneller::gtPerson;
        p->Ad = QString("Kişi %1").arg(i + 1);
        p->Code_Access_Groups = group->Code;
        p->Kart_No1 = 9001 + i;
        if (!Model.Persons.Save_Person(p, true))
            return false;
    }
    return true;
}

// The stand-in panel program started in a process of its own, so that its work is not the
// station's; the port it listens on, 0 when it did not start.
uint16_t startStandInProgram(QProcess& Sim, const QStringList& Options)
{
    Sim.start(PORTAVO_PANEL_SIM, QStringList{"--tcp", "0"} + Options);
    while (Sim.waitForReadyRead(10000)) {
        const QList<QByteArray> words = Sim.readLine().trimmed().split(' ');
        if (words.size() == 3 && words[0] == "tcp")
            return uint16_t(words[2].toUInt());
    }
    return 0;
}

// A continuous run, made suspended, whose writes end as the synchronisation panel ends them
// (a panel that took one is finished, one that refused it gets it pushed again). Poll and
// Write see each poll's and each write's end first.
QPointer<TDeviceProcessThread> panelRun(const TDeviceList& Devices, int Workers, TDeviceThreads& Registry,
                                        bool& Finished, std::function<void(TDevice*)> Poll,
                                        std::function<void(TDevice*, const TDeviceCommandProccess::TDeviceCommandInfo*)> Write)
{
    auto run = std::make_shared<QPointer<TDeviceProcessThread>>();
    *run = new TDeviceProcessThread(
        true, Workers, true, Devices, {},
        [run, Poll = std::move(Poll), Write = std::move(Write)](
            TDeviceThread*, TDevice* Device, int64_t, TDeviceCommandProccess::TDeviceCommandInfo* Command, bool,
            bool&) {
            if (!Command || Command->Code != 1)
                return;
            TSynchronizeCommand c;
            c.Decode(Command->Data);
            if (c.Read_Logs) {
                Poll(Device);
                return;
            }
            Write(Device, Command);
            if (Command->State == TDeviceCommandProccess::csDone) {
                std::lock_guard lock(Device->Run_State_Lock());
                Device->Done = true;
            } else if (*run) {
                (*run)->Add_Kinds_Device(false, false, {c.Param}, Device->Code);
            }
        },
        [&Finished](TDeviceProcessThread*, int64_t) { Finished = true; }, &Registry);
    return *run;
}

// What one panel's run cost over the measured span.
struct TOnePanel
{
    double CpuShare = 0, BusyShare = 0, PollRate = 0, TryRate = 0, RequestRate = 0;
};

// One panel (the stand-in program with Options) monitored with the database monitor running;
// with Write, it gets "Üzerine Yaz" of 20 persons first, measured once that has ended twice
// (or been taken). False when it could not be set up (the state says why).
bool onePanel(benchmark::State& state, TDBDialect::TEngine engine, const QStringList& Options, bool Write,
              TOnePanel& Figures)
{
    const TClockCost clock = clockCost(); // calibrated before anything of the station runs
    TBenchDatabase* emptiedDb = emptied(state, engine);
    if (!emptiedDb)
        return false;
    TBenchDatabase& b = *emptiedDb;
    // the persons are this row's alone
    const auto no_persons = [&b] {
        b.Exec("DELETE FROM Persons");
        b.Exec("DELETE FROM Access_Groups");
    };
    no_persons();
    const struct TAtEnd
    {
        std::function<void()> Run;
        ~TAtEnd() { Run(); }
    } at_end{no_persons};
    QProcess sim;
    const uint16_t port = startStandInProgram(sim, Options);
    if (port == 0) {
        state.SkipWithError("the stand-in panel program did not start");
        return false;
    }
    // Its request lines, counted as they come.
    int64_t requests = 0;
    QObject::connect(&sim, &QProcess::readyReadStandardOutput, [&] {
        while (sim.canReadLine())
            requests += sim.readLine().startsWith("request ") ? 1 : 0;
    });
    TModel model(*b.Db);
    TDeviceList devices;
    TDoors::TDoor* door = addPanel(model, devices, port);
    if (!door || (Write && !addPersons(model, door, 20))) {
        state.SkipWithError("the device row or the persons could not be stored");
        return false;
    }
    TDBMonitoring monitor(*b.Db, kPeriod, {}, {}, {});
    watchToday(monitor);

    int64_t polls = 0, tries = 0, refused = 0;
    TDeviceThreads registry;
    bool finished = false;
    const QPointer<TDeviceProcessThread> run = panelRun(
        devices, kPanels, registry, finished, [&](TDevice*) { ++polls; },
        [&](TDevice*, const TDeviceCommandProccess::TDeviceCommandInfo* Command) {
            ++tries;
            refused += Command->State != TDeviceCommandProccess::csDone ? 1 : 0;
        });
    run->Start();
    if (Write)
        run->Add_Kinds_All({TDevice::dcSynchronize_Update});

    for (auto _ : state) {
        if (Write)
            TDeviceWait::Until([&] { return refused >= 2 || tries > refused; }, kConnectWait, 10);
        TDeviceWait::Pause(kWarmUp);
        const int64_t cpu0 = processCpuUs(), busy0 = timedApp()->BusyUs, calls0 = timedApp()->Calls;
        const int64_t requests0 = requests, tries0 = tries, polls0 = polls;
        const int64_t t0 = nowUs();
        TDeviceWait::Pause(kMeasure);
        const double wall = double(nowUs() - t0);
        const double calls = double(timedApp()->Calls - calls0);
        Figures.CpuShare = double(processCpuUs() - cpu0) / wall;
        Figures.BusyShare = (double(timedApp()->BusyUs - busy0) - calls * double(clock.BusyNs) / 1000.0) / wall;
        Figures.RequestRate = double(requests - requests0) / (wall / 1e6);
        Figures.TryRate = double(tries - tries0) / (wall / 1e6);
        Figures.PollRate = double(polls - polls0) / (wall / 1e6);
    }
    run->Stop();
    TDeviceWait::Until([&] { return finished; }, 60000, 10);
    monitor.Stop();
    TDeviceWait::Until([&] { return !monitor.Is_Active(); }, 30000, 10);
    registry.Shutdown(30000);
    sim.disconnect();
    sim.terminate();
    sim.waitForFinished(10000);
    return true;
}

void idlePanel(benchmark::State& state, TDBDialect::TEngine engine)
{
    TOnePanel f;
    if (!onePanel(state, engine, {}, false, f))
        return;
    state.counters["station_cpu_share"] = f.CpuShare;
    state.counters["polls_per_s"] = f.PollRate;
}

void refusingPanel(benchmark::State& state, TDBDialect::TEngine engine)
{
    const bool refusing = state.range(0) != 0;
    TOnePanel f;
    if (!onePanel(state, engine, refusing ? QStringList{"--refuse-user-writes"} : QStringList{}, true, f))
        return;
    state.counters["requests_per_s"] = f.RequestRate;
    state.counters["tries_per_s"] = f.TryRate;
    state.counters["polls_per_s"] = f.PollRate;
    state.counters["station_cpu_share"] = f.CpuShare;
    state.counters["main_busy_share"] = f.BusyShare;
}

void backlog(benchmark::State& state, TDBDialect::TEngine engine, bool durable = true)
{
    // lazy: each roll-back count committed as before, not synced before its read
    TVeritabani::Set_Durable_Commits(durable);
    const struct TRestore
    {
        ~TRestore() { TVeritabani::Set_Durable_Commits(true); }
    } restore;
    TBenchDatabase& b = database(engine);
    if (!b.Usable(state))
        return;
    constexpr int kLogs = 20000;
    double rate = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.Exec("DELETE FROM Logs");
        b.Exec("DELETE FROM Doors");
        b.Exec("DELETE FROM Devices");
        PanelSim sim;
        if (!sim.ListenTcp()) {
            state.SkipWithError("a stand-in panel could not listen");
            return;
        }
        sim.Stores().SeedLogs(kLogs);
        TModel model(*b.Db);
        TDeviceList devices;
        if (!addPanel(model, devices, sim.TcpPort())) {
            state.SkipWithError("the device row could not be stored");
            return;
        }
        TDeviceThreads registry;
        bool finished = false;
        state.ResumeTiming();
        const int64_t t0 = nowUs();
        auto* run = new TDeviceProcessThread(false, kPanels, true, devices, {}, {},
                                             [&](TDeviceProcessThread*, int64_t) { finished = true; }, &registry);
        TDeviceWait::Until(
            [&] {
                auto q = b.Db->CreateQuery("SELECT COUNT(*) AS N FROM Logs", true, ctOpenForwardOnly);
                return q->FieldByName("N").AsLargeInt() >= kLogs;
            },
            120000, 5);
        rate = double(kLogs) / (double(nowUs() - t0) / 1e6);
        state.PauseTiming();
        run->Stop();
        TDeviceWait::Until([&] { return finished; }, 60000, 10);
        registry.Shutdown(30000);
        state.ResumeTiming();
    }
    state.counters["logs_per_s"] = rate;
}

void writeDuringPolling(benchmark::State& state, TDBDialect::TEngine engine)
{
    constexpr int kWritePanels = 64, kWritten = 8;
    constexpr int64_t kWindow = 2000;
    TBenchDatabase* emptiedDb = emptied(state, engine);
    if (!emptiedDb)
        return;
    TBenchDatabase& b = *emptiedDb;
    TModel model(*b.Db);
    std::vector<std::unique_ptr<PanelSim>> sims;
    TDeviceList devices;
    for (int i = 0; i < kWritePanels; ++i) {
        sims.push_back(standInPanel());
        if (!sims.back() || !addPanel(model, devices, sims.back()->TcpPort())) {
            state.SkipWithError("a stand-in panel could not be set up");
            return;
        }
    }
    // Poll ends of each panel (the main thread's), and the writes' ends.
    std::map<int64_t, std::vector<int64_t>> pollEnds;
    int writesEnded = 0, writesFailed = 0;
    int64_t lastWriteEnd = 0;
    TDeviceThreads registry;
    bool finished = false;
    const QPointer<TDeviceProcessThread> run = panelRun(
        devices, kWritePanels, registry, finished, [&](TDevice* Device) { pollEnds[Device->Code].push_back(nowUs()); },
        [&](TDevice*, const TDeviceCommandProccess::TDeviceCommandInfo* Command) {
            ++writesEnded;
            lastWriteEnd = nowUs();
            writesFailed += Command->State != TDeviceCommandProccess::csDone ? 1 : 0;
        });
    const double period = double(run->Poll_Period()) * 1000.0;
    run->Start();

    double before = 0, after = 0, writtenAfter = 0, worstGap = 0, worstWrittenGap = 0, writeS = 0, stalled = 0;
    for (auto _ : state) {
        TDeviceWait::Until([&] { return int(pollEnds.size()) == kWritePanels; }, kConnectWait, 10);
        TDeviceWait::Pause(kWarmUp);
        const int64_t from = nowUs();
        TDeviceWait::Pause(kWindow);
        const int64_t added = nowUs();
        std::set<int64_t> written;
        for (int i = 0; i < kWritePanels; i += kWritePanels / kWritten) {
            written.insert(devices[i]->Code);
            run->Add_Kinds_Device(false, false, {TDevice::dcSynchronize_Update}, devices[i]->Code);
        }
        TDeviceWait::Until([&] { return writesEnded - writesFailed >= kWritten; }, kConnectWait, 10);
        writeS = double(lastWriteEnd - added) / 1e6;
        const int64_t ended = nowUs();
        TDeviceWait::Pause(kWindow);
        const int64_t to = nowUs();
        const auto count = [&](const std::vector<int64_t>& Ends, int64_t From, int64_t To) {
            return double(std::count_if(Ends.begin(), Ends.end(), [&](int64_t t) { return t >= From && t < To; }));
        };
        before = after = writtenAfter = worstGap = worstWrittenGap = stalled = 0;
        for (const auto& [code, ends] : pollEnds) {
            before += count(ends, from, added);
            const double a = count(ends, ended, to);
            after += a;
            if (written.count(code))
                writtenAfter += a;
            if (count(ends, ended, nowUs() + 1) == 0)
                ++stalled;
            // the gaps from the window before the write to now
            double gap = 0;
            int64_t last = from;
            for (int64_t t : ends)
                if (t >= from) {
                    gap = std::max(gap, double(t - last));
                    last = t;
                }
            gap = std::max(gap, double(to - last)) / period;
            worstGap = std::max(worstGap, gap);
            if (written.count(code))
                worstWrittenGap = std::max(worstWrittenGap, gap);
        }
        const double seconds = kWindow / 1000.0;
        before /= kWritePanels * seconds;
        after /= kWritePanels * seconds;
        writtenAfter /= kWritten * seconds;
    }
    run->Stop();
    TDeviceWait::Until([&] { return finished; }, 60000, 10);
    registry.Shutdown(30000);
    state.counters["polls_per_panel_s_before"] = before;
    state.counters["polls_per_panel_s_after"] = after;
    state.counters["written_polls_per_panel_s_after"] = writtenAfter;
    state.counters["worst_gap_periods"] = worstGap;
    state.counters["worst_gap_written_periods"] = worstWrittenGap;
    state.counters["write_s"] = writeS;
    state.counters["writes_refused"] = double(writesFailed);
    state.counters["stalled"] = stalled;
}

} // namespace

// Panels and workers: a worker each, and the station's own limit.
void pollingRuns(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"panels", "workers"});
    b->Args({64, 64})->Args({256, 256})->Args({256, TFormDeviceSendProcess::Run_Workers});
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}

// A panel refusing every user write, and the same panel once it took one.
void refusingRuns(benchmark::internal::Benchmark* b)
{
    b->ArgName("refusing")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(pollingRun, SQLite, TDBDialect::deSQLite)->Apply(pollingRuns);
BENCHMARK_CAPTURE(pollingRun, PostgreSQL, TDBDialect::dePostgreSQL)->Apply(pollingRuns);
// The server 0.5 ms away: each of its answers held that long.
BENCHMARK_CAPTURE(pollingRun, PostgreSQL_500us, TDBDialect::dePostgreSQL, 500)
    ->ArgNames({"panels", "workers"})
    ->Args({256, TFormDeviceSendProcess::Run_Workers})
    ->Args({256, 256})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(idlePanel, SQLite, TDBDialect::deSQLite)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(idlePanel, PostgreSQL, TDBDialect::dePostgreSQL)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeDuringPolling, SQLite, TDBDialect::deSQLite)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeDuringPolling, PostgreSQL, TDBDialect::dePostgreSQL)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(refusingPanel, SQLite, TDBDialect::deSQLite)->Apply(refusingRuns);
BENCHMARK_CAPTURE(refusingPanel, PostgreSQL, TDBDialect::dePostgreSQL)->Apply(refusingRuns);
BENCHMARK_CAPTURE(backlog, SQLite, TDBDialect::deSQLite)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(backlog, SQLite_lazy, TDBDialect::deSQLite, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(backlog, PostgreSQL, TDBDialect::dePostgreSQL)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    TTimedApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
