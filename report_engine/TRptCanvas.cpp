/*
 * Draws the canvas primitives through the QPainter it was given. Outlined shapes and lines first
 * load the pen and brush fields into the painter through Apply, so a caller sets the fields and
 * then draws; fills and texts take their brush and font straight from the fields. Empty or
 * reversed rectangles draw nothing.
 */
#include "report_engine/TRptCanvas.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>

void TRptPainterCanvas::Apply(bool WithPen, bool WithBrush)
{
    if (WithPen) {
        QPen pen = Pen.ToQPen();
        // Pens are whole device pixels wide; a width of 1 is the thinnest line.
        pen.setWidth(std::max(Pen.Width, 1));
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setCapStyle(Qt::SquareCap);
        FPainter.setPen(pen);
    } else
        FPainter.setPen(Qt::NoPen);
    // A default QBrush fills nothing, which keeps lines free of a fill.
    FPainter.setBrush(WithBrush ? Brush.ToQBrush() : QBrush());
}

void TRptPainterCanvas::FillRect(int L, int T, int R, int B)
{
    if (R > L && B > T)
        FPainter.fillRect(QRect(L, T, R - L, B - T), Brush.ToQBrush());
}

void TRptPainterCanvas::Rectangle(int L, int T, int R, int B)
{
    if (R <= L || B <= T)
        return;
    Apply(true, true);
    // Qt's outline reaches one pixel past the given width: L 10 and R 20 pass 9 and, with a
    // one-pixel pen, cover 10 to 19, leaving out R.
    FPainter.drawRect(QRect(L, T, R - L - 1, B - T - 1));
}

void TRptPainterCanvas::RoundRect(int L, int T, int R, int B, int CX, int CY)
{
    if (R <= L || B <= T)
        return;
    Apply(true, true);
    // CX and CY are full corner diameters, while Qt takes radii.
    FPainter.drawRoundedRect(QRectF(L, T, R - L - 1, B - T - 1), CX / 2.0, CY / 2.0);
}

void TRptPainterCanvas::Ellipse(int L, int T, int R, int B)
{
    if (R <= L || B <= T)
        return;
    Apply(true, true);
    FPainter.drawEllipse(QRect(L, T, R - L - 1, B - T - 1));
}

void TRptPainterCanvas::Polyline(const std::vector<QPoint>& Points)
{
    if (Points.size() < 2)
        return;
    Apply(true, false);
    FPainter.drawPolyline(Points.data(), int(Points.size()));
}

void TRptPainterCanvas::TextRect(int L, int T, int R, int B, int X, int Y, const QString& Text, int Degree)
{
    if (R <= L || B <= T)
        return;
    // The clip, shift and rotation below would otherwise stay on for later drawing.
    FPainter.save();
    const QRect clip(L, T, R - L, B - T);
    if (Brush.Style != bsClear)
        FPainter.fillRect(clip, Brush.ToQBrush());
    // Intersecting keeps a clip the painter already has in force.
    FPainter.setClipRect(clip, Qt::IntersectClip);
    const QFont font = Font.ToQFont();
    FPainter.setFont(font);
    FPainter.setPen(ColorToQColor(Font.Color));
    const int ascent = QFontMetrics(font, FPainter.device()).ascent();
    // Placed by the top-left of its box; Qt draws from the baseline.
    FPainter.translate(X, Y);
    // Qt turns clockwise for positive angles.
    if (Degree != 0)
        FPainter.rotate(-Degree);
    FPainter.drawText(0, ascent, Text);
    FPainter.restore();
}

int TRptPainterCanvas::TextWidth(const QString& Text)
{
    // Measured on the painter's own device, as TextRect does for its ascent.
    return QFontMetrics(Font.ToQFont(), FPainter.device()).horizontalAdvance(Text);
}

void TRptPainterCanvas::StretchDraw(int L, int T, int R, int B, const QImage& Image)
{
    if (R > L && B > T && !Image.isNull())
        FPainter.drawImage(QRect(L, T, R - L, B - T), Image);
}

void TRptPainterCanvas::Let_Messages_Run()
{
    // Pictures let window messages run; a drawing started by one of them must not
    // let them run again inside it.
    static bool running = false;
    if (running)
        return;
    running = true;
    QCoreApplication::processEvents();
    running = false;
}
