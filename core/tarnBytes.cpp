/*
 * Converts integers, Booleans, dates and texts to and from byte arrays, and cuts, joins and dumps
 * such arrays. GetBytes and the byte-string ToBytes cut through cutRange, which clamps a range
 * instead of raising; the integer reader, FromBytes and CopyBytes build on GetBytes. Dates pass
 * through encodeDate, encodeTime and decodeDateTime, which work on a plain day count. No state is
 * kept between calls: arrays taken by non-const reference are changed in place, and the stream
 * readers depend on the device's position.
 */
#include "core/tarnBytes.h"

#include "core/Ansi.h"
#include "core/Exception.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace {

// Start and length of a source range after the shared range rules; length 0 when
// the start is at or past the end.
struct Range
{
    size_t start = 0;
    size_t count = 0;
};

// With size 10, a start of 8 and a count of 5 give start 8 and count 2.
Range cutRange(size_t size, int64_t poz, int64_t miktar)
{
    if (poz < 0)
        poz = 0;
    // Tested before the subtraction below, which would wrap around for a start beyond the end.
    if (uint64_t(poz) >= size)
        return {};
    size_t left = size - size_t(poz);
    size_t n = miktar < 1 ? left : std::min<size_t>(left, size_t(miktar));
    return {size_t(poz), n};
}

// Calendar arithmetic on TDateTime (days since 30 Dec 1899, which is day -25569
// counted from 1 Jan 1970), proleptic Gregorian.
constexpr int64_t kUnixDay0 = 25569;

bool isLeapYearOfBytes(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Indexes the table by m - 1, so m must already be 1 to 12.
    return m == 2 && isLeapYearOfBytes(y) ? 29 : d[m - 1];
}

int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years, so yoe stays within 0 to
    // 399.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // Day of the March-based year: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 = 306.
    int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days, and 719468 days lie between 1 March of year 0 and 1
    // January 1970.
    return era * 146097 + doe - 719468;
}

TDateTime encodeDate(int y, int m, int d)
{
    // The month is checked before daysInMonth uses it as an index, so the order of these tests
    // matters.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    // 1 March 2000 is day 11017 from 1970, so the result is 11017 + 25569 = 36586.
    return double(daysFromCivil(y, m, d) + kUnixDay0);
}

TDateTime encodeTime(int h, int n, int s)
{
    // Only upper limits are tested, as the callers pass values read from bytes; 24:00:00 is
    // refused.
    if (h > 23 || n > 59 || s > 59)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return double(h * 3600 + n * 60 + s) / 86400.0;
}

struct Fields
{
    int year, month, day, dow; // dow: 1 = Sunday ... 7 = Saturday
    int hour, minute, second;
};

Fields decodeDateTime(TDateTime t)
{
    // The day is the integer part and the time the absolute fraction, both rounded
    // to the millisecond before the fields are split.
    double ip = std::trunc(t);
    // For times before day 0 the fraction still counts forward: -1.25 is day -1 at 06:00.
    int64_t ms = std::llround(std::fabs(t - ip) * 86400000.0);
    int64_t days = int64_t(ip);
    // Rounding can reach a full day, as with a fraction of 0.9999999999; it then becomes midnight
    // of the next day instead of hour 24.
    if (ms >= 86400000) {
        ms -= 86400000;
        days += 1;
    }
    // Reverses daysFromCivil: day 36586 gives z = 730485, which is era 5 with doe 0, and so 1
    // March 2000.
    int64_t z = days - kUnixDay0 + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March as 0, so 10 and 11 are January and February, whose calendar year
    // is one higher.
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
    // 30 Dec 1899 (day 0) was a Saturday.
    int64_t dow = ((days + 6) % 7 + 7) % 7 + 1;
    int64_t sec = ms / 1000;
    return {int(y), int(m), int(d), int(dow), int(sec / 3600), int(sec / 60 % 60), int(sec % 60)};
}

QString hex2(uint8_t b)
{
    static const char digits[] = "0123456789ABCDEF";
    QString s(2, QChar());
    s[0] = QChar(digits[b >> 4]);
    s[1] = QChar(digits[b & 15]);
    return s;
}

int hexDigitValue(QChar c)
{
    char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

// ---- integers and Booleans ----

TBytes tarnBytes::Sayisal_Veri(int64_t Sayi, uint8_t Uzunluk, bool Little_Endian)
{
    // 300 in two bytes is 01 2C, or 2C 01 with Little_Endian. Higher bytes that do not fit are
    // dropped, and negative numbers are written in two's complement.
    TBytes out(Uzunluk);
    uint64_t v = uint64_t(Sayi);
    for (unsigned k = 0; k < Uzunluk; ++k) {
        // The shift wraps at 64, so past the eighth byte the bytes repeat.
        uint8_t b = uint8_t(v >> ((8 * k) % 64));
        out[Little_Endian ? k : Uzunluk - 1 - k] = b;
    }
    return out;
}

int64_t tarnBytes::Veri_Sayisal(const TBytes& Veri, int Poz, uint8_t Uzunluk, bool Little_Endian)
{
    if (Poz < 0)
        Poz = 0;
    if (Uzunluk > 8)
        Uzunluk = 8;
    // A count of 0 would make GetBytes take everything to the end.
    if (Uzunluk == 0)
        Uzunluk = 1;
    // Near the end fewer bytes may come back, and the value is built from those alone: 01 2C read
    // with length 4 in big-endian order gives 300. Past the end the result is 0.
    TBytes b = GetBytes(Veri, Poz, Uzunluk);
    uint64_t v = 0;
    if (Little_Endian)
        for (auto it = b.rbegin(); it != b.rend(); ++it)
            v = (v << 8) | *it;
    else
        for (uint8_t x : b)
            v = (v << 8) | x;
    return int64_t(v);
}

TBytes tarnBytes::Mantiksal_Veri(bool Veri)
{
    return TBytes{uint8_t(Veri ? 1 : 0)};
}

bool tarnBytes::Veri_Mantiksal(const TBytes& Veri, int Poz)
{
    if (Poz < 0 || size_t(Poz) >= Veri.size())
        return false;
    return Veri[size_t(Poz)] != 0;
}

// ---- dates ----

TBytes tarnBytes::Tarihsel_Veri(TDateTime Zaman, bool Tarih, bool Saat)
{
    // The weekday byte runs from 1 (Sunday) when the time follows, but from 0 in the date-only
    // form. The year keeps its last two digits only.
    Fields f = decodeDateTime(Zaman);
    auto u8 = [](int v) { return uint8_t(v); };
    if (Tarih && Saat)
        return {u8(f.day), u8(f.month), u8(f.year % 100), u8(f.dow), u8(f.hour), u8(f.minute), u8(f.second)};
    if (Tarih)
        return {u8(f.day), u8(f.month), u8(f.year % 100), u8(f.dow - 1)};
    if (Saat)
        return {u8(f.hour), u8(f.minute), u8(f.second)};
    return {};
}

TDateTime tarnBytes::Veri_Tarihsel(const TBytes& Veri, int Poz, bool Tarih, bool Saat)
{
    // A start outside the array, or neither part asked for, gives 0 without raising.
    if (Poz < 0 || size_t(Poz) >= Veri.size() || (!Tarih && !Saat))
        return 0;
    // A record cut short reads its missing fields as 0 (a missing day or month then
    // fails the date check instead of reading beyond the array).
    auto at = [&](int i) -> int {
        size_t p = size_t(Poz) + size_t(i);
        return p < Veri.size() ? Veri[p] : 0;
    };
    if (Tarih && Saat) {
        // The two-digit year is placed after 2000, so 99 reads as 2099. Bytes 01 03 00 alone give
        // 36586, midnight of 1 March 2000, since the missing time fields read as 0.
        TDateTime d = encodeDate(at(2) + 2000, at(1), at(0));
        return d + encodeTime(at(3), at(4), at(5));
    }
    if (Tarih)
        return encodeDate(at(2) + 2000, at(1), at(0));
    return encodeTime(at(0), at(1), at(2));
}

// ---- building and cutting ----

int tarnBytes::AddBytes(TBytes& Bytes, const TBytes& Eklenen)
{
    Bytes.insert(Bytes.end(), Eklenen.begin(), Eklenen.end());
    return int(Bytes.size());
}

int tarnBytes::AddByte(TBytes& Bytes, uint8_t Eklenen)
{
    Bytes.push_back(Eklenen);
    return int(Bytes.size());
}

TBytes tarnBytes::GetBytes(const TBytes& Source, int Poz, int Miktar)
{
    Range r = cutRange(Source.size(), Poz, Miktar);
    return TBytes(Source.begin() + ptrdiff_t(r.start), Source.begin() + ptrdiff_t(r.start + r.count));
}

int tarnBytes::FromBytes(TBytes& Dest, const TBytes& Source, int Source_Poz, int Miktar)
{
    // The range is taken out into a new array before the assignment, so Dest and Source may be the
    // same.
    Dest = GetBytes(Source, Source_Poz, Miktar);
    return int(Dest.size());
}

int tarnBytes::CopyBytes(TBytes& Dest, const TBytes& Source, int Dest_Poz, int Source_Poz, int Miktar)
{
    // Dest and Source may be the same array: take the range out first.
    TBytes part = GetBytes(Source, Source_Poz, Miktar);
    // An empty range leaves Dest as it was, without growing it to Dest_Poz.
    if (part.empty())
        return 0;
    size_t at = Dest_Poz < 0 ? 0 : size_t(Dest_Poz);
    // Dest only grows, and a gap is filled with zeros: writing 3 bytes at 4 into a 2-byte array
    // gives 7 bytes, with 2 and 3 zero.
    if (Dest.size() < at + part.size())
        Dest.resize(at + part.size(), 0);
    std::copy(part.begin(), part.end(), Dest.begin() + ptrdiff_t(at));
    return int(part.size());
}

TBytes tarnBytes::NewBytes(int Size, uint8_t Fill, const TBytes& From)
{
    // Size below 1 gives an empty array even when From has bytes.
    if (Size < 1)
        return {};
    TBytes out(size_t(Size), Fill);
    if (!From.empty()) {
        // From is not cut: Size 2 with five bytes in From gives five bytes.
        if (out.size() < From.size())
            out.resize(From.size());
        std::copy(From.begin(), From.end(), out.begin());
    }
    return out;
}

void tarnBytes::Delete(TBytes& Bytes, int Poz, int Silinecek_Miktar)
{
    // The shared range rules do not apply here: a negative position or a count below 1 deletes
    // nothing.
    if (Poz < 0 || size_t(Poz) >= Bytes.size() || Silinecek_Miktar < 1)
        return;
    size_t n = std::min(Bytes.size() - size_t(Poz), size_t(Silinecek_Miktar));
    Bytes.erase(Bytes.begin() + Poz, Bytes.begin() + Poz + ptrdiff_t(n));
}

void tarnBytes::FillChar(TBytes& Buffer, uint8_t Value)
{
    std::fill(Buffer.begin(), Buffer.end(), Value);
}

TBytes& tarnBytes::SwapBytes(TBytes& Buffer)
{
    std::reverse(Buffer.begin(), Buffer.end());
    return Buffer;
}

TBytes tarnBytes::FromBytesSign(const TBytes& Bytes, int Sign)
{
    // The length is kept and the bytes from the first Sign on stay 0: 41 42 0D 43 with Sign 13
    // gives 41 42 00 00. A negative Sign copies everything.
    TBytes out(Bytes.size(), 0);
    for (size_t i = 0; i < Bytes.size(); ++i) {
        if (Sign >= 0 && Bytes[i] == Sign)
            break;
        out[i] = Bytes[i];
    }
    return out;
}

// ---- streams ----

TBytes tarnBytes::GetBytes(QIODevice& Source, int64_t Miktar)
{
    int64_t size = Source.size();
    if (size <= 0)
        return {};
    int64_t left = std::max<int64_t>(0, size - Source.pos());
    // A count below 1 takes whatever is left from the current position, not the whole stream.
    int64_t n = std::min(Miktar < 1 ? size : Miktar, left);
    if (n <= 0)
        return {};
    TBytes out(static_cast<size_t>(n));
    int64_t got = Source.read(reinterpret_cast<char*>(out.data()), n);
    // Shrinks to what was really read; an error (-1) gives an empty array.
    out.resize(size_t(std::max<int64_t>(0, got)));
    return out;
}

TBytes tarnBytes::FromStream(QIODevice& AStream, int64_t Poz, int64_t Miktar, bool Simdiki_Pozisyonu_Koru)
{
    int64_t size = AStream.size();
    if (Poz < 0)
        Poz = 0;
    // Returns before the stream is touched, so its position stays the same whatever the last
    // argument says.
    if (Poz >= size)
        return {};
    int64_t n = Miktar < 1 || Poz + Miktar > size ? size - Poz : Miktar;
    int64_t saved = AStream.pos();
    TBytes out;
    if (AStream.seek(Poz)) {
        out.resize(size_t(n));
        int64_t got = AStream.read(reinterpret_cast<char*>(out.data()), n);
        out.resize(size_t(std::max<int64_t>(0, got)));
    }
    // Without this the position stays just after the bytes read.
    if (Simdiki_Pozisyonu_Koru)
        AStream.seek(saved);
    return out;
}

// ---- texts ----

TBytes tarnBytes::ToBytes(const QString& Str, int Poz, int Miktar)
{
    // Encoded before cutting, so Poz and Miktar count ANSI bytes, not characters of Str. Poz 0 and
    // 1 both mean the first byte.
    TBytes all = Ansi::Encode(Str);
    return GetBytes(all, std::max(Poz, 1) - 1, Miktar);
}

TBytes tarnBytes::ToBytes(const QByteArray& Str, int Poz, int Miktar)
{
    Range r = cutRange(size_t(Str.size()), int64_t(std::max(Poz, 1)) - 1, Miktar);
    auto p = reinterpret_cast<const uint8_t*>(Str.constData()) + r.start;
    return TBytes(p, p + r.count);
}

QString tarnBytes::ToString(const TBytes& Bytes, std::optional<QStringConverter::Encoding> E)
{
    if (!E)
        return Ansi::Decode(Bytes);
    // Without the ConvertInitialBom flag a leading byte-order mark is dropped, unlike in
    // tarnBaseStream::ConvertToUnicode.
    QStringDecoder dec(*E, QStringConverter::Flag::Stateless);
    return dec.decode(QByteArrayView(reinterpret_cast<const char*>(Bytes.data()), qsizetype(Bytes.size())));
}

QString tarnBytes::ToString(const TBytes& Bytes, bool Hex, const QString& Seperator, bool Numeric)
{
    QString out;
    for (size_t i = 0; i < Bytes.size(); ++i) {
        if (i > 0)
            out += Seperator;
        if (Hex)
            out += hex2(Bytes[i]);
        else if (Numeric)
            out += QString::number(Bytes[i]);
        else
            out += QChar(char16_t(Bytes[i]));
    }
    return out;
}

QString tarnBytes::ToStringSign(const TBytes& B, int Sign)
{
    return Ansi::Decode(FromBytesSign(B, Sign));
}

QString tarnBytes::ToStringHex(const TBytes& Bytes, const QString& Ayirac, int Satirdaki_Karakter_Sayisi)
{
    QString out;
    for (size_t i = 1; i <= Bytes.size(); ++i) {
        out += hex2(Bytes[i - 1]);
        // The line break replaces the separator: 01 02 03 with "-" and two per line gives "01-02",
        // a carriage return, then "03". A full last line also ends with the break.
        if (Satirdaki_Karakter_Sayisi > 0 && i % size_t(Satirdaki_Karakter_Sayisi) == 0)
            out += QChar(u'\r');
        else if (i < Bytes.size())
            out += Ayirac;
    }
    return out;
}

QString tarnBytes::ToStringAscii(const TBytes& Bytes, const QString& Seperator, int Line_Character_Count, bool Hex)
{
    QString out, hexCol, charCol;
    // Writes the collected line and empties both columns, so the check after the loop finds text
    // only when the last line was not full.
    auto closeLine = [&](bool newline) {
        if (Hex)
            out += hexCol + QStringLiteral("   ") + charCol;
        else
            out += charCol;
        if (newline)
            out += QStringLiteral("\r\n");
        hexCol.clear();
        charCol.clear();
    };
    for (size_t i = 1; i <= Bytes.size(); ++i) {
        uint8_t b = Bytes[i - 1];
        // Control codes show as dots: 41 00 with Hex and a space separator gives "41 00", three
        // spaces and "A.".
        charCol += b < 32 ? QChar(u'.') : QChar(char16_t(b));
        if (Hex)
            hexCol += hex2(b);
        if (Line_Character_Count > 0 && i % size_t(Line_Character_Count) == 0)
            closeLine(true);
        else if (Hex && i < Bytes.size())
            hexCol += Seperator;
    }
    if (!hexCol.isEmpty() || !charCol.isEmpty())
        closeLine(false);
    return out;
}

TBytes tarnBytes::HexToBytes(const QString& Hex_Veri)
{
    if (Hex_Veri.isEmpty())
        return {};
    // An odd count gets a leading zero, so "ABC" becomes 0A BC.
    QString s = Hex_Veri.size() % 2 ? QStringLiteral("0") + Hex_Veri : Hex_Veri;
    TBytes out(size_t(s.size() / 2));
    for (size_t i = 0; i < out.size(); ++i) {
        int hi = hexDigitValue(s[qsizetype(2 * i)]);
        int lo = hexDigitValue(s[qsizetype(2 * i + 1)]);
        out[i] = hi < 0 || lo < 0 ? 0 : uint8_t(hi * 16 + lo);
    }
    return out;
}

int32_t tarnBytes::HexToInt(const TBytes& Bytes)
{
    // An empty array gives 0, whereas one holding only spaces raises.
    if (Bytes.empty())
        return 0;
    QString text = Ansi::Decode(Bytes);
    auto bad = [&] { return EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text)); };
    // Hex reads as a 32-bit pattern: up to eight significant digits, FFFFFFFF is -1.
    uint32_t v = 0;
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    if (i == text.size())
        throw bad();
    for (; i < text.size(); ++i) {
        int d = hexDigitValue(text[i]);
        // Tested before the shift: a value above 0x0FFFFFFF would lose its top digit. Leading
        // zeros do not use up the eight digits.
        if (d < 0 || v > 0x0FFFFFFFu)
            throw bad();
        v = (v << 4) | uint32_t(d);
    }
    return int32_t(v);
}

TBytes tarnBytes::BinaryToBytes(const QString& Bin)
{
    // Bits fill from the top of the first byte and the last byte is padded with zeros on the
    // right: "101" gives A0. Characters other than 1 count as 0.
    TBytes out(size_t((Bin.size() + 7) / 8), 0);
    for (qsizetype i = 0; i < Bin.size(); ++i)
        if (Bin[i] == u'1')
            out[size_t(i / 8)] |= uint8_t(0x80 >> (i % 8));
    return out;
}
