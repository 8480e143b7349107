#pragma once
// The entry and exit report: for every person the filter selects, each entry followed
// by an exit is one row with both times and the stay between them; unpaired passages
// get rows of their own; per person a total row, or in the single-line mode one row
// with the earliest and latest passage and the total.
//
// A listing loads the persons, then hangs the period's passages on them (in time order
// within each door group) and builds the grid person by person. Print and export walk
// the same person list.

#include "platform/TDrawGrid.h"
#include "reports/TGirisCikis.h"
#include "reports/TReportFilter.h"
#include "reports/TReportPersonInputOutput.h"

#include <QString>
#include <cstdint>
#include <memory>

class QLabel;
class QProgressBar;
class TADOQuery;
class TPrinterReportControl;
class TTarnGrid;

class TPersonelGirisCikisRaporu
{
public:
    TPersonelGirisCikisRaporu(TTarnGrid* Grid, int64_t Border_Color);
    ~TPersonelGirisCikisRaporu();
    TPersonelGirisCikisRaporu(const TPersonelGirisCikisRaporu&) = delete;
    TPersonelGirisCikisRaporu& operator=(const TPersonelGirisCikisRaporu&) = delete;
    // The reports window gives the grid its columns once, at its first showing.
    friend class TFormAyrintiliGecisRaporu;

    // Lists the report into the grid. On an error the grid is left with its two empty
    // rows and no persons, and the error passes on. Nothing happens while another report
    // pass runs.
    void Raporla();
    // Print preview and spreadsheet export of the last listing; nothing when it attached
    // no passage or another report pass runs.
    void Rapor_Onizleme(TPrinterReportControl* Rpt, QProgressBar* Bar, QLabel* Label);
    void Rapor_Excele_Aktar(QProgressBar* Bar, QLabel* Label);

    std::unique_ptr<TReportFilter> Filter;
    TTarnGrid* Grid;
    int64_t Border_Color;
    TDrawGrid::TDrawCellEvent Grid_Draw;
    TReportPersonInputOutput Person_List;
    const QString Marker_1 = QStringLiteral("1"); // blank separator row
    const QString Marker_2 = QStringLiteral("2"); // organisation header
    const QString Marker_3 = QStringLiteral("3"); // person total
    const QString Marker_4 = QStringLiteral("4"); // grand total (not written here)

    // The statements of the current filter (conditions checked), for tests and benchmarks.
    void Personel_Sorgusu(TADOQuery& Query) const;
    void Log_Sorgusu(TADOQuery& Query) const;

private:
    void Rapor_Sutunlari();
    void Sorgu_Olustur(TADOQuery& Query) const;
    void Grid_Doldur();
    void Rapor_Grid_Ciz(QObject* Sender, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState State);
};
