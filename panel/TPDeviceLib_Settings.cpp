// Panel settings commands of the command library: clock, serial speed, special cards,
// masks, event recording, option switches, card layout, password and card key.
#include "panel/TPDeviceLib.h"
#include "panel/PDevice_Const.h"
#include "panel/PanelProtocol.h"
#include "core/Ansi.h"
#include "core/Exception.h"
#include "core/tarnBytes.h"
#include "core/tarnCrypto.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"

using P = PanelProtocol;

namespace {
// 0 and values above MaxInt64 mean no card on the wire.
uint64_t Card_To_Wire(uint64_t v) { return v == 0 || v > P::No_Card_Value ? P::No_Card_Value : v; }
}

// ---------------------------------------------------------------- shared steps

bool TPDeviceLib::Read_Block(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command,
                             const TBytes& Payload, TBytes& Data, uint64_t Most, TReadDeviceCapacity* Facts)
{
    // Emptied before the command runs, so a failed exchange leaves Data empty and not with what
    // the caller had in it.
    Data.clear();
    if (!Run_Command(Source, Port, Device_Num, Command, Payload, Most, Facts))
        return false;
    Data = ResponseData();
    // A command that succeeds with an empty reply still counts as a failed read. Read_Flag takes
    // d[0] without a size check of its own because of this rule.
    return !Data.empty();
}

// Value is set to 0 before the exchange, so the wrappers can pass it on after a failure and their
// caller sees 0. The width given to the decoder is the smaller of Size and the bytes received: a
// 4-byte setting answered with 2 bytes is read from those 2 and still counts as a success.
bool TPDeviceLib::Read_Number(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command, uint8_t Size,
                              uint64_t& Value)
{
    Value = 0;
    TBytes d;
    if (!Read_Block(Source, Port, Device_Num, Command, {}, d, P::Setting_Size))
        return false;
    // a short block gives what it holds, as the high bytes of nothing
    Value = uint64_t(tarnBytes::Veri_Sayisal(d, 0, uint8_t(std::min<size_t>(Size, d.size())), false));
    return true;
}

// Sends Value as the whole payload, in Size bytes. The cast to int64_t keeps the 64-bit pattern.
// Size has to match the width the read side asks for: 4 for the relay duration and the baud rate,
// 8 for cards, the mask and the event options.
bool TPDeviceLib::Write_Number(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command,
                               uint64_t Value, uint8_t Size)
{
    return Run_Command(Source, Port, Device_Num, Command, tarnBytes::Sayisal_Veri(int64_t(Value), Size, false),
                       P::Status_Size);
}

// Maps the no-card value, and anything above it, to 0, the reverse of Card_To_Wire, so callers see
// 0 as no card in both directions. Card_Num is 0 after a failed read too; the return value is what
// tells an unset card from a failed exchange.
bool TPDeviceLib::Read_Card(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command,
                            uint64_t& Card_Num)
{
    const bool ok = Read_Number(Source, Port, Device_Num, Command, 8, Card_Num);
    if (Card_Num >= P::No_Card_Value)
        Card_Num = 0;
    return ok;
}

bool TPDeviceLib::Read_Text(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command, QString& Text)
{
    Text.clear();
    TBytes d;
    if (!Read_Block(Source, Port, Device_Num, Command, {}, d, P::Setting_Size))
        return false;
    // The text ends at the first zero byte, or at the end of the block when there is none, since
    // find then returns d.end(). Cutting before decoding keeps bytes after the terminator out of
    // the string.
    const auto end = std::find(d.begin(), d.end(), uint8_t(0));
    Text = tarnStr::Trim(Ansi::Decode(TBytes(d.begin(), end)));
    return true;
}

bool TPDeviceLib::Read_Flag(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command, bool& Enable)
{
    Enable = false;
    TBytes d;
    if (!Read_Block(Source, Port, Device_Num, Command, {}, d, P::Setting_Size))
        return false;
    // A nonzero first byte means on, and further bytes are ignored. Enable is also false after a
    // failed read, so check the result before taking false as the panel's setting.
    Enable = d[0] != 0;
    return true;
}

// ---------------------------------------------------------------- numbers and cards

bool TPDeviceLib::Read_Alarm_Relay_Duration_of_Readers(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                                       uint32_t& Relay_Duration)
{
    uint64_t v = 0;
    const bool ok = Read_Number(Source, Port, Device_Num, P::Cmd_Read_Alarm_Relay_Duration, 4, v);
    // Read_Number fills a uint64_t, hence the local. With 4 bytes asked for, the cast loses
    // nothing, and after a failure the caller gets 0.
    Relay_Duration = uint32_t(v);
    return ok;
}

bool TPDeviceLib::Write_Alarm_Relay_Duration_of_Readers(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                                        uint32_t Relay_Duration)
{
    return Write_Number(Source, Port, Device_Num, P::Cmd_Write_Alarm_Relay_Duration, Relay_Duration, 4);
}

bool TPDeviceLib::Read_Baudrate(const QString& Source, uint32_t Port, uint32_t Device_Num, uint32_t& Baudrate)
{
    uint64_t v = 0;
    const bool ok = Read_Number(Source, Port, Device_Num, P::Cmd_Read_Baudrate, 4, v);
    Baudrate = uint32_t(v);
    return ok;
}

bool TPDeviceLib::Write_Baudrate(const QString& Source, uint32_t Port, uint32_t Device_Num, uint32_t Baudrate)
{
    // The rate itself is sent, not a code for it: 9600 goes out as the number 9600 in 4 bytes, the
    // form Read_Baudrate expects back.
    return Write_Number(Source, Port, Device_Num, P::Cmd_Write_Baudrate, Baudrate, 4);
}

bool TPDeviceLib::Read_Presentation_Card(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                         uint64_t& Card_Num)
{
    return Read_Card(Source, Port, Device_Num, P::Cmd_Read_Presentation_Card, Card_Num);
}

bool TPDeviceLib::Write_Presentation_Card(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                          uint64_t Card_Num)
{
    // A card number of 0 goes out as the no-card value, and Read_Presentation_Card turns that back
    // into 0, so 0 survives a write and a read.
    return Write_Number(Source, Port, Device_Num, P::Cmd_Write_Presentation_Card, Card_To_Wire(Card_Num), 8);
}

bool TPDeviceLib::Read_Deleting_Card(const QString& Source, uint32_t Port, uint32_t Device_Num, uint64_t& Card_Num)
{
    return Read_Card(Source, Port, Device_Num, P::Cmd_Read_Deleting_Card, Card_Num);
}

bool TPDeviceLib::Write_Deleting_Card(const QString& Source, uint32_t Port, uint32_t Device_Num, uint64_t Card_Num)
{
    return Write_Number(Source, Port, Device_Num, P::Cmd_Write_Deleting_Card, Card_To_Wire(Card_Num), 8);
}

bool TPDeviceLib::Read_Card_Mask_Value(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                       uint64_t& Mask_Value)
{
    // Uses Read_Number and not Read_Card, so a mask equal to the no-card value comes back as it is
    // and is not folded into 0.
    return Read_Number(Source, Port, Device_Num, P::Cmd_Read_Card_Mask_Value, 8, Mask_Value);
}

bool TPDeviceLib::Write_Card_Mask_Value(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                        uint64_t Mask_Value)
{
    return Write_Number(Source, Port, Device_Num, P::Cmd_Write_Card_Mask_Value, Card_To_Wire(Mask_Value), 8);
}

bool TPDeviceLib::Read_Log_Event_Options(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                         TLogLib::TLogEventOptions* Log_Event_Options)
{
    uint64_t v = 0;
    if (!Read_Number(Source, Port, Device_Num, P::Cmd_Read_Log_Event_Options, 8, v))
        return false;
    // A null pointer skips the decoding, and the call still returns true once the panel has
    // answered. After a failed read the caller's options keep their earlier contents, unlike the
    // number reads, which reset to 0.
    if (Log_Event_Options)
        Log_Event_Options->Decode(v);
    return true;
}

bool TPDeviceLib::Write_Log_Event_Options(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                          const TLogLib::TLogEventOptions* Log_Event_Options)
{
    // A null pointer leaves nothing to encode, so the call fails before anything is sent.
    if (!Log_Event_Options)
        return false;
    return Write_Number(Source, Port, Device_Num, P::Cmd_Write_Log_Event_Options, Log_Event_Options->Encode(), 8);
}

// ---------------------------------------------------------------- clock

bool TPDeviceLib::Read_Date(const QString& Source, uint32_t Port, uint32_t Device_Num, TDateTime& Date)
{
    Date = 0;
    TBytes d;
    if (!Read_Block(Source, Port, Device_Num, P::Cmd_Read_Date, {}, d, P::Setting_Size))
        return false;
    // a panel clock that gives an impossible date fails the read instead of throwing
    try {
        // The two flags pick the date and leave out the time; Read_Time passes them the other way
        // round. When the conversion throws, the assignment does not happen and Date keeps the 0
        // set above.
        Date = tarnBytes::Veri_Tarihsel(d, 0, true, false);
    } catch (const EConvertError&) {
        return false;
    }
    return true;
}

bool TPDeviceLib::Write_Date(const QString& Source, uint32_t Port, uint32_t Device_Num, TDateTime Date)
{
    // Takes the same flags as Read_Date, so a time part in Date is left out. Write_Date_Time
    // depends on this when it hands one full value to both writers.
    return Run_Command(Source, Port, Device_Num, P::Cmd_Write_Date, tarnBytes::Tarihsel_Veri(Date, true, false),
                       P::Status_Size);
}

bool TPDeviceLib::Read_Time(const QString& Source, uint32_t Port, uint32_t Device_Num, TDateTime& Time)
{
    Time = 0;
    TBytes d;
    if (!Read_Block(Source, Port, Device_Num, P::Cmd_Read_Time, {}, d, P::Setting_Size))
        return false;
    // As in Read_Date, bytes that form no valid time end in false with Time left at 0.
    try {
        Time = tarnBytes::Veri_Tarihsel(d, 0, false, true);
    } catch (const EConvertError&) {
        return false;
    }
    return true;
}

bool TPDeviceLib::Write_Time(const QString& Source, uint32_t Port, uint32_t Device_Num, TDateTime Time)
{
    return Run_Command(Source, Port, Device_Num, P::Cmd_Write_Time, tarnBytes::Tarihsel_Veri(Time, false, true),
                       P::Status_Size);
}

bool TPDeviceLib::Read_Date_Time(const QString& Source, uint32_t Port, uint32_t Device_Num, TDateTime& ADateTime)
{
    ADateTime = 0;
    TDateTime date = 0, time = 0;
    // The exchanges run in this order and the first failure stops the rest. Both parts go into
    // locals and are merged once both have arrived, so ADateTime holds a full date and time or 0,
    // not half of one.
    if (!Read_Device_Capacity(Source, Port, Device_Num, nullptr) || !Read_Date(Source, Port, Device_Num, date) ||
        !Read_Time(Source, Port, Device_Num, time))
        return false;
    ADateTime = tarnZaman::MergeDateTime(date, time);
    return true;
}

bool TPDeviceLib::Write_Date_Time(const QString& Source, uint32_t Port, uint32_t Device_Num, TDateTime ADateTime)
{
    // Each writer takes its own part of the value. The chain stops at the first failure, so when
    // Write_Time fails the date has already been sent.
    return Read_Device_Capacity(Source, Port, Device_Num, nullptr) && Write_Date(Source, Port, Device_Num, ADateTime) &&
           Write_Time(Source, Port, Device_Num, ADateTime);
}

// ---------------------------------------------------------------- identity and switches

bool TPDeviceLib::Read_Device_Type(const QString& Source, uint32_t Port, uint32_t Device_Num, QString& Device_Type)
{
    return Read_Text(Source, Port, Device_Num, P::Cmd_Read_Device_Type, Device_Type);
}

bool TPDeviceLib::Read_Device_Version(const QString& Source, uint32_t Port, uint32_t Device_Num, QString& Version)
{
    return Read_Text(Source, Port, Device_Num, P::Cmd_Read_Device_Version, Version);
}

bool TPDeviceLib::Read_Device_Serial_Number(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                            QString& Serial_Number)
{
    return Read_Text(Source, Port, Device_Num, P::Cmd_Read_Device_Serial_Number, Serial_Number);
}

bool TPDeviceLib::Read_Daylight_Saving_Time(const QString& Source, uint32_t Port, uint32_t Device_Num, bool& Enable)
{
    return Read_Flag(Source, Port, Device_Num, P::Cmd_Read_Daylight_Saving_Time, Enable);
}

bool TPDeviceLib::Write_Daylight_Saving_Time(const QString& Source, uint32_t Port, uint32_t Device_Num, bool Enable)
{
    // One byte, 1 or 0, which Read_Flag reads back as on or off.
    return Write_Number(Source, Port, Device_Num, P::Cmd_Write_Daylight_Saving_Time, Enable ? 1 : 0, 1);
}

bool TPDeviceLib::Read_TimeSync_Mode(const QString& Source, uint32_t Port, uint32_t Device_Num, bool& Enable)
{
    return Read_Flag(Source, Port, Device_Num, P::Cmd_Read_TimeSync_Mode, Enable);
}

bool TPDeviceLib::Write_TimeSync_Mode(const QString& Source, uint32_t Port, uint32_t Device_Num, bool Enable)
{
    return Write_Number(Source, Port, Device_Num, P::Cmd_Write_TimeSync_Mode, Enable ? 1 : 0, 1);
}

bool TPDeviceLib::Read_Device_Options(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                      TDeviceOptions& Options)
{
    TBytes d;
    // Four bytes are required here, where Read_Number would accept fewer, because the switches are
    // bits of a full 32-bit word and a short block would put them in the wrong places. On failure
    // Options keeps what the caller had in it.
    if (!Read_Block(Source, Port, Device_Num, P::Cmd_Read_Device_Options, {}, d, P::Setting_Size) ||
        d.size() < 4)
        return false;
    Options.Decode(uint32_t(tarnBytes::Veri_Sayisal(d, 0, 4, false)));
    return true;
}

bool TPDeviceLib::Write_Device_Options(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                       const TDeviceOptions& Options)
{
    return Write_Number(Source, Port, Device_Num, P::Cmd_Write_Device_Options, Options.Encode(), 4);
}

bool TPDeviceLib::Read_Mifare_Card_Settings(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                            uint32_t& App_Id, uint8_t& File_No, uint8_t& Sector_No)
{
    TBytes d;
    // The block has the 8 bytes that Write_Mifare_Card_Settings builds: 3 for App_Id, 1 for
    // File_No, 1 for Sector_No and 3 that are not read. A shorter reply is refused even if it
    // holds the first five, and the three outputs are then left untouched.
    if (!Read_Block(Source, Port, Device_Num, P::Cmd_Read_Mifare_Card_Settings, {}, d, P::Setting_Size) ||
        d.size() < 8)
        return false;
    App_Id = uint32_t(tarnBytes::Veri_Sayisal(d, 0, 3, false));
    File_No = d[3];
    Sector_No = d[4];
    return true;
}

bool TPDeviceLib::Write_Mifare_Card_Settings(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                             uint32_t App_Id, uint8_t File_No, uint8_t Sector_No)
{
    // The mask keeps App_Id to the 24 bits that fit in 3 bytes, so 0x1234567 goes out as 0x234567.
    // The three zeros after Sector_No fill the payload up to 8 bytes.
    TBytes b = tarnBytes::Sayisal_Veri(App_Id & 0xFFFFFF, 3, false);
    b.insert(b.end(), {File_No, Sector_No, 0, 0, 0});
    return Run_Command(Source, Port, Device_Num, P::Cmd_Write_Mifare_Card_Settings, b, P::Status_Size);
}

// ---------------------------------------------------------------- password and card key

TBytes TPDeviceLib::Password_Block(uint64_t Password)
{
    uint64_t a = Password;
    // The second word starts as the current time in milliseconds, so what goes into Crypto changes
    // with time even for the same password.
    uint64_t b = uint64_t(tarnZaman::DateTimeToMilliSecond(tarnZaman::Now(), false));
    // Crypto changes both words in place, and both are sent, 8 bytes each with a first, which
    // makes a block of 16 bytes.
    tarnCrypto::Crypto(a, b);
    TBytes out = tarnBytes::Sayisal_Veri(int64_t(a), 8, false);
    tarnBytes::AddBytes(out, tarnBytes::Sayisal_Veri(int64_t(b), 8, false));
    return out;
}

bool TPDeviceLib::Change_Password(const QString& Source, uint32_t Port, uint32_t Device_Num, uint64_t Password,
                                  uint64_t New_Password)
{
    // The current password's block comes first and the new one's second, 32 bytes in all. Swapping
    // them would present the new password as the current one.
    TBytes b = Password_Block(Password);
    tarnBytes::AddBytes(b, Password_Block(New_Password));
    return Run_Command(Source, Port, Device_Num, P::Cmd_Change_Password, b, P::Status_Size);
}

bool TPDeviceLib::Write_Default_Key(const QString& Source, uint32_t Port, uint32_t Device_Num, const TBytes& Key)
{
    TBytes k = Key;
    // Zeros go in front, so the given bytes stay at the end: AA BB CC DD becomes 00 00 AA BB CC
    // DD. A key of 6 bytes or more is sent at its own length. The padding is done on a copy, so
    // the caller's Key does not change.
    if (k.size() < 6)
        k.insert(k.begin(), 6 - k.size(), uint8_t(0));
    return Run_Command(Source, Port, Device_Num, P::Cmd_Write_Default_Key, k, P::Status_Size);
}
