// A report of 1 000 000 data lines (eight labels a line, four filled per line) paginated
// through the engine, against a plain vector of the same texts as the baseline; then one
// A4 page of the report drawn at screen resolution, and a text box's wrapping. The
// counter peak_MiB is the process's resident high-water mark during the run.
#include "bench/BenchMain.h"
#include "report_engine/TDuzenliMetin.h"
#include "report_engine/TPrinterReportControl.h"
#include "report_engine/TRptCanvas.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Reaches both line benchmarks through Arg and state.range(0), so they handle the same number of
// lines.
constexpr int kLines = 1'000'000;

QString Cell(int Line, int Col)
{
    switch (Col) {
    case 0: return QStringLiteral("%1.12.2026").arg(Line % 28 + 1, 2, 10, QLatin1Char('0'));
    case 1: return QStringLiteral("Personel %1").arg(Line % 5000);
    case 2: return QStringLiteral("Kapı %1").arg(Line % 40);
    default: return Line % 2 ? QStringLiteral("Çıkış") : QStringLiteral("Giriş");
    }
}

// Has to run before Fill, which refers to the model "Satır" and its labels "Sutun0" to "Sutun3" by
// name; a renamed label has to change in both places.
void Models(TPrinterReportControl& Rpt)
{
    const TModelIndex m = Rpt.Models.Add(QStringLiteral("Satır"));
    Rpt.Models.Get_ModelLine(m)->Size = Pixel_To_Printer_Size(0, 0, 719, 20);
    for (int c = 0; c < 8; ++c) {
        TPrinterControl label;
        label.Init();
        label.CtrlType = ctLabel;
        label.Name = QStringLiteral("Sutun%1").arg(c);
        label.Data = QStringLiteral("-");
        // Eight labels of 89 pixels take 712, which fits the model's width of 719.
        label.Properties->Size = Pixel_To_Printer_Size(c * 89, 0, 89, 20);
        label.Properties->Set_Font(QStringLiteral("DejaVu Sans"), 8, clBlack, 0);
        Rpt.Models.AddControl(m, label);
    }
}

void Fill(TPrinterReportControl& Rpt, int Count)
{
    for (int i = 0; i < Count; ++i) {
        // SetValue names no line, so the values have to follow the Add of their own line.
        Rpt.Lines.Add(QStringLiteral("Satır"), QStringLiteral("Sayfa No"));
        // Sutun4 to Sutun7 get no value of their own here; BM_PlainRows mirrors them with "-".
        for (int c = 0; c < 4; ++c)
            Rpt.Lines.SetValue(QStringLiteral("Sutun%1").arg(c), Cell(i, c));
    }
}

void BM_ReportLines(benchmark::State& state)
{
    for (auto _ : state) {
        // Resets the mark so that the peak belongs to this pass; it is read below while the report
        // is still alive.
        ResetPeakMemory();
        TPrinterReportControl rpt;
        Models(rpt);
        Fill(rpt, int(state.range(0)));
        benchmark::DoNotOptimize(rpt.Lines.PageCount());
        state.counters["peak_MiB"] = PeakMemoryMiB();
        state.counters["pages"] = rpt.Lines.PageCount();
    }
}

// The same texts kept in the plainest form: eight strings a line in a vector.
void BM_PlainRows(benchmark::State& state)
{
    for (auto _ : state) {
        ResetPeakMemory();
        std::vector<std::vector<QString>> rows;
        for (int i = 0; i < state.range(0); ++i) {
            // Copies of a string literal share its static data, so the four unfilled cells cost a
            // QString each but no text of their own.
            std::vector<QString> row(8, QStringLiteral("-"));
            for (int c = 0; c < 4; ++c)
                row[size_t(c)] = Cell(i, c);
            rows.push_back(std::move(row));
        }
        benchmark::DoNotOptimize(rows.data());
        state.counters["peak_MiB"] = PeakMemoryMiB();
    }
}

void BM_DrawPageScreen(benchmark::State& state)
{
    TPrinterReportControl rpt;
    Models(rpt);
    // 200 lines of 20 pixels make 4000, well over the page height of 1123, so page 1 is drawn
    // full.
    Fill(rpt, 200);
    QImage page(794, 1123, QImage::Format_RGB32);
    // 3780 dots per metre is about 96 dpi, at which A4 measures 210 × 3.78 ≈ 794 by 297 × 3.78 ≈
    // 1123 pixels.
    page.setDotsPerMeterX(3780);
    page.setDotsPerMeterY(3780);
    for (auto _ : state) {
        page.fill(Qt::white);
        QPainter painter(&page);
        // Declared after the painter it refers to, so it is destroyed first; the painter then ends
        // before the next pass fills the image.
        TRptPainterCanvas canvas(painter);
        rpt.DrawPage(1, canvas, dvScreen);
    }
}

void BM_WrapTextBox(benchmark::State& state)
{
    // Never drawn on: it only fixes the resolution of the font metrics, so text widths do not
    // depend on the screen.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 8), &device);
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Geçiş kaydı %1 ").arg(i);
    for (auto _ : state) {
        // The wrapping is measured through its constructor, so the object is built anew in each
        // pass. Widths come from the callback, in pixels of the device above.
        TDuzenliMetin wrapped({text}, [&](const QString& s) { return metrics.horizontalAdvance(s); }, 300, true);
        benchmark::DoNotOptimize(wrapped.Duzenli.size());
    }
}

} // namespace

// A single pass over a million lines is long enough to time, and the memory counters then describe
// exactly that pass.
BENCHMARK(BM_ReportLines)->Arg(kLines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRows)->Arg(kLines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPageScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrapTextBox)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, TBenchApp::Widgets); }
