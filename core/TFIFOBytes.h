#pragma once
// First-in-first-out byte queue with typed appends and takes: the writer and reader
// of every structured value kept in one database column or settings value.
// Integers are big-endian. Takes never throw on short data: a multi-byte take that
// finds too few bytes returns its default and empties the queue.

#include "core/Types.h"

#include <QString>

class TFIFOBytes
{
public:
    void AddByte(uint8_t AValue);
    void AddBool(bool AValue);
    void AddInt8(int8_t AValue);
    void AddInt16(int16_t AValue);
    void AddInt32(int32_t AValue);
    void AddUInt32(uint32_t AValue);
    void AddInt64(int64_t AValue);
    // Int32 length, then the ANSI bytes.
    void AddString(const QString& AValue);
    // Int32 length, then the bytes.
    void AddBytes(const TBytes& AValue);

    uint8_t GetByte(uint8_t Default = 0);
    int8_t GetInt8(int8_t Default = 0);
    bool GetBool(bool Default = false);
    int16_t GetInt16(int16_t Default = 0);
    int32_t GetInt32(int32_t Default = 0);
    uint32_t GetUInt32(uint32_t Default = 0);
    int64_t GetInt64(int64_t Default = 0);
    // An empty text was written as length 0 and reads back as Default.
    QString GetString(const QString& Default = QString());
    TBytes GetBytes();
    // Bytes_Count bytes with no length before them; below 1 gives nothing.
    TBytes GetBytes(int Bytes_Count);

    int Size() const { return int(FBuffer.size() - FHead); }
    TBytes ToBytes() const;
    QString ToString(bool Hex, const QString& Ayirici) const;
    void WriteBuffer(const TBytes& ABytes);
    void FromBytes(const TBytes& ABytes, int ABytes_Pos, int Count);

private:
    void compact();
    void add(const TBytes& b);
    void addInt(uint64_t v, int W);
    // The first W bytes big-endian; false (and the queue emptied) when fewer are held.
    bool takeInt(int W, uint64_t& v);
    TBytes take(size_t n);
    void clear();

    // Unread bytes are FBuffer[FHead..]; takes move FHead instead of shifting the array.
    TBytes FBuffer;
    size_t FHead = 0;
};
