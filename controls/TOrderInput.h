#pragma once
// A masked edit with its caption label to the left or above, laid out in one control.
// Resizing the control squeezes the edit beside or below the label; switching the caption
// on or off (or changing it) grows or shrinks the control around the edit instead.
#include "controls/TOrderEdit.h"
#include "core/Types.h"
#include "platform/Events.h"
#include "platform/TColor.h"
#include "platform/TFont.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

class TOrderInput;

enum TEditAlign { aLeft, aTop };

// Caption settings; owned by the input. Changes re-lay out the input once it has been
// painted; before that (while the window is being built) they only store the values.
class TEditCaption {
public:
    explicit TEditCaption(TOrderInput* Owner) : FGuncelAdr(Owner) {}

    const QString& Text() const { return FText; }
    void SetText(const QString& Value);
    // Pixel width of the text, measured at each layout.
    int Width() const { return FWidth; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& Value);
    TEditAlign Align() const { return FAlign; }
    void SetAlign(TEditAlign Value);
    TOrderInput* Owner() const { return FGuncelAdr; }

private:
    friend class TOrderInput;
    void Changed();

    QString FText = QStringLiteral("Başlık");
    int FWidth = 0;
    bool FVisible = true;
    TColor FColor = clBtnFace;
    TFont FFont;
    TEditAlign FAlign = aTop;
    TOrderInput* FGuncelAdr;
    bool FILKYukleme = true;  // until the input has painted once
};

// The inner edit: a click into a number keeps the caret where the edit put it (the end).
// LengthInput also limits the length of free text typed into it.
class T_OrderEdit : public TOrderEdit {
public:
    using TOrderEdit::TOrderEdit;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;

private:
    bool IsNumber() const;
    // Characters of Text that still fit under the length limit.
    int Room() const;
};

class TOrderInput : public QWidget {
public:
    using TContextPopupEvent = std::function<void(QObject* Sender, QPoint MousePos, bool& Handled)>;

    explicit TOrderInput(QWidget* Parent = nullptr);
    ~TOrderInput() override;

    // Binds the inner edit's events to this control's (an input built in code calls it
    // once, as a window loaded from its form would have).
    void Loaded();

    QString Text() const;
    void SetText(const QString& Value);
    TOrderEditType& EditType();
    void SetEditType(const TOrderEditType& Value);
    // The text length limit in force (LengthInput; 0 none).
    int MaxLength() const { return FEdit->EditType().LengthInput; }
    TEditCaption& Caption() { return FCaption; }
    // Takes over the settings of another caption while the label is shown.
    void SetCaption(const TEditCaption& Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& Value);
    bool BorderStyle() const { return FEdit->hasFrame(); }  // true: single border
    void SetBorderStyle(bool Single);
    bool Enabled() const { return FEdit->isEnabled(); }
    void SetEnabled(bool Value);
    bool ReadOnly() const { return FEdit->isReadOnly(); }
    void SetReadOnly(bool Value);
    QChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(QChar Value);
    bool TabStop() const { return FEdit->focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool Value);
    int SelStart() const;
    void SetSelStart(int Value);
    int SelLength() const;
    void SetSelLength(int Value);
    QString SelText() const { return FEdit->selectedText(); }
    void SetSelText(const QString& Value);
    TDateTime Time() const;
    void SetTime(TDateTime Value);

    T_OrderEdit* Edit() const { return FEdit; }
    QLabel* Label() const { return FLabel; }

    TNotifyEvent OnChange, OnClick, OnDblClick, OnEnter, OnExit;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TContextPopupEvent OnContextPopup;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class TEditCaption;
    // Caption width and height (text height + 1) in the caption's font.
    void Measure(int& Height);
    // Makes the label when missing and gives it the caption's settings; its width.
    int SetUpLabel();
    void Place(int LabelWidth, int CaptionHeight);
    void LayOut();
    void FitToCaption();
    void RemoveCaption();
    void FreeLabel();

    T_OrderEdit* FEdit;
    QPointer<QLabel> FLabel;
    TEditCaption FCaption;
    bool FCagriDrm = false;  // sizing children or itself: resizes do not lay out again
    bool FLaidOut = false;
    TColor FColor = clWhite;
    TFont FFont;
    QChar FPasswordChar;
};
