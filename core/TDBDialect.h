#pragma once
// Everything that differs between the two database engines, and the one schema
// definition of the station (base tables and the upgrade steps) from which both
// dialects are written.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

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

    // One part of an upgrade step: skipped as a whole when TestColumn already exists.
    struct TUpgradePart
    {
        QString Table;
        QString TestColumn;
        std::vector<TColumn> AddColumns;
        QStringList After; // plain statements valid on both engines
    };

    struct TUpgradeStep
    {
        qint64 FromVersion;
        qint64 ToVersion;
        std::vector<TUpgradePart> Parts;
    };

    static constexpr qint64 BaseVersion = 10000;
    static constexpr qint64 CurrentVersion = 10400;

    explicit TDBDialect(TEngine engine) : FEngine(engine) {}

    TEngine Engine() const { return FEngine; }
    QString DriverName() const;

    // Base tables (before the upgrade steps), without DB_Info.
    static const std::vector<TTable>& Tables();
    static const std::vector<TUpgradeStep>& UpgradeSteps();

    QString TypeName(TColumnType type) const;
    QString ColumnDefinition(const TColumn& column) const;
    // Statements run once before the first table is made (extensions and the like).
    QStringList SchemaPrelude() const;
    QStringList CreateTable(const TTable& table) const;
    QStringList CreateVersionTable() const;
    QStringList AddColumns(const QString& table, const std::vector<TColumn>& columns) const;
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

    static bool IsIdentifier(const QString& name);

    // Name of the SQLite collation that every text column uses: case-insensitive over
    // the whole of Unicode, trailing blanks ignored.
    static const char* SQLiteCollation() { return "PORTAVO_NOCASE"; }
    // Registers the collation and a matching LIKE on an open SQLite connection handle.
    static bool RegisterSQLiteFunctions(void* sqliteHandle);

private:
    TEngine FEngine;
};
