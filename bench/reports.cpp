// The detailed passage report over 1 000 000 passages (3 000 persons in 40
// organisations, 200 doors): statement, rows read into the listing, grid filled in its
// update bracket; against a plain QSqlQuery loop that reads the same columns of the same
// rows through the same statement, in the same run, on SQLite and (when the test server
// variables are set) PostgreSQL. The counter "rows" is what one listing read.
// The export of the listed rows (sheet model and .xlsx file) and the building of their
// print lines are measured against the same plain loop; the listing itself is made once,
// outside the timing.
//
// The listings per person and per door read the same passages and group them.
//
// Aim: the listing and the export each within 2x of the plain loop.
//
// The listings of the detailed report and of the entry and exit report also tell, in the
// same run, how they stand to the plain loop over their own statement: "plain_ms" one
// plain pass, "x_plain" a listing's time over it, "raw_MiB" the text of the rows that
// pass read (every value as text, in Qt's two bytes a character), "peak_MiB" how far the
// process's resident high-water mark rose over the listings, "x_raw" that over raw_MiB.
// Aim there: x_plain at most 2 and x_raw at most 3.

#include "bench/BenchMain.h"
#include "controls/TTarnGrid.h"
#include "core/TGlobals.h"
#include "core/TModalRunner.h"
#include "model/TMainClass.h"
#include "report_engine/TExcel.h"
#include "report_engine/TFormRaporTasarim.h"
#include "report_engine/TPrinterCompiler.h"
#include "report_engine/TPrinterReportControl.h"
#include "reports/TAyrintiliGecisRaporu.h"
#include "reports/TGrupluGecisRaporu.h"
#include "reports/TPersonelGirisCikisRaporu.h"
#include "reports/TPersonelIceridekilerDisaridakilerRaporu.h"
#include "tests/support/DbTestDatabase.h"
#include "tests/support/ReportSeed.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <fstream>
#include <map>
#include <string>
#include <cstring>
#include <malloc.h>
#include <utility>
#include <memory>

namespace {

constexpr int64_t kLogs = 1000000;

struct TBenchDatabase
{
    QTemporaryDir Home;
    std::unique_ptr<DbTestDatabase> Test;
    std::unique_ptr<TMainClass> Main;
    QString Problem;
};

std::map<TDBDialect::TEngine, TBenchDatabase> all;

TBenchDatabase& database(TDBDialect::TEngine engine)
{
    auto [it, fresh] = all.try_emplace(engine);
    TBenchDatabase& b = it->second;
    if (!fresh)
        return b;
    qputenv("PORTAVO_HOME", b.Home.path().toUtf8());
    b.Test = std::make_unique<DbTestDatabase>(engine);
    if (!b.Test->Ready()) {
        b.Problem = QString::fromStdString(b.Test->Problem());
        return b;
    }
    b.Main = TMainClass::Create(&b.Test->Info);
    if (!b.Main) {
        b.Problem = "database did not open";
        return b;
    }
    // an administrator, who sees every door: an operator without rights lists nothing
    b.Main->Operator().User_Type = 0;
    ReportSeed::Generate(b.Main->Database(), kLogs, 3000, 40, 200);
    // the planner's statistics of the new rows
    if (engine == TDBDialect::dePostgreSQL)
        b.Test->Raw({"ANALYZE"});
    return b;
}

std::unique_ptr<TTarnGrid> NewGrid()
{
    auto g = std::make_unique<TTarnGrid>();
    g->setAttribute(Qt::WA_DontShowOnScreen);
    g->resize(1000, 600);
    g->SetColCount(2);
    g->SetRowCount(2);
    g->Loaded();
    g->Set_Editable(false, -1);
    return g;
}

void WholeRange(TReportFilter& F)
{
    F.Begin_Time = tarnZaman::EncodeDateTime(2024, 1, 1);
    F.End_Time = tarnZaman::EncodeDateTime(2025, 1, 1);
    F.Gecis_Yonu = 0;
    F.Basarili_Gecisler = false;
    F.Basarisiz_Gecisler = false;
}

// One measured body: what it measures on the opened database; the rows one pass read.
using TBody = int64_t (*)(benchmark::State& state, TBenchDatabase& b);

// Every body runs the same way on either engine: the database made once, skipped with
// its problem when it could not be, the rows counted per pass.
void run(benchmark::State& state, TDBDialect::TEngine engine, TBody body)
{
    TBenchDatabase& b = database(engine);
    if (!b.Main) {
        state.SkipWithError(b.Problem.toStdString().c_str());
        return;
    }
    MainClass = b.Main.get();
    const int64_t rows = body(state, b);
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(state.iterations() * rows);
    MainClass = nullptr;
}

// One plain pass over Sql: its time and the bytes of its rows' text (every value as text).
struct TPlain
{
    double Ms = 0;
    double Text_Bytes = 0;
    int64_t Rows = 0;
};

TPlain plainPass(TVeritabani& Db, const QString& Sql)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(Db.Connection());
    q.setForwardOnly(true);
    q.exec(Sql);
    TPlain p;
    const int columns = q.record().count();
    qsizetype chars = 0;
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            chars += q.value(i).toString().size();
        ++p.Rows;
    }
    p.Ms = double(t.nsecsElapsed()) / 1e6;
    p.Text_Bytes = double(chars) * 2;
    return p;
}

// Runs the listing Listed of a report against a plain pass over Sql: the counters of the
// head of this file.
template <class TListed>
void measured(benchmark::State& state, TVeritabani& Db, const QString& Sql, TListed&& Listed)
{
    const TPlain plain = plainPass(Db, Sql);
    // what earlier passes freed goes back first, so that it is not counted as room to spare
    malloc_trim(0);
    const double before = StatusMiB("VmRSS:");
    ResetPeakMemory();
    QElapsedTimer t;
    int64_t passes = 0;
    double ns = 0;
    for (auto _ : state) {
        t.start();
        Listed();
        ns += double(t.nsecsElapsed());
        ++passes;
    }
    const double peak = StatusMiB("VmHWM:") - before;
    state.counters["plain_ms"] = plain.Ms;
    state.counters["x_plain"] = passes ? ns / 1e6 / double(passes) / plain.Ms : 0;
    state.counters["raw_MiB"] = plain.Text_Bytes / 1048576.0;
    state.counters["peak_MiB"] = peak;
    state.counters["x_raw"] = plain.Text_Bytes > 0 ? peak * 1048576.0 / plain.Text_Bytes : 0;
}

// The statement of the detailed report with its time markers filled in.
QString detailedStatement()
{
    TAyrintiliGecisRaporu report(nullptr, 0);
    WholeRange(*report.Filter);
    QString sql = report.Sorgu_Metni();
    sql.replace(":Begin_Time", QString::number(TDefaultDateTime::ToIndex(report.Filter->Begin_Time, false, false, false)));
    sql.replace(":End_Time", QString::number(TDefaultDateTime::ToIndex(report.Filter->End_Time, false, false, false)));
    return sql;
}

int64_t detailedListing(benchmark::State& state, TBenchDatabase& b)
{
    const QString sql = detailedStatement();
    auto grid = NewGrid();
    TAyrintiliGecisRaporu report(grid.get(), 0xC8C8C8);
    WholeRange(*report.Filter);
    measured(state, b.Main->Database(), sql, [&] { report.Raporla(); });
    state.counters["grid"] = double(grid->RowCount());
    return int64_t(report.Rows().size());
}

template <class TReport>
int64_t listing(benchmark::State& state, TBenchDatabase&)
{
    auto grid = NewGrid();
    TReport report(grid.get(), 0xC8C8C8);
    WholeRange(*report.Filter);
    for (auto _ : state)
        report.Raporla();
    return int64_t(report.Rows().size());
}

// The rows listed once; the spreadsheet and the desktop stand by.
struct TListed
{
    explicit TListed(TBenchDatabase& B) : Grid(NewGrid()), Report(Grid.get(), 0xC8C8C8)
    {
        MainClass = B.Main.get();
        TMainClass::Excel_Sheet_Opener() = &TExcel::Open_Shared_Sheet;
        TExcelApplication::Opener() = [](const QString& File) {
            QFile::remove(File);
            return true;
        };
        TGlobals::ReportCompiler() = [](const QString& File) {
            TFormRaporTasarim form;
            TPrinterReportCompiler().Compile(File, form);
        };
        WholeRange(*Report.Filter);
        Report.Raporla();
    }
    ~TListed()
    {
        TGlobals::ReportCompiler() = nullptr;
        TExcelApplication::Opener() = nullptr;
        TMainClass::Excel_Sheet_Opener() = nullptr;
        MainClass = nullptr;
    }
    std::unique_ptr<TTarnGrid> Grid;
    TAyrintiliGecisRaporu Report;
};

int64_t exportSheet(benchmark::State& state, TBenchDatabase& b)
{
    TListed listed(b);
    for (auto _ : state)
        listed.Report.Rapor_Excele_Aktar(nullptr, nullptr);
    return int64_t(listed.Report.Rows().size());
}

int64_t printLines(benchmark::State& state, TBenchDatabase& b)
{
    TListed listed(b);
    TPrinterReportControl rpt;
    int lines = 0;
    // the preview is where the lines are counted and let go
    TModalRunner::Hook() = [&](QDialog&) {
        lines = rpt.Lines.Count();
        return 0;
    };
    for (auto _ : state)
        listed.Report.Rapor_Onizleme(rpt, nullptr, nullptr);
    TModalRunner::Hook() = nullptr;
    state.counters["lines"] = lines;
    return int64_t(listed.Report.Rows().size());
}

int64_t plainLoop(benchmark::State& state, TBenchDatabase& b)
{
    const QString sql = detailedStatement();
    int64_t rows = 0;
    for (auto _ : state) {
        QSqlQuery q(b.Main->Database().Connection());
        q.setForwardOnly(true);
        q.exec(sql);
        // a checksum only: it may wrap
        uint64_t sum = 0;
        qsizetype chars = 0;
        rows = 0;
        while (q.next()) {
            for (int i : {0, 1, 3, 9, 10, 11, 13})
                sum += uint64_t(q.value(i).toLongLong());
            sum += uint64_t(int64_t(q.value(2).toDouble()));
            for (int i : {4, 5, 6, 7, 8, 12, 14, 15, 16, 17, 18, 19})
                chars += q.value(i).toString().size();
            ++rows;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    return rows;
}

// The entry and exit listing (persons, passages, attaching, pairing, grid) and the
// inside and outside listing (persons, each one's latest passage, grid), each against a
// plain loop over its own passages statement reading the same rows.

// A statement with its time markers filled in, read by a plain query.
QString plainStatement(TADOQuery& Query, const TReportFilter& F)
{
    QString sql = Query.SQL.Text();
    sql.replace(":Begin_Time", QString::number(TDefaultDateTime::ToIndex(F.Begin_Time, false, false, false)));
    sql.replace(":End_Time", QString::number(TDefaultDateTime::ToIndex(F.End_Time, false, false, false)));
    return sql;
}

int64_t plainRead(TVeritabani& Db, const QString& Sql)
{
    QSqlQuery q(Db.Connection());
    q.setForwardOnly(true);
    q.exec(Sql);
    // a checksum only: it may wrap
    uint64_t sum = 0;
    int64_t rows = 0;
    qsizetype chars = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int i = 0; i < columns; ++i) {
            const QVariant v = q.value(i);
            if (v.typeId() == QMetaType::QString)
                chars += v.toString().size();
            else
                sum += uint64_t(v.toLongLong());
        }
        ++rows;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
    return rows;
}

int64_t attached(const TReportPersonInputOutput& List)
{
    int64_t n = 0;
    for (int64_t i = 0; i < List.Count(); ++i)
        n += List.Get_Item(i)->Logs.Count();
    return n;
}

// Every generated person has an access group.
void accessGroups(TBenchDatabase& b)
{
    auto q = b.Main->Database().CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("UPDATE Persons SET Code_Access_Groups = 1 WHERE Code_Access_Groups IS NULL OR Code_Access_Groups = 0");
    q->ExecSQL();
    tarnDB::DestroyDataSet(q);
}

template <class TReport>
int64_t personListing(benchmark::State& state, TBenchDatabase& b)
{
    accessGroups(b);
    auto grid = NewGrid();
    TReport report(grid.get(), 0xC8C8C8);
    WholeRange(*report.Filter);
    report.Filter->Inside_Outside_Status = 2;
    for (auto _ : state)
        report.Raporla();
    state.counters["grid"] = double(grid->RowCount());
    return attached(report.Person_List);
}

// The entry and exit listing with the counters of the head of this file.
int64_t entryExitListing(benchmark::State& state, TBenchDatabase& b)
{
    accessGroups(b);
    QString sql;
    {
        TPersonelGirisCikisRaporu report(nullptr, 0);
        WholeRange(*report.Filter);
        TADOQuery q(nullptr);
        report.Log_Sorgusu(q);
        sql = plainStatement(q, *report.Filter);
    }
    auto grid = NewGrid();
    TPersonelGirisCikisRaporu report(grid.get(), 0xC8C8C8);
    WholeRange(*report.Filter);
    measured(state, b.Main->Database(), sql, [&] { report.Raporla(); });
    state.counters["grid"] = double(grid->RowCount());
    return attached(report.Person_List);
}

template <class TReport>
int64_t personPlain(benchmark::State& state, TBenchDatabase& b)
{
    accessGroups(b);
    QString sql;
    {
        TReport report(nullptr, 0);
        WholeRange(*report.Filter);
        TADOQuery q(nullptr);
        report.Log_Sorgusu(q);
        sql = plainStatement(q, *report.Filter);
    }
    int64_t rows = 0;
    for (auto _ : state)
        rows = plainRead(b.Main->Database(), sql);
    return rows;
}

struct TCase
{
    const char* Name;
    TBody Body;
    int Iterations;
};

const TCase Cases[] = {
    {"listing", detailedListing, 3},
    {"plainLoop", plainLoop, 3},
    {"exportSheet", exportSheet, 1},
    {"printLines", printLines, 1},
    {"entryExit", entryExitListing, 3},
    {"entryExitPlain", personPlain<TPersonelGirisCikisRaporu>, 3},
    {"insideOutside", personListing<TPersonelIceridekilerDisaridakilerRaporu>, 3},
    {"insideOutsidePlain", personPlain<TPersonelIceridekilerDisaridakilerRaporu>, 3},
    {"perPerson", listing<TPersonelBazindaAyrintiliGecisRaporu>, 3},
    {"perDoor", listing<TKapiBazindaAyrintiliGecisRaporu>, 3},
};

} // namespace

int main(int argc, char** argv)
{
    for (const auto& [engine, name] : {std::pair{TDBDialect::deSQLite, "SQLite"},
                                       std::pair{TDBDialect::dePostgreSQL, "PostgreSQL"}})
        for (const TCase& c : Cases)
            benchmark::RegisterBenchmark((std::string(c.Name) + "/" + name).c_str(), run, engine, c.Body)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(c.Iterations);
    BenchDatabasesRelease().push_back([] { all.clear(); }); // connections go before Qt does
    return RunBenchmarks(argc, argv, TBenchApp::Widgets);
}
