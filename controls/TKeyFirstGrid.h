#pragma once
// A grid whose owner sees the keys before the grid's own handling, so that F2 and Enter
// can start cell editing while the grid is in row selection.
#include "controls/TTarnGrid.h"

#include <functional>

class TKeyFirstGrid : public TTarnGrid
{
public:
    using TTarnGrid::TTarnGrid;
    // Zeroing the key keeps it from the grid.
    std::function<void(uint16_t& Key, TShiftState Shift)> Before_Key_Down;

protected:
    void KeyDown(uint16_t& Key, TShiftState Shift) override
    {
        if (Before_Key_Down)
            Before_Key_Down(Key, Shift);
        if (Key)
            TTarnGrid::KeyDown(Key, Shift);
    }
};
