#pragma once
// Keyboard state. Only the modifier keys can be read on every platform: Shift (16, 160,
// 161), Ctrl (17, 162, 163) and Alt (18, 164, 165); any other key reads as not held.
// Left and right keys are not told apart: either held makes both True.

#include <cstdint>

class tarnKey
{
public:
    static bool IsKey(uint32_t VKey);
    static bool IsCtrlKey();
};
