// Bulk read of 100 000 passage rows through TADOQueryRS against a plain QSqlQuery loop
// over the same rows, on SQLite and (when the test server variables are set) PostgreSQL.

#include "core/TVeritabani.h"
#include "tests/support/DbTestDatabase.h"

#include <QCoreApplication>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

constexpr int kRows = 100000;
const QString kSelect = "SELECT Id, Code_Persons, Card_Id, Indeks, Person_Name, Door_Name FROM Logs ORDER BY Id";

struct TBenchDatabase
{
    std::unique_ptr<DbTestDatabase> Test;
    std::unique_ptr<TVeritabani> Db;
    QString Problem;
};

std::map<TDBDialect::TEngine, TBenchDatabase> all;

TBenchDatabase& database(TDBDialect::TEngine engine)
{
    auto [it, fresh] = all.try_emplace(engine);
    TBenchDatabase& b = it->second;
    if (!fresh)
        return b;
    b.Test = std::make_unique<DbTestDatabase>(engine);
    if (!b.Test->Ready()) {
        b.Problem = QString::fromStdString(b.Test->Problem());
        return b;
    }
    b.Db = std::make_unique<TVeritabani>(b.Test->Info);
    if (!b.Db->Connected()) {
        b.Problem = "database did not open";
        return b;
    }
    const QString rows = engine == TDBDialect::dePostgreSQL
                             ? QString("SELECT g FROM generate_series(1, %1) AS g").arg(kRows)
                             : QString("WITH RECURSIVE c(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM c WHERE g < %1) "
                                       "SELECT g FROM c")
                                   .arg(kRows);
    auto q = b.Db->CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("INSERT INTO Logs (Code_Persons, Card_Id, Indeks, Person_Name, Door_Name)");
    q->SQL.Add("SELECT g % 500, 4000000000 + g, 800000000 + g, 'Ad Soyad ' || g, 'Kapı ' || (g % 40) FROM (" + rows +
               ") AS r");
    q->ExecSQL();
    return b;
}

void readThroughRecordset(benchmark::State& state, TDBDialect::TEngine engine)
{
    TBenchDatabase& b = database(engine);
    if (!b.Db) {
        state.SkipWithError(b.Problem.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        auto q = b.Db->CreateQueryRS(kSelect, true, ctOpenForwardOnly);
        int64_t sum = 0;
        qsizetype chars = 0;
        while (!q->Eof()) {
            sum += q->FieldByName("Id").AsLargeInt();
            sum += q->FieldByName("Code_Persons").AsLargeInt();
            sum += q->FieldByName("Card_Id").AsLargeInt();
            sum += q->FieldByName("Indeks").AsLargeInt();
            chars += q->FieldByName("Person_Name").AsString().size();
            chars += q->RS().AsString("Door_Name").size();
            q->Next();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void readThroughPlainQuery(benchmark::State& state, TDBDialect::TEngine engine)
{
    TBenchDatabase& b = database(engine);
    if (!b.Db) {
        state.SkipWithError(b.Problem.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        QSqlQuery q(b.Db->Connection());
        q.setForwardOnly(true);
        q.exec(kSelect);
        int64_t sum = 0;
        qsizetype chars = 0;
        while (q.next()) {
            sum += q.value(0).toLongLong() + q.value(1).toLongLong() + q.value(2).toLongLong() +
                   q.value(3).toLongLong();
            chars += q.value(4).toString().size() + q.value(5).toString().size();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK_CAPTURE(readThroughRecordset, SQLite, TDBDialect::deSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readThroughPlainQuery, SQLite, TDBDialect::deSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readThroughRecordset, PostgreSQL, TDBDialect::dePostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readThroughPlainQuery, PostgreSQL, TDBDialect::dePostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    all.clear(); // connections go before Qt does
    return 0;
}
