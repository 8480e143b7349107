// The person tree of 100 000 persons in 1 000 folders: loading it, and turning it into a
// panel's user list, each against a plain forward-only QSqlQuery over the same rows, on
// SQLite and (when the test server variables are set) PostgreSQL.

#include "bench/BenchDatabase.h"
#include "model/TPersoneller.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <malloc.h>

namespace {

constexpr int kFolders = 1000;
constexpr int kPersons = 100000;
// Has to equal the literal 10 that fill writes into the persons' Code_Access_Groups; otherwise the
// persons would point to a group that Groups does not hold.
constexpr int64_t kGroup = 10;

struct TPersonsDatabase : TBenchDatabase
{
    // Destroyed before the base's Db, whose pointer it was given.
    std::unique_ptr<TPersoneller> Persons;
    // Built in memory by fill and handed to Build_Device_Users by pointer; fill writes no group
    // rows to the database.
    TAccessGroups::TAccessGroupList Groups;
};

// One organisation, 1 000 folders below it and 100 persons in each, all of access group 10,
// whose four doors lie on the panel of four readers.
void fill(TPersonsDatabase& b, TDBDialect::TEngine engine)
{
    // The three INSERTs below match these columns by position, so a column added here needs a
    // value at the same place in each of them.
    const QString cols = "(Code, Code_Parent, Code_Parent_Organizasyon, Code_Access_Groups, Deleted, Item_No, "
                         "Group_Type, Display_Name, Organizasyon_Text, Ad, Soyad, Sicil_No, Kart_No1, Sifre, EPosta, "
                         "Kontor, Index_Ad_Soyad, Access_Doors)";
    b.Exec("INSERT INTO Persons " + cols +
           " VALUES (1, 0, 1, 0, 0, 0, 0, 'Org', 'Org', '', '', 1, 0, 0, '@', 0, 'org', NULL)");
    b.Exec("INSERT INTO Persons " + cols + " SELECT 100 + g, 1, 1, 0, 0, g, 1, 'Klasör ' || g, 'Org', '', '', g, 0, " +
           "0, '@', 0, 'klasor' || g, NULL FROM (" + TBenchDatabase::Series(engine, kFolders) + ") AS r");
    // For g = 2500 this gives code 1002500, parent 101 + 500 = 601, card number 4000002500 and
    // Sifre 2500 % 7 = 1. The card numbers exceed the signed 32-bit maximum of 2147483647, so they
    // need a wider or unsigned type wherever they are read.
    b.Exec("INSERT INTO Persons " + cols + " SELECT 1000000 + g, 101 + (g % " + QString::number(kFolders) +
           "), 1, 10, 0, 0, 2, 'Ad' || g || ' Soyad', 'Org', 'Ad' || g, 'Soyad', 5000000 + g, 4000000000 + g, " +
           "g % 7, '@', 0, 'ad' || g || 'soyad', NULL FROM (" + TBenchDatabase::Series(engine, kPersons) + ") AS r");
    if (engine == TDBDialect::dePostgreSQL)
        b.Exec("ANALYZE Persons");
    // Only created here, not loaded: loadTree has to time the loading itself.
    b.Persons = std::make_unique<TPersoneller>(b.Db.get());
    auto* g = b.Groups.Add(new TAccessGroups::TAccessGroup);
    g->Code = kGroup;
    // The entries get reader numbers 1 to 4, matching the Reader_Count of 4 that deviceUsers sets
    // on its list.
    for (int r = 1; r <= 4; ++r) {
        auto* e = g->Children.Add(new TAccessGroups::TAccessGroup);
        e->Code = 100 + r;
        e->Reader_Num = r;
        e->Access_Group_Code = r;
        e->Info.Day_Periods.Periods[0].Begin = 480;
        e->Info.Day_Periods.Periods[0].End = 1020;
    }
}

TPersonsDatabase& database(TDBDialect::TEngine engine) { return BenchDatabase<TPersonsDatabase>(engine, fill); }

// Every column of every row, as a caller of the plain driver would read them.
int64_t plainRead(TVeritabani& Db, const QString& Sql)
{
    // Makes use of each value read, so that the reading cannot be optimised away: strings add
    // their length, other types their integer value, and NULL adds 0. The largest column,
    // Kart_No1, adds up to about 4e14, far below the int64_t limit.
    int64_t sum = 0;
    QSqlQuery q(Db.Connection());
    // Has to be set before exec; it spares the driver from keeping rows already passed.
    q.setForwardOnly(true);
    q.exec(Sql);
    // Taken once, because record() returns a whole record object, which would be costly to fetch
    // for each row.
    const int n = q.record().count();
    while (q.next())
        for (int c = 0; c < n; ++c) {
            const QVariant v = q.value(c);
            sum += v.typeId() == QMetaType::QString ? v.toString().size() : v.toLongLong();
        }
    return sum;
}

void loadTree(benchmark::State& state, TDBDialect::TEngine engine)
{
    TPersonsDatabase& b = database(engine);
    if (!b.Usable(state))
        return;
    for (auto _ : state) {
        b.Persons->Load_Tree(nullptr, 0);
        benchmark::DoNotOptimize(b.Persons->Root.Person_Count);
    }
    // The count has to be exact after several passes too, so this catches a load that adds to the
    // nodes of the pass before as well as an incomplete one.
    if (b.Persons->Root.Person_Count != kPersons)
        state.SkipWithError("the tree did not load whole");
    // The database object outlives this run. Nodes left here would stay resident and raise the
    // peak that deviceUsers reports later.
    b.Persons->Root.Clear();
    state.SetItemsProcessed(state.iterations() * kPersons);
}

void loadPlain(benchmark::State& state, TDBDialect::TEngine engine)
{
    TPersonsDatabase& b = database(engine);
    if (!b.Usable(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(plainRead(
            *b.Db, "SELECT * FROM Persons WHERE Deleted = 0 ORDER BY Code_Parent, Item_No, Index_Ad_Soyad, Code"));
    // The statement also returns Org and the folders, 101 001 rows in total, but the rate counts
    // persons, as in loadTree.
    state.SetItemsProcessed(state.iterations() * kPersons);
}

void deviceUsers(benchmark::State& state, TDBDialect::TEngine engine)
{
    TPersonsDatabase& b = database(engine);
    if (!b.Usable(state))
        return;
    ResetPeakMemory();
    // Bytes in use on the heap before the list exists; the difference taken after the loop is then
    // what the list holds. It has to be read before users is constructed.
    const size_t heap = mallinfo2().uordblks;
    {
        // The inner scope frees the list before the function reports. The heap is therefore read
        // inside it, while the peak, a high-water mark, can still be reported after it.
        TPDeviceLib::TUserLib::TUsers users;
        users.Reader_Count = 4;
        for (auto _ : state) {
            // No Load_Tree comes before this, and loadTree leaves Root cleared, so the call cannot
            // count on nodes in memory.
            b.Persons->Build_Device_Users(&b.Groups, &users, true, 0);
            benchmark::DoNotOptimize(users.Count());
        }
        if (users.Count() < kPersons)
            state.SkipWithError("users are missing");
        // what the list holds, as the heap counts it
        const double held = double(mallinfo2().uordblks - heap);
        // Decimal megabytes: 20 000 000 bytes held for 100 000 users would show as 20 here and as
        // 200 bytes per user.
        state.counters["users_MB"] = held / 1e6;
        state.counters["bytes_per_user"] = held / double(users.Count());
    }
    state.SetItemsProcessed(state.iterations() * kPersons);
    ReportPeakMemory(state);
}

void deviceUsersPlain(benchmark::State& state, TDBDialect::TEngine engine)
{
    TPersonsDatabase& b = database(engine);
    if (!b.Usable(state))
        return;
    // The type filter drops Org (0) and the folders (1), which leaves the 100 000 persons.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            plainRead(*b.Db, "SELECT * FROM Persons WHERE Deleted = 0 AND Group_Type IN (2, 3) ORDER BY Kart_No1"));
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

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
