#pragma once
// Time zones: a weekly plan of seven days and a holiday day-type, ten time windows a day,
// each with an optional passage allowance, and the plan's holiday dates. The plans keep
// themselves as byte streams in table columns and turn into a panel's access
// configuration (time-zone codes, holiday groups, time zones and access groups).

#include "core/TList.h"
#include "core/Types.h"
#include "panel/TPDeviceLib.h"

#include <QString>
#include <array>
#include <cstdint>

class QObject;

class TAccessPeriodsManagement
{
public:
    TAccessPeriodsManagement() = delete;

    static constexpr int Max_Hour_Periods() { return 10; }
    // Minutes of 24:00, the end of the day.
    static constexpr int32_t Day_End = 1440;

    // One time window in minutes after midnight; 1440 is 24:00.
    class THourPeriod
    {
    public:
        int32_t Begin = -1;
        int32_t End = -1;
        int32_t Access_Count = 0;

        void Clear();
        bool IsValid() const;
        // Limits and clears what is out of range, puts the ends in order; valid afterwards?
        bool Correct();
        void Assign(const THourPeriod& Source);
        // 24:00 is 00:00 of a later day than the begin, both ways.
        void From_DateTime(TDateTime Begin_Time, TDateTime End_Time);
        // Two times of day as "HH:MM" ("24:00" included); False, leaving the window as it
        // was, when one of them cannot be read.
        bool From_Text(const QString& Begin_Text, const QString& End_Text);
        bool To_DateTime(TDateTime& Begin_Time, TDateTime& End_Time);
        QString Begin_Text() const;
        QString End_Text() const;
        QString Count_Text() const;
        QString ToString() const;
        TBytes To_Bytes() const;
        void From_Bytes(const TBytes& Bytes);

        // "HH:MM" (blanks around ignored) into minutes 0..1440; False for anything else.
        static bool Text_To_Minutes(const QString& Text, int32_t& Minutes);
        // Minutes 0..1440 as "HH:MM"; empty outside.
        static QString Minutes_To_Text(int32_t Minutes);
        // Greater by Begin, then End, then Access_Count.
        bool Greater_Than(const THourPeriod& Other) const;
    };

    using TDay = std::array<THourPeriod, 10>;

    class TDayPeriodList
    {
    public:
        TDay Periods;

        void Assign(const TDayPeriodList& Source);
        TBytes To_Bytes() const { return To_Bytes(Periods); }
        void From_Bytes(const TBytes& Bytes) { From_Bytes(Periods, Bytes); }
        void Sort();
        QString ToString() const;

        // The 120-byte day-list form of any day's windows.
        static TBytes To_Bytes(const TDay& Day);
        static void From_Bytes(TDay& Day, const TBytes& Bytes);
    };

    class THolidayPeriods
    {
    public:
        TDay Periods;
        TPDeviceLib::TAccessLib::THolidayDays Holiday_Days;
    };

    class TWeekPeriods
    {
    public:
        TWeekPeriods() = default;
        TWeekPeriods(const TWeekPeriods&) = delete;
        TWeekPeriods& operator=(const TWeekPeriods&) = delete;

        int32_t Zone_No = 0;
        std::array<TDay, 7> Days;
        THolidayPeriods Holiday;

        // Day index 0 (Monday) .. 6 (Sunday), 7 the holiday windows; null otherwise.
        TDay* Get_Day(int Index);
        const TDay* Get_Day(int Index) const;
        // Day number 1 (Monday) .. 7 (Sunday); any other number gives the holiday windows.
        TDay& Get_Week_Day(int Day_Number);
        void Assign(const TWeekPeriods& Source);
        // Rows 1..8 are the day indexes 0..7; window k in columns 2k-1 (times) and 2k
        // (allowance). False, doing nothing, for anything but a TTarnGrid; Read_Grid also
        // gives False, leaving the plan as it was, when a cell cannot be read.
        bool Read_Grid(QObject* Grid, int32_t Zone_No);
        bool Show_Grid(QObject* Grid) const;
        void Normalize();
        TBytes To_Bytes() const;
        void From_Bytes(const TBytes& Bytes);

        static void Normalize_Day(TDay& Day);
    };

    class TWeekPeriodsList : public TList<TWeekPeriods>
    {
    };

    // Converts the plans of Week_List into a panel's access lists.
    class TAccessPeriods
    {
    public:
        TPDeviceLib::TAccessLib::TTimeZoneCodes Code_List;
        TPDeviceLib::TAccessLib::THolidayGroups Holiday_Group_List;
        TPDeviceLib::TAccessLib::TTimeZones Time_Zone_List;
        TPDeviceLib::TAccessLib::TAccessGroups Access_Group_List;
        TWeekPeriodsList Week_List;

        void Build();
    };
};
