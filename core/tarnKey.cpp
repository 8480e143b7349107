/*
 * Maps a key code to one of three modifiers and asks Qt whether it is held.
 */
#include "core/tarnKey.h"

#include <QGuiApplication>

bool tarnKey::IsKey(uint32_t VKey)
{
    Qt::KeyboardModifier m;
    switch (VKey) {
    case 16: case 160: case 161: m = Qt::ShiftModifier; break;
    case 17: case 162: case 163: m = Qt::ControlModifier; break;
    case 18: case 164: case 165: m = Qt::AltModifier; break;
    default: return false;
    }
    // Reads the state at this moment, not as of the last event received.
    return QGuiApplication::queryKeyboardModifiers().testFlag(m);
}

bool tarnKey::IsCtrlKey()
{
    return IsKey(17) || IsKey(163) || IsKey(162);
}
