/*
 * Creates folders and files with owner-only modes through POSIX calls. MakeFolder collects the
 * missing ancestors, then creates each and sets its mode; CreateFile sets the mode through the
 * open descriptor, Protect by path. InStationFolder compares cleaned absolute paths as text.
 */
#include "core/TPrivatePath.h"

#include "core/TGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// chmod, not the umask-filtered mode of open/mkdir: the mode holds whatever the umask.
bool setMode(const QString& Path, mode_t Mode)
{
    return ::chmod(QFile::encodeName(Path).constData(), Mode) == 0;
}
} // namespace

bool TPrivatePath::MakeFolder(const QString& Folder, bool Force)
{
    if (Folder.isEmpty())
        return false;
    const QString path = QDir::cleanPath(QFileInfo(Folder).absoluteFilePath());
    // The missing folders from the outermost down, so each new one is private at once.
    QStringList missing;
    for (QString p = path; !p.isEmpty() && !QFileInfo(p).exists(); p = QFileInfo(p).path()) {
        missing.prepend(p);
        if (QFileInfo(p).path() == p)
            break;
    }
    for (const QString& p : missing) {
        // A failed mkdir is accepted when the folder exists by now, for instance because another
        // process made it first.
        if (::mkdir(QFile::encodeName(p).constData(), 0700) != 0 && !QFileInfo(p).isDir())
            return false;
        setMode(p, 0700);
    }
    if (!QFileInfo(path).isDir())
        return false;
    return !Force || setMode(path, 0700);
}

bool TPrivatePath::CreateFile(const QString& File)
{
    // Without O_TRUNC an existing file keeps its content.
    const int fd = ::open(QFile::encodeName(File).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

bool TPrivatePath::Protect(const QString& File)
{
    return !QFileInfo::exists(File) || setMode(File, 0600);
}

bool TPrivatePath::InStationFolder(const QString& Path)
{
    // The trailing slash keeps siblings out: for a station folder /a/st, /a/st2/x does not match,
    // nor does /a/st itself.
    const QString station = QDir::cleanPath(QFileInfo(TGlobals::SettingsFolder()).absoluteFilePath()) + u'/';
    return QDir::cleanPath(QFileInfo(Path).absoluteFilePath()).startsWith(station);
}
