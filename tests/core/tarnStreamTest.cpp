/*
 * Checks compression between streams and files, plus the memory and file streams underneath, with
 * zlib called directly as the reference for the packed format. Data packed by tarnStream must
 * unpack with plain zlib, and the other way round. The file functions report progress through a
 * callback, which the tests collect in an Events list and compare entry by entry. Failures come in
 * two kinds: damaged or missing input returns false, while an impossible target raises
 * EStreamError. Damaged input still leaves behind what could be inflated.
 */
#include "core/tarnStream.h"
#include "core/TCompressFile.h"
#include "core/TWexoFileStream.h"
#include "core/Exception.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <tuple>

namespace {

// A fixed seed repeats the same bytes on each run. With 16 values a byte holds four bits of
// information, so zlib gets it down to about half, which leaves enough packed data for the tests
// that cut it short.
QByteArray pseudoRandom(qsizetype n, unsigned seed)
{
    std::mt19937 gen(seed);
    QByteArray b(n, '\0');
    for (auto& c : b)
        c = char(gen() % 16); // compressible but not trivial
    return b;
}

// compressBound gives a buffer size that is large enough for any input; compress2 then overwrites
// len with the real size, hence the resize. Level 9 matters because one test compares the packed
// bytes themselves, and the zlib header reflects the level.
QByteArray zlibCompress(const QByteArray& in)
{
    uLongf len = compressBound(uLong(in.size()));
    QByteArray out(qsizetype(len), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(in.constData()),
              uLong(in.size()), 9);
    out.resize(qsizetype(len));
    return out;
}

// The packed data does not tell its inflated size, so the caller passes it. A size too small makes
// uncompress fail.
QByteArray zlibUncompress(const QByteArray& in, qsizetype size)
{
    QByteArray out(size, '\0');
    uLongf len = uLongf(size);
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(in.constData()),
                         uLong(in.size())),
              Z_OK);
    out.resize(qsizetype(len));
    return out;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened gives the same empty result as an empty file; tests that must tell
// them apart ask QFile::exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using Events = std::vector<std::tuple<int64_t, int64_t, bool, bool>>;

// The callback keeps a reference, so the list must outlive it. Each entry holds the maximum, the
// position, the done flag and the error flag, in that order.
tarnStream::TCompressEvent recorder(Events& into)
{
    return [&into](int64_t max, int64_t pos, bool done, bool error) { into.emplace_back(max, pos, done, error); };
}

} // namespace

TEST(tarnStream, StreamCompressionRoundTripsAndIsStandardZlib)
{
    // Includes an empty stream and the sizes just around 1024 bytes, where code that works in
    // blocks tends to miss or repeat a byte.
    for (qsizetype size : {0, 1, 1023, 1024, 1025, 3000000}) {
        QByteArray data = pseudoRandom(size, unsigned(size));
        QBuffer src(&data);
        src.open(QIODevice::ReadOnly);
        src.seek(size / 2); // the whole stream is taken, whatever the position
        std::unique_ptr<TWexoMemoryStream> packed, unpacked;
        ASSERT_TRUE(tarnStream::Veriyi_Kompres_Yap(&src, packed)) << size;
        // The result is rewound, so a caller can read it without seeking first.
        EXPECT_EQ(packed->pos(), 0);
        EXPECT_EQ(zlibUncompress(packed->data(), size), data) << size;
        ASSERT_TRUE(tarnStream::Kompres_Veriyi_Ac(packed.get(), unpacked)) << size;
        EXPECT_EQ(unpacked->data(), data) << size;
        EXPECT_EQ(unpacked->pos(), 0);
    }
    // A foreign zlib stream is read as well.
    QByteArray foreign = zlibCompress("hello zlib");
    QBuffer in(&foreign);
    in.open(QIODevice::ReadOnly);
    std::unique_ptr<TWexoMemoryStream> out;
    ASSERT_TRUE(tarnStream::Kompres_Veriyi_Ac(&in, out));
    EXPECT_EQ(out->data(), "hello zlib");
}

TEST(tarnStream, NullOrEmptySource)
{
    // The pointer starts out filled to show that a null source resets it, not merely leaves it
    // alone.
    auto dest = std::make_unique<TWexoMemoryStream>();
    EXPECT_FALSE(tarnStream::Veriyi_Kompres_Yap(nullptr, dest));
    EXPECT_EQ(dest, nullptr);
    dest = std::make_unique<TWexoMemoryStream>();
    EXPECT_FALSE(tarnStream::Kompres_Veriyi_Ac(nullptr, dest));
    EXPECT_EQ(dest, nullptr);
    // An empty source inflates to an empty stream.
    TWexoMemoryStream empty;
    EXPECT_TRUE(tarnStream::Kompres_Veriyi_Ac(&empty, dest));
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(dest->size(), 0);
}

TEST(tarnStream, DamagedStreamFailsButKeepsWhatWasInflated)
{
    const QByteArray data = pseudoRandom(200000, 7);
    QByteArray packed = zlibCompress(data);

    // Cut short: the part before the cut survives, at position 0, and the result is False.
    QByteArray cut = packed.left(packed.size() / 2);
    QBuffer in(&cut);
    in.open(QIODevice::ReadOnly);
    std::unique_ptr<TWexoMemoryStream> out;
    EXPECT_FALSE(tarnStream::Kompres_Veriyi_Ac(&in, out));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->pos(), 0);
    EXPECT_GT(out->size(), 0);
    EXPECT_LT(out->size(), data.size());
    EXPECT_EQ(out->data(), data.left(out->size()));

    // Not zlib at all: False and nothing inflated.
    QByteArray junk("this is not a zlib stream");
    QBuffer bad(&junk);
    bad.open(QIODevice::ReadOnly);
    // The pointer still holds the partial data of the cut stream, so a size of 0 also proves that
    // the old result is gone.
    EXPECT_FALSE(tarnStream::Kompres_Veriyi_Ac(&bad, out));
    EXPECT_EQ(out->size(), 0);
}

TEST(tarnStream, FileCompressionEventsAndRoundTrip)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("db.sqlite"), packed = dir.filePath("b.zdc"), back = dir.filePath("r");
    const QByteArray data = pseudoRandom(250000, 3);
    writeFile(src, data);

    Events ev;
    ASSERT_TRUE(tarnStream::Dosya_Sıkıştır(src, packed, recorder(ev)));
    // One event follows each step of 102400 bytes: 250000 is two full steps and 45200 more, and
    // that short last step carries the done flag.
    EXPECT_EQ(ev, (Events{{250000, 102400, false, false}, {250000, 204800, false, false}, {250000, 250000, true, false}}));
    EXPECT_EQ(zlibUncompress(readFile(packed), data.size()), data);

    ev.clear();
    ASSERT_TRUE(tarnStream::Dosya_Aç(packed, back, 42, recorder(ev)));
    // When unpacking, the maximum is just the caller's number, here 42, handed through; the
    // position counts inflated bytes.
    EXPECT_EQ(ev, (Events{{42, 102400, false, false}, {42, 204800, false, false}, {42, 250000, true, false}}));
    EXPECT_EQ(readFile(back), data);

    // Without events the result is the same single zlib stream.
    ASSERT_TRUE(tarnStream::Dosya_Sıkıştır(src, packed));
    EXPECT_EQ(zlibUncompress(readFile(packed), data.size()), data);
}

TEST(tarnStream, FileEdgeSizes)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("s"), packed = dir.filePath("p"), back = dir.filePath("b");

    // Empty source: one final event and a valid empty zlib stream.
    writeFile(src, {});
    Events ev;
    ASSERT_TRUE(tarnStream::Dosya_Sıkıştır(src, packed, recorder(ev)));
    EXPECT_EQ(ev, (Events{{0, 0, true, false}}));
    // Byte for byte the same as zlib's own empty stream, so a size of zero still produces a valid
    // file.
    EXPECT_EQ(readFile(packed), zlibCompress({}));

    // Exactly two read steps: no final event, the last read returns nothing.
    const QByteArray data = pseudoRandom(204800, 5);
    writeFile(packed, zlibCompress(data));
    ev.clear();
    ASSERT_TRUE(tarnStream::Dosya_Aç(packed, back, 0, recorder(ev)));
    // A listener must not count on a done event: with a size that is a multiple of the step it
    // never arrives, although the call succeeds.
    EXPECT_EQ(ev, (Events{{0, 102400, false, false}, {0, 204800, false, false}}));
    EXPECT_EQ(readFile(back), data);

    // Missing source: False and nothing created.
    EXPECT_FALSE(tarnStream::Dosya_Sıkıştır(dir.filePath("none"), dir.filePath("t1")));
    EXPECT_FALSE(tarnStream::Dosya_Aç(dir.filePath("none"), dir.filePath("t2"), 0));
    EXPECT_FALSE(QFile::exists(dir.filePath("t1")));
    EXPECT_FALSE(QFile::exists(dir.filePath("t2")));

    // A target that cannot be created raises; the source itself is never the target.
    EXPECT_THROW(tarnStream::Dosya_Sıkıştır(src, dir.filePath("no/such/dir/x")), EStreamError);
    writeFile(src, "keep me");
    // The link reaches the same file under another name, so comparing the two path texts would not
    // be enough. Opening it for writing would empty the source before it was read.
    ASSERT_TRUE(QFile::link(src, dir.filePath("alias")));
    EXPECT_THROW(tarnStream::Dosya_Sıkıştır(src, dir.filePath("alias")), EStreamError);
    EXPECT_THROW(tarnStream::Dosya_Aç(src, src, 0), EStreamError);
    EXPECT_EQ(readFile(src), "keep me");
}

TEST(tarnStream, FileDecompressionErrors)
{
    QTemporaryDir dir;
    const QString packed = dir.filePath("p"), back = dir.filePath("b");

    writeFile(packed, "plainly not zlib data");
    Events ev;
    EXPECT_FALSE(tarnStream::Dosya_Aç(packed, back, 9, recorder(ev)));
    // The error event sets done as well, and position 0 says that nothing was inflated.
    EXPECT_EQ(ev, (Events{{9, 0, true, true}}));

    // Cut short: the inflated part stays in the target and the error event carries its size.
    const QByteArray data = pseudoRandom(300000, 11);
    QByteArray z = zlibCompress(data);
    writeFile(packed, z.left(z.size() * 2 / 3));
    ev.clear();
    EXPECT_FALSE(tarnStream::Dosya_Aç(packed, back, 0, recorder(ev)));
    ASSERT_FALSE(ev.empty());
    const QByteArray partial = readFile(back);
    // Only the last event is compared, since the number of steps before it depends on how much the
    // cut data yields.
    EXPECT_EQ(ev.back(), std::make_tuple(int64_t(0), int64_t(partial.size()), true, true));
    EXPECT_GT(partial.size(), 0);
    EXPECT_EQ(partial, data.left(partial.size()));
}

TEST(tarnStream, PosFindsTextIgnoringAsciiCase)
{
    TWexoMemoryStream s;
    s.WriteString("xxabc");
    // The position is moved off the start so that the check after the searches can show that Pos
    // puts it back.
    s.seek(1);
    // Offsets count from 0. A negative start is taken as 0, and a start behind the match finds
    // nothing. An empty text is found right at the start offset, except in an empty stream, which
    // gives -1.
    EXPECT_EQ(s.Pos("ABC", 0), 2);
    EXPECT_EQ(s.Pos("ABC", -4), 2);
    EXPECT_EQ(s.Pos("ABC", 3), -1);
    EXPECT_EQ(s.Pos("", 4), 4);
    EXPECT_EQ(s.Pos("abcd", 0), -1);
    EXPECT_EQ(s.pos(), 1);
    // Only A-Z fold: "İ" and "i" are different.
    s.Clear();
    s.WriteString("şİ");
    EXPECT_EQ(s.Pos("şİ", 0), 0);
    EXPECT_EQ(s.Pos("şi", 0), -1);
    TWexoMemoryStream empty;
    EXPECT_EQ(empty.Pos("", 0), -1);
}

TEST(tarnStream, CharAccessAndDelete)
{
    auto make = [] { return std::make_unique<TWexoMemoryStream>(TBytes{1, 2, 3, 4, 5}); };
    auto s = make();
    // Parked at 4 so that a read or write elsewhere has to restore the position.
    s->seek(4);
    EXPECT_EQ(tarnStream::Get_Char(*s, 1), 2);
    tarnStream::Set_Char(*s, 0, 9);
    EXPECT_EQ(s->pos(), 4);
    EXPECT_EQ(s->Bytes(), (TBytes{9, 2, 3, 4, 5}));
    // Written out as try and catch because the message is checked too. Index 5 equals the size and
    // is the first one out of range.
    try {
        tarnStream::Get_Char(*s, 5);
        FAIL();
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Message(), "İndeks değeri akıştan büyük!");
    }
    EXPECT_THROW(tarnStream::Set_Char(*s, 5, 0), EStreamError);

    // Each row holds index, count and remaining bytes. A count beyond the end is cut there, so 3
    // with 10 removes two bytes. An index equal to the size removes nothing and, unlike Get_Char,
    // raises nothing.
    const std::tuple<int64_t, int64_t, TBytes> cases[] = {
        {1, 2, {1, 4, 5}}, {3, 10, {1, 2, 3}}, {5, 1, {1, 2, 3, 4, 5}}, {0, 0, {1, 2, 3, 4, 5}}, {4, 1, {1, 2, 3, 4}}};
    for (const auto& [index, count, expected] : cases) {
        s = make();
        tarnStream::Delete(*s, index, count);
        EXPECT_EQ(s->Bytes(), expected) << index << " " << count;
    }
}

TEST(tarnStream, MemoryAndFileStreamTexts)
{
    TWexoMemoryStream m;
    EXPECT_EQ(m.WriteString("Çiğ"), 3);
    // One byte a character in the Turkish code page, which is why WriteString returned 3.
    EXPECT_EQ(m.Bytes(), (TBytes{0xC7, 0x69, 0xF0}));
    // Writing left the position at the end, so it has to go back before reading.
    m.seek(0);
    QString s;
    EXPECT_EQ(m.ReadString(s, 5), 5); // past the end reads zeros
    EXPECT_EQ(s, QString("Çiğ") + QChar(0) + QChar(0));

    std::unique_ptr<TWexoMemoryStream> fromText;
    ASSERT_TRUE(tarnStream::Diziyi_Akintiya_Cevir(QString("AB"), fromText));
    EXPECT_EQ(fromText->Bytes(), (TBytes{'A', 'B'}));
    EXPECT_EQ(fromText->pos(), 0);

    QTemporaryDir dir;
    {
        TWexoFileStream f(dir.filePath("f"), QIODevice::ReadWrite);
        f.write("\xEF\xBB\xBFok");
        f.seek(1);
        // A count of 0 means up to the end. The byte order mark is not stripped: its three bytes
        // become the one character U+FEFF.
        EXPECT_EQ(f.Copy(0, 0), QString(QChar(0xFEFF)) + "ok");
        // The offset is in bytes, so 3 is just behind the mark. Asking for five bytes where two
        // are left fills up with zeros, but a start right at the end gives an empty text.
        EXPECT_EQ(f.Copy(3, 5), QString("ok") + QChar(0) + QChar(0) + QChar(0));
        EXPECT_EQ(f.Copy(5, 1), "");
        EXPECT_EQ(f.pos(), 1);
        f.Clear();
        EXPECT_EQ(f.size(), 0);
    }
    // The stream has gone out of scope and is closed, so this is the size on disk.
    EXPECT_EQ(QFile(dir.filePath("f")).size(), 0);
    EXPECT_THROW(TWexoFileStream(dir.filePath("missing"), QIODevice::ReadOnly), EStreamError);
}

TEST(TCompressFile, LimitRules)
{
    TCompressFile c;
    EXPECT_EQ(c.Error, TCompressFile::ceOk);
    EXPECT_EQ(c.Limit(), 0);
    // Zero and negative values become 0, positive ones below 50000 are raised to 50000, and larger
    // ones stay as given.
    for (auto [in, out] : {std::pair<int64_t, int64_t>{1, 50000}, {-5, 0}, {70000, 70000}, {49999, 50000}, {0, 0}}) {
        c.SetLimit(in);
        EXPECT_EQ(c.Limit(), out) << in;
    }
}
