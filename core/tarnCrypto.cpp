/*
 * Scrambles bytes by moving their bits according to fixed tables, sums bytes and packs short text
 * into a 64-bit integer. There are three separate scramblers: swaps across a 16-byte block, a
 * permutation of the eight bits of a byte, and a permutation of its four 2-bit groups. The
 * tarnBytes and tarnStr methods run the last one over whole buffers and strings, with text turned
 * into Ansi bytes before scrambling and back after unscrambling. Only the inverse tables, built on
 * first use, are kept between calls.
 */
#include "core/tarnCrypto.h"

#include "core/Exception.h"
#include "core/Ansi.h"
#include "core/tarnBytes.h"
#include "core/tarnStr.h"

// Disjoint pairs covering all 128 bit positions; each swap is its own inverse.
const std::array<std::array<uint8_t, 2>, 64> tarnCrypto::BlockTable = {{
    {112, 109}, {25, 81}, {9, 106}, {46, 122}, {82, 61}, {55, 88}, {23, 42}, {74, 20},
    {103, 54}, {18, 47}, {69, 28}, {6, 86}, {92, 52}, {7, 44}, {127, 8}, {108, 10},
    {11, 120}, {41, 35}, {111, 123}, {114, 91}, {72, 50}, {34, 105}, {89, 13}, {1, 95},
    {104, 116}, {45, 78}, {96, 0}, {113, 79}, {21, 2}, {51, 24}, {71, 66}, {119, 49},
    {48, 60}, {121, 30}, {125, 100}, {57, 87}, {40, 115}, {26, 58}, {59, 65}, {97, 107},
    {85, 102}, {17, 37}, {14, 124}, {32, 64}, {39, 80}, {99, 33}, {19, 53}, {4, 98},
    {118, 12}, {117, 27}, {126, 68}, {38, 5}, {63, 76}, {90, 56}, {83, 75}, {84, 3},
    {36, 93}, {16, 43}, {94, 22}, {29, 101}, {73, 31}, {77, 15}, {62, 67}, {70, 110},
}};

const std::array<uint8_t, 8> tarnCrypto::BitPermutation = {3, 6, 0, 5, 7, 1, 4, 2};

const std::array<uint8_t, 4> tarnCrypto::GroupOrder = {2, 0, 3, 1};

namespace {

bool bitAt(const TBytes& b, int p) { return (b[size_t(p / 8)] >> (p % 8)) & 1; }

void setBit(TBytes& b, int p, bool v)
{
    uint8_t m = uint8_t(1u << (p % 8));
    if (v)
        b[size_t(p / 8)] |= m;
    else
        b[size_t(p / 8)] &= uint8_t(~m);
}

template <size_t N>
std::array<uint8_t, N> inverse(const std::array<uint8_t, N>& perm)
{
    // perm must hold the values 0 to N-1 once each, or some entries here stay 0. GroupOrder {2, 0,
    // 3, 1} gives {1, 3, 0, 2}.
    std::array<uint8_t, N> inv{};
    for (size_t i = 0; i < N; ++i)
        inv[perm[i]] = uint8_t(i);
    return inv;
}

uint8_t moveBits(uint8_t b, const std::array<uint8_t, 8>& to)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r |= uint8_t(1u << to[size_t(i)]);
    return r;
}

uint8_t moveGroups(uint8_t b, const std::array<uint8_t, 4>& to)
{
    uint8_t r = 0;
    // With GroupOrder, 0x1B holds the groups 3, 2, 1, 0 from the low end and becomes 0x72; the
    // inverse table turns 0x72 back into 0x1B.
    for (int g = 0; g < 4; ++g)
        r |= uint8_t(((b >> (2 * g)) & 3u) << (2 * to[size_t(g)]));
    return r;
}

} // namespace

void tarnCrypto::Encrypt128(TBytes& Buf)
{
    // A short buffer throws before a bit is moved. In a longer one only the first 16 bytes change.
    if (Buf.size() < 16)
        throw Exception(QStringLiteral("Range check error"));
    for (const auto& pair : BlockTable) {
        // Both bits are read before either is written, otherwise the second position would get its
        // own value back.
        bool a = bitAt(Buf, pair[0]);
        bool b = bitAt(Buf, pair[1]);
        setBit(Buf, pair[0], b);
        setBit(Buf, pair[1], a);
    }
}

void tarnCrypto::Decrypt128(TBytes& Buf)
{
    Encrypt128(Buf);
}

void tarnCrypto::Crypto(uint64_t& Value1, uint64_t& Value2)
{
    // The values are laid out high byte first, masked, then swapped. A second call does not undo
    // the first: positions 9 and 106 trade places, but the mask (in effect 0xA5) flips only the
    // latter. Undoing needs the swaps first and the mask after.
    TBytes block(16);
    for (int i = 0; i < 8; ++i) {
        block[size_t(i)] = uint8_t(Value1 >> (56 - 8 * i));
        block[size_t(8 + i)] = uint8_t(Value2 >> (56 - 8 * i));
    }
    for (auto& b : block)
        b = uint8_t(uint8_t(~b) ^ MaskByte);
    Encrypt128(block);
    Value1 = Value2 = 0;
    for (int i = 0; i < 8; ++i) {
        Value1 = (Value1 << 8) | block[size_t(i)];
        Value2 = (Value2 << 8) | block[size_t(8 + i)];
    }
}

uint8_t tarnCrypto::Encode_Byte(uint8_t B, bool Invert)
{
    uint8_t r = moveBits(B, BitPermutation);
    return Invert ? uint8_t(~r) : r;
}

uint8_t tarnCrypto::Decode_Byte(uint8_t B, bool Invert)
{
    static const auto inv = inverse(BitPermutation);
    // Invert must match the flag used for encoding; with the wrong flag the result is the
    // complement of the original byte.
    return moveBits(Invert ? uint8_t(~B) : B, inv);
}

TBytes tarnCrypto::Encode_Buffer(const TBytes& Buf, bool Invert)
{
    TBytes r(Buf.size());
    for (size_t i = 0; i < Buf.size(); ++i)
        r[i] = Encode_Byte(Buf[i], Invert);
    return r;
}

TBytes tarnCrypto::Decode_Buffer(const TBytes& Buf, bool Invert)
{
    TBytes r(Buf.size());
    for (size_t i = 0; i < Buf.size(); ++i)
        r[i] = Decode_Byte(Buf[i], Invert);
    return r;
}

uint8_t tarnCrypto::Sifrele_Byte(uint8_t B)
{
    return moveGroups(B, GroupOrder);
}

uint8_t tarnCrypto::Sifre_Coz_Byte(uint8_t B)
{
    static const auto inv = inverse(GroupOrder);
    return moveGroups(B, inv);
}

uint32_t tarnCrypto::Checksum(const TBytes& Bytes)
{
    uint32_t sum = 0;
    // The sum wraps modulo 2^32 and does not depend on the order of the bytes.
    for (uint8_t b : Bytes)
        sum += b;
    return sum;
}

uint64_t tarnCrypto::Convert_ASCII_To_UInt64(const QString& ASCII)
{
    // Trim blanks and control characters at both ends, then take exactly 8 characters,
    // #0 filling the right.
    qsizetype from = 0, to = ASCII.size();
    while (from < to && ASCII.at(from).unicode() <= 32)
        ++from;
    while (to > from && ASCII.at(to - 1).unicode() <= 32)
        --to;
    uint64_t value = 0;
    // The first character lands in the highest byte, so "AB" gives 0x4142000000000000. Characters
    // after the eighth are ignored.
    for (qsizetype i = 0; i < 8; ++i) {
        uint64_t code = from + i < to ? ASCII.at(from + i).unicode() : 0;
        value = value * 256 + code;
    }
    return value;
}

QString tarnCrypto::Convert_UInt64_To_ASCII(uint64_t Value)
{
    QString s;
    for (int i = 7; i >= 0; --i) {
        uint8_t b = uint8_t(Value >> (8 * i));
        // This drops the #0 filling, but blanks inside the text too: "A B" packed and unpacked
        // comes back as "AB".
        if (b > 32)
            s += QChar(char16_t(b));
    }
    return s;
}

TBytes& tarnBytes::Sifrele(TBytes& B)
{
    // Works in the caller's buffer and returns that same buffer, while the tarnStr methods work on
    // a copy.
    for (auto& b : B)
        b = tarnCrypto::Sifrele_Byte(b);
    return B;
}

TBytes& tarnBytes::Sifre_Coz(TBytes& B)
{
    for (auto& b : B)
        b = tarnCrypto::Sifre_Coz_Byte(b);
    return B;
}

QByteArray tarnStr::Sifrele(const QByteArray& S)
{
    QByteArray r(S);
    for (char& c : r)
        c = char(tarnCrypto::Sifrele_Byte(uint8_t(c)));
    return r;
}

QString tarnStr::Sifre_Coz(const QByteArray& S)
{
    QByteArray r(S);
    for (char& c : r)
        c = char(tarnCrypto::Sifre_Coz_Byte(uint8_t(c)));
    return Ansi::Decode(r);
}

QString tarnStr::Sifreli_Yazi(const QString& S)
{
    return StringToHex(Sifrele(Ansi::EncodeQ(S)));
}

QString tarnStr::Sifresini_Coz(const QString& S)
{
    // Undoes Sifreli_Yazi in reverse order: hex to bytes, groups moved back, bytes to text.
    return Sifre_Coz(Ansi::EncodeQ(HexToString(S)));
}
