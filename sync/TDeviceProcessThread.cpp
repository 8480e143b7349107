#include "sync/TDeviceProcessThread.h"

#include "core/TMainThread.h"
#include "core/TThreadSanitizer.h"
#include "sync/TDeviceCommandProccess.h"
#include "sync/TSynchronizeCommand.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using TKinds = TDevice::TDeviceSynchronizeCommandParams;

// A wake that went astray costs at most this long.
constexpr int64_t Wake_Bound = 100;

// The kinds that write a panel, which the synchronisation panel pushes again when refused.
constexpr TKinds Write_Kinds{TDevice::dcSynchronize, TDevice::dcSynchronize_Update};

std::mutex& Requests() { return TDeviceCommandProccess::Request_Lock(); }

// Whether the stored settings of two records of one device differ (what the operator
// edits and the workers use to reach and write the panel).
bool Stored_Differ(const TDevice& A, const TDevice& B)
{
    return A.IP_Addr != B.IP_Addr || A.Port != B.Port || A.Device_Num != B.Device_Num || A.Device_Id != B.Device_Id ||
           A.Device_Model != B.Device_Model || A.Device_Name != B.Device_Name ||
           A.Log_Rollback_Count != B.Log_Rollback_Count || A.Device_Info_Bytes() != B.Device_Info_Bytes();
}

// The run's copy of a device takes its stored settings; what the run counted and read of
// the panel (log and user counts, status text) and its run state stay the copy's.
void Take_Stored(TDevice& Copy, const TDevice& Stored)
{
    const int64_t logs = Copy.Log_Count, stored = Copy.Stored_Log_Count, users = Copy.User_Count;
    const QString description = Copy.Description;
    Copy.Assign(Stored, true, false);
    Copy.Log_Count = logs;
    Copy.Stored_Log_Count = stored;
    Copy.User_Count = users;
    Copy.Description = description;
}

// Whether a command is a log reading (command 1 that reads logs).
bool Reads_Logs(const TDeviceThread::TDeviceCommandInfo* Command)
{
    if (!Command || Command->Code != 1)
        return false;
    TSynchronizeCommand c;
    c.Decode(Command->Data);
    return c.Read_Logs;
}

// The wait after Failures failures in a row: the period, doubled for each, up to
// Max_Poll_Backoff (never below the period).
std::chrono::milliseconds Backoff(std::chrono::milliseconds Period, int Failures)
{
    const auto most = std::max(Period, std::chrono::milliseconds(TDeviceProcessThread::Max_Poll_Backoff));
    auto wait = Period;
    for (int f = 0; f < Failures && wait < most; ++f)
        wait *= 2;
    return std::min(wait, most);
}

} // namespace

// What the run, its workers' forwarders and the main thread share. The workers keep it
// through their handlers, so the device copies their commands point to outlive them.
struct TDeviceProcessList::TShared
{
    struct TWorker
    {
        TDeviceThread* Thread = nullptr;
        bool Ended = false;        // its OnFinish ran: it may be gone
        bool Retired = false;      // told to finish: the run gives it nothing more
        std::vector<int> Served;   // devices given to it since it was last idle
        bool Usable() const { return !Ended && !Retired; }
    };

    // Under Mutex.
    std::mutex Mutex;
    std::condition_variable Woken;
    uint64_t Generation = 0;
    bool Stop = false;
    TDeviceThread::TBeforeEvent OnBefore;
    TDeviceThread::TAfterEvent OnAfter;
    TDeviceProcessThread::TFinishEvent OnFinish;

    // When each device's monitoring may run again.
    struct TPace
    {
        bool Queued = false; // a monitoring cycle was queued and its outcome not yet seen
        bool Mixed = false;  // other kinds were queued with it
        int Failures = 0;    // failed cycles in a row
        std::chrono::steady_clock::time_point Started{};
        std::chrono::steady_clock::time_point Next{};
        // The worker it was last given to (-1: none yet). It goes back there when that one
        // is free, so the worker's copies of the device already hold its texts.
        int Worker = -1;
        // Writes refused in a row and when the last refusal came: a write pushed again
        // waits as a failed poll would. Held: write kinds taken off the ring meanwhile.
        int Refusals = 0;
        std::chrono::steady_clock::time_point Refused{};
        TKinds Held;
        // Taken out of the run (deleted): passed over, its ring and held kinds kept.
        bool Removed = false;
        // Stored settings changed while a worker ran a command of it: taken as it ends.
        std::unique_ptr<TDevice> Settings;
        // Its deletion went through: nothing is kept for it any more.
        bool Gone = false;
    };

    // Rings, Skip, Done, relay triggers, the paces and the worker records under the
    // request lock, the list and the codes too: devices join during the run (appended,
    // their codes never change). A device's other fields only on the main thread.
    TDeviceList Devices;
    std::vector<int64_t> Codes;
    std::vector<TWorker> Workers;
    std::vector<TPace> Paces;
    // A device was removed: a worker may be spare.
    bool Retire = false;
    // The run is ending: its workers are being finished, none is made any more.
    bool Ending = false;

    // Under the request lock: whether a worker has taken a command of device I that has
    // not ended.
    bool Running(int I) const
    {
        for (const TWorker& w : Workers)
            if (!w.Ended && w.Thread->Commands().Runs_For(Devices[I]))
                return true;
        return false;
    }

    // Main thread, as a command of the run has ended (its copy assigned back): settings
    // held for its device go in before its next command copies it.
    void Take_Settings(const TDevice* Device, const TDeviceThread::TDeviceCommandInfo* Command)
    {
        if (!Device)
            return;
        std::lock_guard lock(Requests());
        for (int i = 0; i < Devices.Count(); ++i)
            if (Devices[i] == Device) {
                TPace& pace = Paces[size_t(i)];
                // A log reading stores what it owes the panel before each batch and clears
                // it with the batch: a row read meanwhile holds that passing count, which
                // taken back would hand the stored batch out again. What the reading
                // ended with stands.
                if (pace.Settings && Reads_Logs(Command))
                    pace.Settings->Log_Rollback_Count = Device->Log_Rollback_Count;
                if (pace.Settings && !Running(i)) {
                    Take_Stored(*Devices[i], *pace.Settings);
                    pace.Settings.reset();
                }
                return;
            }
    }

    void Wake()
    {
        {
            std::lock_guard lock(Mutex);
            ++Generation;
        }
        Woken.notify_all();
    }

    // Main thread, as a write of the run ends and before the run's own handler can push
    // it again: a refusal starts or lengthens the device's wait, a write taken ends it.
    void Note_Write(const TDevice* Device, const TDeviceThread::TDeviceCommandInfo* Command)
    {
        if (!Device || !Command || Command->Code != 1 || !Command->Ended())
            return;
        TSynchronizeCommand c;
        c.Decode(Command->Data);
        if ((TKinds{c.Param}.Bits & Write_Kinds.Bits) == 0)
            return;
        const bool taken = Command->State == TDeviceCommandProccess::csDone;
        std::lock_guard lock(Requests());
        for (int i = 0; i < Devices.Count(); ++i)
            if (Devices[i] == Device) {
                TPace& pace = Paces[size_t(i)];
                pace.Refusals = taken ? 0 : std::min(pace.Refusals + 1, 16);
                pace.Refused = std::chrono::steady_clock::now();
                return;
            }
    }
};

// ---------------------------------------------------------------- list

TDeviceProcessList::TDeviceProcessList(TDeviceThreads& Threads, int MaxWorkers, const TDeviceList& Devices,
                                       TDeviceThread::TBeforeEvent OnBefore, TDeviceThread::TAfterEvent OnAfter)
    : FShared(std::make_shared<TShared>()), FRegistry(Threads)
{
    TShared& s = *FShared;
    s.Devices.Assign(Devices);
    for (int i = 0; i < s.Devices.Count(); ++i)
        s.Codes.push_back(s.Devices[i]->Code);
    s.Paces.resize(size_t(s.Devices.Count()));
    s.OnBefore = std::move(OnBefore);
    s.OnAfter = std::move(OnAfter);

    const int count = Devices.Count() >= 1 && Devices.Count() <= MaxWorkers ? Devices.Count() : MaxWorkers;
    std::weak_ptr<TShared> weak = FShared;
    auto before = [shared = FShared](TDeviceThread* Sender, TDevice* Device, int64_t Key,
                                     TDeviceThread::TDeviceCommandInfo* Command, bool& Skip, bool& Stop) {
        TDeviceThread::TBeforeEvent handler;
        {
            std::lock_guard lock(shared->Mutex);
            handler = shared->OnBefore;
        }
        if (handler)
            handler(Sender, Device, Key, Command, Skip, Stop);
    };
    auto after = [shared = FShared](TDeviceThread* Sender, TDevice* Device, int64_t Key,
                                    TDeviceThread::TDeviceCommandInfo* Command, bool Idle, bool& Stop) {
        shared->Note_Write(Device, Command);
        shared->Take_Settings(Device, Command);
        TDeviceThread::TAfterEvent handler;
        {
            std::lock_guard lock(shared->Mutex);
            handler = shared->OnAfter;
        }
        if (handler)
            handler(Sender, Device, Key, Command, Idle, Stop);
    };
    // The registry's own end, after the run has stopped looking at the worker.
    TDeviceThreads* registry = &Threads;
    auto finish = [weak, registry](TDeviceThread* Sender, int64_t Key) {
        if (const std::shared_ptr<TShared> shared = weak.lock()) {
            {
                std::lock_guard lock(Requests());
                for (TShared::TWorker& w : shared->Workers)
                    if (w.Thread == Sender)
                        w.Ended = true;
            }
            shared->Wake();
        }
        registry->Thread_Finished(Sender, Key);
    };
    FBefore = std::move(before);
    FAfter = std::move(after);
    FFinish = std::move(finish);
    for (int i = 0; i < count; ++i)
        Add_Worker();
}

TDeviceThread* TDeviceProcessList::Add_Worker()
{
    TDeviceThread* t;
    {
        // Registered before the worker can end, and never once the run has taken the
        // workers it finishes.
        std::lock_guard lock(Requests());
        if (FShared->Ending)
            return nullptr;
        t = FRegistry.Add_Thread(0, FBefore, FAfter, FFinish);
        FShared->Workers.push_back({t, false, false, {}});
    }
    // The worker is done with a command: the dispatcher may have work for it.
    std::weak_ptr<TShared> weak = FShared;
    t->SetOnEnded([weak] {
        if (const std::shared_ptr<TShared> shared = weak.lock())
            shared->Wake();
    });
    FThreads.push_back(t);
    return t;
}

TDeviceProcessList::~TDeviceProcessList() = default;

TDeviceList& TDeviceProcessList::Devices() { return FShared->Devices; }

TDeviceThread::TBeforeEvent TDeviceProcessList::OnBefore() const
{
    std::lock_guard lock(FShared->Mutex);
    return FShared->OnBefore;
}

void TDeviceProcessList::SetOnBefore(TDeviceThread::TBeforeEvent Value)
{
    std::lock_guard lock(FShared->Mutex);
    FShared->OnBefore = std::move(Value);
}

TDeviceThread::TAfterEvent TDeviceProcessList::OnAfter() const
{
    std::lock_guard lock(FShared->Mutex);
    return FShared->OnAfter;
}

void TDeviceProcessList::SetOnAfter(TDeviceThread::TAfterEvent Value)
{
    std::lock_guard lock(FShared->Mutex);
    FShared->OnAfter = std::move(Value);
}

// ---------------------------------------------------------------- dispatcher

TDeviceProcessThread::TDeviceProcessThread(bool CreateSuspended, int MaxWorkers, bool Continuous,
                                           const TDeviceList& Devices, TDeviceThread::TBeforeEvent OnBefore,
                                           TDeviceThread::TAfterEvent OnAfter, TFinishEvent OnFinish,
                                           TDeviceThreads* Threads)
    : FMaxWorkers(MaxWorkers),
      FContinuous(Continuous),
      FThreads(Threads ? *Threads : *DeviceThreads),
      FList(std::make_unique<TDeviceProcessList>(FThreads, MaxWorkers, Devices, std::move(OnBefore),
                                                 std::move(OnAfter))),
      FShared(FList->FShared)
{
    FShared->OnFinish = std::move(OnFinish);
    if (!CreateSuspended)
        Start();
}

TDeviceProcessThread::~TDeviceProcessThread()
{
    PORTAVO_TSAN_ACQUIRE(this);
    // A run that never started still has its workers to end.
    if (!FStarted)
        FThreads.Finish_Threads(FList->Threads());
}

TDeviceProcessThread::TFinishEvent TDeviceProcessThread::OnFinish() const
{
    std::lock_guard lock(FShared->Mutex);
    return FShared->OnFinish;
}

void TDeviceProcessThread::SetOnFinish(TFinishEvent Value)
{
    std::lock_guard lock(FShared->Mutex);
    FShared->OnFinish = std::move(Value);
}

void TDeviceProcessThread::Start()
{
    bool expected = false;
    if (FStarted.compare_exchange_strong(expected, true))
        start();
}

void TDeviceProcessThread::Set_Poll_Period(int64_t MSec) { FPoll_Period = std::max(MSec, Min_Poll_Period); }

void TDeviceProcessThread::Wake() { FShared->Wake(); }

uint64_t TDeviceProcessThread::Generation() const
{
    std::lock_guard lock(FShared->Mutex);
    return FShared->Generation;
}

bool TDeviceProcessThread::Stop_Requested() const
{
    std::lock_guard lock(FShared->Mutex);
    return FShared->Stop;
}

void TDeviceProcessThread::Stop()
{
    {
        std::lock_guard lock(FShared->Mutex);
        FShared->Stop = true;
    }
    Wake();
}

bool TDeviceProcessThread::Sleep(uint64_t Generation, int64_t MSec)
{
    TDeviceProcessList::TShared& s = *FShared;
    std::unique_lock lock(s.Mutex);
    s.Woken.wait_for(lock, std::chrono::milliseconds(MSec), [&] { return s.Stop || s.Generation != Generation; });
    return !s.Stop;
}

void TDeviceProcessThread::Add_Kinds_All(TKinds Kinds)
{
    if (Kinds.Empty())
        return;
    {
        std::lock_guard lock(Requests());
        if (TDevice::TDeviceSynchronizeCommandParamList::Has_Command(Kinds)) {
            TDeviceList& devices = FShared->Devices;
            for (int i = 0; i < devices.Count(); ++i) {
                if (FShared->Paces[size_t(i)].Removed)
                    continue;
                std::lock_guard state(devices[i]->Run_State_Lock());
                devices[i]->Sync_Commands.Push(Kinds);
                devices[i]->Done = false;
            }
        }
    }
    Wake();
}

void TDeviceProcessThread::Add_Kinds_Device(bool Done, bool Skip, TKinds Kinds, int64_t Code)
{
    if (Kinds.Empty())
        return;
    {
        std::lock_guard lock(Requests());
        const int i = Index_Of(Code, false);
        if (i < 0) {
            // Taken out while its deletion is under way: a write is kept for it, should
            // the deletion fail and the device come back.
            const int removed = Index_Of(Code, true);
            if (removed >= 0 && !FShared->Paces[size_t(removed)].Gone)
                FShared->Paces[size_t(removed)].Held.Bits |= uint8_t(Kinds.Bits & Write_Kinds.Bits);
            return;
        }
        TDevice* device = FShared->Devices[i];
        std::lock_guard state(device->Run_State_Lock());
        if (TDevice::TDeviceSynchronizeCommandParamList::Has_Command(Kinds))
            device->Sync_Commands.Push(Kinds);
        device->Done = Done;
        device->Skip = Skip;
    }
    Wake();
}

void TDeviceProcessThread::Queue_Relay_Trigger(const TSynchronizeCommand& Command, int64_t Code)
{
    {
        std::lock_guard lock(Requests());
        const int i = Index_Of(Code, false);
        if (i < 0)
            return;
        TDevice* device = FShared->Devices[i];
        std::lock_guard state(device->Run_State_Lock());
        device->Sync_Commands.Push({TDevice::dcSynchronize_Trigger_Relay});
        device->Done = false;
        device->Relay_Triggers = Command.Relay_Triggers;
    }
    Wake();
}

int TDeviceProcessThread::Index_Of(int64_t Code, bool Removed) const
{
    const std::vector<int64_t>& codes = FShared->Codes;
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == Code && FShared->Paces[i].Removed == Removed)
            return int(i);
    return -1;
}

void TDeviceProcessThread::Remove_Device(int64_t Code)
{
    {
        std::lock_guard lock(Requests());
        const int i = Index_Of(Code, false);
        if (i < 0)
            return;
        TDeviceProcessList::TShared::TPace& pace = FShared->Paces[size_t(i)];
        pace.Removed = true;
        FShared->Retire = true;
        // What was owed to it besides polling is held, should it come back.
        for (auto& w : FShared->Workers)
            if (!w.Ended)
                w.Thread->Commands().Drop_Pending(FShared->Devices[i], [&](const TDeviceThread::TDeviceCommandInfo& C) {
                    TSynchronizeCommand c;
                    c.Decode(C.Data);
                    if (c.Param != TDevice::dcMonitoring)
                        pace.Held.Bits |= TKinds{c.Param}.Bits;
                });
        // The command under way sends nothing more after its exchange in flight.
        for (auto& w : FShared->Workers)
            if (!w.Ended)
                w.Thread->Commands().Cancel_Running(FShared->Devices[i]);
    }
    Wake();
}

void TDeviceProcessThread::Restore_Device(int64_t Code)
{
    {
        std::lock_guard lock(Requests());
        const int i = Index_Of(Code, true);
        if (i < 0)
            return;
        FShared->Paces[size_t(i)].Removed = false;
        FShared->Paces[size_t(i)].Gone = false;
    }
    Wake();
}

void TDeviceProcessThread::Drop_Device(int64_t Code)
{
    {
        std::lock_guard lock(Requests());
        const int i = Index_Of(Code, true);
        if (i < 0)
            return;
        TDeviceProcessList::TShared::TPace& pace = FShared->Paces[size_t(i)];
        pace.Gone = true;
        pace.Held = {};
        TDevice* device = FShared->Devices[i];
        std::lock_guard state(device->Run_State_Lock());
        device->Sync_Commands.Clear();
    }
    Wake();
}

bool TDeviceProcessThread::Device_Gone(int64_t Code)
{
    std::lock_guard lock(Requests());
    const int i = Index_Of(Code, true);
    return i >= 0 && FShared->Paces[size_t(i)].Gone;
}

bool TDeviceProcessThread::Device_Running(int64_t Code)
{
    std::lock_guard lock(Requests());
    const std::vector<int64_t>& codes = FShared->Codes;
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == Code)
            for (auto& w : FShared->Workers)
                if (!w.Ended && w.Thread->Commands().Runs_For(FShared->Devices[int(i)]))
                    return true;
    return false;
}

int TDeviceProcessThread::Device_Count() const
{
    std::lock_guard lock(Requests());
    return FShared->Devices.Count();
}

bool TDeviceProcessThread::Add_Device(const TDevice& Device)
{
    bool worker = false;
    {
        std::lock_guard lock(Requests());
        TDeviceProcessList::TShared& s = *FShared;
        if (s.Ending || Device.Code <= 0 || Index_Of(Device.Code, false) >= 0 || Index_Of(Device.Code, true) >= 0)
            return false;
        auto copy = std::make_unique<TDevice>();
        copy->Assign(Device); // its ring starts empty
        // A one-shot run's kinds were pushed before it came: nothing is owed to it.
        copy->Done = !FContinuous;
        s.Devices.Add(copy.release());
        s.Codes.push_back(Device.Code);
        s.Paces.emplace_back();
        int devices = 0;
        for (const auto& pace : s.Paces)
            devices += pace.Removed ? 0 : 1;
        int live = 0;
        for (const auto& w : s.Workers)
            live += w.Usable() ? 1 : 0;
        // a worker of its own while the run has fewer than its devices (up to the maximum)
        worker = FContinuous && live < std::min(devices, FMaxWorkers);
    }
    if (worker)
        FList->Add_Worker();
    Wake();
    return true;
}

bool TDeviceProcessThread::Change_Device(const TDevice& Device)
{
    {
        std::lock_guard lock(Requests());
        TDeviceProcessList::TShared& s = *FShared;
        const int i = Index_Of(Device.Code, false);
        if (i < 0)
            return false;
        TDeviceProcessList::TShared::TPace& pace = s.Paces[size_t(i)];
        if (!Stored_Differ(pace.Settings ? *pace.Settings : *s.Devices[i], Device))
            return false;
        if (s.Running(i)) {
            // the worker's command ends on a copy of the old settings, assigned back as it ends
            if (!pace.Settings)
                pace.Settings = std::make_unique<TDevice>();
            pace.Settings->Assign(Device, true, false);
        } else {
            Take_Stored(*s.Devices[i], Device);
            pace.Settings.reset();
        }
    }
    Wake();
    return true;
}

std::vector<int64_t> TDeviceProcessThread::Device_Codes()
{
    std::lock_guard lock(Requests());
    std::vector<int64_t> codes;
    for (size_t i = 0; i < FShared->Codes.size(); ++i)
        if (!FShared->Paces[i].Removed)
            codes.push_back(FShared->Codes[i]);
    return codes;
}

void TDeviceProcessThread::Retire_Spare_Workers()
{
    std::lock_guard lock(Requests());
    TDeviceProcessList::TShared& s = *FShared;
    if (!s.Retire)
        return;
    int devices = 0;
    for (const auto& pace : s.Paces)
        devices += pace.Removed ? 0 : 1;
    int live = 0;
    for (const auto& w : s.Workers)
        live += w.Usable() ? 1 : 0;
    for (auto& w : s.Workers) {
        if (live <= std::max(devices, 1))
            break;
        if (w.Usable() && !w.Thread->Commands().Has_Pending()) {
            w.Retired = true;
            w.Thread->Finish();
            --live;
        }
    }
    // a worker still busy is looked at again on the next pass
    s.Retire = live > std::max(devices, 1);
}

int TDeviceProcessThread::Kind_Count(TKinds Kinds)
{
    int n = 0;
    for (auto kind : {TDevice::dcMonitoring, TDevice::dcSynchronize, TDevice::dcSynchronize_Update,
                      TDevice::dcSynchronize_Trigger_Relay})
        n += Kinds.Contains(kind) ? 1 : 0;
    return n;
}

void TDeviceProcessThread::Queue_Kinds(TDeviceThread* Worker, TDevice* Device, TKinds Kinds)
{
    if (!Worker || !Device || !TDevice::TDeviceSynchronizeCommandParamList::Has_Command(Kinds))
        return;
    for (auto kind : {TDevice::dcMonitoring, TDevice::dcSynchronize, TDevice::dcSynchronize_Update,
                      TDevice::dcSynchronize_Trigger_Relay}) {
        if (!Kinds.Contains(kind))
            continue;
        TSynchronizeCommand command;
        command.Param = kind;
        switch (kind) {
        case TDevice::dcMonitoring:
            command.Read_Logs = true;
            command.Delete_After_Reading = true;
            command.Log_Count = 0;
            break;
        case TDevice::dcSynchronize:
            command.Update = false;
            break;
        case TDevice::dcSynchronize_Update:
            command.Update = true;
            break;
        default:
            command.Relay_Triggers = Device->Relay_Triggers;
            break;
        }
        Worker->Commands().Synchronize_Device(Device, command, false);
    }
}

int TDeviceProcessThread::Find_Worker(int I)
{
    std::vector<TDeviceProcessList::TShared::TWorker>& workers = FShared->Workers;
    const int n = int(workers.size());
    if (n == 0)
        return -1;
    // Only the dispatcher queues onto its workers, each device onto the worker it was last
    // given to: a busy worker holding the device's commands is that one.
    const int last = FShared->Paces[size_t(I)].Worker;
    if (last >= 0) {
        const auto& w = workers[size_t(last)];
        if (w.Usable() && w.Thread->Commands().Has_Pending() &&
            std::find(w.Served.begin(), w.Served.end(), I) != w.Served.end())
            return last;
    }
    // A free worker, its own last one first; a device new to the run starts at a worker of
    // its own where there are as many.
    const int start = last >= 0 ? last : I % n;
    for (int k = 0; k < n; ++k) {
        const int index = (start + k) % n;
        auto& w = workers[size_t(index)];
        if (w.Usable() && !w.Thread->Commands().Has_Pending()) {
            w.Served.clear();
            return index;
        }
    }
    return -1;
}

bool TDeviceProcessThread::Any_Busy()
{
    std::lock_guard lock(Requests());
    for (const auto& w : FShared->Workers)
        if (w.Usable() && w.Thread->Commands().Has_Pending())
            return true;
    return false;
}

void TDeviceProcessThread::run()
{
    TDeviceProcessList::TShared& s = *FShared;
    try {
        int idle = Idle_Passes;
        const auto period = std::chrono::milliseconds(FPoll_Period.load());
        for (;;) {
            const uint64_t pass = Generation();
            // The soonest a paced device may be served again.
            auto soonest = std::chrono::steady_clock::now() + std::chrono::milliseconds(Wake_Bound);
            if (Stop_Requested())
                break;
            Retire_Spare_Workers();
            const int count = Device_Count();
            if (count == 0) {
                if (!Sleep(pass, Wake_Bound))
                    break;
                continue;
            }
            bool stopped = false;
            bool holding = false; // a write waits after a refusal: a one-shot run is not idle
            for (int i = 0; i < count && !stopped; ++i) {
                for (;;) {
                    const uint64_t step = Generation();
                    if (Stop_Requested()) {
                        stopped = true;
                        break;
                    }
                    // Declared first: its wakes come after the lock is let go.
                    TDeviceCommandProccess::TWake_Later wakes;
                    std::unique_lock lock(Requests());
                    TDevice* device = s.Devices[i];
                    std::unique_lock state(device->Run_State_Lock());
                    TDevice::TDeviceSynchronizeCommandParamList& ring = device->Sync_Commands;
                    // Done marks a device finished only in a one-shot run: in a continuous
                    // one a device whose write has ended goes back to monitoring.
                    if (s.Paces[size_t(i)].Removed || device->Skip ||
                        (ring.Is_Empty() && s.Paces[size_t(i)].Held.Empty() && device->Done && !FContinuous)) {
                        // A write held for a device whose deletion may yet fail keeps a
                        // one-shot run going until the deletion is decided.
                        const auto& pace = s.Paces[size_t(i)];
                        holding = holding || (pace.Removed && !pace.Gone && !pace.Held.Empty());
                        break;
                    }
                    const int given = Find_Worker(i);
                    if (given < 0) {
                        state.unlock();
                        lock.unlock();
                        if (!Sleep(step, Wake_Bound))
                            stopped = true;
                        if (stopped)
                            break;
                        continue;
                    }
                    TDeviceThread* worker = s.Workers[size_t(given)].Thread;
                    auto& served = s.Workers[size_t(given)].Served;
                    bool queued = false;
                    const bool idle_worker = !worker->Commands().Has_Pending();
                    TDeviceProcessList::TShared::TPace& pace = s.Paces[size_t(i)];
                    if (FContinuous && idle_worker && pace.Queued) {
                        // Its last cycle has ended (its outcome is back in the device): the
                        // next one waits a period from its start, longer after failures. Kinds
                        // queued behind it left their own outcome instead.
                        pace.Queued = false;
                        if (!pace.Mixed) {
                            const bool failed =
                                device->Status != TDeviceCommandProccess::State_Index(TDeviceCommandProccess::csDone);
                            pace.Failures = failed ? std::min(pace.Failures + 1, 16) : 0;
                        }
                        pace.Next = pace.Started + Backoff(period, pace.Failures);
                    }
                    // A write pushed again after a refusal waits as a failed poll would; its
                    // kinds are held meanwhile, and the rest of the ring goes on.
                    const auto now = std::chrono::steady_clock::now();
                    const auto write_due = pace.Refused + Backoff(period, pace.Refusals);
                    const bool write_waits = pace.Refusals > 0 && now < write_due;
                    const auto room_left = [&] {
                        return TDeviceCommandProccess::Command_Count - 1 - worker->Commands().Pending_Count();
                    };
                    if (!pace.Held.Empty() && !write_waits && Kind_Count(pace.Held) <= room_left()) {
                        Queue_Kinds(worker, device, pace.Held);
                        pace.Held = {};
                        queued = true;
                        pace.Mixed = pace.Mixed || pace.Queued;
                    }
                    // An entry leaves the ring only when all its kinds fit the worker's queue.
                    while (!ring.Is_Empty()) {
                        TKinds kinds = ring.Items[size_t(ring.Read_Pos)];
                        const TKinds writes(uint8_t(kinds.Bits & Write_Kinds.Bits));
                        const bool hold = write_waits || !pace.Held.Empty();
                        if (hold)
                            kinds.Bits &= uint8_t(~Write_Kinds.Bits);
                        if (Kind_Count(kinds) > room_left())
                            break;
                        ring.Pop();
                        if (hold)
                            pace.Held.Bits |= writes.Bits;
                        Queue_Kinds(worker, device, kinds);
                        queued = queued || Kind_Count(kinds) > 0;
                        pace.Mixed = pace.Mixed || pace.Queued;
                    }
                    if (!pace.Held.Empty()) {
                        soonest = std::min(soonest, write_due);
                        holding = true;
                    }
                    // In a continuous run a device's cycle comes round when it is due, also after
                    // kinds taken from its ring (a write the panel keeps refusing): the cycle goes last.
                    if (FContinuous && idle_worker) {
                        const bool room =
                            worker->Commands().Pending_Count() < TDeviceCommandProccess::Command_Count - 1;
                        if (now >= pace.Next && room) {
                            Queue_Kinds(worker, device, {TDevice::dcMonitoring});
                            pace.Queued = true;
                            pace.Mixed = false;
                            pace.Started = now;
                            queued = true;
                        } else if (!queued) {
                            soonest = std::min(soonest, pace.Next);
                        }
                    }
                    if (queued) {
                        if (std::find(served.begin(), served.end(), i) == served.end())
                            served.push_back(i);
                        s.Paces[size_t(i)].Worker = given;
                    }
                    break;
                }
            }
            if (stopped)
                break;
            if (!FContinuous && !holding && !Any_Busy()) {
                if (--idle == 0)
                    break;
                // Twenty milliseconds between idle passes, whatever wakes meanwhile.
                TDeviceProcessList::TShared& sh = *FShared;
                std::unique_lock lock(sh.Mutex);
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Idle_Pass_Wait);
                sh.Woken.wait_until(lock, until, [&] { return sh.Stop || std::chrono::steady_clock::now() >= until; });
                if (sh.Stop)
                    break;
                continue;
            }
            if (!FContinuous)
                idle = Idle_Passes;
            // Until a worker ends a command, kinds are pushed, Stop, or a paced device is due.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(soonest - std::chrono::steady_clock::now());
            if (!Sleep(pass, std::clamp<int64_t>(left.count(), 1, Wake_Bound)))
                break;
        }
    } catch (...) {
    }
    Finish_Run();
    TMainThread::After_Thread_End(this, [this] { delete this; });
}

void TDeviceProcessThread::Finish_Run()
{
    TDeviceProcessList::TThreadList workers;
    {
        std::lock_guard lock(Requests());
        FShared->Ending = true;
        for (const auto& w : FShared->Workers)
            if (!w.Ended)
                workers.push_back(w.Thread);
    }
    try {
        FThreads.Finish_And_Wait(workers, Worker_Wait);
    } catch (...) {
    }
    try {
        TMainThread::Synchronize([this] {
            {
                std::lock_guard lock(Requests());
                TDeviceList& devices = FShared->Devices;
                for (int i = 0; i < devices.Count(); ++i) {
                    std::lock_guard state(devices[i]->Run_State_Lock());
                    devices[i]->Sync_Commands.Clear();
                }
            }
            if (const TFinishEvent handler = OnFinish()) {
                try {
                    handler(this, 0);
                } catch (...) {
                }
            }
        });
    } catch (...) {
    }
}
