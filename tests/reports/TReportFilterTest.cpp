/*
 * Checks how a report's filter is created, stored in an ini file, read back, copied and kept as a
 * macro. Each test works in its own temporary home folder, so the settings and macro files start
 * out missing. The table from AllFields and the helpers SetAll and ExpectSameStored carry the
 * field by field comparisons. They keep apart two sets of defaults: the values a new filter has,
 * and the values a read gives when the section exists but a key is missing.
 */
#include "controls/TWexoListMenu.h"
#include "core/TGlobals.h"
#include "core/TIniFileEx.h"
#include "core/TStringList.h"
#include "core/tarnZaman.h"
#include "reports/TReportFilter.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

class ReportFilterTest : public ::testing::Test
{
protected:
    // Has to be set before a file name is asked for, so that settings and macros land in the
    // temporary folder.
    void SetUp() override { qputenv("PORTAVO_HOME", Home.path().toUtf8()); }
    // The folder goes away with the fixture, and the variable must not go on pointing to it for
    // later tests in the same process.
    void TearDown() override { qunsetenv("PORTAVO_HOME"); }

    static QString Raw(const QString& File)
    {
        QFile f(File);
        // Opened without the text flag, so the line ends stay as the \r\n that the checks look
        // for.
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll());
    }

    // The stored form of WriteHex: the hex of the hex of each character.
    static QString HexHex(const QString& Text)
    {
        // "7" has the code 37 in hex, and the characters "3" and "7" have 33 and 37, so it is
        // stored as 3337.
        return QString::fromLatin1(Text.toLatin1().toHex().toUpper().toHex().toUpper());
    }

    QTemporaryDir Home;
};

struct TFilterField
{
    const char* Name;
    // Numbers and switches both come back as int64_t, so one table and one comparison serve them
    // all.
    std::function<int64_t(const TReportFilter&)> Get;
    // What the constructor gives. The 7 for Report_Type is the type the test passes in, not a
    // general default.
    int64_t Created;
    int64_t Missing; // the section exists, the key does not
};

const std::vector<TFilterField>& AllFields()
{
    // A field whose two numbers differ shows which path set it: Gecis_Yonu is 3 in a new filter
    // and 0 after a read without its key, and Goster_Ozel_Grup1 goes from off to on. The two
    // column numbers stay at -1 either way.
    static const std::vector<TFilterField> fields = {
        {"Report_Type", [](const TReportFilter& F) { return F.Report_Type; }, 7, 0},
        {"Macro_Report", [](const TReportFilter& F) { return F.Macro_Report; }, 0, 0},
        {"Kart_No", [](const TReportFilter& F) { return F.Kart_No; }, 0, 0},
        {"Code_Organization", [](const TReportFilter& F) { return F.Code_Organization; }, 0, 0},
        {"Gecis_Yonu", [](const TReportFilter& F) { return F.Gecis_Yonu; }, 3, 0},
        {"Basarili_Gecisler", [](const TReportFilter& F) { return F.Basarili_Gecisler; }, 1, 1},
        {"Basarisiz_Gecisler", [](const TReportFilter& F) { return F.Basarisiz_Gecisler; }, 0, 0},
        {"Goster_Kart_No", [](const TReportFilter& F) { return F.Goster_Kart_No; }, 1, 1},
        {"Goster_Ozel_Grup1", [](const TReportFilter& F) { return F.Goster_Ozel_Grup1; }, 0, 1},
        {"Goster_Ozel_Grup2", [](const TReportFilter& F) { return F.Goster_Ozel_Grup2; }, 0, 0},
        {"Goster_Ozel_Grup4", [](const TReportFilter& F) { return F.Goster_Ozel_Grup4; }, 0, 0},
        {"Goster_Gecis_Yonu", [](const TReportFilter& F) { return F.Goster_Gecis_Yonu; }, 1, 0},
        {"Goster_Plaka_No", [](const TReportFilter& F) { return F.Goster_Plaka_No; }, 1, 0},
        {"Goster_Gecis_Durumu", [](const TReportFilter& F) { return F.Goster_Gecis_Durumu; }, 1, 1},
        {"Goster_Kart_No2", [](const TReportFilter& F) { return F.Goster_Kart_No2; }, 0, 0},
        {"Goster_Kapi_Bolgesi", [](const TReportFilter& F) { return F.Goster_Kapi_Bolgesi; }, 0, 0},
        {"Goster_Tel1", [](const TReportFilter& F) { return F.Goster_Tel1; }, 0, 0},
        {"Goster_Tel2", [](const TReportFilter& F) { return F.Goster_Tel2; }, 0, 0},
        {"Grupla_Organizasyon", [](const TReportFilter& F) { return F.Grupla_Organizasyon; }, 1, 1},
        {"Grupla_Ozel_Grup1", [](const TReportFilter& F) { return F.Grupla_Ozel_Grup1; }, 0, 1},
        {"Grupla_Ozel_Grup3", [](const TReportFilter& F) { return F.Grupla_Ozel_Grup3; }, 0, 0},
        {"Tek_Satirda_Goster", [](const TReportFilter& F) { return F.Tek_Satirda_Goster; }, 0, 0},
        {"Toplam_Satirini_Goster", [](const TReportFilter& F) { return F.Toplam_Satirini_Goster; }, 0, 0},
        {"Inside_Outside_Status", [](const TReportFilter& F) { return F.Inside_Outside_Status; }, 0, 0},
        {"Direction_Column", [](const TReportFilter& F) { return F.Direction_Column; }, -1, -1},
        {"Status_Column", [](const TReportFilter& F) { return F.Status_Column; }, -1, -1},
    };
    return fields;
}

// Every stored field away from both its Create and its missing-key value.
void SetAll(TReportFilter& F)
{
    F.Report_Caption = "Gece Vardiyası";
    F.Report_Type = 4;
    F.Macro_Report = true;
    F.Begin_Time = tarnZaman::EncodeDateTime(2000, 1, 1);
    // The milliseconds are there to be lost: times are stored in whole seconds.
    F.End_Time = tarnZaman::EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
    F.Doors = "11,12";
    F.Person_Name = "ayşe";
    F.Kart_No = 5000000000LL;
    F.Plaka_No = "34 ABC 12";
    F.Code_Ozel_Grup1 = "1";
    F.Code_Ozel_Grup2 = "2,3";
    F.Code_Ozel_Grup3 = "4";
    F.Code_Ozel_Grup4 = "5";
    F.Code_Organization = 200;
    F.Gecis_Yonu = 2;
    F.Basarili_Gecisler = false;
    F.Basarisiz_Gecisler = true;
    F.Goster_Kart_No = false;
    F.Goster_Ozel_Grup2 = F.Goster_Ozel_Grup3 = F.Goster_Ozel_Grup4 = true;
    F.Goster_Gecis_Durumu = false;
    F.Goster_Kart_No2 = F.Goster_Kapi_Bolgesi = F.Goster_Tel1 = F.Goster_Tel2 = true;
    F.Grupla_Organizasyon = false;
    F.Grupla_Ozel_Grup2 = F.Grupla_Ozel_Grup3 = F.Grupla_Ozel_Grup4 = true;
    F.Tek_Satirda_Goster = F.Toplam_Satirini_Goster = true;
    F.Inside_Outside_Status = 1;
    // These two switches are already on in a new filter. Their missing-key value is off, so a key
    // lost in the file would still be noticed.
    F.Goster_Gecis_Yonu = true;
    F.Goster_Plaka_No = true;
}

// Leaves out the section name and the time range, because these are meant to differ in some uses;
// the callers check them on their own.
void ExpectSameStored(const TReportFilter& A, const TReportFilter& B)
{
    EXPECT_EQ(A.Report_Caption, B.Report_Caption);
    EXPECT_EQ(A.Doors, B.Doors);
    EXPECT_EQ(A.Person_Name, B.Person_Name);
    EXPECT_EQ(A.Plaka_No, B.Plaka_No);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(A.Code_Ozel_Grup(n), B.Code_Ozel_Grup(n)) << n;
    for (const TFilterField& f : AllFields())
        EXPECT_EQ(f.Get(A), f.Get(B)) << f.Name;
    // These three switches have no entry in the table.
    EXPECT_EQ(A.Goster_Ozel_Grup3, B.Goster_Ozel_Grup3);
    EXPECT_EQ(A.Grupla_Ozel_Grup2, B.Grupla_Ozel_Grup2);
    EXPECT_EQ(A.Grupla_Ozel_Grup4, B.Grupla_Ozel_Grup4);
}

} // namespace

TEST_F(ReportFilterTest, CreateValuesAgainstMissingKeyValues)
{
    TReportFilter created("Rapor_A", "Başlık", 7);
    int y, m, d, h, n, s, ms;
    tarnZaman::DecodeDateTime(created.Today_End, y, m, d, h, n, s, ms);
    EXPECT_EQ(QList<int>({h, n, s, ms}), QList<int>({23, 59, 59, 999}));
    EXPECT_EQ(created.Begin_Time, created.Today_Begin);
    EXPECT_EQ(created.End_Time, created.Today_End);
    EXPECT_EQ(tarnZaman::DateOf(created.Today_Begin), created.Today_Begin);

    // a section that does not exist changes nothing
    TReportFilter untouched("Rapor_A", "Başlık", 7);
    // At this point there is no settings file, so the filter keeps what the constructor gave it.
    untouched.Ayarlari_Oku(true);
    TReportFilter section("Rapor_A", "Başlık", 7);
    // A single key is enough to make the section exist, which turns the read of the other keys to
    // their missing-key values.
    TIniFileEx(TGlobals::SettingsFileName()).WriteHex("Rapor_A", "Doors", "5");
    section.Ayarlari_Oku(true);

    for (const TFilterField& f : AllFields()) {
        EXPECT_EQ(f.Get(created), f.Created) << f.Name;
        EXPECT_EQ(f.Get(untouched), f.Created) << f.Name;
        EXPECT_EQ(f.Get(section), f.Missing) << f.Name;
    }
    EXPECT_EQ(untouched.Report_Caption, "Başlık");
    // The caption given to the constructor does not survive such a read: a missing key makes it
    // empty.
    EXPECT_EQ(section.Report_Caption, "");
    EXPECT_EQ(section.Doors, "5");
    // the time range is read only when asked, and a missing key gives today's bounds
    EXPECT_EQ(section.Begin_Time, section.Today_Begin);
    EXPECT_EQ(section.Section_Name, "Rapor_A");
}

TEST_F(ReportFilterTest, DrawStyles)
{
    TReportFilter f("", "", 10);
    // Holds for each style the look that the constructor sets up. Equal begin and end colours mean
    // an even background; the column header has two different ones.
    struct
    {
        TReportDrawStyle Style;
        int Size;
        TFontStyles FontStyle;
        TColor FontColor, Begin, End;
        TTextAlignment Alignment;
    } const cases[] = {
        {dsGroupHeader, 8, fsBold, 0x000080, 0xF1E5DB, 0xF1E5DB, talLeftCenter},
        {dsSubGroupHeader, 8, fsBold, 0x3F3F3F, 0xDDF1EA, 0xDDF1EA, talLeftCenter},
        {dsColumnHeader, 10, 0, 0x3F3F3F, 0xE1ECEE, 0xDDF1EA, talCenter},
        {dsSubTotal, 8, fsBold, 0x000080, 0xBCE4D7, 0xBCE4D7, talRightCenter},
        {dsGroupTotal, 8, fsBold, 0x3F3F3F, 0xE1ECEE, 0xE1ECEE, talRightCenter},
        {dsGrandTotal, 8, fsBold, 0x0000FF, 0x59BB9B, 0x59BB9B, talRightCenter},
    };
    for (const auto& c : cases) {
        const auto& di = f.DrawInfo[size_t(c.Style)];
        EXPECT_EQ(di.Font.Name, "Tahoma") << c.Style;
        EXPECT_EQ(di.Font.Size, c.Size) << c.Style;
        EXPECT_EQ(di.Font.Style, c.FontStyle) << c.Style;
        EXPECT_EQ(di.Font.Color, c.FontColor) << c.Style;
        EXPECT_EQ(di.BeginColor, c.Begin) << c.Style;
        EXPECT_EQ(di.EndColor, c.End) << c.Style;
        EXPECT_EQ(di.Alignment, c.Alignment) << c.Style;
    }
    // An entry on its own, outside a filter, starts as black text of size 8 on white, before a
    // style is applied.
    const TReportFilter::TReportFilterDrawInfo plain;
    EXPECT_EQ(plain.Font.Size, 8);
    EXPECT_EQ(plain.Font.Color, clBlack);
    EXPECT_EQ(plain.BeginColor, 0xFFFFFFu);
    EXPECT_EQ(plain.Alignment, talLeftCenter);
}

TEST_F(ReportFilterTest, SettingsRoundTripWithoutTimesAndMacroWithTimes)
{
    TReportFilter saved("Ayrintili_Gecis_Raporu", "Ayrıntılı", 0);
    SetAll(saved);
    saved.Ayarlari_Yaz();

    TReportFilter read("Ayrintili_Gecis_Raporu", "", 0);
    // The range is in the file all the same, as StoredForm shows; false makes the read pass over
    // it.
    read.Ayarlari_Oku(false);
    ExpectSameStored(saved, read);
    // a report's own range stays today's
    EXPECT_EQ(read.Begin_Time, read.Today_Begin);
    EXPECT_EQ(read.End_Time, read.Today_End);

    // the same filter as a macro restores its range to the second
    TReportFilter::Makro_Kaydet(saved);
    TReportFilter holder("", "", 10);
    // Both targets may be null, in which case the macros are loaded into the holder alone.
    holder.Makrolari_Yukle(nullptr, nullptr);
    ASSERT_EQ(holder.Macros.Count(), 1);
    const TReportFilter& macro = *holder.Macros[0];
    ExpectSameStored(saved, macro);
    // The section comes from the caption "Gece Vardiyası", not from the section name the filter
    // was made with.
    EXPECT_EQ(macro.Section_Name, "__MACRO__GECEVARDIYASI");
    EXPECT_EQ(macro.Begin_Time, saved.Begin_Time);
    // The stored value has whole seconds, so the 999 milliseconds set before are gone.
    EXPECT_EQ(macro.End_Time, tarnZaman::EncodeDateTime(2024, 2, 29, 23, 59, 59));
}

TEST_F(ReportFilterTest, StoredForm)
{
    TReportFilter f("Log_Islemleri_Raporu", "Log", 7);
    // Times are stored as seconds since the start of year 0. Up to 2000 that is 2000 * 365 + 485
    // leap days = 730485 days, times 86400 gives 63113904000. This does not fit into 32 bits.
    f.Begin_Time = tarnZaman::EncodeDateTime(2000, 1, 1);
    f.Macro_Report = true;
    f.Ayarlari_Yaz();
    const QString raw = Raw(TGlobals::SettingsFileName());
    EXPECT_TRUE(raw.contains("[Log_Islemleri_Raporu]\r\n")) << raw.toStdString();
    EXPECT_TRUE(raw.contains("\r\nReport_Type=3337\r\n")) << raw.toStdString();
    EXPECT_TRUE(raw.contains("\r\nBegin_Time=" + HexHex("63113904000") + "\r\n")) << raw.toStdString();
    // Switches are written as a plain 0 or 1, not in the hex form of numbers and texts.
    EXPECT_TRUE(raw.contains("\r\nMacro_Report=1\r\n"));
    EXPECT_TRUE(raw.contains("\r\nGoster_Tel1=0\r\n"));
    // keys in the written order
    EXPECT_LT(raw.indexOf("Report_Caption="), raw.indexOf("Report_Type="));
    EXPECT_LT(raw.indexOf("End_Time="), raw.indexOf("Doors="));
    EXPECT_LT(raw.indexOf("Toplam_Satirini_Goster="), raw.indexOf("Inside_Outside_Status="));

    // a number key that is no number reads as 0; a switch reads any non-zero number
    TIniFileEx ini(TGlobals::SettingsFileName());
    // Goes through WriteHex so that the key has the right form and just its content is no number.
    ini.WriteHex(f.Section_Name, "Gecis_Yonu", "abc");
    ini.WriteHex(f.Section_Name, "Begin_Time", "x");
    ini.WriteString(f.Section_Name, "Goster_Tel1", "7");
    TReportFilter read(f.Section_Name, "", 0);
    read.Ayarlari_Oku(true);
    // 0 and not the 3 of a new filter, because the key exists.
    EXPECT_EQ(read.Gecis_Yonu, 0);
    // second 0 of year 0 makes no date: the default instead of a failed read
    EXPECT_EQ(read.Begin_Time, read.Today_Begin);
    // Converting the original end to seconds and back drops its milliseconds, which gives the
    // value the file can hold.
    EXPECT_EQ(read.End_Time, tarnZaman::SecondToDateTime(tarnZaman::DateTimeToSecond(f.End_Time, false), false));
    EXPECT_TRUE(read.Goster_Tel1);
    // The reading filter was made with type 0, so the 7 comes from the file.
    EXPECT_EQ(read.Report_Type, 7);

    TReportFilter::Ayarlari_Sil(TGlobals::SettingsFileName(), f);
    EXPECT_FALSE(TIniFileEx(TGlobals::SettingsFileName()).SectionExists(f.Section_Name));
}

TEST_F(ReportFilterTest, MacroSectionNames)
{
    // Whitespace goes, letters become plain capitals (Ş to S, ı to I), prefixes at the start are
    // stripped however many there are, and one is put in front. The first caption becomes
    // "__MACRO____MACRO__XY" on the way and ends as "__MACRO__XY". A prefix further in is kept, as
    // the last case shows, and an empty caption leaves the bare prefix.
    const std::pair<QString, QString> cases[] = {
        {"  __macro____MACRO__x  y ", "__MACRO__XY"},
        {"", "__MACRO__"},
        {"Gece\tvardiya\r\n", "__MACRO__GECEVARDIYA"},
        {"__MACRO__", "__MACRO__"},
        {"Şoför Çıkışları", "__MACRO__SOFORCIKISLARI"},
        {"x__MACRO__", "__MACRO__X__MACRO__"},
    };
    for (const auto& [caption, section] : cases)
        EXPECT_EQ(TReportFilter::Macro_Section(caption), section) << caption.toStdString();
}

TEST_F(ReportFilterTest, MacrosListInFileOrderAndShareSections)
{
    const auto save = [](const QString& Caption, uint8_t Type) {
        TReportFilter m("", Caption, Type);
        m.Macro_Report = true;
        // a style change is never stored
        m.DrawInfo[dsGrandTotal].BeginColor = 0x123456;
        TReportFilter::Makro_Kaydet(m);
        return m.Section_Name;
    };
    save("Zeta", 2);
    save("alfa", 5);
    save("Beta", 9);
    save("  ALFA ", 6); // the same section as "alfa": written over in its place

    TReportFilter holder("", "", 10);
    TStringList items;
    TWexoListMenu menu;
    holder.Makrolari_Yukle(&items, &menu);
    // Four saves make three macros, since the captions "alfa" and "  ALFA " lead to the same
    // section.
    ASSERT_EQ(holder.Macros.Count(), 3);
    // The caption is listed as it was last typed, with its spaces, though the section name ignores
    // them. The place in the list is that of the first save.
    EXPECT_EQ(items.Texts(), QStringList({"Zeta", "  ALFA ", "Beta"}));
    EXPECT_EQ(menu.MenuItems().Count(), 3);
    for (int i = 0; i < 3; ++i) {
        // List and menu refer to the holder's own objects instead of copies. Reloading replaces
        // these objects, so the two have to be filled again with it.
        EXPECT_EQ(items.Objects(i), holder.Macros[i]);
        EXPECT_EQ(menu.MenuItems()[i]->ItemObject, holder.Macros[i]);
        EXPECT_EQ(menu.MenuItems()[i]->Caption, items.Strings(i));
        // The colour set before saving is not in the file, so the loaded macro shows the default
        // of its style.
        EXPECT_EQ(holder.Macros[i]->DrawInfo[dsGrandTotal].BeginColor, 0x59BB9Bu);
        EXPECT_TRUE(holder.Macros[i]->Macro_Report);
    }
    EXPECT_EQ(holder.Macros[1]->Report_Type, 6);

    // deleting leaves the object; the reload drops it
    TReportFilter* alfa = holder.Macros[1];
    // Removes the section from the file, while the holder's list keeps its three objects until the
    // next load.
    TReportFilter::Makro_Sil(*alfa);
    EXPECT_EQ(holder.Macros.Count(), 3);
    holder.Makrolari_Yukle(nullptr, nullptr);
    ASSERT_EQ(holder.Macros.Count(), 2);
    EXPECT_EQ(holder.Macros[1]->Report_Caption, "Beta");
    // a new one comes last; a section without Report_Type is a report of type 0
    TIniFileEx(TGlobals::MacroFileName()).WriteHex("__MACRO__YENI", "Report_Caption", "Yeni");
    // The section written by hand has a caption and nothing else, and is still listed.
    holder.Makrolari_Yukle(nullptr, nullptr);
    ASSERT_EQ(holder.Macros.Count(), 3);
    EXPECT_EQ(holder.Macros[2]->Report_Caption, "Yeni");
    EXPECT_EQ(holder.Macros[2]->Report_Type, 0);
    // a missing file lists nothing
    QFile::remove(TGlobals::MacroFileName());
    holder.Makrolari_Yukle(nullptr, nullptr);
    EXPECT_EQ(holder.Macros.Count(), 0);
}

TEST_F(ReportFilterTest, AssignCopiesAllButSectionAndDayBounds)
{
    TReportFilter source("Kaynak", "", 0);
    SetAll(source);
    // SetAll leaves these fields alone, so they are set here to be seen in the copy.
    source.Direction_Column = 4;
    source.Status_Column = 5;
    source.Door_Access_Groups = "7,8";
    source.DrawInfo[dsSubTotal].Font.Size = 12;
    source.DrawInfo[dsSubTotal].EndColor = 0x010203;
    source.DrawInfo[dsSubTotal].Alignment = talLeft;

    TReportFilter target("Hedef", "Hedef Başlık", 3);
    // A null source is allowed and changes nothing.
    target.Assign(nullptr);
    EXPECT_EQ(target.Report_Caption, "Hedef Başlık");
    EXPECT_EQ(target.Report_Type, 3);

    target.Assign(&source);
    ExpectSameStored(source, target);
    // The target keeps its own section, so saving it later does not write over the source's
    // settings.
    EXPECT_EQ(target.Section_Name, "Hedef");
    EXPECT_EQ(target.Begin_Time, source.Begin_Time);
    EXPECT_EQ(target.Door_Access_Groups, "7,8");
    EXPECT_EQ(target.DrawInfo[dsSubTotal].Font.Size, 12);
    EXPECT_EQ(target.DrawInfo[dsSubTotal].EndColor, 0x010203u);
    EXPECT_EQ(target.DrawInfo[dsSubTotal].Alignment, talLeft);

    TReportFilter columns("C", "", 0);
    // Takes over the two column numbers and the access groups; the doors stay empty, although the
    // source has some.
    columns.Assign_Columns(source);
    EXPECT_EQ(columns.Direction_Column, 4);
    EXPECT_EQ(columns.Status_Column, 5);
    EXPECT_EQ(columns.Door_Access_Groups, "7,8");
    EXPECT_EQ(columns.Doors, "");
}
