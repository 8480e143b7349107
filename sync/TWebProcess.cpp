#include "sync/TWebProcess.h"

#include "core/Ansi.h"
#include "core/TThreadSanitizer.h"
#include "core/tarnZaman.h"
#include "model/TDevice.h"
#include "model/TDevicesMan.h"
#include "model/TDoors.h"
#include "model/TLogs.h"
#include "sync/TTarnHTTPFormData.h"
#include "sync/TWebAccess.h"
#include "sync/WebProtocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>

// The one thread that handles web-mode requests, one at a time, on its own connection.
class TWebRequestThread : public QThread
{
public:
    explicit TWebRequestThread(TWebProcess& Owner) : FOwner(Owner) {}

    // Queues a request; Answer gets its reply from this thread. A request that comes
    // while the thread ends gets the empty reply at once.
    void Queue(TQenHTTPServer::TRequest Request, TQenHTTPServer::TAnswer Answer)
    {
        bool queued = false;
        {
            std::lock_guard lock(FLock);
            if (!FStopping) {
                FJobs.push_back({std::move(Request), std::move(Answer)});
                queued = true;
            }
        }
        // woken once the lock is free, so that it need not wait for the lock as well
        if (queued)
            FChanged.notify_one();
        else
            Answer(TQenHTTPServer::TResponse());
    }

    // Ends the thread once the requests already queued are answered; events run
    // meanwhile, since a request may be waiting for the main thread.
    void Finish()
    {
        {
            std::lock_guard lock(FLock);
            FStopping = true;
        }
        FChanged.notify_all();
        const bool main = QThread::currentThread() == QCoreApplication::instance()->thread();
        while (!wait(QDeadlineTimer(1)))
            if (main)
                QCoreApplication::processEvents();
        // the join went through Qt
        PORTAVO_TSAN_ACQUIRE(this);
    }

protected:
    void run() override
    {
        Serve();
        PORTAVO_TSAN_RELEASE(this);
    }

private:
    struct TJob
    {
        TQenHTTPServer::TRequest Request;
        TQenHTTPServer::TAnswer Answer;
    };

    void Serve()
    {
        for (;;) {
            TJob job;
            {
                std::unique_lock lock(FLock);
                FChanged.wait(lock, [&] { return FStopping || !FJobs.empty(); });
                if (FJobs.empty())
                    return;
                job = std::move(FJobs.front());
                FJobs.pop_front();
            }
            TQenHTTPServer::TResponse response;
            try {
                FOwner.Process(job.Request, response);
            } catch (...) {
                // nothing of a request that failed half-way is answered
                response = TQenHTTPServer::TResponse();
            }
            job.Answer(response);
        }
    }

    TWebProcess& FOwner;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TJob> FJobs;
    bool FStopping = false;
};

namespace {

QByteArray bytesOf(const std::string& S) { return QByteArray(S.data(), qsizetype(S.size())); }

QString twoDigits(int V) { return QString::number(V).rightJustified(2, u'0'); }

// The request's parameters for a trace: the password masked, a block by its size only.
void dumpParams(const TWebAccess::TParams& Params, QStringList& Lines)
{
    for (const auto& [name, value] : Params) {
        QString text = Ansi::Decode(value);
        if (TTarnHTTPFormData::SameName(name, "Password") || TTarnHTTPFormData::SameName(name, "PW"))
            text = "****";
        else if (TTarnHTTPFormData::SameName(name, "b") || TTarnHTTPFormData::SameName(name, "b_urlencoded"))
            text = QString("(%1 bayt)").arg(value.size());
        Lines << Ansi::Decode(name) + "=" + text;
    }
}

} // namespace

TWebProcess::TWebProcess(TVeritabani& Database, TDevicesMan& Devices, TDoors& Doors, const QString& Key,
                         QStringList* Trace, bool Encrypted)
    : FDatabase(Database), FDevices(Devices), FDoors(Doors), FTrace(Trace), FKey(Key), FEncrypted(Encrypted),
      FContext(std::make_unique<QObject>()), FThread(std::make_unique<TWebRequestThread>(*this))
{
    FThread->start();
}

TWebProcess::~TWebProcess()
{
    // Finish runs events: the renewal must not reach a server already gone.
    FPeer_Timer.reset();
    FThread->Finish();
}

void TWebProcess::Set_Key(const QString& Key)
{
    std::lock_guard lock(FSettings_Lock);
    FKey = Key;
}

void TWebProcess::Set_Encrypted(bool Encrypted)
{
    std::lock_guard lock(FSettings_Lock);
    FEncrypted = Encrypted;
}

void TWebProcess::Attach(TQenHTTPServer& Server)
{
    Server.OnCommandGet = [this](const TQenHTTPServer::TRequest& Request, TQenHTTPServer::TAnswer Answer) {
        Handle_Request(Request, std::move(Answer));
    };
    // Room for every address's own connections: what the other terminals hold can never
    // keep one out. Some over for devices added while listening.
    Server.Max_Connections = std::max(Server.Connections_Per_Address, 1) * FDevices.Devices.Count() + 16;
    Server.Max_Params = TWebAccess::Max_Params;
    FServer = &Server;
    Update_Peers();
    if (!FPeer_Timer) {
        FPeer_Timer = std::make_unique<QTimer>();
        FPeer_Timer->setInterval(Peer_Refresh_Ms);
        QObject::connect(FPeer_Timer.get(), &QTimer::timeout, FContext.get(), [this] { Update_Peers(); });
        FPeer_Timer->start();
    }
}

void TWebProcess::Update_Peers()
{
    std::vector<std::shared_ptr<TPeer>> peers;
    peers.reserve(size_t(FDevices.Devices.Count()));
    for (const TDevice* live : FDevices.Devices) {
        auto peer = std::make_shared<TPeer>();
        peer->Device = std::make_unique<TDevice>();
        peer->Device->Assign(*live);
        peer->Doors = FDoors.Copy_Device_Regions(live->Code);
        peer->IP_Index = live->IP_Index();
        peers.push_back(std::move(peer));
    }
    {
        std::lock_guard lock(FPeers_Lock);
        FPeers.swap(peers);
    }
    if (FServer)
        FServer->Set_Known_Peers(Device_Addresses());
}

std::shared_ptr<TWebProcess::TPeer> TWebProcess::Find_Peer(const QString& Peer_IP) const
{
    std::lock_guard lock(FPeers_Lock);
    // the sender's key once for each port
    std::vector<std::pair<int, QString>> keys;
    for (const auto& peer : FPeers) {
        const int port = peer->Device->Port;
        auto key = std::find_if(keys.begin(), keys.end(), [port](const auto& K) { return K.first == port; });
        if (key == keys.end())
            key = keys.insert(keys.end(), {port, TDevice::Make_IP_Index(Peer_IP, port)});
        if (peer->IP_Index == key->second)
            return peer;
    }
    return nullptr;
}

std::vector<uint32_t> TWebProcess::Device_Addresses() const
{
    // The address key of a device is its four numbers, three digits each, then its port:
    // a sender matches when its own four make the same digits.
    std::vector<uint32_t> addresses;
    for (const TDevice* device : FDevices.Devices) {
        const QString key = TDevice::Make_IP_Index(device->IP_Addr, 0);
        if (key.size() != 17)
            continue;
        uint32_t address = 0;
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            const uint v = key.mid(3 * i, 3).toUInt(&ok);
            ok = ok && v <= 255 && key.mid(3 * i, 3).front().isDigit();
            address = address << 8 | v;
        }
        if (ok)
            addresses.push_back(address);
    }
    return addresses;
}

void TWebProcess::Handle_Request(const TQenHTTPServer::TRequest& Request, TQenHTTPServer::TAnswer Answer)
{
    FThread->Queue(Request, std::move(Answer));
}

TDevice* TWebProcess::FindDeviceByIp(const QString& Peer_IP) const
{
    for (TDevice* device : FDevices.Devices)
        if (device->IP_Index() == TDevice::Make_IP_Index(Peer_IP, device->Port))
            return device;
    return nullptr;
}

bool TWebProcess::DispatchMessage(TWebAccess& Access, TDevice& Device, TDoors::TDoorList* Doors, const QString& Peer,
                                  int64_t& Loaded)
{
    const THttpParams& message = Access.Http_Params;
    bool ok = true;
    Loaded = 0;
    if (message.Message_Type == WebProtocol::Message_Heartbeat) {
        try {
            FDoors.Apply_Group_Access_Zones(message);
        } catch (...) {
            // the counters wait for the next message; the terminal still gets the time
        }
        int y, mo, d, h, mi, s, ms;
        tarnZaman::DecodeDateTime(tarnZaman::Now(), y, mo, d, h, mi, s, ms);
        Access.Add_Line(QString("\"Device_Time\": \"%1-%2-%3 %4:%5:%6\",")
                            .arg(QString::number(y).rightJustified(4, u'0'), twoDigits(mo), twoDigits(d),
                                 twoDigits(h), twoDigits(mi), twoDigits(s)));
        Access.Add_Line(QString("\"I_Am_Here_Duration\": \"%1\",").arg(WebProtocol::I_Am_Here_Duration));
    } else if (message.Message_Type == WebProtocol::Message_Passage) {
        TPDeviceLib::TLogLib::TLogs logs;
        auto* log = logs.Add(new TPDeviceLib::TLogLib::TLog(message.Log_Time));
        log->Source = Peer;
        log->Card_Info = uint64_t(message.Card_Id);
        log->Log_Event = TPDeviceLib::TLogLib::TLogEvent(message.Log_Event);
        log->Reader = message.Reader_Num;
        log->Registration_Number = message.Registration_Number;
        try {
            // The terminal keeps nothing once it has its answer: the row is on stable
            // storage before the answer goes.
            TLogs::TSaved saved;
            FDatabase.Durably([&] { ok = TLogs::Save(FDatabase, logs, Device, Doors, false, &saved) == 1; });
            Loaded = ok ? saved.Loaded : 0;
        } catch (...) {
            ok = false;
        }
        try {
            FDoors.Apply_Group_Access_Zones(message);
            FDoors.Save_Sensor_Signals(Device, message, Doors);
        } catch (...) {
            // the states wait for the next message
        }
    }

    return ok;
}

void TWebProcess::Process(const TQenHTTPServer::TRequest& Request, TQenHTTPServer::TResponse& Response)
{
    const QString peer = QString::fromLatin1(bytesOf(Request.Peer_IP));
    // The copies are this thread's: what a request changes in them (the reported
    // sensor states) is what the next one compares with.
    const std::shared_ptr<TPeer> known = Find_Peer(peer);
    if (!known)
        return;
    TDevice* device = known->Device.get();
    TDoors::TDoorList* doors = known->Doors.get();

    QString key;
    bool encrypted;
    {
        std::lock_guard lock(FSettings_Lock);
        key = FKey;
        encrypted = FEncrypted;
    }
    TWebAccess access(key, encrypted);
    TWebAccess::TParams params;
    params.reserve(Request.Params.size());
    for (const auto& [name, value] : Request.Params)
        params.emplace_back(bytesOf(name), bytesOf(value));
    const QByteArray body = bytesOf(Request.Body);
    access.Parse(QString::fromLatin1(bytesOf(Request.Method)), params, Request.Has_Body ? &body : nullptr);
    const THttpParams& message = access.Http_Params;
    if (!access.CheckSessionId(TWebAccess::Session_Number(message.Session_Id)))
        return;

    const int32_t sensorsBefore = device->Device_Sensors;
    int64_t loaded = 0;
    const bool ok = DispatchMessage(access, *device, doors, peer, loaded);
    QString reply;
    access.BuildReply(!ok, reply);
    Response.Has_Content = true;
    Response.Content = Ansi::EncodeQ(reply).toStdString();
    Response.Content_Type = "text/file";
    Response.Char_Set = "ISO-8859-9";

    QStringList trace;
    if (FTrace) {
        trace << QString("%1 %2 %3").arg(peer, QString::fromLatin1(bytesOf(Request.Method)),
                                          QString::fromLatin1(bytesOf(Request.Path)));
        dumpParams(params, trace);
        access.Dump(trace);
        trace << reply;
    }
    // What the main thread learns is posted to it: the terminal need not wait for the
    // panel's row to be redrawn.
    auto done = std::make_shared<TDone>();
    done->Code = device->Code;
    done->Loaded = loaded;
    done->Sensors_Changed = device->Device_Sensors != sensorsBefore;
    done->Sensors = device->Device_Sensors;
    done->Trace = std::move(trace);
    PORTAVO_TSAN_RELEASE(done.get());
    PORTAVO_TSAN_IGNORE_BEGIN();
    // Moved into the call: the record is the main thread's alone from here, and freed there.
    QMetaObject::invokeMethod(
        FContext.get(),
        [this, done = std::move(done)] {
            PORTAVO_TSAN_ACQUIRE(done.get());
            Apply_Done(*done);
        },
        Qt::QueuedConnection);
    PORTAVO_TSAN_IGNORE_END();
}

void TWebProcess::Apply_Done(const TDone& Done)
{
    TDevice* live = FDevices.Find_Device(Done.Code);
    if (live) {
        live->Stored_Log_Count += Done.Loaded;
        if (Done.Sensors_Changed)
            live->Device_Sensors = Done.Sensors;
    }
    if (FTrace)
        FTrace->append(Done.Trace);
    if (live && OnPassage)
        OnPassage(this, live);
}
