// Uploading users and reading logs from the stand-in panel over loopback, against a raw
// baseline: the same request bytes sent through a plain socket to a peer that answers
// each with the stand-in's reply bytes, prepared beforehand, without decoding anything.
// Each iteration runs the station and then the baseline, so `vs_raw` is a ratio taken
// under the same machine load. The station's own CPU time is its calling thread's.
#include "bench/BenchMain.h"
#include "panel/TPDeviceLib.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimStores.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <ctime>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
const QString Local = QStringLiteral("127.0.0.1");

struct Exchange
{
    QByteArray Request, Reply;
};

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

// The frames the station sent during Call, each with the stand-in's reply to it, replayed
// on a raw connection after Reset has put the stand-in back where Call found it.
std::vector<Exchange> Capture(PanelSim& sim, const std::function<void()>& Call, const std::function<void()>& Reset)
{
    sim.ClearRequests();
    Call();
    const QList<PanelSimRequest> requests = sim.Requests();
    Reset();
    std::vector<Exchange> out;
    const int c = connectTo(sim.TcpPort());
    for (const PanelSimRequest& r : requests) {
        Exchange e{r.Raw, QByteArray(6, 0)};
        writeAll(c, e.Request.constData(), size_t(e.Request.size()));
        readExactly(c, e.Reply.data(), 6);
        const uint32_t len = uint32_t(uint8_t(e.Reply[2])) << 24 | uint32_t(uint8_t(e.Reply[3])) << 16 |
                             uint32_t(uint8_t(e.Reply[4])) << 8 | uint8_t(e.Reply[5]);
        e.Reply.resize(qsizetype(len));
        readExactly(c, e.Reply.data() + 6, len - 6);
        out.push_back(e);
    }
    ::close(c);
    return out;
}

// A peer that reads each request and writes the prepared reply, over one connection.
class RawPeer
{
public:
    explicit RawPeer(std::vector<Exchange> Exchanges) : FExchanges(std::move(Exchanges))
    {
        FListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(FListen, 1);
        socklen_t len = sizeof a;
        getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
        FThread = std::thread([this] {
            const int s = accept(FListen, nullptr, nullptr);
            int one = 1;
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::vector<char> buf;
            for (bool open = true; open;)
                for (const Exchange& e : FExchanges) {
                    buf.resize(size_t(e.Request.size()));
                    if (!readExactly(s, buf.data(), buf.size()) ||
                        !writeAll(s, e.Reply.constData(), size_t(e.Reply.size()))) {
                        open = false;
                        break;
                    }
                }
            ::close(s);
        });
        FClient = connectTo(ntohs(a.sin_port));
    }
    ~RawPeer()
    {
        ::close(FClient);
        FThread.join();
        ::close(FListen);
    }

    // Seconds of one pass over every exchange.
    double Run()
    {
        const auto t0 = std::chrono::steady_clock::now();
        for (const Exchange& e : FExchanges) {
            FBuffer.resize(size_t(e.Reply.size()));
            writeAll(FClient, e.Request.constData(), size_t(e.Request.size()));
            readExactly(FClient, FBuffer.data(), FBuffer.size());
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    size_t Trips() const { return FExchanges.size(); }

private:
    std::vector<Exchange> FExchanges;
    std::vector<char> FBuffer;
    int FListen = -1, FClient = -1;
    std::thread FThread;
};

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Times Call (wall and the calling thread's CPU) and the raw pass, one after the other.
void Compare(benchmark::State& state, RawPeer& raw, int items, const char* perItem, const std::function<bool()>& Call,
             const std::function<void()>& Before)
{
    double station = 0, cpu = 0, baseline = 0;
    for (auto _ : state) {
        Before();
        const double c0 = threadCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        if (!Call())
            state.SkipWithError("the exchange failed");
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += threadCpuSeconds() - c0;
        station += wall;
        baseline += raw.Run();
        state.SetIterationTime(wall);
    }
    const double n = double(state.iterations());
    state.counters["round_trips"] = double(raw.Trips());
    state.counters["raw_ms"] = baseline / n * 1e3;
    state.counters["vs_raw"] = station / baseline;
    state.counters[perItem] = cpu / n / items * 1e9;
    state.counters["station_cpu_items_per_s"] = items * n / cpu;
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
    reset();
    RawPeer raw(Capture(sim, call, reset));
    sim.ClearRequests();
    Compare(state, raw, 10000, "station_cpu_ns_per_user", call, reset);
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
    RawPeer raw(Capture(sim, call, [] {}));
    sim.ClearRequests();
    Compare(state, raw, 100000, "station_cpu_ns_per_log", call, [] {});
    sim.ClearRequests();
}
} // namespace

BENCHMARK(Upload10kUsers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Read100kLogs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, TBenchApp::Core); }
