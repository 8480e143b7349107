#pragma once
// The station's file stream: a QFile opened by the constructor, raising when it cannot be.

#include <QFile>
#include <QString>

class TWexoFileStream : public QFile
{
public:
    // Raises EStreamError with the file name when the file cannot be opened or created.
    TWexoFileStream(const QString& FileName, QIODevice::OpenMode Mode);

    // Empties the file.
    void Clear();
    // Text of Count bytes at Start_Pos (to the end when Count < 1); the position is kept.
    QString Copy(int64_t Start_Pos, int64_t Count);
};
