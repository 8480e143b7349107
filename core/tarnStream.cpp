/*
 * Compresses and inflates zlib data between streams and files, and searches and edits open streams
 * by position. Compression reads the source in blocks through deflateFrom into Deflater, which
 * passes its output on with writeAll; inflation pulls from Inflater until a read comes back short.
 * The memory versions run inside intoNewStream, which turns exceptions into False, while the file
 * versions open their files before their try block, so a failed open reaches the caller as
 * EStreamError. Deflater must be finished before success is returned, because its destructor
 * swallows errors.
 */
#include "core/tarnStream.h"

#include "core/Ansi.h"
#include "core/Exception.h"
#include "core/tarnBaseStream.h"
#include "core/TWexoFileStream.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <zlib.h>

#include <vector>

namespace {

constexpr qint64 kCopyBuffer = 1048576;
// Bytes between two progress events, and the block size of Dosya_Aç. Compressing 250000 bytes
// reports positions 102400, 204800 and 250000.
constexpr qint64 kProgressStep = 102400;
constexpr qint64 kInflateRead = 1024;

void writeAll(QIODevice& dev, const char* data, qint64 n)
{
    // A device may take fewer bytes than offered, so the rest is offered again. A write of 0 bytes
    // counts as an error, since the loop would otherwise never end. With n equal to 0 nothing is
    // written.
    while (n > 0) {
        qint64 w = dev.write(data, n);
        if (w <= 0)
            throw EStreamError(QStringLiteral("Stream write error"));
        data += w;
        n -= w;
    }
}

// Deflate at level 9 in the zlib format into a device. Finish() writes the end of the
// zlib stream; the destructor finishes too when nobody did (also after an error).
class Deflater
{
public:
    // The device is held by reference and must outlive this object, whose destructor may still
    // write to it.
    explicit Deflater(QIODevice& out) : FOut(out), FBuf(65536)
    {
        if (deflateInit(&FZ, Z_BEST_COMPRESSION) != Z_OK)
            throw EStreamError(QStringLiteral("zlib: deflateInit failed"));
    }
    ~Deflater()
    {
        // An exception leaving a destructor would end the program, so a failure here is dropped.
        // Code that has to know about it calls Finish itself.
        try {
            Finish();
        } catch (...) {
        }
        deflateEnd(&FZ);
    }
    void Write(const char* data, qint64 n)
    {
        // zlib declares its input pointer without const but does not change the input. The loop
        // runs until all of it is taken, so the caller may reuse its buffer afterwards.
        FZ.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        FZ.avail_in = uInt(n);
        while (FZ.avail_in > 0)
            Pump(Z_NO_FLUSH);
    }
    void Finish()
    {
        if (FFinished)
            return;
        // Set before the work: if writing the end fails, the destructor's call returns at once and
        // does not write to the failed device again.
        FFinished = true;
        FZ.avail_in = 0;
        // One call may not be enough, as the remaining output can be larger than FBuf; zlib asks
        // for Z_FINISH to be repeated until it returns Z_STREAM_END.
        while (Pump(Z_FINISH) != Z_STREAM_END) {
        }
    }

private:
    int Pump(int flush)
    {
        FZ.next_out = FBuf.data();
        FZ.avail_out = uInt(FBuf.size());
        int rc = deflate(&FZ, flush);
        if (rc == Z_STREAM_ERROR)
            throw EStreamError(QStringLiteral("zlib: deflate failed"));
        // avail_out is what deflate left free, so the difference is what it produced. Often that
        // is 0, because deflate gathers input before it gives output.
        writeAll(FOut, reinterpret_cast<const char*>(FBuf.data()), qint64(FBuf.size() - FZ.avail_out));
        return rc;
    }

    QIODevice& FOut;
    std::vector<Bytef> FBuf;
    // Zeroed because deflateInit reads the allocator fields; null there selects zlib's own
    // allocator.
    z_stream FZ{};
    bool FFinished = false;
};

// Inflate a zlib stream read from a device. Read() hands out what it could inflate;
// a damaged or cut-short stream sets Failed() after the bytes decoded before it.
class Inflater
{
public:
    explicit Inflater(QIODevice& in) : FIn(in), FBuf(65536)
    {
        if (inflateInit(&FZ) != Z_OK)
            throw EStreamError(QStringLiteral("zlib: inflateInit failed"));
    }
    ~Inflater() { inflateEnd(&FZ); }

    bool Failed() const { return FFailed; }

    // Returns fewer bytes than count only at the end of the stream or on failure, and callers use
    // a short result as their stop sign. With 2048 inflated bytes and a count of 1024 the results
    // are 1024, 1024 and 0.
    qint64 Read(char* out, qint64 count)
    {
        FZ.next_out = reinterpret_cast<Bytef*>(out);
        FZ.avail_out = uInt(count);
        while (FZ.avail_out > 0 && !FEnded && !FFailed) {
            // Input left over from the previous call is used up before more is read; a refill any
            // earlier would overwrite it.
            if (FZ.avail_in == 0) {
                qint64 n = FIn.read(reinterpret_cast<char*>(FBuf.data()), qint64(FBuf.size()));
                if (n <= 0) {
                    // Input ran out before the end of the zlib stream.
                    FFailed = true;
                    break;
                }
                FZ.next_in = FBuf.data();
                FZ.avail_in = uInt(n);
            }
            // Z_BUF_ERROR only says that no progress was possible, so the loop goes on and fetches
            // more input. Other codes, including the request for a preset dictionary, count as
            // failure.
            int rc = inflate(&FZ, Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                FEnded = true;
            else if (rc != Z_OK && rc != Z_BUF_ERROR)
                FFailed = true;
        }
        return count - qint64(FZ.avail_out);
    }

private:
    QIODevice& FIn;
    std::vector<Bytef> FBuf;
    z_stream FZ{};
    bool FEnded = false;
    bool FFailed = false;
};

} // namespace

bool tarnStream::Diziyi_Akintiya_Cevir(const TBytes& Kaynak, std::unique_ptr<TWexoMemoryStream>& Hedef)
{
    Hedef = std::make_unique<TWexoMemoryStream>();
    // An empty source succeeds without a write and gives an empty stream.
    bool ok = Kaynak.empty()
              || Hedef->write(reinterpret_cast<const char*>(Kaynak.data()), qint64(Kaynak.size())) == qint64(Kaynak.size());
    Hedef->seek(0);
    return ok;
}

bool tarnStream::Diziyi_Akintiya_Cevir(const QString& Kaynak, std::unique_ptr<TWexoMemoryStream>& Hedef)
{
    return Diziyi_Akintiya_Cevir(Ansi::Encode(Kaynak), Hedef);
}

namespace {

// Creating the target must never empty the source it is read from (the same file
// under another name): that is refused as a failed create.
TWexoFileStream createTarget(const QString& source, const QString& target)
{
    const QFileInfo s(source), t(target);
    // The canonical path resolves links and relative parts, so two spellings of one file compare
    // equal. It is empty for a file that does not exist, hence the check of t.exists() first.
    if (t.exists() && s.canonicalFilePath() == t.canonicalFilePath())
        throw EStreamError(QStringLiteral("Cannot create file \"%1\". The file is the source.").arg(target));
    return TWexoFileStream(target, QIODevice::WriteOnly | QIODevice::Truncate);
}

// Count bytes from the source's position through the compressor.
void deflateFrom(QIODevice& source, Deflater& z, qint64 count, std::vector<char>& buf)
{
    while (count > 0) {
        qint64 n = source.read(buf.data(), std::min(count, qint64(buf.size())));
        // A source that ends before count bytes were read is an error, so a shortened source is
        // never reported as fully compressed.
        if (n <= 0)
            throw EStreamError(QStringLiteral("Stream read error"));
        z.Write(buf.data(), n);
        count -= n;
    }
}

// A new memory stream in Hedef filled by Body from the start of Kaynak; Hedef ends at
// position 0 and keeps what Body wrote, also when it failed.
template <class F>
bool intoNewStream(QIODevice* Kaynak, std::unique_ptr<TWexoMemoryStream>& Hedef, F Body)
{
    // Dropped first, so that a null Kaynak leaves Hedef null and not holding an earlier result.
    Hedef.reset();
    if (!Kaynak)
        return false;
    Hedef = std::make_unique<TWexoMemoryStream>();
    bool ok;
    try {
        // The whole source is processed wherever its position was; a device that cannot seek ends
        // as a failure.
        if (!Kaynak->seek(0))
            throw EStreamError(QStringLiteral("Stream read error"));
        ok = Body(*Kaynak, *Hedef);
    } catch (const std::exception&) {
        ok = false;
    }
    Hedef->seek(0);
    return ok;
}

} // namespace

bool tarnStream::Veriyi_Kompres_Yap(QIODevice* Kaynak, std::unique_ptr<TWexoMemoryStream>& Hedef)
{
    return intoNewStream(Kaynak, Hedef, [](QIODevice& in, TWexoMemoryStream& out) {
        Deflater z(out);
        std::vector<char> buf(kCopyBuffer);
        deflateFrom(in, z, in.size(), buf);
        // Called here and not left to the destructor, so that a failed write of the stream's end
        // becomes False.
        z.Finish();
        return true;
    });
}

bool tarnStream::Kompres_Veriyi_Ac(QIODevice* Kaynak, std::unique_ptr<TWexoMemoryStream>& Hedef)
{
    return intoNewStream(Kaynak, Hedef, [](QIODevice& in, TWexoMemoryStream& out) {
        // Inflater would treat empty input as a cut-short stream; here it counts as empty data and
        // succeeds.
        if (in.size() == 0)
            return true;
        Inflater z(in);
        char buf[kInflateRead];
        qint64 n;
        do {
            n = z.Read(buf, kInflateRead);
            writeAll(out, buf, n);
        } while (n == kInflateRead);
        // A damaged or cut-short stream is an error; what was inflated before it stays.
        return !z.Failed();
    });
}

namespace {

// The whole of an open source as one zlib stream into Target, with progress events.
bool deflateFile(QIODevice& source, QIODevice& target, const tarnStream::TCompressEvent& OnCompres)
{
    const qint64 size = source.size();
    try {
        Deflater z(target);
        std::vector<char> buf(kCopyBuffer);
        auto copy = [&](qint64 count) { deflateFrom(source, z, count, buf); };
        if (OnCompres) {
            // The steps only pace the events: the target is one zlib stream of the whole source.
            do {
                // Progress is taken from the source's position, so the source must come in at
                // position 0, as a newly opened file does.
                qint64 rest = size - source.pos();
                if (rest > kProgressStep) {
                    copy(kProgressStep);
                    OnCompres(size, source.pos(), false, false);
                } else {
                    // The last step, at most kProgressStep bytes. An empty source comes here too,
                    // with a rest of 0, and still gets its one completed event.
                    copy(rest);
                    OnCompres(size, source.pos(), true, false);
                }
            } while (source.pos() < size);
        } else {
            copy(size);
        }
        // The completed event has already gone out by now. If writing the end fails, a second
        // event follows with both flags set.
        z.Finish();
        return true;
    } catch (const std::exception&) {
        // A std::exception thrown by the callback itself also lands here and ends the run as a
        // failure.
        if (OnCompres)
            OnCompres(size, source.pos(), true, true);
        return false;
    }
}

} // namespace

bool tarnStream::Dosya_Sıkıştır(const QString& Kaynak_Dosya, const QString& Hedef_Dosya,
                                 const TCompressEvent& OnCompres)
{
    if (!QFile::exists(Kaynak_Dosya))
        return false;
    TWexoFileStream source(Kaynak_Dosya, QIODevice::ReadOnly);
    // The target is created after the source has opened, so a source that cannot be opened does
    // not cost an existing target its contents.
    TWexoFileStream target = createTarget(Kaynak_Dosya, Hedef_Dosya);
    return deflateFile(source, target, OnCompres);
}

bool tarnStream::Dosya_Sıkıştır(const QString& Kaynak_Dosya, QIODevice& Hedef, const TCompressEvent& OnCompres)
{
    if (!QFile::exists(Kaynak_Dosya))
        return false;
    TWexoFileStream source(Kaynak_Dosya, QIODevice::ReadOnly);
    return deflateFile(source, Hedef, OnCompres);
}

// Gerçek_Uzunluk is only handed to the callback as the maximum; the inflated length is not
// compared with it.
bool tarnStream::Dosya_Aç(const QString& Kaynak_Dosya, const QString& Hedef_Dosya,
                          int64_t Gerçek_Uzunluk, const TCompressEvent& OnDecompres)
{
    if (!QFile::exists(Kaynak_Dosya))
        return false;
    TWexoFileStream source(Kaynak_Dosya, QIODevice::ReadOnly);
    TWexoFileStream target = createTarget(Kaynak_Dosya, Hedef_Dosya);
    int64_t total = 0;
    try {
        Inflater z(source);
        std::vector<char> buf(kProgressStep);
        qint64 n;
        do {
            n = z.Read(buf.data(), kProgressStep);
            // Written before the failure check, so the bytes decoded ahead of the damage reach the
            // target file.
            if (n > 0) {
                total += n;
                writeAll(target, buf.data(), n);
            }
            if (z.Failed())
                throw EStreamError(QStringLiteral("zlib: damaged or incomplete data"));
            if (n > 0 && OnDecompres)
                OnDecompres(Gerçek_Uzunluk, total, n < kProgressStep, false);
        } while (n == kProgressStep);
        return true;
    } catch (const std::exception&) {
        if (OnDecompres)
            OnDecompres(Gerçek_Uzunluk, total, true, true);
        return false;
    }
}

// Loads the whole stream into memory and searches its decoded text. The result counts characters
// of that text from 0, and a negative Start_Pos means the beginning.
int64_t tarnStream::Pos(QIODevice& Stream, const QString& Sub_Str, int64_t Start_Pos)
{
    const qint64 size = Stream.size();
    if (size <= 0)
        return -1;
    const qint64 saved = Stream.pos();
    Stream.seek(0);
    const QByteArray all = Stream.read(size);
    Stream.seek(saved);

    // Only A-Z are folded, as the station's own search always did.
    auto lowerAscii = [](QString s) {
        for (QChar& c : s)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        return s;
    };
    const QString text = lowerAscii(Ansi::Decode(all));
    const QString pattern = lowerAscii(Sub_Str);
    const qint64 from = std::max<int64_t>(Start_Pos, 0);
    if (from > text.size())
        return -1;
    return text.indexOf(pattern, from);
}

bool tarnStream::SetSize(QIODevice& Stream, int64_t NewSize)
{
    // QBuffer has no resize of its own, so its byte array is changed directly; growth is filled
    // with zero bytes.
    if (auto* b = dynamic_cast<QBuffer*>(&Stream)) {
        QByteArray& data = b->buffer();
        if (NewSize < data.size())
            data.truncate(qsizetype(NewSize));
        else
            data.append(QByteArray(qsizetype(NewSize - data.size()), '\0'));
        return true;
    }
    if (auto* f = dynamic_cast<QFileDevice*>(&Stream))
        return f->resize(NewSize);
    return false;
}

void tarnStream::Clear(QIODevice& Stream)
{
    tarnBaseStream::Clear(Stream);
}

char tarnStream::Get_Char(QIODevice& Stream, int64_t Index)
{
    // Indexes count from 0, so an index equal to the size is already outside.
    if (Index < 0 || Index >= Stream.size())
        throw EStreamError(QStringLiteral("İndeks değeri akıştan büyük!"));
    const qint64 saved = Stream.pos();
    char c = 0;
    Stream.seek(Index);
    Stream.getChar(&c);
    Stream.seek(saved);
    return c;
}

void tarnStream::Set_Char(QIODevice& Stream, int64_t Index, char Value)
{
    if (Index < 0 || Index >= Stream.size())
        throw EStreamError(QStringLiteral("İndeks değeri akıştan büyük!"));
    const qint64 saved = Stream.pos();
    Stream.seek(Index);
    Stream.putChar(Value);
    Stream.seek(saved);
}

void tarnStream::Delete(QIODevice& Stream, int64_t Index, int64_t Count)
{
    const qint64 size = Stream.size();
    // Unlike Get_Char and Set_Char, a range that cannot be deleted is ignored without an
    // exception.
    if (Index < 0 || Index >= size || Count <= 0)
        return;
    if (Index + Count >= size) {
        SetSize(Stream, Index);
        return;
    }
    const qint64 saved = Stream.pos();
    Stream.seek(Index + Count);
    // The tail is held in memory while it moves down. With size 10, Index 2 and Count 3, the five
    // bytes from 5 on are written at 2.
    const QByteArray tail = Stream.read(size - Index - Count);
    Stream.seek(Index);
    Stream.write(tail);
    // After the move the last Count bytes are leftovers and are cut off; in the example the size
    // becomes 7.
    SetSize(Stream, size - Count);
    Stream.seek(saved);
}
