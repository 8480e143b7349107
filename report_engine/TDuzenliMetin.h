#pragma once
// Wraps a text into lines no wider than a width and, when asked, spreads the lines to the
// full width. Widths come from the device the text is drawn on, through a width function.
#include "core/tarnStr.h"

#include <QStringList>

class TDuzenliMetin
{
public:
    // Lays Metin out at once for lines of Uzunluk pixels; Metni_Yay asks for justification.
    TDuzenliMetin(const QStringList& Metin, tarnStr::TTextWidth Width, int Uzunluk, bool Metni_Yay);

    // The lines, joined with line breaks.
    QString Text() const { return Duzenli.join(QStringLiteral("\r\n")); }

    QStringList Duzenli;

private:
    void Wrap(QString P);
    void Spread(QString& Line) const;

    tarnStr::TTextWidth FWidth;
    int FUzunluk;
};
