/*
 * Runs a timed loop on a worker thread and reports to its component through blocking calls into
 * the main thread. The component holds the current worker in FThread and all unfinished ones in
 * FWorkers, since a stopped worker may outlast the wait in Stop. The mutex and condition variable
 * carry pause and stop requests to the loop. FOwner is the worker's way back to the component, and
 * the destructor cuts it before waiting.
 */
#include "core/TQenThread.h"
#include "core/TMainThread.h"
#include "core/tarnZaman.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <chrono>

// ---------------------------------------------------------------- worker

TQenThread::TQenThreadClass::TQenThreadClass(bool CreateSuspended, int64_t AMaxWorkTime, uint32_t AInterval,
                                             TQenThread* AOwner)
    : FOwner(AOwner), FMaxWorkTime(AMaxWorkTime), FInterval(AInterval), FPaused(CreateSuspended)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TQenThread::TQenThreadClass::RequestStop()
{
    {
        // The flag is atomic, yet it is set under the lock: otherwise the worker could test it,
        // miss the notification and then fall asleep.
        std::lock_guard lock(FMutex);
        FStopped = true;
    }
    FWake.notify_all();
}

void TQenThread::TQenThreadClass::SetPaused(bool APaused)
{
    {
        std::lock_guard lock(FMutex);
        FPaused = APaused;
    }
    FWake.notify_all();
}

void TQenThread::TQenThreadClass::Stop()
{
    uint32_t wait = 1000;
    try {
        wait = std::min<uint32_t>(FInterval, 1000);
        RequestStop();
    } catch (...) {
        wait = 1000;
    }
    // The worker may end and free itself while we wait: no member is touched from here on.
    QCoreApplication::processEvents();
    tarnZaman::Wait(wait);
    QCoreApplication::processEvents();
}

void TQenThread::TQenThreadClass::ThreadStop(TQenThreadClass*& AThread)
{
    if (!AThread)
        return;
    TQenThreadClass* thread = AThread;
    // Cleared before the wait, because events run during it and a handler may start a new worker
    // in the same variable; clearing it afterwards would lose that one.
    AThread = nullptr;
    try {
        thread->Stop();
    } catch (...) {
    }
}

void TQenThread::TQenThreadClass::CallOwner(const std::function<void(TQenThread&)>& Proc)
{
    TMainThread::Synchronize([&] {
        TQenThread* owner = FOwner.load();
        if (!owner)
            return;
        // Tells the destructor that this worker is blocked until Proc returns. If Proc destroys
        // the component, waiting for the worker there would never end.
        FInOwnerCall = true;
        try {
            Proc(*owner);
        } catch (...) {
        }
        FInOwnerCall = false;
    });
}

void TQenThread::TQenThreadClass::run()
{
    int64_t remaining = FMaxWorkTime;
    int64_t countdown = FInterval;
    // Long intervals are counted in steps of at most 1000 ms: an Interval of 5000 executes on
    // every fifth step. Time spent paused is not counted.
    const int64_t step = std::min<int64_t>(FInterval, 1000);

    while (!FStopped) {
        {
            // A pause takes hold between executions; a stop wakes both waits.
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return !FPaused || FStopped; });
            if (FWake.wait_for(lock, std::chrono::milliseconds(step), [this] { return FStopped.load(); }))
                break;
        }
        // The limit is counted down before executing and tested after it. With MaxWorkTime 3000
        // and Interval 1000 the handlers run three times, with 2000, 1000 and 0 left. A limit of 0
        // or less never counts down.
        if (remaining > 0) {
            remaining -= step;
            if (remaining < 1)
                remaining = 0;
        }
        countdown -= step;
        if (countdown < 1) {
            countdown = FInterval;
            FRemainingTime = remaining;
            // OnExecute uses the owner on this thread; the pointer stays valid because the
            // destructor waits for the worker before the component's memory goes.
            if (TQenThread* owner = FOwner.load()) {
                try {
                    if (owner->OnExecute) {
                        // The handler gets a copy, so setting it to false can't undo a stop
                        // requested meanwhile.
                        bool stop = FStopped;
                        owner->OnExecute(owner, remaining, stop);
                        if (stop)
                            FStopped = true;
                    }
                } catch (...) {
                }
            }
            CallOwner([this](TQenThread& o) {
                if (o.OnExecuteSync) {
                    bool stop = FStopped;
                    o.OnExecuteSync(&o, FRemainingTime, stop);
                    if (stop)
                        FStopped = true;
                }
            });
        }
        if (FMaxWorkTime > 0 && remaining < 1)
            break;
    }

    FRemainingTime = remaining;
    // A stop through a handler's AStop counts here too; running out of MaxWorkTime alone gives
    // only OnCompleted.
    if (FStopped)
        CallOwner([this](TQenThread& o) {
            if (o.OnStop)
                o.OnStop(&o, FRemainingTime);
        });
    CallOwner([this](TQenThread& o) {
        if (o.OnCompleted)
            o.OnCompleted(&o, FRemainingTime);
    });
    // Must be the last use of the owner: it removes this worker from FWorkers, so the destructor
    // no longer waits for it.
    CallOwner([this](TQenThread& o) { o.WorkerEnded(this); });
}

// ---------------------------------------------------------------- component

TQenThread::TQenThread(QObject* AOwner) : QObject(AOwner) {}

TQenThread::~TQenThread()
{
    if (FThread)
        Stop();
    for (const QPointer<TQenThreadClass>& worker : FWorkers) {
        if (worker) {
            // Also keeps WorkerEnded from erasing entries of FWorkers while the next loop runs
            // events and walks that list.
            worker->FOwner = nullptr;
            worker->RequestStop();
        }
    }
    for (QPointer<TQenThreadClass>& worker : FWorkers) {
        if (!worker)
            continue;
        if (worker->FInOwnerCall) {
            // We run inside this worker's call to us: it cannot end before we return.
            continue;
        }
        // Events keep running so that a worker blocked in a call to the main thread gets through.
        while (worker && !worker->wait(QDeadlineTimer(1)))
            QCoreApplication::processEvents();
        // Null when the worker's deleteLater already ran during the events; deleting null does
        // nothing.
        delete worker.data();
    }
}

void TQenThread::Loaded() { UpdateThread(); }

void TQenThread::SetInterval(uint32_t Value)
{
    // 0 becomes 1, since a step of 0 would never use up MaxWorkTime. A worker already created
    // keeps its old interval.
    if (Value != FInterval)
        FInterval = Value == 0 ? 1 : Value;
}

void TQenThread::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateThread();
}

void TQenThread::UpdateThread()
{
    if (!FThread) {
        FThread = new TQenThreadClass(true, FMaxWorkTime, FInterval, this);
        std::erase_if(FWorkers, [](const QPointer<TQenThreadClass>& w) { return w.isNull(); });
        FWorkers.emplace_back(FThread);
        FThread->start();
    }
    // A new worker starts paused and is let go here. Disabling only pauses it, so enabling again
    // resumes the same worker with its remaining time.
    FThread->SetPaused(!FEnabled);
}

void TQenThread::Stop()
{
    FEnabled = false;
    try {
        if (FThread)
            FThread->Stop();
        // If the worker ended during the first wait, WorkerEnded has cleared FThread; otherwise it
        // gets a second wait and is then forgotten.
        if (FThread)
            TQenThreadClass::ThreadStop(FThread);
    } catch (...) {
    }
}

void TQenThread::WorkerEnded(TQenThreadClass* AThread)
{
    // A worker forgotten by Stop may end after its replacement has started, and must not clear
    // that one.
    if (FThread == AThread) {
        FEnabled = false;
        FThread = nullptr;
    }
    std::erase_if(FWorkers, [AThread](const QPointer<TQenThreadClass>& w) { return w.data() == AThread; });
}
