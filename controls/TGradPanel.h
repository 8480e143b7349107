#pragma once
// A panel that paints its whole area itself: a gradient background, an optional 3D
// frame that looks raised or pressed, and a caption drawn flat, raised or inset. It
// clicks like a button (mouse, Enter, Alt + the caption's accelerator letter).
#include "core/tarnGradient.h"
#include "platform/Events.h"
#include "platform/TAlignment.h"
#include "platform/TColor.h"
#include "platform/TFont.h"

#include <QImage>
#include <QWidget>

enum TGradientStyle { gsHorizontal, gsVertical, gsElliptic, gsRectangle, gsVertCenter, gsHorizCenter };
enum TTextStyle { tsNormal, tsRaised, tsInset };
enum TShadeType { stLight, stHeavy };
enum TPreset { None, GoldCoast, LimeBox, Aluminum, SunRise, BrassedOff };

class TGradPanel : public QWidget {
public:
    explicit TGradPanel(QWidget* Parent = nullptr);

    TColor DisabledColor() const { return FDisabledColor; }
    void SetDisabledColor(TColor Value) { SetColor(FDisabledColor, Value); }
    TColor BtnHiliteClr() const { return FBtnHiliteClr; }
    void SetBtnHiliteClr(TColor Value) { SetColor(FBtnHiliteClr, Value); }
    TColor BtnShadowClr() const { return FBtnShadowClr; }
    void SetBtnShadowClr(TColor Value) { SetColor(FBtnShadowClr, Value); }
    int BtnFrameSize() const { return FBtnFrameSize; }
    // Taken only when it leaves at least 5 pixels to the middle both ways.
    void SetBtnFrameSize(int Value);
    TColor TxtHiliteClr() const { return FTxtHiliteClr; }
    void SetTxtHiliteClr(TColor Value) { SetColor(FTxtHiliteClr, Value); }
    TColor TxtShadowClr() const { return FTxtShadowClr; }
    void SetTxtShadowClr(TColor Value) { SetColor(FTxtShadowClr, Value); }
    TColor BeginColor() const { return FBeginClr; }
    void SetBeginColor(TColor Value) { SetColor(FBeginClr, Value); }
    TColor EndColor() const { return FEndClr; }
    void SetEndColor(TColor Value) { SetColor(FEndClr, Value); }
    // Stored only; painting does not read it.
    bool SwapColors() const { return FSwapClr; }
    void SetSwapColors(bool Value) { FSwapClr = Value; }
    bool ShowFocus() const { return FShowFocus; }
    void SetShowFocus(bool Value) { FShowFocus = Value; }
    TGradientStyle GradientStyle() const { return FGradientStyle; }
    void SetGradientStyle(TGradientStyle Value);
    TTextStyle TextStyle() const { return FTextStyle; }
    void SetTextStyle(TTextStyle Value);
    TShadeType TextShadeType() const { return FShadeType; }
    void SetTextShadeType(TShadeType Value);
    TPreset Presets() const { return FPreset; }
    // Applies a preset's look while the form is being designed; does nothing at run time.
    void SetPresets(TPreset Value);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& Value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    // The form designer's state: presets apply and no focus rectangle is drawn.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value) { FDesigning = Value; }

    // The pressed look (frame colours swapped, caption one pixel right and down).
    bool IsUp() const { return mUp; }
    bool IsClicking() const { return Clicking; }
    // What the last paint drew.
    const QImage& Bitmap() const { return bm; }
    // The caption as shown, accelerator marks removed (rebuilt at every paint).
    static QString StripAccelerators(const QString& Caption);

    virtual void Click();

    TNotifyEvent OnClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

protected:
    virtual void Paint();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void KeyDown(uint16_t& Key, TShiftState Shift);
    virtual void KeyPress(QChar& Key);

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void SetColor(TColor& Field, TColor Value);
    void DrawCaption(QPainter& P, int o, int dx, int dy, TColor Color);
    void UpdateShortcut();

    TColor FDisabledColor = clGrayText;
    TColor FBtnHiliteClr = clBtnHighlight;
    TColor FBtnShadowClr = clBtnShadow;
    int FBtnFrameSize = 0;
    TColor FTxtHiliteClr = clBtnHighlight;
    TColor FTxtShadowClr = clBtnShadow;
    TColor FBeginClr = 0xD8E9ED;
    TColor FEndClr = 0xD8E9ED;
    bool FSwapClr = true;
    bool FShowFocus = false;
    TGradientStyle FGradientStyle = gsVertCenter;
    TTextStyle FTextStyle = tsNormal;
    TShadeType FShadeType = stLight;
    bool mUp = true;
    bool Clicking = false;
    QImage bm;
    TPreset FPreset = None;
    QString Caption2;

    QString FCaption;
    bool FShowCaption = true;
    TAlignment FAlignment = taCenter;
    TFont FFont;
    bool FTabStop = false;
    bool FDesigning = false;
    bool FLeftHeld = false;  // a left press began here and is still held
    int FShortcutId = 0;
};
