// The passage reports per person and per door: the walk that opens and closes their
// groups, on rows made in memory; then listing, print and export over the seeded
// passages on both engines.
#include "reports/TGrupluGecisRaporu.h"
#include "reports/TReportGrid.h"
#include "reports/TReportScheme.h"
#include "tests/reports/TAyrintiliBands.h"
#include "tests/support/ReportOutputFixture.h"

#include <gtest/gtest.h>

namespace {

using TGroupedRow = TGrupluGecisRaporu::TRow;

// The steps of a walk as short texts.
class TRecorder : public TGrupluGecisRaporu::TYazici
{
public:
    // Grows over the life of the recorder, so each walk needs a new one.
    QStringList Steps;
    // The text is recorded as it arrives, which lets the cases show that the walk does not trim
    // it: " Merkez " gives "org  Merkez " with two blanks after org.
    void Organizasyon(const QString& Text) override { Steps << "org " + Text; }
    // Only the name is recorded; the card and group segments are held by the header test further
    // down.
    void Baslik(const TGrupluGecisRaporu::TBaslik& B) override { Steps << "head " + B.Ad; }
    void Satir(const TGroupedRow& R, int64_t Sayi) override
    {
        // Sayi is the number of rows already told in the same group: the first row of each person
        // or door has #0, the next #1.
        Steps << QStringLiteral("row %1 #%2").arg(R.Indeks).arg(Sayi);
    }
    void Grup_Toplami(const TGrupluGecisRaporu::TBaslik& B, int64_t Sayi) override
    {
        Steps << QStringLiteral("total %1 %2").arg(B.Ad).arg(Sayi);
    }
    void Organizasyon_Toplami(const QString& Text, int64_t Sayi) override
    {
        Steps << QStringLiteral("org total %1 %2").arg(Text).arg(Sayi);
    }
    void Bos() override { Steps << "blank"; }
    void Genel_Toplam(int64_t Toplam) override { Steps << QStringLiteral("grand %1").arg(Toplam); }
};

// A passage of person (or door) Key named Name, in organisation Org.
TGroupedRow Passage(int64_t Key, const QString& Name, int64_t Indeks, int64_t Org = 0, const QString& OrgText = {})
{
    // The name is set for both person and door, so the same row can be walked either way. The card
    // is the empty one, so no header gets a card segment unless a test sets Card_Id itself.
    TGroupedRow r;
    r.Anahtar = Key;
    r.Person_Name = Name;
    r.Door_Name = Name;
    r.Indeks = Indeks;
    r.Code_Parent_Organizasyon = Org;
    r.Organizasyon_Text = OrgText;
    r.Card_Id = ReportSeed::EmptyCard;
    return r;
}

struct TWalkCase
{
    // Becomes the last part of the test's name, so it must be unique in the suite and consist of
    // letters, digits or underscores.
    const char* Name;
    TGrupluGecisRaporu::TKirilim Kirilim;
    bool Grouping;
    std::vector<TGroupedRow> Rows;
    QStringList Steps;
};

class GrupluGecisWalkTest : public ::testing::TestWithParam<TWalkCase>
{
};

TEST_P(GrupluGecisWalkTest, Steps)
{
    const TWalkCase& c = GetParam();
    // The filter is built directly, without a report or a database; the walk needs only the rows,
    // the kind of grouping and these switches.
    TReportFilter filter(QStringLiteral("Test"), QStringLiteral("Test"), 2);
    filter.Grupla_Organizasyon = c.Grouping;
    filter.Goster_Kart_No = false;
    filter.Goster_Ozel_Grup1 = false;
    TRecorder r;
    // The return value is the number of rows walked, the same figure the last step tells as the
    // grand total.
    EXPECT_EQ(TGrupluGecisRaporu::Yuru(c.Rows, c.Kirilim, filter, r), int64_t(c.Rows.size()));
    EXPECT_EQ(r.Steps, c.Steps);
}

const auto K = TGrupluGecisRaporu::kKisi;
const auto D = TGrupluGecisRaporu::kKapi;

// The rows of a case must already be in group order. PersonChanges shows the pattern: two rows of
// Ali, his total 2, one blank, then Can starting again at #0, and 3 in the end. When person and
// organisation end together, both totals come first and a single blank follows. Going from code 0
// to the first organisation gives no blank at all, as NoOrganisationFirst shows.
INSTANTIATE_TEST_SUITE_P(
    Walks, GrupluGecisWalkTest,
    ::testing::Values(
        TWalkCase{"OnePassage", K, false, {Passage(7, "Ali", 100)},
                  {"head Ali", "row 100 #0", "total Ali 1", "blank", "grand 1"}},
        TWalkCase{"OnePassageGrouped", K, true, {Passage(7, "Ali", 100, 5, " Merkez ")},
                  {"org  Merkez ", "head Ali", "row 100 #0", "total Ali 1", "org total  Merkez  1", "blank",
                   "grand 1"}},
        TWalkCase{"PersonChanges", K, false,
                  {Passage(7, "Ali", 100), Passage(7, "Ali", 90), Passage(8, "Can", 80)},
                  {"head Ali", "row 100 #0", "row 90 #1", "total Ali 2", "blank", "head Can", "row 80 #0",
                   "total Can 1", "blank", "grand 3"}},
        // the previous person's total, the organisation's total, a blank row, the new
        // organisation and at once the next person's header
        TWalkCase{"OrganisationChanges", K, true,
                  {Passage(7, "Ali", 100, 5, "A"), Passage(8, "Can", 90, 6, "B")},
                  {"org A", "head Ali", "row 100 #0", "total Ali 1", "org total A 1", "blank", "org B", "head Can",
                   "row 90 #0", "total Can 1", "org total B 1", "blank", "grand 2"}},
        // persons without an organisation come first, with no header or total of their own
        TWalkCase{"NoOrganisationFirst", K, true,
                  {Passage(7, "Ali", 100, 0), Passage(8, "Can", 90, 6, "B")},
                  {"head Ali", "row 100 #0", "total Ali 1", "org B", "head Can", "row 90 #0", "total Can 1",
                   "org total B 1", "blank", "grand 2"}},
        // one door under two organisations: each keeps its own total
        TWalkCase{"DoorUnderTwoOrganisations", D, true,
                  {Passage(11, "Kapı", 100, 5, "A"), Passage(11, "Kapı", 90, 6, "B")},
                  {"org A", "head Kapı", "row 100 #0", "total Kapı 1", "org total A 1", "blank", "org B",
                   "head Kapı", "row 90 #0", "total Kapı 1", "org total B 1", "blank", "grand 2"}}),
    [](const ::testing::TestParamInfo<TWalkCase>& I) { return std::string(I.param.Name); });

TEST(GrupluGecisHeaderTest, Segments)
{
    TReportFilter filter(QStringLiteral("Test"), QStringLiteral("Test"), 2);
    // Group 1 has a text but is off, group 2 is on without a text, group 3 is on with blanks
    // around its text. Group 4 is left as the filter makes it, and its text "D" is expected not to
    // show.
    filter.Goster_Kart_No = true;
    filter.Goster_Ozel_Grup1 = false;
    filter.Goster_Ozel_Grup2 = true;
    filter.Goster_Ozel_Grup3 = true;
    TGroupedRow r = Passage(7, "  Ali  ", 100);
    r.Ozel_Grup_Text = {"A", "", " C ", "D"};
    // no card behind the largest number; a switched-on group with an empty text still shows
    TGrupluGecisRaporu::TBaslik b = TGrupluGecisRaporu::Baslik_Yap(r, TGrupluGecisRaporu::kKisi, filter);
    EXPECT_EQ(b.Ad, "Ali");
    EXPECT_EQ(b.Kart, "");
    // A group that is off gives an empty string, while one that is on gives at least ":  ", so the
    // two can be told apart later. Nothing stands before the colon here; over the seeded data the
    // group's title does.
    EXPECT_EQ(b.Gruplar, (std::array<QString, 4>{"", ":  ", ":  C", ""}));
    // Empty segments drop out together with their separator, so the card and groups 1 and 4 leave
    // no trace. The flag trims what remains: the ":  " of group 2 becomes ":" with true and keeps
    // its two blanks with false.
    EXPECT_EQ(TGrupluGecisRaporu::Bolumler(b, true), "     |     :     |     :  C");
    EXPECT_EQ(TGrupluGecisRaporu::Bolumler(b, false), "     |     :       |     :  C");
    // nor behind 0, a vehicle group's
    r.Card_Id = 0;
    EXPECT_EQ(TGrupluGecisRaporu::Baslik_Yap(r, TGrupluGecisRaporu::kKisi, filter).Kart, "");
    r.Card_Id = 5;
    EXPECT_EQ(TGrupluGecisRaporu::Baslik_Yap(r, TGrupluGecisRaporu::kKisi, filter).Kart, "Kart No:  5");
    // The switch wins over a valid number: card 5 is still in the row.
    filter.Goster_Kart_No = false;
    EXPECT_EQ(TGrupluGecisRaporu::Baslik_Yap(r, TGrupluGecisRaporu::kKisi, filter).Kart, "");
    // the grid draws the trimmed segments that are not empty
    EXPECT_EQ(TReportGrid::Grup_Basligi(" Personel Adı:   ", {"3", "Ali", "Kart No:  5", "", " x ", "", ""}),
              " Personel Adı:   Ali     |     Kart No:  5     |     x");
    // a door's header is its trimmed name only
    b = TGrupluGecisRaporu::Baslik_Yap(r, TGrupluGecisRaporu::kKapi, filter);
    EXPECT_EQ(b.Ad, "Ali");
    // Groups 2 and 3 are still on in the filter, yet a door's header takes no segments from them.
    EXPECT_EQ(TGrupluGecisRaporu::Bolumler(b, true), "");
}

// --- over the seeded passages

const QString PersonBand = "Başlık_Ayrıntılı_Personel_Geçiş_Raporu_Ad_Soyad";

// The base depends on the template argument, so its members are reached through this->; without it
// the compiler would not look for them there.
template <class TReport>
class GroupedFixture : public ReportOutputFixture<TReport>
{
protected:
    void SetUp() override
    {
        // The base must run first, since it provides the report whose filter is changed below. If
        // it skipped or failed, the report may not be there, so the method leaves before touching
        // it.
        ReportOutputFixture<TReport>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        // A common starting point for both reports, so a test sets only what it is about. With
        // plate and direction off and status on, the grid is left with date, time, door or person,
        // and status, plus the card in the door report.
        TReportFilter& F = *this->Report->Filter;
        F.Grupla_Organizasyon = false;
        F.Goster_Plaka_No = false;
        F.Goster_Gecis_Yonu = false;
        F.Goster_Gecis_Durumu = true;
        F.Goster_Kart_No = true;
        F.Goster_Ozel_Grup1 = false;
    }

    // The caption rows of one kind, in grid order.
    std::vector<QStringList> Captions(const QString& Marker) const
    {
        // A caption row has "#" in its first cell and its kind in the second; both are cut off and
        // only the pieces are returned. value() gives an empty string beyond the end, so shorter
        // rows do no harm.
        std::vector<QStringList> out;
        for (const QStringList& r : this->GridRows())
            if (r.value(0) == "#" && r.value(1) == Marker)
                out.push_back(r.mid(2));
        return out;
    }

    // N counts from 0: Title(2) is the title of group 3.
    QString Title(int N) const { return MainClass->Departmanlar().Basliklar[size_t(N)]; }

    // Every caption row of the shown grid is drawn whole: no column line inside it, only
    // at its end.
    void Expect_Caption_Rows_Whole()
    {
        // The picture is taken once and then read pixel by pixel, so the grid must be shown and
        // painted before this is called.
        TTarnGrid* g = this->Grid;
        const QImage image = TTestWindow::Grab(g->viewport());
        const QColor line(0xC0, 0xC0, 0xC0);
        int captions = 0;
        for (int r = g->FixedRows(); r < g->RowCount(); ++r) {
            if (!g->IsCaptionRow(r))
                continue;
            // Rows with an empty rectangle have no pixels to look at and are not counted either.
            const QRect row = g->CellRect(1, r);
            if (row.isEmpty())
                continue;
            ++captions;
            // Column 0 is left out, and so is the last column, whose closing line has to be there
            // and is checked after the loop.
            for (int c = 1; c + 1 < g->ColCount(); ++c) {
                // right() of a QRect is the last pixel inside it, so the line lies one further: a
                // cell at x 10 with width 50 ends at 59 and its line would be at 60.
                const int x = g->CellRect(c, r).right() + 1;
                // The full height is checked, as a line could show in only part of the row. ASSERT
                // leaves this helper at the first bad pixel, which keeps one fault from giving a
                // message per pixel; the calling test goes on.
                for (int y = row.top(); y <= row.bottom(); ++y)
                    ASSERT_NE(image.pixelColor(x, y), line) << "row " << r << " after column " << c << " y " << y;
            }
            EXPECT_EQ(image.pixelColor(g->CellRect(g->ColCount() - 1, r).right() + 1, row.center().y()), line);
        }
        // Without a lower bound the check would pass on a grid that shows no caption row at all.
        EXPECT_GE(captions, 3);
    }
};

class PersonReportTest : public GroupedFixture<TPersonelBazindaAyrintiliGecisRaporu>
{
};

class DoorReportTest : public GroupedFixture<TKapiBazindaAyrintiliGecisRaporu>
{
};

TEST_P(PersonReportTest, SharedIndexNameGivesEachPersonOneHeader)
{
    // a second "Ali Yılmaz" under the same index name, passing between the first one's passages
    ReportSeed::InsertPersons(Main->Database(),
                              {{1006, qlonglong(100), "Merkez", 2, "Ali Yılmaz", 6666, 0, "", 0, "", "aliyilmaz"}});
    // The passage carries the name "Ali Yılmaz 2", although the person's record says "Ali Yılmaz".
    // The header shows the name of the passage, which lets the expected map tell the two persons
    // apart.
    ReportSeed::InsertLogs(Main->Database(), {{1006, 11, "Ana Giriş", "Bina", "Ali Yılmaz 2", "", "", 2, 6666, 1, 0,
                                               ReportSeed::Indeks(12, 0, 0)}});
    Report->Filter->Goster_Ozel_Grup1 = false;
    for (bool grouping : {false, true}) {
        Report->Filter->Grupla_Organizasyon = grouping;
        Report->Raporla();
        // Counts the headers by name and card. A person whose passages were split by another's
        // would appear with 2. The vehicle has no card, so its key ends in the joining blank: "34
        // ABC 12 ".
        std::map<QString, int> headers;
        for (const QStringList& h : Captions("3"))
            ++headers[h.value(0) + " " + h.value(1)];
        EXPECT_EQ(headers, (std::map<QString, int>{{"34 ABC 12 ", 1},
                                                   {"Ali Yılmaz Kart No:  1111", 1},
                                                   {"Ali Yılmaz 2 Kart No:  6666", 1},
                                                   {"Ayşe O'Brien Kart No:  2222", 1},
                                                   {"Can Demir Kart No:  3333", 1},
                                                   {"Deniz Kaya Kart No:  4444", 1}}))
            << EngineName().toStdString() << " grouping " << grouping;
    }
    // The name cannot part two persons who share it, so the statement has to carry the person's
    // code as well.
    EXPECT_TRUE(Report->Sorgu_Metni().contains(", Logs.Code_Persons, "));
}

TEST_P(DoorReportTest, SharedDoorNameGivesEachDoorOneHeader)
{
    // door 14 is also named "Ana Giriş"; its passage falls between door 11's
    ReportSeed::InsertLogs(Main->Database(), {{1002, 14, "Ana Giriş", "Bina", "Ayşe O'Brien", "", "", 2, 2222, 2, 0,
                                               ReportSeed::Indeks(8, 10, 0)}});
    Report->Raporla();
    // Door 14's passage at 08:10 lies between door 11's at 08:00 and 17:30. Ordered by name and
    // time alone, "Ana Giriş" would open three times instead of twice.
    EXPECT_EQ(Captions("3"), (std::vector<QStringList>{{"Ana Giriş"}, {"Ana Giriş"}, {"Arşiv"}, {"Otopark"}}))
        << EngineName().toStdString();
    // door 11: L5 07:45 and L1 08:00 and L2 17:30; door 14: one passage
    std::vector<QStringList> totals = Captions("5");
    // Which of the two doors of the same name comes first is left open, so their totals are
    // sorted, count first. The rest must already be in order.
    std::sort(totals.begin(), totals.begin() + 2);
    EXPECT_EQ(totals, (std::vector<QStringList>{{"1", "Ana Giriş"}, {"3", "Ana Giriş"}, {"1", "Arşiv"},
                                                {"3", "Otopark"}}));
    EXPECT_TRUE(Report->Sorgu_Metni().contains(", Logs.Code_Doors, "));
}

// Group 3 on and group 2 off, a card at the largest number or switched off: the header
// in grid, print and sheet.
TEST_P(PersonReportTest, HeaderSegmentsInGridPrintAndSheet)
{
    // The blanks around the stored text are there to show that the header trims it.
    ReportSeed::Exec(Main->Database(), "UPDATE Persons SET Ozel_Grup3_Text = ' Vardiya A ' WHERE Code = 1001", {});
    TReportFilter& F = *Report->Filter;
    F.Goster_Ozel_Grup1 = false;
    F.Goster_Ozel_Grup2 = false;
    F.Goster_Ozel_Grup3 = true;
    F.Goster_Plaka_No = false;
    F.Goster_Gecis_Yonu = false;
    F.Goster_Gecis_Durumu = true;
    Report->Raporla();
    const QString g3 = Title(2) + ":  Vardiya A";
    const std::vector<QStringList> headers = Captions("3");
    // Stops the test before the two headers are read by index.
    ASSERT_GE(headers.size(), 2u);
    // the vehicle's passage has no card: no card segment
    EXPECT_EQ(headers[0], (QStringList{"34 ABC 12", "", "", "", Title(2) + ":  ", ""}));
    // The pieces are the name, the card and groups 1 to 4, each in a fixed place; what is switched
    // off or missing stays as an empty piece, so group 3 is at index 4 with or without a card.
    EXPECT_EQ(headers[1], (QStringList{"Ali Yılmaz", "Kart No:  1111", "", "", g3, ""}));
    EXPECT_EQ(Columns(), (QStringList{"Tarih", "Saat", "Kapı Adı", "Geçiş Durumu"}));

    const std::vector<TPrintedLine> lines = Preview();
    QStringList persons;
    for (const TPrintedLine& l : lines)
        if (l.Band == PersonBand)
            persons << l.Value("Ad_Soyad");
    ASSERT_GE(persons.size(), 2);
    // The empty card takes its separator with it, but group 3, switched on without a text, still
    // prints its title, colon and two blanks.
    EXPECT_EQ(persons[0], "  Personel Adı:    34 ABC 12     |     " + Title(2) + ":  ");
    EXPECT_EQ(persons[1], "  Personel Adı:    Ali Yılmaz     |     Kart No:  1111     |     " + g3);

    const QJsonObject sheet = Export();
    ASSERT_FALSE(sheet.isEmpty());
    QStringList firsts;
    // Gathers the first cell of every sheet row, so the header is looked for by its text and not
    // by its place.
    for (const QJsonValue& r : sheet["rows"].toArray())
        firsts << r.toObject()["values"].toArray().at(0).toString();
    EXPECT_TRUE(firsts.contains("Personel Adı:   Ali Yılmaz     |     Kart No:  1111     |     " + g3))
        << firsts.join(" / ").toStdString();

    F.Goster_Kart_No = false;
    // The captions are read from the grid, so a changed switch shows only after listing again.
    Report->Raporla();
    EXPECT_EQ(Captions("3")[1], (QStringList{"Ali Yılmaz", "", "", "", g3, ""}));
}

// The per-person report through grid, print lines and sheet, grouped: organisation text
// trimmed in the grid, as stored in print and sheet; the page drawn shows the person band.
TEST_P(PersonReportTest, GroupedPrintAndExport)
{
    // Blanks are stored on purpose, as grid, print and sheet treat them differently.
    ReportSeed::Exec(Main->Database(), "UPDATE Persons SET Organizasyon_Text = ' Şube ' WHERE Code = 1002", {});
    TReportFilter& F = *Report->Filter;
    F.Grupla_Organizasyon = true;
    F.Goster_Ozel_Grup1 = false;
    F.Goster_Kart_No = false;
    // Narrows the report to the organisation of Ayşe, so the exact rows can be written out.
    F.Code_Organization = 200;
    Report->Raporla();
    // Ayşe: L4 09:20 refused at "Arşiv", L3 09:15 at "Otopark"
    const QString refused = TPDeviceLib::TLogLib::TLog::EventToString(TPDeviceLib::TLogLib::TLogEvent(5));
    // Both texts come from the library, so the expected rows follow its wording. Event 5 belongs
    // to the passage at 09:20 and event 0 to the one at 09:15.
    const QString allowed = TPDeviceLib::TLogLib::TLog::EventToString(TPDeviceLib::TLogLib::TLogEvent(0));
    // The second cell tells the kind of caption: 2 organisation, 3 person header, 5 person total,
    // 4 organisation total, 1 blank row, 6 grand total. Totals carry the count before the name.
    EXPECT_EQ(GridRows(), (std::vector<QStringList>{
                              {"#", "2", "Şube"},
                              {"#", "3", "Ayşe O'Brien", "", "", "", "", ""},
                              {"05.03.2024", "09:20:00", "Arşiv", refused},
                              {"05.03.2024", "09:15:00", "Otopark", allowed},
                              {"#", "5", "2", "Ayşe O'Brien"},
                              {"#", "4", "2", "Şube"},
                              {"#", "1"},
                              {"#", "6", "2"},
                          }))
        << EngineName().toStdString();

    const std::vector<TPrintedLine> lines = Preview();
    // The column titles are printed after the person band, inside the group. Person, organisation
    // and grand totals all share one band, so only their text tells them apart.
    EXPECT_EQ(Bands_Of(lines), (QStringList{TAyrintiliBands::Title, TAyrintiliBands::Org, PersonBand, TAyrintiliBands::Header, TAyrintiliBands::Data, TAyrintiliBands::Data, TAyrintiliBands::Total,
                                            TAyrintiliBands::Total, TAyrintiliBands::Blank, TAyrintiliBands::Total}));
    ASSERT_EQ(lines.size(), 10u);
    // The label ends in four blanks and the stored text brings its own, hence five before Şube and
    // one after it.
    EXPECT_EQ(lines[1].Value("Organizasyon"), "  Organizasyon:     Şube ");
    EXPECT_EQ(lines[2].Value("Ad_Soyad"), "  Personel Adı:    Ayşe O'Brien");
    EXPECT_EQ(lines[4].Value("Kapı_Adı"), "  Arşiv");
    // The row colours alternate, beginning with white at the person's first passage.
    EXPECT_EQ(lines[4].Brush.at("Tarih"), TReportScheme::Row_White);
    EXPECT_EQ(lines[5].Brush.at("Tarih"), TReportScheme::Row_Grey);
    // with grouping the person's printed total carries the name
    EXPECT_EQ(lines[6].Value("Toplam"), "Ayşe O'Brien   -   Toplam: 2  ");
    // Unlike the organisation header above, the total prints the trimmed text.
    EXPECT_EQ(lines[7].Value("Toplam"), "Şube   -   Toplam: 2  ");
    EXPECT_EQ(lines[9].Value("Toplam"), "Genel Toplam: 2  ");

    const QJsonObject sheet = Export();
    ASSERT_FALSE(sheet.isEmpty());
    // Rows of the sheet in order: organisation 4, person 5, column titles 6, passages 7 and 8,
    // person total 9, organisation total 10, a blank row, grand total 12.
    EXPECT_EQ(SheetRow(sheet, 4).value(0), "Organizasyon:     Şube ");
    EXPECT_EQ(SheetRow(sheet, 5).value(0), "Personel Adı:   Ayşe O'Brien");
    EXPECT_EQ(SheetRow(sheet, 6), (QStringList{"Tarih", "Saat", "Kapı Adı", "Geçiş Durumu"}));
    EXPECT_EQ(SheetRow(sheet, 7), (QStringList{"05.03.2024", "09:20:00", "Arşiv", refused}));
    // The sheet spaces its totals differently from the print: two blanks before the number and one
    // after, against one before and two after.
    EXPECT_EQ(SheetRow(sheet, 9).value(0), "Ayşe O'Brien   -   Toplam:  2 ");
    EXPECT_EQ(SheetRow(sheet, 10).value(0), "Şube   -   Toplam:  2 ");
    EXPECT_EQ(SheetRow(sheet, 12).value(0), "Genel Toplam:  2 ");
    // the person's block is formatted: dates centred, door names left
    const QJsonArray align = sheet["rows"].toArray().at(6).toObject()["h"].toArray();
    EXPECT_EQ(align.at(0).toString(), "center");
    EXPECT_EQ(align.at(2).toString(), "left");

    const QImage page = Page("PersonelBazindaAyrintiliGecisRaporu_Pdf_" + EngineName());
    ASSERT_FALSE(page.isNull());
    // below the title (97 px from the 37 px margin) and the organisation band (26 px): the
    // person band in the sub-group header's fill
    const TColor fill = F.DrawInfo[dsSubGroupHeader].BeginColor;
    // The height adds up to 37 + 97 + 26 + 8 = 168, eight pixels into the person band. A change in
    // the height of the title or organisation band moves this point.
    EXPECT_EQ(page.pixelColor(45, 37 + 97 + 26 + 8), ColorToQColor(fill));
}

// Ungrouped: the printed person total carries no name; a door's total always does, and
// a vehicle's passage names its owner in brackets.
TEST_P(DoorReportTest, PrintAndExport)
{
    TReportFilter& F = *Report->Filter;
    F.Goster_Ozel_Grup1 = false;
    // In the door report the card is a column of each passage and not a part of the header.
    F.Goster_Kart_No = true;
    F.Goster_Gecis_Durumu = false;
    F.Doors = "12";
    Report->Raporla();
    // Otopark: L6 18:00 Deniz, L3 09:15 Ayşe, L7 08:30 the vehicle
    EXPECT_EQ(Columns(), (QStringList{"Tarih", "Saat", "Ad-Soyad", "Kart No"}));
    // Within the door the latest passage comes first. The door's caption holds the name alone,
    // without the empty pieces of a person's header. Card 5000000000 is above 4294967295, the
    // largest 32-bit number, so it also shows that card numbers are not cut short.
    EXPECT_EQ(GridRows(), (std::vector<QStringList>{
                              {"#", "3", "Otopark"},
                              {"05.03.2024", "18:00:00", "Deniz Kaya", "4444"},
                              {"05.03.2024", "09:15:00", "Ayşe O'Brien", "5000000000"},
                              {"05.03.2024", "08:30:00", "34 ABC 12 (Ali Yılmaz)", ""},
                              {"#", "5", "3", "Otopark"},
                              {"#", "1"},
                              {"#", "6", "3"},
                          }))
        << EngineName().toStdString();

    const std::vector<TPrintedLine> lines = Preview();
    // The door's header is printed through the same band as a person's; only the label in front of
    // the name differs.
    EXPECT_EQ(Bands_Of(lines), (QStringList{TAyrintiliBands::Title, PersonBand, TAyrintiliBands::Header, TAyrintiliBands::Data, TAyrintiliBands::Data, TAyrintiliBands::Data,
                                            TAyrintiliBands::Total, TAyrintiliBands::Blank, TAyrintiliBands::Total}));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1].Value("Ad_Soyad"), "  Kapı Adı:    Otopark");
    EXPECT_EQ(lines[5].Value("Ad_Soyad"), "  34 ABC 12 (Ali Yılmaz)");
    EXPECT_EQ(lines[5].Value("Kart_No"), "");
    EXPECT_EQ(lines[4].Value("Kart_No"), "  5000000000");
    EXPECT_EQ(lines[6].Value("Toplam"), "Otopark   -   Toplam: 3  ");

    const QJsonObject sheet = Export();
    ASSERT_FALSE(sheet.isEmpty());
    // Without an organisation row the block starts one row earlier than in the grouped report:
    // door 4, column titles 5, passages 6 to 8, total 9, a blank row, grand total 11.
    EXPECT_EQ(SheetRow(sheet, 4).value(0), "Kapı Adı:   Otopark");
    EXPECT_EQ(SheetRow(sheet, 5), (QStringList{"Tarih", "Saat", "Ad-Soyad", "Kart No"}));
    EXPECT_EQ(SheetRow(sheet, 8), (QStringList{"05.03.2024", "08:30:00", "34 ABC 12 (Ali Yılmaz)", ""}));
    EXPECT_EQ(SheetRow(sheet, 9).value(0), "Otopark   -   Toplam:  3 ");
    EXPECT_EQ(SheetRow(sheet, 11).value(0), "Genel Toplam:  3 ");
}

TEST_P(PersonReportTest, CaptionRowsArePainted)
{
    // The colours are read from the grid on screen, so the test cannot go on without a shown
    // window.
    ASSERT_TRUE(Window->ShowActive());
    TReportFilter& F = *Report->Filter;
    F.Grupla_Organizasyon = true;
    F.Code_Organization = 200;
    Report->Raporla();
    // Has to come between listing and taking the picture, so that the picture shows the new rows.
    TTestWindow::Pump();
    TTestWindow::SavePng(Grid, "PersonelBazindaAyrintiliGecisRaporu_" + EngineName());
    const QImage image = TTestWindow::Grab(Grid->viewport());
    // Reads a point 3 pixels in and 2 down from the corner of the first column: inside the row's
    // fill, close to where it begins, and away from the caption's letters.
    const auto left = [&](int Row) {
        const QRect r = Grid->CellRect(1, Row);
        return image.pixelColor(r.left() + 3, r.top() + 2);
    };
    const auto fill = [&](TReportDrawStyle Style) { return ColorToQColor(F.DrawInfo[size_t(Style)].BeginColor); };
    // organisation, person header, two passages, person total, organisation total, blank, grand total
    EXPECT_EQ(left(1), fill(dsGroupHeader));
    EXPECT_EQ(left(2), fill(dsSubGroupHeader));
    EXPECT_EQ(left(5), fill(dsGroupTotal));
    EXPECT_EQ(left(6), fill(dsSubTotal));
    // The blank row gets no caption fill and stays white.
    EXPECT_EQ(left(7), QColor(Qt::white));
    EXPECT_EQ(left(8), fill(dsGrandTotal));
    Expect_Caption_Rows_Whole();
}

TEST_P(DoorReportTest, CaptionRowsAreDrawnWhole)
{
    ASSERT_TRUE(Window->ShowActive());
    // With organisations on, every kind of caption row is in the grid: both headers, the three
    // totals and the blank row.
    Report->Filter->Grupla_Organizasyon = true;
    Report->Raporla();
    TTestWindow::Pump();
    TTestWindow::SavePng(Grid, "KapiBazindaAyrintiliGecisRaporu_" + EngineName());
    Expect_Caption_Rows_Whole();
}

TEST_P(PersonReportTest, UngroupedPrintedTotalHasNoName)
{
    // Door 13, "Arşiv", has a single seeded passage, which leaves one person total and the grand
    // total to compare.
    Report->Filter->Doors = "13";
    Report->Raporla();
    QStringList totals;
    for (const TPrintedLine& l : Preview())
        if (l.Band == TAyrintiliBands::Total)
            totals << l.Value("Toplam");
    EXPECT_EQ(totals, (QStringList{"Toplam: 1  ", "Genel Toplam: 1  "}));
    // the grid names the person
    EXPECT_EQ(Captions("5"), (std::vector<QStringList>{{"1", "Ayşe O'Brien"}}));
}

TEST_P(PersonReportTest, NothingListedNothingPrinted)
{
    // No seeded passage uses door 99, so the report comes out empty.
    Report->Filter->Doors = "99";
    Report->Raporla();
    // An empty listing still leaves two rows in the grid, so a row count above zero does not mean
    // that something was listed.
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_TRUE(Preview().empty());
    // Export is called directly, as there is no sheet to read back; that no file was opened is the
    // sign that nothing was written out.
    Report->Rapor_Excele_Aktar(Bar, Label);
    EXPECT_TRUE(Opened.isEmpty());
}

// TEST_P only defines a pattern; its tests run once the suite is given its parameters, so a new
// fixture needs a line of its own here.
PORTAVO_DB_TEST_SUITE(PersonReportTest);
PORTAVO_DB_TEST_SUITE(DoorReportTest);

} // namespace
