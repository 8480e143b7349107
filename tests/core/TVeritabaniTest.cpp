/*
 * Runs the database layer against the file database and the PostgreSQL server, chosen by the test
 * parameter. DbFixture supplies the test database as Test and the opened TVeritabani through DB().
 * Opening also creates or upgrades the schema, so tests that need an old or odd schema must
 * prepare it with Test->Raw before they call DB(), and call CloseDB() before they prepare another.
 * The last tests need no open database: they cover connection texts, saved settings and the
 * TGlobals helpers.
 */
#include "core/Exception.h"
#include "core/TGlobals.h"
#include "core/TIniFileEx.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnZaman.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TJoinedThread.h"
#include "tests/support/TWarnings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <memory>
#include <limits>
#include <optional>

namespace {

// Returns the first field of the first row, or -1 when there is no row, so a stored -1 looks the
// same as an empty result. A NULL reads as 0. CreateQuery with true gives a query that is already
// open; with false the caller still has to call Open or ExecSQL.
int64_t scalar(TVeritabani& db, const QString& sql)
{
    auto q = db.CreateQuery(sql, true, ctOpenForwardOnly);
    return q->Eof() ? -1 : q->FieldValue(q->FieldNames().first()).toLongLong();
}

int64_t version(TVeritabani& db)
{
    return scalar(db, "SELECT Version FROM DB_Info");
}

// Case is ignored because PostgreSQL folds unquoted names to lower case while SQLite keeps them as
// written.
bool hasColumn(TVeritabani& db, const QString& table, const QString& column)
{
    return db.GetFieldNames(table).contains(column, Qt::CaseInsensitive);
}

} // namespace

class DatabaseTest : public DbFixture
{
};

TEST_P(DatabaseTest, NewDatabaseGetsEveryTableAndColumnAtTheCurrentVersion)
{
    TVeritabani& db = DB();
    EXPECT_EQ(version(db), TDBDialect::CurrentVersion);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM DB_Info"), 1);
    for (const auto& t : TDBDialect::Tables())
        for (const auto& c : t.Columns)
            EXPECT_TRUE(hasColumn(db, t.Name, c.Name)) << t.Name.toStdString() << "." << c.Name.toStdString();
    // Columns that upgrade steps add must be in a new database too, since it is stamped with the
    // current version and those steps will not run on it later.
    for (const auto& step : TDBDialect::UpgradeSteps())
        for (const auto& part : step.Parts)
            for (const auto& c : part.AddColumns)
                EXPECT_TRUE(hasColumn(db, part.Table, c.Name)) << c.Name.toStdString();
}

TEST_P(DatabaseTest, EveryCodeColumnIsUnique)
{
    TVeritabani& db = DB();
    for (const auto& t : TDBDialect::Tables()) {
        // Tables without a Code column have nothing to check.
        if (std::none_of(t.Columns.begin(), t.Columns.end(), [](auto& c) { return c.Name == "Code"; }))
            continue;
        // Only Code is given, so the other columns must accept NULL or have a default.
        auto q = db.CreateQuery("INSERT INTO " + t.Name + " (Code) VALUES (:Code)", false, ctOpenForwardOnly);
        tarnDB::AddParam(q, "Code", qlonglong(77), true);
        // The bound value stays with the query, so running it a second time inserts the same code
        // again and must hit the unique index.
        q->ExecSQL();
        EXPECT_THROW(q->ExecSQL(), EDatabaseError) << t.Name.toStdString();
    }
}

TEST_P(DatabaseTest, TextLookupsIgnoreCaseAndTrailingBlanks)
{
    TVeritabani& db = DB();
    auto ins = db.CreateQuery("INSERT INTO Ozel_Gruplar (Code, Grup_Adi, Grup_Turu) VALUES (:Code, :Grup_Adi, 0)",
                              false, ctOpenForwardOnly);
    // The first name ends in blanks and has Turkish letters, the second holds a quote and SQL
    // text, and the third is plain.
    const QStringList names{"Şube Müdürlüğü   ", "Ali'; DROP TABLE Persons; --", "abc"};
    for (int i = 0; i < names.size(); ++i) {
        // The last argument is true for the first parameter of a set and false for those after it,
        // which lets one query run again with new values.
        tarnDB::AddParam(ins, "Code", qlonglong(i + 1), true);
        tarnDB::AddParam(ins, "Grup_Adi", names[i], false);
        ins->ExecSQL();
    }
    // Code is the row expected, or -1 for none. Capital Turkish letters and a different number of
    // trailing blanks still find row 1, but a prefix such as "ab" or a leading blank as in " abc"
    // finds nothing.
    struct Case
    {
        QString Sql;
        QString Value;
        int64_t Code;
    } cases[] = {
        {"Grup_Adi = :V", "şube müdürlüğü", 1},
        {"Grup_Adi = :V", "ŞUBE MÜDÜRLÜĞÜ ", 1},
        {"Grup_Adi LIKE :V", "%MÜDÜR%", 1},
        {"Grup_Adi = :V", "ali'; drop table persons; --", 2},
        {"Grup_Adi = :V", "ab", -1},
        {"Grup_Adi = :V", " abc", -1},
    };
    for (const Case& c : cases) {
        auto q = db.CreateQuery("SELECT Code FROM Ozel_Gruplar WHERE " + c.Sql, false, ctOpenForwardOnly);
        tarnDB::AddParam(q, "V", c.Value, true);
        q->Open();
        EXPECT_EQ(q->Eof() ? -1 : q->FieldByName("Code").AsLargeInt(), c.Code) << c.Value.toStdString();
    }
    // The second name was stored and searched as text, so the statement inside it never ran.
    EXPECT_TRUE(tarnDB::ExistsTable(db, "Persons"));
}

TEST_P(DatabaseTest, SixtyFourBitValuesBindAndCompareWithoutNarrowing)
{
    TVeritabani& db = DB();
    // Close to the 64-bit maximum, where a detour through a double would lose the last digits.
    const qlonglong card = std::numeric_limits<qlonglong>::max() - 5;
    auto ins = db.CreateQuery("INSERT INTO Persons (Code, Group_Type, Kart_No1, Sicil_No, Kayit_Tarihi) "
                              "VALUES (:Code, :Group_Type, :Kart_No1, :Sicil_No, :Kayit_Tarihi)",
                              false, ctOpenForwardOnly);
    // Five billion does not fit in 32 bits, signed or unsigned.
    tarnDB::AddParam(ins, "Code", qlonglong(5000000000LL), true);
    tarnDB::AddParam(ins, "Group_Type", 2, false);
    tarnDB::AddParam(ins, "Kart_No1", card, false);
    tarnDB::AddParam(ins, "Sicil_No", qlonglong(0), false);
    // 36526.5 is noon on 1 January 2000, so the fraction shows that the time of day survives too.
    tarnDB::AddParam(ins, "Kayit_Tarihi", 36526.5, false);
    EXPECT_EQ(ins->ExecSQL(), 1);

    // The log writer's lookup: each marker bound once, in marker order, with the
    // numbers compared against the literal 0 (which alone would type them 32-bit).
    auto q = db.CreateQueryRS("SELECT * FROM Persons WHERE (:Sicil_No > 0 AND Sicil_No = :Sicil_No) OR "
                              "(:Kart_No1 > 0 AND Kart_No1 = :Kart_No1)",
                              false, ctOpenForwardOnly);
    // Sicil_No is 0, so the first half of the condition is false and the row can be found by its
    // card number alone. Each name stands twice and is given twice here.
    for (int i = 0; i < 2; ++i)
        tarnDB::AddParam(q, "Sicil_No", qlonglong(0), i == 0);
    for (int i = 0; i < 2; ++i)
        tarnDB::AddParam(q, "Kart_No1", card, false);
    q->Open();
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("Code").AsLargeInt(), 5000000000LL);
    EXPECT_EQ(q->FieldByName("Kart_No1").AsLargeInt(), card);
    EXPECT_DOUBLE_EQ(q->FieldByName("Kayit_Tarihi").AsDateTime(), 36526.5);
    EXPECT_EQ(q->FieldByName("Kart_No1").AsInteger(), 0); // out of 32-bit range

    // A marker that stands twice may also be given once by name.
    auto byName = db.CreateQuery("SELECT Code FROM Persons WHERE :K > 0 AND Kart_No1 = :K", false, ctOpenForwardOnly);
    tarnDB::AddParam(byName, "K", card, true);
    byName->Open();
    EXPECT_FALSE(byName->Eof());
    // The table holds one row, so its Id can be read without a condition.
    EXPECT_EQ(db.IdOfCode("Persons", 5000000000LL), scalar(db, "SELECT Id FROM Persons"));
}

TEST_P(DatabaseTest, MarkersInQuotedTextAreLiteral)
{
    TVeritabani& db = DB();
    auto q = db.CreateQuery("SELECT ':Not' AS A, :B AS B", false, ctOpenForwardOnly);
    tarnDB::AddParam(q, "B", "x:y", true);
    q->Open();
    EXPECT_EQ(q->FieldByName("A").AsString(), ":Not");
    // The column was named B; looking it up as "b" shows that field names ignore case.
    EXPECT_EQ(q->FieldByName("b").AsString(), "x:y");
    auto missing = db.CreateQuery("SELECT :A AS A, :B AS B", false, ctOpenForwardOnly);
    tarnDB::AddParam(missing, "A", 1, true);
    // B never got a value, and that is an error on opening, not a silent NULL.
    EXPECT_THROW(missing->Open(), EDatabaseError);
}

TEST_P(DatabaseTest, NewCodeSkipsTakenValuesAndIdOfCodeFindsRows)
{
    TVeritabani& db = DB();
    // One day and 1.5 seconds after the start of 2000. The code counts milliseconds from there:
    // 86400000 + 1500. With true as the second argument it counts hundredths of a second: 8640000
    // + 150.
    const TDateTime t = tarnZaman::FromQDateTime(QDateTime(QDate(2000, 1, 2), QTime(0, 0, 1, 500)));
    // The clock function refers to a local of this test, so the real clock has to be put back
    // before the test ends.
    tarnZaman::SetClock([&] { return t; }, nullptr);
    const int64_t first = db.NewCode("Ozel_Gruplar", false, "Code");
    EXPECT_EQ(first, 86400000 + 1500);
    EXPECT_EQ(db.NewCode("Persons", true, "Sicil_No"), 8640000 + 150);

    const auto insert = [&](const char* Table, const char* Field, int64_t Value) {
        // Table and field names cannot be bound as parameters, so they are put into the text; the
        // value is bound.
        auto ins = db.CreateQuery(QString("INSERT INTO %1 (%2) VALUES (:V)").arg(Table, Field), false,
                                  ctOpenForwardOnly);
        tarnDB::AddParam(ins, "V", qlonglong(Value), true);
        ins->ExecSQL();
    };
    insert("Ozel_Gruplar", "Code", first);
    // taken while the clock stands still: the first free value after it, without
    // waiting for the clock (the next tick is taken as well, one after it is not)
    insert("Ozel_Gruplar", "Code", first + 1);
    insert("Ozel_Gruplar", "Code", first + 3);
    // first, first + 1 and first + 3 are taken, so the gap at first + 2 is the answer. Once that
    // is filled as well, the next free value is first + 4.
    EXPECT_EQ(db.NewCode("Ozel_Gruplar", false, "Code"), first + 2);
    insert("Ozel_Gruplar", "Code", first + 2);
    EXPECT_EQ(db.NewCode("Ozel_Gruplar", false, "Code"), first + 4);
    // a value above the taken run stays as the clock gives it
    tarnZaman::SetClock([&] { return t + 7.0 / 86400000; }, nullptr);
    // The clock now gives first + 7, which is free, so the gap before it is not used.
    EXPECT_EQ(db.NewCode("Ozel_Gruplar", false, "Code"), first + 7);
    tarnZaman::SetClock([&] { return t; }, nullptr);
    insert("Persons", "Sicil_No", 8640000 + 150);
    EXPECT_EQ(db.NewCode("Persons", true, "Sicil_No"), 8640000 + 151);
    tarnZaman::SetClock(nullptr, nullptr);
    EXPECT_GT(db.IdOfCode("Ozel_Gruplar", first), 0);
    EXPECT_EQ(db.IdOfCode("Ozel_Gruplar", first + 5), -1);
    // A table name goes into the SQL as text, so one that is not a plain name is refused with an
    // exception.
    EXPECT_THROW(db.NewCode("Ozel_Gruplar; DROP TABLE Logs", false, "Code"), EDatabaseError);
}

TEST_P(DatabaseTest, TransactionsCommitRollBackAndNestedOnesJoinTheOuter)
{
    TVeritabani& db = DB();
    auto count = [&] {
        auto q = db.CreateQuery("SELECT COUNT(*) AS N FROM Ozel_Gruplar", true, ctOpenForwardOnly);
        return q->FieldByName("N").Value().toLongLong();
    };
    // A code that is already stored makes this throw, which is how the tests below force a
    // transaction to fail.
    auto insert = [&](qlonglong code) {
        auto q = db.CreateQuery("INSERT INTO Ozel_Gruplar (Code) VALUES (:Code)", false, ctOpenForwardOnly);
        tarnDB::AddParam(q, "Code", code, true);
        q->ExecSQL();
    };
    db.InTransaction([&] { insert(1); });
    EXPECT_EQ(count(), 1);
    // an inner failure undoes the outer work too
    EXPECT_THROW(db.InTransaction([&] {
        insert(2);
        db.InTransaction([&] { insert(3); });
        // The inner transaction has already ended without error here. Code 3 must vanish with code
        // 2, so the end of an inner transaction must not commit anything by itself.
        insert(1); // taken code
    }), EDatabaseError);
    EXPECT_EQ(count(), 1);
    db.InTransaction([&] { db.InTransaction([&] { insert(4); }); });
    // Codes 1 and 4 remain.
    EXPECT_EQ(count(), 2);
}

// A transaction that reads before it writes (a new code drawn, then the row) while
// another connection writes: on the file the transaction holds the write lock from its
// start, so the other writer waits its turn and neither fails.
TEST_P(DatabaseTest, AWriteTransactionThatReadsFirstOutlastsAnotherWriter)
{
    TVeritabani& db = DB();
    auto insert = [&](qlonglong code) {
        auto q = db.CreateQuery("INSERT INTO Ozel_Gruplar (Code) VALUES (:Code)", false, ctOpenForwardOnly);
        tarnDB::AddParam(q, "Code", code, true);
        q->ExecSQL();
    };
    std::atomic<bool> other_stored{false};
    // Started inside the transaction but waited for after it, so it has to be declared outside. It
    // comes after the lambda and the flag it uses, so those outlive it.
    std::optional<TJoinedThread> other;
    EXPECT_NO_THROW(db.InTransaction([&] {
        // The read comes before the other writer starts. In SQLite a transaction that has read and
        // then wants to write fails if another connection committed in between, unless it took the
        // write lock at its beginning.
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM Ozel_Gruplar"), 0);
        other.emplace([&] {
            try {
                // If this throws, other_stored stays false and the main thread reports it at the
                // end.
                insert(2);
                other_stored = true;
            } catch (const std::exception&) {
            }
        });
        // Given the chance to commit first. Where it has to wait, this is only a bound.
        other->Wait(300);
        insert(1);
    }));
    // On the file the other writer can finish only after the commit above, so the full wait has to
    // stand outside the transaction.
    ASSERT_TRUE(other && other->Wait(60000));
    EXPECT_TRUE(other_stored);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM Ozel_Gruplar"), 2);
}

// A commit the engine refuses (a deferred check) leaves nothing of the transaction, and
// the connection free for the next one.
TEST_P(DatabaseTest, ACommitThatFailsIsRolledBack)
{
    TVeritabani& db = DB();
    // Runs on the calling thread's connection, which matters because the temporary tables below
    // exist only on the connection that made them.
    auto exec = [&](const QString& sql) {
        auto q = db.CreateQuery(sql, false, ctOpenForwardOnly);
        q->ExecSQL();
    };
    // SQLite checks foreign keys only when told to, for one connection at a time, and ignores this
    // setting inside a transaction, so it is set before any begins.
    if (!IsPostgres())
        exec("PRAGMA foreign_keys = ON");
    exec("CREATE TEMP TABLE Commit_Parent (Id INTEGER PRIMARY KEY)");
    exec("CREATE TEMP TABLE Commit_Child (Id INTEGER, Parent_Id INTEGER REFERENCES Commit_Parent (Id) "
         "DEFERRABLE INITIALLY DEFERRED)");
    EXPECT_THROW(db.InTransaction([&] {
        exec("INSERT INTO Commit_Parent (Id) VALUES (1)");
        // Parent 7 does not exist, but the check is deferred: both inserts succeed and the error
        // comes with the commit.
        exec("INSERT INTO Commit_Child (Id, Parent_Id) VALUES (1, 7)");
    }), EDatabaseError);
    // The parent row was valid in itself; its absence shows that the whole transaction was undone.
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM Commit_Parent"), 0);
    db.InTransaction([&] { exec("INSERT INTO Commit_Parent (Id) VALUES (2)"); });
    // A connection still stuck in the refused transaction could not have stored this row.
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM Commit_Parent"), 1);
    if (!IsPostgres())
        exec("PRAGMA foreign_keys = OFF");
}

TEST_P(DatabaseTest, EachThreadGetsItsOwnConnectionClosedWhenItEnds)
{
    TVeritabani& db = DB();
    const QString mainName = db.Connection().connectionName();
    QString workerName;
    std::atomic<int> inserted{0};
    std::vector<std::unique_ptr<TJoinedThread>> threads;
    for (int w = 0; w < 4; ++w) {
        // The worker number is captured by value because the loop variable changes while the
        // threads run.
        threads.push_back(std::make_unique<TJoinedThread>([&, w] {
            // The query is made inside the thread because a Qt SQL connection may be used only by
            // the thread that opened it.
            auto q = db.CreateQuery("INSERT INTO Logs (Code_Devices, Indeks) VALUES (:D, :I)", false,
                                    ctOpenForwardOnly);
            for (int i = 0; i < 25; ++i) {
                tarnDB::AddParam(q, "D", w, true);
                tarnDB::AddParam(q, "I", qlonglong(i), false);
                // ExecSQL returns the number of rows changed, so 4 threads with 25 inserts add up
                // to 100.
                inserted += q->ExecSQL();
            }
            // One thread alone writes the name, so the plain string needs no lock. It is read
            // after all the threads have been waited for.
            if (w == 0)
                workerName = db.Connection().connectionName();
        }));
    }
    for (const auto& t : threads)
        ASSERT_TRUE(t->Wait(60000));
    EXPECT_EQ(inserted.load(), 100);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM Logs"), 100);
    EXPECT_NE(workerName, mainName);
    // Connections are registered by name in Qt; the worker's entry must go with its thread while
    // the main one stays.
    EXPECT_FALSE(QSqlDatabase::contains(workerName));
    EXPECT_TRUE(QSqlDatabase::contains(mainName));
}

TEST_P(DatabaseTest, MaintenanceKeepsTheDataAndReopens)
{
    TVeritabani& db = DB();
    auto ins = db.CreateQuery("INSERT INTO Users (Code, User_Name) VALUES (:Code, :N)", false, ctOpenForwardOnly);
    tarnDB::AddParam(ins, "Code", 1, true);
    tarnDB::AddParam(ins, "N", "yönetici", false);
    ins->ExecSQL();
    // The insert query is given up before the maintenance, so that it does not keep the database
    // in use.
    tarnDB::DestroyDataSet(ins);
    // a link planted at a name a copy could once be given is never written through
    const QString folder = QFileInfo(db.DBInfo.Access_File).absolutePath();
    QTemporaryDir elsewhere;
    // An empty file in another folder. Anything written through the link would make it grow, which
    // the size check below would show.
    const QString victim = elsewhere.path() + "/victim";
    if (!IsPostgres()) {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QFile::link(victim, folder + "/DB_Bakim.sqlite"));
    }
    // Taken after the link is made, so the link belongs to the expected list. QDir::System also
    // lists links whose target is missing.
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::System);
    EXPECT_TRUE(db.MaintainDatabase());
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM Users"), 1);
    if (!IsPostgres()) {
        EXPECT_EQ(QFileInfo(victim).size(), 0);
        // the copy took the database's place and nothing else stayed
        EXPECT_EQ(QDir(folder).entryList({"DB_Bakim*"}, QDir::Files | QDir::System), QStringList({"DB_Bakim.sqlite"}));
        // An unchanged list means that no copy or journal was left behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System), before);
    }
}

TEST_P(DatabaseTest, DurableCommitsSyncTheFileLogOnlyInsideAndTheServerKeepsItsDefault)
{
    TVeritabani& db = DB();
    if (IsPostgres()) {
        // durable already: nothing to change, nothing said
        int64_t seen = -1;
        // On the server the work must still run exactly as given, although there is no setting to
        // change.
        db.Durably([&] { seen = scalar(db, "SELECT COUNT(*) FROM DB_Info"); });
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(db.CreateQuery("SHOW synchronous_commit", true, ctOpenForwardOnly)
                      ->FieldValue("synchronous_commit")
                      .toString(),
                  "on");
        return;
    }
    // 1 NORMAL, 2 FULL: only the commits inside sync the log
    const auto level = [&] { return scalar(db, "PRAGMA synchronous"); };
    // Outside Durably the file database runs at NORMAL, and this is the level it must come back
    // to.
    EXPECT_EQ(level(), 1);
    int64_t inside = -1;
    db.Durably([&] {
        inside = level();
        db.Durably([&] {}); // a nested one leaves the outer's setting alone
        // Checked after the nested call has ended: had that one restored the level itself, the
        // rest of the outer work would run at 1.
        EXPECT_EQ(level(), 2);
    });
    EXPECT_EQ(inside, 2);
    EXPECT_EQ(level(), 1);
    // The exception must reach the caller, and the level must be restored on that way out as well.
    EXPECT_THROW(db.Durably([] { throw EDatabaseError("refused"); }), EDatabaseError);
    EXPECT_EQ(level(), 1);
    // refused inside a transaction, where the setting cannot change
    EXPECT_THROW(db.InTransaction([&] { db.Durably([] {}); }), EDatabaseError);
}

TEST_P(DatabaseTest, AServerWithLazyCommitsHasThemOnForTheStationsConnectionsAndItIsSaidOnce)
{
    if (!IsPostgres())
        GTEST_SKIP() << "a server setting";
    QString error;
    // A setting made with ALTER DATABASE applies to sessions that start later, so it has to come
    // before the first DB() call.
    ASSERT_TRUE(Test->Raw({"ALTER DATABASE " + Test->Info.Database_Name + " SET synchronous_commit = off"}, &error))
        << error.toStdString();
    // The list of warnings is shared, so texts left by earlier tests would spoil the count below.
    TWarnings::Seen().clear();
    TWarnings warnings;
    TVeritabani& db = DB();
    const auto setting = [&] {
        auto q = db.CreateQuery("SHOW synchronous_commit", true, ctOpenForwardOnly);
        return q->FieldValue("synchronous_commit").toString();
    };
    QString worker;
    {
        // The worker gets a connection of its own, which must have the setting turned on as well,
        // not just the first one.
        TJoinedThread t([&] { worker = setting(); });
        ASSERT_TRUE(t.Wait(60000));
    }
    EXPECT_EQ(setting(), "on");
    EXPECT_EQ(worker, "on");
    // Two connections were opened, but the warning is given once.
    ASSERT_EQ(warnings.Seen().size(), 1) << warnings.Seen().join("\n").toStdString();
    EXPECT_TRUE(warnings.Seen().first().contains("synchronous_commit"));
}

PORTAVO_DB_TEST_SUITE(DatabaseTest);

// These tests build an old schema first and let DB() upgrade it.
class UpgradeTest : public DbFixture
{
};

TEST_P(UpgradeTest, OldDatabaseWithoutVersionTableIsBroughtUpKeepingExistingColumns)
{
    ASSERT_TRUE(Test->RawBaseSchema());
    const TDBDialect d(GetParam());
    // Cars already has Resim_Big before the upgrade starts. Reaching the current version shows
    // that a column already present does not stop it.
    ASSERT_TRUE(Test->Raw(d.AddColumns("Cars", {{"Resim_Big", TDBDialect::ctBinary}})));
    TVeritabani& db = DB();
    EXPECT_EQ(version(db), TDBDialect::CurrentVersion);
    EXPECT_TRUE(hasColumn(db, "Person_Images", "Person_Big_Picture"));
    EXPECT_TRUE(hasColumn(db, "Doors", "Door_Info"));
}

TEST_P(UpgradeTest, StepThatFailsIsNotStampedAndLeavesNothingHalfDone)
{
    ASSERT_TRUE(Test->RawBaseSchema());
    const TDBDialect d(GetParam());
    QStringList prep = d.CreateVersionTable();
    // The two groups differ in Group_Type, which decides further down whether Access_Days is
    // filled.
    prep << "INSERT INTO DB_Info (Version) VALUES (10100)"
         << "INSERT INTO Access_Groups (Code, Group_Type) VALUES (1, 3)"
         << "INSERT INTO Access_Groups (Code, Group_Type) VALUES (2, 2)"
         // takes the name of step B's first index, so that step fails
         << "CREATE INDEX Index_Code_Ozel_Grup1 ON Persons (Code_Parent)";
    ASSERT_TRUE(Test->Raw(prep));
    {
        TVeritabani& db = DB();
        // A failed upgrade does not refuse the connection. The version stays at 10100 and neither
        // column exists, so the next opening can start again from the same point.
        EXPECT_TRUE(db.Connected());
        EXPECT_EQ(version(db), 10100);
        EXPECT_FALSE(hasColumn(db, "Logs", "Code_Ozel_Grup1"));
        EXPECT_FALSE(hasColumn(db, "Access_Groups", "Access_Days"));
        CloseDB();
    }
    // With the name free again, reopening the database must complete the upgrade that failed.
    ASSERT_TRUE(Test->Raw({"DROP INDEX Index_Code_Ozel_Grup1"}));
    TVeritabani& db = DB();
    EXPECT_EQ(version(db), TDBDialect::CurrentVersion);
    EXPECT_TRUE(hasColumn(db, "Logs", "Ozel_Grup4_Text"));
    // The group of type 3 gets 255, while the group of type 2 keeps NULL.
    EXPECT_EQ(scalar(db, "SELECT Access_Days FROM Access_Groups WHERE Code = 1"), 255);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM Access_Groups WHERE Code = 2 AND Access_Days IS NULL"), 1);
}

TEST_P(UpgradeTest, UnknownVersionsAndEmptyVersionTableAreLeftAlone)
{
    ASSERT_TRUE(Test->RawBaseSchema());
    const TDBDialect d(GetParam());
    // Two cases: a version that no upgrade step starts from, and a version table without rows.
    for (const QString& rows : {QString("INSERT INTO DB_Info (Version) VALUES (10050)"), QString()}) {
        // The base schema is made once, so each pass has to replace the version table left by the
        // one before.
        QStringList prep{"DROP TABLE IF EXISTS DB_Info"};
        prep << d.CreateVersionTable();
        if (!rows.isEmpty())
            prep << rows;
        ASSERT_TRUE(Test->Raw(prep));
        TVeritabani& db = DB();
        EXPECT_TRUE(db.Connected());
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM DB_Info"), rows.isEmpty() ? 0 : 1);
        // An empty table has no version to compare; version() would give -1.
        if (!rows.isEmpty()) {
            EXPECT_EQ(version(db), 10050);
        }
        EXPECT_FALSE(hasColumn(db, "Doors", "Door_Info"));
        // The connection must be closed before the next pass drops the table, and so that the next
        // DB() opens the database anew.
        CloseDB();
    }
}

TEST_P(UpgradeTest, EveryVersionRowIsStamped)
{
    ASSERT_TRUE(Test->RawBaseSchema());
    const TDBDialect d(GetParam());
    QStringList prep = d.CreateVersionTable();
    prep << "INSERT INTO DB_Info (Version) VALUES (10300)"
         << "INSERT INTO DB_Info (Version) VALUES (10000)";
    ASSERT_TRUE(Test->Raw(prep));
    TVeritabani& db = DB();
    // The rows held 10300 and 10000; both must now show the current version.
    EXPECT_EQ(scalar(db, QString("SELECT COUNT(*) FROM DB_Info WHERE Version = %1").arg(TDBDialect::CurrentVersion)),
              2);
    EXPECT_TRUE(hasColumn(db, "Doors", "Door_Info"));
    EXPECT_FALSE(hasColumn(db, "Logs", "Code_Ozel_Grup1")); // the first row decided: B and C did not run
}

PORTAVO_DB_TEST_SUITE(UpgradeTest);

class ConnectionTest : public DbFixture
{
};

TEST_P(ConnectionTest, MissingConfiguredFileOrUnknownKindDoesNotConnect)
{
    // Works on a copy, so the fixture's own settings stay valid for its teardown.
    TVeritabani::TDBInfo info = Test->Info;
    info.DB_Type = 2;
    // Type 2 is neither the file database nor the server.
    EXPECT_FALSE(TVeritabani(info).Connected());
    if (IsPostgres()) {
        info = Test->Info;
        info.Password += "x";
        EXPECT_FALSE(TVeritabani(info).Connected());
        return;
    }
    info = Test->Info;
    info.Access_File = Test->StationFolder() + "/elsewhere/DB.sqlite";
    EXPECT_FALSE(TVeritabani(info).Connected());
    // SQLite creates a missing file when it opens one, so a wrong path could pass for an empty
    // database. No file may appear here.
    EXPECT_FALSE(QFileInfo::exists(info.Access_File));
}

TEST_P(ConnectionTest, CompactionLeavesAFileOpenElsewhereAlone)
{
    if (IsPostgres())
        GTEST_SKIP() << "the server database has no file";
    TVeritabani& db = DB();
    const QString name = "holder";
    {
        // Declared inside the block because Qt wants the handle gone before the connection is
        // removed by name.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", name);
        other.setDatabaseName(db.DBInfo.Access_File);
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM sqlite_master"));
        // The statement is finished but the connection stays open, so an idle holder is enough to
        // make the maintenance refuse.
        q.finish();
        QFile f(db.DBInfo.Access_File);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        EXPECT_FALSE(db.MaintainDatabase());
        EXPECT_TRUE(db.Connected());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // A byte for byte comparison shows that the refusal came before anything was written.
        EXPECT_EQ(f.readAll(), before);
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}

TEST_P(ConnectionTest, ValuesWithSeparatorsCannotAddConnectionAttributes)
{
    if (!IsPostgres())
        GTEST_SKIP() << "the file database has no login";
    // Contains a semicolon, a quote, blanks and key=value pairs, which would redirect the
    // connection if the password were pasted in unquoted.
    const QString password = "p;w' dbname=postgres sslmode=bogus";
    QString quoted = password;
    // Quotes are doubled for the SQL literal alone; the connection below gets the password as it
    // is.
    quoted.replace("'", "''");
    // Roles belong to the whole server, so the end of the test database's name is added to keep
    // them apart.
    const QString role = "portavo_sep_" + Test->Info.Database_Name.right(8);
    // GRANT ON ALL TABLES covers the tables that exist at that moment, so the schema must be made
    // first.
    DB(); // the schema, made by the owner
    ASSERT_TRUE(Test->Raw({"CREATE ROLE " + role + " LOGIN PASSWORD '" + quoted + "'",
                           "GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + role}));
    TVeritabani::TDBInfo info = Test->Info;
    info.User_Name = role;
    info.Password = password;
    TVeritabani db(info);
    EXPECT_TRUE(db.Connected());
    // DB_Info exists in the test database. Had the dbname inside the password taken effect, this
    // query would fail.
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM DB_Info"), 1) << "connected to the configured database";
    db.CloseAllConnections();
    // PostgreSQL will not drop a role that still holds privileges, so those are removed first.
    Test->Raw({"DROP OWNED BY " + info.User_Name, "DROP ROLE " + info.User_Name});
}

PORTAVO_DB_TEST_SUITE(ConnectionTest);

TEST(ConnectionString, TextsAsTheSettingsDialogShowsThem)
{
    TVeritabani::TDBInfo info;
    info.DB_Type = 2; // no connection attempt
    TVeritabani db(info);
    db.DBInfo.SQL_Authentication = true;
    db.DBInfo.Server_Name = "MYPC\\SQLEXPRESS";
    db.DBInfo.Database_Name = "Portavo";
    db.DBInfo.User_Name = "sa";
    // With an empty name the text uses Database_Name; a name given in the call replaces it, as
    // "Other" does below.
    EXPECT_EQ(db.BuildConnectionString(0, ""),
              "Provider=SQLOLEDB;Persist Security Info=False;Server=MYPC\\SQLEXPRESS;Database=Portavo;User "
              "ID=sa;Password=;");
    EXPECT_TRUE(db.BuildConnectionString(0, "Other").contains("Database=Other;"));
    db.DBInfo.SQL_Authentication = false;
    EXPECT_TRUE(db.BuildConnectionString(0, "").contains("Workstation ID=MYPC\\SQLEXPRESS;"));
    db.DBInfo.Access_File = "/d/DB.sqlite";
    // A blank second argument gives an empty password in the file text.
    EXPECT_EQ(db.BuildConnectionString(1, " "),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/DB.sqlite;Jet OLEDB:Database Password=\"\";");
    EXPECT_EQ(db.BuildConnectionString(2, ""), "");
    EXPECT_FALSE(db.Connected());
}

TEST(DatabaseSettings, MissingKeysGiveDefaultsAndSaveLoadRoundTrips)
{
    QTemporaryDir home;
    // The settings path depends on this variable, so it has to be set before the file is first
    // named.
    qputenv("PORTAVO_HOME", home.path().toUtf8());
    {
        TIniFileEx ini(TGlobals::SettingsFileName());
        ini.WriteHex("SettingsPrg", "x", "y");
        ini.WriteHex("Settings", "prm7", "   ");
        // The blanks around x must survive, and they show up again in Database_Name below.
        ini.WriteHex("Settings", "prm4", " x ");
        ini.WriteString("Settings", "prm1", "zz");
    }
    TVeritabani::TDBInfo none;
    // Starting from 2 shows that LoadSettings really replaces the type, because 0 is expected
    // afterwards.
    none.DB_Type = 2;
    TVeritabani db(none);
    db.LoadSettings();
    const TVeritabani::TDBInfo& d = db.DBInfo;
    EXPECT_EQ(d.DB_Type, 0);
    EXPECT_EQ(d.Database_Name, " x ");
    EXPECT_EQ(d.Table_Name, "Logs");
    EXPECT_EQ(d.Access_File, TGlobals::DataFolder() + "DB.sqlite");
    EXPECT_TRUE(d.SQL_Authentication && d.Report_File_Dated && d.SQL_Export && d.Reporting && d.Access_Export &&
                d.Text_Export && d.Text_File_Dated);

    db.DBInfo.DB_Type = 1;
    // A letter outside ASCII and the characters ; and = test the encoding and the parsing of the
    // file.
    db.DBInfo.Password = "şifre;x=1";
    db.DBInfo.Reporting = false;
    db.DBInfo.Prm10_Number = 200;
    db.DBInfo.Backup_Folder = "/yedek/";
    const TVeritabani::TDBInfo saved = db.DBInfo;
    db.SaveSettings();
    EXPECT_EQ(QFile::permissions(TGlobals::SettingsFileName()) & 0077, 0);
    // Everything goes back to defaults first, so equality with the saved copy can only come from
    // the file.
    db.DBInfo = TVeritabani::TDBInfo();
    db.LoadSettings();
    EXPECT_EQ(db.DBInfo, saved);
    EXPECT_EQ(TIniFileEx(TGlobals::SettingsFileName()).ReadString("Settings", "prm17", ""), "0");
}

TEST(Globals, VersionTextAndNormalisedComparison)
{
    // With Groups at 2, up to two digits are split off from the right: 1002 gives 10.0.2 and 10
    // gives 1.0, while 5 has nothing to split. Groups at 0 still turns 12 into 1.2.
    struct Case
    {
        int Groups;
        int64_t Value;
        QString Text;
    } cases[] = {{2, 1002, "10.0.2"}, {2, 790, "7.9.0"}, {2, 5, "5"}, {2, 0, "0"}, {2, 10, "1.0"}, {0, 12, "1.2"}};
    for (const Case& c : cases)
        EXPECT_EQ(TGlobals::VersionText(c.Groups, c.Value), c.Text) << c.Value;
    EXPECT_TRUE(TGlobals::SameTextNormalized("Kapı 1", "kapı1"));
    EXPECT_TRUE(TGlobals::SameTextNormalized("\tIstanbul ", "istanbul"));
    EXPECT_FALSE(TGlobals::SameTextNormalized("Kapı 1", "Kapı 2"));
}

TEST(Globals, MissingReportLayoutIsCompiledThroughTheReportEngine)
{
    QTemporaryDir home;
    qputenv("PORTAVO_HOME", home.path().toUtf8());
    int compiled = 0;
    // ReportCompiler() returns a reference to a shared function. This one only creates an empty
    // file, which is enough for the second call to find the report present and do nothing.
    TGlobals::ReportCompiler() = [&](const QString& file) {
        ++compiled;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    TGlobals::CompileReportsIfMissing();
    TGlobals::CompileReportsIfMissing();
    EXPECT_EQ(compiled, 1);
    // The function refers to a local counter, so it must be taken out before the test ends. With
    // no engine set and the file removed, a missing report has to raise an exception.
    TGlobals::ReportCompiler() = nullptr;
    QFile::remove(TGlobals::ReportsFileName());
    EXPECT_THROW(TGlobals::CompileReportsIfMissing(), Exception);
}
