// Relay, access configuration and group capacity commands of the command library.
#include "panel/TPDeviceLib.h"
#include "panel/PDevice_Const.h"
#include "panel/PanelProtocol.h"
#include "panel/TPHaberlesme.h"
#include "core/tarnBytes.h"

#include <algorithm>

using P = PanelProtocol;

// Runs a command whose payload depends on the panel: the facts are read first, Build makes the
// payload from them, and Most gives the longest reply to accept. A Build that returns false ends
// the call before the command is sent. Success needs both a completed exchange and Reply_Ok.
bool TPDeviceLib::Run_Built_Command(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command,
                                    const std::function<bool(const TReadDeviceCapacity&, TBytes&)>& Build,
                                    const TReplyBound& Most, TReadDeviceCapacity* Facts)
{
    // Checked first, so that a busy library leaves the caller's Facts untouched and does not call
    // Build.
    if (IsBusy())
        return false;
    TReadDeviceCapacity own;
    // A caller that passes Facts can go on using what was read after the call; otherwise a local
    // record serves.
    TReadDeviceCapacity& facts = Facts ? *Facts : own;
    TBytes payload;
    if (!Read_Device_Capacity(Source, Port, Device_Num, facts) || !Build(facts, payload))
        return false;
    return Send_Bytes(Source, Port, Device_Num, Command, payload, PDevice_Const::Command_TimeOut, true, nullptr,
                      Most(facts)) &&
           ResponseCmd() == P::Reply_Ok;
}

// For commands whose reply bound is the same on each panel. The number is captured by value, so
// the returned function does not depend on this call's argument.
TPDeviceLib::TReplyBound TPDeviceLib::Fixed(uint64_t Most)
{
    return [Most](const TReadDeviceCapacity&) { return Most; };
}

// ---------------------------------------------------------------- relays

bool TPDeviceLib::Trigger_All_Relays(const QString& Source, uint32_t Port, uint32_t Device_Num)
{
    return Run_Command(Source, Port, Device_Num, P::Cmd_Trigger_All_Relays, {}, P::Status_Size);
}

bool TPDeviceLib::Stop_All_Relays(const QString& Source, uint32_t Port, uint32_t Device_Num)
{
    return Run_Command(Source, Port, Device_Num, P::Cmd_Stop_All_Relays, {}, P::Status_Size);
}

bool TPDeviceLib::Trigger_Relay(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Relay_Num,
                                bool Trigger, uint32_t Relay_Milliseconds, uint32_t Led_Ok_Milliseconds)
{
    if (IsBusy())
        return false;
    TReadDeviceCapacity facts;
    if (!Read_Device_Capacity(Source, Port, Device_Num, facts))
        return false;
    // Relays are numbered from 1 here and from 0 in the frame: relay 3 is sent as 2. Numbers 0 and
    // 1 both select the first one.
    TBytes b{uint8_t(Relay_Num > 0 ? Relay_Num - 1 : 0), uint8_t(Trigger ? 1 : 0)};
    // Below version 910 the time goes out as whole seconds in two bytes, so 2500 ms becomes 2 and
    // anything under 1000 ms becomes 0. The led time is not sent to these panels.
    if (facts.Device_Version < 910) {
        tarnBytes::AddBytes(b, tarnBytes::Sayisal_Veri(Relay_Milliseconds / 1000, 2, false));
    } else {
        tarnBytes::AddBytes(b, tarnBytes::Sayisal_Veri(Relay_Milliseconds, 4, false));
        tarnBytes::AddBytes(b, tarnBytes::Sayisal_Veri(Led_Ok_Milliseconds, 4, false));
    }
    // The return value is left aside because it cannot tell a frame that was not sent from an
    // answer that did not come. ResponseCmd can, and the switch decides by it.
    Send_Bytes(Source, Port, Device_Num, P::Cmd_Trigger_Relay, b, P::Trigger_Relay_TimeOut, true, nullptr,
               P::Status_Size);
    // The reply is not waited for; but a frame that never left, or a panel that
    // answered in time with a refusal, is no success.
    switch (const uint8_t code = ResponseCmd()) {
    case TPHaberlesme::Status_NotSent:
        return false;
    case TPHaberlesme::Status_TimedOut:
    case TPHaberlesme::Status_NoReply:
    case TPHaberlesme::Status_BadReply:
        return true;
    default:
        return code == P::Reply_Ok;
    }
}

bool TPDeviceLib::Read_Relays(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Day,
                              TRelayLib::TRelays* Relays)
{
    if (!Relays)
        return false;
    const bool ok =
        Run_Command(Source, Port, Device_Num, P::Cmd_Read_Relay_Program, TBytes{Day}, P::Relay_Program_Size);
    // Cleared after a failed read as well, so the caller is not left with an earlier plan that
    // looks like this panel's.
    Relays->Clear();
    if (ok)
        Relays->Decode_Day(ResponseData());
    return ok;
}

bool TPDeviceLib::Write_Relays(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Day,
                               TRelayLib::TRelays* Relays)
{
    if (!Relays || IsBusy())
        return false;
    TReadDeviceCapacity facts;
    // The facts do not enter the payload, but a panel whose facts cannot be read is not sent a
    // plan.
    if (!Read_Device_Capacity(Source, Port, Device_Num, facts))
        return false;
    // a partly stored plan (code 11) is still taken as written
    return Send_Bytes(Source, Port, Device_Num, P::Cmd_Write_Relay_Program, Relays->Encode_Day(Day),
                      PDevice_Const::Command_TimeOut, true, nullptr, P::Status_Size) &&
           (ResponseCmd() == P::Reply_Ok || ResponseCmd() == P::Reply_Partly_Done);
}

// ---------------------------------------------------------------- access configuration

bool TPDeviceLib::Erase_All_Access_Conf(const QString& Source, uint32_t Port, uint32_t Device_Num)
{
    return Run_Command(Source, Port, Device_Num, P::Cmd_Erase_All_Access_Conf, {}, P::Status_Size);
}

// Sends a list as frames of at most Batch items, waiting for Reply_Ok after each. The first
// refusal stops the rest, while frames already accepted are not taken back. An empty list sends
// nothing unless there is a Tag, which then goes out alone.
template <typename TItems, typename TEncode>
bool TPDeviceLib::Send_Access_Block(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command,
                                    const TItems* Items, uint32_t Batch, const TBytes& Tag, TEncode Encode)
{
    // A null list means there is nothing to write for this block, which is no failure.
    if (!Items)
        return true;
    auto send = [&](const TBytes& payload) {
        return Send_Bytes(Source, Port, Device_Num, Command, payload, PDevice_Const::Command_TimeOut, true, nullptr,
                          P::Status_Size) &&
               ResponseCmd() == P::Reply_Ok;
    };
    TBytes payload = Tag;
    for (int64_t k = 1; k <= Items->Count(); ++k) {
        tarnBytes::AddBytes(payload, Encode(*Items->Get_Item(k - 1)));
        // k counts from 1, so the test is met after a full batch: 400 items with a Batch of 160 go
        // as 160, 160 and, after the loop, 80.
        if (uint64_t(k) % Batch == 0) {
            if (!send(payload))
                return false;
            payload.clear(); // the tag heads the first frame only
        }
    }
    // With an exact multiple, such as 320 items in batches of 160, the payload is already empty
    // here and no extra frame is sent.
    return payload.empty() || send(payload);
}

bool TPDeviceLib::Write_Access_Groups(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                      const TAccessLib::TTimeZoneCodes* Time_Zone_Codes,
                                      const TAccessLib::THolidayGroups* Holiday_Groups,
                                      const TAccessLib::TDoorZones* Door_Zones,
                                      const TAccessLib::TTimeZones* Time_Zones,
                                      const TAccessLib::TAccessGroups* Access_Groups)
{
    using A = TAccessLib;
    if (IsBusy())
        return false;
    TReadDeviceCapacity f;
    // The facts are read before the erase, so a panel that cannot be read keeps its configuration.
    // Once the erase has succeeded, a later failure leaves only the blocks sent up to then, and
    // the whole write has to be repeated.
    if (!Read_Device_Capacity(Source, Port, Device_Num, f) || !Erase_All_Access_Conf(Source, Port, Device_Num))
        return false;
    const uint32_t v = f.Device_Version;
    const bool old = v < 800;
    // From version 991 the time-zone codes are headed by a four-byte format tag; for older panels
    // the first frame starts directly with the codes.
    const TBytes codeTag = v >= 991 ? tarnBytes::Sayisal_Veri(P::Format_Tag_1002, 4, false) : TBytes();
    // The blocks go out in this order and the first failure ends the chain. The batch sizes follow
    // the item sizes: access groups take 17 bytes below version 900 and 21 from it, so 235 and 190
    // of them make 3995 and 3990 bytes. A change to an Encode layout therefore has to be checked
    // against its batch.
    return Send_Access_Block(Source, Port, Device_Num, P::Cmd_Write_Time_Zone_Codes, Time_Zone_Codes, old ? 19 : 160,
                             codeTag, [&](const A::TTimeZoneCode& c) { return c.Encode(f); }) &&
           Send_Access_Block(Source, Port, Device_Num, P::Cmd_Write_Holiday_Groups, Holiday_Groups, old ? 9 : 80, {},
                             [](const A::THolidayGroup& g) { return g.Encode(); }) &&
           Send_Access_Block(Source, Port, Device_Num, P::Cmd_Write_Door_Zones, Door_Zones, old ? 10 : 45, {},
                             [&](const A::TDoorZone& z) { return z.Encode(f); }) &&
           Send_Access_Block(Source, Port, Device_Num, P::Cmd_Write_Time_Zones, Time_Zones, old ? 15 : 125, {},
                             [](const A::TTimeZone& z) { return z.Encode(); }) &&
           Send_Access_Block(Source, Port, Device_Num, P::Cmd_Write_Access_Groups, Access_Groups,
                             old ? 29 : v < 900 ? 235 : 190, {},
                             [&](const A::TAccessGroup& g) { return g.Encode(f); });
}

// ---------------------------------------------------------------- group capacity zones

bool TPDeviceLib::Read_Group_Access_Zones(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                          TGroupAccessZones* Group_Zones)
{
    if (!Group_Zones)
        return false;
    // Filled by Run_Built_Command and read again for the version check and Decode, which && runs
    // only after the command has succeeded.
    TReadDeviceCapacity facts;
    // The block the facts give, or the enable byte and 16 zones of their size, at least of
    // the 12 bytes a zone is written in. Older panels keep no zones, and their sizes are
    // not believed: what they answer is taken for a block as written.
    const auto most = [](const TReadDeviceCapacity& f) {
        using Z = TGroupAccessZone;
        const uint64_t zones = TGroupAccessZones::Zone_Count;
        if (f.Device_Version < 900)
            return 1 + zones * Z::Size;
        // A zone size of 20 gives at least 1 + 16 * 20 = 321 bytes, and a size below 12 counts as
        // 12. zones is 64 bits wide, so a large reported size cannot overflow the product.
        return std::max<uint64_t>(f.Group_Access_Zones_Size, 1 + zones * std::max(f.Group_Access_Zone_Size, Z::Size));
    };
    // older panels answer, but not with the zone block
    return Run_Built_Command(Source, Port, Device_Num, P::Cmd_Read_Group_Access_Zones,
                             [](const TReadDeviceCapacity&, TBytes&) { return true; }, most, &facts) &&
           facts.Device_Version >= 900 && Group_Zones->Decode(ResponseData(), facts);
}

bool TPDeviceLib::Write_Group_Access_Zones(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                           const TGroupAccessZones* Group_Zones)
{
    if (!Group_Zones)
        return false;
    return Run_Built_Command(Source, Port, Device_Num, P::Cmd_Write_Group_Access_Zones,
                             [&](const TReadDeviceCapacity& f, TBytes& b) {
                                 b = Group_Zones->Encode();
                                 // Returning false for a panel below version 900 stops the call
                                 // before the write command is sent. The read differs: it sends
                                 // its command and rejects the answer afterwards.
                                 return f.Device_Version >= 900;
                             },
                             Fixed(P::Status_Size));
}
