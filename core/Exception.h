#pragma once
// The one exception hierarchy of the station. Every error carries the original's message text.

#include <QString>
#include <QByteArray>
#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(const QString& message) : FMessage(message), FUtf8(message.toUtf8()) {}

    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Declares a subclass that only names a kind of error: PORTAVO_EXCEPTION(EListError, Exception)
#define PORTAVO_EXCEPTION(Name, Base)                                  \
    class Name : public Base                                           \
    {                                                                  \
    public:                                                            \
        explicit Name(const QString& message) : Base(message) {}       \
    }

PORTAVO_EXCEPTION(EListError, Exception);     // index out of bounds and similar list misuse
PORTAVO_EXCEPTION(EConvertError, Exception);  // text that is not a number or date
PORTAVO_EXCEPTION(EStreamError, Exception);   // stream and compression failures
PORTAVO_EXCEPTION(EDatabaseError, Exception); // database connection and query failures
