/*
 * Turns the text pieces of a caption row into one painted band across the grid. The three drawing
 * methods fetch the pieces through Caption_Data, pick a style and a text by the marker in piece 0,
 * and leave the canvas work to Paint. They differ in the markers they know: one grouping, two
 * nested groupings, or a callback that decides. Paint puts the canvas font and pen back, so later
 * cells don't inherit them.
 */
#include "reports/TReportGrid.h"

#include "controls/TTarnGrid.h"
#include "core/tarnGradient.h"
#include "core/tarnStr.h"

#include <QPainter>

namespace {

// Paints the whole row of a caption cell: white for a blank row, else the style's fill
// and Text in its font and alignment. Nothing for a cell of the fixed column.
void Paint(TTarnGrid* Grid, const TReportFilter& Filter, int ACol, QRect Rect, const TReportDrawStyle* Style,
           const QString& Text)
{
    QPainter& C = *Grid->Canvas();
    const QFont savedFont = C.font();
    const QPen savedPen = C.pen();
    // Column 0 counts while the column captions are visible: a width of 20 starts the band at 21.
    // QRect corners are inclusive, hence the - 1 below: left 21 and width 300 end at 320.
    const int left = Grid->GridCaptions().ColCaptions().Visible() ? Grid->ColWidths(0) + 1 : 1;
    const int width = Grid->Get_Row_Width();
    const QRect rowRect(QPoint(left, Rect.top()), QPoint(left + width - 1, Rect.bottom()));
    if (!Style) {
        tarnGradient::DrawVertical(C, rowRect.left(), rowRect.top(), rowRect.width(), rowRect.height(), 0xFFFFFF,
                                   0xFFFFFF);
    } else {
        const TReportFilter::TReportFilterDrawInfo& di = Filter.DrawInfo[size_t(*Style)];
        // Here the third number is the bottom edge and the width follows it, whereas DrawVertical
        // above gets width, then height.
        tarnGradient::DrawHorizontal(C, rowRect.left(), rowRect.top(), rowRect.top() + rowRect.height(),
                                     rowRect.width(), di.BeginColor, di.EndColor);
        C.setFont(di.Font.ToQFont());
        C.setPen(ColorToQColor(di.Font.Color));
        C.setBrush(Qt::NoBrush);
        // ACol matters just for the margins; the band is the same whichever cell asked for it.
        const QPoint margins = Grid->GridColumns()[ACol].Properties.VisualProperties.Margin();
        tarnGoruntu::SetTextAlign(C, di.Alignment, rowRect, margins, Text, false, true, false, u' ');
    }
    C.setFont(savedFont);
    C.setPen(savedPen);
}

// The caption data of row ARow; empty when there is nothing to draw.
TPiecesArray Caption_Data(TTarnGrid* Grid, int ACol, int ARow)
{
    if (ACol <= 0 || !Grid || !Grid->Canvas())
        return {};
    bool isCaption = false;
    TPiecesArray data;
    Grid->GetCaptionRow(ARow, isCaption, data);
    return data;
}

} // namespace

void TReportGrid::Rapor_Grid_Ciz(TTarnGrid* Grid, const TReportFilter& Filter, int ACol, int ARow, QRect Rect,
                                 const QString& Etiket, TReportDrawStyle Toplam_Stili)
{
    const TPiecesArray data = Caption_Data(Grid, ACol, ARow);
    if (data.isEmpty())
        return;
    const QString& kind = data[0];
    if (kind == QLatin1String("1")) {
        Paint(Grid, Filter, ACol, Rect, nullptr, {});
    } else if (kind == QLatin1String("2")) {
        const TReportDrawStyle style = dsGroupHeader;
        Paint(Grid, Filter, ACol, Rect, &style, " Organizasyon:  " + data.value(1));
    } else if (kind == QLatin1String("3")) {
        // The value follows the conditional, so both forms carry it: pieces 3, 12, Depo with the
        // label "Toplam: " read "Depo   -   Toplam: 12", and without a name "Toplam: 12".
        Paint(Grid, Filter, ACol, Rect, &Toplam_Stili,
              (data.size() >= 3 ? data[2] + "   -   " + Etiket : Etiket) + data.value(1) + "  ");
    } else if (kind == QLatin1String("4")) {
        const TReportDrawStyle style = dsGrandTotal;
        Paint(Grid, Filter, ACol, Rect, &style, "Genel Toplam: " + data.value(1) + "  ");
    }
}

QString TReportGrid::Grup_Basligi(const QString& Baslik, const QStringList& Data)
{
    QString text = Baslik + Data.value(1);
    // Segments start at piece 2; one that trims to nothing brings no separator either.
    for (qsizetype i = 2; i < Data.size(); ++i)
        if (const QString t = tarnStr::Trim(Data[i]); !t.isEmpty())
            text += "     |     " + t;
    return text;
}

void TReportGrid::Grup_Satiri_Ciz(TTarnGrid* Grid, const TReportFilter& Filter, int ACol, int ARow, QRect Rect,
                                  const QString& Baslik)
{
    const TPiecesArray data = Caption_Data(Grid, ACol, ARow);
    if (data.isEmpty())
        return;
    // An empty marker or a longer one, such as "12", becomes 0 and ends in the default branch,
    // which draws nothing.
    const int kind = data[0].size() == 1 ? data[0][0].unicode() - u'0' : 0;
    TReportDrawStyle style = dsGroupHeader;
    QString text;
    switch (kind) {
    case 1: Paint(Grid, Filter, ACol, Rect, nullptr, {}); return;
    case 2: text = " Organizasyon:  " + data.value(1); break;
    case 3:
        style = dsSubGroupHeader;
        text = Grup_Basligi(Baslik, data);
        break;
    case 4:
    case 5:
        style = kind == 4 ? dsSubTotal : dsGroupTotal;
        text = data.value(2) + "   -   Toplam: " + data.value(1) + "  ";
        break;
    case 6:
        style = dsGrandTotal;
        text = "Genel Toplam: " + data.value(1) + "  ";
        break;
    default: return;
    }
    Paint(Grid, Filter, ACol, Rect, &style, text);
}

void TReportGrid::Satir_Ciz(TTarnGrid* Grid, const TReportFilter& Filter, int ACol, int ARow, QRect Rect,
                           const TCaptionText& Text)
{
    const TPiecesArray data = Caption_Data(Grid, ACol, ARow);
    if (data.isEmpty())
        return;
    if (data[0] == QLatin1String("1")) {
        Paint(Grid, Filter, ACol, Rect, nullptr, {});
        return;
    }
    QString text;
    // A callback that sets just the text gets this style. Text must hold a callable: an empty
    // std::function throws when called.
    TReportDrawStyle style = dsGroupHeader;
    if (Text(data, text, style))
        Paint(Grid, Filter, ACol, Rect, &style, text);
}
