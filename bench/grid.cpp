// Filling and painting the grid against plain string lists and a bare QPainter loop over
// the same cells. Painting one screen must cost the same for 1 000 and 100 000 rows.
#include "bench/BenchMain.h"
#include "controls/TTarnGrid.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>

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

// The same cells painted by hand: the grid's texts, column widths and row heights, its
// alternating row colours, a gradient under the fixed cells and the selected row, grid
// lines, and each text wrapped into its cell by Qt.
class PlainScreen
{
public:
    explicit PlainScreen(TTarnGrid& g)
    {
        std::vector<int> rows{0};
        for (int r = g.TopRow(); r < g.RowCount(); ++r)
            rows.push_back(r);
        int y = 0;
        for (int r : rows) {
            if (y >= kScreen.height())
                break;
            int x = 0;
            for (int c = 0; c < g.ColCount() && x < kScreen.width(); ++c) {
                const bool fixed = c < g.FixedCols() || r < g.FixedRows();
                const TColor back = (r - g.TopRow() % 2) % 2 != 0 ? g.LineSingleRowColor() : g.LineDoubleRowColor();
                FCells.push_back({QRect(x, y, g.ColWidths(c), g.RowHeights(r)), g.Cells(c, r),
                                  fixed || r == g.Row(), ColorToQColor(back)});
                x += g.ColWidths(c) + 1;
            }
            y += g.RowHeights(r) + 1;
        }
        QLinearGradient gradient(0, 0, 0, 1);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, ColorToQColor(g.GradientStartColor()));
        gradient.setColorAt(1, ColorToQColor(g.GradientEndColor()));
        FGradient = QBrush(gradient);
    }

    void Paint(QImage& image) const
    {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        const QColor line(0xC0, 0xC0, 0xC0);
        for (const Cell& c : FCells) {
            p.fillRect(c.Rect, c.Gradient ? FGradient : QBrush(c.Back));
            p.drawText(c.Rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, c.Text);
            p.fillRect(QRect(c.Rect.right() + 1, c.Rect.top(), 1, c.Rect.height() + 1), line);
            p.fillRect(QRect(c.Rect.left(), c.Rect.bottom() + 1, c.Rect.width(), 1), line);
        }
    }

private:
    struct Cell
    {
        QRect Rect;
        QString Text;
        bool Gradient = false;
        QColor Back;
    };
    std::vector<Cell> FCells;
    QBrush FGradient;
};

// CPU seconds of the calling thread: on a shared machine the time it was not running
// would otherwise count.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The grid's paint and the plain one of the same cells, one after the other each
// iteration: `vs_plain` is a ratio taken under the same machine load. Next moves the grid
// (untimed) and gives the cells the plain loop paints.
void PaintAgainstPlain(benchmark::State& state, TTarnGrid& g, const std::function<PlainScreen()>& Next)
{
    QImage image(kScreen, QImage::Format_RGB32);
    double grid = 0, hand = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const PlainScreen plain = Next();
        state.ResumeTiming();
        const double t0 = cpuSeconds();
        g.viewport()->render(&image);
        benchmark::ClobberMemory();
        const double t1 = cpuSeconds();
        plain.Paint(image);
        benchmark::ClobberMemory();
        const double t2 = cpuSeconds();
        grid += t1 - t0;
        hand += t2 - t1;
        state.SetIterationTime(t1 - t0);
    }
    state.counters["plain_us"] = hand / double(state.iterations()) * 1e6;
    state.counters["vs_plain"] = grid / hand;
    ReportPeakMemory(state);
}

// The same screen again and again: the grid keeps each cell's lines between paints.
void BM_GridPaintScreen(benchmark::State& state)
{
    auto g = NewGrid();
    Fill(*g, int(state.range(0)));
    g->SetRow(g->RowCount() / 2);
    const PlainScreen plain(*g);
    PaintAgainstPlain(state, *g, [&] { return plain; });
}

// A new screen each iteration (scrolled down one page), so every cell is laid out for
// the first time: what the grid keeps between paints does not help here.
void BM_GridPaintScrolled(benchmark::State& state)
{
    auto g = NewGrid();
    Fill(*g, int(state.range(0)));
    int top = g->FixedRows();
    PaintAgainstPlain(state, *g, [&] {
        top = top + 2 * g->VisibleRowCount() >= g->RowCount() ? g->FixedRows() : top + g->VisibleRowCount();
        g->SetTopRow(top);
        g->SetRow(top + 1);
        return PlainScreen(*g);
    });
}

}  // namespace

BENCHMARK(BM_GridFill)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainListFill)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPaintScreen)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridPaintScrolled)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, TBenchApp::Widgets); }
