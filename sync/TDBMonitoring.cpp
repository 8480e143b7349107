/*
 * Polls the database on a thread of its own and delivers what it read through blocking calls to
 * the main thread, where the event handlers run. Monitor and thread meet in one shared TState:
 * Start, Stop and Pause write requests into it under its mutex and wake the thread, which copies
 * them, reads without the lock and then reports back. Start may be called again while the thread
 * lives; it then only changes the range and the watched doors. The thread ends on Stop, on a
 * handler's stop flag or after too many failed polls, then clears the monitor's state, calls
 * OnStopped and deletes itself.
 */
#include "sync/TDBMonitoring.h"

#include "core/TDefaultDateTime.h"
#include "core/TMainThread.h"
#include "core/TThreadSanitizer.h"
#include "core/TVeritabani.h"
#include "core/tarnStr.h"
#include "model/TModelSQL.h"
#include "sync/TDeviceWait.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <unordered_map>

namespace {

// The longest the monitor's end waits for its thread.
constexpr int64_t Thread_End_Wait = 30000;

} // namespace

// Held by shared_ptr from both sides, so the thread can finish its last steps on it after the
// monitor has been destroyed. Mutex guards the fields except Owner, which is touched on the main
// thread only once the thread runs.
struct TDBMonitoring::TState
{
    std::mutex Mutex;
    std::condition_variable Changed;

    // Requests of the main thread and the writer.
    bool Stop = false;
    bool Pause = false;
    // Makes a poll due at once, whatever Next says.
    bool Range_Changed = false;
    // Read by the thread only together with a changed range; between range changes the thread
    // advances its own copy.
    int64_t Last_Id = 0;
    TDBMonitoringDateTime Range;
    // Rises by one with each Start, so that rows read for an earlier range can be told apart when
    // they are delivered.
    uint64_t Range_Generation = 0;
    std::vector<int64_t> Door_Codes;
    bool Watch_Doors = false;
    bool Watch_Logs = false;

    // The thread's side.
    bool Reading = false;   // a poll is reading the database
    // Pause works this out anew at each change, and a poll's start does not clear it, so it tells
    // something only after a Pause(true).
    bool Pause_Ack = true;
    std::chrono::steady_clock::time_point Next{}; // when the next poll is due
    // A poll fell due during a pause: it goes before the next pause, which waits for it
    // as for a poll under way (writers one after another would otherwise keep it out).
    bool Turn = false;

    // Main thread only: the monitor, null once it has gone.
    TDBMonitoring* Owner = nullptr;

    void Notify() { Changed.notify_all(); }
};

// ---------------------------------------------------------------- monitor

TDBMonitoring::TDBMonitoring(TVeritabani& Database, int64_t Period, TDoorStateEvent OnDoorState,
                             TNewLogsEvent OnNewLogs, TStoppedEvent OnStopped)
    : Period(Period),
      OnDoorState(std::move(OnDoorState)),
      OnNewLogs(std::move(OnNewLogs)),
      OnStopped(std::move(OnStopped)),
      Logs(&Database, false),
      FDatabase(Database)
{
    TLogs::Add_Pause_Client(this);
}

TDBMonitoring::~TDBMonitoring()
{
    // Leaves the writer's list first, so that no new pause is asked of a monitor that is going.
    TLogs::Remove_Pause_Client(this);
    std::shared_ptr<TState> state;
    {
        std::lock_guard lock(FLock);
        state = std::move(FState);
    }
    if (state) {
        {
            std::lock_guard lock(state->Mutex);
            state->Stop = true;
        }
        state->Notify();
        // From here on the thread's calls on the main thread find no owner and return without
        // touching this object. This needs no lock because the destructor runs on the main thread,
        // as those calls do.
        state->Owner = nullptr;
    }
    // A thread made by Start(false) never reaches the end of run, where a started one deletes
    // itself, so it is deleted here. A started one is waited for until FThread turns null.
    if (FThread && !FThread->isRunning() && !FThread->isFinished())
        delete FThread.data(); // made, never started
    else if (FThread)
        TDeviceWait::Until([this] { return FThread.isNull(); }, Thread_End_Wait, 10);
}

QString TDBMonitoring::Log_Query_Text()
{
    // Both range bounds are inclusive while Id is exclusive, so a last Id of 0 gives every row of
    // the range with a positive Id.
    return QStringLiteral("SELECT ") + QString() + QStringLiteral(" * FROM ") + QStringLiteral("Logs") +
           QStringLiteral(" WHERE (Id > :Id) AND (Indeks >= :Begin_Index) AND (Indeks <= :End_Index) ORDER BY "
                          "Indeks DESC, Id DESC");
}

std::shared_ptr<TDBMonitoring::TState> TDBMonitoring::State() const
{
    // The caller gets its own reference, so the state stays valid even if the monitor drops it
    // meanwhile. FLock is released before the state's Mutex is taken, so the two are not held
    // together.
    std::lock_guard lock(FLock);
    return FState;
}

std::vector<int64_t> TDBMonitoring::Watched_Codes() const
{
    // Groups and doors give a code; nodes of other kinds are only walked through, and nothing
    // below a door is visited. A group 5 with doors 7 and 8 gives 5, 7, 8.
    std::vector<int64_t> codes;
    std::function<void(const TDoors::TDoorList&)> walk = [&](const TDoors::TDoorList& List) {
        for (int i = 0; i < List.Count(); ++i) {
            const TDoors::TDoor* node = List[i];
            if (node->Group_Type == TDoors::gtDoorGroup || node->Group_Type == TDoors::gtDoor)
                codes.push_back(node->Code);
            if (node->Group_Type != TDoors::gtDoor)
                walk(node->Children);
        }
    };
    walk(Doors);
    return codes;
}

void TDBMonitoring::Start(bool Run)
{
    Logs.Clear();
    std::shared_ptr<TState> state = State();
    if (!state) {
        state = std::make_shared<TState>();
        // Set before the thread exists, so no call of the thread can meet an unset owner.
        state->Owner = this;
        {
            std::lock_guard lock(FLock);
            FState = state;
        }
        FThread = new TDBMonitoringThread(FDatabase, state, Period);
    }
    {
        std::lock_guard lock(state->Mutex);
        state->Range = Range;
        state->Last_Id = 0;
        state->Range_Changed = true;
        // A poll under way still carries the old number: if it began with 1 and this makes it 2,
        // its rows are dropped at delivery and the new range is read from Id 0.
        ++state->Range_Generation;
        state->Door_Codes = Watched_Codes();
        state->Watch_Doors = bool(OnDoorState);
        state->Watch_Logs = bool(OnNewLogs);
    }
    state->Notify();
    if (Run && FThread && !FThread->isRunning() && !FThread->isFinished())
        FThread->start();
}

void TDBMonitoring::Stop()
{
    if (const std::shared_ptr<TState> state = State()) {
        {
            std::lock_guard lock(state->Mutex);
            state->Stop = true;
        }
        state->Notify();
    }
}

void TDBMonitoring::Pause(bool Value)
{
    const std::shared_ptr<TState> state = State();
    if (!state)
        return;
    {
        std::lock_guard lock(state->Mutex);
        // A repeated call must not work out the acknowledgement or the turn again.
        if (state->Pause == Value)
            return;
        state->Pause = Value;
        // With a poll due at 1000 ms and a pause from 900 to 1100, lifting it sets Turn. A new
        // pause at 1101, before the thread has woken, is then not acknowledged until that poll has
        // run.
        if (!Value)
            state->Turn = !state->Stop && !state->Reading &&
                          (state->Range_Changed || std::chrono::steady_clock::now() >= state->Next);
        // Between polls the pause holds at once; a poll under way, or one whose turn it
        // is, acknowledges as it ends.
        state->Pause_Ack = !state->Reading && !state->Turn;
    }
    state->Notify();
}

bool TDBMonitoring::Is_Pause_Acknowledged() const
{
    const std::shared_ptr<TState> state = State();
    if (!state)
        return true;
    std::lock_guard lock(state->Mutex);
    return state->Pause_Ack;
}

bool TDBMonitoring::Wait_Pause_Acknowledged(int64_t TimeOut)
{
    const std::shared_ptr<TState> state = State();
    if (!state)
        return true;
    std::unique_lock lock(state->Mutex);
    // A negative time counts as 0, which only tests the present state. The result is false when
    // the time runs out first.
    return state->Changed.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(TimeOut, 0)),
                                   [&] { return state->Pause_Ack; });
}

bool TDBMonitoring::Is_Active() const { return State() != nullptr; }

bool TDBMonitoring::Is_Stopping() const
{
    const std::shared_ptr<TState> state = State();
    if (!state)
        return false;
    std::lock_guard lock(state->Mutex);
    return state->Stop;
}

void TDBMonitoring::Apply_Door_Figures(const std::vector<TDoorFigures>& Figures, bool& Stop)
{
    // Points into Figures, which must outlive the walk. Of two rows with the same code the first
    // counts; a node whose code has no row keeps its old values.
    std::unordered_map<int64_t, const TDoorFigures*> byCode;
    for (const TDoorFigures& f : Figures)
        byCode.emplace(f.Code, &f);
    // The page may have reloaded its doors since the codes were taken: the walk goes
    // over the nodes as they are now.
    std::function<void(TDoors::TDoorList&)> walk = [&](TDoors::TDoorList& List) {
        for (int i = 0; i < List.Count(); ++i) {
            TDoors::TDoor* node = List[i];
            if (node->Group_Type == TDoors::gtDoorGroup || node->Group_Type == TDoors::gtDoor) {
                const auto it = byCode.find(node->Code);
                if (it != byCode.end()) {
                    const TDoorFigures& f = *it->second;
                    node->Access_Zone.Door_Group_Id = f.Door_Group_Id;
                    node->Access_Zone.Capacity_Item.Value = f.Door_Group_Limit;
                    node->Access_Zone.Full_Item.Value = f.Door_Group_AccessCount;
                    if (OnDoorState) {
                        // Each handler call gets a fresh flag, so a later door cannot take back a
                        // stop asked for by an earlier one. An exception in the handler does not
                        // keep the remaining doors from their figures.
                        bool stop = false;
                        try {
                            OnDoorState(this, node, f.Door_Sensors, stop);
                        } catch (...) {
                        }
                        Stop = Stop || stop;
                    }
                }
            }
            if (node->Group_Type != TDoors::gtDoor)
                walk(node->Children);
        }
    };
    walk(Doors);
}

void TDBMonitoring::Thread_Stopped()
{
    {
        // Cleared before OnStopped, so the monitor is already inactive there and a Start from the
        // handler makes a new state and thread.
        std::lock_guard lock(FLock);
        FState.reset();
    }
    if (OnStopped) {
        try {
            OnStopped(this);
        } catch (...) {
        }
    }
}

// ---------------------------------------------------------------- thread

TDBMonitoringThread::TDBMonitoringThread(TVeritabani& Database, std::shared_ptr<TDBMonitoring::TState> State,
                                         int64_t Period)
    : FDatabase(Database), FState(std::move(State)), FPeriod(std::max<int64_t>(Period, 10))
{
}

TDBMonitoringThread::~TDBMonitoringThread() { PORTAVO_TSAN_ACQUIRE(this); }

void TDBMonitoringThread::run()
{
    TDBMonitoring::TState& s = *FState;
    using TClock = std::chrono::steady_clock;
    auto logQuery = FDatabase.CreateQueryRS(ctStatic);
    auto doorQuery = FDatabase.CreateQueryRS(ctStatic);
    logQuery->SQL.Add(TDBMonitoring::Log_Query_Text());

    int64_t lastId = 0;
    TDBMonitoringDateTime range;
    uint64_t generation = 0;
    int errors = 0;
    // The first poll is due immediately.
    TClock::time_point next = TClock::now();
    TLogs::TLogList rows(&FDatabase, false);

    for (;;) {
        std::vector<int64_t> codes;
        bool watchLogs = false;
        {
            std::unique_lock lock(s.Mutex);
            // Polls are Period apart; a new range is polled at once. Paused, nothing
            // starts until the pause is lifted, save a poll whose turn it is.
            for (;;) {
                // The conditions are tested again after every wake, so a wake without cause does
                // no harm.
                if (s.Stop)
                    break;
                if ((!s.Pause || s.Turn) && (s.Range_Changed || TClock::now() >= next))
                    break;
                // While paused, passing time alone cannot start a poll, so the thread sleeps until
                // Start, Stop or Pause notifies it.
                if (s.Pause)
                    s.Changed.wait(lock);
                else
                    s.Changed.wait_until(lock, next);
            }
            s.Turn = false;
            if (s.Stop)
                break;
            if (s.Range_Changed) {
                s.Range_Changed = false;
                lastId = s.Last_Id;
                range = s.Range;
                generation = s.Range_Generation;
            }
            // Set under the same lock that cleared Turn, so a Pause coming in between cannot take
            // the thread for idle.
            s.Reading = true;
            // Counted from the start of the poll, with a period of at least 10 ms. With a period
            // of 1000 a poll of 300 ms is followed by 700 ms of sleep, one of 1300 ms by the next
            // poll at once; missed polls are not made up.
            next = TClock::now() + std::chrono::milliseconds(FPeriod);
            s.Next = next;
            watchLogs = s.Watch_Logs;
            if (s.Watch_Doors)
                codes = s.Door_Codes;
        }

        bool failed = false;
        std::vector<TDBMonitoring::TDoorFigures> figures;
        rows.Clear();
        int64_t newLast = lastId;
        // The reading runs without the lock, so Pause, Stop and Start do not wait for the
        // database.
        try {
            if (watchLogs) {
                logQuery->Close();
                logQuery->Parameters.clear();
                logQuery->Parameters.push_back({"Id", qlonglong(lastId)});
                logQuery->Parameters.push_back(
                    {"Begin_Index", qlonglong(TDefaultDateTime::ToIndex(range.Begin, false, false, false))});
                logQuery->Parameters.push_back(
                    {"End_Index", qlonglong(TDefaultDateTime::ToIndex(range.End, false, false, false))});
                logQuery->Open();
                for (; !logQuery->Eof(); logQuery->Next()) {
                    TLogs::TLog* row = rows.Add();
                    row->Read(*logQuery);
                    // Rows come by Indeks, not by Id, so the highest Id can be anywhere: after
                    // 100, the rows 103, 101, 102 give 103.
                    newLast = std::max(newLast, row->Id);
                }
                logQuery->Close();
            }
            // An empty list would leave IN () without values, which is not valid SQL. The text is
            // built for each poll because the codes can change with every delivery.
            if (!codes.empty()) {
                // Every watched door and region in one query, beside the log poll.
                doorQuery->Close();
                doorQuery->SQL.Clear();
                doorQuery->SQL.Add("SELECT Code, Door_Sensors, Door_Group_Id, Door_Group_Limit, "
                                   "Door_Group_AccessCount FROM Doors WHERE Code IN (" +
                                   TModelSQL::Code_List(codes) + ")");
                doorQuery->Open();
                for (; !doorQuery->Eof(); doorQuery->Next()) {
                    TDBMonitoring::TDoorFigures f;
                    f.Code = doorQuery->FieldByName("Code").AsLargeInt();
                    f.Door_Sensors = doorQuery->FieldByName("Door_Sensors").AsInteger();
                    f.Door_Group_Id = doorQuery->FieldByName("Door_Group_Id").AsInteger();
                    f.Door_Group_Limit = doorQuery->FieldByName("Door_Group_Limit").AsInteger();
                    f.Door_Group_AccessCount = doorQuery->FieldByName("Door_Group_AccessCount").AsInteger();
                    figures.push_back(f);
                }
                doorQuery->Close();
            }
        } catch (...) {
            failed = true;
        }
        {
            // The pause is acknowledged before the delivery below; otherwise a main thread waiting
            // for it would block the very call the thread is waiting on.
            std::lock_guard lock(s.Mutex);
            s.Reading = false;
            if (s.Pause)
                s.Pause_Ack = true;
        }
        s.Notify();
        if (failed) {
            rows.Clear();
            // Ten failures in a row are borne and the eleventh ends the thread. A failed poll
            // leaves lastId alone, so its rows are read again when the next one is due.
            if (++errors > Max_Errors)
                break;
            continue;
        }
        errors = 0;
        // Moves on before the delivery, so rows whose handler throws are not delivered a second
        // time.
        lastId = newLast;

        if (rows.Count() > 0 || !figures.empty()) {
            try {
                TMainThread::Synchronize([&] {
                    TDBMonitoring* owner = s.Owner;
                    if (!owner)
                        return;
                    bool stop = false;
                    bool current;
                    {
                        std::lock_guard lock(s.Mutex);
                        // Rows of a range the page has left are not shown.
                        current = s.Range_Generation == generation && !s.Range_Changed;
                    }
                    if (current && rows.Count() > 0 && owner->OnNewLogs) {
                        try {
                            // The list belongs to the thread and is emptied at the next poll, so a
                            // handler must not keep the pointer.
                            owner->OnNewLogs(owner, &rows, stop);
                        } catch (...) {
                        }
                    }
                    // The figures do not depend on the range, so they are applied even when the
                    // rows were dropped.
                    if (!figures.empty())
                        owner->Apply_Door_Figures(figures, stop);
                    std::vector<int64_t> watched = owner->Watched_Codes();
                    std::lock_guard lock(s.Mutex);
                    s.Door_Codes = std::move(watched);
                    // Joined with the present value, so a Stop made during the delivery is not
                    // lost.
                    s.Stop = s.Stop || stop;
                });
            } catch (...) {
            }
        }
    }
    rows.Clear();
    logQuery.reset();
    doorQuery.reset();
    {
        std::lock_guard lock(s.Mutex);
        s.Reading = false;
        // No poll follows, so a writer still waiting is let go.
        s.Pause_Ack = true;
    }
    s.Notify();
    try {
        TMainThread::Synchronize([&] {
            if (TDBMonitoring* owner = s.Owner) {
                // Cleared first, as the handler called below may give the monitor a new state that
                // this thread has no part in.
                s.Owner = nullptr;
                owner->Thread_Stopped();
            }
        });
    } catch (...) {
    }
    // A QThread must not be destroyed while it runs, so the deletion is left until run has
    // returned. It also turns the monitor's FThread null, which its destructor waits for.
    TMainThread::After_Thread_End(this, [this] { delete this; });
}
