/*
 * Gives each thread its own QtSql connection to one PostgreSQL or SQLite database and builds
 * queries, transactions, upkeep and schema upgrades on it. Connect copies DBInfo into a pool,
 * opens the calling thread's connection and then brings the tables up to date; other threads get
 * theirs on the first Connection() call. The pool maps thread ids to holders, and a thread-local
 * hook releases a thread's holders when it ends, because a QtSql connection belongs to the thread
 * that opened it. The pool's Mutex and gHolderMutex are taken one after the other, never nested,
 * so neither order of threads can deadlock.
 */
#include "core/TVeritabani.h"

#include "core/Exception.h"
#include "core/TGlobals.h"
#include "core/TIniFileEx.h"
#include "core/TPrivatePath.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "core/tarnDB.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <pwd.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// One thread's connection. Ops on it are guarded by gHolderMutex; its statements are
// its thread's alone.
struct TThreadConnection
{
    // The key in QtSql's global connection list, needed again to remove the connection.
    QString Name;
    QSqlDatabase Db;
    // Set once the name has left QtSql's list, so that a second release of the same holder does
    // nothing more.
    bool Removed = false;
    // Keyed by the exact SQL text; two texts that differ by one space are prepared separately.
    std::map<QString, std::shared_ptr<QSqlQuery>> Statements;
};

// One mutex for the holders of every pool: a thread may test Db while another one closes it in
// CloseAllConnections.
std::mutex gHolderMutex;
// Keeps the names of several TVeritabani objects apart in QtSql's global list: the second
// connection of the first object is portavo_db_1_2.
std::atomic<int> gPoolCounter{0};

// Closes and forgets a connection; only on the thread that opened it.
void releaseHolder(const std::shared_ptr<TThreadConnection>& h)
{
    // Freed after the connection and its driver are gone, so a statement neither reaches
    // for the server nor warns that it cannot (another thread may have closed it).
    std::map<QString, std::shared_ptr<QSqlQuery>> statements;
    std::lock_guard<std::mutex> lock(gHolderMutex);
    // Taken out even from a holder already removed. The local map was declared before the lock, so
    // the queries are destroyed after the mutex is released.
    statements.swap(h->Statements);
    if (h->Removed)
        return;
    h->Db.close();
    // Our handle must go before removeDatabase, which warns that the connection is still in use
    // while a QSqlDatabase copy refers to it.
    h->Db = QSqlDatabase();
    QSqlDatabase::removeDatabase(h->Name);
    h->Removed = true;
}

} // namespace

// State shared between a TVeritabani and the threads that use it. Mutex guards everything that
// changes after construction; Prefix is set once by the constructor.
struct TConnectionPool
{
    std::mutex Mutex;
    QString Prefix;
    // Only grows, so a connection opened while its predecessor is still registered gets a
    // different name.
    int Counter = 0;
    // A copy of DBInfo made by Connect. Worker threads open from this copy, so an edit of DBInfo
    // reaches them only after the next Connect.
    TVeritabani::TDBInfo Info;
    bool Allowed = false; // set by a successful Connect, cleared while everything is closed
    bool Told_Commit_Sync = false; // the server's lazy commits were named in the log
    std::map<std::thread::id, std::shared_ptr<TThreadConnection>> Items;

    // The calling thread's holder, or null when it has none. The shared pointer keeps the holder
    // alive after the lock is gone, even if another thread clears Items meanwhile.
    std::shared_ptr<TThreadConnection> Current()
    {
        std::lock_guard<std::mutex> lock(Mutex);
        const auto it = Items.find(std::this_thread::get_id());
        return it == Items.end() ? nullptr : it->second;
    }
};

namespace {

// Closes this thread's connections when the thread ends (QtSql forbids using a
// connection from another thread, and a dead thread's connection would linger).
struct TThreadExitHook
{
    // The pool is held weakly so a living thread does not keep it alive; the holder is held
    // strongly so that a connection outlasts its pool until its own thread releases it.
    std::vector<std::pair<std::weak_ptr<TConnectionPool>, std::shared_ptr<TThreadConnection>>> Items;

    // True once this thread's finished signal is connected, so further connections do not add a
    // second handler.
    bool Hooked = false;

    ~TThreadExitHook() { ReleaseAll(); }

    void ReleaseAll()
    {
        // Emptied before the work starts: ReleaseAll runs at the finished signal and again in the
        // destructor, and the second run must find nothing.
        auto items = std::move(Items);
        Items.clear();
        for (auto& [weakPool, holder] : items) {
            if (auto pool = weakPool.lock()) {
                std::lock_guard<std::mutex> lock(pool->Mutex);
                auto it = pool->Items.find(std::this_thread::get_id());
                // The slot may already hold a newer connection of this thread, or none after
                // CloseAllConnections; only the entry of this very holder is erased.
                if (it != pool->Items.end() && it->second == holder)
                    pool->Items.erase(it);
            }
            releaseHolder(holder);
        }
    }
};

thread_local TThreadExitHook tExitHook;

// The values of libpq's sslmode. A value is checked against this list before it is joined into the
// connect options.
const QStringList kSslModes{"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};

// Splits the server text into host and port. "db1:5433" gives db1 and 5433, "db1\X" gives db1 and
// 5432, and "db1:abc" stays whole as the host because its tail is no number.
void splitServer(const QString& server, QString& host, int& port)
{
    QString s = server.trimmed();
    const int slash = int(s.indexOf('\\'));
    if (slash >= 0)
        s = s.left(slash); // an instance name has no meaning here
    port = 5432;
    const int colon = int(s.lastIndexOf(':'));
    // A colon at the very start leaves no host before it, and a closing bracket marks an IPv6
    // address whose colons are its own.
    if (colon > 0 && !s.contains(']')) {
        bool ok = false;
        const int p = s.mid(colon + 1).toInt(&ok);
        if (ok) {
            port = p;
            s = s.left(colon);
        }
    }
    host = s;
}

// Compares absolute paths as text, so relative spellings of the default file match, while symbolic
// links are not resolved.
bool isDefaultSQLiteFile(const QString& file)
{
    return QFileInfo(file.trimmed()).absoluteFilePath() ==
           QFileInfo(TGlobals::DataFolder() + QStringLiteral("DB.sqlite")).absoluteFilePath();
}

} // namespace

TVeritabani::TVeritabani() : FPool(std::make_shared<TConnectionPool>())
{
    // The prefix must be set before Connect, which names its first connection with it.
    FPool->Prefix = QStringLiteral("portavo_db_%1").arg(++gPoolCounter);
    LoadSettings();
    // Connect swallows its errors, so the object is constructed even when the database cannot be
    // reached; callers ask Connected().
    Connect();
}

// Takes the given settings as they are: neither the settings file nor ApplyDefaults is involved.
TVeritabani::TVeritabani(const TDBInfo& info) : DBInfo(info), FPool(std::make_shared<TConnectionPool>())
{
    FPool->Prefix = QStringLiteral("portavo_db_%1").arg(++gPoolCounter);
    Connect();
}

TVeritabani::~TVeritabani()
{
    // An exception leaving a destructor would end the program. Connections of other threads are
    // only closed here and are removed by those threads.
    try {
        CloseAllConnections();
    } catch (...) {
    }
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// Replaces blank values and unknown SSL modes only. A value with spaces around it is kept as typed
// and trimmed where it is used.
void TVeritabani::ApplyDefaults(TDBInfo& info)
{
    if (tarnStr::Trim(info.Server_Name).isEmpty())
        info.Server_Name = QStringLiteral("localhost");
    if (tarnStr::Trim(info.Database_Name).isEmpty())
        info.Database_Name = QStringLiteral("Portavo");
    if (tarnStr::Trim(info.Table_Name).isEmpty())
        info.Table_Name = QStringLiteral("Logs");
    if (tarnStr::Trim(info.Access_File).isEmpty())
        info.Access_File = TGlobals::DataFolder() + QStringLiteral("DB.sqlite");
    if (!kSslModes.contains(info.SSL_Mode.trimmed()))
        info.SSL_Mode = QStringLiteral("prefer");
}

// Fills Db without opening it. False means an unknown SSL mode, with Db still untouched; the
// caller then has to remove the connection it added.
bool TVeritabani::ApplyServerSettings(QSqlDatabase& Db, const TDBInfo& Info, const QString& DatabaseName)
{
    const QString ssl = Info.SSL_Mode.trimmed();
    if (!kSslModes.contains(ssl))
        return false;
    QString host;
    int port;
    splitServer(Info.Server_Name, host, port);
    // Every value through its own setter: no value can add connection attributes.
    if (Info.SQL_Authentication) {
        // With no host set, libpq uses its own default, normally the local socket.
        if (!host.isEmpty())
            Db.setHostName(host);
        Db.setUserName(Info.User_Name);
        Db.setPassword(Info.Password);
    } else {
        // The operating-system identity: peer authentication over the local socket as
        // the logged-in user. A server on this machine is reached through its socket
        // (a folder name picks the socket folder); another host keeps its own rules.
        static const QStringList kThisMachine{"localhost", "127.0.0.1", "::1", "[::1]"};
        if (!host.isEmpty() && !kThisMachine.contains(host, Qt::CaseInsensitive))
            Db.setHostName(host);
        Db.setUserName(SystemUserName());
    }
    // Needed for the local socket too, since PostgreSQL puts the port number in the socket's file
    // name.
    Db.setPort(port);
    Db.setDatabaseName(DatabaseName);
    // The options are one string split at semicolons, so ssl may go in only after the check
    // against kSslModes. The timeout is in seconds.
    Db.setConnectOptions(QStringLiteral("sslmode=%1;connect_timeout=10").arg(ssl));
    return true;
}

QString TVeritabani::SystemUserName()
{
    // The effective user id decides, as that is the identity a peer-authenticating server sees.
    // The environment variable serves only when the id has no account entry.
    if (const passwd* pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// Follows the pool's copy of the settings, so it describes the connections in use and not an
// edited DBInfo. Type 0 is PostgreSQL and any other number SQLite; OpenThreadConnection refuses
// types above 1.
TDBDialect TVeritabani::Dialect() const
{
    std::lock_guard<std::mutex> lock(FPool->Mutex);
    return TDBDialect(FPool->Info.DB_Type == 0 ? TDBDialect::dePostgreSQL : TDBDialect::deSQLite);
}

// Opens, prepares and registers a new connection for the calling thread, replacing an earlier one.
// mayCreate lets it run before Allowed is set and create the default SQLite file. On the failures
// it handles it takes the new name out of QtSql's list again and throws EDatabaseError.
QSqlDatabase TVeritabani::OpenThreadConnection(bool mayCreate)
{
    TDBInfo info;
    QString name;
    {
        std::lock_guard<std::mutex> lock(FPool->Mutex);
        if (!FPool->Allowed && !mayCreate)
            throw EDatabaseError(QStringLiteral("Database is not connected"));
        // Copied under the lock so that the slow opening below runs without it and other threads
        // are not held up.
        info = FPool->Info;
        name = FPool->Prefix + QStringLiteral("_%1").arg(++FPool->Counter);
    }
    if (info.DB_Type > 1)
        throw EDatabaseError(QStringLiteral("Unknown database type %1").arg(info.DB_Type));
    const TDBDialect dialect(info.DB_Type == 0 ? TDBDialect::dePostgreSQL : TDBDialect::deSQLite);

    bool created = false;
    {
        // The enclosing block ends this local handle before the holder takes its own. Each failure
        // path inside clears db first and removes the name afterwards.
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect.DriverName(), name);
        if (dialect.Engine() == TDBDialect::dePostgreSQL) {
            if (!ApplyServerSettings(db, info, info.Database_Name.trimmed())) {
                const QString ssl = info.SSL_Mode.trimmed();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                throw EDatabaseError(QStringLiteral("Unknown SSL mode '%1'").arg(ssl));
            }
        } else {
            const QString file = QFileInfo(info.Access_File.trimmed()).absoluteFilePath();
            if (!QFileInfo::exists(file)) {
                // Only the default file of a first run is made; a configured file that
                // is missing must not silently become a new empty database.
                if (!(mayCreate && isDefaultSQLiteFile(file))) {
                    db = QSqlDatabase();
                    QSqlDatabase::removeDatabase(name);
                    throw EDatabaseError(QStringLiteral("Database file '%1' not found").arg(file));
                }
                // Private from the first byte: persons and password hashes go in here.
                if (!TPrivatePath::MakeFolder(QFileInfo(file).absolutePath()) || !TPrivatePath::CreateFile(file)) {
                    db = QSqlDatabase();
                    QSqlDatabase::removeDatabase(name);
                    throw EDatabaseError(QStringLiteral("Database file '%1' cannot be created").arg(file));
                }
                created = true;
            } else if (TPrivatePath::InStationFolder(file)) {
                // A file an older station made readable for everyone; its logs take its mode.
                for (const QString& f : {file, file + "-wal", file + "-shm"})
                    TPrivatePath::Protect(f);
            }
            db.setDatabaseName(file);
            // In milliseconds: a statement that meets another connection's lock waits up to ten
            // seconds before it fails as busy.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        }
        if (!db.open()) {
            // Read before the handle is cleared, since the error text goes with it.
            const QString message = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw EDatabaseError(message);
        }
        if (dialect.Engine() == TDBDialect::deSQLite) {
            // The driver hands out its sqlite3 pointer inside a QVariant. Reading it through the
            // variant's data address avoids naming SQLite's own type here. An invalid variant
            // gives null.
            const QVariant handle = db.driver()->handle();
            void* raw = handle.isValid() ? *static_cast<void* const*>(handle.constData()) : nullptr;
            // SQLite keeps added functions per connection, so this is repeated at every open and
            // comes before any statement of the setup.
            if (!TDBDialect::RegisterSQLiteFunctions(raw)) {
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                throw EDatabaseError(QStringLiteral("SQLite functions could not be registered"));
            }
        }
        // These settings last only as long as the session, so each new connection runs them again.
        QStringList setup = dialect.ConnectionSetup();
        bool lazy_commits = false;
        if (dialect.Engine() == TDBDialect::dePostgreSQL) {
            // With synchronous_commit off the server acknowledges commits it may still
            // lose to a crash of its machine; the station's own connections turn it on.
            QSqlQuery q(db);
            // If SHOW fails or returns no row, the result is false and no extra setup statement is
            // added.
            lazy_commits = q.exec(QStringLiteral("SHOW synchronous_commit")) && q.next() &&
                           q.value(0).toString() == QLatin1String("off");
            if (lazy_commits)
                setup << QStringLiteral("SET synchronous_commit = on");
        }
        for (const QString& s : setup) {
            QSqlQuery q(db);
            if (!q.exec(s)) {
                const QString message = q.lastError().text();
                // The query refers to the connection, so it is dropped before the connection is
                // closed and removed.
                q = QSqlQuery();
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                throw EDatabaseError(message);
            }
        }
        if (lazy_commits) {
            std::lock_guard<std::mutex> lock(FPool->Mutex);
            // exchange returns the old flag, so only the first connection of the pool that meets
            // this setting writes the warning.
            if (!std::exchange(FPool->Told_Commit_Sync, true))
                qWarning("PostgreSQL: synchronous_commit is off on the server; the station turns it on for "
                         "its own connections");
        }
    }

    auto holder = std::make_shared<TThreadConnection>();
    holder->Name = name;
    // The false argument fetches the handle from QtSql's list without trying to open it, as it is
    // open already.
    holder->Db = QSqlDatabase::database(name, false);
    std::shared_ptr<TThreadConnection> previous;
    {
        std::lock_guard<std::mutex> lock(FPool->Mutex);
        auto& slot = FPool->Items[std::this_thread::get_id()];
        // operator[] makes a null slot on the thread's first connection, so previous is null then.
        // A replaced holder is released below, once the pool's mutex is free.
        previous = slot;
        slot = holder;
    }
    if (previous)
        releaseHolder(previous);
    // This thread's earlier connections of the pool, closed by another thread, go now
    // with their statements rather than when the thread ends.
    std::erase_if(tExitHook.Items, [&](const auto& Item) {
        // An expired pool locks to null and never equals FPool; its holders stay listed until the
        // thread ends.
        if (Item.first.lock() != FPool)
            return false;
        releaseHolder(Item.second);
        return true;
    });
    // Added after the clean-up above, which would otherwise release the connection just opened.
    tExitHook.Items.emplace_back(FPool, holder);
    // A worker's connection goes when its thread finishes, before anyone waiting on the
    // thread wakes up; threads Qt did not start rely on the thread-exit hook alone.
    QThread* thread = QThread::currentThread();
    if (!tExitHook.Hooked && QCoreApplication::instance() && thread != QCoreApplication::instance()->thread()) {
        tExitHook.Hooked = true;
        // A direct connection runs the lambda in the finishing thread itself, so tExitHook there
        // means that thread's own hook. A queued call would run in the thread owning the QThread
        // object and release the wrong list.
        QObject::connect(thread, &QThread::finished, thread, [] { tExitHook.ReleaseAll(); }, Qt::DirectConnection);
    }
    // Called after the connection is registered, so a handler can already use Connection(). During
    // Connect the tables do not exist yet: UpgradeDatabase comes later.
    if (created && OnDatabaseCreated)
        OnDatabaseCreated();
    return holder->Db;
}

// Reuses the calling thread's open connection or opens a new one. Throws EDatabaseError while
// everything is closed, and never creates a database file. The result must stay on this thread.
QSqlDatabase TVeritabani::Connection()
{
    if (auto h = FPool->Current()) {
        std::lock_guard<std::mutex> lock(gHolderMutex);
        if (!h->Removed && h->Db.isOpen())
            return h->Db;
    }
    return OpenThreadConnection(false);
}

// Prepares each text once per thread and connection and hands out the same query object each time.
// A caller must finish reading one result before it runs the same text again, because the second
// run replaces the first result.
std::shared_ptr<QSqlQuery> TVeritabani::Prepared(const QString& SQL)
{
    QSqlDatabase db = Connection();
    // Looked up after Connection(), which may have replaced the holder; an earlier lookup could
    // put the statement into a closed one.
    std::shared_ptr<TThreadConnection> h = FPool->Current();
    if (!h)
        throw EDatabaseError(QStringLiteral("Database is not connected"));
    std::shared_ptr<QSqlQuery>& statement = h->Statements[SQL];
    if (!statement) {
        auto q = std::make_shared<QSqlQuery>(db);
        // Rows can then be read only from first to last, which spares the driver from caching the
        // result.
        q->setForwardOnly(true);
        if (!q->prepare(SQL)) {
            // Removes the empty slot made by operator[] above. The reference statement is dead
            // from here on, so the error text comes from q.
            h->Statements.erase(SQL);
            throw EDatabaseError(q->lastError().text());
        }
        statement = std::move(q);
    }
    return statement;
}

// Speaks for the calling thread only: a worker that has not used the database yet gets false,
// although Connection() would open one for it.
bool TVeritabani::Connected() const
{
    auto h = FPool->Current();
    if (!h)
        return false;
    std::lock_guard<std::mutex> lock(gHolderMutex);
    return !h->Removed && h->Db.isOpen();
}

// Clears Allowed first, so a thread whose connection was closed gets an exception from
// Connection() until Connect or Reopen allows it again.
void TVeritabani::CloseAllConnections()
{
    std::vector<std::shared_ptr<TThreadConnection>> others;
    std::shared_ptr<TThreadConnection> own;
    {
        std::lock_guard<std::mutex> lock(FPool->Mutex);
        FPool->Allowed = false;
        for (auto& [id, h] : FPool->Items) {
            if (id == std::this_thread::get_id())
                own = h;
            else
                others.push_back(h);
        }
        FPool->Items.clear();
    }
    // Done outside the pool's mutex, as releaseHolder takes gHolderMutex and the two are not
    // nested.
    if (own)
        releaseHolder(own);
    // Another thread's connection is only closed here; that thread removes it when it ends.
    std::lock_guard<std::mutex> lock(gHolderMutex);
    for (auto& h : others)
        if (!h->Removed)
            h->Db.close();
}

// Opens again with the pool's present settings, without reading DBInfo. Allowed has to be set
// beforehand because mayCreate is false, which also keeps a lost database file from being replaced
// by an empty one.
bool TVeritabani::Reopen()
{
    try {
        {
            std::lock_guard<std::mutex> lock(FPool->Mutex);
            FPool->Allowed = true;
        }
        OpenThreadConnection(false);
        return true;
    } catch (...) {
        std::lock_guard<std::mutex> lock(FPool->Mutex);
        FPool->Allowed = false;
        return false;
    }
}

// The order matters: old connections go before Info changes, and Allowed is set only after the
// first open succeeded, so no other thread connects while the file is being created. The upgrade
// runs last, on the open connection.
void TVeritabani::Connect()
{
    try {
        CloseAllConnections();
        {
            std::lock_guard<std::mutex> lock(FPool->Mutex);
            FPool->Info = DBInfo;
        }
        // Only the emptiness counts here: a DB_Type above 1 yields an empty string and ends
        // Connect with everything closed. The real connection takes its values from the pool's
        // Info.
        if (BuildConnectionString(DBInfo.DB_Type, QString()).isEmpty())
            return;
        OpenThreadConnection(true);
        {
            std::lock_guard<std::mutex> lock(FPool->Mutex);
            FPool->Allowed = true;
        }
        UpgradeDatabase();
    } catch (...) {
        // reported through Connected()
    }
}

// Builds OLE DB text from DBInfo. A blank DatabaseOverride means the configured database or file;
// a DBType other than 0 or 1 gives an empty string.
QString TVeritabani::BuildConnectionString(uint8_t DBType, const QString& DatabaseOverride) const
{
    const QString& S = DBInfo.Server_Name;
    const QString& U = DBInfo.User_Name;
    const QString& P = DBInfo.Password;
    if (DBType == 0) {
        const QString D = tarnStr::Trim(DatabaseOverride).isEmpty() ? DBInfo.Database_Name : DatabaseOverride;
        if (DBInfo.SQL_Authentication)
            return "Provider=SQLOLEDB;Persist Security Info=False;Server=" + S + ";Database=" + D + ";" +
                   "User ID=" + U + ";Password=" + P + ";";
        return "Provider=SQLOLEDB;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=" + D +
               ";Data Source=" + S + ";" + "Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;" +
               "Workstation ID=" + S + ";" + "Use Encryption for Data=False;" +
               "Tag with column collation when possible=False;";
    }
    if (DBType == 1) {
        const QString F = tarnStr::Trim(DatabaseOverride).isEmpty() ? DBInfo.Access_File : DatabaseOverride;
        return AccessConnectionString(F, DBInfo.Access_Password);
    }
    return QString();
}

QString TVeritabani::AccessConnectionString(const QString& FileName, const QString& Password)
{
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + FileName + ";Jet OLEDB:Database Password=\"" +
           Password + "\";";
}

namespace {
// Shared by the four creators below, for both query classes. Cursor type and text are set before
// Open. The overloads without SQL pass an empty text and stay closed, so the caller fills in the
// statement first.
template <class Q>
std::unique_ptr<Q> makeQuery(TVeritabani* db, const QString& sql, bool active, TCursorType cursor)
{
    auto q = std::make_unique<Q>(db);
    q->CursorType = cursor;
    q->SQL.SetText(sql);
    if (active)
        q->Open();
    return q;
}
} // namespace

std::unique_ptr<TADOQuery> TVeritabani::CreateQuery(const QString& SQL, bool Active, TCursorType CursorType)
{
    return makeQuery<TADOQuery>(this, SQL, Active, CursorType);
}

std::unique_ptr<TADOQuery> TVeritabani::CreateQuery(TCursorType CursorType)
{
    return makeQuery<TADOQuery>(this, QString(), false, CursorType);
}

std::unique_ptr<TADOQueryRS> TVeritabani::CreateQueryRS(const QString& SQL, bool Active, TCursorType CursorType)
{
    return makeQuery<TADOQueryRS>(this, SQL, Active, CursorType);
}

std::unique_ptr<TADOQueryRS> TVeritabani::CreateQueryRS(TCursorType CursorType)
{
    return makeQuery<TADOQueryRS>(this, QString(), false, CursorType);
}

// Takes a code from the clock and, when a row already has it, the next free number. This reserves
// nothing: the code counts as taken once the caller has saved a row with it.
int64_t TVeritabani::NewCode(const QString& Table, bool Hundredths, const QString& FieldName)
{
    // Names go into the text: only plain identifiers are accepted.
    if (!TDBDialect::IsIdentifier(Table) || !TDBDialect::IsIdentifier(FieldName))
        throw EDatabaseError(QStringLiteral("Invalid table or field name"));
    auto q = CreateQuery("SELECT COUNT(" + FieldName + ") AS NewCodeCount FROM " + Table + " WHERE " + FieldName +
                             " = :" + FieldName + ";",
                         false, ctDynamic);
    const TDateTime now = tarnZaman::Now();
    int64_t value = Hundredths ? tarnZaman::DateTimeToNanoSecond(now, true) : tarnZaman::DateTimeToMilliSecond(now, true);
    tarnDB::AddParam(q, FieldName, qlonglong(value), true);
    q->Open();
    // COUNT always returns one row, so no check for an empty result is needed.
    const bool taken = q->FieldByName(QStringLiteral("NewCodeCount")).AsLargeInt() != 0;
    tarnDB::DestroyDataSet(q);
    if (!taken)
        return value;
    // Taken: the first free value after it, found at once. Waiting for the clock to
    // move on cost up to a tick of queries per row (rows saved in a burst share one
    // tick) and never ended while the clock stood still.
    auto next = CreateQuery("SELECT MIN(a." + FieldName + ") + 1 AS NextFree FROM " + Table + " a WHERE a." +
                                FieldName + " >= :" + FieldName + " AND NOT EXISTS (SELECT 1 FROM " + Table +
                                " b WHERE b." + FieldName + " = a." + FieldName + " + 1);",
                            false, ctOpenForwardOnly);
    tarnDB::AddParam(next, FieldName, qlonglong(value), true);
    next->Open();
    // With 1000 and 1001 stored and value 1000, the row 1000 is excluded because 1001 exists; 1001
    // is the lowest row without a successor, so the result is 1002.
    value = next->FieldByName(QStringLiteral("NextFree")).AsLargeInt();
    tarnDB::DestroyDataSet(next);
    return value;
}

// Returns -1 when no row has the code. The value is passed as a parameter; only the table name
// enters the text and is therefore checked.
int64_t TVeritabani::IdOfCode(const QString& Table, int64_t Code)
{
    if (!TDBDialect::IsIdentifier(Table))
        throw EDatabaseError(QStringLiteral("Invalid table name"));
    auto q = CreateQuery("SELECT Id FROM " + Table + " WHERE Code = :Code;", false, ctDynamic);
    tarnDB::AddParam(q, QStringLiteral("Code"), qlonglong(Code), true);
    q->Open();
    const int64_t result = q->Eof() ? -1 : q->FieldByName(QStringLiteral("Id")).AsLargeInt();
    tarnDB::DestroyDataSet(q);
    return result;
}

// PostgreSQL just gets fresh connections, SQLite is compacted, and other types report success with
// nothing done. Both real cases close the connections of all threads first.
bool TVeritabani::MaintainDatabase()
{
    try {
        switch (DBInfo.DB_Type) {
        case 0:
            CloseAllConnections();
            return Reopen();
        case 1:
            return CompactDatabase();
        default:
            return true;
        }
    } catch (...) {
        return false;
    }
}

// Writes a compacted copy, checks it and renames it over the database. Any failure before the
// rename leaves the live file in place. The return value tells about the compaction, not about the
// reopening at the end.
bool TVeritabani::CompactDatabase()
{
    bool result = false;
    // SQLite removes its -wal and -shm files when the last connection closes, which is what the
    // check for other users below relies on.
    CloseAllConnections();
    const QString file = QFileInfo(DBInfo.Access_File.trimmed()).absoluteFilePath();
    // The copy goes into a new private file of an unguessable name beside the database,
    // created exclusively: nothing planted there beforehand is written through.
    QTemporaryFile tempFile(QFileInfo(file).absolutePath() + QStringLiteral("/DB_Bakim_XXXXXX.sqlite"));
    if (!tempFile.open()) {
        Reopen();
        return false;
    }
    // Only the handle is closed; the empty file stays and keeps its name. VACUUM INTO accepts an
    // existing target if it is empty.
    tempFile.close();
    const QString temp = tempFile.fileName();
    const QString name = FPool->Prefix + QStringLiteral("_compact");
    try {
        // Our connections are closed; a shared-memory file left means another program
        // still has the database open.
        if (!QFileInfo::exists(file) || QFileInfo::exists(file + "-shm") || QFileInfo::exists(file + "-wal"))
            throw EDatabaseError(QStringLiteral("Database file is in use"));
        // Runs work on a short-lived connection outside the pool, which is closed to everyone at
        // this time. Each run removes the connection again, so both runs can share one name.
        auto run = [&](const QString& path, const std::function<void(QSqlDatabase&)>& work) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(path);
                bool ok = db.open();
                if (ok) {
                    const QVariant handle = db.driver()->handle();
                    TDBDialect::RegisterSQLiteFunctions(*static_cast<void* const*>(handle.constData()));
                    try {
                        work(db);
                    } catch (...) {
                        // The same teardown as on the normal path, needed before the exception
                        // leaves because the name would otherwise stay registered.
                        db.close();
                        db = QSqlDatabase();
                        QSqlDatabase::removeDatabase(name);
                        throw;
                    }
                    db.close();
                }
                const QString message = ok ? QString() : db.lastError().text();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                if (!ok)
                    throw EDatabaseError(message);
            }
        };
        run(file, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            // Bound as a value, so quotes in the folder's name cannot break the statement.
            q.bindValue(0, temp);
            if (!q.exec())
                throw EDatabaseError(q.lastError().text());
        });
        // The copy replaces the live file only when it reads back whole.
        run(temp, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            // For a sound database SQLite answers with the single row "ok"; otherwise the rows
            // describe the problems.
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() ||
                q.value(0).toString() != QStringLiteral("ok"))
                throw EDatabaseError(QStringLiteral("Compacted copy failed its check"));
        });
        // Both names are in one folder, so the rename replaces the file in a single step: the path
        // leads to either the old database or the complete new one.
        result = std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()) == 0;
        // After a failure auto-removal stays on and deletes the copy when this function returns.
        if (result)
            tempFile.setAutoRemove(false);
    } catch (...) {
        result = false;
    }
    // what the copy's connection left beside it goes with it
    for (const char* log : {"-wal", "-shm", "-journal"})
        QFile::remove(temp + QLatin1String(log));
    // Runs after success and failure alike, since the connections were closed at the start. Other
    // threads open theirs again at their next use.
    Reopen();
    return result;
}

// An unknown table gives an empty list, which RunUpgradeStep takes to mean that the table does not
// exist.
QStringList TVeritabani::GetFieldNames(const QString& Table)
{
    QSqlDatabase db = Connection();
    // PostgreSQL keeps unquoted names in lower case and looks them up as given.
    const QSqlRecord r = db.record(Dialect().Engine() == TDBDialect::dePostgreSQL ? Table.toLower() : Table);
    QStringList out;
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

// Runs the statements in list order and starts no transaction itself; the callers here wrap it in
// InTransaction.
void TVeritabani::ExecAll(const QStringList& statements)
{
    auto q = CreateQuery(ctOpenForwardOnly);
    for (const QString& s : statements) {
        q->SQL.SetText(s);
        q->ExecSQL();
    }
    tarnDB::DestroyDataSet(q);
}

namespace {
// Connections of this thread with an InTransaction running, so nested calls join it.
thread_local QStringList tOpenTransactions;
} // namespace

// Runs Work between begin and commit on this connection and rolls back if it throws. A nested call
// on the same connection only runs its Work: the outermost call commits, and an exception has to
// travel up to it for the whole to be undone.
void TVeritabani::InTransaction(QSqlDatabase& Db, const std::function<void()>& Work)
{
    const QString name = Db.connectionName();
    if (tOpenTransactions.contains(name)) {
        Work();
        return;
    }
    // The driver's own begin is the file engine's deferred one; the commit stays the driver's.
    if (TDBDialect::EngineOf(Db) == TDBDialect::deSQLite) {
        QSqlQuery begin(Db);
        if (!begin.exec(TDBDialect(TDBDialect::deSQLite).BeginWrite()))
            throw EDatabaseError(begin.lastError().text());
    } else if (!Db.transaction()) {
        throw EDatabaseError(Db.lastError().text());
    }
    tOpenTransactions << name;
    try {
        Work();
        tOpenTransactions.removeOne(name);
        if (!Db.commit()) {
            // Read before the rollback, which may overwrite the driver's last error.
            const QString error = Db.lastError().text();
            Db.rollback();
            throw EDatabaseError(error);
        }
    } catch (...) {
        tOpenTransactions.removeOne(name);
        Db.rollback();
        throw;
    }
}

void TVeritabani::InTransaction(const std::function<void()>& Work)
{
    QSqlDatabase db = Connection();
    InTransaction(db, Work);
}

namespace {
// One switch for the whole process; atomic because any thread may read it while another sets it.
std::atomic<bool> gDurableCommits{true};
// Per thread, as the synchronous setting belongs to a connection and each connection to a thread.
thread_local int tDurableDepth = 0;

void runPragma(QSqlQuery& Pragma)
{
    if (!Pragma.exec())
        throw EDatabaseError(Pragma.lastError().text());
}
} // namespace

void TVeritabani::Set_Durable_Commits(bool On)
{
    gDurableCommits = On;
}

// Runs Work with SQLite syncing at every commit, then goes back to NORMAL. Nested calls,
// PostgreSQL and a cleared switch run Work as it is. SQLite refuses to change synchronous inside a
// transaction, so Durably must surround InTransaction, not sit within it.
void TVeritabani::Durably(const std::function<void()>& Work)
{
    if (tDurableDepth > 0 || !gDurableCommits || Dialect().Engine() != TDBDialect::deSQLite) {
        Work();
        return;
    }
    // WAL mode with synchronous=FULL syncs the log at each commit; the station's other
    // commits stay at NORMAL, where a power cut may take the last of them back.
    runPragma(*Prepared(QStringLiteral("PRAGMA synchronous=FULL")));
    ++tDurableDepth;
    // Must not throw, because it also runs while an exception of Work is being handled and would
    // replace that exception.
    const auto restore = [this] {
        --tDurableDepth;
        try {
            runPragma(*Prepared(QStringLiteral("PRAGMA synchronous=NORMAL")));
        } catch (...) {
            // left at FULL: slower commits, nothing lost
        }
    };
    try {
        Work();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Both engines can roll back table creation, so a failure leaves none of the new tables behind.
// Tables that exist are not touched, whatever columns they have.
void TVeritabani::CreateMissingTables()
{
    const TDBDialect dialect = Dialect();
    QSqlDatabase db = Connection();
    InTransaction(db, [&] {
        ExecAll(dialect.SchemaPrelude());
        for (const TDBDialect::TTable& t : TDBDialect::Tables())
            if (!tarnDB::ExistsTable(db, t.Name))
                ExecAll(dialect.CreateTable(t));
    });
}

// Creates the table and its first row in one transaction, so neither is left alone. Stamping
// BaseVersion on a new database makes it go through the same upgrade steps as an old one. Failure
// gives false, not an exception.
bool TVeritabani::EnsureVersionTable()
{
    QSqlDatabase db = Connection();
    if (tarnDB::ExistsTable(db, QStringLiteral("DB_Info")))
        return true;
    try {
        InTransaction(db, [&] {
            ExecAll(Dialect().CreateVersionTable());
            auto q = CreateQuery(QStringLiteral("INSERT INTO DB_Info\n(Version) VALUES (:Version);"), false,
                                 ctOpenForwardOnly);
            tarnDB::AddParam(q, QStringLiteral("Version"), qlonglong(TDBDialect::BaseVersion), true);
            q->ExecSQL();
            tarnDB::DestroyDataSet(q);
        });
        return true;
    } catch (...) {
        return false;
    }
}

// Applies one step and returns false, with everything rolled back, if any part of it throws. The
// database then still carries its earlier version number.
bool TVeritabani::RunUpgradeStep(const TDBDialect::TUpgradeStep& step)
{
    const TDBDialect dialect = Dialect();
    QSqlDatabase db = Connection();
    // One transaction per step: the version is stamped only when every statement held.
    try {
        InTransaction(db, [&] {
            // An older database may lack what the current column types need.
            ExecAll(dialect.SchemaPrelude());
            for (const TDBDialect::TUpgradePart& part : step.Parts) {
                // Read anew for each part, so columns added by an earlier part of the same step
                // are seen.
                const QStringList columns = GetFieldNames(part.Table);
                if (columns.isEmpty())
                    throw EDatabaseError(QStringLiteral("Table %1 not found").arg(part.Table));
                // The test column marks a part as already applied, so its After statements are
                // skipped as well. A part whose NeedColumn the table lacks is skipped in the same
                // way.
                if (columns.contains(part.TestColumn, Qt::CaseInsensitive))
                    continue;
                if (!part.NeedColumn.isEmpty() && !columns.contains(part.NeedColumn, Qt::CaseInsensitive))
                    continue;
                ExecAll(dialect.AddColumns(part.Table, part.AddColumns));
                ExecAll(part.After);
            }
            if (step.ConvertText)
                ExecAll(dialect.ConvertTextColumns([&](const QString& table) { return GetFieldNames(table); }));
            // Last in the transaction, so the new number is committed together with the changes it
            // stands for.
            ExecAll({QStringLiteral("UPDATE DB_Info SET Version = %1").arg(step.ToVersion)});
        });
        return true;
    } catch (...) {
        return false;
    }
}

// Missing tables come before the version table because DB_Info marks the tables as made: if the
// run breaks off in between, the next start still lacks it and repeats the work.
void TVeritabani::UpgradeDatabase()
{
    QSqlDatabase db = Connection();
    // A database without its version table is new or older than versions: make the
    // tables it lacks first, at the base version.
    if (!tarnDB::ExistsTable(db, QStringLiteral("DB_Info")))
        CreateMissingTables();
    if (!EnsureVersionTable())
        return;
    auto q = CreateQuery(QStringLiteral("SELECT * FROM DB_Info"), true, ctKeyset);
    // Without a row there is no version to start from, so no step runs.
    if (q->Eof()) {
        tarnDB::DestroyDataSet(q);
        return;
    }
    const int64_t version = q->FieldByName(QStringLiteral("Version")).AsLargeInt();
    tarnDB::DestroyDataSet(q);
    const auto& steps = TDBDialect::UpgradeSteps();
    size_t i = 0;
    // Finds the step that starts at the stored version. With steps 1 to 2 and 2 to 3, version 2
    // starts at the second. A version that no step starts from runs past the end, and nothing is
    // upgraded.
    while (i < steps.size() && steps[i].FromVersion != version)
        ++i;
    // Later steps build on earlier ones, so the first failure ends the run. The next Connect
    // continues from the version stamped last.
    for (; i < steps.size(); ++i)
        if (!RunUpgradeStep(steps[i]))
            break;
}

namespace {
const QString kSection = QStringLiteral("Settings");

// Number 5 gives the key prm5.
QString key(int n)
{
    return QStringLiteral("prm%1").arg(n);
}
} // namespace

// The numbers are the file format: each must stay paired with the same field in SaveSettings, or
// existing files load into the wrong settings.
void TVeritabani::LoadSettings()
{
    const TIniFileEx ini(TGlobals::SettingsFileName());
    TDBInfo& d = DBInfo;
    const auto text = [&](int n) { return ini.ReadHex(kSection, key(n), QString()); };
    // Keeps the low eight bits so the number fits the field: 257 becomes 1.
    const auto byte = [&](int n) { return uint8_t(tarnMath::Str_Int(text(n), 0) & 0xFF); };
    // Passes true as the default for a flag the file does not contain.
    const auto flag = [&](int n) { return ini.ReadBool(kSection, key(n), true); };
    d.DB_Type = byte(1);
    d.SQL_Authentication = flag(2);
    d.Server_Name = text(3);
    d.Database_Name = text(4);
    d.User_Name = text(5);
    d.Password = text(6);
    d.Table_Name = text(7);
    d.Prm8_Text = text(8);
    d.Prm9_Text = text(9);
    d.Prm10_Number = byte(10);
    d.Access_File = text(11);
    d.Access_Password = text(12);
    d.Report_Folder = text(13);
    d.Report_File = text(14);
    d.Report_File_Dated = flag(15);
    d.SQL_Export = flag(16);
    d.Reporting = flag(17);
    d.Access_Export = flag(18);
    d.Text_Export = flag(19);
    d.Text_Folder = text(20);
    d.Text_File = text(21);
    d.Text_File_Dated = flag(22);
    d.Backup_Folder = text(23);
    d.SSL_Mode = ini.ReadHex(kSection, QStringLiteral("SSL_Mode"), QString());
    // Comes last, so that it sees the values just read and fills only the blank ones.
    ApplyDefaults(d);
}

// Writes DBInfo as it stands, blanks included; LoadSettings fills those in on the next start.
// Saving does not affect open connections, which need a new Connect.
void TVeritabani::SaveSettings()
{
    // The folder has to exist before the settings file can be written into it.
    TPrivatePath::MakeFolder(TGlobals::SettingsFolder());
    TIniFileEx ini(TGlobals::SettingsFileName());
    const TDBInfo& d = DBInfo;
    const auto text = [&](int n, const QString& v) { ini.WriteHex(kSection, key(n), v); };
    const auto flag = [&](int n, bool v) { ini.WriteBool(kSection, key(n), v); };
    // Numbers are stored as decimal text through the same hex writer, because LoadSettings reads
    // them back as text before converting.
    text(1, QString::number(d.DB_Type));
    flag(2, d.SQL_Authentication);
    text(3, d.Server_Name);
    text(4, d.Database_Name);
    text(5, d.User_Name);
    text(6, d.Password);
    text(7, d.Table_Name);
    text(8, d.Prm8_Text);
    text(9, d.Prm9_Text);
    text(10, QString::number(d.Prm10_Number));
    text(11, d.Access_File);
    text(12, d.Access_Password);
    text(13, d.Report_Folder);
    text(14, d.Report_File);
    flag(15, d.Report_File_Dated);
    flag(16, d.SQL_Export);
    flag(17, d.Reporting);
    flag(18, d.Access_Export);
    flag(19, d.Text_Export);
    text(20, d.Text_Folder);
    text(21, d.Text_File);
    flag(22, d.Text_File_Dated);
    text(23, d.Backup_Folder);
    // Stored under a name of its own outside the numbered keys, which LoadSettings must match.
    ini.WriteHex(kSection, QStringLiteral("SSL_Mode"), d.SSL_Mode);
}
