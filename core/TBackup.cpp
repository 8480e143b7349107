#include "core/TBackup.h"

#include "core/TDBDialect.h"
#include "core/TPrivatePath.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnStream.h"
#include "core/tarnZaman.h"
#include "platform/TMessageSink.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

const QString kBackupFailed = QStringLiteral("Yedekleme işlemi başarısızlıkla sonuçlandı!");
const QString kRestoreFailed = QStringLiteral("Yedek açma işlemi başarısızlıkla sonuçlandı!");

void warn(const QString& text)
{
    TMessageSink::Current().Message(nullptr, text, QStringLiteral("Uyarı"), MB_ICONWARNING);
}

void pump()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// What an inflated file is: a station database, another file, or a damaged one.
TBackup::TRestoreProblem checkRestored(const QString& file)
{
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3", 16))
            return TBackup::rpNotStationBackup;
    }
    const QString name = "portavo_restore_" + QUuid::createUuid().toString(QUuid::Id128);
    TBackup::TRestoreProblem problem = TBackup::rpDamaged;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() &&
                q.value(0).toString() == QStringLiteral("ok")) {
                q = QSqlQuery();
                problem = tarnDB::ExistsTable(db, QStringLiteral("DB_Info")) && tarnDB::ExistsTable(db, QStringLiteral("Logs"))
                              ? TBackup::rpNone
                              : TBackup::rpNotStationBackup;
            }
            q = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

// A backup is one zlib stream: a deflate method byte and a check over the first two bytes.
TBackup::TRestoreProblem checkSource(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return TBackup::rpCannotRead;
    const QByteArray h = f.read(2);
    const bool zlib = h.size() == 2 && (uint8_t(h[0]) & 0x0F) == 8 && ((uint8_t(h[0]) << 8) | uint8_t(h[1])) % 31 == 0;
    return zlib ? TBackup::rpNone : TBackup::rpNotStationBackup;
}

// Inflates one zlib stream into Target, which takes at most Limit bytes; a stream that
// would give more, or is damaged or cut short, is refused.
bool inflateBounded(const QString& Source, QFile& Target, qint64 Limit)
{
    QFile in(Source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    std::vector<char> input(64 * 1024), output(256 * 1024);
    qint64 written = 0;
    int rc = Z_OK;
    bool ok = true;
    while (ok && rc != Z_STREAM_END) {
        if (z.avail_in == 0) {
            const qint64 n = in.read(input.data(), qint64(input.size()));
            if (n <= 0) {
                ok = false; // cut short
                break;
            }
            z.next_in = reinterpret_cast<Bytef*>(input.data());
            z.avail_in = uInt(n);
        }
        z.next_out = reinterpret_cast<Bytef*>(output.data());
        z.avail_out = uInt(output.size());
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            ok = false;
            break;
        }
        const qint64 got = qint64(output.size()) - qint64(z.avail_out);
        written += got;
        if (written > Limit || (got > 0 && Target.write(output.data(), got) != got))
            ok = false;
    }
    inflateEnd(&z);
    return ok && Target.flush();
}

// Users other than the owner may rename and remove the folder's files: it is written by
// its group or by everyone and has no sticky bit.
bool othersMayRename(int Folder)
{
    struct stat st {};
    return ::fstat(Folder, &st) != 0 || ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX));
}

int linkAt(int Old_Folder, const char* Old, int New_Folder, const char* New, int Flags)
{
    return TBackup::Link_At ? TBackup::Link_At(Old_Folder, Old, New_Folder, New, Flags)
                            : ::linkat(Old_Folder, Old, New_Folder, New, Flags);
}

int renameAt(int Old_Folder, const char* Old, int New_Folder, const char* New)
{
    return TBackup::Rename_At ? TBackup::Rename_At(Old_Folder, Old, New_Folder, New)
                              : ::renameat(Old_Folder, Old, New_Folder, New);
}

// Whether Name in Folder is the file open in Fd, not a link or another file put there.
bool isOpenFileAt(int Fd, int Folder, const QByteArray& Name)
{
    struct stat open {}, named {};
    return ::fstat(Fd, &open) == 0 && ::fstatat(Folder, Name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Renames the whole file Temporary over Name in Folder (the rename replaces whatever
// stands there, a planted link included, in one step) and makes the rename last; a
// failed rename takes Temporary away and leaves Name as it was.
bool renameOver(int Fd, int Folder, const QByteArray& Temporary, const QByteArray& Name)
{
    if (renameAt(Folder, Temporary.constData(), Folder, Name.constData()) != 0) {
        ::unlinkat(Folder, Temporary.constData(), 0);
        return false;
    }
    (void)::fsync(Folder);
    return isOpenFileAt(Fd, Folder, Name);
}

// The private name a backup's file has beside its target until it is renamed into place.
QByteArray temporaryName()
{
    return ".yedek_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
}

// Exactly the form temporaryName gives: the prefix and 32 lower-case hex digits.
bool isTemporaryName(const char* Name)
{
    static const QByteArray prefix(".yedek_");
    const QByteArray name(Name);
    if (name.size() != prefix.size() + 32 || !name.startsWith(prefix))
        return false;
    return std::all_of(name.begin() + prefix.size(), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A backup holds this lock on its file from before the file has a name until it is done,
// so a temporary whose lock is free has outlived the backup that wrote it (the lock goes
// with the process, however it ends). Where the file system has no such locks nothing
// is taken for a leftover.
void holdWhileWriting(int Fd)
{
    (void)::flock(Fd, LOCK_EX | LOCK_NB);
}

// Removes from Folder the temporaries of backups that did not live to rename them: only
// regular files of this user under the temporary name form, only those no running backup
// (of this station or another) still writes, never through a link.
void removeLeftovers(int Folder)
{
    const int listing = ::openat(Folder, ".", O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    std::vector<QByteArray> names;
    while (const dirent* e = ::readdir(dir))
        if (isTemporaryName(e->d_name))
            names.emplace_back(e->d_name);
    ::closedir(dir);
    const auto ours = [](const struct stat& St) { return S_ISREG(St.st_mode) && St.st_uid == ::geteuid(); };
    for (const QByteArray& name : names) {
        // nothing else of the name is even opened
        struct stat st {};
        if (::fstatat(Folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !ours(st))
            continue;
        const int fd = ::openat(Folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::fstat(fd, &st) == 0 && ours(st) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && isOpenFileAt(fd, Folder, name))
            ::unlinkat(Folder, name.constData(), 0);
        ::close(fd);
    }
}

// Gives the unnamed file open in Fd the name Name in Folder. It is synced and linked
// under a private name beside Name first, then renamed over it, so an earlier backup
// of that name is there until the new one whole takes its place. Nothing else is ever
// moved to the name.
bool nameFile(int Fd, int Folder, const QByteArray& Name)
{
    if (::fsync(Fd) != 0)
        return false;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(Fd);
    // a name already taken is never replaced: another is drawn
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QByteArray temporary = temporaryName();
        if (linkAt(AT_FDCWD, self.constData(), Folder, temporary.constData(), AT_SYMLINK_FOLLOW) == 0 ||
            // without /proc only a privileged process may name a descriptor
            (errno == ENOENT && linkAt(Fd, "", Folder, temporary.constData(), AT_EMPTY_PATH) == 0))
            return renameOver(Fd, Folder, temporary, Name);
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Compresses Source into a new file at Target. The file is made without a name in the
// target's folder and named only once it is whole, so no other user of a shared folder
// can swap a file of theirs in for it meanwhile. Where the file system has no unnamed
// files it is written under an unguessable private name (created exclusively, never
// through a link) and renamed into place, checked by its inode; that is safe only in a
// folder where nobody else can rename files, so a shared one without the sticky bit is
// refused.
bool writeBackup(const QString& Source, const QString& Target, TBackup& Runner)
{
    const QFileInfo target(Target);
    const int folder = ::open(QFile::encodeName(target.absolutePath()).constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    if (folder < 0) {
        warn(kBackupFailed);
        return false;
    }
    removeLeftovers(folder);
    bool result = false;
    int fd = -1;
    bool unnamed = false;
    if (TBackup::Unnamed_Files) {
        fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        // anything but what an older kernel or a file system without unnamed files answers
        unnamed = fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL);
    }
    if (unnamed) {
        if (fd >= 0)
            holdWhileWriting(fd);
        QFile out;
        result = fd >= 0 && ::fchmod(fd, 0600) == 0 && out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
        if (!result)
            warn(kBackupFailed);
        else if ((result = Runner.Backup(Source, out)) && !nameFile(fd, folder, QFile::encodeName(target.fileName()))) {
            warn(kBackupFailed);
            result = false;
        }
        out.close();
        if (fd >= 0)
            ::close(fd);
    } else if (othersMayRename(folder)) {
        warn(TBackup::SharedFolderText());
    } else {
        QByteArray temporary;
        // a name already taken is never opened: another is drawn
        for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
            temporary = temporaryName();
            fd = ::openat(folder, temporary.constData(), O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        QFile out;
        // Named before it is locked: a backup clearing leftovers at that instant may take
        // it away, which the check before the rename finds, so this backup fails instead.
        if (fd >= 0)
            holdWhileWriting(fd);
        if (fd < 0 || ::fchmod(fd, 0600) != 0 || !out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            warn(kBackupFailed);
        } else if ((result = Runner.Backup(Source, out))) {
            if (!isOpenFileAt(fd, folder, temporary) || ::fsync(fd) != 0 ||
                !renameOver(fd, folder, temporary, QFile::encodeName(target.fileName()))) {
                warn(kBackupFailed);
                result = false;
            }
        }
        out.close();
        // a file of the attempt that did not reach its name goes; whatever else stands at
        // the temporary name is not ours
        if (fd >= 0) {
            if (!result && isOpenFileAt(fd, folder, temporary))
                ::unlinkat(folder, temporary.constData(), 0);
            ::close(fd);
        }
    }
    ::close(folder);
    return result;
}

// The logs SQLite keeps beside a database file it opened.
void removeLogs(const QString& file)
{
    QFile::remove(file + "-wal");
    QFile::remove(file + "-shm");
    QFile::remove(file + "-journal");
}

} // namespace

TBackup::TBackup(QProgressBar* ProgressBar) : FProgressBar(ProgressBar) {}

void TBackup::Show(int Max, int Position, bool Visible)
{
    if (FProgressBar) {
        FProgressBar->setMaximum(Max);
        FProgressBar->setValue(Position);
        FProgressBar->setVisible(Visible);
    }
    pump();
}

bool TBackup::Compress(const std::function<bool(const tarnStream::TCompressEvent& Progress)>& Run)
{
    Show(100, 0, true);
    bool result = false;
    try {
        result = Run([this](int64_t Max, int64_t Position, bool Done, bool Error) {
            if (Done && !Error)
                Show(1, 1, true);
            else
                Show(100, Max > 0 ? int(std::lround(double(Position) / double(Max) * 100.0)) : 0, true);
        });
    } catch (...) {
        result = false;
    }
    if (!result)
        warn(kBackupFailed);
    if (FProgressBar)
        FProgressBar->hide();
    return result;
}

bool TBackup::Backup(const QString& Source, const QString& Target)
{
    return Compress([&](const tarnStream::TCompressEvent& Progress) {
        return tarnStream::Dosya_Sıkıştır(Source, Target, Progress);
    });
}

bool TBackup::Backup(const QString& Source, QFileDevice& Target)
{
    return Compress([&](const tarnStream::TCompressEvent& Progress) {
        return tarnStream::Dosya_Sıkıştır(Source, Target, Progress) && Target.flush();
    });
}

bool TBackup::Restore(const QString& Source, const QString& Target)
{
    bool result = false;
    try {
        result = tarnStream::Dosya_Aç(Source, Target, 0);
    } catch (...) {
        result = false;
    }
    if (!result)
        warn(kRestoreFailed);
    return result;
}

QString TBackup::BackupFileName(const QString& Folder, TDateTime Moment)
{
    int y, mo, d, h, mi, s, ms;
    tarnZaman::DecodeDateTime(Moment, y, mo, d, h, mi, s, ms);
    return Folder + QStringLiteral("%1_%2_%3 - %4_%5_%6.zdc")
                        .arg(y, 4, 10, QChar('0'))
                        .arg(mo, 2, 10, QChar('0'))
                        .arg(d, 2, 10, QChar('0'))
                        .arg(h, 2, 10, QChar('0'))
                        .arg(mi, 2, 10, QChar('0'))
                        .arg(s, 2, 10, QChar('0'));
}

bool TBackup::SaveDatabase(TVeritabani& Database, const QString& Target, TBackup& Runner)
{
    const QString file = QFileInfo(Database.DBInfo.Access_File.trimmed()).absoluteFilePath();
    try {
        if (Database.Connected()) {
            QSqlQuery q(Database.Connection());
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
    } catch (...) {
    }
    Database.CloseAllConnections();
    bool result;
    // A log left behind means another program still writes: its changes would be missing.
    if (QFileInfo(file + "-wal").size() > 0) {
        warn(kBackupFailed);
        result = false;
    } else {
        result = writeBackup(file, Target, Runner);
    }
    Database.Reopen();
    return result;
}

QString TBackup::SharedFolderText()
{
    return kBackupFailed + QStringLiteral("\rYedeklerin alınacağı klasöre başka kullanıcılar da yazabiliyor. "
                                          "Lütfen, yalnızca sizin yazabildiğiniz bir klasör seçiniz.");
}

QString TBackup::RestoreFailedText(TRestoreProblem Problem)
{
    QString reason;
    switch (Problem) {
    case rpCannotRead:
        reason = QStringLiteral("Yedek dosyası okunamadı.");
        break;
    case rpNotStationBackup:
        reason = QStringLiteral("Seçilen dosya bu istasyonun bir yedeği değil.");
        break;
    case rpDamaged:
        reason = QStringLiteral("Yedek dosyası bozuk.");
        break;
    case rpCannotWrite:
        reason = QStringLiteral("Veritabanı dosyası yazılamadı.");
        break;
    case rpNone:
        return QString();
    }
    return kRestoreFailed + QChar(u'\r') + reason;
}

bool TBackup::LoadDatabase(TVeritabani& Database, const QString& Source, TBackup& Runner)
{
    const QString file = QFileInfo(Database.DBInfo.Access_File.trimmed()).absoluteFilePath();
    TRestoreProblem problem = rpNone;
    {
        QTemporaryFile temp(QFileInfo(file).absolutePath() + QStringLiteral("/restore_XXXXXX.sqlite"));
        if (!temp.open()) {
            problem = rpCannotWrite;
        } else {
            const QString tempName = temp.fileName();
            problem = checkSource(Source);
            if (problem == rpNone) {
                Runner.Show(0, 0, true);
                // A database compresses well, but not beyond reason: what inflates past
                // the bound, or past the free space, is no backup of ours.
                const qint64 limit = std::min(std::max(MaxInflation * QFileInfo(Source).size(), MinInflationBound),
                                              QStorageInfo(QFileInfo(file).absolutePath()).bytesAvailable());
                if (!inflateBounded(Source, temp, limit))
                    problem = rpDamaged;
                temp.close();
                if (problem == rpNone)
                    problem = checkRestored(tempName);
                Runner.Show(1, 0, false);
            }
            temp.close();
            // The check's connection may leave its logs; none of them belongs to the new file.
            removeLogs(tempName);
            if (problem == rpNone) {
                Database.CloseAllConnections();
                removeLogs(file);
                if (std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(file).constData()) == 0)
                    temp.setAutoRemove(false);
                else
                    problem = rpCannotWrite;
            }
        }
    }
    if (problem != rpNone)
        warn(RestoreFailedText(problem));
    // A restored older backup is brought up to the current schema like any connect.
    Database.Connect();
    return problem == rpNone;
}
