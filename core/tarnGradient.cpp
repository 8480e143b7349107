/*
 * Paints a two-colour transition as a series of solid shapes, each in its own brush colour.
 * GradientDraw picks the drawing method from the draw type. Each method paints equal colours with
 * one plain fill; otherwise it splits them into a start and signed channel differences, from which
 * StepColor works out each step. The painter's brush is the shared state: it has to be set before
 * Fill, which reads it back from the painter. Ellipses and nested rectangles go from the outside
 * in, each step covering the middle of the one before, so their order matters.
 */
#include "core/tarnGradient.h"

#include <cmath>
#include <cstdlib>

namespace {
// Colour of step i of n: step 0 is the start colour and step n the end colour. With FromR 200,
// DiffR -100, i 128 and n 255 the red change is -50.2, rounded to -50, which gives 150. n must not
// be 0, as MulDiv would then return -1.
QColor StepColor(const TRGBColors& c, int i, int n)
{
    const int r = (c.FromR + tarnGradient::MulDiv(i, c.DiffR, n)) & 0xFF;
    const int g = (c.FromG + tarnGradient::MulDiv(i, c.DiffG, n)) & 0xFF;
    const int b = (c.FromB + tarnGradient::MulDiv(i, c.DiffB, n)) & 0xFF;
    return QColor(r, g, b);
}

// Fills (l, t) to (r, b), right and bottom excluded; nothing for an empty rectangle.
void Fill(QPainter& p, int l, int t, int r, int b)
{
    // Empty strips are normal: when there are fewer pixels than steps, neighbouring edges round to
    // the same pixel.
    if (r > l && b > t)
        p.fillRect(QRect(l, t, r - l, b - t), p.brush());
}

void FillSolid(QPainter& p, TColor c, int l, int t, int r, int b)
{
    // Red sits in the lowest byte, so 0x000000FF is red and 0x00FF0000 is blue.
    p.setBrush(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    Fill(p, l, t, r, b);
}

// The pen is cleared for the outline-less shapes and given back afterwards.
class PenGuard {
public:
    // The initialisers read the pen and mode before the body changes them. The brush is not saved,
    // and the painter must outlive the guard.
    explicit PenGuard(QPainter& p) : FPainter(p), FPen(p.pen()), FMode(p.compositionMode())
    {
        p.setPen(Qt::NoPen);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    ~PenGuard()
    {
        FPainter.setPen(FPen);
        FPainter.setCompositionMode(FMode);
    }

private:
    QPainter& FPainter;
    QPen FPen;
    QPainter::CompositionMode FMode;
};
}

int tarnGradient::MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // Works on magnitudes and puts the sign back at the end, so both signs round alike: -5 * 1 / 2
    // has quotient 2 and remainder 1, twice the remainder reaches 2, and the result is -3.
    const long long num = static_cast<long long>(a) * b;
    const long long q = std::llabs(num) / std::llabs(static_cast<long long>(c));
    const long long rem = std::llabs(num) % std::llabs(static_cast<long long>(c));
    long long r = q + (2 * rem >= std::llabs(static_cast<long long>(c)) ? 1 : 0);
    if ((num < 0) != (c < 0) && num != 0)
        r = -r;
    return int(r);
}

// DiffColor is the end colour, not a difference; the Diff fields become signed distances from -255
// to 255. From red 0x0000FF to blue 0xFF0000, DiffR is -255 and DiffB is 255.
TRGBColors tarnGradient::GetRGBColors(TColor FromColor, TColor DiffColor)
{
    TRGBColors c;
    c.FromR = int(FromColor & 0xFF);
    c.FromG = int((FromColor >> 8) & 0xFF);
    c.FromB = int((FromColor >> 16) & 0xFF);
    c.DiffR = int(DiffColor & 0xFF) - c.FromR;
    c.DiffG = int((DiffColor >> 8) & 0xFF) - c.FromG;
    c.DiffB = int((DiffColor >> 16) & 0xFF) - c.FromB;
    return c;
}

void tarnGradient::GradientDraw(QPainter& Canvas, const QRect& ARect, TColor FromColor, TColor DiffColor,
                                TGradientDrawType DrawType)
{
    GradientDraw(Canvas, TBounds::FromRect(ARect), FromColor, DiffColor, DrawType);
}

void tarnGradient::GradientDraw(QPainter& Canvas, const TBounds& B, TColor FromColor, TColor DiffColor,
                                TGradientDrawType DrawType)
{
    switch (DrawType) {
    // the inclusive bottom goes in as an exclusive one: the last row stays unpainted
    case gdtHorizontal: DrawHorizontal(Canvas, B.Left, B.Top, B.Bottom, B.Width, FromColor, DiffColor); break;
    case gdtVertical: DrawVertical(Canvas, B.Left, B.Top, B.Width, B.Height, FromColor, DiffColor); break;
    case gdtEllipse: DrawEllipse(Canvas, B.Left, B.Top, B.Width, B.Height, FromColor, DiffColor); break;
    case gdtRectangle: DrawRectangle(Canvas, B.Left, B.Top, B.Width, B.Height, FromColor, DiffColor); break;
    case gdtVertCenter: DrawVertCenter(Canvas, B.Left, B.Top, B.Width, B.Height, FromColor, DiffColor); break;
    case gdtHorCenter: DrawHorCenter(Canvas, B.Left, B.Top, B.Width, B.Height, FromColor, DiffColor); break;
    }
}

void tarnGradient::DrawHorizontal(QPainter& Canvas, int Left, int Top, int Bottom, int Width, TColor FromColor,
                                  TColor DiffColor)
{
    if (FromColor == DiffColor) {
        FillSolid(Canvas, FromColor, Left, Top, Left + Width, Bottom);
        return;
    }
    const TRGBColors c = GetRGBColors(FromColor, DiffColor);
    // Each strip's right edge is computed just as the next strip's left edge, so rounding leaves
    // no gap or overlap. Width 1000 gives edges 0, 4, 8 and so on, and the last strip ends exactly
    // at Width.
    for (int i = 0; i <= 255; ++i) {
        Canvas.setBrush(StepColor(c, i, 255));
        Fill(Canvas, Left + MulDiv(i, Width, 256), Top, Left + MulDiv(i + 1, Width, 256), Bottom);
    }
}

void tarnGradient::DrawVertical(QPainter& Canvas, int Left, int Top, int Width, int Height, TColor FromColor,
                                TColor DiffColor)
{
    if (FromColor == DiffColor) {
        FillSolid(Canvas, FromColor, Left, Top, Left + Width, Top + Height);
        return;
    }
    const TRGBColors c = GetRGBColors(FromColor, DiffColor);
    // The same edge rule as in DrawHorizontal, applied to rows. With Height 100, step 0 runs from
    // 0 to 0 and paints nothing, and step 1 paints the first row.
    for (int i = 0; i <= 255; ++i) {
        Canvas.setBrush(StepColor(c, i, 255));
        Fill(Canvas, Left, Top + MulDiv(i, Height, 256), Left + Width, Top + MulDiv(i + 1, Height, 256));
    }
}

void tarnGradient::DrawEllipse(QPainter& Canvas, int Left, int Top, int Width, int Height, TColor FromColor,
                               TColor DiffColor)
{
    if (FromColor == DiffColor) {
        FillSolid(Canvas, FromColor, Left, Top, Left + Width, Top + Height);
        return;
    }
    // Created after the equal-colour branch, so the plain fill keeps the caller's composition
    // mode.
    PenGuard guard(Canvas);
    const TRGBColors c = GetRGBColors(FromColor, DiffColor);
    // The first ellipse reaches a third of the size beyond each side, so that it covers the
    // corners. For 300 by 300 its half axes are 250 and a corner lies 150 away on both, 0.36 +
    // 0.36 of the limit 1. No clip is set here.
    const int a = Width / 3, b = Height / 3;
    const int sw = Width + 2 * a, sh = Height + 2 * b;
    for (int i = 0; i <= 50; ++i) {
        Canvas.setBrush(StepColor(c, i, 50));
        // Each step takes a hundredth of the outer size off each side, so step 50 has shrunk to
        // nothing or a single pixel.
        const int dx = (i * sw) / 100, dy = (i * sh) / 100;
        const int l = Left - a + dx, t = Top - b + dy, r = Left + Width + a - dx, btm = Top + Height + b - dy;
        if (r > l && btm > t)
            Canvas.drawEllipse(QRect(l, t, r - l, btm - t));
    }
}

void tarnGradient::DrawRectangle(QPainter& Canvas, int Left, int Top, int Width, int Height, TColor FromColor,
                                 TColor DiffColor)
{
    if (FromColor == DiffColor) {
        FillSolid(Canvas, FromColor, Left, Top, Left + Width, Top + Height);
        return;
    }
    PenGuard guard(Canvas);
    const TRGBColors c = GetRGBColors(FromColor, DiffColor);
    // The extra 2 keeps the innermost rectangle visible: Width 510 gives dx 1, and step 255 still
    // spans 255 to 257.
    double x1 = 0, x2 = Width + 2, y1 = 0, y2 = Height + 2;
    const double dx = Width / 2.0 / 255.0, dy = Height / 2.0 / 255.0;
    for (int i = 0; i <= 255; ++i) {
        Canvas.setBrush(StepColor(c, i, 255));
        Fill(Canvas, Left + int(std::trunc(x1)), Top + int(std::trunc(y1)), Left + int(std::trunc(x2)),
             Top + int(std::trunc(y2)));
        x1 += dx;
        x2 -= dx;
        y1 += dy;
        y2 -= dy;
    }
}

void tarnGradient::DrawVertCenter(QPainter& Canvas, int Left, int Top, int Width, int Height, TColor FromColor,
                                  TColor DiffColor)
{
    if (FromColor == DiffColor) {
        FillSolid(Canvas, FromColor, Left, Top, Left + Width, Top + Height);
        return;
    }
    const TRGBColors c = GetRGBColors(FromColor, DiffColor);
    const int h = Height / 2;
    // A height of 0 or 1 has no half to step through, and dividing by h would make MulDiv return
    // -1.
    if (h == 0)
        return;
    // Step i paints row i from the top and its mirror row from the bottom. The loop includes h so
    // that the middle gets the end colour: Height 5 meets in row 2, while Height 4 repaints rows 1
    // and 2.
    for (int i = 0; i <= h; ++i) {
        Canvas.setBrush(StepColor(c, i, h));
        Fill(Canvas, Left, Top + MulDiv(i, h, h), Left + Width, Top + MulDiv(i + 1, h, h));
        Fill(Canvas, Left, Top + Height - MulDiv(i + 1, h, h), Left + Width, Top + Height - MulDiv(i, h, h));
    }
}

void tarnGradient::DrawHorCenter(QPainter& Canvas, int Left, int Top, int Width, int Height, TColor FromColor,
                                 TColor DiffColor)
{
    if (FromColor == DiffColor) {
        FillSolid(Canvas, FromColor, Left, Top, Left + Width, Top + Height);
        return;
    }
    const TRGBColors c = GetRGBColors(FromColor, DiffColor);
    const int w = Width / 2;
    if (w == 0)
        return;
    // Mirrored columns, one pixel per step, closing on the middle as DrawVertCenter does with
    // rows.
    for (int i = 0; i <= w; ++i) {
        Canvas.setBrush(StepColor(c, i, w));
        Fill(Canvas, Left + MulDiv(i, w, w), Top, Left + MulDiv(i + 1, w, w), Top + Height);
        Fill(Canvas, Left + Width - MulDiv(i + 1, w, w), Top, Left + Width - MulDiv(i, w, w), Top + Height);
    }
}
