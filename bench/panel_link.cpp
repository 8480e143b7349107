// One command exchange of the panel link with the stand-in panel over loopback TCP,
// against a raw socket round trip of the same bytes in the same run. Both run on a
// worker thread, where the link sleeps on socket readiness. Aim: within 2x.
#include "panel/TPHaberlesme.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimCodec.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QThread>
#include <benchmark/benchmark.h>

#include <chrono>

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
