/*
 * Pins down how tarnBytes turns numbers, dates, texts and streams into byte arrays and back,
 * largely in tables of inputs and expected bytes written with B(). Byte arrays and streams are
 * addressed from 0, texts from 1, and a count of 0 takes the rest when reading but removes nothing
 * in Delete. Positions and counts that reach outside the data are cut to what is there, while
 * impossible dates and malformed hex numbers throw EConvertError. Expected dates come from
 * bytesDt, which works out the day count with QDate and not with tarnBytes.
 */
#include "core/tarnBytes.h"
#include "core/Exception.h"
#include "tests/core/TestBytes.h"

#include <QBuffer>
#include <QDate>
#include <gtest/gtest.h>

namespace {

TDateTime bytesDt(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    // 1 Jan 2025 is day 45658 of the TDateTime count.
    QDate base(2025, 1, 1);
    // Days before the base count negative, so 30 Dec 1899 gives 0. For 5 Jan 2025 14:03:09 the
    // result is 45658 + 4 + 50589 / 86400.
    return 45658.0 + double(base.daysTo(QDate(y, m, d))) + (h * 3600 + n * 60 + s) / 86400.0;
}

} // namespace

TEST(tarnBytes, IntegerLayouts)
{
    struct Case { int64_t value; uint8_t len; bool le; TBytes bytes; };
    // With le false the highest byte comes first. A length below eight keeps the lowest bytes:
    // 0x12345678 in three bytes is 34 56 78, and the 12 is dropped.
    const Case cases[] = {
        {0x0102, 2, false, B({0x01, 0x02})},
        {0x0102, 2, true, B({0x02, 0x01})},
        {-1, 4, false, B({0xFF, 0xFF, 0xFF, 0xFF})},
        {-2, 4, false, B({0xFF, 0xFF, 0xFF, 0xFE})},
        {0x0102030405060708, 8, false, B({1, 2, 3, 4, 5, 6, 7, 8})},
        {0x0102030405060708, 8, true, B({8, 7, 6, 5, 4, 3, 2, 1})},
        {0x12345678, 3, false, B({0x34, 0x56, 0x78})},
        {0x0102, 0, false, B({})},
        // Past the eighth byte the value's bytes repeat from the lowest.
        {0x0102030405060708, 10, true, B({8, 7, 6, 5, 4, 3, 2, 1, 8, 7})},
    };
    // The length is cast to int because a uint8_t would be printed as a character.
    for (const Case& c : cases)
        EXPECT_EQ(tarnBytes::Sayisal_Veri(c.value, c.len, c.le), c.bytes) << c.value << " len " << int(c.len);
}

TEST(tarnBytes, IntegerReads)
{
    struct Case { TBytes data; int poz; uint8_t len; bool le; int64_t value; };
    // Missing bytes are not made up with zeros at the low end: AA BB read from 1 with length 4
    // gives 0xBB, not 0xBB000000. Only a full eight bytes can give a negative number.
    const Case cases[] = {
        {B({0xFF, 0xFF}), 0, 2, false, 65535}, // zero-extended, not -1
        {TBytes(8, 0xFF), 0, 8, false, -1},
        {B({0x01, 0x02}), 0, 2, true, 0x0201},
        {B({0x00, 0x01, 0x02, 0x03}), 1, 2, false, 0x0102},
        {B({0x07, 0x08}), 0, 0, false, 0x07},                               // 0 reads one byte
        {B({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 0, 12, false, 0x0102030405060708}, // 12 reads eight
        {B({0x01, 0x02}), 2, 2, false, 0},                                  // position at the end
        {B({0x01, 0x02}), -5, 2, false, 0x0102},                            // negative counts as 0
        {B({0xAA, 0xBB}), 1, 4, false, 0xBB},                               // cut short: what is there
        {B({}), 0, 4, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarnBytes::Veri_Sayisal(c.data, c.poz, c.len, c.le), c.value) << "poz " << c.poz << " len " << int(c.len);
}

TEST(tarnBytes, Booleans)
{
    EXPECT_EQ(tarnBytes::Mantiksal_Veri(true), B({1}));
    EXPECT_EQ(tarnBytes::Mantiksal_Veri(false), B({0}));
    // A byte other than 0 counts as true, here 5, and a position outside the array gives false
    // instead of an error.
    TBytes d = B({0, 5});
    EXPECT_FALSE(tarnBytes::Veri_Mantiksal(d, 0));
    EXPECT_TRUE(tarnBytes::Veri_Mantiksal(d, 1));
    EXPECT_FALSE(tarnBytes::Veri_Mantiksal(d, 2));
    EXPECT_FALSE(tarnBytes::Veri_Mantiksal(d, -1));
}

TEST(tarnBytes, PanelDateLayouts)
{
    // Sunday 5 Jan 2025 14:03:09
    TDateTime t = bytesDt(2025, 1, 5, 14, 3, 9);
    // The order is day, month, year less 2000 (0x19 is 25), day of week, hour, minute, second.
    // Sunday is 1 in this full form but 0 when only the date is written.
    EXPECT_EQ(tarnBytes::Tarihsel_Veri(t, true, true), B({0x05, 0x01, 0x19, 0x01, 0x0E, 0x03, 0x09}));
    EXPECT_EQ(tarnBytes::Tarihsel_Veri(t, true, false), B({0x05, 0x01, 0x19, 0x00}));
    EXPECT_EQ(tarnBytes::Tarihsel_Veri(t, false, true), B({0x0E, 0x03, 0x09}));
    EXPECT_EQ(tarnBytes::Tarihsel_Veri(t, false, false), B({}));
    // Saturday 29 Feb 2048 23:59:59: day of week 7 (full form), 6 (date only)
    TDateTime s = bytesDt(2048, 2, 29, 23, 59, 59);
    EXPECT_EQ(tarnBytes::Tarihsel_Veri(s, true, true), B({29, 2, 48, 7, 23, 59, 59}));
    EXPECT_EQ(tarnBytes::Tarihsel_Veri(s, true, false), B({29, 2, 48, 6}));
}

TEST(tarnBytes, PanelDateReads)
{
    EXPECT_DOUBLE_EQ(tarnBytes::Veri_Tarihsel(B({0x05, 0x01, 0x19}), 0, true, false), bytesDt(2025, 1, 5));
    // Reading expects no day of week: the hour follows the year directly. The seven bytes
    // Tarihsel_Veri writes for date and time have the weekday in that place, so they don't fit
    // this layout as they stand.
    EXPECT_DOUBLE_EQ(tarnBytes::Veri_Tarihsel(B({0xAA, 5, 1, 25, 14, 3, 9}), 1, true, true), bytesDt(2025, 1, 5, 14, 3, 9));
    // A time alone falls on day 0 of the count, so the value is the bare fraction of a day.
    EXPECT_DOUBLE_EQ(tarnBytes::Veri_Tarihsel(B({14, 3, 9}), 0, false, true), bytesDt(1899, 12, 30, 14, 3, 9));
    // 0 stands for nothing to read: a position at the end, a negative one, or neither part asked
    // for.
    EXPECT_EQ(tarnBytes::Veri_Tarihsel(B({5, 1, 25}), 3, true, false), 0);
    EXPECT_EQ(tarnBytes::Veri_Tarihsel(B({5, 1, 25}), -1, true, false), 0);
    EXPECT_EQ(tarnBytes::Veri_Tarihsel(B({5, 1, 25}), 0, false, false), 0);
    // Year byte 255 reads back as 2255.
    EXPECT_DOUBLE_EQ(tarnBytes::Veri_Tarihsel(B({1, 1, 255}), 0, true, false), bytesDt(2255, 1, 1));
}

TEST(tarnBytes, ImpossiblePanelDatesThrow)
{
    // In turn: month 0, day 32, 29 February in a year that is not a leap year, hour 24 and minute
    // 60.
    const TBytes bad[] = {B({5, 0, 25}), B({32, 1, 25}), B({29, 2, 25}), B({5, 1, 25, 24, 0, 0}), B({5, 1, 25, 0, 60, 0})};
    for (const TBytes& b : bad)
        EXPECT_THROW(tarnBytes::Veri_Tarihsel(b, 0, true, b.size() == 6), EConvertError);
    EXPECT_THROW(tarnBytes::Veri_Tarihsel(B({0, 0, 60}), 0, false, true), EConvertError);
}

TEST(tarnBytes, DateFieldsRoundToTheMillisecond)
{
    // A hair below a whole second is that second, not the one before.
    TDateTime t = bytesDt(2030, 12, 31, 23, 59, 58) - 1e-10;
    // 1e-10 of a day is about 9 microseconds; cutting off instead of rounding would give second
    // 57. The 3 is Tuesday.
    EXPECT_EQ(tarnBytes::Tarihsel_Veri(t, true, true), B({31, 12, 30, 3, 23, 59, 58}));
    // Half a millisecond before midnight rounds into the next day.
    TDateTime m = bytesDt(2031, 1, 1) - 0.0004 / 86400.0;
    // The 0.4 ms taken off round away, and the day, month, year and weekday must all move on
    // together with the time. Cutting off would give 31 December 23:59:59.
    EXPECT_EQ(tarnBytes::Tarihsel_Veri(m, true, true), B({1, 1, 31, 4, 0, 0, 0}));
    TBytes read = B({31, 12, 30, 23, 59, 58});
    EXPECT_DOUBLE_EQ(tarnBytes::Veri_Tarihsel(read, 0, true, true), bytesDt(2030, 12, 31, 23, 59, 58));
}

TEST(tarnBytes, RangeRules)
{
    TBytes src = B({1, 2, 3, 4, 5});
    struct Case { int poz, count; TBytes out; };
    // A negative start counts as 0 and does not shorten the count, so -3 with 2 gives the first
    // two bytes. A count of 0 or less means up to the end.
    const Case cases[] = {
        {0, 0, src}, {1, 2, B({2, 3})}, {-3, 2, B({1, 2})}, {3, 10, B({4, 5})},
        {2, -1, B({3, 4, 5})}, {5, 1, B({})}, {9, 1, B({})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tarnBytes::GetBytes(src, c.poz, c.count), c.out) << c.poz << "," << c.count;
        // Filled beforehand to show that FromBytes replaces the old content, even when the result
        // is empty.
        TBytes dest = B({9, 9});
        EXPECT_EQ(tarnBytes::FromBytes(dest, src, c.poz, c.count), int(c.out.size()));
        EXPECT_EQ(dest, c.out);
    }
}

TEST(tarnBytes, CopyBytes)
{
    TBytes empty;
    // The arguments after the source are the target position, the source position and the count.
    // The target grows to 2 + 2 bytes, and the gap before the copied bytes is filled with 0.
    EXPECT_EQ(tarnBytes::CopyBytes(empty, B({7, 8, 9}), 2, 0, 2), 2);
    EXPECT_EQ(empty, B({0, 0, 7, 8}));

    TBytes dest = B({1, 2, 3, 4, 5});
    EXPECT_EQ(tarnBytes::CopyBytes(dest, B({9}), 1, 0, 0), 1);
    EXPECT_EQ(dest, B({1, 9, 3, 4, 5})); // never shortened

    EXPECT_EQ(tarnBytes::CopyBytes(dest, B({9}), 0, 1, 0), 0); // source position at the end
    EXPECT_EQ(dest, B({1, 9, 3, 4, 5}));

    TBytes self = B({1, 2, 3});
    // Source and target are the same array. Copying byte by byte from the front would read bytes
    // already overwritten and give 1, 1, 1, 1.
    EXPECT_EQ(tarnBytes::CopyBytes(self, self, 1, 0, 0), 3);
    EXPECT_EQ(self, B({1, 1, 2, 3}));
}

TEST(tarnBytes, BuildAndCut)
{
    TBytes b;
    // The return value is the new total size, not the number of bytes added, so adding an empty
    // array gives 2 again.
    EXPECT_EQ(tarnBytes::AddBytes(b, B({1, 2})), 2);
    EXPECT_EQ(tarnBytes::AddBytes(b, B({})), 2);
    EXPECT_EQ(tarnBytes::AddByte(b, uint8_t(7)), 3);
    EXPECT_EQ(tarnBytes::AddByte(b, true), 4);
    EXPECT_EQ(tarnBytes::AddByte(b, 300 & 0xFF), 5);
    EXPECT_EQ(b, B({1, 2, 7, 1, 44}));

    TBytes four = B({1, 2, 3, 4});
    // Two bytes are asked for at position 3 but one is there, so one is removed.
    tarnBytes::Delete(four, 3, 2);
    EXPECT_EQ(four, B({1, 2, 3}));
    tarnBytes::Delete(four, 0, 1);
    EXPECT_EQ(four, B({2, 3}));
    // Neither call changes anything: position 2 is the end, and a count of 0 removes nothing here.
    tarnBytes::Delete(four, 2, 1);
    tarnBytes::Delete(four, 0, 0);
    EXPECT_EQ(four, B({2, 3}));

    EXPECT_EQ(tarnBytes::NewBytes(4, 0xEE), B({0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(tarnBytes::NewBytes(4, 0xEE, B({1, 2})), B({1, 2, 0xEE, 0xEE}));
    // Starting bytes longer than the size are kept whole, so the result has three bytes. A size of
    // 0 gives an empty array even so.
    EXPECT_EQ(tarnBytes::NewBytes(1, 0xEE, B({1, 2, 3})), B({1, 2, 3}));
    EXPECT_EQ(tarnBytes::NewBytes(0, 0xEE, B({1, 2, 3})), B({}));

    TBytes s = B({1, 2, 3});
    // Reverses the array in place and returns a reference to that same array, so calls can be
    // chained.
    EXPECT_EQ(&tarnBytes::SwapBytes(s), &s);
    EXPECT_EQ(s, B({3, 2, 1}));
    tarnBytes::FillChar(s, 0x5A);
    EXPECT_EQ(s, B({0x5A, 0x5A, 0x5A}));
    tarnBytes::ZeroMemory(s);
    EXPECT_EQ(s, B({0, 0, 0}));

    // From the first byte equal to the sign onwards everything becomes 0, and the length stays.
    // The 0x43 behind the 0x00 is wiped. No byte equals -1, so the second call changes nothing.
    EXPECT_EQ(tarnBytes::FromBytesSign(B({0x41, 0x42, 0x00, 0x43}), 0), B({0x41, 0x42, 0, 0}));
    EXPECT_EQ(tarnBytes::FromBytesSign(B({0x41, 0x42, 0x00, 0x43}), -1), B({0x41, 0x42, 0x00, 0x43}));
}

TEST(tarnBytes, TextForms)
{
    EXPECT_EQ(tarnBytes::ToStringSign(B({0x41, 0x42, 0x00, 0x43}), 0), QStringLiteral("AB") + QChar(0) + QChar(0));
    // ANSI bytes are Windows-1254
    EXPECT_EQ(tarnBytes::ToBytes(QStringLiteral("Şİğ")), B({0xDE, 0xDD, 0xF0}));
    // Text positions count from 1: position 2 with count 3 is BCD. Position 0 also means the
    // start.
    EXPECT_EQ(tarnBytes::FromString(QStringLiteral("ABCDE"), 2, 3), B({'B', 'C', 'D'}));
    EXPECT_EQ(tarnBytes::ToBytes(QStringLiteral("ABCDE"), 0, 0), B({'A', 'B', 'C', 'D', 'E'}));
    EXPECT_EQ(tarnBytes::ToBytes(QByteArray("ABCDE"), 4, 0), B({'D', 'E'}));
    EXPECT_EQ(tarnBytes::ToBytes(QByteArray("ABCDE"), 4, 9), B({'D', 'E'}));
    EXPECT_EQ(tarnBytes::ToString(B({0xDE, 0x41})), QStringLiteral("ŞA"));
    EXPECT_EQ(tarnBytes::ToString(B({0xC5, 0x9E}), QStringConverter::Utf8), QStringLiteral("Ş"));

    const TBytes data = B({0x01, 0xAB, 0x41});
    // The first flag chooses hex and the last one decimal; with both false the bytes become
    // characters and 0xAB is U+00AB.
    EXPECT_EQ(tarnBytes::ToString(data, true, " ", false), "01 AB 41");
    EXPECT_EQ(tarnBytes::ToString(data, false, ",", true), "1,171,65");
    EXPECT_EQ(tarnBytes::ToString(data, false, "", false), QString(QChar(1)) + QChar(0xAB) + QChar('A'));
}

TEST(tarnBytes, Dumps)
{
    EXPECT_EQ(tarnBytes::ToStringHex(B({}), " ", 2), "");
    // After every second byte a carriage return takes the place of the separator. It also follows
    // a full last line, as the two-byte case shows, and a line length of 0 gives no breaks.
    EXPECT_EQ(tarnBytes::ToStringHex(B({1, 2, 3}), " ", 2), "01 02\r03");
    EXPECT_EQ(tarnBytes::ToStringHex(B({1, 2, 3}), "-", 0), "01-02-03");
    EXPECT_EQ(tarnBytes::ToStringHex(B({1, 2}), " ", 2), "01 02\r");

    const TBytes d = B({0x41, 0x0A, 0x42, 0x43, 0xE9});
    // The hex column, three spaces, then the characters, with a dot for the control byte 0A. A
    // short last line is not padded, so its characters move left.
    EXPECT_EQ(tarnBytes::ToStringAscii(d, " ", 2, true), QStringLiteral("41 0A   A.\r\n42 43   BC\r\nE9   é"));
    EXPECT_EQ(tarnBytes::ToStringAscii(d, " ", 2, false), QStringLiteral("A.\r\nBC\r\né"));
    EXPECT_EQ(tarnBytes::ToStringAscii(d, ":", 0, true), QStringLiteral("41:0A:42:43:E9   A.BCé"));
    EXPECT_EQ(tarnBytes::ToStringAscii(B({0x41, 0x42}), " ", 2, true), "41 42   AB\r\n");
}

TEST(tarnBytes, HexAndBinaryTexts)
{
    struct Case { const char* text; TBytes bytes; };
    // An odd digit count is filled at the front, so ABC is 0A BC, and the pair zz reads as 0.
    const Case cases[] = {
        {"", B({})}, {"ABC", B({0x0A, 0xBC})}, {"zz10", B({0x00, 0x10})}, {"ff0a", B({0xFF, 0x0A})}, {"1", B({0x01})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarnBytes::HexToBytes(QString::fromLatin1(c.text)), c.bytes) << c.text;

    EXPECT_EQ(tarnBytes::BinaryToBytes("101"), B({0xA0}));
    // Binary digits are filled at the end instead: the last group, 10, becomes 10000000, which is
    // 0x80. A character that is no digit counts as 0, so 1x1 equals 101.
    EXPECT_EQ(tarnBytes::BinaryToBytes("111111110000000110"), B({0xFF, 0x01, 0x80}));
    EXPECT_EQ(tarnBytes::BinaryToBytes("1x1"), B({0xA0}));
    EXPECT_EQ(tarnBytes::BinaryToBytes(""), B({}));

    EXPECT_EQ(tarnBytes::HexToInt(B({})), 0);
    EXPECT_EQ(tarnBytes::HexToInt(tarnBytes::ToBytes(QString("1A"))), 26);
    // The result is a signed 32-bit number, so eight f digits give -1. Nine digits pass while the
    // leading ones are zeros; 100000000 needs a 33rd bit and throws.
    EXPECT_EQ(tarnBytes::HexToInt(tarnBytes::ToBytes(QString("ffffffff"))), -1);
    EXPECT_EQ(tarnBytes::HexToInt(tarnBytes::ToBytes(QString("000000010"))), 16);
    EXPECT_THROW(tarnBytes::HexToInt(tarnBytes::ToBytes(QString("1G"))), EConvertError);
    EXPECT_THROW(tarnBytes::HexToInt(tarnBytes::ToBytes(QString("100000000"))), EConvertError);
}

TEST(tarnBytes, Streams)
{
    QBuffer buf;
    // QBuffer ignores setData() once it is open, so the data goes in first.
    buf.setData(QByteArray("\x01\x02\x03\x04\x05", 5));
    buf.open(QIODevice::ReadWrite);
    buf.seek(1);
    EXPECT_EQ(tarnBytes::GetBytes(buf, 2), B({2, 3}));
    EXPECT_EQ(buf.pos(), 3);
    EXPECT_EQ(tarnBytes::GetBytes(buf, 0), B({4, 5})); // whole size, cut at the end
    EXPECT_EQ(buf.pos(), 5);

    buf.seek(2);
    // The last argument puts the position back after reading, here to 2.
    EXPECT_EQ(tarnBytes::FromStream(buf, 1, 9, true), B({2, 3, 4, 5}));
    EXPECT_EQ(buf.pos(), 2);
    // The position is not put back this time: reading two bytes from the start ends at 2 as well.
    EXPECT_EQ(tarnBytes::FromStream(buf, -4, 2, false), B({1, 2}));
    EXPECT_EQ(buf.pos(), 2);
    EXPECT_EQ(tarnBytes::FromStream(buf, 3, 0, false), B({4, 5}));
    EXPECT_EQ(buf.pos(), 5);
    EXPECT_EQ(tarnBytes::FromStream(buf, 5, 1, true), B({}));

    QBuffer empty;
    empty.open(QIODevice::ReadWrite);
    EXPECT_EQ(tarnBytes::GetBytes(empty, 4), B({}));
}
