/*
 * Takes over Qt's message handler from construction to destruction; the texts go to a static list
 * that all instances share and that outlives them.
 */
#pragma once
// Keeps Qt's warnings while it lives (Seen(), emptied by the test).

#include <QString>
#include <QStringList>
#include <QtGlobal>

class TWarnings
{
public:
    TWarnings() { FPrevious = qInstallMessageHandler(&TWarnings::Keep); }
    ~TWarnings() { qInstallMessageHandler(FPrevious); }
    static QStringList& Seen()
    {
        static QStringList seen;
        return seen;
    }

private:
    static void Keep(QtMsgType Type, const QMessageLogContext&, const QString& Text)
    {
        // Critical messages are kept too.
        if (Type != QtDebugMsg && Type != QtInfoMsg)
            Seen() << Text;
    }
    QtMessageHandler FPrevious = nullptr;
};
