/*
 * Exercises the picture layer: its stored form, conversion between kinds, the GIF encoder,
 * resizing, colour blending, image lists and window regions. A stored picture is one digit for the
 * kind followed by the file bytes; GraphToBytes writes it and BytesToGraph reads it into a graphic
 * whose own kind decides whether a conversion is needed. Most pictures come from Pattern, whose
 * pixels can be recomputed, so results are compared with a fresh copy or with the source. Small
 * hand-built GIF and metafile bytes stand in for kinds that Qt does not write.
 */
#include "core/Ansi.h"
#include "core/tarnGoruntu.h"

#include <QFontDatabase>
#include <QWidget>
#include <gtest/gtest.h>
#include <malloc.h>

namespace {
// Red grows with x, green with y, and blue alternates between 20 and 200, so a shifted, flipped or
// scaled copy shows up. The max guards against dividing by zero when a side is one pixel; with w =
// 5, x = 1 gives red 255 / 4 = 63.
QImage Pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / std::max(w - 1, 1), y * 255 / std::max(h - 1, 1), (x + y) % 2 ? 200 : 20));
    return img;
}

// The well-known 1 x 1 transparent GIF.
TBytes TinyGif()
{
    const uint8_t b[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
                         0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                         0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    return TBytes(std::begin(b), std::end(b));
}

// An enhanced metafile with only its header: bounds 0,0 to 9,4.
TBytes TinyEmf()
{
    TBytes d(108, 0);
    // Writes 32 bits with the low byte first, whatever the byte order of the machine; offset at
    // must leave four bytes inside d.
    auto put = [&d](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            d[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put(0, 1);
    put(4, 88);
    put(16, 9);
    put(20, 4);
    put(40, 0x464D4520);
    put(44, 0x10000);
    // The total size is the 88-byte header plus the 20-byte end record, and must match the length
    // of d.
    put(48, 108);
    put(88, 14);  // end-of-file record
    put(92, 20);
    return d;
}

TBytes Stored(TGoruntuTipi kind, const TBytes& file)
{
    // room first: GCC 12 takes the growth of a one-byte vector for a write past its end
    TBytes d;
    d.reserve(1 + file.size());
    // The kind is kept as a character, so '0' + kind is a single digit only for kinds 0 to 9; a
    // PNG is stored with '4' and a JPEG with '6'.
    d.push_back(uint8_t('0' + kind));
    d.insert(d.end(), file.begin(), file.end());
    return d;
}
}

TEST(Pictures, StoredFormRoundTripsForEveryKind)
{
    const QImage pixels = Pattern(20, 12);
    for (TGoruntuTipi kind : {gtBmp, gtPng, gtIcon}) {
        SCOPED_TRACE(int(kind));
        auto g = tarnGoruntu::NewGraphic(kind);
        g->SetImage(pixels);
        TBytes stored;
        ASSERT_EQ(tarnGoruntu::GraphToBytes(g.get(), stored), kind);
        ASSERT_GT(stored.size(), 1u);
        EXPECT_EQ(stored[0], uint8_t('0' + kind));
        // After the digit come the same bytes that SaveToBytes gives, with no length or other
        // header between.
        EXPECT_EQ(TBytes(stored.begin() + 1, stored.end()), g->SaveToBytes());
        auto back = tarnGoruntu::NewGraphic(kind);
        ASSERT_TRUE(tarnGoruntu::BytesToGraph(stored, back.get()));
        // The reader may choose another pixel format than the one set, so both sides are compared
        // as RGB32.
        EXPECT_EQ(back->Image().convertToFormat(QImage::Format_RGB32), pixels);
    }
    // what Qt cannot write comes back as the very bytes it was read from
    for (auto [kind, file] : {std::pair{gtGif, TinyGif()}, std::pair{gtMetaFile, TinyEmf()}}) {
        SCOPED_TRACE(int(kind));
        auto g = tarnGoruntu::NewGraphic(kind);
        ASSERT_TRUE(tarnGoruntu::BytesToGraph(Stored(kind, file), g.get()));
        TBytes stored;
        ASSERT_EQ(tarnGoruntu::GraphToBytes(g.get(), stored), kind);
        EXPECT_EQ(stored, Stored(kind, file));
    }
    TMetafile emf;
    emf.LoadFromBytes(TinyEmf());
    // The bounds in the header are inclusive: 0 to 9 is ten pixels wide and 0 to 4 is five high.
    EXPECT_EQ(emf.Width(), 10);
    EXPECT_EQ(emf.Height(), 5);
}

// Fresh memory is filled with a different byte for each save (glibc's allocator; a
// no-op elsewhere): a byte the writer never sets shows as a difference.
TEST(Pictures, OnePictureAlwaysSavesTheSameBytes)
{
    // BMP and icon files pad their rows to four bytes, so odd widths leave spare bits or bytes
    // that a writer has to set itself. A one-bit mask row 33 pixels wide needs 33 bits but takes
    // 64.
    for (int w : {1, 5, 20, 33, 47}) {
        QImage pixels = Pattern(w, 7).convertToFormat(QImage::Format_ARGB32);
        // The hole sits in the last column, next to the row padding. Its colour is zero as well,
        // so a reader that gives zero for masked pixels still matches in the exact ARGB comparison
        // below.
        pixels.setPixel(w - 1, 3, qRgba(0, 0, 0, 0));  // a hole in the icon's mask
        for (TGoruntuTipi kind : {gtBmp, gtIcon, gtPng, gtGif, gtJpeg}) {
            SCOPED_TRACE(testing::Message() << "width " << w << " kind " << int(kind));
            auto g = tarnGoruntu::NewGraphic(kind);
            g->SetImage(pixels);
            // 0x5A and 0xA5 are complements, so any bit left unset in fresh memory differs between
            // the two saves.
            mallopt(M_PERTURB, 0x5A);
            const TBytes first = g->SaveToBytes();
            mallopt(M_PERTURB, 0xA5);
            const TBytes second = g->SaveToBytes();
            // The setting holds for the whole process, so it is switched off before anything else
            // runs.
            mallopt(M_PERTURB, 0);
            EXPECT_EQ(first, second);
            // Equal bytes alone could be equally wrong; reading the icon back also shows that
            // colours and mask survive.
            if (kind == gtIcon) {
                auto back = tarnGoruntu::NewGraphic(kind);
                back->LoadFromBytes(first);
                EXPECT_EQ(back->Image().convertToFormat(QImage::Format_ARGB32), pixels);
            }
        }
    }
}

TEST(Pictures, JpegStoresItsFileBytesAndKeepsThemOnRoundTrip)
{
    TBitmap bmp;
    bmp.SetImage(Pattern(32, 16));
    TJPEGImage jpeg;
    // The fourth argument asks for grayscale and the last is the compression quality; the gray
    // case below passes true and 50.
    ASSERT_TRUE(tarnGoruntu::ToJPEG(&bmp, &jpeg, jf24Bit, false, 100));
    EXPECT_EQ(jpeg.CompressionQuality(), 100);
    TBytes stored;
    ASSERT_EQ(tarnGoruntu::GraphToBytes(&jpeg, stored), gtJpeg);
    ASSERT_GT(stored.size(), 3u);
    EXPECT_EQ(stored[0], '6');
    // 0xFF 0xD8 opens a JPEG stream, so the file starts right after the kind digit.
    EXPECT_EQ(stored[1], 0xFF);
    EXPECT_EQ(stored[2], 0xD8);
    TJPEGImage back;
    ASSERT_TRUE(tarnGoruntu::BytesToGraph(stored, &back));
    TBytes again;
    tarnGoruntu::GraphToBytes(&back, again);
    // Compressing again would lose detail at each load and save, so the loaded bytes must be kept
    // and written out unchanged.
    EXPECT_EQ(again, stored);  // not compressed a second time
    EXPECT_EQ(back.Width(), 32);

    TJPEGImage gray;
    ASSERT_TRUE(tarnGoruntu::ToJPEG(&bmp, &gray, jf24Bit, true, 50));
    TJPEGImage grayBack;
    // Going through the file bytes shows that the encoded JPEG is gray, not just the image held in
    // memory.
    grayBack.LoadFromBytes(gray.SaveToBytes());
    EXPECT_TRUE(grayBack.Image().isGrayscale());
    EXPECT_FALSE(tarnGoruntu::ToJPEG(nullptr, &gray, jf24Bit, false, 100));
}

TEST(Pictures, TextFormIsTheDigitAndTheBytesAsAnsiText)
{
    TPngImage png;
    png.SetImage(Pattern(5, 5));
    QString text;
    ASSERT_EQ(tarnGoruntu::GraphToString(&png, text), gtPng);
    EXPECT_EQ(text[0], u'4');
    const TBytes file = png.SaveToBytes();
    // One character stands for one byte, plus the digit in front; a multi-byte encoding would
    // break this count.
    ASSERT_EQ(size_t(text.size()), file.size() + 1);
    EXPECT_EQ(text.mid(1), Ansi::Decode(file));
    TPngImage back;
    ASSERT_TRUE(tarnGoruntu::StringToGraph(text, &back));
    EXPECT_EQ(back.Image().convertToFormat(QImage::Format_RGB32), png.Image());
}

TEST(Pictures, ReaderRefusesUnknownKindsAndLeavesTheTargetAlone)
{
    TPngImage png;
    png.SetImage(Pattern(4, 4));
    const TBytes file = png.SaveToBytes();
    // Two of the inputs carry a valid PNG behind a wrong digit, so the digit alone must cause the
    // refusal. The last has the right digit but a body that cannot be decoded, which must fail
    // before the target is touched.
    for (const TBytes& bad : {TBytes{}, Stored(TGoruntuTipi(7), file), Stored(gtYok, file), TBytes{'x', 1, 2},
                              Stored(gtPng, TBytes{1, 2, 3})}) {
        // A new target for each input keeps a change made by one case from hiding in the next.
        TBitmap target;
        target.SetImage(Pattern(3, 3));
        EXPECT_FALSE(tarnGoruntu::BytesToGraph(bad, &target));
        EXPECT_EQ(target.Image(), Pattern(3, 3));
    }
    EXPECT_FALSE(tarnGoruntu::BytesToGraph(Stored(gtPng, file), nullptr));
    TBytes none;
    EXPECT_EQ(tarnGoruntu::GraphToBytes(nullptr, none), gtYok);
    TBitmap empty;
    // A graphic that holds no picture counts as none, just like a null pointer: the kind is gtYok
    // and no bytes are written.
    EXPECT_EQ(tarnGoruntu::GraphToBytes(&empty, none), gtYok);
    EXPECT_TRUE(none.empty());
}

TEST(Pictures, ConversionsFollowTheTargetKind)
{
    TPngImage png;
    png.SetImage(Pattern(40, 30));
    TBytes stored;
    tarnGoruntu::GraphToBytes(&png, stored);

    TIcon icon;  // through a 16 x 16 image list
    TGoruntuTipi from, to;
    // The last two arguments are outputs: the kind found in the stored bytes and the kind of the
    // target.
    ASSERT_TRUE(tarnGoruntu::Goruntu_Ver(stored, &icon, from, to));
    EXPECT_EQ(from, gtPng);
    EXPECT_EQ(to, gtIcon);
    EXPECT_EQ(icon.Width(), 16);
    EXPECT_EQ(icon.Height(), 16);
    // The pixel comes from the same place in the 40 x 30 source, red 3 * 255 / 39 = 19 and green 5
    // * 255 / 29 = 43, so the picture is cut to 16 x 16 and not scaled. Going through QColor makes
    // the icon pixel opaque, which leaves its alpha out of the comparison.
    EXPECT_EQ(QColor(icon.Image().pixel(3, 5)).rgb(), png.Image().pixel(3, 5));

    TBitmap bmp;
    ASSERT_TRUE(tarnGoruntu::BytesToGraph(stored, &bmp));
    EXPECT_EQ(bmp.Image().convertToFormat(QImage::Format_RGB32), png.Image());

    TJPEGImage jpeg;
    ASSERT_TRUE(tarnGoruntu::BytesToGraph(stored, &jpeg));
    EXPECT_EQ(jpeg.Width(), 40);

    // no metafile can be drawn or recorded here
    TMetafile meta;
    EXPECT_FALSE(tarnGoruntu::BytesToGraph(stored, &meta));
    EXPECT_FALSE(tarnGoruntu::BytesToGraph(Stored(gtMetaFile, TinyEmf()), &bmp));
    // Metafile into metafile needs no drawing, since the bytes are simply kept.
    EXPECT_TRUE(tarnGoruntu::BytesToGraph(Stored(gtMetaFile, TinyEmf()), &meta));

    // a GIF made from other pixels is written by our own encoder
    TGIFImage gif;
    ASSERT_TRUE(tarnGoruntu::BytesToGraph(stored, &gif));
    EXPECT_EQ(gif.Width(), 40);
    TBytes gifStored;
    ASSERT_EQ(tarnGoruntu::GraphToBytes(&gif, gifStored), gtGif);
    TBitmap fromGif;
    ASSERT_TRUE(tarnGoruntu::BytesToGraph(gifStored, &fromGif));
    // The palette may change colours on the way, so the size is what can be compared here.
    EXPECT_EQ(fromGif.Image().size(), QSize(40, 30));
}

TEST(Pictures, GifEncoderWritesWhatQtReadsBack)
{
    // few colours come back exactly; many colours are reduced to a palette first, and a
    // large picture runs the code table full and clears it
    QImage few(37, 11, QImage::Format_RGB32);
    // Three colours, two of them nearly equal: black and 1,2,3 must stay apart in the palette.
    for (int y = 0; y < few.height(); ++y)
        for (int x = 0; x < few.width(); ++x)
            few.setPixel(x, y, (x * 7 + y * 3) % 5 == 0 ? qRgb(255, 0, 0) : (x + y) % 3 ? qRgb(0, 0, 0) : qRgb(1, 2, 3));
    QImage many = Pattern(300, 200);
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(qRgb(9, 8, 7));
    for (const QImage& img : {few, many, one}) {
        SCOPED_TRACE(img.width());
        const TBytes file = TGIFImage::Encode(img);
        QImage back;
        // Naming the format makes Qt's own GIF reader decode the file, so an error shared by our
        // encoder and reader cannot cancel out.
        ASSERT_TRUE(back.loadFromData(file.data(), int(file.size()), "GIF"));
        // The expected colours come from the same kind of palette reduction, nearest colour
        // without dithering. An encoder that reduces with other flags would fail on the
        // many-coloured picture.
        const QImage expected =
            img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), expected);
    }
}

TEST(Pictures, ReductionMapMergesEveryPthLine)
{
    auto merges = [](const TBitCopy& m) {
        std::vector<int> at;
        for (const _BitCopy& e : m)
            if (e.Mode == cmMerge)
                at.push_back(e.Kaynak);
        return at;
    };
    // Counts target lines by the highest Hedef, not by entries, because a merged line shares its
    // Hedef with the line before. It suits a step of 1, where Hedef is a line number and not a
    // byte offset.
    auto rows = [](const TBitCopy& m) {
        int n = 0;
        for (const _BitCopy& e : m)
            n = std::max(n, e.Hedef + 1);
        return n;
    };
    const TBitCopy m300 = tarnGoruntu::Reduction_Map(300, 200, 1);
    const auto a = merges(m300);
    ASSERT_EQ(a.size(), 99u);
    EXPECT_EQ(a[0], 3);
    EXPECT_EQ(a[1], 6);
    EXPECT_EQ(a[98], 297);
    EXPECT_EQ(rows(m300), 201);
    EXPECT_EQ(m300[3].Hedef, 2);  // blended into the line before

    const TBitCopy m250 = tarnGoruntu::Reduction_Map(250, 150, 1);
    const auto b = merges(m250);
    ASSERT_EQ(b.size(), 99u);
    // The distance here is 250 / 100 = 2.5 and its multiples are cut down, not rounded: 2.5, 5,
    // 7.5, 10 and 12.5 give 2, 5, 7, 10 and 12.
    EXPECT_EQ(std::vector<int>(b.begin(), b.begin() + 5), (std::vector<int>{2, 5, 7, 10, 12}));
    EXPECT_EQ(rows(m250), 151);

    EXPECT_EQ(merges(tarnGoruntu::Reduction_Map(100, 99, 1)), std::vector<int>{50});

    const TBitCopy cols = tarnGoruntu::Reduction_Map(4, 3, 3);  // byte offsets, 3 a pixel
    // Pixel 2 of 4 is the one merged: it starts at byte 6 and blends into pixel 1 at byte 3. Pixel
    // 3 then moves up to byte 6.
    EXPECT_EQ(cols[2].Mode, cmMerge);
    EXPECT_EQ(cols[2].Kaynak, 6);
    EXPECT_EQ(cols[2].Hedef, 3);
    EXPECT_EQ(cols[3].Hedef, 6);
}

TEST(Pictures, ResizeKeepsSameSizeBlendsDroppedLinesAndStretches)
{
    TBitmap src;
    src.SetImage(Pattern(100, 100));
    TBitmap dest;
    ASSERT_TRUE(tarnGoruntu::Boy_Ayarla(&src, &dest, 100, 100));
    EXPECT_EQ(dest.Image().convertToFormat(QImage::Format_RGB32), src.Image());

    // rows black, black, white, black reduced to three: the white row is blended 1:2
    QImage rows(2, 4, QImage::Format_RGB32);
    rows.fill(Qt::black);
    rows.setPixel(0, 2, qRgb(255, 255, 255));
    rows.setPixel(1, 2, qRgb(255, 255, 255));
    src.SetImage(rows);
    // The last two arguments weigh the dropped line against the one that stays. White row 2 goes
    // into black row 1 as (255 * 1 + 0 * 2) / 3 = 85, and the last row moves up to row 2.
    ASSERT_TRUE(tarnGoruntu::Boy_Ayarla(&src, &dest, 2, 3, 1, 2));
    ASSERT_EQ(dest.Image().size(), QSize(2, 3));
    EXPECT_EQ(dest.Image().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(dest.Image().pixel(0, 1), qRgb(85, 85, 85));
    EXPECT_EQ(dest.Image().pixel(1, 2), qRgb(0, 0, 0));

    // the same on columns
    src.SetImage(rows.transformed(QTransform(0, 1, 1, 0, 0, 0)));  // transposed
    ASSERT_TRUE(tarnGoruntu::Boy_Ayarla(&src, &dest, 3, 2, 1, 2));
    ASSERT_EQ(dest.Image().size(), QSize(3, 2));
    EXPECT_EQ(dest.Image().pixel(1, 0), qRgb(85, 85, 85));

    src.SetImage(Pattern(100, 50));
    // One side grows while the other shrinks, so both directions are handled in a single call.
    ASSERT_TRUE(tarnGoruntu::Boy_Ayarla(&src, &dest, 200, 25));
    EXPECT_EQ(dest.Image().size(), QSize(200, 25));
    ASSERT_TRUE(tarnGoruntu::Boy_Ayarla(&src, &dest, 1, 1));  // at least 2 x 2
    EXPECT_EQ(dest.Image().size(), QSize(2, 2));

    // A source one pixel wide is refused, even when the target is larger.
    src.SetImage(Pattern(1, 10));
    EXPECT_FALSE(tarnGoruntu::Boy_Ayarla(&src, &dest, 5, 5));
}

TEST(Pictures, WeightsFollowTheReductionPercentage)
{
    struct Case {
        int SW, SH, NW, NH, Oran2;
    };
    // Each row holds the source size, the new size and the expected weight. Sides that shrink are
    // averaged as percentages, and the smaller the result, the larger the weight. A side kept at
    // 100 is left out: 30 beside 100 gives 7, while an average of 65 would rank below the 4 given
    // for 59.
    const Case cases[] = {
        {400, 300, 200, 200, 4},  // 50 and 67: 58.5 rounds to 59
        {100, 100, 200, 200, 2},  // no reduction
        {100, 100, 90, 100, 2},   // 90
        {100, 100, 80, 100, 3},   {100, 100, 30, 100, 7}, {100, 100, 5, 100, 10}, {100, 100, 6, 100, 9},
        {1000, 100, 998, 100, 2},  // 99.8 rounds to 100: no percentage below 100
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarnGoruntu::Reduction_Weight(c.SW, c.SH, c.NW, c.NH), c.Oran2) << c.NW << "x" << c.NH;
}

TEST(Pictures, ColourBlendRoundsHalvesToEvenAndClamps)
{
    EXPECT_EQ(tarnGoruntu::Renk_Karistir(0xFFFFFF, 0xFFFFFF, 1, 1), 0xFFFFFFu);
    // Two zero weights leave nothing to divide by, so the first colour is returned unchanged.
    EXPECT_EQ(tarnGoruntu::Renk_Karistir(0x123456, 0xFFFFFF, 0, 0), 0x123456u);
    // Channels are weighted averages: (255 * 1 + 0 * 2) / 3 = 85, which is 0x55.
    EXPECT_EQ(tarnGoruntu::Renk_Karistir(0x0000FF, 0x000000, 1, 2), 0x000055u);
    EXPECT_EQ(tarnGoruntu::Renk_Karistir(0x000005, 0x000000, 1, 1), 0x000002u);  // 2.5 to 2
    EXPECT_EQ(tarnGoruntu::Renk_Karistir(clBtnFace, 0, 1, 0), 0xF0F0F0u);        // system colour resolved
}

TEST(Pictures, ImageListBitmapsTakeTheirTransparentColourFromTheCorner)
{
    TImageList list;
    QImage img(16, 16, QImage::Format_RGB32);
    // Magenta reads the same in RGB and BGR order, so the expected 0xFF00FF holds for either
    // layout.
    img.fill(qRgb(255, 0, 255));
    img.setPixel(8, 8, qRgb(1, 2, 3));
    list.Add(img);
    TBitmap a, b;
    tarnGoruntu::Get_BMP(list, 0, a);
    tarnGoruntu::Get_Transparent_Bmp(list, 0, b);
    for (TBitmap* bmp : {&a, &b}) {
        EXPECT_TRUE(bmp->Transparent);
        EXPECT_EQ(bmp->TransparentMode, tmFixed);
        // The mask drops the top byte, leaving the three colour channels to compare.
        EXPECT_EQ(bmp->TransparentColor & 0xFFFFFF, 0xFF00FFu);
        EXPECT_EQ(bmp->Image().pixel(8, 8), qRgb(1, 2, 3));
    }
}

TEST(Pictures, WindowRegionLeavesOutTheCornerColour)
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(qRgb(0, 255, 0));
    for (int y = 4; y < 16; ++y)
        for (int x = 4; x < 16; ++x)
            img.setPixel(x, y, qRgb(200, 0, 0));
    TPngImage png;
    png.SetImage(img);
    QWidget w;
    w.resize(20, 20);
    tarnGoruntu::Region_Image(&w, &png);
    // The square covers pixels 4 to 15 on both axes, so the region that is left is 12 x 12 at 4,4.
    EXPECT_EQ(w.mask().boundingRect(), QRect(4, 4, 12, 12));
    EXPECT_FALSE(w.mask().contains(QPoint(0, 0)));
    // an explicit colour cuts out that colour instead
    ASSERT_TRUE(tarnGoruntu::Set_Rgn(&w, &png, true, RGBToColor(200, 0, 0)));
    EXPECT_TRUE(w.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(w.mask().contains(QPoint(8, 8)));
}
