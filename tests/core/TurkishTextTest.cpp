// Text lookups and ordering by the Turkish rules, the same on both engines, on a new
// database and on one of the previous schema brought up by the upgrade.

#include "core/Exception.h"
#include "core/TDBDialect.h"
#include "core/tarnDB.h"
#include "tests/support/DbFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <set>
#include <sqlite3.h>

namespace {

// A row's Code is its position here plus 1, so Zeynep is 1 and Kapı_1 is 17. A name put in the
// middle shifts the codes after it, and with them kTurkishOrder and the lists in
// expectTurkishAnswers.
const QStringList kNames{
    "Zeynep",        "Çelik",        "Cem",   "Ömer",   "Ozan", "İlker", "Ilgaz", "Şule",   "Sena",
    "Ğ",             "Işık Lojistik", "İsmail Şahin", "ŞAHİN", "ismail", "ışık",  "I",     "Kapı_1",
};

// Codes (position in kNames + 1) in Turkish alphabetical order.
const std::vector<int64_t> kTurkishOrder{3, 2, 10, 16, 7, 15, 11, 6, 14, 12, 17, 5, 4, 9, 13, 8, 1};

QStringList insertStatements()
{
    QStringList out;
    for (int i = 0; i < kNames.size(); ++i) {
        QString quoted = kNames[i];
        quoted.replace("'", "''");
        // The name goes in last, so a percent sign in it could not be taken for a placeholder.
        out << QString("INSERT INTO Persons (Code, Display_Name) VALUES (%1, '%2')").arg(i + 1).arg(quoted);
    }
    return out;
}

std::vector<int64_t> codes(TVeritabani& db, const QString& where, const QString& value, bool ordered = false)
{
    auto q = db.CreateQuery("SELECT Code FROM Persons WHERE " + where + (ordered ? " ORDER BY Display_Name" : ""),
                            false, ctOpenForwardOnly);
    // A null value means the condition has no :V to bind; an empty but non-null string is still
    // bound.
    if (!value.isNull())
        tarnDB::AddParam(q, "V", value, true);
    q->Open();
    std::vector<int64_t> out;
    for (; !q->Eof(); q->Next())
        out.push_back(q->FieldByName("Code").AsLargeInt());
    tarnDB::DestroyDataSet(q);
    // Without ORDER BY the engine may return rows in any order, so the codes are sorted and
    // expected lists must be ascending. With ordered set, the engine's own order is what is being
    // tested.
    if (!ordered)
        std::sort(out.begin(), out.end());
    return out;
}

// The answers a Turkish user expects, asked as the station's callers ask them.
void expectTurkishAnswers(TVeritabani& db)
{
    struct Case
    {
        QString Where;
        QString Value;
        std::vector<int64_t> Codes;
    } cases[] = {
        {"Display_Name = :V", "İSMAİL", {14}},
        {"Display_Name = :V", "IŞIK", {15}},
        {"Display_Name = :V", "Işık ", {15}},
        {"Display_Name = :V", "ı", {16}},
        {"Display_Name = :V", "i", {}},
        {"Display_Name = :V", "İSMAİL ŞAHİN", {12}},
        {"Display_Name = :V", "işık lojistik", {}},
        {"Display_Name = :V", "ÇELİK", {2}},
        {"Display_Name LIKE :V", "%ismail%", {12, 14}},
        {"Display_Name LIKE :V", "%IŞIK%", {11, 15}},
        {"Display_Name LIKE :V", "%şahin%", {12, 13}},
        {"Display_Name LIKE :V", "%ISMAIL%", {}},
        {"Display_Name LIKE :V", "_şık", {15}},
        {"Display_Name LIKE :V", "ğ", {10}},
        {"Display_Name LIKE :V", "%ı\\_%", {17}},
        {"Display_Name LIKE :V ESCAPE '!'", "KAPI!_1", {17}},
        {"Display_Name LIKE '%' || :V || '%'", "LOJİSTİK", {11}},
        {"Display_Name NOT LIKE :V", "%i%", {1, 3, 4, 5, 7, 8, 9, 10, 15, 16, 17}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(db, c.Where, c.Value), c.Codes) << c.Where.toStdString() << " " << c.Value.toStdString();
    EXPECT_EQ(codes(db, "Code > 0", QString(), true), kTurkishOrder);
}

// The file engine's comparison before the Turkish one: Unicode case folding, then
// code points.
int previousCollation(void*, int lenA, const void* a, int lenB, const void* b)
{
    const auto fold = [](const void* p, int n) {
        const auto* s = static_cast<const char*>(p);
        while (n > 0 && s[n - 1] == ' ')
            --n;
        return QString::fromUtf8(s, n).toCaseFolded();
    };
    // Code point order puts ç (U+00E7) after z, so Çelik sorts behind Zeynep here, while
    // kTurkishOrder has it right after Cem.
    const int c = QString::compare(fold(a, lenA), fold(b, lenB));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

// PreviousSchema() has to run before a test's first DB() call, because the database behind DB() is
// expected to be at the current version already.
class TurkishTextTest : public DbFixture
{
protected:
    // Lays down the schema as the station made it before the Turkish comparison, at
    // version 10400, with a name index built under the old rules and the names in it.
    bool PreviousSchema()
    {
        const TDBDialect d(GetParam());
        QStringList all;
        for (const auto& t : TDBDialect::Tables())
            all << d.CreateTable(t);
        // The columns of the upgrade steps are added to the plain tables, before the index and the
        // rows.
        for (const auto& step : TDBDialect::UpgradeSteps())
            for (const auto& part : step.Parts)
                all << d.AddColumns(part.Table, part.AddColumns);
        all << d.CreateVersionTable() << "INSERT INTO DB_Info (Version) VALUES (10400)"
            << "CREATE INDEX Index_Persons_Name ON Persons (Display_Name)" << insertStatements();
        if (IsPostgres()) {
            // The spaces on both sides limit the replacement to the type as a separate word.
            // PostgreSQL's citext stands for the old comparison here, as previousCollation does
            // for SQLite.
            all.replaceInStrings(QString(" ") + TDBDialect::PostgreSQLTextType() + " ", " CITEXT ");
            // Has to come first, since the CREATE TABLE statements already use the type.
            all.prepend("CREATE EXTENSION IF NOT EXISTS citext");
            return Test->Raw(all);
        }
        return RawSQLite(all);
    }

    // SQLite statements on a connection that knows only the previous collation.
    bool RawSQLite(const QStringList& statements)
    {
        const QString name = "old_" + QUuid::createUuid().toString(QUuid::Id128);
        bool ok;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            // SQLite creates a missing file but not a missing directory.
            QDir().mkpath(QFileInfo(Test->Info.Access_File).absolutePath());
            db.setDatabaseName(Test->Info.Access_File);
            ok = db.open();
            if (ok) {
                auto* handle = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
                // A collation belongs to one connection and the schema stores only its name.
                // Registering the old function under the name the dialect uses builds the index by
                // the old order, and a later connection can bring another function under that
                // name.
                ok = sqlite3_create_collation(handle, TDBDialect::SQLiteCollation(), SQLITE_UTF8, nullptr,
                                              previousCollation) == SQLITE_OK;
            }
            for (const QString& s : statements) {
                QSqlQuery q(db);
                // After the first failure the remaining statements are skipped, so one error is
                // reported and not a row of errors that follow from it.
                if (ok && !q.exec(s)) {
                    ADD_FAILURE() << s.toStdString() << ": " << q.lastError().text().toStdString();
                    ok = false;
                }
            }
            db.close();
        }
        // The inner block ends first so that no QSqlDatabase or QSqlQuery still uses the
        // connection when it is removed.
        QSqlDatabase::removeDatabase(name);
        return ok;
    }
};

TEST_P(TurkishTextTest, NewDatabaseComparesAndOrdersTheTurkishWay)
{
    TVeritabani& db = DB();
    for (const QString& s : insertStatements())
        db.CreateQuery(s, false, ctOpenForwardOnly)->ExecSQL();
    expectTurkishAnswers(db);
    // a pattern may not end in its escape character, on either engine
    EXPECT_THROW(codes(db, "Display_Name LIKE :V", "Kapı\\"), EDatabaseError);
}

TEST_P(TurkishTextTest, PreviousSchemaIsConvertedAndThenAnswersTheSame)
{
    ASSERT_TRUE(PreviousSchema());
    TVeritabani& db = DB();
    auto version = db.CreateQuery("SELECT Version FROM DB_Info", true, ctOpenForwardOnly);
    EXPECT_EQ(version->FieldByName("Version").AsLargeInt(), TDBDialect::CurrentVersion);
    tarnDB::DestroyDataSet(version);
    expectTurkishAnswers(db);
    if (IsPostgres()) {
        auto left = db.CreateQuery("SELECT COUNT(*) AS N FROM information_schema.columns WHERE udt_name = 'citext' "
                                   "AND table_schema = current_schema()",
                                   true, ctOpenForwardOnly);
        EXPECT_EQ(left->FieldByName("N").AsLargeInt(), 0);
        tarnDB::DestroyDataSet(left);
    } else {
        // The name index was built under the old order: read through it, it must give
        // the new one.
        auto q = db.CreateQuery("SELECT Code FROM Persons INDEXED BY Index_Persons_Name ORDER BY Display_Name", true,
                                ctOpenForwardOnly);
        std::vector<int64_t> order;
        for (; !q->Eof(); q->Next())
            order.push_back(q->FieldByName("Code").AsLargeInt());
        tarnDB::DestroyDataSet(q);
        EXPECT_EQ(order, kTurkishOrder);
        // The check also finds index entries that are out of sequence, and gives the single row
        // "ok" when there is nothing to report.
        auto check = db.CreateQuery("PRAGMA integrity_check", true, ctOpenForwardOnly);
        EXPECT_EQ(check->FieldValue(check->FieldNames().first()).toString(), "ok");
        tarnDB::DestroyDataSet(check);
    }
}

PORTAVO_DB_TEST_SUITE(TurkishTextTest);
