/*
 * Builds the station's paths and makes sure the report layout file exists. The settings, macro,
 * report, data and export paths all derive from SettingsFolder, so PORTAVO_HOME moves them
 * together. The report engine must be stored through ReportCompiler before CompileReportsIfMissing
 * meets a missing file.
 */
#include "core/TGlobals.h"

#include "core/Exception.h"
#include "core/TPrivatePath.h"
#include "core/tarnStr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString TGlobals::ProgramFolder()
{
    return tarnStr::Slash_Ekle(QCoreApplication::applicationDirPath());
}

QString TGlobals::SettingsFolder()
{
    const QString home = qEnvironmentVariable("PORTAVO_HOME");
    // An empty variable counts as unset.
    if (!home.isEmpty())
        return tarnStr::Slash_Ekle(QDir::cleanPath(home));
    return tarnStr::Slash_Ekle(QDir::homePath()) + QStringLiteral(".local/share/Portavo/");
}

QString TGlobals::DataFolder()
{
    return SettingsFolder() + QStringLiteral("Data/");
}

QString TGlobals::SettingsFileName()
{
    return SettingsFolder() + QStringLiteral("Settings.ini");
}

QString TGlobals::MacroFileName()
{
    return SettingsFolder() + QStringLiteral("Makro.ini");
}

QString TGlobals::ReportsFileName()
{
    return SettingsFolder() + QStringLiteral("Reports.rpt");
}

QString TGlobals::ExportsFolder()
{
    const QString folder = SettingsFolder() + QStringLiteral("Exports/");
    QDir().mkpath(folder);
    return folder;
}

QString TGlobals::Dialog_Folder(const QString& Folder)
{
    const QString folder = tarnStr::Trim(Folder);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return QDir(folder).absolutePath();
    return QDir::homePath();
}

bool TGlobals::SameTextNormalized(const QString& A, const QString& B)
{
    const auto normal = [](const QString& s) { return tarnStr::Kucuk_Harfe_Cevir_Ingilizce(tarnStr::Bosluk_At(s)); };
    return normal(A) == normal(B);
}

QString TGlobals::VersionText(int Groups, int64_t Value)
{
    QString result;
    // Each pass splits off the last decimal digit: 1002 with Groups 2 yields "2", then "0.2", and
    // the remaining 10 goes in front. A value that runs out early stops there, so 12 with Groups 3
    // gives "1.2".
    do {
        const QString digit = QString::number(Value % 10);
        result = result.isEmpty() ? digit : digit + QLatin1Char('.') + result;
        Value /= 10;
        if (Value == 0)
            return result;
        --Groups;
    } while (Groups > 0);
    return QString::number(Value) + QLatin1Char('.') + result;
}

std::function<void(const QString&)>& TGlobals::ReportCompiler()
{
    // One function object for the whole program, empty until a caller assigns through the returned
    // reference.
    static std::function<void(const QString&)> compiler;
    return compiler;
}

void TGlobals::CompileReportsIfMissing()
{
    const QString file = ReportsFileName();
    if (QFileInfo::exists(file))
        return;
    if (!ReportCompiler())
        throw Exception(QStringLiteral("Report layout file '%1' is missing").arg(file));
    TPrivatePath::MakeFolder(QFileInfo(file).absolutePath());
    // Protect has to follow the compiler, which is what creates the file; an exception from the
    // compiler skips it.
    ReportCompiler()(file);
    TPrivatePath::Protect(file);
}
