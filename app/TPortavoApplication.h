#pragma once
// The application object: an exception that leaves an event handler goes to
// TAppExceptions and the program carries on.

#include "app/TAppExceptions.h"

#include <QApplication>

class TPortavoApplication : public QApplication
{
public:
    TPortavoApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* Receiver, QEvent* Event) override;

    // Runs one delivery; what it throws is logged and the delivery counts as not handled.
    // A template, so that every event does not pay for a std::function.
    template <class F>
    static bool Deliver(QObject* Receiver, F&& Delivery)
    {
        try {
            return Delivery();
        } catch (...) {
            TAppExceptions::CurrentException(Receiver);
            return false;
        }
    }
};
