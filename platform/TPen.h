#pragma once
// Pen and brush of a drawn element as the stored forms keep them: colour, style, width
// and mode as numbers whose values are fixed (the report layout file stores them).
// ToQPen and ToQBrush give what a QPainter draws with; a clear pen or brush draws nothing.
#include "platform/TColor.h"

#include <QBrush>
#include <QPen>

enum TPenStyle : int {
    psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate
};
enum TPenMode : int {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
    pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum TBrushStyle : int {
    bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross
};

struct TPen {
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
    int Width = 1;  // pixels
    TPenMode Mode = pmCopy;

    // Only copy mode is drawn as such; other modes draw as copy (nothing here uses them).
    QPen ToQPen() const;
    bool operator==(const TPen&) const = default;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;

    QBrush ToQBrush() const;
    bool operator==(const TBrush&) const = default;
};
