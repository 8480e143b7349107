#pragma once
// Reading a written workbook back with openpyxl, so what the file holds is checked by
// another program rather than by our own model.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Python lines a read-back script starts with: shown(cell) is the text a typed cell shows
// by its number format (dates "dd.mm.yyyy", times "hh:mm:ss", durations with whole hours,
// whole numbers without a fraction), a text as it stands, None for an empty cell;
// kind(cell) the type openpyxl read ("datetime", "time", "timedelta", "int", "str", ...).
inline const char* Openpyxl_Shown = R"PY(
import datetime
def shown(c):
    v = c.value
    if v is None:
        return None
    if isinstance(v, datetime.timedelta):
        s = int(round(v.total_seconds()))
        return "%02d:%02d:%02d" % (s // 3600, s % 3600 // 60, s % 60)
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        f = c.number_format.lower()
        parts = []
        if "yy" in f:
            parts.append(v.strftime("%d.%m.%Y"))
        if "h" in f:
            parts.append(v.strftime("%H:%M:%S"))
        return "  ".join(parts)
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    if isinstance(v, (int, float)):
        return str(v)
    return v
def kind(c):
    return None if c.value is None else type(c.value).__name__
)PY";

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
    p.start(python, {"-c", QString::fromUtf8(Openpyxl_Shown) + QString::fromUtf8(Script), File});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
