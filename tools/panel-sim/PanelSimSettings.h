#pragma once
// The stand-in panel's single-valued settings: clock, serial speed, special cards,
// masks, option switches, card layout, password blocks and card key, and the relay
// switch state of the direct relay commands.
#include <QByteArray>
#include <cstdint>
#include <vector>

struct PanelSimFacts;

// One relay pulse as the panel took it (command 22), relays numbered from 1.
struct PanelSimTrigger
{
    uint8_t Relay_Num = 0;
    bool Trigger = false;
    uint32_t Relay_Milliseconds = 0;
    uint32_t Led_Ok_Milliseconds = 0; // panels below 910 keep none
    bool operator==(const PanelSimTrigger&) const = default;
};

class PanelSimSettings
{
public:
    // Answers the settings and relay commands; false for a command it does not serve.
    // The option switches live in the facts' device options word.
    bool Answer(uint8_t command, const QByteArray& payload, PanelSimFacts& facts, uint8_t& code, QByteArray& data);

    uint32_t Alarm_Relay_Duration = 3000;
    uint32_t Baudrate = 115200;
    uint64_t Presentation_Card = 0x7FFFFFFFFFFFFFFFull;
    uint64_t Deleting_Card = 0x7FFFFFFFFFFFFFFFull;
    uint64_t Card_Mask = 0x7FFFFFFFFFFFFFFFull;
    uint64_t Log_Event_Options = ~0ull;
    QByteArray Date = QByteArray::fromHex("0F0619");   // day, month, year - 2000
    uint8_t Date_Day_Of_Week = 0;                      // as last written
    QByteArray Time = QByteArray::fromHex("0C1E00");   // hour, minute, second
    QByteArray Device_Type = QByteArray("PNL-1616");  // the default profile's
    QByteArray Device_Version = QByteArray("10.02");
    QByteArray Serial_Number = QByteArray("SN0042");
    QByteArray Mifare = QByteArray(8, 0);
    QByteArray Password_Blocks;                         // the last 32 bytes of command 12
    QByteArray Default_Key = QByteArray::fromHex("FFFFFFFFFFFF");
    // direct relay control: relays on after command 20, off after 21; the last pulse
    uint32_t Relays_On = 0;
    QByteArray Last_Trigger;
    // every pulse taken, oldest first
    std::vector<PanelSimTrigger> Triggers;

    // Lets tests answer a read with a block of their own (empty: the stored value).
    uint8_t Override_Command = 0;
    QByteArray Override_Data;
};
