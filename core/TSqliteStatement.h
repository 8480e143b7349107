#pragma once
// A statement Qt prepared on an SQLite connection, bound, run and read through SQLite's
// own calls. Qt keeps a generated name for every value bound by position, which was
// most of a batch insert's time. The QSqlQuery stays the statement's owner and is not
// run through Qt while this is in use.

#include <QString>

#include <cstdint>

class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;

class TSqliteStatement
{
public:
    // Empty when Query holds no statement prepared on an SQLite connection.
    explicit TSqliteStatement(QSqlQuery& Query);
    explicit operator bool() const { return FStmt != nullptr; }

    // Marker Index, counted from 0. Values are stored as Qt stores what
    // TDBDialect::BindValue gives it: a text loses its trailing spaces; a null text
    // stays NULL. A text is not copied: it must stay as it is until the statement has run.
    void Bind(int Index, int64_t Value);
    void Bind(int Index, double Value);
    void Bind(int Index, const QString& Value);

    // Runs the statement to its end, skipping any rows, and makes it ready to be bound
    // and run again; an error raises EDatabaseError (and does the same). Returns the rows
    // an INSERT, UPDATE or DELETE inserted, changed or deleted.
    int64_t Exec();
    // A query's next row; false at its end, which resets it as Reset does. Reset ends it
    // early and clears what was bound.
    bool Next();
    void Reset();
    // A column of the current row; NULL reads as 0 and as a null text.
    int64_t Int64(int Column) const;
    QString Text(int Column) const;

private:
    [[noreturn]] void Fail();

    sqlite3_stmt* FStmt = nullptr;
    sqlite3* FDb = nullptr;
};
