/*
 * Runs the passage log report over the seeded passages and checks three things together: the count
 * announced through the message sink, the rows in the grid and the entries of Log_List. Each test
 * creates its recording sink before the first Raporla, so the messages of successive runs add up
 * in it unless they are cleared. The tests change the period, the other filter fields and the
 * operator's door rights, and run the report again on the same object to show what is carried over
 * and what is reset.
 */
#include "core/TADOQuery.h"
#include "platform/TMessageSink.h"
#include "reports/TLogIslemleri.h"
#include "reports/TReportQuery.h"
#include "tests/support/PassageReportFixture.h"

namespace {

class LogIslemleriTest : public PassageReportFixture<TLogIslemleri>
{
};

// Ali Yılmaz's 08:00:00 entry, the second passage of the day, in the default six-column layout.
const QStringList L1{"Ali Yılmaz", "-", "-", "-", "", "1111"};

} // namespace

TEST_P(LogIslemleriTest, CountBeforeTheRowsEveryPassageOfThePeriod)
{
    TRecordingSink sink;
    // nothing but the period selects: name, card, plate, door, group, direction are ignored
    TReportFilter& F = *Report->Filter;
    // Applying the name, card or plate condition would drop rows, so a count of 8 shows that they
    // never reach the selection.
    F.Person_Name = "zzz";
    F.Kart_No = 1;
    F.Plaka_No = "zzz";
    F.Doors = "99";
    F.Code_Organization = 5;
    F.Gecis_Yonu = 2;
    Report->Raporla();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "8");
    EXPECT_EQ(sink.Messages[0].Style, unsigned(MB_OK));
    EXPECT_TRUE(sink.Beeps.empty());
    EXPECT_EQ(Columns(), QStringList({"Ad-Soyad", "Giriş", "Çıkış", "Süre", "Araç Plaka No", "Kart No"}));
    // in time order, the person 9999 no one knows included; the time columns hold "-"
    const std::vector<QStringList> expected = {
        {"Can Demir", "-", "-", "-", "", "3333"},
        L1,
        {"34 ABC 12", "-", "-", "-", "34 ABC 12", ""},
        {"Ayşe O'Brien", "-", "-", "-", "", "5000000000"},
        {"Ayşe O'Brien", "-", "-", "-", "", "2222"},
        {"Kayıtsız", "-", "-", "-", "", "7777"},
        {"Ali Yılmaz", "-", "-", "-", "", "1111"},
        {"Deniz Kaya", "-", "-", "-", "", "4444"},
        QStringList(6, QString()),
    };
    EXPECT_EQ(GridRows(), expected);
    // Index 1 is the entry behind the L1 row, so list and grid share the same order.
    const TLogs::TLog& l = *Report->Log_List[1];
    EXPECT_EQ(l.Indeks, ReportSeed::Indeks(8, 0, 0));
    EXPECT_EQ(l.Code_Persons, 1001);
    EXPECT_EQ(l.Code_Doors, 11);
    EXPECT_EQ(l.Door_Name, "Ana Giriş");
    EXPECT_EQ(l.Direction, 1);
    EXPECT_EQ(tarnZaman::ConvertToDateTime(l.Log_Time, TShowTimeParams{}, ".", " "), "05.03.2024 08:00:00");

    // the same range again: the same rows once
    Report->Raporla();
    EXPECT_EQ(GridRows(), expected);
    // If entries were appended without emptying the list first, this would be 16.
    EXPECT_EQ(Report->Log_List.Count(), 8);
    ASSERT_EQ(sink.Messages.size(), 2u);
    EXPECT_EQ(sink.Messages[1].Text, "8");

    // an empty period still tells its count
    F.Begin_Time = F.End_Time = ReportSeed::Day() + 100;
    Report->Raporla();
    ASSERT_EQ(sink.Messages.size(), 3u);
    EXPECT_EQ(sink.Messages[2].Text, "0");
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Report->Log_List.Count(), 0);
}

TEST_P(LogIslemleriTest, OnlyTheOperatorsDoors)
{
    TRecordingSink sink;
    TReportFilter& F = *Report->Filter;
    // With the plate column off, the door region takes the fifth place, and the phone column comes
    // last as the seventh.
    F.Goster_Plaka_No = false;
    F.Goster_Kapi_Bolgesi = true;
    F.Goster_Tel1 = true;
    // The spaces around the code are tolerated; door 11 accounts for 4 of the 8 passages.
    this->Set_Door_Rights(" 11 ");
    Report->Raporla();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "4");
    // the phone column is there, and empty
    const std::vector<QStringList> expected = {
        {"Can Demir", "-", "-", "-", "Bina", "3333", ""},
        {"Ali Yılmaz", "-", "-", "-", "Bina", "1111", ""},
        {"Kayıtsız", "-", "-", "-", "Bina", "7777", ""},
        {"Ali Yılmaz", "-", "-", "-", "Bina", "1111", ""},
        QStringList(7, QString()),
    };
    EXPECT_EQ(GridRows(), expected);

    this->Set_Door_Rights("11) OR (1=1");
    EXPECT_THROW(Report->Raporla(), EReportError);
    // The refusal comes before a count is announced, yet the 4 rows of the previous run are
    // already gone from grid and list.
    EXPECT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Report->Log_List.Count(), 0);

    this->Set_Door_Rights("11,13");
    TADOQuery q(nullptr);
    Report->Sorgu_Olustur(q);
    // The first line of the statement is skipped. Door codes stand in the text itself, while the
    // period is bound as parameters.
    EXPECT_EQ(q.SQL.Text().split('\n').mid(1),
              QStringList({"WHERE (Indeks BETWEEN :Begin_Time AND :End_Time)", " AND (Logs.Code_Doors IN (11,13))",
                           "ORDER BY Indeks, Card_Id, Id"}));

    // an operator whose list is empty has no door: no row at all
    Main->Operator().User_Type = 1;
    Main->Operator().UserInfo().Doors.Door_Codes.clear();
    sink.Messages.clear();
    Report->Raporla();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "0");
    EXPECT_EQ(Report->Log_List.Count(), 0);
    EXPECT_EQ(Grid->RowCount(), 2);
}

TEST_P(LogIslemleriTest, PrintAndExportDoNothing)
{
    TRecordingSink sink;
    Report->Raporla();
    Report->Rapor_Onizleme(nullptr, nullptr, nullptr);
    Report->Rapor_Excele_Aktar(nullptr, nullptr);
    // The single message is the count from Raporla; print and export add none, even with null
    // arguments.
    EXPECT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(Report->Log_List.Count(), 8);
}

PORTAVO_DB_TEST_SUITE(LogIslemleriTest);
