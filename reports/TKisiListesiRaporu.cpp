/*
 * Runs the two reports that list persons: a derived class gives the columns and the statement, the
 * base class does the rest. Raporla hands its steps to the shared listing code, where
 * Sorgu_Olustur reads the statement's rows into FRows and Grid_Doldur turns them into grid lines
 * with organisation headers and totals. The print and the sheet read FRows only, so a listing must
 * have run before them. Grid, print and sheet take their columns from Shown_Columns and their
 * texts from Value, so the three show the same data.
 */
#include "reports/TKisiListesiRaporu.h"

#include "controls/TTarnGrid.h"
#include "core/TADOQueryRS.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnStr.h"
#include "model/TMainClass.h"
#include "report_engine/TExcel.h"
#include "report_engine/TPrinterReportControl.h"
#include "reports/TGirisCikis.h"
#include "reports/TOrganizasyonGruplari.h"
#include "reports/TReportGrid.h"
#include "reports/TReportQuery.h"

namespace {

using P = TReportScheme;

const QString Persons_Where = QStringLiteral("WHERE (Group_Type IN (2, 3)) AND (Deleted = 0)");

} // namespace

TKisiListesiRaporu::TKisiListesiRaporu(TTarnGrid* AGrid, int64_t ABorder_Color, const QString& Section,
                                       const QString& Caption, int Type, std::vector<TKolon> Kolonlar)
    : TReportBase(AGrid, ABorder_Color, Section, Caption, Type), FKolonlar(std::move(Kolonlar))
{
}

std::vector<TKisiListesiRaporu::TKolon> TKisiListesiRaporu::Shown_Columns() const
{
    const P::TOptionalColumns optional = P::Optional_Columns(*Filter);
    std::vector<TKolon> out;
    // The name is tested first because its Id is -1, which would index far outside optional. The
    // order of FKolonlar is the order of the columns.
    for (const TKolon& c : FKolonlar)
        if (c.Id == Ad_Soyad || optional[size_t(c.Id)].Shown)
            out.push_back(c);
    return out;
}

QString TKisiListesiRaporu::Value(const TKolon& C, const TRow& R, bool Print) const
{
    const QString pad = Print ? QStringLiteral("  ") : QString();
    switch (C.Id) {
    case Ad_Soyad: return pad + tarnStr::Trim(R.Display_Name);
    case P::pcKart_No: return P::Card_Text(R.Kart_No1, pad);
    case P::pcKart_No2: return P::Card_Text(R.Kart_No2, pad);
    case P::pcTelefon1: return pad + tarnStr::Trim(R.Telefon1);
    case P::pcTelefon2: return pad + tarnStr::Trim(R.Telefon2);
    // What is left are the four special groups, and the subtraction needs their ids in sequence:
    // pcOzel_Grup1 gives 0, pcOzel_Grup4 gives 3. A column of another kind needs its own case
    // above, or it would index this array.
    default: return pad + tarnStr::Trim(R.Ozel_Grup_Text[size_t(C.Id - P::pcOzel_Grup1)]);
    }
}

void TKisiListesiRaporu::Rapor_Sutunlari()
{
    const P::TOptionalColumns optional = P::Optional_Columns(*Filter);
    bool first = true;
    for (const TKolon& c : Shown_Columns()) {
        const QString caption = c.Id == Ad_Soyad ? QStringLiteral("Ad-Soyad") : optional[size_t(c.Id)].Caption;
        // the first column clears the old ones and is the jump column
        Grid->AddCol(first, caption, 0xFFFFFF, c.Grid_Width, talLeftCenter, first, nullptr);
        first = false;
    }
}

void TKisiListesiRaporu::Raporla()
{
    TReportScheme::Listele(
        Grid, Grid_Draw, [this] { FRows.clear(); }, [this] { Rapor_Sutunlari(); }, [this] { Sorgu_Olustur(); });
}

void TKisiListesiRaporu::Sorgu_Olustur()
{
    FRows.clear();
    // The positions here are the numbers used with at and text below. The phones have to stay
    // last, since the lookup treats every position from 9 on as a phone.
    static const char* const names[] = {"Code_Parent_Organizasyon", "Organizasyon_Text", "Display_Name",
                                        "Kart_No1", "Kart_No2", "Ozel_Grup1_Text", "Ozel_Grup2_Text",
                                        "Ozel_Grup3_Text", "Ozel_Grup4_Text", "Telefon1", "Telefon2"};
    // Only the person list selects the phones.
    bool phones = false;
    // The report's full column set is asked, not the shown columns, because its statement selects
    // the phones whether or not they are shown.
    for (const TKolon& c : FKolonlar)
        phones = phones || c.Id == P::pcTelefon1 || c.Id == P::pcTelefon2;
    int at[std::size(names)];
    TReportScheme::Kayitlari_Oku(
        [this](TADOQuery& Q) { Sorgu_Hazirla(Q); },
        [&](TADOQueryRS& Q) {
            const auto text = [&](int Which) { return at[Which] >= 0 ? Q.Fields(at[Which]).AsString() : QString(); };
            TRow r;
            r.Code_Parent_Organizasyon = Q.Fields(at[0]).AsLargeInt();
            r.Organizasyon_Text = text(1);
            r.Display_Name = text(2);
            r.Kart_No1 = Q.Fields(at[3]).AsLargeInt();
            r.Kart_No2 = Q.Fields(at[4]).AsLargeInt();
            for (int i = 0; i < 4; ++i)
                r.Ozel_Grup_Text[size_t(i)] = text(5 + i);
            r.Telefon1 = text(9);
            r.Telefon2 = text(10);
            FRows.push_back(std::move(r));
        },
        [&](TADOQueryRS& Q) {
            // Sets at before any row is read through it. Without phones, positions 9 and 10 become
            // -1 instead of being looked up in a result that lacks them, and their texts stay
            // empty.
            for (size_t i = 0; i < std::size(names); ++i)
                at[i] = i < 9 || phones ? Q.FieldNo(QString::fromLatin1(names[i])) : -1;
        });
    TReportScheme::Grid_Bitir(Grid, FRows.empty(), [this] { Grid_Doldur(); });
}

void TKisiListesiRaporu::Grid_Doldur()
{
    const bool grouping = Filter->Grupla_Organizasyon;
    const std::vector<TKolon> shown = Shown_Columns();
    std::vector<TReportScheme::TGridRow> entries;
    entries.reserve(FRows.size() + 1);
    const auto caption = [&](const TPiecesArray& Data) { entries.push_back({Data, {}}); };
    int64_t code = 0;
    QString organisation;
    int64_t count = 0;
    int64_t total = 0;
    // Needs the rows of one organisation to be together, or its header and total would repeat.
    // With the codes 0, 0, 5, 5, 7, the first two persons get no header, 5 opens with a header, 7
    // first closes 5 with a total of 2, and the lines after the loop close 7 with 1 and give the
    // grand total 5.
    for (const TRow& r : FRows) {
        if (grouping && r.Code_Parent_Organizasyon != code) {
            // Persons with code 0 get no total line of their own when the first organisation
            // opens, but they still count in the grand total.
            if (code > 0) {
                caption({Marker_3, QString::number(count), organisation});
                caption({Marker_1});
            }
            count = 0;
            code = r.Code_Parent_Organizasyon;
            organisation = r.Organizasyon_Text;
            caption({Marker_2, organisation});
        }
        TReportScheme::TGridRow e;
        for (const TKolon& c : shown)
            e.Cells << Value(c, r, false);
        entries.push_back(std::move(e));
        ++count;
        if (grouping)
            ++total;
    }
    // The last group has no change of code after it, so it is closed here. Without grouping, count
    // was never reset and this line is the total of all rows, with an empty organisation.
    caption({Marker_3, QString::number(count), organisation});
    if (grouping) {
        caption({Marker_1});
        caption({Marker_4, QString::number(total)});
    }
    TReportScheme::Grid_Rows(Grid, entries);
}

void TKisiListesiRaporu::Rapor_Grid_Ciz(QObject*, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState)
{
    TReportGrid::Rapor_Grid_Ciz(Grid, *Filter, ACol, ARow, Rect, QStringLiteral("Toplam: "), dsSubTotal);
}

void TKisiListesiRaporu::Rapor_Onizleme(TPrinterReportControl& Rpt, QProgressBar* ProgressBar,
                                        QWidget* ProgressLabel)
{
    // Held to the end of the method, so the pass also covers the time the preview is open.
    const TReportPass pass;
    if (!pass.Entered() || FRows.empty())
        return;
    {
        // The inner block ends progress before the modal preview opens.
        TReportProgress progress(ProgressBar, int64_t(FRows.size()), ProgressLabel);
        const P::TOptionalColumns optional = P::Optional_Columns(*Filter);
        const std::vector<TKolon> shown = Shown_Columns();
        P::TPrintColumns columns;
        for (const TKolon& c : shown) {
            if (c.Id == Ad_Soyad)
                columns.push_back({QStringLiteral("Ad-Soyad"), QStringLiteral("Ad_Soyad"), c.Print_Width,
                                   itaLeftCenter, true});
            else
                columns.push_back({optional[size_t(c.Id)].Caption, optional[size_t(c.Id)].Control, c.Print_Width,
                                   itaLeftCenter, true});
        }
        // K indexes shown, which works because columns holds one entry for each of its elements,
        // in the same order.
        TOrganizasyonGruplari::Yazdir(Rpt, *Filter, columns, FRows, progress, [&](int K, const TRow& R) {
            return Value(shown[size_t(K)], R, true);
        });
    }
    Rpt.Preview();
}

void TKisiListesiRaporu::Rapor_Excele_Aktar(QProgressBar* ProgressBar, QWidget* ProgressLabel)
{
    const TReportPass pass;
    if (!pass.Entered() || FRows.empty())
        return;
    TReportProgress progress(ProgressBar, int64_t(FRows.size()), ProgressLabel);
    TMainClass::Tools::Excel_Sayfasi_Ac(Filter->Report_Caption);
    TExcel* excel = MainClass->Excel();
    if (!excel)
        throw EExcelError(QStringLiteral("Invalid variant operation"));
    const P::TOptionalColumns optional = P::Optional_Columns(*Filter);
    const std::vector<TKolon> shown = Shown_Columns();
    TReportSheet::TColumns columns;
    for (const TKolon& c : shown)
        columns.push_back({c.Id == Ad_Soyad ? QStringLiteral("Ad-Soyad") : optional[size_t(c.Id)].Caption,
                           c.Sheet_Width, c.Sheet_Alignment, true,
                           c.Id == P::pcKart_No || c.Id == P::pcKart_No2 ? TReportSheet::skNumber : TReportSheet::skText});
    TReportSheet sheet(*excel, *Filter, Border_Color, columns);
    // Print is false, so no blanks are put before the card numbers, which go out as numbers.
    TOrganizasyonGruplari::Sayfa_Yaz(sheet, *Filter, FRows, progress, [&](int K, const TRow& R) {
        return Value(shown[size_t(K)], R, false);
    });
    excel->Excel().SetVisible(true);
}

// --- the persons without passage

TGecmeyenlerRaporu::TGecmeyenlerRaporu(TTarnGrid* Grid, int64_t Border_Color)
    : TKisiListesiRaporu(Grid, Border_Color, QStringLiteral("Gecmeyenler_Raporu"),
                         QStringLiteral("Geçiş Yapmayan Personeller Raporu"), 1,
                         {{Ad_Soyad, 125, 325, 25, xlLeft},
                          {P::pcKart_No, 80, 105, 15, xlLeft},
                          {P::pcOzel_Grup1, 70, 120, 17, xlLeft},
                          {P::pcOzel_Grup2, 70, 120, 17, xlLeft},
                          {P::pcOzel_Grup3, 70, 120, 17, xlLeft},
                          {P::pcOzel_Grup4, 70, 120, 17, xlLeft}})
{
}

// Lists a person when no passage matches all the conditions of the subquery. Someone who passed
// only through a door outside the filter is therefore listed, and a narrower passage filter makes
// the list longer or leaves it as it is.
void TGecmeyenlerRaporu::Sorgu_Hazirla(TADOQuery& Q) const
{
    const TReportFilter& F = *Filter;
    // The passage conditions first: a refused code list leaves the statement untouched.
    TADOQuery passages(nullptr);
    // Collected in a query of its own, because the text belongs inside the subquery and is only
    // added there further down.
    TReportQuery::Kosul_Ekle(passages, F, TReportQuery::kZaman | TReportQuery::kKapilar | TReportQuery::kGecis);
    Q.SQL.Clear();
    Q.Parameters.clear();
    Q.SQL.Add("SELECT Code_Parent_Organizasyon, Organizasyon_Text, Display_Name, Kart_No1, Kart_No2, "
              "Ozel_Grup1_Text, Ozel_Grup2_Text, Ozel_Grup3_Text, Ozel_Grup4_Text");
    Q.SQL.Add(" FROM Persons AS Person");
    TGirisCikis::Kisi_Sartlari(Q, F, Persons_Where, true);
    Q.SQL.Add("AND (NOT EXISTS(");
    Q.SQL.Add("SELECT * FROM Logs AS Logs");
    Q.SQL.Add("WHERE (Person.Code = Logs.Code_Persons) AND (Logs.Indeks BETWEEN :Begin_Time AND :End_Time)");
    if (passages.SQL.Count() > 0)
        Q.SQL.Add(passages.SQL.Text());
    // The subquery ends before the check for an operator without doors. Inside it, (1 = 0) would
    // match no passage, and so every person would be listed.
    Q.SQL.Add("))");
    // Absent from no door at all: an operator without doors gets no one.
    if (TReportQuery::Kapisiz_Operator())
        Q.SQL.Add("AND (1 = 0)");
    // Appended after the parameters already in Q, as the passage conditions also come after the
    // person conditions in the text.
    Q.Parameters.insert(Q.Parameters.end(), passages.Parameters.begin(), passages.Parameters.end());
    Q.SQL.Add(TGirisCikis::Kisi_Sirasi(F));
}

// --- the person list

TPersonelListesi::TPersonelListesi(TTarnGrid* Grid, int64_t Border_Color)
    : TKisiListesiRaporu(Grid, Border_Color, QStringLiteral("Personel_Listesi"), QStringLiteral("Personel Listesi"),
                         6,
                         {{Ad_Soyad, 80, 150, 25, xlLeft},
                          {P::pcKart_No, 80, 105, 15, xlLeft},
                          {P::pcKart_No2, 80, 105, 15, xlNone},
                          {P::pcTelefon1, 80, 90, 17, xlNone},
                          {P::pcTelefon2, 80, 90, 17, xlNone},
                          {P::pcOzel_Grup1, 70, 110, 17, xlLeft},
                          {P::pcOzel_Grup2, 70, 110, 17, xlLeft},
                          {P::pcOzel_Grup3, 70, 110, 17, xlLeft},
                          {P::pcOzel_Grup4, 70, 110, 17, xlLeft}})
{
}

// Needs no period, as it reads no passages. The phones must stay among the selected columns,
// because Sorgu_Olustur looks them up for a report that has phone columns.
void TPersonelListesi::Sorgu_Hazirla(TADOQuery& Q) const
{
    Q.SQL.Clear();
    Q.Parameters.clear();
    Q.SQL.Add("SELECT");
    Q.SQL.Add("Code_Parent_Organizasyon, Group_Type, Display_Name, Organizasyon_Text, Ozel_Grup1_Text, "
              "Ozel_Grup2_Text, Ozel_Grup3_Text, Ozel_Grup4_Text, Kart_No1, Kart_No2, EPosta, Telefon1, Telefon2");
    Q.SQL.Add(" FROM Persons AS Person");
    TGirisCikis::Kisi_Sartlari(Q, *Filter, Persons_Where, true);
    Q.SQL.Add(TGirisCikis::Kisi_Sirasi(*Filter));
}
