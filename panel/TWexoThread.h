#pragma once
// Periodic worker: a thread that, every Interval ms, runs OnExecute on the
// interface thread (through a synchronous call) until stopped or until the
// handler sets Terminate.
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TWexoThread;

using TWexoExecuteEvent = std::function<void(TWexoThread* Sender, bool& Terminate)>;

class TWexoKanal : public QThread
{
public:
    // What the component and its running thread share; outlives either of them.
    struct TShared
    {
        std::mutex Lock;
        TWexoThread* WexoThread = nullptr; // cleared when the component goes away
        TWexoExecuteEvent OnExecute;
        std::atomic<int> Interval{0};
        std::atomic<bool> Stop{false};
        std::atomic<bool> Pause{false};
        std::atomic<bool> Terminated{true};
    };

    explicit TWexoKanal(std::shared_ptr<TShared> shared);

protected:
    void run() override;

private:
    void Sync_Value();

    std::shared_ptr<TShared> FShared;
    // copies taken on the interface thread
    int FTempInterval = 0;
    bool FTempStop = false;
    bool FTempPause = false;
    TWexoExecuteEvent FTempOnExecute;
};

class TWexoThread
{
public:
    TWexoThread();
    ~TWexoThread();
    TWexoThread(const TWexoThread&) = delete;
    TWexoThread& operator=(const TWexoThread&) = delete;

    bool Start();
    bool Stop(int64_t TimeOut_MilliSeconds);
    void Pause();
    void Play();
    bool Stopped() const;

    int Interval() const { return FShared->Interval; }
    void SetInterval(int ms) { FShared->Interval = ms; }
    void SetOnExecute(TWexoExecuteEvent e);

private:
    // the running TWexoKanal frees itself when done; it is reached only through this
    std::shared_ptr<TWexoKanal::TShared> FShared;
    bool FStopped = true;
};
