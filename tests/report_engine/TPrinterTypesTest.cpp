/*
 * Checks the conversions between pixels, inches and millimetres, and the data types that carry an
 * element's size, looks and text. Screen and printer resolutions are shared values that the
 * conversions read when called, so the tests assign them first and hold a TKeep object from before
 * that change until their end. The element tests follow one set of properties through creation,
 * sharing, separation and release. The last test covers the count of elements in a model line.
 */
#include "report_engine/TPrinterTypes.h"

#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

struct TMeasureCase {
    const char* What;
    int ScreenDpi;
    int PrinterDpi;
    // A function rather than a value, because the conversion must run after the test has set the
    // resolutions; called while the table is built, it would see other ones. Returning double lets
    // whole pixels and inches share one table.
    std::function<double()> Call;
    double Expected;
};

class MeasuresTest : public ::testing::TestWithParam<TMeasureCase>
{
protected:
    // Built before the test body changes the resolutions and destroyed after it.
    TDeviceResolution::TKeep Keep;
};

TEST_P(MeasuresTest, ConvertsUnderTheInjectedResolution)
{
    const auto& c = GetParam();
    // The first two values are the resolution across and down, the last two the physical offsets.
    TDeviceResolution::Screen() = {c.ScreenDpi, c.ScreenDpi, 0, 0};
    TDeviceResolution::Printer() = {c.PrinterDpi, c.PrinterDpi, 0, 0};
    // The generated test names hold only an index, so What tells which row failed.
    EXPECT_NEAR(c.Call(), c.Expected, 1e-9) << c.What;
}

// Expected values follow a few rules. A 72 dpi device counts as 96 in both directions, but
// Screen_Pixel_To_Inch takes the screen as it is: 72 / 72 = 1. Halves round to the even pixel. An
// unknown axis or device gives -1. The default device has no pixel size (-1), yet turns pixels
// into inches at 96 whatever the real resolutions: 48 / 96 = 0.5 beside 120 and 600 dpi. A screen
// resolution of 0 gives 0 instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(
    Table, MeasuresTest,
    ::testing::Values(
        TMeasureCase{"1 inch on a 96 dpi screen", 96, 96, [] { return Inch_To_Pixel(orHorizontal, dvScreen, 1); }, 96},
        TMeasureCase{"48 px down a 96 dpi screen", 96, 96, [] { return Pixel_To_Inch(48, orVertical, dvScreen); }, 0.5},
        TMeasureCase{"72 dpi counts as 96", 72, 96, [] { return Inch_To_Pixel(orHorizontal, dvScreen, 1); }, 96},
        TMeasureCase{"72 dpi divides by 96", 72, 96, [] { return Pixel_To_Inch(96, orVertical, dvScreen); }, 1},
        TMeasureCase{"120 dpi screen", 120, 96, [] { return Inch_To_Pixel(orVertical, dvScreen, 1); }, 120},
        TMeasureCase{"half a pixel rounds to even 0", 96, 96,
                     [] { return Inch_To_Pixel(orHorizontal, dvScreen, 0.5 / 96); }, 0},
        TMeasureCase{"one and a half rounds to even 2", 96, 96,
                     [] { return Inch_To_Pixel(orHorizontal, dvScreen, 1.5 / 96); }, 2},
        TMeasureCase{"two and a half rounds to even 2", 96, 96,
                     [] { return Inch_To_Pixel(orHorizontal, dvScreen, 2.5 / 96); }, 2},
        TMeasureCase{"default device has no pixels", 96, 96, [] { return Inch_To_Pixel(orHorizontal, dvDefault, 1); },
                     -1},
        TMeasureCase{"default device divides by 96", 120, 600, [] { return Pixel_To_Inch(48, orVertical, dvDefault); },
                     0.5},
        TMeasureCase{"unknown axis", 96, 96, [] { return Inch_To_Pixel(TOrient(7), dvScreen, 1); }, -1},
        TMeasureCase{"unknown axis in inches", 96, 96, [] { return Pixel_To_Inch(10, TOrient(7), dvScreen); }, -1},
        TMeasureCase{"unknown device in inches", 96, 96, [] { return Pixel_To_Inch(10, orVertical, RptEngine::TDevice(9)); },
                     -1},
        TMeasureCase{"printer side", 96, 600, [] { return Inch_To_Pixel(orVertical, dvPrinter, 0.5); }, 300},
        TMeasureCase{"a 72 dpi printer counts as 96", 96, 72, [] { return Inch_To_Pixel(orVertical, dvPrinter, 1); },
                     96},
        TMeasureCase{"millimetres", 96, 96, [] { return MM_To_Pixel(orHorizontal, dvScreen, 25.4); }, 96},
        TMeasureCase{"A4 width in tenths of a millimetre", 96, 96, [] { return Inch_To_TenthMM(8.2677165354); },
                     2100},
        TMeasureCase{"screen inches keep a 72 dpi screen", 72, 96, [] { return Screen_Pixel_To_Inch(72); }, 1},
        TMeasureCase{"screen inches at 120 dpi", 120, 96, [] { return Screen_Pixel_To_Inch(60); }, 0.5},
        TMeasureCase{"a screen without resolution", 0, 96, [] { return Screen_Pixel_To_Inch(60); }, 0}),
    [](const auto& Info) { return "Case" + std::to_string(Info.index); });

TEST(Measures, PixelSizeOfAnElementInInches)
{
    TDeviceResolution::TKeep keep;
    TDeviceResolution::Screen() = {96, 96, 0, 0};
    // The arguments are left, top, width and height. Right and bottom are sums: (10 + 96) / 96 =
    // 1.10417 and (20 + 48) / 96 = 0.70833.
    const TPrinterSize s = Pixel_To_Printer_Size(10, 20, 96, 48);
    EXPECT_NEAR(s.Left, 0.10417, 1e-5);
    EXPECT_NEAR(s.Top, 0.20833, 1e-5);
    EXPECT_NEAR(s.Right, 1.10417, 1e-5);
    EXPECT_NEAR(s.Bottom, 0.70833, 1e-5);
    EXPECT_DOUBLE_EQ(s.Width, 1);
    EXPECT_DOUBLE_EQ(s.Height, 0.5);

    // Different resolutions across and down show a mixed-up axis at once.
    TDeviceResolution::Printer() = {300, 600, 12, 24};
    const TPixelRect r = Printer_Size_To_Pixel(s, dvPrinter);
    // 0.10417 in * 300 dpi = 31.25, rounded to 31. The physical offset of 12 is not part of the
    // result; callers get it separately from Physical_Offset.
    EXPECT_EQ(r.Left, 31);
    EXPECT_EQ(r.Right, 331);
    EXPECT_EQ(r.Width, 300);
    // Down the page 600 dpi counts: 0.20833 * 600 = 125 and 0.70833 * 600 = 425.
    EXPECT_EQ(r.Top, 125);
    EXPECT_EQ(r.Bottom, 425);
    EXPECT_EQ(r.Height, 300);
    EXPECT_EQ(Physical_Offset(orHorizontal, dvPrinter), 12);
    EXPECT_EQ(Physical_Offset(orVertical, dvPrinter), 24);
    EXPECT_EQ(Physical_Offset(orVertical, dvScreen), 0);
    // An unknown axis gives offset 0 here, not the -1 of the conversions.
    EXPECT_EQ(Physical_Offset(TOrient(4), dvPrinter), 0);

    // Takes a width and a height: right is 1 + 3 and bottom 2 + 4.
    const TPrinterSize p = Printer_Size(1, 2, 3, 4);
    EXPECT_DOUBLE_EQ(p.Right, 4);
    EXPECT_DOUBLE_EQ(p.Bottom, 6);
    // Takes the four edges instead, so the width is 15 - 5 and the height 26 - 6.
    const TPixelRect q = Pixel_Rect(5, 6, 15, 26);
    EXPECT_EQ(q.Width, 10);
    EXPECT_EQ(q.Height, 20);
}

TEST(PrinterControl, NewPropertiesAndDeepAssign)
{
    TPrinterControl source;
    source.Init();
    const auto& fresh = *source.Properties;
    EXPECT_TRUE(fresh.Transparent);
    EXPECT_TRUE(fresh.Visible);
    EXPECT_EQ(fresh.Color, clWhite);
    EXPECT_EQ(fresh.FocusPenStyle, psClear);
    // A text height of 13 px at 96 dpi, kept in inches.
    EXPECT_DOUBLE_EQ(fresh.Font.TextHeight, 13.0 / 96.0);
    EXPECT_EQ(fresh.Brush.Style, bsSolid);

    source.CtrlType = ctLabel;
    source.Name = QStringLiteral("Tarih");
    source.Data = QStringLiteral("01.01.2026");
    source.Properties->Brush.Color = clRed;
    source.Properties->Pen.Width = 3;
    source.Properties->Font.Font.Name = QStringLiteral("Arial");
    source.Properties->Font.Degree.DirectDegree = 90;
    source.Properties->Size.Width = 1.5;

    TPrinterControl copy;
    copy.Assign(source);
    // Shared until one side changes them; then each has its own.
    EXPECT_EQ(std::as_const(copy).Properties.get(), std::as_const(source).Properties.get());
    EXPECT_EQ(copy.Name, source.Name);
    EXPECT_EQ(copy.Data, source.Data);
    EXPECT_EQ(copy.Properties->Pen.Width, 3);
    EXPECT_EQ(copy.Properties->Font.Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(copy.Properties->Font.Degree.DirectDegree, 90);
    EXPECT_DOUBLE_EQ(copy.Properties->Size.Width, 1.5);

    // Writing through the copy has to give it properties of its own; otherwise these two lines
    // would also recolour the source and change its font.
    copy.Properties->Brush.Color = clBlue;
    copy.Properties->Font.Font.Name = QStringLiteral("Tahoma");
    EXPECT_EQ(source.Properties->Brush.Color, clRed);
    EXPECT_EQ(source.Properties->Font.Font.Name, QStringLiteral("Arial"));

    // a source without properties gives the defaults
    TPrinterControl bare;
    // Init was never called on this source, so it has no properties. Assigning it replaces the
    // blue brush with the default white one rather than keeping the old looks or leaving none.
    copy.Assign(bare);
    EXPECT_EQ(copy.Properties->Brush.Color, clWhite);
    // Final leaves the element without properties, so they must not be read until Init or Assign
    // supplies new ones.
    copy.Final();
    EXPECT_FALSE(copy.Properties);
    source.Final();
}

TEST(PrinterControl, SetFontMeasuresTheLineOnTheScreen)
{
    TPrinterControlProperties p;
    p.Set_Font(QStringLiteral("Tahoma"), 20, clNavy, fsBold | fsItalic);
    EXPECT_EQ(p.Font.Font.Name, QStringLiteral("Tahoma"));
    EXPECT_EQ(p.Font.Font.Size, 20);
    EXPECT_EQ(p.Font.Font.Color, clNavy);
    EXPECT_EQ(p.Font.Font.Style, fsBold | fsItalic);
    const double big = p.Font.TextHeight;
    p.Set_Font(QStringLiteral("Tahoma"), 8, clNavy, 0);
    // The measured height depends on the fonts installed, so only the order of the two sizes and a
    // height above zero are checked.
    EXPECT_GT(big, p.Font.TextHeight);
    EXPECT_GT(p.Font.TextHeight, 0);
}

// 0 means a line that exists but holds no elements; -1 means there is no such line, for an index
// past the end as well as a negative one.
TEST(ReportModelLines, ControlCountOutsideTheLines)
{
    TReportModelLines lines;
    lines.Add()->Controls.resize(2);
    lines.Add();
    EXPECT_EQ(lines.ControlCount(0), 2);
    EXPECT_EQ(lines.ControlCount(1), 0);
    EXPECT_EQ(lines.ControlCount(2), -1);
    EXPECT_EQ(lines.ControlCount(-1), -1);
}

} // namespace
