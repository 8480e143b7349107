/*
 * Passes calls from a worker to the main thread through Qt's event queue. Synchronize keeps its
 * call record on the worker's stack, which works because the worker blocks until the main thread
 * has run the call; an exception travels back in that record. After_Thread_End posts without
 * blocking, so the ending thread can finish.
 */
#include "core/TMainThread.h"
#include "core/TThreadSanitizer.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>

namespace {

thread_local std::function<bool()> tGate;

} // namespace

void TMainThread::Set_Thread_Gate(std::function<bool()> Open) { tGate = std::move(Open); }

bool TMainThread::IsCurrent()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // With no application object there is no event loop to post to, so every thread counts as the
    // main one.
    return !app || QThread::currentThread() == app->thread();
}

void TMainThread::Synchronize(const std::function<void()>& Proc)
{
    if (IsCurrent()) {
        Proc();
        return;
    }
    // The address is taken here because tGate, named inside the lambda, would mean the main
    // thread's own gate.
    const std::function<bool()>* gate = tGate ? &tGate : nullptr;
    if (gate && !(*gate)())
        return;
    struct TCall
    {
        const std::function<void()>* Proc;
        const std::function<bool()>* Gate;
        std::exception_ptr Error;
    } call{&Proc, gate, {}};
    TCall* c = &call;
    PORTAVO_TSAN_RELEASE(c);
    // Qt's own posting and its call object are Qt's business, not this thread's data.
    PORTAVO_TSAN_IGNORE_BEGIN();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [c] {
            PORTAVO_TSAN_ACQUIRE(c);
            try {
                if (!c->Gate || (*c->Gate)())
                    (*c->Proc)();
            } catch (...) {
                c->Error = std::current_exception();
            }
            PORTAVO_TSAN_RELEASE(c);
        },
        Qt::BlockingQueuedConnection);
    PORTAVO_TSAN_IGNORE_END();
    PORTAVO_TSAN_ACQUIRE(c);
    if (call.Error)
        std::rethrow_exception(call.Error);
}

void TMainThread::After_Thread_End(QThread* Thread, std::function<void()> Proc)
{
    PORTAVO_TSAN_RELEASE(Thread);
    // Qt's posting is Qt's business; the join makes the thread's end visible.
    PORTAVO_TSAN_IGNORE_BEGIN();
    QMetaObject::invokeMethod(
        Thread,
        [Thread, Proc = std::move(Proc)] {
            // Runs in the thread the QThread object belongs to, so the ending thread never waits
            // for itself.
            Thread->wait();
            Proc();
        },
        Qt::QueuedConnection);
    PORTAVO_TSAN_IGNORE_END();
}
