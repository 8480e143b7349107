#include "core/TIniFileEx.h"

#include "core/Ansi.h"
#include "core/TWexoMemoryStream.h"
#include "core/tarnBaseStream.h"

void TIniFileEx::WriteHex(const QString& Section, const QString& Name, const QString& Value)
{
    TWexoMemoryStream stream;
    stream.write(Ansi::EncodeQ(Value).toHex().toUpper());
    stream.seek(0);
    WriteBinaryStream(Section, Name, stream);
}

QString TIniFileEx::ReadHex(const QString& Section, const QString& Name, const QString& Default) const
{
    TWexoMemoryStream stream;
    if (ReadBinaryStream(Section, Name, stream) < 1)
        return Default;
    const QString hex = tarnBaseStream::ConvertToUnicode(stream.Bytes(), 0);
    // Pairs that are not hex give byte 0; an odd last digit is read alone.
    TBytes bytes;
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        bool ok = false;
        const uint v = hex.mid(i, 2).toUInt(&ok, 16);
        bytes.push_back(ok ? uint8_t(v) : 0);
    }
    return Ansi::Decode(bytes);
}
