/*
 * Passes Qt's event dispatch through Deliver, so a throwing handler yields false.
 */
#include "app/TPortavoApplication.h"

bool TPortavoApplication::notify(QObject* Receiver, QEvent* Event)
{
    return Deliver(Receiver, [&] { return QApplication::notify(Receiver, Event); });
}


