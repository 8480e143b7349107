// The log writer storing 10 000 panel records matched to persons by card, against a
// plain prepared insert of the same rows in one transaction, on SQLite and (when the
// test server variables are set) PostgreSQL; on SQLite also against the same insert
// bound through SQLite's own calls (vs_direct). batches: the same records as monitoring
// stores them, 1000 at a time, each after its roll-back count is committed: synced
// (durable_logs_per_s) beside not synced (lazy_logs_per_s), alternately in each iteration.

#include "bench/BenchDatabase.h"
#include "core/tarnZaman.h"
#include "model/TDevice.h"
#include "model/TDevicesMan.h"
#include "model/TLogs.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

namespace {

// One count drives the whole benchmark: the persons seeded, the records in a batch, the rows of
// both plain inserts and the number TLogs::Save must return. At one record a second from 08:00:00
// the last falls at 10:46:40, so the rows share one day.
constexpr int kRecords = 10000;
// Cards run from 4000000001 to 4000010000, above the signed 32-bit maximum of 2147483647, so card
// values must stay 64-bit on their way into the database.
constexpr int64_t kFirstCard = 4000000000LL;

// Seeds one person for each number g of the series, with code g and card kFirstCard + g. Record i
// therefore belongs to person i, named "Ad<i> Soyad", and the plain inserts can write that code
// and name directly while the writer has to find them by card.
TBenchDatabase& database(TDBDialect::TEngine engine)
{
    return BenchDatabase<>(engine, [](TBenchDatabase& b, TDBDialect::TEngine e) {
        b.Exec("INSERT INTO Persons (Code, Group_Type, Ad, Soyad, Sicil_No, Kart_No1, Kart_No2, Sifre) "
               "SELECT g, 2, 'Ad' || g, 'Soyad', 0, " +
               QString::number(kFirstCard) + " + g, 0, 0 FROM (" + TBenchDatabase::Series(e, kRecords) + ") AS r");
        // the panel the records come from: a passage of no device is not stored
        b.Exec("INSERT INTO Devices (Code, Device_Name) VALUES (7, 'Panel')");
        // PostgreSQL has no planner statistics for a freshly filled table until it is analyzed,
        // and without them it could choose a poor plan for the card lookup.
        if (e == TDBDialect::dePostgreSQL)
            b.Exec("ANALYZE Persons");
    });
}

void fill(TPDeviceLib::TLogLib::TLogs& Batch)
{
    // A TDateTime counts days, so i / 86400.0 adds i seconds: record 1 is at 08:00:01 with card
    // 4000000001. Both plain inserts repeat this base and step, and a change here must be made
    // there too.
    const TDateTime base = tarnZaman::EncodeDateTime(2024, 3, 5, 8, 0, 0);
    for (int i = 1; i <= kRecords; ++i) {
        auto* r = Batch.Add(new TPDeviceLib::TLogLib::TLog(base + i / 86400.0));
        r->Source = "10.0.0.5";
        r->Card_Info = uint64_t(kFirstCard + i);
        r->Reader = 1;
    }
}

// A day's records and the panel they come from.
struct TBatch
{
    TBatch()
    {
        fill(Logs);
        // Must match the device seeded in database(), and the literal 7 and 'Panel' in the plain
        // inserts.
        Device.Code = 7;
        Device.Device_Name = "Panel";
    }
    TPDeviceLib::TLogLib::TLogs Logs;
    TDevice Device;
};

void writer(benchmark::State& state, TDBDialect::TEngine engine)
{
    TBenchDatabase& b = database(engine);
    if (!b.Usable(state))
        return;
    TBatch batch;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied with the clock paused, so each iteration stores into an empty table and the
        // deletion is not charged to the writer.
        b.Exec("DELETE FROM Logs");
        state.ResumeTiming();
        // The count matters because the throughput below assumes that kRecords rows were stored in
        // each iteration.
        if (TLogs::Save(*b.Db, batch.Logs, batch.Device, nullptr) != kRecords)
            state.SkipWithError("the batch was not stored whole");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The same rows through one plain prepared insert in one transaction.
bool plainInsert(TBenchDatabase& b)
{
    const TDateTime base = tarnZaman::EncodeDateTime(2024, 3, 5, 8, 0, 0);
    bool ok = true;
    b.Db->InTransaction([&] {
        QSqlQuery q(b.Db->Connection());
        // The eleven placeholders are filled by position: device, person, card, time, hour, the
        // name twice, then Indeks, IndeksT, IndeksS and Indeks_Now. A column added or moved here
        // needs the same change in the bindings below and in plainInsertDirect.
        q.prepare("INSERT INTO Logs (Code_Devices, Code_Persons, Code_Doors, Code_Doors_Group, Code_Cars, "
                  "Code_Ozel_Grup1, Code_Ozel_Grup2, Code_Ozel_Grup3, Code_Ozel_Grup4, Reader_Num, Direction, "
                  "Card_Id, Registration_Number, Log_Time, Log_Hour, Event, Person_Name_Car, Person_Name, "
                  "Door_Name, Door_Group_Name, Plaka_No, Group_Type, Ozel_Grup1_Text, Ozel_Grup2_Text, "
                  "Ozel_Grup3_Text, Ozel_Grup4_Text, Indeks, IndeksT, IndeksS, Indeks_Now) VALUES (?, ?, 0, 0, "
                  "0, 0, 0, 0, 0, 1, 0, ?, 0, ?, ?, 0, ?, ?, 'Panel', '', '', 2, '', '', '', '', ?, ?, ?, ?)");
        for (int i = 1; i <= kRecords; ++i) {
            const TDateTime t = base + i / 86400.0;
            const QString name = QString("Ad%1 Soyad").arg(i);
            // After each exec, addBindValue starts again at the first placeholder, so one prepared
            // statement serves all the rows.
            q.addBindValue(7);
            q.addBindValue(qlonglong(i));
            q.addBindValue(qlonglong(kFirstCard + i));
            q.addBindValue(t);
            q.addBindValue(tarnZaman::TimeOf(t));
            q.addBindValue(name);
            q.addBindValue(name);
            q.addBindValue(qlonglong(tarnZaman::DateTimeToSecond(t, true)));
            // The date part alone, so this value is the same in every row of the batch.
            q.addBindValue(qlonglong(tarnZaman::DateTimeToSecond(tarnZaman::DateOf(t), true)));
            q.addBindValue(qlonglong(tarnZaman::TimeToMilliSecond(t)));
            q.addBindValue(qlonglong(tarnZaman::DateTimeToMilliSecond(tarnZaman::Now(), true)));
            // exec stands first so that it runs even after an earlier failure; one failed row
            // keeps ok false to the end.
            ok = q.exec() && ok;
        }
    });
    return ok;
}

// The same rows again, bound through SQLite's own calls as the writer binds them on the
// file engine (Qt keeps a generated name for every value it binds by position).
bool plainInsertDirect(TBenchDatabase& b)
{
    const QVariant handle = b.Db->Connection().driver()->handle();
    // Qt hands out the handle as a variant holding a sqlite3*, so constData points to that pointer
    // and is dereferenced once. The connection stays Qt's and must not be closed here. The cast
    // fits only SQLite, the one engine for which ratio calls this function.
    auto* db = handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
    if (!db)
        return false;
    const TDateTime base = tarnZaman::EncodeDateTime(2024, 3, 5, 8, 0, 0);
    sqlite3_stmt* q = nullptr;
    // A failed prepare leaves q null and comes before BEGIN, so returning here leaves no statement
    // to finalize and no open transaction.
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO Logs (Code_Devices, Code_Persons, Code_Doors, Code_Doors_Group, Code_Cars, "
                           "Code_Ozel_Grup1, Code_Ozel_Grup2, Code_Ozel_Grup3, Code_Ozel_Grup4, Reader_Num, Direction, "
                           "Card_Id, Registration_Number, Log_Time, Log_Hour, Event, Person_Name_Car, Person_Name, "
                           "Door_Name, Door_Group_Name, Plaka_No, Group_Type, Ozel_Grup1_Text, Ozel_Grup2_Text, "
                           "Ozel_Grup3_Text, Ozel_Grup4_Text, Indeks, IndeksT, IndeksS, Indeks_Now) VALUES (?, ?, 0, "
                           "0, 0, 0, 0, 0, 0, 1, 0, ?, 0, ?, ?, 0, ?, ?, 'Panel', '', '', 2, '', '', '', '', ?, ?, ?, ?)",
                           -1, &q, nullptr) != SQLITE_OK)
        return false;
    // IMMEDIATE takes the write lock at once, so a locked database shows up here and not at the
    // first insert. If it fails, the loop is not entered and the function returns false.
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int i = 1; ok && i <= kRecords; ++i) {
        const TDateTime t = base + i / 86400.0;
        const QString name = QString("Ad%1 Soyad").arg(i);
        // SQLite numbers its parameters from 1, in the same order as the placeholders of
        // plainInsert.
        sqlite3_bind_int64(q, 1, 7);
        sqlite3_bind_int64(q, 2, i);
        sqlite3_bind_int64(q, 3, kFirstCard + i);
        sqlite3_bind_double(q, 4, t);
        sqlite3_bind_double(q, 5, tarnZaman::TimeOf(t));
        // The length is in bytes, two for each UTF-16 unit: "Ad1 Soyad" has 9 units, so 18.
        // SQLITE_STATIC makes no copy, so name must live until the step is done; it does, and the
        // next row binds a new one before stepping again.
        sqlite3_bind_text16(q, 6, name.utf16(), int(name.size() * 2), SQLITE_STATIC);
        sqlite3_bind_text16(q, 7, name.utf16(), int(name.size() * 2), SQLITE_STATIC);
        sqlite3_bind_int64(q, 8, tarnZaman::DateTimeToSecond(t, true));
        sqlite3_bind_int64(q, 9, tarnZaman::DateTimeToSecond(tarnZaman::DateOf(t), true));
        sqlite3_bind_int64(q, 10, tarnZaman::TimeToMilliSecond(t));
        sqlite3_bind_int64(q, 11, tarnZaman::DateTimeToMilliSecond(tarnZaman::Now(), true));
        ok = sqlite3_step(q) == SQLITE_DONE;
        // A stepped statement refuses new bindings until it is reset.
        sqlite3_reset(q);
    }
    sqlite3_finalize(q);
    // The COMMIT or ROLLBACK runs before ok is tested, so the transaction is closed either way; a
    // successful rollback still returns false.
    return sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

void bulkInsert(benchmark::State& state, TDBDialect::TEngine engine)
{
    TBenchDatabase& b = database(engine);
    if (!b.Usable(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        b.Exec("DELETE FROM Logs");
        state.ResumeTiming();
        if (!plainInsert(b))
            state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// Aim: the writer within 2x of the plain insert, both timed in each iteration.
void ratio(benchmark::State& state, TDBDialect::TEngine engine)
{
    using clock_type = std::chrono::steady_clock;
    TBenchDatabase& b = database(engine);
    if (!b.Usable(state))
        return;
    TBatch batch;
    ResetPeakMemory();
    clock_type::duration station{}, plain{}, direct{};
    for (auto _ : state) {
        // The framework's own time for an iteration includes these deletions and all the inserts
        // together. Only the counters, fed from t0 to t3, separate the ways of storing.
        b.Exec("DELETE FROM Logs");
        const auto t0 = clock_type::now();
        if (TLogs::Save(*b.Db, batch.Logs, batch.Device, nullptr) != kRecords)
            state.SkipWithError("the batch was not stored whole");
        const auto t1 = clock_type::now();
        b.Exec("DELETE FROM Logs");
        const auto t2 = clock_type::now();
        if (!plainInsert(b))
            state.SkipWithError("insert failed");
        station += t1 - t0;
        plain += clock_type::now() - t2;
        if (engine == TDBDialect::deSQLite) {
            b.Exec("DELETE FROM Logs");
            const auto t3 = clock_type::now();
            if (!plainInsertDirect(b))
                state.SkipWithError("insert failed");
            direct += clock_type::now() - t3;
        }
    }
    const double n = double(state.iterations());
    state.counters["writer_logs_per_s"] = kRecords * n / std::chrono::duration<double>(station).count();
    state.counters["plain_logs_per_s"] = kRecords * n / std::chrono::duration<double>(plain).count();
    // Time of the writer over time of the plain insert: 300 ms against 200 ms gives 1.5. The floor
    // of one tick prevents a division by zero.
    state.counters["ratio"] = double(station.count()) / double(std::max<clock_type::rep>(1, plain.count()));
    // On other engines direct stays zero and would be a divisor here.
    if (engine == TDBDialect::deSQLite) {
        state.counters["direct_logs_per_s"] = kRecords * n / std::chrono::duration<double>(direct).count();
        state.counters["vs_direct"] = double(station.count()) / double(std::max<clock_type::rep>(1, direct.count()));
    }
    ReportPeakMemory(state);
}

// The batches of Batch one after another as the monitoring cycle stores them.
bool storeInBatches(TBenchDatabase& b, TDevicesMan& Devices, TDevice& Device,
                    const std::vector<std::unique_ptr<TPDeviceLib::TLogLib::TLogs>>& Batches)
{
    for (const auto& logs : Batches) {
        const int64_t n = logs->Count();
        // Saved before the batch itself, and a count that could not be saved stops the run before
        // TLogs::Save is called.
        Device.Log_Rollback_Count = n;
        bool saved = false;
        b.Db->Durably([&] { saved = Devices.Save_Log_Rollback_Count(Device); });
        if (!saved || TLogs::Save(*b.Db, *logs, Device, nullptr, true) != n)
            return false;
    }
    return true;
}

void batches(benchmark::State& state, TDBDialect::TEngine engine)
{
    using clock_type = std::chrono::steady_clock;
    TBenchDatabase& b = database(engine);
    if (!b.Usable(state))
        return;
    TBatch all;
    std::vector<std::unique_ptr<TPDeviceLib::TLogLib::TLogs>> parts;
    for (int64_t i = 0; i < all.Logs.Count(); ++i) {
        // True at i = 0 as well, so parts.back() exists before the first record is added; 10 000
        // records give ten parts.
        if (i % 1000 == 0)
            parts.push_back(std::make_unique<TPDeviceLib::TLogLib::TLogs>());
        const TPDeviceLib::TLogLib::TLog& r = *all.Logs.Get_Item(i);
        auto* copy = parts.back()->Add(new TPDeviceLib::TLogLib::TLog(r.Time));
        // Copies just what fill() sets besides the time; a field added there must be added here.
        copy->Source = r.Source;
        copy->Card_Info = r.Card_Info;
        copy->Reader = r.Reader;
    }
    TDevicesMan devices(b.Db.get());
    all.Device.Code = 0; // a row of its own
    if (!devices.Save_Device(all.Device)) {
        state.SkipWithError("no device row");
        return;
    }
    clock_type::duration durable{}, lazy{};
    for (auto _ : state) {
        for (const bool sync : {true, false}) {
            b.Exec("DELETE FROM Logs");
            // A static setting, not one of this database object, so it is put back to true after
            // each pair; otherwise the benchmarks registered after this one would run unsynced.
            TVeritabani::Set_Durable_Commits(sync);
            const auto t0 = clock_type::now();
            if (!storeInBatches(b, devices, all.Device, parts))
                state.SkipWithError("a batch was not stored whole");
            (sync ? durable : lazy) += clock_type::now() - t0;
        }
        TVeritabani::Set_Durable_Commits(true);
    }
    const double n = double(state.iterations());
    state.counters["durable_logs_per_s"] = kRecords * n / std::chrono::duration<double>(durable).count();
    state.counters["lazy_logs_per_s"] = kRecords * n / std::chrono::duration<double>(lazy).count();
    // Durable time over lazy time, so a value above 1 is the cost of syncing.
    state.counters["ratio"] = double(durable.count()) / double(std::max<clock_type::rep>(1, lazy.count()));
}

} // namespace

BENCHMARK_CAPTURE(batches, SQLite, TDBDialect::deSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ratio, SQLite, TDBDialect::deSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ratio, PostgreSQL, TDBDialect::dePostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writer, SQLite, TDBDialect::deSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bulkInsert, SQLite, TDBDialect::deSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writer, PostgreSQL, TDBDialect::dePostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bulkInsert, PostgreSQL, TDBDialect::dePostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
