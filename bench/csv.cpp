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

} // namespace

BENCHMARK(BM_ImportLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportQtSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSaveToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportQFileWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportQSaveFileWrite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, TBenchApp::Widgets); }
