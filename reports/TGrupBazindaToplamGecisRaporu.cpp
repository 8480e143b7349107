#include "reports/TGrupBazindaToplamGecisRaporu.h"

#include "controls/TTarnGrid.h"
#include "core/TADOQuery.h"
#include "core/tarnStr.h"

TGrupBazindaToplamGecisRaporu::TGrupBazindaToplamGecisRaporu(TTarnGrid* AGrid, int64_t ABorder_Color)
    : Filter(std::make_unique<TReportFilter>(QStringLiteral("Grup_Bazinda_Toplam_Gecis_Raporu"),
                                             QStringLiteral("Grup Bazında Toplam Geçiş Raporu"), 5)),
      Grid(AGrid), Border_Color(ABorder_Color)
{
    Filter->Ayarlari_Oku(false);
    Grid_Draw = [this](QObject*, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState) {
        TGrupKirilimi::Rapor_Grid_Ciz(Grid, *Filter, ACol, ARow, Rect);
    };
}

TGrupBazindaToplamGecisRaporu::~TGrupBazindaToplamGecisRaporu()
{
    // The grid outlives the report: it must not call back into a freed object.
    if (Grid)
        Grid->OnGridDrawCaptionCell = nullptr;
}

QString TGrupBazindaToplamGecisRaporu::Kisi_Adi(const TGrupKirilimi::TRow& Row)
{
    return tarnStr::Trim(Row.Person_Name);
}

void TGrupBazindaToplamGecisRaporu::Rapor_Sutunlari()
{
    Grid->AddCol(true, QStringLiteral("Grup Adı"), 0xFFFFFF, 300, talLeftCenter, true, nullptr);
    Grid->AddCol(false, QStringLiteral("Geçiş Sayısı"), 0xFFFFFF, 250, talCenter, false, nullptr);
    // No direction or status column: the window must not paint one from an earlier list.
    Filter->Direction_Column = -1;
    Filter->Status_Column = -1;
}

QString TGrupBazindaToplamGecisRaporu::Sorgu_Metni() const
{
    TADOQuery q(nullptr);
    TGroupReport::Sorgu_Hazirla(q, *Filter, false);
    return q.SQL.Text();
}

void TGrupBazindaToplamGecisRaporu::Raporla()
{
    TGroupReport::Raporla({*Grid, *Filter, FRows, TGrupKirilimi::mTotals_Grid, &Kisi_Adi,
                           [this] { Rapor_Sutunlari(); }, Grid_Draw, false, false});
}

void TGrupBazindaToplamGecisRaporu::Rapor_Onizleme(TPrinterReportControl& RptControl, QProgressBar* ProgressBar,
                                                   QWidget* ProgressLabel)
{
    TGroupReport::Rapor_Onizleme(RptControl, ProgressBar, ProgressLabel, *Filter, FRows,
                                 TGrupKirilimi::mTotals_List, &Kisi_Adi);
}

void TGrupBazindaToplamGecisRaporu::Rapor_Excele_Aktar(QProgressBar* ProgressBar, QWidget* ProgressLabel)
{
    TGroupReport::Rapor_Excele_Aktar(ProgressBar, ProgressLabel, *Filter, Border_Color, FRows,
                                     TGrupKirilimi::mTotals_List, &Kisi_Adi);
}
