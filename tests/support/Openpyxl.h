#pragma once
// The Python interpreter that can read a written workbook back with openpyxl; empty when
// none can. Debian's interpreter first: the package list installs openpyxl for it.
#include <QProcess>
#include <QStandardPaths>
#include <QString>

inline QString Openpyxl_Python()
{
    for (const QString& p : {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
        if (p.isEmpty())
            continue;
        QProcess probe;
        probe.start(p, {"-c", "import openpyxl"});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return p;
    }
    return QString();
}
