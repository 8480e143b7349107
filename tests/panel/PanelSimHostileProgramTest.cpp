// The stand-in panel program's hostile options, each met by the panel library over TCP.
#include "panel/TPDeviceLib.h"
#include "panel/PanelProtocol.h"
#include "panel/TPHaberlesme.h"
#include "tests/panel/PanelOnSim.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>

namespace {
using L = TPDeviceLib::TLogLib;
using U = TPDeviceLib::TUserLib;

// The port the program listens on, from its first line; 0 when none came in time.
uint16_t ListeningPort(QProcess& p)
{
    // The 30 seconds cover the whole wait. waitForReadyRead returns after 200 ms at the latest, so
    // a slow start just goes round again, and its result needs no check.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (p.canReadLine()) {
            const QList<QByteArray> w = p.readLine().trimmed().split(' ');
            // The line must be three words, "tcp" first and the port last. Another first line
            // gives 0 at once, without waiting out the deadline. A last word that is no number
            // also becomes 0, which the caller's ASSERT_NE catches.
            return w.size() == 3 && w[0] == "tcp" ? uint16_t(w[2].toUInt()) : 0;
        }
        p.waitForReadyRead(200);
    }
    return 0;
}
}

TEST(PanelSimHostileProgram, EachOptionIsMetAsTheLibraryMeetsItsFault)
{
    // Declared outside the loop so that it stays alive across all the cases below.
    TShortDeadline deadline(2000);
    struct TCase
    {
        QStringList Options;
        std::function<void(TPDeviceLib&, uint16_t)> Check;
    };
    // Options are added to the program's command line. Check then gets a fresh library object and
    // the port, and makes the calls for that one fault.
    const TCase cases[] = {
        {{"--logs", "4", "--extra-records", "2"},
         [](TPDeviceLib& lib, uint16_t port) {
             L::TLogs logs;
             EXPECT_FALSE(lib.Read_Logs_Limited(Local, port, 1, 4, &logs, true, -1));
             // read with deletion, the panel has them nowhere else: every whole one is kept
             // (the four went out with the refused read before)
             ASSERT_TRUE(lib.Read_Logs(Local, port, 1, true, &logs, false, -1));
             // The refused read took the four seeded logs with it, so what is left to count is the
             // 2 of --extra-records.
             EXPECT_EQ(logs.Count(), 2);
         }},
        {{"--logs", "4", "--claim-log-size", "1"},
         [](TPDeviceLib& lib, uint16_t port) {
             L::TLogs logs;
             // The false size comes with both ways of reading logs, so both must refuse. The plain
             // read goes first and asks for no deletion.
             EXPECT_FALSE(lib.Read_Logs(Local, port, 1, false, &logs, true, -1));
             EXPECT_FALSE(lib.Read_Logs_Limited(Local, port, 1, 4, &logs, true, -1));
         }},
        {{"--users", "3", "--claim-user-size", "8"},
         [](TPDeviceLib& lib, uint16_t port) {
             U::TUsers users;
             EXPECT_FALSE(lib.Read_Users(Local, port, 1, &users));
         }},
        {{"--users", "3", "--extra-records", "-1"},
         [](TPDeviceLib& lib, uint16_t port) {
             U::TUsers users;
             EXPECT_FALSE(lib.Read_Users(Local, port, 1, &users));
         }},
        {{"--users", "3", "--descending-users"},
         [](TPDeviceLib& lib, uint16_t port) {
             U::TUsers users;
             ASSERT_TRUE(lib.Read_Users(Local, port, 1, &users));
             ASSERT_EQ(users.Count(), 3);
             // The cards are sent highest first, yet the list holds them in rising order. The
             // ASSERT on the count above keeps these indexes inside the list.
             EXPECT_LT(users[0]->Card_Info, users[1]->Card_Info);
             EXPECT_LT(users[1]->Card_Info, users[2]->Card_Info);
         }},
        {{"--logs", "4", "--announce", QString::number(PanelProtocol::Cmd_Read_Logs_Limited) + ":50000000"},
         [](TPDeviceLib& lib, uint16_t port) {
             L::TLogs logs;
             EXPECT_FALSE(lib.Read_Logs_Limited(Local, port, 1, 4, &logs, true, -1));
             // ResponseCmd() tells about the last command, so it is read before another one is
             // sent. It separates a reply judged bad from other ways to fail.
             EXPECT_EQ(lib.ResponseCmd(), TPHaberlesme::Status_BadReply);
         }},
        {{"--announce-stop", "50000000:600"},
         [](TPDeviceLib& lib, uint16_t port) {
             // The return value is left alone here; the case is decided by the status on the next
             // line.
             lib.Stop_Process(Local, port, 1);
             EXPECT_EQ(lib.ResponseCmd(), TPHaberlesme::Status_BadReply) << "no stop text, a stream instead";
             TPDeviceLib::TReadDeviceCapacity facts;
             EXPECT_TRUE(lib.Read_Device_Capacity(Local, port, 1, facts)) << "other commands are answered";
         }},
        {{"--users", "3", "--logs", "4", "--claim-count", "999999999999"},
         [](TPDeviceLib& lib, uint16_t port) {
             U::TUsers users;
             // 999999999999 does not fit in 32 bits, whose largest value is 4294967295. The claim
             // must be refused for users and for logs alike.
             EXPECT_FALSE(lib.Read_Users(Local, port, 1, &users));
             L::TLogs logs;
             EXPECT_FALSE(lib.Read_Logs(Local, port, 1, false, &logs, true, -1));
         }},
        // a batch no frame can carry is no panel's: its facts are refused for every command
        {{"--users", "3", "--claim-batch-size", "268435456"},
         [](TPDeviceLib& lib, uint16_t port) {
             U::TUsers users;
             // One user is enough to give the upload something to send, so the refusal is not that
             // of an empty list.
             users.Add(77);
             EXPECT_FALSE(lib.Write_Users(Local, port, 1, &users, true));
             uint64_t held = 0;
             EXPECT_FALSE(lib.Read_User_Count(Local, port, 1, held));
             EXPECT_EQ(lib.ResponseCmd(), TPHaberlesme::Status_BadReply);
         }},
        // a fact past its ceiling refuses the facts, and the read behind it is never asked
        {{"--logs", "4", "--facts", "Log_Size=262144", "--facts", "Memory_Size=1073741824", "--announce",
          QString::number(PanelProtocol::Cmd_Read_Logs) + ":67108864:600"},
         [](TPDeviceLib& lib, uint16_t port) {
             L::TLogs logs;
             EXPECT_FALSE(lib.Read_Logs(Local, port, 1, false, &logs, true, -1));
             // The announced 67108864 bytes are exactly 256 records of 262144, so size and length
             // agree with each other. The refusal has to come from the facts.
             EXPECT_EQ(lib.ResponseCmd(), TPHaberlesme::Status_BadReply);
         }},
        // at its ceiling the records are laid out by it and read in full
        {{"--logs", "4", "--facts", "Log_Size=83"},
         [](TPDeviceLib& lib, uint16_t port) {
             L::TLogs logs;
             ASSERT_TRUE(lib.Read_Logs(Local, port, 1, false, &logs, true, -1));
             EXPECT_EQ(logs.Count(), 4);
         }},
        {{"--users", "3", "--repeat-card"},
         [](TPDeviceLib& lib, uint16_t port) {
             U::TUsers users;
             ASSERT_TRUE(lib.Read_Users(Local, port, 1, &users));
             // Users sharing a card number are not folded into one entry by the read: three are
             // sent and three are kept.
             EXPECT_EQ(users.Count(), 3);
         }},
        {{"--logs", "4", "--trickle", QString::number(PanelProtocol::Cmd_Read_Logs_Limited) + ":50"},
         [](TPDeviceLib& lib, uint16_t port) {
             L::TLogs logs;
             // Just this command is slowed down. The count read afterwards shows that giving up on
             // one reply leaves the library able to talk to the panel.
             EXPECT_FALSE(lib.Read_Logs_Limited(Local, port, 1, 4, &logs, true, -1));
             uint64_t waiting = 0;
             EXPECT_TRUE(lib.Read_Log_Count(Local, port, 1, waiting)) << "other commands are answered at once";
         }},
    };
    for (const TCase& c : cases) {
        // The checks are lambdas in one table, so a failure is told apart by the options printed
        // with it.
        SCOPED_TRACE(c.Options.join(' ').toStdString());
        QProcess sim;
        // Port 0 lets the system pick a free one, so runs side by side do not collide. The program
        // prints the port it got, which ListeningPort reads.
        sim.start(QStringLiteral(PANEL_SIM_PROGRAM), QStringList{"--tcp", "0"} + c.Options);
        ASSERT_TRUE(sim.waitForStarted());
        const uint16_t port = ListeningPort(sim);
        ASSERT_NE(port, 0);
        TPDeviceLib lib;
        // An ASSERT inside a Check returns from that lambda alone, so the program is still shut
        // down below and the next case still runs.
        c.Check(lib, port);
        // Input is closed as well as terminate() called, because on Windows a console program
        // without a message loop does not react to terminate().
        sim.closeWriteChannel();
        sim.terminate();
        EXPECT_TRUE(sim.waitForFinished(30000));
    }
}

TEST(PanelSimHostileProgram, TheFactsOptionIsInItsHelpAndRefusesWhatNoFactHolds)
{
    QProcess help;
    help.start(QStringLiteral(PANEL_SIM_PROGRAM), {"--help"});
    ASSERT_TRUE(help.waitForFinished(30000));
    const QByteArray text = help.readAllStandardOutput();
    for (const char* word : {"--facts", "Group_Access_Zones_Size", "Memory_Size", "TimeCode_Item_Size"})
        EXPECT_TRUE(text.contains(word)) << word << "\n" << text.toStdString();
    // In turn: an unknown name, a name without a value, a value that is no number, and 4294967296,
    // one more than 32 bits can hold.
    for (const char* wrong : {"No_Such_Fact=1", "Log_Size", "Log_Size=x", "Log_Size=4294967296"}) {
        QProcess sim;
        sim.start(QStringLiteral(PANEL_SIM_PROGRAM), {"--tcp", "0", "--facts", wrong});
        // With --tcp 0 an accepted option would leave the program listening, and this wait would
        // run out after 30 seconds. Ending by itself is the first half of the proof, exit code 2
        // the second.
        ASSERT_TRUE(sim.waitForFinished(30000)) << wrong;
        EXPECT_EQ(sim.exitCode(), 2) << wrong;
    }
}
