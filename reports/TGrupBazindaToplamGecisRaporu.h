#pragma once
// The group passage totals report: the passages of the period counted per group of the
// deepest chosen special group, under headers and subtotals of the levels above it and
// the organisations, and a grand total. Print and sheet list every passage. It runs
// only from a saved macro.
//
// A listing reads its rows once into Rows; the grid, printing and export walk Rows.

#include "platform/TDrawGrid.h"
#include "reports/TGrupKirilimi.h"
#include "reports/TReportFilter.h"

#include <QString>
#include <cstdint>
#include <memory>

class QProgressBar;
class QWidget;
class TPrinterReportControl;
class TTarnGrid;

class TGrupBazindaToplamGecisRaporu
{
public:
    TGrupBazindaToplamGecisRaporu(TTarnGrid* Grid, int64_t Border_Color);
    ~TGrupBazindaToplamGecisRaporu();
    TGrupBazindaToplamGecisRaporu(const TGrupBazindaToplamGecisRaporu&) = delete;
    TGrupBazindaToplamGecisRaporu& operator=(const TGrupBazindaToplamGecisRaporu&) = delete;
    // The reports window gives the grid its columns once, at its first showing.
    friend class TFormAyrintiliGecisRaporu;

    // Lists the report into the grid. On an error the grid is left with its two empty
    // rows, Rows is empty, and the error passes on. Nothing happens while another report
    // pass runs.
    void Raporla();
    // The listed rows as report lines of the control, then its modal preview. Nothing
    // without rows or while another pass runs.
    void Rapor_Onizleme(TPrinterReportControl& RptControl, QProgressBar* ProgressBar, QWidget* ProgressLabel);
    // The listed rows on a new sheet of the shared spreadsheet, then shown. Nothing
    // without rows or while another pass runs.
    void Rapor_Excele_Aktar(QProgressBar* ProgressBar, QWidget* ProgressLabel);

    std::unique_ptr<TReportFilter> Filter;
    TTarnGrid* Grid;
    int64_t Border_Color;
    TDrawGrid::TDrawCellEvent Grid_Draw;
    const QString Marker_1 = QStringLiteral("1"); // separator
    const QString Marker_2 = QStringLiteral("2"); // organisation header
    const QString Marker_3 = QStringLiteral("3"); // group header
    const QString Marker_4 = QStringLiteral("4"); // organisation subtotal
    const QString Marker_5 = QStringLiteral("5"); // group subtotal
    const QString Marker_6 = QStringLiteral("6"); // grand total

    const TGrupKirilimi::TRows& Rows() const { return FRows; }
    // The shown name of print and sheet: the name alone.
    static QString Kisi_Adi(const TGrupKirilimi::TRow& Row);
    // The statement of the current filter (conditions checked).
    QString Sorgu_Metni() const;

private:
    void Rapor_Sutunlari();

    TGrupKirilimi::TRows FRows;
};
