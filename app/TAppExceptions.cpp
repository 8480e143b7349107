/*
 * Turns an uncaught error into one line of text and sends it first to stderr, then to the end of a
 * log file. CurrentException finds the message of the exception in flight and hands it to
 * AppException, which builds and writes the line; no state is kept between calls.
 */
#include "app/TAppExceptions.h"

#include "core/Exception.h"
#include "core/TGlobals.h"
#include "core/TPrivatePath.h"
#include "core/tarnZaman.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QObject>
#include <cstdio>

QString TAppExceptions::LogFileName() { return TGlobals::SettingsFolder() + QStringLiteral("Portavo.log"); }

void TAppExceptions::CurrentException(QObject* Sender)
{
    try {
        // Rethrowing without an operand brings back the exception being handled, so the clauses
        // below can sort it by type; with none in flight it would end the program through
        // std::terminate.
        throw;
    } catch (const Exception& e) {
        AppException(Sender, e.Message());
    } catch (const std::exception& e) {
        AppException(Sender, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        AppException(Sender, QStringLiteral("unknown error"));
    }
}

void TAppExceptions::AppException(QObject* Sender, const QString& Message)
{
    QString where = QStringLiteral("-");
    if (Sender) {
        where = QString::fromLatin1(Sender->metaObject()->className());
        if (!Sender->objectName().isEmpty())
            where += ' ' + Sender->objectName();
    }
    const QString line = tarnZaman::ToQDateTime(tarnZaman::Now()).toString(Qt::ISODateWithMs) +
                         QStringLiteral(" unhandled error in ") + where + QStringLiteral(": ") + Message;
    std::fprintf(stderr, "Portavo: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
    TPrivatePath::MakeFolder(TGlobals::SettingsFolder());
    QFile f(LogFileName());
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Append keeps the earlier lines; when the file cannot be opened, the stderr line is all that
    // remains.
    if (f.open(QIODevice::Append | QIODevice::Text, owner)) {
        // a file made by someone else keeps no wider access either
        f.setPermissions(owner);
        f.write((line + '\n').toUtf8());
    }
}
