/*
 * Opens a QFile in the constructor, so an object that exists is open, and leaves emptying and text
 * copying to tarnBaseStream with itself as the device.
 */
#include "core/TWexoFileStream.h"

#include "core/Exception.h"
#include "core/tarnBaseStream.h"

TWexoFileStream::TWexoFileStream(const QString& FileName, QIODevice::OpenMode Mode)
    : QFile(FileName)
{
    if (!open(Mode | QIODevice::Unbuffered)) {
        // ReadWrite contains the WriteOnly bit, so its failure is also worded as "create".
        const bool creating = Mode & QIODevice::WriteOnly;
        throw EStreamError(QStringLiteral("Cannot %1 file \"%2\". %3")
                               .arg(creating ? QStringLiteral("create") : QStringLiteral("open"), FileName,
                                    errorString()));
    }
}

void TWexoFileStream::Clear()
{
    tarnBaseStream::Clear(*this);
}

QString TWexoFileStream::Copy(int64_t Start_Pos, int64_t Count)
{
    return tarnBaseStream::Copy(*this, Start_Pos, Count);
}
