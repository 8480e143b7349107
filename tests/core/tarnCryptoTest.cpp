/*
 * Pins the output of the reversible byte scramblers in tarnCrypto, tarnBytes and tarnStr, and of a
 * checksum and a packing of short text into a 64-bit number. Fixed vectors hold exact results,
 * while round trips show that the decoder undoes its encoder. Byte and text results have to agree:
 * 0x41 scrambles to 0x14, and the letter A becomes the hex text 14.
 */
#include "core/tarnCrypto.h"
#include "core/Exception.h"
#include "core/tarnBytes.h"
#include "core/tarnStr.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <numeric>
#include <set>

// The fixed vectors pin the tables: stored operator data, settings and layout files
// depend on them, so any change to a table must fail here.

TEST(tarnCrypto, BlockTableIsDisjointAndCoversEveryBit)
{
    std::set<int> seen;
    for (const auto& p : tarnCrypto::BlockTable) {
        seen.insert(p[0]);
        seen.insert(p[1]);
    }
    // The set drops repeats, so 128 distinct entries with 127 as the largest mean that positions 0
    // to 127 all occur, as long as none is negative.
    EXPECT_EQ(seen.size(), 128u);
    EXPECT_EQ(*seen.rbegin(), 127);
}

TEST(tarnCrypto, Encrypt128FixedVectorAndSelfInverse)
{
    TBytes block(16);
    std::iota(block.begin(), block.end(), 0);
    TBytes original = block;
    tarnCrypto::Encrypt128(block);
    EXPECT_EQ(block, (TBytes{0x10, 0x2A, 0x80, 0x46, 0x22, 0x41, 0x8C, 0x40,
                             0x00, 0x89, 0x8A, 0x0C, 0x02, 0x82, 0x9C, 0x80}));
    tarnCrypto::Decrypt128(block);
    EXPECT_EQ(block, original);
    // Encrypting twice must also restore the block: the transform is its own inverse.
    tarnCrypto::Encrypt128(block);
    tarnCrypto::Encrypt128(block);
    EXPECT_EQ(block, original);

    // Bytes past the block are left alone; a short block is refused.
    TBytes longer(20, 0xFF);
    tarnCrypto::Encrypt128(longer);
    EXPECT_EQ(TBytes(longer.begin() + 16, longer.end()), TBytes(4, 0xFF));
    TBytes shortBlock(15);
    EXPECT_THROW(tarnCrypto::Encrypt128(shortBlock), Exception);
}

TEST(tarnCrypto, CryptoFixedVector)
{
    uint64_t a = 0x0123456789ABCDEFull, b = 0xFEDCBA9876543210ull;
    tarnCrypto::Crypto(a, b);
    EXPECT_EQ(a, 0x0DCDAB03D976D6E9ull);
    EXPECT_EQ(b, 0x4AAAAA48907F156Aull);
}

TEST(tarnCrypto, EncodeByteFixedVectorsAndRoundTrip)
{
    const TBytes in{0x01, 0x80, 0x5A, 0xC3};
    EXPECT_EQ(tarnCrypto::Encode_Buffer(in, false), (TBytes{0x08, 0x04, 0xF0, 0x5C}));
    // The flag complements the encoded byte, so 0x08 becomes 0xF7 and 0x5C becomes 0xA3; decoding
    // needs the same flag.
    EXPECT_EQ(tarnCrypto::Encode_Buffer(in, true), (TBytes{0xF7, 0xFB, 0x0F, 0xA3}));
    TBytes all(256);
    std::iota(all.begin(), all.end(), 0);
    for (bool invert : {false, true})
        EXPECT_EQ(tarnCrypto::Decode_Buffer(tarnCrypto::Encode_Buffer(all, invert), invert), all);
    EXPECT_TRUE(tarnCrypto::Encode_Buffer({}, true).empty());
}

TEST(tarnCrypto, GroupOrderFixedVectorsAndRoundTrip)
{
    // The four 2-bit groups change places. 0x1B holds 0,1,2,3 from the top and comes out as
    // 1,3,0,2, which is 0x72.
    const std::pair<uint8_t, uint8_t> cases[] = {
        {0x00, 0x00}, {0xFF, 0xFF}, {0x01, 0x10}, {0x1B, 0x72}, {0xE4, 0x8D}, {0x41, 0x14}, {0x42, 0x24}};
    for (auto [in, out] : cases) {
        EXPECT_EQ(tarnCrypto::Sifrele_Byte(in), out) << int(in);
        EXPECT_EQ(tarnCrypto::Sifre_Coz_Byte(out), in) << int(in);
    }
    TBytes all(256);
    std::iota(all.begin(), all.end(), 0);
    TBytes b = all;
    // The buffer is changed in place and returned by reference, so b itself holds the scrambled
    // bytes in the checks below.
    EXPECT_EQ(&tarnBytes::Sifrele(b), &b);
    EXPECT_EQ(b[0x41], 0x14);
    EXPECT_EQ(b[0xFF], 0xFF);
    EXPECT_EQ(tarnBytes::Sifre_Coz(b), all);
    TBytes empty;
    EXPECT_TRUE(tarnBytes::Sifrele(empty).empty());
}

TEST(tarnCrypto, ScrambledHexText)
{
    EXPECT_EQ(tarnStr::Sifreli_Yazi("AB"), "1424");
    EXPECT_EQ(tarnStr::Sifreli_Yazi(""), "");
    for (const QString s : {"AB", "Şifre: İğüöçı ĞÜÖÇ 123 ~", "x"}) {
        const QString hidden = tarnStr::Sifreli_Yazi(s);
        // Two hex digits per character hold only if the Turkish letters take one ANSI byte apiece.
        EXPECT_EQ(hidden.size(), 2 * s.size());
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]*$").match(hidden).hasMatch());
        EXPECT_EQ(tarnStr::Sifresini_Coz(hidden), s);
    }
    EXPECT_EQ(tarnStr::Sifre_Coz(tarnStr::Sifrele("Ab\xFF")), QString("Ab") + QChar(0xFF)); // read back as ANSI
    // Pairs that are not hex give byte 0 before unscrambling.
    EXPECT_EQ(tarnStr::Sifresini_Coz("14ZZ"), QString("A") + QChar(0));
}

TEST(tarnCrypto, ChecksumDoesNotWrapPerByte)
{
    EXPECT_EQ(tarnCrypto::Checksum({}), 0u);
    // 255 + 255 = 510 needs more than eight bits, so the sum must be wider than its input bytes.
    EXPECT_EQ(tarnCrypto::Checksum({0xFF, 0xFF}), 510u);
}

TEST(tarnCrypto, AsciiPacking)
{
    EXPECT_EQ(tarnCrypto::Convert_ASCII_To_UInt64("A"), 0x4100000000000000ull);
    // Blanks, tabs and line ends are skipped before packing, and the first character kept lands in
    // the top byte.
    EXPECT_EQ(tarnCrypto::Convert_ASCII_To_UInt64(" \tAB\r\n"), 0x4142000000000000ull);
    // Eight characters fill the number; the ninth and tenth are dropped.
    EXPECT_EQ(tarnCrypto::Convert_ASCII_To_UInt64("ABCDEFGHIJ"), 0x4142434445464748ull);
    EXPECT_EQ(tarnCrypto::Convert_ASCII_To_UInt64(""), 0u);
    EXPECT_EQ(tarnCrypto::Convert_UInt64_To_ASCII(tarnCrypto::Convert_ASCII_To_UInt64("AB")), "AB");
    // Blanks and zero bytes are passed over, not taken as the end, so the 0x43 in the lowest byte
    // still gives C.
    EXPECT_EQ(tarnCrypto::Convert_UInt64_To_ASCII(0x4120420000000043ull), "ABC");
    EXPECT_EQ(tarnCrypto::Convert_UInt64_To_ASCII(0), "");
}
