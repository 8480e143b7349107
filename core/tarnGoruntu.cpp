/*
 * Converts pictures between kinds, stores them as bytes with a kind digit in front, resizes them,
 * mixes colours, lays out aligned text and cuts widget shapes out of pictures. Conversions pass
 * through ConvertInto, whose exceptions the public methods here turn into a false result. ToBitmap
 * and Bos_Goruntu hand out bitmaps owned by this unit and reused by later calls, so callers must
 * neither free them nor rely on their contents for long. Text is first laid out into anchored
 * lines and then drawn, so one layout can be drawn repeatedly. For rotated text, New_Font comes
 * first, then Rotated_TextOut, then Delete_Font with the saved handle.
 */
#include "core/tarnGoruntu.h"

#include "core/Ansi.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QRegion>
#include <QRegularExpression>
#include <QWidget>
#include <cmath>

namespace {
// Replaced by every Bos_Goruntu call, including the one inside ToBitmap, so an earlier pointer to
// it is then dangling.
std::unique_ptr<TBitmap> ScratchBitmap;
// Created once and then overwritten, so a pointer from ToBitmap stays valid but shows the latest
// picture.
std::unique_ptr<TBitmap> ResultBitmap;

TColor PixelColor(const uchar* p)  // RGB888
{
    // Red sits in the lowest byte of a TColor: the bytes 255, 128, 0 give 0x0080FF.
    return TColor(p[0]) | (TColor(p[1]) << 8) | (TColor(p[2]) << 16);
}

void SetPixelColor(uchar* p, TColor c)
{
    p[0] = uchar(c & 0xFF);
    p[1] = uchar((c >> 8) & 0xFF);
    p[2] = uchar((c >> 16) & 0xFF);
}

QImage Rgb888(const QImage& img)
{
    // Three bytes per pixel and no alpha; the resizing code steps through rows by 3 and depends on
    // this.
    return img.convertToFormat(QImage::Format_RGB888);
}

// Puts a converted picture into Hedef by the rules of its kind.
void ConvertInto(const TGraphic& Source, TGraphic& Hedef)
{
    const TGoruntuTipi from = Source.Kind(), to = Hedef.Kind();
    // Tested before the metafile check, so copying a metafile to a metafile still works.
    if (from == to) {
        Hedef.Assign(Source);
        return;
    }
    if (from == gtMetaFile || to == gtMetaFile)
        throw EInvalidGraphic("Metafiles cannot be drawn or recorded on this platform");
    // icons are drawn onto a bitmap of their size first
    QImage pixels = Source.Image();
    if (from == gtIcon) {
        TBitmap b(Source.Width(), Source.Height());
        {
            // The inner block ends the painter before the bitmap's image is read below.
            QPainter p(&b.Canvas());
            Source.Draw(p, QRect(0, 0, Source.Width(), Source.Height()));
        }
        // A bitmap target takes the icon drawn straight onto it, without the intermediate copy.
        if (to == gtBmp) {
            auto& dest = static_cast<TBitmap&>(Hedef);
            dest.SetSize(Source.Width(), Source.Height());
            QPainter p(&dest.Canvas());
            Source.Draw(p, QRect(0, 0, Source.Width(), Source.Height()));
            return;
        }
        pixels = b.Image();
    }
    if (to == gtIcon) {
        // an image list of the default 16 x 16 images makes the icon
        TImageList list;
        list.Add(pixels);
        Hedef.SetImage(list.Get(0));
        return;
    }
    // A bitmap target gets its see-through pixels drawn onto a fresh TBitmap first, so they blend
    // with its background instead of being passed on with their alpha.
    if (to == gtBmp && pixels.hasAlphaChannel()) {
        TBitmap b(pixels.width(), pixels.height());
        QPainter p(&b.Canvas());
        p.drawImage(0, 0, pixels);
        // Ends painting before the image is taken from the bitmap.
        p.end();
        pixels = b.Image();
    }
    Hedef.SetImage(pixels);
}
}

std::unique_ptr<TGraphic> tarnGoruntu::NewGraphic(TGoruntuTipi Kind)
{
    switch (Kind) {
    case gtBmp: return std::make_unique<TBitmap>();
    case gtIcon: return std::make_unique<TIcon>();
    case gtMetaFile: return std::make_unique<TMetafile>();
    case gtPng: return std::make_unique<TPngImage>();
    case gtGif: return std::make_unique<TGIFImage>();
    case gtJpeg: return std::make_unique<TJPEGImage>();
    // Kinds without a class, gtYok among them, give null, so the caller has to rule them out
    // first.
    default: return nullptr;
    }
}

TBitmap* tarnGoruntu::Bos_Goruntu(int Genislik, int Yukseklik)
{
    ScratchBitmap = std::make_unique<TBitmap>(Genislik, Yukseklik);
    return ScratchBitmap.get();
}

TBitmap* tarnGoruntu::ToBitmap(const TGraphic& Grafik, int Width, int Height, bool Stretch)
{
    if (!ResultBitmap)
        ResultBitmap = std::make_unique<TBitmap>();
    *ResultBitmap = *Bos_Goruntu(Width, Height);
    // A null image cannot be painted on; the empty bitmap is then returned as it is.
    if (!ResultBitmap->Image().isNull()) {
        QPainter p(&ResultBitmap->Canvas());
        // Without Stretch the picture keeps its own size at the top left, and whatever exceeds
        // Width or Height is cut off.
        Grafik.Draw(p, Stretch ? QRect(0, 0, Width, Height) : QRect(0, 0, Grafik.Width(), Grafik.Height()));
    }
    return ResultBitmap.get();
}

// Plans a shrink along one axis as a list of steps: most source positions are copied to the next
// target, and at regular intervals one is merged into the target written last. Source 6 and Target
// 5 give q = 3 and a first period of 4: positions 0, 1, 2 are copied, 3 is merged into target 2,
// and 4 and 5 go to targets 3 and 4. Unit scales both offsets. The list can reach past Target, and
// Boy_Ayarla crops the image afterwards.
TBitCopy tarnGoruntu::Reduction_Map(int Source, int Target, int Unit)
{
    TBitCopy map;
    const int d = Source - Target;
    const double q = d >= 2 ? double(Source) / d : Source / 2.0;
    // For the sizes Boy_Ayarla passes, at least 2, so a copy always comes before the first merge
    // and o - 1 is not negative.
    const int p0 = int(std::floor(q)) + 1;
    int period = p0;
    // Periods are whole numbers but q need not be. Each merge adds f to a, and when a reaches 1
    // the next period is one shorter, which makes the periods average q in the long run.
    const double f = 1.0 - (q - std::floor(q));
    double a = 0;
    int o = 0, k = 0;
    map.reserve(size_t(std::max(Source, 0)));
    for (int i = 0; i < Source; ++i) {
        ++k;
        if (k == period) {
            map.push_back({cmMerge, 0, i * Unit, (o - 1) * Unit});
            k = 0;
            a += f;
            period = p0;
            if (a >= 1) {
                --period;
                a -= 1;
            }
        } else {
            map.push_back({cmCopy, 0, i * Unit, o * Unit});
            ++o;
        }
    }
    return map;
}

int tarnGoruntu::Reduction_Weight(int SW, int SH, int NW, int NH)
{
    // Neither side shrinks, so nothing will be merged and the weight has no effect.
    if (NW >= SW && SH <= NH)
        return 2;
    const int64_t pw = tarnMath::Yuvarla(double(NW) / SW * 100.0);
    const int64_t ph = tarnMath::Yuvarla(double(NH) / SH * 100.0);
    double sum = 0;
    int n = 0;
    // Only shrinking sides enter the mean. 800 x 600 to 400 x 420 gives 50 and 70 per cent, mean
    // 60, weight 4; to 400 x 900 only the 50 counts, weight 5.
    for (int64_t v : {pw, ph})
        if (v < 100) {
            sum += double(v);
            ++n;
        }
    if (n == 0)
        return 2;  // a reduction of less than half a per cent
    const int64_t p = tarnMath::Yuvarla(sum / n);
    if (p > 85) return 2;
    if (p >= 71) return 3;
    if (p >= 56) return 4;
    if (p >= 41) return 5;
    if (p >= 31) return 6;
    if (p >= 21) return 7;
    if (p >= 11) return 8;
    if (p >= 6) return 9;
    return 10;
}

bool tarnGoruntu::Boy_Ayarla(const TGraphic* Source_Graph, TBitmap* DestBMP, int New_Width, int New_Height)
{
    if (!Source_Graph)
        return false;
    // The incoming pixel has weight 1 against the computed weight of the pixel already in place,
    // so with weight 5 it contributes one sixth.
    return Boy_Ayarla(Source_Graph, DestBMP, New_Width, New_Height, 1,
                      Reduction_Weight(Source_Graph->Width(), Source_Graph->Height(), New_Width, New_Height));
}

bool tarnGoruntu::Boy_Ayarla(const TGraphic* Source_Graph, TBitmap* DestBMP, int New_Width, int New_Height,
                             int Oran1, int Oran2)
{
    if (!Source_Graph || !DestBMP)
        return false;
    try {
        // Targets below 2 pixels are raised to 2, while a source below 2 pixels is refused.
        const int nw = std::max(New_Width, 2), nh = std::max(New_Height, 2);
        const int sw = Source_Graph->Width(), sh = Source_Graph->Height();
        if (sw < 2 || sh < 2)
            return false;
        // A separate image, because ToBitmap's shared bitmap can be overwritten by code run from
        // processEvents below. From here on a real resize no longer reads Source_Graph.
        const QImage s = Rgb888(ToBitmap(*Source_Graph, sw, sh, false)->Image());
        if (nw == sw && nh == sh) {
            DestBMP->SetImage(ToBitmap(*Source_Graph, sw, sh, false)->Image());
            return true;
        }
        QImage dest;
        if (nh < sh) {
            // Kept at the full source height, since the map can name rows beyond nh; the crop
            // below removes them.
            dest = QImage(sw, sh, QImage::Format_RGB888);
            dest.fill(Qt::white);
            for (const _BitCopy& e : Reduction_Map(sh, nh, 1)) {
                // Handlers can run in the middle of the resize, so DestBMP has to stay alive until
                // this method returns.
                QCoreApplication::processEvents();
                const uchar* from = s.constScanLine(e.Kaynak);
                uchar* to = dest.scanLine(e.Hedef);
                if (e.Mode == cmCopy) {
                    std::copy(from, from + sw * 3, to);
                } else {
                    // The row written last is mixed with this one, pixel by pixel, instead of the
                    // row being dropped.
                    for (int x = 0; x < sw; ++x)
                        SetPixelColor(to + x * 3, Renk_Karistir(PixelColor(from + x * 3), PixelColor(to + x * 3),
                                                                uint32_t(Oran1), uint32_t(Oran2)));
                }
            }
        } else {
            dest = s.copy();
        }
        if (nw < sw) {
            // Unit 3 turns pixel positions into byte offsets in an RGB888 row.
            const TBitCopy map = Reduction_Map(sw, nw, 3);
            for (int y = 0; y < sh; ++y) {
                QCoreApplication::processEvents();
                uchar* row = dest.scanLine(y);
                // The row is squeezed in place. A target offset never exceeds its source offset,
                // so working from left to right leaves the pixels still to be read untouched.
                for (const _BitCopy& e : map) {
                    if (e.Mode == cmCopy)
                        std::copy(row + e.Kaynak, row + e.Kaynak + 3, row + e.Hedef);
                    else
                        SetPixelColor(row + e.Hedef, Renk_Karistir(PixelColor(row + e.Kaynak), PixelColor(row + e.Hedef),
                                                                   uint32_t(Oran1), uint32_t(Oran2)));
                }
            }
        }
        // Cuts off what lies past the shrunken sides; a side that is to grow keeps its source size
        // for now.
        dest = dest.copy(0, 0, nw < sw ? nw : sw, nh < sh ? nh : sh);
        // Growing comes after shrinking: 100 x 100 to 50 x 200 is squeezed and cropped to 50 x
        // 100, then stretched to 50 x 200 by repeating rows.
        if (nw > sw || nh > sh)
            dest = dest.scaled(nw, nh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        DestBMP->SetImage(dest.convertToFormat(QImage::Format_RGB32));
        return true;
    } catch (...) {
        return false;
    }
}

bool tarnGoruntu::ToJPEG(const TGraphic* Source, TJPEGImage* Dest, TJPEGPixelFormat PxFormat, bool Gray_Scale,
                         int CompressionQuality)
{
    if (!Source || !Dest)
        return false;
    try {
        // The options are set before converting, so Dest may already carry them when the
        // conversion fails and false is returned.
        Dest->SetPixelFormat(PxFormat);
        Dest->SetCompressionQuality(CompressionQuality);
        Dest->SetGrayscale(Gray_Scale);
        ConvertInto(*Source, *Dest);
        return true;
    } catch (...) {
        return false;
    }
}

TGoruntuTipi tarnGoruntu::Goruntu_Al(const TGraphic* Grafik, TBytes& Goruntu)
{
    // Emptied first, so a result of gtYok always comes with an empty buffer.
    Goruntu.clear();
    if (!Grafik)
        return gtYok;
    TBytes saved;
    try {
        saved = Grafik->SaveToBytes();
    } catch (const Exception&) {
        return gtYok;
    }
    if (saved.empty())
        return gtYok;
    const TGoruntuTipi kind = Grafik->Kind();
    Goruntu.reserve(saved.size() + 1);
    // One ASCII digit for the kind goes before the saved bytes: a kind with value 4 is stored as
    // '4'. Goruntu_Ver reads it back, so renumbering the kinds would break stored pictures.
    Goruntu.push_back(uint8_t('0' + int(kind)));
    Goruntu.insert(Goruntu.end(), saved.begin(), saved.end());
    return kind;
}

TGoruntuTipi tarnGoruntu::Goruntu_Al(const TGraphic* Grafik, QString& Goruntu)
{
    TBytes bytes;
    const TGoruntuTipi kind = Goruntu_Al(Grafik, bytes);
    // The bytes travel as text here; the QString version of Goruntu_Ver turns them back with
    // Ansi::Encode.
    Goruntu = Ansi::Decode(bytes);
    return kind;
}

bool tarnGoruntu::Goruntu_Ver(const TBytes& Kaynak, TGraphic* Hedef)
{
    TGoruntuTipi a, b;
    return Goruntu_Ver(Kaynak, Hedef, a, b);
}

bool tarnGoruntu::Goruntu_Ver(const QString& Kaynak, TGraphic* Hedef)
{
    TGoruntuTipi a, b;
    return Goruntu_Ver(Kaynak, Hedef, a, b);
}

bool tarnGoruntu::Goruntu_Ver(const TBytes& Kaynak, TGraphic* Hedef, TGoruntuTipi& Kaynak_Goruntu_Tipi,
                              TGoruntuTipi& Hedef_Goruntu_Tipi)
{
    // Both kinds are set before the first return, so the caller can read them after a failure too.
    Hedef_Goruntu_Tipi = Kind(Hedef);
    Kaynak_Goruntu_Tipi = gtYok;
    if (Kaynak.empty())
        return false;
    // A first byte other than '0' to '6' leaves the kind at gtYok, and the data is refused.
    if (Kaynak[0] >= '0' && Kaynak[0] <= '6')
        Kaynak_Goruntu_Tipi = TGoruntuTipi(Kaynak[0] - '0');
    if (Kaynak_Goruntu_Tipi == gtYok || Hedef_Goruntu_Tipi == gtYok)
        return false;
    try {
        std::unique_ptr<TGraphic> source = NewGraphic(Kaynak_Goruntu_Tipi);
        // The kind digit is left out. Hedef is touched only after this succeeds, so data that
        // fails to load leaves it as it was.
        source->LoadFromBytes(TBytes(Kaynak.begin() + 1, Kaynak.end()));
        ConvertInto(*source, *Hedef);
        return true;
    } catch (...) {
        return false;
    }
}

bool tarnGoruntu::Goruntu_Ver(const QString& Kaynak, TGraphic* Hedef, TGoruntuTipi& Kaynak_Goruntu_Tipi,
                              TGoruntuTipi& Hedef_Goruntu_Tipi)
{
    return Goruntu_Ver(Ansi::Encode(Kaynak), Hedef, Kaynak_Goruntu_Tipi, Hedef_Goruntu_Tipi);
}

void tarnGoruntu::Get_BMP(const TImageList& Images, int ImageIndex, TBitmap& Dest)
{
    Dest.TransparentMode = tmFixed;
    Dest.Transparent = true;
    Dest.SetImage(QImage());
    Dest.SetSize(Images.Width, Images.Height);
    {
        QPainter p(&Dest.Canvas());
        Images.Draw(p, 0, 0, ImageIndex);
    }
    // The top left pixel decides the transparent colour, so it must show the background. It is
    // read after the painter's block has ended.
    Dest.TransparentColor = Dest.Image().pixel(0, 0);
}

void tarnGoruntu::Get_Transparent_Bmp(const TImageList& Images, int ImageIndex, TBitmap& Dest)
{
    // The image is drawn twice: the first time only to learn the colour of the top left pixel, the
    // second time with that colour already set as the transparent one.
    Dest.Transparent = false;
    Dest.SetSize(Images.Width, Images.Height);
    {
        QPainter p(&Dest.Canvas());
        Images.Draw(p, 0, 0, ImageIndex);
    }
    const QRgb c = Dest.Image().pixel(0, 0);
    Dest.SetImage(QImage());
    Dest.TransparentMode = tmFixed;
    Dest.TransparentColor = c;
    Dest.Transparent = true;
    Dest.SetSize(Images.Width, Images.Height);
    QPainter p(&Dest.Canvas());
    Images.Draw(p, 0, 0, ImageIndex);
}

int tarnGoruntu::Line_Height(const QFontMetrics& Metrics)
{
    return Metrics.height();
}

std::vector<TAlignedLine> tarnGoruntu::TextAlignLines(const QFontMetrics& Metrics, TTextAlignment Alignment,
                                                      const QRect& Rect, QPoint Margins, const QString& Text,
                                                      bool WordWrap, bool LinesTrimEnabled, bool CaptionText,
                                                      QChar Seperator)
{
    QStringList lines;
    if (WordWrap && CaptionText) {
        tarnStr::GetSeperatorLines(Text, lines, Seperator);
    } else if (WordWrap) {
        // Wraps to the full width of Rect; Margins are not taken off.
        tarnStr::GetLines(Metrics, Rect.width(), Text, lines, LinesTrimEnabled, Seperator);
    } else if (!Text.contains(u'\n') && !Text.contains(u'\r')) {
        // one line, the case of nearly every cell: no pattern to run
        if (!Text.isEmpty())
            lines.append(Text);
    } else {
        // The pair \r\n comes first so that it counts as one break and not two. "a\n\nb\n" gives
        // three lines: a, an empty one and b.
        static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
        lines = Text.split(breaks);
        if (lines.size() > 1 && lines.last().isEmpty())
            lines.removeLast();  // a closing line break opens no line
    }
    std::vector<TAlignedLine> out;
    if (lines.isEmpty())
        return out;
    const int lh = Line_Height(Metrics);
    const int n = int(lines.size());
    // right and bottom are one past the last pixel, unlike QRect::right() and QRect::bottom().
    const int left = Rect.x(), top = Rect.y(), right = Rect.x() + Rect.width(), bottom = Rect.y() + Rect.height();
    const int w = Rect.width(), h = Rect.height();
    // Centres the block of lines: height 100 and three lines of 16 start 50 - 24 = 26 below the
    // top. Text taller than Rect starts above it.
    const int middle = top + h / 2 - (n * lh) / 2;
    int x = 0, y = 0;
    TAlignedLine::TAnchor anchor = TAlignedLine::Left;
    // x is the point the anchor refers to: the left edge, the right edge or the middle of a line.
    // Widths are not needed until drawing.
    switch (Alignment) {
    case talLeft: x = left + Margins.x(); y = top + Margins.y(); break;
    case talLeftCenter: x = left + Margins.x(); y = middle; break;
    case talRight: x = right - Margins.x(); y = top + Margins.y(); anchor = TAlignedLine::Right; break;
    case talRightCenter: x = right - Margins.x(); y = middle; anchor = TAlignedLine::Right; break;
    case talCenter: x = left + w / 2; y = middle; anchor = TAlignedLine::Center; break;
    case talTopCenter: x = left + Margins.x() + w / 2; y = top; anchor = TAlignedLine::Center; break;
    case talBottomLeft: x = left + Margins.x(); y = bottom - lh; break;
    case talBottomCenter: x = left + Margins.x() + w / 2; y = bottom - lh; anchor = TAlignedLine::Center; break;
    case talBottomRight: x = right - Margins.x(); y = bottom - lh; anchor = TAlignedLine::Right; break;
    }
    for (const QString& line : lines) {
        out.push_back({line, x, y, anchor});
        y += lh;
        // Lines starting below Rect are left out; one that only partly fits stays and is clipped
        // when drawn.
        if (y > bottom)
            break;
    }
    return out;
}

void tarnGoruntu::SetTextAlign(QPainter& ACanvas, TTextAlignment Alignment, const QRect& Rect, QPoint Margins,
                               const QString& Text, bool WordWrap, bool LinesTrimEnabled, bool CaptionText,
                               QChar Seperator)
{
    // The same metrics serve layout and drawing, so positions and widths agree.
    const QFontMetrics fm(ACanvas.font());
    DrawAlignedLines(ACanvas, fm, Rect,
                     TextAlignLines(fm, Alignment, Rect, Margins, Text, WordWrap, LinesTrimEnabled, CaptionText,
                                    Seperator));
}

void tarnGoruntu::DrawAlignedLines(QPainter& ACanvas, const QFontMetrics& Metrics, const QRect& Rect,
                                   const std::vector<TAlignedLine>& Lines, QPoint Offset)
{
    // Without lines the background is not filled either.
    if (Lines.empty())
        return;
    ACanvas.save();
    // an opaque brush fills the rectangle once, under every line
    if (ACanvas.brush().style() == Qt::SolidPattern)
        ACanvas.fillRect(Rect, ACanvas.brush());
    // A clip already set by the caller is narrowed, not replaced; the save and restore around it
    // bring the old one back.
    ACanvas.setClipRect(Rect, ACanvas.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    const int ascent = Metrics.ascent();
    for (const TAlignedLine& l : Lines) {
        // a left-anchored line needs no measuring
        const int w = l.Anchor == TAlignedLine::Left ? 0 : Metrics.horizontalAdvance(l.Text);
        const int x = l.Anchor == TAlignedLine::Left ? l.X : l.Anchor == TAlignedLine::Right ? l.X - w : l.X - w / 2;
        // drawText expects the baseline while Y is the top of the line, hence the ascent. Offset
        // moves the text only, not the fill or the clip.
        ACanvas.drawText(QPoint(x, l.Y + ascent) + Offset, l.Text);
    }
    ACanvas.restore();
}

void tarnGoruntu::Anchor_Left(const QFontMetrics& Metrics, std::vector<TAlignedLine>& Lines)
{
    // Measures the lines once, so that later DrawAlignedLines calls can skip it. Metrics must
    // belong to the font used for drawing. A second call changes nothing, as the lines are then
    // left-anchored.
    for (TAlignedLine& l : Lines) {
        if (l.Anchor == TAlignedLine::Left)
            continue;
        const int w = Metrics.horizontalAdvance(l.Text);
        l.X = l.Anchor == TAlignedLine::Right ? l.X - w : l.X - w / 2;
        l.Anchor = TAlignedLine::Left;
    }
}

int tarnGoruntu::Text_Width(const QPainter& ACanvas, const QString& Str)
{
    return QFontMetrics(ACanvas.font()).horizontalAdvance(Str);
}

int tarnGoruntu::Text_Width(const TFont& Font, const QString& Str)
{
    return QFontMetrics(Font.ToQFont()).horizontalAdvance(Str);
}

int tarnGoruntu::Text_Height(const TFont& Font, const QString&)
{
    // The text is ignored: this is the height of one line, even for an empty or multi-line string.
    return QFontMetrics(Font.ToQFont()).height();
}

void tarnGoruntu::New_Font(QPainter* Canvas, int Degree, TFontHandle& OldHandle, TFontHandle& NewHandle)
{
    if (!Canvas)
        return;
    // Saved before the font changes, for Delete_Font to put back. With a null Canvas both handles
    // stay as they were.
    OldHandle = {Canvas->font(), 0, true};
    QFont f = Canvas->font();
    f.setWeight(f.bold() ? QFont::Bold : QFont::Normal);
    // The font itself is not turned; the angle travels in the handle and Rotated_TextOut applies
    // it.
    NewHandle = {f, Degree, true};
    Canvas->setFont(f);
}

void tarnGoruntu::Delete_Font(QPainter* Canvas, const TFontHandle& OldHandle, const TFontHandle&)
{
    if (Canvas && OldHandle.Valid)
        Canvas->setFont(OldHandle.Font);
}

void tarnGoruntu::Rotated_TextOut(QPainter& Canvas, int X, int Y, const QString& Text, const TFontHandle& Handle)
{
    Canvas.save();
    Canvas.setFont(Handle.Font);
    // Moving before turning makes (X, Y) the pivot. QPainter turns clockwise for positive angles,
    // so the minus sign makes Degree count counter-clockwise, and 90 reads upwards.
    Canvas.translate(X, Y);
    Canvas.rotate(-Handle.Degree);
    Canvas.drawText(QPoint(0, QFontMetrics(Handle.Font).ascent()), Text);
    Canvas.restore();
}

uint32_t tarnGoruntu::Renk_Karistir(uint32_t Renk1, uint32_t Renk2, uint32_t Renk1_Miktari, uint32_t Renk2_Miktari)
{
    // Two zero weights would divide by zero; instead Renk1 is taken alone.
    if (Renk1_Miktari == 0 && Renk2_Miktari == 0)
        Renk1_Miktari = 1;
    const double sum = double(Renk1_Miktari) + double(Renk2_Miktari);
    const double w1 = Renk1_Miktari / sum, w2 = Renk2_Miktari / sum;
    const TColor c1 = ColorToRGB(Renk1), c2 = ColorToRGB(Renk2);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // halves go to the even neighbour
        const double a = std::nearbyint(double((c1 >> shift) & 0xFF) * w1);
        const double b = std::nearbyint(double((c2 >> shift) & 0xFF) * w2);
        // The separate rounding can overshoot: 255 and 255 at equal weights give 128 + 128 = 256.
        const int v = std::clamp(int(a + b), 0, 255);
        out |= uint32_t(v) << shift;
    }
    return out;
}

bool tarnGoruntu::Set_Rgn(QWidget* Handle, const TGraphic* Graphic, bool UseTransparentColor, TColor TransparentColor)
{
    try {
        if (!Handle || !Graphic)
            return false;
        const QImage img = Graphic->Kind() == gtBmp ? Graphic->Image()
                                                    : ToBitmap(*Graphic, Graphic->Width(), Graphic->Height(), false)->Image();
        if (img.isNull())
            return false;
        // Without a given colour, the top left pixel decides what is cut away.
        const QRgb key = UseTransparentColor ? ColorToQColor(TransparentColor).rgb() : img.pixel(0, 0);
        // The RGB32 conversion makes every pixel opaque, so the key gets full alpha too, or
        // nothing would match.
        const QImage mask = img.convertToFormat(QImage::Format_RGB32).createMaskFromColor((key & 0xFFFFFF) | 0xFF000000,
                                                                                           Qt::MaskInColor);  // as a QBitmap the matching pixels are the cleared ones
        // The region has the picture's size and is not scaled to the widget.
        Handle->setMask(QRegion(QBitmap::fromImage(mask)));
        return true;
    } catch (...) {
        return false;
    }
}

void tarnGoruntu::Region_Image(QWidget* Handle, const TGraphic* Picture)
{
    Set_Rgn(Handle, Picture, false, 0);
}
