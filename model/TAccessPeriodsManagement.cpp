/*
 * Keeps time windows as minutes of the day, groups them into days and week plans, and turns those
 * plans into the linked tables a panel takes. Windows come from texts, date-times, grids or stored
 * bytes; Correct brings a single window into range and Normalize joins overlapping ones within a
 * day. Reading bytes does not correct the values, whereas assigning a window does. Index 7 stands
 * for the holiday windows wherever a plan's days are walked. Build starts from Week_List and
 * refills the four panel lists, which refer to each other by index.
 */
#include "model/TAccessPeriodsManagement.h"

#include "controls/TTarnGrid.h"
#include "core/TFIFOBytes.h"
#include "core/tarnBytes.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"

#include <algorithm>

using TAPM = TAccessPeriodsManagement;
using TAccessLib = TPDeviceLib::TAccessLib;

namespace {

// Written at the head of a stored plan and also the lowest number From_Bytes accepts.
constexpr int32_t PeriodsFormatNumber = 100;
// Three 32-bit values per window: begin, end and count. It must agree with THourPeriod::To_Bytes
// and the offsets in From_Bytes.
constexpr int WindowBytes = 12;

// Goes through Assign, so both windows come out corrected as well as swapped.
void exchange(TAPM::THourPeriod& A, TAPM::THourPeriod& B)
{
    TAPM::THourPeriod t;
    t.Assign(A);
    A.Assign(B);
    B.Assign(t);
}

// Set windows first in ascending Begin, unset ones after.
void orderPass(TAPM::TDay& Day)
{
    for (size_t i = 0; i < Day.size(); ++i)
        for (size_t j = i + 1; j < Day.size(); ++j) {
            // An unset window at i swaps with whatever stands at j, which carries set windows
            // forward. For example unset, 10:00, 08:00 becomes 10:00, unset, 08:00, then 08:00,
            // unset, 10:00, and finally 08:00, 10:00, unset.
            if (!Day[i].IsValid())
                exchange(Day[i], Day[j]);
            else if (Day[j].IsValid() && Day[i].Begin > Day[j].Begin)
                exchange(Day[i], Day[j]);
        }
}

// One grid cell of times: "HH:MM ~ HH:MM", or empty or without "~" for an unset window.
bool readTimeCell(const QString& Cell, int32_t& Begin, int32_t& End)
{
    const qsizetype p = Cell.indexOf(u'~');
    if (p < 0) {
        // Equal ends are what Correct turns into an unset window, so an empty cell is a valid
        // answer and not a failure.
        Begin = End = 0;
        return true;
    }
    return TAPM::THourPeriod::Text_To_Minutes(Cell.left(p), Begin) &&
           TAPM::THourPeriod::Text_To_Minutes(Cell.mid(p + 1), End);
}

} // namespace

// ---------------------------------------------------------------- THourPeriod

void TAPM::THourPeriod::Clear()
{
    Begin = End = -1;
    Access_Count = 0;
}

bool TAPM::THourPeriod::IsValid() const
{
    // The order of the ends is not tested: 600 to 480 passes here, and Correct is what swaps them.
    return Begin != End && Begin >= 0 && Begin <= 1439 && End >= 1 && End <= 1440;
}

bool TAPM::THourPeriod::Correct()
{
    if (Access_Count < 0 || Access_Count > 1023)
        Access_Count = 0;
    // One end out of range unsets the whole window, including its count. An end of 0 counts as out
    // of range, so "22:00" to "00:00" is cleared while "22:00" to "24:00" stays.
    if (Begin < 0 || Begin > 1439)
        Begin = -1;
    if (End < 1 || End > 1440)
        End = -1;
    // Reversed ends are swapped rather than read as running past midnight: 18:00 to 08:00 (1080,
    // 480) becomes 08:00 to 18:00.
    if (Begin == End || Begin < 0 || End < 0)
        Clear();
    else if (End < Begin)
        std::swap(Begin, End);
    return IsValid();
}

void TAPM::THourPeriod::Assign(const THourPeriod& Source)
{
    Begin = Source.Begin;
    End = Source.End;
    Access_Count = Source.Access_Count;
    Correct();
}

// Only the time of day is taken, so midnight at the end arrives as 0. Unless it is turned into the
// day's end first, Correct would clear the window.
void TAPM::THourPeriod::From_DateTime(TDateTime Begin_Time, TDateTime End_Time)
{
    Begin = int32_t(tarnZaman::TimeToMin(Begin_Time));
    End = int32_t(tarnZaman::TimeToMin(End_Time));
    // 24:00 comes as 00:00 of a later day than the begin (as To_DateTime gives it).
    if (End == 0 && tarnZaman::DateOf(End_Time) > tarnZaman::DateOf(Begin_Time))
        End = Day_End;
    Correct();
}

// Both texts are parsed before either member changes, so a failure leaves the window as it was.
// True means the texts were readable; equal times still end up as an unset window.
bool TAPM::THourPeriod::From_Text(const QString& Begin_Text, const QString& End_Text)
{
    int32_t b, e;
    if (!Text_To_Minutes(Begin_Text, b) || !Text_To_Minutes(End_Text, e))
        return false;
    Begin = b;
    End = e;
    Correct();
    return true;
}

bool TAPM::THourPeriod::To_DateTime(TDateTime& Begin_Time, TDateTime& End_Time)
{
    if (!IsValid())
        return false;
    Begin_Time = tarnZaman::MinToTime(Begin);
    // 24:00 is midnight of the next day: the end stays after the begin.
    End_Time = End == Day_End ? tarnZaman::MinToTime(0) + 1.0 : tarnZaman::MinToTime(End);
    Correct();
    return true;
}

bool TAPM::THourPeriod::Text_To_Minutes(const QString& Text, int32_t& Minutes)
{
    const QString t = tarnStr::Trim(Text);
    const qsizetype colon = t.indexOf(u':');
    // One or two hour digits and exactly two minute digits: "8:30" is read, "8:3" is refused.
    if (colon < 1 || colon > 2 || t.size() - colon - 1 != 2)
        return false;
    bool okH = false, okM = false;
    const int h = t.left(colon).toInt(&okH);
    const int m = t.mid(colon + 1).toInt(&okM);
    // Refuses signs, which toInt would accept, so the hour and minute cannot be negative below.
    for (QChar c : t)
        if (c != u':' && !c.isDigit())
            return false;
    // 24:00 is the one time allowed in hour 24 and gives 1440; 24:01 is refused.
    if (!okH || !okM || m > 59 || h > 24 || (h == 24 && m != 0))
        return false;
    Minutes = h * 60 + m;
    return true;
}

QString TAPM::THourPeriod::Minutes_To_Text(int32_t Minutes)
{
    if (Minutes < 0 || Minutes > 1440)
        return QString();
    // 510 gives "08:30" and 1440 gives "24:00", both of which Text_To_Minutes reads back.
    return QStringLiteral("%1:%2").arg(Minutes / 60, 2, 10, QChar('0')).arg(Minutes % 60, 2, 10, QChar('0'));
}

QString TAPM::THourPeriod::Begin_Text() const { return Minutes_To_Text(Begin); }

QString TAPM::THourPeriod::End_Text() const { return Minutes_To_Text(End); }

QString TAPM::THourPeriod::Count_Text() const
{
    return Access_Count < 1 ? QString() : QString::number(Access_Count);
}

QString TAPM::THourPeriod::ToString() const
{
    if (!IsValid())
        return QString();
    // A window of 480 to 720 with count 3 reads "08:00~12:00(3)"; a count of 0 is left off.
    QString s = Begin_Text() + "~" + End_Text();
    if (Access_Count > 0)
        s += "(" + QString::number(Access_Count) + ")";
    return s;
}

TBytes TAPM::THourPeriod::To_Bytes() const
{
    TFIFOBytes f;
    f.AddInt32(Begin);
    f.AddInt32(End);
    f.AddInt32(Access_Count);
    return f.ToBytes();
}

// Values are taken as stored, without Correct, so a caller may hold an out-of-range window until
// it is corrected or assigned.
void TAPM::THourPeriod::From_Bytes(const TBytes& Bytes)
{
    Begin = int32_t(tarnBytes::Veri_Sayisal(Bytes, 0, 4, false));
    End = int32_t(tarnBytes::Veri_Sayisal(Bytes, 4, 4, false));
    Access_Count = int32_t(tarnBytes::Veri_Sayisal(Bytes, 8, 4, false));
}

// Orders by begin, then end, then count, so windows with the same times still have a fixed order.
bool TAPM::THourPeriod::Greater_Than(const THourPeriod& O) const
{
    if (Begin != O.Begin)
        return Begin > O.Begin;
    if (End != O.End)
        return End > O.End;
    return Access_Count > O.Access_Count;
}

// ---------------------------------------------------------------- TDayPeriodList

void TAPM::TDayPeriodList::Assign(const TDayPeriodList& Source) { From_Bytes(Source.To_Bytes()); }

TBytes TAPM::TDayPeriodList::To_Bytes(const TDay& Day)
{
    TBytes b;
    // Unset windows are written too: a window's place in the bytes is its place in the day.
    b.reserve(Day.size() * WindowBytes);
    for (const THourPeriod& p : Day) {
        const TBytes w = p.To_Bytes();
        b.insert(b.end(), w.begin(), w.end());
    }
    return b;
}

void TAPM::TDayPeriodList::From_Bytes(TDay& Day, const TBytes& Bytes)
{
    for (size_t i = 0; i < Day.size(); ++i) {
        const size_t at = i * WindowBytes;
        TBytes w;
        // Data may end early. The last slice is cut at the end of the bytes, and windows beyond it
        // are read from an empty slice instead of keeping their old values.
        if (at < Bytes.size())
            w.assign(Bytes.begin() + ptrdiff_t(at), Bytes.begin() + ptrdiff_t(std::min(at + WindowBytes, Bytes.size())));
        Day[i].From_Bytes(w);
    }
}

void TAPM::TDayPeriodList::Sort()
{
    for (size_t i = 0; i < Periods.size(); ++i) {
        if (!Periods[i].IsValid())
            continue;
        // Comparison stops at the next unset window, so each unbroken run of set windows is sorted
        // by itself and gaps stay where they are.
        for (size_t j = i + 1; j < Periods.size() && Periods[j].IsValid(); ++j)
            if (Periods[i].Greater_Than(Periods[j]))
                exchange(Periods[i], Periods[j]);
    }
}

QString TAPM::TDayPeriodList::ToString() const
{
    QString s;
    for (const THourPeriod& p : Periods)
        if (p.IsValid())
            s += p.ToString() + ", ";
    // Trimming removes the last blank, after which the remaining comma is cut. With no set window
    // the result is empty, which the door-rights grid takes as following the group.
    s = tarnStr::Trim(s);
    if (s.endsWith(u','))
        s.chop(1);
    return s;
}

// ---------------------------------------------------------------- TWeekPeriods

TAPM::TDay* TAPM::TWeekPeriods::Get_Day(int Index)
{
    // Indices 0 to 7 give a day, so loops over that range may dereference the result; any other
    // index gives null.
    if (Index >= 0 && Index <= 6)
        return &Days[size_t(Index)];
    return Index == 7 ? &Holiday.Periods : nullptr;
}

const TAPM::TDay* TAPM::TWeekPeriods::Get_Day(int Index) const
{
    return const_cast<TWeekPeriods*>(this)->Get_Day(Index);
}

TAPM::TDay& TAPM::TWeekPeriods::Get_Week_Day(int Day_Number)
{
    // Counts from 1, unlike Get_Day: 1 is Days[0], and every number outside 1 to 7 gives the
    // holiday windows.
    return Day_Number >= 1 && Day_Number <= 7 ? Days[size_t(Day_Number - 1)] : Holiday.Periods;
}

void TAPM::TWeekPeriods::Assign(const TWeekPeriods& Source)
{
    if (&Source == this)
        return;
    Zone_No = Source.Zone_No;
    Holiday.Holiday_Days.Assign(Source.Holiday.Holiday_Days);
    for (int d = 0; d <= 7; ++d) {
        TDay& to = *Get_Day(d);
        const TDay& from = *Source.Get_Day(d);
        for (size_t k = 0; k < to.size(); ++k)
            to[k].Assign(from[k]);
    }
}

void TAPM::TWeekPeriods::Normalize_Day(TDay& Day)
{
    orderPass(Day);
    for (THourPeriod& p : Day)
        p.Correct();
    // An overlapping window P is merged into a later Q and cleared, and Q is then tested in turn,
    // so chains collapse: 08:00~12:00, 10:00~14:00 and 13:00~15:00 end as 08:00~15:00. Windows
    // that only touch, such as 08:00~12:00 and 12:00~14:00, stay apart.
    for (size_t i = 0; i < Day.size(); ++i) {
        THourPeriod& P = Day[i];
        if (!P.IsValid())
            continue;
        for (size_t j = i + 1; j < Day.size(); ++j) {
            THourPeriod& Q = Day[j];
            if (!Q.IsValid())
                continue;
            // A later window can begin earlier because Correct runs after the sort: 10:00~12:00
            // followed by 13:00~09:00 leaves the second as 09:00~13:00, which takes in the first.
            if (Q.Begin < P.Begin && P.Begin <= Q.End) {
                Q.End = std::max(Q.End, P.End);
            } else if (P.Begin <= Q.Begin && Q.Begin < P.End) {
                Q.Begin = P.Begin;
                // The count follows the window that ends later; on equal ends Q keeps its own.
                if (P.End > Q.End) {
                    Q.End = P.End;
                    Q.Access_Count = P.Access_Count;
                }
            } else {
                continue;
            }
            P.Clear();
            break;
        }
    }
    // Merging leaves cleared windows in between, so a second pass moves the set ones to the front
    // again.
    orderPass(Day);
}

void TAPM::TWeekPeriods::Normalize()
{
    for (int d = 0; d <= 7; ++d)
        Normalize_Day(*Get_Day(d));
}

bool TAPM::TWeekPeriods::Show_Grid(QObject* Grid) const
{
    auto* grid = dynamic_cast<TTarnGrid*>(Grid);
    if (!grid)
        return false;
    grid->BeginUpdate(true);
    try {
        grid->Clear(false, 0);
        for (int d = 0; d <= 7; ++d) {
            const TDay& day = *Get_Day(d);
            for (int k = 1; k <= Max_Hour_Periods(); ++k) {
                const THourPeriod& p = day[size_t(k - 1)];
                // Window k uses column 2k-1 for its times and 2k for its count, and day d uses row
                // d+1, so the holiday windows are in row 8. Read_Grid relies on the same layout.
                grid->Set_Cell(2 * k - 1, d + 1, p.IsValid() ? p.Begin_Text() + " ~ " + p.End_Text() : QString());
                grid->Set_Cell(2 * k, d + 1, p.Access_Count != 0 ? QString::number(p.Access_Count) : QString());
            }
        }
    } catch (...) {
        // Ends the update on failure too, so that each BeginUpdate has its match before the error
        // goes on.
        grid->EndUpdate(true);
        throw;
    }
    grid->EndUpdate(true);
    return true;
}

bool TAPM::TWeekPeriods::Read_Grid(QObject* Grid, int32_t Zone_No_)
{
    auto* grid = dynamic_cast<TTarnGrid*>(Grid);
    if (!grid)
        return false;
    // Read into a copy: a cell that cannot be read leaves the plan as it was.
    TWeekPeriods read;
    read.Assign(*this);
    for (int d = 0; d <= 7; ++d) {
        TDay& day = *read.Get_Day(d);
        for (int k = 1; k <= Max_Hour_Periods(); ++k) {
            THourPeriod& p = day[size_t(k - 1)];
            int32_t b, e;
            if (!readTimeCell(grid->Cells(2 * k - 1, d + 1), b, e))
                return false;
            p.Begin = b;
            p.End = e;
            // Limits the number before narrowing it, so a huge entry cannot wrap into a plausible
            // count; Correct then sets anything outside 0 to 1023 to 0.
            p.Access_Count = int32_t(std::clamp<int64_t>(grid->CellsInt(2 * k, d + 1), INT32_MIN, INT32_MAX));
            p.Correct();
        }
    }
    read.Normalize();
    // Only the windows are copied back; the holiday dates are not part of the grid. A negative
    // Zone_No_ leaves the zone number alone.
    for (int d = 0; d <= 7; ++d)
        *Get_Day(d) = *read.Get_Day(d);
    if (Zone_No_ >= 0)
        Zone_No = Zone_No_;
    return true;
}

TBytes TAPM::TWeekPeriods::To_Bytes() const
{
    TFIFOBytes f;
    // The order is format, zone, days 0 to 7, holiday dates. From_Bytes must read in the same
    // order.
    f.AddInt32(PeriodsFormatNumber);
    f.AddInt32(Zone_No);
    for (int d = 0; d <= 7; ++d)
        f.AddBytes(TDayPeriodList::To_Bytes(*Get_Day(d)));
    f.AddBytes(Holiday.Holiday_Days.Encode());
    return f.ToBytes();
}

void TAPM::TWeekPeriods::From_Bytes(const TBytes& Bytes)
{
    // Bytes too short for a format number, or with one below 100, leave the plan unchanged.
    if (Bytes.size() < 4)
        return;
    TFIFOBytes f;
    f.WriteBuffer(Bytes);
    if (f.GetInt32() < PeriodsFormatNumber)
        return;
    Zone_No = f.GetInt32();
    for (int d = 0; d <= 7; ++d)
        TDayPeriodList::From_Bytes(*Get_Day(d), f.GetBytes());
    Holiday.Holiday_Days.Decode(f.GetBytes());
}

// ---------------------------------------------------------------- TAccessPeriods

namespace {

// Splits a day over two panel codes: A takes the first half of the windows, B the second. The day
// must therefore hold at least twice Hour_Zone_Capacity windows.
void fillCodes(const TAPM::TDay& Day, TAccessLib::TTimeZoneCode& A, TAccessLib::TTimeZoneCode& B)
{
    const int half = TAccessLib::TTimeZoneCode::Hour_Zone_Capacity();
    for (int k = 0; k < half; ++k) {
        const TAPM::THourPeriod& a = Day[size_t(k)];
        const TAPM::THourPeriod& b = Day[size_t(k + half)];
        A.HourZone(uint8_t(k))->FromMinutes(a.Begin, a.End, a.Access_Count);
        B.HourZone(uint8_t(k))->FromMinutes(b.Begin, b.End, b.Access_Count);
    }
}

} // namespace

void TAPM::TAccessPeriods::Build()
{
    Code_List.Clear();
    Holiday_Group_List.Clear();
    Time_Zone_List.Clear();
    Access_Group_List.Clear();
    // These work objects are reused for every plan, so each slot must be set anew for each one.
    TAccessLib::TTimeZoneCode A, B;
    TAccessLib::THolidayGroup HA, HB;
    TAccessLib::TTimeZone TA, TB;
    constexpr int16_t Unset = -1; // 65535 as the panel reads it
    for (const TWeekPeriods* plan : Week_List) {
        // The panel refuses a negative access-group code.
        if (!plan || plan->Zone_No < 0)
            continue;
        for (int d = 0; d <= 6; ++d) {
            fillCodes(plan->Days[size_t(d)], A, B);
            const int a = Code_List.Add(A);
            const int b = Code_List.Add(B);
            TA.Set_TimeZoneCode(d, int16_t(a));
            // When both halves get the same index, the second slot is unset instead of naming that
            // code twice: a = b = 4 gives 4 in TA and 65535 in TB. Holiday groups and time zones
            // follow the same rule below.
            TB.Set_TimeZoneCode(d, a == b ? Unset : int16_t(b));
        }
        if (plan->Holiday.Holiday_Days.Count() > 0) {
            fillCodes(plan->Holiday.Periods, A, B);
            HA.HolidayDays.Assign(plan->Holiday.Holiday_Days);
            HB.HolidayDays.Assign(plan->Holiday.Holiday_Days);
            const int a = Code_List.Add(A);
            const int b = Code_List.Add(B);
            HA.TimeZoneCodeId = int16_t(a);
            HB.TimeZoneCodeId = a == b ? Unset : int16_t(b);
            const int ha = Holiday_Group_List.Add(HA);
            const int hb = Holiday_Group_List.Add(HB);
            // Slot 7 holds an index into the holiday groups, whereas slots 0 to 6 hold indices of
            // time-zone codes.
            TA.Set_TimeZoneCode(7, int16_t(ha));
            TB.Set_TimeZoneCode(7, ha == hb ? Unset : int16_t(hb));
        } else {
            // Without this, a plan with no holiday dates would keep the holiday groups of the plan
            // before it.
            TA.Set_TimeZoneCode(7, Unset);
            TB.Set_TimeZoneCode(7, Unset);
        }
        TAccessLib::TAccessGroup* g = Access_Group_List.Add(plan->Zone_No);
        const int ta = Time_Zone_List.Add(TA);
        const int tb = Time_Zone_List.Add(TB);
        g->Set_TimeZone(0, int16_t(ta));
        g->Set_TimeZone(1, ta == tb ? Unset : int16_t(tb));
    }
}
