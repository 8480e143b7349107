#include "core/TGlobals.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString withSlash(QString s)
{
    if (!s.isEmpty() && !s.endsWith('/'))
        s += '/';
    return s;
}
} // namespace

QString TGlobals::ProgramFolder()
{
    return withSlash(QCoreApplication::applicationDirPath());
}

QString TGlobals::SettingsFolder()
{
    const QString home = qEnvironmentVariable("PORTAVO_HOME");
    if (!home.isEmpty())
        return withSlash(QDir::cleanPath(home));
    return withSlash(QDir::homePath()) + QStringLiteral(".local/share/Portavo/");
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
