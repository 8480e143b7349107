#include "reports/TReportGrid.h"

#include "controls/TTarnGrid.h"
#include "core/tarnGradient.h"

#include <QPainter>

void TReportGrid::Rapor_Grid_Ciz(TTarnGrid* Grid, const TReportFilter& Filter, int ACol, int ARow, QRect Rect,
                                 const QString& Etiket, TReportDrawStyle Toplam_Stili)
{
    if (ACol <= 0 || !Grid || !Grid->Canvas())
        return;
    bool isCaption = false;
    TPiecesArray data;
    Grid->GetCaptionRow(ARow, isCaption, data);
    if (data.isEmpty())
        return;
    QPainter& C = *Grid->Canvas();
    const QFont savedFont = C.font();
    const QPen savedPen = C.pen();

    const int left = Grid->GridCaptions().ColCaptions().Visible() ? Grid->ColWidths(0) + 1 : 1;
    const int width = Grid->Get_Row_Width();
    const QRect rowRect(QPoint(left, Rect.top()), QPoint(left + width - 1, Rect.bottom()));

    const QString& kind = data[0];
    if (kind == QLatin1String("1")) {
        tarnGradient::DrawVertical(C, rowRect.left(), rowRect.top(), rowRect.width(), rowRect.height(), 0xFFFFFF,
                                   0xFFFFFF);
    } else if (kind == QLatin1String("2") || kind == QLatin1String("3") || kind == QLatin1String("4")) {
        TReportDrawStyle style;
        QString text;
        if (kind == QLatin1String("2")) {
            style = dsGroupHeader;
            text = " Organizasyon:  " + data.value(1);
        } else if (kind == QLatin1String("3")) {
            style = Toplam_Stili;
            text = (data.size() >= 3 ? data[2] + "   -   " + Etiket : Etiket) + data.value(1) + "  ";
        } else {
            style = dsGrandTotal;
            text = "Genel Toplam: " + data.value(1) + "  ";
        }
        const TReportFilter::TReportFilterDrawInfo& di = Filter.DrawInfo[size_t(style)];
        tarnGradient::DrawHorizontal(C, rowRect.left(), rowRect.top(), rowRect.top() + rowRect.height(),
                                     rowRect.width(), di.BeginColor, di.EndColor);
        C.setFont(di.Font.ToQFont());
        C.setPen(ColorToQColor(di.Font.Color));
        C.setBrush(Qt::NoBrush);
        const QPoint margins = Grid->GridColumns()[ACol].Properties.VisualProperties.Margin();
        tarnGoruntu::SetTextAlign(C, di.Alignment, rowRect, margins, text, false, true, false, u' ');
    }
    C.setFont(savedFont);
    C.setPen(savedPen);
}
