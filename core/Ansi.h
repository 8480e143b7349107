#pragma once
// The "ANSI" byte form of text: Windows-1254 (Turkish), one byte per character,
// independent of the process locale. Characters the code page lacks become '?'.

#include "core/Types.h"

#include <QString>
#include <QByteArray>

class Ansi
{
public:
    static char16_t ToChar(uint8_t b);
    // Returns '?' for a character the code page does not hold.
    static uint8_t FromChar(char16_t c);
    static bool Representable(char16_t c);

    // Writes the bytes of S at Out (room for S.size() bytes) and returns their end.
    static char* EncodeTo(char* Out, QStringView S);
    static TBytes Encode(const QString& s);
    static QByteArray EncodeQ(const QString& s);
    static QString Decode(const uint8_t* data, size_t size);
    static QString Decode(const TBytes& bytes) { return Decode(bytes.data(), bytes.size()); }
    static QString Decode(const QByteArray& bytes)
    {
        return Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    }
};
