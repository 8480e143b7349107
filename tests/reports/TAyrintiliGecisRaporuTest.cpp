/*
 * Runs the detailed passage listing against a seeded database and checks which passages each
 * criterion lets through, how they are sorted, grouped and totalled in the grid, and what is left
 * there when a run fails or finds nothing. A test changes the report's filter, calls Raporla, then
 * reads the rows, the grid's cells and caption rows, and the column numbers the run wrote back to
 * the filter. The filter lives as long as the fixture's report, so a test that tries several
 * settings copies it or clears it between runs. The last two tests call static helpers and need no
 * database.
 */
#include "model/TMainClass.h"
#include "panel/TPDeviceLib.h"
#include "reports/TAyrintiliGecisRaporu.h"
#include "reports/TReportQuery.h"
#include "tests/reports/AyrintiliGecisFixture.h"

#include <QTemporaryDir>
#include <algorithm>
#include <functional>

// The 15 rows add up as the heading row, 2 passages without organisation, 6 rows for Merkez
// (heading, 3 passages, total, one more caption row), 5 for Şube (the same with 2 passages) and
// the grand total: 1 + 2 + 6 + 5 + 1. Inside Merkez the latest passage comes first: 17:30, 08:30,
// 08:00.
TEST_P(AyrintiliGecisRaporuTest, GroupedByOrganisation)
{
    ASSERT_NE(Main->Macro_Holder(), nullptr);
    EXPECT_EQ(Main->Macro_Holder()->Report_Type, 10);

    Report->Raporla();
    // Tarih, Saat, Ad-Soyad, Araç Plaka No, Kart No, Kapı Adı, Geçiş Yönü, Geçiş Durumu
    ASSERT_EQ(Grid->ColCount(), 9);
    // Column 0 is not one of the report's own, so Tarih is 1 and the eighth heading, Geçiş Durumu,
    // is 8. ColCount is therefore 9 for eight headings.
    EXPECT_EQ(Report->Filter->Direction_Column, 7);
    EXPECT_EQ(Report->Filter->Status_Column, 8);
    // no organisation (NULL before 0, no header, no total), then "Merkez" and "Şube"
    EXPECT_EQ(Listed(), (std::vector<int>{5, 6, 2, 7, 1, 4, 3}));
    ASSERT_EQ(Grid->RowCount(), 15);
    // A row that is no caption row reads as a single "-". In the organisation totals the second
    // text is the count and the third the name; the grand total has its count of 7 in second
    // place, which takes in the two passages without organisation.
    const QStringList plain{"-"};
    const std::vector<std::pair<int, QStringList>> captions = {
        {1, plain},          {2, plain},           {3, {"2", "Merkez"}}, {4, plain},         {5, plain},
        {6, plain},          {7, {"3", "3", "Merkez"}}, {8, {"1"}},     {9, {"2", "Şube"}}, {10, plain},
        {11, plain},         {12, {"3", "2", "Şube"}}, {13, {"1"}},     {14, {"4", "7"}},
    };
    for (const auto& [row, data] : captions)
        EXPECT_EQ(Caption(row), data) << row;

    EXPECT_EQ(RowTexts(1), QStringList({"05.03.2024", "07:45:00", "Can Demir", "", "3333", "Ana Giriş", "Giriş",
                                        EventText(1)}));
    EXPECT_EQ(RowTexts(4), QStringList({"05.03.2024", "17:30:00", "Ali Yılmaz", "", "1111", "Ana Giriş", "Çıkış",
                                        EventText(38)}));
    // the vehicle's owner in brackets, its plate, and the largest card number as no card
    EXPECT_EQ(RowTexts(5), QStringList({"05.03.2024", "08:30:00", "34 ABC 12 (Ali Yılmaz)", "34 ABC 12", "",
                                        "Otopark", "Giriş", EventText(10)}));
    // above 2^32 and a quote in the name
    EXPECT_EQ(RowTexts(11), QStringList({"05.03.2024", "09:15:00", "Ayşe O'Brien", "", "5000000000", "Otopark",
                                         "Giriş", EventText(0)}));
    // Row 7 is the total of Merkez: its text is held as caption data, so all eight cells stay
    // empty and it carries no row object.
    EXPECT_EQ(RowTexts(7), QStringList(8, QString()));
    // The row object is a number kept in a pointer: 0x10000000 plus the direction times 0x8000
    // plus the event. Direction 2 and event 38 give 0x10000000 + 0x10000 + 0x26.
    EXPECT_EQ(uintptr_t(Grid->RowObject(4)), 0x10010026u);
    EXPECT_EQ(uintptr_t(Grid->RowObject(7)), 0u);
}

// Without grouping the passages of all organisations mix in one descending order, and a single
// total closes the list: heading row, 7 passages, total, hence 9 rows. That total has the form of
// an organisation's total with an empty name, not the form of the grand total.
TEST_P(AyrintiliGecisRaporuTest, UngroupedEndsWithOneTotal)
{
    Report->Filter->Grupla_Organizasyon = false;
    Report->Filter->Goster_Kart_No2 = true;
    Report->Filter->Goster_Tel1 = true;
    Report->Filter->Goster_Kapi_Bolgesi = true;
    Report->Filter->Goster_Gecis_Yonu = false;
    Report->Raporla();
    EXPECT_EQ(Listed(), (std::vector<int>{6, 2, 4, 3, 7, 1, 5}));
    ASSERT_EQ(Grid->RowCount(), 9);
    EXPECT_EQ(Caption(8), QStringList({"3", "7", ""}));
    for (int r = 1; r <= 7; ++r)
        EXPECT_EQ(Caption(r), QStringList{"-"}) << r;
    // A column that is not shown is reported as -1, and the columns behind it move up. Three extra
    // columns stand before the status here and the direction is gone, so the status moves from 8
    // to 8 + 3 - 1 = 10.
    EXPECT_EQ(Report->Filter->Direction_Column, -1);
    // Tarih, Saat, Ad-Soyad, Plaka, Kart No, Kart No2, Telefon1, Kapı Bölgesi, Kapı Adı, Durum
    EXPECT_EQ(Report->Filter->Status_Column, 10);
    // L1: the second card is the largest number, the phone is trimmed
    EXPECT_EQ(RowTexts(6), QStringList({"05.03.2024", "08:00:00", "Ali Yılmaz", "", "1111", "", "555 01", "Bina",
                                        "Ana Giriş", EventText(0)}));
    // Row 4 holds passage 3. RowTexts starts at column 1, so index 5 is column 6, Kart No2.
    EXPECT_EQ(RowTexts(4).at(5), "2222");
}

// Each case starts from the fixture's filter, changes one criterion or the operator's doors, and
// compares the passages found. A passage is named by its place in ReportSeed::Logs() counted from
// 1, because the codes in the database say little to a reader.
TEST_P(AyrintiliGecisRaporuTest, Conditions)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TReportFilter&)> Set;
        // The doors the operator may see, as a comma list; the cases with an empty text are not
        // limited by it. With a list in the filter as well, only doors in both count: "12, 13"
        // against "11" finds nothing.
        QString OperatorDoors;
        std::vector<int> Expected;
    };
    // The door cases fix where the passages lie: door 11 has 1, 2 and 5, door 12 has 3, 6 and 7,
    // door 13 has 4. Passage 4 is the refused one, so it is missing from the entries, the exits
    // and the permitted ones even where Basarisiz_Gecisler is set. Passage 8 lies before the
    // filter's period and appears only when the beginning moves back one day.
    const std::vector<TCase> cases = {
        {"all", [](TReportFilter&) {}, "", {1, 2, 3, 4, 5, 6, 7}},
        {"entries", [](TReportFilter& F) { F.Gecis_Yonu = 1; F.Basarisiz_Gecisler = true; }, "", {1, 3, 5, 7}},
        {"exits", [](TReportFilter& F) { F.Gecis_Yonu = 2; }, "", {2, 6}},
        {"permitted", [](TReportFilter& F) { F.Gecis_Yonu = 3; F.Basarili_Gecisler = true; F.Basarisiz_Gecisler = true; },
         "", {1, 2, 3, 5, 6, 7}},
        {"refused", [](TReportFilter& F) { F.Gecis_Yonu = 4; F.Basarisiz_Gecisler = true; }, "", {4}},
        {"doors of the filter", [](TReportFilter& F) { F.Doors = "12, 13"; }, "", {3, 4, 6, 7}},
        {"doors of the filter the operator may see", [](TReportFilter& F) { F.Doors = "12, 13"; }, "11,12,13",
         {3, 4, 6, 7}},
        {"doors of the filter outside the operator's", [](TReportFilter& F) { F.Doors = "12, 13"; }, "11", {}},
        {"doors of the operator", [](TReportFilter&) {}, " 11,13 ", {1, 2, 4, 5}},
        {"special group", [](TReportFilter& F) { F.Code_Ozel_Grup1 = "501"; }, "", {1, 2}},
        {"card above 2^32", [](TReportFilter& F) { F.Kart_No = 5000000000LL; }, "", {3, 4}},
        {"second card", [](TReportFilter& F) { F.Kart_No = 2222; }, "", {3, 4}},
        {"negative card", [](TReportFilter& F) { F.Kart_No = -1; }, "", {1, 2, 3, 4, 5, 6, 7}},
        {"name with a quote, any case", [](TReportFilter& F) { F.Person_Name = "O'Brİ"; }, "", {3, 4}},
        {"plate, any case", [](TReportFilter& F) { F.Plaka_No = "abc"; }, "", {7}},
        {"organisation", [](TReportFilter& F) { F.Code_Organization = 200; }, "", {3, 4}},
        {"whole range", [](TReportFilter& F) { F.Begin_Time = ReportSeed::Day() - 1; }, "", {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const TCase& c : cases) {
        // A report of its own for each case, with the filter copied in, keeps one case's criterion
        // from reaching the next. The door rights are not part of the filter, so they are set
        // again every time, also to the empty text.
        TAyrintiliGecisRaporu report(Grid, 0xC8C8C8);
        report.Filter->Assign(Report->Filter.get());
        c.Set(*report.Filter);
        this->Set_Door_Rights(c.OperatorDoors);
        report.Raporla();
        std::vector<int> got;
        const auto logs = ReportSeed::Logs();
        // Rows are matched to the seed by Indeks, so two seeded passages with the same Indeks
        // would both be counted for one row. The result is sorted because only the selection
        // matters here, not the order of the listing.
        for (const auto& r : report.Rows())
            for (size_t i = 0; i < logs.size(); ++i)
                if (logs[i].Indeks == r.Indeks)
                    got.push_back(int(i) + 1);
        EXPECT_EQ(Sorted(got), c.Expected) << c.Name;
    }
}

// A code list that is not made of whole numbers divided by commas must stop the run with
// EReportError. The good run before it fills the grid, so the empty rows afterwards show that the
// old listing was dropped and not just never made.
TEST_P(AyrintiliGecisRaporuTest, RefusedCodeListSendsNothing)
{
    Report->Raporla();
    ASSERT_EQ(Report->Rows().size(), 7u);
    const std::vector<std::pair<QString, QString>> cases = {
        {"Doors", "12) OR (1=1"},
        {"Code_Ozel_Grup2", "1;2"},
        {"Operator", "11,x"},
    };
    for (const auto& [where, value] : cases) {
        TReportFilter& F = *Report->Filter;
        // Both lists and the door rights are cleared first, so exactly one bad list is present in
        // each round and the exception can only come from that one.
        F.Doors.clear();
        F.Code_Ozel_Grup2.clear();
        this->Set_Door_Rights(QString());
        if (where == "Doors")
            F.Doors = value;
        else if (where == "Code_Ozel_Grup2")
            F.Code_Ozel_Grup2 = value;
        else
            this->Set_Door_Rights(value);
        EXPECT_THROW(Report->Raporla(), EReportError) << where.toStdString();
        EXPECT_TRUE(Report->Rows().empty());
        // An emptied grid keeps two rows, the heading and one blank plain row, while its columns
        // stay.
        EXPECT_EQ(Grid->RowCount(), 2);
        EXPECT_EQ(RowTexts(1), QStringList(Grid->ColCount() - 1, QString()));
        EXPECT_EQ(Caption(1), QStringList{"-"});
    }
}

TEST_P(AyrintiliGecisRaporuTest, NoListingWhileAnotherPassRuns)
{
    {
        // TReportPass marks a run as under way for as long as the object lives. Raporla then
        // returns without an exception and without touching the grid: ColCount is 2 where a
        // listing would have made it 9. The end of the block releases the mark, which the next
        // listing needs.
        const TReportPass other;
        ASSERT_TRUE(other.Entered());
        Report->Raporla();
        EXPECT_TRUE(Report->Rows().empty());
        EXPECT_EQ(Grid->ColCount(), 2);
    }
    EXPECT_FALSE(TReportPass::Running());
    Report->Raporla();
    EXPECT_EQ(Report->Rows().size(), 7u);
}

TEST_P(AyrintiliGecisRaporuTest, FailingQueryDropsTheRows)
{
    Report->Raporla();
    ASSERT_EQ(Grid->RowCount(), 15);
    // The table is renamed only after a good listing, so the next run fails in the database with
    // 14 rows still in the grid below the heading. The error has to reach the caller, and no row,
    // text or row object of the old listing may outlive it.
    ASSERT_TRUE(Test->Raw({"ALTER TABLE Logs RENAME TO Logs_Gone"}));
    EXPECT_THROW(Report->Raporla(), EDatabaseError);
    EXPECT_TRUE(Report->Rows().empty());
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(RowTexts(1), QStringList(Grid->ColCount() - 1, QString()));
    EXPECT_EQ(Caption(1), QStringList{"-"});
    EXPECT_EQ(Grid->RowObject(1), nullptr);
}

TEST_P(AyrintiliGecisRaporuTest, EmptyResultAndColumns)
{
    // The headings of the four special group columns come from these titles, so the report shows
    // them in this order between the phones and the door columns.
    Main->Departmanlar().Basliklar = {"Bölüm", "Unvan", "Vardiya", "Servis"};
    TReportFilter& F = *Report->Filter;
    F.Goster_Ozel_Grup1 = F.Goster_Ozel_Grup2 = F.Goster_Ozel_Grup3 = F.Goster_Ozel_Grup4 = true;
    F.Goster_Kart_No2 = F.Goster_Tel1 = F.Goster_Tel2 = F.Goster_Kapi_Bolgesi = true;
    // Both ends of the period lie 100 days after the seed's day, where no passage is. The columns
    // must be built all the same, with direction and status in 15 and 16 as the last of sixteen.
    F.Begin_Time = F.End_Time = ReportSeed::Day() + 100;
    Report->Raporla();
    EXPECT_EQ(Grid->GridCaptions().RowCaptions().Captions().mid(1),
              QStringList({"Tarih", "Saat", "Ad-Soyad", "Araç Plaka No", "Kart No", "Kart No2", "Telefon1", "Telefon2",
                           "Bölüm", "Unvan", "Vardiya", "Servis", "Kapı Bölgesi", "Kapı Adı", "Geçiş Yönü",
                           "Geçiş Durumu"}));
    EXPECT_EQ(F.Direction_Column, 15);
    EXPECT_EQ(F.Status_Column, 16);
    EXPECT_TRUE(Grid->GridColumns()[1].Properties.VisualProperties.Jump);
    EXPECT_FALSE(Grid->GridColumns()[2].Properties.VisualProperties.Jump);
    EXPECT_EQ(Grid->GridColumns()[1].Properties.VisualProperties.Alignment, talCenter);
    EXPECT_EQ(Grid->GridColumns()[16].Properties.VisualProperties.Alignment, talLeftCenter);
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_TRUE(Report->Rows().empty());
    EXPECT_EQ(Caption(1), QStringList{"-"});
}

TEST_P(AyrintiliGecisRaporuTest, CaptionRowsArePainted)
{
    ASSERT_TRUE(Window->ShowActive());
    Report->Raporla();
    TTestWindow::Pump();
    TTestWindow::SavePng(Grid, QString("AyrintiliGecisRaporu_%1").arg(IsPostgres() ? "PostgreSQL" : "SQLite"));
    const QImage image = TTestWindow::Grab(Grid->viewport());
    // Takes the pixel 3 in from the left or right edge of a cell and 2 below its top, close to the
    // border, where the row's fill shows rather than its text.
    const auto at = [&](int Col, int Row, bool Left) {
        const QRect r = Grid->CellRect(Col, Row);
        return image.pixelColor(Left ? r.left() + 3 : r.right() - 3, r.top() + 2);
    };
    const int last = Grid->ColCount() - 1;
    // the organisation header's colour behind the right end, the grand total's at the left
    EXPECT_EQ(at(last, 3, false), ColorToQColor(0xF1E5DB));
    EXPECT_EQ(at(1, 14, true), ColorToQColor(0x59BB9B));
    EXPECT_EQ(at(1, 7, true), ColorToQColor(0xBCE4D7));
    EXPECT_EQ(at(4, 8, true), QColor(Qt::white));
    // the grand total's text in its font colour somewhere on the row
    bool red = false;
    const QRect row = Grid->CellRect(last, 14);
    // The scan stops at the first reddish pixel. The limit on green rules out white, with 255, and
    // the row's fill 0x59BB9B, whose green byte BB is 187.
    for (int x = row.left(); x < row.right() && !red; ++x)
        for (int y = row.top(); y < row.bottom() && !red; ++y)
            red = image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 80;
    EXPECT_TRUE(red);
}

// With every criterion set, each must add its own line in a fixed order. Name, plate and
// organisation go in as bound parameters, while card numbers and code lists stand in the text
// itself. The NULLS clauses are spelt out because SQLite and PostgreSQL place NULL at opposite
// ends by default.
TEST_P(AyrintiliGecisRaporuTest, StatementLinesInOrder)
{
    TReportFilter& F = *Report->Filter;
    F.Person_Name = "ali";
    F.Kart_No = 5000000000LL;
    F.Plaka_No = "34";
    F.Doors = "11";
    F.Code_Organization = 100;
    F.Code_Ozel_Grup1 = "1";
    F.Code_Ozel_Grup2 = "2";
    F.Code_Ozel_Grup3 = "3";
    F.Code_Ozel_Grup4 = "4";
    F.Gecis_Yonu = 2;
    const QStringList lines = Report->Sorgu_Metni().split('\n');
    const QString events = TMainClass::Tools::Izin_Verilen_Olaylar();
    // The first five lines stand before the criteria and are not compared here.
    EXPECT_EQ(lines.mid(5), QStringList({"AND (Person.Index_Ad_Soyad LIKE :Ad_Soyad)",
                                         "AND (Person.Kart_No1 = 5000000000 OR Person.Kart_No2 = 5000000000)",
                                         "AND (Logs.Plaka_No LIKE :Plaka_No)", "AND (Logs.Code_Doors IN (11))",
                                         "AND (Person.Code_Parent_Organizasyon = :Code_Organization)",
                                         "AND (Person.Code_Ozel_Grup1 IN (1))", "AND (Person.Code_Ozel_Grup2 IN (2))",
                                         "AND (Person.Code_Ozel_Grup3 IN (3))", "AND (Person.Code_Ozel_Grup4 IN (4))",
                                         "AND (Logs.Direction = 2)", "AND (Logs.Event IN (" + events + "))",
                                         "ORDER BY Person.Code_Parent_Organizasyon NULLS FIRST, Logs.Indeks DESC "
                                         "NULLS LAST, Logs.Id DESC"}));
    EXPECT_EQ(events, "0,1,2,10,11,21,38,39,40,41,42,43,49,50");
}

// A TEST_P body runs only once its suite is instantiated, so this line has to stay for the tests
// above to run at all.
PORTAVO_DB_TEST_SUITE(AyrintiliGecisRaporuTest);

TEST(ReportQueryTest, CodeLists)
{
    // Accepted lists come back in one plain form: spaces around a number and leading zeros go, so
    // "-5,007" becomes "-5,7". The largest 64-bit number still passes; one more is refused below.
    const std::pair<QString, QString> good[] = {
        {"1", "1"}, {" 12 , 13", "12,13"}, {"-5,007", "-5,7"}, {"9223372036854775807", "9223372036854775807"},
    };
    for (const auto& [in, out] : good)
        EXPECT_EQ(TReportQuery::Kod_Listesi(in, "Liste"), out) << in.toStdString();
    // Refused are empty items, hexadecimal, a space inside an item, a lone minus, a plus sign and
    // digits of another script. The message has to begin with the name the caller gave for the
    // list, so that the reader knows which one is meant.
    for (const QString bad : {"", "1,,2", "1,", "0x10", "9223372036854775808", "1 2", "-", "١٢", "5) OR (1=1", "+3"}) {
        try {
            TReportQuery::Kod_Listesi(bad, "Kapı listesi");
            ADD_FAILURE() << bad.toStdString();
        } catch (const EReportError& e) {
            EXPECT_TRUE(e.Message().startsWith("Kapı listesi geçersiz")) << e.Message().toStdString();
        }
    }
}

TEST(ReportRowTest, RowObjectAndName)
{
    EXPECT_EQ(TAyrintiliGecisRaporu::Row_Object(2, 38), 0x10010026u);
    EXPECT_EQ(TAyrintiliGecisRaporu::Row_Object(1, 0), 0x10008000u);
    // Oversized values are cut and do not spill into each other: event 0x18001 keeps only its low
    // 15 bits, which is 1, and nothing of direction 0x18000 is left.
    EXPECT_EQ(TAyrintiliGecisRaporu::Row_Object(0x18000, 0x18001), 0x10000001u);
    // Only the low byte of the type counts, so 0x103 is taken as 3, a vehicle. The owner follows
    // in brackets unless he has the same name once both are trimmed; with type 2 he is left out.
    EXPECT_EQ(TAyrintiliGecisRaporu::Kisi_Adi(" 34 ABC 12 ", "34 ABC 12", 0x103), "34 ABC 12");
    EXPECT_EQ(TAyrintiliGecisRaporu::Kisi_Adi(" 34 ABC 12 ", " Ali ", 0x103), "34 ABC 12 (Ali)");
    EXPECT_EQ(TAyrintiliGecisRaporu::Kisi_Adi(" 34 ABC 12 ", " Ali ", 2), "34 ABC 12");
}
