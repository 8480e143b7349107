#pragma once
// The command queue of one device worker: a ring of ten records made once and reused,
// at most nine of them pending. One producer puts commands in (the main thread, or the
// synchronisation dispatcher's thread), the worker takes them and runs them on its own
// thread, and every command ends in a state code that maps to a status text.
//
// A command runs on its own copy of its device, taken on the main thread as it starts;
// what the command changed is assigned back to the caller's device on the main thread
// before the command's state becomes final, so a caller that waited sees the results
// and nothing reads a device while a worker writes it. Objects a command fills (log and
// user lists, the time-zone model) are shared with the caller, so a caller that gives up
// waiting never leaves the command writing into freed memory.

#include "core/Types.h"
#include "model/TAccessPeriodsManagement.h"
#include "model/TDevice.h"
#include "panel/TDeviceDrivers.h"
#include "panel/TPDeviceLib.h"

#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

class TDeviceThread;
class TSynchronizeCommand;

class TDeviceCommandProccess
{
public:
    static constexpr int Command_Count = 10;
    static constexpr int64_t Command_TimeOut = 30000;
    static constexpr int64_t Infinite_TimeOut = std::numeric_limits<int64_t>::max();
    static constexpr uint8_t Last_Code = 21;

    // State codes.
    enum : uint8_t {
        csQueued = 0,
        csDone = 1,
        csRunning = 2,
        csNo_Connection = 3,
        csWrite_Failed = 4,
        csRead_Failed = 5,
        csRelays_Not_Written = 6,
        csRelays_Not_Read = 7,
        csLogs_Not_Read = 8,
        csZones_Not_Written = 9,
        csZones_Not_Read = 10,
        csUsers_Not_Written = 11,
        csUsers_Not_Read = 12,
        csAccess_Groups_Not_Written = 13,
        csUnknown_Error = 14,
        csRollback_Failed = 15,
        csRollback_Done = 16,
        csSensors_Not_Read = 17,
        csPassword_Not_Changed = 18
    };

    class TDeviceCommandInfo
    {
    public:
        // A flag word, or an object the command fills or sends, shared with the caller.
        using TParam = std::variant<int32_t, std::shared_ptr<TPDeviceLib::TLogLib::TLogs>,
                                    std::shared_ptr<TPDeviceLib::TUserLib::TUsers>,
                                    std::shared_ptr<TAccessPeriodsManagement::TAccessPeriods>>;

        TDeviceCommandInfo();
        ~TDeviceCommandInfo();
        TDeviceCommandInfo(const TDeviceCommandInfo&) = delete;
        TDeviceCommandInfo& operator=(const TDeviceCommandInfo&) = delete;

        uint8_t Code = 0;
        // 0 queued, 2 running, then the final state once the results are back.
        std::atomic<uint8_t> State{0};
        TDevice* Device = nullptr; // the caller's; not owned
        TParam Param{int32_t(0)};
        TBytes Data;
        // What the code's preparer took on the main thread with the device copy; null
        // without one. Dropped as the command ends.
        std::shared_ptr<void> Prepared;
        // Its device left the run (being deleted): nothing more goes to the panel, the
        // command stops before its next request.
        std::atomic<bool> Cancelled{false};

        // The flag word; 0 when Param holds an object.
        int32_t Flags() const;
        // The object Param shares, when it is one of type T.
        template <class T> T* Object() const
        {
            const auto* p = std::get_if<std::shared_ptr<T>>(&Param);
            return p ? p->get() : nullptr;
        }
        // True once the command has ended (any state but 0 and 2).
        bool Ended() const;

    private:
        friend class TDeviceCommandProccess;
        friend class TDeviceThread;
        std::unique_ptr<TDevice> FCopy; // the running command's own device, made once
        // The copy was taken as the command was queued onto an idle queue, by the main
        // thread that waits for it; the worker needs no call to the main thread for it.
        bool FCopied = false;
        // Set by the worker as the command ends: false when its readers are as given.
        bool FReaders_Changed = true;
        int FMain_Waiters = 0;  // under FMutex: main-thread waits on this command
        bool FEnd_Owed = false; // under FMutex: the end is handed to a main-thread waiter
        bool FEnd_Claimed = false; // under FMutex: that waiter is ending it
        uint8_t FEnd_State = 0;
    };
    using TDeviceCommandList = std::array<std::unique_ptr<TDeviceCommandInfo>, Command_Count>;

    // Runs one command on the worker's thread and gives its end state; a result of 0 or
    // 2 (nothing decided) ends the command in 14. Device is the command's own copy of
    // its device, null when it has none.
    using TExecutor = std::function<uint8_t(TDeviceCommandProccess& Queue, TDeviceCommandInfo& Command, TDevice* Device)>;
    // The executor of a code for every queue; set at start-up, before workers run. The
    // code's preparer goes with the executor it served.
    static void Set_Executor(uint8_t Code, TExecutor Executor);
    // What an executor needs from the main thread as its command starts, taken there in
    // the same call as the device copy (Copy is that copy), so the command costs the main
    // thread no call of its own for it. Set after the executor.
    using TPreparer = std::function<std::shared_ptr<void>(TDevice& Copy)>;
    static void Set_Preparer(uint8_t Code, TPreparer Preparer);

    TDeviceCommandProccess();
    ~TDeviceCommandProccess();
    TDeviceCommandProccess(const TDeviceCommandProccess&) = delete;
    TDeviceCommandProccess& operator=(const TDeviceCommandProccess&) = delete;

    // Status index and text of a state.
    static int State_Index(uint8_t State);
    static QString Status_Text(int Index);
    static QString State_Text(uint8_t State) { return Status_Text(State_Index(State)); }

    // The enqueue operations. Each returns the record of the command; when nine commands
    // are pending it returns a spare record outside the ring with the refused code and
    // state 14, and waits for nothing.
    TDeviceCommandInfo* Synchronize_Device(TDevice* Device, const TSynchronizeCommand& Command, bool Wait);
    TDeviceCommandInfo* Initialize_Device(TDevice* Device, const TBytes& Pack, bool Wait);
    TDeviceCommandInfo* Write_Settings(TDevice* Device, bool Wait);
    TDeviceCommandInfo* Read_Settings(TDevice* Device, bool Wait);
    TDeviceCommandInfo* Write_Date_Time(TDevice* Device, bool Wait, TDateTime Date, TDateTime Time);
    // Date and Time get the panel's clock when the command ended within the wait with
    // state 1, else 1 Jan 2000.
    TDeviceCommandInfo* Read_Date_Time(TDevice* Device, TDateTime& Date, TDateTime& Time, bool Wait);
    TDeviceCommandInfo* Trigger_All_Relays(TDevice* Device, bool Trigger, bool Wait);
    TDeviceCommandInfo* Read_Logs(TDevice* Device, bool Delete_After_Reading, bool Valid_Recods_Only,
                                  std::shared_ptr<TPDeviceLib::TLogLib::TLogs> Logs, bool Wait);
    TDeviceCommandInfo* Read_Logs_Limited(TDevice* Device, bool Valid_Recods_Only, int64_t Count,
                                          std::shared_ptr<TPDeviceLib::TLogLib::TLogs> Logs, bool Wait);
    // Count gets the count (from the command's data) only when the command ended within
    // the wait with state 1; a command that ends later writes nothing of the caller's.
    TDeviceCommandInfo* Read_Log_Count(TDevice* Device, uint64_t& Count, bool Wait);
    TDeviceCommandInfo* Log_Rollback(TDevice* Device, bool Wait, int64_t Count);
    TDeviceCommandInfo* Erase_All_Logs(TDevice* Device, bool Wait);
    TDeviceCommandInfo* Write_Access_Groups(TDevice* Device,
                                            std::shared_ptr<TAccessPeriodsManagement::TAccessPeriods> Periods,
                                            bool Wait);
    TDeviceCommandInfo* Read_Users(TDevice* Device, std::shared_ptr<TPDeviceLib::TUserLib::TUsers> Users, bool Wait);
    TDeviceCommandInfo* Read_User_Count(TDevice* Device, uint64_t& Count, bool Wait);
    TDeviceCommandInfo* Erase_All_Users(TDevice* Device, bool Wait);

    // Puts one command into the ring; the operations above go through it.
    TDeviceCommandInfo* Enqueue(uint8_t Code, TDevice* Device, TDeviceCommandInfo::TParam Param, TBytes Data,
                                bool Wait, int64_t TimeOut);
    // Waits, up to TimeOut ms, for the command to end; True when it did. A wait also
    // ends when the worker has left its loop (the command will not run then).
    bool Wait_Command(const TDeviceCommandInfo& Command, int64_t TimeOut);

    // Worker side.
    TDeviceCommandInfo* Dequeue();
    bool Has_Pending() const;
    // Commands queued and not yet taken (0 to 9).
    int Pending_Count() const;
    TDeviceCommandInfo* Current_Command() const;
    // Takes the commands of Device that no worker has taken yet out of the ring, the others
    // keeping their order; Dropped sees each before it goes. How many went. For commands
    // queued without waiting: a dropped one never ends.
    int Drop_Pending(const TDevice* Device, const std::function<void(const TDeviceCommandInfo&)>& Dropped = {});
    // Whether the worker has taken a command of Device that has not ended.
    bool Runs_For(const TDevice* Device);
    // The command of Device the worker has taken stops before its next request to the
    // panel (the exchange under way ends as it would); True when there was one.
    bool Cancel_Running(const TDevice* Device);
    // Runs the current command: its device copied on the main thread, the executor here,
    // the copy assigned back on the main thread, then its end state.
    void Run();

    const TDeviceCommandList& DeviceCommandList() const { return FList; }

    // Guards what a synchronisation run's dispatcher shares with the other threads: its
    // workers, their devices and paces. A device's request ring, Skip, Done, relay
    // triggers and status are under the device's own TDevice::Run_State_Lock, taken after
    // this one. Never held across a wait or a call to the main thread.
    static std::mutex& Request_Lock();
    TDeviceDrivers& Drivers() { return *FDrivers; }

    // While one lives, commands this thread queues without waiting wake their workers only
    // as it ends: a dispatcher holding the request lock then wakes nobody who would at
    // once queue behind it.
    class TWake_Later
    {
    public:
        TWake_Later();
        ~TWake_Later();
        TWake_Later(const TWake_Later&) = delete;
        TWake_Later& operator=(const TWake_Later&) = delete;
        // True when the queue is new to it (it then counts as one of the queue's waiters).
        bool Add(TDeviceCommandProccess* Queue);

    private:
        std::vector<TDeviceCommandProccess*> FQueues;
        TWake_Later* FOuter;
    };

    // Runs Proc on the main thread and waits for it. Once the queue is cut loose (the
    // station is going down without it) nothing more runs there and this returns False.
    bool Main_Thread_Call(const std::function<void()>& Proc);
    void Cut_Loose();
    bool Is_Cut_Loose() const { return FCut_Loose; }

    // The worker's loop has ended.
    bool Worker_Ended() const { return FLoop_Ended; }
    // The worker was asked to end: a running command that loops on a panel's word ends
    // at its next round.
    bool Stopping() const { return FStopping; }

private:
    friend class TDeviceThread;
    // The worker's end: its loop, then its thread. The worker (with this queue) is freed
    // through Free once its thread has ended and no caller waits here any more, so a
    // waiting caller can still read its record when the wait returns.
    void Loop_Ended();
    void Thread_Ended();
    void Leave_Wait();
    // Wait_Command's wait once the waiter is counted (Main: as a main-thread waiter).
    bool Wait_Counted(TDeviceCommandInfo& C, bool Main, int64_t TimeOut);
    std::function<void()> FFree;
    int FWaiters = 0;            // under FMutex
    bool FThread_Ended = false;  // under FMutex
    std::atomic<bool> FLoop_Ended{false};
    std::atomic<bool> FStopping{false};

    // Run's steps, for a worker that joins them to its own calls to the main thread:
    // the copy (main thread; null without a device), the executor (worker), and the end
    // (main thread when there is a copy to assign back).
    TDevice* Copy_Device(TDeviceCommandInfo& C);
    // Hands C the copy of the last command of the same device in the ring when that one
    // is over.
    void Take_Last_Copy(TDeviceCommandInfo& C);
    uint8_t Execute(TDeviceCommandInfo& C, TDevice* Copy);
    // Wake False leaves the waiters' signal to the caller.
    void End_Command(TDeviceCommandInfo& C, TDevice* Copy, uint8_t State, bool Wake = true);
    // The worker's end of a command with a copy when the main thread waits for it: the
    // waiter assigns the copy back and ends the command as it wakes, instead of the
    // worker making a call to the main thread. False when no main-thread waiter counts
    // on it (the caller ends the command itself). The worker does not wait for it here
    // (waking it again would cost the waiter): Settle_Handed_End does, before the worker
    // takes its next command, before it leaves its loop, and once it is due.
    bool Hand_End_To_Waiter(TDeviceCommandInfo& C, uint8_t State);
    // Waits for the end handed over last until it is due (20 ms after the hand-over); a
    // waiter busy elsewhere (a dialog opened from within its wait) then does not keep
    // the worker: the end goes the usual way, through the main thread's events.
    void Settle_Handed_End();
    // The end handed over last and not yet settled by the worker, and when it is due.
    TDeviceCommandInfo* FHanded = nullptr; // under FMutex
    std::chrono::steady_clock::time_point FHanded_Due; // under FMutex
    // The waiter's side: ends a command handed to it; True when it did.
    bool Settle_End(TDeviceCommandInfo& C);

    TDeviceCommandInfo* Dequeue_Locked();
    bool Pending_Locked() const { return FRead != FWrite; }
    static TExecutor Executor(uint8_t Code);
    // What the preparer of Code gives for Copy, called where the table keeps it (no copy
    // of it on the main thread); null without one.
    static std::shared_ptr<void> Prepare(uint8_t Code, TDevice& Copy);
    // The worker's snapshot is taken under this lock.
    std::mutex& Lock() { return FMutex; }
    void Wake_Worker();

    TDeviceCommandList FList;
    TDeviceCommandInfo FSpare;
    std::atomic<int> FWrite{0};
    std::atomic<int> FRead{0};
    std::atomic<int> FCurrent{-1};
    std::atomic<bool> FBusy{false};
    std::atomic<bool> FCut_Loose{false};
    std::unique_ptr<TDeviceDrivers> FDrivers;
    std::mutex FMutex;
    std::condition_variable FWork; // the worker sleeps on it
    uint64_t FWake = 0;            // changed by Wake_Worker, under FMutex
    TPDeviceLib::TReaders FReaders_Given; // the worker's: the running command's readers as given
};
