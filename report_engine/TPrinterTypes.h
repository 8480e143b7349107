#pragma once
// The report engine's vocabulary: lengths in inches, element records with their drawing
// properties, band templates (model lines), filled lines and pages, and the measures
// between pixels, inches and tenths of a millimetre.
//
// Enumeration values are stored in the layout file and never change.
#include "core/TList.h"
#include "core/tarnGoruntu.h"
#include "platform/TFont.h"
#include "platform/TPen.h"

#include <QPoint>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class QPaintDevice;

using TPrinterInch = double;
using TPrinterPixel = int32_t;
using TPrinterDegree = int32_t;
using TPrinterCorner = int32_t;
using TModelIndex = int32_t;
using TLineIndex = int32_t;
using TControlIndex = int32_t;
using TPageIndex = int32_t;

enum TControlType : int {
    ctNone, ctRectangle, ctRoundRectangle, ctVertLine, ctHorLine, ctCircle, ctEllipse, ctDiagonal, ctImage,
    ctLabel, ctFreeLabel, ctTextBox, ctGrid, ctCheck
};
// The model's panel record is TDevice too; the measuring device lives in its own namespace.
namespace RptEngine {
enum TDevice : int { dvScreen, dvPrinter, dvDefault };
}
using RptEngine::dvDefault;
using RptEngine::dvPrinter;
using RptEngine::dvScreen;
// Page orientation, and in the measures the axis: orHorizontal the horizontal resolution.
enum TOrient : int { orVertical, orHorizontal };
enum TPrinterPaperSize : int {
    ppDefault, ppA3, ppA4, ppA4Small, ppA5, ppB4, ppB5, ppCSheet, ppDShett, ppEnv_9, ppEnv_10, ppEnv_11, ppEnv_12,
    ppEnv_14, ppESheet, ppExecutive, ppFolio, ppLedger, ppLegal, ppLetter, ppLetterSmall, ppNote, ppQuarto,
    ppRpt10X14, ppRpt11X17, ppStatement, ppTabloId, ppCustom
};
enum TDiagonal : int { dLeftDiagonal, dRightDiagonal, dDiagonalCross };
// locFile: a picture element's Data refers to bytes kept in the engine's temporary store.
enum TRptLocation : int { locMemory, locFile };

struct TPrinterSize {
    TPrinterInch Left = 0, Top = 0, Right = 0, Bottom = 0, Width = 0, Height = 0;
};

struct TDirection {
    TPrinterDegree DirectDegree = 0;
    TPrinterInch Top = 0;
    TPrinterInch Left = 0;
};

struct TPrinterFont {
    TFont Font;
    TDirection Degree;
    TPrinterInch TextHeight = 13.0 / 96.0;  // one text line
};

struct TCorner {
    TPrinterCorner X = 0;
    TPrinterCorner Y = 0;
    static TCorner Corner(TPrinterCorner AX, TPrinterCorner AY) { return {AX, AY}; }
};

struct TPixelRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0, Width = 0, Height = 0;
};

struct TReportFocusBandDraw {
    bool Left = false, Top = false, Right = false, Bottom = false;
};

struct TReportBandFocus {
    bool FocusVisible = false;
    TReportFocusBandDraw BandDraw;
    TColor FocusPenColor = 0;
    TPenStyle FocusPenStyle = psSolid;
    int32_t FocusPenWidth = 0;  // design pixels
    QPoint FocusCorner;         // design pixels
};

class TPrinterControlProperties
{
public:
    TPrinterControlProperties() = default;

    // Name, size (points), colour and style, then the line height of "Ğğç" in that font on
    // the screen.
    void Set_Font(const QString& Font_Name, int Font_Size, TColor Font_Color, TFontStyles Font_Style);

    TQenAlignment Alignment = itaLeft;
    TDiagonal Diagonal = dLeftDiagonal;
    TBrush Brush;
    TColor Color = clWhite;
    TPrinterFont Font;
    TPen Pen;
    TCorner Corner;
    TPrinterSize Size;
    bool Stretch = false;
    bool GridLines = false;
    bool OrderText = false;
    bool OrderTextSpread = false;
    TPrinterInch SpaceBetweenLeft = 0;
    TPrinterInch SpaceBetweenLines = 0;
    int32_t Tag = 0;
    bool Transparent = true;
    TPenStyle FocusPenStyle = psClear;
    bool Visible = true;
    // A label whose text is wider than the label is drawn in a smaller font, on two lines
    // when one does not do, so that it shows whole. Set by reports at run time; layout
    // files do not keep it.
    bool FitText = false;
};

// An element's properties, shared between copies until one of them is changed: reading
// through a const record never copies, reaching them through a non-const record gives that
// record its own object first. A report of a million lines keeps one properties object per
// model element, not one per line.
class TPropertiesRef
{
public:
    TPropertiesRef() = default;
    TPropertiesRef(std::unique_ptr<TPrinterControlProperties> P) : FP(std::move(P)) {}
    TPropertiesRef(const TPropertiesRef&) = delete;
    TPropertiesRef& operator=(const TPropertiesRef&) = delete;
    TPropertiesRef(TPropertiesRef&&) noexcept = default;
    TPropertiesRef& operator=(TPropertiesRef&&) noexcept = default;
    TPropertiesRef& operator=(std::unique_ptr<TPrinterControlProperties> P)
    {
        FP = std::move(P);
        return *this;
    }

    const TPrinterControlProperties* operator->() const { return FP.get(); }
    const TPrinterControlProperties& operator*() const { return *FP; }
    TPrinterControlProperties* operator->() { return Own(); }
    TPrinterControlProperties& operator*() { return *Own(); }
    const TPrinterControlProperties* get() const { return FP.get(); }
    explicit operator bool() const { return bool(FP); }
    void reset() { FP.reset(); }
    // Takes the same object as Source (no copy until either side changes).
    void Share(const TPropertiesRef& Source) { FP = Source.FP; }
    bool Shared() const { return FP.use_count() > 1; }

private:
    TPrinterControlProperties* Own()
    {
        if (FP.use_count() > 1)
            FP = std::make_shared<TPrinterControlProperties>(*FP);
        return FP.get();
    }
    std::shared_ptr<TPrinterControlProperties> FP;
};

// One element. Assign makes a copy that behaves as a deep one (the properties are copied
// when either side changes them); Final frees.
struct TPrinterControl {
    TControlType CtrlType = ctNone;
    QString Data;
    QString Name;
    TRptLocation Location = locMemory;
    TPropertiesRef Properties;

    void Init();
    void Assign(const TPrinterControl& PC);
    void Final();
};
using TPrinterControls = std::vector<TPrinterControl>;
using PPrinterControl = TPrinterControl*;

// The elements of a filled line: their looks (type, name, place, properties), which the
// lines made from one band share until a line changes one, and the line's own texts. A
// million lines of one band hold the looks once and a text per element.
class TLineControls
{
public:
    TLineControls() = default;
    // Elements of this line alone; their texts are taken out of them.
    explicit TLineControls(TPrinterControls Elements);
    // Looks shared with other lines (their Data unused), the texts starting as Texts.
    TLineControls(std::shared_ptr<TPrinterControls> Looks, const QString* Texts);

    size_t size() const { return FLooks ? FLooks->size() : 0; }
    bool empty() const { return size() == 0; }
    // Element I whole: its look with the line's text (a copy sharing the properties).
    const TPrinterControl operator[](size_t I) const;
    // Element I's look; the line's text is Data(I), never the look's.
    const TPrinterControl& Look(size_t I) const { return (*FLooks)[I]; }
    // Element I's look for a change: from the first change on, the line has looks of its own.
    TPrinterControl& Edit(size_t I);
    const QString& Data(size_t I) const { return FTexts[I]; }
    QString& Data(size_t I) { return FTexts[I]; }
    // The looks held, for another line to take the same (Share_Looks).
    const std::shared_ptr<TPrinterControls>& Looks() const { return FLooks; }
    // Takes Looks in place of looks of the same count; the texts stay.
    void Share_Looks(const std::shared_ptr<TPrinterControls>& Looks);

    // The elements whole, as operator[] gives them.
    class const_iterator
    {
    public:
        using value_type = TPrinterControl;
        using difference_type = std::ptrdiff_t;
        const_iterator(const TLineControls* Controls, size_t Index) : FControls(Controls), FIndex(Index) {}
        const TPrinterControl operator*() const { return (*FControls)[FIndex]; }
        const_iterator& operator++()
        {
            ++FIndex;
            return *this;
        }
        bool operator==(const const_iterator& Other) const { return FIndex == Other.FIndex; }

    private:
        const TLineControls* FControls;
        size_t FIndex;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::shared_ptr<TPrinterControls> FLooks;
    std::unique_ptr<QString[]> FTexts;
};

struct TReportLine {
    TPrinterSize Size;
    TReportBandFocus BandFocus;
    TLineControls Controls;
};
// A deque: a long report grows without a second copy of its lines.
using TReportLines = std::deque<TReportLine>;
using PReportLine = TReportLine*;

struct TPage {
    QString Page_Name;
    TLineIndex FirstLine = -1;
    TLineIndex LastLine = -1;  // -1 while the page is open
    bool Visible = true;
};
using TPages = std::vector<TPage>;

// A band template. Every field starts zero or empty; TModelLines::Add gives the defaults.
class TReportModelLine
{
public:
    QString Name;
    int32_t Index = 0;
    TPrinterSize Size;
    TReportBandFocus BandFocus;
    TPrinterControls Controls;
};

class TReportModelLines : public TList<TReportModelLine>
{
public:
    // -1 for an index that is not a line; else the line's element count.
    int ControlCount(int Index) const;
};

// Where the measures get a device's dots per inch and the offset of its printable area.
// Report layout is pinned to 96 logical dpi: the screen answers 96 whatever the display.
// The printer is the painting device of the print run, set by the printing code.
class TDeviceResolution
{
public:
    struct TMetrics {
        int DpiX = 96;
        int DpiY = 96;
        int OffsetX = 0;  // physical offset of the printable area, device pixels
        int OffsetY = 0;
    };
    static TMetrics& Screen();
    static TMetrics& Printer();
    // The printer side from the device a print run paints on.
    static void Set_Printer(const QPaintDevice& Device, QPoint PhysicalOffset = {});
    // Device pixels of a text in a font, measured at the screen's resolution.
    static int Screen_Text_Height(const TFont& Font, const QString& Text);
    static int Screen_Text_Width(const TFont& Font, const QString& Text);

    // Puts both sides back on destruction (tests change them).
    class TKeep
    {
    public:
        TKeep() : FScreen(Screen()), FPrinter(Printer()) {}
        ~TKeep() { Screen() = FScreen; Printer() = FPrinter; }
        TKeep(const TKeep&) = delete;
        TKeep& operator=(const TKeep&) = delete;

    private:
        TMetrics FScreen, FPrinter;
    };
};

// Resolutions below 96 count as 96. -1 for dvDefault and for an unknown axis.
int32_t Inch_To_Pixel(TOrient Axis, RptEngine::TDevice Device, TPrinterInch Inches);
// dvDefault divides by 96; -1 for an unknown axis or device.
TPrinterInch Pixel_To_Inch(TPrinterPixel Pixels, TOrient Axis, RptEngine::TDevice Device);
int32_t MM_To_Pixel(TOrient Axis, RptEngine::TDevice Device, double Millimetres);
int64_t Inch_To_TenthMM(TPrinterInch Inches);
int32_t Physical_Offset(TOrient Axis, RptEngine::TDevice Device);
TPrinterSize Printer_Size(TPrinterInch Left, TPrinterInch Top, TPrinterInch Width, TPrinterInch Height);
// Screen pixels to inches.
TPrinterSize Pixel_To_Printer_Size(TPrinterPixel Left, TPrinterPixel Top, TPrinterPixel Width, TPrinterPixel Height);
TPixelRect Printer_Size_To_Pixel(const TPrinterSize& Size, RptEngine::TDevice Device);
TPixelRect Pixel_Rect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
// Horizontal screen resolution without the 96 floor; 0 when the screen reports none.
TPrinterInch Screen_Pixel_To_Inch(TPrinterPixel Pixels);
