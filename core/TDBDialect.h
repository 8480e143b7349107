#pragma once
// Everything that differs between the two database engines, and the one schema
// definition of the station (base tables and the upgrade steps) from which both
// dialects are written.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

class QSqlDatabase;

class TDBDialect
{
public:
    // Matches the database kind of the settings: 0 the server, 1 the file.
    enum TEngine { dePostgreSQL = 0, deSQLite = 1 };

    enum TColumnType { ctIdentity, ctInt64, ctInt32, ctText, ctBinary, ctDateTime };

    struct TColumn
    {
        QString Name;
        TColumnType Type;
    };

    struct TIndex
    {
        QString Name;
        QString Columns; // "Indeks, Id"
        bool Unique;
    };

    struct TTable
    {
        QString Name;
        std::vector<TColumn> Columns;
        std::vector<TIndex> Indexes;
    };

    // One part of an upgrade step: skipped as a whole when TestColumn already exists;
    // an empty TestColumn runs it always.
    struct TUpgradePart
    {
        QString Table;
        QString TestColumn;
        std::vector<TColumn> AddColumns;
        QStringList After; // plain statements valid on both engines
        // When set, the part runs only where this column exists (a later table shape).
        QString NeedColumn = {};
    };

    struct TUpgradeStep
    {
        qint64 FromVersion;
        qint64 ToVersion;
        std::vector<TUpgradePart> Parts;
        // The step moves every text column to the Turkish comparison (ConvertTextColumns).
        bool ConvertText = false;
    };

    static constexpr qint64 BaseVersion = 10000;
    static constexpr qint64 CurrentVersion = 10800;

    // The one text comparison of both engines: ICU's Turkish rules, case ignored
    // (I/ı and İ/i are the pairs), accents and the Turkish alphabet's order kept.
    // The server builds its collation from this locale, the file engine its collator.
    static const char* TurkishCollationLocale() { return "tr-TR-u-ks-level2"; }
    // Casing for LIKE on both engines.
    static const char* TurkishCaseLocale() { return "tr-TR"; }

    explicit TDBDialect(TEngine engine) : FEngine(engine) {}

    TEngine Engine() const { return FEngine; }
    QString DriverName() const;

    // Base tables (before the upgrade steps), without DB_Info.
    static const std::vector<TTable>& Tables();
    static const std::vector<TUpgradeStep>& UpgradeSteps();

    QString TypeName(TColumnType type) const;
    QString ColumnDefinition(const TColumn& column) const;
    // Statements that make what the tables need (the server's text type and its LIKE)
    // when it is missing; run before the tables are made and before every upgrade step.
    QStringList SchemaPrelude() const;
    QStringList CreateTable(const TTable& table) const;
    QStringList CreateVersionTable() const;
    QStringList AddColumns(const QString& table, const std::vector<TColumn>& columns) const;
    // Text columns of the schema (base tables and upgrade steps), by table.
    static std::vector<std::pair<QString, QStringList>> TextColumns();
    // Brings the text columns of an older schema to the Turkish comparison. FieldNames
    // gives the columns a table has, so a column the database lacks is left out.
    QStringList ConvertTextColumns(const std::function<QStringList(const QString& table)>& FieldNames) const;
    // Statements run on every new connection.
    QStringList ConnectionSetup() const;

    // Text of a bound parameter's marker. PostgreSQL types an untyped marker from its
    // context, so "? > 0" would become a 32-bit integer: numbers get an explicit cast.
    QString Marker(const QVariant& value) const;
    // The value as it is bound: texts lose trailing blanks (stored values and lookups
    // then compare as the original engines did), dates become day counts, Booleans 0/1.
    static QVariant BindValue(const QVariant& value);

    // "LIMIT n" appended to a SELECT.
    QString Limit(qint64 rows) const;
    // Appended to a SELECT inside a transaction: the rows read stay as they are until it
    // ends (the server's share lock; the file's write transaction holds the whole file).
    QString ShareLock() const;
    // Opens a transaction that writes. The file engine's deferred BEGIN takes the write
    // lock only at the first write, and a transaction that has read by then cannot wait
    // for it (another connection's commit in between fails it at once, busy time-out or
    // not); IMMEDIATE takes it as the transaction begins, where the time-out applies.
    QString BeginWrite() const;
    // An ORDER BY term in which NULL sorts as the smallest value on both engines (the
    // server would put it last in ascending order, the file first), as a NULL reads as 0.
    static QString OrderTerm(const QString& Column, bool Descending);

    static bool IsIdentifier(const QString& name);
    // The engine of an open connection, told by its driver.
    static TEngine EngineOf(const QSqlDatabase& Db);

    // Name of the SQLite collation that every text column uses: the Turkish comparison,
    // trailing blanks ignored. (Older files declare the same name; it compared by
    // Unicode case folding then.)
    static const char* SQLiteCollation() { return "PORTAVO_NOCASE"; }
    // Registers the collation and a matching LIKE on an open SQLite connection handle.
    static bool RegisterSQLiteFunctions(void* sqliteHandle);

    // The columns of a Logs row that hold what the panel sent: the row's unique key,
    // on which the log writer's inserts give way and on nothing else.
    static const char* LogRecordKey() { return "Indeks, Code_Devices, Reader_Num, Event, Card_Id"; }

    // The server's text type: text under the Turkish collation, with its own LIKE.
    static const char* PostgreSQLTextType() { return "portavo_text"; }

private:
    TEngine FEngine;
};
