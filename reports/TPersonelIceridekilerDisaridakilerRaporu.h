#pragma once
// The inside and outside report: for every person with an access group that the filter
// selects, the latest passage in time tells where the person is: after an entry inside,
// after an exit (or without any passage) outside. The filter's Inside_Outside_Status
// chooses the list: 0 the persons inside, 1 the persons outside.
//
// A listing reads the persons, then only each person's latest passage, and writes one
// row per person of the chosen side.

#include "platform/TDrawGrid.h"
#include "reports/TGirisCikis.h"
#include "reports/TIcerideDisarida.h"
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

// The same person list as the entry and exit report's; Total_Seconds stays 0 here.
using TReportPersonInsideOutside = TReportPersonInputOutput;

class TPersonelIceridekilerDisaridakilerRaporu : public TReportBase, public TIcerideDisarida
{
public:
    TPersonelIceridekilerDisaridakilerRaporu(TTarnGrid* Grid, int64_t Border_Color);

    // Markers: 1 blank separator row, 2 organisation header.
    void Raporla() override;
    // Print preview and spreadsheet export of the last listing (its side, whatever the
    // filter says since); nothing when it wrote no person row or another report pass runs.
    void Rapor_Onizleme(TPrinterReportControl* Rpt, QProgressBar* Bar, QLabel* Label);
    void Rapor_Excele_Aktar(QProgressBar* Bar, QLabel* Label);

    TReportPersonInsideOutside Person_List;

    // True once the last listing wrote a person row: print and export have something.
    bool Has_Rows() const { return FHas_Rows; }

    // The statements of the current filter (conditions checked), for tests and benchmarks.
    void Personel_Sorgusu(TADOQuery& Query) const;
    void Log_Sorgusu(TADOQuery& Query) const;

private:
    void Rapor_Sutunlari() override;
    void Grid_Doldur();
    void Rapor_Grid_Ciz(QObject* Sender, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState State) override;

    bool FHas_Rows = false;
    int FListed_Status = 0;
};
