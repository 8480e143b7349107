#pragma once
// Date and time helpers, the polling timer record and the waits.
//
// Two integer time bases: counts since 00:00 of 1 January of year 0 (proleptic
// Gregorian, year 0 a leap year), and counts since 1 January 2000 with two-digit years
// (Use_ShortCentury). TDateTime values keep the original's sign rule: before 30 Dec 1899
// the time of day is subtracted from the (negative) day number.
//
// The clock is injectable in one place (SetClock): Now() is the local wall time, and
// MonotonicMSec() the steady clock that polling timers judge their run-out on.

#include "core/TEvent.h"
#include "core/Types.h"

#include <QDateTime>
#include <QString>

#include <concepts>
#include <cstdint>
#include <functional>

class QObject;

enum TTarihKarsilastirmasi { tkEsit, tkBuyuk, tkKucuk, tkHata };

// Set of stpHideDate, stpHideTime, stpHideSecond, stpShowSalise, stpShowMSec.
struct TShowTimeParams
{
    unsigned Bits = 0;
    constexpr bool Has(TShowTimeParams P) const { return (Bits & P.Bits) != 0; }
    friend constexpr TShowTimeParams operator|(TShowTimeParams A, TShowTimeParams B) { return {A.Bits | B.Bits}; }
};
inline constexpr TShowTimeParams stpHideDate{1};
inline constexpr TShowTimeParams stpHideTime{2};
inline constexpr TShowTimeParams stpHideSecond{4};
inline constexpr TShowTimeParams stpShowSalise{8};
inline constexpr TShowTimeParams stpShowMSec{16};

// Polling timer. Times are milliseconds of the local wall clock on the year-0 base;
// whether the period is over is judged on the monotonic clock, so a clock step
// (daylight saving, a time service) neither ends nor stretches a running period.
struct TTiming
{
    int64_t FirstTime = 0;
    int64_t EndTime = 0;
    int64_t StartTime = 0;
    int64_t NowTime = 0;
    int64_t LastNowTime = 0;
    int64_t ElapsedTime = 0;
    int64_t WorkTime = 0;
    int64_t Percent = 0;
    bool Completed = false;
    int64_t MonotonicStart = 0; // steady clock at StartTime
};

using TTimingEvent = std::function<void(QObject* Sender, TTiming* TimingPtr)>;

class tarnZaman
{
public:
    // Clock
    static TDateTime Now();
    static int64_t MonotonicMSec();
    // Replaces the clock for the whole process; empty functions go back to the system's.
    static void SetClock(std::function<TDateTime()> ANow, std::function<int64_t()> AMonotonicMSec);

    // TDateTime and its parts; Encode raises EConvertError for an impossible date or time.
    static TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour = 0, int Min = 0, int Sec = 0, int MSec = 0);
    static bool TryEncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec, TDateTime& Result);
    static bool DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec, int& MSec);
    static TDateTime FromQDateTime(const QDateTime& Value);
    static QDateTime ToQDateTime(TDateTime Value);

    // Counts
    static int64_t DateTimeToMin(TDateTime ADateTime, bool Use_ShortCentury);
    static int64_t DateTimeToSecond(TDateTime ADateTime, bool Use_ShortCentury);
    static int64_t DateTimeToMilliSecond(TDateTime ADateTime, bool Use_ShortCentury);
    static int64_t DateTimeToNanoSecond(TDateTime ADateTime, bool Use_ShortCentury);
    static TDateTime SecondToDateTime(int64_t Sec, bool Use_ShortCentury);
    static TDateTime MinToDateTime(int64_t Min, bool Use_ShortCentury);
    static TDateTime SecondToTime(int64_t Sec);
    static TDateTime MinToTime(int64_t AMinute);
    static int64_t TimeToMin(TDateTime ATime);
    static int64_t TimeToSecond(TDateTime ATime);
    static int64_t TimeToMilliSecond(TDateTime ATime);
    static bool IsInLeapYear(unsigned Year);
    static unsigned DaysInAMonth(unsigned Year, unsigned Month);
    static unsigned DaysInAYear(unsigned Year);
    static TDateTime DateOf(TDateTime ADateTime);
    static TDateTime TimeOf(TDateTime ADateTime);
    static TDateTime MergeDateTime(TDateTime Tarih, TDateTime Saat);
    static TTarihKarsilastirmasi Tarih_Karsilastir(TDateTime Tarih1, TDateTime Tarih2);

    // Texts
    static QString Normal_Tarih_Kalibi(TDateTime Tarih);
    static QString Normal_Saat_Kalibi(TDateTime Saat, bool Salise_Dahil);
    static QString Normal_Tarih_Saat_Kalibi(TDateTime Tarih, TDateTime Saat, bool Salise_Dahil, const QString& Ayirac);
    static QString Normal_Tarih_Saat_Kalibi(TDateTime Zaman, bool Salise_Dahil, const QString& Ayirac);
    static QString ConvertToDateTime(TDateTime ADateTime, TShowTimeParams AParams, const QString& DateSeperator,
                                     const QString& DateTimeSeperator);
    // Only true Booleans select this form, so a text separator never lands here.
    static QString ConvertToDateTime(TDateTime ADate, TDateTime ATime, std::same_as<bool> auto ShowDate,
                                     std::same_as<bool> auto ShowMSec)
    {
        return DateAndTimeText(ADate, ATime, ShowDate, ShowMSec);
    }
    static TDateTime ConvertToDateTime(const QString& ADateTime, const QString& DateItemSeperator);
    static TDateTime Sistem_Saat_Kalibi(const QString& Saat);
    static TDateTime ConvertToTime(const QString& ATime);
    static TDateTime ConvertToTimeHrMn(const QString& ATime, int Item);
    static TDateTime Sistem_Tarih_Kalibi(const QString& Tarih, const QString& Yuz_Yil);

    // Polling timer
    static void TimingInit(TTiming& ATiming, int64_t AWorkTime_MSec, int64_t AFirstTime_MSec);
    static void TimingClear(TTiming& ATiming);
    static bool Timing(TTiming& ATiming, int64_t AWorkTime);

    // Waits. A "pass" runs the calling thread's pending events once.
    static constexpr uint32_t WAIT_OBJECT_0 = TEvent::WAIT_OBJECT_0;
    static constexpr uint32_t WAIT_TIMEOUT = TEvent::WAIT_TIMEOUT;
    static void Wait(uint64_t MSec, QObject* Sender = nullptr, const TTimingEvent& CallbackEvent = {});
    static bool Bekle(uint32_t MiliSaniye);
    static uint32_t WaitForSingleObjEx(uint64_t MSec);
    // Waits on hEvent, or on the process-wide event that nothing signals when it is null.
    static uint32_t WaitForSingleObj(uint64_t MSec, TEvent* hEvent);
    static void Zaman_Ver(uint32_t Dongu_Sayisi, uint32_t Mili_Saniye);
    static void ProcessMessages(uint32_t Cycle_Count, uint32_t Duration_MS_For_Per_Cycle);

private:
    static QString DateAndTimeText(TDateTime ADate, TDateTime ATime, bool ShowDate, bool ShowMSec);
};
