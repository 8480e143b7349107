/*
 * Plays the settings side of a simulated access panel: one command and its payload come in, and a
 * reply code plus reply bytes go out. Reads put a stored value in wire form, while writes first
 * check the payload length and leave the stored value alone when it is wrong. The option switches
 * are kept in the caller's facts, so a change to them is seen by whatever else uses those facts.
 * Relay commands change a bit mask and keep a list of the pulses taken.
 */
#include "tools/panel-sim/PanelSimSettings.h"
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimCodec.h"
#include "panel/PanelProtocol.h"

namespace {
using P = PanelProtocol;

QByteArray BE(uint64_t v, int size)
{
    QByteArray b;
    PanelSimCodec::PutBE(b, v, size);
    return b;
}

uint32_t SetBit(uint32_t word, int bit, bool on) { return on ? word | (1u << bit) : word & ~(1u << bit); }

// Spreads the options word over the facts, and bits without a field here are dropped. The restart
// minute fills the eleven bits 6 to 16: the word 0x1682 has bit 1 set, which turns daylight saving
// on, and gives (0x1682 >> 6) & 0x7FF = 90.
void PutOptions(PanelSimFacts& f, uint32_t w)
{
    f.Daylight_Saving_Time = w & (1u << 1);
    f.TimeSync_Mode = w & (1u << 2);
    f.Web_Request = w & (1u << 5);
    f.Restart_Minute = (w >> 6) & 0x7FF;
    f.Access_Control = w & (1u << 17);
    f.Crypto_Web_Request = w & (1u << 18);
    f.Crypto_Comm = w & (1u << 19);
    f.Card_Data_Read_Enable = w & (1u << 20);
}
}

bool PanelSimSettings::Answer(uint8_t command, const QByteArray& payload, PanelSimFacts& facts, uint8_t& code,
                              QByteArray& data)
{
    code = P::Reply_Ok;
    // a write that does not carry exactly its value is refused
    auto take = [&](int size) {
        // The code is set here, so a caller of take only has to skip its store when the answer is
        // false.
        if (payload.size() != size)
            code = P::Reply_Bad_Payload;
        return payload.size() == size;
    };
    auto number = [&](uint64_t& field, int size) {
        if (take(size))
            field = PanelSimCodec::GetBE(payload, 0, size);
    };
    auto number32 = [&](uint32_t& field) {
        // Starting from the present value means that a refused payload writes the same value back.
        uint64_t v = field;
        number(v, 4);
        field = uint32_t(v);
    };
    switch (command) {
    case P::Cmd_Read_Alarm_Relay_Duration: data = BE(Alarm_Relay_Duration, 4); break;
    case P::Cmd_Write_Alarm_Relay_Duration: number32(Alarm_Relay_Duration); break;
    case P::Cmd_Read_Baudrate: data = BE(Baudrate, 4); break;
    case P::Cmd_Write_Baudrate: number32(Baudrate); break;
    case P::Cmd_Read_Presentation_Card: data = BE(Presentation_Card, 8); break;
    case P::Cmd_Write_Presentation_Card: number(Presentation_Card, 8); break;
    case P::Cmd_Read_Deleting_Card: data = BE(Deleting_Card, 8); break;
    case P::Cmd_Write_Deleting_Card: number(Deleting_Card, 8); break;
    case P::Cmd_Read_Card_Mask_Value: data = BE(Card_Mask, 8); break;
    case P::Cmd_Write_Card_Mask_Value: number(Card_Mask, 8); break;
    case P::Cmd_Read_Log_Event_Options: data = BE(Log_Event_Options, 8); break;
    case P::Cmd_Write_Log_Event_Options: number(Log_Event_Options, 8); break;
    case P::Cmd_Read_Date: data = Date; break;
    case P::Cmd_Write_Date:
        // The write carries four bytes but the date read answers three, so the weekday is split
        // off into its own field.
        if (take(4)) {
            Date = payload.left(3);
            Date_Day_Of_Week = uint8_t(payload[3]);
        }
        break;
    case P::Cmd_Read_Time: data = Time; break;
    case P::Cmd_Write_Time:
        if (take(3))
            Time = payload;
        break;
    // The text replies end in one zero byte, so an eight-character type goes out as nine bytes.
    case P::Cmd_Read_Device_Type: data = Device_Type + QByteArray(1, 0); break;
    case P::Cmd_Read_Device_Version: data = Device_Version + QByteArray(1, 0); break;
    case P::Cmd_Read_Device_Serial_Number: data = Serial_Number + QByteArray(1, 0); break;
    case P::Cmd_Read_Daylight_Saving_Time: data = QByteArray(1, char(facts.Daylight_Saving_Time ? 1 : 0)); break;
    case P::Cmd_Write_Daylight_Saving_Time:
        if (take(1))
            facts.Daylight_Saving_Time = payload[0] != 0;
        break;
    case P::Cmd_Read_TimeSync_Mode: data = QByteArray(1, char(facts.TimeSync_Mode ? 1 : 0)); break;
    case P::Cmd_Write_TimeSync_Mode:
        if (take(1))
            facts.TimeSync_Mode = payload[0] != 0;
        break;
    case P::Cmd_Read_Device_Options: data = BE(facts.OptionsWord(), 4); break;
    case P::Cmd_Write_Device_Options:
        if (take(4))
            PutOptions(facts, uint32_t(PanelSimCodec::GetBE(payload, 0, 4)));
        break;
    case P::Cmd_Read_Mifare_Card_Settings: data = Mifare; break;
    case P::Cmd_Write_Mifare_Card_Settings:
        if (take(8))
            Mifare = payload;
        break;
    case P::Cmd_Change_Password:
        if (take(32))
            Password_Blocks = payload;
        break;
    case P::Cmd_Write_Default_Key:
        // Six bytes is the minimum, and a longer key is kept whole.
        if (payload.size() < 6)
            code = P::Reply_Bad_Payload;
        else
            Default_Key = payload;
        break;
    case P::Cmd_Trigger_All_Relays:
        Relays_On = 0xFFFF;
        break;
    case P::Cmd_Stop_All_Relays:
        Relays_On = 0;
        break;
    case P::Cmd_Trigger_Relay: {
        // Below 910 the payload is relay, on/off and two bytes of seconds. From 910 it is relay,
        // on/off and two four-byte times in milliseconds. The length test has to come first, as it
        // guards the read of payload[0].
        const int size = facts.Device_Version < 910 ? 4 : 10;
        if (payload.size() != size || uint8_t(payload[0]) >= 16) {
            code = P::Reply_Bad_Payload;
            break;
        }
        Last_Trigger = payload;
        // The wire counts relays from 0 and the trigger record from 1, so wire relay 3 sets bit 3
        // and is listed as relay 4. The duration is only recorded and does not switch the bit
        // back.
        Relays_On = SetBit(Relays_On, uint8_t(payload[0]), payload[1] != 0);
        PanelSimTrigger t;
        t.Relay_Num = uint8_t(uint8_t(payload[0]) + 1);
        t.Trigger = payload[1] != 0;
        if (facts.Device_Version < 910) {
            // Seconds become milliseconds, so 5 is kept as 5000. The largest value, 65535, still
            // fits in 32 bits.
            t.Relay_Milliseconds = uint32_t(PanelSimCodec::GetBE(payload, 2, 2)) * 1000;
        } else {
            t.Relay_Milliseconds = uint32_t(PanelSimCodec::GetBE(payload, 2, 4));
            t.Led_Ok_Milliseconds = uint32_t(PanelSimCodec::GetBE(payload, 6, 4));
        }
        Triggers.push_back(t);
        break;
    }
    default:
        return false;
    }
    // Only a successful answer that carries bytes is replaced, so refusals pass through unchanged.
    if (command == Override_Command && code == P::Reply_Ok && !data.isEmpty())
        data = Override_Data;
    return true;
}
