// The devices page's "check every panel": 64 simulated panels initialised as one batch
// on 64 workers, against one panel initialised the same way in the same run (SQLite
// station database, panels over loopback TCP). Aim: the batch within 4x of the single
// panel, the workers running side by side. Each run is timed from a quiet start (the
// workers of the run before it gone); saves64_ms is what the page's main thread stores
// for the 64 panels, timed alone.
#include "bench/BenchMain.h"
#include "app/TFormDevices.h"
#include "controls/TTarnGrid.h"
#include "model/TDevicesMan.h"
#include "sync/TDeviceCommandExecutors.h"
#include "sync/TDeviceThreads.h"
#include "tests/support/DbTestDatabase.h"
#include "tools/panel-sim/PanelSim.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// A page over its own device list of Count panels, each with a simulated panel.
struct TBatchPage
{
    TDevicesMan Devices;
    std::vector<std::unique_ptr<PanelSim>> Sims;
    std::unique_ptr<TFormDevices> Page;
    std::string Failure;

    TBatchPage(TVeritabani& Db, int Count, int Reply_Ms) : Devices(&Db)
    {
        for (int i = 0; i < Count; ++i) {
            auto sim = std::make_unique<PanelSim>(1002);
            if (Reply_Ms > 0) {
                PanelSimFaults slow;
                slow.DelayMs = Reply_Ms;
                sim->SetFaults(slow);
            }
            sim->ListenTcp();
            PanelSimFacts f = sim->Facts();
            f.Device_Model = 132; // a type the station knows
            sim->SetFacts(f);
            auto* d = Devices.Devices.Add();
            d->Device_Name = QString("Panel %1").arg(i + 1);
            d->IP_Addr = "127.0.0.1";
            d->Port = sim->TcpPort();
            d->Device_Num = 1;
            Sims.push_back(std::move(sim));
        }
        Page = std::make_unique<TFormDevices>(Devices, nullptr);
        Page->Form_Hazirla();
    }
    bool Run()
    {
        Page->Btn_Devices_DetectClick();
        for (int i = 0; i < Devices.Devices.Count(); ++i)
            if (Devices.Devices[i]->Status != 1) {
                Failure = Devices.Devices[i]->Description.toStdString();
                return false;
            }
        return true;
    }
};

// A run's workers end after the page has its results; their ends reach the main thread
// as events. Each run is timed without the one before it still tearing down.
void Drain_Workers()
{
    while (DeviceThreads->Count() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_BatchOf64AgainstOnePanel(benchmark::State& state)
{
    DbTestDatabase test(TDBDialect::deSQLite);
    if (!test.Ready()) {
        state.SkipWithError(test.Problem().c_str());
        return;
    }
    TVeritabani db(test.Info);
    DeviceThreads = new TDeviceThreads;
    {
        TBatchPage one(db, 1, int(state.range(0))), batch(db, TFormDevices::Max_Batch_Workers, int(state.range(0)));
        TDeviceCommandExecutors::Register(&db, &batch.Devices);
        clock_type::duration oneTime{}, batchTime{}, savesTime{};
        for (auto _ : state) {
            const auto t0 = clock_type::now();
            const bool a = one.Run();
            const auto t1 = clock_type::now();
            Drain_Workers();
            const auto t2 = clock_type::now();
            const bool b = batch.Run();
            const auto t3 = clock_type::now();
            Drain_Workers();
            // What the page stores for each panel on its one main thread, alone: a part
            // of the batch no number of workers shares out.
            const auto t4 = clock_type::now();
            for (int i = 0; i < batch.Devices.Devices.Count(); ++i) {
                batch.Devices.Save_Status(*batch.Devices.Devices[i]);
                batch.Devices.Save_Device(*batch.Devices.Devices[i]);
            }
            savesTime += clock_type::now() - t4;
            if (!a || !b) {
                state.SkipWithError(("a panel was not initialised: " + one.Failure + batch.Failure).c_str());
                break;
            }
            oneTime += t1 - t0;
            batchTime += t3 - t2;
        }
        const double n = double(state.iterations());
        state.counters["one_ms"] = std::chrono::duration<double, std::milli>(oneTime).count() / n;
        state.counters["batch64_ms"] = std::chrono::duration<double, std::milli>(batchTime).count() / n;
        state.counters["ratio"] =
            double(batchTime.count()) / double(std::max<clock_type::rep>(1, oneTime.count()));
        state.counters["saves64_ms"] = std::chrono::duration<double, std::milli>(savesTime).count() / n;
        state.counters["saves_vs_one"] =
            double(savesTime.count()) / double(std::max<clock_type::rep>(1, oneTime.count()));
        ReportPeakMemory(state);
        DeviceThreads->Shutdown(10000);
        TDeviceCommandExecutors::Unregister();
    }
    delete DeviceThreads;
    DeviceThreads = nullptr;
}
// The stand-in panel answers at once over loopback (0), or takes a millisecond for each
// reply, as a panel on a network does at least (1).
BENCHMARK(BM_BatchOf64AgainstOnePanel)->Arg(0)->Arg(1)->ArgName("reply_ms")->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, TBenchApp::Widgets); }
