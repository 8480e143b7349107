// Filling and painting the grid against plain string lists and a bare QPainter text loop.
// Painting one screen must cost the same for 1 000 and 100 000 rows.
#include "controls/TTarnGrid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

constexpr int kCols = 5;
constexpr QSize kScreen(800, 600);

QString Text(int row, int col)
{
    return QStringLiteral("Satır %1 sütun %2").arg(row).arg(col);
}

std::unique_ptr<TTarnGrid> NewGrid()
{
    auto g = std::make_unique<TTarnGrid>();
    g->setAttribute(Qt::WA_DontShowOnScreen);
    g->resize(kScreen);
    g->SetColCount(kCols);
    g->Loaded();
    g->Set_Editable(false, -1);
    g->SetRowSelectColors(rscListView);
    return g;
}

void Fill(TTarnGrid& g, int rows)
{
    g.BeginUpdate(false);
    g.FastClear();
    for (int r = 0; r < rows; ++r) {
        const int row = g.AddRow(nullptr, true);
        for (int c = 1; c < kCols; ++c)
            g.Set_Cell(c, row, Text(r, c));
    }
    g.EndUpdate(false);
}

void BM_GridFill(benchmark::State& state)
{
    auto g = NewGrid();
    for (auto _ : state)
        Fill(*g, int(state.range(0)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainListFill(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<QStringList> cols(kCols);
        for (int r = 0; r < state.range(0); ++r)
            for (int c = 1; c < kCols; ++c)
                cols[size_t(c)].append(Text(r, c));
        benchmark::DoNotOptimize(cols);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GridPaintScreen(benchmark::State& state)
{
    auto g = NewGrid();
    Fill(*g, int(state.range(0)));
    g->SetRow(g->RowCount() / 2);
    QImage image(kScreen, QImage::Format_RGB32);
    for (auto _ : state) {
        g->viewport()->render(&image);
        benchmark::ClobberMemory();
    }
}

void BM_PlainPaintScreen(benchmark::State& state)
{
    std::vector<QStringList> cols(kCols);
    for (int r = 0; r < state.range(0); ++r)
        for (int c = 0; c < kCols; ++c)
            cols[size_t(c)].append(Text(r, c));
    QImage image(kScreen, QImage::Format_RGB32);
    const int top = int(state.range(0)) / 2;
    const int rowHeight = 22;
    const int colWidth = 65;
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        for (int y = 0, r = top; y < kScreen.height() && r < int(state.range(0)); y += rowHeight, ++r)
            for (int c = 0; c < kCols; ++c)
                p.drawText(QRect(c * colWidth, y, colWidth - 1, rowHeight - 1), Qt::AlignLeft | Qt::AlignVCenter,
                           cols[size_t(c)][r]);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_GridFill)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainListFill)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPaintScreen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPaintScreen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
