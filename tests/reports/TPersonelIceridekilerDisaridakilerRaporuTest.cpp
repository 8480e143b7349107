/*
 * Checks the lists of persons who are inside or outside, judged by each person's latest passage.
 * Status 0 lists those whose latest passage is an entry, 1 those whose latest is an exit or who
 * have none, and another value lists whoever has passed. List sets the status, runs the report and
 * returns the grid rows, so the tests change the filter or the tables and call it again. One test
 * compares the report with a plain reading of the Logs table, and the last one checks the choice
 * of the latest passage without a database.
 */
#include "controls/TTarnGrid.h"
#include "core/TADOQuery.h"
#include "model/TMainClass.h"
#include "reports/TPersonelIceridekilerDisaridakilerRaporu.h"
#include "reports/TReportQuery.h"
#include "tests/support/PassageReportFixture.h"

#include <functional>
#include <map>
#include <tuple>

namespace {

// The small set with access groups for everybody but Deniz Kaya (1004).
class IceridekilerDisaridakilerTest : public PassageReportFixture<TPersonelIceridekilerDisaridakilerRaporu>
{
protected:
    void SetUp() override
    {
        // The base has to run first: it provides Main, Report and Grid.
        PassageReportFixture::SetUp();
        // A skip or fatal failure in the base does not stop this method by itself, and the lines
        // below would go on with a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The report takes persons with Code_Access_Groups above 0. Leaving out 1004 gives the
        // tests one person who must not appear in a list, whatever his passages say.
        ReportSeed::Exec(Main->Database(), "UPDATE Persons SET Code_Access_Groups = 7 WHERE Code <> 1004", {});
        // the range only shows in print: it limits nothing
        Report->Filter->Begin_Time = Report->Filter->End_Time = ReportSeed::Day() + 100;
    }

    // Runs the report anew on each call, so rows of an earlier status must not remain in the grid.
    std::vector<QStringList> List(int Status)
    {
        Report->Filter->Inside_Outside_Status = uint8_t(Status);
        Report->Raporla();
        return GridRows();
    }
};

const QString d = "05.03.2024  ";
// Six cells match the columns shown by default. Tests that switch on the zone column need seven
// and build their own empty row.
const QStringList Blank(6, QString());

} // namespace

TEST_P(IceridekilerDisaridakilerTest, InsideOutsideAndAny)
{
    // Ali's latest is his exit of 17:30, Ayşe's the refused entry of 09:20; Deniz has
    // no access group and is in no list
    std::vector<QStringList> expected = {
        {"Can Demir", d + "07:45:00", "-", "-", "", "3333"},
        {"#", "2", "Merkez"},
        {"34 ABC 12", d + "08:30:00", "-", "-", "34 ABC 12", ""},
        {"#", "1"},
        {"#", "2", "Şube"},
        {"Ayşe O'Brien", d + "09:20:00", "-", "-", "", "2222"},
        Blank,
    };
    // The card is that of the latest passage, so Ayşe shows 2222 and not her first card. The
    // duration is "-" throughout, as a single passage makes no pair.
    EXPECT_EQ(List(0), expected);
    EXPECT_EQ(Columns(),
              QStringList({"Ad-Soyad", "İlk Giriş", "Son Çıkış", "Süre", "Araç Plaka No", "Kart No"}));
    EXPECT_TRUE(Report->Has_Rows());

    // the organisation whose persons all stand inside keeps its heading
    expected = {
        {"#", "2", "Merkez"},
        {"Ali Yılmaz", "-", d + "17:30:00", "-", "", "1111"},
        {"#", "1"},
        {"#", "2", "Şube"},
        Blank,
    };
    EXPECT_EQ(List(1), expected);

    // any other status: the latest passage of everybody with one
    Report->Filter->Grupla_Organizasyon = false;
    Report->Filter->Goster_Kapi_Bolgesi = true;
    // The zone column comes between duration and plate, which makes seven cells.
    expected = {
        {"34 ABC 12", d + "08:30:00", "-", "-", "Dış", "34 ABC 12", ""},
        {"Ali Yılmaz", "-", d + "17:30:00", "-", "Bina", "", "1111"},
        {"Ayşe O'Brien", d + "09:20:00", "-", "-", "Bina", "", "2222"},
        {"Can Demir", d + "07:45:00", "-", "-", "Bina", "", "3333"},
        QStringList(7, QString()),
    };
    EXPECT_EQ(List(2), expected);
}

TEST_P(IceridekilerDisaridakilerTest, NobodyPassed)
{
    // No passage was made at this door, so the report finds persons but nothing to judge them by.
    Report->Filter->Doors = "99";
    Report->Filter->Grupla_Organizasyon = false;
    EXPECT_EQ(List(0), std::vector<QStringList>{Blank});
    EXPECT_FALSE(Report->Has_Rows());
    // the vehicle group's card 0 is no card
    const std::vector<QStringList> expected = {
        {"34 ABC 12", "-", "-", "-", "-", ""},
        {"Ali Yılmaz", "-", "-", "-", "-", "1111"},
        {"Ayşe O'Brien", "-", "-", "-", "-", "5000000000"},
        {"Can Demir", "-", "-", "-", "-", "3333"},
        Blank,
    };
    // Whoever has no passage counts as outside. The passage columns then read "-", the plate
    // included, and the card is the person's first one: 5000000000 for Ayşe, although her latest
    // passage used 2222.
    EXPECT_EQ(List(1), expected);
    EXPECT_FALSE(Report->Person_List.Has_Logs);
    // the outside list has rows to print even though no passage was read
    EXPECT_TRUE(Report->Has_Rows());

    // an operator without doors sees no one, inside or outside
    Report->Filter->Doors.clear();
    // Together with the emptied door list this puts the door rights into effect. The result
    // differs from door 99 above: there the outside list named the persons without passages, here
    // it stays empty.
    Main->Operator().User_Type = 1;
    Main->Operator().UserInfo().Doors.Door_Codes.clear();
    EXPECT_EQ(List(0), std::vector<QStringList>{Blank});
    EXPECT_EQ(List(1), std::vector<QStringList>{Blank});
    EXPECT_FALSE(Report->Has_Rows());
}

TEST_P(IceridekilerDisaridakilerTest, OnlyExits)
{
    // The direction narrows what is read before the latest passage is chosen. Persons with entries
    // alone therefore look as if they had never passed.
    Report->Filter->Gecis_Yonu = 2;
    // nobody inside: no organisation heading stands over nobody
    Report->Filter->Grupla_Organizasyon = true;
    EXPECT_EQ(List(0), std::vector<QStringList>{Blank});
    EXPECT_FALSE(Report->Has_Rows());
    Report->Filter->Grupla_Organizasyon = false;
    EXPECT_EQ(List(0), std::vector<QStringList>{Blank});
    const std::vector<QStringList> expected = {
        {"34 ABC 12", "-", "-", "-", "-", ""},
        {"Ali Yılmaz", "-", d + "17:30:00", "-", "", "1111"},
        {"Ayşe O'Brien", "-", "-", "-", "-", "5000000000"},
        {"Can Demir", "-", "-", "-", "-", "3333"},
        Blank,
    };
    // Ali's plate cell is empty because his passage carries no plate, while the persons without a
    // passage show "-" there.
    EXPECT_EQ(List(1), expected);
}

TEST_P(IceridekilerDisaridakilerTest, LatestInTimeWhateverCardOrDoorGroup)
{
    // Can leaves at 19:00 with a card smaller than the one he came in with; the vehicle
    // enters in door group 9 and leaves at 20:00 through door group 2
    AddLog(1003, 2, ReportSeed::Indeks(19, 0, 0), 1000, 0);
    // The entry now lies in a higher door group than the exit added next. Taking the last row by
    // door group would find the 08:30 entry and put the vehicle inside.
    ReportSeed::Exec(Main->Database(), "UPDATE Logs SET Code_Doors_Group = 9 WHERE Code_Persons = 1005", {});
    AddLog(1005, 2, ReportSeed::Indeks(20, 0, 0), ReportSeed::EmptyCard, 2);
    Report->Filter->Grupla_Organizasyon = false;
    const std::vector<QStringList> expected = {
        {"34 ABC 12", "-", d + "20:00:00", "-", "", ""},
        {"Ali Yılmaz", "-", d + "17:30:00", "-", "", "1111"},
        {"Can Demir", "-", d + "19:00:00", "-", "", "1000"},
        Blank,
    };
    EXPECT_EQ(List(1), expected);
    // Ayşe alone remains inside, since the exits at 19:00 and 20:00 take Can and the vehicle out.
    EXPECT_EQ(List(0), (std::vector<QStringList>{{"Ayşe O'Brien", d + "09:20:00", "-", "-", "", "2222"}, Blank}));
}

TEST_P(IceridekilerDisaridakilerTest, PersonConditions)
{
    TReportFilter& F = *Report->Filter;
    F.Grupla_Organizasyon = false;
    F.Door_Access_Groups = "7, 8";
    // The name matches anywhere and in either case: "34 ABC 12" and "Ali Yılmaz" both contain an
    // a.
    F.Person_Name = "a";
    F.Plaka_No = "";
    F.Code_Organization = 100;
    EXPECT_EQ(List(2).size(), 3u); // 34 ABC 12 and Ali, and the empty row
    F.Door_Access_Groups = "8";
    // The setup gave group 7, so group 8 finds nobody, and the outside list does not fall back to
    // persons without passages.
    EXPECT_EQ(List(1), std::vector<QStringList>{Blank});
    F.Door_Access_Groups = "7) OR (1=1";
    EXPECT_THROW(List(1), EReportError);
    EXPECT_FALSE(Report->Has_Rows());
    EXPECT_EQ(Grid->RowCount(), 2);

    F.Door_Access_Groups.clear();
    F.Code_Organization = 0;
    F.Person_Name.clear();
    F.Plaka_No = "ABC";
    TADOQuery q(nullptr);
    // Set so that the inner Persons select has a marker too, which shows the order of binding:
    // plate first, then name.
    F.Person_Name = "x";
    Report->Log_Sorgusu(q);
    const QStringList lines = q.SQL.Text().split('\n');
    // ROW_NUMBER numbers a person's passages from the latest back, and Sira = 1 keeps one of them.
    // NULLS LAST stops a passage without a time from winning, and Id decides between passages of
    // the same second. There is no condition on the period.
    EXPECT_EQ(lines.mid(0, 6),
              QStringList({"SELECT Code_Persons, Code_Doors_Group, Door_Group_Name, Card_Id, Plaka_No, Direction, Indeks",
                           "FROM (SELECT Code_Persons, Code_Doors_Group, Door_Group_Name, Card_Id, Plaka_No, "
                           "Direction, Indeks,",
                           "ROW_NUMBER() OVER (PARTITION BY Code_Persons ORDER BY Indeks DESC NULLS LAST, Id DESC) "
                           "AS Sira",
                           "FROM Logs", "WHERE (Direction IN (1,2))", "AND (Logs.Plaka_No LIKE :Plaka_No)"}));
    EXPECT_TRUE(lines.contains("WHERE (Group_Type IN (2, 3)) AND (Deleted = 0) AND (Code_Access_Groups > 0)"));
    EXPECT_EQ(lines.mid(lines.size() - 3), QStringList({") AS Son", "WHERE (Sira = 1)", "ORDER BY Code_Persons"}));
    ASSERT_EQ(q.Parameters.size(), 2u);
    EXPECT_EQ(q.Parameters[0].Name, "Plaka_No");
    EXPECT_EQ(q.Parameters[1].Name, "Ad_Soyad");
}

TEST_P(IceridekilerDisaridakilerTest, OneRowPerPersonAsReadingEveryRow)
{
    // a generated set with ties of one second, and the reading of every row it stands for
    ReportSeed::Generate(Main->Database(), 3000, 40, 3, 5);
    // Without an access group the generated persons would not be listed.
    ReportSeed::Exec(Main->Database(), "UPDATE Persons SET Code_Access_Groups = 1 WHERE Code > 100000", {});
    // Copies the latest passage of three persons into the same second, with the direction turned
    // round (3 - 1 = 2, 3 - 2 = 1) and another card. The copy has the higher Id and so has to win.
    for (int64_t p : {100001, 100007, 100023})
        ReportSeed::Exec(Main->Database(),
                         "INSERT INTO Logs (Code_Persons, Code_Doors, Door_Group_Name, Plaka_No, Card_Id, Direction, "
                         "Event, Indeks) SELECT Code_Persons, Code_Doors, 'Eş', '', Card_Id + 1, 3 - Direction, 0, "
                         "Indeks FROM Logs WHERE Code_Persons = :P AND Indeks = (SELECT MAX(Indeks) FROM Logs WHERE "
                         "Code_Persons = :P)",
                         {{"P", qlonglong(p)}});
    // persons of the generated set pass one door each: (code - 100001) % 5 + 1
    for (const auto& [doors, expectedPersons] : {std::pair<QString, int>{"", 44}, {"1,3", 16}}) {
        // Forty generated persons spread over five doors make 8 for each door, so doors 1 and 3
        // give 16. Without a door condition the four listed persons of the small set join in,
        // which makes 44.
        Report->Filter->Doors = doors;
        Report->Filter->Inside_Outside_Status = 2;
        Report->Raporla();
        using TLatest = std::tuple<int64_t, int64_t, int, int64_t>; // Indeks, Id, Direction, card
        // Tuples compare from the left, so Indeks decides first and Id breaks the tie, the same
        // rule as in the statement.
        std::map<int64_t, TLatest> latest;
        auto q = Main->Database().CreateQuery(ctOpenForwardOnly);
        q->SQL.Add("SELECT Code_Persons, Indeks, Id, Direction, Card_Id FROM Logs WHERE Direction IN (1, 2)" +
                   (doors.isEmpty() ? QString() : " AND Code_Doors IN (" + doors + ")"));
        q->Open();
        for (; !q->Eof(); q->Next()) {
            const TLatest row{q->FieldByName("Indeks").AsLargeInt(), q->FieldByName("Id").AsLargeInt(),
                              q->FieldByName("Direction").AsInteger(), q->FieldByName("Card_Id").AsLargeInt()};
            // A person seen for the first time gets a tuple of zeros, which a real row exceeds.
            TLatest& at = latest[q->FieldByName("Code_Persons").AsLargeInt()];
            if (row > at)
                at = row;
        }
        tarnDB::DestroyDataSet(q);
        int persons = 0;
        for (int64_t i = 0; i < Report->Person_List.Count(); ++i) {
            const TReportPerson& p = *Report->Person_List[i];
            const auto it = latest.find(p.Code);
            if (it == latest.end()) {
                EXPECT_EQ(p.Logs.Count(), 0) << p.Code;
                continue;
            }
            ++persons;
            // One row at most is loaded for a person, however many passages the table holds.
            ASSERT_EQ(p.Logs.Count(), 1) << p.Code;
            const TReportPerson::TPersonLog& log = *p.Logs[0];
            EXPECT_EQ(log.Indeks, std::get<0>(it->second)) << p.Code;
            // In a tie the times are equal, so it is direction and card that show whether the
            // right row was taken.
            EXPECT_EQ(int(log.Direction), std::get<2>(it->second)) << p.Code;
            EXPECT_EQ(log.Card_Id, std::get<3>(it->second)) << p.Code;
        }
        // without doors: the generated persons and the small set's, but Deniz and 9999
        EXPECT_EQ(persons, expectedPersons) << doors.toStdString();
    }
}

// Writes a picture of the outside list with zone and phone columns to look at; apart from showing
// the window it checks nothing.
TEST_P(IceridekilerDisaridakilerTest, GridPng)
{
    ASSERT_TRUE(Window->ShowActive());
    Report->Filter->Goster_Kapi_Bolgesi = true;
    Report->Filter->Goster_Tel1 = true;
    List(1);
    TTestWindow::Pump();
    TTestWindow::SavePng(Grid, "IceridekilerDisaridakiler_" + EngineName());
}

PORTAVO_DB_TEST_SUITE(IceridekilerDisaridakilerTest);

TEST(IceridekilerDisaridakilerRowTest, SonGecisSec)
{
    TReportPerson p;
    EXPECT_EQ(TPersonelIceridekilerDisaridakilerRaporu::Son_Gecis_Sec(p, 2), nullptr);
    // list order is not time order
    const std::pair<int, int64_t> passages[] = {{2, 500}, {1, 300}, {2, 100}};
    for (const auto& [direction, at] : passages)
        p.Logs.Add_Log(at)->Direction = uint8_t(direction);
    // Status 0 asks whether the latest passage is an entry, not for the latest entry. The entry at
    // 300 does not count, because the exit at 500 came after it.
    EXPECT_EQ(TPersonelIceridekilerDisaridakilerRaporu::Son_Gecis_Sec(p, 0), nullptr);
    EXPECT_EQ(TPersonelIceridekilerDisaridakilerRaporu::Son_Gecis_Sec(p, 1), p.Logs[0]);
    EXPECT_EQ(TPersonelIceridekilerDisaridakilerRaporu::Son_Gecis_Sec(p, 7), p.Logs[0]);
    // In a tie the passage later in the list wins, which agrees with the higher Id winning in the
    // statement.
    p.Logs.Add_Log(500)->Direction = 1; // the same second, added later
    EXPECT_EQ(TPersonelIceridekilerDisaridakilerRaporu::Son_Gecis_Sec(p, 0), p.Logs[3]);
    EXPECT_EQ(TPersonelIceridekilerDisaridakilerRaporu::Son_Gecis_Sec(p, 1), nullptr);
    EXPECT_EQ(TPersonelIceridekilerDisaridakilerRaporu::Baslik(0), "İÇERİDEKİLER RAPORU");
    EXPECT_EQ(TPersonelIceridekilerDisaridakilerRaporu::Baslik(1), "DIŞARIDAKİLER RAPORU");
    // A status other than 0 takes the outside title.
    EXPECT_EQ(TPersonelIceridekilerDisaridakilerRaporu::Baslik(5), "DIŞARIDAKİLER RAPORU");
}
