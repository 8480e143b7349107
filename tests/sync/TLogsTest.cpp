#include "model/TLogs.h"

#include "SyncTestSupport.h"
#include "core/TADOQuery.h"
#include "core/TVeritabani.h"
#include "core/tarnZaman.h"
#include "model/TDevice.h"
#include "model/TDevicesMan.h"
#include "model/TModelSQL.h"
#include "controls/TTarnGrid.h"
#include "core/TDefaultDateTime.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TTestWindow.h"
#include "tests/support/TWarnings.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QTest>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

using TRecord = TPDeviceLib::TLogLib::TLog;
using TBatchList = TPDeviceLib::TLogLib::TLogs;

constexpr int64_t kBigCard = 5000000000LL; // above 2^32: the server must compare it as BIGINT

TDateTime at(int Sec) { return tarnZaman::EncodeDateTime(2024, 3, 5, 8, 0, 0) + Sec / 86400.0; }

TRecord* add(TBatchList& Batch, uint64_t Card, int Sec, int Reader = 1, int Event = 0, int64_t Sicil = 0)
{
    auto* r = Batch.Add(new TRecord(at(Sec)));
    r->Source = "10.0.0.5";
    r->Card_Info = Card;
    r->Reader = Reader;
    r->Log_Event = TPDeviceLib::TLogLib::TLogEvent(Event);
    r->Registration_Number = Sicil;
    return r;
}

using TRow = QHash<QString, QVariant>;

class LogsTest : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        Device.Code = 7;
        Device.Device_Name = "Panel A";
        Device.IP_Addr = "10.0.0.5";
        Device.Port = 4001;
        // A region with one door on reader 1 of the panel.
        Region = Doors.Add(new TDoors::TDoor);
        Region->Code = 50;
        Region->Group_Type = TDoors::gtDoorGroup;
        Region->Display_Name = "Bina";
        TDoors::TDoor* door = Region->Children.Add(new TDoors::TDoor);
        door->Code = 51;
        door->Group_Type = TDoors::gtDoor;
        door->Code_Devices = 7;
        door->Reader_Num = 1;
        door->Code_Parent_Group = 50;
        door->Display_Name = "Ön Kapı";
        door->Direction = 1;
        door->Parent = Region;
    }

    // The rows of the panels the tests' passages come from: a passage of no device is
    // not stored. Made at the first save, after a test's own schema.
    void panels()
    {
        if (Panels_There)
            return;
        Panels_There = true;
        for (int64_t code : {7, 8, 9})
            device_row(code);
    }

    void device_row(int64_t Code)
    {
        TModelSQL::TColumnValues v;
        v.Add("Code", qlonglong(Code));
        v.Add("Log_Rollback_Count", 0);
        ASSERT_EQ(TModelSQL::Insert(DB(), "Devices", v), 1);
    }

    // The N of a "SELECT COUNT(*) AS N ..." statement.
    int64_t count(const QString& Sql)
    {
        auto q = DB().CreateQuery(Sql, true, ctOpenForwardOnly);
        return q->FieldByName("N").AsLargeInt();
    }

    void person(int64_t Code, int Group_Type, const QString& Ad, const QString& Soyad, int64_t Sicil, int64_t Kart1,
                int64_t Kart2, int64_t Sifre, const QString& Display = QString(), int Deleted = 0)
    {
        TModelSQL::TColumnValues v;
        v.Add("Code", qlonglong(Code));
        v.Add("Deleted", Deleted);
        v.Add("Group_Type", Group_Type);
        v.Add("Ad", Ad);
        v.Add("Soyad", Soyad);
        v.Add("Display_Name", Display);
        v.Add("Sicil_No", qlonglong(Sicil));
        v.Add("Kart_No1", qlonglong(Kart1));
        v.Add("Kart_No2", qlonglong(Kart2));
        v.Add("Sifre", qlonglong(Sifre));
        v.Add("Code_Ozel_Grup1", qlonglong(Code * 10));
        v.Add("Ozel_Grup1_Text", " Grup " + QString::number(Code) + " ");
        ASSERT_EQ(TModelSQL::Insert(DB(), "Persons", v), 1);
    }

    std::vector<TRow> rows()
    {
        std::vector<TRow> out;
        auto q = DB().CreateQuery("SELECT * FROM Logs ORDER BY Id", true, ctOpenForwardOnly);
        for (; !q->Eof(); q->Next()) {
            TRow r;
            for (const QString& f : q->FieldNames())
                r.insert(f.toLower(), q->FieldValue(f));
            out.push_back(r);
        }
        return out;
    }

    int64_t save(const TBatchList& Batch, const TDevice* D = nullptr, TLogs::TSaved* Saved = nullptr,
                 bool Handed_Out = false)
    {
        panels();
        return TLogs::Save(DB(), Batch, D ? *D : Device, &Doors, Handed_Out, Saved);
    }

    TDevice Device;
    TDoors::TDoorList Doors;
    TDoors::TDoor* Region = nullptr;
    bool Panels_There = false;
};

qlonglong num(const TRow& R, const char* Column) { return R.value(QString(Column).toLower()).toLongLong(); }
QString text(const TRow& R, const char* Column) { return R.value(QString(Column).toLower()).toString(); }

TEST_P(LogsTest, EachRecordIsFiledUnderItsPersonVehicleAndDoor)
{
    person(1, 2, " Ali ", "Veli ", 0, kBigCard, 0, 1111);
    person(2, 2, "Ayşe", "Kaya", 4242, 2002, 0, 0);
    person(3, 2, "Can", "Er", 0, 0, kBigCard + 3, 3333);
    person(4, 2, "Nur", "Ak", 0, 0, 0, 4444);
    person(5, 3, "", "", 0, 555, 0, 0, " Filo ");
    TModelSQL::TColumnValues car;
    car.Add("Code", 70);
    car.Add("Code_Persons", 5);
    car.Add("Kart_No", 555);
    car.Add("Plaka_No", "34 ABC 12");
    car.Add("Kisi_Adi", " Sürücü ");
    ASSERT_EQ(TModelSQL::Insert(DB(), "Cars", car), 1);

    TBatchList batch;
    add(batch, kBigCard, 0);                       // 0 by card
    add(batch, 999, 1, 1, 0, 4242);                // 1 by registration number
    add(batch, 1111, 2);                           // 2 PIN: first card
    add(batch, 3333, 3);                           // 3 PIN: second card
    add(batch, 4444, 4);                           // 4 PIN: no card
    add(batch, 555, 5);                            // 5 vehicle
    add(batch, 888, 6);                            // 6 unknown card after a match
    add(batch, kBigCard, 7, 1, TPDeviceLib::TLogLib::pleSystemStart); // 7 system start
    add(batch, 888, 8, 5);                         // 8 unbound reader
    add(batch, 0, 9);                              // invalid: no card
    add(batch, 888, 10)->Time = tarnZaman::EncodeDateTime(2000, 1, 2, 0, 0, 10);
    ASSERT_EQ(save(batch), 11);

    const std::vector<TRow> r = rows();
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(num(r[0], "Code_Persons"), 1);
    EXPECT_EQ(num(r[0], "Card_Id"), kBigCard);
    EXPECT_EQ(text(r[0], "Person_Name"), "Ali Veli");
    EXPECT_EQ(text(r[0], "Person_Name_Car"), "Ali Veli");
    EXPECT_EQ(num(r[0], "Code_Ozel_Grup1"), 10);
    EXPECT_EQ(text(r[0], "Ozel_Grup1_Text"), "Grup 1");
    EXPECT_EQ(num(r[0], "Code_Devices"), 7);
    EXPECT_EQ(num(r[0], "Code_Doors"), 51);
    EXPECT_EQ(num(r[0], "Code_Doors_Group"), 50);
    EXPECT_EQ(text(r[0], "Door_Name"), "Ön Kapı");
    EXPECT_EQ(text(r[0], "Door_Group_Name"), "Bina");
    EXPECT_EQ(num(r[0], "Direction"), 1);
    EXPECT_EQ(num(r[0], "Group_Type"), 2);

    EXPECT_EQ(num(r[1], "Code_Persons"), 2);
    EXPECT_EQ(num(r[1], "Card_Id"), 999);
    EXPECT_EQ(num(r[1], "Registration_Number"), 4242);

    const struct { size_t Row; int64_t Person, Card; } pins[] = {{2, 1, kBigCard}, {3, 3, kBigCard + 3}, {4, 4, 0}};
    for (const auto& p : pins) {
        EXPECT_EQ(num(r[p.Row], "Code_Persons"), p.Person) << p.Row;
        EXPECT_EQ(num(r[p.Row], "Card_Id"), p.Card) << p.Row;
    }

    EXPECT_EQ(num(r[5], "Code_Persons"), 5);
    EXPECT_EQ(num(r[5], "Code_Cars"), 70);
    EXPECT_EQ(text(r[5], "Plaka_No"), "34 ABC 12");
    EXPECT_EQ(num(r[5], "Group_Type"), 3);
    EXPECT_EQ(text(r[5], "Person_Name"), "Filo");
    EXPECT_EQ(text(r[5], "Person_Name_Car"), "Sürücü");

    // Nothing of the vehicle before it.
    EXPECT_EQ(num(r[6], "Code_Persons"), 0);
    EXPECT_EQ(num(r[6], "Code_Cars"), 0);
    EXPECT_EQ(num(r[6], "Code_Ozel_Grup1"), 0);
    EXPECT_EQ(text(r[6], "Ozel_Grup1_Text"), "");
    EXPECT_EQ(text(r[6], "Person_Name"), "");
    EXPECT_EQ(text(r[6], "Plaka_No"), "");
    EXPECT_EQ(num(r[6], "Group_Type"), 2);
    EXPECT_EQ(num(r[6], "Card_Id"), 888);

    EXPECT_EQ(num(r[7], "Code_Doors"), 51);
    EXPECT_EQ(text(r[7], "Door_Name"), "Panel A");

    EXPECT_EQ(num(r[8], "Code_Doors"), 0);
    EXPECT_EQ(num(r[8], "Code_Doors_Group"), 0);
    EXPECT_EQ(num(r[8], "Direction"), 0);
    EXPECT_EQ(text(r[8], "Door_Name"), "Panel A");

    EXPECT_EQ(num(r[9], "Indeks"), 86410);
    EXPECT_EQ(num(r[9], "IndeksT"), 86400);
    EXPECT_EQ(num(r[9], "IndeksS"), 10000);
    EXPECT_DOUBLE_EQ(r[9].value("log_hour").toDouble(), 10 / 86400.0);
    EXPECT_NEAR(r[9].value("log_time").toDouble(), tarnZaman::EncodeDateTime(2000, 1, 2, 0, 0, 10), 1e-9);
    EXPECT_GT(num(r[9], "Indeks_Now"), 0);
}

TEST_P(LogsTest, PanelWithoutNameNamesTheDoorByItsAddress)
{
    TDevice blank;
    blank.Code = 9;
    TBatchList batch;
    add(batch, 888, 0, 1);
    ASSERT_EQ(save(batch, &blank), 1);
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(num(r[0], "Code_Devices"), 9);
    EXPECT_EQ(text(r[0], "Door_Name"), "10.0.0.5");
}

// Texts are stored as every writer of the table stores them: without trailing spaces,
// leading ones kept, and every other character as it is.
TEST_P(LogsTest, TextsLoseOnlyTheirTrailingSpaces)
{
    struct TCase
    {
        QString Name, Stored;
    };
    const TCase cases[] = {{"  Panel C  ", "  Panel C"},
                           {"Kapı \"A\" \\ {1,2}, 'İç' NULL", "Kapı \"A\" \\ {1,2}, 'İç' NULL"},
                           {"\\\"", "\\\""}};
    DB();
    // On the server, whether a row went in by a statement of its own (the short batch's
    // one statement), not by the record-by-record fallback a refused statement leads to.
    if (IsPostgres()) {
        QString error;
        ASSERT_TRUE(Test->Raw({"CREATE TABLE Log_Ways (Card_Id BIGINT, Own_Statement BOOLEAN)",
                               "CREATE FUNCTION log_way() RETURNS trigger AS $$ BEGIN INSERT INTO Log_Ways VALUES "
                               "(NEW.Card_Id, statement_timestamp() = transaction_timestamp()); RETURN NEW; END $$ "
                               "LANGUAGE plpgsql",
                               "CREATE TRIGGER log_way AFTER INSERT ON Logs FOR EACH ROW EXECUTE FUNCTION log_way()"},
                              &error))
            << error.toStdString();
    }
    int card = 888;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        ASSERT_TRUE(Test->Raw({"DELETE FROM Logs"}));
        TDevice named;
        named.Code = 9;
        named.Device_Name = c.Name;
        TBatchList one, many;
        add(one, uint64_t(card), 0, 1);
        ASSERT_EQ(save(one, &named), 1);
        if (IsPostgres()) {
            auto q = DB().CreateQuery(QString("SELECT COUNT(*) AS N FROM Log_Ways WHERE Own_Statement AND Card_Id = %1")
                                          .arg(card),
                                      true, ctOpenForwardOnly);
            EXPECT_EQ(q->FieldByName("N").AsLargeInt(), 1);
        }
        ++card;
        for (int i = 0; i < 70; ++i) // past one whole insert of many rows
            add(many, uint64_t(card++), i + 1, 1);
        ASSERT_EQ(save(many, &named), 70);
        const auto r = rows();
        ASSERT_EQ(r.size(), 71u);
        for (const auto& row : r)
            ASSERT_EQ(text(row, "Door_Name"), c.Stored);
    }
}

TEST_P(LogsTest, PanelsSharingAnAddressKeepTheirOwnLogsAndDoors)
{
    TDevice second;
    second.Code = 8;
    second.Device_Name = "Panel B";
    second.IP_Addr = Device.IP_Addr;
    second.Port = Device.Port;
    second.Device_Num = 2;
    TDoors::TDoor* door = Region->Children.Add(new TDoors::TDoor);
    door->Code = 52;
    door->Group_Type = TDoors::gtDoor;
    door->Code_Devices = 8;
    door->Reader_Num = 1;
    door->Code_Parent_Group = 50;
    door->Display_Name = "Arka Kapı";
    door->Parent = Region;

    TBatchList a, b;
    add(a, 888, 0);
    add(b, 888, 0);
    ASSERT_EQ(save(a), 1);
    ASSERT_EQ(save(b, &second), 1);
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(num(r[0], "Code_Devices"), 7);
    EXPECT_EQ(text(r[0], "Door_Name"), "Ön Kapı");
    EXPECT_EQ(num(r[1], "Code_Devices"), 8);
    EXPECT_EQ(text(r[1], "Door_Name"), "Arka Kapı");
}

TEST_P(LogsTest, RecordIsStoredOnceWhateverHappensBetween)
{
    TBatchList batch;
    add(batch, 888, 0);
    add(batch, 888, 0); // sent twice
    add(batch, 888, 1); // differs only in time
    add(batch, 777, 2);
    add(batch, 0, 3); // invalid: passed over, never loaded
    TLogs::TSaved saved{-1, -1};
    EXPECT_EQ(save(batch, nullptr, &saved), 5);
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(saved.Added, 3);
    EXPECT_EQ(saved.Loaded, 4) << "both of the record sent twice";

    // The panel sends it all again, after the card found its person.
    person(1, 2, "Ali", "Veli", 0, 888, 0, 0);
    saved = {-1, -1};
    EXPECT_EQ(save(batch, nullptr, &saved), 5);
    EXPECT_EQ(saved.Added, 0);
    EXPECT_EQ(saved.Loaded, 4) << "stored before: loaded all the same";
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(num(r[0], "Code_Persons"), 0);
}

// A number that several persons hold is filed under one of them whatever order the
// database keeps them in: a live person first, then by what matched (registration
// number, first card, second card, password), then the lowest code.
TEST_P(LogsTest, NumberSharedByPersonsIsFiledUnderTheOneItBelongsToMost)
{
    struct TPerson
    {
        int64_t Code, Sicil, Kart1, Kart2, Sifre;
        int Deleted;
    };
    const TPerson persons[] = {
        {201, 0, 4444, 0, 0, 0},    {202, 0, 9999, 0, 4444, 0}, // card 1 before a password
        {203, 0, 0, 5555, 0, 0},    {204, 0, 0, 0, 5555, 0},    // card 2 before a password
        {205, 0, 0, 6666, 0, 0},    {206, 0, 6666, 0, 0, 0},    // card 1 before card 2
        {207, 77, 0, 0, 0, 0},      {208, 0, 777, 0, 0, 0},     // registration number before a card
        {209, 0, 8888, 0, 0, 1},    {210, 0, 0, 0, 8888, 0},    // a live person before a deleted one
        {211, 0, 3333, 0, 0, 1},                                 // a deleted person still has his passages
        {212, 0, 2222, 0, 0, 0},    {213, 0, 2222, 0, 0, 0},    // of equals the lowest code
        {214, 0, 1212, 0, 0, 0},    {215, 0, 0, 0, 1111, 0}};
    struct TPassage
    {
        int64_t Card, Sicil, Person, Stored_Card;
    };
    const TPassage passages[] = {{4444, 0, 201, 4444}, {5555, 0, 203, 5555}, {6666, 0, 206, 6666},
                                 {777, 77, 207, 777},  {8888, 0, 210, 0},    {3333, 0, 211, 3333},
                                 {2222, 0, 212, 2222}, {1111, 0, 215, 0},    {9999, 0, 202, 9999}};
    DB();
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "persons stored last first" : "persons stored first first");
        ASSERT_TRUE(Test->Raw({"DELETE FROM Persons", "DELETE FROM Logs"}));
        std::vector<TPerson> order(std::begin(persons), std::end(persons));
        if (reversed)
            std::reverse(order.begin(), order.end());
        for (const TPerson& p : order)
            person(p.Code, 2, "Ad", QString::number(p.Code), p.Sicil, p.Kart1, p.Kart2, p.Sifre, QString(), p.Deleted);
        // a short batch and one of several chunks take their own ways on the server
        for (const int copies : {1, 70}) {
            SCOPED_TRACE(copies);
            ASSERT_TRUE(Test->Raw({"DELETE FROM Logs"}));
            TBatchList batch;
            int sec = 0;
            for (int c = 0; c < copies; ++c)
                for (const TPassage& p : passages)
                    add(batch, uint64_t(p.Card), sec++, 1, 0, p.Sicil);
            ASSERT_EQ(save(batch), int64_t(std::size(passages)) * copies);
            const auto r = rows();
            ASSERT_EQ(r.size(), std::size(passages) * size_t(copies));
            for (size_t i = 0; i < r.size(); ++i) {
                const TPassage& p = passages[i % std::size(passages)];
                EXPECT_EQ(num(r[i], "Code_Persons"), p.Person) << p.Card;
                EXPECT_EQ(num(r[i], "Card_Id"), p.Stored_Card) << p.Card;
            }
        }
    }
}

TEST_P(LogsTest, OverlappingBatchesFromTwoThreadsAreStoredOnce)
{
    constexpr int kRecords = 60;
    TBatchList first, second;
    for (int i = 0; i < kRecords; ++i)
        add(first, 1000 + i, i);
    for (int i = kRecords / 2; i < kRecords + kRecords / 2; ++i)
        add(second, 1000 + i, i);
    int64_t results[2] = {-1, -1};
    TVeritabani& db = DB();
    panels();
    QThread* a = QThread::create([&] { results[0] = TLogs::Save(db, first, Device, &Doors); });
    QThread* b = QThread::create([&] { results[1] = TLogs::Save(db, second, Device, &Doors); });
    a->start();
    b->start();
    a->wait();
    b->wait();
    delete a;
    delete b;
    EXPECT_EQ(results[0], kRecords);
    EXPECT_EQ(results[1], kRecords);
    const auto r = rows();
    ASSERT_EQ(r.size(), size_t(kRecords + kRecords / 2));
    QSet<qlonglong> cards;
    for (const TRow& row : r)
        cards.insert(num(row, "Card_Id"));
    EXPECT_EQ(cards.size(), kRecords + kRecords / 2);
}

TEST_P(LogsTest, WritingGoesOnWhenEveryConnectionWasClosedUnderIt)
{
    // A writer keeps its statements on its thread's connection. Backup, restore and
    // compaction close every thread's connection under it; its next batch is written on
    // a new one, and the old statements go quietly.
    TVeritabani& db = DB();
    panels();
    TWarnings::Seen().clear();
    TWarnings warnings;
    // a writer thread that lives across the closing, as web mode's does
    // on the heap, as the latch's: the thread sanitizer would take a lock left on the stack
    // for a later test's lock at the same place
    const auto heldLock = std::make_unique<std::mutex>();
    std::mutex& lock = *heldLock;
    std::condition_variable changed;
    std::function<void()> work;
    bool ending = false;
    TJoinedThread writer(
        [&] {
            std::unique_lock l(lock);
            for (;;) {
                changed.wait(l, [&] { return ending || work; });
                if (!work)
                    return;
                work();
                work = nullptr;
                changed.notify_all();
            }
        },
        [&] {
            {
                std::lock_guard l(lock);
                ending = true;
            }
            changed.notify_all();
        });
    const auto onWriter = [&](uint64_t Card, int Sec) {
        TBatchList batch;
        add(batch, Card, Sec);
        int64_t result = -1;
        std::unique_lock l(lock);
        work = [&] { result = TLogs::Save(db, batch, Device, &Doors); };
        changed.notify_all();
        changed.wait(l, [&] { return !work; });
        return result;
    };
    const auto here = [&](uint64_t Card, int Sec) {
        TBatchList batch;
        add(batch, Card, Sec);
        return save(batch);
    };
    EXPECT_EQ(onWriter(1, 1), 1);
    EXPECT_EQ(here(2, 2), 1);
    // the file engine's compaction puts a new file in the old one's place
    ASSERT_TRUE(db.MaintainDatabase());
    EXPECT_EQ(onWriter(3, 3), 1);
    EXPECT_EQ(here(4, 4), 1);
    db.CloseAllConnections();
    ASSERT_TRUE(db.Reopen());
    EXPECT_EQ(onWriter(5, 5), 1);
    EXPECT_EQ(here(6, 6), 1);
    writer.Stop_And_Join();
    std::vector<qlonglong> cards;
    for (const TRow& r : rows())
        cards.push_back(num(r, "Card_Id"));
    EXPECT_EQ(cards, std::vector<qlonglong>({1, 2, 3, 4, 5, 6}));
    CloseDB();
    EXPECT_EQ(TWarnings::Seen().join("\n").toStdString(), "");
}

// True when thread Tid sleeps on a lock on several looks in a row: a writer waiting for
// its turn at the log, not one still talking to the database.
bool waitsOnALock(pid_t Tid)
{
    for (int look = 0; look < 3; ++look) {
        if (look > 0)
            QThread::msleep(20);
        QFile f(QString("/proc/self/task/%1/syscall").arg(Tid));
        if (!f.open(QIODevice::ReadOnly) || f.readAll().split(' ').value(0).toLong() != SYS_futex)
            return false;
    }
    return true;
}

// Batches handed out by their panels, each Save on a thread of its own. The first is held
// inside the writer until every other one waits for it, so on the server they go in
// together with it.
struct TWriters
{
    struct TWriter
    {
        TDevice Device;
        TBatchList Batch;
        std::atomic<int64_t> Result{-1};
        std::atomic<int64_t> Added{-1};
        std::atomic<bool> Raised{false};
        std::atomic<pid_t> Tid{0};
    };
    std::vector<std::unique_ptr<TWriter>> List;

    TBatchList& Add(int64_t Code)
    {
        auto& w = *List.emplace_back(std::make_unique<TWriter>());
        w.Device.Code = Code;
        w.Device.IP_Addr = "10.0.0.5";
        return w.Batch;
    }

    void Run(TVeritabani& Db)
    {
        struct THold : TLogs::TPauseClient
        {
            TLatch Gate;
            void Pause(bool) override {}
            bool Wait_Pause_Acknowledged(int64_t) override
            {
                Gate.Arrive_And_Wait();
                return true;
            }
        } hold;
        TLogs::Add_Pause_Client(&hold);
        std::vector<QThread*> threads;
        for (auto& w : List)
            threads.push_back(QThread::create([&Db, &w = *w] {
                w.Tid = pid_t(gettid());
                try {
                    TLogs::TSaved saved{-1, -1};
                    w.Result = TLogs::Save(Db, w.Batch, w.Device, nullptr, true, &saved);
                    w.Added = saved.Added;
                } catch (const std::exception&) {
                    w.Raised = true;
                }
            }));
        threads[0]->start();
        EXPECT_TRUE(Eventually([&] { return hold.Gate.Arrived(); }));
        for (size_t i = 1; i < threads.size(); ++i)
            threads[i]->start();
        for (size_t i = 1; i < List.size(); ++i) {
            EXPECT_TRUE(Eventually([&] { return List[i]->Tid != 0 && waitsOnALock(List[i]->Tid); }));
        }
        hold.Gate.Open();
        for (QThread* t : threads)
            Join(t);
        TLogs::Remove_Pause_Client(&hold);
    }
};

TEST_P(LogsTest, BatchesWaitingTogetherAreWrittenTogetherAndEachAnswersForItself)
{
    DB();
    QString error;
    for (int64_t code : {21, 22, 23}) {
        TModelSQL::TColumnValues v;
        v.Add("Code", qlonglong(code));
        v.Add("Log_Rollback_Count", qlonglong(99));
        ASSERT_EQ(TModelSQL::Insert(DB(), "Devices", v), 1);
    }
    // one passage of panel 22 stored before: its batch below brings it again
    TDevice panel22;
    panel22.Code = 22;
    TBatchList before;
    add(before, 110, 1);
    ASSERT_EQ(TLogs::Save(DB(), before, panel22, nullptr), 1);
    // the server counts its inserts into Logs
    if (IsPostgres()) {
        ASSERT_TRUE(Test->Raw({"CREATE TABLE Log_Statements (N INTEGER)", "INSERT INTO Log_Statements VALUES (0)",
                               "CREATE FUNCTION count_logs() RETURNS trigger AS $$ BEGIN UPDATE Log_Statements SET N "
                               "= N + 1; RETURN NULL; END $$ LANGUAGE plpgsql",
                               "CREATE TRIGGER count_logs AFTER INSERT ON Logs FOR EACH STATEMENT EXECUTE FUNCTION "
                               "count_logs()"},
                              &error))
            << error.toStdString();
    }
    const auto scalar = [&](const QString& Sql) {
        auto q = DB().CreateQuery("SELECT (" + Sql + ") AS V", true, ctOpenForwardOnly);
        return q->FieldByName("V").AsLargeInt();
    };
    // a panel's cards in the order stored, but for batches that waited side by side
    const auto cards = [&](int64_t Code, int Side_By_Side = 0) {
        std::vector<qlonglong> out;
        for (const TRow& r : rows())
            if (num(r, "Code_Devices") == Code)
                out.push_back(num(r, "Card_Id"));
        std::sort(out.begin(), out.begin() + std::min<int>(Side_By_Side, int(out.size())));
        return out;
    };

    {
        // Panels 21 and 23 twice: a panel's count is one row, so its second batch waits
        // for the next turn. Each batch is told the rows it added, 22's without the one
        // stored before.
        TWriters w;
        add(w.Add(21), 100, 0);
        TBatchList& half = w.Add(22);
        add(half, 110, 1);
        add(half, 111, 5);
        add(w.Add(23), 120, 2);
        add(w.Add(23), 121, 3);
        add(w.Add(21), 101, 4);
        w.Run(DB());
        for (const auto& one : w.List) {
            EXPECT_FALSE(one->Raised.load());
            EXPECT_EQ(one->Result.load(), one->Batch.Count());
            EXPECT_EQ(one->Added.load(), 1) << one->Device.Code;
        }
        EXPECT_EQ(cards(21), std::vector<qlonglong>({100, 101}));
        EXPECT_EQ(cards(22), std::vector<qlonglong>({110, 111}));
        EXPECT_EQ(cards(23, 2), std::vector<qlonglong>({120, 121}));
        EXPECT_EQ(scalar("SELECT SUM(Log_Rollback_Count) FROM Devices"), 0);
        if (IsPostgres()) {
            EXPECT_EQ(scalar("SELECT N FROM Log_Statements"), 2);
        }
    }

    // A refused record, and a panel whose row is gone, among batches that are fine.
    ASSERT_TRUE(Test->Raw(IsPostgres() ? QStringList{"CREATE FUNCTION refuse_three() RETURNS trigger AS $$ BEGIN IF "
                                                     "NEW.Card_Id = 3 THEN RAISE EXCEPTION 'refused'; END IF; RETURN "
                                                     "NEW; END $$ LANGUAGE plpgsql",
                                                     "CREATE TRIGGER refuse_three BEFORE INSERT ON Logs FOR EACH ROW "
                                                     "EXECUTE FUNCTION refuse_three()",
                                                     "UPDATE Devices SET Log_Rollback_Count = 99"}
                                       : QStringList{"CREATE TRIGGER refuse_three BEFORE INSERT ON Logs WHEN "
                                                     "NEW.Card_Id = 3 BEGIN SELECT RAISE(ABORT, 'refused'); END",
                                                     "UPDATE Devices SET Log_Rollback_Count = 99"},
                          &error))
        << error.toStdString();
    TWriters w;
    TBatchList& again = w.Add(21);
    add(again, 100, 0); // stored before
    add(again, 300, 10);
    TBatchList& refused = w.Add(22);
    for (int card = 1; card <= 4; ++card)
        add(refused, uint64_t(card), 10 + card);
    add(w.Add(24), 400, 20);
    add(w.Add(23), 310, 21);
    w.Run(DB());
    EXPECT_EQ(w.List[0]->Result.load(), 2);
    EXPECT_EQ(w.List[0]->Added.load(), 1);
    EXPECT_EQ(w.List[1]->Result.load(), 2);
    EXPECT_EQ(w.List[1]->Added.load(), 2);
    EXPECT_TRUE(w.List[2]->Raised.load());
    EXPECT_EQ(w.List[3]->Result.load(), 1);
    EXPECT_EQ(w.List[3]->Added.load(), 1);
    EXPECT_EQ(cards(21), std::vector<qlonglong>({100, 101, 300}));
    EXPECT_EQ(cards(22), std::vector<qlonglong>({110, 111, 1, 2}));
    EXPECT_TRUE(cards(24).empty());
    EXPECT_EQ(cards(23, 2), std::vector<qlonglong>({120, 121, 310}));
    EXPECT_EQ(scalar("SELECT Log_Rollback_Count FROM Devices WHERE Code = 21"), 0);
    EXPECT_EQ(scalar("SELECT Log_Rollback_Count FROM Devices WHERE Code = 22"), 2);
    EXPECT_EQ(scalar("SELECT Log_Rollback_Count FROM Devices WHERE Code = 23"), 0);
}

TEST_P(LogsTest, RefusedRecordEndsTheBatchAndKeepsWhatCameBefore)
{
    // The server refuses card 3 and card 150: a short batch, and one of whole chunks of
    // rows with the refused record past the first ones.
    const QStringList trigger =
        IsPostgres()
            ? QStringList{"CREATE FUNCTION refuse_three() RETURNS trigger AS $$ BEGIN IF NEW.Card_Id IN (3, 150) THEN "
                          "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql",
                          "CREATE TRIGGER refuse_three BEFORE INSERT ON Logs FOR EACH ROW EXECUTE FUNCTION "
                          "refuse_three()"}
            : QStringList{"CREATE TRIGGER refuse_three BEFORE INSERT ON Logs WHEN NEW.Card_Id IN (3, 150) BEGIN "
                          "SELECT RAISE(ABORT, 'refused'); END"};
    DB();
    QString error;
    ASSERT_TRUE(Test->Raw(trigger, &error)) << error.toStdString();
    struct TCase
    {
        int First, Last, Stored;
    };
    for (const TCase& c : {TCase{1, 4, 2}, TCase{100, 300, 50}, TCase{1000, 1200, 201}}) {
        SCOPED_TRACE(c.First);
        ASSERT_TRUE(Test->Raw({"DELETE FROM Logs"}));
        TBatchList batch;
        for (int i = c.First; i <= c.Last; ++i)
            add(batch, uint64_t(i), i);
        EXPECT_EQ(save(batch), c.Stored);
        const auto r = rows();
        ASSERT_EQ(r.size(), size_t(c.Stored));
        // in the batch's order
        for (int i = 0; i < c.Stored; ++i)
            EXPECT_EQ(num(r[size_t(i)], "Card_Id"), c.First + i);
    }

    TBatchList empty;
    EXPECT_EQ(save(empty), 0);
}

// A batch is told the rows it added, apart from those stored before, and the valid records
// it loaded, those stored before included, on every way it can be written: a short batch
// (on the server with its group), whole chunks, and record by record after a refusal;
// handed out (with the roll-back count) or not. Every other record was stored before,
// every fifth is invalid; the one refused ends the batch.
TEST_P(LogsTest, ABatchIsToldTheRowsItAddedAndTheValidRecordsItLoaded)
{
    const QStringList trigger =
        IsPostgres()
            ? QStringList{"CREATE FUNCTION refuse_marked() RETURNS trigger AS $$ BEGIN IF NEW.Registration_Number = 1 "
                          "THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql",
                          "CREATE TRIGGER refuse_marked BEFORE INSERT ON Logs FOR EACH ROW EXECUTE FUNCTION "
                          "refuse_marked()"}
            : QStringList{"CREATE TRIGGER refuse_marked BEFORE INSERT ON Logs WHEN NEW.Registration_Number = 1 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"};
    DB();
    panels();
    QString error;
    ASSERT_TRUE(Test->Raw(trigger, &error)) << error.toStdString();
    struct TCase
    {
        const char* Name;
        int Records;
        int Refused; // the place of the record refused; Records: none
        bool Handed_Out;
    };
    const TCase cases[] = {
        {"a short batch", 6, 6, false},
        {"a short batch handed out", 6, 6, true},
        {"whole chunks", 200, 200, false},
        {"whole chunks handed out", 200, 200, true},
        {"a short batch, one refused", 6, 3, true},
        {"whole chunks, one refused", 200, 151, false},
        {"whole chunks handed out, one refused", 200, 151, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Test->Raw({"DELETE FROM Logs", "UPDATE Devices SET Log_Rollback_Count = 0"}));
        TBatchList evens, batch;
        int64_t loaded = 0, added = 0;
        for (int i = 0; i < c.Records; ++i) {
            const bool invalid = i % 5 == 4;
            add(batch, invalid ? 0 : uint64_t(1000 + i), i, 1, 0, i == c.Refused ? 1 : 0);
            if (i % 2 == 0)
                add(evens, uint64_t(1000 + i), i);
            if (i < c.Refused && !invalid) {
                ++loaded;
                added += i % 2;
            }
        }
        TLogs::TSaved saved{-1, -1};
        ASSERT_EQ(save(evens, nullptr, &saved), evens.Count());
        EXPECT_EQ(saved.Added, evens.Count());
        EXPECT_EQ(saved.Loaded, evens.Count());

        saved = {-1, -1};
        EXPECT_EQ(save(batch, nullptr, &saved, c.Handed_Out), c.Refused);
        EXPECT_EQ(saved.Added, added) << "the valid odd ones before the refused one";
        EXPECT_EQ(saved.Loaded, loaded) << "the valid ones before the refused one";
        EXPECT_EQ(int64_t(rows().size()), evens.Count() + added);
        auto owed = DB().CreateQuery("SELECT Log_Rollback_Count FROM Devices WHERE Code = 7", true,
                                     ctOpenForwardOnly);
        EXPECT_EQ(owed->FieldByName("Log_Rollback_Count").AsLargeInt(), c.Handed_Out ? c.Records - c.Refused : 0);
    }
}

// Only a record stored already is passed over: a row that clashes on anything else (an
// Id brought in with a row ahead of the server's identity) is not stored, and is owed
// back to the panel when no attempt stores it.
TEST_P(LogsTest, ClashOnAnythingButTheRecordIsNotTakenForStored)
{
    if (!IsPostgres())
        GTEST_SKIP() << "the file engine never hands out an Id a row holds";
    TModelSQL::TColumnValues device;
    device.Add("Code", qlonglong(Device.Code));
    device.Add("Log_Rollback_Count", 0);
    ASSERT_EQ(TModelSQL::Insert(DB(), "Devices", device), 1);
    struct TCase
    {
        const char* Name;
        int Planted;             // Ids taken ahead of the identity, from its second next value
        int64_t Stored, Owed;
    };
    const TCase cases[] = {{"the second row's Id taken", 1, 2, 0}, {"every Id the attempts reach taken", 500, 0, 2}};
    int sec = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Test->Raw({"DELETE FROM Logs"}));
        auto q = DB().CreateQuery("SELECT nextval(pg_get_serial_sequence('logs', 'id')) AS N", true,
                                  ctOpenForwardOnly);
        const int64_t next = q->FieldByName("N").AsLargeInt() + 1;
        q.reset();
        QString error;
        ASSERT_TRUE(Test->Raw({QString("INSERT INTO Logs (Id, Indeks, Code_Devices, Reader_Num, Event, Card_Id) "
                                       "SELECT g, g, 99, 1, 0, g FROM generate_series(%1, %2) AS g")
                                   .arg(next + 1)
                                   .arg(next + c.Planted)},
                              &error))
            << error.toStdString();
        TBatchList batch;
        add(batch, 888, sec++);
        add(batch, 889, sec++);
        EXPECT_EQ(TLogs::Save(DB(), batch, Device, &Doors, true), c.Stored);
        auto owed = DB().CreateQuery("SELECT Log_Rollback_Count FROM Devices", true, ctOpenForwardOnly);
        EXPECT_EQ(owed->FieldByName("Log_Rollback_Count").AsLargeInt(), c.Owed);
        owed.reset();
        int64_t stored = 0;
        for (const auto& row : rows())
            stored += num(row, "Code_Devices") == Device.Code ? 1 : 0;
        EXPECT_EQ(stored, c.Stored);
    }
}

TEST_P(LogsTest, ErrorEscapingMidBatchStoresNothingOfIt)
{
    // The third record ends the transaction under the writer: the file engine rolls it
    // back, the server loses the connection.
    const QStringList trigger =
        IsPostgres()
            ? QStringList{"CREATE FUNCTION end_three() RETURNS trigger AS $$ BEGIN IF NEW.Card_Id = 3 THEN PERFORM "
                          "pg_terminate_backend(pg_backend_pid()); END IF; RETURN NEW; END $$ LANGUAGE plpgsql",
                          "CREATE TRIGGER end_three BEFORE INSERT ON Logs FOR EACH ROW EXECUTE FUNCTION end_three()"}
            : QStringList{"CREATE TRIGGER end_three BEFORE INSERT ON Logs WHEN NEW.Card_Id = 3 BEGIN "
                          "SELECT RAISE(ROLLBACK, 'ended'); END"};
    DB();
    QString error;
    ASSERT_TRUE(Test->Raw(trigger, &error)) << error.toStdString();
    TBatchList batch;
    for (int i = 1; i <= 4; ++i)
        add(batch, uint64_t(i), i);
    EXPECT_ANY_THROW(save(batch));
    CloseDB();
    EXPECT_TRUE(rows().empty());
}

TEST_P(LogsTest, UpgradeKeepsTheFirstOfRepeatedRows)
{
    ASSERT_TRUE(Test->RawBaseSchema());
    const QString insert = "INSERT INTO Logs (Indeks, Code_Devices, Reader_Num, Event, Card_Id, Code_Persons, "
                           "Person_Name) VALUES (%1, 7, 1, 0, %2, %3, '%4')";
    ASSERT_TRUE(Test->Raw({insert.arg(100).arg(5).arg(0).arg("first"), insert.arg(100).arg(5).arg(9).arg("again"),
                           insert.arg(100).arg(6).arg(0).arg("other"), insert.arg(100).arg(5).arg(0).arg("third")}));
    const auto r = rows(); // connects: the upgrade runs
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(text(r[0], "Person_Name"), "first");
    EXPECT_EQ(text(r[1], "Person_Name"), "other");
    EXPECT_FALSE(Test->Raw({insert.arg(100).arg(5).arg(0).arg("x")}));
}

// The text columns of a row; a report compares and joins them, so none may be NULL.
const char* const kTextColumns[] = {"Person_Name_Car", "Person_Name", "Door_Name", "Door_Group_Name", "Plaka_No",
                                    "Ozel_Grup1_Text", "Ozel_Grup2_Text", "Ozel_Grup3_Text", "Ozel_Grup4_Text"};

TEST_P(LogsTest, RecordMatchingNothingStoresEmptyTextsNeverNull)
{
    TBatchList batch;
    add(batch, 888, 0, 5); // no person, a reader with no door
    ASSERT_EQ(save(batch), 1);
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(text(r[0], "Door_Name"), "Panel A");
    for (const char* c : kTextColumns) {
        const QVariant v = r[0].value(QString(c).toLower());
        EXPECT_FALSE(v.isNull()) << c;
        if (QString(c) != "Door_Name") {
            EXPECT_EQ(v.toString(), "") << c;
        }
    }
    const QStringList empties{"Person_Name = ''", "Door_Group_Name = ''", "Plaka_No = ''", "Ozel_Grup4_Text = ''"};
    auto q = DB().CreateQuery("SELECT COUNT(*) AS N FROM Logs WHERE " + empties.join(" AND "), true,
                              ctOpenForwardOnly);
    EXPECT_EQ(q->FieldValue(q->FieldNames().first()).toLongLong(), 1);
}

TEST_P(LogsTest, UpgradeTurnsNullTextsIntoEmptyOnes)
{
    ASSERT_TRUE(Test->RawBaseSchema());
    ASSERT_TRUE(Test->Raw({"INSERT INTO Logs (Indeks, Code_Devices, Reader_Num, Event, Card_Id, Door_Name) "
                           "VALUES (100, 7, 1, 0, 5, 'Ön Kapı')"}));
    const auto r = rows(); // connects: the upgrade runs
    ASSERT_EQ(r.size(), 1u);
    for (const char* c : kTextColumns) {
        const QVariant v = r[0].value(QString(c).toLower());
        EXPECT_FALSE(v.isNull()) << c;
        EXPECT_EQ(v.toString(), QString(c) == "Door_Name" ? "Ön Kapı" : "") << c;
    }
}

TEST_P(LogsTest, PersonLogListShowsPagesAsTheGridScrolls)
{
    constexpr int kRows = 2500;
    const int64_t first = TDefaultDateTime::ToIndex(at(0), false, false, false);
    const QString series =
        IsPostgres() ? QString("SELECT g FROM generate_series(1, %1) AS g").arg(kRows)
                     : QString("WITH RECURSIVE c(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM c WHERE g < %1) "
                               "SELECT g FROM c")
                           .arg(kRows);
    auto fill = DB().CreateQuery(ctOpenForwardOnly);
    fill->SQL.Add("INSERT INTO Logs (Code_Persons, Code_Devices, Reader_Num, Event, Card_Id, Indeks, Log_Hour, "
                  "Direction, Door_Name)");
    fill->SQL.Add(QString("SELECT 1, 7, 1, 0, g, %1 + g, 0.5, 1, 'Ön Kapı' FROM (").arg(first) + series + ") AS r");
    fill->ExecSQL();
    TTestWindow window(QSize(700, 400));
    auto* grid = new TTarnGrid(&window);
    grid->setGeometry(0, 0, 700, 400);
    grid->SetColCount(7);
    grid->Loaded();
    for (int c = 1; c <= 6; ++c)
        grid->SetColWidths(c, 105);
    ASSERT_TRUE(window.ShowActive());

    TLogs logs(&DB(), true);
    int chainedScrolls = 0;
    logs.Log_List()->Load_Person_Logs(grid, 1, at(0), at(86399), nullptr,
                                      [&](QObject*) { ++chainedScrolls; }, 100, 1000, 950);
    EXPECT_EQ(grid->RowCount(), 1 + 100);
    EXPECT_EQ(grid->Cells(1, 1), "Ön Kapı");
    EXPECT_EQ(grid->Cells(4, 1), QString::number(kRows)); // newest first
    EXPECT_EQ(grid->Cells(5, 1), "Giriş");

    const auto settle = [&](int Rows) {
        const QDeadlineTimer deadline(30000);
        while (grid->RowCount() != Rows && !deadline.hasExpired())
            QTest::qWait(5);
        return grid->RowCount();
    };
    grid->SetTopRow(40);
    EXPECT_EQ(settle(1 + 1100), 1 + 1100);
    EXPECT_GE(chainedScrolls, 1);
    grid->SetTopRow(100);
    TTestWindow::Pump();
    EXPECT_EQ(grid->RowCount(), 1 + 1100) << "more than prefetch rows remain below the top";

    ASSERT_TRUE(TTestWindow::Focus(grid));
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(settle(1 + kRows), 1 + kRows);
    TTestWindow::Pump();
    EXPECT_EQ(grid->Row(), kRows);
    EXPECT_EQ(grid->Cells(4, kRows), "1");
    TTestWindow::SavePng(&window, "PersonLogList");
}

// Passages of a device deleted before they come: a web-mode passage, a larger batch not
// handed out, and a batch the panel handed out. Nothing is stored for it; the first two
// count as written (the terminal or panel may drop them, as an unknown panel's), the
// handed-out one raises (its roll-back count has no row to go to).
TEST_P(LogsTest, PassagesOfADeviceDeletedAreNotStored)
{
    struct TCase
    {
        const char* Name;
        int Records;
        bool Handed_Out;
    };
    const TCase cases[] = {{"a web-mode passage", 1, false},
                           {"a batch larger than one statement", 150, false},
                           {"a batch handed out", 3, true}};
    int64_t code = 40;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDevice gone;
        gone.Code = ++code;
        gone.IP_Addr = "10.0.0.5";
        device_row(gone.Code);
        ASSERT_TRUE(TDevicesMan(&DB()).Delete_Device(gone.Code));
        TBatchList batch;
        for (int i = 0; i < c.Records; ++i)
            add(batch, uint64_t(7000 + code * 1000 + i), i);
        if (c.Handed_Out) {
            EXPECT_ANY_THROW(TLogs::Save(DB(), batch, gone, &Doors, true));
        } else {
            EXPECT_EQ(TLogs::Save(DB(), batch, gone, &Doors), c.Records);
        }
        EXPECT_EQ(count(QString("SELECT COUNT(*) AS N FROM Logs WHERE Code_Devices = %1").arg(gone.Code)), 0);
    }
    // the same passage for a device that is there is stored
    TBatchList batch;
    add(batch, 6999, 0);
    EXPECT_EQ(save(batch), 1);
    EXPECT_EQ(count("SELECT COUNT(*) AS N FROM Logs WHERE Code_Devices = 7"), 1);
}

// A deletion held up between its steps (another connection locks a table it changes
// later) while a batch for the device comes: the batch waits for the deletion. Deleted,
// no row of the device is left; a deletion that fails keeps the batch.
TEST_P(LogsTest, ABatchStoredDuringTheDeviceDeletionLeavesNoRowOfNoDevice)
{
    if (!IsPostgres())
        GTEST_SKIP() << "the file's write transaction runs the deletion and a batch one after the other";
    struct TCase
    {
        const char* Name;
        bool Handed_Out;
        bool Deletion_Fails;
    };
    const TCase cases[] = {{"a web-mode passage", false, false},
                           {"a batch handed out", true, false},
                           {"a passage, the deletion failing", false, true}};
    int64_t code = 60;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDevice device;
        device.Code = ++code;
        device.IP_Addr = "10.0.0.5";
        device_row(device.Code);
        // a door bound to it, which the deletion unbinds (or, failing, cannot)
        TModelSQL::TColumnValues door;
        door.Add("Code", qlonglong(900 + code));
        door.Add("Code_Devices", qlonglong(code));
        door.Add("Reader_Num", 1);
        ASSERT_EQ(TModelSQL::Insert(DB(), "Doors", door), 1);
        if (c.Deletion_Fails) {
            QString error;
            ASSERT_TRUE(Test->Raw({"CREATE OR REPLACE FUNCTION f_refuse() RETURNS trigger AS $$ BEGIN "
                                   "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql",
                                   "CREATE TRIGGER t_refuse BEFORE UPDATE ON Doors FOR EACH ROW EXECUTE FUNCTION f_refuse()"},
                                  &error))
                << error.toStdString();
        }
        TBatchList batch;
        for (int i = 0; i < 3; ++i)
            add(batch, uint64_t(8000 + code * 10 + i), i);
        const QString waiting = "SELECT COUNT(*) AS N FROM pg_stat_activity WHERE datname = current_database() "
                                "AND wait_event_type = 'Lock'";

        TVeritabani& db = DB();
        TLatch release;
        std::atomic<bool> locked{false};
        std::atomic<int> deleted{-1};
        std::atomic<int64_t> result{-1};
        std::atomic<bool> raised{false};
        // each of them ends once the lock is given up
        const auto open = [&] { release.Open(); };
        TJoinedThread blocker(
            [&] {
                QSqlQuery q(db.Connection());
                q.exec("BEGIN");
                q.exec("LOCK TABLE Access_Groups IN EXCLUSIVE MODE");
                locked = true;
                release.Arrive_And_Wait();
                q.exec("ROLLBACK");
            },
            open);
        ASSERT_TRUE(Eventually([&] { return locked.load(); }));
        TDevicesMan devices(&db);
        TJoinedThread deletion([&] { deleted = devices.Delete_Device(device.Code) ? 1 : 0; }, open);
        ASSERT_TRUE(Eventually([&] { return count(waiting) == 1; }));
        TJoinedThread writer(
            [&] {
                try {
                    result = TLogs::Save(db, batch, device, nullptr, c.Handed_Out);
                } catch (const std::exception&) {
                    raised = true;
                }
            },
            open);
        // the batch waits for the deletion, which waits for the lock
        EXPECT_TRUE(Eventually([&] { return count(waiting) == 2; }));
        release.Open();
        blocker.Join();
        deletion.Join();
        writer.Join();

        EXPECT_EQ(deleted, c.Deletion_Fails ? 0 : 1);
        EXPECT_EQ(count("SELECT COUNT(*) AS N FROM Logs WHERE Code_Devices NOT IN (SELECT Code FROM Devices)"), 0);
        const int64_t stored =
            count(QString("SELECT COUNT(*) AS N FROM Logs WHERE Code_Devices = %1").arg(device.Code));
        EXPECT_EQ(stored, c.Deletion_Fails ? 3 : 0);
        EXPECT_EQ(raised.load(), c.Handed_Out && !c.Deletion_Fails);
        if (!c.Handed_Out) {
            EXPECT_EQ(result, 3);
        }
        if (c.Deletion_Fails) {
            ASSERT_TRUE(Test->Raw({"DROP TRIGGER t_refuse ON Doors"}));
        }
    }
}

} // namespace

PORTAVO_DB_TEST_SUITE(LogsTest);
