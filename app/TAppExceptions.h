#pragma once
// Where an error that no handler caught ends: kept from the operator as before, but
// written to stderr and to the station's log file so that it is never lost.

#include <QString>

class QObject;

class TAppExceptions
{
public:
    TAppExceptions() = delete;
    static void AppException(QObject* Sender, const QString& Message);
    // Logs the exception being handled; call it only inside a catch block.
    static void CurrentException(QObject* Sender);
    // Portavo.log in the station folder, readable by the station's user only.
    static QString LogFileName();
};
