#include "controls/TTarnGrid.h"
#include "core/tarnBytes.h"
#include "core/tarnZaman.h"
#include "model/TAccessPeriodsManagement.h"
#include "tests/support/TTestWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

using TAPM = TAccessPeriodsManagement;
using TAccessLib = TPDeviceLib::TAccessLib;

namespace {

TAPM::THourPeriod W(int Begin, int End, int Count = 0)
{
    TAPM::THourPeriod p;
    p.Begin = Begin;
    p.End = End;
    p.Access_Count = Count;
    return p;
}

constexpr int H(int Hour, int Min = 0) { return Hour * 60 + Min; }

QString periodsHex(const TBytes& b) { return tarnBytes::ToString(b, true, " ", false); }

void addDate(TAPM::TWeekPeriods& P, uint8_t Month, uint8_t Day)
{
    auto* d = P.Holiday.Holiday_Days.Add();
    d->Month = Month;
    d->Day = Day;
}

} // namespace

TEST(TAccessPeriodsTest, WindowRecordAndTexts)
{
    const TAPM::THourPeriod p = W(H(8, 30), H(17), 5);
    EXPECT_EQ(periodsHex(p.To_Bytes()), "00 00 01 FE 00 00 03 FC 00 00 00 05");
    TAPM::THourPeriod back;
    back.From_Bytes(p.To_Bytes());
    EXPECT_EQ(back.Begin, H(8, 30));
    EXPECT_EQ(back.End, H(17));
    EXPECT_EQ(back.Access_Count, 5);
    EXPECT_EQ(p.ToString(), "08:30~17:00(5)");
    EXPECT_EQ(W(H(17), 1440).End_Text(), "24:00");
    EXPECT_EQ(W(H(8), H(9)).Count_Text(), "");
    EXPECT_EQ(TAPM::THourPeriod().ToString(), "");

    // a short record: what is missing reads as 0, nothing is corrected
    TAPM::THourPeriod s;
    s.From_Bytes({0, 0, 0, 0x0A});
    EXPECT_EQ(s.Begin, 10);
    EXPECT_EQ(s.End, 0);
    EXPECT_FALSE(s.IsValid());

    TAPM::TDayPeriodList day;
    day.Periods[0] = W(H(8), H(12), 5);
    day.Periods[3] = W(H(13), H(17, 30));
    EXPECT_EQ(day.ToString(), "08:00~12:00(5), 13:00~17:30");
}

TEST(TAccessPeriodsTest, CorrectLimitsAndOrders)
{
    struct Case
    {
        TAPM::THourPeriod In;
        int Begin, End, Count;
        bool Valid;
    };
    const Case cases[] = {
        {W(H(17), H(8)), H(8), H(17), 0, true},       // swapped, never over midnight
        {W(H(9), H(9), 4), -1, -1, 0, false},         // equal ends
        {W(1440, 1500), -1, -1, 0, false},            // begin 24:00
        {W(H(8), H(9), 2000), H(8), H(9), 0, true},   // allowance out of range
        {W(H(8), H(9), 300), H(8), H(9), 300, true},  // kept in the model
        {W(H(22), 1440, 1), H(22), 1440, 1, true},    // ends at midnight
        {W(-5, H(3)), -1, -1, 0, false},
    };
    for (const Case& c : cases) {
        TAPM::THourPeriod p = c.In;
        EXPECT_EQ(p.Correct(), c.Valid) << p.Begin << ".." << p.End;
        EXPECT_EQ(p.Begin, c.Begin);
        EXPECT_EQ(p.End, c.End);
        EXPECT_EQ(p.Access_Count, c.Count);
    }
}

TEST(TAccessPeriodsTest, FromTextReadsEveryTextTheModelWrites)
{
    TAPM::THourPeriod p;
    ASSERT_TRUE(p.From_Text("17:00", "24:00"));
    EXPECT_EQ(p.Begin, H(17));
    EXPECT_EQ(p.End, 1440);
    ASSERT_TRUE(p.From_Text(p.Begin_Text(), p.End_Text()));
    EXPECT_EQ(p.End, 1440);
    // unreadable: the window stays as it was
    for (const char* bad : {"25:00", "12:60", "ab:cd", "", "24:01", "8"})
        EXPECT_FALSE(p.From_Text("08:00", bad)) << bad;
    EXPECT_EQ(p.Begin, H(17));
    EXPECT_EQ(p.End, 1440);
}

TEST(TAccessPeriodsTest, WindowsEndingAtMidnightKeepTheirEndsAsTimesOfDay)
{
    // 24:00 leaves as 00:00 of the next day (never 00:00 of the begin's day, which would
    // turn the window round) and comes back as 1440.
    const struct
    {
        int Begin, End;
        const char* Text;
    } cases[] = {
        {H(8), 1440, "08:00~24:00"}, {0, 1440, "00:00~24:00"}, {H(23, 59), 1440, "23:59~24:00"},
        {0, H(1), "00:00~01:00"},    {H(8), H(17), "08:00~17:00"},
    };
    for (const auto& c : cases) {
        TAPM::THourPeriod p = W(c.Begin, c.End);
        TDateTime b = 0, e = 0;
        ASSERT_TRUE(p.To_DateTime(b, e)) << c.Text;
        EXPECT_EQ(p.ToString(), c.Text);
        EXPECT_EQ(tarnZaman::DateOf(e) > tarnZaman::DateOf(b), c.End == 1440) << c.Text;
        EXPECT_EQ(tarnZaman::TimeToMin(b), c.Begin) << c.Text;
        EXPECT_EQ(tarnZaman::TimeToMin(e), c.End % 1440) << c.Text;
        TAPM::THourPeriod back;
        back.From_DateTime(b, e);
        EXPECT_EQ(back.Begin, c.Begin) << c.Text;
        EXPECT_EQ(back.End, c.End) << c.Text;
        EXPECT_TRUE(back.IsValid()) << c.Text;
    }
    // a midnight on the begin's own day is no end
    TAPM::THourPeriod same;
    same.From_DateTime(tarnZaman::MinToTime(H(8)), tarnZaman::MinToTime(0));
    EXPECT_FALSE(same.IsValid());
}

TEST(TAccessPeriodsTest, NormalizeMergesOrdersAndClears)
{
    TAPM::TWeekPeriods w;
    // Monday: overlapping windows merge
    w.Days[0][0] = W(H(8), H(10), 3);
    w.Days[0][1] = W(H(9), H(12), 4);
    // Tuesday: touching windows stay apart
    w.Days[1][0] = W(H(10), H(12));
    w.Days[1][1] = W(H(8), H(10));
    // Wednesday: unset windows go last
    w.Days[2][0] = W(H(8), H(9));
    w.Days[2][2] = W(H(7), H(8));
    // Thursday: a window inside another takes its reach and allowance
    w.Days[3][0] = W(H(7), H(18), 9);
    w.Days[3][1] = W(H(9), H(10), 1);
    // holidays: a swapped window
    w.Holiday.Periods[4] = W(H(17), H(8));
    w.Normalize();

    auto texts = [&](int d) {
        QStringList s;
        for (const auto& p : *w.Get_Day(d))
            s << p.ToString();
        return s;
    };
    EXPECT_EQ(texts(0).mid(0, 2), (QStringList{"08:00~12:00(4)", ""}));
    EXPECT_EQ(texts(1).mid(0, 3), (QStringList{"08:00~10:00", "10:00~12:00", ""}));
    EXPECT_EQ(texts(2).mid(0, 3), (QStringList{"07:00~08:00", "08:00~09:00", ""}));
    EXPECT_EQ(texts(3).mid(0, 2), (QStringList{"07:00~18:00(9)", ""}));
    EXPECT_EQ(texts(7)[0], "08:00~17:00");
    for (int d = 0; d <= 7; ++d)
        for (int k = 3; k < 10; ++k)
            EXPECT_FALSE((*w.Get_Day(d))[size_t(k)].IsValid());
}

TEST(TAccessPeriodsTest, WeekStreamLayoutAndRoundTrip)
{
    TAPM::TWeekPeriods w;
    w.Zone_No = 0x01020304;
    const TBytes empty = w.To_Bytes();
    ASSERT_EQ(empty.size(), 1004u);
    EXPECT_EQ(periodsHex(TBytes(empty.begin(), empty.begin() + 12)), "00 00 00 64 01 02 03 04 00 00 00 78");

    w.Days[6][9] = W(H(1), H(2), 7);
    w.Holiday.Periods[0] = W(H(10), H(11));
    addDate(w, 1, 1);
    addDate(w, 4, 23);
    addDate(w, 12, 31);
    const TBytes b = w.To_Bytes();
    EXPECT_EQ(b.size(), 1010u);
    EXPECT_EQ(periodsHex(TBytes(b.end() - 6, b.end())), "01 01 04 17 0C 1F");

    TAPM::TWeekPeriods r;
    r.From_Bytes(b);
    EXPECT_EQ(r.Zone_No, 0x01020304);
    EXPECT_EQ(r.To_Bytes(), b);
    EXPECT_EQ(r.Holiday.Holiday_Days.Count(), 3);

    // below format 100, or empty: the plan stays as it was
    TBytes old = b;
    old[3] = 99;
    r.From_Bytes(old);
    r.From_Bytes({});
    EXPECT_EQ(r.To_Bytes(), b);
}

TEST(TAccessPeriodsTest, BuildSharesEntriesAndUnsetsWhatIsEmpty)
{
    TAPM::TAccessPeriods a;
    // plan 7: Monday 08-17 and holidays; plan 3: the same Monday, no holidays, and a
    // Tuesday with a second half; plan -1: skipped; plan 5: the same Monday alone
    auto* p7 = a.Week_List.Add();
    p7->Zone_No = 7;
    p7->Days[0][0] = W(H(8), H(17), 300);
    p7->Holiday.Periods[0] = W(H(10), H(12));
    addDate(*p7, 5, 19);
    auto* p3 = a.Week_List.Add();
    p3->Zone_No = 3;
    p3->Days[0][0] = W(H(8), H(17), 300);
    p3->Days[1][0] = W(H(8), H(9));
    p3->Days[1][6] = W(H(18), H(19));
    auto* pn = a.Week_List.Add();
    pn->Zone_No = -1;
    pn->Days[4][0] = W(H(1), H(2));
    auto* p5 = a.Week_List.Add();
    p5->Zone_No = 5;
    p5->Days[0][0] = W(H(8), H(17), 300);
    a.Build();

    // codes: Monday 08-17 (shared by every plan), holiday 10-12, Tuesday's halves
    ASSERT_EQ(a.Code_List.Count(), 4);
    EXPECT_EQ(a.Code_List[0]->HourZone(0)->AccessLimit, 255); // 300 reaches the panel as 255
    ASSERT_EQ(a.Holiday_Group_List.Count(), 2);
    EXPECT_EQ(a.Holiday_Group_List[0]->TimeZoneCodeId, 1);
    EXPECT_EQ(a.Holiday_Group_List[1]->TimeZoneCodeId, -1);
    EXPECT_EQ(a.Holiday_Group_List[0]->HolidayDays.Count(), 1);

    // access groups in code order; the negative plan left out
    ASSERT_EQ(a.Access_Group_List.Count(), 3);
    const auto* g3 = a.Access_Group_List[0];
    const auto* g5 = a.Access_Group_List[1];
    const auto* g7 = a.Access_Group_List[2];
    EXPECT_EQ(g3->GroupCode, 3);
    EXPECT_EQ(g5->GroupCode, 5);
    EXPECT_EQ(g7->GroupCode, 7);
    ASSERT_EQ(a.Time_Zone_List.Count(), 5);

    const auto* tz7 = a.Time_Zone_List[g7->Get_TimeZone(0)];
    EXPECT_EQ(tz7->Get_TimeZoneCode(0), 0);
    EXPECT_EQ(tz7->Get_TimeZoneCode(1), -1);
    EXPECT_EQ(tz7->Get_TimeZoneCode(7), 0);
    EXPECT_EQ(a.Time_Zone_List[g7->Get_TimeZone(1)]->Get_TimeZoneCode(7), 1);

    // after a plan with holidays, one without has its holiday slots unset
    const auto* tz3a = a.Time_Zone_List[g3->Get_TimeZone(0)];
    const auto* tz3b = a.Time_Zone_List[g3->Get_TimeZone(1)];
    EXPECT_EQ(tz3a->Get_TimeZoneCode(0), 0);
    EXPECT_EQ(tz3a->Get_TimeZoneCode(1), 2);
    EXPECT_EQ(tz3a->Get_TimeZoneCode(7), -1);
    EXPECT_EQ(tz3b->Get_TimeZoneCode(0), -1);
    EXPECT_EQ(tz3b->Get_TimeZoneCode(1), 3);
    EXPECT_EQ(tz3b->Get_TimeZoneCode(7), -1);

    // windows 5..9 all unset: time zone 1 unset
    EXPECT_GE(g5->Get_TimeZone(0), 0);
    EXPECT_EQ(g5->Get_TimeZone(1), -1);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(g5->Get_TimeZone(i), -1);

    // a second run starts from empty lists
    a.Build();
    EXPECT_EQ(a.Code_List.Count(), 4);
    EXPECT_EQ(a.Access_Group_List.Count(), 3);
}

TEST(TAccessPeriodsTest, GridRoundTripAndUnreadableCell)
{
    TTestWindow window(QSize(900, 260));
    auto* grid = new TTarnGrid(&window);
    grid->setGeometry(0, 0, 900, 260);
    grid->SetColCount(21);
    grid->SetRowCount(9);
    for (int k = 1; k <= 10; ++k) {
        grid->SetColWidths(2 * k - 1, 110);
        grid->SetColWidths(2 * k, 40);
    }
    grid->Loaded();
    ASSERT_TRUE(window.ShowActive());

    TAPM::TWeekPeriods w;
    w.Days[0][0] = W(H(8, 30), H(17), 5);
    w.Days[4][1] = W(H(17), 1440);
    w.Holiday.Periods[0] = W(0, H(1));
    addDate(w, 1, 1);
    ASSERT_TRUE(w.Show_Grid(grid));
    EXPECT_EQ(grid->Cells(1, 1), "08:30 ~ 17:00");
    EXPECT_EQ(grid->Cells(2, 1), "5");
    EXPECT_EQ(grid->Cells(3, 5), "17:00 ~ 24:00");
    EXPECT_EQ(grid->Cells(2, 2), "");
    TTestWindow::Pump();
    TTestWindow::Grab(&window).save(QDir(QCoreApplication::applicationDirPath()).filePath("week_grid.png"));

    // what the grid shows reads back unchanged, 24:00 included
    TAPM::TWeekPeriods r;
    ASSERT_TRUE(r.Read_Grid(grid, 12));
    EXPECT_EQ(r.Zone_No, 12);
    w.Zone_No = 12;
    w.Normalize();
    r.Holiday.Holiday_Days.Assign(w.Holiday.Holiday_Days);
    EXPECT_EQ(r.To_Bytes(), w.To_Bytes());

    // entered by an operator: swapped ends, an allowance out of range; a negative zone keeps it
    grid->Set_Cell(1, 2, "17:00 ~ 08:00");
    grid->Set_Cell(2, 2, "2000");
    ASSERT_TRUE(r.Read_Grid(grid, -1));
    EXPECT_EQ(r.Zone_No, 12);
    EXPECT_EQ(r.Days[1][0].ToString(), "08:00~17:00");

    // a cell that cannot be read: False, the plan as it was
    const TBytes before = r.To_Bytes();
    grid->Set_Cell(1, 3, "09:00 ~ 10:00");
    grid->Set_Cell(5, 6, "1x:00 ~ 12:00");
    EXPECT_FALSE(r.Read_Grid(grid, 99));
    EXPECT_EQ(r.To_Bytes(), before);

    QObject notAGrid;
    EXPECT_FALSE(r.Read_Grid(&notAGrid, 1));
    EXPECT_FALSE(r.Show_Grid(&notAGrid));
}

TEST(TAccessPeriodsTest, DayListSortAndAccessors)
{
    TAPM::TDayPeriodList d;
    d.Periods[0] = W(H(9), H(10), 2);
    d.Periods[1] = W(H(9), H(10), 1);
    d.Periods[2] = W(H(8), H(12));
    d.Periods[4] = W(H(1), H(2)); // after the first unset: not compared
    d.Sort();
    EXPECT_EQ(d.ToString(), "08:00~12:00, 09:00~10:00(1), 09:00~10:00(2), 01:00~02:00");

    TAPM::TDayPeriodList e;
    e.From_Bytes({});
    EXPECT_EQ(e.Periods[0].Begin, 0);
    EXPECT_FALSE(e.Periods[0].IsValid());
    EXPECT_EQ(d.To_Bytes().size(), 120u);

    TAPM::TWeekPeriods w;
    EXPECT_EQ(w.Get_Day(8), nullptr);
    EXPECT_EQ(&w.Get_Week_Day(1), &w.Days[0]);
    EXPECT_EQ(&w.Get_Week_Day(0), &w.Holiday.Periods);
    EXPECT_EQ(&w.Get_Week_Day(9), &w.Holiday.Periods);
}
