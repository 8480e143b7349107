// The grouping of the group detailed passage report over 1 000 000 listed passages (40
// organisations, 20 groups of special group 1, 50 of special group 2, all three levels
// chosen): the grid filled through the grouping walk, against a plain loop that writes
// the same cells of the same rows without any grouping, in the same run. Both start from
// the rows in memory: reading them is the detailed report's benchmark.
//
// Aim: the grouped fill within 1.5x of the plain one.

#include "bench/BenchMain.h"
#include "controls/TTarnGrid.h"
#include "reports/TGrupKirilimi.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kRows = 1000000;

const TGrupKirilimi::TRows& Rows()
{
    static const TGrupKirilimi::TRows rows = [] {
        TGrupKirilimi::TRows out(kRows);
        for (int i = 0; i < kRows; ++i) {
            TGrupKirilimi::TRow& r = out[size_t(i)];
            r.Code_Parent_Organizasyon = 1 + i / (kRows / 40);
            r.Organizasyon_Text = QString("Organizasyon %1").arg(r.Code_Parent_Organizasyon);
            r.Code_Ozel_Grup = {1 + (i / 1000) % 20, 1 + (i / 100) % 50, 0, 0};
            r.Ozel_Grup_Text = {QString("Grup %1").arg(r.Code_Ozel_Grup[0]),
                                QString("Bölüm %1").arg(r.Code_Ozel_Grup[1]), "", ""};
            r.Person_Name = QString("Kişi %1").arg(i % 3000);
            r.Door_Name = QString("Kapı %1").arg(i % 200);
            r.Card_Id = 1000000 + i % 3000;
            r.Direction = 1 + i % 2;
            r.Group_Type = 2;
            r.Indeks = 757382400 + int64_t(kRows - i) * 7;
            r.Log_Hour = double((r.Indeks % 86400)) / 86400.0;
        }
        return out;
    }();
    return rows;
}

std::unique_ptr<TTarnGrid> NewGrid()
{
    auto g = std::make_unique<TTarnGrid>();
    g->setAttribute(Qt::WA_DontShowOnScreen);
    g->resize(1000, 600);
    g->SetColCount(9);
    g->SetRowCount(2);
    g->Loaded();
    g->Set_Editable(false, -1);
    return g;
}

std::unique_ptr<TReportFilter> Filter()
{
    auto f = std::make_unique<TReportFilter>("Grup_Bazinda_Ayrintili_Gecis_Raporu", "", 4);
    f->Grupla_Organizasyon = f->Grupla_Ozel_Grup1 = f->Grupla_Ozel_Grup2 = true;
    return f;
}

QString Name(const TGrupKirilimi::TRow& R)
{
    return R.Person_Name;
}

void groupedFill(benchmark::State& state)
{
    const auto& rows = Rows();
    auto grid = NewGrid();
    auto filter = Filter();
    for (auto _ : state) {
        grid->BeginUpdate(false);
        TGroupReport::Grid_Doldur(*grid, *filter, rows, TGrupKirilimi::mDetailed, &Name);
        grid->EndUpdate(false);
    }
    state.counters["grid rows"] = double(grid->RowCount());
    state.SetItemsProcessed(state.iterations() * kRows);
}

void plainFill(benchmark::State& state)
{
    const auto& rows = Rows();
    auto grid = NewGrid();
    auto filter = Filter();
    const std::vector<int> shown = TGroupColumns::Shown(*filter);
    for (auto _ : state) {
        grid->BeginUpdate(false);
        grid->SetRowCount(grid->FixedRows() + kRows);
        grid->Clear(false, 0);
        int row = grid->FixedRows();
        for (const TGrupKirilimi::TRow& r : rows) {
            const QString name = Name(r);
            for (size_t k = 0; k < shown.size(); ++k)
                grid->Set_Cell(int(k) + 1, row, r.Value(shown[k], name, false));
            ++row;
        }
        grid->EndUpdate(false);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(groupedFill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(plainFill)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, TBenchApp::Widgets); }
