#include "core/TBackup.h"

#include "core/TDBDialect.h"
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

// True when the file opens as SQLite, passes its check and holds the station's tables.
bool isStationDatabase(const QString& file)
{
    const QString name = "portavo_restore_" + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() &&
                 q.value(0).toString() == QStringLiteral("ok");
            q = QSqlQuery();
            ok = ok && tarnDB::ExistsTable(db, QStringLiteral("DB_Info")) && tarnDB::ExistsTable(db, QStringLiteral("Logs"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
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
        result = Runner.Backup(file, Target);
    }
    Database.Reopen();
    return result;
}

bool TBackup::LoadDatabase(TVeritabani& Database, const QString& Source, TBackup& Runner)
{
    const QString file = QFileInfo(Database.DBInfo.Access_File.trimmed()).absoluteFilePath();
    QTemporaryFile temp(QFileInfo(file).absolutePath() + QStringLiteral("/restore_XXXXXX.sqlite"));
    bool result = temp.open();
    if (result) {
        const QString tempName = temp.fileName();
        temp.close();
        result = Runner.Restore(Source, tempName);
        if (result && !isStationDatabase(tempName)) {
            warn(kRestoreFailed);
            result = false;
        }
        if (result) {
            Database.CloseAllConnections();
            QFile::remove(file + "-wal");
            QFile::remove(file + "-shm");
            result = std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(file).constData()) == 0;
            if (result)
                temp.setAutoRemove(false);
            else
                warn(kRestoreFailed);
        }
    } else {
        warn(kRestoreFailed);
    }
    // A restored older backup is brought up to the current schema like any connect.
    Database.Connect();
    return result;
}
