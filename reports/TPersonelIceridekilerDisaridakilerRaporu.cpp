/*
 * Lists the persons who are inside, or those who are outside, judged by each one's latest passage.
 * Raporla passes the statements and Grid_Doldur to TGirisCikis::Listele, which fills Person_List.
 * Grid_Doldur then picks the persons of the chosen side and records in FHas_Rows and
 * FListed_Status what was listed. Print and export depend on these two fields and on Person_List,
 * so a listing has to come first.
 */
#include "reports/TPersonelIceridekilerDisaridakilerRaporu.h"

#include "controls/TTarnGrid.h"
#include "core/TADOQuery.h"
#include "core/TDBDialect.h"
#include "model/TMainClass.h"
#include "reports/TGirisCikisCikti.h"
#include "reports/TReportGrid.h"
#include "reports/TReportQuery.h"

namespace {

// Used by both statements, so that passages are read for the listed persons only.
const QString kInsideOutsidePersonWhere =
    QStringLiteral("WHERE (Group_Type IN (2, 3)) AND (Deleted = 0) AND (Code_Access_Groups > 0)");

} // namespace

TPersonelIceridekilerDisaridakilerRaporu::TPersonelIceridekilerDisaridakilerRaporu(TTarnGrid* AGrid,
                                                                                   int64_t ABorder_Color)
    : TReportBase(AGrid, ABorder_Color, QStringLiteral("Personel_Iceridekiler_Disaridakiler_Raporu"),
                  QStringLiteral("İçeridekiler-Dışarıdakiler Raporu"), 9)
{
}

void TPersonelIceridekilerDisaridakilerRaporu::Rapor_Sutunlari()
{
    // True here, as in both Kisi_Hucreleri calls of Grid_Doldur; headers and cells have to be
    // changed together.
    TGirisCikis::Sutunlar(Grid, *Filter, QStringLiteral("İlk Giriş"), QStringLiteral("Son Çıkış"), 80, true);
}

void TPersonelIceridekilerDisaridakilerRaporu::Personel_Sorgusu(TADOQuery& Q) const
{
    TGirisCikis::Personel_Sorgusu(Q, *Filter, kInsideOutsidePersonWhere, true);
}

void TPersonelIceridekilerDisaridakilerRaporu::Log_Sorgusu(TADOQuery& Q) const
{
    // Only the latest passage of each selected person is read, not every passage ever
    // stored; passages of one second are told apart by their row number.
    Q.SQL.Clear();
    Q.SQL.Add("SELECT Code_Persons, Code_Doors_Group, Door_Group_Name, Card_Id, Plaka_No, Direction, Indeks");
    Q.SQL.Add("FROM (SELECT Code_Persons, Code_Doors_Group, Door_Group_Name, Card_Id, Plaka_No, Direction, Indeks,");
    // Numbers each person's passages from the newest down. With Id 7 at second 100 and Ids 8 and 9
    // at second 200, Id 9 gets 1, Id 8 gets 2 and Id 7 gets 3.
    Q.SQL.Add("ROW_NUMBER() OVER (PARTITION BY Code_Persons ORDER BY " + TDBDialect::OrderTerm("Indeks", true) +
              ", Id DESC) AS Sira");
    Q.SQL.Add("FROM Logs");
    Q.SQL.Add("WHERE (Direction IN (1,2))");
    // There is no kZaman here: the period of the filter does not limit the search. The conditions
    // stand inside the subquery, so the latest passage is sought among those that meet them.
    TReportQuery::Kosul_Ekle(Q, *Filter, TReportQuery::kPlaka_No | TReportQuery::kKapilar | TReportQuery::kGecis);
    TGirisCikis::Personel_Kosulu(Q, *Filter, kInsideOutsidePersonWhere, true);
    Q.SQL.Add(") AS Son");
    // SQL does not allow a window function's result in the WHERE of its own SELECT, hence the
    // outer query.
    Q.SQL.Add("WHERE (Sira = 1)");
    Q.SQL.Add("ORDER BY Code_Persons");
}

void TPersonelIceridekilerDisaridakilerRaporu::Raporla()
{
    // A failed listing must not leave FHas_Rows true from the one before, or print and export
    // would go on with a list that no longer fits the grid.
    try {
        TGirisCikis::Listele(
            Grid, Person_List, Grid_Draw, [this] { Rapor_Sutunlari(); },
            [this](TADOQuery& Q) { Personel_Sorgusu(Q); }, [this](TADOQuery& Q) { Log_Sorgusu(Q); },
            [this] { Grid_Doldur(); });
    } catch (...) {
        FHas_Rows = false;
        throw;
    }
}

void TPersonelIceridekilerDisaridakilerRaporu::Rapor_Onizleme(TPrinterReportControl* Rpt, QProgressBar* Bar,
                                                              QLabel* Label)
{
    const TReportPass pass;
    // Has_Logs would be the wrong test here: persons without any passage can make up a whole
    // outside listing.
    if (!pass.Entered() || !Rpt || !FHas_Rows)
        return;
    TGirisCikisCikti::Onizleme(*Filter, Person_List, {true, FListed_Status}, *Rpt, Bar, Label);
}

void TPersonelIceridekilerDisaridakilerRaporu::Rapor_Excele_Aktar(QProgressBar* Bar, QLabel* Label)
{
    const TReportPass pass;
    if (!pass.Entered() || !FHas_Rows)
        return;
    TGirisCikisCikti::Excele_Aktar(*Filter, Person_List, {true, FListed_Status}, Border_Color, Bar, Label);
}

void TPersonelIceridekilerDisaridakilerRaporu::Grid_Doldur()
{
    const TReportFilter& F = *Filter;
    const int status = F.Inside_Outside_Status;
    // Reset before the early return below, so that an empty listing also switches print and export
    // off.
    FHas_Rows = false;
    FListed_Status = status;
    // An entry holds either a person's cells or a caption's pieces; the other part stays empty.
    std::vector<TGirisCikis::TGridSatiri> rows;
    // Without passages nobody is inside, but for status 1 the walk goes on, since persons without
    // a passage count as outside.
    if (status == 0 && !Person_List.Has_Logs) {
        TGirisCikis::Grid_Yaz(Grid, rows);
        return;
    }
    TReportRec rec;
    TGirisCikis::TZamanlar times;
    // an operator without doors knows of no one that is outside them either
    const bool no_doors = TReportQuery::Kapisiz_Operator();
    // Called ahead of a person's row. It adds a heading only when the organisation differs from
    // the previous one, so it relies on the list being ordered by organisation.
    const auto heading = [&](const TReportPerson& p) {
        if (!F.Grupla_Organizasyon || p.Code_Parent_Organizasyon == rec.Code_Organization)
            return;
        if (rec.Code_Organization > 0)
            rows.push_back({{}, {Marker_1}});
        rec.Code_Organization = p.Code_Parent_Organizasyon;
        rec.Organizasyon_Text = p.Organizasyon_Text;
        rows.push_back({{}, {Marker_2, rec.Organizasyon_Text}});
    };
    for (int64_t i = 0; i < Person_List.Count(); ++i) {
        const TReportPerson& p = *Person_List.Get_Item(i);
        if (p.Logs.Count() > 0) {
            heading(p);
            // Null when the person's latest passage does not belong to the chosen side; then no
            // row is written.
            if (const TReportPerson::TPersonLog* log = Son_Gecis_Sec(p, status)) {
                const TGirisCikis::TSatir s = TGirisCikis::Tek_Satir(p, *log);
                rows.push_back({TGirisCikis::Kisi_Hucreleri(F, p, times.Zaman(s.Giris), times.Zaman(s.Cikis), "-",
                                                            s.Bolge, s.Plaka, s.Kart, true),
                                {}});
                FHas_Rows = true;
            }
        } else if (status == 1 && !no_doors) {
            heading(p);
            // There is no passage to take values from, so the card number comes from the person's
            // own record and the other passage columns show a dash.
            rows.push_back({TGirisCikis::Kisi_Hucreleri(F, p, "-", "-", "-", "-", "-", p.Kart_No1, true), {}});
            FHas_Rows = true;
        }
    }
    // Headings over nobody are no listing: the page then says that nothing was found.
    if (!FHas_Rows)
        rows.clear();
    TGirisCikis::Grid_Yaz(Grid, rows);
}

void TPersonelIceridekilerDisaridakilerRaporu::Rapor_Grid_Ciz(QObject*, int ACol, int ARow, QRect Rect,
                                                              TDrawGrid::TGridDrawState)
{
    TReportGrid::Rapor_Grid_Ciz(Grid, *Filter, ACol, ARow, Rect, QStringLiteral("Toplam: "), dsSubTotal);
}
