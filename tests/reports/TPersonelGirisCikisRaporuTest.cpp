/*
 * Checks how a person's door passages become entry and exit rows, on two levels. The pairing tests
 * build a person in memory, hand it to TGirisCikis and compare rows and sums without a database.
 * The fixture tests work on seeded tables: they set the report's filter, call Raporla and compare
 * the grid texts, and a changed filter shows in the grid after the next Raporla. Between the
 * levels stands the log statement, whose order by person, door group, time and Id decides which
 * passages meet in the pairing.
 */
#include "controls/TTarnGrid.h"
#include "core/TADOQuery.h"
#include "model/TMainClass.h"
#include "reports/TGirisCikis.h"
#include "reports/TPersonelGirisCikisRaporu.h"
#include "reports/TReportQuery.h"
#include "reports/TReportScheme.h"
#include "tests/support/PassageReportFixture.h"

#include <functional>
#include <map>

namespace {

// Direction and time come first so that a case can give just these two. Zone and card then take
// their defaults, and a case names them where they are what it tests, as with the swapped cards.
struct TPassage
{
    // 1 is an entry, 2 an exit.
    int Direction;
    // A running count of seconds, so the difference of two is a duration: 17:30:00 less 08:00:00
    // of the same day is 34200, shown as 09:30:00.
    int64_t Indeks;
    QString Zone = "Bina";
    int64_t Card = 1111;
};

// The rows the pairing writes, as the grid shows them: entry, exit, duration, zone.
std::vector<QStringList> Pair(const std::vector<TPassage>& Passages, bool Single, int64_t& Total)
{
    TReportPerson p;
    for (const TPassage& s : Passages) {
        TReportPerson::TPersonLog* log = p.Logs.Add_Log(s.Indeks);
        log->Direction = uint8_t(s.Direction);
        // The text is registered with the same log list that the pairing gets, since the log keeps
        // what Text_Id returns; the row's Bolge then comes back as readable text.
        log->Door_Group_Name = p.Logs.Text_Id(s.Zone);
        log->Card_Id = s.Card;
    }
    std::vector<QStringList> rows;
    // Callers pass in -1. Starting from 0 here makes the sum right whether the pairing adds to the
    // variable or sets it.
    Total = 0;
    // The callback turns each row into texts at once, so the result holds nothing of the person,
    // who is gone when Pair returns. A side that is missing reads "-", and so does its duration.
    TGirisCikis::Giris_Cikis_Eslestir(p, Single, &Total, [&](const TGirisCikis::TSatir& r) {
        rows.push_back({TGirisCikis::Zaman_Metni(r.Giris), TGirisCikis::Zaman_Metni(r.Cikis),
                        TGirisCikis::Sure_Metni(r.Sure), r.Bolge, QString::number(r.Kart)});
    });
    return rows;
}

// Day counts from the seed's day, 05.03.2024, so Day = 1 is 06.03.2024.
int64_t PersonAt(int Hour, int Min, int Sec, int Day = 0)
{
    return ReportSeed::Indeks(Hour, Min, Sec, Day);
}

} // namespace

TEST(GirisCikisPairingTest, Sequences)
{
    // The two spaces belong to the format: date and time are joined by exactly these.
    const QString d = "05.03.2024  ";
    struct TCase
    {
        const char* Name;
        std::vector<TPassage> Passages;
        std::vector<QStringList> Rows;
        QString Total;
    };
    // An entry is closed by the exit that follows it if that exit is strictly later; otherwise it
    // stays single, and an exit in the same second gets no row of its own. The sum takes in closed
    // pairs alone: 08:00 to 16:05:09 is 28800 + 300 + 9 = 29109 seconds, "08:05:09". Hours run on
    // past a day, so 08:00 to 15:00 of the next day is 31.
    const std::vector<TCase> cases = {
        {"entry and exit", {{1, PersonAt(8, 0, 0)}, {2, PersonAt(17, 30, 0)}},
         {{d + "08:00:00", d + "17:30:00", "09:30:00", "Bina", "1111"}}, "09:30:00"},
        {"two entries: the first stays single",
         {{1, PersonAt(8, 0, 0)}, {1, PersonAt(9, 0, 0)}, {2, PersonAt(17, 0, 0)}},
         {{d + "08:00:00", "-", "-", "Bina", "1111"}, {d + "09:00:00", d + "17:00:00", "08:00:00", "Bina", "1111"}},
         "08:00:00"},
        {"an exit not later than its entry", {{1, PersonAt(8, 0, 0)}, {2, PersonAt(8, 0, 0)}},
         {{d + "08:00:00", "-", "-", "Bina", "1111"}}, "00:00:00"},
        {"an exit before an entry", {{2, PersonAt(7, 0, 0)}, {1, PersonAt(8, 0, 0)}, {2, PersonAt(9, 0, 0)}},
         {{"-", d + "07:00:00", "-", "Bina", "1111"}, {d + "08:00:00", d + "09:00:00", "01:00:00", "Bina", "1111"}},
         "01:00:00"},
        {"across door groups", {{1, PersonAt(8, 0, 0), "Bina"}, {2, PersonAt(17, 0, 0), "Dış"}},
         {{d + "08:00:00", d + "17:00:00", "09:00:00", "Giriş: Bina,   Çıkış: Dış", "1111"}}, "09:00:00"},
        {"cards swapped between entry and exit: the entry's card",
         {{1, PersonAt(8, 0, 0), "Bina", 4444}, {2, PersonAt(12, 0, 0), "Bina", 1000}},
         {{d + "08:00:00", d + "12:00:00", "04:00:00", "Bina", "4444"}}, "04:00:00"},
        {"31 hours", {{1, PersonAt(8, 0, 0)}, {2, PersonAt(15, 0, 0, 1)}},
         {{d + "08:00:00", "06.03.2024  15:00:00", "31:00:00", "Bina", "1111"}}, "31:00:00"},
        {"8 h 5 min 9 s", {{1, PersonAt(8, 0, 0)}, {2, PersonAt(16, 5, 9)}},
         {{d + "08:00:00", d + "16:05:09", "08:05:09", "Bina", "1111"}}, "08:05:09"},
        {"two stays add up", {{1, PersonAt(8, 0, 0)}, {2, PersonAt(12, 0, 0)}, {1, PersonAt(13, 0, 0)}, {2, PersonAt(17, 15, 0)}},
         {{d + "08:00:00", d + "12:00:00", "04:00:00", "Bina", "1111"},
          {d + "13:00:00", d + "17:15:00", "04:15:00", "Bina", "1111"}},
         "08:15:00"},
        {"only exits", {{2, PersonAt(8, 0, 0)}, {2, PersonAt(9, 0, 0)}},
         {{"-", d + "08:00:00", "-", "Bina", "1111"}, {"-", d + "09:00:00", "-", "Bina", "1111"}}, "00:00:00"},
    };
    for (const TCase& c : cases) {
        int64_t total = -1;
        EXPECT_EQ(Pair(c.Passages, false, total), c.Rows) << c.Name;
        EXPECT_EQ(TGirisCikis::Sure_Metni(total), c.Total) << c.Name;
        // the single-line mode writes nothing here but sums the same
        int64_t single = -1;
        EXPECT_TRUE(Pair(c.Passages, true, single).empty()) << c.Name;
        // The single-line report shows this sum without pair rows, so both modes have to agree on
        // it.
        EXPECT_EQ(single, total) << c.Name;
    }
}

TEST(GirisCikisPairingTest, EarliestAndLatestInTime)
{
    // a later door group's passages come first in list order
    TReportPerson p;
    // Starting from 0 shows that an empty list really writes -1 into both, the value Zaman_Metni
    // prints as "-".
    int64_t first = 0, last = 0;
    TGirisCikis::Ilk_Son(p, first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    // Neither end of this list is the answer: the earliest stands third and the latest second, so
    // taking the first and last element would fail. No direction is set, as these bounds do not
    // depend on it.
    for (int64_t t : {PersonAt(14, 0, 0), PersonAt(18, 0, 0), PersonAt(7, 30, 0), PersonAt(9, 0, 0)})
        p.Logs.Add_Log(t);
    TGirisCikis::Ilk_Son(p, first, last);
    EXPECT_EQ(first, PersonAt(7, 30, 0));
    EXPECT_EQ(last, PersonAt(18, 0, 0));
}

TEST(GirisCikisPairingTest, Texts)
{
    EXPECT_EQ(TGirisCikis::Zaman_Metni(PersonAt(9, 5, 7)), "05.03.2024  09:05:07");
    EXPECT_EQ(TGirisCikis::Tarih_Metni(PersonAt(9, 5, 7)), "05.03.2024");
    EXPECT_EQ(TGirisCikis::Saat_Metni(PersonAt(9, 5, 7)), "09:05:07");
    EXPECT_EQ(TGirisCikis::Zaman_Metni(-1), "-");
    EXPECT_EQ(TGirisCikis::Sure_Metni(0), "00:00:00");
    // 97200 + 900 = 98100 seconds. The hours are not wrapped at 24, or a long stay would read as
    // 03:15:00.
    EXPECT_EQ(TGirisCikis::Sure_Metni(27 * 3600 + 15 * 60), "27:15:00");
    EXPECT_EQ(TReportScheme::Card_Text(ReportSeed::EmptyCard), "");
    EXPECT_EQ(TReportScheme::Card_Text(5000000000LL), "5000000000");
    // The second argument is put in front of a card number, but a card of 0 is no card and gives
    // an empty text, without the prefix.
    EXPECT_EQ(TReportScheme::Card_Text(0, "  "), "");
    EXPECT_EQ(TReportScheme::Card_Text(31, "  "), "  31");
    // the cached texts agree with the plain ones, across days and seconds
    TGirisCikis::TZamanlar times;
    // twice: made, then read back, days out of order
    for (int pass = 0; pass < 2; ++pass)
        for (int64_t t : {PersonAt(0, 0, 0), PersonAt(23, 59, 59), PersonAt(23, 59, 59, 1), PersonAt(0, 0, 1, 400),
                          int64_t(0), int64_t(-1), PersonAt(12, 0, 0, 1)}) {
            // The same second of the day occurs on two dates here, so a cache that mixed up its
            // days or its seconds would give a text of the wrong date or time.
            EXPECT_EQ(times.Zaman(t), TGirisCikis::Zaman_Metni(t)) << t;
            EXPECT_EQ(times.Tarih(t), TGirisCikis::Tarih_Metni(t)) << t;
            EXPECT_EQ(times.Saat(t), TGirisCikis::Saat_Metni(t)) << t;
        }
}

namespace {

// Gives the shared fixture this report type and the tests below their suite name.
class PersonelGirisCikisRaporuTest : public PassageReportFixture<TPersonelGirisCikisRaporu>
{
};

} // namespace

TEST_P(PersonelGirisCikisRaporuTest, GroupedByOrganisation)
{
    Report->Raporla();
    EXPECT_EQ(Columns(),
              QStringList({"Ad-Soyad", "Giriş", "Çıkış", "Süre", "Araç Plaka No", "Kart No"}));
    // In the expected rows "#" marks a row that is not a passage, and the number after it tells
    // its kind: 2 a group heading, 1 the gap before the next heading, 3 a person's total. The list
    // ends with an empty row.
    const QString d = "05.03.2024  ";
    // no organisation (NULL and 0 alike) first without a heading, then "Merkez" and "Şube";
    // the passage of a person who is no listed person is not read
    const std::vector<QStringList> expected = {
        {"Can Demir", d + "07:45:00", "-", "-", "", "3333"},
        {"Deniz Kaya", "-", d + "18:00:00", "-", "", "4444"},
        {"#", "2", "Merkez"},
        {"34 ABC 12", d + "08:30:00", "-", "-", "34 ABC 12", ""},
        {"Ali Yılmaz", d + "08:00:00", d + "17:30:00", "09:30:00", "", "1111"},
        {"#", "1"},
        {"#", "2", "Şube"},
        {"Ayşe O'Brien", d + "09:15:00", "-", "-", "", "5000000000"},
        {"Ayşe O'Brien", d + "09:20:00", "-", "-", "", "2222"},
        {"", "", "", "", "", ""},
    };
    EXPECT_EQ(GridRows(), expected);
    EXPECT_TRUE(Report->Person_List.Has_Logs);
    EXPECT_EQ(Report->Person_List.Count(), 5);
    // The person keeps the seconds after the report has run: 08:00 to 17:30 gives 32400 + 1800 =
    // 34200.
    EXPECT_EQ(Report->Person_List.Find_Person(1001)->Total_Seconds, 9 * 3600 + 30 * 60);
}

TEST_P(PersonelGirisCikisRaporuTest, TotalsAndSingleLine)
{
    TReportFilter& F = *Report->Filter;
    // Without grouping the persons come by display name alone, so "34 ABC 12" moves ahead of Ali
    // and the headings disappear.
    F.Grupla_Organizasyon = false;
    F.Toplam_Satirini_Goster = true;
    F.Goster_Plaka_No = false;
    F.Goster_Kapi_Bolgesi = true;
    Report->Raporla();
    const QString d = "05.03.2024  ";
    // The total row follows the person's passages even when no pair was closed: Ayşe has two
    // entries and no exit, so hers reads 00:00:00. The zone stands where the plate stood, before
    // the card.
    std::vector<QStringList> expected = {
        {"34 ABC 12", d + "08:30:00", "-", "-", "Dış", ""},
        {"#", "3", "00:00:00", "34 ABC 12"},
        {"Ali Yılmaz", d + "08:00:00", d + "17:30:00", "09:30:00", "Bina", "1111"},
        {"#", "3", "09:30:00", "Ali Yılmaz"},
        {"Ayşe O'Brien", d + "09:15:00", "-", "-", "Dış", "5000000000"},
        {"Ayşe O'Brien", d + "09:20:00", "-", "-", "Bina", "2222"},
        {"#", "3", "00:00:00", "Ayşe O'Brien"},
        {"Can Demir", d + "07:45:00", "-", "-", "Bina", "3333"},
        {"#", "3", "00:00:00", "Can Demir"},
        {"Deniz Kaya", "-", d + "18:00:00", "-", "Dış", "4444"},
        {"#", "3", "00:00:00", "Deniz Kaya"},
        {"", "", "", "", "", ""},
    };
    EXPECT_EQ(GridRows(), expected);

    // single line: earliest and latest, the total, the first card (the vehicle group's 0
    // is no card); zone and plate columns are gone whatever their switches say, and no
    // total rows
    F.Tek_Satirda_Goster = true;
    F.Goster_Plaka_No = true;
    Report->Raporla();
    EXPECT_EQ(Columns(),
              QStringList({"Ad-Soyad", "Giriş", "Çıkış", "Süre", "Kart No"}));
    // Direction plays no part in the two time columns: Deniz's only passage is an exit, yet it
    // fills both. The duration is the sum of the pairs, not latest minus earliest, so Ayşe's 09:15
    // and 09:20, both entries, give 00:00:00 and not 00:05:00.
    expected = {
        {"34 ABC 12", d + "08:30:00", d + "08:30:00", "00:00:00", ""},
        {"Ali Yılmaz", d + "08:00:00", d + "17:30:00", "09:30:00", "1111"},
        {"Ayşe O'Brien", d + "09:15:00", d + "09:20:00", "00:00:00", "5000000000"},
        {"Can Demir", d + "07:45:00", d + "07:45:00", "00:00:00", "3333"},
        {"Deniz Kaya", d + "18:00:00", d + "18:00:00", "00:00:00", "4444"},
        {"", "", "", "", ""},
    };
    EXPECT_EQ(GridRows(), expected);
}

TEST_P(PersonelGirisCikisRaporuTest, PairsInTimeOrderWithinADoorGroup)
{
    // Deniz enters with card 4444 and leaves with 1000 (a smaller card); a passage of
    // another door group (code 1) lies between them in time.
    AddLog(1004, 1, PersonAt(8, 0, 0), 4444, 7);
    // Added before the 10:00 entry though later in time, so the rows come out right only if the
    // statement sorts them and not by the order of insertion.
    AddLog(1004, 2, PersonAt(12, 0, 0), 1000, 7);
    AddLog(1004, 1, PersonAt(10, 0, 0), 4444, 1);
    TReportFilter& F = *Report->Filter;
    F.Grupla_Organizasyon = false;
    F.Code_Organization = 0;
    // The card condition picks persons, not passages. The exit with card 1000 is still read,
    // because Deniz holds 4444.
    F.Kart_No = 4444;
    Report->Raporla();
    const QString d = "05.03.2024  ";
    // NULL door group (the seed's 18:00 exit) first, then group 1, then group 7
    const std::vector<QStringList> expected = {
        {"Deniz Kaya", "-", d + "18:00:00", "-", "", "4444"},
        {"Deniz Kaya", d + "10:00:00", "-", "-", "", "4444"},
        {"Deniz Kaya", d + "08:00:00", d + "12:00:00", "04:00:00", "", "4444"},
        {"", "", "", "", "", ""},
    };
    // Sorted by time alone, the 10:00 entry would come between 08:00 and 12:00 and take the exit,
    // leaving 2 hours. Sorted by door group first, 08:00 and 12:00 are neighbours in group 7 and
    // give 4 hours. Sorting by card would tear them apart too.
    EXPECT_EQ(GridRows(), expected);

    F.Tek_Satirda_Goster = true;
    Report->Raporla();
    // Earliest and latest are taken over the door groups together, 08:00 from group 7 and 18:00
    // from the one without a group, while the duration still counts the one closed pair.
    EXPECT_EQ(RowTexts(1), QStringList({"Deniz Kaya", d + "08:00:00", d + "18:00:00", "04:00:00", "4444"}));
}

TEST_P(PersonelGirisCikisRaporuTest, Conditions)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TReportFilter&)> Set;
        QString OperatorDoors;
        // Person code to number of passages read.
        std::map<int64_t, int64_t> Expected;
    };
    // The counts tell the doors apart: Ali's two passages appear for doors 11 and 13 but not for
    // 12 and 13, so both were at door 11. Ayşe's split between 12 and 13. A card or second card
    // finds both of her passages, again because it selects the person.
    const std::vector<TCase> cases = {
        {"all", [](TReportFilter&) {}, "", {{1001, 2}, {1002, 2}, {1003, 1}, {1004, 1}, {1005, 1}}},
        {"name with a quote, any case", [](TReportFilter& F) { F.Person_Name = "O'Brİ"; }, "", {{1002, 2}}},
        {"card above 2^32", [](TReportFilter& F) { F.Kart_No = 5000000000LL; }, "", {{1002, 2}}},
        {"second card", [](TReportFilter& F) { F.Kart_No = 2222; }, "", {{1002, 2}}},
        {"plate", [](TReportFilter& F) { F.Plaka_No = "abc"; }, "", {{1005, 1}}},
        {"organisation", [](TReportFilter& F) { F.Code_Organization = 200; }, "", {{1002, 2}}},
        {"special group", [](TReportFilter& F) { F.Code_Ozel_Grup1 = "501"; }, "", {{1001, 2}}},
        {"doors of the filter", [](TReportFilter& F) { F.Doors = "12, 13"; }, "11,12,13",
         {{1002, 2}, {1004, 1}, {1005, 1}}},
        {"doors of the operator", [](TReportFilter&) {}, " 11,13 ", {{1001, 2}, {1002, 1}, {1003, 1}}},
        {"exits", [](TReportFilter& F) { F.Gecis_Yonu = 2; }, "", {{1001, 1}, {1004, 1}}},
        {"refused", [](TReportFilter& F) { F.Gecis_Yonu = 4; F.Basarisiz_Gecisler = true; }, "", {{1002, 1}}},
        {"whole range", [](TReportFilter& F) { F.Begin_Time = ReportSeed::Day() - 1; }, "",
         {{1001, 3}, {1002, 2}, {1003, 1}, {1004, 1}, {1005, 1}}},
        // markers of the logs and of the persons' conditions bound in their order
        {"plate, name and organisation",
         [](TReportFilter& F) { F.Plaka_No = "ABC"; F.Person_Name = "34"; F.Code_Organization = 100; }, "",
         {{1005, 1}}},
    };
    for (const TCase& c : cases) {
        // A new report for each case keeps one case's conditions out of the next.
        TPersonelGirisCikisRaporu report(Grid, 0xC8C8C8);
        // Has to come before Set: Assign copies the whole base filter, the period included, and
        // would undo what the case changes.
        report.Filter->Assign(Report->Filter.get());
        c.Set(*report.Filter);
        this->Set_Door_Rights(c.OperatorDoors);
        report.Raporla();
        // Persons stay in Person_List even when nothing was read for them, so those without
        // passages are left out before comparing.
        std::map<int64_t, int64_t> got;
        for (int64_t i = 0; i < report.Person_List.Count(); ++i)
            if (report.Person_List[i]->Logs.Count() > 0)
                got[report.Person_List[i]->Code] = report.Person_List[i]->Logs.Count();
        EXPECT_EQ(got, c.Expected) << c.Name;
    }
}

TEST_P(PersonelGirisCikisRaporuTest, Statements)
{
    TReportFilter& F = *Report->Filter;
    F.Person_Name = "ali";
    F.Kart_No = 5000000000LL;
    F.Plaka_No = "34";
    F.Doors = "11";
    F.Code_Organization = 100;
    F.Code_Ozel_Grup2 = "2";
    F.Gecis_Yonu = 1;
    // No connection is needed, because the statement is just built and read back as text.
    TADOQuery q(nullptr);
    Report->Log_Sorgusu(q);
    const QString events = TMainClass::Tools::Izin_Verilen_Olaylar();
    // Names, plates, times and the organisation are bound as markers, while the card and the
    // checked number lists stand in the text itself. The closing order feeds the pairing, and Id
    // settles passages of the same second.
    EXPECT_EQ(q.SQL.Text().split('\n'),
              QStringList({"SELECT Code_Persons, Code_Doors_Group, Door_Group_Name, Card_Id, Plaka_No, Direction, Indeks",
                           "FROM Logs", "WHERE (Logs.Indeks BETWEEN :Begin_Time AND :End_Time)",
                           "AND (Direction IN (1,2))", "AND (Logs.Plaka_No LIKE :Plaka_No)",
                           "AND (Logs.Code_Doors IN (11))", "AND (Logs.Direction = 1)",
                           "AND (Logs.Event IN (" + events + "))",
                           "AND (Logs.Code_Persons IN (SELECT Person.Code FROM Persons AS Person",
                           "WHERE (Group_Type IN (2, 3)) AND (Deleted = 0)",
                           "AND (Person.Index_Ad_Soyad LIKE :Ad_Soyad)",
                           "AND (Person.Kart_No1 = 5000000000 OR Person.Kart_No2 = 5000000000)",
                           "AND (Person.Code_Parent_Organizasyon = :Code_Organization)",
                           "AND (Person.Code_Ozel_Grup2 IN (2))", "))",
                           "ORDER BY Code_Persons, Code_Doors_Group NULLS FIRST, Indeks, Id"}));
    std::vector<QString> names;
    for (const auto& p : q.Parameters)
        names.push_back(p.Name);
    // Markers are listed in the order they stand in the statement, so the conditions on Logs come
    // before those of the inner Persons select.
    EXPECT_EQ(names, (std::vector<QString>{"Begin_Time", "End_Time", "Plaka_No", "Ad_Soyad", "Code_Organization"}));
    // The wildcards are part of the bound value, not of the statement.
    EXPECT_EQ(q.Parameters[3].Value.toString(), "%ali%");
    EXPECT_EQ(q.Parameters[4].Value.toLongLong(), 100);

    TADOQuery persons(nullptr);
    Report->Personel_Sorgusu(persons);
    const QStringList lines = persons.SQL.Text().split('\n');
    EXPECT_EQ(lines.first(), "SELECT");
    EXPECT_EQ(lines.at(3), "WHERE (Group_Type IN (2, 3)) AND (Deleted = 0)");
    // COALESCE puts persons with NULL and with 0 as organisation into one block, which the
    // grouping shows without a heading. Sorted apart, they could be split by other rows.
    EXPECT_EQ(lines.last(), "ORDER BY COALESCE(Code_Parent_Organizasyon, 0), Display_Name NULLS FIRST, Code");
    ASSERT_EQ(persons.Parameters.size(), 2u);
    EXPECT_EQ(persons.Parameters[0].Name, "Ad_Soyad");
    F.Grupla_Organizasyon = false;
    Report->Personel_Sorgusu(persons);
    EXPECT_EQ(persons.SQL.Text().split('\n').last(), "ORDER BY Display_Name NULLS FIRST, Code");

    // a list that is no list of numbers stops the listing before anything is sent
    F.Code_Ozel_Grup2 = "2) OR (1=1";
    // The closing bracket would end the IN list, so the text is refused as a whole. The report is
    // then left empty: a grid of two rows, no persons and no logs.
    EXPECT_THROW(Report->Raporla(), EReportError);
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Report->Person_List.Count(), 0);
    EXPECT_FALSE(Report->Person_List.Has_Logs);
}

TEST_P(PersonelGirisCikisRaporuTest, EmptyPeriodAndFailure)
{
    // Fills the report first, so that the checks below show old rows and flags being cleared and
    // not merely never set.
    Report->Raporla();
    ASSERT_TRUE(Report->Person_List.Has_Logs);
    TReportFilter& F = *Report->Filter;
    F.Begin_Time = F.End_Time = ReportSeed::Day() + 100;
    Report->Raporla();
    EXPECT_FALSE(Report->Person_List.Has_Logs);
    // persons are still loaded, the grid holds its two empty rows
    EXPECT_EQ(Report->Person_List.Count(), 5);
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(RowTexts(1), QStringList(Grid->ColCount() - 1, QString()));

    // Brings the seed's day back into the range, so the failure that follows comes from the
    // missing table and not from a period without passages.
    F.Begin_Time = ReportSeed::Day();
    ASSERT_TRUE(Test->Raw({"ALTER TABLE Logs RENAME TO Logs_Gone"}));
    EXPECT_THROW(Report->Raporla(), EDatabaseError);
    EXPECT_FALSE(Report->Person_List.Has_Logs);
    // Unlike an empty period, which keeps its five persons, a failed read leaves none.
    EXPECT_EQ(Report->Person_List.Count(), 0);
    EXPECT_EQ(Grid->RowCount(), 2);
}

TEST_P(PersonelGirisCikisRaporuTest, TotalRowIsPainted)
{
    ASSERT_TRUE(Window->ShowActive());
    TReportFilter& F = *Report->Filter;
    F.Toplam_Satirini_Goster = true;
    F.Goster_Kapi_Bolgesi = true;
    Report->Raporla();
    // Lets pending paint events run before the picture is taken.
    TTestWindow::Pump();
    TTestWindow::SavePng(Grid, "PersonelGirisCikisRaporu_" + EngineName());
    const QImage image = TTestWindow::Grab(Grid->viewport());
    // rows: Can, total, Deniz, total, "Merkez", 34 ABC 12, total, Ali, total, ...
    ASSERT_EQ(GridRows().at(8), (QStringList{"#", "3", "09:30:00", "Ali Yılmaz"}));
    // GridRows leaves out the header row, so its index 8 is row 9 of the grid, and "Merkez" at
    // index 4 is row 5.
    const QRect r = Grid->CellRect(1, 9);
    // Sampled close to the cell's edge to hit the background and not the text: the left edge for
    // the start colour, the right edge of the last column for the end colour.
    EXPECT_EQ(image.pixelColor(r.left() + 3, r.top() + 2), ColorToQColor(F.DrawInfo[dsGroupTotal].BeginColor));
    const QRect h = Grid->CellRect(Grid->ColCount() - 1, 5);
    EXPECT_EQ(image.pixelColor(h.right() - 3, h.top() + 2), ColorToQColor(F.DrawInfo[dsGroupHeader].EndColor));
}

// TEST_P bodies do not run until their suite is instantiated.
PORTAVO_DB_TEST_SUITE(PersonelGirisCikisRaporuTest);
