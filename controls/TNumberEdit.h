#pragma once
// A 64-bit whole-number edit with a lower and an upper limit. It takes digits and a
// leading minus only, keeps Value in step with the text, refuses with a beep a digit
// that takes the value out of range, and clamps the value when it is set and when the
// edit is left.
#include "platform/Events.h"

#include <QLineEdit>
#include <cstdint>
#include <functional>

class TNumberEditValue {
public:
    int64_t MaxValue() const { return FMaxValue; }
    // Taken only above MinValue; then OnChange.
    void SetMaxValue(int64_t Value);
    int64_t MinValue() const { return FMinValue; }
    // Taken only below MaxValue; then OnChange.
    void SetMinValue(int64_t Value);

    std::function<void()> OnChange;

private:
    int64_t FMaxValue = INT64_MAX;
    int64_t FMinValue = 0;
};

class TNumberEdit : public QLineEdit {
public:
    explicit TNumberEdit(QWidget* Parent = nullptr);

    int64_t Value() const { return FValue; }
    // Clamped to the limits; 0 shows as an empty text unless ShowIsZero.
    void SetValue(int64_t Value);
    TNumberEditValue& Value_Limit() { return FValue_Limit; }
    bool ShowIsZero() const { return FShowIsZero; }
    void SetShowIsZero(bool Value) { FShowIsZero = Value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void KeyPress(QChar& Key);
    void Change();
    void LimitChanged();
    int64_t Clamped(int64_t Value) const;

    int64_t FValue = 0;
    TNumberEditValue FValue_Limit;
    bool FShowIsZero = false;
    bool FCtrlBasili = false;
    bool FInChange = false;
};
