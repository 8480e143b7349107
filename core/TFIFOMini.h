#pragma once
// Read cursor over a byte array of records, each a 16-bit big-endian length and its
// bytes. Short or mismatched records give the caller's default, never an error.

#include "core/Types.h"

class TFIFOMini
{
public:
    // The buffer is held by value; pass an rvalue to hand the caller's bytes over
    // without a copy (Copy then changes nothing that can be seen).
    explicit TFIFOMini(TBytes ABuffer = {}, bool Copy = true);

    uint32_t Size() const { return uint32_t(Buffer.size()); }

    void Push(const TBytes& Value);
    void Push_UInt64(uint64_t Value);
    void Push_Bool(bool Value);

    // The record at Pos; returns the count of bytes delivered.
    uint16_t Pop(TBytes& Bytes);
    // A typed pop consumes the record even when its length does not match.
    uint64_t Pop_UInt64(uint64_t Default_Value = 0);
    uint32_t Pop_UInt32(uint32_t Default_Value = 0);
    uint8_t Pop_UInt8(uint8_t Default_Value = 0);
    bool Pop_Bool(bool Default_Value = false);

    TBytes Buffer;
    uint32_t Pos = 0;

private:
    uint64_t popInt(unsigned width, uint64_t Default_Value);
};
