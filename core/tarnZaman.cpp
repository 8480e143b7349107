/*
 * Converts TDateTime values to and from calendar parts, counts and texts, and offers a replaceable
 * clock, a polling timer and waits that keep events running. A TDateTime counts days from 30 Dec
 * 1899 with the time of day as its fraction; splitDateTime rounds it to milliseconds and moves it
 * to a day count from year 0, which civilFromDays turns into a date. TryEncodeDateTime goes the
 * other way and checks the ranges. The clock functions are shared by all threads under a mutex. A
 * TTiming has to be set up by TimingInit before Timing polls it, and Wait does both.
 */
#include "core/tarnZaman.h"
#include "core/Exception.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

constexpr int64_t kMSecsPerDay = 86400000;
constexpr int64_t kSecsPerDay = 86400;
// 400 years of 365 days plus 97 leap days; the Gregorian calendar repeats after this many days.
constexpr int64_t kDaysPer400Years = 146097;

// The platform's texts for an impossible date or time.
QString dateEncodeError() { return QStringLiteral("Invalid argument to date encode"); }
QString timeEncodeError() { return QStringLiteral("Invalid argument to time encode"); }

// The replaceable clock. An empty function means the real clock is used, and Mutex guards both
// functions.
struct Clock
{
    std::mutex Mutex;
    std::function<TDateTime()> Now;
    std::function<int64_t()> Monotonic;
};

Clock& theClock()
{
    // Built on first use, so it is ready even for code that runs while other units are
    // initialised.
    static Clock c;
    return c;
}

TEvent& processWaitEvent()
{
    static TEvent event(false);
    return event;
}

// Civil-calendar arithmetic of the proleptic Gregorian calendar on the year-0 base, in
// constant time: years are counted from 1 March, so the leap day ends a year and the
// month lengths from March on repeat in a 153-day pattern of five months.
constexpr int64_t kMarchOfYear0 = 60; // 1 Mar of year 0, a leap year, counted from 1 Jan

// Days from 1 Jan of year 0 to Year-Month-Day (Month 1..12). Within an era of 400 years
// everything is unsigned and small, which keeps the divisions cheap.
constexpr int64_t daysFromYear0(int64_t Year, unsigned Month, unsigned Day)
{
    // January and February belong to the year that began the March before.
    const int64_t y = Year - (Month <= 2);
    // Division truncates towards zero, so negative years are shifted first to round down: -1
    // becomes -400 / 400, era -1, and yoe stays within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Days since 1 March. For 30 Dec the month index is 9, and (153 * 9 + 2) / 5 = 275, plus 30 -
    // 1, gives 304.
    const unsigned doy = (153 * (Month > 2 ? Month - 3 : Month + 9) + 2) / 5 + Day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 30 Dec 1899: era 4 and yoe 299 give doe 109135 + 74 - 2 + 304 = 109511, and 584388 +
    // 109511 + 60 = 693959, the value of kDay0Offset.
    return era * kDaysPer400Years + int64_t(doe) + kMarchOfYear0;
}

constexpr bool isLeapYear(int64_t Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

constexpr unsigned monthDays(int64_t Year, unsigned Month)
{
    constexpr uint8_t days[2][13] = {{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                     {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
    // Month 0 and months above 12 have 0 days, so no day of theirs passes a range check.
    return Month > 12 ? 0 : days[isLeapYear(Year)][Month];
}

struct CivilDate
{
    int64_t Year;
    unsigned Month, Day;
};

// The date of a day counted from 1 Jan of year 0.
constexpr CivilDate civilFromDays(int64_t Days)
{
    const int64_t z = Days - kMarchOfYear0;
    // Rounds down for days before 1 March of year 0, as daysFromYear0 does for years.
    const int64_t era = (z >= 0 ? z : z - (kDaysPer400Years - 1)) / kDaysPer400Years;
    const unsigned doe = unsigned(z - era * kDaysPer400Years);
    // Takes out the leap days so that a division by 365 gives the year. For doe 109511 it is
    // (109511 - 75 + 2 - 0) / 365 = 299. The last term keeps the era's final day, 146096, in year
    // 399; without it the result would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the 153-day pattern: doy 304 gives 1522 / 153 = 9, which is December, and the day is
    // 304 - 275 + 1 = 30.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    // January and February go back to the calendar year that follows their March-based year.
    return {int64_t(yoe) + era * 400 + (month <= 2), month, day};
}

static_assert(daysFromYear0(0, 1, 1) == 0 && daysFromYear0(0, 3, 1) == 60 && daysFromYear0(1, 1, 1) == 366);
static_assert(civilFromDays(59).Month == 2 && civilFromDays(59).Day == 29 && civilFromDays(366).Year == 1);

// 30 Dec 1899 counted from 1 Jan of year 0; a constant so that other units may encode
// dates while they are initialised.
constexpr int64_t kDay0Offset = daysFromYear0(1899, 12, 30);
static_assert(kDay0Offset == 693959);

// Days from 1 Jan of year 0 and milliseconds of the time of day of a TDateTime, split
// after rounding to the millisecond; false beyond 31 Dec 9999 and before 1 Jan of year 1.
bool splitDateTime(TDateTime Value, int64_t& Days, int64_t& TimeMs)
{
    // NaN and infinities must be turned away before the cast to an integer, which is undefined for
    // them.
    if (!std::isfinite(Value) || Value >= 2958466.0 || Value <= -693594.0)
        return false;
    // std::llround, without the library call: exact below 2^53, and the range holds it
    const double scaled = Value * double(kMSecsPerDay);
    int64_t total = int64_t(scaled);
    const double rest = scaled - double(total);
    total += rest >= 0.5 ? 1 : rest <= -0.5 ? -1 : 0;
    // In a negative TDateTime the whole part is the day and the fraction still runs forward from
    // midnight. -1.25 is therefore day -1 at 06:00, that is 29 Dec 1899, and both divisions have
    // to truncate towards zero.
    TimeMs = (total < 0 ? -total : total) % kMSecsPerDay;
    Days = total / kMSecsPerDay + kDay0Offset;
    return Days >= 0;
}

// The original's combination of a day number and a time of day.
TDateTime combine(double Date, double Time) { return Date < 0 ? Date - Time : Date + Time; }

// Starts as all zeros and stays so when decode fails, so texts built without checking its result
// show zeros.
struct Parts
{
    int Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
};

bool decode(TDateTime Value, Parts& p)
{
    return tarnZaman::DecodeDateTime(Value, p.Year, p.Month, p.Day, p.Hour, p.Min, p.Sec, p.MSec);
}

// Milliseconds of the time of day, 0 for a value that cannot be decoded.
int64_t timeOfDayMSec(TDateTime Value)
{
    int64_t days, timeMs;
    return splitDateTime(Value, days, timeMs) ? timeMs : 0;
}

// Minutes on the chosen base and milliseconds of the time of day; both 0 for a value
// that cannot be decoded. The short century keeps only the last two digits of the year,
// counted on the year-0 calendar (so 2000 and year 0 are both leap years).
void countsOf(TDateTime Value, bool ShortCentury, int64_t& Minutes, int64_t& TimeMs)
{
    int64_t days;
    if (!splitDateTime(Value, days, TimeMs)) {
        Minutes = TimeMs = 0;
        return;
    }
    if (ShortCentury) {
        const CivilDate c = civilFromDays(days);
        // 1 Jan 2024 becomes 1 Jan of year 24, which is day 8766: 24 * 365 plus the 6 leap days of
        // years 0 to 20.
        days = daysFromYear0(c.Year % 100, c.Month, c.Day);
    }
    // Only whole minutes go in here; callers take the seconds and milliseconds from TimeMs.
    Minutes = days * 1440 + TimeMs / 60000;
}

// Pads with zeros on the left, and cuts a longer number to its last digits: with width 2, 7 gives
// "07" and 2024 gives "24".
QString digits(int64_t Value, int Width)
{
    QString s = QString::number(Value);
    if (s.size() > Width)
        return s.right(Width);
    return s.rightJustified(Width, u'0');
}

// Leading digits of Text as a number, removing them and the character after them.
int64_t takeNumber(QString& Text, QString* DigitsOut = nullptr)
{
    // "12:30:05" gives 12 and leaves "30:05". Any character serves as the separator. Without a
    // leading digit the result is 0 and Text stays as it is.
    qsizetype n = 0;
    while (n < Text.size() && Text[n] >= u'0' && Text[n] <= u'9')
        ++n;
    const QString digitText = Text.left(n);
    if (DigitsOut)
        *DigitsOut = digitText;
    if (n == 0)
        return 0;
    Text.remove(0, n + 1);
    // Too many digits for any date or time: an impossible value.
    return n > 9 ? std::numeric_limits<int>::max() : digitText.toLongLong();
}

// Clamps where a plain cast could wrap a huge number into a valid hour or day; the clamped value
// then fails the range check.
int fitsInt(int64_t v) { return v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(v); }

// A sum can only overflow in the direction of b's sign, so b decides which limit is returned.
int64_t saturatedAdd(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

// Wall-clock milliseconds from 1 Jan of year 0, the scale of StartTime, EndTime and FirstTime in a
// TTiming.
int64_t nowMSec() { return tarnZaman::DateTimeToMilliSecond(tarnZaman::Now(), false); }

void passMessages() { QCoreApplication::processEvents(); }

} // namespace

// ---------------------------------------------------------------- clock

TDateTime tarnZaman::Now()
{
    // The function is copied under the lock and called after it is released. The mutex is not
    // recursive, so a replacement clock that calls back into the clock methods would otherwise
    // deadlock.
    std::function<TDateTime()> now;
    {
        std::lock_guard lock(theClock().Mutex);
        now = theClock().Now;
    }
    return now ? now() : FromQDateTime(QDateTime::currentDateTime());
}

int64_t tarnZaman::MonotonicMSec()
{
    std::function<int64_t()> mono;
    {
        std::lock_guard lock(theClock().Mutex);
        mono = theClock().Monotonic;
    }
    if (mono)
        return mono();
    using namespace std::chrono;
    // The steady clock has no fixed starting point, so only differences between two readings mean
    // anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Replaces both clocks for the whole process; passing empty functions brings the real ones back.
void tarnZaman::SetClock(std::function<TDateTime()> ANow, std::function<int64_t()> AMonotonicMSec)
{
    std::lock_guard lock(theClock().Mutex);
    theClock().Now = std::move(ANow);
    theClock().Monotonic = std::move(AMonotonicMSec);
}

// ---------------------------------------------------------------- TDateTime

bool tarnZaman::TryEncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec,
                                  TDateTime& Result)
{
    // The month is checked before its length is looked up, and Result is left untouched whenever
    // False is returned.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > int(monthDays(Year, unsigned(Month))))
        return false;
    if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
        return false;
    const double date = double(daysFromYear0(Year, unsigned(Month), unsigned(Day)) - kDay0Offset);
    const double time = double(((int64_t(Hour) * 60 + Min) * 60 + Sec) * 1000 + MSec) / double(kMSecsPerDay);
    // combine subtracts the time on negative days, the form splitDateTime expects: day -1 at 06:00
    // becomes -1 - 0.25 = -1.25.
    Result = combine(date, time);
    return true;
}

TDateTime tarnZaman::EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec)
{
    TDateTime r = 0;
    if (TryEncodeDateTime(Year, Month, Day, Hour, Min, Sec, MSec, r))
        return r;
    // the date decides which of the two errors it is
    if (!TryEncodeDateTime(Year, Month, Day, 0, 0, 0, 0, r))
        throw EConvertError(dateEncodeError());
    throw EConvertError(timeEncodeError());
}

bool tarnZaman::DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec,
                               int& MSec)
{
    // The output parameters are written only on success; after False they hold what the caller put
    // there.
    int64_t days, timeMs;
    if (!splitDateTime(Value, days, timeMs))
        return false;
    const CivilDate c = civilFromDays(days);
    Year = int(c.Year);
    Month = int(c.Month);
    Day = int(c.Day);
    const uint32_t ms = uint32_t(timeMs);
    Hour = int(ms / 3600000);
    Min = int(ms / 60000 % 60);
    Sec = int(ms / 1000 % 60);
    MSec = int(ms % 1000);
    return true;
}

// Takes the date and time fields as they stand, without a time zone change. An invalid QDateTime
// has year 0 and so ends in EConvertError.
TDateTime tarnZaman::FromQDateTime(const QDateTime& Value)
{
    const QDate d = Value.date();
    const QTime t = Value.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

QDateTime tarnZaman::ToQDateTime(TDateTime Value)
{
    Parts p;
    // A value that cannot be decoded becomes an invalid QDateTime, not an exception.
    if (!decode(Value, p))
        return QDateTime();
    return QDateTime(QDate(p.Year, p.Month, p.Day), QTime(p.Hour, p.Min, p.Sec, p.MSec));
}

// ---------------------------------------------------------------- counts

int64_t tarnZaman::DateTimeToMin(TDateTime ADateTime, bool Use_ShortCentury)
{
    int64_t minutes, timeMs;
    countsOf(ADateTime, Use_ShortCentury, minutes, timeMs);
    return minutes;
}

int64_t tarnZaman::DateTimeToSecond(TDateTime ADateTime, bool Use_ShortCentury)
{
    int64_t minutes, timeMs;
    countsOf(ADateTime, Use_ShortCentury, minutes, timeMs);
    return minutes * 60 + timeMs / 1000 % 60;
}

int64_t tarnZaman::DateTimeToMilliSecond(TDateTime ADateTime, bool Use_ShortCentury)
{
    int64_t minutes, timeMs;
    countsOf(ADateTime, Use_ShortCentury, minutes, timeMs);
    return minutes * 60000 + timeMs % 60000;
}

// The unit is hundredths of a second: a time 1 second and 234 milliseconds after the base gives
// 123.
int64_t tarnZaman::DateTimeToNanoSecond(TDateTime ADateTime, bool Use_ShortCentury)
{
    int64_t minutes, timeMs;
    countsOf(ADateTime, Use_ShortCentury, minutes, timeMs);
    return (minutes * 60 + timeMs / 1000 % 60) * 100 + timeMs % 1000 / 10;
}

// Reverses DateTimeToSecond when called with the same flag. On the long base a count below 366
// days falls in year 0, which cannot be encoded, and throws.
TDateTime tarnZaman::SecondToDateTime(int64_t Sec, bool Use_ShortCentury)
{
    if (Sec < 0)
        throw EConvertError(dateEncodeError());
    const int second = int(Sec % 60);
    const int minute = int(Sec / 60 % 60);
    const int hour = int(Sec / 3600 % 24);
    // The short century counts from 1 Jan 2000 on the real calendar and keeps the last
    // two digits of the year it reaches.
    const int64_t base = Use_ShortCentury ? daysFromYear0(2000, 1, 1) : 0;
    // With the short century, 8766 days counted from 1 Jan 2000 reach 1 Jan 2024, matching the
    // count DateTimeToSecond makes for that date.
    const CivilDate c = civilFromDays(base + Sec / kSecsPerDay);
    const int64_t year = Use_ShortCentury ? 2000 + c.Year % 100 : c.Year;
    // the time is always a valid one: only the year can be out of range
    TDateTime r = 0;
    // The upper limit is tested before the cast to int, which could cut a very large year down to
    // a valid one.
    if (year > 9999 || !TryEncodeDateTime(int(year), int(c.Month), int(c.Day), hour, minute, second, 0, r))
        throw EConvertError(dateEncodeError());
    return r;
}

TDateTime tarnZaman::MinToDateTime(int64_t Min, bool Use_ShortCentury)
{
    return SecondToDateTime(Min * 60, Use_ShortCentury);
}

TDateTime tarnZaman::SecondToTime(int64_t Sec)
{
    if (Sec < 0)
        throw EConvertError(timeEncodeError());
    // Whole days are dropped, so 90000 seconds give 01:00. The result lies on 1 Jan of year 1 and
    // not on day 0, so TimeOf is needed to get the bare fraction.
    return EncodeDateTime(1, 1, 1, int(Sec / 3600 % 24), int(Sec % 3600 / 60), int(Sec % 60), 0);
}

TDateTime tarnZaman::MinToTime(int64_t AMinute) { return SecondToTime(AMinute * 60); }

// Rounds down, so 23:59:59 is minute 1439; a value that cannot be decoded gives 0.
int64_t tarnZaman::TimeToMin(TDateTime ATime) { return timeOfDayMSec(ATime) / 60000; }

int64_t tarnZaman::TimeToSecond(TDateTime ATime) { return timeOfDayMSec(ATime) / 1000; }

int64_t tarnZaman::TimeToMilliSecond(TDateTime ATime) { return timeOfDayMSec(ATime); }

bool tarnZaman::IsInLeapYear(unsigned Year) { return isLeapYear(Year); }

unsigned tarnZaman::DaysInAMonth(unsigned Year, unsigned Month) { return monthDays(Year, Month); }

unsigned tarnZaman::DaysInAYear(unsigned Year) { return IsInLeapYear(Year) ? 366 : 365; }

// Truncation fits the form of negative values: -1.25 belongs to day -1, while rounding down would
// give -2.
TDateTime tarnZaman::DateOf(TDateTime ADateTime) { return std::trunc(ADateTime); }

TDateTime tarnZaman::TimeOf(TDateTime ADateTime)
{
    // to the millisecond, so that a merged value equals one encoded from its parts
    return double(timeOfDayMSec(ADateTime)) / double(kMSecsPerDay);
}

TDateTime tarnZaman::MergeDateTime(TDateTime Tarih, TDateTime Saat) { return combine(DateOf(Tarih), TimeOf(Saat)); }

// Compares whole milliseconds, so values that differ only by floating-point noise are equal. A
// value that cannot be decoded counts as 0 and sorts before the valid dates.
TTarihKarsilastirmasi tarnZaman::Tarih_Karsilastir(TDateTime Tarih1, TDateTime Tarih2)
{
    const int64_t a = DateTimeToMilliSecond(Tarih1, false);
    const int64_t b = DateTimeToMilliSecond(Tarih2, false);
    return a > b ? tkBuyuk : a < b ? tkKucuk : tkEsit;
}

// ---------------------------------------------------------------- texts

QString tarnZaman::Normal_Tarih_Kalibi(TDateTime Tarih)
{
    Parts p;
    if (!decode(Tarih, p))
        return QString();
    return digits(p.Day, 2) + u'.' + digits(p.Month, 2) + u'.' + digits(p.Year, 4);
}

QString tarnZaman::Normal_Saat_Kalibi(TDateTime Saat, bool Salise_Dahil)
{
    Parts p;
    // The result is ignored on purpose of the format: an undecodable value gives "00:00:00", where
    // Normal_Tarih_Kalibi gives an empty text.
    decode(Saat, p);
    QString s = digits(p.Hour, 2) + u':' + digits(p.Min, 2) + u':' + digits(p.Sec, 2);
    if (Salise_Dahil)
        s += u':' + digits(p.MSec / 10, 2);
    return s;
}

QString tarnZaman::Normal_Tarih_Saat_Kalibi(TDateTime Tarih, TDateTime Saat, bool Salise_Dahil, const QString& Ayirac)
{
    return Normal_Tarih_Kalibi(Tarih) + Ayirac + Normal_Saat_Kalibi(Saat, Salise_Dahil);
}

QString tarnZaman::Normal_Tarih_Saat_Kalibi(TDateTime Zaman, bool Salise_Dahil, const QString& Ayirac)
{
    return Normal_Tarih_Saat_Kalibi(Zaman, Zaman, Salise_Dahil, Ayirac);
}

QString tarnZaman::ConvertToDateTime(TDateTime ADateTime, TShowTimeParams AParams, const QString& DateSeperator,
                                     const QString& DateTimeSeperator)
{
    Parts p;
    decode(ADateTime, p);
    QString s;
    if (!AParams.Has(stpHideDate))
        s = digits(p.Day, 2) + DateSeperator + digits(p.Month, 2) + DateSeperator + digits(p.Year, 4);
    if (!AParams.Has(stpHideTime)) {
        // With the date hidden the text starts with DateTimeSeperator; the final Trim removes it
        // only if it consists of blanks.
        s = tarnStr::Trim(s) + DateTimeSeperator + digits(p.Hour, 2) + u':' + digits(p.Min, 2);
        if (!AParams.Has(stpHideSecond))
            s += u':' + digits(p.Sec, 2);
        // Hundredths win over milliseconds when both are asked for, and either is added even if
        // the seconds are hidden.
        if (AParams.Has(stpShowSalise))
            s += u':' + digits(p.MSec / 10, 2);
        else if (AParams.Has(stpShowMSec))
            s += u':' + digits(p.MSec, 3);
    }
    return tarnStr::Trim(s);
}

QString tarnZaman::DateAndTimeText(TDateTime ADate, TDateTime ATime, bool ShowDate, bool ShowMSec)
{
    if (ShowDate)
        return Normal_Tarih_Saat_Kalibi(ADate, ATime, ShowMSec, QStringLiteral(" "));
    return Normal_Tarih_Kalibi(ADate);
}

TDateTime tarnZaman::Sistem_Saat_Kalibi(const QString& Saat)
{
    // Reads hour, minute, second and hundredths in that order, with missing parts as 0:
    // "12:30:05:25" is 12:30:05 and 250 ms.
    QString s = tarnStr::Bosluk_At(Saat);
    const int64_t hour = takeNumber(s);
    const int64_t minute = takeNumber(s);
    const int64_t second = takeNumber(s);
    const int64_t hundredths = takeNumber(s);
    TDateTime r = 0;
    // 30 Dec 1899 is day 0, so the result is the bare time fraction. An impossible time returns 0,
    // the same value as midnight.
    if (!TryEncodeDateTime(1899, 12, 30, fitsInt(hour), fitsInt(minute), fitsInt(second),
                           fitsInt(hundredths * 10), r))
        return 0;
    return r;
}

TDateTime tarnZaman::ConvertToTime(const QString& ATime) { return Sistem_Saat_Kalibi(ATime); }

TDateTime tarnZaman::ConvertToTimeHrMn(const QString& ATime, int Item)
{
    // Picks one end of a range such as "08:00 ~ 17:30": Item 2 or more gives 17:30, a smaller Item
    // 08:00. Without "~" the result is midnight.
    const qsizetype p = ATime.indexOf(u'~');
    if (p < 0)
        return ConvertToTime(QStringLiteral("00:00"));
    // the character after "~" is a blank
    return ConvertToTime(Item >= 2 ? ATime.mid(p + 2) : ATime.left(p));
}

TDateTime tarnZaman::Sistem_Tarih_Kalibi(const QString& Tarih, const QString& Yuz_Yil)
{
    QString s = tarnStr::Bosluk_At(Tarih);
    const int64_t day = takeNumber(s);
    const int64_t month = takeNumber(s);
    QString yearDigits;
    int64_t year = takeNumber(s, &yearDigits);
    // A missing day or month gives 0, the value also returned for a date that does not exist.
    if (day == 0 || month == 0)
        return 0;
    const QString century = tarnStr::Trim(Yuz_Yil);
    // Fills a short year from the front of Yuz_Yil: "24" with "2000" takes "20" and becomes 2024,
    // "5" takes "200" and becomes 2005.
    if (yearDigits.size() < 4 && !century.isEmpty())
        year = (century.left(4 - yearDigits.size()) + yearDigits).toLongLong();
    TDateTime r = 0;
    if (!TryEncodeDateTime(fitsInt(year), fitsInt(month), fitsInt(day), 0, 0, 0, 0, r))
        return 0;
    return r;
}

// Tolerates a bad month or day by moving it into range, but a bad year or time reaches
// EncodeDateTime and throws EConvertError, unlike the Sistem_ methods, which return 0.
TDateTime tarnZaman::ConvertToDateTime(const QString& ADateTime, const QString& DateItemSeperator)
{
    const QString text = tarnStr::Trim(ADateTime);
    if (text.isEmpty())
        return 0;
    const TPiecesArray pieces = tarnStr::Explode(DateItemSeperator, text, true);
    int64_t year = 1, month = 1, day = 1;
    QString timeText;
    // Without a date separator the whole text is read as a time, on 1 Jan of year 1.
    if (pieces.size() <= 1) {
        timeText = text;
    } else {
        day = tarnMath::Str_Int(pieces[0], 0);
        month = tarnMath::Str_Int(pieces[1], 0);
        if (pieces.size() > 2) {
            // The third piece holds the year and, after a blank, the time: "2024 12:30" gives the
            // year 2024 and the time text "12:30".
            const TPiecesArray words = tarnStr::Explode(QStringLiteral(" "), pieces[2], true);
            if (!words.isEmpty())
                year = tarnMath::Str_Int(words[0], 0);
            for (qsizetype i = 1; i < words.size(); ++i)
                timeText += tarnStr::Trim(tarnStr::ClearChars(words[i], QStringLiteral(" :0123456789")));
        }
    }
    int64_t timeParts[4] = {0, 0, 0, 0};
    const TPiecesArray times = tarnStr::Explode(QStringLiteral(":"), timeText, true);
    for (qsizetype i = 0; i < times.size() && i < 4; ++i)
        timeParts[i] = tarnMath::Str_Int(times[i], 0);

    if (month < 1 || month > 12)
        month = 1;
    // The day is held to the month's length, so 31.2.2024 becomes 29 Feb 2024. For a year out of
    // range 31 is only a stand-by limit, as encoding rejects that year anyway.
    const int64_t last = (year >= 1 && year <= 9999) ? DaysInAMonth(unsigned(year), unsigned(month)) : 31;
    if (day > last)
        day = last;
    else if (day < 1)
        day = 1;
    // The fourth part is in hundredths. It is capped before the multiplication to prevent
    // overflow, and the cap of 1000 gives 10000 ms, which is still refused.
    return EncodeDateTime(fitsInt(year), int(month), int(day), fitsInt(timeParts[0]), fitsInt(timeParts[1]),
                          fitsInt(timeParts[2]), fitsInt(qMin<int64_t>(timeParts[3], 1000) * 10));
}

// ---------------------------------------------------------------- polling timer

void tarnZaman::TimingInit(TTiming& ATiming, int64_t AWorkTime_MSec, int64_t AFirstTime_MSec)
{
    ATiming.NowTime = 0;
    ATiming.LastNowTime = 0;
    ATiming.ElapsedTime = 0;
    ATiming.Percent = 0;
    ATiming.Completed = false;
    ATiming.StartTime = nowMSec();
    ATiming.MonotonicStart = MonotonicMSec();
    // Saturating: the largest work time never runs out, whatever the first time.
    ATiming.EndTime = saturatedAdd(ATiming.StartTime, AWorkTime_MSec);
    // A first time in the future is pulled back to the start, so the time already spent is never
    // negative.
    ATiming.FirstTime = AFirstTime_MSec > 0 ? qMin(AFirstTime_MSec, ATiming.StartTime) : ATiming.StartTime;
    // The work time includes what passed before the start: a first time 2000 ms earlier and 5000
    // ms of work give 7000, of which 2000 are already used.
    ATiming.WorkTime = saturatedAdd(ATiming.EndTime, -ATiming.FirstTime);
}

void tarnZaman::TimingClear(TTiming& ATiming)
{
    ATiming = TTiming();
    ATiming.Percent = 100;
}

bool tarnZaman::Timing(TTiming& ATiming, int64_t AWorkTime)
{
    // A work time of 0 or more restarts the timing and keeps its FirstTime. That call returns
    // False even for 0; completion shows at the next poll with a negative AWorkTime.
    if (AWorkTime >= 0) {
        TimingInit(ATiming, AWorkTime, ATiming.FirstTime);
        return ATiming.Completed;
    }
    // Once completed, a timing keeps its last figures until it is started again.
    if (ATiming.Completed)
        return true;
    ATiming.NowTime = nowMSec();
    // Taken from the wall clock, so it jumps when the system time is changed; completion does not
    // depend on it.
    ATiming.ElapsedTime = ATiming.NowTime - ATiming.FirstTime;
    // Judged on the steady clock: time before the start counts as given, after it as measured.
    const int64_t elapsed =
        saturatedAdd(ATiming.StartTime - ATiming.FirstTime, MonotonicMSec() - ATiming.MonotonicStart);
    ATiming.Completed = elapsed >= ATiming.WorkTime;
    // The division runs only while elapsed is below WorkTime. Rounding can show 100 early, as with
    // 4990 of 5000 ms, so Completed is the field to test for the end.
    ATiming.Percent =
        ATiming.Completed ? 100 : int64_t(std::nearbyint(double(elapsed) / double(ATiming.WorkTime) * 100.0));
    ATiming.LastNowTime = ATiming.NowTime;
    return ATiming.Completed;
}

// ---------------------------------------------------------------- waits

void tarnZaman::Wait(uint64_t MSec, QObject* Sender, const TTimingEvent& CallbackEvent)
{
    TTiming timing;
    // The cap keeps a very large unsigned wait from turning negative, which would end it at once.
    TimingInit(timing, int64_t(qMin<uint64_t>(MSec, uint64_t(std::numeric_limits<int64_t>::max()))), 0);
    // A callback is called every millisecond; without one the wait sleeps up to 10 ms
    // between its passes of events.
    const int64_t start = MonotonicMSec();
    while (!Timing(timing, -1)) {
        // The callback gets a pointer to a local timing, valid only until Wait returns.
        if (CallbackEvent)
            CallbackEvent(Sender, &timing);
        passMessages();
        // Yield instead of spinning a core.
        const int64_t left = timing.WorkTime - (MonotonicMSec() - start);
        // The sleep is at least 1 ms and no longer than the time left, so the wait does not
        // overshoot by a whole 10 ms step.
        QThread::msleep(CallbackEvent ? 1 : unsigned(std::clamp<int64_t>(left, 1, 10)));
    }
}

bool tarnZaman::Bekle(uint32_t MiliSaniye)
{
    if (MiliSaniye == 0)
        return true;
    try {
        if (!QAbstractEventDispatcher::instance()) {
            // a thread without an event loop has no timer to tick: a plain sleep
            QThread::msleep(MiliSaniye);
            return true;
        }
        QTimer timer;
        timer.setSingleShot(true);
        bool enabled = true;
        QObject::connect(&timer, &QTimer::timeout, [&enabled] { enabled = false; });
        // QTimer takes an int, so longer waits are held to its maximum, about 24.8 days.
        timer.start(int(qMin<uint32_t>(MiliSaniye, uint32_t(std::numeric_limits<int>::max()))));
        // Sleeps until some event arrives. Other events wake the loop too, and only the timer's
        // own signal clears enabled.
        while (enabled)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return true;
    } catch (...) {
        return false;
    }
}

// Waits on no object: it handles pending events once, sleeps the full time without handling more,
// and reports a timeout.
uint32_t tarnZaman::WaitForSingleObjEx(uint64_t MSec)
{
    passMessages();
    QThread::msleep(uint32_t(MSec));
    return WAIT_TIMEOUT;
}

uint32_t tarnZaman::WaitForSingleObj(uint64_t MSec, TEvent* hEvent)
{
    passMessages();
    // A null hEvent waits on the one event shared by the process. Events of the loop are handled
    // only before the wait, not during it.
    return (hEvent ? *hEvent : processWaitEvent()).WaitFor(uint32_t(MSec));
}

void tarnZaman::Zaman_Ver(uint32_t Dongu_Sayisi, uint32_t Mili_Saniye)
{
    if (Mili_Saniye > 0)
        WaitForSingleObjEx(Mili_Saniye);
    else
        passMessages();
}

void tarnZaman::ProcessMessages(uint32_t Cycle_Count, uint32_t Duration_MS_For_Per_Cycle)
{
    // Pending events are handled at least once, even with both counts 0. Three cycles of 5 ms
    // sleep 15 times for at least 1 ms each, with events handled before each sleep.
    passMessages();
    for (uint32_t c = 0; c < Cycle_Count; ++c) {
        passMessages();
        for (uint32_t d = 0; d < Duration_MS_For_Per_Cycle; ++d) {
            passMessages();
            QThread::msleep(1);
        }
    }
}
