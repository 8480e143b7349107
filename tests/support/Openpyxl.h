#pragma once
// Reading a written workbook back with openpyxl, so what the file holds is checked by
// another program rather than by our own model.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// The Python interpreter that can read a written workbook back with openpyxl; empty when
// none can. Debian's interpreter first: the package list installs openpyxl for it.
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

// The JSON object Script prints for File (its first argument); a test failure and an
// empty object when openpyxl is missing or the script fails.
inline QJsonObject Openpyxl_Read(const char* Script, const QString& File)
{
    const QString python = Openpyxl_Python();
    if (python.isEmpty()) {
        ADD_FAILURE() << "python3 with openpyxl is missing (scripts/setup installs python3-openpyxl)";
        return {};
    }
    QProcess p;
    p.start(python, {"-c", QString::fromUtf8(Script), File});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
