#include "core/TMainThread.h"
#include "core/TThreadSanitizer.h"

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
    PORTAVO_TSAN_RELEASE(&error);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            PORTAVO_TSAN_ACQUIRE(&error);
            try {
                Proc();
            } catch (...) {
                error = std::current_exception();
            }
            PORTAVO_TSAN_RELEASE(&error);
        },
        Qt::BlockingQueuedConnection);
    PORTAVO_TSAN_ACQUIRE(&error);
    if (error)
        std::rethrow_exception(error);
}
