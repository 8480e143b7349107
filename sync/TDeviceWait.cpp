#include "sync/TDeviceWait.h"

#include "core/TMainThread.h"
#include "core/tarnZaman.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <limits>
#include <thread>

namespace {

struct TSignal
{
    std::mutex Mutex;
    std::condition_variable Raised;
};

TSignal& Signal()
{
    static TSignal s;
    return s;
}

bool On_Main_Thread() { return QCoreApplication::instance() && TMainThread::IsCurrent(); }

} // namespace

void TDeviceWait::Raise(bool Wake_Main)
{
    TSignal& s = Signal();
    {
        // Taken so that a waiter between its test and its sleep cannot miss the wake.
        std::lock_guard lock(s.Mutex);
    }
    s.Raised.notify_all();
    // The main thread raising is awake: its waits test what they wait for as its events return.
    if (Wake_Main && !TMainThread::IsCurrent())
        if (const QCoreApplication* app = QCoreApplication::instance())
            if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(app->thread()))
                d->wakeUp();
}

bool TDeviceWait::Until(const std::function<bool()>& Done, int64_t TimeOut, int64_t Step)
{
    const int64_t start = tarnZaman::MonotonicMSec();
    const bool limited = TimeOut != Infinite;
    auto left = [&] { return TimeOut - (tarnZaman::MonotonicMSec() - start); };
    Step = std::max<int64_t>(Step, 1);

    if (On_Main_Thread()) {
        // The tick bounds each sleep; events and wake-ups end it sooner.
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.start(int(Step));
        QCoreApplication::processEvents();
        for (;;) {
            if (Done())
                return true;
            if (limited && left() <= 0)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

    TSignal& s = Signal();
    for (;;) {
        int64_t step = Step;
        if (limited) {
            const int64_t l = left();
            if (l <= 0)
                return Done();
            step = std::min(step, l);
        }
        std::unique_lock lock(s.Mutex);
        if (s.Raised.wait_for(lock, std::chrono::milliseconds(step), Done))
            return true;
    }
}

void TDeviceWait::Pause(int64_t MSec)
{
    if (!On_Main_Thread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max<int64_t>(MSec, 0)));
        return;
    }
    // Asleep in the event loop, not ticking every millisecond: events run as they come
    // and the timer ends the pause.
    const int64_t end = tarnZaman::MonotonicMSec() + std::max<int64_t>(MSec, 0);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QCoreApplication::processEvents();
    for (int64_t left = end - tarnZaman::MonotonicMSec(); left > 0; left = end - tarnZaman::MonotonicMSec()) {
        timer.start(int(std::min<int64_t>(left, std::numeric_limits<int>::max())));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
