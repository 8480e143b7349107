// The stand-in panel program as a demo runs it: its console and its logs, read by the
// panel library over TCP.
#include "panel/TPDeviceLib.h"
#include "core/tarnZaman.h"
#include "tests/panel/PanelOnSim.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
using L = TPDeviceLib::TLogLib;
const QString SimHost = QStringLiteral("127.0.0.1");
}

TEST(PanelSimProgram, SeedsTodayAndTakesPassagesWhileRunning)
{
    QProcess sim;
    sim.start(QStringLiteral(PANEL_SIM_PROGRAM), {"--tcp", "0", "--users", "3", "--logs", "4"});
    ASSERT_TRUE(sim.waitForStarted());
    const QList<QByteArray> listening = NextAnswer(sim).split(' ');
    ASSERT_EQ(listening.size(), 3);
    ASSERT_EQ(listening[0], "tcp");
    const uint16_t port = uint16_t(listening[2].toUInt());

    sim.write("users\n");
    EXPECT_EQ(NextAnswer(sim), "users 3");

    TPDeviceLib lib;
    L::TLogs logs;
    // Reading with deletion empties the panel. The second read further down, into the same list,
    // therefore finds one log and not five.
    ASSERT_TRUE(lib.Read_Logs(SimHost, port, 1, true, &logs, true, -1));
    ASSERT_EQ(logs.Count(), 4);
    for (int i = 0; i < logs.Count(); ++i) {
        // Times are counted in days, so the bounds mean within the last 24 hours and not in the
        // future.
        const double age = tarnZaman::Now() - logs[i]->Time; // in days
        EXPECT_GE(age, 0.0) << i;
        EXPECT_LT(age, 1.0) << i;
    }

    // user 2 of the seeded ones holds card 0x1002
    sim.write("pass 0x1002 2\n");
    // 0x1002 is 4098 in decimal, the form the console answers in. The seeded logs took numbers 0
    // to 3, and the numbering goes on at 4 although those logs have been deleted.
    EXPECT_TRUE(NextAnswer(sim).startsWith("log 4 card=4098 reader=2 event=0 registration=2 "));
    // Reader 99 is refused. The count of one after the next read shows that the refused passage
    // left no log behind.
    sim.write("pass 4660 99\n");
    EXPECT_TRUE(NextAnswer(sim).startsWith("error:"));
    ASSERT_TRUE(lib.Read_Logs(SimHost, port, 1, true, &logs, true, -1));
    ASSERT_EQ(logs.Count(), 1);
    const L::TLog& l = *logs[0];
    EXPECT_EQ(l.Card_Info, 4098u);
    EXPECT_EQ(l.Reader, 2);
    EXPECT_EQ(l.Log_Event, L::pleAccessSuccessful);
    EXPECT_EQ(l.Registration_Number, 2);
    // The difference is in days; 120 / 86400 allows two minutes.
    EXPECT_LT(std::abs(tarnZaman::Now() - l.Time), 120.0 / 86400);

    sim.write("door 1 forced\n");
    EXPECT_EQ(NextAnswer(sim), "door 1 forced");
    TPDeviceLib::TSensorSignals sensors;
    ASSERT_TRUE(lib.Read_Sensors(SimHost, port, 1, &sensors));
    EXPECT_TRUE(sensors.Readers[0].Sensor1);
    EXPECT_EQ(sensors.Readers[0].Sensor1_Last_Event, L::pleDoorForciblyOpened);
    sim.write("zone 1 2\n");
    EXPECT_EQ(NextAnswer(sim), "error: no capacity zone of group 1");

    sim.closeWriteChannel();
    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(30000));
}
