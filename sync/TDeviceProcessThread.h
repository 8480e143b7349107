#pragma once
// The dispatcher of a synchronisation run: its own thread walks the run's copies of the
// devices and, for every device with something to do, queues command 1 with the right
// kind on a worker of the run. A one-shot run ends once its workers have stayed idle
// for five passes; a continuous one (monitoring) ends on Stop.
//
// The dispatcher sleeps on a wait condition that pushed kinds, Stop and workers ending
// a command wake; it never calls the main thread until the run ends. The rings of the
// run's devices, with Skip, Done and the relay triggers, are guarded by the command
// queue's request lock, which the main thread takes too when it pushes kinds.
//
// Done passes a device over only in a one-shot run; in a continuous one every device not
// skipped is polled once a period, also while kinds for it keep coming.
//
// A write a panel refused and the synchronisation panel pushes again waits as a failed poll
// of that panel would (doubling with each refusal up to Max_Poll_Backoff), while the panel
// is polled on; a write the panel takes ends the wait.
//
// A device stays on the worker that holds a command of it until that worker is idle,
// so two workers never talk to one panel; a ring entry is taken only when the worker's
// queue has room for all its kinds, so nothing pushed is ever dropped.

#include "model/TDevice.h"
#include "model/TDevicesMan.h"
#include "sync/TDeviceThread.h"
#include "sync/TDeviceThreads.h"

#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TSynchronizeCommand;
class TDeviceProcessThread;

// The run's copies of its devices and the run's workers.
class TDeviceProcessList
{
public:
    using TThreadList = std::vector<TDeviceThread*>;

    // Copies Devices; makes as many workers as there are devices when that lies between
    // 1 and MaxWorkers, else MaxWorkers. The workers forward their events to OnBefore
    // and OnAfter and leave Threads when they end.
    TDeviceProcessList(TDeviceThreads& Threads, int MaxWorkers, const TDeviceList& Devices,
                       TDeviceThread::TBeforeEvent OnBefore, TDeviceThread::TAfterEvent OnAfter);
    // Frees the copies once no worker of the run can reach them any more; the workers
    // are not freed here.
    ~TDeviceProcessList();
    TDeviceProcessList(const TDeviceProcessList&) = delete;
    TDeviceProcessList& operator=(const TDeviceProcessList&) = delete;

    // The run's devices; their rings, Skip, Done and relay triggers only under their
    // TDevice::Run_State_Lock while the run is active.
    TDeviceList& Devices();
    const TThreadList& Threads() const { return FThreads; }

    TDeviceThread::TBeforeEvent OnBefore() const;
    void SetOnBefore(TDeviceThread::TBeforeEvent Value);
    TDeviceThread::TAfterEvent OnAfter() const;
    void SetOnAfter(TDeviceThread::TAfterEvent Value);

private:
    friend class TDeviceProcessThread;
    struct TShared;
    // One more worker of the run, registered and started; none once the run is ending.
    TDeviceThread* Add_Worker();
    std::shared_ptr<TShared> FShared;
    TThreadList FThreads;
    TDeviceThreads& FRegistry;
    TDeviceThread::TBeforeEvent FBefore;
    TDeviceThread::TAfterEvent FAfter;
    TDeviceThread::TFinishEvent FFinish;
};

class TDeviceProcessThread : public QThread
{
public:
    using TFinishEvent = std::function<void(TDeviceProcessThread* Sender, int64_t Key)>;

    // Not suspended, the run starts at once. Threads is the registry the workers are
    // made in (the station's by default).
    TDeviceProcessThread(bool CreateSuspended, int MaxWorkers, bool Continuous, const TDeviceList& Devices,
                         TDeviceThread::TBeforeEvent OnBefore, TDeviceThread::TAfterEvent OnAfter,
                         TFinishEvent OnFinish, TDeviceThreads* Threads = nullptr);
    ~TDeviceProcessThread() override;

    int MaxWorkers() const { return FMaxWorkers; }
    bool Continuous() const { return FContinuous; }
    TDeviceProcessList& List() { return *FList; }

    TFinishEvent OnFinish() const;
    void SetOnFinish(TFinishEvent Value);

    // Main thread. Kinds that hold a command go onto the ring of every device of the run,
    // whose Done is cleared.
    void Add_Kinds_All(TDevice::TDeviceSynchronizeCommandParams Kinds);
    // The same for the first device of the run with that code, whose Done and Skip take
    // the values given. For a device removed from the run only its writes are kept, held
    // for its return.
    void Add_Kinds_Device(bool Done, bool Skip, TDevice::TDeviceSynchronizeCommandParams Kinds, int64_t Code);
    // Queues the relay triggers of Command for the device with that code.
    void Queue_Relay_Trigger(const TSynchronizeCommand& Command, int64_t Code);
    // Main thread. The device with that code leaves the run: nothing more is queued for
    // it, its commands no worker has taken yet are taken off the workers (their kinds kept
    // should it come back), its command under way stops before its next request to the
    // panel, and a worker beyond the run's devices left ends once idle.
    void Remove_Device(int64_t Code);
    // A device removed comes back to the run with the kinds it was owed.
    void Restore_Device(int64_t Code);
    // A device removed is gone for good (its deletion went through): what was kept for
    // its return is dropped, and a one-shot run no longer waits for it.
    void Drop_Device(int64_t Code);
    // Whether the device with that code was removed and its deletion went through.
    bool Device_Gone(int64_t Code);
    // Whether a worker still runs a command of the device with that code.
    bool Device_Running(int64_t Code);
    // Main thread. A stored device the run does not hold joins it, a worker made for it
    // while the run has fewer than its devices and MaxWorkers: a continuous run polls it
    // from its next pass. It is owed none of the kinds pushed before it came (a one-shot
    // run passes it over until kinds are pushed for it). False when the run holds that
    // code already, removed or not.
    bool Add_Device(const TDevice& Device);
    // Main thread. The run's device with that code takes the stored settings of Device
    // (address, port, number, panel settings) when they differ; its kinds, relay triggers,
    // marks, poll pace and what the run counted of it stay. They are taken at once when no
    // worker runs a command of it, else as that command ends: an exchange under way is
    // never changed under its worker. False when the run does not hold it (or has removed
    // it) or nothing differs.
    bool Change_Device(const TDevice& Device);
    // The codes of the run's devices, those removed left out.
    std::vector<int64_t> Device_Codes();
    // Asks the run to end; it finishes its workers, empties the rings and raises OnFinish.
    void Stop();
    bool Stop_Requested() const;

    // A panel's next monitoring cycle begins no sooner than this many ms after its last
    // one began (never below Min_Poll_Period); a panel whose cycle failed waits twice as
    // long for each failure in a row, up to Max_Poll_Backoff; a write pushed again after
    // the panel refused it waits the same way from that refusal. Logs waiting on a panel
    // are read back to back inside one cycle. Set before the run starts.
    void Set_Poll_Period(int64_t MSec);
    int64_t Poll_Period() const { return FPoll_Period; }
    static constexpr int64_t Default_Poll_Period = 250;
    static constexpr int64_t Min_Poll_Period = 100; // the database monitor's period
    static constexpr int64_t Max_Poll_Backoff = 4000;

    // Starts a run made suspended; once only.
    void Start();
    bool Started() const { return FStarted; }

    // Queues the kinds of one set on Worker for Device, in the order monitoring,
    // synchronise, update, relay trigger.
    static void Queue_Kinds(TDeviceThread* Worker, TDevice* Device, TDevice::TDeviceSynchronizeCommandParams Kinds);
    // Command kinds in a set (monitoring, synchronise, update, relay trigger).
    static int Kind_Count(TDevice::TDeviceSynchronizeCommandParams Kinds);

    // Idle passes a one-shot run waits for, and the pause after each.
    static constexpr int Idle_Passes = 5;
    static constexpr int64_t Idle_Pass_Wait = 20;
    static constexpr int64_t Worker_Wait = 30000;

protected:
    void run() override;

private:
    // The index of the worker for device I of the run: the one still holding a command of
    // it, else a free one (its last one first), else -1. Under the request lock.
    int Find_Worker(int I);
    bool Any_Busy();
    // Index of the first device of the run with that code, removed or not as asked; -1
    // when none. Under the request lock.
    int Index_Of(int64_t Code, bool Removed) const;
    // The run's devices now (devices join during the run).
    int Device_Count() const;
    // Ends idle workers while the run has more than devices left (one at least stays).
    void Retire_Spare_Workers();
    void Finish_Run();
    // Wakes the dispatcher (kinds pushed, Stop, a worker ended a command).
    void Wake();
    // Sleeps until woken after Generation, Stop, or MSec ms; False on Stop.
    bool Sleep(uint64_t Generation, int64_t MSec);
    uint64_t Generation() const;

    const int FMaxWorkers;
    const bool FContinuous;
    TDeviceThreads& FThreads;
    std::unique_ptr<TDeviceProcessList> FList;
    std::shared_ptr<TDeviceProcessList::TShared> FShared;
    std::atomic<bool> FStarted{false};
    std::atomic<int64_t> FPoll_Period{Default_Poll_Period};
};
