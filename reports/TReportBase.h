#pragma once
// What every report object of the reports window holds: its filter (read from its saved
// section at once), the grid it lists into, the border colour of its sheet, the painter
// of the grid's caption rows and the markers that tell that painter a row's kind. A
// report adds its rows, its columns and its passes.

#include "platform/TDrawGrid.h"
#include "reports/TReportFilter.h"

#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>

class TTarnGrid;

class TReportBase
{
public:
    virtual ~TReportBase();
    TReportBase(const TReportBase&) = delete;
    TReportBase& operator=(const TReportBase&) = delete;
    // The reports window gives the grid its columns once, at its first showing.
    friend class TFormAyrintiliGecisRaporu;

    // Lists the report into the grid. On an error the grid is left with its two empty
    // rows and nothing listed, and the error passes on. Nothing happens while another
    // report pass runs.
    virtual void Raporla() = 0;

    std::unique_ptr<TReportFilter> Filter;
    TTarnGrid* Grid;
    int64_t Border_Color;
    TDrawGrid::TDrawCellEvent Grid_Draw; // calls Rapor_Grid_Ciz
    // The first cell of a caption row; what each stands for is the report's own.
    const QString Marker_1 = QStringLiteral("1");
    const QString Marker_2 = QStringLiteral("2");
    const QString Marker_3 = QStringLiteral("3");
    const QString Marker_4 = QStringLiteral("4");
    const QString Marker_5 = QStringLiteral("5");
    const QString Marker_6 = QStringLiteral("6");

protected:
    TReportBase(TTarnGrid* Grid, int64_t Border_Color, const QString& Section, const QString& Caption, int Type);

    virtual void Rapor_Sutunlari() = 0;
    virtual void Rapor_Grid_Ciz(QObject* Sender, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState State) = 0;
};
