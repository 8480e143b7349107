#pragma once
// Wire values shared by the station and the panels it talks to. The panel
// firmware and the stand-in panel in tools/panel-sim use this header too, so it
// stays free of Qt and of the station's classes.
#include <array>
#include <cstdint>

struct PanelProtocol
{
    // Frame: start code, 32-bit length, reserved word, device number, command
    // or reply code, payload, byte sum.
    static constexpr uint16_t Start_Code = 0x05AD;
    static constexpr int Header_Size = 11;
    static constexpr int Frame_Overhead = 12;
    // Panels accept no request frame above this; a panel that meets a bigger
    // announced length drops the start code and looks for the next one.
    static constexpr uint32_t Max_Frame_Length = 1u << 20;
    // Data bytes of the command-70 reply (the panel facts) and of a count reply at most.
    static constexpr uint32_t Facts_Size = 76;
    static constexpr uint32_t Count_Size = 8;
    // Data bytes at most of a reply that carries only its code (room for a panel that adds
    // a few), of a single setting's block (its longest text, or the sensor and local
    // sensor blocks, included) and of a day's relay program (the 100 windows of 4 bytes
    // and the day byte a write carries).
    static constexpr uint32_t Status_Size = 32;
    static constexpr uint32_t Setting_Size = 256;
    static constexpr uint32_t Relay_Program_Size = 401;

    // Commands of the link itself.
    static constexpr uint8_t Cmd_Stop = 0;
    static constexpr uint8_t Cmd_Device_Check = 41;
    static constexpr uint8_t Cmd_Read_Device_Capacity = 70;

    // Record commands: relay programs, group access zones, users and logs.
    static constexpr uint8_t Cmd_Write_Relay_Program = 67;
    static constexpr uint8_t Cmd_Read_Relay_Program = 68;
    static constexpr uint8_t Cmd_Read_Group_Access_Zones = 88;
    static constexpr uint8_t Cmd_Write_Group_Access_Zones = 89;
    static constexpr uint8_t Cmd_Read_User_Count = 130;
    static constexpr uint8_t Cmd_Write_Users = 131;
    static constexpr uint8_t Cmd_Erase_All_Users = 133;
    static constexpr uint8_t Cmd_Read_Users = 135;
    static constexpr uint8_t Cmd_Read_Log_Count = 150;
    static constexpr uint8_t Cmd_Erase_All_Logs = 151;
    static constexpr uint8_t Cmd_Read_Logs = 153;
    static constexpr uint8_t Cmd_Read_Logs_Limited = 154;
    static constexpr uint8_t Cmd_Log_Rollback = 155;
    // Leads the user upload frames (from version 990) and the user read request.
    static constexpr uint32_t User_Format_Tag = 0x20191001;

    // Settings commands: a write and its read, the read one above the write.
    static constexpr uint8_t Cmd_Change_Password = 12;
    static constexpr uint8_t Cmd_Write_Presentation_Card = 44;
    static constexpr uint8_t Cmd_Read_Presentation_Card = 45;
    static constexpr uint8_t Cmd_Write_Deleting_Card = 46;
    static constexpr uint8_t Cmd_Read_Deleting_Card = 47;
    static constexpr uint8_t Cmd_Write_Date = 48;
    static constexpr uint8_t Cmd_Read_Date = 49;
    static constexpr uint8_t Cmd_Write_Time = 50;
    static constexpr uint8_t Cmd_Read_Time = 51;
    static constexpr uint8_t Cmd_Write_Alarm_Relay_Duration = 56;
    static constexpr uint8_t Cmd_Read_Alarm_Relay_Duration = 57;
    static constexpr uint8_t Cmd_Write_Baudrate = 58;
    static constexpr uint8_t Cmd_Read_Baudrate = 59;
    static constexpr uint8_t Cmd_Read_Device_Type = 61;
    static constexpr uint8_t Cmd_Read_Device_Version = 62;
    static constexpr uint8_t Cmd_Read_Device_Serial_Number = 63;
    static constexpr uint8_t Cmd_Write_Device_Options = 73;
    static constexpr uint8_t Cmd_Read_Device_Options = 74;
    static constexpr uint8_t Cmd_Write_Card_Mask_Value = 80;
    static constexpr uint8_t Cmd_Read_Card_Mask_Value = 81;
    static constexpr uint8_t Cmd_Write_Daylight_Saving_Time = 84;
    static constexpr uint8_t Cmd_Read_Daylight_Saving_Time = 85;
    static constexpr uint8_t Cmd_Read_TimeSync_Mode = 86;
    static constexpr uint8_t Cmd_Write_TimeSync_Mode = 87;
    static constexpr uint8_t Cmd_Write_Log_Event_Options = 92;
    static constexpr uint8_t Cmd_Read_Log_Event_Options = 93;
    static constexpr uint8_t Cmd_Write_Mifare_Card_Settings = 98;
    static constexpr uint8_t Cmd_Read_Mifare_Card_Settings = 99;
    static constexpr uint8_t Cmd_Write_Default_Key = 161;
    // Sent for 0 and for any larger value of a card number or the card mask; a card
    // number read as this or more means no card.
    static constexpr uint64_t No_Card_Value = 0x7FFFFFFFFFFFFFFFull;

    // Relays, readers, sensors, access configuration and group capacity zones.
    static constexpr uint8_t Cmd_Trigger_All_Relays = 20;
    static constexpr uint8_t Cmd_Stop_All_Relays = 21;
    static constexpr uint8_t Cmd_Trigger_Relay = 26;
    static constexpr uint8_t Cmd_Read_Sensors = 27;
    static constexpr uint8_t Cmd_Write_Readers = 71;
    static constexpr uint8_t Cmd_Read_Readers = 79;
    static constexpr uint8_t Cmd_Read_Local_Sensor_Settings = 82;
    static constexpr uint8_t Cmd_Write_Local_Sensor_Settings = 83;
    static constexpr uint8_t Cmd_Write_Time_Zone_Codes = 105;
    static constexpr uint8_t Cmd_Write_Holiday_Groups = 107;
    static constexpr uint8_t Cmd_Write_Door_Zones = 109;
    static constexpr uint8_t Cmd_Write_Time_Zones = 111;
    static constexpr uint8_t Cmd_Write_Access_Groups = 113;
    static constexpr uint8_t Cmd_Erase_All_Access_Conf = 115;
    // Format tags at the head of a payload.
    static constexpr uint32_t Format_Tag_1000 = 0x20191000;
    static constexpr uint32_t Format_Tag_1001 = 0x20191001;
    static constexpr uint32_t Format_Tag_1002 = 0x20191002;
    // Trigger_Relay waits this long only: the relay is switched whether or not the
    // station hears back.
    static constexpr uint32_t Trigger_Relay_TimeOut = 10;

    // Reply codes of the panel. 0 is success and 11 a partial success that one
    // command accepts; the rest stay clear of the link's own codes 3, 5, 6 and 8.
    static constexpr uint8_t Reply_Ok = 0;
    static constexpr uint8_t Reply_Partly_Done = 11;
    static constexpr uint8_t Reply_Unknown_Command = 0x20;
    static constexpr uint8_t Reply_Bad_Payload = 0x21;
    static constexpr uint8_t Reply_Bad_Checksum = 0x22;
    static constexpr uint8_t Reply_Cipher_Required = 0x23;
    static constexpr uint8_t Reply_Cipher_Failed = 0x24;
    static constexpr uint8_t Reply_Busy = 0x25;

    // The panel answers command 0 with a plain frame, code 0, whose data is this text.
    static constexpr char Stop_Text[] = "STOPPED_PROCESS";
    static constexpr int Stop_Text_Length = 15;

    // Payload cipher. A request payload gets the marker, the salt and a 32-bit
    // sum appended (9 bytes); a reply data block ends in a 15-byte trailer.
    static constexpr uint32_t Cipher_Marker = 0xA55A3CC3;
    static constexpr uint8_t Salt_Mask = 0x21;
    static constexpr int Request_Cipher_Extra = 9;
    static constexpr int Reply_Trailer_Size = 15;
    // Bit i of a byte moves to bit position Order[i].
    static constexpr std::array<uint8_t, 8> Request_Bit_Order = {3, 7, 0, 5, 1, 6, 2, 4};
    static constexpr std::array<uint8_t, 8> Reply_Bit_Order = {6, 2, 7, 0, 4, 1, 5, 3};

    static constexpr uint8_t Permute(uint8_t b, const std::array<uint8_t, 8>& order)
    {
        uint8_t r = 0;
        for (int i = 0; i < 8; ++i)
            if (b & (1u << i))
                r |= uint8_t(1u << order[i]);
        return r;
    }
    static constexpr uint8_t Unpermute(uint8_t b, const std::array<uint8_t, 8>& order)
    {
        uint8_t r = 0;
        for (int i = 0; i < 8; ++i)
            if (b & (1u << order[i]))
                r |= uint8_t(1u << i);
        return r;
    }
};
