#pragma once
// A throwaway database per engine for the benchmarks: SQLite in a temporary station
// folder, PostgreSQL on the test server that ./test starts (skipped, with the reason,
// when its variables are not set).

#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "tests/support/DbTestDatabase.h"
#include "bench/BenchMain.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

class TBenchDatabase
{
public:
    std::unique_ptr<DbTestDatabase> Test;
    std::unique_ptr<TVeritabani> Db;
    QString Problem;

    virtual ~TBenchDatabase() = default;

    // False, with Problem set and no Db, when the engine's database cannot be had.
    bool Open(TDBDialect::TEngine Engine)
    {
        Test = std::make_unique<DbTestDatabase>(Engine);
        if (!Test->Ready()) {
            Problem = QString::fromStdString(Test->Problem());
            return false;
        }
        Db = std::make_unique<TVeritabani>(Test->Info);
        if (!Db->Connected()) {
            Problem = "database did not open";
            Db.reset();
            return false;
        }
        return true;
    }

    // A query of one column g holding 1 .. Rows, as the engine writes a series.
    static QString Series(TDBDialect::TEngine Engine, int Rows)
    {
        return Engine == TDBDialect::dePostgreSQL
                   ? QString("SELECT g FROM generate_series(1, %1) AS g").arg(Rows)
                   : QString("WITH RECURSIVE c(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM c WHERE g < %1) "
                             "SELECT g FROM c")
                         .arg(Rows);
    }

    void Exec(const QString& Sql)
    {
        auto q = Db->CreateQuery(Sql, false, ctOpenForwardOnly);
        q->ExecSQL();
        tarnDB::DestroyDataSet(q);
    }

    // Skips the benchmark when the database is missing.
    bool Usable(benchmark::State& State)
    {
        if (Db)
            return true;
        State.SkipWithError(Problem.toStdString().c_str());
        return false;
    }
};

// The benchmark program's databases, one per engine, made by Fill on first use.
template <class T = TBenchDatabase>
T& BenchDatabase(TDBDialect::TEngine Engine, const std::type_identity_t<std::function<void(T&, TDBDialect::TEngine)>>& Fill)
{
    static std::map<TDBDialect::TEngine, T> all;
    static const bool registered = (BenchDatabasesRelease().push_back([] { all.clear(); }), true);
    (void)registered;
    auto [it, fresh] = all.try_emplace(Engine);
    if (fresh && it->second.Open(Engine))
        Fill(it->second, Engine);
    return it->second;
}
