#pragma once
// The run of one benchmark program: its Qt application, the benchmarks, and what must go
// before Qt does (database connections).

#include "tests/support/PeakMemory.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Every benchmark's counters carry the run's peak resident memory.
inline void ReportPeakMemory(benchmark::State& State)
{
    State.counters["peak_MiB"] = PeakMemoryMiB();
}

// Run after the benchmarks, before the application object goes.
inline std::vector<std::function<void()>>& BenchDatabasesRelease()
{
    static std::vector<std::function<void()>> release;
    return release;
}

// Widgets need a widget application, offscreen unless a platform is chosen.
enum class TBenchApp { Core, Widgets };

// Makes the application object unless the program made its own first. Unknown arguments
// fail the run.
inline int RunBenchmarks(int argc, char** argv, TBenchApp Kind = TBenchApp::Core)
{
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) {
        if (Kind == TBenchApp::Widgets) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& release : BenchDatabasesRelease())
        release();
    return 0;
}
