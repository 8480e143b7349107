#pragma once
// A key event handed from the main window to its embedded pages with change flag 0x0200.

#include <QObject>
#include <cstdint>

class TKeyData : public QObject
{
public:
    uint16_t Key = 0;   // Windows virtual key code
    uint16_t Shift = 0; // 1 Shift, 2 Alt, 4 Ctrl
};
