#pragma once
// The original's rectangle: Right and Bottom are the coordinates one past the last
// pixel when the rectangle is filled, and tests of a point against them are inclusive
// where the original wrote them so.
#include <QRect>

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect FromQRect(const QRect& R) { return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }
    bool operator==(const TRect&) const = default;
};
