#include "model/TLogs.h"

#include "core/Exception.h"
#include "core/TADOQuery.h"
#include "core/TDBDialect.h"
#include "core/TDefaultDateTime.h"
#include "core/TSqliteStatement.h"
#include "core/TVeritabani.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "controls/TTarnGrid.h"
#include "core/tarnEkran.h"
#include "model/TDevice.h"
#include "model/TProgramUser.h"
#include "platform/TKeyAdapter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// One batch at a time, committed before the next begins, so rows appear in Id order.
// A plain mutex: nothing inside a batch lets events run, so nothing re-enters it.
std::mutex gLogLock;

// The readers the writer pauses; a client leaves only under this lock, so a writer
// holding it never reaches one that is gone.
struct TPauseClients
{
    std::mutex Mutex;
    std::vector<TLogs::TPauseClient*> List;
};

TPauseClients& pauseClients()
{
    static TPauseClients c;
    return c;
}

// Pauses every reader for the life of one batch: asks them all, then waits, sleeping,
// up to Pause_Wait ms in all for their acknowledgements (the batch is written without
// them after that); lifts the pause at the end whatever happens.
class TReadersPaused
{
public:
    TReadersPaused()
    {
        TPauseClients& c = pauseClients();
        std::lock_guard lock(c.Mutex);
        for (TLogs::TPauseClient* client : c.List)
            client->Pause(true);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(TLogs::Pause_Wait);
        for (TLogs::TPauseClient* client : c.List) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            client->Wait_Pause_Acknowledged(std::max<int64_t>(left.count(), 0));
        }
    }
    ~TReadersPaused()
    {
        TPauseClients& c = pauseClients();
        std::lock_guard lock(c.Mutex);
        for (TLogs::TPauseClient* client : c.List)
            client->Pause(false);
    }
    TReadersPaused(const TReadersPaused&) = delete;
    TReadersPaused& operator=(const TReadersPaused&) = delete;
};

constexpr int kAttempts = 10;
constexpr unsigned long kRetryWaitMSec = 10;

void exec(QSqlDatabase& db, const QString& statement)
{
    QSqlQuery q(db);
    if (!q.exec(statement))
        throw EDatabaseError(q.lastError().text());
}

// Rows a batch writes with one statement when nothing is refused.
constexpr int kChunk = 64;

// The columns of a Logs row as the writer stores them, and whether each is a number
// (integer or real) or a text: the marker the engine needs follows from that alone.
enum class TColumn { Int, Real, Text };
struct TLogColumn
{
    const char* Name;
    TColumn Kind;
};
constexpr TLogColumn kColumns[] = {
    {"Code_Devices", TColumn::Int},      {"Code_Persons", TColumn::Int},    {"Code_Doors", TColumn::Int},
    {"Code_Doors_Group", TColumn::Int},  {"Code_Cars", TColumn::Int},       {"Code_Ozel_Grup1", TColumn::Int},
    {"Code_Ozel_Grup2", TColumn::Int},   {"Code_Ozel_Grup3", TColumn::Int}, {"Code_Ozel_Grup4", TColumn::Int},
    {"Reader_Num", TColumn::Int},        {"Direction", TColumn::Int},       {"Card_Id", TColumn::Int},
    {"Registration_Number", TColumn::Int}, {"Log_Time", TColumn::Real},     {"Log_Hour", TColumn::Real},
    {"Event", TColumn::Int},             {"Person_Name_Car", TColumn::Text}, {"Person_Name", TColumn::Text},
    {"Door_Name", TColumn::Text},        {"Door_Group_Name", TColumn::Text}, {"Plaka_No", TColumn::Text},
    {"Group_Type", TColumn::Int},        {"Ozel_Grup1_Text", TColumn::Text}, {"Ozel_Grup2_Text", TColumn::Text},
    {"Ozel_Grup3_Text", TColumn::Text},  {"Ozel_Grup4_Text", TColumn::Text}, {"Indeks", TColumn::Int},
    {"IndeksT", TColumn::Int},           {"IndeksS", TColumn::Int},         {"Indeks_Now", TColumn::Int}};
constexpr int kColumnCount = int(std::size(kColumns));

QString marker(const TDBDialect& Dialect, TColumn Kind)
{
    switch (Kind) {
    case TColumn::Int: return Dialect.Marker(qlonglong(0));
    case TColumn::Real: return Dialect.Marker(0.0);
    default: return Dialect.Marker(QString());
    }
}

// The column list of an insert into Logs, and Rows rows of positional markers for it.
QString insertHead()
{
    QString sql = QStringLiteral("INSERT INTO Logs (");
    for (int c = 0; c < kColumnCount; ++c) {
        if (c > 0)
            sql += QStringLiteral(", ");
        sql += QLatin1String(kColumns[c].Name);
    }
    return sql + QLatin1Char(')');
}

QString rowMarkers(const TDBDialect& Dialect, int Rows)
{
    QString values = QStringLiteral("(");
    for (int c = 0; c < kColumnCount; ++c) {
        if (c > 0)
            values += QStringLiteral(", ");
        values += marker(Dialect, kColumns[c].Kind);
    }
    values += QLatin1Char(')');
    QString sql;
    for (int i = 0; i < Rows; ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += values;
    }
    return sql;
}

// What makes an insert leave a row that is stored already: a clash on the key of what
// the panel sent, and on nothing else (another clash, on Id say, is an error).
QString onRecordStored()
{
    return QStringLiteral("ON CONFLICT (%1) DO NOTHING").arg(QLatin1String(TDBDialect::LogRecordKey()));
}

// An insert of Rows rows with positional markers; what the panel sent is the row's key,
// so a record read again is left as it is.
QString insertSql(const TDBDialect& Dialect, int Rows)
{
    return insertHead() + QStringLiteral("\nVALUES ") + rowMarkers(Dialect, Rows) + QLatin1Char('\n') +
           onRecordStored();
}

// The roll-back count still owed to the panel, in its device row (count, then code).
QString owedSql(const TDBDialect& Dialect)
{
    const QString n = marker(Dialect, TColumn::Int);
    return QStringLiteral("UPDATE Devices SET Log_Rollback_Count = ") + n + QStringLiteral(" WHERE Code = ") + n;
}

// The server's insert of Rows rows together with the roll-back count, in one statement:
// the rows are stored only with the count, and the result is the device rows the count
// went to (0: no device row, nothing stored). The rows are read before the result is
// made, so an error they raise comes before it.
QString owedInsertSql(const TDBDialect& Dialect, int Rows)
{
    return QStringLiteral("WITH Owed AS (") + owedSql(Dialect) + QStringLiteral(" RETURNING Code),\nStored AS (") +
           insertHead() + QStringLiteral("\nSELECT * FROM (VALUES ") + rowMarkers(Dialect, Rows) +
           QStringLiteral(") AS Batch WHERE EXISTS (SELECT 1 FROM Owed)\n") + onRecordStored() +
           QStringLiteral(" RETURNING Id)\nSELECT (SELECT COUNT(*) FROM Owed), (SELECT COUNT(*) FROM Stored)");
}

// A statement prepared once for the whole batch; an error raises.
void prepare(QSqlQuery& Query, const QString& Sql)
{
    Query.setForwardOnly(true);
    if (!Query.prepare(Sql))
        throw EDatabaseError(Query.lastError().text());
}

void run(QSqlQuery& Query)
{
    if (!Query.exec())
        throw EDatabaseError(Query.lastError().text());
}

// A transaction's BEGIN or COMMIT. The file engine's are kept prepared like the batch's
// other statements; the server takes neither in a prepared statement.
void transaction(TVeritabani& Database, QSqlDatabase& Db, bool Sqlite, const QString& Statement)
{
    if (Sqlite)
        run(*Database.Prepared(Statement));
    else
        exec(Db, Statement);
}

// The texts of the statements kept prepared on a thread's connection, made once per engine.
struct TBatchTexts
{
    QString Persons, Cars, Insert, Begin;

    explicit TBatchTexts(const TDBDialect& Dialect)
    {
        const QString n = marker(Dialect, TColumn::Int);
        // Only what a row takes: the person row also holds pictures and access lists.
        // A number may be one person's card and another's password: the one person it
        // belongs to most is taken, the same on both engines. A live person before one
        // marked deleted (whose numbers are given out again), then by what matched: the
        // registration number, the first card, the second, the password; of equals the
        // lowest code. A card not above 0 matches nothing, so the cards need no guard.
        Persons = "SELECT Code, Group_Type, Ad, Soyad, Display_Name, Kart_No1, Kart_No2, Sifre, "
                  "Code_Ozel_Grup1, Code_Ozel_Grup2, Code_Ozel_Grup3, Code_Ozel_Grup4, "
                  "Ozel_Grup1_Text, Ozel_Grup2_Text, Ozel_Grup3_Text, Ozel_Grup4_Text FROM Persons\n"
                  "WHERE (" + n + " > 0 AND Sicil_No = " + n + ") OR (" + n + " > 0 AND Kart_No1 = " + n +
                  ")\nOR (" + n + " > 0 AND Kart_No2 = " + n + ") OR (" + n + " > 0 AND Sifre = " + n + ")\n"
                  "ORDER BY CASE WHEN Deleted <> 0 THEN 1 ELSE 0 END, CASE WHEN " + n + " > 0 AND Sicil_No = " +
                  n + " THEN 0 WHEN Kart_No1 = " + n + " THEN 1 WHEN Kart_No2 = " + n + " THEN 2 ELSE 3 END, " +
                  TDBDialect::OrderTerm(QStringLiteral("Code"), false) + " " + Dialect.Limit(1);
        Cars = "SELECT Code, Plaka_No, Kisi_Adi FROM Cars WHERE Code_Persons = " + n + " AND Kart_No = " + n;
        Insert = insertSql(Dialect, 1);
        Begin = Dialect.BeginWrite();
    }

    static const TBatchTexts& Of(const TDBDialect& Dialect)
    {
        static const TBatchTexts server{TDBDialect(TDBDialect::dePostgreSQL)};
        static const TBatchTexts file{TDBDialect(TDBDialect::deSQLite)};
        return Dialect.Engine() == TDBDialect::deSQLite ? file : server;
    }
};

// The statements of one batch. Those every batch runs stay prepared on the thread's
// connection from one batch to the next (a web-mode passage is a batch of one); each
// is finished when the batch ends, so none holds the file's snapshot between batches.
struct TBatch
{
    explicit TBatch(TVeritabani& database)
        : Database(database), Texts(TBatchTexts::Of(database.Dialect())), Persons(database.Prepared(Texts.Persons)),
          Cars(database.Prepared(Texts.Cars)), Doors(&database)
    {
    }
    ~TBatch()
    {
        for (QSqlQuery* q : {Persons.get(), Cars.get(), FInsert.get()})
            if (q)
                q->finish();
    }
    TBatch(const TBatch&) = delete;
    TBatch& operator=(const TBatch&) = delete;

    // An insert of Rows rows, prepared when first needed: a passage of one record never
    // pays for the long statement. Only the one-row insert is kept: a long batch pays for
    // its own, and a thread keeps nothing large.
    QSqlQuery& Rows(int Count)
    {
        if (Count == 1) {
            if (!FInsert)
                FInsert = Database.Prepared(Texts.Insert);
            return *FInsert;
        }
        std::unique_ptr<QSqlQuery>& q = Count == kChunk ? FChunk : FTail;
        int& prepared = Count == kChunk ? FChunk_Rows : FTail_Rows;
        if (!q)
            q = std::make_unique<QSqlQuery>(Database.Connection());
        if (prepared != Count) {
            prepare(*q, insertSql(Database.Dialect(), Count));
            prepared = Count;
        }
        return *q;
    }

    TVeritabani& Database;
    const TBatchTexts& Texts;
    std::shared_ptr<QSqlQuery> Persons;
    std::shared_ptr<QSqlQuery> Cars;
    TDoors Doors;

private:
    std::shared_ptr<QSqlQuery> FInsert;
    std::unique_ptr<QSqlQuery> FChunk;
    // the rows after the last whole chunk
    std::unique_ptr<QSqlQuery> FTail;
    int FChunk_Rows = 0, FTail_Rows = 0;
};

// The places of the person lookup's columns.
enum { pCode, pGroup_Type, pAd, pSoyad, pDisplay_Name, pKart_No1, pKart_No2, pSifre, pCode_Ozel_Grup1 = 8,
       pOzel_Grup1_Text = 12 };

// A lookup statement run through Qt.
struct TQtLookup
{
    QSqlQuery& Q;
    void Bind(int Index, int64_t Value) { Q.bindValue(Index, qlonglong(Value)); }
    bool First()
    {
        run(Q);
        return Q.next();
    }
    void End() { Q.finish(); }
    int64_t Int64(int Column) const { return TField(Q.value(Column)).AsLargeInt(); }
    QString Text(int Column) const { return TField(Q.value(Column)).AsString(); }
};

// The same statement run through SQLite's own calls.
struct TFileLookup
{
    TSqliteStatement& S;
    void Bind(int Index, int64_t Value) { S.Bind(Index, Value); }
    bool First() { return S.Next(); }
    void End() { S.Reset(); }
    int64_t Int64(int Column) const { return S.Int64(Column); }
    QString Text(int Column) const { return S.Text(Column); }
};

template <class TLookup>
void findPersonIn(TLookup& P, TLookup& C, TLogs::TLog& Row)
{
    const int64_t number = Row.Registration_Number, card = Row.Card_Id;
    const int64_t values[] = {number, number, card, card, card, card, card, card, number, number, card, card};
    for (int i = 0; i < int(std::size(values)); ++i)
        P.Bind(i, values[i]);
    if (!P.First()) {
        P.End();
        return;
    }
    const auto text = [&](int i) { return tarnStr::Trim(P.Text(i)); };
    Row.Code_Persons = P.Int64(pCode);
    Row.Code_Ozel_Grup1 = P.Int64(pCode_Ozel_Grup1);
    Row.Code_Ozel_Grup2 = P.Int64(pCode_Ozel_Grup1 + 1);
    Row.Code_Ozel_Grup3 = P.Int64(pCode_Ozel_Grup1 + 2);
    Row.Code_Ozel_Grup4 = P.Int64(pCode_Ozel_Grup1 + 3);
    Row.Ozel_Grup1_Text = text(pOzel_Grup1_Text);
    Row.Ozel_Grup2_Text = text(pOzel_Grup1_Text + 1);
    Row.Ozel_Grup3_Text = text(pOzel_Grup1_Text + 2);
    Row.Ozel_Grup4_Text = text(pOzel_Grup1_Text + 3);
    if (P.Int64(pSifre) == Row.Card_Id) {
        // A passage by password is filed under the person's card.
        const auto usable = [](int64_t card) { return card > 0 && card < std::numeric_limits<int64_t>::max(); };
        const int64_t card1 = P.Int64(pKart_No1);
        const int64_t card2 = P.Int64(pKart_No2);
        Row.Card_Id = usable(card1) ? card1 : usable(card2) ? card2 : 0;
    }
    const int64_t groupType = P.Int64(pGroup_Type);
    if (groupType == 2) {
        Row.Person_Name = text(pAd) + " " + text(pSoyad);
        Row.Person_Name_Car = Row.Person_Name;
        Row.Group_Type = 2;
    } else if (groupType == 3) {
        Row.Person_Name = text(pDisplay_Name);
        P.End();
        C.Bind(0, Row.Code_Persons);
        C.Bind(1, Row.Card_Id);
        if (C.First()) {
            Row.Code_Cars = C.Int64(0);
            Row.Plaka_No = C.Text(1);
            Row.Group_Type = 3;
            Row.Person_Name_Car = tarnStr::Trim(C.Text(2));
        }
        C.End();
    }
    P.End();
}

// The file engine's statements are taken from Qt at each use: another thread's backup
// may have closed the connection, and Qt then runs them no more.
void findPerson(TBatch& B, TLogs::TLog& Row)
{
    TSqliteStatement persons(*B.Persons), cars(*B.Cars);
    if (persons && cars) {
        TFileLookup p{persons}, c{cars};
        findPersonIn(p, c, Row);
    } else {
        TQtLookup p{*B.Persons}, c{*B.Cars};
        findPersonIn(p, c, Row);
    }
}

// The row of one panel record, before its lookups.
void fromRecord(TLogs::TLog& Row, const TPDeviceLib::TLogLib::TLog& Record)
{
    Row.Reset();
    Row.Source = Record.Source;
    Row.Reader_Num = Record.Reader;
    Row.Card_Id = int64_t(Record.Card_Info);
    Row.Registration_Number = Record.Registration_Number;
    Row.Event = uint8_t(Record.Log_Event);
    Row.Indeks = TDefaultDateTime::ToIndex(Record.Time, false, false, false);
    Row.Log_Hour = tarnZaman::TimeOf(Record.Time);
}

// The row's person, vehicle and door; an error raises.
void lookUp(TBatch& B, TLogs::TLog& Row, const TDevice& Device, const TDoors::TDoorList* Doors)
{
    Row.Code_Devices = Device.Code;
    findPerson(B, Row);

    TDoors::TDoor door;
    const bool found = Doors && B.Doors.Get_Reader_Door(Row.Reader_Num, &door, Device.Code, Doors);
    if (found) {
        Row.Code_Doors = door.Code;
        Row.Code_Doors_Group = door.Code_Parent_Group;
        Row.Door_Name = door.Display_Name;
        TDoors::Door_Group_Name(&door, Row.Door_Group_Name);
        Row.Direction = door.Direction;
    }
    if (Row.Event == TPDeviceLib::TLogLib::pleSystemStart || !found)
        Row.Door_Name = Device.Device_Name;
    if (tarnStr::Trim(Row.Door_Name).isEmpty())
        Row.Door_Name = Row.Source;
}

// A text column's value: an empty text is stored as '' (never NULL), as every other
// writer of the table stores it; reports compare and join these columns.
QVariant textValue(const QString& Text) { return Text.isNull() ? QVariant(QStringLiteral("")) : QVariant(Text); }

// Values bound through Qt, each as TDBDialect::BindValue gives it. Run answers the rows
// the statement wrote: an insert that finds its record stored writes none.
struct TQtBinder
{
    QSqlQuery& Q;
    void Int(int Index, int64_t Value) { Q.bindValue(Index, TDBDialect::BindValue(qlonglong(Value))); }
    void Real(int Index, double Value) { Q.bindValue(Index, TDBDialect::BindValue(Value)); }
    void Text(int Index, const QString& Value) { Q.bindValue(Index, TDBDialect::BindValue(textValue(Value))); }
    int64_t Run()
    {
        run(Q);
        return std::max(Q.numRowsAffected(), 0);
    }
};

// The same values through SQLite's own calls, stored as Qt stores them.
struct TFileBinder
{
    TSqliteStatement S;
    void Int(int Index, int64_t Value) { S.Bind(Index, Value); }
    void Real(int Index, double Value) { S.Bind(Index, Value); }
    void Text(int Index, const QString& Value)
    {
        static const QString empty = QStringLiteral("");
        S.Bind(Index, Value.isNull() ? empty : Value);
    }
    int64_t Run() { return S.Exec(); }
};

// Binds the row's values in place, in kColumns' order, from marker First on.
template <class TBinder>
void bindValues(TBinder& B, int First, const TLogs::TLog& Row)
{
    int at = First;
    const auto add = [&](int64_t value) { B.Int(at++, value); };
    const auto real = [&](double value) { B.Real(at++, value); };
    const auto text = [&](const QString& value) { B.Text(at++, value); };
    add(Row.Code_Devices);
    add(Row.Code_Persons);
    add(Row.Code_Doors);
    add(Row.Code_Doors_Group);
    add(Row.Code_Cars);
    add(Row.Code_Ozel_Grup1);
    add(Row.Code_Ozel_Grup2);
    add(Row.Code_Ozel_Grup3);
    add(Row.Code_Ozel_Grup4);
    add(Row.Reader_Num);
    add(int(Row.Direction));
    add(int64_t(Row.Card_Id));
    add(int64_t(Row.Registration_Number));
    real(double(tarnZaman::SecondToDateTime(Row.Indeks, true)));
    real(double(Row.Log_Hour));
    add(int(Row.Event));
    text(Row.Person_Name_Car);
    text(Row.Person_Name);
    text(Row.Door_Name);
    text(Row.Door_Group_Name);
    text(Row.Plaka_No);
    add(int(Row.Group_Type));
    text(Row.Ozel_Grup1_Text);
    text(Row.Ozel_Grup2_Text);
    text(Row.Ozel_Grup3_Text);
    text(Row.Ozel_Grup4_Text);
    const TDateTime logTime = tarnZaman::SecondToDateTime(Row.Indeks, true);
    add(Row.Indeks);
    add(TDefaultDateTime::ToIndex(logTime, false, true, false));
    add(TDefaultDateTime::ToIndex(logTime, true, false, true));
    add(TDefaultDateTime::ToIndex(tarnZaman::Now(), true, false, false));
}

template <class TBinder>
int64_t insertWith(TBinder& B, const TLogs::TLog* Rows, int Count, int First = 0)
{
    for (int r = 0; r < Count; ++r)
        bindValues(B, First + r * kColumnCount, Rows[r]);
    return B.Run();
}

// Binds Count rows to the insert Q (from its first marker) and runs it; the rows it added.
int64_t insertRows(QSqlQuery& Q, const TLogs::TLog* Rows, int Count)
{
    if (TFileBinder file{TSqliteStatement(Q)}; file.S)
        return insertWith(file, Rows, Count);
    TQtBinder qt{Q};
    return insertWith(qt, Rows, Count);
}

// One attempt at one row: its lookups and its insert. Returns the rows it added: none
// when the key was there already, which counts as stored all the same. An error raises.
int64_t writeRow(TBatch& B, TLogs::TLog& Row, const TDevice& Device, const TDoors::TDoorList* Doors)
{
    lookUp(B, Row, Device, Doors);
    return insertRows(B.Rows(1), &Row, 1);
}

// Every valid record in list order, kChunk rows to an insert and no savepoint: the
// common case, a round trip per record for its person and one per chunk. Returns the
// rows added. Any error raises and leaves the transaction to be rolled back.
int64_t writeAll(TBatch& B, const TPDeviceLib::TLogLib::TLogs& Logs, const TDevice& Device,
                 const TDoors::TDoorList* Doors)
{
    // no more rows than records: each row reads the clock as it is made
    std::vector<TLogs::TLog> rows(static_cast<size_t>(std::min<int64_t>(kChunk, Logs.Count())));
    int filled = 0;
    int64_t added = 0;
    const auto flush = [&](QSqlQuery& q) {
        added += insertRows(q, rows.data(), filled);
        filled = 0;
    };
    for (int64_t i = 0; i < Logs.Count(); ++i) {
        const TPDeviceLib::TLogLib::TLog& record = *Logs.Get_Item(i);
        if (!record.IsValid())
            continue;
        TLogs::TLog& row = rows[size_t(filled)];
        fromRecord(row, record);
        lookUp(B, row, Device, Doors);
        if (++filled == kChunk)
            flush(B.Rows(kChunk));
    }
    if (filled > 0)
        flush(B.Rows(filled));
    return added;
}

// Record by record, each with its attempts; how many records, from the first, are
// stored or skipped. Added: the rows added.
int64_t writeEach(TBatch& B, const TPDeviceLib::TLogLib::TLogs& Logs, const TDevice& Device,
                  const TDoors::TDoorList* Doors, bool Sqlite, int64_t& Added)
{
    QSqlDatabase db = B.Database.Connection();
    TLogs::TLog row;
    int64_t written = 0;
    Added = 0;
    for (; written < Logs.Count(); ++written) {
        const TPDeviceLib::TLogLib::TLog& record = *Logs.Get_Item(written);
        if (!record.IsValid())
            continue;
        bool stored = false;
        int64_t added = 0;
        for (int attempt = 0; attempt < kAttempts && !stored; ++attempt) {
            if (attempt > 0)
                QThread::msleep(kRetryWaitMSec);
            fromRecord(row, record);
            // A failed attempt must leave nothing behind, and the server refuses every
            // statement after an error until the savepoint is rolled back. The file
            // engine backs out a failed statement by itself, and an attempt writes
            // with one statement, so it needs no savepoint (each costs a journal).
            if (!Sqlite)
                exec(db, QStringLiteral("SAVEPOINT Log_Record"));
            try {
                added = writeRow(B, row, Device, Doors);
                stored = true;
            } catch (const std::exception&) {
                stored = false;
            }
            if (!Sqlite)
                exec(db, stored ? QStringLiteral("RELEASE SAVEPOINT Log_Record")
                                : QStringLiteral("ROLLBACK TO SAVEPOINT Log_Record"));
        }
        if (!stored)
            break;
        Added += added;
    }
    return written;
}

// The roll-back count Owed into the device row, inside the batch's transaction; no
// device row raises (the batch is undone).
void storeOwed(TVeritabani& Database, const TDevice& Device, int64_t Owed)
{
    const std::shared_ptr<QSqlQuery> q = Database.Prepared(owedSql(Database.Dialect()));
    TQtBinder b{*q};
    b.Int(0, Owed);
    b.Int(1, Device.Code);
    b.Run();
    const int rows = q->numRowsAffected();
    q->finish();
    if (rows < 1)
        throw EDatabaseError(QStringLiteral("Log_Rollback_Count"));
}

// Whether Code's device row is there, read inside the batch's transaction. The server
// holds the row until the transaction ends, so a deletion of the device waits for the
// batch, or the batch for the deletion; the file's write transaction holds it all.
bool deviceThere(TVeritabani& Database, int64_t Code)
{
    const TDBDialect dialect = Database.Dialect();
    const std::shared_ptr<QSqlQuery> q = Database.Prepared(QStringLiteral("SELECT Code FROM Devices WHERE Code = ") +
                                                           marker(dialect, TColumn::Int) + dialect.ShareLock());
    TQtBinder b{*q};
    b.Int(0, Code);
    b.Run();
    const bool there = q->next();
    q->finish();
    return there;
}

// The server's insert of Count rows, with the roll-back count Owed when it is not
// negative; the statement is kept on the thread's connection for one row and prepared
// for the batch otherwise, outside the log lock.
class TServerInsert
{
public:
    TServerInsert(TVeritabani& Database, int Count, int64_t Owed, int64_t Code)
        : FCount(Count), FOwed(Owed), FCode(Code)
    {
        const TDBDialect dialect = Database.Dialect();
        const QString sql = Owed >= 0 ? owedInsertSql(dialect, Count) : insertSql(dialect, Count);
        if (Count <= 1) {
            FShared = Database.Prepared(sql);
            FQuery = FShared.get();
        } else {
            FOwn = std::make_unique<QSqlQuery>(Database.Connection());
            prepare(*FOwn, sql);
            FQuery = FOwn.get();
        }
    }
    ~TServerInsert() { FQuery->finish(); }
    TServerInsert(const TServerInsert&) = delete;
    TServerInsert& operator=(const TServerInsert&) = delete;

    // Runs it and returns the rows it added; an error raises, and so does a roll-back
    // count that found no device row.
    int64_t Run(const TLogs::TLog* Rows)
    {
        QSqlQuery& q = *FQuery;
        TQtBinder b{q};
        if (FOwed < 0)
            return insertWith(b, Rows, FCount);
        // The whole result before exec returns: an error after its row must not pass.
        q.setForwardOnly(false);
        b.Int(0, FOwed);
        b.Int(1, FCode);
        insertWith(b, Rows, FCount, 2);
        const bool answered = q.next();
        const int64_t owed = answered ? q.value(0).toLongLong() : 0;
        const int64_t added = answered ? q.value(1).toLongLong() : 0;
        q.finish();
        if (owed < 1)
            throw EDatabaseError(QStringLiteral("Log_Rollback_Count"));
        return added;
    }

private:
    const int FCount;
    const int64_t FOwed, FCode;
    std::shared_ptr<QSqlQuery> FShared;
    std::unique_ptr<QSqlQuery> FOwn;
    QSqlQuery* FQuery = nullptr;
};

// ---------------------------------------------------------------- the server's group commit

// On the server every statement under the log lock is a round trip, and most batches are
// a few rows. So batches that arrive while the lock is held wait together, and whoever
// takes it next writes all of them in one statement: the lock is held for one round
// trip however many workers wait.
constexpr int kGroupRows = 4 * kChunk;

struct TWaiting
{
    // Lead: the batch is the oldest waiting, and its owner writes the next group.
    enum class TState { Waiting, Lead, Stored, Alone };

    const std::vector<TLogs::TLog>* Rows = nullptr;
    // The roll-back count owed to the device, stored with the rows; negative: none.
    int64_t Owed = -1;
    int64_t Code = 0;
    // Under the list's mutex, and told to the owner through Changed; Added (the rows the
    // batch added) with its end.
    TState State = TState::Waiting;
    int64_t Added = 0;
    std::condition_variable Changed;
};

// How a group's statement ended for one of its batches.
struct TGroupEnd
{
    bool Stored = false;
    int64_t Added = 0;
};

// Batches waiting to be written, oldest first, and whether a group is being written.
// Owners wait on their own batch, never on the log lock: once a group is written its
// owners go on at once, and the oldest batch left leads the next one.
struct TWaitingList
{
    std::mutex Mutex;
    std::vector<TWaiting*> List;
    bool Leading = false;
};

TWaitingList& waitingList()
{
    static TWaitingList w;
    return w;
}

// The values of one column of a group, in the server's array form. Every text is quoted
// and escaped, so no value can end its element or the array.
struct TArrayBinder
{
    std::vector<QString> Arrays = std::vector<QString>(size_t(kColumnCount));

    void Int(int Index, int64_t Value) { Next(Arrays[size_t(Index)]) += QString::number(Value); }
    void Real(int Index, double Value)
    {
        // the shortest text the server reads back as the same double
        char text[32];
        const auto end = std::to_chars(std::begin(text), std::end(text), Value).ptr;
        Next(Arrays[size_t(Index)]) += QLatin1String(text, end - text);
    }
    void Text(int Index, const QString& Value)
    {
        QString& array = Next(Arrays[size_t(Index)]);
        // stored as the one-row statements store it: no trailing spaces, never NULL
        const QString value = TDBDialect::BindValue(textValue(Value)).toString();
        array += QLatin1Char('"');
        for (const QChar c : value) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                array += QLatin1Char('\\');
            array += c;
        }
        array += QLatin1Char('"');
    }
    static QString Array(const QString& Elements) { return QLatin1Char('{') + Elements + QLatin1Char('}'); }
    // Elements, ready for one more.
    static QString& Next(QString& Elements)
    {
        if (!Elements.isEmpty())
            Elements += QLatin1Char(',');
        return Elements;
    }
};

// One statement for any group: each column's values come as one array, so it is
// prepared once per connection. The counts go to their device rows; a batch's rows
// (Handed 1) are stored only with its device's count, the others (Handed 0) only while
// their device row is there, held until the statement ends. The result has a row for
// each batch, in the group's order (its device's code is the last array): whether a
// count went to its device row, and the rows it added (a group holds one batch of a
// device). It is made after the rows are stored, so an error they raise comes first.
const QString& groupSql()
{
    static const QString sql = [] {
        QString names, arrays;
        for (int c = 0; c < kColumnCount; ++c) {
            names += QStringLiteral(", ") + QLatin1String(kColumns[c].Name);
            arrays += kColumns[c].Kind == TColumn::Int    ? QStringLiteral(", CAST(? AS BIGINT[])")
                      : kColumns[c].Kind == TColumn::Real ? QStringLiteral(", CAST(? AS DOUBLE PRECISION[])")
                                                          : QStringLiteral(", CAST(? AS TEXT[])");
        }
        const QString columns = names.mid(2);
        return QStringLiteral("WITH Owed AS (UPDATE Devices SET Log_Rollback_Count = o.Owed\n"
                              "FROM unnest(CAST(? AS BIGINT[]), CAST(? AS BIGINT[])) AS o(Owed, Code)\n"
                              "WHERE Devices.Code = o.Code RETURNING Devices.Code),\n"
                              "Batch AS (SELECT * FROM unnest(CAST(? AS BIGINT[])") +
               arrays + QStringLiteral(") WITH ORDINALITY AS b(Handed") + names +
               QStringLiteral(", Place)),\n"
                              "Live AS (SELECT Code FROM Devices WHERE Code IN (SELECT Code_Devices FROM Batch "
                              "WHERE Handed = 0) FOR SHARE),\nStored AS (") +
               insertHead() + QStringLiteral("\nSELECT ") + columns +
               QStringLiteral(" FROM Batch WHERE Code_Devices IN (SELECT Code FROM Owed)\n"
                              "OR (Handed = 0 AND Code_Devices IN (SELECT Code FROM Live))\n"
                              "ORDER BY Place\n") +
               onRecordStored() +
               QStringLiteral(" RETURNING Code_Devices)\n"
                              "SELECT g.Code IN (SELECT Code FROM Owed), "
                              "(SELECT COUNT(*) FROM Stored WHERE Stored.Code_Devices = g.Code)\n"
                              "FROM unnest(CAST(? AS BIGINT[])) WITH ORDINALITY AS g(Code, Place) ORDER BY g.Place");
    }();
    return sql;
}

// Writes Group with Query (groupSql on this thread's connection), the log lock held.
// Returns how each batch ended: stored unless its device row is gone; none stored when
// the statement failed (which stores nothing).
std::vector<TGroupEnd> writeGroup(QSqlQuery& Query, const std::vector<TWaiting*>& Group)
{
    TArrayBinder values;
    QString owed, codes, handed, batches;
    const auto add = [](QString& Array, int64_t Value) { TArrayBinder::Next(Array) += QString::number(Value); };
    for (const TWaiting* w : Group) {
        if (w->Owed >= 0) {
            add(owed, w->Owed);
            add(codes, w->Code);
        }
        add(batches, w->Code);
        for (const TLogs::TLog& row : *w->Rows) {
            add(handed, w->Owed >= 0 ? 1 : 0);
            bindValues(values, 0, row);
        }
    }
    std::vector<TGroupEnd> ends(Group.size());
    try {
        // The whole result before exec returns: an error after its rows must not pass.
        Query.setForwardOnly(false);
        Query.bindValue(0, TArrayBinder::Array(owed));
        Query.bindValue(1, TArrayBinder::Array(codes));
        Query.bindValue(2, TArrayBinder::Array(handed));
        for (int c = 0; c < kColumnCount; ++c)
            Query.bindValue(3 + c, TArrayBinder::Array(values.Arrays[size_t(c)]));
        Query.bindValue(3 + kColumnCount, TArrayBinder::Array(batches));
        run(Query);
        for (size_t i = 0; i < Group.size() && Query.next(); ++i) {
            ends[i].Stored = Group[i]->Owed < 0 || Query.value(0).toBool();
            ends[i].Added = Query.value(1).toLongLong();
        }
        Query.finish();
    } catch (const std::exception&) {
        Query.finish();
        return std::vector<TGroupEnd>(Group.size());
    }
    return ends;
}

// Takes the group Own leads from the waiting list into Group: Own first, then the oldest
// waiting, at most kGroupRows rows and batches. One batch per device: its roll-back count
// is one value of the device row, and the rows a batch added are counted by device.
void takeGroup(TWaitingList& Waiting, TWaiting& Own, std::vector<TWaiting*>& Group)
{
    std::erase(Waiting.List, &Own);
    Group.push_back(&Own);
    int rows = int(Own.Rows->size());
    std::erase_if(Waiting.List, [&](TWaiting* w) {
        const int more = int(w->Rows->size());
        if (Group.size() == size_t(kGroupRows) || rows + more > kGroupRows)
            return false;
        if (std::any_of(Group.begin(), Group.end(), [&](const TWaiting* g) { return g->Code == w->Code; }))
            return false;
        rows += more;
        Group.push_back(w);
        return true;
    });
}

// Writes Rows (at most a chunk) with every batch waiting beside them, or alone after a
// failed group. True when they are stored, Added saying how many rows they added; false
// when the server did not store them (the caller writes them record by record then).
bool writeGrouped(TVeritabani& Database, const std::vector<TLogs::TLog>& Rows, int64_t Owed, int64_t Code,
                  int64_t& Added)
{
    using TState = TWaiting::TState;
    // prepared before anything waits: the first use on a connection is a round trip
    const std::shared_ptr<QSqlQuery> query = Database.Prepared(groupSql());
    TWaiting own;
    own.Rows = &Rows;
    own.Owed = Owed;
    own.Code = Code;
    TWaitingList& waiting = waitingList();
    std::vector<TWaiting*> group;
    bool lead = false, alone = false;
    {
        std::unique_lock l(waiting.Mutex);
        waiting.List.push_back(&own);
        if (waiting.Leading)
            own.Changed.wait(l, [&] { return own.State != TState::Waiting; });
        else
            own.State = TState::Lead;
        lead = own.State == TState::Lead;
        waiting.Leading = waiting.Leading || lead;
    }
    if (lead) {
        // Whatever happens, every batch of the group learns its end, and the oldest left
        // leads the next group; a batch told its end may be gone at once.
        std::vector<TGroupEnd> ends;
        const auto handOn = [&] {
            std::lock_guard l(waiting.Mutex);
            if (group.empty()) {
                // failed before its group was taken
                std::erase(waiting.List, &own);
                own.State = TState::Alone;
            }
            for (size_t i = 0; i < group.size(); ++i) {
                TWaiting* w = group[i];
                const bool stored = i < ends.size() && ends[i].Stored;
                w->State = stored ? TState::Stored : TState::Alone;
                w->Added = stored ? ends[i].Added : 0;
                if (w != &own)
                    w->Changed.notify_one();
            }
            if (waiting.List.empty()) {
                waiting.Leading = false;
            } else {
                TWaiting* next = waiting.List.front();
                next->State = TState::Lead;
                next->Changed.notify_one();
            }
        };
        try {
            // room made first: nothing can fail once batches are taken off the list
            group.reserve(size_t(kGroupRows));
            const std::lock_guard<std::mutex> lock(gLogLock);
            const TReadersPaused paused;
            {
                // taken only now: whatever came while the lock was awaited goes too
                std::lock_guard l(waiting.Mutex);
                takeGroup(waiting, own, group);
            }
            alone = group.size() == 1;
            ends = writeGroup(*query, group);
        } catch (...) {
            handOn();
            throw;
        }
        handOn();
    }
    // No other thread touches the batch once it has its end.
    // Written in a group of its own already, a refusal is its own.
    if (own.State == TState::Alone && !alone) {
        const std::lock_guard<std::mutex> lock(gLogLock);
        const TReadersPaused paused;
        const TGroupEnd end = writeGroup(*query, {&own}).front();
        Added = end.Added;
        return end.Stored;
    }
    Added = own.Added;
    return own.State == TState::Stored;
}

// The server's batch when nothing is refused. Every row is looked up first, on this
// thread's connection and outside any transaction, and every statement is prepared, so
// the log lock covers only the writing: up to a chunk of rows, with the roll-back count,
// in one statement that is its own transaction; more in one transaction begun before
// the lock, a statement a chunk. False when the server refused something: nothing of the
// batch is stored then. Added: the rows the batch added.
bool writeToServer(TBatch& B, const TPDeviceLib::TLogLib::TLogs& Logs, const TDevice& Device,
                   const TDoors::TDoorList* Doors, bool Handed_Out, int64_t& Added)
{
    // Every record stored or skipped: nothing is owed to the panel.
    const int64_t owed = Handed_Out ? 0 : -1;
    Added = 0;
    try {
        std::vector<TLogs::TLog> rows;
        rows.reserve(size_t(Logs.Count()));
        for (int64_t i = 0; i < Logs.Count(); ++i) {
            const TPDeviceLib::TLogLib::TLog& record = *Logs.Get_Item(i);
            if (!record.IsValid())
                continue;
            fromRecord(rows.emplace_back(), record);
            lookUp(B, rows.back(), Device, Doors);
        }
        B.Persons->finish();
        B.Cars->finish();
        const int count = int(rows.size());
        if (count <= kChunk) {
            if (count > 0 || Handed_Out)
                return writeGrouped(B.Database, rows, owed, Device.Code, Added);
            const std::lock_guard<std::mutex> lock(gLogLock);
            const TReadersPaused paused;
            return true;
        }
        const int last = count - (count - 1) / kChunk * kChunk;
        TServerInsert chunk(B.Database, kChunk, -1, Device.Code);
        TServerInsert tail(B.Database, last, owed, Device.Code);
        QSqlDatabase db = B.Database.Connection();
        exec(db, B.Texts.Begin);
        try {
            const std::lock_guard<std::mutex> lock(gLogLock);
            const TReadersPaused paused;
            // Rows not handed out are stored only for a device that is still there (those
            // handed out find its row with their roll-back count).
            if (!Handed_Out && !deviceThere(B.Database, Device.Code)) {
                exec(db, QStringLiteral("ROLLBACK"));
                return true;
            }
            int at = 0;
            int64_t added = 0;
            for (; at + last < count; at += kChunk)
                added += chunk.Run(rows.data() + at);
            added += tail.Run(rows.data() + at);
            exec(db, QStringLiteral("COMMIT"));
            Added = added;
        } catch (const std::exception&) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

TLogs::TLog::TLog()
{
    const TDateTime now = tarnZaman::Now();
    Indeks = TDefaultDateTime::ToIndex(now, false, false, false);
    Log_Hour = now;
}

void TLogs::TLog::Reset()
{
    // a new row's values but its time, which is kept: the clock need not be read
    static const TLog blank;
    const int64_t indeks = Indeks;
    const TDateTime hour = Log_Hour;
    *this = blank;
    Indeks = indeks;
    Log_Hour = hour;
}

void TLogs::TLog::Read(TADOQueryRS& Query)
{
    const TADORecordset& rs = Query.RS();
    Id = rs.AsLargeInt("Id");
    Code_Devices = rs.AsLargeInt("Code_Devices");
    Code_Persons = rs.AsLargeInt("Code_Persons");
    Code_Doors = rs.AsLargeInt("Code_Doors");
    Code_Doors_Group = rs.AsLargeInt("Code_Doors_Group");
    Code_Cars = rs.AsLargeInt("Code_Cars");
    Code_Ozel_Grup1 = rs.AsLargeInt("Code_Ozel_Grup1");
    Code_Ozel_Grup2 = rs.AsLargeInt("Code_Ozel_Grup2");
    Code_Ozel_Grup3 = rs.AsLargeInt("Code_Ozel_Grup3");
    Code_Ozel_Grup4 = rs.AsLargeInt("Code_Ozel_Grup4");
    Direction = uint8_t(rs.AsLargeInt("Direction"));
    Reader_Num = int32_t(rs.AsLargeInt("Reader_Num"));
    Card_Id = rs.AsLargeInt("Card_Id");
    Registration_Number = rs.AsLargeInt("Registration_Number");
    Indeks = rs.AsLargeInt("Indeks");
    Log_Hour = Query.FieldValue("Log_Hour").toDouble();
    Event = uint8_t(rs.AsLargeInt("Event"));
    Person_Name_Car = tarnStr::Trim(rs.AsString("Person_Name_Car"));
    Person_Name = tarnStr::Trim(rs.AsString("Person_Name"));
    Door_Name = tarnStr::Trim(rs.AsString("Door_Name"));
    Door_Group_Name = tarnStr::Trim(rs.AsString("Door_Group_Name"));
    Plaka_No = tarnStr::Trim(rs.AsString("Plaka_No"));
    Group_Type = uint8_t(rs.AsLargeInt("Group_Type"));
    Ozel_Grup1_Text = tarnStr::Trim(rs.AsString("Ozel_Grup1_Text"));
    Ozel_Grup2_Text = tarnStr::Trim(rs.AsString("Ozel_Grup2_Text"));
    Ozel_Grup3_Text = tarnStr::Trim(rs.AsString("Ozel_Grup3_Text"));
    Ozel_Grup4_Text = tarnStr::Trim(rs.AsString("Ozel_Grup4_Text"));
}

TLogs::TLogs(TVeritabani* Database, bool With_Timer)
    : FLog_List(std::make_unique<TLogList>(Database, With_Timer))
{
}

TLogs::~TLogs() = default;

void TLogs::Add_Pause_Client(TPauseClient* Client)
{
    TPauseClients& c = pauseClients();
    std::lock_guard lock(c.Mutex);
    c.List.push_back(Client);
}

void TLogs::Remove_Pause_Client(TPauseClient* Client)
{
    TPauseClients& c = pauseClients();
    std::lock_guard lock(c.Mutex);
    std::erase(c.List, Client);
}

namespace {

// The batch of TLogs::Save: its result, and in Added the rows it added.
int64_t saveBatch(TVeritabani& Database, const TPDeviceLib::TLogLib::TLogs& Logs, const TDevice& Device,
                  const TDoors::TDoorList* Doors, bool Handed_Out, int64_t& Added)
{
    if (Logs.Count() == 0) {
        const std::lock_guard<std::mutex> lock(gLogLock);
        const TReadersPaused paused;
        return 0;
    }
    QSqlDatabase db = Database.Connection();
    const bool sqlite = Database.Dialect().Engine() == TDBDialect::deSQLite;
    TBatch batch(Database);
    // The server after a refusal, and the file, write under the lock from the start.
    if (!sqlite && writeToServer(batch, Logs, Device, Doors, Handed_Out, Added))
        return Logs.Count();
    const std::lock_guard<std::mutex> lock(gLogLock);
    const QString& begin = batch.Texts.Begin;
    int64_t written = 0;
    // The file engine takes its write lock here, so a busy file is waited for once, under
    // the busy time-out, and never between two records. The readers are paused only once
    // it is held: a wait for another writer's commit would otherwise keep them out too.
    transaction(Database, db, sqlite, begin);
    const TReadersPaused paused;
    try {
        // Rows not handed out are stored only for a device that is still there; those of
        // a device deleted meanwhile count as written, as an unknown panel's do. A batch
        // handed out finds the row with its roll-back count, or nothing is stored.
        const auto gone = [&] { return !Handed_Out && !deviceThere(Database, Device.Code); };
        if (gone()) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return Logs.Count();
        }
        bool whole = false;
        if (sqlite) {
            try {
                Added = writeAll(batch, Logs, Device, Doors);
                whole = true;
            } catch (const std::exception&) {
            }
            if (!whole) {
                // Something was refused: again from the start, record by record, to store
                // what comes before it.
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                transaction(Database, db, sqlite, begin);
                if (gone()) {
                    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                    return Logs.Count();
                }
            }
        }
        written = whole ? Logs.Count() : writeEach(batch, Logs, Device, Doors, sqlite, Added);
        batch.Persons->finish();
        batch.Cars->finish();
        if (Handed_Out)
            storeOwed(Database, Device, Logs.Count() - written);
        transaction(Database, db, sqlite, QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    return written;
}

} // namespace

int64_t TLogs::Save(TVeritabani& Database, const TPDeviceLib::TLogLib::TLogs& Logs, const TDevice& Device,
                    const TDoors::TDoorList* Doors, bool Handed_Out, TSaved* Saved)
{
    // told once the batch is committed; nothing is added where it is not
    if (Saved)
        *Saved = {};
    int64_t added = 0;
    const int64_t written = saveBatch(Database, Logs, Device, Doors, Handed_Out, added);
    if (Saved) {
        // An invalid record is passed over, never loaded: the panel may drop it all the same.
        for (int64_t i = 0; i < written; ++i)
            Saved->Loaded += Logs.Get_Item(i)->IsValid() ? 1 : 0;
        Saved->Added = added;
    }
    return written;
}

// ---------------------------------------------------------------- person log list

namespace {

// The grid moves to its last row on Ctrl+End and hands its key-down handler a spent key,
// so the list sees the key before the grid does.
class TCtrlEndFilter : public QObject
{
public:
    explicit TCtrlEndFilter(std::function<void()> On_Ctrl_End) : FOn_Ctrl_End(std::move(On_Ctrl_End)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(Event);
            if (key->key() == Qt::Key_End && (key->modifiers() & Qt::ControlModifier))
                FOn_Ctrl_End();
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FOn_Ctrl_End;
};

} // namespace

TLogs::TLogList::TLogList(TVeritabani* Database, bool With_Timer) : FDatabase(Database)
{
    if (With_Timer) {
        FTimer = std::make_unique<QTimer>();
        FTimer->setInterval(1);
        QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Timer_Fired(); });
    }
}

TLogs::TLogList::~TLogList()
{
    Unbind();
    FTimer.reset();
    FQuery.reset();
    TLogList::Clear();
}

void TLogs::TLogList::Clear()
{
    TList<TLog>::Clear();
    FCursor = 0;
}

TLogs::TLog* TLogs::TLogList::Current() const
{
    return FCursor >= 0 && FCursor < Count() ? Get_Item(FCursor) : nullptr;
}

// Gives the grid its own handlers back.
void TLogs::TLogList::Unbind()
{
    if (FGrid) {
        FGrid->removeEventFilter(FKey_Filter.get());
        FGrid->OnKeyDown = FChained_Key_Down;
        FGrid->OnTopLeftChanged = FChained_Top_Left_Changed;
    }
    FGrid = nullptr;
}

void TLogs::TLogList::Load_Person_Logs(TTarnGrid* Grid, int64_t Code_Persons, TDateTime Begin, TDateTime End,
                                       const TKeyEvent& On_Key_Down, const TNotifyEvent& On_Top_Left_Changed,
                                       int32_t First_Page, int32_t Page_Size, int32_t Prefetch,
                                       const TProgramUser* Operator)
{
    FFirst_Page = First_Page;
    FPage_Size = Page_Size;
    FPrefetch = Prefetch;
    FTo_End = false;
    if (!FQuery)
        FQuery = FDatabase->CreateQueryRS(ctOpenForwardOnly);
    FQuery->Close();
    FQuery->SQL.Clear();
    FQuery->SQL.Add("SELECT * FROM Logs");
    FQuery->SQL.Add("WHERE (Code_Persons = :Code_Persons) AND (Indeks BETWEEN :Begin_Time AND :End_Time)");
    // The same door rights as the reports: an operator without doors sees no passage.
    if (Operator && Operator->No_Doors())
        FQuery->SQL.Add("AND (1 = 0)");
    else if (const QString doors = Operator ? Operator->Door_Code_List() : QString(); !doors.isEmpty())
        FQuery->SQL.Add("AND (Code_Doors IN (" + doors + "))");
    FQuery->SQL.Add("ORDER BY Indeks DESC, Id DESC;");
    FQuery->Parameters.clear();
    FQuery->Parameters.push_back({"Code_Persons", qlonglong(Code_Persons)});
    FQuery->Parameters.push_back(
        {"Begin_Time", qlonglong(TDefaultDateTime::ToIndex(tarnZaman::DateOf(Begin), false, false, false))});
    FQuery->Parameters.push_back({"End_Time", qlonglong(TDefaultDateTime::ToIndex(End, false, false, false))});
    FQuery->Open();

    Clear();
    Unbind();
    FGrid = Grid;
    if (Grid) {
        FChained_Key_Down = On_Key_Down;
        FChained_Top_Left_Changed = On_Top_Left_Changed;
        Grid->OnKeyDown = [this](QObject* Sender, uint16_t& Key, TShiftState Shift) {
            Grid_Key_Down(Sender, Key, Shift);
        };
        Grid->OnTopLeftChanged = [this](QObject* Sender) { Grid_Top_Left_Changed(Sender); };
        if (!FKey_Filter)
            FKey_Filter = std::make_unique<TCtrlEndFilter>([this] { Ctrl_End(); });
        Grid->installEventFilter(FKey_Filter.get());
        Grid->SetRowCount(2);
        Grid->Clear(false, 0);
    }
    Load_Next_Page();
}

void TLogs::TLogList::Load_Next_Page()
{
    tarnEkran::Imlec_Tipi(crHourGlass);
    struct TRestore
    {
        ~TRestore() { tarnEkran::Imlec_Tipi(crDefault); }
    } restore;
    if (FQuery && FQuery->Active() && !FQuery->Eof()) {
        int64_t rows = FTo_End ? std::numeric_limits<int64_t>::max() : FFirst_Page > 0 ? FFirst_Page : FPage_Size;
        FFirst_Page = 0;
        for (; rows > 0 && !FQuery->Eof(); --rows) {
            Add()->Read(*FQuery);
            FQuery->Next();
        }
    }
    Show_Rows();
}

void TLogs::TLogList::Show_Rows()
{
    if (!FGrid || AtEnd() || Count() == 0)
        return;
    TTarnGrid* grid = FGrid;
    grid->BeginUpdate(true);
    int64_t rows = FTo_End ? Remaining() : std::min<int64_t>(FPage_Size, Remaining());
    QString text;
    for (; rows > 0; --rows) {
        const TLog* log = Current();
        // The grid's blank last row is taken first.
        const int last = grid->RowCount() - 1;
        int row = last;
        if (last < grid->FirstDataRow() || !tarnStr::Trim(grid->Cells(2, last)).isEmpty()) {
            grid->SetRowCount(grid->RowCount() + 1);
            row = grid->RowCount() - 1;
        }
        grid->SetRowObject(row, reinterpret_cast<void*>(intptr_t(log->Id)));
        grid->Set_Cell(1, row, log->Door_Name);
        grid->Set_Cell(2, row, tarnZaman::Normal_Tarih_Kalibi(tarnZaman::SecondToDateTime(log->Indeks, true)));
        grid->Set_Cell(3, row, tarnZaman::Normal_Saat_Kalibi(log->Log_Hour, false));
        grid->Set_Cell(4, row, QString::number(log->Card_Id));
        text.clear();
        TDoors::Direction_Text(log->Direction, text);
        grid->Set_Cell(5, row, text);
        grid->Set_Cell(6, row, TPDeviceLib::TLogLib::TLog::EventToString(TPDeviceLib::TLogLib::TLogEvent(log->Event)));
        Advance();
    }
    grid->EndUpdate(true);
    QCoreApplication::processEvents();
}

void TLogs::TLogList::Grid_Key_Down(QObject* Sender, uint16_t& Key, TShiftState Shift)
{
    if (FChained_Key_Down)
        FChained_Key_Down(Sender, Key, Shift);
    if (Key == VK_END && (Shift & ssCtrl))
        Ctrl_End();
}

void TLogs::TLogList::Ctrl_End()
{
    FTo_End = true;
    if (FTimer)
        FTimer->start();
}

void TLogs::TLogList::Grid_Top_Left_Changed(QObject* Sender)
{
    if (FChained_Top_Left_Changed)
        FChained_Top_Left_Changed(Sender);
    if (FTimer)
        FTimer->start();
}

void TLogs::TLogList::Timer_Fired()
{
    FTimer->stop();
    TTarnGrid* grid = FGrid;
    if (!grid)
        return;
    if ((!FQuery || FQuery->Eof()) && AtEnd()) {
        FTo_End = false;
        return;
    }
    if (grid->TopRow() > grid->Row())
        grid->SetRow(grid->TopRow());
    if (grid->RowCount() - grid->TopRow() <= FPrefetch || FTo_End)
        Load_Next_Page();
    if (FTo_End)
        grid->SetRow(grid->RowCount() - 1);
    FTo_End = false;
}
