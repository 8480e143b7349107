#pragma once
// The raw log listing: every passage of the period at the operator's doors, read into
// log records in time order and written one grid row each. It has no selection of its
// own, no grouping and no totals; print and export do nothing. The station reaches it
// only through a saved macro.

#include "core/TList.h"
#include "model/TLogs.h"
#include "platform/TDrawGrid.h"
#include "reports/TReportBase.h"

#include <QString>
#include <cstdint>
#include <memory>

class QLabel;
class QProgressBar;
class TADOQuery;
class TADOQueryRS;
class TPrinterReportControl;
class TTarnGrid;

// The listed log records; Add makes the new record.
class TReportLogList : public TList<TLogs::TLog>
{
};

class TLogIslemleri : public TReportBase
{
public:
    TLogIslemleri(TTarnGrid* Grid, int64_t Border_Color);
    // Lists the period into the grid: the number of records is shown in a message box
    // before the grid fills (also when it is 0). On an error the grid is left with its
    // two empty rows and no records, and the error passes on.
    void Raporla() override;
    // Nothing to print or export.
    void Rapor_Onizleme(TPrinterReportControl*, QProgressBar*, QLabel*) {}
    void Rapor_Excele_Aktar(QProgressBar*, QLabel*) {}

    TReportLogList Log_List;

    // The statement of the current filter (the operator's door list checked).
    void Sorgu_Olustur(TADOQuery& Query) const;

private:
    void Rapor_Sutunlari() override;
    void Loglari_Oku(TADOQueryRS& Query);
    void Grid_Doldur();
    void Rapor_Grid_Ciz(QObject* Sender, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState State) override;
};
