#include "app/TPortavoApplication.h"

#include "app/TAppExceptions.h"
#include "core/Exception.h"

bool TPortavoApplication::notify(QObject* Receiver, QEvent* Event)
{
    return Deliver(Receiver, [&] { return QApplication::notify(Receiver, Event); });
}

bool TPortavoApplication::Deliver(QObject* Receiver, const std::function<bool()>& Delivery)
{
    try {
        return Delivery();
    } catch (const Exception& e) {
        TAppExceptions::AppException(Receiver, e.Message());
    } catch (const std::exception& e) {
        TAppExceptions::AppException(Receiver, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        TAppExceptions::AppException(Receiver, QStringLiteral("unknown error"));
    }
    return false;
}
