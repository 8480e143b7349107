// Uploading users and reading logs from the stand-in panel over loopback, against the
// number of round trips times a raw loopback round trip measured in the same run.
#include "panel/TPDeviceLib.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimStores.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
const QString Local = QStringLiteral("127.0.0.1");

// Seconds of one raw request/reply of `size` bytes over a loopback TCP connection.
double RawRoundTrip(int size, int rounds = 200)
{
    const int ls = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(ls, 1);
    socklen_t len = sizeof a;
    getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len);
    std::thread echo([&] {
        const int s = accept(ls, nullptr, nullptr);
        int one = 1;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::vector<char> buf(static_cast<size_t>(size), 0);
        for (int r = 0; r < rounds; ++r) {
            for (int got = 0; got < size;)
                got += int(read(s, buf.data() + got, size_t(size - got)));
            write(s, buf.data(), size_t(size));
        }
        close(s);
    });
    const int c = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
    std::vector<char> buf(size_t(size), 'x');
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        write(c, buf.data(), size_t(size));
        for (int got = 0; got < size;)
            got += int(read(c, buf.data() + got, size_t(size - got)));
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / rounds;
    close(c);
    echo.join();
    close(ls);
    return s;
}

void Upload10kUsers(benchmark::State& state)
{
    PanelSim sim(1002);
    sim.ListenTcp();
    TPDeviceLib lib;
    TPDeviceLib::TReadDeviceCapacity facts;
    lib.Read_Device_Capacity(Local, sim.TcpPort(), 1, facts);
    TPDeviceLib::TUserLib::TUsers users;
    for (int i = 0; i < 10000; ++i) {
        auto* u = users.Add(uint64_t(1000 + i));
        u->User_Name = QStringLiteral("Kişi %1").arg(i);
        u->Credit = i % 50;
    }
    const uint32_t B = TPDeviceLib::TUserLib::BatchSize(facts);
    const int frames = int((users.Count() + B - 1) / B);
    TBytes one;
    TPDeviceLib::TUserLib::Kullanici_Bilgisi_Hazirla(*users[0], facts, one);
    const double raw = RawRoundTrip(int(one.size() * B));
    for (auto _ : state) {
        sim.Stores().ClearUsers();
        if (!lib.Write_Users(Local, sim.TcpPort(), 1, &users, false))
            state.SkipWithError("upload failed");
    }
    // command 70 before each of the three commands, the count, the frames
    const int trips = 5 + frames;
    state.counters["round_trips"] = trips;
    state.counters["raw_round_trip_us"] = raw * 1e6;
    state.counters["raw_total_ms"] = trips * raw * 1e3;
}

void Read100kLogs(benchmark::State& state)
{
    PanelSim sim(1002);
    sim.ListenTcp();
    sim.Stores().SeedLogs(100000);
    TPDeviceLib lib;
    TPDeviceLib::TLogLib::TLogs logs;
    const double raw = RawRoundTrip(1 << 16, 50);
    for (auto _ : state) {
        if (!lib.Read_Logs(Local, sim.TcpPort(), 1, false, &logs, true, -1) || logs.Count() != 100000)
            state.SkipWithError("read failed");
    }
    state.counters["round_trips"] = 2;
    state.counters["raw_64k_round_trip_us"] = raw * 1e6;
}
} // namespace

BENCHMARK(Upload10kUsers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Read100kLogs)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
