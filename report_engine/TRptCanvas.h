#pragma once
// What the page painters draw on: the brush, pen and font they set, and the few
// primitives they use, with the geometry of the original canvas: a rectangle or ellipse
// from (L, T) to (R, B) leaves out its right and bottom edges, text is placed by the
// top-left corner of its box, and rotation is counter-clockwise.
#include "platform/TFont.h"
#include "platform/TPen.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;

class TRptCanvas
{
public:
    virtual ~TRptCanvas() = default;

    TBrush Brush;
    TPen Pen;
    TFont Font;

    // Fills with the brush, no outline.
    virtual void FillRect(int L, int T, int R, int B) = 0;
    // Filled with the brush and outlined with the pen.
    virtual void Rectangle(int L, int T, int R, int B) = 0;
    virtual void RoundRect(int L, int T, int R, int B, int CX, int CY) = 0;
    virtual void Ellipse(int L, int T, int R, int B) = 0;
    virtual void Polyline(const std::vector<QPoint>& Points) = 0;
    // Text with its box's top-left at (X, Y), clipped to (L, T, R, B), which the brush
    // fills first unless it is clear. Degree turns it counter-clockwise around (X, Y).
    virtual void TextRect(int L, int T, int R, int B, int X, int Y, const QString& Text, int Degree = 0) = 0;
    virtual int TextWidth(const QString& Text) = 0;
    virtual void StretchDraw(int L, int T, int R, int B, const QImage& Image) = 0;
    // Lets pending window messages run (after a picture).
    virtual void Let_Messages_Run() {}

    void Line(int X1, int Y1, int X2, int Y2) { Polyline({QPoint(X1, Y1), QPoint(X2, Y2)}); }
};

// The canvas over a painter: the screen's page image or the printer.
class TRptPainterCanvas : public TRptCanvas
{
public:
    explicit TRptPainterCanvas(QPainter& Painter) : FPainter(Painter) {}

    void FillRect(int L, int T, int R, int B) override;
    void Rectangle(int L, int T, int R, int B) override;
    void RoundRect(int L, int T, int R, int B, int CX, int CY) override;
    void Ellipse(int L, int T, int R, int B) override;
    void Polyline(const std::vector<QPoint>& Points) override;
    void TextRect(int L, int T, int R, int B, int X, int Y, const QString& Text, int Degree = 0) override;
    int TextWidth(const QString& Text) override;
    void StretchDraw(int L, int T, int R, int B, const QImage& Image) override;
    void Let_Messages_Run() override;

private:
    void Apply(bool WithPen, bool WithBrush);

    QPainter& FPainter;
};
