/*
 * Paints gradients onto small in-memory images and reads single pixels back. The image tests start
 * from Draw, which floods the image with a marker colour first, so a pixel still in that colour
 * was left alone by the gradient. Colours passed in keep red in the lowest byte, unlike the pixels
 * read back, so 0x0000FF goes in as pure red.
 */
#include "core/tarnGradient.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {
// The alpha byte must be FF, because pixel() reports RGB32 pixels as opaque and the tests compare
// the whole value.
constexpr QRgb Background = 0xFF00FF00;  // green, a colour no gradient below uses

QImage Draw(int w, int h, TColor from, TColor to, TGradientDrawType type)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Background);
    QPainter p(&img);
    tarnGradient::GradientDraw(p, QRect(0, 0, w, h), from, to, type);
    return img;
}

int Red(const QImage& img, int x, int y) { return qRed(img.pixel(x, y)); }
}

TEST(Gradient, MulDivRoundsHalvesAwayFromZeroAndFailsOnZero)
{
    EXPECT_EQ(tarnGradient::MulDiv(1, 3, 2), 2);
    EXPECT_EQ(tarnGradient::MulDiv(-1, 3, 2), -2);
    EXPECT_EQ(tarnGradient::MulDiv(255, 100, 256), 100);
    EXPECT_EQ(tarnGradient::MulDiv(127, 100, 256), 50);
    EXPECT_EQ(tarnGradient::MulDiv(5, 5, 0), -1);
    // The product is 2^33, so it needs 64 bits before the division by 16 brings it to 2^29.
    EXPECT_EQ(tarnGradient::MulDiv(1 << 30, 8, 16), 1 << 29);  // no 32-bit overflow
}

TEST(Gradient, RgbColorsAreStartChannelsAndEndMinusStart)
{
    // Red is 0x40 - 0x30 = 0x10; green falls from 0x20 to 0, so the differences are signed.
    const TRGBColors c = tarnGradient::GetRGBColors(0x102030, 0x000040);
    EXPECT_EQ(c.FromR, 0x30);
    EXPECT_EQ(c.FromG, 0x20);
    EXPECT_EQ(c.FromB, 0x10);
    EXPECT_EQ(c.DiffR, 0x10);
    EXPECT_EQ(c.DiffG, -0x20);
    EXPECT_EQ(c.DiffB, -0x10);
}

TEST(Gradient, EqualColoursFillTheWholeRectangleFlat)
{
    // gdtHorizontal is not in the list: it leaves the last row unpainted, so the check of all
    // pixels would fail for it.
    for (auto type : {gdtVertical, gdtEllipse, gdtRectangle, gdtVertCenter, gdtHorCenter}) {
        SCOPED_TRACE(int(type));
        const QImage img = Draw(30, 20, 0x00D8E9ED, 0x00D8E9ED, type);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(img.pixel(x, y), qRgb(0xED, 0xE9, 0xD8)) << x << "," << y;
    }
}

TEST(Gradient, VerticalOver256RowsStepsOneRedValuePerRow)
{
    const QImage img = Draw(4, 256, clBlack, 0x0000FF, gdtVertical);
    for (int y = 0; y < 256; ++y) {
        ASSERT_EQ(Red(img, 0, y), y);
        ASSERT_EQ(qGreen(img.pixel(3, y)), 0);
        ASSERT_EQ(qBlue(img.pixel(3, y)), 0);
    }
}

TEST(Gradient, VerticalOver100RowsSkipsStepsThatCoverNoRow)
{
    const QImage img = Draw(4, 100, clBlack, 0x0000FF, gdtVertical);
    // Step i starts at row i * 100 / 256, rounded. Step 1 runs from 0.39 to 0.78, so from 0 to 1,
    // and is the first to fill row 0. Step 129 runs from 50.39 to 50.78, so from 50 to 51.
    EXPECT_EQ(Red(img, 0, 0), 1);     // step 0 paints nothing
    EXPECT_EQ(Red(img, 0, 50), 129);  // steps 127 and 128 paint nothing
    EXPECT_EQ(Red(img, 0, 99), 254);  // step 255 paints nothing
}

TEST(Gradient, HorizontalThroughBoundsLeavesTheLastRowUnpainted)
{
    const QImage img = Draw(256, 10, clBlack, 0xFF0000, gdtHorizontal);
    for (int y = 0; y <= 8; ++y) {
        EXPECT_EQ(qBlue(img.pixel(0, y)), 0);
        EXPECT_EQ(qBlue(img.pixel(128, y)), 128);
        EXPECT_EQ(qBlue(img.pixel(255, y)), 255);
    }
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(img.pixel(x, 9), Background);
}

TEST(Gradient, VertCenterMeetsInTheMiddleRows)
{
    const TColor from = 0x000000, to = 0x0000FF;
    const QImage even = Draw(5, 10, from, to, gdtVertCenter);
    EXPECT_EQ(Red(even, 2, 0), 0);
    EXPECT_EQ(Red(even, 2, 9), 0);
    EXPECT_EQ(Red(even, 2, 4), 255);
    EXPECT_EQ(Red(even, 2, 5), 255);
    EXPECT_EQ(Red(even, 2, 1), Red(even, 2, 8));  // mirrored
    // An even height has two middle rows that reach the end colour, an odd height has one: 11 rows
    // peak at row 5 alone.
    const QImage odd = Draw(5, 11, from, to, gdtVertCenter);
    EXPECT_EQ(Red(odd, 2, 5), 255);
    EXPECT_LT(Red(odd, 2, 4), 255);
    EXPECT_LT(Red(odd, 2, 6), 255);
    EXPECT_EQ(Red(odd, 2, 0), 0);
    EXPECT_EQ(Red(odd, 2, 10), 0);
    // one row high: nothing painted
    const QImage flat = Draw(5, 1, from, to, gdtVertCenter);
    EXPECT_EQ(flat.pixel(2, 0), Background);
}

TEST(Gradient, HorCenterMeetsInTheMiddleColumns)
{
    const QImage img = Draw(10, 3, 0x000000, 0x0000FF, gdtHorCenter);
    EXPECT_EQ(Red(img, 0, 1), 0);
    EXPECT_EQ(Red(img, 9, 1), 0);
    EXPECT_EQ(Red(img, 4, 1), 255);
    EXPECT_EQ(Red(img, 5, 1), 255);
    EXPECT_EQ(Red(img, 2, 2), Red(img, 7, 2));
    EXPECT_EQ(Draw(1, 3, 0, 0xFF, gdtHorCenter).pixel(0, 1), Background);
}

TEST(Gradient, RectangleGoesFromTheEdgesToTheCentre)
{
    // Half of 100 pixels over 256 steps is 0.195 a step. After 5 steps the inset is 0.98, still
    // under a pixel, and after 6 it is 1.17, so the corner keeps the colour of step 5.
    const QImage img = Draw(100, 100, 0x000000, 0xFFFFFF, gdtRectangle);
    // the first rectangles shrink by a fifth of a pixel a step: steps 0 to 5 cover the corners
    EXPECT_EQ(img.pixel(0, 0), qRgb(5, 5, 5));
    EXPECT_EQ(img.pixel(99, 0), qRgb(5, 5, 5));
    EXPECT_EQ(img.pixel(0, 99), qRgb(5, 5, 5));
    EXPECT_EQ(img.pixel(50, 50), qRgb(255, 255, 255));
    EXPECT_LT(Red(img, 25, 50), Red(img, 40, 50));
    EXPECT_EQ(Red(img, 25, 50), Red(img, 50, 25));
}

TEST(Gradient, EllipseGoesFromOutsideToTheCentre)
{
    const QImage img = Draw(90, 90, 0x000000, 0xFFFFFF, gdtEllipse);
    EXPECT_LT(Red(img, 0, 0), 50);
    EXPECT_GE(Red(img, 45, 45), 240);
    EXPECT_LT(Red(img, 0, 0), Red(img, 20, 45));
    EXPECT_LT(Red(img, 20, 45), Red(img, 45, 45));
    EXPECT_EQ(Red(img, 20, 45), Red(img, 45, 20));
    // the pen the caller had is given back
    QImage other(10, 10, QImage::Format_RGB32);
    QPainter p(&other);
    // Red and 3 wide both differ from a painter's default pen, so a pen that was merely reset
    // would fail the checks below.
    p.setPen(QPen(Qt::red, 3));
    tarnGradient::DrawEllipse(p, 0, 0, 10, 10, 0, 0xFFFFFF);
    EXPECT_EQ(p.pen().color(), QColor(Qt::red));
    EXPECT_EQ(p.pen().width(), 3);
}
