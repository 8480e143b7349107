// Uploading users, reading them back and reading logs from the stand-in panel over
// loopback, on a worker thread as the station does, against a raw baseline: the same
// request frames sent through a plain socket to the same stand-in, each reply read whole
// without decoding.
// Each iteration runs the station and then the baseline, so `vs_raw` is a ratio taken
// under the same machine load (aim for the upload: 1.5). The station's own CPU time is
// its calling thread's.
#include "bench/BenchMain.h"
#include "panel/TPDeviceLib.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimStores.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ctime>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
const QString Local = QStringLiteral("127.0.0.1");

bool writeAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool readExactly(int fd, char* p, size_t n)
{
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

int connectTo(uint16_t port)
{
    const int c = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return c;
}

// The frames the station sent during Call, captured by the stand-in.
std::vector<QByteArray> Capture(PanelSim& sim, const std::function<void()>& Call)
{
    sim.ClearRequests();
    Call();
    std::vector<QByteArray> out;
    for (const PanelSimRequest& r : sim.Requests())
        out.push_back(r.Raw);
    sim.ClearRequests();
    return out;
}

// The baseline: the captured frames sent through a plain socket to the same stand-in,
// each reply read whole by the length in its header, nothing decoded.
class RawReplay
{
public:
    RawReplay(uint16_t Port, std::vector<QByteArray> Frames) : FFrames(std::move(Frames)), FClient(connectTo(Port))
    {
    }
    ~RawReplay() { ::close(FClient); }

    // Seconds of one pass over every frame.
    double Run()
    {
        const auto t0 = std::chrono::steady_clock::now();
        for (const QByteArray& f : FFrames) {
            FBuffer.resize(6);
            writeAll(FClient, f.constData(), size_t(f.size()));
            readExactly(FClient, FBuffer.data(), 6);
            const uint32_t len = uint32_t(uint8_t(FBuffer[2])) << 24 | uint32_t(uint8_t(FBuffer[3])) << 16 |
                                 uint32_t(uint8_t(FBuffer[4])) << 8 | uint8_t(FBuffer[5]);
            FBuffer.resize(std::max<size_t>(len, 6));
            readExactly(FClient, FBuffer.data() + 6, FBuffer.size() - 6);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    size_t Trips() const { return FFrames.size(); }

private:
    std::vector<QByteArray> FFrames;
    std::vector<char> FBuffer;
    int FClient = -1;
};

// A device worker's stand-in: the station's calls run on a thread of their own, as the
// station's panel exchanges do, never on the thread with the event loop.
class Worker
{
public:
    Worker()
    {
        FThread = std::thread([this] {
            std::unique_lock lock(FMutex);
            for (;;) {
                FChanged.wait(lock, [this] { return FJob || FQuit; });
                if (FQuit)
                    return;
                lock.unlock();
                FJob();
                lock.lock();
                FJob = nullptr;
                FChanged.notify_all();
            }
        });
    }
    ~Worker()
    {
        {
            std::lock_guard lock(FMutex);
            FQuit = true;
        }
        FChanged.notify_all();
        FThread.join();
    }
    void Run(std::function<void()> Job)
    {
        std::unique_lock lock(FMutex);
        FJob = std::move(Job);
        FChanged.notify_all();
        FChanged.wait(lock, [this] { return !FJob; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::function<void()> FJob;
    bool FQuit = false;
    std::thread FThread;
};

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Times Call (wall and the calling thread's CPU) and the raw pass, one after the other.
void Compare(benchmark::State& state, Worker& worker, RawReplay& raw, int items, const char* perItem,
             const std::function<bool()>& Call, const std::function<void()>& Before)
{
    ResetPeakMemory();
    double station = 0, cpu = 0, baseline = 0;
    for (auto _ : state) {
        Before();
        double wall = 0;
        bool ok = false;
        worker.Run([&] {
            const double c0 = threadCpuSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            ok = Call();
            wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            cpu += threadCpuSeconds() - c0;
        });
        if (!ok)
            state.SkipWithError("the exchange failed");
        station += wall;
        Before();
        baseline += raw.Run();
        state.SetIterationTime(wall);
    }
    const double n = double(state.iterations());
    state.counters["round_trips"] = double(raw.Trips());
    state.counters["raw_ms"] = baseline / n * 1e3;
    state.counters["vs_raw"] = station / baseline;
    state.counters[perItem] = cpu / n / items * 1e9;
    state.counters["station_cpu_items_per_s"] = items * n / cpu;
    ReportPeakMemory(state);
}

void Upload10kUsers(benchmark::State& state)
{
    PanelSim sim(1002);
    sim.ListenTcp();
    TPDeviceLib lib;
    TPDeviceLib::TUserLib::TUsers users;
    for (int i = 0; i < 10000; ++i) {
        auto* u = users.Add(uint64_t(1000 + i));
        u->User_Name = QStringLiteral("Kişi %1").arg(i);
        u->Credit = i % 50;
    }
    auto call = [&] { return lib.Write_Users(Local, sim.TcpPort(), 1, &users, false); };
    auto reset = [&] {
        sim.Stores().ClearUsers();
        sim.ClearRequests();
    };
    Worker worker;
    reset();
    std::vector<QByteArray> frames;
    worker.Run([&] { frames = Capture(sim, call); });
    RawReplay raw(sim.TcpPort(), std::move(frames));
    Compare(state, worker, raw, 10000, "station_cpu_ns_per_user", call, reset);
    sim.ClearRequests();
}

void Read100kLogs(benchmark::State& state)
{
    PanelSim sim(1002);
    sim.ListenTcp();
    sim.Stores().SeedLogs(100000);
    TPDeviceLib lib;
    TPDeviceLib::TLogLib::TLogs logs;
    auto call = [&] { return lib.Read_Logs(Local, sim.TcpPort(), 1, false, &logs, true, -1) && logs.Count() == 100000; };
    Worker worker;
    std::vector<QByteArray> frames;
    worker.Run([&] { frames = Capture(sim, call); });
    RawReplay raw(sim.TcpPort(), std::move(frames));
    Compare(state, worker, raw, 100000, "station_cpu_ns_per_log", call, [&] { sim.ClearRequests(); });
    sim.ClearRequests();
}

// About 1 MiB of users (60 000 records of 17 bytes) read back, sent by the panel in
// ascending or in descending card order (aim: descending within 2x of ascending); and the
// same count off a panel of four readers (records of 145 bytes), whose users hold them.
// Every panel is given the memory for them: the station refuses a count above what the
// panel's facts say it can hold (8 MiB holds 57 852 such records).
void Read60kUsers(benchmark::State& state, bool Descending, uint32_t Version)
{
    constexpr int n = 60000;
    PanelSim sim(Version);
    PanelSimFacts facts = sim.Facts();
    facts.Memory_Size = std::max<uint64_t>(facts.Memory_Size, 16ull << 20);
    sim.SetFacts(facts);
    sim.ListenTcp();
    sim.Stores().SeedUsers(n, sim.Facts());
    PanelSimFaults f;
    f.Descending_Users = Descending;
    sim.SetFaults(f);
    TPDeviceLib lib;
    TPDeviceLib::TUserLib::TUsers users;
    auto call = [&] { return lib.Read_Users(Local, sim.TcpPort(), 1, &users) && users.Count() == n; };
    Worker worker;
    std::vector<QByteArray> frames;
    worker.Run([&] { frames = Capture(sim, call); });
    RawReplay raw(sim.TcpPort(), std::move(frames));
    Compare(state, worker, raw, n, "station_cpu_ns_per_user", call, [&] { sim.ClearRequests(); });
    sim.ClearRequests();
}
} // namespace

BENCHMARK_CAPTURE(Read60kUsers, ascending, false, 790)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(Read60kUsers, descending, true, 790)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(Read60kUsers, fourReaders, false, 900)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Upload10kUsers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Read100kLogs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, TBenchApp::Core); }
