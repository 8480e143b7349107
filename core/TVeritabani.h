#pragma once
// The station's database object: the settings record, one connection per thread opened
// from the same settings, the query factories, record codes, schema creation and
// upgrade, and maintenance.

#include "core/TADOQuery.h"
#include "core/TADOQueryRS.h"
#include "core/TDBDialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QSqlQuery;
struct TConnectionPool;

class TVeritabani
{
public:
    // The database settings of section "Settings" of Settings.ini, keys "prm1".."prm23".
    struct TDBInfo
    {
        uint8_t DB_Type = 0;             // 0 PostgreSQL, 1 SQLite file
        bool SQL_Authentication = true;  // False: the operating-system identity (peer, local socket)
        QString Server_Name;             // host or "host:port"; a folder names the socket folder
        QString Database_Name;
        QString User_Name;
        QString Password;
        QString Table_Name;
        QString Prm8_Text;
        QString Prm9_Text;
        uint8_t Prm10_Number = 0;
        QString Access_File;             // the SQLite file
        QString Access_Password;
        QString Report_Folder;
        QString Report_File;
        bool Report_File_Dated = true;
        bool SQL_Export = true;
        bool Reporting = true;
        bool Access_Export = true;
        bool Text_Export = true;
        QString Text_Folder;
        QString Text_File;
        bool Text_File_Dated = true;
        QString Backup_Folder;
        // PostgreSQL's SSL mode (disable, allow, prefer, require, verify-ca, verify-full).
        QString SSL_Mode = QStringLiteral("prefer");

        bool operator==(const TDBInfo&) const = default;
    };

    // Loads the settings from Settings.ini, then connects.
    TVeritabani();
    // Connects with the given settings (the settings file is not read).
    explicit TVeritabani(const TDBInfo& info);
    ~TVeritabani();
    TVeritabani(const TVeritabani&) = delete;
    TVeritabani& operator=(const TVeritabani&) = delete;

    TDBInfo DBInfo;
    // Fills empty texts with their defaults, as a load does.
    static void ApplyDefaults(TDBInfo& info);
    void LoadSettings();
    void SaveSettings();

    // (Re)opens the calling thread's connection from DBInfo and brings the schema up to
    // date. Never raises; Connected() tells the outcome.
    void Connect();
    bool Connected() const;
    // The calling thread's connection, opened on first use from the settings of the last
    // Connect. Raises EDatabaseError when it cannot be opened.
    QSqlDatabase Connection();
    // Closes every thread's connection (backup, restore and compaction need the file
    // free); the next use on a thread opens it again after Reopen().
    void CloseAllConnections();
    // The statement SQL prepared on the calling thread's connection: prepared on first
    // use, then the same one until that connection closes (backup, restore, compaction,
    // a new Connect). One user at a time: the caller finishes it before it is asked
    // for again. Raises EDatabaseError when it cannot be prepared.
    std::shared_ptr<QSqlQuery> Prepared(const QString& SQL);
    // Opens the calling thread's connection again after CloseAllConnections.
    bool Reopen();
    TDBDialect Dialect() const;

    // Sets a PostgreSQL connection's host, port, database, login and options from the
    // settings; False for an unknown SSL mode. Without SQL_Authentication the login is
    // the operating-system identity: the local socket, as SystemUserName().
    static bool ApplyServerSettings(QSqlDatabase& Db, const TDBInfo& Info, const QString& DatabaseName);
    // The logged-in user of the operating system.
    static QString SystemUserName();

    QString BuildConnectionString(uint8_t DBType, const QString& DatabaseOverride) const;
    static QString AccessConnectionString(const QString& FileName, const QString& Password);

    std::unique_ptr<TADOQuery> CreateQuery(const QString& SQL, bool Active, TCursorType CursorType);
    std::unique_ptr<TADOQuery> CreateQuery(TCursorType CursorType);
    std::unique_ptr<TADOQueryRS> CreateQueryRS(const QString& SQL, bool Active, TCursorType CursorType);
    std::unique_ptr<TADOQueryRS> CreateQueryRS(TCursorType CursorType);

    int64_t NewCode(const QString& Table, bool Hundredths, const QString& FieldName);
    int64_t IdOfCode(const QString& Table, int64_t Code);

    bool MaintainDatabase();
    bool CompactDatabase();

    void UpgradeDatabase();
    // Column names of a table of the calling thread's connection; empty when it has none.
    QStringList GetFieldNames(const QString& Table);

    // Runs Work in one transaction of the calling thread's connection: committed when it
    // returns, rolled back and rethrown when it throws. Called inside another InTransaction
    // of the same thread it joins that one, so a manager's steps can share its caller's.
    void InTransaction(const std::function<void()>& Work);
    static void InTransaction(QSqlDatabase& Db, const std::function<void()>& Work);

    // Runs Work so that each commit it makes on the calling thread's connection is on
    // stable storage when it returns: what stands for records a panel drops next must
    // outlive a power cut. The file engine then syncs its log at every commit (else only
    // at checkpoints); the server's commits are durable anyway, its connections keep
    // synchronous_commit on. Never inside a transaction of the connection.
    void Durably(const std::function<void()>& Work);
    // Off, Durably is a plain call: for measurements, and to show what a cut costs.
    static void Set_Durable_Commits(bool On);

    // Called when Connect creates the SQLite file of the first run; lets the station
    // lay down what else belongs with a new database.
    std::function<void()> OnDatabaseCreated;

private:
    bool EnsureVersionTable();
    void CreateMissingTables();
    bool RunUpgradeStep(const TDBDialect::TUpgradeStep& step);
    void ExecAll(const QStringList& statements);
    QSqlDatabase OpenThreadConnection(bool mayCreate);

    std::shared_ptr<TConnectionPool> FPool;
};
