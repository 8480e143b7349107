/*
 * Runs a handler at intervals: a worker thread does the waiting, and the handler itself runs on
 * the interface thread. TWexoThread and its TWexoKanal work through a shared block, whose flags
 * carry stop and pause requests and tell when a run has ended. The worker copies the settings
 * after each wait, so a changed interval counts from the next round.
 */
#include "panel/TWexoThread.h"

#include "core/TMainThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>

TWexoKanal::TWexoKanal(std::shared_ptr<TShared> shared) : FShared(std::move(shared))
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

// Without a component the handler copy is empty, which ends the loop in run.
void TWexoKanal::Sync_Value()
{
    std::lock_guard g(FShared->Lock);
    FTempInterval = FShared->Interval;
    FTempStop = FShared->Stop;
    FTempPause = FShared->Pause;
    FTempOnExecute = FShared->WexoThread ? FShared->OnExecute : TWexoExecuteEvent();
}

void TWexoKanal::run()
{
    TMainThread::Synchronize([this] {
        FShared->Stop = false;
        FShared->Pause = false;
        Sync_Value();
        FShared->Terminated = false;
    });
    while (FTempOnExecute) {
        // a stop request is noticed within a millisecond of the wait
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < FTempInterval && !FShared->Stop)
            QThread::msleep(1);
        TMainThread::Synchronize([this] { Sync_Value(); });
        if (FTempStop)
            break;
        if (!FTempPause) {
            TMainThread::Synchronize([this] {
                TWexoExecuteEvent handler;
                TWexoThread* sender;
                {
                    // Only the copying is done under the lock; the handler runs after its release,
                    // so it may call SetOnExecute, which takes the same lock.
                    std::lock_guard g(FShared->Lock);
                    handler = FShared->OnExecute;
                    sender = FShared->WexoThread;
                }
                // the component is destroyed on the interface thread, so it
                // cannot go away while its handler runs here
                if (!sender || !handler)
                    return;
                bool terminate = FShared->Stop;
                handler(sender, terminate);
                if (terminate)
                    FShared->Stop = true;
            });
        }
    }
    TMainThread::Synchronize([this] { FShared->Terminated = true; });
}

TWexoThread::TWexoThread() : FShared(std::make_shared<TWexoKanal::TShared>())
{
    FShared->WexoThread = this;
}

TWexoThread::~TWexoThread()
{
    Stop(-1);
    std::lock_guard g(FShared->Lock);
    // A worker that outlasted the wait in Stop now finds no component, skips the handler and
    // leaves its loop.
    FShared->WexoThread = nullptr;
}

void TWexoThread::SetOnExecute(TWexoExecuteEvent e)
{
    std::lock_guard g(FShared->Lock);
    FShared->OnExecute = std::move(e);
}

bool TWexoThread::Start()
{
    if (!FShared->Terminated)
        return false;
    FShared->Stop = false;
    FShared->Terminated = false;
    auto* kanal = new TWexoKanal(FShared);
    kanal->start();
    FStopped = false;
    return true;
}

bool TWexoThread::Stop(int64_t TimeOut_MilliSeconds)
{
    if (Stopped())
        return false;
    FShared->Pause = true;
    FShared->Stop = true;
    // The worker's synchronous calls need this thread, so events are processed while waiting for
    // it to end.
    QCoreApplication::processEvents();
    if (!FShared->Terminated) {
        // With an interval of 1000 and a timeout of 0 or less, the limit is 1100 ms.
        const int64_t limit = TimeOut_MilliSeconds <= 0 ? FShared->Interval + 100 : TimeOut_MilliSeconds;
        QElapsedTimer t;
        t.start();
        while (!FShared->Terminated && t.elapsed() < limit) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        // a thread still running has been told to stop and frees itself
        FShared->Terminated = true;
    }
    FStopped = true;
    return true;
}

void TWexoThread::Pause()
{
    if (!Stopped())
        FShared->Pause = true;
}

void TWexoThread::Play()
{
    // Start does nothing while a run is active, so then only the pause is lifted.
    Start();
    FShared->Pause = false;
}

bool TWexoThread::Stopped() const { return FStopped || FShared->Terminated; }
