#pragma once
// A picture control whose Gif settings start and stop the animation of a GIF picture
// and pass its speed and looping on to the player.
#include "core/TGraphic.h"

#include <QWidget>
#include <memory>

class QBuffer;
class QMovie;
class TWexoGifImage;

enum TGIFAnimationLoop { glDisabled, glEnabled, glContinously };

class TWexoGif {
public:
    explicit TWexoGif(TWexoGifImage* Image) : FImage(Image) {}

    bool Animate() const { return FAnimate; }
    // Taken for a GIF of two frames or more; a GIF of one frame turns it off; any other
    // picture leaves it as it is.
    void SetAnimate(bool Value);
    // Percent of the GIF's own frame delays; the player runs at 0 to 1000.
    int AnimationSpeed() const { return FAnimationSpeed; }
    void SetAnimationSpeed(int Value);
    // glDisabled plays once, glEnabled as often as the file says, glContinously forever.
    TGIFAnimationLoop AnimateLoop() const { return FAnimateLoop; }
    void SetAnimateLoop(TGIFAnimationLoop Value);

    TWexoGifImage* Image() const { return FImage; }

private:
    friend class TWexoGifImage;
    bool FAnimate = false;
    int FAnimationSpeed = 0;
    TGIFAnimationLoop FAnimateLoop = glContinously;
    TWexoGifImage* FImage;
};

class TWexoGifImage : public QWidget {
public:
    explicit TWexoGifImage(QWidget* Parent = nullptr);
    ~TWexoGifImage() override;

    TWexoGif& Gif() { return *FGif; }
    const TGraphic* Picture() const { return FPicture.get(); }
    // A copy of Graphic (null empties the picture); a running animation stops.
    void SetPicture(const TGraphic* Graphic);

    // The GIF player's state: frames, the one shown, running, speed (0 to 1000).
    int FrameCount() const;
    int CurrentFrame() const;
    bool Animating() const;
    int GifAnimationSpeed() const { return FGifSpeed; }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    friend class TWexoGif;
    void StartAnimation(bool On);
    void ApplySpeed(int Value);
    void FrameShown(int Frame);

    std::unique_ptr<TWexoGif> FGif;
    std::unique_ptr<TGraphic> FPicture;
    QBuffer* FBuffer = nullptr;
    QMovie* FMovie = nullptr;
    int FGifSpeed = 100;
};
