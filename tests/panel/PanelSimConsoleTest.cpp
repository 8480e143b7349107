// The stand-in panel's console over what the station wrote to it by TCP: a passage
// carries the registration number of the card's user and counts that user into and out
// of the capacity zone of the reader, read back by the station's library.
#include "tests/panel/PanelOnSim.h"
#include "tools/panel-sim/PanelSimConsole.h"

#include <gtest/gtest.h>

namespace {
using Lib = TPDeviceLib;
using U = Lib::TUserLib;
}

TEST(PanelSimConsole, GrantedPassagesCountTheirUserInAndOutOfTheReadersZone)
{
    Panel p(1002);
    // readers 1 and 2 are the two doors of zone 7; reader 3 belongs to no zone
    Lib::TReaders readers;
    readers.Reader(1)->Work_Group.Group_Id = 7;
    readers.Reader(2)->Work_Group.Group_Id = 7;
    ASSERT_TRUE(p.Lib.Write_Readers(Local, p.Port, 1, &readers));
    Lib::TGroupAccessZones zones;
    zones.Enable = true;
    zones.Zones(0)->Group_Id = 7;
    zones.Zones(0)->Capacity = 10;
    ASSERT_TRUE(p.Lib.Write_Group_Access_Zones(Local, p.Port, 1, &zones));
    // card 0x2001 enters at reader 1 and leaves at reader 2; 0x2002 has no direction there
    U::TUsers users;
    U::TUser* in_out = users.Add(0x2001);
    in_out->Registration_Number = 555;
    in_out->Readers.Reader(1).Status.Reader_Direction = U::rdInPoint;
    in_out->Readers.Reader(2).Status.Reader_Direction = U::rdOutPoint;
    in_out->Readers.Reader(3).Status.Reader_Direction = U::rdInPoint;
    users.Add(0x2002)->Registration_Number = 556;
    ASSERT_TRUE(p.Lib.Write_Users(Local, p.Port, 1, &users, true));

    struct Case
    {
        const char* Line;
        uint32_t Inside;
    };
    const Case cases[] = {
        {"pass 0x2001 1", 1},   {"pass 0x2001 1", 2}, {"pass 0x2001 2", 1},
        {"pass 0x2001 1 3", 1}, // refused: not counted
        {"pass 0x2002 1", 1},   // no direction at that reader
        {"pass 0x2001 3", 1},   // a reader without a zone
        {"pass 0x2001 2", 0},   {"pass 0x2001 2", 0}, // never below none
        {"pass 4660 1", 0},     // no user
        {"zone 7 4", 4},        {"pass 0x2001 1", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        const QByteArray answer = PanelSimConsole(p.Sim, c.Line);
        EXPECT_FALSE(answer.startsWith("error")) << answer.toStdString();
        Lib::TGroupAccessZones back;
        ASSERT_TRUE(p.Lib.Read_Group_Access_Zones(Local, p.Port, 1, &back));
        EXPECT_EQ(back.Zones(0)->AccessCount, c.Inside);
        EXPECT_EQ(back.Zones(0)->Capacity, 10u);
    }
    // each log carries the registration number of its card's user, 0 without one
    Lib::TLogLib::TLogs logs;
    ASSERT_TRUE(p.Lib.Read_Logs(Local, p.Port, 1, true, &logs, true, -1));
    ASSERT_EQ(logs.Count(), 10);
    for (int i = 0; i < logs.Count(); ++i) {
        const uint64_t card = logs[i]->Card_Info;
        EXPECT_EQ(logs[i]->Registration_Number, card == 0x2001 ? 555 : card == 0x2002 ? 556 : 0) << card;
    }
}
