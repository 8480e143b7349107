/*
 * Runs the commands of one queue on a thread of its own, one after another. Each pass snapshots
 * handlers and flags and takes a command under the queue's lock, then works without the lock,
 * going to the main thread only where a handler or a device copy needs it. The setters change the
 * same guarded fields and then wake the loop, so a change counts from the next snapshot. Once the
 * loop is left, a handed end still open is settled, the queue is told, OnFinish is called, and the
 * thread's end is reported to the main thread.
 */
#include "sync/TDeviceThread.h"

#include "core/TMainThread.h"
#include "core/TThreadSanitizer.h"
#include "sync/TDeviceThreadOwner.h"
#include "sync/TDeviceWait.h"

#include <chrono>

TDeviceThread::TDeviceThread(bool CreateSuspended, int64_t Key, TBeforeEvent OnBefore, TAfterEvent OnAfter,
                             TFinishEvent OnFinish)
    : FKey(Key),
      FCommands(std::make_unique<TDeviceCommandProccess>()),
      FOnBefore(std::move(OnBefore)),
      FOnAfter(std::move(OnAfter)),
      FOnFinish(std::move(OnFinish))
{
    // deleteLater leaves the delete to the event loop of the thread the worker object belongs to,
    // so the worker is not destroyed inside the call that asks for it.
    FCommands->FFree = [this] { deleteLater(); };
    if (!CreateSuspended)
        Start();
}

TDeviceThread::~TDeviceThread()
{
    // Freed on the main thread once the loop has ended (the end reaches it as an event).
    PORTAVO_TSAN_ACQUIRE(this);
    // Null once the registry has gone first. Otherwise Forget takes the worker off the registry's
    // lists, so they never keep a pointer to freed memory.
    if (TDeviceThreadOwner* registry = FRegistry.load())
        registry->Forget(this);
    TDeviceWait::Raise();
}

void TDeviceThread::Set_Flag(bool Stop, bool Skip)
{
    {
        std::lock_guard lock(FCommands->Lock());
        // Flags are only ever added: Set_Flag(false, true) on a stopped worker leaves Stop set.
        FStop = FStop || Stop;
        FSkip = FSkip || Skip;
    }
    if (Stop)
        FCommands->FStopping = true;
    FCommands->Wake_Worker();
}

void TDeviceThread::Finish() { Set_Flag(true, false); }
void TDeviceThread::SetSkip() { Set_Flag(false, true); }

bool TDeviceThread::Stop() const
{
    std::lock_guard lock(FCommands->Lock());
    return FStop;
}

bool TDeviceThread::Skip() const
{
    std::lock_guard lock(FCommands->Lock());
    return FSkip;
}

TDeviceThread::TBeforeEvent TDeviceThread::OnBefore() const
{
    std::lock_guard lock(FCommands->Lock());
    // Hands out a copy, so the caller can use it without holding the lock.
    return FOnBefore;
}

void TDeviceThread::SetOnBefore(TBeforeEvent Value)
{
    {
        std::lock_guard lock(FCommands->Lock());
        FOnBefore = std::move(Value);
    }
    // A command already taken still runs with the handlers of its own snapshot; the new one serves
    // from the next.
    FCommands->Wake_Worker();
}

TDeviceThread::TAfterEvent TDeviceThread::OnAfter() const
{
    std::lock_guard lock(FCommands->Lock());
    return FOnAfter;
}

void TDeviceThread::SetOnAfter(TAfterEvent Value)
{
    {
        std::lock_guard lock(FCommands->Lock());
        FOnAfter = std::move(Value);
    }
    FCommands->Wake_Worker();
}

TDeviceThread::TFinishEvent TDeviceThread::OnFinish() const
{
    std::lock_guard lock(FCommands->Lock());
    return FOnFinish;
}

void TDeviceThread::SetOnFinish(TFinishEvent Value)
{
    {
        std::lock_guard lock(FCommands->Lock());
        FOnFinish = std::move(Value);
    }
    FCommands->Wake_Worker();
}

void TDeviceThread::SetOnEnded(TEndedEvent Value)
{
    {
        std::lock_guard lock(FCommands->Lock());
        FOnEnded = std::move(Value);
    }
    FCommands->Wake_Worker();
}

void TDeviceThread::Start()
{
    bool expected = false;
    // Only the call that turns the flag from false to true starts the thread, so the registry may
    // call Start on a worker already running.
    if (FStarted.compare_exchange_strong(expected, true))
        start();
}

void TDeviceThread::Terminate()
{
    // This does not set Stop, so a loop is ended by calling Finish as well, as Shutdown does.
    requestInterruption();
    FCommands->Drivers().DeviceLib->Halt();
}

void TDeviceThread::Cut_Loose() { FCommands->Cut_Loose(); }

void TDeviceThread::run()
{
    TDeviceCommandProccess& queue = *FCommands;
    // Cut loose, the worker reaches the main thread no more, whatever it runs.
    TMainThread::Set_Thread_Gate([&queue] { return !queue.Is_Cut_Loose(); });
    // Declared outside the loop because OnFinish is called from the last snapshot after the loop
    // is left, also when an exception ended it.
    TSnapshot snap;
    try {
        for (;;) {
            TDeviceCommandInfo* command = nullptr;
            bool idle = true;
            bool settle = false;
            {
                std::unique_lock lock(queue.Lock());
                for (;;) {
                    // Taken anew on every turn, so a loop woken from its sleep sees changed
                    // handlers and flags before it takes a command.
                    snap.OnBefore = FOnBefore;
                    snap.OnAfter = FOnAfter;
                    snap.OnFinish = FOnFinish;
                    snap.OnEnded = FOnEnded;
                    snap.Stop = FStop;
                    snap.Skip = FSkip;
                    // An end handed to a main-thread waiter is settled before anything
                    // else is taken (its slot may come round again), and once it is due.
                    if (queue.FHanded && (snap.Stop || queue.Pending_Locked() ||
                                          std::chrono::steady_clock::now() >= queue.FHanded_Due)) {
                        settle = true;
                        break;
                    }
                    command = queue.Dequeue_Locked();
                    // Measured at the dequeue, so OnAfter is not told of commands queued while
                    // this one ran.
                    idle = !queue.Has_Pending();
                    // Stop wins over a command just dequeued, which is then not run. A command
                    // with Code 0 carries no work and is passed over below.
                    if (snap.Stop || (command && command->Code != 0))
                        break;
                    if (command)
                        continue;
                    // Nothing to do: sleep until an enqueue, Finish or a handler change.
                    const uint64_t wake = queue.FWake;
                    // Finish and handler changes queue no command; the changed wake count is what
                    // ends the sleep for them. Reading the count under the lock keeps a wake from
                    // slipping in between.
                    const auto woken = [&] { return queue.Pending_Locked() || queue.FWake != wake; };
                    if (queue.FHanded)
                        queue.FWork.wait_until(lock, queue.FHanded_Due, woken);
                    else
                        queue.FWork.wait(lock, woken);
                }
            }
            if (settle) {
                // No command has been taken in this pass yet, so starting over loses none.
                queue.Settle_Handed_End();
                continue;
            }
            if (snap.Stop)
                break;

            TDevice* device = command->Device;
            const bool run = !snap.Skip;
            // One call to the main thread before the command (its handler, then its device
            // copy) and one after (the copy back and the end state, then its handler).
            TDevice* copy = nullptr;
            const bool copied = command->FCopied;
            // The mark serves one run: a copy filled ahead must not be taken for fresh a second
            // time.
            command->FCopied = false;
            // With a copy ready and no OnBefore, the main thread is not called before the command.
            // With OnBefore the copy is filled again, after the handler has run.
            if (run && device && copied && !snap.OnBefore)
                copy = command->FCopy.get();
            else if (snap.OnBefore || (run && device)) {
                // The copy is made here and only filled on the main thread, which every
                // worker shares.
                if (run && device && !command->FCopy)
                    command->FCopy = std::make_unique<TDevice>();
                bool skip = false;
                bool stop = false;
                queue.Main_Thread_Call([&] {
                    if (snap.OnBefore) {
                        // A handler that throws is passed over, and the device copy is still made.
                        try {
                            snap.OnBefore(this, device, FKey, command, skip, stop);
                        } catch (...) {
                        }
                    }
                    if (run && device) {
                        try {
                            copy = queue.Copy_Device(*command);
                        } catch (...) {
                        }
                    }
                });
                // These count from the next snapshot; the current command still runs, as its skip
                // was decided before the handler was called.
                if (skip || stop)
                    Set_Flag(stop, skip);
            }
            if (run) {
                const uint8_t state = queue.Execute(*command, copy);
                // An end can go to a waiter only when there is a copy and no OnAfter to call.
                bool ended = copy && !snap.OnAfter && queue.Hand_End_To_Waiter(*command, state);
                bool stop = false;
                if (!ended && (copy || snap.OnAfter))
                    queue.Main_Thread_Call([&] {
                        queue.End_Command(*command, copy, state);
                        // Set before the handler runs, so a throwing OnAfter cannot lead to the
                        // command being ended twice.
                        ended = true;
                        if (snap.OnAfter) {
                            try {
                                snap.OnAfter(this, device, FKey, command, idle, stop);
                            } catch (...) {
                            }
                        }
                    });
                // Reached when there was neither a copy nor OnAfter, or when the main-thread call
                // returned without running because the worker was cut loose. The command ends here
                // on the worker, with no copy to write back.
                if (!ended)
                    queue.End_Command(*command, nullptr, state);
                if (stop)
                    Set_Flag(true, false);
            } else if (snap.OnAfter && command->State != TDeviceCommandProccess::csQueued) {
                // A skipped command is not executed; OnAfter hears of it only if its state has
                // already moved on from queued.
                bool stop = false;
                queue.Main_Thread_Call([&] {
                    try {
                        snap.OnAfter(this, device, FKey, command, idle, stop);
                    } catch (...) {
                    }
                });
                if (stop)
                    Set_Flag(true, false);
            }
            if (snap.OnEnded) {
                // Called for skipped commands too, since the worker is free again either way.
                try {
                    snap.OnEnded();
                } catch (...) {
                }
            }
        }
    } catch (...) {
    }
    try {
        // A loop left on Stop has settled this already; one left by an exception may not have.
        queue.Settle_Handed_End();
    } catch (...) {
    }
    queue.Loop_Ended();
    if (snap.OnFinish)
        queue.Main_Thread_Call([&] {
            try {
                snap.OnFinish(this, FKey);
            } catch (...) {
            }
        });
    // The main thread frees the worker once its thread is over (a join of a thread past
    // its last call to the main thread).
    TMainThread::After_Thread_End(this, [this] { FCommands->Thread_Ended(); });
}
