#include "core/TBackup.h"
#include "core/TVeritabani.h"
#include "core/tarnZaman.h"
#include "platform/TMessageSink.h"
#include "tests/core/FakeClock.h"
#include "tests/support/DbTestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QUuid>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

const QString kRestoreFailed = "Yedek açma işlemi başarısızlıkla sonuçlandı!";

int64_t count(TVeritabani& db)
{
    auto q = db.CreateQuery("SELECT COUNT(*) AS N FROM Logs", true, ctOpenForwardOnly);
    return q->FieldValue("N").toLongLong();
}

void addLog(TVeritabani& db, int indeks)
{
    auto q = db.CreateQuery(QString("INSERT INTO Logs (Indeks, Event) VALUES (%1, 1)").arg(indeks), false, ctKeyset);
    q->ExecSQL();
}

class BackupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Test.Ready());
        Db = std::make_unique<TVeritabani>(Test.Info);
        ASSERT_TRUE(Db->Connected());
    }

    // Another user's file in the backup folder, for a planted link to point at.
    QString Victim()
    {
        const QString path = Folder.path() + "/victim.txt";
        QFile v(path);
        EXPECT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("untouched");
        return path;
    }
    static QByteArray Contents(const QString& Path)
    {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }

    DbTestDatabase Test{TDBDialect::deSQLite};
    std::unique_ptr<TVeritabani> Db;
    QTemporaryDir Folder;
    TRecordingSink Sink;
};

} // namespace

TEST(BackupFileName, DateAndTimeOfTheStationClock)
{
    FakeClock clock(tarnZaman::EncodeDateTime(2024, 3, 7, 9, 5, 30));
    EXPECT_EQ(TBackup::BackupFileName("/srv/Yedek/", tarnZaman::Now()), "/srv/Yedek/2024_03_07 - 09_05_30.zdc");
}

TEST_F(BackupTest, RestoreBringsBackWhatWasBackedUpIncludingUncheckpointedWrites)
{
    addLog(*Db, 10);
    addLog(*Db, 20);
    const QString target = Folder.path() + "/b.zdc";
    QProgressBar bar;
    TBackup runner(&bar);
    ASSERT_TRUE(TBackup::SaveDatabase(*Db, target, runner));
    EXPECT_TRUE(Sink.Messages.empty());
    EXPECT_FALSE(bar.isVisible());
    ASSERT_TRUE(Db->Connected());
    addLog(*Db, 30);
    ASSERT_EQ(count(*Db), 3);

    ASSERT_TRUE(TBackup::LoadDatabase(*Db, target, runner));
    EXPECT_TRUE(Sink.Messages.empty());
    ASSERT_TRUE(Db->Connected());
    EXPECT_EQ(count(*Db), 2);
}

TEST_F(BackupTest, ABadBackupLeavesTheLiveDatabaseUntouched)
{
    addLog(*Db, 10);
    TBackup runner(nullptr);
    const QString good = Folder.path() + "/good.zdc";
    ASSERT_TRUE(TBackup::SaveDatabase(*Db, good, runner));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();

    // A cut-short stream, and a whole stream of a file that is no station database.
    const QString cut = Folder.path() + "/cut.zdc";
    QFile c(cut);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write(whole.left(whole.size() / 2));
    c.close();
    const QString text = Folder.path() + "/text.txt";
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(QByteArray(5000, 'x'));
    t.close();
    const QString foreign = Folder.path() + "/foreign.zdc";
    ASSERT_TRUE(TBackup(nullptr).Backup(text, foreign));

    addLog(*Db, 20);
    const struct
    {
        QString Source;
        QString Reason;
    } rows[] = {
        {cut, "Yedek dosyası bozuk."},
        {foreign, "Seçilen dosya bu istasyonun bir yedeği değil."},
        {text, "Seçilen dosya bu istasyonun bir yedeği değil."},
        {Folder.path() + "/missing.zdc", "Yedek dosyası okunamadı."},
    };
    const QDir data(QFileInfo(Test.Info.Access_File).absolutePath());
    const QStringList before = data.entryList(QDir::Files);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Source.toStdString());
        Sink.Messages.clear();
        EXPECT_FALSE(TBackup::LoadDatabase(*Db, row.Source, runner));
        ASSERT_EQ(Sink.Messages.size(), 1u);
        EXPECT_EQ(Sink.Messages[0].Text, kRestoreFailed + "\r" + row.Reason);
        EXPECT_EQ(Sink.Messages[0].Style, 48u);
        ASSERT_TRUE(Db->Connected());
        EXPECT_EQ(count(*Db), 2);
        // nothing of the attempt stays beside the database
        EXPECT_EQ(data.entryList(QDir::Files), before);
    }

    // A database folder that cannot take the new file.
    TVeritabani::TDBInfo elsewhere = Test.Info;
    elsewhere.Access_File = Folder.path() + "/gone/DB.sqlite";
    TVeritabani nowhere(elsewhere);
    Sink.Messages.clear();
    EXPECT_FALSE(TBackup::LoadDatabase(nowhere, good, runner));
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, kRestoreFailed + "\rVeritabanı dosyası yazılamadı.");
    EXPECT_FALSE(QFile::exists(elsewhere.Access_File));
}

TEST_F(BackupTest, BackupAndRestoreLeaveOnlyPrivateFilesWhateverTheUmask)
{
    const mode_t old = ::umask(0);
    addLog(*Db, 10);
    TBackup runner(nullptr);
    const QString target = Folder.path() + "/b.zdc";
    ASSERT_TRUE(TBackup::SaveDatabase(*Db, target, runner));
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    EXPECT_EQ(QFileInfo(target).permissions(), owner);
    const QDir data(QFileInfo(Test.Info.Access_File).absolutePath());
    const QStringList before = data.entryList(QDir::Files);
    ASSERT_TRUE(TBackup::LoadDatabase(*Db, target, runner));
    addLog(*Db, 20); // the live database writes its logs again
    ::umask(old);
    EXPECT_EQ(data.entryList({"restore_*"}, QDir::Files), QStringList());
    EXPECT_EQ(data.entryList(QDir::Files), before);
    for (const QString& f : data.entryList(QDir::Files))
        EXPECT_EQ(QFileInfo(data.filePath(f)).permissions(), owner) << f.toStdString();
}

TEST_F(BackupTest, AFailedBackupIsReportedAndTheDatabaseReopened)
{
    TBackup runner(nullptr);
    EXPECT_FALSE(TBackup::SaveDatabase(*Db, Folder.path() + "/no/such/folder/b.zdc", runner));
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, "Yedekleme işlemi başarısızlıkla sonuçlandı!");
    EXPECT_TRUE(Db->Connected());
}

TEST_F(BackupTest, ALinkPlantedAtTheBackupsPathIsNotFollowed)
{
    addLog(*Db, 10);
    const QString victim = Victim();
    const QString target = Folder.path() + "/2024_03_07 - 09_05_30.zdc";
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(target).constData()), 0);
    TBackup runner(nullptr);
    ASSERT_TRUE(TBackup::SaveDatabase(*Db, target, runner));
    // the link was replaced by the backup; what it pointed at is as it was
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(Contents(victim), QByteArray("untouched"));
    // no file of the attempt stays beside it, and the backup restores
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"2024_03_07 - 09_05_30.zdc", "victim.txt"}));
    addLog(*Db, 20);
    ASSERT_TRUE(TBackup::LoadDatabase(*Db, target, runner));
    EXPECT_EQ(count(*Db), 1);
    EXPECT_TRUE(Sink.Messages.empty());
}

TEST_F(BackupTest, ALinkSwappedInAtTheTemporaryNameGetsNothing)
{
    // as on a file system without unnamed files, in a folder only its owner writes
    TBackup::Unnamed_Files = false;
    addLog(*Db, 10);
    const QString victim = Victim();
    // Once the backup has made its file, another user of the shared folder puts a link
    // to the victim in its place: here at the bar's first update, before a byte is written.
    QProgressBar bar;
    TBackup runner(&bar);
    QString swapped;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&] {
        const QStringList made = QDir(Folder.path()).entryList({".yedek_*"}, QDir::Files | QDir::Hidden);
        if (!swapped.isEmpty() || made.size() != 1)
            return;
        swapped = Folder.path() + "/" + made.front();
        QFile::remove(swapped);
        QFile::link(victim, swapped);
    });
    const QString target = Folder.path() + "/b.zdc";
    const bool saved = TBackup::SaveDatabase(*Db, target, runner);
    TBackup::Unnamed_Files = true;
    EXPECT_FALSE(saved);
    ASSERT_FALSE(swapped.isEmpty());
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, "Yedekleme işlemi başarısızlıkla sonuçlandı!");
    EXPECT_EQ(Contents(victim), QByteArray("untouched"));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(Db->Connected());
}

TEST_F(BackupTest, InAFolderOthersMayWriteAForeignFileNeverEndsAtTheBackupsName)
{
    // Everyone may write the folder and it has no sticky bit. Between the backup file's
    // creation and its naming another user puts a link to their file in place of every
    // file of the folder, and their own file at the backup's name.
    addLog(*Db, 10);
    const QString victim = Victim();
    ASSERT_EQ(::chmod(QFile::encodeName(Folder.path()).constData(), 0777), 0);
    const QString target = Folder.path() + "/b.zdc";
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed file" : "no unnamed files");
        QFile::remove(target);
        Sink.Messages.clear();
        QProgressBar bar;
        TBackup runner(&bar);
        int swaps = 0;
        QObject::connect(&bar, &QProgressBar::valueChanged, [&] {
            if (swaps > 0)
                return;
            for (const QString& f : QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                const QString path = Folder.path() + "/" + f;
                if (path == victim)
                    continue;
                QFile::remove(path);
                QFile::link(victim, path);
                ++swaps;
            }
            QFile foreign(target);
            if (foreign.open(QIODevice::WriteOnly)) {
                foreign.write("foreign");
                ++swaps;
            }
        });
        TBackup::Unnamed_Files = unnamed;
        const bool saved = TBackup::SaveDatabase(*Db, target, runner);
        TBackup::Unnamed_Files = true;
        EXPECT_EQ(Contents(victim), QByteArray("untouched"));
        EXPECT_TRUE(Db->Connected());
        if (unnamed) {
            // nothing named to swap; the file planted at the name gives way to the backup
            EXPECT_TRUE(saved);
            EXPECT_EQ(swaps, 1);
            EXPECT_FALSE(QFileInfo(target).isSymLink());
            EXPECT_NE(Contents(target), QByteArray("foreign"));
            EXPECT_TRUE(Sink.Messages.empty());
            addLog(*Db, 20);
            ASSERT_TRUE(TBackup::LoadDatabase(*Db, target, runner));
            EXPECT_EQ(count(*Db), 1);
        } else {
            // refused before a file is made: nothing there to swap or to name
            EXPECT_FALSE(saved);
            EXPECT_EQ(swaps, 0);
            EXPECT_FALSE(QFileInfo::exists(target));
            ASSERT_EQ(Sink.Messages.size(), 1u);
            EXPECT_EQ(Sink.Messages[0].Text, TBackup::SharedFolderText());
            EXPECT_TRUE(Sink.Messages[0].Text.startsWith("Yedekleme işlemi başarısızlıkla sonuçlandı!\r"));
        }
        EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  unnamed ? QStringList({"b.zdc", "victim.txt"}) : QStringList({"victim.txt"}));
    }
    // with the sticky bit nobody else may rename the owner's files: the backup is made
    ASSERT_EQ(::chmod(QFile::encodeName(Folder.path()).constData(), 01777), 0);
    TBackup::Unnamed_Files = false;
    TBackup runner(nullptr);
    const bool saved = TBackup::SaveDatabase(*Db, target, runner);
    TBackup::Unnamed_Files = true;
    EXPECT_TRUE(saved);
}

TEST_F(BackupTest, ABackupThatInflatesBeyondTheBoundIsRefusedAndTheLiveDatabaseKept)
{
    addLog(*Db, 10);
    TBackup runner(nullptr);
    // a real backup stays well inside the bound
    const QString good = Folder.path() + "/good.zdc";
    ASSERT_TRUE(TBackup::SaveDatabase(*Db, good, runner));
    EXPECT_LT(QFileInfo(Test.Info.Access_File).size(), TBackup::MaxInflation * QFileInfo(good).size());

    // a stream of a database header and 80 MiB of zeros: some 80 KiB on disk
    const QString bomb = Folder.path() + "/bomb.zdc";
    {
        QFile out(bomb);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        z_stream z{};
        ASSERT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
        QByteArray chunk(1 << 20, '\0');
        chunk.replace(0, 16, QByteArray("SQLite format 3", 16));
        std::vector<char> buf(1 << 16);
        for (int i = 0; i < 80; ++i) {
            z.next_in = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_in = uInt(chunk.size());
            const int flush = i == 79 ? Z_FINISH : Z_NO_FLUSH;
            do {
                z.next_out = reinterpret_cast<Bytef*>(buf.data());
                z.avail_out = uInt(buf.size());
                deflate(&z, flush);
                out.write(buf.data(), qint64(buf.size() - z.avail_out));
            } while (z.avail_out == 0);
            chunk.replace(0, 16, QByteArray(16, '\0'));
        }
        deflateEnd(&z);
    }
    ASSERT_LT(std::max(TBackup::MaxInflation * QFileInfo(bomb).size(), TBackup::MinInflationBound), qint64(80) << 20);
    const QDir data(QFileInfo(Test.Info.Access_File).absolutePath());
    const QStringList before = data.entryList(QDir::Files);
    addLog(*Db, 20);
    EXPECT_FALSE(TBackup::LoadDatabase(*Db, bomb, runner));
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, kRestoreFailed + "\rYedek dosyası bozuk.");
    ASSERT_TRUE(Db->Connected());
    EXPECT_EQ(count(*Db), 2);
    EXPECT_EQ(data.entryList(QDir::Files), before);
}

namespace {

// Naming calls that fail as a full or faulty disk makes them fail.
int failingLink(int, const char*, int, const char*, int)
{
    errno = EIO;
    return -1;
}
int failingRename(int, const char*, int, const char*)
{
    errno = EIO;
    return -1;
}

// What the names held the moment the new backup was renamed over the old one.
struct TAtRename
{
    QByteArray Old, New;
    int Calls = 0;
};
TAtRename gAtRename;

int watchingRename(int Old_Folder, const char* Old, int New_Folder, const char* New)
{
    const auto read = [](int Folder, const char* Name) {
        QByteArray bytes;
        const int fd = ::openat(Folder, Name, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return QByteArray("(missing)");
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            bytes.append(buf, qsizetype(n));
        ::close(fd);
        return bytes;
    };
    ++gAtRename.Calls;
    gAtRename.Old = read(New_Folder, New);
    gAtRename.New = read(Old_Folder, Old);
    return ::renameat(Old_Folder, Old, New_Folder, New);
}

// Puts the system's naming calls back whatever a test does.
struct TNamingCalls
{
    TNamingCalls(decltype(TBackup::Link_At) Link, decltype(TBackup::Rename_At) Rename, bool Unnamed)
    {
        TBackup::Link_At = Link;
        TBackup::Rename_At = Rename;
        TBackup::Unnamed_Files = Unnamed;
    }
    ~TNamingCalls()
    {
        TBackup::Link_At = nullptr;
        TBackup::Rename_At = nullptr;
        TBackup::Unnamed_Files = true;
    }
    TNamingCalls(const TNamingCalls&) = delete;
    TNamingCalls& operator=(const TNamingCalls&) = delete;
};

} // namespace

TEST_F(BackupTest, ABackupOverAnEarlierOneNeverLeavesTheNameWithoutAWholeBackup)
{
    addLog(*Db, 10);
    const QString target = Folder.path() + "/2024_03_07 - 09_05_30.zdc";
    TBackup runner(nullptr);
    ASSERT_TRUE(TBackup::SaveDatabase(*Db, target, runner));
    const QByteArray earlier = Contents(target);
    addLog(*Db, 20);

    // The new file cannot be named, or not renamed over the earlier one: the earlier
    // backup stays as it was and nothing of the attempt is left beside it.
    const struct
    {
        const char* Name;
        decltype(TBackup::Link_At) Link;
        decltype(TBackup::Rename_At) Rename;
        bool Unnamed;
    } failures[] = {{"link fails", failingLink, nullptr, true},
                    {"rename fails", nullptr, failingRename, true},
                    {"rename fails, no unnamed files", nullptr, failingRename, false}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.Name);
        Sink.Messages.clear();
        bool saved = true;
        {
            const TNamingCalls calls(f.Link, f.Rename, f.Unnamed);
            saved = TBackup::SaveDatabase(*Db, target, runner);
        }
        EXPECT_FALSE(saved);
        ASSERT_EQ(Sink.Messages.size(), 1u);
        EXPECT_EQ(Sink.Messages[0].Text, "Yedekleme işlemi başarısızlıkla sonuçlandı!");
        EXPECT_EQ(Contents(target), earlier);
        EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList({"2024_03_07 - 09_05_30.zdc"}));
        EXPECT_TRUE(Db->Connected());
    }

    Sink.Messages.clear();
    // Made: until the rename the name holds the earlier backup, and the new one is whole
    // beside it; then the name holds the new one.
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed file" : "no unnamed files");
        const QByteArray before = Contents(target);
        gAtRename = {};
        bool saved = false;
        {
            const TNamingCalls calls(nullptr, watchingRename, unnamed);
            saved = TBackup::SaveDatabase(*Db, target, runner);
        }
        ASSERT_TRUE(saved);
        EXPECT_EQ(gAtRename.Calls, 1);
        EXPECT_EQ(gAtRename.Old, before);
        EXPECT_EQ(gAtRename.New, Contents(target));
        EXPECT_NE(Contents(target), before);
        EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList({"2024_03_07 - 09_05_30.zdc"}));
        addLog(*Db, unnamed ? 30 : 40);
    }
    EXPECT_EQ(Sink.Messages.size(), 0u);
    ASSERT_TRUE(TBackup::LoadDatabase(*Db, target, runner));
    EXPECT_EQ(count(*Db), 3);
}

namespace {

// Set in the environment of the station process that the leftover test kills (see
// BackupKilledStation): the backup's path, and "0" for a file system without unnamed files.
const char* const Child_Target = "PORTAVO_BACKUP_KILLED_TARGET";
const char* const Child_Unnamed = "PORTAVO_BACKUP_KILLED_UNNAMED";

// A station process of its own (this executable) backing up the test's database to
// Target, killed once its whole backup has its private name, before the rename.
bool RunKilledStation(const QString& Target, bool Unnamed)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(Child_Target, Target);
    env.insert(Child_Unnamed, Unnamed ? "1" : "0");
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=BackupKilledStation.DiesBeforeTheRename"});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::CrashExit;
}

QString TemporaryName()
{
    return ".yedek_" + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

TEST_F(BackupTest, TheTemporaryOfABackupKilledBeforeItsRenameIsRemovedByTheNextBackup)
{
    addLog(*Db, 10);
    const QString target = Folder.path() + "/2024_03_07 - 09_05_30.zdc";
    const QDir folder(Folder.path());
    const auto hidden = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

    // What a killed station leaves: a whole copy of the database, private, under the
    // temporary name; with and without unnamed files. The second station's backup
    // already takes away what the first left.
    Db->CloseAllConnections();
    QString leftover;
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed file" : "no unnamed files");
        ASSERT_TRUE(RunKilledStation(target, unnamed));
        const QStringList left = folder.entryList(hidden);
        ASSERT_EQ(left.size(), 1);
        ASSERT_NE(left.front(), leftover);
        leftover = left.front();
        ASSERT_TRUE(leftover.startsWith(".yedek_")) << leftover.toStdString();
        EXPECT_EQ(QFileInfo(folder.filePath(leftover)).permissions(),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QTemporaryDir elsewhere;
        EXPECT_TRUE(TBackup(nullptr).Restore(folder.filePath(leftover), elsewhere.filePath("whole.sqlite")));
    }
    Db->Reopen();
    ASSERT_TRUE(Db->Connected());

    // Beside it: what only looks like a leftover, and the temporary of a backup that
    // another station is writing at this moment (it holds its file's lock).
    const QString victim = Victim();
    const QString hex = QUuid::createUuid().toString(QUuid::Id128);
    enum TKind { kFile, kFolder, kLink, kWriting };
    const struct
    {
        QString Name;
        TKind Kind;
    } kept[] = {
        {TemporaryName(), kFolder},
        {TemporaryName(), kLink},
        {TemporaryName(), kWriting},
        {".yedek_" + hex.left(31), kFile},
        {".yedek_" + hex + "0", kFile},
        {".yedek_" + hex.toUpper().replace(0, 1, "A"), kFile},
        {".yedek_" + hex.left(31) + "g", kFile},
        {".yedek_" + hex + ".zdc", kFile},
        {"yedek_" + hex, kFile},
        {".yedek_AbCdEf", kFile},
        {".Yedek_" + hex, kFile},
    };
    int writing = -1;
    for (const auto& k : kept) {
        const QString path = folder.filePath(k.Name);
        switch (k.Kind) {
        case kFolder:
            ASSERT_TRUE(folder.mkdir(k.Name));
            break;
        case kLink:
            ASSERT_TRUE(QFile::link(victim, path));
            break;
        case kFile:
        case kWriting: {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the user's");
            f.close();
            if (k.Kind == kWriting) {
                writing = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
                ASSERT_GE(writing, 0);
                ASSERT_EQ(::flock(writing, LOCK_EX | LOCK_NB), 0);
            }
            break;
        }
        }
    }

    addLog(*Db, 20);
    TBackup runner(nullptr);
    ASSERT_TRUE(TBackup::SaveDatabase(*Db, target, runner));
    ::close(writing);
    EXPECT_TRUE(Sink.Messages.empty());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(leftover)));
    for (const auto& k : kept) {
        SCOPED_TRACE(k.Name.toStdString());
        const QFileInfo info(folder.filePath(k.Name));
        EXPECT_TRUE(info.exists() || info.isSymLink());
        EXPECT_EQ(info.isSymLink(), k.Kind == kLink);
        EXPECT_EQ(info.isDir(), k.Kind == kFolder);
        if (k.Kind == kFile || k.Kind == kWriting) {
            EXPECT_EQ(Contents(info.filePath()), QByteArray("the user's"));
        }
    }
    EXPECT_EQ(Contents(victim), QByteArray("untouched"));

    // the new backup is whole
    addLog(*Db, 30);
    ASSERT_TRUE(TBackup::LoadDatabase(*Db, target, runner));
    EXPECT_EQ(count(*Db), 2);
}

// The station process of the test above: backs up the database of the station folder it
// was given and is killed between naming the whole file privately and renaming it.
TEST(BackupKilledStation, DiesBeforeTheRename)
{
    const QString target = qEnvironmentVariable(Child_Target);
    if (target.isEmpty())
        GTEST_SKIP() << "a station process of BackupTest only";
    TVeritabani::TDBInfo info;
    info.DB_Type = 1;
    TVeritabani::ApplyDefaults(info);
    TVeritabani database(info);
    ASSERT_TRUE(database.Connected());
    TBackup::Unnamed_Files = qEnvironmentVariable(Child_Unnamed) != "0";
    TBackup::Rename_At = [](int, const char*, int, const char*) {
        ::kill(::getpid(), SIGKILL);
        return -1;
    };
    TBackup runner(nullptr);
    TBackup::SaveDatabase(database, target, runner);
    ADD_FAILURE() << "the backup ran to its end";
}
