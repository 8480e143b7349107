#pragma once
// A test's helper thread that is ended however the case leaves its scope. A failed
// assertion then ends the case, not the program: a QThread freed while it runs aborts,
// and one left running reaches into the locals of a case that is over.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>
#include <memory>
#include <utility>

// Waits for Thread to end, the main thread's events running when called there.
inline void Wait_Running_Events(QThread& Thread)
{
    const bool main = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    while (!Thread.wait(QDeadlineTimer(1)))
        if (main)
            QCoreApplication::processEvents();
}

class TJoinedThread
{
public:
    // Runs Body on a Qt thread of its own, started at once. Stop, when given, makes Body
    // return early; the end of the scope calls it before it waits.
    explicit TJoinedThread(std::function<void()> Body, std::function<void()> Stop = {})
        : FStop(std::move(Stop)), FThread(QThread::create(std::move(Body)))
    {
        FThread->start();
    }
    ~TJoinedThread() { Stop_And_Join(); }
    TJoinedThread(const TJoinedThread&) = delete;
    TJoinedThread& operator=(const TJoinedThread&) = delete;

    // True once the thread has ended within Ms; the main thread's events do not run, so a
    // thread that needs them does not end here.
    bool Wait(unsigned long Ms) { return FThread->wait(QDeadlineTimer(qint64(Ms))); }
    bool Finished() const { return FThread->isFinished(); }
    QThread* Thread() const { return FThread.get(); }

    // Waits as long as it takes, the main thread's events running.
    void Join() { Wait_Running_Events(*FThread); }
    void Stop_And_Join()
    {
        if (FStop)
            FStop();
        Join();
    }

private:
    std::function<void()> FStop;
    std::unique_ptr<QThread> FThread;
};
