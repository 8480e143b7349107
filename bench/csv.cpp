// The CSV component against plain Qt on the same files: importing 100 000 lines
// through the dialog's loop (empty row handler) against QFile + QString::split, and
// exporting 100 000 rows of 8 fields against one QFile::write of the same bytes.
#include "bench/BenchMain.h"
#include "controls/TExportImport.h"
#include "controls/TFormImport.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 8;

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

void Fill(TExportImport& Ei)
{
    Ei.SelectedFields.clear();
    for (int c = 0; c < kCols; ++c)
        Ei.SelectedFields << QStringLiteral("Alan %1").arg(c);
    Ei.Init();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            Ei.Cols(c) << QStringLiteral("Değer %1-%2").arg(r).arg(c);
}

// The file both import benchmarks read, written once by the component.
const QString& ImportFile()
{
    static const QString path = [] {
        const QString p = Dir().filePath(QStringLiteral("import.csv"));
        TExportImport ei;
        Fill(ei);
        ei.SaveToFile(p);
        return p;
    }();
    return path;
}

void BM_ImportLoop(benchmark::State& state)
{
    TExportImport ei;
    int64_t fields = 0;
    ei.OnImport = [&](QObject*, TImportRowData& Row, bool&) { fields += Row.Count(); };
    TFormImport form(ei);
    form.Edit_Dosya->setText(ImportFile());
    for (auto _ : state) {
        form.Dosya_Yukle();
        form.Ice_Aktar();
    }
    benchmark::DoNotOptimize(fields);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ImportQtSplit(benchmark::State& state)
{
    int64_t fields = 0;
    for (auto _ : state) {
        QFile f(ImportFile());
        f.open(QIODevice::ReadOnly);
        const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (const QString& line : lines)
            fields += line.split(QLatin1Char(';')).size();
    }
    benchmark::DoNotOptimize(fields);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ExportSaveToFile(benchmark::State& state)
{
    TExportImport ei;
    Fill(ei);
    const QString path = Dir().filePath(QStringLiteral("export.csv"));
    for (auto _ : state)
        benchmark::DoNotOptimize(ei.SaveToFile(path));
    state.SetItemsProcessed(state.iterations() * kRows);
}

QByteArray ExportBytes()
{
    TExportImport ei;
    Fill(ei);
    const QString path = Dir().filePath(QStringLiteral("bytes.csv"));
    ei.SaveToFile(path);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void BM_ExportQFileWrite(benchmark::State& state)
{
    const QByteArray bytes = ExportBytes();
    const QString path = Dir().filePath(QStringLiteral("plain.csv"));
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        benchmark::DoNotOptimize(f.write(bytes));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same bytes through QSaveFile: what replacing the file only once it is whole costs.
void BM_ExportQSaveFileWrite(benchmark::State& state)
{
    const QByteArray bytes = ExportBytes();
    const QString path = Dir().filePath(QStringLiteral("saved.csv"));
    for (auto _ : state) {
        QSaveFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        benchmark::DoNotOptimize(f.commit());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

using clock_type = std::chrono::steady_clock;

// Runs Station and Baseline one after the other each iteration: their ratio under the same load.
// Synced, when given, is a second baseline that also syncs and replaces the file as the station does.
void Ratio(benchmark::State& state, const std::function<void()>& Station, const std::function<void()>& Baseline,
           const std::function<void()>& Synced = nullptr)
{
    ResetPeakMemory();
    clock_type::duration station{}, baseline{}, synced{};
    for (auto _ : state) {
        const auto t0 = clock_type::now();
        Station();
        const auto t1 = clock_type::now();
        Baseline();
        const auto t2 = clock_type::now();
        if (Synced)
            Synced();
        station += t1 - t0;
        baseline += t2 - t1;
        synced += clock_type::now() - t2;
    }
    const double n = double(state.iterations());
    state.counters["station_ms"] = std::chrono::duration<double, std::milli>(station).count() / n;
    state.counters["baseline_ms"] = std::chrono::duration<double, std::milli>(baseline).count() / n;
    state.counters["ratio"] = double(station.count()) / double(std::max<clock_type::rep>(1, baseline.count()));
    if (Synced) {
        state.counters["synced_ms"] = std::chrono::duration<double, std::milli>(synced).count() / n;
        state.counters["vs_synced"] = double(station.count()) / double(std::max<clock_type::rep>(1, synced.count()));
    }
    ReportPeakMemory(state);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Aim: the component's export within 2x of writing its bytes with QFile. The component
// replaces the file only once it is whole and on disk (sync, then rename), which QFile's
// write does not wait for: `vs_synced` is the ratio to the same bytes through QSaveFile.
void BM_ExportRatio(benchmark::State& state)
{
    TExportImport ei;
    Fill(ei);
    const QByteArray bytes = ExportBytes();
    const QString path = Dir().filePath(QStringLiteral("export.csv"));
    const QString plain = Dir().filePath(QStringLiteral("plain.csv"));
    const QString saved = Dir().filePath(QStringLiteral("saved.csv"));
    Ratio(
        state, [&] { benchmark::DoNotOptimize(ei.SaveToFile(path)); },
        [&] {
            QFile f(plain);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            benchmark::DoNotOptimize(f.write(bytes));
        },
        [&] {
            QSaveFile f(saved);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            benchmark::DoNotOptimize(f.commit());
        });
}

// Aim: the dialog's import loop within 2x of splitting the same lines with QString.
void BM_ImportRatio(benchmark::State& state)
{
    TExportImport ei;
    int64_t fields = 0;
    ei.OnImport = [&](QObject*, TImportRowData& Row, bool&) { fields += Row.Count(); };
    TFormImport form(ei);
    form.Edit_Dosya->setText(ImportFile());
    Ratio(
        state,
        [&] {
            form.Dosya_Yukle();
            form.Ice_Aktar();
        },
        [&] {
            QFile f(ImportFile());
            f.open(QIODevice::ReadOnly);
            const QStringList lines =
                QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            for (const QString& line : lines)
                fields += line.split(QLatin1Char(';')).size();
        });
    benchmark::DoNotOptimize(fields);
}

} // namespace

BENCHMARK(BM_ExportRatio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportRatio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportQtSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSaveToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportQFileWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportQSaveFileWrite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, TBenchApp::Widgets); }
