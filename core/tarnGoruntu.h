#pragma once
// Pictures (kinds, stored byte and text forms, conversion, resizing, JPEG), the text
// painter of grid cells and report lines, text measuring, rotated text, colour blends
// and window shapes. Main thread only: the scratch bitmaps are shared and resizing
// lets pending events run once per line.
#include "core/TGraphic.h"
#include "platform/TColor.h"
#include "platform/TFont.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

class QWidget;

enum TTextAlignment {
    talLeft, talLeftCenter, talRight, talRightCenter, talCenter, talTopCenter, talBottomLeft, talBottomCenter,
    talBottomRight
};
// Alignments of report elements (another order; nothing converts between the two).
enum TQenAlignment {
    itaLeft, itaRight, itaCenter, itaLeftCenter, itaRightCenter, itaTopCenter, itaBottomLeft, itaBottomCenter,
    itaBottomRight
};

enum TCopyMode { cmCopy, cmMerge };
struct _BitCopy {
    TCopyMode Mode = cmCopy;
    int Bit_Poz = 0;
    int Kaynak = 0;  // source line (row number, or byte offset of a pixel in a row)
    int Hedef = 0;   // target line, same unit
};
using TBitCopy = std::vector<_BitCopy>;

// One line of the text painter: where it goes and which end of it x is.
struct TAlignedLine {
    enum TAnchor { Left, Right, Center };
    QString Text;
    int X = 0;
    int Y = 0;  // top of the line
    TAnchor Anchor = Left;
};

// A font chosen for rotated drawing; the original font is given back by Delete_Font.
struct TFontHandle {
    QFont Font;
    int Degree = 0;  // counter-clockwise
    bool Valid = false;
};

class tarnGoruntu {
public:
    // --- pictures
    static TGoruntuTipi Kind(const TGraphic* Grafik) { return Grafik ? Grafik->Kind() : gtYok; }
    static std::unique_ptr<TGraphic> NewGraphic(TGoruntuTipi Kind);

    // Frees the previous scratch bitmap and returns a new white one (owned here).
    static TBitmap* Bos_Goruntu(int Genislik, int Yukseklik);
    // The shared result bitmap: a copy of Bos_Goruntu with Grafik drawn on it, stretched
    // into the whole size or unscaled at (0, 0). Owned here, overwritten by the next call.
    static TBitmap* ToBitmap(const TGraphic& Grafik, int Width, int Height, bool Stretch);

    static bool Boy_Ayarla(const TGraphic* Source_Graph, TBitmap* DestBMP, int New_Width, int New_Height, int Oran1,
                           int Oran2);
    static bool Boy_Ayarla(const TGraphic* Source_Graph, TBitmap* DestBMP, int New_Width, int New_Height);
    // Oran2 for Oran1 = 1 by how strongly the picture is reduced.
    static int Reduction_Weight(int SW, int SH, int NW, int NH);
    // Which source lines are copied and which are blended into the line before, to
    // reduce Source lines to about Target; Unit is the size of one line's step (1 for
    // rows, 3 for the bytes of a pixel).
    static TBitCopy Reduction_Map(int Source, int Target, int Unit);

    static bool ToJPEG(const TGraphic* Source, TJPEGImage* Dest, TJPEGPixelFormat PxFormat, bool Gray_Scale,
                       int CompressionQuality);

    static TGoruntuTipi GraphToBytes(const TGraphic* Grafik, TBytes& Goruntu) { return Goruntu_Al(Grafik, Goruntu); }
    static TGoruntuTipi GraphToString(const TGraphic* Grafik, QString& Goruntu) { return Goruntu_Al(Grafik, Goruntu); }
    static bool BytesToGraph(const TBytes& Kaynak, TGraphic* Hedef) { return Goruntu_Ver(Kaynak, Hedef); }
    static bool StringToGraph(const QString& Kaynak, TGraphic* Hedef) { return Goruntu_Ver(Kaynak, Hedef); }
    static TGoruntuTipi Goruntu_Al(const TGraphic* Grafik, TBytes& Goruntu);
    static TGoruntuTipi Goruntu_Al(const TGraphic* Grafik, QString& Goruntu);
    static bool Goruntu_Ver(const TBytes& Kaynak, TGraphic* Hedef);
    static bool Goruntu_Ver(const QString& Kaynak, TGraphic* Hedef);
    static bool Goruntu_Ver(const TBytes& Kaynak, TGraphic* Hedef, TGoruntuTipi& Kaynak_Goruntu_Tipi,
                            TGoruntuTipi& Hedef_Goruntu_Tipi);
    static bool Goruntu_Ver(const QString& Kaynak, TGraphic* Hedef, TGoruntuTipi& Kaynak_Goruntu_Tipi,
                            TGoruntuTipi& Hedef_Goruntu_Tipi);

    static void Get_BMP(const TImageList& Images, int ImageIndex, TBitmap& Dest);
    static void Get_Transparent_Bmp(const TImageList& Images, int ImageIndex, TBitmap& Dest);

    // --- text
    // Draws Text into Rect with the painter's font and pen; a solid painter brush fills Rect first.
    static void SetTextAlign(QPainter& ACanvas, TTextAlignment Alignment, const QRect& Rect, QPoint Margins,
                             const QString& Text, bool WordWrap, bool LinesTrimEnabled, bool CaptionText,
                             QChar Seperator);
    // The lines SetTextAlign draws and where, in the given font.
    static std::vector<TAlignedLine> TextAlignLines(const QFontMetrics& Metrics, TTextAlignment Alignment,
                                                    const QRect& Rect, QPoint Margins, const QString& Text,
                                                    bool WordWrap, bool LinesTrimEnabled, bool CaptionText,
                                                    QChar Seperator);
    // Draws lines that TextAlignLines laid out, moved by Offset, as SetTextAlign does: a solid
    // painter brush fills Rect first, and nothing is drawn outside Rect.
    static void DrawAlignedLines(QPainter& ACanvas, const QFontMetrics& Metrics, const QRect& Rect,
                                 const std::vector<TAlignedLine>& Lines, QPoint Offset = QPoint());
    // Measures right and centred lines once, so that drawing them needs no measuring.
    static void Anchor_Left(const QFontMetrics& Metrics, std::vector<TAlignedLine>& Lines);
    // Height of a painter line: the font's cell height (the tallest and lowest Turkish letters fit).
    static int Line_Height(const QFontMetrics& Metrics);
    static int Text_Width(const QPainter& ACanvas, const QString& Str);
    static int Text_Width(const TFont& Font, const QString& Str);
    static int Text_Height(const TFont& Font, const QString& Str);

    // Rotated text: New_Font selects the painter's font for drawing at Degree degrees
    // counter-clockwise (Rotated_TextOut draws with it); Delete_Font gives the old one back.
    static void New_Font(QPainter* Canvas, int Degree, TFontHandle& OldHandle, TFontHandle& NewHandle);
    static void Delete_Font(QPainter* Canvas, const TFontHandle& OldHandle, const TFontHandle& NewHandle);
    // Text turned around (X, Y), the top-left of its unturned box.
    static void Rotated_TextOut(QPainter& Canvas, int X, int Y, const QString& Text, const TFontHandle& Handle);

    static uint32_t Renk_Karistir(uint32_t Renk1, uint32_t Renk2, uint32_t Renk1_Miktari, uint32_t Renk2_Miktari);

    // The window takes the shape of the picture's pixels that differ from the transparent
    // colour (the top-left pixel's colour unless UseTransparentColor).
    static bool Set_Rgn(QWidget* Handle, const TGraphic* Graphic, bool UseTransparentColor, TColor TransparentColor);
    static void Region_Image(QWidget* Handle, const TGraphic* Picture);
};
