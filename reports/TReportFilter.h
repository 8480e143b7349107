#pragma once
// What one report lists and how it looks: the time range, the selection, the optional
// columns and groupings, and six row styles. A report keeps its filter in a section of
// Settings.ini named by its settings key; a saved macro is a whole filter in a section
// of Makro.ini whose name starts with "__MACRO__". Text and number values go through
// the hex form of TIniFileEx, switches as "1"/"0", times as seconds from year 0.

#include "core/TList.h"
#include "core/Types.h"
#include "core/tarnGoruntu.h"
#include "platform/TFont.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class TStringList;
class TWexoListMenu;

// Indexes of TReportFilter::DrawInfo.
enum TReportDrawStyle { dsGroupHeader, dsSubGroupHeader, dsColumnHeader, dsSubTotal, dsGroupTotal, dsGrandTotal };

class TReportFilter
{
public:
    class TReportFilterDrawInfo
    {
    public:
        TFont Font; // Tahoma 8, no style, black
        // The grid paints a horizontal gradient between the two; print and sheet use BeginColor.
        TColor BeginColor = 0xFFFFFF;
        TColor EndColor = 0xFFFFFF;
        TTextAlignment Alignment = talLeftCenter;

        TReportFilterDrawInfo() { Font.Color = clBlack; }
        void Assign(const TReportFilterDrawInfo& Source) { *this = Source; }
    };

    using TReportFilters = TList<TReportFilter>;

    // Report_Type 10 marks a filter that is no report (the macro holder, a macro not read yet).
    TReportFilter(const QString& Section_Name, const QString& Report_Caption, uint8_t Report_Type);
    ~TReportFilter();
    TReportFilter(const TReportFilter&) = delete;
    TReportFilter& operator=(const TReportFilter&) = delete;

    TDateTime Today_Begin = 0; // today 00:00:00.000 when made
    TDateTime Today_End = 0;   // today 23:59:59.999 when made
    QString Section_Name;
    QString Report_Caption;
    uint8_t Report_Type = 0;
    bool Macro_Report = false;
    TDateTime Begin_Time = 0;
    TDateTime End_Time = 0;
    QString Doors; // door codes joined by ","
    QString Person_Name; // in the index form of the person search
    int64_t Kart_No = 0;
    QString Plaka_No;
    QString Code_Ozel_Grup1, Code_Ozel_Grup2, Code_Ozel_Grup3, Code_Ozel_Grup4;
    int64_t Code_Organization = 0;
    // 0 all, 1 entries, 2 exits, 3 permitted, 4 refused; -1 where there is no choice.
    int32_t Gecis_Yonu = 3;
    bool Basarili_Gecisler = true;
    bool Basarisiz_Gecisler = false;
    bool Goster_Kart_No = true;
    bool Goster_Ozel_Grup1 = false, Goster_Ozel_Grup2 = false, Goster_Ozel_Grup3 = false, Goster_Ozel_Grup4 = false;
    bool Goster_Gecis_Yonu = true;
    bool Goster_Plaka_No = true;
    bool Goster_Gecis_Durumu = true;
    bool Goster_Kart_No2 = false;
    bool Goster_Kapi_Bolgesi = false;
    bool Goster_Tel1 = false;
    bool Goster_Tel2 = false;
    bool Grupla_Organizasyon = true;
    bool Grupla_Ozel_Grup1 = false, Grupla_Ozel_Grup2 = false, Grupla_Ozel_Grup3 = false, Grupla_Ozel_Grup4 = false;
    bool Tek_Satirda_Goster = false;
    bool Toplam_Satirini_Goster = false;
    uint8_t Inside_Outside_Status = 0; // 0 inside, 1 outside
    // Set by the last listing; never stored.
    int32_t Direction_Column = -1;
    int32_t Status_Column = -1;
    QString Door_Access_Groups;
    std::array<TReportFilterDrawInfo, 6> DrawInfo;
    // The loaded macros; used only in the macro holder.
    TReportFilters Macros;

    // The special-group code lists 1 to 4 by number.
    const QString& Code_Ozel_Grup(int N) const;

    // A missing section leaves Filter as it is; a missing key gives that key's own value.
    static void Ayarlari_Oku(const QString& FileName, TReportFilter& Filter, bool WithTimes);
    void Ayarlari_Oku(bool WithTimes) { Ayarlari_Oku(SettingsFile(), *this, WithTimes); }
    // Writes every stored key into the filter's section; the section is not erased first.
    static void Ayarlari_Yaz(const QString& FileName, const TReportFilter& Filter);
    void Ayarlari_Yaz() { Ayarlari_Yaz(SettingsFile(), *this); }
    static void Ayarlari_Sil(const QString& FileName, const TReportFilter& Filter);

    // Everything but the section name, the day bounds and the macros; null does nothing.
    void Assign(const TReportFilter* Source);
    void Assign_Columns(const TReportFilter& Source);

    // On the macro holder: reloads Macros from Makro.ini in the file's section order and
    // lists them (caption, filter) in Items and ListMenu when given.
    void Makrolari_Yukle(TStringList* Items, TWexoListMenu* ListMenu);
    // Names Macro's section from its caption, then writes it into Makro.ini.
    static void Makro_Kaydet(TReportFilter& Macro);
    static void Makro_Sil(const TReportFilter& Macro);
    // "__MACRO__" and the caption without blanks or control characters, in upper case,
    // with any leading copies of the prefix dropped.
    static QString Macro_Section(const QString& Caption);
    // The container's macro holder ("", "", 10) in the container's holder type.
    static std::unique_ptr<TReportFilter, void (*)(TReportFilter*)> Make_Macro_Holder();

private:
    static QString SettingsFile();
};
