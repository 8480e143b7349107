// Bulk read of 100 000 passage rows through TADOQueryRS against a plain QSqlQuery loop
// over the same rows, on SQLite and (when the test server variables are set) PostgreSQL.

#include "bench/BenchDatabase.h"

#include <QCoreApplication>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;
// The plain query reads these columns by position, 0 for Id to 5 for Door_Name, so a change of
// order must be repeated there.
const QString kSelect = "SELECT Id, Code_Persons, Card_Id, Indeks, Person_Name, Door_Name FROM Logs ORDER BY Id";

// Opens and fills the engine's database on the first call; later benchmarks of that engine read
// the same rows. The fill is skipped when opening failed.
TBenchDatabase& database(TDBDialect::TEngine engine)
{
    return BenchDatabase<>(engine, [](TBenchDatabase& b, TDBDialect::TEngine e) {
        auto q = b.Db->CreateQuery(ctOpenForwardOnly);
        q->SQL.Add("INSERT INTO Logs (Code_Persons, Card_Id, Indeks, Person_Name, Door_Name)");
        // Row g = 500 gets person code 0, card 4000000500, index 800000500 and door 'Kapı 20'. Id
        // is left to the database.
        q->SQL.Add("SELECT g % 500, 4000000000 + g, 800000000 + g, 'Ad Soyad ' || g, 'Kapı ' || (g % 40) FROM (" +
                   TBenchDatabase::Series(e, kRows) + ") AS r");
        q->ExecSQL();
        tarnDB::DestroyDataSet(q);
    });
}

void readThroughRecordset(benchmark::State& state, TDBDialect::TEngine engine)
{
    TBenchDatabase& b = database(engine);
    if (!b.Usable(state))
        return;
    for (auto _ : state) {
        // Created inside the timed loop, so each iteration pays for running the query as well as
        // reading the rows.
        auto q = b.Db->CreateQueryRS(kSelect, true, ctOpenForwardOnly);
        int64_t sum = 0;
        qsizetype chars = 0;
        while (!q->Eof()) {
            // Fields are looked up by name on every row, a cost the positional baseline does not
            // have.
            sum += q->FieldByName("Id").AsLargeInt();
            sum += q->FieldByName("Code_Persons").AsLargeInt();
            sum += q->FieldByName("Card_Id").AsLargeInt();
            sum += q->FieldByName("Indeks").AsLargeInt();
            chars += q->FieldByName("Person_Name").AsString().size();
            chars += q->RS().AsString("Door_Name").size();
            q->Next();
        }
        // Keeps the compiler from dropping reads whose results nobody uses.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void readThroughPlainQuery(benchmark::State& state, TDBDialect::TEngine engine)
{
    TBenchDatabase& b = database(engine);
    if (!b.Usable(state))
        return;
    for (auto _ : state) {
        QSqlQuery q(b.Db->Connection());
        // Must be set before exec to take effect; it spares Qt from caching rows for backward
        // moves.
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

// For each engine, the first benchmark to run also fills the database, before its timed loop
// starts. Without a PostgreSQL database, its pair is reported as skipped.
BENCHMARK_CAPTURE(readThroughRecordset, SQLite, TDBDialect::deSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readThroughPlainQuery, SQLite, TDBDialect::deSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readThroughRecordset, PostgreSQL, TDBDialect::dePostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readThroughPlainQuery, PostgreSQL, TDBDialect::dePostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
