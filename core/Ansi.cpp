#include "core/Ansi.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// 0x80..0x9F of Windows-1254. The five holes map to the C1 control of the same
// number, as Windows does, so every byte survives a round trip.
constexpr char16_t kHigh80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,
};

constexpr std::array<char16_t, 256> buildToUnicode()
{
    std::array<char16_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = char16_t(i);
    for (int i = 0; i < 32; ++i)
        t[0x80 + i] = kHigh80[i];
    // Turkish letters in place of the Latin-1 Icelandic ones
    t[0xD0] = 0x011E; // Ğ
    t[0xDD] = 0x0130; // İ
    t[0xDE] = 0x015E; // Ş
    t[0xF0] = 0x011F; // ğ
    t[0xFD] = 0x0131; // ı
    t[0xFE] = 0x015F; // ş
    return t;
}

constexpr std::array<char16_t, 256> kToUnicode = buildToUnicode();

// Reverse lookup for the characters above U+00FF plus the Latin-1 slots the code page reassigned.
int reverseLookup(char16_t c)
{
    if (c < 0x80)
        return c;
    for (int i = 0x80; i < 256; ++i)
        if (kToUnicode[i] == c)
            return i;
    return -1;
}

} // namespace

char16_t Ansi::ToChar(uint8_t b)
{
    return kToUnicode[b];
}

bool Ansi::Representable(char16_t c)
{
    return reverseLookup(c) >= 0;
}

namespace {

// Every UTF-16 unit answered from one table, built once: exports encode whole files.
const uint8_t* fromUnicode()
{
    static const auto table = [] {
        auto t = std::make_unique<uint8_t[]>(0x10000);
        std::fill_n(t.get(), 0x10000, uint8_t('?'));
        std::vector<bool> set(0x10000);
        for (int i = 0; i < 256; ++i) {
            // the lowest byte wins, as the reverse search finds it
            const char16_t u = i < 0x80 ? char16_t(i) : kToUnicode[size_t(i)];
            if (!set[u]) {
                t[u] = uint8_t(i);
                set[u] = true;
            }
        }
        return t;
    }();
    return table.get();
}

#if defined(__SSE2__)
// Eight units below 0x80, written as eight bytes.
bool putAscii8(const char16_t* In, char* Out)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In));
    const __m128i high = _mm_and_si128(v, _mm_set1_epi16(short(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
        return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Out), _mm_packus_epi16(v, v));
    return true;
}
#endif

} // namespace

uint8_t Ansi::FromChar(char16_t c)
{
    return fromUnicode()[c];
}

char* Ansi::EncodeTo(char* Out, QStringView S)
{
    const uint8_t* table = fromUnicode();
    const char16_t* p = S.utf16();
    const qsizetype n = S.size();
    for (qsizetype i = 0; i < n;) {
#if defined(__SSE2__)
        if (n - i >= 8 && putAscii8(p + i, Out)) {
            i += 8;
            Out += 8;
            continue;
        }
#endif
        for (const qsizetype stop = std::min(n, i + 8); i < stop;) {
            const char16_t c = p[i++];
            // A surrogate pair is one character the code page cannot hold: one '?'.
            if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(p[i]))
                ++i;
            *Out++ = char(table[c]);
        }
    }
    return Out;
}

TBytes Ansi::Encode(const QString& s)
{
    TBytes out(size_t(s.size()));
    out.resize(size_t(EncodeTo(reinterpret_cast<char*>(out.data()), s) - reinterpret_cast<char*>(out.data())));
    return out;
}

QByteArray Ansi::EncodeQ(const QString& s)
{
    TBytes b = Encode(s);
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

QString Ansi::Decode(const uint8_t* data, size_t size)
{
    QString s;
    s.resize(qsizetype(size));
    QChar* out = s.data();
    for (size_t i = 0; i < size; ++i)
        out[i] = QChar(kToUnicode[data[i]]);
    return s;
}
