/*
 * Turns stored pen and brush values into the QPen and QBrush a painter takes; styles without a
 * case of their own become a solid line or no fill.
 */
#include "platform/TPen.h"

QPen TPen::ToQPen() const
{
    if (Style == psClear || Mode == pmNop)
        return QPen(Qt::NoPen);
    QPen p(ColorToQColor(Color));
    // Qt draws a pen of width 0 one pixel wide at any scale; raising it to 1 lets the line scale
    // with the painter.
    p.setWidth(Width < 1 ? 1 : Width);
    p.setCapStyle(Qt::SquareCap);
    p.setJoinStyle(Qt::MiterJoin);
    switch (Style) {
    case psDash: p.setStyle(Qt::DashLine); break;
    case psDot: case psAlternate: p.setStyle(Qt::DotLine); break;
    case psDashDot: p.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: p.setStyle(Qt::DashDotDotLine); break;
    default: p.setStyle(Qt::SolidLine); break;
    }
    return p;
}

QBrush TBrush::ToQBrush() const
{
    const QColor c = ColorToQColor(Color);
    switch (Style) {
    case bsSolid: return QBrush(c);
    case bsHorizontal: return QBrush(c, Qt::HorPattern);
    case bsVertical: return QBrush(c, Qt::VerPattern);
    case bsFDiagonal: return QBrush(c, Qt::FDiagPattern);
    case bsBDiagonal: return QBrush(c, Qt::BDiagPattern);
    case bsCross: return QBrush(c, Qt::CrossPattern);
    case bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
    default: return QBrush(Qt::NoBrush);
    }
}
