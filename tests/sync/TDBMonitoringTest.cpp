/*
 * Runs a TDBMonitoring against a test database and checks what its callbacks deliver while rows
 * are added, pauses are asked for and polls fail. The fixture builds the monitor with callbacks
 * that copy each delivery into plain vectors; a test inserts rows, starts the monitor and waits
 * with Eventually, which runs the main thread's events so the callbacks can arrive. The writer
 * tests call TLogs::Save on worker threads and register their own pause clients to count how often
 * the readers are held. Since the callbacks and the assertions share the main thread, the vectors
 * need no lock, but a test that blocked without running events would see nothing delivered.
 */
#include "SyncTestSupport.h"

#include "core/TDefaultDateTime.h"
#include "core/TVeritabani.h"
#include "core/tarnZaman.h"
#include "model/TModelSQL.h"
#include "sync/TDBMonitoring.h"
#include "tests/support/DbFixture.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <latch>
#include <vector>

namespace {

using TRecord = TPDeviceLib::TLogLib::TLog;
using TBatchList = TPDeviceLib::TLogLib::TLogs;

// Midnight that opens the watched day. Make sets the range from it and indeks() counts seconds
// from it, so indeks(-5) falls on 9 June and indeks(86401) on 11 June, both outside the range.
TDateTime day() { return tarnZaman::EncodeDateTime(2025, 6, 10, 0, 0, 0); }
// Seconds since 1 Jan 2000 of a time on the watched day.
int64_t indeks(int Sec) { return TDefaultDateTime::ToIndex(day() + Sec / 86400.0, false, false, false); }

// Fixture that owns one monitor and records its callbacks. The door and log callbacks check that
// they run on the main thread, which is what lets a test read the vectors between two waits
// without a lock.
class TMonitorTest : public DbFixture
{
protected:
    void SetUp() override
    {
        // The monitor is built on DB(), so the database has to be up first.
        DbFixture::SetUp();
        // A skip or a fatal failure in the base only returns from the base's function, so it is
        // looked for here before a monitor is made on a database that may not be there.
        if (IsSkipped() || HasFailure())
            return;
        Make(100);
    }

    // Replaces the monitor by one with another poll period in milliseconds. A test that wants a
    // shorter period calls it before Start; the callbacks and the range are set anew.
    void Make(int64_t APeriod)
    {
        Period = APeriod;
        // Destroys the old monitor before the new one is constructed; with the assignment alone
        // the two would exist side by side for a moment.
        Monitor.reset();
        Monitor = std::make_unique<TDBMonitoring>(
            DB(), Period,
            [this](TDBMonitoring* Sender, TDoors::TDoor* Door, int32_t Door_Sensors, bool&) {
                EXPECT_EQ(Sender, Monitor.get());
                EXPECT_TRUE(On_Main_Thread());
                // The figures are copied as they stand in this call, because later walks write new
                // ones into the same node: 42 becomes 43 in the door test.
                Door_Calls.push_back({Door->Code, Door_Sensors, Door->Access_Zone.Door_Group_Id,
                                      Door->Access_Zone.Capacity_Item.Value, Door->Access_Zone.Full_Item.Value});
            },
            [this](TDBMonitoring* Sender, TLogs::TLogList* Logs, bool& Stop) {
                EXPECT_EQ(Sender, Monitor.get());
                EXPECT_TRUE(On_Main_Thread());
                // Ids are kept per delivery and in the delivered order, so tests can check both
                // the order and where one delivery ends.
                std::vector<int64_t> ids;
                for (int i = 0; i < Logs->Count(); ++i) {
                    ids.push_back(Logs->Get_Item(i)->Id);
                    // Each row is copied, so a test can look at its columns after the callback has
                    // returned.
                    Rows.push_back(std::make_unique<TLogs::TLog>());
                    Rows.back()->Assign(*Logs->Get_Item(i));
                }
                Batches.push_back(ids);
                // The delivery is already in Batches when this is worked out: with Stop_On_Batch 4
                // the fourth delivery itself asks for the stop. With 0 the monitor runs on.
                Stop = Stop_On_Batch > 0 && int(Batches.size()) >= Stop_On_Batch;
            },
            [this](TDBMonitoring* Sender) {
                EXPECT_EQ(Sender, Monitor.get());
                // Counted rather than flagged, so a second call would show.
                ++Stopped;
            });
        // The range runs from midnight to 86399.999 seconds later, one millisecond short of the
        // next day.
        Monitor->Range.Begin = day();
        Monitor->Range.End = day() + (86399.999 / 86400.0);
    }

    void TearDown() override
    {
        // The monitor goes before the base takes down the database it polls.
        Monitor.reset();
        DbFixture::TearDown();
    }

    // A row as the log writer leaves it; its Id.
    int64_t Insert_Log(int64_t Indeks, int64_t Card, const QString& Door_Name = QStringLiteral(" Kapı "))
    {
        // Columns get values that differ where a mix-up would matter: device 7, door 51, door
        // group 50. Several texts carry blanks at both ends, and the first test expects them back
        // without.
        TModelSQL::TColumnValues v;
        v.Add("Code_Devices", 7);
        // Ten times the card, so card 2 must come back with person 20.
        v.Add("Code_Persons", qlonglong(Card * 10));
        v.Add("Code_Doors", 51);
        v.Add("Code_Doors_Group", 50);
        v.Add("Code_Cars", 0);
        for (int i = 1; i <= 4; ++i) {
            // Each of the four columns holds its own number, so a swapped pair would show.
            v.Add(QString("Code_Ozel_Grup%1").arg(i), i);
            v.Add(QString("Ozel_Grup%1_Text").arg(i), QString(" Grup %1 ").arg(i));
        }
        v.Add("Reader_Num", 2);
        v.Add("Direction", 1);
        v.Add("Card_Id", qlonglong(Card));
        v.Add("Registration_Number", 0);
        // Worked out from Indeks, so the row's time and its index name the same second.
        v.Add("Log_Time", double(tarnZaman::SecondToDateTime(Indeks, true)));
        v.Add("Log_Hour", 0.25);
        v.Add("Event", 3);
        v.Add("Person_Name_Car", " Ali Veli ");
        v.Add("Person_Name", " Ali Veli ");
        v.Add("Door_Name", Door_Name);
        v.Add("Door_Group_Name", "Bina");
        v.Add("Plaka_No", "");
        v.Add("Group_Type", 2);
        v.Add("Indeks", qlonglong(Indeks));
        v.Add("IndeksT", 0);
        v.Add("IndeksS", 0);
        v.Add("Indeks_Now", 0);
        EXPECT_EQ(TModelSQL::Insert(DB(), "Logs", v), 1);
        // The highest Id is the new row's only while nobody else inserts; the tests that use this
        // helper have no writer thread running.
        auto q = DB().CreateQuery("SELECT MAX(Id) AS Last_Id FROM Logs", true, ctOpenForwardOnly);
        return q->FieldByName("Last_Id").AsLargeInt();
    }

    // The row of a panel whose passages the tests store: a passage of no device is not stored.
    void Insert_Device(int64_t Code)
    {
        // Only the code is filled in. A failed ASSERT leaves just this helper: the failure is
        // recorded and the test goes on.
        TModelSQL::TColumnValues v;
        v.Add("Code", qlonglong(Code));
        ASSERT_EQ(TModelSQL::Insert(DB(), "Devices", v), 1);
    }

    void Insert_Door(int64_t Code, int Group_Type, int32_t Sensors, int32_t Group_Id, int32_t Limit, int32_t Count)
    {
        // Limit and Count come back through the door callback as the values of Capacity_Item and
        // Full_Item.
        TModelSQL::TColumnValues v;
        v.Add("Code", qlonglong(Code));
        v.Add("Group_Type", Group_Type);
        v.Add("Display_Name", QString("Kapı %1").arg(Code));
        v.Add("Door_Sensors", Sensors);
        v.Add("Door_Group_Id", Group_Id);
        v.Add("Door_Group_Limit", Limit);
        v.Add("Door_Group_AccessCount", Count);
        ASSERT_EQ(TModelSQL::Insert(DB(), "Doors", v), 1);
    }

    TDoors::TDoor* Add_Node(TDoors::TDoorList& List, int64_t Code, uint8_t Group_Type)
    {
        // The node gets a code and a type only; its figures have to come from the Doors table. The
        // returned pointer lets the caller hang children under it.
        TDoors::TDoor* d = List.Add(new TDoors::TDoor);
        d->Code = Code;
        d->Group_Type = Group_Type;
        return d;
    }

    std::vector<int64_t> All_Ids() const
    {
        // Joins the deliveries in order of arrival. The result is not sorted by Id, since a
        // delivery is ordered by time, so callers sort before they compare.
        std::vector<int64_t> all;
        for (const auto& b : Batches)
            all.insert(all.end(), b.begin(), b.end());
        return all;
    }

    // One call of the door callback. Sensors is the callback's own argument; the other figures are
    // read from the node's Access_Zone.
    struct TDoorCall
    {
        int64_t Code;
        int32_t Sensors, Group_Id, Limit, Count;
    };

    // Tests scale their waits by this, so they follow when Make changes it.
    int64_t Period = 100;
    std::unique_ptr<TDBMonitoring> Monitor;
    // One inner vector for each delivery.
    std::vector<std::vector<int64_t>> Batches;
    // Rows of all deliveries in one line, so Rows[0] is the first row of the first delivery.
    std::vector<std::unique_ptr<TLogs::TLog>> Rows;
    std::vector<TDoorCall> Door_Calls;
    int Stopped = 0;
    // Number of deliveries after which the log callback asks for a stop; 0 means no stop.
    int Stop_On_Batch = 0;
};

} // namespace

TEST_P(TMonitorTest, FirstPollDeliversTheRangeNewestFirstThenOnlyNewerRowsAndNothingOutsideIt)
{
    const int64_t a = Insert_Log(indeks(10), 1);
    const int64_t b = Insert_Log(indeks(3000), 2);
    const int64_t c = Insert_Log(indeks(2000), 3);
    Insert_Log(indeks(-5), 4);      // the day before
    const int64_t d = Insert_Log(indeks(2000), 5); // same second as c, later row
    Monitor->Start(true);
    EXPECT_TRUE(Monitor->Is_Active());
    ASSERT_TRUE(Eventually([&] { return !Batches.empty(); }));
    // Ordered by time and then by Id, both descending: second 3000 gives b, the two rows at 2000
    // give d before c, and second 10 gives a. The row from the day before is left out.
    EXPECT_EQ(Batches[0], (std::vector<int64_t>{b, d, c, a}));
    // The first row delivered is b, written with card 2.
    const TLogs::TLog& row = *Rows[0];
    EXPECT_EQ(row.Card_Id, 2);
    EXPECT_EQ(row.Code_Persons, 20);
    EXPECT_EQ(row.Code_Devices, 7);
    EXPECT_EQ(row.Code_Doors, 51);
    EXPECT_EQ(row.Code_Doors_Group, 50);
    EXPECT_EQ(row.Code_Ozel_Grup4, 4);
    EXPECT_EQ(row.Ozel_Grup3_Text, QStringLiteral("Grup 3"));
    EXPECT_EQ(row.Door_Name, QStringLiteral("Kapı"));
    EXPECT_EQ(row.Person_Name, QStringLiteral("Ali Veli"));
    EXPECT_EQ(row.Door_Group_Name, QStringLiteral("Bina"));
    EXPECT_EQ(row.Reader_Num, 2);
    EXPECT_EQ(row.Direction, 1);
    EXPECT_EQ(row.Event, 3);
    EXPECT_EQ(row.Indeks, indeks(3000));
    EXPECT_DOUBLE_EQ(row.Log_Hour, 0.25);

    // Later polls: only higher Ids, and never a row outside the range.
    const int64_t e = Insert_Log(indeks(5), 6);
    Insert_Log(indeks(86400 + 1), 7); // the day after
    ASSERT_TRUE(Eventually([&] { return Batches.size() >= 2; }));
    // Gives the row outside the range three more periods in which it could have arrived.
    TDeviceWait::Pause(3 * Period);
    EXPECT_EQ(Batches.size(), 2u);
    // The new row, at second 5, is older in time than everything delivered so far and still
    // arrives: later polls go by Id, not by time.
    EXPECT_EQ(Batches[1], (std::vector<int64_t>{e}));

    // Started again: every row of the range once more, and Logs emptied.
    Monitor->Logs.Add();
    // On a running monitor Start(false) also begins the range again. After a stop it behaves
    // differently, as the test without a thread shows.
    Monitor->Start(false);
    EXPECT_EQ(Monitor->Logs.Count(), 0);
    ASSERT_TRUE(Eventually([&] { return Batches.size() >= 3; }));
    // Time order again: e has the highest Id but the earliest second, 5 against 10, so it closes
    // the list.
    EXPECT_EQ(Batches[2], (std::vector<int64_t>{b, d, c, a, e}));

    // A callback's Stop ends the thread, with OnStopped once.
    Stop_On_Batch = 4;
    // This row causes the fourth delivery, whose callback sets Stop.
    Insert_Log(indeks(6), 8);
    ASSERT_TRUE(Eventually([&] { return Stopped == 1; }));
    EXPECT_FALSE(Monitor->Is_Active());
    // Leaves time for a second OnStopped or a fifth delivery to show up.
    TDeviceWait::Pause(2 * Period);
    EXPECT_EQ(Stopped, 1);
    EXPECT_EQ(Batches.size(), 4u);
}

TEST_P(TMonitorTest, NothingArrivesWhileThePauseHoldsThenTheBatchAtOnce)
{
    // The first delivery gives the monitor a last Id to read above, so the batch checked later
    // holds only rows written during the pause.
    Insert_Log(indeks(1), 1);
    Monitor->Start(true);
    ASSERT_TRUE(Eventually([&] { return Batches.size() == 1; }));
    Monitor->Pause(true);
    EXPECT_TRUE(Monitor->Wait_Pause_Acknowledged(1000));
    std::vector<int64_t> ids;
    // Ids are put in at the front, so the rows at seconds 103, 102, 101 and 100 stand in the order
    // a delivery has.
    for (int i = 0; i < 4; ++i)
        ids.insert(ids.begin(), Insert_Log(indeks(100 + i), 10 + i));
    // Four polls would have fallen due by now.
    TDeviceWait::Pause(4 * Period);
    EXPECT_EQ(Batches.size(), 1u);
    Monitor->Pause(true); // no change
    // Asking again for a pause that already holds must not take back the acknowledgement given.
    EXPECT_TRUE(Monitor->Is_Pause_Acknowledged());
    Monitor->Pause(false);
    ASSERT_TRUE(Eventually([&] { return Batches.size() == 2; }));
    EXPECT_EQ(Batches[1], ids);
}

TEST_P(TMonitorTest, APollThatFellDueDuringAPauseGoesBeforeTheNextPause)
{
    // Writers one after another lift the pause and take it again at once: the poll that
    // fell due meanwhile still runs, and the next writer waits for it.
    Insert_Log(indeks(1), 1);
    Monitor->Start(true);
    ASSERT_TRUE(Eventually([&] { return Batches.size() == 1; }));
    Monitor->Pause(true);
    ASSERT_TRUE(Monitor->Wait_Pause_Acknowledged(1000));
    const int64_t id = Insert_Log(indeks(2), 2);
    // Long enough for a poll to fall due while the pause holds.
    TDeviceWait::Pause(2 * Period);
    Monitor->Pause(false);
    Monitor->Pause(true);
    // The acknowledgement has to come after the owed poll, hence a longer limit than for the first
    // pause.
    EXPECT_TRUE(Monitor->Wait_Pause_Acknowledged(5000));
    ASSERT_TRUE(Eventually([&] { return Batches.size() == 2; }));
    // Row 2 arrives although the pause was lifted only for the moment between two calls.
    EXPECT_EQ(Batches[1], std::vector<int64_t>{id});
    // Still paused: nothing more is read until it is lifted.
    Insert_Log(indeks(3), 3);
    TDeviceWait::Pause(3 * Period);
    EXPECT_EQ(Batches.size(), 2u);
    Monitor->Pause(false);
    EXPECT_TRUE(Eventually([&] { return Batches.size() == 3; }));
}

TEST_P(TMonitorTest, WriterPausesTheMonitorForEachBatch)
{
    TDevice device;
    device.Code = 7;
    Insert_Device(device.Code);
    device.Device_Name = QStringLiteral("Panel A");
    device.IP_Addr = QStringLiteral("10.0.0.5");
    device.Port = 4001;
    // Registered after the monitor, so it is asked after it: the monitor's pause holds by then.
    struct TObserver : TLogs::TPauseClient
    {
        TDBMonitoring* Monitor = nullptr;
        // Atomic, because Save calls the clients on the writer's thread while the test reads on
        // the main one.
        std::atomic<int> Paused{0}, Resumed{0}, Acknowledged{0};
        void Pause(bool Value) override { ++(Value ? Paused : Resumed); }
        bool Wait_Pause_Acknowledged(int64_t) override
        {
            // Does not wait itself; it only notes whether the monitor had already acknowledged
            // when the writer came to this client.
            Acknowledged += Monitor->Is_Pause_Acknowledged() ? 1 : 0;
            return true;
        }
    } observer;
    observer.Monitor = Monitor.get();
    TLogs::Add_Pause_Client(&observer);
    Monitor->Start(true);
    // Batches written on a worker while the monitor polls: every row arrives once, each
    // batch whole in one delivery.
    constexpr int kBatches = 6, kPerBatch = 5;
    // The writer needs its own thread so that the main one stays free to serve the deliveries.
    QThread* writer = QThread::create([&] {
        for (int b = 0; b < kBatches; ++b) {
            TBatchList batch;
            for (int i = 0; i < kPerBatch; ++i) {
                // Batch 2 covers seconds 200 to 204, so the batches do not overlap in time.
                auto* r = batch.Add(new TRecord(day() + (b * 100 + i) / 86400.0));
                r->Source = device.IP_Addr;
                r->Card_Info = uint64_t(1000 + b * 100 + i);
                r->Reader = 1;
            }
            EXPECT_EQ(TLogs::Save(DB(), batch, device, nullptr), kPerBatch);
            // Shorter than the 100 ms period, so several batches can fall into one poll.
            QThread::msleep(30);
        }
    });
    writer->start();
    Join(writer);
    ASSERT_TRUE(Eventually([&] { return int(All_Ids().size()) == kBatches * kPerBatch; }));
    TDeviceWait::Pause(2 * Period);
    std::vector<int64_t> all = All_Ids();
    // adjacent_find sees only neighbours, so equal Ids have to be brought together first.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(int(all.size()), kBatches * kPerBatch);
    // A delivery may hold several batches, 10 or 15 rows, but a size such as 7 would mean a poll
    // had read half a batch.
    for (const auto& b : Batches)
        EXPECT_EQ(b.size() % kPerBatch, 0u);
    // The writer left it running.
    EXPECT_FALSE(Eventually([&] { return Stopped > 0; }, 200));
    TLogs::Remove_Pause_Client(&observer);
    // One pause, one wait and one resume for each of the six batches.
    EXPECT_EQ(observer.Paused.load(), kBatches);
    EXPECT_EQ(observer.Resumed.load(), kBatches);
    EXPECT_EQ(observer.Acknowledged.load(), kBatches);
}

TEST_P(TMonitorTest, ManyWritersAtOnceReachTheMonitorEveryRowOnceInIdOrder)
{
    // Batches are committed in the order of their rows' Ids, so a monitor that reads above
    // the last Id it saw never passes over a row committed late. One writer's batches
    // take more than one statement each. The server dwells between a statement's rows
    // and its commit, so a commit out of Id order would be seen.
    if (IsPostgres()) {
        QString error;
        ASSERT_TRUE(Test->Raw({"CREATE FUNCTION slow_log() RETURNS trigger AS $$ BEGIN PERFORM pg_sleep(0.002); "
                               "RETURN NULL; END $$ LANGUAGE plpgsql",
                               "CREATE TRIGGER slow_log AFTER INSERT ON Logs FOR EACH STATEMENT EXECUTE FUNCTION "
                               "slow_log()"},
                              &error))
            << error.toStdString();
    }
    // A 10 ms period puts many polls between the writers' commits, where a late lower Id would be
    // passed over.
    Make(10);
    Monitor->Start(true);
    constexpr int kWriters = 16, kBatches = 12, kLong = 70;
    // Lets the 16 writers begin saving together.
    std::latch go(kWriters);
    for (int w = 0; w < kWriters; ++w)
        Insert_Device(100 + w);
    std::atomic<int64_t> stored{0}, sent{0};
    std::vector<QThread*> writers;
    // w is captured by value because the loop changes it before the thread reads it; the rest is
    // captured by reference and lives until the joins.
    for (int w = 0; w < kWriters; ++w)
        writers.push_back(QThread::create([&, w] {
            TDevice device;
            device.Code = 100 + w;
            device.IP_Addr = QString("10.0.1.%1").arg(w);
            go.arrive_and_wait();
            for (int b = 0; b < kBatches; ++b) {
                TBatchList batch;
                // Writer 0 sends 70 rows a batch, the others 1, 2 and 3 in turn. That is 12 × 70 =
                // 840 rows plus 15 × 24 = 360, so 1200 in all.
                for (int i = 0; i < (w == 0 ? kLong : 1 + b % 3); ++i) {
                    auto* r = batch.Add(new TRecord(day() + (b * 100 + i) / 86400.0));
                    r->Source = device.IP_Addr;
                    r->Card_Info = uint64_t(1000 + i);
                    r->Reader = 1;
                }
                // sent counts what was handed over, stored what Save reported; they are compared
                // after the joins.
                sent += batch.Count();
                stored += TLogs::Save(DB(), batch, device, nullptr);
            }
        }));
    for (QThread* w : writers)
        w->start();
    for (QThread* w : writers)
        Join(w);
    EXPECT_EQ(stored.load(), sent.load());
    // At least rather than exactly: a row delivered twice then fails the comparison below instead
    // of running out the wait.
    EXPECT_TRUE(Eventually([&] { return int64_t(All_Ids().size()) >= sent.load(); }));
    TDeviceWait::Pause(3 * Period);
    std::vector<int64_t> table;
    {
        auto q = DB().CreateQuery("SELECT Id FROM Logs ORDER BY Id", true, ctOpenForwardOnly);
        for (; !q->Eof(); q->Next())
            table.push_back(q->FieldByName("Id").AsLargeInt());
    }
    EXPECT_EQ(int64_t(table.size()), sent.load());
    // each delivery above every earlier one, and every row of the table delivered once
    int64_t last = 0;
    for (const auto& b : Batches) {
        ASSERT_FALSE(b.empty());
        // A delivery is ordered by time, so its lowest and highest Id have to be searched for.
        // After {5, 4} a delivery {9, 7} passes, since 7 is above 5.
        EXPECT_GT(*std::min_element(b.begin(), b.end()), last);
        last = *std::max_element(b.begin(), b.end());
    }
    std::vector<int64_t> all = All_Ids();
    std::sort(all.begin(), all.end());
    // Equal lists prove both halves at once: no row was missed and none came twice.
    EXPECT_EQ(all, table);
}

TEST_P(TMonitorTest, AWriterWaitingForTheFilesWriteLockDoesNotKeepTheReadersPaused)
{
    if (IsPostgres())
        GTEST_SKIP() << "the server takes no lock for a batch's start";
    struct TObserver : TLogs::TPauseClient
    {
        std::atomic<int> Paused{0}, Resumed{0};
        void Pause(bool Value) override { ++(Value ? Paused : Resumed); }
        bool Wait_Pause_Acknowledged(int64_t) override { return true; }
    } observer;
    TLogs::Add_Pause_Client(&observer);
    // Another writer holds the file's write lock on its own connection.
    std::atomic<bool> held{false};
    TLatch release;
    QThread* other = QThread::create([&] {
        // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, so held
        // means the file is locked.
        QSqlQuery q(DB().Connection());
        EXPECT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        held = true;
        // Keeps the transaction open until the main thread opens the latch.
        release.Arrive_And_Wait();
        q.exec(QStringLiteral("ROLLBACK"));
    });
    other->start();
    // On this way out the latch is opened before the join; otherwise the thread would sit in its
    // wait until kBound runs out.
    if (!Eventually([&] { return held.load(); })) {
        ADD_FAILURE() << "the other writer could not take the write lock";
        release.Open();
        Join(other);
        TLogs::Remove_Pause_Client(&observer);
        return;
    }
    TDevice device;
    device.Code = 7;
    device.IP_Addr = QStringLiteral("10.0.0.5");
    // -1 stands for a Save that has not returned yet.
    std::atomic<int64_t> saved{-1};
    QThread* writer = QThread::create([&] {
        TBatchList batch;
        auto* r = batch.Add(new TRecord(day()));
        r->Source = device.IP_Addr;
        r->Card_Info = 78;
        r->Reader = 1;
        saved = TLogs::Save(DB(), batch, device, nullptr);
    });
    writer->start();
    // Time for the writer to reach the lock and wait there.
    TDeviceWait::Pause(300);
    // A pause taken before the lock would hold the readers for as long as the other writer keeps
    // the file.
    EXPECT_EQ(observer.Paused.load(), 0);
    EXPECT_EQ(saved.load(), -1);
    release.Open();
    Join(other);
    Join(writer);
    EXPECT_EQ(saved.load(), 1);
    // Once the lock is free the writer pauses and resumes once, as for any batch.
    EXPECT_EQ(observer.Paused.load(), 1);
    EXPECT_EQ(observer.Resumed.load(), 1);
    TLogs::Remove_Pause_Client(&observer);
}

TEST_P(TMonitorTest, WriterPausesEvenForAnEmptyBatchAndWritesWithoutAnAcknowledgementAfterASecond)
{
    // A client that uses up the whole time-out it is given and then reports no acknowledgement.
    struct TSilent : TLogs::TPauseClient
    {
        std::atomic<int> Paused{0}, Resumed{0};
        std::atomic<int64_t> Asked{-1};
        void Pause(bool Value) override { ++(Value ? Paused : Resumed); }
        bool Wait_Pause_Acknowledged(int64_t TimeOut) override
        {
            Asked = TimeOut;
            QThread::msleep(uint64_t(TimeOut));
            return false;
        }
    } silent;
    TLogs::Add_Pause_Client(&silent);
    TDevice device;
    device.Code = 7;
    Insert_Device(device.Code);
    device.IP_Addr = QStringLiteral("10.0.0.5");
    TBatchList batch;
    // Nothing to write, yet the clients are paused and resumed once.
    EXPECT_EQ(TLogs::Save(DB(), batch, device, nullptr), 0);
    EXPECT_EQ(silent.Paused.load(), 1);
    EXPECT_EQ(silent.Resumed.load(), 1);
    auto* r = batch.Add(new TRecord(day()));
    r->Source = device.IP_Addr;
    r->Card_Info = 77;
    r->Reader = 1;
    QElapsedTimer t;
    t.start();
    // The same batch, now with one row, is written although the client answers false.
    EXPECT_EQ(TLogs::Save(DB(), batch, device, nullptr), 1);
    // The writer waited for the client; 50 ms are allowed for timers that fire early.
    EXPECT_GE(t.elapsed(), TLogs::Pause_Wait - 50);
    // The client may be given no more than the writer's whole waiting time.
    EXPECT_LE(silent.Asked.load(), TLogs::Pause_Wait);
    EXPECT_EQ(silent.Resumed.load(), 2);
    TLogs::Remove_Pause_Client(&silent);
    auto q = DB().CreateQuery("SELECT COUNT(*) AS N FROM Logs", true, ctOpenForwardOnly);
    EXPECT_EQ(q->FieldByName("N").AsLargeInt(), 1);
}

TEST_P(TMonitorTest, ElevenFailingPollsInARowEndTheMonitorWithOnStoppedOnce)
{
    Make(20);
    Monitor->Start(true);
    // Polls succeed first, so the failures counted later follow good ones.
    TDeviceWait::Pause(3 * Period);
    QSqlDatabase db = DB().Connection();
    // From here the log query of each poll fails.
    ASSERT_TRUE(QSqlQuery(db).exec("DROP TABLE Logs"));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(Eventually([&] { return Stopped > 0; }));
    // Ten gaps of 20 ms make 200 ms; the bound asks for 160.
    EXPECT_GE(t.elapsed(), 8 * Period); // eleven polls a period apart, with a tolerance
    EXPECT_FALSE(Monitor->Is_Active());
    // An ended monitor counts as acknowledged, so it holds up no writer.
    EXPECT_TRUE(Monitor->Is_Pause_Acknowledged());
    TDeviceWait::Pause(3 * Period);
    EXPECT_EQ(Stopped, 1);
}

TEST_P(TMonitorTest, WithoutAThreadPauseIsAcknowledgedAndPauseAndStopDoNothing)
{
    EXPECT_FALSE(Monitor->Is_Active());
    EXPECT_TRUE(Monitor->Is_Pause_Acknowledged());
    Monitor->Pause(true);
    EXPECT_TRUE(Monitor->Is_Pause_Acknowledged());
    EXPECT_TRUE(Monitor->Wait_Pause_Acknowledged(0));
    // Without a thread there is nothing to end, so OnStopped stays silent.
    Monitor->Stop();
    EXPECT_FALSE(Monitor->Is_Active());
    EXPECT_EQ(Stopped, 0);
    // The pause asked for without a thread does not hold a thread started later.
    Insert_Log(indeks(1), 1);
    Monitor->Start(true);
    EXPECT_TRUE(Eventually([&] { return Batches.size() == 1; }));
    // Made but not started: the requests wait for it.
    Monitor->Stop();
    // Waits until the first thread has reported its end, so the next Start makes a new one.
    ASSERT_TRUE(Eventually([&] { return Stopped == 1; }));
    Monitor->Start(false);
    EXPECT_TRUE(Monitor->Is_Active());
    // Start(false) has made the thread but nothing is polled: the wait must run its full three
    // periods without a second delivery.
    EXPECT_FALSE(Eventually([&] { return Batches.size() == 2; }, 3 * Period));
    Monitor->Start(true);
    // Start(true) sets the waiting thread going; it begins with the whole range, so the one row
    // arrives again.
    EXPECT_TRUE(Eventually([&] { return Batches.size() == 2; }));
}

TEST_P(TMonitorTest, DoorFiguresAndSensorWordsReachOnDoorStateAndADoorWithoutARowGetsNoCall)
{
    // The group row carries the figures to be checked: group id 7, limit 100, count 42. The doors
    // carry only sensor words.
    Insert_Door(50, TDoors::gtDoorGroup, 0, 7, 100, 42);
    Insert_Door(51, TDoors::gtDoor, 4, 0, 0, 0);
    Insert_Door(61, TDoors::gtDoor, 1, 0, 0, 0);
    Insert_Door(90, TDoors::gtDoor, 8, 0, 0, 0); // not watched
    // The tree is plan 1 with group 50 over doors 51 and 52, and folder 2 with door 61.
    TDoors::TDoor* plan = Add_Node(Monitor->Doors, 1, TDoors::gtPlan);
    TDoors::TDoor* region = Add_Node(plan->Children, 50, TDoors::gtDoorGroup);
    Add_Node(region->Children, 51, TDoors::gtDoor);
    Add_Node(region->Children, 52, TDoors::gtDoor); // no row
    TDoors::TDoor* folder = Add_Node(Monitor->Doors, 2, TDoors::gtFolder);
    Add_Node(folder->Children, 61, TDoors::gtDoor);
    Monitor->Start(true);
    // At least three, since each further walk adds calls.
    ASSERT_TRUE(Eventually([&] { return Door_Calls.size() >= 3; }));
    // Parents come before children and the first branch before the second. Door 52 is skipped, and
    // so are plan 1 and folder 2, which have no row either.
    const std::vector<int64_t> order = {50, 51, 61};
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(Door_Calls[i].Code, order[i]);
    EXPECT_EQ(Door_Calls[0].Group_Id, 7);
    EXPECT_EQ(Door_Calls[0].Limit, 100);
    EXPECT_EQ(Door_Calls[0].Count, 42);
    EXPECT_EQ(Door_Calls[1].Sensors, 4);
    EXPECT_EQ(Door_Calls[2].Sensors, 1);
    // The count is written into the tree's own node too, not just handed to the callback.
    EXPECT_EQ(region->Access_Zone.Full_Item.Value, 42);
    for (const TDoorCall& c : Door_Calls)
        EXPECT_TRUE(c.Code == 50 || c.Code == 51 || c.Code == 61) << c.Code;

    // Figures that change in the table reach the nodes on a later walk.
    TModelSQL::TColumnValues v;
    // Only this column is updated; the row's other figures stay.
    v.Add("Door_Group_AccessCount", 43);
    ASSERT_EQ(TModelSQL::Update(DB(), "Doors", v, "Code", 50), 1);
    TModelSQL::TColumnValues s;
    s.Add("Door_Sensors", 6);
    ASSERT_EQ(TModelSQL::Update(DB(), "Doors", s, "Code", 51), 1);
    ASSERT_TRUE(Eventually([&] { return region->Access_Zone.Full_Item.Value == 43; }));
    // Searches the whole record, because calls from walks made before the update are in it as
    // well.
    ASSERT_TRUE(Eventually([&] {
        return std::any_of(Door_Calls.begin(), Door_Calls.end(),
                           [](const TDoorCall& c) { return c.Code == 51 && c.Sensors == 6; });
    }));
}

PORTAVO_DB_TEST_SUITE(TMonitorTest);
