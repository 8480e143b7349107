#pragma once
// A rectangle with inclusive edges: Right = Left + Width - 1, Bottom = Top + Height - 1.

#include <QRect>

struct TBounds
{
    int Left = 0, Top = 0, Width = 0, Height = 0, Right = -1, Bottom = -1;

    static TBounds FromSize(int ALeft, int ATop, int AWidth, int AHeight)
    {
        return {ALeft, ATop, AWidth, AHeight, ALeft + AWidth - 1, ATop + AHeight - 1};
    }
    // Windows-style edges: Right and Bottom lie just outside the rectangle.
    static TBounds FromRect(int ALeft, int ATop, int ARight, int ABottom)
    {
        return FromSize(ALeft, ATop, ARight - ALeft, ABottom - ATop);
    }
    static TBounds FromRect(const QRect& R) { return FromSize(R.left(), R.top(), R.width(), R.height()); }
};
