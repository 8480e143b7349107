#pragma once
// The worker thread of device commands: it takes the commands of its own queue one at a
// time, runs each on its thread, and reports before and after each command through
// handlers that run on the main thread. It frees itself once its loop has ended and
// OnFinish has run.
//
// An idle worker sleeps on its queue: an enqueue, Finish or a change of handlers wakes
// it. Each pass takes a snapshot of the handlers and the Stop and Skip flags, and the
// next command, under the queue's lock; the loop reads only the snapshot.

#include "sync/TDeviceCommandProccess.h"

#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>

class TDeviceThreadOwner;

class TDeviceThread : public QThread
{
public:
    using TDeviceCommandInfo = TDeviceCommandProccess::TDeviceCommandInfo;
    using TBeforeEvent = std::function<void(TDeviceThread* Sender, TDevice* Device, int64_t Key,
                                            TDeviceCommandInfo* Command, bool& Skip, bool& Stop)>;
    using TAfterEvent = std::function<void(TDeviceThread* Sender, TDevice* Device, int64_t Key,
                                           TDeviceCommandInfo* Command, bool Idle, bool& Stop)>;
    using TFinishEvent = std::function<void(TDeviceThread* Sender, int64_t Key)>;
    // Runs on the worker's own thread once a command it took has ended: whoever hands it
    // work learns it is free without a call to the main thread.
    using TEndedEvent = std::function<void()>;

    // Not suspended, the thread starts at once.
    TDeviceThread(bool CreateSuspended, int64_t Key, TBeforeEvent OnBefore, TAfterEvent OnAfter,
                  TFinishEvent OnFinish);
    ~TDeviceThread() override;

    int64_t Key() const { return FKey; }
    TDeviceCommandProccess& Commands() { return *FCommands; }

    // Sets Stop: the loop ends at its next snapshot, after the running command.
    void Finish();
    bool Stop() const;
    bool Skip() const;
    // Skip and Stop, once set, stay set.
    void SetSkip();

    TBeforeEvent OnBefore() const;
    void SetOnBefore(TBeforeEvent Value);
    TAfterEvent OnAfter() const;
    void SetOnAfter(TAfterEvent Value);
    TFinishEvent OnFinish() const;
    void SetOnFinish(TFinishEvent Value);
    void SetOnEnded(TEndedEvent Value);

    // Starts a worker made suspended; once only, from any thread.
    void Start();
    bool Started() const { return FStarted; }
    // Asks the thread to end and halts its panel link: the exchange in progress ends and
    // none follows, whatever the running command does next. The loop itself only looks
    // at Stop.
    void Terminate();
    // Nothing more of this worker runs on the main thread: its calls there return at once.
    void Cut_Loose();

protected:
    void run() override;

private:
    friend class TDeviceThreads;

    struct TSnapshot
    {
        TBeforeEvent OnBefore;
        TAfterEvent OnAfter;
        TFinishEvent OnFinish;
        TEndedEvent OnEnded;
        bool Stop = false;
        bool Skip = false;
    };
    void Set_Flag(bool Stop, bool Skip);

    const int64_t FKey;
    std::unique_ptr<TDeviceCommandProccess> FCommands;
    // Guarded by the queue's lock.
    TBeforeEvent FOnBefore;
    TAfterEvent FOnAfter;
    TFinishEvent FOnFinish;
    TEndedEvent FOnEnded;
    bool FStop = false;
    bool FSkip = false;
    std::atomic<bool> FStarted{false};
    // The registry that made it; cleared when the registry goes first.
    std::atomic<TDeviceThreadOwner*> FRegistry{nullptr};
};
