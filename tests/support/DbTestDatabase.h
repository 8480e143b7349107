/*
 * The constructor fills Info and settles whether the database can be used. A caller asks Ready
 * first, and on false uses Skip to tell a run to be skipped from a failed one, with Problem as the
 * text. Database objects connect with Info, while Raw and Admin open short-lived connections of
 * their own.
 */
#pragma once
// A throwaway database for tests and benchmarks: a fresh SQLite file in a temporary
// station folder, or a uniquely named database on the PostgreSQL server that ./test
// starts (PORTAVO_TEST_PG_HOST/PORT/USER/PASSWORD), dropped at the end.

#include "core/TDBDialect.h"
#include "core/TVeritabani.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <string>

// The QTemporaryDir member rules out copying, so a created database has one owner and is dropped
// once.
class DbTestDatabase
{
public:
    explicit DbTestDatabase(TDBDialect::TEngine engine) : FEngine(engine)
    {
        if (engine == TDBDialect::deSQLite) {
            // The station folder is where the default database file lives.
            qputenv("PORTAVO_HOME", FHome.path().toUtf8());
            Info.DB_Type = 1;
            // Has to follow the qputenv, which points the station folder at FHome. The variable
            // belongs to the process and stays set after this object is gone.
            TVeritabani::ApplyDefaults(Info);
            FReady = true;
            return;
        }
        if (qEnvironmentVariableIsEmpty("PORTAVO_TEST_PG_HOST")) {
            // FReady stays false on this path; only the exact value 1 turns the failure into a
            // skip.
            FSkip = qEnvironmentVariable("PORTAVO_TEST_PG_SKIP") == "1";
            FProblem = "PostgreSQL test server not given: set PORTAVO_TEST_PG_HOST/PORT/USER/PASSWORD "
                       "(./test does) or PORTAVO_TEST_PG_SKIP=1";
            return;
        }
        Info.DB_Type = 0;
        Info.SQL_Authentication = true;
        Info.Server_Name = qEnvironmentVariable("PORTAVO_TEST_PG_HOST") + ":" +
                           qEnvironmentVariable("PORTAVO_TEST_PG_PORT", "5432");
        Info.User_Name = qEnvironmentVariable("PORTAVO_TEST_PG_USER");
        Info.Password = qEnvironmentVariable("PORTAVO_TEST_PG_PASSWORD");
        Info.SSL_Mode = "disable";
        // Id128 gives hex digits without braces or dashes, so the name needs no quoting in SQL.
        // With 10 characters of prefix and 20 of the id it is 30 long, within PostgreSQL's limit
        // of 63 bytes.
        FName = "portavo_t_" + QUuid::createUuid().toString(QUuid::Id128).left(20);
        Info.Database_Name = FName;
        TVeritabani::ApplyDefaults(Info);
        // Comes last because Admin logs in with the user and password from Info; on failure it
        // leaves the reason in FProblem.
        FReady = Admin("CREATE DATABASE " + FName);
    }

    ~DbTestDatabase()
    {
        // Drops only a database that was created here. FORCE ends connections still open to it,
        // which would otherwise block the drop. The SQLite file goes with FHome.
        if (FEngine == TDBDialect::dePostgreSQL && FReady)
            Admin("DROP DATABASE IF EXISTS " + FName + " WITH (FORCE)");
    }

    TVeritabani::TDBInfo Info;
    bool Ready() const { return FReady; }
    bool Skip() const { return FSkip; }
    const std::string& Problem() const { return FProblem; }
    TDBDialect::TEngine Engine() const { return FEngine; }
    QString StationFolder() const { return FHome.path(); }

    // Runs statements on a connection of its own, outside the database object: for
    // laying down old schemas and for looking behind the station's back.
    bool Raw(const QStringList& statements, QString* error = nullptr)
    {
        const QString name = "raw_" + QUuid::createUuid().toString(QUuid::Id128);
        bool ok = true;
        {
            // The inner block ends the life of db before removeDatabase, which needs every copy of
            // the connection gone.
            QSqlDatabase db = QSqlDatabase::addDatabase(FEngine == TDBDialect::deSQLite ? "QSQLITE" : "QPSQL", name);
            if (FEngine == TDBDialect::deSQLite) {
                // SQLite creates a missing file but not a missing folder.
                QDir().mkpath(QFileInfo(Info.Access_File).absolutePath());
                db.setDatabaseName(Info.Access_File);
            } else {
                db.setHostName(qEnvironmentVariable("PORTAVO_TEST_PG_HOST"));
                db.setPort(qEnvironmentVariable("PORTAVO_TEST_PG_PORT", "5432").toInt());
                db.setUserName(Info.User_Name);
                db.setPassword(Info.Password);
                db.setDatabaseName(FName);
            }
            ok = db.open();
            if (ok && FEngine == TDBDialect::deSQLite) {
                // The driver's handle is a QVariant holding the sqlite3 pointer, so constData is
                // the address of that pointer and is read through once. SQLite keeps added
                // functions per connection, so this one needs them registered too, after open.
                const QVariant h = db.driver()->handle();
                TDBDialect::RegisterSQLiteFunctions(*static_cast<void* const*>(h.constData()));
            }
            for (const QString& s : statements) {
                if (!ok)
                    break;
                QSqlQuery q(db);
                ok = q.exec(s);
                if (!ok && error)
                    *error = q.lastError().text();
            }
            // Covers a failed open, where no statement ran to set the text; the caller's string
            // has to come in empty for that.
            if (!ok && error && error->isEmpty())
                *error = db.lastError().text();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    // Lays down the base tables as an older station left them, without DB_Info.
    bool RawBaseSchema()
    {
        const TDBDialect d(FEngine);
        // The prelude goes ahead of the tables, and Raw keeps that order.
        QStringList all = d.SchemaPrelude();
        for (const auto& t : TDBDialect::Tables())
            all << d.CreateTable(t);
        return Raw(all);
    }

private:
    bool Admin(const QString& statement)
    {
        const QString name = "admin_" + QUuid::createUuid().toString(QUuid::Id128);
        bool ok;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
            db.setHostName(qEnvironmentVariable("PORTAVO_TEST_PG_HOST"));
            db.setPort(qEnvironmentVariable("PORTAVO_TEST_PG_PORT", "5432").toInt());
            db.setUserName(Info.User_Name);
            db.setPassword(Info.Password);
            // Connects to the server's standing database, since the test's own does not exist
            // before CREATE and cannot be dropped from a connection to itself.
            db.setDatabaseName("postgres");
            ok = db.open();
            if (ok) {
                QSqlQuery q(db);
                ok = q.exec(statement);
                if (!ok)
                    FProblem = q.lastError().text().toStdString();
            } else {
                FProblem = db.lastError().text().toStdString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    TDBDialect::TEngine FEngine;
    QTemporaryDir FHome;
    QString FName;
    // For PostgreSQL, true also means there is a database to drop.
    bool FReady = false;
    bool FSkip = false;
    std::string FProblem;
};
