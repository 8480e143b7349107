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

// The same person list as the entry and exit report's; Total_Seconds stays 0 here.
using TReportPersonInsideOutside = TReportPersonInputOutput;

class TPersonelIceridekilerDisaridakilerRaporu
{
public:
    TPersonelIceridekilerDisaridakilerRaporu(TTarnGrid* Grid, int64_t Border_Color);
    ~TPersonelIceridekilerDisaridakilerRaporu();
    TPersonelIceridekilerDisaridakilerRaporu(const TPersonelIceridekilerDisaridakilerRaporu&) = delete;
    TPersonelIceridekilerDisaridakilerRaporu& operator=(const TPersonelIceridekilerDisaridakilerRaporu&) = delete;
    // The reports window gives the grid its columns once, at its first showing.
    friend class TFormAyrintiliGecisRaporu;

    // Lists the report into the grid. On an error the grid is left with its two empty
    // rows and no persons, and the error passes on. Nothing happens while another report
    // pass runs.
    void Raporla();
    // Print preview and spreadsheet export of the last listing (its side, whatever the
    // filter says since); nothing when it wrote no person row or another report pass runs.
    void Rapor_Onizleme(TPrinterReportControl* Rpt, QProgressBar* Bar, QLabel* Label);
    void Rapor_Excele_Aktar(QProgressBar* Bar, QLabel* Label);

    std::unique_ptr<TReportFilter> Filter;
    TTarnGrid* Grid;
    int64_t Border_Color;
    TDrawGrid::TDrawCellEvent Grid_Draw;
    TReportPersonInsideOutside Person_List;
    const QString Marker_1 = QStringLiteral("1"); // blank separator row
    const QString Marker_2 = QStringLiteral("2"); // organisation header
    const QString Marker_3 = QStringLiteral("3");
    const QString Marker_4 = QStringLiteral("4");

    // True once the last listing wrote a person row: print and export have something.
    bool Has_Rows() const { return FHas_Rows; }

    // The passage that places the person on the side Status asks for: the latest in
    // time when it is an entry (0) or an exit (1); for any other status the latest
    // whatever its direction. Null otherwise.
    static const TReportPerson::TPersonLog* Son_Gecis_Sec(const TReportPerson& Person, int Status);
    // "İÇERİDEKİLER RAPORU" for status 0, else "DIŞARIDAKİLER RAPORU".
    static QString Baslik(int Status);

    // The statements of the current filter (conditions checked), for tests and benchmarks.
    void Personel_Sorgusu(TADOQuery& Query) const;
    void Log_Sorgusu(TADOQuery& Query) const;

private:
    void Rapor_Sutunlari();
    void Grid_Doldur();
    void Rapor_Grid_Ciz(QObject* Sender, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState State);

    bool FHas_Rows = false;
    int FListed_Status = 0;
};
