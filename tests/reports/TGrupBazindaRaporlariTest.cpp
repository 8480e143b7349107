// The group detailed passage report and the group passage totals report over the seeded
// passages on both engines: the statement, the grid, the print lines and the sheet read
// back with openpyxl.
#include "core/TGlobals.h"
#include "core/TModalRunner.h"
#include "model/TDepartmanlar.h"
#include "model/TMainClass.h"
#include "report_engine/TExcel.h"
#include "report_engine/TFormRaporTasarim.h"
#include "report_engine/TPrinterCompiler.h"
#include "report_engine/TPrinterReportControl.h"
#include "reports/TGrupBazindaAyrintiliGecisRaporu.h"
#include "reports/TGrupBazindaToplamGecisRaporu.h"
#include "reports/TGrupKirilimi.h"
#include "reports/TReportScheme.h"
#include "panel/TPDeviceLib.h"
#include "tests/support/ReportOutputFixture.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <map>

namespace {

// Expected event texts are taken from the device library by number, so the tests follow its
// wording instead of repeating literals.
QString GroupEventText(int Event)
{
    return TPDeviceLib::TLogLib::TLog::EventToString(TPDeviceLib::TLogLib::TLogEvent(Event));
}

// Sheet row N (from 1): the text of column C (from 1), the fill of column A, the
// horizontal alignment of column C.
QString SheetAt(const QJsonObject& Sheet, int N, int C)
{
    // The JSON arrays count from 0, hence N - 1 and C - 1. A position past the end gives an
    // undefined value and so an empty string: a missing cell reads like an empty one, which is why
    // the tests also compare the row count.
    return Sheet["rows"].toArray().at(N - 1).toObject()["values"].toArray().at(C - 1).toString();
}

QString SheetFill(const QJsonObject& Sheet, int N)
{
    return Sheet["rows"].toArray().at(N - 1).toObject()["fill"].toString();
}

QString Align(const QJsonObject& Sheet, int N, int C)
{
    return Sheet["rows"].toArray().at(N - 1).toObject()["h"].toArray().at(C - 1).toString();
}

// QColor::name() gives "#rrggbb"; dropping the "#" and raising the case gives the form of the
// sheet's fills, such as "F6F6F6".
QString SheetRgb(TColor Colour)
{
    return ColorToQColor(Colour).name().mid(1).toUpper();
}

// The special groups of the seeded persons: group 1 as seeded (501 "Muhasebe" for 1001,
// 502 "Satış" for 1002), group 2 "Depo" 601 for 1001 and 1002, "Depo" 602 for the
// vehicle 1005 (the same text, another group), "Yönetim" 603 for 1003; 1004 has none.
void SeedGroups(TVeritabani& Db)
{
    // Person 1004 is absent on purpose, which leaves a person that a level on group 2 must drop.
    for (const auto& [person, code, text] : std::vector<std::tuple<int, int, QString>>{
             {1001, 601, "Depo"}, {1002, 601, "Depo"}, {1005, 602, "Depo"}, {1003, 603, "Yönetim"}})
        ReportSeed::Exec(Db, "UPDATE Persons SET Code_Ozel_Grup2 = :C, Ozel_Grup2_Text = :T WHERE Code = :P",
                         {{"C", code}, {"T", text}, {"P", person}});
}

// Common ground of both group reports. Members of the base are reached through this-> because the
// base depends on TReport and the compiler would not look them up there otherwise.
template <class TReport>
class GroupReportFixture : public ReportOutputFixture<TReport>
{
protected:
    using Base = ReportOutputFixture<TReport>;
    void SetUp() override
    {
        Base::SetUp();
        // A skip or fatal failure in the base only returns from its own SetUp, so it has to be
        // asked for here before Main and Report are dereferenced.
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        SeedGroups(this->Main->Database());
        TReportFilter& F = *this->Report->Filter;
        // Tests start without the organisation level and switch on the levels they need.
        F.Grupla_Organizasyon = false;
        // styles told apart by their fills
        const TColor fills[6] = {0x0000C0, 0x00C000, 0xC00000, 0x00C0C0, 0xC000C0, 0xC0C000};
        // Begin and end colour are equal, so a band has one flat fill and a single pixel or cell
        // can be compared with BeginColor. Two styles sharing a fill would let a wrong style pass
        // unnoticed.
        for (size_t i = 0; i < 6; ++i)
            F.DrawInfo[i].BeginColor = F.DrawInfo[i].EndColor = fills[i];
    }

    // Sets the five level flags together, so a second call in one test leaves nothing of the
    // first. Groups[0] is special group 1: {false, true, false, false} groups by group 2 alone.
    void Choose(bool Org, std::array<bool, 4> Groups)
    {
        TReportFilter& F = *this->Report->Filter;
        F.Grupla_Organizasyon = Org;
        F.Grupla_Ozel_Grup1 = Groups[0];
        F.Grupla_Ozel_Grup2 = Groups[1];
        F.Grupla_Ozel_Grup3 = Groups[2];
        F.Grupla_Ozel_Grup4 = Groups[3];
    }

    // A line in short: "O:" organisation, "G:" group header, "H" column headers, "-" blank,
    // "T:" a total, "D:" a passage's name, "title".
    static QStringList Short(const std::vector<TPrintedLine>& Lines)
    {
        // Nothing is dropped silently: an unknown band becomes "?" with its name and a missing
        // control becomes "?", so either one shows up in the list comparison. Leading and trailing
        // blanks of the texts are kept and are part of what is compared.
        QStringList out;
        for (const TPrintedLine& l : Lines) {
            const auto v = [&](const char* Name) { return l.Values.count(Name) ? l.Values.at(Name) : QString("?"); };
            if (l.Band == "Rapor_Başlığı_Ayrıntılı_Personel_Geçiş_Raporu")
                out << "title";
            else if (l.Band == "Başlık_Ayrıntılı_Personel_Geçiş_Raporu_Organizasyon")
                out << "O:" + v("Organizasyon");
            else if (l.Band == "Başlık_Ayrıntılı_Personel_Geçiş_Raporu_Ad_Soyad")
                out << "G:" + v("Ad_Soyad");
            else if (l.Band == "Başlık_Ayrıntılı_Personel_Geçiş_Raporu")
                out << "H";
            else if (l.Band == "Satır_Ayrıntılı_Personel_Geçiş_Raporu_Boş")
                out << "-";
            else if (l.Band == "Satır_Ayrıntılı_Personel_Geçiş_Raporu_Toplam")
                out << "T:" + v("Toplam");
            else if (l.Band == "Satır_Ayrıntılı_Personel_Geçiş_Raporu")
                out << "D:" + v("Ad_Soyad");
            else
                out << "?" + l.Band;
        }
        return out;
    }

};

class GrupBazindaAyrintiliTest : public GroupReportFixture<TGrupBazindaAyrintiliGecisRaporu>
{
};

class GrupBazindaToplamTest : public GroupReportFixture<TGrupBazindaToplamGecisRaporu>
{
protected:
    // The report runs with a saved macro's filter swapped in, as the reports window does.
    void RunMacro(bool Org, std::array<bool, 4> Groups, const std::function<void()>& Run)
    {
        // The macro starts as a copy of the report's own filter. Caption, type and levels are set
        // after Assign, so nothing it copies can replace them.
        TReportFilter saved("", "Grup toplamları", 5);
        saved.Assign(Report->Filter.get());
        saved.Report_Caption = "Grup toplamları";
        saved.Report_Type = 5;
        saved.Macro_Report = true;
        saved.Grupla_Organizasyon = Org;
        saved.Grupla_Ozel_Grup1 = Groups[0];
        saved.Grupla_Ozel_Grup2 = Groups[1];
        saved.Grupla_Ozel_Grup3 = Groups[2];
        saved.Grupla_Ozel_Grup4 = Groups[3];
        // Saving the macro and loading it through a second filter makes the settings pass through
        // their stored form, so a level lost on the way would change the listing.
        TReportFilter::Makro_Kaydet(saved);
        TReportFilter holder("", "", 10);
        holder.Makrolari_Yukle(nullptr, nullptr);
        const TReportFilter* macro = nullptr;
        // The loop does not stop at a match, so of several macros with this caption the last one
        // is taken.
        for (int i = 0; i < holder.Macros.Count(); ++i)
            if (holder.Macros[i]->Report_Caption == "Grup toplamları")
                macro = holder.Macros[i];
        ASSERT_TRUE(macro);
        ASSERT_EQ(macro->Report_Type, 5);
        // The macro found belongs to holder, while the report owns its filter through a
        // unique_ptr, hence a copy of its own. During Run, Report->Filter is this copy; a
        // reference to the filter taken earlier still means the old object.
        auto swapped = std::make_unique<TReportFilter>(macro->Section_Name, macro->Report_Caption, 5);
        swapped->Assign(macro);
        std::swap(Report->Filter, swapped);
        Run();
        // A fatal assertion inside Run returns from the lambda only, so this swap is still reached
        // and the report gets its own filter back.
        std::swap(Report->Filter, swapped);
    }
};

// The eight titles of the grid while no special group column is shown. Such columns go in at index
// 5, between "Kart No" and "Kapı Adı".
const QStringList Columns4 = {"Tarih", "Saat", "Ad-Soyad", "Araç Plaka No", "Kart No", "Kapı Adı", "Geçiş Yönü",
                              "Geçiş Durumu"};

} // namespace

TEST_P(GrupBazindaAyrintiliTest, StatementHoldsTheLevelsAndTheOrder)
{
    Choose(true, {false, true, false, false});
    // The statement is only built here, not run, so the filter can be changed and the text asked
    // for again below.
    const QString sql = Report->Sorgu_Metni();
    EXPECT_TRUE(sql.contains("Logs.Code_Doors, Logs.Direction, Logs.Card_Id, Logs.Log_Hour, Logs.Event, "
                             "Logs.Person_Name, Logs.Door_Name, Logs.Plaka_No, Logs.Person_Name_Car, Logs.Group_Type, "
                             "Logs.Indeks,"))
        << sql.toStdString();
    // A chosen level demands a code above 0, which drops persons without that group; the next
    // check shows that a level not chosen adds no such condition.
    EXPECT_TRUE(sql.contains("AND (Person.Code_Parent_Organizasyon > 0)\nAND (Person.Code_Ozel_Grup2 > 0)\n"))
        << sql.toStdString();
    EXPECT_FALSE(sql.contains("Code_Ozel_Grup1 > 0"));
    // Groups sort by text first and by code second, so equal texts of different groups stay in
    // separate runs. Within a group the newest passage comes first, and Logs.Id settles equal
    // times. The place of NULLs is spelled out so that it does not hang on an engine's default.
    EXPECT_TRUE(sql.contains("\nORDER BY Person.Code_Parent_Organizasyon NULLS FIRST, Person.Ozel_Grup2_Text NULLS "
                             "FIRST, Person.Code_Ozel_Grup2 NULLS FIRST, Logs.Indeks DESC NULLS LAST, Logs.Id DESC"))
        << sql.toStdString();
    // the filter's own conditions follow the levels
    Report->Filter->Code_Ozel_Grup1 = "501, 502";
    // Group 1 is no level here, yet its codes still narrow the passages. The typed list "501, 502"
    // reaches the statement without its blank.
    EXPECT_TRUE(Report->Sorgu_Metni().contains("AND (Person.Code_Ozel_Grup2 > 0)\nAND (Person.Code_Ozel_Grup1 IN "
                                               "(501,502))"))
        << Report->Sorgu_Metni().toStdString();
}

TEST_P(GrupBazindaAyrintiliTest, ListsOrganisationsAndGroups)
{
    Choose(true, {true, false, false, false});
    Report->Raporla();
    EXPECT_EQ(Columns(), Columns4);
    const QStringList L2{"05.03.2024", "17:30:00", "Ali Yılmaz", "", "1111", "Ana Giriş", "Çıkış", GroupEventText(38)};
    const QStringList L1{"05.03.2024", "08:00:00", "Ali Yılmaz", "", "1111", "Ana Giriş", "Giriş", GroupEventText(0)};
    const QStringList L4{"05.03.2024", "09:20:00", "Ayşe O'Brien", "", "2222", "Arşiv", "Giriş", GroupEventText(5)};
    const QStringList L3{"05.03.2024", "09:15:00", "Ayşe O'Brien", "", "5000000000", "Otopark", "Giriş", GroupEventText(0)};
    // persons without an organisation or a group 1 are not listed: 1003, 1004, the vehicle 1005
    const std::vector<QStringList> expected = {
        {"#", "2", "Merkez"}, {"#", "3", " Muhasebe"}, L2, L1, {"#", "5", "2", " Muhasebe"}, {"#", "4", "2", "Merkez"},
        {"#", "1"}, {"#", "2", "Şube"}, {"#", "3", " Satış"}, L4, L3, {"#", "5", "2", " Satış"},
        {"#", "4", "2", "Şube"}, {"#", "1"}, {"#", "6", "4"}};
    // Rows starting with "#" are not passages; the number after it is their kind: 2 organisation
    // header, 3 group header, 5 group subtotal, 4 organisation subtotal, 1 blank row, 6 grand
    // total. Totals carry the count before the text. A special group's text begins with a blank
    // here, an organisation's does not.
    EXPECT_EQ(GridRows(), expected);
    // Rows() holds the passages alone: 4 of the 15 grid rows, the other 11 being headers, totals
    // and blank rows.
    EXPECT_EQ(Report->Rows().size(), 4u);

    ASSERT_TRUE(Window->ShowActive());
    TTestWindow::Pump();
    TTestWindow::SavePng(Grid, "GrupBazindaAyrintiliGecisRaporu_" + EngineName());
    // a group header row is painted in its style's fill
    const QImage image = TTestWindow::Grab(Grid->viewport());
    // The sample is taken just inside the cell's corner rather than at its middle, where the
    // caption's letters could be hit.
    const QRect r = Grid->CellRect(2, 2);
    EXPECT_EQ(image.pixelColor(r.left() + 3, r.top() + 2), ColorToQColor(Report->Filter->DrawInfo[dsSubGroupHeader].BeginColor));
}

TEST_P(GrupBazindaAyrintiliTest, ShownSpecialGroupColumnsCarryTheirTitles)
{
    // a fresh database names no special group; one title given later
    TDepartmanlar& groups = Main->Departmanlar();
    // Loading comes first, since it fills the titles and would otherwise work over the one given
    // below. Index 0 is group 1 and index 2 is group 3; an empty title falls back to "Özel Grup1"
    // and the like.
    groups.Load_Basliklar();
    ASSERT_TRUE(groups.Basliklar[0].isEmpty());
    groups.Basliklar[2] = "Vardiya";
    Choose(true, {true, false, false, false});
    TReportFilter& F = *Report->Filter;
    // Showing a column is independent of grouping by it: group 1 is both a level and a column,
    // group 3 a column only.
    F.Goster_Ozel_Grup1 = F.Goster_Ozel_Grup3 = true;
    Report->Raporla();
    QStringList expected = Columns4;
    expected.insert(5, "Özel Grup1");
    expected.insert(6, "Vardiya");
    EXPECT_EQ(Columns(), expected);
    // the printed page and the person reports' optional columns name them alike
    QStringList printed, optional;
    for (const TReportScheme::TPrintColumn& c : TGroupColumns::Print(F))
        printed << c.Caption;
    EXPECT_TRUE(printed.contains("Özel Grup1")) << printed.join('|').toStdString();
    for (const TReportScheme::TOptionalColumn& c : TReportScheme::Optional_Columns(F))
        optional << c.Caption;
    // Group 4 is expected although it is not switched on, because the optional columns list what
    // can be shown, not what is shown.
    EXPECT_TRUE(optional.contains("Özel Grup1") && optional.contains("Özel Grup4") && optional.contains("Vardiya"))
        << optional.join('|').toStdString();
    ASSERT_TRUE(Window->ShowActive());
    TTestWindow::Pump();
    // every title whole, "Araç Plaka No" among them, however many columns share the width
    const TTarnGrid::TRowCaptions& titles = Grid->GridCaptions().RowCaptions();
    const QFontMetrics fm(titles.Font().ToQFont());
    for (int c = Grid->FixedCols(); c < Grid->ColCount(); ++c) {
        const QString title = titles.Captions().value(c);
        // The title is measured in the font of the caption row; its width plus the left margin and
        // 2 pixels must fit the column. The loop starts behind the fixed columns.
        EXPECT_LE(fm.horizontalAdvance(title) + titles.Margins().Left() + 2, Grid->ColWidths(c)) << title.toStdString();
    }
    TTestWindow::SavePng(Grid, "GrupBazindaAyrintiliGecisRaporu_OzelGrup_" + EngineName());
}

TEST_P(GrupBazindaAyrintiliTest, EqualGroupTextsOfDifferentGroupsDoNotInterleave)
{
    // "Depo" 601 (1001, 1002) and "Depo" 602 (the vehicle): newest first, 08:30 of the
    // vehicle would fall between the others' passages
    Choose(false, {false, true, false, false});
    Report->Raporla();
    QStringList shortRows;
    // Rows marked "#" are kept whole, passages are cut down to their time, which is enough to see
    // the order and the group they fall into.
    for (const QStringList& r : GridRows())
        shortRows << (r[0] == "#" ? r.join('|') : r[1]);
    // The counts 4, 1 and 1 add up to the grand total of 6. With one merged "Depo" there would be
    // a single subtotal of 5.
    EXPECT_EQ(shortRows, QStringList({"#|3| Depo", "17:30:00", "09:20:00", "09:15:00", "08:00:00", "#|5|4| Depo",
                                      "#|1", "#|3| Depo", "08:30:00", "#|5|1| Depo", "#|1", "#|3| Yönetim",
                                      "07:45:00", "#|5|1| Yönetim", "#|1", "#|6|6"}));
}

TEST_P(GrupBazindaAyrintiliTest, NoRowsTwoEmptyRowsAndNoOutput)
{
    Choose(true, {true, true, true, true});
    Report->Raporla(); // no person has all four groups
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_TRUE(Report->Rows().empty());
    // Without rows neither output starts: the preview receives no lines and the export below opens
    // no file.
    EXPECT_TRUE(Preview().empty());
    Report->Rapor_Excele_Aktar(Bar, Label);
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_P(GrupBazindaAyrintiliTest, PrintLines)
{
    Choose(false, {false, true, false, false});
    Report->Raporla();
    const std::vector<TPrintedLine> lines = Preview();
    EXPECT_EQ(Short(lines),
              QStringList({"title", "G:  Grup Adı:     Depo", "H", "D:  Ali Yılmaz", "D:  Ayşe O'Brien",
                           "D:  Ayşe O'Brien", "D:  Ali Yılmaz", "T:Depo   -   Toplam: 4  ", "-",
                           "G:  Grup Adı:     Depo", "H", "D:  34 ABC 12 (Ali Yılmaz)", "T:Depo   -   Toplam: 1  ", "-",
                           "G:  Grup Adı:     Yönetim", "H", "D:  Can Demir", "T:Yönetim   -   Toplam: 1  ", "-",
                           "T:Genel Toplam: 6  "}));
    ASSERT_EQ(lines.size(), 20u);
    // stripes run on across groups: the fifth and sixth passages are white and grey
    const std::vector<std::pair<size_t, TColor>> stripes = {{3, 0xFFFFFF}, {4, 0xF6F6F6}, {5, 0xFFFFFF},
                                                            {6, 0xF6F6F6}, {11, 0xFFFFFF}, {16, 0xF6F6F6}};
    for (const auto& [line, colour] : stripes)
        for (const char* c : {"Tarih", "Ad_Soyad", "Geçiş_Durumu"})
            EXPECT_EQ(lines[line].Brush.at(c), colour) << line << " " << c;
    const TReportFilter& F = *Report->Filter;
    EXPECT_EQ(lines[7].Brush.at("Toplam"), F.DrawInfo[dsGroupTotal].BeginColor);
    EXPECT_EQ(lines[19].Brush.at("Toplam"), F.DrawInfo[dsGrandTotal].BeginColor);
    EXPECT_EQ(lines[3].Values.at("Kart_No"), "  1111");
    EXPECT_EQ(lines[11].Values.at("Plaka"), "34 ABC 12");
    // The vehicle's passage is named by the plate with the person in brackets in this report; the
    // totals report prints the plate alone.
    EXPECT_EQ(lines[11].Values.at("Geçiş_Durumu"), "  " + GroupEventText(10));

    // the organisation alone: a column header after each organisation; the organisation
    // subtotal in its own style
    Choose(true, {false, false, false, false});
    // The list must be made again after Choose, as the preview prints the rows of the last
    // listing. The person without an organisation now drops out, which leaves 3 + 2 = 5 passages.
    Report->Raporla();
    const std::vector<TPrintedLine> org = Preview();
    EXPECT_EQ(Short(org), QStringList({"title", "O:  Organizasyon:    Merkez", "H", "D:  Ali Yılmaz",
                                       "D:  34 ABC 12 (Ali Yılmaz)", "D:  Ali Yılmaz", "T:Merkez   -   Toplam: 3  ",
                                       "-", "O:  Organizasyon:    Şube", "H", "D:  Ayşe O'Brien", "D:  Ayşe O'Brien",
                                       "T:Şube   -   Toplam: 2  ", "-", "T:Genel Toplam: 5  "}));
    ASSERT_EQ(org.size(), 15u);
    EXPECT_EQ(org[6].Brush.at("Toplam"), F.DrawInfo[dsSubTotal].BeginColor);
}

TEST_P(GrupBazindaAyrintiliTest, PrintedPage)
{
    Choose(true, {false, true, false, false});
    Report->Raporla();
    const QImage page = Page("GrupBazindaAyrintiliGecisRaporu_Pdf_" + EngineName());
    ASSERT_FALSE(page.isNull());
    // 0.39 in margins are 37 px; below the 97 px title the organisation band in its
    // style's fill (give or take the drawing's rounding)
    const QColor drawn = page.pixelColor(45, 37 + 97 + 10);
    // The sampled point is x = 45, 8 px inside the 37 px margin, and y = 37 + 97 + 10 = 144, 10 px
    // into the band.
    const QColor fill = ColorToQColor(Report->Filter->DrawInfo[dsGroupHeader].BeginColor);
    // A tolerance of 8 cannot confuse two styles, since the fixture's fills differ by 0xC0, that
    // is 192, in at least one channel.
    EXPECT_NEAR(drawn.red(), fill.red(), 8);
    EXPECT_NEAR(drawn.green(), fill.green(), 8);
    EXPECT_NEAR(drawn.blue(), fill.blue(), 8);
}

TEST_P(GrupBazindaAyrintiliTest, ExportReadsBack)
{
    Choose(true, {true, false, false, false});
    // Hiding two of the eight columns leaves six, A to F, which is why the group header in row 5
    // is merged as A5:F5 below.
    Report->Filter->Goster_Plaka_No = Report->Filter->Goster_Gecis_Yonu = false;
    Report->Raporla();
    const QJsonObject o = Export();
    ASSERT_FALSE(o.isEmpty());
    const TReportFilter& F = *Report->Filter;
    // Tarih, Saat, Ad-Soyad, Kart No, Kapı Adı, Geçiş Durumu: columns 1 to 6
    const std::vector<std::tuple<int, int, QString, QString>> rows = {
        {1, 1, "GRUP BAZINDA AYRINTILI GEÇİŞ RAPORU", SheetRgb(F.DrawInfo[dsColumnHeader].BeginColor)},
        {4, 1, "Organizasyon:    Merkez", SheetRgb(F.DrawInfo[dsGroupHeader].BeginColor)},
        {5, 1, "Grup Adı:    Muhasebe", SheetRgb(F.DrawInfo[dsSubGroupHeader].BeginColor)},
        {6, 1, "Tarih", SheetRgb(F.DrawInfo[dsColumnHeader].BeginColor)},
        {7, 3, "Ali Yılmaz", "FFFFFF"},
        {8, 2, "08:00:00", "F6F6F6"},
        {9, 1, "Muhasebe   -   Toplam: 2 ", SheetRgb(F.DrawInfo[dsGroupTotal].BeginColor)},
        {10, 1, "Merkez   -   Toplam: 2 ", SheetRgb(F.DrawInfo[dsSubTotal].BeginColor)},
        {11, 1, "", ""},
        {12, 1, "Organizasyon:    Şube", SheetRgb(F.DrawInfo[dsGroupHeader].BeginColor)},
        {13, 1, "Grup Adı:    Satış", SheetRgb(F.DrawInfo[dsSubGroupHeader].BeginColor)},
        {15, 4, "2222", "FFFFFF"},
        {16, 4, "5000000000", "F6F6F6"},
        {17, 1, "Satış   -   Toplam: 2 ", SheetRgb(F.DrawInfo[dsGroupTotal].BeginColor)},
        {18, 1, "Şube   -   Toplam: 2 ", SheetRgb(F.DrawInfo[dsSubTotal].BeginColor)},
        {19, 1, "", ""},
        {20, 1, "Genel Toplam: 4 ", SheetRgb(F.DrawInfo[dsGrandTotal].BeginColor)},
    };
    for (const auto& [r, c, value, fill] : rows) {
        EXPECT_EQ(SheetAt(o, r, c), value) << r;
        // An empty fill is expected for the separator rows 11 and 19: they are left unpainted.
        EXPECT_EQ(SheetFill(o, r), fill) << r;
    }
    // The grand total in row 20 is the last row; nothing is written after it.
    EXPECT_EQ(o["rows"].toArray().size(), 20);
    // the blocks of data rows take the columns' alignments: date centred, name left
    for (int r : {7, 8, 15, 16}) {
        EXPECT_EQ(Align(o, r, 1), "center") << r;
        EXPECT_EQ(Align(o, r, 3), "left") << r;
    }
    EXPECT_TRUE(o["merged"].toArray().contains("A5:F5"));
}

// The print and sheet writers on rows of groups 1 and 3 given here: a group 3 change
// closes a block of its own, and a blank group text makes an empty path.
TEST_P(GrupBazindaAyrintiliTest, WritersOnGivenRows)
{
    // Builds a row without the database. Time and card are the same throughout, so only the groups
    // can open or close a block. The arrays hold groups 1 to 4 in order, with groups 2 and 4 left
    // at code 0.
    const auto row = [](const QString& Name, int64_t G1, const QString& T1, int64_t G3, const QString& T3) {
        TGrupKirilimi::TRow r;
        r.Person_Name = Name;
        r.Indeks = ReportSeed::Indeks(8, 0, 0);
        r.Card_Id = ReportSeed::EmptyCard;
        r.Code_Ozel_Grup = {G1, 0, G3, 0};
        r.Ozel_Grup_Text = {T1, "", T3, ""};
        return r;
    };
    // From P1 to P2 only group 3 changes (10 to 11), which closes "A > X" while group 1 stays
    // open. From P2 to P3 group 1 changes (1 to 2) while group 3 keeps 11, yet both subtotals are
    // written, since a change above closes what lies below.
    const TGrupKirilimi::TRows rows = {row("P0", 1, "A", 10, "X"), row("P1", 1, "A", 10, "X"),
                                       row("P2", 1, "A", 11, "Y"), row("P3", 2, "  ", 11, "Y")};
    Choose(false, {true, false, true, false});
    const TReportFilter& F = *Report->Filter;
    const TGroupName name = [](const TGrupKirilimi::TRow& R) { return R.Person_Name; };

    std::vector<QString> bands;
    // A report line read back below gives its controls but not its band, so the name of the model
    // is noted as the line is added.
    Rpt->OnAddLine = [&](QObject*, TLineIndex Line, TModelIndex Model, bool&) {
        for (int i = 0; i < Rpt->Models.Count(); ++i)
            if (Rpt->Models.Get_ModelLine(i)->Index == Model) {
                // Relies on line numbers that rise: a lower number coming later would cut off the
                // names behind it. A skipped number leaves an empty name, which Short prints as
                // "?".
                bands.resize(size_t(Line) + 1);
                bands[size_t(Line)] = Rpt->Models.Get_ModelLine(i)->Name;
            }
    };
    {
        // The 4 is the number of rows. The inner block ends this progress object before the sheet
        // writer makes its own on the same bar and label.
        TReportProgress progress(Bar, 4, Label);
        TGroupReport::Yazdirma_Satirlari(*Rpt, F, rows, TGrupKirilimi::mDetailed, name, progress);
    }
    std::vector<TPrintedLine> lines;
    // The writer was called directly, without a preview, so its lines are still in the report and
    // can be read here.
    for (int i = 0; i < Rpt->Lines.Count(); ++i) {
        TPrintedLine d{bands.at(size_t(i)), {}, {}};
        for (const TPrinterControl& c : Rpt->Lines.Get_ReportLine(i)->Controls) {
            d.Values[c.Name] = c.Data;
            d.Brush[c.Name] = c.Properties->Brush.Color;
        }
        lines.push_back(d);
    }
    // the empty path of group 1's blank text: "Toplam: " alone in print
    EXPECT_EQ(Short(lines),
              QStringList({"title", "G:  Grup Adı:     A > X", "H", "D:  P0", "D:  P1", "T:A > X   -   Toplam: 2  ", "-",
                           "G:  Grup Adı:     A > Y", "H", "D:  P2", "T:A > Y   -   Toplam: 1  ", "T:A   -   Toplam: 3  ",
                           "-", "G:  Grup Adı:" + QString(6, ' ') + "> Y", "H", "D:  P3", "T:> Y   -   Toplam: 1  ", "T:Toplam: 1  ", "-",
                           "T:Genel Toplam: 4  "}));
    // The subtotals are 2 and 1 under "A", then 3 for "A" itself, then 1 for "> Y" and 1 for the
    // blank group; the grand total is 3 + 1 = 4. The blank line follows the last subtotal of a
    // run, so none stands between "A > Y" and "A".
    ASSERT_EQ(lines.size(), 20u);
    // white, grey, white, grey across headers and subtotals
    const std::pair<size_t, TColor> stripes[] = {{3, 0xFFFFFF}, {4, 0xF6F6F6}, {9, 0xFFFFFF}, {15, 0xF6F6F6}};
    for (const auto& [line, colour] : stripes)
        EXPECT_EQ(lines[line].Brush.at("Ad_Soyad"), colour) << line;

    // the sheet: the blocks are the data rows since the last column headers
    {
        TReportProgress progress(Bar, 4, Label);
        TGroupReport::Sayfa_Yaz(F, Report->Border_Color, rows, TGrupKirilimi::mDetailed, name, progress);
    }
    // The writer hands over exactly one file; its path is needed to read the sheet back.
    ASSERT_EQ(Opened.size(), 1);
    const QJsonObject o = Openpyxl_Read(Sheet_Rows_Script, Opened[0]);
    ASSERT_FALSE(o.isEmpty());
    // row, column A, the name column's alignment: left inside a block only
    const std::vector<std::tuple<int, QString, QString>> sheetRows = {
        {4, "Grup Adı:    A > X", ""}, {5, "Tarih", "center"}, {6, "05.03.2024", "left"}, {7, "05.03.2024", "left"},
        {8, "A > X   -   Toplam: 2 ", ""}, {10, "Grup Adı:    A > Y", ""}, {11, "Tarih", "center"},
        {12, "05.03.2024", "left"}, {13, "A > Y   -   Toplam: 1 ", ""}, {14, "A   -   Toplam: 3 ", ""},
        {16, "Grup Adı:" + QString(5, ' ') + "> Y", ""}, {17, "Tarih", "center"}, {18, "05.03.2024", "left"},
        {19, "> Y   -   Toplam: 1 ", ""}, {20, "Toplam: 1 ", ""}, {22, "Genel Toplam: 4 ", ""}};
    for (const auto& [r, value, nameAlign] : sheetRows) {
        EXPECT_EQ(SheetAt(o, r, 1), value) << r;
        // An empty alignment in the table means that it is not compared for that row. The column
        // headers stay centred, which shows that a block starts below them.
        if (!nameAlign.isEmpty()) {
            EXPECT_EQ(Align(o, r, 3), nameAlign) << r;
        }
    }
    const std::pair<int, QString> sheetStripes[] = {{6, "FFFFFF"}, {7, "F6F6F6"}, {12, "FFFFFF"}, {18, "F6F6F6"}};
    for (const auto& [r, fill] : sheetStripes)
        EXPECT_EQ(SheetFill(o, r), fill) << r;
    EXPECT_EQ(o["rows"].toArray().size(), 22);
}

// Bodies written with TEST_P run only once their suite is instantiated with parameters.
PORTAVO_DB_TEST_SUITE(GrupBazindaAyrintiliTest);

TEST_P(GrupBazindaToplamTest, GroupTwoCountsPerGroupThroughAMacro)
{
    RunMacro(false, {false, true, false, false}, [&] { Report->Raporla(); });
    EXPECT_EQ(Columns(), QStringList({"Grup Adı", "Geçiş Sayısı"}));
    // The deepest chosen level gets no header or subtotal of its own: its groups are the data
    // rows, with their count. The two "Depo" groups stay two rows.
    EXPECT_EQ(GridRows(), (std::vector<QStringList>{{"Depo", "4"}, {"Depo", "1"}, {"Yönetim", "1"}, {"#", "1"},
                                                    {"#", "6", "6"}}));
    EXPECT_EQ(Report->Filter->Report_Type, 5); // its own filter back

    // groups 1 and 2: group 1 headers, the group 2 rows under them, group 1 subtotals
    RunMacro(false, {true, true, false, false}, [&] { Report->Raporla(); });
    // Group 601 now appears twice with 2 each, once under each group 1, where it counted 4 before.
    // Passages of persons without a group 1 are gone, so the total falls from 6 to 4.
    EXPECT_EQ(GridRows(), (std::vector<QStringList>{{"#", "3", " Muhasebe"}, {"Depo", "2"}, {"#", "5", "2", " Muhasebe"},
                                                    {"#", "1"}, {"#", "3", " Satış"}, {"Depo", "2"},
                                                    {"#", "5", "2", " Satış"}, {"#", "1"}, {"#", "6", "4"}}));
    ASSERT_TRUE(Window->ShowActive());
    TTestWindow::Pump();
    TTestWindow::SavePng(Grid, "GrupBazindaToplamGecisRaporu_" + EngineName());
}

TEST_P(GrupBazindaToplamTest, PrintAndSheetListEveryPassage)
{
    // Preview and export have to run inside the callback, while the macro's filter is in place;
    // the sheet's title "GRUP TOPLAMLARI" is the macro's caption in capitals.
    RunMacro(false, {false, true, false, false}, [&] {
        Report->Raporla();
        const std::vector<TPrintedLine> lines = Preview();
        // the vehicle's name alone; a separator only while group 1 of the last group had a code
        EXPECT_EQ(Short(lines),
                  QStringList({"title", "G:  Grup Adı:     Depo", "H", "D:  Ali Yılmaz", "D:  Ayşe O'Brien",
                               "D:  Ayşe O'Brien", "D:  Ali Yılmaz", "T:Depo   -   Toplam: 4  ", "-",
                               "G:  Grup Adı:     Depo", "H", "D:  34 ABC 12", "T:Depo   -   Toplam: 1  ",
                               "G:  Grup Adı:     Yönetim", "H", "D:  Can Demir", "T:Yönetim   -   Toplam: 1  ", "-",
                               "T:Genel Toplam: 6  "}));
        const QJsonObject o = Export();
        ASSERT_FALSE(o.isEmpty());
        const std::vector<std::tuple<int, int, QString>> cells = {
            {1, 1, "GRUP TOPLAMLARI"}, {4, 1, "Grup Adı:    Depo"}, {5, 1, "Tarih"}, {6, 3, "Ali Yılmaz"},
            {10, 1, "Depo   -   Toplam: 4 "}, {11, 1, ""}, {12, 1, "Grup Adı:    Depo"}, {14, 3, "34 ABC 12"},
            {15, 1, "Depo   -   Toplam: 1 "}, {16, 1, "Grup Adı:    Yönetim"}, {19, 1, "Yönetim   -   Toplam: 1 "},
            {21, 1, "Genel Toplam: 6 "}};
        for (const auto& [r, c, value] : cells)
            EXPECT_EQ(SheetAt(o, r, c), value) << r;
        // One row fewer than the detailed report's layout of the same groups would take, because
        // row 16 follows the subtotal in row 15 without a separator.
        EXPECT_EQ(o["rows"].toArray().size(), 21);
    });

    // no group: the grid holds the grand total only, the print every passage
    RunMacro(false, {false, false, false, false}, [&] {
        Report->Raporla();
        // With no level there is no group condition either, so persons without groups count too: 7
        // passages against 6 by group 2.
        EXPECT_EQ(GridRows(), (std::vector<QStringList>{{"#", "1"}, {"#", "6", "7"}}));
        const QStringList lines = Short(Preview());
        // Title, column headers, 7 passages, a blank line and the grand total make 11, so the last
        // two start at index 9.
        ASSERT_EQ(lines.size(), 11);
        EXPECT_EQ(lines.mid(0, 2), QStringList({"title", "H"}));
        EXPECT_EQ(lines.filter(QRegularExpression("^D:")).size(), 7);
        EXPECT_EQ(lines.mid(9), QStringList({"-", "T:Genel Toplam: 7  "}));
    });
}

TEST_P(GrupBazindaToplamTest, OrganisationAndGroupOneWritesNoGroupHeader)
{
    // Group 1 is the deepest level here and becomes the data rows, so no row of kind 3 or 5
    // appears; the organisation supplies header and subtotal.
    RunMacro(true, {true, false, false, false}, [&] { Report->Raporla(); });
    EXPECT_EQ(GridRows(), (std::vector<QStringList>{{"#", "2", "Merkez"}, {"Muhasebe", "2"}, {"#", "4", "2", "Merkez"},
                                                    {"#", "1"}, {"#", "2", "Şube"}, {"Satış", "2"},
                                                    {"#", "4", "2", "Şube"}, {"#", "1"}, {"#", "6", "4"}}));
}

PORTAVO_DB_TEST_SUITE(GrupBazindaToplamTest);
