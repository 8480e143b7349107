#pragma once
// The station's memory stream: a QBuffer that is open for reading and writing from
// birth, with the stream helpers of tarnStream on itself. Any QIODevice serves as a
// stream for the helpers; this one is what they hand back.

#include "core/Types.h"

#include <QBuffer>
#include <QString>

class TWexoMemoryStream : public QBuffer
{
public:
    TWexoMemoryStream();
    explicit TWexoMemoryStream(const TBytes& Bytes);

    void Clear();
    int64_t Pos(const QString& Sub_Str, int64_t Start_Pos) const;
    // ANSI bytes of S at the position; no length, no terminator.
    int WriteString(const QString& S);
    // Count bytes from the position (zeros past the end) decoded as text.
    int ReadString(QString& S, int Count);

    int64_t Position() const { return pos(); }
    void SetPosition(int64_t P) { seek(P); }
    int64_t Size() const { return size(); }
    void SetSize(int64_t NewSize);
    TBytes Bytes() const;
};
