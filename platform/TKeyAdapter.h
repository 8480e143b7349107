#pragma once
// Turns a QKeyEvent into the original key rules: a key-down step with a virtual key
// code and shift state, then a key-press step with the character the key types.
// As on the original platform, zeroing the key in the key-down step does not stop
// the key-press step; Alt combinations type no character (they are accelerators).
#include "platform/Events.h"

#include <QKeyEvent>

constexpr uint16_t VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
                   VK_PAUSE = 19, VK_CAPITAL = 20, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
                   VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
                   VK_INSERT = 45, VK_DELETE = 46, VK_APPS = 93, VK_NUMPAD0 = 96, VK_MULTIPLY = 106,
                   VK_ADD = 107, VK_SUBTRACT = 109, VK_DECIMAL = 110, VK_DIVIDE = 111, VK_F1 = 112,
                   VK_F2 = 113, VK_F3 = 114, VK_F4 = 115, VK_F5 = 116, VK_F6 = 117, VK_F7 = 118, VK_F8 = 119,
                   VK_F9 = 120, VK_F10 = 121, VK_F11 = 122, VK_F12 = 123, VK_OEM_1 = 186, VK_OEM_PLUS = 187,
                   VK_OEM_COMMA = 188, VK_OEM_MINUS = 189, VK_OEM_PERIOD = 190, VK_OEM_2 = 191,
                   VK_OEM_3 = 192, VK_OEM_4 = 219, VK_OEM_5 = 220, VK_OEM_6 = 221, VK_OEM_7 = 222;

class TKeyAdapter {
public:
    struct TResult {
        bool KeyDownHandled = false;   // a key-down rule set the key to 0
        bool KeyPressHandled = false;  // a key-press rule set the character to 0
    };

    // Virtual key code of the key (0 for keys the original had no code for).
    static uint16_t VirtualKey(const QKeyEvent& Event);
    // The character the key types on the original platform (null for none): Enter 13,
    // Esc 27, Backspace 8, Tab 9, Ctrl+letter 1..26, otherwise the event's text.
    static QChar KeyChar(const QKeyEvent& Event);
    static TShiftState ShiftState(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = Qt::NoButton);
    // Qt key and modifiers that stand for a virtual key (for tests and synthetic keys).
    static QKeyCombination FromVirtualKey(uint16_t Key, TShiftState Shift);

    // Key-down step (skipped for a key without code), then key-press step (skipped when
    // the key types nothing). Either function may be empty.
    static TResult Dispatch(const QKeyEvent& Event, const std::function<void(uint16_t& Key, TShiftState Shift)>& KeyDown,
                            const std::function<void(QChar& Key)>& KeyPress);
    // Key-up step only.
    static bool DispatchUp(const QKeyEvent& Event, const std::function<void(uint16_t& Key, TShiftState Shift)>& KeyUp);
};
