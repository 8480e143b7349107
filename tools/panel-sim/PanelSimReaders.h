#pragma once
// The stand-in panel's reader ports, local sensors and live input states, with the
// panel's own codecs for commands 71, 79, 82, 83 and 27.
#include <QByteArray>
#include <array>
#include <cstdint>
#include <vector>

struct PanelSimFacts;

class PanelSimReaders
{
public:
    // One reader kept in the newest write layout (79 bytes), then the exit-sensor
    // byte of panels below version 900.
    static constexpr int Record_Size = 80;

    // Answers the reader and sensor commands; false for a command it does not serve.
    bool Answer(uint8_t command, const QByteArray& payload, const PanelSimFacts& facts, uint8_t& code,
                QByteArray& data);

    // Write block of one reader at this version into the kept record; false when
    // the bytes are short.
    static bool TakeBlock(const QByteArray& in, int& pos, uint32_t version, QByteArray& record);
    // Items of one reader in the reply of command 79.
    static QByteArray ReaderItems(const QByteArray& record, uint32_t version);
    static QByteArray NewRecord(int reader);
    // The capacity zone (work group) of a kept reader record, 0 for none.
    static uint16_t WorkGroup(const QByteArray& record);

    // Local sensors kept in the newest layout: Emergency, Fire, Alarm (enabled,
    // relay mask, duration: 21 bytes), then the 12 setting bytes.
    static QByteArray LocalToWire(const QByteArray& kept, uint32_t version);
    static bool LocalFromWire(const QByteArray& wire, uint32_t version, QByteArray& kept);

    // Live states: local sensors (bit 5 emergency exit .. bit 0 extra 2), per reader
    // bit 2 sensor 1, bit 1 sensor 2, bit 0 exit, and the three last events.
    struct Live
    {
        uint8_t Local = 0;
        std::array<uint8_t, 16> Readers{};
        std::array<std::array<uint8_t, 3>, 16> Last{};
    };
    static QByteArray LiveToWire(const Live& live, uint32_t version);

    std::vector<QByteArray> Records; // reader n at n - 1; empty until written
    QByteArray Local = QByteArray::fromHex("01FFFF000493E0" "01FFFF000493E0" "0100000000EA60") +
                       QByteArray::fromHex("010101010000000000000000");
    Live LiveState;
};
