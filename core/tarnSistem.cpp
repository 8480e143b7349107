#include "core/tarnSistem.h"

#include "core/tarnMath.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>

#include <cmath>
#include <sys/resource.h>

namespace {

// "Key:   123 kB" lines of /proc/meminfo and /proc/self/status, in bytes; -1 when absent.
double procValue(const QByteArray& text, const char* key)
{
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith(key) || line.size() <= qsizetype(strlen(key)) || line[qsizetype(strlen(key))] != ':')
            continue;
        const QList<QByteArray> parts = line.mid(qsizetype(strlen(key)) + 1).simplified().split(' ');
        bool ok = false;
        const double v = parts.value(0).toDouble(&ok);
        if (!ok)
            return -1;
        return parts.value(1) == "kB" ? v * 1024 : v;
    }
    return -1;
}

QByteArray readProc(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); // proc files report size 0
}

} // namespace

void tarnSistem::Thread_Safe_Terminate(QThread* AThread)
{
    if (!AThread)
        return;
    try {
        AThread->requestInterruption();
        tarnZaman::Zaman_Ver(1000, 0);
    } catch (...) {
    }
}

void tarnSistem::SetFocus(QWidget* AWinControl)
{
    // isVisible and isEnabled already account for every parent and the shown window.
    if (AWinControl && AWinControl->isVisible() && AWinControl->isEnabled()
        && AWinControl->focusPolicy() != Qt::NoFocus)
        AWinControl->setFocus(Qt::OtherFocusReason);
}

QString tarnSistem::Boyut_Str(double V)
{
    auto text = [](double v, const char* unit) {
        return tarnMath::Str_Float(tarnMath::RoundTo(v, 0), QString()) + QLatin1String(unit);
    };
    if (V / 1073741824.0 > 1)
        return text(V / 1073741824.0, " GB");
    if (V / 1048576.0 > 1)
        return text(V / 1048576.0, " MB");
    if (V / 1024.0 > 1)
        return text(V / 1024.0, " KB");
    return text(V, " Byte(s)");
}

TBellekDurumu tarnSistem::Bellek_Durumu()
{
    TBellekDurumu r;
    const QByteArray mem = readProc(QStringLiteral("/proc/meminfo"));
    r.Kapasite = std::max(0.0, procValue(mem, "MemTotal"));
    double avail = procValue(mem, "MemAvailable");
    if (avail < 0) // kernels before 3.14
        avail = std::max(0.0, procValue(mem, "MemFree")) + std::max(0.0, procValue(mem, "Buffers"))
                + std::max(0.0, procValue(mem, "Cached"));
    r.Bos = avail;
    r.Kullanilan = r.Kapasite - r.Bos;
    r.Kapasite_Str = Boyut_Str(r.Kapasite);
    r.Kullanilan_Str = Boyut_Str(r.Kullanilan);
    r.Bos_Str = Boyut_Str(r.Bos);
    r.Length = 64; // the size of the Windows status record, kept for callers that show it
    r.Toplam_Sayfa_Dosyasi = r.Kapasite + std::max(0.0, procValue(mem, "SwapTotal"));
    r.Bos_Sayfa_Dosyasi = r.Bos + std::max(0.0, procValue(mem, "SwapFree"));

    // The process's address space: its limit when one is set, else the 47-bit user space.
    rlimit lim{};
    double total = 140737488355328.0;
    if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
        total = double(lim.rlim_cur);
    r.Toplam_Sanal_Bellek = total;
    r.Bos_Sanal_Bellek = total - std::max(0.0, procValue(readProc(QStringLiteral("/proc/self/status")), "VmSize"));
    return r;
}

QString tarnSistem::Bilgisayar_Adi()
{
    return tarnStr::Trim(QSysInfo::machineHostName());
}

bool tarnSistem::Dizin_Olustur(const QString& Dizin)
{
    if (tarnStr::Trim(Dizin).isEmpty())
        return false;
    if (QFileInfo(Dizin).isDir())
        return true;
    return QDir().mkpath(Dizin);
}

QString tarnSistem::ExtractFilePath(const QString& FileName)
{
    const QString name = tarnStr::Trim(FileName);
    const qsizetype slash = name.lastIndexOf(u'/');
    return slash < 0 ? QString() : tarnStr::Slash_Ekle(name.left(slash + 1));
}

namespace {

QString fileNamePart(const QString& FileName)
{
    return FileName.mid(FileName.lastIndexOf(u'/') + 1);
}

// From the last dot of the name part, dot included; empty without one.
QString extensionOf(const QString& FileName)
{
    const QString name = fileNamePart(FileName);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

QString tarnSistem::ExtractFileNameNoExt(const QString& FileName)
{
    QString name = fileNamePart(FileName);
    QString ext = tarnStr::Trim(extensionOf(name));
    if (!ext.isEmpty() && !ext.startsWith(u'.'))
        ext.prepend(u'.');
    if (!ext.isEmpty())
        name.chop(ext.size());
    return name;
}

QString tarnSistem::Dosya_Adi_Ayarla(const QString& Dosya, QString Ext, bool Numaralandir)
{
    const QString folder = ExtractFilePath(Dosya);
    const QString name = ExtractFileNameNoExt(Dosya);
    if (tarnStr::Trim(Ext).isEmpty())
        Ext = extensionOf(Dosya);
    Ext = tarnStr::Trim(Ext);
    if (Ext.startsWith(u'.'))
        Ext.remove(0, 1);
    const QString dot = Ext.isEmpty() ? QString() : QStringLiteral(".");
    QString result = folder + name + dot + Ext;
    if (Numaralandir)
        for (int n = 0; QFileInfo::exists(result); ++n)
            result = folder + name + u'_' + QString::number(n) + dot + Ext;
    return result;
}

std::function<bool(const QString&)>& tarnSistem::Web_Link_Opener()
{
    static std::function<bool(const QString&)> opener = [](const QString& AURL) {
        return QDesktopServices::openUrl(QUrl::fromUserInput(AURL));
    };
    return opener;
}

intptr_t tarnSistem::GetWebLink(QWidget* AHandle, const QString& AURL, int ShowCmd)
{
    tarnZaman::Zaman_Ver(1, 0);
    // 33 stands for the shell's success codes, 2 (file not found) for a failure.
    return Web_Link_Opener() && Web_Link_Opener()(AURL) ? 33 : 2;
}

std::function<QByteArray()>& tarnSistem::Proc_Stat_Source()
{
    static std::function<QByteArray()> source = [] { return readProc(QStringLiteral("/proc/stat")); };
    return source;
}

bool tarnSistem::Parse_Proc_Stat(const QByteArray& Text, TSystemTimes& Times)
{
    for (const QByteArray& line : Text.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.value(0) != "cpu" || f.size() < 5)
            continue;
        // user nice system idle iowait irq softirq steal (guest times are inside user)
        uint64_t v[8] = {};
        for (int i = 0; i < 8 && i + 1 < f.size(); ++i) {
            bool ok = false;
            v[i] = f[i + 1].toULongLong(&ok);
            if (!ok)
                return false;
        }
        Times.Idle = v[3] + v[4];
        Times.Busy = v[0] + v[1] + v[2] + v[5] + v[6] + v[7];
        return true;
    }
    return false;
}

int tarnSistem::GetCPUUsage(TSystemTimes& PrevSystemTimes)
{
    TSystemTimes now;
    if (!Proc_Stat_Source() || !Parse_Proc_Stat(Proc_Stat_Source()(), now))
        return 0;
    // counters that went back (another source, a wrapped counter) give no load
    const uint64_t busy = now.Busy >= PrevSystemTimes.Busy ? now.Busy - PrevSystemTimes.Busy : 0;
    const uint64_t idle = now.Idle >= PrevSystemTimes.Idle ? now.Idle - PrevSystemTimes.Idle : 0;
    PrevSystemTimes = now;
    if (busy + idle == 0)
        return 0;
    return int(std::lround(double(busy) * 100.0 / double(busy + idle)));
}

bool tarnSistem::Sistem_Temp_Klasoru(QString& TempDir)
{
    TempDir = tarnStr::Trim(QDir::tempPath());
    return !TempDir.isEmpty();
}

QString tarnSistem::Sistem_Temp_Klasoru()
{
    QString dir;
    return Sistem_Temp_Klasoru(dir) ? tarnStr::Slash_Ekle(dir) : QString();
}

TSystemName tarnSistem::SystemName(QString& Build)
{
    // No service pack on Linux; the kernel release stands in for the build number.
    Build = QStringLiteral(" Build ") + QSysInfo::kernelVersion();
    // A current desktop: callers that size controls by the system pick the newest look.
    return wnWin10;
}

TSystemName tarnSistem::Sistem_Tipi()
{
    QString build;
    return SystemName(build);
}

QString tarnSistem::GetOSName()
{
    // PRETTY_NAME of os-release, e.g. "Debian GNU/Linux 12 (bookworm)".
    return tarnStr::Trim(QSysInfo::prettyProductName());
}
