// A poll of the live monitor puts its new passages at the top of the passage grid. Ten
// new rows must cost about the same whether the grid already shows 1 000 or 100 000.
#include "bench/BenchMain.h"
#include "controls/TTarnGrid.h"
#include "core/tarnZaman.h"
#include "model/TLogs.h"
#include "sync/TFormDBMonitoring.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <deque>

namespace {

constexpr int kPoll = 10;

TLogs::TLog Passage(int64_t Number)
{
    TLogs::TLog r;
    r.Id = Number;
    r.Card_Id = 1000000 + Number;
    r.Indeks = 800000000 + Number;
    r.Door_Name = QStringLiteral("Ön Kapı");
    r.Door_Group_Name = QStringLiteral("Bina");
    r.Person_Name = QStringLiteral("Ayşe Yılmaz");
    r.Direction = 1;
    return r;
}

void BM_MonitorPoll(benchmark::State& state)
{
    TTarnGrid grid;
    grid.setAttribute(Qt::WA_DontShowOnScreen);
    grid.resize(1200, 600);
    grid.SetFixedCols(1);
    grid.SetFixedRows(1);
    grid.SetColCount(9);
    grid.SetRowCount(2);
    std::deque<TLogs::TLog> rows;
    grid.BeginUpdate(false);
    for (int64_t i = 0; i < state.range(0); ++i) {
        rows.push_back(Passage(i));
        TFormDBMonitoring::Insert_Log_Row(grid, &rows.back(), true);
    }
    grid.EndUpdate(false);
    int64_t next = state.range(0);
    for (auto _ : state) {
        grid.BeginUpdate(false);
        for (int i = 0; i < kPoll; ++i) {
            rows.push_back(Passage(next++));
            TFormDBMonitoring::Insert_Log_Row(grid, &rows.back(), true);
        }
        grid.EndUpdate(false);
        // the oldest rows go again, so every poll meets the same grid
        state.PauseTiming();
        for (int i = 0; i < kPoll; ++i) {
            grid.DeleteRow(grid.RowCount() - 1, false);
            rows.pop_front();
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = double(grid.RowCount());
    state.SetItemsProcessed(state.iterations() * kPoll);
}

} // namespace

BENCHMARK(BM_MonitorPoll)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, TBenchApp::Widgets); }
