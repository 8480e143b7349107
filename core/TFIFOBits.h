#pragma once
// Fixed-size bit stack for panel records with odd bit widths: bits fill each byte
// from its most significant bit down, bytes in order; Pop takes the last pushed.
// A push on a full buffer throws "FIFO bellek taştı!", a pop on an empty one
// "FIFO bellek boş!" (both EFIFOBitsError).

#include "core/Exception.h"
#include "core/Types.h"

PORTAVO_EXCEPTION(EFIFOBitsError, Exception);

class TFIFOBits
{
public:
    struct TBMBitInfo
    {
        uint32_t BytePointer = 0;
        uint32_t BitPointer = 7;
        uint32_t BitCount = 0;
    };
    struct TBMInfo
    {
        TBytes Buffer;
        uint32_t Size = 0;
        TBMBitInfo Stack;
    };

    // A negative size counts as 0.
    explicit TFIFOBits(int Buf_Size);

    void Clear();
    void Push(uint64_t ABit);
    uint8_t Pop();
    // Bits StopBit down to StartBit of Value; nothing when StartBit > StopBit.
    void PushBits(uint64_t Value, uint32_t StartBit, uint32_t StopBit);
    // Up to 64 bits; the first popped becomes bit 0 of the result.
    uint64_t PopUInt64(uint32_t PopBitSize);
    // Takes B whole, ready to pop from its last byte's bit 0.
    void WriteBuffer(const TBytes& B);
    void ReadBuffer(TBytes& B) const;

private:
    TBMInfo FBMInfo;
};
