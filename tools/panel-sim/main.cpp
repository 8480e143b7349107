// panel-sim: a stand-in door-controller panel for trying the station without hardware.
#include "tools/panel-sim/PanelSim.h"
#include "tools/panel-sim/PanelSimConsole.h"
#include "tools/panel-sim/PanelSimHostile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <unistd.h>

// Sets up the whole panel before it opens a port or a pseudo-terminal, so the first request
// already meets the chosen facts, users, logs and faults. Returns 2 when no transport is given or
// a fact cannot be set, 1 when a transport cannot be opened, otherwise the event loop's result.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("panel-sim");
    QCommandLineParser p;
    p.setApplicationDescription(
        "Stand-in door-controller panel. Listens on TCP and/or serves a pseudo-terminal\n"
        "as a serial port, and answers every command the station sends (link, settings,\n"
        "relay, reader, sensor, access, capacity zone, user and log commands).\n"
        "Every request is printed on standard output, one line each.\n"
        "Lines on standard input are commands, answered on standard output:\n"
        "  pass <card> [reader] [event]  a passage now (reader from 1, default 1;\n"
        "                                event default 0: access granted), with the\n"
        "                                registration number of the card's user\n"
        "  door <reader> open|closed|forced  the door sensor of that reader\n"
        "  zone <group> <count>          the count inside a capacity zone\n"
        "  users                         how many users the panel holds\n"
        "  refuse-user-writes on|off     refuse every user write (upload or erase)");
    p.addHelpOption();
    QCommandLineOption tcp({"t", "tcp"}, "Listen on TCP port <port> (0 picks a free one).", "port");
    QCommandLineOption bind("bind", "Address to listen on, or any (default 127.0.0.1).", "address", "127.0.0.1");
    QCommandLineOption serial({"s", "serial"}, "Open a pseudo-terminal and print its device path.");
    QCommandLineOption version({"V", "firmware"}, "Firmware version profile: 790, 900, 990 or 1002 (default 1002).", "version", "1002");
    QCommandLineOption id("device-id", "Panel identity number.", "id");
    QCommandLineOption cipher("cipher", "Require the payload cipher (option Crypto_Comm).");
    QCommandLineOption password("password", "Communication password, the cipher key as text (up to 8 characters); turns the cipher on.", "text");
    QCommandLineOption silent("silent", "Take requests but never answer.");
    QCommandLineOption delay("delay", "Wait <ms> before each answer.", "ms");
    QCommandLineOption oneByte("one-byte", "Send answers one byte at a time, <ms> apart.", "ms");
    QCommandLineOption badSum("bad-checksum", "Send answers with a wrong byte sum.");
    QCommandLineOption before("stray-before", "Send these hex bytes in front of each answer.", "hex");
    QCommandLineOption after("stray-after", "Send these hex bytes behind each answer.", "hex");
    QCommandLineOption split("split", "Send answers in two parts cut at byte <n>, 50 ms apart.", "n");
    QCommandLineOption drop("drop", "TCP: close the connection after <n> bytes of each answer.", "n");
    QCommandLineOption factsLen("facts-length", "Cut the command-70 data block to <n> bytes.", "n");
    QCommandLineOption users("users", "Start with <n> users in the user table.", "n");
    QCommandLineOption logs("logs", "Start with <n> log records waiting, numbered 0 to n-1 in their\n"
                                    "registration number, timed up to a minute apart in the last\n"
                                    "hours of today.", "n");
    QCommandLineOption refuseOnce("refuse-once", "Refuse the first request of command <c>.", "c");
    QCommandLineOption late("late", "Answer the first request of command <c> only after <ms>.", "c:ms");
    QCommandLineOption cut("cut", "Send only the first half of the answer to the first request of\n"
                                  "command <c>, the rest never.", "c");
    QCommandLineOption badSumOn("bad-checksum-on", "Answer the first request of command <c> with a wrong byte sum.",
                                "c");
    QCommandLineOption factsSet(
        "facts",
        "Say <value> as the fact <name> in the answer to command 70, records laid out by it\n"
        "(repeatable; applied after --firmware and --device-id). Names: " +
            PanelSimFacts::Names().join(", ") + ".",
        "name=value");
    QCommandLineOption refuseUserWrites("refuse-user-writes",
                                        "Refuse every user write (upload or erase of the users), keeping "
                                        "nothing, until the console's refuse-user-writes off.");
    p.addOptions({tcp, bind, serial, version, id, cipher, password, silent, delay, oneByte, badSum,
                  before, after, split, drop, factsLen, users, logs, refuseOnce, late, cut, badSumOn});
    p.addOption(refuseUserWrites);
    p.addOption(factsSet);
    PanelSimHostileOptions(p);
    // Options have to be added before this call: process() itself prints the help or an error and
    // ends the program when it meets an option it does not know.
    p.process(app);

    QTextStream out(stdout);
    if (!p.isSet(tcp) && !p.isSet(serial)) {
        QTextStream(stderr) << "panel-sim: give --tcp <port> and/or --serial (see --help)\n";
        return 2;
    }

    // The profile gives the starting facts. The options below change a copy of them, which takes
    // effect only when SetFacts hands it back.
    PanelSim sim(p.value(version).toUInt());
    PanelSimFacts facts = sim.Facts();
    if (p.isSet(id))
        facts.Device_Id = p.value(id).toUInt();
    // a panel with a communication password takes only requests sealed with it
    facts.Crypto_Comm = p.isSet(cipher) || p.isSet(password);
    // Each value is cut at its first '='. Base 0 reads the number by its prefix, so 0x10 is 16 and
    // 010 is 8. Without '=' the number part is empty and the option is refused. Running after the
    // identity and cipher lines, a fact given here has the last word.
    for (const QString& v : p.values(factsSet)) {
        bool number = false;
        const uint64_t value = v.section('=', 1).toULongLong(&number, 0);
        if (!number || !facts.Set(v.section('=', 0, 0), value)) {
            QTextStream(stderr) << "panel-sim: no such fact, or a value it cannot hold: " << v << "\n";
            return 2;
        }
    }
    sim.SetFacts(facts);
    if (p.isSet(password))
        sim.SetPassword(p.value(password));
    // SetFacts has to come first: the users are seeded from the facts the panel now holds, not
    // from the bare profile. Without --users the count is 0.
    sim.Stores().SeedUsers(p.value(users).toInt(), sim.Facts());
    // The test for n above 0 also keeps the division below from dividing by zero.
    if (const int n = p.value(logs).toInt(); n > 0) {
        const QDateTime now = QDateTime::currentDateTime();
        const uint32_t end = PanelSimStores::PanelSeconds(now);
        const uint32_t midnight = PanelSimStores::PanelSeconds(QDateTime(now.date(), QTime(0, 0)));
        // The division rounds down, so step times n never exceeds the seconds since midnight and
        // no entry falls on yesterday. At 10:00, 36000 seconds into the day, 1000 logs get a step
        // of 36 and start at midnight, while 100 logs get the full 60. With more logs than seconds
        // the step is 0 and they share one time.
        const uint32_t step = std::min<uint32_t>(60, (end - midnight) / uint32_t(n));
        sim.Stores().SeedLogs(n, 0, end - step * uint32_t(n), step);
    }

    PanelSimFaults f;
    f.Silent = p.isSet(silent);
    f.DelayMs = p.value(delay).toInt();
    // The separate flag tells --one-byte 0, single bytes without a gap, from the option being
    // absent, since toInt gives 0 for both. --drop below needs its flag for the same reason.
    if (p.isSet(oneByte)) {
        f.OneByteAtATime = true;
        f.ByteGapMs = p.value(oneByte).toInt();
    }
    f.BadChecksum = p.isSet(badSum);
    // fromHex skips characters that are not hex digits, so "DE AD" and "DEAD" both give two bytes.
    // An absent option gives no bytes.
    f.StrayBefore = QByteArray::fromHex(p.value(before).toLatin1());
    f.StrayAfter = QByteArray::fromHex(p.value(after).toLatin1());
    f.SplitAt = p.value(split).toInt();
    if (p.isSet(drop)) {
        f.DropConnection = true;
        f.DropAfter = p.value(drop).toInt();
    }
    if (p.isSet(factsLen))
        f.FactsLength = p.value(factsLen).toInt();
    if (p.isSet(refuseOnce)) {
        f.RefuseCommand = uint8_t(p.value(refuseOnce).toUInt());
        f.RefuseOnNth = 1;
    }
    // One spoilt answer at a time: the last of these options given wins.
    if (p.isSet(late)) {
        f.Spoil = PanelSimFaults::Spoil_Late;
        // "70:1500" means command 70 and 1500 ms. Without a colon the second section is empty and
        // the delay becomes 0.
        f.SpoilCommand = uint8_t(p.value(late).section(':', 0, 0).toUInt());
        f.LateMs = p.value(late).section(':', 1, 1).toInt();
    }
    // The order of these tests decides, not the order on the command line. With both --cut 5 and
    // --late 70:1500, Spoil_Cut and command 5 stay, while LateMs keeps its 1500 beside them.
    if (p.isSet(cut)) {
        f.Spoil = PanelSimFaults::Spoil_Cut;
        f.SpoilCommand = uint8_t(p.value(cut).toUInt());
    }
    if (p.isSet(badSumOn)) {
        f.Spoil = PanelSimFaults::Spoil_Bad_Checksum;
        f.SpoilCommand = uint8_t(p.value(badSumOn).toUInt());
    }
    PanelSimHostileFaults(p, f);
    sim.SetFaults(f);
    sim.SetRefuseUserWrites(p.isSet(refuseUserWrites));

    if (p.isSet(tcp)) {
        if (!sim.ListenTcp(uint16_t(p.value(tcp).toUInt()), p.value(bind))) {
            QTextStream(stderr) << "panel-sim: cannot listen on " << p.value(bind) << ":" << p.value(tcp) << "\n";
            return 1;
        }
        // Prints the port really in use, which matters for --tcp 0. Qt::endl also flushes, so a
        // program reading this through a pipe sees the line at once.
        out << "tcp " << p.value(bind) << " " << sim.TcpPort() << Qt::endl;
    }
    if (p.isSet(serial)) {
        if (!sim.OpenSerial()) {
            QTextStream(stderr) << "panel-sim: cannot open a pseudo-terminal\n";
            return 1;
        }
        out << "serial " << sim.SerialPath() << Qt::endl;
    }

    // Console commands, one a line. Run in the background of a terminal, a read gives an
    // error instead of stopping the program; the console then just ends.
    std::signal(SIGTTIN, SIG_IGN);
    // Keeps the unfinished end of a line between reads: "us" from one read and "ers" with its
    // newline from the next still make one command.
    QByteArray typed;
    QSocketNotifier console(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&console, &QSocketNotifier::activated, [&] {
        char buf[512];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        // At the end of input the descriptor stays readable, so the notifier would fire without
        // pause if it were not switched off. The panel itself keeps running.
        if (n <= 0) {
            console.setEnabled(false);
            return;
        }
        typed.append(buf, n);
        // One read may bring several lines, so this goes on until no newline is left. The command
        // is passed without its newline, which is then removed along with it.
        for (qsizetype end; (end = typed.indexOf('\n')) >= 0;) {
            const QByteArray answer = PanelSimConsole(sim, typed.left(end));
            typed.remove(0, end + 1);
            if (!answer.isEmpty())
                out << answer << Qt::endl;
        }
    });

    // A signal handler may do very little, and calling into Qt is not allowed there. It only sets
    // this flag, which the timer below looks at every 50 ms. Being static, it needs no capture, so
    // the lambdas can serve as plain handlers.
    static volatile std::sig_atomic_t stop = 0;
    std::signal(SIGINT, [](int) { stop = 1; });
    std::signal(SIGTERM, [](int) { stop = 1; });

    // Index of the first request not yet printed. This relies on Requests() giving the list from
    // its start each time, with new requests added at the end.
    int shown = 0;
    QTimer log;
    // quit() ends the loop only after this function has returned, so requests already taken are
    // still printed on the last tick.
    QObject::connect(&log, &QTimer::timeout, [&] {
        if (stop)
            QCoreApplication::quit();
        const auto reqs = sim.Requests();
        for (; shown < reqs.size(); ++shown) {
            const auto& r = reqs[shown];
            out << "request conn=" << r.Connection << " device=" << r.Device_Num << " command=" << r.Command
                << (r.Enciphered ? " enciphered" : "") << (r.ChecksumOk ? "" : " bad-checksum")
                << " payload=" << r.Payload.toHex() << Qt::endl;
        }
    });
    log.start(50);
    const int rc = app.exec();
    sim.Close();
    return rc;
}
