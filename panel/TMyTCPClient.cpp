/*
 * Keeps one TCP connection and gathers what the peer sends into Buffer, which ReadBuffer hands
 * over and empties. The socket belongs to the thread that created it, so sending and receiving
 * treat a socket of another thread as not connected, and a new dial replaces it. Connect keeps a
 * live connection to the same host and port and otherwise dials again. In rmAuto a worker, paused
 * and resumed through Set_Timer, runs GetReadInputBuffer.
 */
#include "panel/TMyTCPClient.h"

#include "core/TMainThread.h"
#include "panel/TWexoThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

namespace {

constexpr qint64 Read_Block = 64 * 1024;

QString withoutControls(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (c.unicode() > 32)
            r.append(c);
    return r;
}


} // namespace

TMyTCPClient::TMyTCPClient()
{
    FThread_Recv = std::make_unique<TWexoThread>();
    FThread_Recv->SetInterval(10);
    FThread_Recv->SetOnExecute([this](TWexoThread* s, bool& t) { Event_GetReadInputBuffer_Thread(s, t); });
    Baglanti_Hazirla();
}

TMyTCPClient::~TMyTCPClient()
{
    // The worker goes before the socket because its callback uses both the socket and Buffer.
    FThread_Recv.reset();
    DisposeSocket();
}

void TMyTCPClient::SetHost(const QString& v) { FHost = withoutControls(v); }
void TMyTCPClient::SetBoundIP(const QString& v) { FBoundIP = withoutControls(v); }

void TMyTCPClient::SetReceiveMode(TReceiveMode m)
{
    FReceiveMode = m;
    Set_Timer(true);
}

void TMyTCPClient::DisposeSocket()
{
    if (!FTCP)
        return;
    QTcpSocket* s = FTCP.release();
    // A socket whose thread still runs may be in use there, so its deletion is left to that
    // thread. Direct deletion is for a socket owned by the current thread, by none or by a
    // finished one.
    QThread* owner = s->thread();
    if (owner == QThread::currentThread() || !owner || owner->isFinished())
        delete s;
    else
        s->deleteLater();
}

void TMyTCPClient::EnsureSocket()
{
    if (FTCP && FTCP->thread() == QThread::currentThread())
        return;
    DisposeSocket();
    FConnected = false;
    FTCP = std::make_unique<QTcpSocket>();
    FTCP->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // What the peer sends is taken in a block at a time, so a reply refused by its header
    // never lands here in bulk first.
    FTCP->setReadBufferSize(Read_Block);
}

void TMyTCPClient::Baglanti_Hazirla()
{
    // After a failed Connect this leaves no socket, empty buffers and a time-out of 5000 ms again,
    // whatever Timeout the caller gave.
    DisposeSocket();
    FConnected = false;
    Buffer.clear();
    All_Buffer.clear();
    FConnectTimeout = 5000;
    Set_Timer(true);
}

bool TMyTCPClient::Get_TCP_Connected()
{
    // The thread is compared before state() is asked, so the state of another thread's socket is
    // not read here.
    return FTCP && FTCP->thread() == QThread::currentThread() && FTCP->state() == QAbstractSocket::ConnectedState;
}

bool TMyTCPClient::Connect(bool WorkModeDLL, const QString& Remote_Host, int Remote_Port, int Timeout,
                           bool UseThread, const QString& ABoundIP, uint16_t ABoundPort)
{
    try {
        FConnected = Get_TCP_Connected();
        // FHost was stored stripped, so the new name is stripped before comparing. The bound
        // address, bound port and Timeout play no part: a live connection to the same peer is
        // kept, along with the bytes in Buffer, even when they differ.
        if (FConnected && FHost == withoutControls(Remote_Host) && FPort == Remote_Port) {
            Set_Timer(true);
            return true;
        }
        Set_Timer(false);
        // Bytes left from the former connection must not pass for the new peer's.
        Buffer.clear();
        if (FTCP)
            FTCP->abort();
        SetHost(Remote_Host);
        FPort = Remote_Port;
        SetBoundIP(ABoundIP);
        FBoundPort = ABoundPort;
        const bool ok = DoConnect(WorkModeDLL, Timeout, UseThread);
        if (!ok)
            Baglanti_Hazirla();
        else
            Set_Timer(true);
        return ok;
    } catch (...) {
        return false;
    }
}

bool TMyTCPClient::DoConnect(bool WorkModeDLL, int Timeout, bool UseThread)
{
    // The connecting thread of the original only hands its result back to this
    // thread; connecting here with the same bound gives the same outcome.
    (void)WorkModeDLL;
    (void)UseThread;
    QCoreApplication::processEvents();
    EnsureSocket();
    FConnectTimeout = Timeout;
    FThreadConnected = false;
    // A port alone binds on any local address; an address alone leaves port 0, for which the
    // system picks a free one.
    if (!FBoundIP.isEmpty() || FBoundPort)
        FTCP->bind(FBoundIP.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(FBoundIP), FBoundPort);
    FTCP->connectToHost(FHost, quint16(FPort));
    QElapsedTimer t;
    t.start();
    const bool main = TMainThread::IsCurrent();
    while (FTCP->state() != QAbstractSocket::ConnectedState && FTCP->state() != QAbstractSocket::UnconnectedState) {
        // Each wait gets only what remains of the bound: with Timeout 5000 and 1200 ms gone,
        // waitForConnected gets at most 3800. A refused attempt ends the loop sooner by returning
        // to UnconnectedState.
        const qint64 left = Timeout - t.elapsed();
        if (left <= 0)
            break;
        if (main) {
            // a timed-out waitForConnected abandons the attempt, so the main
            // thread lets its events drive the connect instead
            QCoreApplication::processEvents();
            QThread::msleep(1);
        } else {
            FTCP->waitForConnected(int(left));
        }
    }
    FConnected = FTCP->state() == QAbstractSocket::ConnectedState;
    if (FConnected && OnConnect)
        OnConnect(this);
    // Cuts off an attempt still under way at the time-out, so it cannot connect after false was
    // returned.
    if (!FConnected)
        FTCP->abort();
    return FConnected;
}

bool TMyTCPClient::Connected()
{
    if (!Get_TCP_Connected()) {
        // A lost connection is reported on the first call that finds it; clearing FConnected keeps
        // later calls from firing OnDisconnect again. Disconnect clears the flag itself, so no
        // event follows it.
        if (FConnected) {
            FConnected = false;
            Set_Timer(false);
            if (OnDisconnect)
                OnDisconnect(this);
        }
        return false;
    }
    return FConnected;
}

bool TMyTCPClient::Disconnect()
{
    Set_Timer(false);
    FConnected = false;
    if (FTCP && FTCP->thread() == QThread::currentThread())
        FTCP->abort();
    return true;
}

int TMyTCPClient::Send(const TBytes& Veri)
{
    if (Veri.empty() || !Get_TCP_Connected())
        return 0;
    const qint64 n = FTCP->write(reinterpret_cast<const char*>(Veri.data()), qint64(Veri.size()));
    if (n != qint64(Veri.size()))
        return n > 0 ? int(n) : 0;
    // hand everything to the system before the caller starts waiting; a request that
    // fits the socket's buffer goes out here, without a wait of its own
    FTCP->flush();
    // FConnectTimeout bounds each wait, not the whole send. When a wait fails the result is what
    // has left the socket's buffer: 700 for 1000 bytes with 300 still pending, so a caller must
    // compare it with the size it passed.
    while (FTCP->bytesToWrite() > 0)
        if (!FTCP->waitForBytesWritten(FConnectTimeout))
            return int(Veri.size() - size_t(FTCP->bytesToWrite()));
    return int(n);
}

bool TMyTCPClient::GetReadInputBuffer()
{
    if (!FTCP || FTCP->thread() != QThread::currentThread())
        return false;
    if (FTCP->state() == QAbstractSocket::ConnectedState && FTCP->bytesAvailable() == 0)
        FTCP->waitForReadyRead(0); // takes in what the system holds, without waiting
    const qint64 n = FTCP->bytesAvailable();
    if (n > 0) {
        // The socket's read buffer is capped at Read_Block, so a longer reply takes several calls,
        // each appending to Buffer.
        const QByteArray b = FTCP->read(n);
        Buffer.insert(Buffer.end(), b.begin(), b.end());
    }
    // The handler gets the whole Buffer by reference, earlier unread bytes included, and may take
    // bytes out of it.
    if (OnReceive && n > 0)
        OnReceive(this, Buffer);
    return n > 0;
}

void TMyTCPClient::WaitReadable(int ms)
{
    // Without a usable connection the wait becomes a plain sleep, so a polling caller does not
    // spin.
    if (FTCP && FTCP->thread() == QThread::currentThread() && FTCP->state() == QAbstractSocket::ConnectedState &&
        FTCP->bytesAvailable() == 0)
        FTCP->waitForReadyRead(ms);
    else if (FTCP && FTCP->bytesAvailable() > 0)
        return;
    else
        QThread::msleep(ulong(ms));
}

void TMyTCPClient::Drain()
{
    // Emptying the capped socket buffer makes room for more, hence the repeat until nothing
    // further is at hand.
    if (Get_TCP_Connected()) {
        // a block at a time, as the socket takes them in
        do
            FTCP->readAll();
        while (FTCP->waitForReadyRead(0));
    }
    Buffer.clear();
}

int64_t TMyTCPClient::Receive_Count()
{
    GetReadInputBuffer();
    return int64_t(Buffer.size());
}

bool TMyTCPClient::ReadBuffer(TBytes& AStream)
{
    // True also when nothing had arrived; only an exception gives false, and Set_Timer(true) runs
    // in either case.
    Set_Timer(false);
    bool ok = true;
    try {
        if (Receive_Count() > 0) {
            AStream.insert(AStream.end(), Buffer.begin(), Buffer.end());
            Buffer.clear();
        }
    } catch (...) {
        ok = false;
    }
    Set_Timer(true);
    return ok;
}

void TMyTCPClient::Clear() { Buffer.clear(); }

void TMyTCPClient::Set_Timer(bool Start)
{
    if (!FThread_Recv)
        return;
    // Pausing comes first and without condition, so calling this with Start true in rmManual, as
    // SetReceiveMode does, stops the worker.
    FThread_Recv->Pause();
    if (FReceiveMode == rmAuto && Start && Get_TCP_Connected())
        FThread_Recv->Play();
}

void TMyTCPClient::Event_GetReadInputBuffer_Thread(TWexoThread* Sender, bool& Terminate)
{
    (void)Terminate;
    Sender->Pause();
    QThread::msleep(1);
    try {
        GetReadInputBuffer();
    } catch (...) {
        Disconnect();
    }
    Sender->Play();
}
