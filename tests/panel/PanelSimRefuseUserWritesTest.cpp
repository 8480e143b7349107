// The stand-in's refusal of every user write, switched from a test, from its console and
// from its command line: the library's uploads and erases fail and leave the users as they
// were, other writes are taken, and once switched off the next upload is taken.
#include "panel/PanelProtocol.h"
#include "tests/panel/PanelOnSim.h"
#include "tools/panel-sim/PanelSimConsole.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
using Lib = TPDeviceLib;
using U = Lib::TUserLib;
using P = PanelProtocol;


// Every way the library writes users fails while the switch is on, the 3 seeded users
// untouched; a zone write goes through; the switch off, an upload is taken.
void Expect_Refused_Then_Taken(TPDeviceLib& lib, uint16_t port, const std::function<void(bool)>& Switch,
                               const std::function<int()>& User_Count)
{
    Switch(true);
    U::TUsers users;
    users.Add(0x3001)->Registration_Number = 31;
    users.Add(0x3002)->Registration_Number = 32;
    EXPECT_FALSE(lib.Write_Users(Local, port, 1, &users, true));
    EXPECT_FALSE(lib.Write_Users(Local, port, 1, &users, false));
    EXPECT_FALSE(lib.Update_Users(Local, port, 1, &users, false, true, true, true, true, true, true));
    EXPECT_FALSE(lib.Erase_All_Users(Local, port, 1));
    EXPECT_EQ(User_Count(), 3);
    Lib::TGroupAccessZones zones;
    zones.Enable = true;
    zones.Zones(0)->Group_Id = 4;
    EXPECT_TRUE(lib.Write_Group_Access_Zones(Local, port, 1, &zones));
    Switch(false);
    EXPECT_TRUE(lib.Write_Users(Local, port, 1, &users, true));
    EXPECT_EQ(User_Count(), 2);
}

} // namespace

TEST(PanelSimRefuseUserWrites, SwitchedFromTheTestAndTheConsole)
{
    for (const bool console : {false, true}) {
        SCOPED_TRACE(console ? "console" : "test");
        Panel p(1002);
        p.Stores().SeedUsers(3, p.Sim.Facts());
        // another fault set afterwards leaves the switch as it is
        const auto change = [&](bool On) {
            if (console) {
                const QByteArray line = On ? "refuse-user-writes on" : "refuse-user-writes off";
                EXPECT_EQ(PanelSimConsole(p.Sim, line), line);
            } else {
                p.Sim.SetRefuseUserWrites(On);
            }
            p.Sim.SetFaults(PanelSimFaults());
            EXPECT_EQ(p.Sim.RefusesUserWrites(), On);
        };
        Expect_Refused_Then_Taken(p.Lib, p.Port, change, [&] { return p.Stores().UserCount(); });
        EXPECT_GE(p.Requests(P::Cmd_Write_Users).size(), 3);
        EXPECT_GE(p.Requests(P::Cmd_Erase_All_Users).size(), 1);
    }
    Panel p(1002);
    for (const char* wrong : {"refuse-user-writes", "refuse-user-writes yes", "refuse-user-writes on off"}) {
        EXPECT_TRUE(PanelSimConsole(p.Sim, wrong).startsWith("error")) << wrong;
        EXPECT_FALSE(p.Sim.RefusesUserWrites()) << wrong;
    }
    EXPECT_TRUE(PanelSimConsole(p.Sim, "help").contains("refuse-user-writes on|off"));
}

TEST(PanelSimRefuseUserWrites, TheProgramsOptionAndConsoleAndItsHelp)
{
    QProcess help;
    help.start(QStringLiteral(PANEL_SIM_PROGRAM), {"--help"});
    ASSERT_TRUE(help.waitForFinished(30000));
    const QByteArray text = help.readAllStandardOutput();
    EXPECT_TRUE(text.contains("--refuse-user-writes")) << text.toStdString();
    EXPECT_TRUE(text.contains("refuse-user-writes on|off")) << text.toStdString();

    QProcess sim;
    sim.start(QStringLiteral(PANEL_SIM_PROGRAM), {"--tcp", "0", "--users", "3", "--refuse-user-writes"});
    ASSERT_TRUE(sim.waitForStarted());
    const QList<QByteArray> listening = NextAnswer(sim).split(' ');
    ASSERT_EQ(listening.size(), 3);
    ASSERT_EQ(listening[0], "tcp");
    const uint16_t port = uint16_t(listening[2].toUInt());
    bool first = true;
    const auto change = [&](bool On) {
        // on from the command line at first, then by the console
        if (first && On) {
            first = false;
            return;
        }
        const QByteArray line = On ? "refuse-user-writes on" : "refuse-user-writes off";
        sim.write(line + "\n");
        EXPECT_EQ(NextAnswer(sim), line);
    };
    const auto count = [&] {
        sim.write("users\n");
        return NextAnswer(sim).mid(6).toInt();
    };
    TPDeviceLib lib;
    Expect_Refused_Then_Taken(lib, port, change, count);
    sim.closeWriteChannel();
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(30000));
}
