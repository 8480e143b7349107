/*
 * Connects a group report to the shared runs of TGroupReport, handing over its filter, its rows
 * and the choices in FTur. Raporla fills FRows, and preview and export later walk those same rows
 * without a new query, so a listing has to come first.
 */
#include "reports/TGrupBazindaRapor.h"

#include "core/TADOQuery.h"

TGrupBazindaRapor::TGrupBazindaRapor(TTarnGrid* AGrid, int64_t ABorder_Color, const QString& Section,
                                     const QString& Caption, int Type, TTur Tur)
    : TReportBase(AGrid, ABorder_Color, Section, Caption, Type), FTur(std::move(Tur))
{
}

void TGrupBazindaRapor::Rapor_Grid_Ciz(QObject*, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState)
{
    TGrupKirilimi::Rapor_Grid_Ciz(Grid, *Filter, ACol, ARow, Rect);
}

QString TGrupBazindaRapor::Sorgu_Metni() const
{
    // This query is never opened; it only collects the text, built with the same WithCar as the
    // listing.
    TADOQuery q(nullptr);
    TGroupReport::Sorgu_Hazirla(q, *Filter, FTur.WithCar);
    return q.SQL.Text();
}

void TGrupBazindaRapor::Raporla()
{
    TGroupReport::Raporla({*Grid, *Filter, FRows, FTur.Grid_Mode, FTur.Name, [this] { Rapor_Sutunlari(); }, Grid_Draw,
                           FTur.WithCar, FTur.Resize});
}

void TGrupBazindaRapor::Rapor_Onizleme(TPrinterReportControl& RptControl, QProgressBar* ProgressBar,
                                       QWidget* ProgressLabel)
{
    TGroupReport::Rapor_Onizleme(RptControl, ProgressBar, ProgressLabel, *Filter, FRows, FTur.Liste_Mode, FTur.Name);
}

void TGrupBazindaRapor::Rapor_Excele_Aktar(QProgressBar* ProgressBar, QWidget* ProgressLabel)
{
    TGroupReport::Rapor_Excele_Aktar(ProgressBar, ProgressLabel, *Filter, Border_Color, FRows, FTur.Liste_Mode,
                                     FTur.Name);
}
