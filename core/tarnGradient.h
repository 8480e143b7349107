#pragma once
// Gradient fills drawn as many small rectangles (or ellipses) in a row; nothing is
// cached. Colours are used byte by byte: system colours are not resolved, so callers
// pass plain 0x00BBGGRR colours. The painter's brush is left at the last step's colour.
#include "core/TBounds.h"
#include "platform/TColor.h"

#include <QPainter>
#include <QRect>

enum TGradientDrawType { gdtHorizontal, gdtVertical, gdtEllipse, gdtRectangle, gdtVertCenter, gdtHorCenter };

struct TRGBColors {
    int FromR = 0, FromG = 0, FromB = 0, DiffR = 0, DiffG = 0, DiffB = 0;
};

class tarnGradient {
public:
    static TRGBColors GetRGBColors(TColor FromColor, TColor DiffColor);
    // ARect's width and height are those of the bounds.
    static void GradientDraw(QPainter& Canvas, const QRect& ARect, TColor FromColor, TColor DiffColor,
                             TGradientDrawType DrawType);
    static void GradientDraw(QPainter& Canvas, const TBounds& ABounds, TColor FromColor, TColor DiffColor,
                             TGradientDrawType DrawType);
    // Columns Left .. Left + Width, rows Top .. Bottom (exclusive).
    static void DrawHorizontal(QPainter& Canvas, int Left, int Top, int Bottom, int Width, TColor FromColor,
                               TColor DiffColor);
    static void DrawVertical(QPainter& Canvas, int Left, int Top, int Width, int Height, TColor FromColor,
                             TColor DiffColor);
    static void DrawEllipse(QPainter& Canvas, int Left, int Top, int Width, int Height, TColor FromColor,
                            TColor DiffColor);
    static void DrawRectangle(QPainter& Canvas, int Left, int Top, int Width, int Height, TColor FromColor,
                              TColor DiffColor);
    static void DrawVertCenter(QPainter& Canvas, int Left, int Top, int Width, int Height, TColor FromColor,
                               TColor DiffColor);
    static void DrawHorCenter(QPainter& Canvas, int Left, int Top, int Width, int Height, TColor FromColor,
                              TColor DiffColor);

    // a * b / c rounded half away from zero in 64 bits; -1 for a division by zero.
    static int MulDiv(int a, int b, int c);
};
