/*
 * Checks two picture controls mostly by the pixels they paint: one that plays GIFs and one that
 * draws a background picture. The GIFs are built in memory, with one frame or two, so the colour
 * expected at each step is known. Animation runs on the event loop, so the tests wait for a frame
 * to come up instead of counting time.
 */
#include "controls/TLayers.h"
#include "controls/TWexoGifImage.h"
#include "tests/support/TTestWindow.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
// A 1x1 GIF of two frames (white, then black), 100 ms each, looping forever.
TBytes TwoFrameGif(bool secondFrame = true)
{
    TBytes b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    const TBytes loop = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    b.insert(b.end(), loop.begin(), loop.end());
    for (uint8_t code : {uint8_t(0x44), uint8_t(0x4C)}) {  // LZW data of colour 0, of colour 1
        const TBytes frame = {0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, code, 1, 0};
        b.insert(b.end(), frame.begin(), frame.end());
        // Leaving after the first frame still lets the closing byte be added, which gives a GIF
        // with nothing to animate.
        if (!secondFrame)
            break;
    }
    b.push_back(0x3B);
    return b;
}

TGIFImage Gif(bool secondFrame = true)
{
    TGIFImage g;
    g.LoadFromBytes(TwoFrameGif(secondFrame));
    return g;
}

// Behind has to equal the colour the grab fills in before painting, or unpainted pixels are not
// recognised.
constexpr QRgb PictureWhite = 0xFFFFFFFF, Black = 0xFF000000, Red = 0xFFFF0000, Behind = 0xFFFF00FF;
}  // namespace

TEST(TWexoGifImage, AnimatedGifAdvancesFrames)
{
    TTestWindow window;
    auto* image = new TWexoGifImage(&window);
    // The control is as large as the picture, so pixel (0, 0) shows the whole frame.
    image->resize(1, 1);
    const TGIFImage gif = Gif();
    image->SetPicture(&gif);
    ASSERT_TRUE(window.ShowActive());
    ASSERT_EQ(image->FrameCount(), 2);
    EXPECT_EQ(TTestWindow::Grab(image).pixel(0, 0), PictureWhite);
    EXPECT_FALSE(image->Animating());

    image->Gif().SetAnimate(true);
    EXPECT_TRUE(image->Gif().Animate());
    // 5000 ms is only the upper limit; the wait ends as soon as the frame changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->CurrentFrame() == 1; }, 5000));
    EXPECT_EQ(TTestWindow::Grab(image).pixel(0, 0), Black);
    // Looping forever comes back to the first frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->CurrentFrame() == 0; }, 5000));
    image->Gif().SetAnimate(false);
    EXPECT_FALSE(image->Animating());

    // Played once, the last frame stays.
    image->Gif().SetAnimateLoop(glDisabled);
    image->Gif().SetAnimate(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !image->Animating(); }, 5000));
    EXPECT_EQ(image->CurrentFrame(), 1);
}

TEST(TWexoGifImage, SettingsFollowThePictureKind)
{
    TWexoGifImage image;
    // Nothing to animate: the settings are not taken.
    image.Gif().SetAnimationSpeed(50);
    EXPECT_EQ(image.Gif().AnimationSpeed(), 0);

    const TGIFImage still = Gif(false);
    image.SetPicture(&still);
    image.Gif().SetAnimate(true);
    // A picture with a single frame refuses the setting just as an empty control does.
    EXPECT_FALSE(image.Gif().Animate());

    const TGIFImage gif = Gif();
    image.SetPicture(&gif);
    image.Gif().SetAnimate(true);
    image.Gif().SetAnimationSpeed(5000);
    EXPECT_EQ(image.Gif().AnimationSpeed(), 5000);
    // The setting keeps the number it was given, while the speed the control reports is limited:
    // 5000 becomes 1000.
    EXPECT_EQ(image.GifAnimationSpeed(), 1000);

    TBitmap bmp(2, 2);
    image.SetPicture(&bmp);
    image.Gif().SetAnimate(false);
    // With a bitmap the settings are frozen: the true left from the GIF stays, and the loop mode
    // set below is not taken either.
    EXPECT_TRUE(image.Gif().Animate());
    image.Gif().SetAnimateLoop(glEnabled);
    EXPECT_EQ(image.Gif().AnimateLoop(), glContinously);
}

TEST(TLayers, BackgroundPicture)
{
    TTestWindow window;
    auto* layers = new TLayers(&window);
    layers->resize(50, 40);
    TBitmap red(2, 2);
    red.Canvas().fill(Red);
    layers->SetBackgroundImage(&red);
    ASSERT_TRUE(window.ShowActive());
    EXPECT_EQ(layers->Count(), 0);
    EXPECT_FALSE(layers->Playing());

    // Without drawing at paint only what lies behind shows (the grab fills it magenta).
    QImage shot = TTestWindow::Grab(layers);
    EXPECT_EQ(shot.pixel(0, 0), Behind);
    EXPECT_EQ(shot.pixel(49, 39), Behind);

    layers->SetArka_Plani_Paint_Olayinda_Ciz(true);
    shot = TTestWindow::Grab(layers);
    EXPECT_EQ(shot.pixel(1, 1), Red);
    // The picture is drawn once in its own size of 2x2, so (1, 1) is its last pixel and (2, 2)
    // lies outside it.
    EXPECT_EQ(shot.pixel(2, 2), Behind);

    layers->SetStretchBackground(true);
    // The second size is far from square: a 2x2 picture stretched in proportion would cover only
    // 7x7 of 7x90, so a red far corner shows that both directions stretch independently.
    for (QSize size : {QSize(50, 40), QSize(7, 90)}) {
        layers->resize(size);
        shot = TTestWindow::Grab(layers);
        EXPECT_EQ(shot.pixel(0, 0), Red);
        EXPECT_EQ(shot.pixel(size.width() - 1, size.height() - 1), Red);
    }
}
