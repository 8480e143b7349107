/*
 * Turns stream contents into text and back. Reading goes through readPadded and then
 * ConvertToUnicode, which picks the decoding from a byte-order mark; writing encodes as ANSI and
 * adds no mark. The only state is the device's own position, which ReadString and WriteString
 * advance and Copy restores.
 */
#include "core/tarnBaseStream.h"

#include "core/Ansi.h"

#include <QBuffer>
#include <QFileDevice>
#include <QStringDecoder>

namespace {

// Reads up to Count bytes from the current position into a buffer of Count bytes;
// what lies past the end of the stream stays 0.
TBytes readPadded(QIODevice& s, int64_t count)
{
    TBytes buf(size_t(std::max<int64_t>(0, count)), 0);
    if (!buf.empty())
        s.read(reinterpret_cast<char*>(buf.data()), count);
    return buf;
}

} // namespace

QString tarnBaseStream::ConvertToUnicode(const TBytes& Buffer, int Count)
{
    // The mark must lie within the counted bytes: with Count 2, EF BB BF is not recognised and the
    // two bytes decode as ANSI.
    size_t n = Count < 1 ? Buffer.size() : std::min(Buffer.size(), size_t(Count));
    auto p = reinterpret_cast<const char*>(Buffer.data());
    auto starts = [&](std::initializer_list<uint8_t> bom) {
        return n >= bom.size() && std::equal(bom.begin(), bom.end(), Buffer.begin());
    };
    std::optional<QStringConverter::Encoding> enc;
    if (starts({0xEF, 0xBB, 0xBF}))
        enc = QStringConverter::Utf8;
    else if (starts({0xFF, 0xFE}))
        enc = QStringConverter::Utf16LE;
    else if (starts({0xFE, 0xFF}))
        enc = QStringConverter::Utf16BE;
    if (!enc)
        return Ansi::Decode(Buffer.data(), n);
    QStringDecoder dec(*enc, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return dec.decode(QByteArrayView(p, qsizetype(n)));
}

TBytes tarnBaseStream::ConvertToDefault(const QString& Unicode_String)
{
    return Ansi::Encode(Unicode_String);
}

void tarnBaseStream::Clear(QIODevice& Stream)
{
    // Rewinds first, so the position does not stay beyond the new end; a device of neither class
    // below is only rewound.
    Stream.seek(0);
    if (auto* f = qobject_cast<QFileDevice*>(&Stream))
        f->resize(0);
    else if (auto* b = qobject_cast<QBuffer*>(&Stream))
        b->buffer().clear();
}

QString tarnBaseStream::Copy(QIODevice& Stream, int64_t Start_Pos, int64_t Count)
{
    QString out;
    int64_t size = Stream.size();
    if (Start_Pos < 0 || Start_Pos >= size)
        return out;
    if (Count < 1)
        Count = size - Start_Pos;
    int64_t saved = Stream.pos();
    try {
        if (Stream.seek(Start_Pos))
            out = ConvertToUnicode(readPadded(Stream, Count), 0);
    } catch (...) {
        out.clear();
    }
    // Placed after the catch, so the position also returns when reading or decoding threw.
    Stream.seek(saved);
    return out;
}

int tarnBaseStream::WriteString(QIODevice& Stream, const QString& S)
{
    TBytes b = Ansi::Encode(S);
    if (b.empty())
        return 0;
    // A failed write returns -1, which is reported as 0 bytes.
    return int(std::max<int64_t>(0, Stream.write(reinterpret_cast<const char*>(b.data()), int64_t(b.size()))));
}

int tarnBaseStream::ReadString(QIODevice& Stream, QString& S, int Count)
{
    TBytes buf = readPadded(Stream, Count);
    S = ConvertToUnicode(buf, 0);
    // Counts UTF-16 units of the text, not bytes read.
    return int(S.size());
}
