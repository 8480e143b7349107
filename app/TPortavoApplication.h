#pragma once
// The application object: an exception that leaves an event handler goes to
// TAppExceptions and the program carries on.

#include <QApplication>
#include <functional>

class TPortavoApplication : public QApplication
{
public:
    TPortavoApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* Receiver, QEvent* Event) override;

    // Runs one delivery; what it throws is logged and the delivery counts as not handled.
    static bool Deliver(QObject* Receiver, const std::function<bool()>& Delivery);
};
