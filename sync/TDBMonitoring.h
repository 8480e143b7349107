#pragma once
// The database monitor: a thread of its own polls table Logs for rows above the last
// one seen within a range of passages, and the capacity and sensor columns of the
// watched doors and door regions, and hands what it read to the main thread. The log
// writer pauses it while a batch is written.
//
// The thread reads its requests (stop, pause, a new range, the watched doors) under a
// lock and sleeps on a wait condition between polls, so nothing calls the main thread
// unless there is something to deliver. It has its own connection and queries. A
// pause is acknowledged between polls: once acknowledged, no poll starts until the
// pause is lifted.

#include "model/TDoors.h"
#include "model/TLogs.h"

#include <QPointer>
#include <QThread>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class TVeritabani;
class TDBMonitoringThread;

class TDBMonitoringDateTime
{
public:
    TDateTime Begin = 0;
    TDateTime End = 0;

    void Assign(const TDBMonitoringDateTime& Source) { *this = Source; }
};

class TDBMonitoring : public TLogs::TPauseClient
{
public:
    using TDoorStateEvent = std::function<void(TDBMonitoring* Sender, TDoors::TDoor* Door, int32_t Door_Sensors, bool& Stop)>;
    using TNewLogsEvent = std::function<void(TDBMonitoring* Sender, TLogs::TLogList* Logs, bool& Stop)>;
    using TStoppedEvent = std::function<void(TDBMonitoring* Sender)>;

    // No thread yet. The log writer of the station pauses this monitor from now on.
    TDBMonitoring(TVeritabani& Database, int64_t Period, TDoorStateEvent OnDoorState, TNewLogsEvent OnNewLogs,
                  TStoppedEvent OnStopped);
    // Stops the thread, which calls nothing of this monitor any more, and waits for it
    // with the events running.
    ~TDBMonitoring() override;
    TDBMonitoring(const TDBMonitoring&) = delete;
    TDBMonitoring& operator=(const TDBMonitoring&) = delete;

    // Main thread. Clears Logs; makes the thread when there is none; asks for the current
    // Range from the first row on (every row of the range is delivered again) and takes
    // the watched doors from Doors (each delivery takes them again, so doors reloaded
    // meanwhile are watched from the next one); starts the thread when Run is True.
    void Start(bool Run);
    // The thread ends at its next wake.
    void Stop();
    // Any thread. Nothing without a thread.
    void Pause(bool Value) override;
    // True without a thread.
    bool Is_Pause_Acknowledged() const;
    bool Wait_Pause_Acknowledged(int64_t TimeOut) override;
    bool Is_Active() const;
    // Stopped, its thread not yet ended.
    bool Is_Stopping() const;

    const int64_t Period;
    TDoorStateEvent OnDoorState;
    TNewLogsEvent OnNewLogs;
    TStoppedEvent OnStopped;
    // The door tree the operator may see; the thread reads the figures of its doors and
    // regions and writes them into these nodes on the main thread.
    TDoors::TDoorList Doors;
    // The page's door filter; not used here.
    TDoors::TDoorList Filter_Doors;
    // The rows the page has shown.
    TLogs::TLogList Logs;
    TDBMonitoringDateTime Range;

    // Shared by the monitor and one thread of it.
    struct TState;
    // What one door or region row holds.
    struct TDoorFigures
    {
        int64_t Code = 0;
        int32_t Door_Sensors = 0;
        int32_t Door_Group_Id = 0;
        int32_t Door_Group_Limit = 0;
        int32_t Door_Group_AccessCount = 0;
    };

    // The log query's text.
    static QString Log_Query_Text();

private:
    friend class TDBMonitoringThread;
    std::shared_ptr<TState> State() const;
    // The codes of the doors and regions in Doors, in walk order.
    std::vector<int64_t> Watched_Codes() const;
    // Main thread: the figures read reach the door nodes and OnDoorState.
    void Apply_Door_Figures(const std::vector<TDoorFigures>& Figures, bool& Stop);
    void Thread_Stopped();

    TVeritabani& FDatabase;
    mutable std::mutex FLock; // FState, for the writer's threads
    std::shared_ptr<TState> FState;
    QPointer<TDBMonitoringThread> FThread;
};

class TDBMonitoringThread : public QThread
{
public:
    TDBMonitoringThread(TVeritabani& Database, std::shared_ptr<TDBMonitoring::TState> State, int64_t Period);
    ~TDBMonitoringThread() override;

    // Consecutive failing polls that are borne; one more ends the thread.
    static constexpr int Max_Errors = 10;

protected:
    void run() override;

private:
    TVeritabani& FDatabase;
    std::shared_ptr<TDBMonitoring::TState> FState;
    const int64_t FPeriod;
};
