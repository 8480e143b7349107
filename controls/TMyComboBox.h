#pragma once
// The station's combo boxes: selection by item text, a selection event that also tells
// which item was selected before, and the grid's cell-editor forms.
#include "platform/Events.h"

#include <QComboBox>

using TMyComboBoxEventSelected = std::function<void(QObject* Sender, int PriorItemIndex)>;
using TMouseWheelEvent = std::function<void(QObject* Sender, TShiftState Shift, int WheelDelta, QPoint MousePos, bool& Handled)>;

class TMyComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TMyComboBox(QWidget* Parent = nullptr);

    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int Index) { setCurrentIndex(Index); }
    // Selects the first item whose text equals Value exactly; -1 (and no change) when none.
    int SetValue(const QString& Value);
    QString TextValue() const { return currentText(); }
    void SetTextValue(const QString& Value) { SetValue(Value); }
    int PriorItemIndex() const { return FPriorItemIndex; }
    void SetPriorItemIndex(int Value) { FPriorItemIndex = Value; }

    TNotifyEvent OnSelect;
    TMyComboBoxEventSelected OnSelected;

protected:
    virtual void Loaded();
    void Selected();

    int FPriorItemIndex = -1;
};

// The combo box as a grid cell editor: the grid fills its event slots; the wheel does nothing.
class TGridComboBox : public TMyComboBox {
    Q_OBJECT
public:
    explicit TGridComboBox(QWidget* Parent = nullptr);

    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;
    TMouseWheelEvent OnMouseWheel;  // never raised: wheel turns are swallowed

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
};

// The combo box with pictures as a grid cell editor.
class TGridComboBoxEx : public QComboBox {
    Q_OBJECT
public:
    explicit TGridComboBoxEx(QWidget* Parent = nullptr) : QComboBox(Parent) {}
    int SetValue(const QString& Value);
};

class TAutomaticText {
public:
    bool Enabled = false;
    int Position() const { return FPosition; }
    void SetPosition(int Value) { FPosition = Value < 0 ? -1 : Value; }

private:
    int FPosition = -1;  // -1: append
};

// A combo box that can refuse the keyboard, ignore the wheel, and keep a text that is
// not among its items as an item of its own.
class TWexoComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TWexoComboBox(QWidget* Parent = nullptr);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool MouseWheel() const { return FMouseWheel; }
    void SetMouseWheel(bool Value) { FMouseWheel = Value; }
    TAutomaticText& AutomaticText() { return FAutomaticText; }
    int ItemIndex() const { return currentIndex(); }
    QString Text() const { return currentText(); }
    void SetText(const QString& Value);

    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TMouseWheelEvent OnMouseWheel;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    bool FReadOnly = false;
    bool FMouseWheel = true;
    TAutomaticText FAutomaticText;
    int FOncekiYer = -1;  // item that holds the automatic text
};
