#include "core/TWexoFileStream.h"

#include "core/Exception.h"
#include "core/tarnStream.h"

TWexoFileStream::TWexoFileStream(const QString& FileName, QIODevice::OpenMode Mode)
    : QFile(FileName)
{
    if (!open(Mode | QIODevice::Unbuffered)) {
        const bool creating = Mode & QIODevice::WriteOnly;
        throw EStreamError(QStringLiteral("Cannot %1 file \"%2\". %3")
                               .arg(creating ? QStringLiteral("create") : QStringLiteral("open"), FileName,
                                    errorString()));
    }
}

void TWexoFileStream::Clear()
{
    tarnStream::Clear(*this);
}

QString TWexoFileStream::Copy(int64_t Start_Pos, int64_t Count)
{
    const qint64 size = this->size();
    if (Start_Pos < 0 || Start_Pos >= size)
        return {};
    if (Count < 1)
        Count = size - Start_Pos;
    const qint64 saved = pos();
    QByteArray buf(qsizetype(Count), '\0');
    seek(Start_Pos);
    read(buf.data(), Count);
    seek(saved);
    return tarnStream::ConvertToUnicode(buf);
}
