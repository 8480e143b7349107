/*
 * Translates Qt key events into virtual key codes, characters and shift flags, and turns a virtual
 * key with its shift state back into a Qt key combination. Dispatch runs a key press through
 * VirtualKey and KeyChar and hands the results to two callbacks; DispatchUp does the same for a
 * release, with the key code alone. Callbacks receive their value by reference and consume it by
 * clearing it. The code keeps no state between calls.
 */
#include "platform/TKeyAdapter.h"

#include <array>
#include <utility>

namespace {
// Read in both directions. Several Qt keys may share one code, and FromVirtualKey takes the first
// match, so the order of entries matters: VK_TAB becomes Key_Tab rather than Key_Backtab, and
// VK_OEM_1 becomes Key_Semicolon.
constexpr std::array<std::pair<int, uint16_t>, 45> KeyTable = {{
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN}, {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Menu, VK_APPS}, {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Equal, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA}, {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2}, {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5}, {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_QuoteDbl, VK_OEM_7},
}};
constexpr std::array<std::pair<int, uint16_t>, 5> KeypadTable = {{
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD}, {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
}};
}

// Returns 0 for a key with no mapping, which the dispatchers treat as nothing to send.
uint16_t TKeyAdapter::VirtualKey(const QKeyEvent& Event)
{
    const int k = Event.key();
    const bool keypad = Event.modifiers() & Qt::KeypadModifier;
    // The keypad has to be tested first, because Qt reports the same key for both places: 5 is
    // VK_NUMPAD0 + 5 here but '5' below. Keypad keys not matched here, such as Enter, fall through
    // to the common mapping.
    if (keypad) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return uint16_t(VK_NUMPAD0 + (k - Qt::Key_0));
        for (const auto& [qt, vk] : KeypadTable)
            if (qt == k)
                return vk;
    }
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return uint16_t('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return uint16_t('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return uint16_t(VK_F1 + (k - Qt::Key_F1));
    for (const auto& [qt, vk] : KeyTable)
        if (qt == k)
            return vk;
    return 0;
}

QChar TKeyAdapter::KeyChar(const QKeyEvent& Event)
{
    const auto mods = Event.modifiers();
    if (mods & Qt::AltModifier)
        return {};
    const int k = Event.key();
    // These come before the Ctrl test, so Ctrl+Enter still yields 13 rather than a null character.
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Tab: return QChar(9);
    default: break;
    }
    if (mods & Qt::ControlModifier) {
        // Ctrl+A to Ctrl+Z become the control characters 1 to 26, so Ctrl+C gives 3.
        if (k >= Qt::Key_A && k <= Qt::Key_Z)
            return QChar(1 + (k - Qt::Key_A));
        return {};
    }
    const QString text = Event.text();
    // Control characters and DEL (127) in the event text are not passed on as typed input.
    if (text.isEmpty() || text.at(0).unicode() < 32 || text.at(0).unicode() == 127)
        return {};
    return text.at(0);
}

TShiftState TKeyAdapter::ShiftState(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
    TShiftState s = 0;
    if (Modifiers & Qt::ShiftModifier) s |= ssShift;
    if (Modifiers & Qt::AltModifier) s |= ssAlt;
    if (Modifiers & Qt::ControlModifier) s |= ssCtrl;
    if (Buttons & Qt::LeftButton) s |= ssLeft;
    if (Buttons & Qt::RightButton) s |= ssRight;
    if (Buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

QKeyCombination TKeyAdapter::FromVirtualKey(uint16_t Key, TShiftState Shift)
{
    Qt::KeyboardModifiers mods;
    if (Shift & ssShift) mods |= Qt::ShiftModifier;
    if (Shift & ssAlt) mods |= Qt::AltModifier;
    if (Shift & ssCtrl) mods |= Qt::ControlModifier;
    Qt::Key key = Qt::Key_unknown;
    if (Key >= '0' && Key <= '9')
        key = Qt::Key(Qt::Key_0 + (Key - '0'));
    else if (Key >= 'A' && Key <= 'Z')
        key = Qt::Key(Qt::Key_A + (Key - 'A'));
    else if (Key >= VK_F1 && Key < VK_F1 + 24)
        key = Qt::Key(Qt::Key_F1 + (Key - VK_F1));
    else if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD0 + 9) {
        // The keypad modifier keeps the digit distinct from the main row, so VirtualKey maps it
        // back to the same numpad code.
        key = Qt::Key(Qt::Key_0 + (Key - VK_NUMPAD0));
        mods |= Qt::KeypadModifier;
    } else {
        // A code absent from KeyTable leaves Key_unknown in the result.
        for (const auto& [qt, vk] : KeyTable)
            if (vk == Key) {
                key = Qt::Key(qt);
                break;
            }
    }
    return QKeyCombination(mods, key);
}

TKeyAdapter::TResult TKeyAdapter::Dispatch(const QKeyEvent& Event,
                                           const std::function<void(uint16_t&, TShiftState)>& KeyDown,
                                           const std::function<void(QChar&)>& KeyPress)
{
    TResult r;
    uint16_t key = VirtualKey(Event);
    if (key != 0 && KeyDown) {
        KeyDown(key, ShiftState(Event.modifiers()));
        // A callback that sets the key to 0 has consumed it. KeyPress below still runs in that
        // case, so the two flags are independent.
        r.KeyDownHandled = key == 0;
    }
    QChar ch = KeyChar(Event);
    if (!ch.isNull() && KeyPress) {
        KeyPress(ch);
        r.KeyPressHandled = ch.isNull();
    }
    return r;
}

bool TKeyAdapter::DispatchUp(const QKeyEvent& Event, const std::function<void(uint16_t&, TShiftState)>& KeyUp)
{
    uint16_t key = VirtualKey(Event);
    if (key == 0 || !KeyUp)
        return false;
    KeyUp(key, ShiftState(Event.modifiers()));
    return key == 0;
}
