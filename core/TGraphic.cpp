/*
 * Holds pictures of several formats, decodes them from bytes and encodes them again. FImage is the
 * decoded picture and FOriginal the bytes it was loaded from. GIF and JPEG return FOriginal
 * unchanged on saving until a new image or a changed JPEG setting clears it, and only then encode
 * FImage. A metafile keeps its size and bytes but no pixels. TImageList stands apart and stores
 * cells of one fixed size.
 */
#include "core/TGraphic.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <unordered_map>

namespace {
QByteArray ToQ(const TBytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

TBytes FromQ(const QByteArray& b)
{
    return TBytes(b.begin(), b.end());
}

// Does no bounds check: the caller must make sure that four bytes exist at this offset.
uint32_t Le32(const TBytes& d, size_t at)
{
    return qFromLittleEndian<uint32_t>(d.data() + at);
}

int16_t Le16s(const TBytes& d, size_t at)
{
    return qFromLittleEndian<int16_t>(d.data() + at);
}
}

void TGraphic::SetImage(const QImage& Image)
{
    FImage = Image;
    // The old bytes no longer match the picture, and leaving them would make a later save return
    // the previous image.
    FOriginal.clear();
}

void TGraphic::Assign(const TGraphic& Source)
{
    // Within one kind the source bytes come along, so a loaded file can still be saved unchanged.
    // Between kinds only the pixels cross over.
    if (Source.Kind() == Kind()) {
        FImage = Source.FImage;
        FOriginal = Source.FOriginal;
        return;
    }
    if (Source.Kind() == gtMetaFile)
        throw EInvalidGraphic("Metafile cannot be converted");
    SetImage(Source.Image());
}

void TGraphic::Draw(QPainter& Canvas, const QRect& Rect) const
{
    if (!FImage.isNull())
        Canvas.drawImage(Rect, FImage);
}

void TGraphic::LoadWith(const TBytes& Data, const char* Format)
{
    QByteArray bytes = ToQ(Data);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, Format);
    // Keeps the reader to the named format, so data of another format is not accepted on the
    // strength of its content.
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("Invalid %1 image").arg(QString::fromLatin1(Format)));
    // Assigned only after a successful decode, so a failed load leaves the previous picture and
    // its bytes in place.
    FImage = image;
    FOriginal.clear();
}

TBytes TGraphic::SaveWith(const char* Format, int Quality) const
{
    if (FImage.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, Format);
    // A negative Quality leaves the writer's own default.
    if (Quality >= 0)
        writer.setQuality(Quality);
    if (!writer.write(FImage))
        throw EInvalidGraphic(writer.errorString());
    return FromQ(bytes);
}

void TBitmap::SetSize(int AWidth, int AHeight)
{
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (FImage.width() == AWidth && FImage.height() == AHeight)
        return;
    QImage next;
    // The old picture is kept at the top left, cut off when the new size is smaller and bordered
    // with white when it is larger. A zero width or height leaves a null image.
    if (AWidth > 0 && AHeight > 0) {
        next = QImage(AWidth, AHeight, QImage::Format_RGB32);
        next.fill(Qt::white);
        if (!FImage.isNull()) {
            QPainter p(&next);
            p.drawImage(0, 0, FImage);
        }
    }
    SetImage(next);
}

void TBitmap::Draw(QPainter& Canvas, const QRect& Rect) const
{
    if (FImage.isNull())
        return;
    if (!Transparent) {
        Canvas.drawImage(Rect, FImage);
        return;
    }
    // the transparent colour: fixed, or the bottom-left pixel
    const QRgb key = (TransparentMode == tmFixed ? TransparentColor : FImage.pixel(0, FImage.height() - 1)) & 0xFFFFFF;
    // The 32-bit format gives each pixel an alpha byte, and writing 0 makes it fully transparent.
    // The comparison leaves alpha out. Writing to the scan lines detaches the copy, so FImage
    // keeps its colours.
    QImage masked = FImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    Canvas.drawImage(Rect, masked);
}

// Encodes the icon, then zeroes the padding bits at the end of each mask row. These lie beyond the
// image width, so no pixel changes.
TBytes TIcon::SaveToBytes() const
{
    TBytes d = SaveWith("ICO");
    // icon directory, then per image: a 16-byte entry with its data's size and offset
    const size_t count = d.size() >= 6 ? qFromLittleEndian<uint16_t>(d.data() + 4) : 0;
    // The condition keeps the whole 16-byte entry inside the data before its offset and size are
    // read.
    for (size_t i = 0; i < count && 6 + 16 * (i + 1) <= d.size(); ++i) {
        const size_t at = Le32(d, 6 + 16 * i + 12), size = Le32(d, 6 + 16 * i + 8);
        if (at + 40 > d.size() || at + size > d.size() || size < 40 || Le32(d, at) != 40)
            continue;  // a PNG entry or one this code does not know
        // The bitmap header of an icon counts the colour rows and the mask rows together, hence
        // the halved height.
        const int w = int(Le32(d, at + 4)), h = int(Le32(d, at + 8)) / 2;
        const int bits = qFromLittleEndian<uint16_t>(d.data() + at + 14);
        // A stored colour count of 0 means a full palette: 16 entries at 4 bits. Above 8 bits no
        // palette is counted.
        const size_t colours = bits <= 8 ? (Le32(d, at + 32) ? Le32(d, at + 32) : 1u << bits) : 0;
        // Rows are rounded up to 4 bytes. A width of 20 at 24 bits takes 60 bytes per colour row
        // and 4 per mask row, of which bits 20 to 31 are padding.
        const size_t rowBytes = size_t((w * bits + 31) / 32 * 4), maskRow = size_t((w + 31) / 32 * 4);
        // The mask follows the 40-byte header, the palette at 4 bytes a colour and all colour
        // rows.
        const size_t mask = at + 40 + 4 * colours + rowBytes * size_t(h);
        if (w <= 0 || h <= 0 || mask + maskRow * size_t(h) > at + size)
            continue;
        // mask rows are 1 bit a pixel, highest bit first, each padded to 32 bits
        for (int y = 0; y < h; ++y)
            for (int x = w; x < int(maskRow) * 8; ++x)
                d[mask + maskRow * size_t(y) + size_t(x / 8)] &= uint8_t(~(0x80 >> (x % 8)));
    }
    return d;
}

// Refuses pixels, since this class has no way to turn them into metafile records.
void TMetafile::SetImage(const QImage&)
{
    throw EInvalidGraphic("Metafiles cannot be recorded on this platform");
}

void TMetafile::Assign(const TGraphic& Source)
{
    // This check is what makes the downcast below valid.
    if (Source.Kind() != gtMetaFile)
        throw EInvalidGraphic("Metafiles cannot be recorded on this platform");
    *this = static_cast<const TMetafile&>(Source);
}

void TMetafile::LoadFromBytes(const TBytes& Data)
{
    // enhanced metafile: header record type 1 with " EMF" at offset 40
    if (Data.size() >= 88 && Le32(Data, 0) == 1 && Le32(Data, 40) == 0x464D4520) {
        const int l = int(Le32(Data, 8)), t = int(Le32(Data, 12)), r = int(Le32(Data, 16)), b = int(Le32(Data, 20));
        // The bounds include both edges, so 0 to 99 is 100 wide.
        FWidth = r - l + 1;
        FHeight = b - t + 1;
    } else if (Data.size() >= 22 && Le32(Data, 0) == 0x9AC6CDD7) {
        // placeable metafile: bounds in logical units at 'inch' units per inch
        const int l = Le16s(Data, 6), t = Le16s(Data, 8), r = Le16s(Data, 10), b = Le16s(Data, 12);
        const int inch = qFromLittleEndian<uint16_t>(Data.data() + 14);
        // A unit count of 0 would divide by zero, so 1440 per inch stands in. The size is then
        // worked out at 96 pixels an inch: 2880 units at 1440 give 192.
        const int div = inch > 0 ? inch : 1440;
        FWidth = (r - l) * 96 / div;
        FHeight = (b - t) * 96 / div;
    } else {
        throw EInvalidGraphic("Invalid metafile");
    }
    FImage = QImage();
    FOriginal = Data;
}

void TGIFImage::LoadFromBytes(const TBytes& Data)
{
    LoadWith(Data, "GIF");
    // Must follow LoadWith, which clears FOriginal. The reader decodes only the first frame, so
    // the further frames of an animation survive only in these bytes.
    FOriginal = Data;
}

TBytes TGIFImage::SaveToBytes() const
{
    if (!FOriginal.empty() || FImage.isNull())
        return FOriginal;
    return Encode(FImage);
}

// Writes a single-frame GIF with one global palette: header, colour table, image descriptor, then
// the LZW data in sub-blocks. The picture is first reduced to at most 256 colours.
TBytes TGIFImage::Encode(const QImage& Image)
{
    const QImage img = Image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QList<QRgb> colors = img.colorTable();
    int bits = 1;
    // The colour table length must be a power of two: 5 colours give bits 3, and the table is
    // filled up to 8 entries with black.
    while ((1 << bits) < colors.size())
        ++bits;
    colors.resize(1 << bits, qRgb(0, 0, 0));
    const int w = img.width(), h = img.height();
    TBytes out = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&out](int v) {
        out.push_back(uint8_t(v & 0xFF));
        out.push_back(uint8_t((v >> 8) & 0xFF));
    };
    put16(w);
    put16(h);
    // Both bit fields store the depth less one, so 3 bits give 0xA2.
    out.push_back(uint8_t(0x80 | ((bits - 1) << 4) | (bits - 1)));  // global colour table
    out.push_back(0);
    out.push_back(0);
    for (QRgb c : colors) {
        out.push_back(uint8_t(qRed(c)));
        out.push_back(uint8_t(qGreen(c)));
        out.push_back(uint8_t(qBlue(c)));
    }
    out.push_back(0x2C);
    put16(0);
    put16(0);
    put16(w);
    put16(h);
    out.push_back(0);

    // LZW, codes packed from the lowest bit up
    const int minCode = std::max(2, bits);
    const int clearCode = 1 << minCode, eoiCode = clearCode + 1;
    TBytes data;
    uint32_t acc = 0;
    int nbits = 0, size = minCode + 1, maxCode = eoiCode;
    std::unordered_map<uint32_t, int> dict;
    auto putCode = [&](int code) {
        // New bits go above those still waiting, and full bytes leave from the bottom. At 3 bits,
        // code 4 followed by code 1 makes 12 in acc, with 6 bits pending.
        acc |= uint32_t(code) << nbits;
        nbits += size;
        while (nbits >= 8) {
            data.push_back(uint8_t(acc & 0xFF));
            acc >>= 8;
            nbits -= 8;
        }
    };
    putCode(clearCode);
    int prefix = -1;
    for (int y = 0; y < h; ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const int k = line[x];
            if (prefix < 0) {
                prefix = k;
                continue;
            }
            // A prefix fits in 12 bits and a pixel in 8, so each pair has its own key.
            const uint32_t key = (uint32_t(prefix) << 8) | uint32_t(k);
            const auto it = dict.find(key);
            if (it != dict.end()) {
                prefix = it->second;
                continue;
            }
            // The longest known string ends here: its code is written, the string extended by this
            // pixel becomes a new entry, and the pixel starts the next string.
            putCode(prefix);
            dict[key] = ++maxCode;
            // Codes widen once the newest entry needs another bit: at size 3, entry 8 makes the
            // next code 4 bits wide. The decoder widens at the same point, so shifting this test
            // would garble the stream.
            if (maxCode >= (1 << size) && size < 12)
                ++size;
            if (maxCode == 4095) {
                // At 12 bits no further entry fits, so the dictionary restarts. The clear code has
                // to go out before size is reset, because the decoder still reads it at the old
                // width.
                putCode(clearCode);
                dict.clear();
                size = minCode + 1;
                maxCode = eoiCode;
            }
            prefix = k;
        }
    }
    // Writes the string still open after the last pixel; prefix is still -1 if there were no
    // pixels.
    if (prefix >= 0)
        putCode(prefix);
    putCode(eoiCode);
    if (nbits > 0)
        data.push_back(uint8_t(acc & 0xFF));

    out.push_back(uint8_t(minCode));
    // Each sub-block starts with its length, at most 255: 600 bytes become 255, 255 and 90. The
    // zero length after the loop ends the list.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

void TJPEGImage::LoadFromBytes(const TBytes& Data)
{
    LoadWith(Data, "JPEG");
    FOriginal = Data;
    // The settings follow the decoded picture and are set directly, as their setters would clear
    // the bytes just stored.
    FGrayscale = FImage.isGrayscale();
    FPixelFormat = FGrayscale ? jf8Bit : jf24Bit;
}

void TJPEGImage::SetImage(const QImage& Image)
{
    TGraphic::SetImage(Image);
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat Value)
{
    // Setting the value already held keeps the source bytes, so the file is not compressed a
    // second time for nothing.
    if (FPixelFormat != Value) {
        FPixelFormat = Value;
        FOriginal.clear();
    }
}

void TJPEGImage::SetGrayscale(bool Value)
{
    if (FGrayscale != Value) {
        FGrayscale = Value;
        FOriginal.clear();
    }
}

void TJPEGImage::SetCompressionQuality(int Value)
{
    // Out-of-range values are pulled in: 0 becomes 1 and 150 becomes 100.
    Value = std::clamp(Value, 1, 100);
    if (FQuality != Value) {
        FQuality = Value;
        FOriginal.clear();
    }
}

TBytes TJPEGImage::SaveToBytes() const
{
    if (!FOriginal.empty())
        return FOriginal;
    if (FImage.isNull())
        return {};
    // The conversion is made on a copy, so a grey save leaves the colours of FImage alone. Either
    // grey setting alone is enough to choose 8 bits.
    TJPEGImage copy(*this);
    copy.FImage = FGrayscale || FPixelFormat == jf8Bit ? FImage.convertToFormat(QImage::Format_Grayscale8)
                                                       : FImage.convertToFormat(QImage::Format_RGB32);
    return copy.SaveWith("JPEG", FQuality);
}

// Every cell becomes exactly Width by Height: a larger image is cropped, and a smaller one leaves
// the rest transparent.
int TImageList::Add(const QImage& Image)
{
    QImage part(Width, Height, QImage::Format_ARGB32);
    part.fill(Qt::transparent);
    QPainter p(&part);
    // Copies the source's alpha as it is instead of blending it with the cell.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, Image, 0, 0, Width, Height);
    p.end();
    FImages.push_back(part);
    return Count() - 1;
}

void TImageList::Draw(QPainter& Canvas, int X, int Y, int Index) const
{
    // An index outside the list draws nothing, including the usual -1 for no image.
    if (Index >= 0 && Index < Count())
        Canvas.drawImage(X, Y, FImages[size_t(Index)]);
}
