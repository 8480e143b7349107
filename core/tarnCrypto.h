#pragma once
// Keyless scramblers and the byte-sum checksum. Every table here is one value for the
// whole station: what one part writes another reads back with the inverse, so the
// tables must never change (see docs/conventions.md).

#include "core/Types.h"

#include <QString>
#include <array>
#include <cstdint>

class tarnCrypto
{
public:
    // Bit position p is bit (p mod 8) of byte (p div 8).
    static const std::array<std::array<uint8_t, 2>, 64> BlockTable;
    // Byte bit permutation: bit i moves to bit BitPermutation[i].
    static const std::array<uint8_t, 8> BitPermutation;
    // 2-bit group g (0 = bits 1-0 ... 3 = bits 7-6) moves to group GroupOrder[g].
    static const std::array<uint8_t, 4> GroupOrder;
    static constexpr uint8_t MaskByte = 0x5A;

    static void Encrypt128(TBytes& Buf);
    static void Decrypt128(TBytes& Buf);
    static void Crypto(uint64_t& Value1, uint64_t& Value2);

    static uint8_t Encode_Byte(uint8_t B, bool Invert);
    static uint8_t Decode_Byte(uint8_t B, bool Invert);
    static TBytes Encode_Buffer(const TBytes& Buf, bool Invert);
    static TBytes Decode_Buffer(const TBytes& Buf, bool Invert);

    // The group-order scrambler of one byte, behind tarnBytes::Sifrele / tarnStr::Sifrele.
    static uint8_t Sifrele_Byte(uint8_t B);
    static uint8_t Sifre_Coz_Byte(uint8_t B);

    static uint32_t Checksum(const TBytes& Bytes);

    static uint64_t Convert_ASCII_To_UInt64(const QString& ASCII);
    static QString Convert_UInt64_To_ASCII(uint64_t Value);
};
