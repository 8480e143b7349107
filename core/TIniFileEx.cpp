/*
 * Adds a second layer of hex around text by passing it through a memory stream to the base class's
 * binary methods.
 */
#include "core/TIniFileEx.h"

#include "core/Ansi.h"
#include "core/TWexoMemoryStream.h"
#include "core/tarnBaseStream.h"
#include "core/tarnStr.h"

void TIniFileEx::WriteHex(const QString& Section, const QString& Name, const QString& Value)
{
    TWexoMemoryStream stream;
    stream.write(Ansi::EncodeQ(tarnStr::StringToHex(Value)));
    // The write left the position at the end, where WriteBinaryStream would find nothing to store.
    stream.seek(0);
    WriteBinaryStream(Section, Name, stream);
}

QString TIniFileEx::ReadHex(const QString& Section, const QString& Name, const QString& Default) const
{
    TWexoMemoryStream stream;
    if (ReadBinaryStream(Section, Name, stream) < 1)
        return Default;
    return tarnStr::HexToString(tarnBaseStream::ConvertToUnicode(stream.Bytes(), 0));
}
