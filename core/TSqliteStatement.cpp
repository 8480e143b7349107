/*
 * Takes the SQLite statement and connection handles out of a QSqlQuery and drives them directly. A
 * run binds the markers, then calls Exec once or Next until it returns false; both finish by
 * clearing the bindings, so values must be bound again for the next run. Errors pass through Fail,
 * which resets the statement before throwing.
 */
#include "core/TSqliteStatement.h"

#include "core/Exception.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include <sqlite3.h>

TSqliteStatement::TSqliteStatement(QSqlQuery& Query)
{
    const QSqlDriver* driver = Query.driver();
    const QSqlResult* result = Query.result();
    if (!driver || !result || driver->dbmsType() != QSqlDriver::SQLite)
        return;
    const QVariant stmt = result->handle();
    const QVariant db = driver->handle();
    // The casts below read the variants' raw storage, which is valid only for exactly these
    // pointer types.
    if (qstrcmp(stmt.typeName(), "sqlite3_stmt*") != 0 || qstrcmp(db.typeName(), "sqlite3*") != 0)
        return;
    FStmt = *static_cast<sqlite3_stmt* const*>(stmt.constData());
    FDb = *static_cast<sqlite3* const*>(db.constData());
    if (!FStmt || !FDb)
        FStmt = nullptr;
}

void TSqliteStatement::Fail()
{
    // Read before Reset, whose SQLite calls may replace the message.
    const QString message = QString::fromUtf8(sqlite3_errmsg(FDb));
    Reset();
    throw EDatabaseError(message);
}

void TSqliteStatement::Bind(int Index, int64_t Value)
{
    // SQLite numbers markers from 1.
    if (sqlite3_bind_int64(FStmt, Index + 1, Value) != SQLITE_OK)
        Fail();
}

void TSqliteStatement::Bind(int Index, double Value)
{
    if (sqlite3_bind_double(FStmt, Index + 1, Value) != SQLITE_OK)
        Fail();
}

void TSqliteStatement::Bind(int Index, const QString& Value)
{
    int rc;
    if (Value.isNull()) {
        rc = sqlite3_bind_null(FStmt, Index + 1);
    } else {
        // "ab" with two trailing spaces is bound as 2 characters, 4 bytes; a text of spaces only
        // becomes empty, not NULL.
        qsizetype n = Value.size();
        while (n > 0 && Value[n - 1] == u' ')
            --n;
        rc = sqlite3_bind_text16(FStmt, Index + 1, Value.utf16(), int(n * qsizetype(sizeof(char16_t))),
                                 SQLITE_STATIC);
    }
    if (rc != SQLITE_OK)
        Fail();
}

int64_t TSqliteStatement::Exec()
{
    int rc;
    while ((rc = sqlite3_step(FStmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        Fail();
    Reset();
    return sqlite3_changes(FDb);
}

bool TSqliteStatement::Next()
{
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        Fail();
    Reset();
    return false;
}

// Texts are bound without a copy: none is left bound once the statement is done with.
void TSqliteStatement::Reset()
{
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
}

int64_t TSqliteStatement::Int64(int Column) const { return sqlite3_column_int64(FStmt, Column); }

QString TSqliteStatement::Text(int Column) const
{
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(FStmt, Column));
    if (!text)
        return QString();
    // Copied because SQLite's buffer lasts only until the next step or reset. The byte count is
    // asked for after the UTF-16 text, so halving it gives the characters.
    return QString(reinterpret_cast<const QChar*>(text), sqlite3_column_bytes16(FStmt, Column) / 2);
}
