#include "core/Ansi.h"

#include <algorithm>
#include <array>
#include <vector>
#include <memory>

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

uint8_t Ansi::FromChar(char16_t c)
{
    // Every UTF-16 unit answered from one table, built once: exports encode whole files.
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
    return table[c];
}

TBytes Ansi::Encode(const QString& s)
{
    TBytes out;
    out.reserve(size_t(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        char16_t c = s.at(i).unicode();
        // A surrogate pair is one character the code page cannot hold: one '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode()))
            ++i;
        out.push_back(FromChar(c));
    }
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
