/*
 * Builds the listing of entries and exits and passes it on to print and export. Raporla hands
 * TGirisCikis::Listele the column setup, the two statements and Grid_Doldur as callbacks, and the
 * persons with their passages end up in Person_List. Grid_Doldur turns that list into grid rows
 * and leaves each person's stay total in it. Print and export read Person_List, not the grid, so
 * they need a listing first.
 */
#include "reports/TPersonelGirisCikisRaporu.h"

#include "controls/TTarnGrid.h"
#include "core/TADOQueryRS.h"
#include "core/TDBDialect.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "model/TMainClass.h"
#include "reports/TGirisCikisCikti.h"
#include "reports/TReportGrid.h"
#include "reports/TReportQuery.h"

namespace {

// Shared by the person statement and the passage statement. The two have to select the same
// persons, or passages would be read for somebody who is not in the list.
const QString kInOutPersonWhere = QStringLiteral("WHERE (Group_Type IN (2, 3)) AND (Deleted = 0)");

} // namespace

TPersonelGirisCikisRaporu::TPersonelGirisCikisRaporu(TTarnGrid* AGrid, int64_t ABorder_Color)
    : TReportBase(AGrid, ABorder_Color, QStringLiteral("Personel_Giris_Cikis_Raporu"),
                  QStringLiteral("Personel Giriş-Çıkış Raporu"), 7)
{
}

void TPersonelGirisCikisRaporu::Rapor_Sutunlari()
{
    // The last argument has to agree with the last one Grid_Doldur gives to Kisi_Hucreleri (true
    // for a pair row, false for the single-line row), so that the cells fall under their headers.
    TGirisCikis::Sutunlar(Grid, *Filter, QStringLiteral("Giriş"), QStringLiteral("Çıkış"), 100,
                          !Filter->Tek_Satirda_Goster);
}

void TPersonelGirisCikisRaporu::Personel_Sorgusu(TADOQuery& Q) const
{
    TGirisCikis::Personel_Sorgusu(Q, *Filter, kInOutPersonWhere, false);
}

void TPersonelGirisCikisRaporu::Sorgu_Olustur(TADOQuery& Q) const
{
    Q.SQL.Clear();
    Q.SQL.Add("SELECT Code_Persons, Code_Doors_Group, Door_Group_Name, Card_Id, Plaka_No, Direction, Indeks");
    Q.SQL.Add("FROM Logs");
    // BETWEEN takes in both ends, so a passage exactly at End_Time is still listed.
    Q.SQL.Add("WHERE (Logs.Indeks BETWEEN :Begin_Time AND :End_Time)");
    Q.SQL.Add("AND (Direction IN (1,2))");
    // These conditions continue the WHERE above, so they have to stay between it and the ORDER BY.
    TReportQuery::Kosul_Ekle(Q, *Filter,
                             TReportQuery::kZaman | TReportQuery::kPlaka_No | TReportQuery::kKapilar |
                                 TReportQuery::kGecis);
    // Only the passages of the persons listed are read.
    TGirisCikis::Personel_Kosulu(Q, *Filter, kInOutPersonWhere, false);
    // Time order within each door group, whatever card or plate was used: an entry and
    // its exit stand next to each other.
    Q.SQL.Add("ORDER BY Code_Persons, " + TDBDialect::OrderTerm("Code_Doors_Group", false) + ", Indeks, Id");
}

void TPersonelGirisCikisRaporu::Log_Sorgusu(TADOQuery& Q) const
{
    // The public way to the statement that Raporla runs, so both get the same text.
    Sorgu_Olustur(Q);
}

void TPersonelGirisCikisRaporu::Raporla()
{
    TGirisCikis::Listele(
        Grid, Person_List, Grid_Draw, [this] { Rapor_Sutunlari(); }, [this](TADOQuery& Q) { Personel_Sorgusu(Q); },
        [this](TADOQuery& Q) { Sorgu_Olustur(Q); }, [this] { Grid_Doldur(); });
}

void TPersonelGirisCikisRaporu::Rapor_Onizleme(TPrinterReportControl* Rpt, QProgressBar* Bar, QLabel* Label)
{
    // The pass lasts as long as this variable, which keeps other passes out until the method
    // returns.
    const TReportPass pass;
    if (!pass.Entered() || !Rpt || !Person_List.Has_Logs)
        return;
    TGirisCikisCikti::Onizleme(*Filter, Person_List, {}, *Rpt, Bar, Label);
}

void TPersonelGirisCikisRaporu::Rapor_Excele_Aktar(QProgressBar* Bar, QLabel* Label)
{
    const TReportPass pass;
    if (!pass.Entered() || !Person_List.Has_Logs)
        return;
    TGirisCikisCikti::Excele_Aktar(*Filter, Person_List, {}, Border_Color, Bar, Label);
}

void TPersonelGirisCikisRaporu::Grid_Doldur()
{
    const TReportFilter& F = *Filter;
    const bool tek = F.Tek_Satirda_Goster;
    if (!Person_List.Has_Logs) {
        TGirisCikis::Grid_Bosalt(Grid);
        return;
    }
    // The walk runs twice: first it only counts the rows, so that the grid is sized once;
    // then each row goes into the grid as it is made, and no copy of every row's texts
    // is held in between. The pairing sums the persons' totals in the second walk.
    int row = 0;
    TGirisCikis::TZamanlar times;
    const auto walk = [&](bool Write) {
        // Lives inside the walk so that both walks start without an organisation. Kept outside, it
        // would make the second walk miss the first heading and the row count would no longer fit.
        TReportRec rec;
        const auto caption = [&](const TPiecesArray& Data) {
            ++row;
            if (Write)
                Grid->SetCaptionRow(row, true, Data);
        };
        // Reached in the writing walk only: the callers just raise row while counting, which
        // spares building the texts twice. Column 0 is left alone.
        const auto cells = [&](const QStringList& Cells) {
            ++row;
            int col = 1;
            for (const QString& text : Cells)
                Grid->Set_Cell(col++, row, text);
        };
        for (int64_t i = 0; i < Person_List.Count(); ++i) {
            TReportPerson& p = *Person_List.Get_Item(i);
            // Skipped before the heading is made, so an organisation whose persons all lack
            // passages gets no heading.
            if (p.Logs.Count() == 0)
                continue;
            // Compares with the previous person only, so the list has to come ordered by
            // organisation, or a heading would repeat.
            if (F.Grupla_Organizasyon && p.Code_Parent_Organizasyon != rec.Code_Organization) {
                // No separator stands above the first heading: organisations 5 and 8 give heading
                // 5, its rows, a blank row, heading 8.
                if (rec.Code_Organization > 0)
                    caption({Marker_1});
                rec.Code_Organization = p.Code_Parent_Organizasyon;
                rec.Organizasyon_Text = p.Organizasyon_Text;
                caption({Marker_2, rec.Organizasyon_Text});
            }
            // Total_Seconds is complete only when this call returns, so the rows that show it come
            // after it.
            TGirisCikis::Giris_Cikis_Eslestir(p, tek, Write ? &p.Total_Seconds : nullptr,
                                              [&](const TGirisCikis::TSatir& s) {
                                                  if (!Write) {
                                                      ++row;
                                                      return;
                                                  }
                                                  cells(TGirisCikis::Kisi_Hucreleri(
                                                      F, p, times.Zaman(s.Giris), times.Zaman(s.Cikis),
                                                      TGirisCikis::Sure_Metni(s.Sure), s.Bolge, s.Plaka, s.Kart, true));
                                              });
            if (tek) {
                if (!Write) {
                    ++row;
                    continue;
                }
                int64_t first, last;
                // Fills both variables. The person has at least one passage here, as those without
                // were skipped above.
                TGirisCikis::Ilk_Son(p, first, last);
                cells(TGirisCikis::Kisi_Hucreleri(F, p, times.Zaman(first), times.Zaman(last),
                                                  TGirisCikis::Sure_Metni(p.Total_Seconds), QString(), QString(),
                                                  p.Kart_No1, false));
            } else if (F.Toplam_Satirini_Goster) {
                if (!Write) {
                    ++row;
                    continue;
                }
                caption({Marker_3, TGirisCikis::Sure_Metni(p.Total_Seconds), p.Display_Name});
            }
        }
    };
    walk(false);
    if (row == 0) {
        TGirisCikis::Grid_Bosalt(Grid);
        return;
    }
    // the rows, the fixed row and one empty row at the end
    Grid->SetRowCount(row + Grid->FixedRows() + 1);
    Grid->SetRow(Grid->FixedRows());
    // The second walk has to number its rows from the start again, or it would write below the
    // rows just made.
    row = 0;
    walk(true);
}

void TPersonelGirisCikisRaporu::Rapor_Grid_Ciz(QObject*, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState)
{
    TReportGrid::Rapor_Grid_Ciz(Grid, *Filter, ACol, ARow, Rect, QStringLiteral("Toplam Süre: "), dsGroupTotal);
}
