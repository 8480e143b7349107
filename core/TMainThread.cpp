#include "core/TMainThread.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>

bool TMainThread::IsCurrent()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void TMainThread::Synchronize(const std::function<void()>& Proc)
{
    if (IsCurrent()) {
        Proc();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                Proc();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}
