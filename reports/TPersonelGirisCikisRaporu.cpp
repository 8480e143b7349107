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

const QString kPersonWhere = QStringLiteral("WHERE (Group_Type IN (2, 3)) AND (Deleted = 0)");

} // namespace

TPersonelGirisCikisRaporu::TPersonelGirisCikisRaporu(TTarnGrid* AGrid, int64_t ABorder_Color)
    : Filter(std::make_unique<TReportFilter>(QStringLiteral("Personel_Giris_Cikis_Raporu"),
                                             QStringLiteral("Personel Giriş-Çıkış Raporu"), 7)),
      Grid(AGrid), Border_Color(ABorder_Color)
{
    Filter->Ayarlari_Oku(false);
    Grid_Draw = [this](QObject* Sender, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState State) {
        Rapor_Grid_Ciz(Sender, ACol, ARow, Rect, State);
    };
}

TPersonelGirisCikisRaporu::~TPersonelGirisCikisRaporu()
{
    // The grid outlives the report: it must not call back into a freed object.
    if (Grid)
        Grid->OnGridDrawCaptionCell = nullptr;
}

void TPersonelGirisCikisRaporu::Rapor_Sutunlari()
{
    TGirisCikis::Sutunlar(Grid, *Filter, QStringLiteral("Giriş"), QStringLiteral("Çıkış"), 100,
                          !Filter->Tek_Satirda_Goster);
}

void TPersonelGirisCikisRaporu::Personel_Sorgusu(TADOQuery& Q) const
{
    TGirisCikis::Personel_Sorgusu(Q, *Filter, kPersonWhere, false);
}

void TPersonelGirisCikisRaporu::Sorgu_Olustur(TADOQuery& Q) const
{
    Q.SQL.Clear();
    Q.SQL.Add("SELECT Code_Persons, Code_Doors_Group, Door_Group_Name, Card_Id, Plaka_No, Direction, Indeks");
    Q.SQL.Add("FROM Logs");
    Q.SQL.Add("WHERE (Logs.Indeks BETWEEN :Begin_Time AND :End_Time)");
    Q.SQL.Add("AND (Direction IN (1,2))");
    TReportQuery::Kosul_Ekle(Q, *Filter,
                             TReportQuery::kZaman | TReportQuery::kPlaka_No | TReportQuery::kKapilar |
                                 TReportQuery::kGecis);
    // Only the passages of the persons listed are read.
    TGirisCikis::Personel_Kosulu(Q, *Filter, kPersonWhere, false);
    // Time order within each door group, whatever card or plate was used: an entry and
    // its exit stand next to each other.
    Q.SQL.Add("ORDER BY Code_Persons, " + TDBDialect::OrderTerm("Code_Doors_Group", false) + ", Indeks, Id");
}

void TPersonelGirisCikisRaporu::Log_Sorgusu(TADOQuery& Q) const
{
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
    std::vector<TGirisCikis::TGridSatiri> rows;
    if (!Person_List.Has_Logs) {
        TGirisCikis::Grid_Yaz(Grid, rows);
        return;
    }
    TReportRec rec;
    TGirisCikis::TZamanlar times;
    for (int64_t i = 0; i < Person_List.Count(); ++i) {
        TReportPerson& p = *Person_List.Get_Item(i);
        if (p.Logs.Count() == 0)
            continue;
        if (F.Grupla_Organizasyon && p.Code_Parent_Organizasyon != rec.Code_Organization) {
            if (rec.Code_Organization > 0)
                rows.push_back({{}, {Marker_1}});
            rec.Code_Organization = p.Code_Parent_Organizasyon;
            rec.Organizasyon_Text = p.Organizasyon_Text;
            rows.push_back({{}, {Marker_2, rec.Organizasyon_Text}});
        }
        TGirisCikis::Giris_Cikis_Eslestir(p, tek, &p.Total_Seconds, [&](const TGirisCikis::TSatir& s) {
            rows.push_back({TGirisCikis::Kisi_Hucreleri(F, p, times.Zaman(s.Giris), times.Zaman(s.Cikis),
                                                        TGirisCikis::Sure_Metni(s.Sure), s.Bolge, s.Plaka, s.Kart,
                                                        true),
                            {}});
        });
        if (tek) {
            int64_t first, last;
            TGirisCikis::Ilk_Son(p, first, last);
            rows.push_back({TGirisCikis::Kisi_Hucreleri(F, p, times.Zaman(first), times.Zaman(last),
                                                        TGirisCikis::Sure_Metni(p.Total_Seconds), QString(), QString(),
                                                        p.Kart_No1, false),
                            {}});
        } else if (F.Toplam_Satirini_Goster) {
            rows.push_back({{}, {Marker_3, TGirisCikis::Sure_Metni(p.Total_Seconds), p.Display_Name}});
        }
    }
    TGirisCikis::Grid_Yaz(Grid, rows);
}

void TPersonelGirisCikisRaporu::Rapor_Grid_Ciz(QObject*, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState)
{
    TReportGrid::Rapor_Grid_Ciz(Grid, *Filter, ACol, ARow, Rect, QStringLiteral("Toplam Süre: "), dsGroupTotal);
}
