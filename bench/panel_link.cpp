// One command exchange of the panel link with the stand-in panel over loopback TCP,
// against a raw socket round trip of the same bytes in the same run. Both run on a
// worker thread, where the link sleeps on socket readiness. Aim: within 2x. Also a panel
// lying in its facts while it streams a huge reply slowly (BM_LyingFactSlowStream).
#include "panel/PDevice_Const.h"
#include "panel/PanelProtocol.h"
#include "panel/TPDeviceLib.h"
#include "panel/TPHaberlesme.h"
#include "tests/support/PeakMemory.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimCodec.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QThread>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

const QByteArray Request = PanelSimCodec::Frame(41, 1, {});
const QString Local = QStringLiteral("127.0.0.1");

struct Raw
{
    QTcpSocket s;
    explicit Raw(uint16_t port)
    {
        s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        s.connectToHost(Local, port);
        s.waitForConnected(5000);
    }
    bool RoundTrip()
    {
        s.write(Request);
        s.waitForBytesWritten(5000);
        QByteArray in;
        while (in.size() < 12 && (s.bytesAvailable() > 0 || s.waitForReadyRead(5000)))
            in += s.readAll();
        return in.size() == 12;
    }
};

void BM_RawRoundTrip(benchmark::State& state)
{
    PanelSim sim;
    sim.ListenTcp();
    Raw raw(sim.TcpPort());
    for (auto _ : state)
        if (!raw.RoundTrip())
            state.SkipWithError("no answer");
}
BENCHMARK(BM_RawRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_LinkExchange(benchmark::State& state)
{
    PanelSim sim;
    sim.ListenTcp();
    TPHaberlesme link;
    for (auto _ : state)
        if (!link.Gonder(Local, sim.TcpPort(), 1, 41, {}, 5000, true))
            state.SkipWithError("no answer");
}
BENCHMARK(BM_LinkExchange)->Unit(benchmark::kMicrosecond);

// Both in turn, so that machine load hits them alike; ratio = link / raw.
void BM_LinkToRawRatio(benchmark::State& state)
{
    PanelSim sim;
    sim.ListenTcp();
    Raw raw(sim.TcpPort());
    TPHaberlesme link;
    using clock = std::chrono::steady_clock;
    clock::duration rawTime{}, linkTime{};
    for (auto _ : state) {
        auto t0 = clock::now();
        raw.RoundTrip();
        auto t1 = clock::now();
        link.Gonder(Local, sim.TcpPort(), 1, 41, {}, 5000, true);
        auto t2 = clock::now();
        rawTime += t1 - t0;
        linkTime += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["raw_us"] = std::chrono::duration<double, std::micro>(rawTime).count() / n;
    state.counters["link_us"] = std::chrono::duration<double, std::micro>(linkTime).count() / n;
    state.counters["ratio"] = double(linkTime.count()) / double(std::max<clock::rep>(1, rawTime.count()));
}
BENCHMARK(BM_LinkToRawRatio)->Unit(benchmark::kMicrosecond);

// A panel lying in one fact (past its ceiling) or honest at the ceiling, answering the command
// built on that fact with a 64 MiB header streamed at 600 bytes a second: the command is
// refused at the facts or at the header. Counters: how long the call took (aim: well
// within 30 s) and how far the process grew (aim: under 8 MB).
struct LyingFact
{
    const char* Field;
    uint64_t Value;
    uint8_t Command;
    std::function<bool(TPDeviceLib&, uint16_t)> Call;
};

const std::vector<LyingFact>& LyingFacts()
{
    using P = PanelProtocol;
    using L = TPDeviceLib::TLogLib;
    static const auto zones = [](TPDeviceLib& lib, uint16_t port) {
        TPDeviceLib::TGroupAccessZones z;
        return lib.Read_Group_Access_Zones(Local, port, 1, &z);
    };
    static const auto kept = [](TPDeviceLib& lib, uint16_t port) {
        L::TLogs logs;
        return lib.Read_Logs(Local, port, 1, false, &logs, false, -1);
    };
    static const auto users = [](TPDeviceLib& lib, uint16_t port) {
        TPDeviceLib::TUserLib::TUsers read;
        return lib.Read_Users(Local, port, 1, &read);
    };
    static const std::vector<LyingFact> rows = {
        {"Group_Access_Zones_Size", 0xFFFFFFFFu, P::Cmd_Read_Group_Access_Zones, zones},
        {"Group_Access_Zone_Size", 4u << 20, P::Cmd_Read_Group_Access_Zones, zones},
        {"Group_Access_Zone_Size", 76, P::Cmd_Read_Group_Access_Zones, zones}, // at the ceiling
        {"Log_Size", 262144, P::Cmd_Read_Logs, kept},
        {"Log_Size", 83, P::Cmd_Read_Logs, kept}, // at the ceiling
        {"Log_Size", 67109, P::Cmd_Read_Logs_Limited,
         [](TPDeviceLib& lib, uint16_t port) {
             L::TLogs logs;
             return lib.Read_Logs_Limited(Local, port, 1, 1000, &logs, false, -1);
         }},
        {"Memory_Size", 1ull << 30, P::Cmd_Read_Logs, kept},
        {"Memory_Size", PDevice_Const::Max_Memory_Size, P::Cmd_Read_Logs,
         [](TPDeviceLib& lib, uint16_t port) { // a deleting read: bounded by all the panel holds
             L::TLogs logs;
             return lib.Read_Logs(Local, port, 1, true, &logs, false, -1);
         }},
        {"User_Size", 1u << 24, P::Cmd_Read_Users, users},
        {"UserReader_Size", 1u << 20, P::Cmd_Read_Users, users},
        {"Reader_Count", 65535, P::Cmd_Read_Users, users},
    };
    return rows;
}

void BM_LyingFactSlowStream(benchmark::State& state)
{
    const LyingFact& row = LyingFacts()[size_t(state.range(0))];
    state.SetLabel(std::string(row.Field) + "=" + std::to_string(row.Value));
    for (auto _ : state) {
        PanelSim sim;
        sim.ListenTcp();
        sim.Stores().SeedLogs(50);
        sim.Stores().SeedUsers(20, sim.Facts());
        PanelSimFacts facts = sim.Facts();
        facts.Set(row.Field, row.Value);
        sim.SetFacts(facts);
        sim.SetFaults(PanelSimFaults::Lying_Header(row.Command, 64u << 20, 600));
        TPDeviceLib lib;
        bool ok = true;
        const auto t0 = std::chrono::steady_clock::now();
        const double grown = PeakGrowthMiB([&] { ok = row.Call(lib, sim.TcpPort()); });
        state.counters["ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.counters["grown_MiB"] = grown;
        state.counters["at_facts"] = sim.RequestCount() > 0 && sim.Requests().last().Command == 70 ? 1 : 0;
        state.counters["streamed_bytes"] = double(sim.StreamedBytes());
        if (ok)
            state.SkipWithError("the lying reply was taken");
    }
}
BENCHMARK(BM_LyingFactSlowStream)->DenseRange(0, 10)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QThread* worker = QThread::create([] { benchmark::RunSpecifiedBenchmarks(); });
    worker->start();
    worker->wait();
    delete worker;
    benchmark::Shutdown();
    return 0;
}
