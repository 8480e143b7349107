/*
 * Converts report measures between inches, millimetres and device pixels, and holds the
 * copy-on-write bodies of the element and line records. Conversions read the dots per inch from
 * two static metric records, so a print run has to call Set_Printer before it asks for printer
 * pixels. Fonts are measured on a one-pixel image set to the screen record's resolution, which
 * keeps layout apart from the real display. A filled line reaches its looks through a shared
 * pointer and keeps its texts in an array of the same length.
 */
#include "report_engine/TPrinterTypes.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <cmath>

namespace {

// Floor for a device's dots per inch, and the divisor for dvDefault in Pixel_To_Inch.
constexpr int MinResolution = 96;

// Dots per inch of a device along an axis, 0 for an unknown axis or device.
int Resolution(TOrient Axis, RptEngine::TDevice Device)
{
    // Stays null for dvDefault, which ends as 0 below.
    const TDeviceResolution::TMetrics* m = nullptr;
    if (Device == dvScreen)
        m = &TDeviceResolution::Screen();
    else if (Device == dvPrinter)
        m = &TDeviceResolution::Printer();
    if (!m)
        return 0;
    if (Axis == orHorizontal)
        return std::max(m->DpiX, MinResolution);
    if (Axis == orVertical)
        return std::max(m->DpiY, MinResolution);
    return 0;
}

// A device of the screen's resolution to measure fonts on.
QImage& ScreenDevice()
{
    static QImage image(1, 1, QImage::Format_RGB32);
    const auto& s = TDeviceResolution::Screen();
    // Qt keeps image resolution in dots per metre: 96 dpi becomes 96 / 0.0254 = 3779.5, rounded to
    // 3780.
    const int x = int(std::lround(s.DpiX / 0.0254)), y = int(std::lround(s.DpiY / 0.0254));
    if (image.dotsPerMeterX() != x)
        image.setDotsPerMeterX(x);
    if (image.dotsPerMeterY() != y)
        image.setDotsPerMeterY(y);
    return image;
}

} // namespace

TDeviceResolution::TMetrics& TDeviceResolution::Screen()
{
    static TMetrics m;
    return m;
}

TDeviceResolution::TMetrics& TDeviceResolution::Printer()
{
    static TMetrics m;
    return m;
}

void TDeviceResolution::Set_Printer(const QPaintDevice& Device, QPoint PhysicalOffset)
{
    Printer() = {Device.logicalDpiX(), Device.logicalDpiY(), PhysicalOffset.x(), PhysicalOffset.y()};
}

int TDeviceResolution::Screen_Text_Height(const TFont& Font, const QString&)
{
    return QFontMetrics(Font.ToQFont(), &ScreenDevice()).height();
}

int TDeviceResolution::Screen_Text_Width(const TFont& Font, const QString& Text)
{
    return QFontMetrics(Font.ToQFont(), &ScreenDevice()).horizontalAdvance(Text);
}

void TPrinterControlProperties::Set_Font(const QString& Font_Name, int Font_Size, TColor Font_Color,
                                         TFontStyles Font_Style)
{
    Font.Font.Name = Font_Name;
    Font.Font.Size = Font_Size;
    Font.Font.Color = Font_Color;
    Font.Font.Style = Font_Style;
    // Comes after the font fields are set, since it measures with them; 15 pixels at 96 dpi are
    // stored as 0.15625 inch.
    Font.TextHeight = Screen_Pixel_To_Inch(TDeviceResolution::Screen_Text_Height(Font.Font, QStringLiteral("Ğğç")));
}

void TPrinterControl::Init()
{
    CtrlType = ctNone;
    Data.clear();
    Name.clear();
    Location = locMemory;
    Properties = std::make_unique<TPrinterControlProperties>();
}

void TPrinterControl::Assign(const TPrinterControl& PC)
{
    CtrlType = PC.CtrlType;
    Data = PC.Data;
    Name = PC.Name;
    Location = PC.Location;
    // A source without properties leaves fresh defaults here, so after Assign there is an object
    // to reach through Properties.
    if (PC.Properties)
        Properties.Share(PC.Properties);
    else
        Properties = std::make_unique<TPrinterControlProperties>();
}

void TPrinterControl::Final()
{
    // Drops this record's hold; the object itself goes when its last sharer lets go.
    Properties.reset();
}

TLineControls::TLineControls(TPrinterControls Elements)
    : FLooks(std::make_shared<TPrinterControls>(std::move(Elements))),
      FTexts(std::make_unique<QString[]>(FLooks->size()))
{
    for (size_t i = 0; i < FLooks->size(); ++i)
        FTexts[i] = std::move((*FLooks)[i].Data);
}

// Looks must not be null, and Texts must hold at least as many entries. FLooks is declared before
// FTexts, so its size is known when the array is made.
TLineControls::TLineControls(std::shared_ptr<TPrinterControls> Looks, const QString* Texts)
    : FLooks(std::move(Looks)), FTexts(std::make_unique<QString[]>(FLooks->size()))
{
    for (size_t i = 0; i < FLooks->size(); ++i)
        FTexts[i] = Texts[i];
}

// The const result makes -> on its properties pick the reading overload, so looking at an element
// copies no properties.
const TPrinterControl TLineControls::operator[](size_t I) const
{
    TPrinterControl c;
    c.Assign(Look(I));
    c.Data = FTexts[I];
    return c;
}

TPrinterControl& TLineControls::Edit(size_t I)
{
    // Other holders use these looks too, so the vector is cloned first; the clones still share
    // their properties until one is reached for writing.
    if (FLooks.use_count() > 1) {
        auto own = std::make_shared<TPrinterControls>(FLooks->size());
        for (size_t i = 0; i < FLooks->size(); ++i)
            (*own)[i].Assign((*FLooks)[i]);
        FLooks = std::move(own);
    }
    return (*FLooks)[I];
}

void TLineControls::Share_Looks(const std::shared_ptr<TPrinterControls>& Looks)
{
    // The text array keeps its length, so looks of another count are ignored.
    if (Looks && Looks->size() == size())
        FLooks = Looks;
}

int TReportModelLines::ControlCount(int Index) const
{
    if (Index < 0 || Index >= Count())
        return -1;
    return int(Get_Item(Index)->Controls.size());
}

int32_t Inch_To_Pixel(TOrient Axis, RptEngine::TDevice Device, TPrinterInch Inches)
{
    const int r = Resolution(Axis, Device);
    if (r == 0)
        return -1;
    // Halves go to the even pixel in the default rounding mode: at 300 dpi 0.125 inch is 37.5 and
    // gives 38, 0.375 inch is 112.5 and gives 112.
    return int32_t(std::nearbyint(Inches * r));
}

TPrinterInch Pixel_To_Inch(TPrinterPixel Pixels, TOrient Axis, RptEngine::TDevice Device)
{
    if (Device == dvDefault)
        return TPrinterInch(Pixels) / MinResolution;
    const int r = Resolution(Axis, Device);
    if (r == 0)
        return -1.0;
    return TPrinterInch(Pixels) / r;
}

int32_t MM_To_Pixel(TOrient Axis, RptEngine::TDevice Device, double Millimetres)
{
    return Inch_To_Pixel(Axis, Device, Millimetres / 25.4);
}

int64_t Inch_To_TenthMM(TPrinterInch Inches)
{
    return int64_t(std::nearbyint(Inches * 254.0));
}

int32_t Physical_Offset(TOrient Axis, RptEngine::TDevice Device)
{
    // dvDefault gets the printer's offsets as well.
    const auto& m = Device == dvScreen ? TDeviceResolution::Screen() : TDeviceResolution::Printer();
    if (Axis == orHorizontal)
        return m.OffsetX;
    if (Axis == orVertical)
        return m.OffsetY;
    return 0;
}

TPrinterSize Printer_Size(TPrinterInch Left, TPrinterInch Top, TPrinterInch Width, TPrinterInch Height)
{
    return {Left, Top, Left + Width, Top + Height, Width, Height};
}

TPrinterSize Pixel_To_Printer_Size(TPrinterPixel Left, TPrinterPixel Top, TPrinterPixel Width, TPrinterPixel Height)
{
    TPrinterSize s;
    s.Left = Pixel_To_Inch(Left, orHorizontal, dvScreen);
    s.Right = Pixel_To_Inch(Left + Width, orHorizontal, dvScreen);
    s.Width = Pixel_To_Inch(Width, orHorizontal, dvScreen);
    s.Top = Pixel_To_Inch(Top, orVertical, dvScreen);
    s.Bottom = Pixel_To_Inch(Top + Height, orVertical, dvScreen);
    s.Height = Pixel_To_Inch(Height, orVertical, dvScreen);
    return s;
}

TPixelRect Printer_Size_To_Pixel(const TPrinterSize& Size, RptEngine::TDevice Device)
{
    // Edges and extents are rounded separately, so Right - Left can differ from Width: at 300 dpi
    // Left 0.125, Width 0.25 and Right 0.375 give 38, 75 and 112, where 112 - 38 is 74.
    TPixelRect r;
    r.Left = Inch_To_Pixel(orHorizontal, Device, Size.Left);
    r.Right = Inch_To_Pixel(orHorizontal, Device, Size.Right);
    r.Width = Inch_To_Pixel(orHorizontal, Device, Size.Width);
    r.Top = Inch_To_Pixel(orVertical, Device, Size.Top);
    r.Bottom = Inch_To_Pixel(orVertical, Device, Size.Bottom);
    r.Height = Inch_To_Pixel(orVertical, Device, Size.Height);
    return r;
}

TPixelRect Pixel_Rect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom)
{
    return {Left, Top, Right, Bottom, Right - Left, Bottom - Top};
}

TPrinterInch Screen_Pixel_To_Inch(TPrinterPixel Pixels)
{
    const int r = TDeviceResolution::Screen().DpiX;
    if (r <= 0)
        return 0;
    return TPrinterInch(Pixels) / r;
}
