/*
 * Lists passages grouped by person or by door, optionally under organisations, and gives the same
 * grouping to the grid, the print and the spreadsheet. Sorgu_Hazirla orders the statement so that
 * each group comes as one run of rows, Sorgu_Olustur reads them into FRows, and Yuru walks them
 * once, counting and calling a TYazici that formats for its own output. Print and sheet work from
 * the FRows of the last listing and return at once when it is empty. Every output takes its
 * columns from Shown_Columns, whose order ties a cell to its column by position.
 */
#include "reports/TGrupluGecisRaporu.h"

#include "controls/TTarnGrid.h"
#include "core/TADOQueryRS.h"
#include "core/TDBDialect.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnStr.h"
#include "model/TMainClass.h"
#include "report_engine/TExcel.h"
#include "report_engine/TPrinterReportControl.h"
#include "reports/TAyrintiliGecisRaporu.h"
#include "reports/TReportGrid.h"
#include "reports/TReportQuery.h"
#include "reports/TReportScheme.h"

namespace {

using enum TGecisSatiri::TColumn;

// One column in its three outputs. The tables below are indexed by column id, so an entry must
// stay at its position; an empty entry holds the place of a column that Shown_Columns does not
// give for that breakdown. The widths are independent of each other: a person's date column has 70
// in the grid, 120 in print and 13 on the sheet.
struct TGroupedColumnDef
{
    const char16_t* Caption;     // print and sheet; null: the special group's title
    const char16_t* GridCaption; // null: as Caption
    const char16_t* Control;
    int GridWidth;
    TTextAlignment GridAlignment;
    int PrintWidth;
    TQenAlignment PrintAlignment;
    double SheetWidth;
    int64_t SheetAlignment;
};

// Per person: date, time, plate, door, direction, result.
const TGroupedColumnDef PersonColumns[cCount] = {
    {u"Tarih", nullptr, u"Tarih", 70, talCenter, 120, itaCenter, 13, xlCenter},
    {u"Saat", nullptr, u"Saat", 60, talCenter, 120, itaCenter, 10, xlCenter},
    {},
    {u"Plaka No", u"Araç Plaka No", u"Plaka", 80, talLeftCenter, 120, itaCenter, 13, xlCenter},
    {},
    {},
    {},
    {},
    {},
    {u"Kapı Adı", nullptr, u"Kapı_Adı", 80, talLeftCenter, 250, itaLeftCenter, 20, xlLeft},
    {u"Geçiş Yönü", nullptr, u"Geçiş_Yönü", 80, talLeftCenter, 120, itaLeftCenter, 12, xlLeft},
    {u"Geçiş Durumu", nullptr, u"Geçiş_Durumu", 200, talLeftCenter, 500, itaLeftCenter, 80, xlLeft},
};

// Per door: the person's details take the door's place.
const TGroupedColumnDef DoorColumns[cCount] = {
    {u"Tarih", nullptr, u"Tarih", 70, talCenter, 80, itaCenter, 13, xlCenter},
    {u"Saat", nullptr, u"Saat", 60, talCenter, 60, itaCenter, 10, xlCenter},
    {u"Ad-Soyad", nullptr, u"Ad_Soyad", 80, talLeftCenter, 175, itaLeftCenter, 25, xlLeft},
    {u"Plaka No", u"Araç Plaka No", u"Plaka", 80, talLeftCenter, 90, itaCenter, 13, xlCenter},
    {u"Kart No", nullptr, u"Kart_No", 80, talLeftCenter, 105, itaLeftCenter, 15, xlLeft},
    {nullptr, nullptr, u"Özel_Grup1", 70, talLeftCenter, 120, itaLeftCenter, 17, xlLeft},
    {nullptr, nullptr, u"Özel_Grup2", 70, talLeftCenter, 120, itaLeftCenter, 17, xlLeft},
    {nullptr, nullptr, u"Özel_Grup3", 70, talLeftCenter, 120, itaLeftCenter, 17, xlLeft},
    {nullptr, nullptr, u"Özel_Grup4", 70, talLeftCenter, 120, itaLeftCenter, 17, xlLeft},
    {},
    {u"Geçiş Yönü", nullptr, u"Geçiş_Yönü", 80, talLeftCenter, 80, itaLeftCenter, 12, xlLeft},
    {u"Geçiş Durumu", nullptr, u"Geçiş_Durumu", 200, talLeftCenter, 300, itaLeftCenter, 50, xlLeft},
};

// Id is used as an array index without a range check, so it must lie between 0 and cCount - 1. Any
// breakdown other than kKisi gets the door table.
const TGroupedColumnDef& GroupedColumn(TGrupluGecisRaporu::TKirilim K, int Id)
{
    return K == TGrupluGecisRaporu::kKisi ? PersonColumns[Id] : DoorColumns[Id];
}

// N counts from 0 for the first special group. Without a MainClass the title is empty rather than
// an error.
QString Group_Title(int N)
{
    return MainClass ? MainClass->Departmanlar().Baslik(N) : QString();
}

QString GroupedCaption(TGrupluGecisRaporu::TKirilim K, int Id, bool Grid)
{
    const TGroupedColumnDef& c = GroupedColumn(K, Id);
    // The grid may have its own wording: the plate column reads "Araç Plaka No" there and "Plaka
    // No" in print and on the sheet.
    if (Grid && c.GridCaption)
        return QString::fromUtf16(c.GridCaption);
    // A null caption is taken for a special group, whose title number is the distance from
    // cOzel_Grup1: the third group's column is cOzel_Grup1 + 2 and gets Group_Title(2). This needs
    // the four group ids to stay consecutive.
    return c.Caption ? QString::fromUtf16(c.Caption) : Group_Title(Id - cOzel_Grup1);
}

// A column's value on a row; the print puts two blanks before the left-aligned texts.
QString Value(TGrupluGecisRaporu::TKirilim K, int Id, const TGrupluGecisRaporu::TRow& R, bool Print)
{
    // The other columns take nothing from the name argument here, so they get an empty one; only
    // cAd_Soyad depends on how the breakdown builds a person's name.
    if (Id != cAd_Soyad)
        return R.Value(Id, QString(), Print);
    return R.Value(Id,
                   K == TGrupluGecisRaporu::kKisi ? TPersonelBazindaAyrintiliGecisRaporu::Kisi_Adi(R)
                                                  : TKapiBazindaAyrintiliGecisRaporu::Kisi_Adi(R),
                   Print);
}

// Both breakdowns print with these same bands, the door report too; what differs is the text and
// the columns put into them. Rapor_Onizleme loads all seven before the first line is added.
const QString TitleBand = QStringLiteral("Rapor_Başlığı_Ayrıntılı_Personel_Geçiş_Raporu");
const QString OrganisationBand = QStringLiteral("Başlık_Ayrıntılı_Personel_Geçiş_Raporu_Organizasyon");
const QString GroupedGroupBand = QStringLiteral("Başlık_Ayrıntılı_Personel_Geçiş_Raporu_Ad_Soyad");
const QString HeaderBand = QStringLiteral("Başlık_Ayrıntılı_Personel_Geçiş_Raporu");
const QString DataBand = QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu");
const QString TotalBand = QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu_Toplam");
const QString BlankBand = QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu_Boş");
const QString GroupedPageName = QStringLiteral("Sayfa No");

// "Name   -   " before a total, when there is a name.
QString Named(const QString& Name)
{
    // Trimmed before the test, so a name of blanks counts as no name and leaves no lone dash
    // before the total.
    const QString n = tarnStr::Trim(Name);
    return n.isEmpty() ? QString() : n + "   -   ";
}

// The header's leading words: "Personel Adı:" or "Kapı Adı:".
QString Header_Word(TGrupluGecisRaporu::TKirilim K)
{
    return K == TGrupluGecisRaporu::kKisi ? QStringLiteral("Personel Adı:") : QStringLiteral("Kapı Adı:");
}

// --- the three writers

class TGridYazici : public TGrupluGecisRaporu::TYazici
{
public:
    // Keeps references to the report and to the column list, so both must outlive the writer.
    TGridYazici(const TGrupluGecisRaporu& R, const std::vector<int>& Shown) : FReport(R), FShown(Shown) {}

    // The rows in walk order, captions and passages mixed. They are gathered first and handed to
    // the grid in one call by Grid_Doldur.
    std::vector<TReportScheme::TGridRow> Entries;

    void Organizasyon(const QString& Text) override
    {
        // Kept for Organizasyon_Toplami. The walk closes an organisation before it announces the
        // next one, so the text still belongs to the organisation being totalled.
        FOrganisation = tarnStr::Trim(Text);
        Caption({FReport.Marker_2, FOrganisation});
    }
    void Baslik(const TGrupluGecisRaporu::TBaslik& B) override
    {
        // A person's caption has seven pieces, marker and name first, then the card and the four
        // groups. Pieces that are not shown stay in as empty strings, so each keeps its position;
        // a door's caption has just the first two.
        TPiecesArray data{FReport.Marker_3, B.Ad};
        if (FReport.Kirilim() == TGrupluGecisRaporu::kKisi)
            data << B.Kart << B.Gruplar[0] << B.Gruplar[1] << B.Gruplar[2] << B.Gruplar[3];
        Caption(data);
    }
    void Satir(const TGrupluGecisRaporu::TRow& R, int64_t) override
    {
        TReportScheme::TGridRow e;
        for (int id : FShown)
            e.Cells << Value(FReport.Kirilim(), id, R, false);
        // The row's object number is made from the direction and the event of the passage; caption
        // rows carry 0 instead.
        e.Object = TAyrintiliGecisRaporu::Row_Object(R.Direction, R.Event);
        Entries.push_back(std::move(e));
    }
    void Grup_Toplami(const TGrupluGecisRaporu::TBaslik& B, int64_t Sayi) override
    {
        // In the total captions the count comes right after the marker and the name last, the
        // reverse of the header captions, where the name follows the marker.
        Caption({FReport.Marker_5, QString::number(Sayi), B.Ad});
    }
    void Organizasyon_Toplami(const QString&, int64_t Sayi) override
    {
        Caption({FReport.Marker_4, QString::number(Sayi), FOrganisation});
    }
    void Bos() override { Caption({FReport.Marker_1}); }
    void Genel_Toplam(int64_t Toplam) override { Caption({FReport.Marker_6, QString::number(Toplam)}); }

private:
    void Caption(const TPiecesArray& Data) { Entries.push_back({Data, {}, 0}); }

    const TGrupluGecisRaporu& FReport;
    const std::vector<int>& FShown;
    QString FOrganisation;
};

// Adds one report line per call. FData and FShown must describe the same columns in the same
// order, because a value is set by its position in FShown.
class TPrintYazici : public TGrupluGecisRaporu::TYazici
{
public:
    TPrintYazici(TPrinterReportControl& Rpt, const TReportFilter& F, TGrupluGecisRaporu::TKirilim K,
                 TReportScheme::TDataBand& Data, const std::vector<int>& Shown)
        : FRpt(Rpt), FFilter(F), FKirilim(K), FData(Data), FShown(Shown)
    {
    }

    void Organizasyon(const QString& Text) override
    {
        Line(OrganisationBand);
        FRpt.Lines.SetValue(QStringLiteral("Organizasyon"), "  Organizasyon:    " + Text);
    }
    void Baslik(const TGrupluGecisRaporu::TBaslik& B) override
    {
        Line(GroupedGroupBand);
        FRpt.Lines.SetValue(QStringLiteral("Ad_Soyad"), "  " + Header_Word(FKirilim) + "    " + B.Ad +
                                                            TGrupluGecisRaporu::Bolumler(B, false));
        // The column headers are repeated under every group header, since each group is a table of
        // its own.
        Line(HeaderBand);
    }
    void Satir(const TGrupluGecisRaporu::TRow& R, int64_t Sayi) override
    {
        // Sayi starts again at 0 in each group, so the striping does too and every group begins
        // with the same shade. When Add returns false there is no line to fill and the values are
        // skipped.
        if (!FData.Add(TReportScheme::Stripe(Sayi)))
            return;
        for (size_t k = 0; k < FShown.size(); ++k)
            FData.Set(int(k), Value(FKirilim, FShown[k], R, true));
    }
    void Grup_Toplami(const TGrupluGecisRaporu::TBaslik& B, int64_t Sayi) override
    {
        // Without organisations a person's printed total carries no name; a door's always does.
        const bool named = FKirilim == TGrupluGecisRaporu::kKapi || FFilter.Grupla_Organizasyon;
        Total((named ? Named(B.Ad) : QString()) + "Toplam: " + QString::number(Sayi) + "  ", dsGroupTotal);
    }
    void Organizasyon_Toplami(const QString& Text, int64_t Sayi) override
    {
        Total(Named(Text) + "Toplam: " + QString::number(Sayi) + "  ", dsSubTotal);
    }
    void Bos() override { Line(BlankBand); }
    void Genel_Toplam(int64_t Toplam) override
    {
        Total("Genel Toplam: " + QString::number(Toplam) + "  ", dsGrandTotal);
    }

private:
    void Line(const QString& Band) { FRpt.Lines.Add(Band, GroupedPageName); }
    void Total(const QString& Text, TReportDrawStyle Style)
    {
        // Every total shares one band; the draw settings passed here are what set group,
        // organisation and grand totals apart.
        TReportScheme::Total_Line(FRpt, TotalBand, Text, &FFilter.DrawInfo[size_t(Style)]);
    }

    TPrinterReportControl& FRpt;
    const TReportFilter& FFilter;
    TGrupluGecisRaporu::TKirilim FKirilim;
    TReportScheme::TDataBand& FData;
    const std::vector<int>& FShown;
};

// Writes at the sheet's own row cursor. Methods that do not pass the row on to a TReportSheet call
// that moves it must advance FSheet.Row themselves, as Total and Bos do.
class TSheetYazici : public TGrupluGecisRaporu::TYazici
{
public:
    TSheetYazici(TReportSheet& Sheet, const TReportFilter& F, TGrupluGecisRaporu::TKirilim K,
                 const std::vector<int>& Shown)
        : FSheet(Sheet), FFilter(F), FKirilim(K), FShown(Shown)
    {
    }

    void Organizasyon(const QString& Text) override { FSheet.Organisation_Row(Text); }
    void Baslik(const TGrupluGecisRaporu::TBaslik& B) override
    {
        FSheet.Band_Row(Header_Word(FKirilim) + "   " + B.Ad + TGrupluGecisRaporu::Bolumler(B, false),
                        dsSubGroupHeader);
        FSheet.Header_Row();
    }
    void Satir(const TGrupluGecisRaporu::TRow& R, int64_t Sayi) override
    {
        for (size_t k = 0; k < FShown.size(); ++k)
            FSheet.Cell(int(k), Value(FKirilim, FShown[k], R, false));
        FSheet.Stripe_Row(TReportScheme::Stripe(Sayi));
    }
    void Grup_Toplami(const TGrupluGecisRaporu::TBaslik& B, int64_t Sayi) override
    {
        // Read before Total moves the cursor on. With the total going to row 12, the block
        // formatted below ends at row 11, the last passage, and the total keeps its own style.
        const int row = FSheet.Row;
        Total(Named(B.Ad) + "Toplam:  " + QString::number(Sayi) + " ", dsGroupTotal);
        // the group's block, formatted once
        FSheet.Format_Block(FSheet.Start_Row, row - 1);
    }
    void Organizasyon_Toplami(const QString& Text, int64_t Sayi) override
    {
        Total(Named(Text) + "Toplam:  " + QString::number(Sayi) + " ", dsSubTotal);
    }
    // A blank row is a step of the cursor; nothing is written to it.
    void Bos() override { ++FSheet.Row; }
    void Genel_Toplam(int64_t Toplam) override
    {
        // The cursor is not moved on here, because the walk makes this its last call.
        FSheet.Total_Row(FSheet.Row, "Genel Toplam:  " + QString::number(Toplam) + " ",
                         FFilter.DrawInfo[dsGrandTotal]);
    }

private:
    void Total(const QString& Text, TReportDrawStyle Style)
    {
        FSheet.Total_Row(FSheet.Row, Text, FFilter.DrawInfo[size_t(Style)]);
        ++FSheet.Row;
    }

    TReportSheet& FSheet;
    const TReportFilter& FFilter;
    TGrupluGecisRaporu::TKirilim FKirilim;
    const std::vector<int>& FShown;
};

} // namespace

// --- the walk

TGrupluGecisRaporu::TBaslik TGrupluGecisRaporu::Baslik_Yap(const TRow& R, TKirilim K, const TReportFilter& F)
{
    // A door's header is its name alone. A person's header also takes over the card and the
    // special groups, which Shown_Columns therefore leaves out of that report's columns.
    TBaslik b;
    if (K == kKapi) {
        b.Ad = tarnStr::Trim(R.Door_Name);
        return b;
    }
    b.Ad = TPersonelBazindaAyrintiliGecisRaporu::Kisi_Adi(R);
    // The card comes from the row the header is made from, the first of its group; by the
    // statement's order that is the person's newest listed passage. Older cards of the same person
    // do not show.
    if (F.Goster_Kart_No) {
        const QString card = TReportScheme::Card_Text(R.Card_Id);
        if (!card.isEmpty())
            b.Kart = "Kart No:  " + card;
    }
    const bool groups[4] = {F.Goster_Ozel_Grup1, F.Goster_Ozel_Grup2, F.Goster_Ozel_Grup3, F.Goster_Ozel_Grup4};
    // A chosen group without a text still gives its title and colon, so Bolumler does not drop it,
    // whereas a card without a text leaves Kart empty and disappears.
    for (size_t n = 0; n < 4; ++n)
        if (groups[n])
            b.Gruplar[n] = Group_Title(int(n)) + ":  " + tarnStr::Trim(R.Ozel_Grup_Text[n]);
    return b;
}

QString TGrupluGecisRaporu::Bolumler(const TBaslik& B, bool Kirp)
{
    // Each part brings its own leading separator, so the result can be put straight behind the
    // name: a card "Kart No:  12" alone gives "     |     Kart No:  12". Blank parts are skipped
    // with their separator, and a door, having no parts, gives an empty string. Kirp decides only
    // whether the kept text is trimmed.
    QString out;
    for (const QString* t : {&B.Kart, &B.Gruplar[0], &B.Gruplar[1], &B.Gruplar[2], &B.Gruplar[3]}) {
        const QString trimmed = tarnStr::Trim(*t);
        if (!trimmed.isEmpty())
            out += "     |     " + (Kirp ? trimmed : *t);
    }
    return out;
}

// Needs rows sorted by organisation (when grouping) and then by key, since a group ends where the
// key changes. Two passages of door 5 under organisation 1 and one under organisation 2 give:
// organisation, header, rows 0 and 1, group total 2, organisation total 2, blank, organisation,
// header, row 0, totals 1 and 1, blank, grand total 3. With no rows the closing calls still come,
// with an empty header and zero counts.
int64_t TGrupluGecisRaporu::Yuru(const std::vector<TRow>& Rows, TKirilim K, const TReportFilter& F, TYazici& Y,
                                 TReportProgress* Progress)
{
    const bool grouping = F.Grupla_Organizasyon;
    // 0 means that no organisation, or below no key, is open yet, so real codes are expected to be
    // positive.
    int64_t organisation = 0;
    QString organisationText;
    int64_t key = 0;
    TBaslik header;
    int64_t total = 0, count = 0, organisationCount = 0;
    for (const TRow& r : Rows) {
        if (Progress)
            Progress->Step();
        // Without grouping this stays false for every row, and the organisation calls are not
        // made.
        const bool newOrganisation = grouping && r.Code_Parent_Organizasyon != organisation;
        // A door can pass under several organisations: a new organisation closes its group too.
        if (key > 0 && (r.Anahtar != key || newOrganisation))
            Y.Grup_Toplami(header, count);
        if (newOrganisation) {
            // The first organisation has nothing before it to close. The total must come before
            // the assignments below, which replace the text and the count it reports.
            if (organisation > 0) {
                Y.Organizasyon_Toplami(organisationText, organisationCount);
                Y.Bos();
            }
            organisationCount = 0;
            // Forgetting the key makes the test below open a new header even when the same door
            // goes on under the new organisation. It also holds back the blank line there, as one
            // was already written after the organisation's total.
            key = 0;
            organisation = r.Code_Parent_Organizasyon;
            organisationText = r.Organizasyon_Text;
            Y.Organizasyon(organisationText);
        }
        if (r.Anahtar != key) {
            if (key > 0)
                Y.Bos();
            count = 0;
            key = r.Anahtar;
            // Kept until the group closes, so that its total is named after this group and not
            // after the row that ended it.
            header = Baslik_Yap(r, K, F);
            Y.Baslik(header);
        }
        // Passed before it is raised, so the first passage of a group gets 0 and the writers'
        // striping starts from there.
        Y.Satir(r, count);
        ++total;
        ++count;
        if (grouping)
            ++organisationCount;
    }
    // The loop closes a group only when a different one follows, so the last group and
    // organisation are closed here.
    Y.Grup_Toplami(header, count);
    if (grouping)
        Y.Organizasyon_Toplami(organisationText, organisationCount);
    Y.Bos();
    Y.Genel_Toplam(total);
    if (Progress)
        Progress->Finish();
    // Equals the number of rows, since each one is counted once.
    return total;
}

// --- the report

TGrupluGecisRaporu::TGrupluGecisRaporu(TTarnGrid* AGrid, int64_t ABorder_Color, TKirilim K, const QString& Section,
                                       const QString& Caption, int Type)
    : TReportBase(AGrid, ABorder_Color, Section, Caption, Type),
      FKirilim(K)
{
}

// The breakdown passed here picks the column table, the statement's key and the header word;
// section, caption and type number go on to the base class.
TPersonelBazindaAyrintiliGecisRaporu::TPersonelBazindaAyrintiliGecisRaporu(TTarnGrid* Grid, int64_t Border_Color)
    : TGrupluGecisRaporu(Grid, Border_Color, kKisi, QStringLiteral("Personel_Bazinda_Ayrintili_Gecis_Raporu"),
                         QStringLiteral("Personel Bazında Ayrıntılı Geçiş Raporu"), 2)
{
}

// The plain name is enough here; the vehicle's name and the group type are not looked at, unlike
// in the door report.
QString TPersonelBazindaAyrintiliGecisRaporu::Kisi_Adi(const TRow& Row)
{
    return tarnStr::Trim(Row.Person_Name);
}

TKapiBazindaAyrintiliGecisRaporu::TKapiBazindaAyrintiliGecisRaporu(TTarnGrid* Grid, int64_t Border_Color)
    : TGrupluGecisRaporu(Grid, Border_Color, kKapi, QStringLiteral("Kapi_Bazinda_Ayrintili_Gecis_Raporu"),
                         QStringLiteral("Kapı Bazında Ayrıntılı Geçiş Raporu"), 3)
{
}

// Uses the naming of the detailed report, which also gets the vehicle's name and the group type.
QString TKapiBazindaAyrintiliGecisRaporu::Kisi_Adi(const TRow& Row)
{
    return TAyrintiliGecisRaporu::Kisi_Adi(Row.Person_Name, Row.Person_Name_Car, Row.Group_Type);
}

std::vector<int> TGrupluGecisRaporu::Shown_Columns() const
{
    const TReportFilter& F = *Filter;
    const bool door = FKirilim == kKapi;
    // Listed by column id, so the order must be that of the enum and of the two column tables.
    // Date and time are always in, so the result is never empty. A person's report with only the
    // direction chosen gives 0, 1, 9, 10: date, time, door, direction.
    const bool shown[cCount] = {true,
                                      true,
                                      door,
                                      F.Goster_Plaka_No,
                                      door && F.Goster_Kart_No,
                                      door && F.Goster_Ozel_Grup1,
                                      door && F.Goster_Ozel_Grup2,
                                      door && F.Goster_Ozel_Grup3,
                                      door && F.Goster_Ozel_Grup4,
                                      !door,
                                      F.Goster_Gecis_Yonu,
                                      F.Goster_Gecis_Durumu};
    std::vector<int> out;
    for (int id = 0; id < TGecisSatiri::cCount; ++id)
        if (shown[id])
            out.push_back(id);
    return out;
}

void TGrupluGecisRaporu::Rapor_Sutunlari()
{
    // Both are cleared first because either column may be hidden, and an index from an earlier
    // column set would then point at some other column.
    Filter->Direction_Column = -1;
    Filter->Status_Column = -1;
    bool first = true;
    for (int id : Shown_Columns()) {
        const TGroupedColumnDef& c = GroupedColumn(FKirilim, id);
        // the first column clears the old ones and is the jump column
        Grid->AddCol(first, GroupedCaption(FKirilim, id, true), 0xFFFFFF, c.GridWidth, c.GridAlignment, first, nullptr);
        first = false;
        // The column just added is the last one, so its index is the column count less one. It
        // depends on which optional columns come before it and cannot be a constant.
        if (id == cGecis_Yonu)
            Filter->Direction_Column = Grid->ColCount() - 1;
        else if (id == cGecis_Durumu)
            Filter->Status_Column = Grid->ColCount() - 1;
    }
}

void TGrupluGecisRaporu::Raporla()
{
    // The steps are handed over as callbacks: emptying the rows, building the columns, then
    // reading and filling.
    TReportScheme::Listele(
        Grid, Grid_Draw, [this] { FRows.clear(); }, [this] { Rapor_Sutunlari(); }, [this] { Sorgu_Olustur(); });
}

void TGrupluGecisRaporu::Sorgu_Hazirla(TADOQuery& Q)
{
    const bool door = FKirilim == kKapi;
    Q.SQL.Clear();
    Q.SQL.Add("SELECT");
    // The first field is the group key, read into Anahtar. Sorgu_Olustur reads by position, so a
    // field added, removed or moved in this list must change there as well.
    Q.SQL.Add(QString(door ? "Logs.Code_Doors" : "Logs.Code_Persons") +
              ", Logs.Direction, Logs.Card_Id, Logs.Log_Hour, Logs.Event, Logs.Person_Name, Logs.Door_Name, "
              "Logs.Plaka_No, Logs.Person_Name_Car, Logs.Group_Type, Logs.Indeks,");
    Q.SQL.Add("Person.Code_Parent_Organizasyon, Person.Organizasyon_Text, Person.Ozel_Grup1_Text, "
              "Person.Ozel_Grup2_Text, Person.Ozel_Grup3_Text, Person.Ozel_Grup4_Text");
    Q.SQL.Add(" FROM Logs AS Logs, Persons AS Person");
    Q.SQL.Add("WHERE (Person.Group_Type IN (2, 3)) AND (Logs.Code_Persons = Person.Code) AND (Logs.Indeks BETWEEN "
              ":Begin_Time AND :End_Time)");
    TReportQuery::Kosul_Ekle(Q, *Filter, TReportQuery::kHepsi);
    // The code follows the name, so persons (doors) of one name do not interleave and
    // each gets one header; passages of the same second keep one order.
    const QString key = door ? TDBDialect::OrderTerm("Logs.Door_Name", false) + ", Logs.Code_Doors"
                             : TDBDialect::OrderTerm("Person.Index_Ad_Soyad", false) + ", Logs.Code_Persons";
    // Logs.Id settles the order of passages with an equal Indeks, so repeated listings agree.
    const QString newest = TDBDialect::OrderTerm("Logs.Indeks", true) + ", Logs.Id DESC";
    // The organisation must lead the order when grouping: Yuru opens a new block at every change
    // of it, and rows sorted by name first would split one organisation into many blocks.
    if (Filter->Grupla_Organizasyon)
        Q.SQL.Add("ORDER BY " + TDBDialect::OrderTerm("Person.Code_Parent_Organizasyon", false) + ", " + key + ", " +
                  newest);
    else
        Q.SQL.Add("ORDER BY " + key + ", " + newest);
}

QString TGrupluGecisRaporu::Sorgu_Metni()
{
    // A throwaway query that serves only to collect the same statement the listing runs.
    TADOQuery q(nullptr);
    Sorgu_Hazirla(q);
    return q.SQL.Text();
}

void TGrupluGecisRaporu::Sorgu_Olustur()
{
    // Emptied before reading, so a failed statement does not leave the rows of an earlier listing
    // for print and sheet.
    FRows.clear();
    // Fields by position, in the order of the statement.
    TReportScheme::Kayitlari_Oku(
        [this](TADOQuery& Q) { Sorgu_Hazirla(Q); },
        [this](TADOQueryRS& Q) {
            TRow r;
            // Starts at 0 for each record and moves on with every field() call, so the reads below
            // must stay in this sequence, even for a value no longer wanted.
            int i = 0;
            const auto field = [&]() -> TADORecordsetField& { return Q.Fields(i++); };
            r.Anahtar = field().AsLargeInt();
            r.Direction = field().AsInteger();
            r.Card_Id = field().AsLargeInt();
            r.Log_Hour = field().AsDateTime();
            r.Event = field().AsInteger();
            r.Person_Name = field().AsString();
            r.Door_Name = field().AsString();
            r.Plaka_No = field().AsString();
            r.Person_Name_Car = field().AsString();
            r.Group_Type = field().AsInteger();
            r.Indeks = field().AsLargeInt();
            r.Code_Parent_Organizasyon = field().AsLargeInt();
            r.Organizasyon_Text = field().AsString();
            for (QString& g : r.Ozel_Grup_Text)
                g = field().AsString();
            FRows.push_back(std::move(r));
        },
        [this](TADOQueryRS& Q) {
            // Only spares reallocations; a count of 0 or less is passed over and the vector grows
            // as rows arrive.
            if (const int64_t count = Q.RecordCount(); count > 0)
                FRows.reserve(size_t(count));
        });
    TReportScheme::Grid_Bitir(Grid, FRows.empty(), [this] { Grid_Doldur(); });
}

void TGrupluGecisRaporu::Grid_Doldur()
{
    const std::vector<int> shown = Shown_Columns();
    TGridYazici writer(*this, shown);
    // Without a progress argument, since only print and sheet show one. The writer refers to the
    // list above, which lives until the entries are handed over.
    Yuru(FRows, FKirilim, *Filter, writer);
    TReportScheme::Grid_Rows(Grid, writer.Entries);
}

void TGrupluGecisRaporu::Rapor_Grid_Ciz(QObject*, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState)
{
    // The leading word is passed in because the header caption stores only the marker and the
    // name.
    TReportGrid::Grup_Satiri_Ciz(Grid, *Filter, ACol, ARow, Rect, " " + Header_Word(FKirilim) + "   ");
}

void TGrupluGecisRaporu::Rapor_Onizleme(TPrinterReportControl& Rpt, QProgressBar* ProgressBar,
                                        QWidget* ProgressLabel)
{
    // Held to the end of the method, so it also covers the modal preview. Nothing is printed while
    // another pass runs or without rows.
    const TReportPass pass;
    if (!pass.Entered() || FRows.empty())
        return;
    {
        // The inner block ends the progress display and the line writers before the preview opens.
        TReportProgress progress(ProgressBar, int64_t(FRows.size()), ProgressLabel);
        const TReportFilter& F = *Filter;
        const TReportFilter::TReportFilterDrawInfo& header = F.DrawInfo[dsColumnHeader];
        TReportScheme::Load_Bands(Rpt, {TitleBand, OrganisationBand, GroupedGroupBand, HeaderBand, DataBand, TotalBand,
                                        BlankBand});
        const std::vector<int> shown = Shown_Columns();
        TReportScheme::TPrintColumns columns;
        for (int id : shown) {
            const TGroupedColumnDef& c = GroupedColumn(FKirilim, id);
            columns.push_back(
                {GroupedCaption(FKirilim, id, false), QString::fromUtf16(c.Control), c.PrintWidth, c.PrintAlignment, true});
        }
        // The header labels come first because the x they return decides the page, and the page in
        // turn sizes the organisation, group and title lines.
        const int x = TReportScheme::Header_Labels(Rpt, HeaderBand, 0, 34, columns, header);
        const TPrinterInch page = TReportScheme::Choose_Page(Rpt, x);
        TReportScheme::Size_Organisation(Rpt, OrganisationBand, QStringLiteral("Organizasyon"), page,
                                         F.DrawInfo[dsGroupHeader]);
        TReportScheme::Size_Organisation(Rpt, GroupedGroupBand, QStringLiteral("Ad_Soyad"), page,
                                         F.DrawInfo[dsSubGroupHeader]);
        TReportScheme::TDataBand data(Rpt, DataBand, columns, TReportScheme::Row_Grey, header.Font.Name);
        TReportScheme::Total_Label(Rpt, TotalBand, F.DrawInfo[dsSubTotal], TReportScheme::Row_Grey,
                                   header.Font.Name);
        TReportScheme::Title_Line(Rpt, TitleBand, F, page);
        // Takes the same column list the data band was built from, so position k means the same
        // column in both.
        TPrintYazici writer(Rpt, F, FKirilim, data, shown);
        Yuru(FRows, FKirilim, F, writer, &progress);
    }
    Rpt.Preview();
}

void TGrupluGecisRaporu::Rapor_Excele_Aktar(QProgressBar* ProgressBar, QWidget* ProgressLabel)
{
    const TReportPass pass;
    if (!pass.Entered() || FRows.empty())
        return;
    TReportProgress progress(ProgressBar, int64_t(FRows.size()), ProgressLabel);
    // Opened before the Excel object is fetched; when there is still none, the export ends with an
    // exception instead of writing nowhere.
    TMainClass::Tools::Excel_Sayfasi_Ac(Filter->Report_Caption);
    TExcel* excel = MainClass->Excel();
    if (!excel)
        throw EExcelError(QStringLiteral("Invalid variant operation"));
    const std::vector<int> shown = Shown_Columns();
    TReportSheet::TColumns columns;
    for (int id : shown) {
        const TGroupedColumnDef& c = GroupedColumn(FKirilim, id);
        // The cell kind is derived from the fixed caption. Special group columns have none, their
        // titles being looked up at run time, so they are always text.
        columns.push_back({GroupedCaption(FKirilim, id, false), c.SheetWidth, c.SheetAlignment, true,
                           c.Caption ? TReportSheet::Kind_Of(QString::fromUtf16(c.Caption)) : TReportSheet::skText});
    }
    TReportSheet sheet(*excel, *Filter, Border_Color, columns);
    // Must precede the walk, as the writer goes on from the sheet's current row.
    sheet.Title_Rows();
    TSheetYazici writer(sheet, *Filter, FKirilim, shown);
    Yuru(FRows, FKirilim, *Filter, writer, &progress);
    // Shown only once all rows are written; an error on the way passes on before this line is
    // reached.
    excel->Excel().SetVisible(true);
}
