/*
 * Paints the control in up to two steps: first a composed bitmap when FArkaPlan holds one, then
 * the background picture over it. The picture is drawn at each paint while the setting asks for
 * it, or for a single paint after DrawBackgroundImage. Both ways end in PaintBackground, which
 * draws nothing while the layers play.
 */
#include "controls/TLayers.h"

#include <QPainter>

TLayers::TLayers(QWidget* Parent) : QWidget(Parent) {}

TLayers::~TLayers() = default;

void TLayers::SetBackgroundImage(const TGraphic* Graphic)
{
    FBackgroundImage = Graphic ? Graphic->Clone() : nullptr;
}

void TLayers::SetArka_Plani_Paint_Olayinda_Ciz(bool Value)
{
    FArka_Plani_Paint_Olayinda_Ciz = Value;
    update();
}

void TLayers::DrawBackgroundImage()
{
    if (!FBackgroundImage || FBackgroundImage->Empty() || Playing())
        return;
    FDrawBackgroundOnce = true;
    update();
}

void TLayers::PaintBackground(QPainter& Canvas)
{
    if (!FBackgroundImage || FBackgroundImage->Empty() || Playing())
        return;
    if (FStretchBackground)
        FBackgroundImage->Draw(Canvas, QRect(0, 0, width(), height()));
    else
        FBackgroundImage->Draw(Canvas, QRect(0, 0, FBackgroundImage->Width(), FBackgroundImage->Height()));
}

void TLayers::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    if (!FArkaPlan.Empty()) {
        TBitmap work = FArkaPlan;
        if (FPoz > -1) {
            QPainter on(&work.Canvas());
            FSahne.Draw(on, QRect(FDrawLeft, 0, FSahne.Width(), FSahne.Height()));
        }
        work.Draw(canvas, QRect(0, 0, work.Width(), work.Height()));
    }
    if (FArka_Plani_Paint_Olayinda_Ciz || FDrawBackgroundOnce)
        PaintBackground(canvas);
    // Cleared even when nothing was drawn, so several requests made before one paint count as one.
    FDrawBackgroundOnce = false;
}
