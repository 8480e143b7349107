// Relay, access configuration and group capacity commands against the stand-in panel over TCP.
#include "core/tarnBytes.h"
#include "panel/PanelProtocol.h"
#include "panel/TPHaberlesme.h"
#include "tests/panel/PanelEveryCommand.h"
#include "tests/panel/PanelOnSim.h"
#include "tests/panel/PanelTestUtil.h"

#include <QDeadlineTimer>

namespace {
using P = PanelProtocol;
using A = TPDeviceLib::TAccessLib;

// Spaces are allowed in the text so that expected payloads can be split into fields.
QByteArray ControlHex(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }
// The bytes are copied, so the result outlives a temporary such as the one Encode returns.
QByteArray ControlBytes(const TBytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); }

// The frames of one access block as the panel took them, the tag of the first included.
QList<QByteArray> Frames(const Panel& p, uint8_t command)
{
    QList<QByteArray> out;
    for (const PanelSimRequest& r : p.Requests(command))
        out << r.Payload;
    return out;
}
} // namespace

TEST(PanelRelayCommands, TriggerRelayPayloadFollowsTheVersion)
{
    // The relay goes out as an index from zero, so relay 3 is sent as 02 and sets bit 2, which is
    // 0x4. Version 905 takes whole seconds in two bytes: 2500 becomes 0002, the panel records
    // 2000, and the 500 is not sent. Version 950 takes both times in milliseconds, four bytes
    // each: 000009C4 is 2500 and 000001F4 is 500. Relay 0 is sent with index 0, just like relay 1.
    struct Case
    {
        uint32_t Version;
        uint8_t Relay;
        bool Trigger;
        const char* Sent;
        uint32_t On; // relays the panel holds on afterwards
        PanelSimTrigger Taken; // the pulse the panel records
    };
    for (const Case& c : std::vector<Case>{{905, 3, true, "02010002", 0x4, {3, true, 2000, 0}},
                                           {950, 3, true, "0201000009C4000001F4", 0x4, {3, true, 2500, 500}},
                                           {950, 0, true, "0001000009C4000001F4", 0x1, {1, true, 2500, 500}},
                                           {950, 1, false, "0000000009C4000001F4", 0x0, {1, false, 2500, 500}}}) {
        // Joins version and relay into one number, so 90503 in a failure message means version
        // 905, relay 3.
        SCOPED_TRACE(c.Version * 100 + c.Relay);
        Panel p(c.Version);
        ASSERT_TRUE(p.Lib.Trigger_Relay(Local, p.Port, 1, c.Relay, c.Trigger, 2500, 500));
        // The command returns without waiting for the panel's answer, so the test waits for both
        // replies of the call before it looks at what the panel holds.
        ASSERT_TRUE(p.Sim.WaitForReplies(2));
        EXPECT_EQ(p.Last(P::Cmd_Trigger_Relay).toHex(), ControlHex(c.Sent).toHex());
        EXPECT_EQ(p.Sim.Settings().Relays_On, c.On);
        EXPECT_EQ(p.Sim.Settings().Triggers, std::vector<PanelSimTrigger>{c.Taken});
    }
}

// The station does not wait for this reply; but a refusal it did hear fails the
// command instead of being reported as done.
TEST(PanelRelayCommands, TriggerRelayHeardRefusalFails)
{
    Panel p(1002);
    // The station waits only a moment for this reply: on a busy machine it takes tries
    // until one answer comes back in time.
    bool heard = false;
    const QDeadlineTimer deadline(120000);
    for (int attempt = 0; !heard && !deadline.hasExpired(); ++attempt) {
        const bool ok = p.Lib.Trigger_Relay(Local, p.Port, 1, 17, true, 1000, 1000); // index 16: no such relay
        // The last response code is the only sign of whether the refusal arrived in time, and it
        // decides which result the call must have given.
        heard = p.Lib.ResponseCmd() == P::Reply_Bad_Payload;
        if (heard) {
            EXPECT_FALSE(ok);
        } else {
            EXPECT_TRUE(ok) << int(p.Lib.ResponseCmd()); // not heard in time: taken as done
        }
        // Replies are counted from the start of the test, two for each try: 2 after the first, 4
        // after the second. Waiting here lets the panel finish one try before the next begins.
        ASSERT_TRUE(p.Sim.WaitForReplies(2 * (attempt + 1)));
    }
    EXPECT_TRUE(heard) << "the panel never answered within the short wait";
}

TEST(PanelRelayCommands, AllRelaysSwitchTogether)
{
    Panel p(1002);
    ASSERT_TRUE(p.Lib.Trigger_All_Relays(Local, p.Port, 1));
    // Sixteen bits set, one for each relay, which is also why index 16 is refused in the test
    // above.
    EXPECT_EQ(p.Sim.Settings().Relays_On, 0xFFFFu);
    ASSERT_TRUE(p.Lib.Stop_All_Relays(Local, p.Port, 1));
    EXPECT_EQ(p.Sim.Settings().Relays_On, 0u);
    // Each of the two commands is preceded by its own command 70 exchange.
    EXPECT_EQ(p.Commands(), (QList<int>{70, 20, 70, 21}));
    EXPECT_TRUE(p.Last(20).isEmpty());
}

TEST(PanelRelayCommands, DayProgramsGoAsHundredWindowsAndReadBackValidOnes)
{
    Panel p(1002);
    TPDeviceLib::TRelayLib::TRelays empty;
    ASSERT_TRUE(p.Lib.Write_Relays(Local, p.Port, 1, 3, &empty));
    // Writing pads the caller's own list up to 100 entries, so a list passed in empty does not
    // stay empty.
    EXPECT_EQ(empty.Count(), 100);
    // 100 windows of four bytes each, all 0xFF when unused, followed by one byte for the day.
    EXPECT_EQ(p.Last(P::Cmd_Write_Relay_Program), QByteArray(400, char(0xFF)) + QByteArray(1, 3));

    TPDeviceLib::TRelayLib::TRelays plan;
    auto* w = plan.Add();
    w->Hour1 = 8, w->Min1 = 30, w->Hour2 = 17, w->Min2 = 45, w->Relay = 5;
    auto* late = plan.Add(); // hour 24 is no window: the panel keeps it, reading drops it
    late->Hour1 = 24, late->Min1 = 0, late->Hour2 = 1, late->Min2 = 0, late->Relay = 1;
    ASSERT_TRUE(p.Lib.Write_Relays(Local, p.Port, 1, 7, &plan));
    const QByteArray sent = p.Last(P::Cmd_Write_Relay_Program);
    ASSERT_EQ(sent.size(), 401);
    // The low five bits of the first and third bytes are the hours, and the second and fourth
    // bytes show the minutes: 48 gives 8, 1E is 30, 91 gives 17 and 2D is 45. In the second window
    // 18 gives 24, which five bits can still hold, so the hour reaches the panel unchanged.
    EXPECT_EQ(sent.left(8).toHex(), ControlHex("481E912D 18008100").toHex());
    EXPECT_EQ(uint8_t(sent[400]), 7);

    TPDeviceLib::TRelayLib::TRelays back;
    // An entry left from before must be gone after the read, otherwise the count below would be 2.
    back.Add();
    ASSERT_TRUE(p.Lib.Read_Relays(Local, p.Port, 1, 7, &back));
    EXPECT_EQ(p.Last(P::Cmd_Read_Relay_Program), ControlHex("07"));
    // Of the 100 windows only the first survives. Hour 24 is dropped, and so are the unused ones,
    // whose 0xFF bytes give hour 31.
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back[0]->Hour1, 8);
    EXPECT_EQ(back[0]->Min2, 45);
    EXPECT_EQ(back[0]->Relay, 5);

    // a day the panel refuses leaves the list empty
    ASSERT_FALSE(p.Lib.Read_Relays(Local, p.Port, 1, 9, &back));
    EXPECT_EQ(back.Count(), 0);
}

TEST(PanelAccessCommands, BlocksGoInBatchesWithTheTagOnTheFirstFrameOnly)
{
    struct Case
    {
        uint32_t Version;
        int Codes;
        // A list holding 0 means one frame without items, while an empty list means no frame is
        // sent at all.
        QList<int> CodeFrames; // items per frame
        bool Tag;
        int Groups;
        QList<int> GroupFrames;
    };
    // The version sets how many items fit in a frame. At 995 that is 160 codes or 190 groups, so
    // 161 codes split into 160 and 1, and 300 groups into 190 and 110. At 850 the same 300 groups
    // split into 235 and 65, and at 790 a frame takes 19 codes or 29 groups. The counts of 160 and
    // 190 fill a frame exactly and must not produce an extra one.
    const std::vector<Case> cases = {
        {995, 161, {160, 1}, true, 300, {190, 110}},
        {995, 160, {160}, true, 0, {}},
        {995, 0, {0}, true, 190, {190}},        // an empty list still sends the tag
        {990, 0, {}, false, 0, {}},             // below 991: nothing for it
        {850, 20, {20}, false, 300, {235, 65}},
        {790, 20, {19, 1}, false, 30, {29, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Version * 1000 + c.Codes);
        Panel p(c.Version);
        TPDeviceLib::TReadDeviceCapacity f;
        // The capacity read here is what Encode needs below to build the expected bytes in the
        // form this panel version takes.
        ASSERT_TRUE(p.Lib.Read_Device_Capacity(Local, p.Port, 1, f));
        A::TTimeZoneCodes codes;
        for (int i = 0; i < c.Codes; ++i) {
            A::TTimeZoneCode* code = codes.Add();
            // Start minutes differ from code to code, so an item that is skipped, repeated or out
            // of order changes the expected bytes.
            code->HourZone(0)->FromMinutes(i, i + 1, i % 7);
        }
        A::TAccessGroups groups;
        for (int i = 0; i < c.Groups; ++i)
            groups.Add(i + 1)->Set_TimeZone(0, int16_t(i));
        // Drops the requests made by the capacity read, leaving only those of the write to be
        // counted.
        p.Sim.ClearRequests();
        // The three null lists are left out of the transfer, yet the erase is still sent once.
        ASSERT_TRUE(p.Lib.Write_Access_Groups(Local, p.Port, 1, &codes, nullptr, nullptr, nullptr, &groups));
        EXPECT_EQ(p.Requests(P::Cmd_Erase_All_Access_Conf).size(), 1);
        EXPECT_TRUE(p.Requests(P::Cmd_Write_Holiday_Groups).isEmpty());

        const QList<QByteArray> cf = Frames(p, P::Cmd_Write_Time_Zone_Codes);
        ASSERT_EQ(cf.size(), c.CodeFrames.size());
        // With no codes there is no first element to measure. Zero is then right, because the only
        // possible frame holds just the four tag bytes.
        const int codeSize = int(codes.Count() ? codes[0]->Encode(f).size() : 0);
        // Runs on across frames, so the second frame must start with the item after the last one
        // of the first.
        int item = 0;
        for (int i = 0; i < cf.size(); ++i) {
            QByteArray expected = i == 0 && c.Tag ? ControlHex("20191002") : QByteArray();
            for (int k = 0; k < c.CodeFrames[i]; ++k)
                expected += ControlBytes(codes[item++]->Encode(f));
            EXPECT_EQ(cf[i], expected) << "frame " << i;
            // For 161 codes the first frame is 4 + 160 code sizes long and the second is one code
            // size, without a tag.
            EXPECT_EQ(cf[i].size(), (i == 0 && c.Tag ? 4 : 0) + c.CodeFrames[i] * codeSize);
        }
        const QList<QByteArray> gf = Frames(p, P::Cmd_Write_Access_Groups);
        ASSERT_EQ(gf.size(), c.GroupFrames.size());
        item = 0;
        for (int i = 0; i < gf.size(); ++i) {
            QByteArray expected;
            for (int k = 0; k < c.GroupFrames[i]; ++k)
                expected += ControlBytes(groups[item++]->Encode(f));
            EXPECT_EQ(gf[i], expected) << "frame " << i;
        }
        // the panel keeps what it took since the erase
        EXPECT_EQ(int(p.Stores().AccessFrames(P::Cmd_Write_Access_Groups).size()), c.GroupFrames.size());
    }
}

TEST(PanelAccessCommands, EveryBlockInOrderAndTheFirstFailureStops)
{
    Panel p(1002);
    TPDeviceLib::TReadDeviceCapacity f;
    ASSERT_TRUE(p.Lib.Read_Device_Capacity(Local, p.Port, 1, f));
    A::TTimeZoneCodes codes;
    codes.Add()->HourZone(1)->FromMinutes(60, 120, 3);
    A::THolidayGroups holidays;
    A::THolidayGroup* h = holidays.Add();
    h->TimeZoneCodeId = 0;
    A::THolidayDay* day = h->HolidayDays.Add();
    day->Month = 2, day->Day = 1;
    A::TDoorZones doors;
    A::TDoor* door = doors.Add()->Add();
    door->Door_Num = 2, door->AntiPassback = 1, door->Time_Limitation = 300, door->Credit_Usage = true;
    A::TTimeZones zones;
    zones.Add()->Set_TimeZoneCode(0, 0);
    A::TAccessGroups groups;
    groups.Add(7)->AccessMethod = A::pamForbidden;

    p.Sim.ClearRequests();
    ASSERT_TRUE(p.Lib.Write_Access_Groups(Local, p.Port, 1, &codes, &holidays, &doors, &zones, &groups));
    // The erase, 115, comes before any block. Then follow codes 105, holidays 107, doors 109,
    // zones 111 and groups 113.
    EXPECT_EQ(p.Commands(), (QList<int>{70, 70, 115, 105, 107, 109, 111, 113}));
    // Only the time zone codes carry the tag; the four blocks after them are compared without one.
    EXPECT_EQ(p.Last(105), ControlHex("20191002") + ControlBytes(codes[0]->Encode(f)));
    EXPECT_EQ(p.Last(107), ControlBytes(holidays[0]->Encode()));
    EXPECT_EQ(p.Last(109), ControlBytes(doors[0]->Encode(f)));
    EXPECT_EQ(p.Last(111), ControlBytes(zones[0]->Encode()));
    EXPECT_EQ(p.Last(113), ControlBytes(groups[0]->Encode(f)));

    // a panel that refuses a block gets none of the later ones
    PanelSimFaults refuse;
    refuse.RefuseCommand = P::Cmd_Write_Door_Zones;
    p.Sim.SetFaults(refuse);
    p.Sim.ClearRequests();
    EXPECT_FALSE(p.Lib.Write_Access_Groups(Local, p.Port, 1, &codes, &holidays, &doors, &zones, &groups));
    // The refused 109 is still listed because the panel did receive it; 111 and 113 are missing
    // because the write ended there.
    EXPECT_EQ(p.Commands(), (QList<int>{70, 70, 115, 105, 107, 109}));
    // nor does an erase the panel refuses let anything follow
    refuse.RefuseCommand = P::Cmd_Erase_All_Access_Conf;
    p.Sim.SetFaults(refuse);
    p.Sim.ClearRequests();
    EXPECT_FALSE(p.Lib.Write_Access_Groups(Local, p.Port, 1, &codes, &holidays, &doors, &zones, &groups));
    EXPECT_EQ(p.Commands(), (QList<int>{70, 70, 115}));
}

TEST(PanelCapacityZoneCommands, ZonesRoundTripFromVersion900Only)
{
    Panel p(1002);
    TPDeviceLib::TGroupAccessZones zones;
    zones.Enable = true;
    zones.Zones(0)->Group_Id = 2, zones.Zones(0)->Capacity = 50, zones.Zones(0)->AccessCount = 7;
    // The last of the sixteen zones is filled too, so that a shift anywhere in the layout shows up
    // at the end of the payload.
    zones.Zones(15)->Group_Id = 9;
    ASSERT_TRUE(p.Lib.Write_Group_Access_Zones(Local, p.Port, 1, &zones));
    const QByteArray sent = p.Last(P::Cmd_Write_Group_Access_Zones);
    // One byte for the enable flag plus 16 zones of 12 bytes, each zone being three four-byte
    // numbers with the high byte first.
    ASSERT_EQ(sent.size(), 193);
    EXPECT_EQ(sent.left(13).toHex(), ControlHex("01 00000002 00000032 00000007").toHex());
    // Zone 15 starts at 1 + 15 * 12 = 181 with its group number.
    EXPECT_EQ(sent.mid(181, 4).toHex(), ControlHex("00000009").toHex());

    TPDeviceLib::TGroupAccessZones back;
    ASSERT_TRUE(p.Lib.Read_Group_Access_Zones(Local, p.Port, 1, &back));
    EXPECT_TRUE(back.Enable);
    EXPECT_EQ(back.Zones(0)->Capacity, 50u);
    EXPECT_EQ(back.Zones(15)->Group_Id, 9u);

    Panel old(880);
    p.Sim.ClearRequests();
    // For this older panel the write fails before its frame is sent, whereas the read below does
    // send its request and still returns false.
    EXPECT_FALSE(old.Lib.Write_Group_Access_Zones(Local, old.Port, 1, &zones));
    EXPECT_TRUE(old.Requests(P::Cmd_Write_Group_Access_Zones).isEmpty());
    EXPECT_FALSE(old.Lib.Read_Group_Access_Zones(Local, old.Port, 1, &back));
    EXPECT_EQ(old.Requests(P::Cmd_Read_Group_Access_Zones).size(), 1); // asked, but not taken
}

// A library in the middle of an exchange turns every command away without a frame; only
// a stop, and a check allowed to stop what runs, go out (they replace the link).
TEST(PanelCommandLibrary, BusyLibrarySendsNothing)
{
    Panel p(1002);
    TPDeviceLib& l = p.Lib;
    TEveryCommand every;
    // Set by hand to stand for an exchange in progress, so no second thread or slow panel is
    // needed.
    l.Haberlesme()->Mesgul = true;
    for (const TEveryCommand::TCall& c : every.Calls) {
        if (c.Command != P::Cmd_Stop && c.Command != P::Cmd_Device_Check) {
            EXPECT_FALSE(c.Call(l, p.Port)) << c.Name;
        }
    }
    // The last argument forbids stopping what runs, so this form of the check, skipped in the
    // loop, must be turned away as well.
    EXPECT_FALSE(l.Device_Control(Local, p.Port, 1, 0, false)) << "not allowed to stop";
    l.Haberlesme()->Mesgul = false;
    // Checked once at the end, so it covers the whole loop and the check after it: not even a
    // command 70 may have gone out.
    EXPECT_EQ(p.Sim.RequestCount(), 0);
}
