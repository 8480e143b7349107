/*
 * Shows a picture and, for a GIF, plays it with a QMovie that reads from a buffer in memory. The
 * settings object keeps the requested values while the widget owns the player, and the setters do
 * nothing until a GIF has been loaded. Every frame the player reports causes a repaint, and the
 * loop mode is looked up as playback reaches its end.
 */
#include "controls/TWexoGifImage.h"

#include "core/tarnSistem.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QMovie>
#include <QPainter>
#include <algorithm>

void TWexoGif::SetAnimate(bool Value)
{
    if (Value == FAnimate || !FImage->FMovie)
        return;
    if (FImage->FrameCount() < 2) {
        FAnimate = false;
        return;
    }
    FAnimate = Value;
    try {
        FImage->StartAnimation(Value);
    } catch (...) {
        // The new value stays even when the player refuses.
    }
    // Pending events run before the setter returns, so other handlers may be called from here.
    QCoreApplication::processEvents();
}

void TWexoGif::SetAnimationSpeed(int Value)
{
    if (Value == FAnimationSpeed || !FImage->FMovie)
        return;
    FAnimationSpeed = Value;
    FImage->ApplySpeed(Value);
}

void TWexoGif::SetAnimateLoop(TGIFAnimationLoop Value)
{
    if (Value == FAnimateLoop || !FImage->FMovie)
        return;
    // Nothing is passed to the player; the frame and finish handlers read the mode when they run.
    FAnimateLoop = Value;
}

TWexoGifImage::TWexoGifImage(QWidget* Parent) : QWidget(Parent), FGif(std::make_unique<TWexoGif>(this)) {}

TWexoGifImage::~TWexoGifImage()
{
    tarnSistem::FreeAndNilSafe(FGif);
}

void TWexoGifImage::SetPicture(const TGraphic* Graphic)
{
    // The player goes first because it reads from the buffer.
    delete FMovie;
    FMovie = nullptr;
    delete FBuffer;
    FBuffer = nullptr;
    // The clone is made before the old picture is released, so passing the current picture works.
    FPicture = Graphic ? Graphic->Clone() : nullptr;
    if (FPicture && FPicture->Kind() == gtGif && !FPicture->Empty()) {
        const TBytes bytes = FPicture->SaveToBytes();
        FBuffer = new QBuffer(this);
        FBuffer->setData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        FMovie = new QMovie(FBuffer, "gif", this);
        FMovie->setCacheMode(QMovie::CacheAll);
        // Loads the first frame, so there is something to paint while the animation is off.
        FMovie->jumpToFrame(0);
        // The speed outlives the picture, and a new player has to be given it again.
        ApplySpeed(FGifSpeed);
        connect(FMovie, &QMovie::frameChanged, this, [this](int f) { FrameShown(f); });
        connect(FMovie, &QMovie::finished, this, [this] {
            // The file's own loop count is used up; forever means start over.
            if (FGif->Animate() && FGif->AnimateLoop() == glContinously)
                FMovie->start();
        });
        // A new GIF plays as the settings say.
        if (FGif->Animate()) {
            if (FrameCount() < 2)
                FGif->FAnimate = false;
            else
                StartAnimation(true);
        }
    }
    update();
}

int TWexoGifImage::FrameCount() const
{
    return FMovie ? FMovie->frameCount() : 0;
}

int TWexoGifImage::CurrentFrame() const
{
    return FMovie ? FMovie->currentFrameNumber() : -1;
}

bool TWexoGifImage::Animating() const
{
    return FMovie && FMovie->state() == QMovie::Running;
}

void TWexoGifImage::StartAnimation(bool On)
{
    if (On)
        FMovie->start();
    else
        FMovie->stop();
}

void TWexoGifImage::ApplySpeed(int Value)
{
    FGifSpeed = std::clamp(Value, 0, 1000);
    if (FMovie)
        FMovie->setSpeed(std::max(FGifSpeed, 1));  // the player cannot take 0
}

void TWexoGifImage::FrameShown(int Frame)
{
    // Played once: the last frame stays.
    if (FGif->AnimateLoop() == glDisabled && Frame == FrameCount() - 1)
        FMovie->stop();
    update();
}

void TWexoGifImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (FMovie)
        p.drawPixmap(0, 0, FMovie->currentPixmap());
    else if (FPicture)
        FPicture->Draw(p, QRect(0, 0, FPicture->Width(), FPicture->Height()));
}
