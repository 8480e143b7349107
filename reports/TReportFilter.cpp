/*
 * Keeps the choices of one report and stores them as a section of a settings file, named by
 * Section_Name. The constructor sets today's period and the default styles, and Ayarlari_Oku
 * replaces values only if the section exists. Macros are filters of the same kind kept in a file
 * of their own, one section each. Reading, writing and Assign each list the fields by hand, so a
 * new stored field has to be added to all three under the same key.
 */
#include "reports/TReportFilter.h"

#include "controls/TWexoListMenu.h"
#include "core/Exception.h"
#include "core/TGlobals.h"
#include "core/TIniFileEx.h"
#include "core/TStringList.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"

namespace {

// Starts the section name of every macro that Makro_Kaydet saves.
const QString MacroPrefix = QStringLiteral("__MACRO__");

// The default look of one row kind. The constructor copies the table's entries into DrawInfo by
// position, so their order has to follow the ds constants.
struct TStyle
{
    TFontStyles Style;
    int Size;
    TColor FontColor, Begin, End;
    TTextAlignment Alignment;
};

// dsGroupHeader .. dsGrandTotal
constexpr TStyle Styles[6] = {
    {fsBold, 8, 0x000080, 0xF1E5DB, 0xF1E5DB, talLeftCenter},  {fsBold, 8, 0x3F3F3F, 0xDDF1EA, 0xDDF1EA, talLeftCenter},
    {0, 10, 0x3F3F3F, 0xE1ECEE, 0xDDF1EA, talCenter},          {fsBold, 8, 0x000080, 0xBCE4D7, 0xBCE4D7, talRightCenter},
    {fsBold, 8, 0x3F3F3F, 0xE1ECEE, 0xE1ECEE, talRightCenter}, {fsBold, 8, 0x0000FF, 0x59BB9B, 0x59BB9B, talRightCenter},
};

// Numbers are stored as text. Text that is no number gives 0, not Default, which stands in only
// for a missing key and takes the same way through the conversion.
int64_t readNumber(const TIniFileEx& Ini, const QString& Section, const QString& Key, const QString& Default)
{
    return tarnMath::Str_Int(Ini.ReadHex(Section, Key, Default), 0);
}

// Times are kept as whole seconds from 1 January of year 0.
QString timeText(TDateTime Value)
{
    return QString::number(tarnZaman::DateTimeToSecond(Value, false));
}

// A stored time that makes no date (no number reads as second 0 of year 0, which has no
// date) gives the default instead of failing the whole read.
TDateTime readTime(const TIniFileEx& Ini, const QString& Section, const QString& Key, TDateTime Default)
{
    try {
        // A missing key also passes through timeText and back, so the default then comes out in
        // whole seconds; only a value that fails to convert returns Default untouched.
        return tarnZaman::SecondToDateTime(readNumber(Ini, Section, Key, timeText(Default)), false);
    } catch (const EConvertError&) {
        return Default;
    }
}

} // namespace

// Gives a filter that can be used without any saved section: the period runs from 00:00:00.000 to
// 23:59:59.999 of the current day.
TReportFilter::TReportFilter(const QString& ASection_Name, const QString& AReport_Caption, uint8_t AReport_Type)
{
    int y, m, d, h, n, s, ms;
    // The clock is read once, so both ends belong to the same day even if midnight passes
    // meanwhile.
    tarnZaman::DecodeDateTime(tarnZaman::Now(), y, m, d, h, n, s, ms);
    Today_Begin = tarnZaman::EncodeDateTime(y, m, d);
    Today_End = tarnZaman::EncodeDateTime(y, m, d, 23, 59, 59, 999);
    Section_Name = ASection_Name;
    Report_Caption = AReport_Caption;
    Report_Type = AReport_Type;
    Begin_Time = Today_Begin;
    End_Time = Today_End;
    // Styles has six entries. DrawInfo must not grow beyond that without new entries, or the loop
    // would read past the table.
    for (size_t i = 0; i < DrawInfo.size(); ++i) {
        TReportFilterDrawInfo& di = DrawInfo[i];
        di.Font.Name = QStringLiteral("Tahoma");
        di.Font.Size = Styles[i].Size;
        di.Font.Style = Styles[i].Style;
        di.Font.Color = Styles[i].FontColor;
        di.BeginColor = Styles[i].Begin;
        di.EndColor = Styles[i].End;
        di.Alignment = Styles[i].Alignment;
    }
}

TReportFilter::~TReportFilter() = default;

// Any number other than 1, 2 or 3 gives the fourth group, 0 included. The reference points into
// this filter and ends with it.
const QString& TReportFilter::Code_Ozel_Grup(int N) const
{
    switch (N) {
    case 1:
        return Code_Ozel_Grup1;
    case 2:
        return Code_Ozel_Grup2;
    case 3:
        return Code_Ozel_Grup3;
    default:
        return Code_Ozel_Grup4;
    }
}

QString TReportFilter::SettingsFile()
{
    return TGlobals::SettingsFileName();
}

// Fills F from its own section. Once the section exists, a key missing from it takes the default
// written here, not the value F had before.
void TReportFilter::Ayarlari_Oku(const QString& FileName, TReportFilter& F, bool WithTimes)
{
    const TIniFileEx ini(FileName);
    const QString& sec = F.Section_Name;
    // Nothing saved yet: F keeps everything it was built with, its caption and type included.
    if (!ini.SectionExists(sec))
        return;
    // Without times the period stays as it was. TReportBase reads its filter this way, so a report
    // opens on today, while macros are read with their saved period.
    if (WithTimes) {
        F.Begin_Time = readTime(ini, sec, "Begin_Time", F.Today_Begin);
        F.End_Time = readTime(ini, sec, "End_Time", F.Today_End);
    }
    // A missing text key reads as empty, which the caption below follows too.
    const auto text = [&](const char* Key) { return ini.ReadHex(sec, Key, QString()); };
    const auto flag = [&](const char* Key, bool Default) { return ini.ReadBool(sec, Key, Default); };
    F.Report_Caption = text("Report_Caption");
    // Only the low eight bits are kept: a stored 10 stays 10, a stored 260 would become 4.
    F.Report_Type = uint8_t(int32_t(readNumber(ini, sec, "Report_Type", "0")));
    F.Macro_Report = flag("Macro_Report", false);
    F.Doors = text("Doors");
    F.Person_Name = text("Person_Name");
    F.Kart_No = readNumber(ini, sec, "Kart_No", "0");
    F.Plaka_No = text("Plaka_No");
    F.Code_Ozel_Grup1 = text("Code_Ozel_Grup1");
    F.Code_Ozel_Grup2 = text("Code_Ozel_Grup2");
    F.Code_Ozel_Grup3 = text("Code_Ozel_Grup3");
    F.Code_Ozel_Grup4 = text("Code_Ozel_Grup4");
    F.Code_Organization = readNumber(ini, sec, "Code_Organization", "0");
    F.Gecis_Yonu = int32_t(readNumber(ini, sec, "Gecis_Yonu", "0"));
    // With neither key saved, successful passages are selected and failed ones are not.
    F.Basarili_Gecisler = flag("Basarili_Gecisler", true);
    F.Basarisiz_Gecisler = flag("Basarisiz_Gecisler", false);
    F.Goster_Kart_No = flag("Goster_Kart_No", true);
    F.Goster_Ozel_Grup1 = flag("Goster_Ozel_Grup1", true);
    F.Goster_Ozel_Grup2 = flag("Goster_Ozel_Grup2", false);
    F.Goster_Ozel_Grup3 = flag("Goster_Ozel_Grup3", false);
    F.Goster_Ozel_Grup4 = flag("Goster_Ozel_Grup4", false);
    F.Goster_Gecis_Yonu = flag("Goster_Gecis_Yonu", false);
    F.Goster_Plaka_No = flag("Goster_Plaka_No", false);
    F.Goster_Gecis_Durumu = flag("Goster_Gecis_Durumu", true);
    F.Goster_Kart_No2 = flag("Goster_Kart_No2", false);
    F.Goster_Kapi_Bolgesi = flag("Goster_Kapi_Bolgesi", false);
    F.Goster_Tel1 = flag("Goster_Tel1", false);
    F.Goster_Tel2 = flag("Goster_Tel2", false);
    F.Grupla_Organizasyon = flag("Grupla_Organizasyon", true);
    F.Grupla_Ozel_Grup1 = flag("Grupla_Ozel_Grup1", true);
    F.Grupla_Ozel_Grup2 = flag("Grupla_Ozel_Grup2", false);
    F.Grupla_Ozel_Grup3 = flag("Grupla_Ozel_Grup3", false);
    F.Grupla_Ozel_Grup4 = flag("Grupla_Ozel_Grup4", false);
    F.Tek_Satirda_Goster = flag("Tek_Satirda_Goster", false);
    F.Toplam_Satirini_Goster = flag("Toplam_Satirini_Goster", false);
    // A missing or unreadable value gives 0, the list of persons inside.
    F.Inside_Outside_Status = uint8_t(int32_t(readNumber(ini, sec, "Inside_Outside_Status", "0")));
}

// Writes the section that Ayarlari_Oku reads. DrawInfo and the three values of Assign_Columns are
// not stored, so a filter read back has them as its constructor left them.
void TReportFilter::Ayarlari_Yaz(const QString& FileName, const TReportFilter& F)
{
    TIniFileEx ini(FileName);
    const QString& sec = F.Section_Name;
    // WriteHex and WriteBool are the counterparts of ReadHex and ReadBool in Ayarlari_Oku.
    // Changing a key's kind on one side only would make sections already saved read wrongly.
    const auto text = [&](const char* Key, const QString& Value) { ini.WriteHex(sec, Key, Value); };
    const auto flag = [&](const char* Key, bool Value) { ini.WriteBool(sec, Key, Value); };
    text("Report_Caption", F.Report_Caption);
    text("Report_Type", QString::number(int32_t(F.Report_Type)));
    flag("Macro_Report", F.Macro_Report);
    // The times are written in every case; whether they count is decided when reading, by
    // WithTimes.
    text("Begin_Time", timeText(F.Begin_Time));
    text("End_Time", timeText(F.End_Time));
    text("Doors", F.Doors);
    text("Person_Name", F.Person_Name);
    text("Kart_No", QString::number(F.Kart_No));
    text("Plaka_No", F.Plaka_No);
    text("Code_Ozel_Grup1", F.Code_Ozel_Grup1);
    text("Code_Ozel_Grup2", F.Code_Ozel_Grup2);
    text("Code_Ozel_Grup3", F.Code_Ozel_Grup3);
    text("Code_Ozel_Grup4", F.Code_Ozel_Grup4);
    text("Code_Organization", QString::number(F.Code_Organization));
    text("Gecis_Yonu", QString::number(F.Gecis_Yonu));
    flag("Basarili_Gecisler", F.Basarili_Gecisler);
    flag("Basarisiz_Gecisler", F.Basarisiz_Gecisler);
    flag("Goster_Kart_No", F.Goster_Kart_No);
    flag("Goster_Ozel_Grup1", F.Goster_Ozel_Grup1);
    flag("Goster_Ozel_Grup2", F.Goster_Ozel_Grup2);
    flag("Goster_Ozel_Grup3", F.Goster_Ozel_Grup3);
    flag("Goster_Ozel_Grup4", F.Goster_Ozel_Grup4);
    flag("Goster_Gecis_Yonu", F.Goster_Gecis_Yonu);
    flag("Goster_Plaka_No", F.Goster_Plaka_No);
    flag("Goster_Gecis_Durumu", F.Goster_Gecis_Durumu);
    flag("Goster_Kart_No2", F.Goster_Kart_No2);
    flag("Goster_Kapi_Bolgesi", F.Goster_Kapi_Bolgesi);
    flag("Goster_Tel1", F.Goster_Tel1);
    flag("Goster_Tel2", F.Goster_Tel2);
    flag("Grupla_Organizasyon", F.Grupla_Organizasyon);
    flag("Grupla_Ozel_Grup1", F.Grupla_Ozel_Grup1);
    flag("Grupla_Ozel_Grup2", F.Grupla_Ozel_Grup2);
    flag("Grupla_Ozel_Grup3", F.Grupla_Ozel_Grup3);
    flag("Grupla_Ozel_Grup4", F.Grupla_Ozel_Grup4);
    flag("Tek_Satirda_Goster", F.Tek_Satirda_Goster);
    flag("Toplam_Satirini_Goster", F.Toplam_Satirini_Goster);
    text("Inside_Outside_Status", QString::number(int32_t(F.Inside_Outside_Status)));
}

// Goes by Section_Name alone; the filter's other values play no part.
void TReportFilter::Ayarlari_Sil(const QString& FileName, const TReportFilter& Filter)
{
    TIniFileEx(FileName).EraseSection(Filter.Section_Name);
}

// Takes over the choices but not Section_Name, so a report that was given a macro's values still
// saves into its own section. Today_Begin, Today_End and Macros stay as they are too. A null
// Source changes nothing.
void TReportFilter::Assign(const TReportFilter* Source)
{
    if (!Source)
        return;
    const TReportFilter& S = *Source;
    Report_Caption = S.Report_Caption;
    Report_Type = S.Report_Type;
    Macro_Report = S.Macro_Report;
    Begin_Time = S.Begin_Time;
    End_Time = S.End_Time;
    Doors = S.Doors;
    Door_Access_Groups = S.Door_Access_Groups;
    Person_Name = S.Person_Name;
    Kart_No = S.Kart_No;
    Plaka_No = S.Plaka_No;
    Code_Ozel_Grup1 = S.Code_Ozel_Grup1;
    Code_Ozel_Grup2 = S.Code_Ozel_Grup2;
    Code_Ozel_Grup3 = S.Code_Ozel_Grup3;
    Code_Ozel_Grup4 = S.Code_Ozel_Grup4;
    Code_Organization = S.Code_Organization;
    Gecis_Yonu = S.Gecis_Yonu;
    Basarili_Gecisler = S.Basarili_Gecisler;
    Basarisiz_Gecisler = S.Basarisiz_Gecisler;
    Goster_Kart_No = S.Goster_Kart_No;
    Goster_Ozel_Grup1 = S.Goster_Ozel_Grup1;
    Goster_Ozel_Grup2 = S.Goster_Ozel_Grup2;
    Goster_Ozel_Grup3 = S.Goster_Ozel_Grup3;
    Goster_Ozel_Grup4 = S.Goster_Ozel_Grup4;
    Goster_Gecis_Yonu = S.Goster_Gecis_Yonu;
    Goster_Plaka_No = S.Goster_Plaka_No;
    Goster_Gecis_Durumu = S.Goster_Gecis_Durumu;
    Goster_Kart_No2 = S.Goster_Kart_No2;
    Goster_Kapi_Bolgesi = S.Goster_Kapi_Bolgesi;
    Goster_Tel1 = S.Goster_Tel1;
    Goster_Tel2 = S.Goster_Tel2;
    Grupla_Organizasyon = S.Grupla_Organizasyon;
    Grupla_Ozel_Grup1 = S.Grupla_Ozel_Grup1;
    Grupla_Ozel_Grup2 = S.Grupla_Ozel_Grup2;
    Grupla_Ozel_Grup3 = S.Grupla_Ozel_Grup3;
    Grupla_Ozel_Grup4 = S.Grupla_Ozel_Grup4;
    Tek_Satirda_Goster = S.Tek_Satirda_Goster;
    Toplam_Satirini_Goster = S.Toplam_Satirini_Goster;
    Inside_Outside_Status = S.Inside_Outside_Status;
    Assign_Columns(S);
    for (size_t i = 0; i < DrawInfo.size(); ++i)
        DrawInfo[i].Assign(S.DrawInfo[i]);
}

// Copies just the values that no settings file holds, and leaves the user's choices in this filter
// alone.
void TReportFilter::Assign_Columns(const TReportFilter& Source)
{
    Direction_Column = Source.Direction_Column;
    Status_Column = Source.Status_Column;
    Door_Access_Groups = Source.Door_Access_Groups;
}

// Reads the macro file anew into Macros and offers each macro in the list and the menu, either of
// which may be null. Only Macros is emptied here: entries of an earlier call stay in Items and
// ListMenu unless the caller removes them.
void TReportFilter::Makrolari_Yukle(TStringList* Items, TWexoListMenu* ListMenu)
{
    const QString file = TGlobals::MacroFileName();
    const QStringList sections = TIniFileEx(file).ReadSections();
    Macros.Clear();
    // Every section of the file is taken as a macro; the prefix is not checked.
    for (const QString& section : sections) {
        // The empty caption and the type 10 last only until the read below, which replaces both
        // because the section is known to exist.
        auto* macro = Macros.Add(new TReportFilter(section, QString(), 10));
        // Has to come before the entries are added, since the caption they show is read here. The
        // entries carry the pointer held in Macros, not a copy.
        Ayarlari_Oku(file, *macro, true);
        if (Items)
            Items->AddObject(macro->Report_Caption, macro);
        if (ListMenu)
            ListMenu->MenuItems().Add(macro->Report_Caption, macro);
    }
}

// Makes the section name from the caption. Captions that become equal after this conversion share
// one section, so saving the second replaces the first.
QString TReportFilter::Macro_Section(const QString& Caption)
{
    // Upper case comes before the prefix test, which is case-sensitive; a typed __macro__ would
    // otherwise not be recognised.
    QString s = tarnStr::Buyuk_Harfe_Cevir_Ingilizce(tarnStr::Bosluk_At(tarnStr::Trim(Caption)));
    // A loop, because the prefix may stand there more than once: __MACRO____MACRO__AYLIK is cut to
    // AYLIK, and the result is __MACRO__AYLIK.
    while (s.startsWith(MacroPrefix))
        s.remove(0, MacroPrefix.size());
    return MacroPrefix + s;
}

// Changes the Section_Name of the filter passed in. After a change of caption this writes a new
// section and the old one stays in the file, so Makro_Sil has to run before this, while the filter
// still has the old name.
void TReportFilter::Makro_Kaydet(TReportFilter& Macro)
{
    Macro.Section_Name = Macro_Section(Macro.Report_Caption);
    Ayarlari_Yaz(TGlobals::MacroFileName(), Macro);
}

void TReportFilter::Makro_Sil(const TReportFilter& Macro)
{
    Ayarlari_Sil(TGlobals::MacroFileName(), Macro);
}

// Makes an empty filter for a macro that is yet to be filled. It has no section name until
// Makro_Kaydet derives one from the caption. The deleter is a plain function pointer, so the
// delete itself is compiled here and not at the caller.
std::unique_ptr<TReportFilter, void (*)(TReportFilter*)> TReportFilter::Make_Macro_Holder()
{
    return {new TReportFilter(QString(), QString(), 10), [](TReportFilter* F) { delete F; }};
}
