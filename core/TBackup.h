#pragma once
// Backup and restore of the file database: one zlib stream of the database file in a
// dated ".zdc" file, with a progress bar.

#include "core/Types.h"
#include "core/tarnStream.h"

#include <QString>
#include <QtGlobal>
#include <functional>

class QFileDevice;
class QProgressBar;
class TVeritabani;

class TBackup
{
public:
    // The bar is not owned; it may be null.
    explicit TBackup(QProgressBar* ProgressBar);

    // Compresses Source into Target; a failure is told to the operator.
    bool Backup(const QString& Source, const QString& Target);
    // The same into a file already open for writing, flushed at the end.
    bool Backup(const QString& Source, QFileDevice& Target);
    // Inflates Source into Target; a failure is told to the operator.
    bool Restore(const QString& Source, const QString& Target);

    // Folder (ending in "/") + "yyyy_MM_dd - hh_mm_ss.zdc" of the moment.
    static QString BackupFileName(const QString& Folder, TDateTime Moment);

    // Backs up the database file of the database object: every connection is closed
    // and the write-ahead log folded into the file first; reopened afterwards.
    static bool SaveDatabase(TVeritabani& Database, const QString& Target, TBackup& Runner);
    // Why a restore failed; the live database is left as it was in every case.
    enum TRestoreProblem { rpNone, rpCannotRead, rpNotStationBackup, rpDamaged, rpCannotWrite };
    // "Yedek açma işlemi başarısızlıkla sonuçlandı!" and a line naming the reason.
    static QString RestoreFailedText(TRestoreProblem Problem);
    // Restores a backup over the database file: inflated into a new file next to it,
    // checked to open as a station database, and only then put in place. Nothing of the
    // attempt stays in the folder. A failure is told to the operator with its reason.
    static bool LoadDatabase(TVeritabani& Database, const QString& Source, TBackup& Runner);
    // A backup inflating beyond this many times its own size (or beyond the free
    // space) is taken for damaged: "Yedek dosyası bozuk."
    static constexpr qint64 MaxInflation = 64;
    // Off: backups are written as on a file system without unnamed files (tests).
    static inline bool Unnamed_Files = true;
    // The calls that put a finished backup at its name; null: the system's linkat and
    // renameat (tests put failing ones in their place).
    static inline int (*Link_At)(int, const char*, int, const char*, int) = nullptr;
    static inline int (*Rename_At)(int, const char*, int, const char*) = nullptr;
    // A backup refused because others may rename files in its folder.
    static QString SharedFolderText();
    // A small backup may always inflate this far: a nearly empty database compresses
    // beyond the ratio, and this much harms nothing.
    static constexpr qint64 MinInflationBound = qint64(16) << 20;

private:
    // Runs a compression with the bar showing its progress; a failure is told.
    bool Compress(const std::function<bool(const tarnStream::TCompressEvent& Progress)>& Run);
    void Show(int Max, int Position, bool Visible);
    QProgressBar* FProgressBar;
};
