/*
 * A number edit that filters twice: KeyPress refuses characters as they are typed, and Change
 * cleans the whole text after any change, pasted or set by code. Change is also where the text
 * becomes FValue, so SetValue runs through it as well by way of setText. A value below the lower
 * limit may stand while the user types; focusOutEvent brings it into range before OnExit.
 */
#include "controls/TNumberEdit.h"

#include "platform/TKeyAdapter.h"
#include "platform/TMessageSink.h"

#include <QFocusEvent>
#include <algorithm>
#include <QKeyEvent>

void TNumberEditValue::SetMaxValue(int64_t Value)
{
    // The minimum stays strictly below the maximum, which std::clamp relies on. The order of calls
    // matters: to go from 0..10 to 20..30, set the maximum first, since a minimum of 20 is refused
    // while the maximum is 10.
    if (Value <= FMinValue)
        return;
    FMaxValue = Value;
    if (OnChange)
        OnChange();
}

void TNumberEditValue::SetMinValue(int64_t Value)
{
    if (Value >= FMaxValue)
        return;
    FMinValue = Value;
    if (OnChange)
        OnChange();
}

TNumberEdit::TNumberEdit(QWidget* Parent) : QLineEdit(Parent)
{
    FValue_Limit.OnChange = [this] { LimitChanged(); };
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
}

int64_t TNumberEdit::Clamped(int64_t Value) const
{
    return std::clamp(Value, FValue_Limit.MinValue(), FValue_Limit.MaxValue());
}

void TNumberEdit::SetValue(int64_t Value)
{
    FValue = Clamped(Value);
    // A changed text runs Change, which reads FValue back from it (empty reads as 0) and raises
    // OnChange. An unchanged text raises nothing.
    setText(FValue == 0 && !FShowIsZero ? QString() : QString::number(FValue));
}

void TNumberEdit::LimitChanged()
{
    if (FValue < FValue_Limit.MinValue())
        SetValue(FValue_Limit.MinValue());
    else if (FValue > FValue_Limit.MaxValue())
        SetValue(FValue_Limit.MaxValue());
}

void TNumberEdit::keyPressEvent(QKeyEvent* Event)
{
    bool discarded = false;
    TKeyAdapter::Dispatch(
        *Event,
        [&](uint16_t& Key, TShiftState Shift) {
            FCtrlBasili = Shift & ssCtrl;
            if (OnKeyDown)
                OnKeyDown(this, Key, Shift);
        },
        [&](QChar& Key) {
            KeyPress(Key);
            discarded = Key.isNull();
        });
    if (!discarded)
        QLineEdit::keyPressEvent(Event);
}

void TNumberEdit::keyReleaseEvent(QKeyEvent* Event)
{
    FCtrlBasili = false;
    TKeyAdapter::DispatchUp(*Event, [&](uint16_t& Key, TShiftState Shift) {
        if (OnKeyUp)
            OnKeyUp(this, Key, Shift);
    });
    QLineEdit::keyReleaseEvent(Event);
}

void TNumberEdit::KeyPress(QChar& Key)
{
    // With Ctrl held the character is not filtered, so shortcuts such as copy and paste get
    // through. Change cleans what was pasted.
    if (FCtrlBasili) {
        if (OnKeyPress)
            OnKeyPress(this, Key);
        return;
    }
    const char16_t c = Key.unicode();
    if (c != 8 && c != u'-' && !(c >= u'0' && c <= u'9')) {
        if (OnKeyPress)
            OnKeyPress(this, Key);
        // Cleared after the handler, so OnKeyPress sees a refused character but cannot let it in.
        Key = QChar();
        return;
    }
    // Typing replaces a selection, so its start counts rather than the cursor: with all of "12"
    // selected, a minus is taken although the cursor is at 2.
    if (c == u'-' && (hasSelectedText() ? selectionStart() : cursorPosition()) != 0) {
        Key = QChar();
        return;
    }
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

namespace {
// The text as a 64-bit whole number, 0 for no number. Overflow tells a number past the
// 64-bit range, which no limit can hold.
int64_t ReadNumber(const QString& S, bool& Overflow)
{
    bool ok = false;
    const qlonglong v = S.toLongLong(&ok);
    // S holds digits and at most a leading minus here, so a failed reading of anything but an
    // empty text or a lone minus means too many digits.
    Overflow = !ok && !S.isEmpty() && S != QLatin1String("-");
    return ok ? v : 0;
}
}  // namespace

void TNumberEdit::Change()
{
    // The setText calls below raise textChanged again; without this guard Change would call
    // itself.
    if (FInChange)
        return;
    FInChange = true;
    const int p = cursorPosition();
    const QString text = this->text();
    QString S;
    for (QChar ch : text)
        if (ch == u'-' || (ch >= u'0' && ch <= u'9'))
            S += ch;
    // One leading minus survives: "--5" becomes "-5" and "1-2" becomes "12".
    const bool negative = S.startsWith(u'-');
    S.remove(u'-');
    if (negative)
        S.prepend(u'-');

    bool overflow = false;
    FValue = ReadNumber(S, overflow);
    const int64_t lo = FValue_Limit.MinValue(), hi = FValue_Limit.MaxValue();
    // Below the lower limit only once the number is longer than the limit, so the first
    // digits of a number above it can be typed.
    const bool outOfRange = overflow || FValue > hi ||
                            (QString::number(FValue).length() > QString::number(lo).length() && FValue < lo);
    // With limits 10 and 50, a typed 5 stands until the edit is left, but 51 beeps and goes back
    // to 5. With a lower limit of 0, -1 is longer than "0" and is refused at once, leaving "-".
    if (outOfRange) {
        TMessageSink::Current().Beep(0);
        if (p >= 1 && p <= S.length())
            S.remove(p - 1, 1);
        FValue = ReadNumber(S, overflow);
        if (overflow)  // pasted past the range: nothing of it is kept
            S.clear(), FValue = 0;
        setText(S);
        setCursorPosition(std::max(0, p - 1));
    } else {
        if (S != text)
            setText(S);
        setCursorPosition(std::min<int>(p, S.length()));
    }
    // Cleared before OnChange, so a value set by the handler is read in turn.
    FInChange = false;
    if (OnChange)
        OnChange(this);
}

void TNumberEdit::focusOutEvent(QFocusEvent* Event)
{
    const int64_t v = Clamped(FValue);
    if (v != FValue) {
        FValue = v;
        setText(QString::number(v));
    }
    QLineEdit::focusOutEvent(Event);
    if (OnExit)
        OnExit(this);
}
