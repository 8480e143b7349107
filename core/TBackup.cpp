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
#include <QTemporaryFile>
#include <QUuid>
#include <cmath>
#include <cstdio>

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

bool TBackup::Backup(const QString& Source, const QString& Target)
{
    Show(100, 0, true);
    bool result = false;
    try {
        result = tarnStream::Dosya_Sıkıştır(Source, Target, [this](int64_t Max, int64_t Position, bool Done, bool Error) {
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
        // The backup holds the whole database: private before the first byte goes in.
        const bool existed = QFileInfo::exists(Target);
        if (!TPrivatePath::CreateFile(Target)) {
            warn(kBackupFailed);
            result = false;
        } else {
            result = Runner.Backup(file, Target);
            if (!result && !existed)
                QFile::remove(Target);
        }
    }
    Database.Reopen();
    return result;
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
            temp.close();
            problem = checkSource(Source);
            if (problem == rpNone) {
                Runner.Show(0, 0, true);
                if (!tarnStream::Dosya_Aç(Source, tempName, 0))
                    problem = rpDamaged;
                else
                    problem = checkRestored(tempName);
                Runner.Show(1, 0, false);
            }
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
