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
