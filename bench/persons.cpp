// The person tree of 100 000 persons in 1 000 folders: loading it, and turning it into a
// panel's user list, each against a plain forward-only QSqlQuery over the same rows, on
// SQLite and (when the test server variables are set) PostgreSQL.

#include "core/TVeritabani.h"
#include "model/TPersoneller.h"
#include "tests/support/DbTestDatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

constexpr int kFolders = 1000;
constexpr int kPersons = 100000;
constexpr int64_t kOrg = 1;
constexpr int64_t kGroup = 10;

struct TBenchDatabase
{
    std::unique_ptr<DbTestDatabase> Test;
    std::unique_ptr<TVeritabani> Db;
    std::unique_ptr<TPersoneller> Persons;
    TAccessGroups::TAccessGroupList Groups;
    QString Problem;
};

std::map<TDBDialect::TEngine, TBenchDatabase> all;

QString series(TDBDialect::TEngine engine, int Count)
{
    return engine == TDBDialect::dePostgreSQL
               ? QString("SELECT g FROM generate_series(1, %1) AS g").arg(Count)
               : QString("WITH RECURSIVE c(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM c WHERE g < %1) SELECT g FROM c")
                     .arg(Count);
}

void exec(TVeritabani& Db, const QString& Sql)
{
    auto q = Db.CreateQuery(Sql, false, ctOpenForwardOnly);
    q->ExecSQL();
}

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
    TVeritabani& db = *b.Db;
    const QString cols = "(Code, Code_Parent, Code_Parent_Organizasyon, Code_Access_Groups, Deleted, Item_No, "
                         "Group_Type, Display_Name, Organizasyon_Text, Ad, Soyad, Sicil_No, Kart_No1, Sifre, EPosta, "
                         "Kontor, Index_Ad_Soyad, Access_Doors)";
    exec(db, "INSERT INTO Persons " + cols +
                 " VALUES (1, 0, 1, 0, 0, 0, 0, 'Org', 'Org', '', '', 1, 0, 0, '@', 0, 'org', NULL)");
    exec(db, "INSERT INTO Persons " + cols +
                 " SELECT 100 + g, 1, 1, 0, 0, g, 1, 'Klasör ' || g, 'Org', '', '', g, 0, " +
                 "0, '@', 0, 'klasor' || g, NULL FROM (" + series(engine, kFolders) + ") AS r");
    exec(db, "INSERT INTO Persons " + cols + " SELECT 1000000 + g, 101 + (g % " + QString::number(kFolders) +
                 "), 1, 10, 0, 0, 2, 'Ad' || g || ' Soyad', 'Org', 'Ad' || g, 'Soyad', 5000000 + g, 4000000000 + g, " +
                 "g % 7, '@', 0, 'ad' || g || 'soyad', NULL FROM (" + series(engine, kPersons) + ") AS r");
    if (engine == TDBDialect::dePostgreSQL)
        exec(db, "ANALYZE Persons");
    b.Persons = std::make_unique<TPersoneller>(&db);
    auto* g = b.Groups.Add(new TAccessGroups::TAccessGroup);
    g->Code = kGroup;
    for (int r = 1; r <= 4; ++r) {
        auto* e = g->Children.Add(new TAccessGroups::TAccessGroup);
        e->Code = 100 + r;
        e->Reader_Num = r;
        e->Access_Group_Code = r;
        e->Info.Day_Periods.Periods[0].Begin = 480;
        e->Info.Day_Periods.Periods[0].End = 1020;
    }
    return b;
}

bool ready(benchmark::State& state, TBenchDatabase& b)
{
    if (!b.Db)
        state.SkipWithError(b.Problem.toStdString().c_str());
    return b.Db != nullptr;
}

// Every column of every row, as a caller of the plain driver would read them.
int64_t plainRead(TVeritabani& Db, const QString& Sql, int Levels)
{
    int64_t sum = 0;
    for (int i = 0; i < Levels; ++i) {
        QSqlQuery q(Db.Connection());
        q.setForwardOnly(true);
        q.exec(Sql);
        const int n = q.record().count();
        while (q.next())
            for (int c = 0; c < n; ++c) {
                const QVariant v = q.value(c);
                sum += v.typeId() == QMetaType::QString ? v.toString().size() : v.toLongLong();
            }
    }
    return sum;
}

void loadTree(benchmark::State& state, TDBDialect::TEngine engine)
{
    TBenchDatabase& b = database(engine);
    if (!ready(state, b))
        return;
    for (auto _ : state) {
        b.Persons->Load_Tree(nullptr, 0);
        benchmark::DoNotOptimize(b.Persons->Root.Person_Count);
    }
    if (b.Persons->Root.Person_Count != kPersons)
        state.SkipWithError("the tree did not load whole");
    b.Persons->Root.Clear();
    state.SetItemsProcessed(state.iterations() * kPersons);
}

void loadPlain(benchmark::State& state, TDBDialect::TEngine engine)
{
    TBenchDatabase& b = database(engine);
    if (!ready(state, b))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(plainRead(
            *b.Db, "SELECT * FROM Persons WHERE Deleted = 0 ORDER BY Code_Parent, Item_No, Index_Ad_Soyad, Code", 1));
    state.SetItemsProcessed(state.iterations() * kPersons);
}

void deviceUsers(benchmark::State& state, TDBDialect::TEngine engine)
{
    TBenchDatabase& b = database(engine);
    if (!ready(state, b))
        return;
    TPDeviceLib::TUserLib::TUsers users;
    for (auto _ : state) {
        b.Persons->Build_Device_Users(&b.Groups, &users, true, 0);
        benchmark::DoNotOptimize(users.Count());
    }
    if (users.Count() < kPersons)
        state.SkipWithError("users are missing");
    state.SetItemsProcessed(state.iterations() * kPersons);
}

void deviceUsersPlain(benchmark::State& state, TDBDialect::TEngine engine)
{
    TBenchDatabase& b = database(engine);
    if (!ready(state, b))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            plainRead(*b.Db, "SELECT * FROM Persons WHERE Deleted = 0 AND Group_Type IN (2, 3) ORDER BY Kart_No1", 1));
    state.SetItemsProcessed(state.iterations() * kPersons);
}

} // namespace

BENCHMARK_CAPTURE(loadTree, SQLite, TDBDialect::deSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadPlain, SQLite, TDBDialect::deSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(deviceUsers, SQLite, TDBDialect::deSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(deviceUsersPlain, SQLite, TDBDialect::deSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadTree, PostgreSQL, TDBDialect::dePostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadPlain, PostgreSQL, TDBDialect::dePostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(deviceUsers, PostgreSQL, TDBDialect::dePostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(deviceUsersPlain, PostgreSQL, TDBDialect::dePostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    all.clear(); // connections go before Qt does
    return 0;
}
