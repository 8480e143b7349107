#pragma once
// Table Logs: the station's passage log. Save is the one writer of panel log records
// into it; every record is stored once (a unique key on what the panel sent) and a
// batch is one transaction, so a caller that rolls the panel back by what Save did not
// store loses nothing and doubles nothing.

#include "core/TADOQueryRS.h"
#include "core/TList.h"
#include "core/Types.h"
#include "model/TDoors.h"
#include "panel/TPDeviceLib.h"
#include "platform/Events.h"

#include <QPointer>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class QTimer;
class TDevice;
class TProgramUser;
class TTarnGrid;
class TVeritabani;

class TLogs
{
public:
    // One row of table Logs.
    class TLog
    {
    public:
        TLog();

        int64_t Id = 0;
        int64_t Code_Devices = 0;
        int64_t Code_Persons = 0;
        int64_t Code_Doors = 0;
        int64_t Code_Doors_Group = 0;
        int64_t Code_Cars = 0;
        int64_t Code_Ozel_Grup1 = 0;
        int64_t Code_Ozel_Grup2 = 0;
        int64_t Code_Ozel_Grup3 = 0;
        int64_t Code_Ozel_Grup4 = 0;
        int32_t Reader_Num = 0;
        uint8_t Direction = 0;
        int64_t Card_Id = 0;
        int64_t Registration_Number = 0;
        // The time of day alone (date part zero).
        TDateTime Log_Hour = 0;
        // The date and time of Indeks, where a reader of the log fills it.
        TDateTime Log_Time = 0;
        uint8_t Event = 0;
        QString Person_Name_Car;
        QString Person_Name;
        QString Door_Name;
        QString Door_Group_Name;
        QString Plaka_No;
        uint8_t Group_Type = 2;
        QString Ozel_Grup1_Text;
        QString Ozel_Grup2_Text;
        QString Ozel_Grup3_Text;
        QString Ozel_Grup4_Text;
        // Seconds since 1 Jan 2000.
        int64_t Indeks = 0;
        // The panel address the record came from.
        QString Source;

        void Assign(const TLog& Source) { *this = Source; }
        // Back to a new row's values, keeping Indeks and Log_Hour.
        void Reset();
        // The columns of the current row of a query over Logs (texts trimmed); Source is
        // not a column and stays as it is.
        void Read(TADOQueryRS& Query);
    };

    // The rows of one listing with a read cursor, and the paging of the person log list
    // on a grid (main thread only).
    class TLogList : public TList<TLog>
    {
    public:
        TLogList(TVeritabani* Database, bool With_Timer);
        ~TLogList() override;

        void Clear() override;
        // The row at the cursor; null when none is left.
        TLog* Current() const;
        // Rows not yet shown.
        int64_t Remaining() const { return std::max<int64_t>(Count() - FCursor, 0); }
        bool AtEnd() const { return Count() > 0 && FCursor >= Count(); }
        void Advance()
        {
            if (FCursor < Count())
                ++FCursor;
        }
        void Rewind() { FCursor = 0; }

        // With an operator, only the passages at the doors that operator may see.
        void Load_Person_Logs(TTarnGrid* Grid, int64_t Code_Persons, TDateTime Begin, TDateTime End,
                              const TKeyEvent& On_Key_Down, const TNotifyEvent& On_Top_Left_Changed,
                              int32_t First_Page, int32_t Page_Size, int32_t Prefetch,
                              const TProgramUser* Operator = nullptr);

    private:
        void Load_Next_Page();
        void Show_Rows();
        void Grid_Key_Down(QObject* Sender, uint16_t& Key, TShiftState Shift);
        void Grid_Top_Left_Changed(QObject* Sender);
        void Timer_Fired();
        void Ctrl_End();
        void Unbind();

        TVeritabani* FDatabase;
        int64_t FCursor = 0;
        std::unique_ptr<TADOQueryRS> FQuery;
        QPointer<TTarnGrid> FGrid;
        std::unique_ptr<QTimer> FTimer;
        std::unique_ptr<QObject> FKey_Filter;
        bool FTo_End = false;
        TKeyEvent FChained_Key_Down;
        TNotifyEvent FChained_Top_Left_Changed;
        int32_t FFirst_Page = 100;
        int32_t FPage_Size = 1000;
        int32_t FPrefetch = 950;
    };

    // A reader of table Logs that the writer pauses while it writes a batch (the
    // database monitor registers itself here).
    class TPauseClient
    {
    public:
        virtual ~TPauseClient() = default;
        virtual void Pause(bool Value) = 0;
        // Sleeps up to TimeOut ms until the pause holds; True when it does.
        virtual bool Wait_Pause_Acknowledged(int64_t TimeOut) = 0;
    };
    static void Add_Pause_Client(TPauseClient* Client);
    static void Remove_Pause_Client(TPauseClient* Client);
    // How long a batch waits for its readers to pause before it is written anyway.
    static constexpr int64_t Pause_Wait = 1000;

    explicit TLogs(TVeritabani* Database, bool With_Timer);
    ~TLogs();
    TLogs(const TLogs&) = delete;
    TLogs& operator=(const TLogs&) = delete;

    TLogList* Log_List() const { return FLog_List.get(); }

    // Writes a batch read from Device, in list order, in one transaction; Doors are
    // copies of that device's doors with their regions (null: no door known). Returns
    // how many records, from the first, are stored now or were skipped (invalid, or
    // stored before); a smaller result is the index of the first record that could not
    // be written, and nothing after it was tried. An error that escapes leaves nothing
    // of the batch stored. Safe from any thread: batches are committed one at a time, in
    // the order of their rows' Id. Handed_Out: the panel handed the batch out, and the
    // roll-back count still owed to it (the records not stored) goes into Device's row
    // with the rows, or nothing is stored; no such row raises. A batch not handed out is
    // stored only while Device's row is there (checked inside the batch's transaction);
    // for a device deleted meanwhile nothing is stored and the records count as written.
    // Saved, when given: what the batch came to besides the result (all 0 unless it
    // returns).
    struct TSaved
    {
        // The valid records among those the result counts: stored now or before (or
        // dropped with a device deleted meanwhile). What a reading is shown as loaded.
        int64_t Loaded = 0;
        // The rows this call put into table Logs: none for a record stored before.
        int64_t Added = 0;
    };
    static int64_t Save(TVeritabani& Database, const TPDeviceLib::TLogLib::TLogs& Logs, const TDevice& Device,
                        const TDoors::TDoorList* Doors, bool Handed_Out = false, TSaved* Saved = nullptr);

private:
    std::unique_ptr<TLogList> FLog_List;
};
