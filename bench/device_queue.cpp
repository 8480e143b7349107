// Enqueue-to-done latency of a command that does nothing, queued with waiting on the
// main thread (as the station's windows do) and run by a device worker, against a plain
// condition-variable hand-off to another thread and back in the same run.
// Aim: within 3x. A command with a device also makes two calls to the main thread
// (its copy of the device, then the results back); that figure is reported beside.
#include "bench/BenchMain.h"
#include "sync/TDeviceCommandProccess.h"
#include "sync/TDeviceThreads.h"

#include <QApplication>
#include <QThread>
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using clock_type = std::chrono::steady_clock;

// The baseline: one job handed to a thread that waits for it, and its end handed back.
class THandOff
{
public:
    THandOff()
        : FThread(QThread::create([this] {
              std::unique_lock lock(FMutex);
              for (;;) {
                  FChanged.wait(lock, [this] { return FJob || FQuit; });
                  if (FQuit)
                      return;
                  FJob = false;
                  FDone = true;
                  FChanged.notify_all();
              }
          }))
    {
        FThread->start();
    }
    ~THandOff()
    {
        {
            std::lock_guard lock(FMutex);
            FQuit = true;
        }
        FChanged.notify_all();
        FThread->wait();
        delete FThread;
    }
    void RoundTrip()
    {
        std::unique_lock lock(FMutex);
        FDone = false;
        FJob = true;
        FChanged.notify_all();
        FChanged.wait(lock, [this] { return FDone; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FJob = false;
    bool FDone = false;
    bool FQuit = false;
    QThread* FThread;
};

struct TWorker
{
    TDeviceThreads Registry;
    TDeviceThread* Thread;
    TWorker()
    {
        TDeviceCommandProccess::Set_Executor(3, [](auto&, auto&, TDevice*) { return uint8_t(1); });
        Thread = Registry.Add_Thread(0, {}, {}, {});
    }
    ~TWorker()
    {
        Registry.Shutdown(10000);
        TDeviceCommandProccess::Set_Executor(3, {});
    }
    bool Command(TDevice* Device) { return Thread->Commands().Write_Settings(Device, true)->State == 1; }
};

void Ratio(benchmark::State& state, bool WithDevice)
{
    THandOff handOff;
    TWorker worker;
    TDevice device;
    clock_type::duration baseTime{}, queueTime{};
    for (auto _ : state) {
        const auto t0 = clock_type::now();
        handOff.RoundTrip();
        const auto t1 = clock_type::now();
        if (!worker.Command(WithDevice ? &device : nullptr))
            state.SkipWithError("command failed");
        const auto t2 = clock_type::now();
        baseTime += t1 - t0;
        queueTime += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["handoff_us"] = std::chrono::duration<double, std::micro>(baseTime).count() / n;
    state.counters["queue_us"] = std::chrono::duration<double, std::micro>(queueTime).count() / n;
    state.counters["ratio"] = double(queueTime.count()) / double(std::max<clock_type::rep>(1, baseTime.count()));
    ReportPeakMemory(state);
}

void BM_QueueToHandOffRatio(benchmark::State& state) { Ratio(state, false); }
BENCHMARK(BM_QueueToHandOffRatio)->Unit(benchmark::kMicrosecond);

void BM_QueueWithDeviceToHandOffRatio(benchmark::State& state) { Ratio(state, true); }
BENCHMARK(BM_QueueWithDeviceToHandOffRatio)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, TBenchApp::Widgets); }
