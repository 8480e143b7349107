/*
 * Turns stored colour values into Qt colours and back, with system colours looked up by index in a
 * fixed table, so that the result does not depend on the desktop's own settings.
 */
#include "platform/TColor.h"

#include <array>

namespace {
// Default desktop colours by system colour index, as 0x00BBGGRR.
constexpr std::array<TColor, 31> SysColors = {
    RGBToColor(200, 200, 200), RGBToColor(0, 0, 0),       RGBToColor(153, 180, 209),
    RGBToColor(191, 205, 219), RGBToColor(240, 240, 240), RGBToColor(255, 255, 255),
    RGBToColor(100, 100, 100), RGBToColor(0, 0, 0),       RGBToColor(0, 0, 0),
    RGBToColor(0, 0, 0),       RGBToColor(180, 180, 180), RGBToColor(244, 247, 252),
    RGBToColor(171, 171, 171), RGBToColor(0, 120, 215),   RGBToColor(255, 255, 255),
    RGBToColor(240, 240, 240), RGBToColor(160, 160, 160), RGBToColor(109, 109, 109),
    RGBToColor(0, 0, 0),       RGBToColor(0, 0, 0),       RGBToColor(255, 255, 255),
    RGBToColor(105, 105, 105), RGBToColor(227, 227, 227), RGBToColor(0, 0, 0),
    RGBToColor(255, 255, 225), RGBToColor(0, 0, 0),       RGBToColor(0, 102, 204),
    RGBToColor(185, 209, 234), RGBToColor(215, 228, 242), RGBToColor(51, 153, 255),
    RGBToColor(240, 240, 240),
};
}

TColor GetSysColor(int Index)
{
    return Index >= 0 && Index < int(SysColors.size()) ? SysColors[size_t(Index)] : 0;
}

TColor ColorToRGB(TColor Color)
{
    // The top byte marks a system colour and the low byte is its index: 0xFF00000D gives entry 13,
    // which is 0x00D77800.
    if ((Color & 0xFF000000) == clSystemColor)
        return GetSysColor(int(Color & 0xFF));
    return Color;
}

QColor ColorToQColor(TColor Color)
{
    // Both values must be caught before the bytes are split, or clNone would come out as white and
    // clDefault as black.
    if (Color == clNone || Color == clDefault)
        return QColor(Qt::transparent);
    const TColor c = ColorToRGB(Color);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColor QColorToColor(const QColor& Color)
{
    return RGBToColor(Color.red(), Color.green(), Color.blue());
}
