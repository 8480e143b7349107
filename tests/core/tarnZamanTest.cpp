/*
 * Checks conversions between TDateTime, calendar dates, counts and texts, with Qt's calendar as
 * the reference. A TDateTime is a double holding days since 30 December 1899, with the time of day
 * as its fraction. Counts use one of two bases, chosen by a flag: the long one starts at year 0,
 * the short one uses the last two digits of the year and covers 2000 to 2099. The text functions
 * differ in how they treat bad input: some correct it, some return zero and some raise
 * EConvertError.
 */
#include "core/TDefaultDateTime.h"
#include "core/Exception.h"
#include "core/tarnZaman.h"
#include "tests/core/FakeClock.h"

#include <gtest/gtest.h>

namespace {

// An impossible date or time raises EConvertError from here, which the tests for bad values rely
// on.
TDateTime zamanDt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return tarnZaman::EncodeDateTime(y, mo, d, h, mi, s, ms);
}

// The flag adds hundredths of a second, so a half second shows as ":50".
QString text(TDateTime v) { return tarnZaman::Normal_Tarih_Saat_Kalibi(v, true, QStringLiteral(" ")); }

} // namespace

TEST(tarnZaman, TDateTimeMatchesQtTypesExactly)
{
    EXPECT_EQ(zamanDt(1899, 12, 30), 0.0);
    EXPECT_EQ(zamanDt(1900, 1, 1), 2.0);
    EXPECT_EQ(zamanDt(2000, 1, 1, 12), 36526.5);
    // before 1899 the time of day is subtracted, as the original stores it
    EXPECT_EQ(zamanDt(1899, 12, 29, 6), -1.25);
    EXPECT_EQ(zamanDt(1, 1, 1), -693593.0);

    const QDateTime q(QDate(2023, 7, 14), QTime(23, 59, 58, 999));
    // A time with 999 milliseconds has no exact double, so cutting off the fraction on the way
    // back could lose a millisecond.
    EXPECT_EQ(tarnZaman::ToQDateTime(tarnZaman::FromQDateTime(q)), q);
    EXPECT_EQ(tarnZaman::ToQDateTime(zamanDt(1899, 12, 29, 6)), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // A value beyond the calendar gives an invalid QDateTime, whereas encoding impossible parts
    // raises.
    EXPECT_FALSE(tarnZaman::ToQDateTime(1e12).isValid());

    EXPECT_THROW(zamanDt(0, 1, 1), EConvertError);
    EXPECT_THROW(zamanDt(2023, 2, 29), EConvertError);
    EXPECT_THROW(zamanDt(2023, 1, 1, 24), EConvertError);
}

TEST(tarnZaman, EveryDayDecodesAsTheCalendarHasIt)
{
    // Qt's proleptic Gregorian calendar is the reference, over the whole range.
    const QDate day0(1899, 12, 30);
    // The loop runs from 1 January of year 1 to 31 December 9999. ASSERT stops at the first wrong
    // day and so avoids a flood of failures.
    for (int64_t n = -693593; n <= 2958465; ++n) {
        int y, mo, d, h, mi, s, ms;
        ASSERT_TRUE(tarnZaman::DecodeDateTime(double(n), y, mo, d, h, mi, s, ms)) << n;
        const QDate q = day0.addDays(n);
        ASSERT_EQ(QDate(y, mo, d), q) << n;
    }
}

TEST(tarnZaman, EveryDayCountsOnTheYear0BaseAsTheCalendarHasIt)
{
    // Year 0 is a leap year of 366 days before 1 Jan of year 1, which Qt's calendar lacks.
    const QDate year1(1, 1, 1);
    const QDate day0(1899, 12, 30);
    for (int64_t n = -693593; n <= 2958465; ++n) {
        const QDate q = day0.addDays(n);
        const int64_t days = 366 + year1.daysTo(q);
        // Below zero the time moves away from zero: 18:00 on day -1 is -1.75, while on day 1 it is
        // 1.75.
        const TDateTime v = double(n) + (n < 0 ? -0.75 : 0.75); // 18:00
        ASSERT_EQ(tarnZaman::DateTimeToMin(v, false), days * 1440 + 18 * 60) << n;
        ASSERT_EQ(tarnZaman::SecondToDateTime(days * 86400 + 18 * 3600, false), v) << n;
    }
    int64_t minute = 0;
    // This is the last second of year 0, which the count can express but a TDateTime cannot.
    EXPECT_THROW(tarnZaman::SecondToDateTime(365 * 86400 + 86399, false), EConvertError);
    EXPECT_EQ(tarnZaman::DaysInAMonth(0, 2), 29u);
    EXPECT_EQ(tarnZaman::DaysInAYear(0), 366u);

    // The panel's short century: the last two digits of the year on the year-0 calendar,
    // so every day of 2000..2099 counts from 1 Jan 2000 and comes back the same.
    for (QDate q(2000, 1, 1); q.year() < 2100; q = q.addDays(1), minute += 1440) {
        const TDateTime v = tarnZaman::EncodeDateTime(q.year(), q.month(), q.day(), 6, 30);
        ASSERT_EQ(tarnZaman::DateTimeToMin(v, true), minute + 390) << q.toString().toStdString();
        ASSERT_EQ(tarnZaman::MinToDateTime(minute + 390, true), v) << q.toString().toStdString();
    }
    // Other centuries fold onto it: 1 Mar 1900 is day 60 of year 0, past its 29 February.
    EXPECT_EQ(tarnZaman::DateTimeToMin(zamanDt(1900, 3, 1), true), 60 * 1440);
    EXPECT_EQ(tarnZaman::DateTimeToMin(zamanDt(2123, 12, 31), true), tarnZaman::DateTimeToMin(zamanDt(2023, 12, 31), true));
    EXPECT_EQ(tarnZaman::MinToDateTime(minute, true), zamanDt(2000, 1, 1)); // a century on wraps to its start
}

TEST(tarnZaman, CountsOnBothBases)
{
    // 1 January 2000 is day 36526, year 1 begins at day -693593 and year 0 adds 366, which makes
    // 730485 days of 86400 seconds.
    EXPECT_EQ(tarnZaman::DateTimeToSecond(zamanDt(2000, 1, 1), false), 63113904000);
    EXPECT_EQ(tarnZaman::DateTimeToSecond(zamanDt(1900, 1, 1), false), 59958230400);
    EXPECT_EQ(tarnZaman::DateTimeToSecond(zamanDt(2000, 1, 1, 0, 0, 5), true), 5);
    EXPECT_EQ(tarnZaman::DateTimeToSecond(zamanDt(2100, 1, 1, 0, 0, 5), true), 5); // only the last two digits count
    // Seconds are cut off, not rounded: one day, 62 minutes and 59 seconds count as 1440 + 62.
    EXPECT_EQ(tarnZaman::DateTimeToMin(zamanDt(2000, 1, 2, 1, 2, 59), true), 1440 + 62);
    EXPECT_EQ(tarnZaman::DateTimeToMilliSecond(zamanDt(2000, 1, 1, 0, 0, 1, 234), true), 1234);
    // Despite its name the count is in hundredths of a second: 1.234 seconds give 123.
    EXPECT_EQ(tarnZaman::DateTimeToNanoSecond(zamanDt(2000, 1, 1, 0, 0, 1, 234), true), 123);

    EXPECT_EQ(tarnZaman::SecondToDateTime(63113904000, false), zamanDt(2000, 1, 1));
    EXPECT_EQ(tarnZaman::SecondToDateTime(5, true), zamanDt(2000, 1, 1, 0, 0, 5));
    // The years 2000 to 2099 have 25 leap days, so this count is one past the last second of the
    // short base and starts over.
    const int64_t century = int64_t(36525) * 86400;
    EXPECT_EQ(tarnZaman::SecondToDateTime(century, true), zamanDt(2000, 1, 1));
    // January's 31 days and 28 of February make 59, so counting from zero this is 29 February.
    EXPECT_EQ(tarnZaman::MinToDateTime(60 * 24 * 59, true), zamanDt(2000, 2, 29));
    EXPECT_THROW(tarnZaman::SecondToDateTime(365 * 86400, false), EConvertError); // still year 0
    EXPECT_EQ(tarnZaman::SecondToDateTime(366 * 86400, false), zamanDt(1, 1, 1));

    // round trips over leap days and century years on both bases
    for (TDateTime v : {zamanDt(2024, 2, 29, 23, 59, 59), zamanDt(2000, 12, 31, 12), zamanDt(1999, 3, 1, 1, 2, 3), zamanDt(2099, 12, 31)}) {
        EXPECT_EQ(tarnZaman::SecondToDateTime(tarnZaman::DateTimeToSecond(v, false), false), v) << text(v).toStdString();
        // The short base knows no other century; the date in 1999 would come back as 2099.
        if (v >= zamanDt(2000, 1, 1)) {
            EXPECT_EQ(tarnZaman::SecondToDateTime(tarnZaman::DateTimeToSecond(v, true), true), v);
        }
    }

    // 25 hours, 1 minute and 1 second lose the whole day, and the rest is placed on 1 January of
    // year 1.
    EXPECT_EQ(tarnZaman::SecondToTime(3600 * 25 + 61), zamanDt(1, 1, 1, 1, 1, 1));
    EXPECT_EQ(tarnZaman::TimeToMin(tarnZaman::MinToTime(8 * 60 + 30)), 8 * 60 + 30);
    EXPECT_EQ(tarnZaman::TimeToSecond(zamanDt(2020, 5, 5, 1, 2, 3)), 3723);
    EXPECT_EQ(tarnZaman::TimeToMilliSecond(zamanDt(2020, 5, 5, 0, 0, 1, 5)), 1005);

    EXPECT_EQ(tarnZaman::DaysInAMonth(2000, 2), 29u);
    EXPECT_EQ(tarnZaman::DaysInAMonth(1900, 2), 28u);
    // A month out of range gives 0 days and raises nothing.
    EXPECT_EQ(tarnZaman::DaysInAMonth(2024, 13), 0u);
    EXPECT_EQ(tarnZaman::DaysInAMonth(2024, 0), 0u);
    EXPECT_EQ(tarnZaman::DaysInAYear(0), 366u);
}

TEST(tarnZaman, PartsAndComparison)
{
    const TDateTime a = zamanDt(2021, 6, 1, 18, 30);
    EXPECT_EQ(tarnZaman::DateOf(a), zamanDt(2021, 6, 1));
    // The time alone is stored on day 0, 30 December 1899.
    EXPECT_EQ(tarnZaman::TimeOf(a), zamanDt(1899, 12, 30, 18, 30));
    EXPECT_EQ(tarnZaman::MergeDateTime(zamanDt(2022, 1, 2), a), zamanDt(2022, 1, 2, 18, 30));
    // A date before 1899 is negative, so its time has to be subtracted; plain addition would give
    // a different time of day.
    EXPECT_EQ(tarnZaman::MergeDateTime(zamanDt(1850, 1, 2), a), zamanDt(1850, 1, 2, 18, 30));
    EXPECT_EQ(tarnZaman::Tarih_Karsilastir(a, a), tkEsit);
    EXPECT_EQ(tarnZaman::Tarih_Karsilastir(zamanDt(2021, 6, 1, 18, 30, 1), a), tkBuyuk);
    EXPECT_EQ(tarnZaman::Tarih_Karsilastir(a, zamanDt(2021, 6, 1, 18, 30, 1)), tkKucuk);
}

TEST(tarnZaman, Texts)
{
    const TDateTime v = zamanDt(2024, 3, 5, 9, 5, 3, 450);
    EXPECT_EQ(tarnZaman::Normal_Tarih_Kalibi(v), "05.03.2024");
    EXPECT_EQ(tarnZaman::Normal_Tarih_Kalibi(1e12), "");
    EXPECT_EQ(tarnZaman::Normal_Saat_Kalibi(v, true), "09:05:03:45");
    EXPECT_EQ(tarnZaman::Normal_Saat_Kalibi(v, false), "09:05:03");
    EXPECT_EQ(tarnZaman::Normal_Tarih_Saat_Kalibi(v, false, " - "), "05.03.2024 - 09:05:03");
    EXPECT_EQ(tarnZaman::Normal_Tarih_Saat_Kalibi(zamanDt(2024, 1, 2), v, false, "|"), "02.01.2024|09:05:03");

    struct Case { TShowTimeParams p; const char* dateSep; const char* sep; const char* out; };
    // The hide flags drop parts together with their separators. Hundredths cut 450 ms to 45, and
    // when both fine units are requested the hundredths win.
    const Case cases[] = {
        {{}, ".", " ", "05.03.2024 09:05:03"},
        {stpHideDate, ".", " ", "09:05:03"},
        {stpHideDate | stpHideSecond, ".", " ", "09:05"},
        {stpHideTime, "/", " ", "05/03/2024"},
        {stpShowSalise, ".", "  ", "05.03.2024  09:05:03:45"},
        {stpShowMSec, ".", " ", "05.03.2024 09:05:03:450"},
        {stpShowSalise | stpShowMSec, ".", " ", "05.03.2024 09:05:03:45"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarnZaman::ConvertToDateTime(v, c.p, c.dateSep, c.sep), c.out) << c.out;
    // Only the time is taken from the second value; its year 2000 must not appear.
    EXPECT_EQ(tarnZaman::ConvertToDateTime(v, zamanDt(2000, 1, 1, 7), true, false), "05.03.2024 07:00:00");
    EXPECT_EQ(tarnZaman::ConvertToDateTime(v, zamanDt(2000, 1, 1, 7), false, true), "05.03.2024");
}

TEST(tarnZaman, ParsingDatesAndTimes)
{
    struct Case { const char* in; const char* sep; TDateTime out; };
    // Bad dates are corrected: day 31 falls back to the 28 that February 2023 has, and month 13
    // and day 0 become 1. Missing parts count as 1, so "7.3" lands in year 1. The fourth group of
    // a time is hundredths, so 34 becomes 340 ms.
    const Case cases[] = {
        {"31.02.2023 10:30", ".", zamanDt(2023, 2, 28, 10, 30)},
        {"29.02.2024", ".", zamanDt(2024, 2, 29)},
        {"10:30", ".", zamanDt(1, 1, 1, 10, 30)},
        {"  05/13/2024 08:01:02:34 ", "/", zamanDt(2024, 1, 5, 8, 1, 2, 340)},
        {"0.5.2024", ".", zamanDt(2024, 5, 1)},
        {"1.1.23", ".", zamanDt(23, 1, 1)}, // two digits stay two digits
        {"", ".", 0},
        {"7.3", ".", zamanDt(1, 3, 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarnZaman::ConvertToDateTime(QString::fromUtf8(c.in), c.sep), c.out) << c.in;
    // The correction stops at day and month: an hour of 25 or a year of 0 raises.
    EXPECT_THROW(tarnZaman::ConvertToDateTime("1.1.2024 25:00", "."), EConvertError);
    EXPECT_THROW(tarnZaman::ConvertToDateTime("1.1.0", "."), EConvertError);

    EXPECT_EQ(tarnZaman::Sistem_Saat_Kalibi(" 9:5:3:45"), zamanDt(1899, 12, 30, 9, 5, 3, 450));
    // Here an hour out of range gives 0 and raises nothing, unlike in ConvertToDateTime above.
    EXPECT_EQ(tarnZaman::Sistem_Saat_Kalibi("24:00"), 0.0);
    EXPECT_EQ(tarnZaman::ConvertToTime("12"), zamanDt(1899, 12, 30, 12));
    // The number picks the side of the "~", counted from 1. Text without a range gives 0 even when
    // side 1 is requested.
    EXPECT_EQ(tarnZaman::ConvertToTimeHrMn("08:00 ~ 17:30", 2), zamanDt(1899, 12, 30, 17, 30));
    EXPECT_EQ(tarnZaman::ConvertToTimeHrMn("08:00 ~ 17:30", 1), zamanDt(1899, 12, 30, 8));
    EXPECT_EQ(tarnZaman::ConvertToTimeHrMn("08:00", 1), 0.0);

    // The second text goes in front of a two-digit year and is ignored for a four-digit one. An
    // impossible date, such as 31 April, returns 0 and is not moved to the nearest day.
    EXPECT_EQ(tarnZaman::Sistem_Tarih_Kalibi("5.1.25", "20"), zamanDt(2025, 1, 5));
    EXPECT_EQ(tarnZaman::Sistem_Tarih_Kalibi("5.1.05", "20"), zamanDt(2005, 1, 5));
    EXPECT_EQ(tarnZaman::Sistem_Tarih_Kalibi("5.1.1999", "20"), zamanDt(1999, 1, 5));
    EXPECT_EQ(tarnZaman::Sistem_Tarih_Kalibi("31.4.2024", "20"), 0.0);
    EXPECT_EQ(tarnZaman::Sistem_Tarih_Kalibi("0.4.2024", "20"), 0.0);
    EXPECT_EQ(tarnZaman::Sistem_Tarih_Kalibi("5.1.25", ""), zamanDt(25, 1, 5));
}

TEST(TDefaultDateTime, EmptyDatesIndexesAndDurations)
{
    const TDefaultDateTime d;
    // The seconds up to 1 January 1900 on the year-0 base: 693961 days of 86400. The static
    // DefaultDate is a different limit, the start of 2000, from which IsValidDate accepts dates.
    EXPECT_EQ(d.DefaultSecond, 59958230400);
    EXPECT_EQ(d.DefaultDateTime, zamanDt(1900, 1, 1));
    EXPECT_EQ(TDefaultDateTime::DefaultDate(), zamanDt(2000, 1, 1));
    EXPECT_TRUE(TDefaultDateTime::IsValidDate(zamanDt(2000, 1, 1)));
    EXPECT_FALSE(TDefaultDateTime::IsValidDate(zamanDt(1999, 12, 31, 23, 59, 59)));
    // Anything up to and including the default date counts as empty and shows the replacement
    // text. Later dates are written without seconds, which are cut off.
    EXPECT_EQ(d.ToText(zamanDt(1900, 1, 1), "-"), "-");
    EXPECT_EQ(d.ToText(zamanDt(1880, 1, 1), "-"), "-");
    EXPECT_EQ(d.ToText(zamanDt(2024, 3, 5, 14, 7, 59), "-"), "05.03.2024  14:07");
    EXPECT_EQ(d.CheckDate(zamanDt(1800, 1, 1)), zamanDt(1900, 1, 1));
    EXPECT_EQ(d.CheckDate(zamanDt(1900, 1, 2)), zamanDt(1900, 1, 2));
    // Earlier dates are raised to the default first, so 1700 gives the minutes of 1900.
    EXPECT_EQ(d.ToMinute(zamanDt(1700, 1, 1)), 59958230400 / 60);
    EXPECT_EQ(d.TextToMinute("01.01.2000 00:01"), 63113904000 / 60 + 1);
    EXPECT_EQ(TDefaultDateTime::ToSecond(zamanDt(2000, 1, 1)), 63113904000);

    // One day and 3.007 seconds into the short base, so 86400 + 3 in seconds. The first flag
    // switches to milliseconds, the second keeps only the date and the third only the time of day.
    const TDateTime v = zamanDt(2000, 1, 2, 0, 0, 3, 7);
    EXPECT_EQ(TDefaultDateTime::ToIndex(v, false, false, false), 86403);
    EXPECT_EQ(TDefaultDateTime::ToIndex(v, true, false, false), 86403007);
    EXPECT_EQ(TDefaultDateTime::ToIndex(v, false, true, false), 86400);
    EXPECT_EQ(TDefaultDateTime::ToIndex(v, true, false, true), 3007);

    struct Case { int64_t s, e; bool hour, secs; const char* out; };
    // 93784 seconds are 26 hours, 3 minutes and 4 seconds, shown as hours or as one day and
    // 02:03:04. Hours may exceed two digits. The seconds flag has no effect in the form with days,
    // as "01:02:03" shows. An end before the start puts a minus sign before the whole text.
    const Case cases[] = {
        {0, 93784, true, true, "26:03:04"},   {0, 93784, false, true, "1 gün + 02:03:04"},
        {0, 93784, true, false, "26:03"},     {0, 3723, false, false, "01:02:03"},
        {10, 10, true, true, "00:00:00"},     {0, 360000 + 61, true, false, "100:01"},
        {100, 40, true, true, "-00:01:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDefaultDateTime::DurationToText(c.s, c.e, c.hour, c.secs), QString::fromUtf8(c.out)) << c.out;
}

TEST(tarnZaman, NowComesFromTheInstalledClock)
{
    // Creating the clock is enough to install it, so it has to exist before Now is called.
    FakeClock clock;
    EXPECT_EQ(text(tarnZaman::Now()), "05.03.2024 14:07:59:00");
    // 1500 ms after 14:07:59 carries into the next minute and leaves half a second, shown as 50
    // hundredths.
    clock.Advance(1500);
    EXPECT_EQ(text(tarnZaman::Now()), "05.03.2024 14:08:00:50");
}
