#pragma once
// The painter of the passage reports' caption rows. A caption row's data starts with its
// marker. Reports of one grouping: "1" a blank separator, "2" an organisation header,
// "3" a total (its value, then the name it belongs to when there is one), "4" the grand
// total. Reports grouped by a person or a door inside organisations: "1" blank, "2"
// organisation header, "3" the header of the person or door (its name, then the texts of
// its segments), "4" organisation total, "5" person or door total (count, then name), "6"
// grand total.

#include "core/tarnStr.h"
#include "platform/TDrawGrid.h"
#include "reports/TReportFilter.h"

#include <QRect>
#include <QString>
#include <functional>

class TTarnGrid;

class TReportGrid
{
public:
    TReportGrid() = delete;

    // Draws caption row ARow across the grid's columns in the filter's styles: a total
    // reads Etiket and its value, the name before them, in Toplam_Stili.
    static void Rapor_Grid_Ciz(TTarnGrid* Grid, const TReportFilter& Filter, int ACol, int ARow, QRect Rect,
                               const QString& Etiket, TReportDrawStyle Toplam_Stili);
    // Draws caption row ARow of a report with six markers; a header reads Baslik, the
    // name and its segments ("     |     " + each trimmed text that is not empty).
    static void Grup_Satiri_Ciz(TTarnGrid* Grid, const TReportFilter& Filter, int ACol, int ARow, QRect Rect,
                                const QString& Baslik);
    // The drawn text of a six-marker header: Baslik, the name, the segments.
    static QString Grup_Basligi(const QString& Baslik, const QStringList& Data);
    // Draws caption row ARow: "1" blank, else in the style and with the text Text gives
    // for the row's data (nothing when it gives false).
    using TCaptionText = std::function<bool(const TPiecesArray& Data, QString& Text, TReportDrawStyle& Style)>;
    static void Satir_Ciz(TTarnGrid* Grid, const TReportFilter& Filter, int ACol, int ARow, QRect Rect,
                          const TCaptionText& Text);
};
