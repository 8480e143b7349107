#pragma once
// Texts to and from byte buffers for the program's own stream classes. Streams are
// QIODevice (QBuffer, QFile and what derives from them).

#include "core/Types.h"

#include <QString>

class QIODevice;

class tarnBaseStream
{
public:
    tarnBaseStream() = delete;

    // First Count bytes (all when below 1), decoded by the byte-order mark at the
    // start (UTF-8, UTF-16 LE/BE; ANSI without one). The mark stays in the text as U+FEFF.
    static QString ConvertToUnicode(const TBytes& Buffer, int Count);
    static TBytes ConvertToDefault(const QString& Unicode_String);
    static void Clear(QIODevice& Stream);
    // Never throws; the stream's position is kept.
    static QString Copy(QIODevice& Stream, int64_t Start_Pos, int64_t Count);
    static int WriteString(QIODevice& Stream, const QString& S);
    static int ReadString(QIODevice& Stream, QString& S, int Count);
};
