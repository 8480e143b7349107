/*
 * Plays an access panel towards a station, over a TCP port and over a pseudo-terminal, and can
 * misbehave on request. Both transports gather raw bytes, cut them into frames with TakeFrames and
 * pass them to Handle, which works out the answer from the facts, settings, readers and stores and
 * returns a Plan. The plan says what to send and how: late, split, byte by byte, cut off, held or
 * padded to a false length; the transport then carries it out on its own thread. The server
 * thread, the serial thread and the caller share the state in Impl, guarded by its Lock, with
 * atomics for the counters that waiters poll. Close has to stop both threads before that state
 * goes, and the destructor sees to it.
 */
#include "tools/panel-sim/PanelSim.h"

#include "core/TThreadSanitizer.h"

#include "panel/PanelProtocol.h"
#include "tools/panel-sim/PanelSimCodec.h"
#include "tools/panel-sim/PanelSimHostile.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTime>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <thread>
#include <utility>
#include <vector>

// ---------------------------------------------------------------- facts

uint32_t PanelSimFacts::OptionsWord() const
{
    // Bits 6 to 16 hold the restart minute, and the flags sit around it at 1, 2, 5 and 17 to 20.
    // With TimeSync_Mode on and Restart_Minute 90 the word is 4 + (90 << 6) = 5764.
    uint32_t w = 0;
    if (Daylight_Saving_Time) w |= 1u << 1;
    if (TimeSync_Mode) w |= 1u << 2;
    if (Web_Request) w |= 1u << 5;
    // The mask keeps the minute to 11 bits, so a value above 2047 cannot spill into the
    // Access_Control flag at bit 17.
    w |= (Restart_Minute & 0x7FF) << 6;
    if (Access_Control) w |= 1u << 17;
    if (Crypto_Web_Request) w |= 1u << 18;
    if (Crypto_Comm) w |= 1u << 19;
    if (Card_Data_Read_Enable) w |= 1u << 20;
    return w;
}

QByteArray PanelSimFacts::Encode() const
{
    // The order and widths below are the wire layout: seventeen 4-byte numbers and the 8-byte
    // Memory_Size make the 76 bytes. Moving a line shifts what the station reads after it.
    QByteArray b;
    auto p = [&](uint64_t v, int n) { PanelSimCodec::PutBE(b, v, n); };
    p(Device_Id, 4);
    p(Device_Version, 4);
    p(Adding_User_Count, 4);
    p(User_Size, 4);
    p(SizeOf_TUser, 4);
    p(Log_Size, 4);
    p(Reader_Count, 4);
    p(System_Properties, 4);
    p(Memory_Size, 8);
    p(SizeOf_TReader, 4);
    p(SizeOf_TUserReader, 4);
    p(UserReader_Size, 4);
    p(Group_Access_Zones_Count, 4);
    p(Group_Access_Zone_Size, 4);
    p(Group_Access_Zones_Size, 4);
    p(Device_Model, 4);
    p(TimeCode_Item_Size, 4);
    p(OptionsWord(), 4);
    return b; // 76 bytes
}

namespace {
// The number fields of the facts by name, with their width in bytes.
struct FactField
{
    // Just one of the two member pointers is set in a row; Set tells the width of the field by
    // which one it is.
    const char* Name;
    uint32_t PanelSimFacts::*Field32;
    uint64_t PanelSimFacts::*Field64;
};
const FactField Fact_Fields[] = {
    {"Device_Id", &PanelSimFacts::Device_Id, nullptr},
    {"Device_Version", &PanelSimFacts::Device_Version, nullptr},
    {"Adding_User_Count", &PanelSimFacts::Adding_User_Count, nullptr},
    {"User_Size", &PanelSimFacts::User_Size, nullptr},
    {"SizeOf_TUser", &PanelSimFacts::SizeOf_TUser, nullptr},
    {"Log_Size", &PanelSimFacts::Log_Size, nullptr},
    {"Reader_Count", &PanelSimFacts::Reader_Count, nullptr},
    {"System_Properties", &PanelSimFacts::System_Properties, nullptr},
    {"Memory_Size", nullptr, &PanelSimFacts::Memory_Size},
    {"SizeOf_TReader", &PanelSimFacts::SizeOf_TReader, nullptr},
    {"SizeOf_TUserReader", &PanelSimFacts::SizeOf_TUserReader, nullptr},
    {"UserReader_Size", &PanelSimFacts::UserReader_Size, nullptr},
    {"Group_Access_Zones_Count", &PanelSimFacts::Group_Access_Zones_Count, nullptr},
    {"Group_Access_Zone_Size", &PanelSimFacts::Group_Access_Zone_Size, nullptr},
    {"Group_Access_Zones_Size", &PanelSimFacts::Group_Access_Zones_Size, nullptr},
    {"Device_Model", &PanelSimFacts::Device_Model, nullptr},
    {"TimeCode_Item_Size", &PanelSimFacts::TimeCode_Item_Size, nullptr},
};
}

// Finds the field by its exact, case-sensitive name. False means an unknown name or a value too
// wide for the field, and the facts are then unchanged.
bool PanelSimFacts::Set(const QString& Name, uint64_t Value)
{
    for (const FactField& f : Fact_Fields) {
        if (Name != QLatin1String(f.Name))
            continue;
        if (f.Field64) {
            this->*f.Field64 = Value;
            return true;
        }
        // Refused rather than truncated: 4294967296 would otherwise be stored as 0 in a 32-bit
        // field.
        if (Value > UINT32_MAX)
            return false;
        this->*f.Field32 = uint32_t(Value);
        return true;
    }
    return false;
}

// Names come in table order and are the ones Set accepts; the option flags are not among them.
QStringList PanelSimFacts::Names()
{
    QStringList names;
    for (const FactField& f : Fact_Fields)
        names << QLatin1String(f.Name);
    return names;
}

// Picks the newest profile whose threshold the version reaches, so 995 gets the 8-reader profile
// of 990. Device_Version keeps the exact number passed in.
PanelSimFacts PanelSimFacts::Profile(uint32_t version)
{
    PanelSimFacts f;
    f.Device_Version = version;
    // Defaults for the older profiles; the two newest branches below replace the memory size with
    // 16 or 32 MiB.
    f.Memory_Size = 8ull << 20;
    f.Group_Access_Zones_Count = 16;
    f.Group_Access_Zone_Size = 8;
    f.Group_Access_Zones_Size = 16 * 8;
    // Each profile is a model the station knows, with that model's reader count: the
    // type bytes of the 2, 4, 8 and 16 reader panels.
    if (version >= 1002) {
        f.Device_Model = 86;
        f.Adding_User_Count = 20;
        f.User_Size = 96;
        f.SizeOf_TUser = 96;
        f.Log_Size = 24;
        f.Reader_Count = 16;
        f.System_Properties = 0x1F;
        f.SizeOf_TReader = 34;
        f.SizeOf_TUserReader = 43;
        f.UserReader_Size = 43;
        f.TimeCode_Item_Size = 36;
        f.Memory_Size = 32ull << 20;
    } else if (version >= 990) {
        f.Device_Model = 85;
        f.Adding_User_Count = 16;
        f.User_Size = 80;
        f.SizeOf_TUser = 80;
        f.Log_Size = 20;
        f.Reader_Count = 8;
        f.System_Properties = 0x0B;
        f.SizeOf_TReader = 34;
        f.SizeOf_TUserReader = 43;
        f.UserReader_Size = 43;
        f.TimeCode_Item_Size = 32;
        f.Memory_Size = 16ull << 20;
    } else if (version >= 900) {
        f.Device_Model = 84;
        f.Adding_User_Count = 10;
        f.User_Size = 48;
        f.SizeOf_TUser = 48;
        f.Log_Size = 16;
        f.Reader_Count = 4;
        f.System_Properties = 0x03;
        f.SizeOf_TReader = 11;
        f.SizeOf_TUserReader = 11;
        f.UserReader_Size = 11;
        f.TimeCode_Item_Size = 24;
    } else {
        f.Device_Model = 83;
        f.Adding_User_Count = 8;
        f.User_Size = 32;
        f.SizeOf_TUser = 32;
        f.Log_Size = 16;
        f.Reader_Count = 2;
        f.SizeOf_TReader = 8;
        f.SizeOf_TUserReader = 8;
        f.UserReader_Size = 8;
        f.TimeCode_Item_Size = 24;
    }
    // Runs last, once the branch has settled the record sizes and the memory size.
    PanelSimStores::FitSizes(f);
    return f;
}

// The models are those Profile assigns; another number gives an empty text.
QByteArray PanelSimFacts::Type_Text(uint32_t model)
{
    switch (model) {
    case 83: return QByteArray("PNL-202");
    case 84: return QByteArray("PNL-404");
    case 85: return QByteArray("PNL-808");
    case 86: return QByteArray("PNL-1616");
    default: return QByteArray();
    }
}

// ---------------------------------------------------------------- TCP side

namespace {

// Owns the listening server and its sockets, which live on this thread alone. Other threads reach
// them through On_Server, or read the two atomic counters. One object serves one listen, since
// Ready can be fulfilled only once.
class TcpThread : public QThread
{
public:
    TcpThread(PanelSim* sim, QHostAddress address, uint16_t port) : FSim(sim), FAddress(address), FPort(port) {}

    // Carries the bound port to ListenTcp, or 0 when listening failed.
    std::promise<uint16_t> Ready;
    // Counts up only, and its value at the time becomes the connection's id. Ids therefore start
    // at 1, which leaves 0 free to mean the serial line in Handle.
    std::atomic<int> Accepted{0};
    std::atomic<int> Open{0};
    QPointer<QTcpServer> Server;

    // Returns only after the sockets are aborted, because On_Server waits for the call to end.
    void DropAll()
    {
        On_Server([this] {
            for (auto* s : Server->findChildren<QTcpSocket*>())
                s->abort();
        });
    }

    void ReleaseHeld()
    {
        On_Server([this] {
            // The list is emptied before the sends run, so each held reply goes out at most once.
            const auto held = std::exchange(Held, {});
            for (const auto& send : held)
                send();
        });
    }

private:
    // Runs Call on the server's thread and waits for its end. The thread sanitizer cannot
    // see Qt's hand-off: it is marked here, as the station's own calls to the main thread
    // mark theirs, and Qt's call object left to Qt.
    void On_Server(const std::function<void()>& Call)
    {
        // Without a running server there is nothing to run on, and a blocking call would have no
        // thread to finish it. Call this from another thread only: a blocking queued call to the
        // current thread deadlocks.
        if (!Server)
            return;
        // A pointer to the caller's function is enough, as the caller stays blocked here until it
        // has run.
        const std::function<void()>* c = &Call;
        PORTAVO_TSAN_RELEASE(c);
        PORTAVO_TSAN_IGNORE_BEGIN();
        QMetaObject::invokeMethod(Server, [c] {
            PORTAVO_TSAN_ACQUIRE(c);
            (*c)();
            PORTAVO_TSAN_RELEASE(c);
        }, Qt::BlockingQueuedConnection);
        PORTAVO_TSAN_IGNORE_END();
        PORTAVO_TSAN_ACQUIRE(c);
    }

protected:
    void run() override
    {
        // Built inside run so that it belongs to this thread, and destroyed here too when the
        // event loop ends, taking its child sockets with it.
        QTcpServer server;
        Server = &server;
        if (!server.listen(FAddress, FPort)) {
            Ready.set_value(0);
            return;
        }
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                s->setParent(&server);
                // Turns off the gathering of small writes, so that split and byte-by-byte replies
                // are not merged while they wait for an acknowledgement.
                s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                // open before counted: a connection seen counted is seen open until it closes
                ++Open;
                const int id = ++Accepted;
                // One buffer per connection, shared with the read handler, which keeps the tail of
                // an unfinished frame until more bytes arrive.
                auto buf = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, id, buf] {
                    // straight into the buffer, no block of its own per read
                    const qsizetype had = buf->size();
                    buf->resize(had + s->bytesAvailable());
                    const qint64 got = s->read(buf->data() + had, buf->size() - had);
                    // Shrinks to what was really read; a failed read returns -1 and leaves the
                    // earlier bytes as they were.
                    buf->resize(had + std::max<qint64>(got, 0));
                    // Several requests may arrive in one read; they are handled in order, each
                    // with its own plan.
                    for (const QByteArray& f : PanelSim::TakeFrames(*buf))
                        Execute(s, FSim->Handle(f, id, 0));
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                    --Open;
                    // Deferred because this runs inside the socket's own signal, where deleting it
                    // at once would pull it from under its caller.
                    s->deleteLater();
                });
            }
        });
        // Announced after the handler is connected; with a requested port of 0 this is the one the
        // system chose.
        Ready.set_value(server.serverPort());
        exec();
        Server = nullptr;
        // Qt's wait for the thread's end is not seen by the thread sanitizer.
        PORTAVO_TSAN_RELEASE(this);
    }

private:
    // Ends a reply. It is flushed and counted before a drop, because abort throws away whatever is
    // still queued.
    void Finish(QPointer<QTcpSocket> s, bool drop)
    {
        if (!s)
            return;
        s->flush();
        FSim->NoteReplySent();
        if (drop)
            s->abort();
    }

    // The guard matters for delayed steps: the station may have closed the connection between two
    // timer calls.
    void Write(QPointer<QTcpSocket> s, const QByteArray& bytes)
    {
        if (s && s->state() == QAbstractSocket::ConnectedState && !bytes.isEmpty()) {
            s->write(bytes);
            s->flush();
        }
    }

    // One byte now, the rest after the gap; each step is a new timer call, so nothing
    // holds itself alive.
    void WriteByteByByte(QPointer<QTcpSocket> s, QByteArray rest, const PanelSim::Plan& plan)
    {
        if (!s)
            return;
        Write(s, rest.left(1));
        rest.remove(0, 1);
        if (rest.isEmpty())
            Finish(s, plan.Drop);
        else
            QTimer::singleShot(plan.ByteGapMs, s, [this, s, rest, plan] { WriteByteByByte(s, rest, plan); });
    }

    // Bytes, then filler up to plan.StreamTo at plan.StreamRate, counting what reaches the
    // line, until the last byte is out or the station closes. Ticks come late under load but
    // never early, so the stream is never faster than said; as fast as they go, a new block
    // waits until the last one has left, so nothing piles up here.
    void Stream(QPointer<QTcpSocket> s, const QByteArray& bytes, const PanelSim::Plan& plan)
    {
        // In milliseconds. At a rate of 1000 bytes a second, one tick queues 1000 * 20 / 1000 = 20
        // bytes.
        static constexpr int tick = 20;
        static constexpr qint64 block = 64 * 1024;
        // Connected before the first write so that the opening bytes are counted as well.
        auto counted = std::make_shared<QMetaObject::Connection>(
            QObject::connect(s, &QTcpSocket::bytesWritten, s, [this](qint64 n) { FSim->NoteStreamed(n); }));
        // Both the last byte leaving and a disconnect call end; this flag makes sure the reply is
        // counted once.
        auto ended = std::make_shared<bool>(false);
        auto end = [this, counted, ended] {
            if (*ended)
                return;
            *ended = true;
            QObject::disconnect(*counted);
            FSim->NoteReplySent();
        };
        QObject::connect(s, &QTcpSocket::disconnected, s, end);
        // A child of the socket, so it goes when the socket does and needs no cleanup of its own.
        auto* timer = new QTimer(s);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(plan.StreamRate > 0 ? tick : 1);
        // Starts at the bytes written below, since total is the length of the whole stream and not
        // of the filler alone.
        auto queued = std::make_shared<qint64>(bytes.size());
        const qint64 total = plan.StreamTo;
        const int rate = plan.StreamRate;
        QObject::connect(timer, &QTimer::timeout, s, [s, timer, queued, total, rate, end] {
            if (!s || s->state() != QAbstractSocket::ConnectedState)
                return;
            if (*queued >= total) {
                // Everything is queued, but the reply only counts as sent once the socket has
                // passed it on; until then the timer keeps looking.
                if (s->bytesToWrite() == 0) {
                    timer->stop();
                    end();
                }
                return;
            }
            if (rate == 0 && s->bytesToWrite() > 0)
                return;
            // At least one byte per tick: a rate of 10 would come to 0 after the division and the
            // stream would never end. Such low rates therefore run at about 50 bytes a second.
            const qint64 step = rate > 0 ? std::max<qint64>(1, qint64(rate) * tick / 1000) : block;
            const qint64 n = std::min(total - *queued, step);
            s->write(QByteArray(n, '\0'));
            *queued += n;
        });
        Write(s, bytes);
        timer->start();
    }

    // Turns a plan into writes without blocking the thread. Delays and pauses are timers, so other
    // connections go on being served, and a later request may be answered before a delayed one.
    void Execute(QTcpSocket* sock, const PanelSim::Plan& plan)
    {
        QPointer<QTcpSocket> s(sock);
        // The request was still recorded by Handle, but no reply is sent or counted.
        if (plan.Silent)
            return;
        // Holds its own copy of the plan and a guarded socket pointer, as it may run long after
        // this call, when the connection is gone.
        auto send = [this, s, plan] {
            if (!s)
                return;
            QByteArray bytes = plan.Drop ? plan.Bytes.left(plan.DropAfter) : plan.Bytes;
            // Tested first: a reply that streams filler ignores byte-by-byte and split sending.
            if (plan.StreamTo > bytes.size()) {
                Stream(s, bytes, plan);
            } else if (plan.OneByteAtATime && bytes.size() > 1) {
                WriteByteByByte(s, bytes, plan);
            } else if (plan.SplitAt > 0 && plan.SplitAt < bytes.size()) {
                Write(s, bytes.left(plan.SplitAt));
                QByteArray rest = bytes.mid(plan.SplitAt);
                // The socket is the timer's context, so the second half is forgotten if the socket
                // is deleted during the pause.
                QTimer::singleShot(plan.SplitPauseMs, s, [this, s, rest, plan] {
                    Write(s, rest);
                    Finish(s, plan.Drop);
                });
            } else {
                Write(s, bytes);
                Finish(s, plan.Drop);
            }
        };
        // Holding wins over a delay: a held reply waits for ReleaseHeldReplies and then goes out
        // at once.
        if (plan.Hold)
            Held.push_back(send);
        else if (plan.DelayMs > 0)
            QTimer::singleShot(plan.DelayMs, sock, send);
        else
            send();
    }

    PanelSim* FSim;
    QHostAddress FAddress;
    uint16_t FPort;
    // Replies kept by Spoil_Held; touched on this thread only.
    std::vector<std::function<void()>> Held;
};

// The terminal constants are codes, not rates, hence the table. A speed not listed comes back as
// its raw code.
int speedToBaud(speed_t s)
{
    switch (s) {
    case B110: return 110;
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    case B460800: return 460800;
    default: return int(s);
    }
}

} // namespace

// ---------------------------------------------------------------- serial side

struct PanelSim::Impl
{
    // Not recursive: code running inside Handle, such as the hook, must not call PanelSim methods
    // that take it.
    mutable std::mutex Lock;
    PanelSimFacts Facts;
    uint64_t Key = 0;
    PanelSimFaults Faults;
    // These three count matching commands for the "on nth" faults; SetFaults starts them again
    // from 0.
    int DropCommandSeen = 0;
    int RefuseCommandSeen = 0;
    int SpoilCommandSeen = 0;
    PanelSim::RequestHook Hook;
    // Atomic, so it can be switched and read without waiting for Lock.
    std::atomic<bool> RefuseUserWrites{false};
    PanelSimStores Stores;
    PanelSimSettings Settings;
    PanelSimReaders Readers;
    QList<PanelSimRequest> Requests;
    std::atomic<int> RequestCount{0};
    std::atomic<int> Replies{0};
    std::atomic<qint64> Streamed{0};
    uint32_t Unchecked = 0x13572468;

    std::unique_ptr<TcpThread> Tcp;
    uint16_t Port = 0;
    QHostAddress Address;
    // A closed panel's port, held bound (never listening, no address reuse) until the sim
    // listens again or goes: a panel that is gone refuses, and no other sim can take its
    // port meanwhile and answer for it.
    int Reserved = -1;

    // Binds without listening, so connection attempts are refused while the port stays taken. An
    // address with no IPv4 form reserves nothing.
    void Reserve(uint16_t port)
    {
        Release();
        bool ok = false;
        const quint32 ip = Address.toIPv4Address(&ok);
        if (!ok)
            return;
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(ip);
        a.sin_port = htons(port);
        // Fails while connections it closed linger in TIME_WAIT: the port is then as free
        // as it was before.
        if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            Reserved = s;
        else if (s >= 0)
            ::close(s);
    }
    void Release()
    {
        if (Reserved >= 0)
            ::close(Reserved);
        Reserved = -1;
    }

    int Master = -1;
    // The simulator's own handle on the station's end; with it open, reads on Master do not fail
    // each time the station closes the port.
    int SlaveKeep = -1;
    QString SlavePath;
    std::thread Serial;
    std::atomic<bool> SerialStop{false};

    // Serves the line until SerialStop is set. Replies are written on this same thread, so nothing
    // is read during a delay or a stream, and answers leave in the order of the requests.
    void SerialLoop(PanelSim* sim)
    {
        QByteArray buf;
        char chunk[4096];
        // Sleeps in steps of a millisecond so that Close need not wait out a long delay.
        auto sleepMs = [this](int ms) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (!SerialStop && std::chrono::steady_clock::now() < end)
                usleep(1000);
        };
        // Master is non-blocking, so a full line makes write fail; it is tried again after a
        // millisecond, until all bytes are out or the loop is told to stop.
        auto writeAll = [this](const QByteArray& b) {
            int off = 0;
            while (off < b.size() && !SerialStop) {
                ssize_t n = ::write(Master, b.constData() + off, size_t(b.size() - off));
                if (n > 0)
                    off += int(n);
                else
                    usleep(1000);
            }
        };
        while (!SerialStop) {
            pollfd p{Master, POLLIN, 0};
            // The 20 ms limit bounds how long an idle line takes to notice SerialStop.
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
                continue;
            ssize_t n = ::read(Master, chunk, sizeof chunk);
            if (n <= 0) {
                usleep(2000);
                continue;
            }
            buf.append(chunk, int(n));
            termios t{};
            // Read from the terminal settings at the time of the request, so it follows a station
            // that changes its speed; 0 means it could not be read.
            int baud = tcgetattr(Master, &t) == 0 ? speedToBaud(cfgetospeed(&t)) : 0;
            for (const QByteArray& f : TakeFrames(buf)) {
                // Connection 0 marks the serial line. Handle sets Drop only for numbers above 0,
                // so replies here are not cut off by a drop.
                Plan plan = sim->Handle(f, 0, baud);
                if (plan.Silent)
                    continue;
                sleepMs(plan.DelayMs);
                QByteArray bytes = plan.Drop ? plan.Bytes.left(plan.DropAfter) : plan.Bytes;
                if (plan.StreamTo > bytes.size()) {
                    // a lying header: filler at the set rate, in ticks that come late under
                    // load but never early, so the stream is never faster than said
                    constexpr int tick = 20;
                    writeAll(bytes);
                    sim->NoteStreamed(bytes.size());
                    qint64 sent = bytes.size();
                    while (!SerialStop && sent < plan.StreamTo) {
                        // Same arithmetic as the TCP stream: 1000 bytes a second gives 20 per
                        // tick, and never less than one. A rate of 0 sends blocks of 64 KiB
                        // without pausing.
                        const qint64 step = plan.StreamRate > 0 ? std::max(1, plan.StreamRate * tick / 1000) : 65536;
                        const qint64 n = std::min(plan.StreamTo - sent, step);
                        writeAll(QByteArray(n, '\0'));
                        sent += n;
                        sim->NoteStreamed(n);
                        if (plan.StreamRate > 0)
                            sleepMs(tick);
                    }
                } else if (plan.OneByteAtATime) {
                    for (char c : bytes) {
                        writeAll(QByteArray(1, c));
                        sleepMs(plan.ByteGapMs);
                    }
                } else if (plan.SplitAt > 0 && plan.SplitAt < bytes.size()) {
                    writeAll(bytes.left(plan.SplitAt));
                    sleepMs(plan.SplitPauseMs);
                    writeAll(bytes.mid(plan.SplitAt));
                } else {
                    writeAll(bytes);
                }
                sim->NoteReplySent();
            }
        }
    }
};

PanelSim::PanelSim(uint32_t version) : d(std::make_unique<Impl>())
{
    d->Facts = PanelSimFacts::Profile(version);
    d->Settings.Device_Type = PanelSimFacts::Type_Text(d->Facts.Device_Model);
}

// Close stops the threads but reserves the TCP port again, so the reservation has to be released
// after it.
PanelSim::~PanelSim()
{
    Close();
    d->Release();
}

// Returns once the outcome is known. If already listening it returns true and leaves the current
// port and address alone. Port 0 lets the system choose; TcpPort then tells which.
bool PanelSim::ListenTcp(uint16_t port, const QString& address)
{
    if (d->Tcp)
        return true;
    // Must come before listening, or the simulator's own reservation would keep the port busy.
    d->Release();
    // Anything but "any" has to be a literal address, as QHostAddress does not look up host names.
    const QHostAddress at = address == QLatin1String("any") ? QHostAddress(QHostAddress::Any) : QHostAddress(address);
    d->Address = at;
    d->Tcp = std::make_unique<TcpThread>(this, at, port);
    auto ready = d->Tcp->Ready.get_future();
    d->Tcp->start();
    // Blocks until run has either bound the port or given up.
    d->Port = ready.get();
    if (d->Port == 0) {
        // run is returning by itself here, but a QThread must have finished before it is
        // destroyed.
        d->Tcp->wait();
        d->Tcp.reset();
        return false;
    }
    return true;
}

uint16_t PanelSim::TcpPort() const { return d->Port; }

// Opens a pseudo-terminal pair and serves its master end; the station opens the path given by
// SerialPath. A second call while open changes nothing.
bool PanelSim::OpenSerial()
{
    if (d->Master >= 0)
        return true;
    int master = -1, slave = -1;
    char name[256] = {};
    // Raw mode passes the bytes through untouched; line editing or echo would corrupt binary
    // frames.
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B115200);
    cfsetospeed(&raw, B115200);
    if (openpty(&master, &slave, name, &raw, nullptr) != 0)
        return false;
    // our own slave descriptor keeps the line up while the station has it closed
    // never blocked on a full line: a stream into a port nobody reads still sees a stop
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    d->Master = master;
    d->SlaveKeep = slave;
    d->SlavePath = QString::fromLocal8Bit(name);
    // An earlier Close leaves the flag set, so it is cleared before the thread starts or the loop
    // would end at once.
    d->SerialStop = false;
    d->Serial = std::thread([this] { d->SerialLoop(this); });
    return true;
}

QString PanelSim::SerialPath() const { return d->SlavePath; }

// May be called again or with nothing open. The object can listen or open its serial line afresh
// afterwards.
void PanelSim::Close()
{
    if (d->Tcp) {
        d->Tcp->quit();
        d->Tcp->wait();
        PORTAVO_TSAN_ACQUIRE(d->Tcp.get());
        d->Tcp.reset();
        // Only after the server is gone, since its listening socket holds the port until then; and
        // before Port is cleared, as that is the number to reserve.
        d->Reserve(d->Port);
        d->Port = 0;
    }
    if (d->Master >= 0) {
        // The thread is joined before the descriptors are closed, because it reads and writes
        // Master until it ends.
        d->SerialStop = true;
        if (d->Serial.joinable())
            d->Serial.join();
        ::close(d->Master);
        ::close(d->SlaveKeep);
        d->Master = d->SlaveKeep = -1;
    }
}

// Replaces the facts with the version's profile, including any set by hand, and carries over only
// the cipher switch.
void PanelSim::SetVersion(uint32_t version)
{
    std::lock_guard g(d->Lock);
    const bool crypto = d->Facts.Crypto_Comm;
    d->Facts = PanelSimFacts::Profile(version);
    d->Facts.Crypto_Comm = crypto;
    d->Settings.Device_Type = PanelSimFacts::Type_Text(d->Facts.Device_Model);
}

void PanelSim::SetFacts(const PanelSimFacts& facts)
{
    std::lock_guard g(d->Lock);
    d->Facts = facts;
}

PanelSimFacts PanelSim::Facts() const
{
    std::lock_guard g(d->Lock);
    return d->Facts;
}

void PanelSim::SetCipher(bool on)
{
    std::lock_guard g(d->Lock);
    d->Facts.Crypto_Comm = on;
}

void PanelSim::SetKey(uint64_t key)
{
    std::lock_guard g(d->Lock);
    d->Key = key;
}

void PanelSim::SetPassword(const QString& text) { SetKey(PanelSimCodec::KeyFromText(text)); }

// The counters restart, so "nth" means the nth matching command after this call.
void PanelSim::SetFaults(const PanelSimFaults& faults)
{
    std::lock_guard g(d->Lock);
    d->Faults = faults;
    d->DropCommandSeen = 0;
    d->RefuseCommandSeen = 0;
    d->SpoilCommandSeen = 0;
}

PanelSimStores& PanelSim::Stores()
{
    return d->Stores;
}

PanelSimSettings PanelSim::Settings() const
{
    std::lock_guard g(d->Lock);
    return d->Settings;
}

void PanelSim::SetSettings(const PanelSimSettings& settings)
{
    std::lock_guard g(d->Lock);
    d->Settings = settings;
}

PanelSimReaders PanelSim::Readers() const
{
    std::lock_guard g(d->Lock);
    return d->Readers;
}

void PanelSim::SetReaders(const PanelSimReaders& readers)
{
    std::lock_guard g(d->Lock);
    d->Readers = readers;
}

PanelSimFaults PanelSim::Faults() const
{
    std::lock_guard g(d->Lock);
    return d->Faults;
}

QList<PanelSimRequest> PanelSim::Requests() const
{
    std::lock_guard g(d->Lock);
    // A list of its own, not one sharing the server thread's: a caller iterating it would
    // detach it while that thread appends to the list the two share.
    return QList<PanelSimRequest>(d->Requests.cbegin(), d->Requests.cend());
}

int PanelSim::RequestCount() const { return d->RequestCount; }

// Zeroes the counts that WaitForRequests and WaitForReplies compare against, so later waits count
// from here. Streamed bytes are not touched.
void PanelSim::ClearRequests()
{
    std::lock_guard g(d->Lock);
    d->Requests.clear();
    d->RequestCount = 0;
    d->Replies = 0;
}

int PanelSim::RepliesSent() const { return d->Replies; }
namespace {
// A main thread sleeping in its event loop until the sim has seen or said something
// looks again at once.
void WakeMain()
{
    if (const QCoreApplication* app = QCoreApplication::instance())
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(app->thread()))
            d->wakeUp();
}
}

// Called by both transports when a reply has been written. Silent requests never get here, and
// held ones only after release, so replies can lag behind requests.
void PanelSim::NoteReplySent()
{
    ++d->Replies;
    WakeMain();
}

void PanelSim::NoteStreamed(qint64 n) { d->Streamed += n; }

qint64 PanelSim::StreamedBytes() const { return d->Streamed; }
// Both counts belong to the current listen and read 0 after Close.
int PanelSim::ConnectionsAccepted() const { return d->Tcp ? d->Tcp->Accepted.load() : 0; }
int PanelSim::OpenConnections() const { return d->Tcp ? d->Tcp->Open.load() : 0; }

void PanelSim::DropConnections()
{
    if (d->Tcp)
        d->Tcp->DropAll();
}

void PanelSim::ReleaseHeldReplies()
{
    if (d->Tcp)
        d->Tcp->ReleaseHeld();
}

// Call it on the application's main thread, the one WakeMain wakes. The condition is tested before
// the clock, so one that already holds succeeds even with a timeout of 0.
static bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // Sleeps in the event loop: the sim's requests and replies wake it; the tick bounds it.
    QTimer tick;
    tick.start(10);
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        // Runs pending events or sleeps until one comes; the 10 ms timer guarantees one, so the
        // timeout is checked even if the simulator stays quiet.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool PanelSim::WaitForRequests(int n, int timeoutMs) const
{
    return waitUntil([&] { return d->RequestCount >= n; }, timeoutMs);
}

bool PanelSim::WaitForReplies(int n, int timeoutMs) const
{
    return waitUntil([&] { return d->Replies >= n; }, timeoutMs);
}

// Takes the complete frames out of buf and leaves an unfinished one for the next call. Noise
// before a start code is dropped: AA 05 AD 00 yields no frame and leaves 05 AD 00.
QList<QByteArray> PanelSim::TakeFrames(QByteArray& buf)
{
    // Frames are found where they lie; the bytes before `from` are cut off once at the end.
    QList<QByteArray> frames;
    const auto* b = reinterpret_cast<const uint8_t*>(buf.constData());
    const qsizetype size = buf.size();
    qsizetype from = 0;
    for (;;) {
        qsizetype at = -1;
        for (qsizetype i = from; i + 1 < size; ++i)
            if (b[i] == 0x05 && b[i + 1] == 0xAD) {
                at = i;
                break;
            }
        if (at < 0) {
            // keep a lone first half of a start code
            from = size > from && b[size - 1] == 0x05 ? size - 1 : size;
            break;
        }
        from = at;
        // Two start bytes and a 4-byte length are needed before the size can be judged.
        if (size - from < 6)
            break;
        const uint32_t len = uint32_t(b[from + 2]) << 24 | uint32_t(b[from + 3]) << 16 | uint32_t(b[from + 4]) << 8 |
                             b[from + 5];
        // The length covers the whole frame. The lower bound lets Handle read the header and
        // checksum without testing again; the upper one keeps a garbage length from holding up the
        // line while its bytes are awaited.
        if (len < uint32_t(PanelProtocol::Frame_Overhead) || len > PanelProtocol::Max_Frame_Length) {
            // Moves on by one byte only, so that a real start code just behind the false one is
            // still found.
            ++from;
            continue;
        }
        if (uint32_t(size - from) < len)
            break;
        // a copy of its own: a frame sharing the buffer would make the cut below copy it all
        frames.append(QByteArray(buf.constData() + from, qsizetype(len)));
        from += qsizetype(len);
    }
    // b points into buf, so nothing may change buf before this line.
    buf.remove(0, from);
    return frames;
}

// Answers one frame from TakeFrames, records it and returns how to send the reply, without sending
// anything itself. Lock is held throughout, so requests from the TCP and serial threads are
// carried out one at a time.
PanelSim::Plan PanelSim::Handle(const QByteArray& frame, int connection, int baud)
{
    std::lock_guard g(d->Lock);
    PanelSimRequest r;
    r.Connection = connection;
    r.Raw = frame;
    r.Baud = baud;
    r.Reserved = uint16_t(PanelSimCodec::GetBE(frame, 6, 2));
    r.Device_Num = uint16_t(PanelSimCodec::GetBE(frame, 8, 2));
    r.Command = uint8_t(frame[10]);
    r.ChecksumOk = PanelSimCodec::Sum8(frame, int(frame.size()) - 1) == uint8_t(frame.back());
    r.Payload = frame.mid(PanelProtocol::Header_Size, frame.size() - PanelProtocol::Frame_Overhead);
    QByteArray plain;
    // A payload that opens with the current key is replaced by its plain content, so the code
    // below sees the same form either way, and the reply is sealed to match.
    if (PanelSimCodec::OpenRequest(r.Payload, d->Key, plain)) {
        r.Enciphered = true;
        r.Payload = plain;
    }

    uint8_t code = PanelProtocol::Reply_Ok;
    QByteArray data;
    bool seal = r.Enciphered;
    bool refused = false; // by the hook, before anything was carried out
    // The order of the branches is the rule: the first that matches answers. Capacity and stop
    // come before the cipher check, so they work in plain while Crypto_Comm demands enciphered
    // requests.
    if (!r.ChecksumOk) {
        code = PanelProtocol::Reply_Bad_Checksum;
        seal = false;
    } else if ((refused = HookRefuses(r.Command, false))) {
        code = PanelProtocol::Reply_Bad_Payload;
    } else if (r.Command == PanelProtocol::Cmd_Read_Device_Capacity) {
        data = d->Facts.Encode();
        if (d->Faults.FactsLength >= 0)
            data = data.left(d->Faults.FactsLength);
        seal = false; // the station always takes this one as plain
    } else if (r.Command == PanelProtocol::Cmd_Stop) {
        data = QByteArray(PanelProtocol::Stop_Text, PanelProtocol::Stop_Text_Length);
        seal = false;
    } else if (d->Facts.Crypto_Comm && !r.Enciphered) {
        code = PanelProtocol::Reply_Cipher_Required;
    } else if (r.Command == PanelProtocol::Cmd_Device_Check) {
        code = PanelProtocol::Reply_Ok;
    } else if (d->Faults.RefuseCommand != 0 && r.Command == d->Faults.RefuseCommand &&
               (d->Faults.RefuseOnNth <= 0 || ++d->RefuseCommandSeen == d->Faults.RefuseOnNth)) {
        code = PanelProtocol::Reply_Bad_Payload;
    } else if (d->RefuseUserWrites &&
               (r.Command == PanelProtocol::Cmd_Write_Users || r.Command == PanelProtocol::Cmd_Erase_All_Users)) {
        code = PanelProtocol::Reply_Bad_Payload;
    } else if (d->Settings.Answer(r.Command, r.Payload, d->Facts, code, data)) {
    } else if (d->Readers.Answer(r.Command, r.Payload, d->Facts, code, data)) {
    } else if (d->Stores.Answer(r.Command, r.Payload, d->Facts, code, data)) {
    } else {
        code = PanelProtocol::Reply_Unknown_Command;
    }
    // Done before sealing and framing, so a change made to the data is enciphered and framed like
    // any other content.
    if (code == PanelProtocol::Reply_Ok)
        PanelSimHostile(d->Faults, r.Command, d->Facts, data);
    if (seal) {
        // Low byte of the current millisecond with bit 6 forced on, so the salt is never 0: 300
        // gives 0x2C, then 0x6C.
        const uint8_t salt = uint8_t((QTime::currentTime().msec() & 0xFF) | 0x40);
        data = PanelSimCodec::SealReply(data, d->Key, salt, d->Unchecked++);
    }

    const PanelSimFaults& f = d->Faults;
    const bool lieStop = f.Lie_Stop && r.Command == PanelProtocol::Cmd_Stop;
    QByteArray reply = PanelSimCodec::Frame(code, r.Device_Num, lieStop ? QByteArray() : data);
    // Only a length beyond the true frame counts as a lie; otherwise the reply goes out as it is.
    const bool lie = ((f.Lie_Command != 0 && r.Command == f.Lie_Command) || lieStop) &&
                     f.Announce_Length > uint32_t(reply.size());
    if (lie) {
        QByteArray length;
        PanelSimCodec::PutBE(length, f.Announce_Length, 4);
        // Overwrites the four length bytes after the start code, the same ones TakeFrames reads.
        reply.replace(2, 4, length);
        // StreamedBytes thus starts again with each lying reply.
        d->Streamed = 0;
    }
    if (f.BadChecksum)
        reply.back() = char(uint8_t(reply.back()) ^ 0x5A);
    Plan plan;
    plan.Bytes = f.StrayBefore + reply + f.StrayAfter;
    plan.Silent = f.Silent;
    plan.DelayMs = f.DelayMs;
    plan.OneByteAtATime = f.OneByteAtATime;
    plan.ByteGapMs = f.ByteGapMs;
    plan.SplitAt = f.SplitAt;
    plan.SplitPauseMs = f.SplitPauseMs;
    // As the increment stands last, only the matching command is counted, and the drop happens
    // once, on exactly the nth.
    const bool dropThis = f.DropOnCommand != 0 && r.Command == f.DropOnCommand && ++d->DropCommandSeen == f.DropOnNth;
    plan.Drop = (f.DropConnection || dropThis) && connection > 0;
    plan.DropAfter = f.DropAfter;
    if (lie) {
        // One byte short of what was announced, so the frame never completes: an announced 1000
        // with no stray bytes streams 999.
        plan.StreamTo = f.StrayBefore.size() + qint64(f.Announce_Length) - 1;
        plan.StreamRate = f.Stream_Rate;
    }
    if (f.Spoil != PanelSimFaults::Spoil_None && r.Command == f.SpoilCommand &&
        (f.SpoilOnNth <= 0 || ++d->SpoilCommandSeen == f.SpoilOnNth)) {
        switch (f.Spoil) {
        case PanelSimFaults::Spoil_Late:
            plan.DelayMs = f.LateMs;
            break;
        case PanelSimFaults::Spoil_Bad_Checksum:
            // Steps back over the stray tail to the reply's last byte: 20 bytes of reply and 3
            // stray make 23, and 23 - 1 - 3 = 19.
            plan.Bytes[plan.Bytes.size() - 1 - f.StrayAfter.size()] ^= char(0x5A);
            break;
        case PanelSimFaults::Spoil_Cut:
            // Keeps the leading stray bytes and half the reply, rounded down: 2 stray and 21 of
            // reply leave 12 bytes. The connection stays open.
            plan.Bytes = plan.Bytes.left(f.StrayBefore.size() + reply.size() / 2);
            break;
        case PanelSimFaults::Spoil_Trickle:
            plan.OneByteAtATime = true;
            break;
        case PanelSimFaults::Spoil_Held:
            plan.Hold = true;
            break;
        default:
            break;
        }
    }
    // Second call of the hook, after the command has taken effect. A refusal here closes a TCP
    // connection with no byte sent, so the station cannot tell that the work was done.
    if (!refused && HookRefuses(r.Command, true)) {
        plan.Drop = connection > 0;
        plan.DropAfter = 0;
    }
    // Appended before the count goes up, so a waiter that sees n requests finds them in the list.
    // All this precedes sending, so a counted request may not have its reply yet.
    d->Requests.append(r);
    ++d->RequestCount;
    WakeMain();
    return plan;
}

// The hook answers true to let the command pass; with none set nothing is refused. It runs with
// Lock held, on the thread that received the frame.
bool PanelSim::HookRefuses(uint8_t command, bool carriedOut)
{
    return d->Hook && !d->Hook(command, carriedOut);
}

void PanelSim::SetHook(RequestHook hook)
{
    std::lock_guard g(d->Lock);
    d->Hook = std::move(hook);
}

void PanelSim::SetRefuseUserWrites(bool on) { d->RefuseUserWrites = on; }

bool PanelSim::RefusesUserWrites() const { return d->RefuseUserWrites; }
