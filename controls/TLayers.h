#pragma once
// The main window's background picture, drawn stretched over the control or at its
// top-left corner. The layer frames and their player are kept as settings and events
// only: nothing fills the layers or starts a player.
#include "core/TGraphic.h"
#include "platform/TAlignment.h"
#include "platform/TColor.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

using TLayerChange = std::function<void(QObject* Sender, int LayerIndex)>;
using TLayerFinish = std::function<void(QObject* Sender, bool& Devam)>;

class TLayers : public QWidget {
public:
    explicit TLayers(QWidget* Parent = nullptr);
    ~TLayers() override;

    const TGraphic* BackgroundImage() const { return FBackgroundImage.get(); }
    // Takes a copy of Graphic (null empties the picture).
    void SetBackgroundImage(const TGraphic* Graphic);
    bool StretchBackground() const { return FStretchBackground; }
    void SetStretchBackground(bool Value) { FStretchBackground = Value; }
    // The background picture is drawn at every paint.
    bool Arka_Plani_Paint_Olayinda_Ciz() const { return FArka_Plani_Paint_Olayinda_Ciz; }
    void SetArka_Plani_Paint_Olayinda_Ciz(bool Value);

    // Stored settings that no drawing reads.
    TColor BackgroundColor = clWhite;
    TAlignment Alignment = taLeftJustify;
    int DrawWidth = 0;
    int DrawHeight = 0;
    bool Transparent = false;
    unsigned Rate = 175;  // pause between two layer frames, ms

    int Count() const { return int(FLayers.size()); }
    bool Playing() const { return !FStop; }
    // Draws the background picture once (at the next paint) when the layers are not playing.
    void DrawBackgroundImage();

    TLayerChange OnLayerChange;
    TLayerFinish OnLayerFinish;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void PaintBackground(QPainter& Canvas);

    std::unique_ptr<TGraphic> FBackgroundImage;
    TBitmap FSahne;
    TBitmap FArkaPlan;
    std::vector<std::unique_ptr<TJPEGImage>> FLayers;
    bool FStop = true;
    bool FStretchBackground = false;
    int FDrawLeft = 0;
    int FPoz = -1;
    bool FArka_Plani_Paint_Olayinda_Ciz = false;
    bool FDrawBackgroundOnce = false;
};
