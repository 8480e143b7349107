#pragma once
// TCP client that keeps one connection and collects received bytes into Buffer.
// The socket is created on the thread that uses the client; a client used from
// another thread than before gets a fresh socket.
#include "core/Types.h"

#include <QString>
#include <functional>
#include <memory>

class QTcpSocket;
class TWexoThread;

class TMyTCPClient
{
public:
    enum TReceiveMode { rmManual, rmAuto };
    using TMyTCPClientEventReceive = std::function<void(TMyTCPClient* Sender, TBytes& Buffer)>;
    using TNotifyEvent = std::function<void(TMyTCPClient* Sender)>;

    TMyTCPClient();
    ~TMyTCPClient();
    TMyTCPClient(const TMyTCPClient&) = delete;
    TMyTCPClient& operator=(const TMyTCPClient&) = delete;

    bool Connect(bool WorkModeDLL, const QString& Remote_Host, int Remote_Port, int Timeout, bool UseThread,
                 const QString& ABoundIP = QString(), uint16_t ABoundPort = 0);
    bool Connected();
    bool Disconnect();
    int Send(const TBytes& Veri);
    int64_t Receive_Count();
    // Appends every collected byte to AStream and empties Buffer.
    bool ReadBuffer(TBytes& AStream);
    void Clear();
    void Baglanti_Hazirla();
    // Drops whatever the peer sent that nobody asked for yet, so a late answer
    // to an earlier request cannot pass for the answer to the next one.
    void Drain();
    // Sleeps until bytes arrive, the peer closes, or ms pass.
    void WaitReadable(int ms);

    QString Host() const { return FHost; }
    void SetHost(const QString& v);
    QString BoundIP() const { return FBoundIP; }
    void SetBoundIP(const QString& v);
    int Port() const { return FPort; }
    void SetPort(int v) { FPort = v; }
    uint16_t BoundPort() const { return FBoundPort; }
    void SetBoundPort(uint16_t v) { FBoundPort = v; }
    uint16_t BoundPortMin = 0;
    uint16_t BoundPortMax = 0;

    TReceiveMode ReceiveMode() const { return FReceiveMode; }
    void SetReceiveMode(TReceiveMode m);

    TMyTCPClientEventReceive OnReceive;
    TNotifyEvent OnConnect;
    TNotifyEvent OnDisconnect;

    TBytes Buffer;
    TBytes All_Buffer;

    bool GetReadInputBuffer();
    void Set_Timer(bool Start);

private:
    bool DoConnect(bool WorkModeDLL, int Timeout, bool UseThread);
    bool Get_TCP_Connected();
    void Event_GetReadInputBuffer_Thread(TWexoThread* Sender, bool& Terminate);
    void EnsureSocket();
    void DisposeSocket();

    std::unique_ptr<QTcpSocket> FTCP;
    bool FConnected = false;
    bool FThreadConnected = false;
    TReceiveMode FReceiveMode = rmManual;
    std::unique_ptr<TWexoThread> FThread_Recv;
    QString FHost;
    QString FBoundIP;
    int FPort = 0;
    uint16_t FBoundPort = 0;
    int FConnectTimeout = 5000;
};
