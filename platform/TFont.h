#pragma once
// The font of a control or report element as the stored forms keep it. Qt has no
// character sets and ignores most pitch and quality hints, so those fields are only
// carried for the stored forms; name, size, style, colour and orientation are used.
#include "platform/TColor.h"

#include <QFont>
#include <QString>

using TFontStyles = unsigned;
constexpr TFontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;

enum TFontPitch : int { fpDefault, fpVariable, fpFixed };
enum TFontQuality : int { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural };

constexpr int DEFAULT_CHARSET = 1;
constexpr int TURKISH_CHARSET = 162;
// Screen resolution the original layouts were made for.
constexpr int ScreenPixelsPerInch = 96;

struct TFont {
    QString Name = QStringLiteral("Tahoma");
    int Size = 8;  // points
    TFontStyles Style = 0;
    TColor Color = clWindowText;
    int Charset = DEFAULT_CHARSET;
    int Orientation = 0;  // tenths of a degree, counter-clockwise
    TFontPitch Pitch = fpDefault;
    TFontQuality Quality = fqDefault;

    // Cell height in pixels at ScreenPixelsPerInch, negative as the original keeps it.
    int Height() const;
    void SetHeight(int Value);

    QFont ToQFont() const;
    // Name, size and style from a Qt font; colour, charset and the rest stay.
    void AssignQFont(const QFont& Font);

    bool operator==(const TFont&) const = default;
};
