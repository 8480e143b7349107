#pragma once
// The painter of the passage reports' caption rows. A caption row's data starts with its
// marker: "1" a blank separator, "2" an organisation header, "3" a total (its value,
// then the name it belongs to when there is one), "4" the grand total.

#include "platform/TDrawGrid.h"
#include "reports/TReportFilter.h"

#include <QRect>
#include <QString>

class TTarnGrid;

class TReportGrid
{
public:
    TReportGrid() = delete;

    // Draws caption row ARow across the grid's columns in the filter's styles: a total
    // reads Etiket and its value, the name before them, in Toplam_Stili.
    static void Rapor_Grid_Ciz(TTarnGrid* Grid, const TReportFilter& Filter, int ACol, int ARow, QRect Rect,
                               const QString& Etiket, TReportDrawStyle Toplam_Stili);
};
