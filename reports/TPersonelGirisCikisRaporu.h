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
#include "reports/TReportBase.h"
#include "reports/TReportPersonInputOutput.h"

#include <QString>
#include <cstdint>
#include <memory>

class QLabel;
class QProgressBar;
class TADOQuery;
class TPrinterReportControl;
class TTarnGrid;

class TPersonelGirisCikisRaporu : public TReportBase
{
public:
    TPersonelGirisCikisRaporu(TTarnGrid* Grid, int64_t Border_Color);

    // Markers: 1 blank separator row, 2 organisation header, 3 person total, 4 grand
    // total (not written here).
    void Raporla() override;
    // Print preview and spreadsheet export of the last listing; nothing when it attached
    // no passage or another report pass runs.
    void Rapor_Onizleme(TPrinterReportControl* Rpt, QProgressBar* Bar, QLabel* Label);
    void Rapor_Excele_Aktar(QProgressBar* Bar, QLabel* Label);

    TReportPersonInputOutput Person_List;

    // The statements of the current filter (conditions checked), for tests and benchmarks.
    void Personel_Sorgusu(TADOQuery& Query) const;
    void Log_Sorgusu(TADOQuery& Query) const;

private:
    void Rapor_Sutunlari() override;
    void Sorgu_Olustur(TADOQuery& Query) const;
    void Grid_Doldur();
    void Rapor_Grid_Ciz(QObject* Sender, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState State) override;
};
