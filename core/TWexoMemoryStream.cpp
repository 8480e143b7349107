/*
 * Keeps a QBuffer open over its own byte array and forwards the helper calls to tarnStream or
 * tarnBaseStream, passing itself as the device.
 */
#include "core/TWexoMemoryStream.h"

#include "core/tarnBaseStream.h"
#include "core/tarnStream.h"

TWexoMemoryStream::TWexoMemoryStream()
{
    open(QIODevice::ReadWrite);
}

TWexoMemoryStream::TWexoMemoryStream(const TBytes& Bytes)
{
    // The bytes are copied in before opening, so the stream starts at position 0 and no longer
    // needs Bytes.
    buffer() = QByteArray(reinterpret_cast<const char*>(Bytes.data()), qsizetype(Bytes.size()));
    open(QIODevice::ReadWrite);
}

void TWexoMemoryStream::Clear()
{
    tarnStream::Clear(*this);
}

int64_t TWexoMemoryStream::Pos(const QString& Sub_Str, int64_t Start_Pos) const
{
    // The helper takes a non-const device, hence the cast.
    return tarnStream::Pos(const_cast<TWexoMemoryStream&>(*this), Sub_Str, Start_Pos);
}

int TWexoMemoryStream::WriteString(const QString& S)
{
    return tarnBaseStream::WriteString(*this, S);
}

int TWexoMemoryStream::ReadString(QString& S, int Count)
{
    return tarnBaseStream::ReadString(*this, S, Count);
}

void TWexoMemoryStream::SetSize(int64_t NewSize)
{
    tarnStream::SetSize(*this, NewSize);
}

TBytes TWexoMemoryStream::Bytes() const
{
    const QByteArray& d = data();
    return TBytes(d.begin(), d.end());
}
