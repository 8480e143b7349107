#include "reports/TReportBase.h"

#include "controls/TTarnGrid.h"

TReportBase::TReportBase(TTarnGrid* AGrid, int64_t ABorder_Color, const QString& Section, const QString& Caption,
                         int Type)
    : Filter(std::make_unique<TReportFilter>(Section, Caption, Type)), Grid(AGrid), Border_Color(ABorder_Color)
{
    Filter->Ayarlari_Oku(false);
    Grid_Draw = [this](QObject* Sender, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState State) {
        Rapor_Grid_Ciz(Sender, ACol, ARow, Rect, State);
    };
}

TReportBase::~TReportBase()
{
    // The grid outlives the report: it must not call back into a freed object.
    if (Grid)
        Grid->OnGridDrawCaptionCell = nullptr;
}
