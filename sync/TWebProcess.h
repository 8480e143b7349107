#pragma once
// Handles the web-mode requests of access terminals: finds the device by the sender's
// address, reads the message, checks its session id, stores a passage through the log
// writer and the reported counters and sensor states through the door model, and
// writes the reply.
//
// The server hands each request to one request thread, which has its own database
// connection and handles requests one at a time, and answers it from there. Only the
// devices' addresses may connect: the server keeps a copy of them, refreshed from the
// main thread. With it the request thread is given copies of the devices and of their
// doors, so a request finds its device without waiting for the main thread; the
// device's figures, the trace and the passage callback are posted to the main thread
// once the reply is ready.

#include "model/TDoors.h"
#include "sync/TQenHTTPServer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QTimer;
class TDevice;
class TDevicesMan;
class TVeritabani;
class TWebAccess;
class TWebRequestThread;

class TWebProcess
{
public:
    using TPassageEvent = std::function<void(TWebProcess* Sender, TDevice* Device)>;

    // Trace: lines of a readable dump of every handled request (Password masked), or null.
    TWebProcess(TVeritabani& Database, TDevicesMan& Devices, TDoors& Doors, const QString& Key, QStringList* Trace,
                bool Encrypted);
    ~TWebProcess();
    TWebProcess(const TWebProcess&) = delete;
    TWebProcess& operator=(const TWebProcess&) = delete;

    // The web-mode key and the reply cipher switch, changed with the settings.
    void Set_Key(const QString& Key);
    void Set_Encrypted(bool Encrypted);

    // Raised on the main thread after every answered message, with the live device
    // (posted: it may come after the terminal has its reply).
    TPassageEvent OnPassage;

    // Called on the server's thread: queues the request for the request thread.
    void Handle_Request(const TQenHTTPServer::TRequest& Request, TQenHTTPServer::TAnswer Answer);
    // Binds the server's request event to Handle_Request, sizes its connections for the
    // devices and keeps its copy of their addresses current (main thread).
    void Attach(TQenHTTPServer& Server);
    // Renews the request thread's copies of the devices and their doors, and gives the
    // attached server the devices' addresses (main thread; also every Peer_Refresh_Ms).
    void Update_Peers();
    // The IPv4 addresses (host order) the devices' address keys stand for.
    std::vector<uint32_t> Device_Addresses() const;

    static constexpr int Peer_Refresh_Ms = 2000;

    // The first device whose address key equals the one made from Peer_IP with that
    // device's port; null when none (main thread).
    TDevice* FindDeviceByIp(const QString& Peer_IP) const;

    // The request thread's copy of the first device whose address is Peer_IP, as
    // FindDeviceByIp finds it, with copies of its doors; null when none.
    struct TPeer
    {
        std::unique_ptr<TDevice> Device;
        std::unique_ptr<TDoors::TDoorList> Doors;
        QString IP_Index;
    };
    std::shared_ptr<TPeer> Find_Peer(const QString& Peer_IP) const;

    // The request thread: one request, start to end.
    void Process(const TQenHTTPServer::TRequest& Request, TQenHTTPServer::TResponse& Response);
    // Stores what the message reports for Device (a copy; Doors: copies of its doors)
    // and adds the reply's lines; False when a passage was not stored. Loaded: the
    // passages stored now or before (an invalid one is passed over, not loaded).
    bool DispatchMessage(TWebAccess& Access, TDevice& Device, TDoors::TDoorList* Doors, const QString& Peer,
                         int64_t& Loaded);

private:
    friend class TWebRequestThread;

    // What a handled request changes on the main thread.
    struct TDone
    {
        int64_t Code = 0;
        int64_t Loaded = 0;
        bool Sensors_Changed = false;
        int32_t Sensors = 0;
        QStringList Trace;
    };
    void Apply_Done(const TDone& Done);

    TVeritabani& FDatabase;
    TDevicesMan& FDevices;
    TDoors& FDoors;
    QStringList* FTrace;

    std::mutex FSettings_Lock;
    QString FKey;
    bool FEncrypted;

    // Receives the posted updates; pending ones go with it.
    std::unique_ptr<QObject> FContext;
    std::unique_ptr<TWebRequestThread> FThread;
    // The copies Find_Peer reads, in the devices' order: replaced whole by the main
    // thread, each one then changed by the request thread alone.
    mutable std::mutex FPeers_Lock;
    std::vector<std::shared_ptr<TPeer>> FPeers;
    TQenHTTPServer* FServer = nullptr;
    std::unique_ptr<QTimer> FPeer_Timer;
};
