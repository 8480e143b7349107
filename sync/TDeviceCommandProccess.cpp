#include "sync/TDeviceCommandProccess.h"

#include "core/TDefaultDateTime.h"
#include "core/TMainThread.h"
#include "core/tarnBytes.h"
#include "core/tarnZaman.h"
#include "sync/TDeviceWait.h"
#include "sync/TSynchronizeCommand.h"

#include <algorithm>
#include <array>

namespace {

struct TExecutors
{
    std::array<TDeviceCommandProccess::TExecutor, TDeviceCommandProccess::Last_Code + 1> Run;
    std::array<TDeviceCommandProccess::TPreparer, TDeviceCommandProccess::Last_Code + 1> Prepare;
};

struct TExecutorTable
{
    std::mutex Mutex;
    std::shared_ptr<const TExecutors> Table = std::make_shared<TExecutors>();
};

TExecutorTable& Executors()
{
    static TExecutorTable t;
    return t;
}

thread_local TDeviceCommandProccess::TWake_Later* tWake_Later = nullptr;

TBytes Int64_Bytes(int64_t Value) { return tarnBytes::Sayisal_Veri(Value, 8, false); }

// What a command changed of its copy goes back to the caller's device; the requests
// (ring, relay triggers) and the run marks belong to whoever drives the runs meanwhile.
// Readers the command left as it found them stay the caller's, edits made meanwhile too.
// Only the status is read by a run's dispatcher: the device's lock is held for it alone.
void Assign_Back(TDevice& Target, const TDevice& Source, bool With_Readers)
{
    Target.Assign(Source, With_Readers, false);
    std::lock_guard lock(Target.Run_State_Lock());
    Target.Status = Source.Status;
}

// The main thread's copy of its own device: the lock only for what a run's dispatcher changes.
void Copy_Of(TDevice& Copy, const TDevice& Device)
{
    Copy.Assign(Device, true, false);
    std::lock_guard lock(Device.Run_State_Lock());
    Copy.Assign_Run_State(Device);
}

} // namespace

// ---------------------------------------------------------------- record

TDeviceCommandProccess::TDeviceCommandInfo::TDeviceCommandInfo() = default;
TDeviceCommandProccess::TDeviceCommandInfo::~TDeviceCommandInfo() = default;

int32_t TDeviceCommandProccess::TDeviceCommandInfo::Flags() const
{
    const int32_t* v = std::get_if<int32_t>(&Param);
    return v ? *v : 0;
}

bool TDeviceCommandProccess::TDeviceCommandInfo::Ended() const
{
    const uint8_t s = State;
    return s != csQueued && s != csRunning;
}

// ---------------------------------------------------------------- queue

TDeviceCommandProccess::TDeviceCommandProccess() : FDrivers(std::make_unique<TDeviceDrivers>())
{
    for (auto& c : FList)
        c = std::make_unique<TDeviceCommandInfo>();
}

TDeviceCommandProccess::~TDeviceCommandProccess() = default;

namespace {

std::shared_ptr<const TExecutors> executorTable()
{
    TExecutorTable& t = Executors();
    std::lock_guard lock(t.Mutex);
    return t.Table;
}

void changeExecutors(const std::function<void(TExecutors&)>& Change)
{
    TExecutorTable& t = Executors();
    std::lock_guard lock(t.Mutex);
    auto table = std::make_shared<TExecutors>(*t.Table);
    Change(*table);
    t.Table = std::move(table);
}

} // namespace

void TDeviceCommandProccess::Set_Executor(uint8_t Code, TExecutor Executor)
{
    if (Code > Last_Code)
        return;
    changeExecutors([&](TExecutors& t) {
        t.Run[Code] = std::move(Executor);
        t.Prepare[Code] = {};
    });
}

void TDeviceCommandProccess::Set_Preparer(uint8_t Code, TPreparer Preparer)
{
    if (Code > Last_Code)
        return;
    changeExecutors([&](TExecutors& t) { t.Prepare[Code] = std::move(Preparer); });
}

TDeviceCommandProccess::TExecutor TDeviceCommandProccess::Executor(uint8_t Code)
{
    if (Code == 0 || Code > Last_Code)
        return {};
    return executorTable()->Run[Code];
}

std::shared_ptr<void> TDeviceCommandProccess::Prepare(uint8_t Code, TDevice& Copy)
{
    if (Code == 0 || Code > Last_Code)
        return {};
    const std::shared_ptr<const TExecutors> table = executorTable();
    const TPreparer& prepare = table->Prepare[Code];
    return prepare ? prepare(Copy) : nullptr;
}

int TDeviceCommandProccess::State_Index(uint8_t State)
{
    if (State <= csDone)
        return State;
    if (State == csRunning || State > csPassword_Not_Changed)
        return 13;
    return State - 1;
}

QString TDeviceCommandProccess::Status_Text(int Index)
{
    static const std::array<const char*, 18> texts = {
        "",
        "Bağlantı kuruldu",
        "Bağlantı kurulamadı!",
        "Cihaza yazma başarısız!",
        "Cihazdan okuma başarısız!",
        "Röle programları cihaza yazılamadı!",
        "Röle programları cihazdan okunamadı!",
        "Cihazdaki kayıtlar yüklenemedi!",
        "Grup erişim bölgeleri cihaza gönderilemedi!",
        "Grup erişim bölgeleri cihazdan yüklenemedi!",
        "Kullanıcılar cihaza gönderilemedi!",
        "Kullanıcılar cihazdan okunamadı!",
        "Geçiş grupları gönderilemedi!",
        "Bilinmeyen hata!",
        "Kayıtlar geri alınamadı!",
        "Kayıtlar başarıyla geri alındı",
        "Sensörler okunamadı!",
        "Cihaz şifresi değiştirilemedi!",
    };
    if (Index < 0 || Index >= int(texts.size()))
        return QString();
    return QString::fromUtf8(texts[size_t(Index)]);
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Enqueue(uint8_t Code, TDevice* Device,
                                                                             TDeviceCommandInfo::TParam Param,
                                                                             TBytes Data, bool Wait, int64_t TimeOut)
{
    // A caller on the main thread that waits for a command queued onto an idle queue
    // takes the device copy here: nothing can end in between, and the worker then needs
    // no call to the main thread before it runs.
    // The main thread's copy in the making; swapped with the slot's own, so that neither
    // is made anew for each command.
    static std::unique_ptr<TDevice> early;
    std::shared_ptr<void> prepared;
    bool copied = false;
    if (Wait && Device && TMainThread::IsCurrent() && !FCut_Loose) {
        bool idle;
        {
            std::lock_guard lock(FMutex);
            idle = FRead == FWrite && !FBusy;
        }
        if (idle) {
            try {
                if (!early)
                    early = std::make_unique<TDevice>();
                Copy_Of(*early, *Device);
                copied = true;
                try {
                    prepared = Prepare(Code, *early);
                } catch (...) {
                    // the executor takes it itself
                }
            } catch (...) {
                copied = false;
                prepared.reset();
            }
        }
    }
    TDeviceCommandInfo* c;
    const bool main = Wait && TMainThread::IsCurrent();
    TWake_Later* const later = Wait ? nullptr : tWake_Later;
    {
        std::lock_guard lock(FMutex);
        const int write = FWrite;
        const int next = (write + 1) % Command_Count;
        if (next == FRead) {
            // Full: nothing pending or running is handed out, and nothing reads as done.
            FSpare.Code = Code;
            FSpare.Device = Device;
            FSpare.Param = int32_t(0);
            FSpare.Data.clear();
            FSpare.State = csUnknown_Error;
            return &FSpare;
        }
        c = FList[size_t(write)].get();
        c->Code = Code;
        c->Device = Device;
        c->Param = std::move(Param);
        c->Data = std::move(Data);
        c->State = csQueued;
        c->Cancelled = false;
        c->FCopied = false;
        // Only a copy taken while the queue stayed idle is still the device's state.
        if (copied && FRead == write && !FBusy) {
            std::swap(c->FCopy, early);
            c->Prepared = std::move(prepared);
            c->FCopied = true;
        }
        FBusy = true;
        FWrite = next;
        // The waiter counts before the worker can see the command: a command that ends
        // at once is still handed to it rather than sent through the main thread's events.
        if (Wait) {
            ++FWaiters;
            if (main)
                ++c->FMain_Waiters;
        }
        // A wake made later counts as a waiter: the worker is not freed before it.
        if (later && later->Add(this))
            ++FWaiters;
    }
    if (!later)
        FWork.notify_one();
    if (Wait)
        Wait_Counted(*c, main, TimeOut);
    return c;
}

TDeviceCommandProccess::TWake_Later::TWake_Later() : FOuter(tWake_Later) { tWake_Later = this; }

TDeviceCommandProccess::TWake_Later::~TWake_Later()
{
    tWake_Later = FOuter;
    for (TDeviceCommandProccess* q : FQueues) {
        q->FWork.notify_one();
        q->Leave_Wait();
    }
}

bool TDeviceCommandProccess::TWake_Later::Add(TDeviceCommandProccess* Queue)
{
    if (std::find(FQueues.begin(), FQueues.end(), Queue) != FQueues.end())
        return false;
    FQueues.push_back(Queue);
    return true;
}

bool TDeviceCommandProccess::Wait_Command(const TDeviceCommandInfo& Command, int64_t TimeOut)
{
    // The records are the queue's own; a main-thread waiter may end its command.
    auto& c = const_cast<TDeviceCommandInfo&>(Command);
    const bool main = TMainThread::IsCurrent() && &c != &FSpare;
    {
        std::lock_guard lock(FMutex);
        ++FWaiters;
        if (main)
            ++c.FMain_Waiters;
    }
    return Wait_Counted(c, main, TimeOut);
}

bool TDeviceCommandProccess::Wait_Counted(TDeviceCommandInfo& C, bool Main, int64_t TimeOut)
{
    const auto leave = [&] {
        if (Main) {
            {
                std::lock_guard lock(FMutex);
                --C.FMain_Waiters;
            }
            // An end handed over just before the wait gave up is still this thread's.
            Settle_End(C);
        }
        Leave_Wait();
    };
    bool ended = false;
    try {
        ended = TDeviceWait::Until(
                    [&] {
                        if (Main)
                            Settle_End(C);
                        return C.Ended() || FLoop_Ended;
                    },
                    TimeOut, 10) &&
                C.Ended();
    } catch (...) {
        leave();
        throw;
    }
    leave();
    return ended;
}

namespace {
constexpr int64_t kHand_Over_Wait = 20; // ms
}

bool TDeviceCommandProccess::Hand_End_To_Waiter(TDeviceCommandInfo& C, uint8_t State)
{
    Settle_Handed_End();
    {
        std::lock_guard lock(FMutex);
        if (C.FMain_Waiters == 0 || FCut_Loose)
            return false;
        C.FEnd_Owed = true;
        C.FEnd_State = State;
        FHanded = &C;
        FHanded_Due = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHand_Over_Wait);
    }
    TDeviceWait::Raise(true);
    return true;
}

void TDeviceCommandProccess::Settle_Handed_End()
{
    TDeviceCommandInfo* c;
    std::chrono::steady_clock::time_point due;
    {
        std::lock_guard lock(FMutex);
        c = FHanded;
        due = FHanded_Due;
        FHanded = nullptr;
    }
    if (!c)
        return;
    const auto settled = [&] {
        std::lock_guard lock(FMutex);
        return !c->FEnd_Owed;
    };
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    // A waiter busy elsewhere (a dialog opened from within its wait) does not keep the
    // worker: after a while the end goes the usual way, through the main thread's events.
    if (TDeviceWait::Until(settled, std::max<int64_t>(left.count(), 0), 1))
        return;
    bool claimed;
    uint8_t state;
    {
        std::lock_guard lock(FMutex);
        claimed = c->FEnd_Claimed;
        if (!claimed)
            c->FEnd_Owed = false;
        state = c->FEnd_State;
    }
    if (claimed) {
        // The waiter is ending it right now.
        TDeviceWait::Until(settled, TDeviceWait::Infinite, 1);
        return;
    }
    bool ended = false;
    try {
        Main_Thread_Call([&] {
            End_Command(*c, c->FCopy.get(), state);
            ended = true;
        });
    } catch (...) {
    }
    if (!ended)
        End_Command(*c, nullptr, state);
}

bool TDeviceCommandProccess::Settle_End(TDeviceCommandInfo& C)
{
    uint8_t state;
    {
        std::lock_guard lock(FMutex);
        if (!C.FEnd_Owed || C.FEnd_Claimed)
            return false;
        C.FEnd_Claimed = true;
        state = C.FEnd_State;
    }
    try {
        // One wake below serves the waiters of the end and the worker waiting for it.
        End_Command(C, C.FCopy.get(), state, false);
    } catch (...) {
    }
    {
        std::lock_guard lock(FMutex);
        C.FEnd_Owed = false;
        C.FEnd_Claimed = false;
    }
    TDeviceWait::Raise(!FCut_Loose);
    return true;
}

void TDeviceCommandProccess::Leave_Wait()
{
    bool free;
    {
        std::lock_guard lock(FMutex);
        free = --FWaiters == 0 && FThread_Ended;
    }
    if (free && FFree)
        FFree();
}

void TDeviceCommandProccess::Loop_Ended()
{
    FLoop_Ended = true;
    TDeviceWait::Raise(!FCut_Loose);
}

void TDeviceCommandProccess::Thread_Ended()
{
    bool free;
    {
        std::lock_guard lock(FMutex);
        FThread_Ended = true;
        free = FWaiters == 0;
    }
    if (free && FFree)
        FFree();
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Synchronize_Device(
    TDevice* Device, const TSynchronizeCommand& Command, bool Wait)
{
    return Enqueue(1, Device, int32_t(0), Command.Encode(), Wait, Infinite_TimeOut);
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Initialize_Device(TDevice* Device,
                                                                                       const TBytes& Pack, bool Wait)
{
    return Enqueue(2, Device, int32_t(0), Pack, Wait, Command_TimeOut);
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Write_Settings(TDevice* Device, bool Wait)
{
    return Enqueue(3, Device, int32_t(0), {}, Wait, Command_TimeOut);
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Read_Settings(TDevice* Device, bool Wait)
{
    return Enqueue(4, Device, int32_t(0), {}, Wait, Command_TimeOut);
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Write_Date_Time(TDevice* Device, bool Wait,
                                                                                     TDateTime Date, TDateTime Time)
{
    const int64_t seconds = tarnZaman::DateTimeToSecond(tarnZaman::MergeDateTime(Date, Time), false);
    return Enqueue(5, Device, int32_t(0), Int64_Bytes(seconds), Wait, Command_TimeOut);
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Read_Date_Time(TDevice* Device, TDateTime& Date,
                                                                                    TDateTime& Time, bool Wait)
{
    TDeviceCommandInfo* c = Enqueue(6, Device, int32_t(0), {}, Wait, Command_TimeOut);
    if (Wait && c->State == csDone) {
        const TDateTime t = tarnZaman::SecondToDateTime(tarnBytes::Veri_Sayisal(c->Data, 0, 8, false), false);
        Date = tarnZaman::DateOf(t);
        Time = tarnZaman::TimeOf(t);
    } else {
        Date = TDefaultDateTime::MinDate();
        Time = TDefaultDateTime::MinDate();
    }
    return c;
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Trigger_All_Relays(TDevice* Device, bool Trigger,
                                                                                        bool Wait)
{
    return Enqueue(8, Device, int32_t(Trigger ? 1 : 0), {}, Wait, Command_TimeOut);
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Read_Logs(
    TDevice* Device, bool Delete_After_Reading, bool Valid_Recods_Only,
    std::shared_ptr<TPDeviceLib::TLogLib::TLogs> Logs, bool Wait)
{
    TBytes data{uint8_t(Delete_After_Reading ? 1 : 0), uint8_t(Valid_Recods_Only ? 1 : 0)};
    return Enqueue(9, Device, std::move(Logs), std::move(data), Wait, Infinite_TimeOut);
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Read_Logs_Limited(
    TDevice* Device, bool Valid_Recods_Only, int64_t Count, std::shared_ptr<TPDeviceLib::TLogLib::TLogs> Logs,
    bool Wait)
{
    TBytes data = Int64_Bytes(Count);
    data.push_back(Valid_Recods_Only ? 1 : 0);
    return Enqueue(10, Device, std::move(Logs), std::move(data), Wait, Infinite_TimeOut);
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Read_Log_Count(TDevice* Device, uint64_t& Count,
                                                                                    bool Wait)
{
    TDeviceCommandInfo* c = Enqueue(11, Device, int32_t(0), {}, Wait, Command_TimeOut);
    if (Wait && c->State == csDone)
        Count = uint64_t(tarnBytes::Veri_Sayisal(c->Data, 0, 8, false));
    return c;
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Log_Rollback(TDevice* Device, bool Wait,
                                                                                  int64_t Count)
{
    return Enqueue(12, Device, int32_t(0), Int64_Bytes(Count), Wait, Command_TimeOut);
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Erase_All_Logs(TDevice* Device, bool Wait)
{
    return Enqueue(13, Device, int32_t(0), {}, Wait, Command_TimeOut);
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Write_Access_Groups(
    TDevice* Device, std::shared_ptr<TAccessPeriodsManagement::TAccessPeriods> Periods, bool Wait)
{
    return Enqueue(16, Device, std::move(Periods), {}, Wait, Infinite_TimeOut);
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Read_Users(
    TDevice* Device, std::shared_ptr<TPDeviceLib::TUserLib::TUsers> Users, bool Wait)
{
    return Enqueue(19, Device, std::move(Users), {}, Wait, Infinite_TimeOut);
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Read_User_Count(TDevice* Device, uint64_t& Count,
                                                                                     bool Wait)
{
    TDeviceCommandInfo* c = Enqueue(20, Device, int32_t(0), {}, Wait, Command_TimeOut);
    if (Wait && c->State == csDone)
        Count = uint64_t(tarnBytes::Veri_Sayisal(c->Data, 0, 8, false));
    return c;
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Erase_All_Users(TDevice* Device, bool Wait)
{
    return Enqueue(21, Device, int32_t(0), {}, Wait, Command_TimeOut);
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Dequeue_Locked()
{
    const int read = FRead;
    if (read == FWrite)
        return nullptr;
    FCurrent = read;
    FRead = (read + 1) % Command_Count;
    // Busy until its end: the end of the previous command may have cleared the flag
    // after this one was queued, and a run waiting for its workers must not see them idle.
    FBusy = true;
    return FList[size_t(read)].get();
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Dequeue()
{
    std::lock_guard lock(FMutex);
    return Dequeue_Locked();
}

bool TDeviceCommandProccess::Has_Pending() const { return FBusy || FRead != FWrite; }

int TDeviceCommandProccess::Pending_Count() const
{
    // The read position first: a take in between can only make the count too high.
    const int read = FRead;
    const int write = FWrite;
    return (write - read + Command_Count) % Command_Count;
}

std::mutex& TDeviceCommandProccess::Request_Lock()
{
    static std::mutex m;
    return m;
}

TDeviceCommandProccess::TDeviceCommandInfo* TDeviceCommandProccess::Current_Command() const
{
    const int current = FCurrent;
    return current < 0 ? nullptr : FList[size_t(current)].get();
}

int TDeviceCommandProccess::Drop_Pending(const TDevice* Device, const std::function<void(const TDeviceCommandInfo&)>& Dropped)
{
    int dropped = 0;
    {
        std::lock_guard lock(FMutex);
        const int write = FWrite;
        int kept = FRead;
        for (int i = FRead; i != write; i = (i + 1) % Command_Count) {
            if (FList[size_t(i)]->Device == Device) {
                if (Dropped)
                    Dropped(*FList[size_t(i)]);
                ++dropped;
                continue;
            }
            if (kept != i)
                std::swap(FList[size_t(kept)], FList[size_t(i)]);
            kept = (kept + 1) % Command_Count;
        }
        if (dropped == 0)
            return 0;
        FWrite = kept;
        // Busy marks a command queued or running: with none left it would stay set.
        const int current = FCurrent;
        if (FRead == kept && (current < 0 || FList[size_t(current)]->Ended()))
            FBusy = false;
    }
    TDeviceWait::Raise(!FCut_Loose);
    return dropped;
}

bool TDeviceCommandProccess::Runs_For(const TDevice* Device)
{
    std::lock_guard lock(FMutex);
    const int current = FCurrent;
    if (current < 0)
        return false;
    const TDeviceCommandInfo& c = *FList[size_t(current)];
    return c.Device == Device && !c.Ended();
}

bool TDeviceCommandProccess::Cancel_Running(const TDevice* Device)
{
    std::lock_guard lock(FMutex);
    const int current = FCurrent;
    if (current < 0)
        return false;
    TDeviceCommandInfo& c = *FList[size_t(current)];
    if (c.Device != Device || c.Ended())
        return false;
    c.Cancelled = true;
    return true;
}

void TDeviceCommandProccess::Run()
{
    FBusy = true;
    TDeviceCommandInfo* c = Current_Command();
    if (!c) {
        FBusy = false;
        TDeviceWait::Raise(!FCut_Loose);
        return;
    }
    c->State = csRunning;
    TDevice* copy = nullptr;
    if (c->Device) {
        if (c->FCopied)
            copy = c->FCopy.get();
        else
            try {
                // made here, filled on the main thread
                if (!c->FCopy)
                    c->FCopy = std::make_unique<TDevice>();
                Main_Thread_Call([&] { copy = Copy_Device(*c); });
            } catch (...) {
            }
    }
    c->FCopied = false;
    const uint8_t state = Execute(*c, copy);
    bool ended = copy && Hand_End_To_Waiter(*c, state);
    Settle_Handed_End();
    if (copy && !ended) {
        try {
            Main_Thread_Call([&] {
                End_Command(*c, copy, state);
                ended = true;
            });
        } catch (...) {
        }
    }
    if (!ended)
        End_Command(*c, nullptr, state);
}

TDevice* TDeviceCommandProccess::Copy_Device(TDeviceCommandInfo& C)
{
    if (!C.Device)
        return nullptr;
    Take_Last_Copy(C);
    if (!C.FCopy)
        C.FCopy = std::make_unique<TDevice>();
    Copy_Of(*C.FCopy, *C.Device);
    C.Prepared.reset();
    try {
        C.Prepared = Prepare(C.Code, *C.FCopy);
    } catch (...) {
        // the executor takes it itself
    }
    return C.FCopy.get();
}

void TDeviceCommandProccess::Take_Last_Copy(TDeviceCommandInfo& C)
{
    // The last command of the same device in the ring, over, had a copy that already holds
    // the device: polls of a panel then write little and keep to the same memory rather
    // than one copy per slot of the ring, also when the queue serves other panels between.
    const auto at = std::find_if(FList.begin(), FList.end(), [&](const auto& c) { return c.get() == &C; });
    if (at == FList.end())
        return;
    const size_t index = size_t(at - FList.begin());
    std::lock_guard lock(FMutex);
    for (size_t back = 1; back < size_t(Command_Count); ++back) {
        TDeviceCommandInfo& last = *FList[(index + Command_Count - back) % Command_Count];
        if (last.Device != C.Device)
            continue;
        if (!last.FCopy || !last.Ended() || last.FEnd_Owed || FHanded == &last || last.FCopied)
            return;
        std::swap(C.FCopy, last.FCopy);
        return;
    }
}

uint8_t TDeviceCommandProccess::Execute(TDeviceCommandInfo& C, TDevice* Copy)
{
    C.State = csRunning;
    uint8_t state = csUnknown_Error;
    // What the command is given, to tell here, off the main thread, whether it changed the readers.
    C.FReaders_Changed = true;
    try {
        if (Copy) {
            FReaders_Given.Assign(Copy->Device_Info.Panel_Info.Readers);
            // Every exchange with the device speaks its own link key.
            FDrivers->DeviceLib->SetPassword(Copy->Device_Info.Panel_Info.Link_Key);
        }
        // Every request of the command first asks whether its device is still served.
        TPDeviceLib& lib = *FDrivers->DeviceLib;
        lib.Cancelled = [&C] { return C.Cancelled.load(); };
        struct TUncancel
        {
            TPDeviceLib& Lib;
            ~TUncancel() { Lib.Cancelled = nullptr; }
        } uncancel{lib};
        // Without its device (the station is going down) the command does not run.
        if (!C.Device || Copy)
            if (const TExecutor run = Executor(C.Code))
                state = run(*this, C, Copy);
        if (state == csQueued || state == csRunning)
            state = csUnknown_Error;
        if (Copy)
            C.FReaders_Changed = !(Copy->Device_Info.Panel_Info.Readers == FReaders_Given);
    } catch (...) {
        state = csUnknown_Error;
    }
    // What the preparer gave is the executor's own: freed here, off the main thread.
    C.Prepared.reset();
    return state;
}

void TDeviceCommandProccess::End_Command(TDeviceCommandInfo& C, TDevice* Copy, uint8_t State, bool Wake)
{
    if (Copy && C.Device) {
        try {
            Assign_Back(*C.Device, *Copy, C.FReaders_Changed);
        } catch (...) {
        }
    }
    C.Prepared.reset();
    C.State = State;
    FBusy = false;
    if (Wake)
        TDeviceWait::Raise(!FCut_Loose);
}

bool TDeviceCommandProccess::Main_Thread_Call(const std::function<void()>& Proc)
{
    if (FCut_Loose)
        return false;
    bool ran = false;
    TMainThread::Synchronize([&] {
        if (FCut_Loose)
            return;
        ran = true;
        Proc();
    });
    return ran;
}

void TDeviceCommandProccess::Cut_Loose()
{
    FCut_Loose = true;
    Wake_Worker();
}

void TDeviceCommandProccess::Wake_Worker()
{
    {
        std::lock_guard lock(FMutex);
        ++FWake;
    }
    FWork.notify_all();
}
