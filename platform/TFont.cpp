/*
 * Converts the stored font's point size to a pixel height and back, and copies the font to and
 * from QFont.
 */
#include "platform/TFont.h"

#include <cmath>
#include <cstdlib>

int TFont::Height() const
{
    // Size 8 gives 8 * 96 / 72 = 10.67, returned as -11.
    return -int(std::lround(double(Size) * ScreenPixelsPerInch / 72.0));
}

void TFont::SetHeight(int Value)
{
    // The sign is dropped: -11 and 11 both give 8.25, stored as 8.
    Size = int(std::lround(double(std::abs(Value)) * 72.0 / ScreenPixelsPerInch));
}

QFont TFont::ToQFont() const
{
    QFont f(Name);
    f.setPointSize(Size > 0 ? Size : 8);
    f.setBold(Style & fsBold);
    f.setItalic(Style & fsItalic);
    f.setUnderline(Style & fsUnderline);
    f.setStrikeOut(Style & fsStrikeOut);
    if (Pitch == fpFixed) {
        f.setFixedPitch(true);
        f.setStyleHint(QFont::Monospace);
    }
    if (Quality == fqNonAntialiased)
        f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

void TFont::AssignQFont(const QFont& Font)
{
    Name = Font.family();
    // pointSize() is -1 for a font sized in pixels.
    Size = Font.pointSize() > 0 ? Font.pointSize() : int(std::lround(Font.pixelSize() * 72.0 / ScreenPixelsPerInch));
    Style = (Font.bold() ? fsBold : 0) | (Font.italic() ? fsItalic : 0) | (Font.underline() ? fsUnderline : 0)
            | (Font.strikeOut() ? fsStrikeOut : 0);
}
