#pragma once
// Periodic worker component: OnExecute runs on a worker thread of its own and
// OnExecuteSync on the main thread every Interval ms, optionally for MaxWorkTime ms in
// all; OnStop (when stopped) and OnCompleted (always) report the end on the main thread.
// The worker is created on first use and frees itself when it ends.
//
// Destroying the component stops every worker it started and waits for each to end
// (keeping the main thread's events running meanwhile), so no worker is left calling
// into freed memory. Destroyed from inside one of its own main-thread handlers, the
// worker that is waiting for that handler is cut loose instead: it calls nothing more
// and frees itself.

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class TQenThread : public QObject
{
public:
    // RemainingTime is what is left of MaxWorkTime (meaningless without a limit);
    // setting AStop ends the work.
    using TExecuteEvent = std::function<void(QObject* Sender, int64_t RemainingTime, bool& AStop)>;
    using TCompletedEvent = std::function<void(QObject* Sender, int64_t RemainingTime)>;

    class TQenThreadClass : public QThread
    {
    public:
        TQenThreadClass(bool CreateSuspended, int64_t AMaxWorkTime, uint32_t AInterval, TQenThread* AOwner);

        // Sets the stop flag, then waits the smaller of Interval and 1000 ms with the
        // main thread's events running.
        void Stop();
        // Stops AThread when assigned and forgets it; the worker frees itself.
        static void ThreadStop(TQenThreadClass*& AThread);

    protected:
        void run() override;

    private:
        friend class TQenThread;
        void RequestStop();
        void SetPaused(bool APaused);
        // Runs Proc with the owner on the main thread and waits; nothing once cut loose.
        void CallOwner(const std::function<void(TQenThread&)>& Proc);

        std::atomic<TQenThread*> FOwner;
        const int64_t FMaxWorkTime;
        std::atomic<int64_t> FRemainingTime{0};
        const uint32_t FInterval;
        std::atomic<bool> FStopped{false};
        std::mutex FMutex;
        std::condition_variable FWake;
        bool FPaused;
        bool FInOwnerCall = false; // main thread only
    };

    explicit TQenThread(QObject* AOwner = nullptr);
    ~TQenThread() override;

    // The end of loading from a stored form: starts a worker when Enabled.
    void Loaded();

    int64_t MaxWorkTime() const { return FMaxWorkTime; }
    void SetMaxWorkTime(int64_t Value) { FMaxWorkTime = Value; }
    uint32_t Interval() const { return FInterval; }
    void SetInterval(uint32_t Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);

    void Stop();

    TCompletedEvent OnCompleted;
    TExecuteEvent OnExecute;
    TExecuteEvent OnExecuteSync;
    TCompletedEvent OnStop;

private:
    void UpdateThread();
    void WorkerEnded(TQenThreadClass* AThread);

    TQenThreadClass* FThread = nullptr;
    int64_t FMaxWorkTime = -1;
    uint32_t FInterval = 1;
    bool FEnabled = false;
    // Every worker started and not yet ended, including ones Stop forgot.
    std::vector<QPointer<TQenThreadClass>> FWorkers;
};
