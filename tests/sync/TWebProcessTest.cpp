// Web mode over HTTP: the stand-in terminal posts to the station's server on a free
// loopback port, from its own 127.0.0.x address, on both database engines.

#include "sync/TWebProcess.h"

#include "core/TADOQuery.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnZaman.h"
#include "model/TDevice.h"
#include "model/TDevicesMan.h"
#include "model/TDoors.h"
#include "model/TModelSQL.h"
#include "sync/TQenHTTPServer.h"
#include "tests/core/FakeClock.h"
#include "tests/support/DbFixture.h"
#include "tools/web-terminal/WebTerminal.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <future>
#include <thread>

namespace {

using WebTerminal::TForm;
using WebTerminal::TMessage;
using WebTerminal::TReply;
using WebTerminal::TTerminal;

constexpr const char* kKey = "Anahtar1";
constexpr int64_t kCard = 5000000123LL; // above 2^32

// Waits with the main thread's events running (the request thread calls into it);
// measured on the real clock, since some tests stop the station's.
bool waitFor(const std::function<bool()>& Done, int Ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!Done()) {
        if (t.elapsed() > Ms)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

// Posts on a thread of its own while the main thread serves the station.
TReply post(TTerminal& Terminal, const TMessage& Message, TForm Form)
{
    auto f = std::async(std::launch::async, [&] { return Terminal.Post(Message, Form); });
    EXPECT_TRUE(waitFor([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // what the station posted to the main thread before it answered
    QCoreApplication::processEvents();
    return f.get();
}

std::string crlf(std::initializer_list<std::string> Lines)
{
    std::string s;
    for (const std::string& l : Lines)
        s += (s.empty() ? "" : "\r\n") + l;
    return s;
}

const struct
{
    const char* Name;
    TForm Form;
} kForms[] = {{"short keys", TForm::Short_Keys},
              {"b part", TForm::Block_Part},
              {"b_urlencoded", TForm::Url_Block},
              {"long names", TForm::Long_Names},
              {"GET b", TForm::Get_Block}};

} // namespace

class WebProcessTest : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        Devices = std::make_unique<TDevicesMan>(&DB());
        Doors = std::make_unique<TDoors>(&DB());
        A = Add_Device("127.0.0.2");
        // A region with a door on reader 1 of terminal A.
        TDoors::TDoor* plan = Add_Door(nullptr, TDoors::gtPlan, "Plan", 0, 1);
        Region = Add_Door(plan, TDoors::gtDoorGroup, "Bina", 0, 1);
        Door = Add_Door(Region, TDoors::gtDoor, "Ön Kapı", A->Code, 1);
        TModelSQL::TColumnValues v;
        v.Add("Code", 900);
        v.Add("Group_Type", 2);
        v.Add("Ad", "Ayşe");
        v.Add("Soyad", "Kaya");
        v.Add("Kart_No1", qlonglong(kCard));
        ASSERT_EQ(TModelSQL::Insert(DB(), "Persons", v), 1);
    }

    void TearDown() override
    {
        Server.reset();
        Web.reset();
        Doors.reset();
        Devices.reset();
        DbFixture::TearDown();
    }

    TDevice* Add_Device(const QString& Ip)
    {
        TDevice* d = Devices->Devices.Add(new TDevice);
        d->Device_Name = "Terminal " + Ip;
        d->IP_Addr = Ip;
        d->Port = 4001;
        EXPECT_TRUE(Devices->Save_Device(*d));
        return d;
    }

    TDoors::TDoor* Add_Door(TDoors::TDoor* Parent, uint8_t Type, const QString& Name, int64_t Device, int Reader)
    {
        TDoors::TDoor* n = nullptr;
        Doors->Add_Node(Parent, n, nullptr);
        n->Group_Type = Type;
        n->Display_Name = Name;
        n->Code_Devices = Device;
        n->Reader_Num = Reader;
        EXPECT_TRUE(Doors->Save_Door(n));
        return n;
    }

    // The station listening on a free loopback port.
    void Listen(bool Encrypted, QStringList* Trace = nullptr)
    {
        Web = std::make_unique<TWebProcess>(DB(), *Devices, *Doors, kKey, Trace, Encrypted);
        Web->OnPassage = [this](TWebProcess*, TDevice* D) { Passages.push_back(D); };
        Server = std::make_unique<TQenHTTPServer>();
        Server->Binding_IP = "127.0.0.1";
        Web->Attach(*Server);
        ASSERT_TRUE(Server->Start(0)) << Server->Last_Error().toStdString();
    }

    std::unique_ptr<TTerminal> Terminal(const std::string& Source, bool Encrypted, const std::string& Key = kKey)
    {
        return std::make_unique<TTerminal>("127.0.0.1", Server->Port(), Source, Key, Encrypted);
    }

    int64_t Scalar(const QString& Sql)
    {
        auto q = DB().CreateQuery(Sql, true, ctOpenForwardOnly);
        const int64_t v = q->Eof() ? -1 : q->FieldByName(q->FieldNames().first()).AsLargeInt();
        tarnDB::DestroyDataSet(q);
        return v;
    }

    std::unique_ptr<TDevicesMan> Devices;
    std::unique_ptr<TDoors> Doors;
    std::unique_ptr<TWebProcess> Web;
    std::unique_ptr<TQenHTTPServer> Server;
    TDevice* A = nullptr;
    TDoors::TDoor* Region = nullptr;
    TDoors::TDoor* Door = nullptr;
    std::vector<TDevice*> Passages;
};

TEST_P(WebProcessTest, HeartbeatGetsTheStationTimeInEveryFormPlainOrEnciphered)
{
    for (bool encrypted : {false, true}) {
        Listen(encrypted);
        FakeClock clock(tarnZaman::EncodeDateTime(2024, 3, 5, 9, 7, 5, 321));
        auto t = Terminal("127.0.0.2", encrypted);
        // the terminal hangs up before the station stops
        const uint64_t id = TTerminal::Make_Session_Id(77);
        const std::string expected =
            crlf({"<Session_Id>" + std::to_string(id) + "</>", "{", "\"Device_Time\": \"2024-03-05 09:07:05\",",
                  "\"I_Am_Here_Duration\": \"60\",", "}"});
        for (const auto& f : kForms) {
            SCOPED_TRACE(std::string(f.Name) + (encrypted ? ", enciphered" : ", plain"));
            const TReply r = post(*t, TMessage::Heartbeat(id), f.Form);
            ASSERT_TRUE(r.Sent);
            EXPECT_EQ(r.Status, 200);
            EXPECT_EQ(r.Content_Type, "text/file; charset=ISO-8859-9");
            ASSERT_TRUE(r.Readable) << r.Body;
            EXPECT_EQ(r.Text, expected);
            if (encrypted) {
                EXPECT_EQ(r.Body.size(), 2 * (expected.size() + 1));
                EXPECT_EQ(QByteArray::fromStdString(r.Body).toUpper().toStdString(), r.Body);
            }
        }
        EXPECT_EQ(A->Stored_Log_Count, 0);
        EXPECT_EQ(Passages.size(), 5u);
        Passages.clear();
        t.reset();
        Server.reset();
        Web.reset();
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 0);
}

TEST_P(WebProcessTest, PassageIsStoredWithItsPersonDoorCountersAndSensors)
{
    Listen(true);
    auto t = Terminal("127.0.0.2", true);
    const uint64_t id = TTerminal::Make_Session_Id(5);
    // Fire on the panel; reader 1 (the door) Sensor1; zone of the region: 3 inside.
    const uint64_t sensors = (1ull << 62) | (1ull << 57);
    TMessage m = TMessage::Passage(id, kCard, 1, "2024-03-05 08:00:00");
    m.Set("Reader_Count", "2")
        .Set("Sensors", std::to_string(int64_t(sensors)))
        .Set("Group_Access_Zones", "1,0,0,0," + std::to_string(Region->Access_Zone.Door_Group_Id) + ",10,3");
    const TReply r = post(*t, m, TForm::Short_Keys);
    ASSERT_TRUE(r.Readable) << r.Body;
    EXPECT_EQ(r.Text, crlf({"<Session_Id>" + std::to_string(id) + "</>", "{", "}"}));

    auto q = DB().CreateQuery("SELECT * FROM Logs", true, ctOpenForwardOnly);
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("Code_Persons").AsLargeInt(), 900);
    EXPECT_EQ(q->FieldByName("Person_Name").AsString(), "Ayşe Kaya");
    EXPECT_EQ(q->FieldByName("Code_Doors").AsLargeInt(), Door->Code);
    EXPECT_EQ(q->FieldByName("Door_Name").AsString(), "Ön Kapı");
    EXPECT_EQ(q->FieldByName("Code_Devices").AsLargeInt(), A->Code);
    EXPECT_EQ(q->FieldByName("Card_Id").AsLargeInt(), kCard);
    EXPECT_EQ(q->FieldByName("Indeks").AsLargeInt(),
              tarnZaman::DateTimeToSecond(tarnZaman::EncodeDateTime(2024, 3, 5, 8, 0, 0), true));
    tarnDB::DestroyDataSet(q);
    EXPECT_EQ(A->Stored_Log_Count, 1);
    ASSERT_EQ(Passages.size(), 1u);
    EXPECT_EQ(Passages[0], A);

    EXPECT_EQ(Region->Access_Zone.Full_Item.Value, 3);
    EXPECT_EQ(Scalar(QString("SELECT Door_Group_AccessCount FROM Doors WHERE Code = %1").arg(Region->Code)), 3);
    EXPECT_EQ(A->Device_Sensors, 16);
    EXPECT_EQ(Scalar(QString("SELECT Device_Sensors FROM Devices WHERE Code = %1").arg(A->Code)), 16);
    EXPECT_EQ(Door->Door_Sensors, 4);
    EXPECT_EQ(Scalar(QString("SELECT Door_Sensors FROM Doors WHERE Code = %1").arg(Door->Code)), 4);

    // The same passage again is stored once; another one raises the count again.
    EXPECT_EQ(post(*t, m, TForm::Get_Block).Text, r.Text);
    m.Set("Log_Time", "2024-03-05 08:00:01");
    EXPECT_EQ(post(*t, m, TForm::Url_Block).Text, r.Text);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 2);
    EXPECT_EQ(A->Stored_Log_Count, 3);
}

TEST_P(WebProcessTest, PassageTheDatabaseRefusesGetsTheCancelLine)
{
    const QStringList trigger =
        IsPostgres()
            ? QStringList{"CREATE FUNCTION refuse_logs() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; "
                          "END $$ LANGUAGE plpgsql",
                          "CREATE TRIGGER refuse_logs BEFORE INSERT ON Logs FOR EACH ROW EXECUTE FUNCTION refuse_logs()"}
            : QStringList{"CREATE TRIGGER refuse_logs BEFORE INSERT ON Logs BEGIN SELECT RAISE(ABORT, 'refused'); END"};
    QString error;
    ASSERT_TRUE(Test->Raw(trigger, &error)) << error.toStdString();
    Listen(false);
    auto t = Terminal("127.0.0.2", false);
    const uint64_t id = TTerminal::Make_Session_Id(6);
    const TReply r = post(*t, TMessage::Passage(id, kCard, 1, "2024-03-05 08:00:00"), TForm::Block_Part);
    const std::string sid = std::to_string(id);
    EXPECT_EQ(r.Text, crlf({"<Session_Id>" + sid + "</>", "<Cancel_Process>" + sid + "</>"}));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 0);
    EXPECT_EQ(A->Stored_Log_Count, 0);

    // A record the writer does not take (no card) counts as stored: no cancel line.
    const TReply invalid = post(*t, TMessage::Passage(id, 0, 1, "2024-03-05 08:00:00"), TForm::Block_Part);
    EXPECT_EQ(invalid.Text, crlf({"<Session_Id>" + sid + "</>", "{", "}"}));
}

TEST_P(WebProcessTest, UnknownAddressOrRefusedSessionGetsAnEmptyReplyAndStoresNothing)
{
    QStringList trace;
    Listen(false, &trace);
    const TMessage passage = TMessage::Passage(TTerminal::Make_Session_Id(9), kCard, 1, "2024-03-05 08:00:00");
    auto stranger = Terminal("127.0.0.3", false);
    TReply r = post(*stranger, passage, TForm::Short_Keys);
    EXPECT_TRUE(r.Sent);
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, "");

    auto t = Terminal("127.0.0.2", false);
    for (const std::string& bad : {std::string("0"), std::to_string(TTerminal::Make_Session_Id(9) ^ 1), std::string("x")}) {
        TMessage m = passage;
        m.Set("Session_Id", bad);
        r = post(*t, m, TForm::Long_Names);
        EXPECT_EQ(r.Body, "") << bad;
    }
    // A terminal with the wrong key cannot be read: refused as well.
    t.reset();
    stranger.reset();
    Server.reset();
    Web.reset();
    Listen(true, &trace);
    auto wrongKey = Terminal("127.0.0.2", true, "other");
    EXPECT_EQ(post(*wrongKey, passage, TForm::Block_Part).Body, "");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 0);
    EXPECT_EQ(A->Stored_Log_Count, 0);
    EXPECT_TRUE(Passages.empty());
    EXPECT_TRUE(trace.isEmpty());
}

TEST_P(WebProcessTest, TraceDumpsTheRequestWithThePasswordMasked)
{
    QStringList trace;
    Listen(false, &trace);
    auto t = Terminal("127.0.0.2", false);
    TMessage m = TMessage::Heartbeat(TTerminal::Make_Session_Id(3));
    m.Set("Password", "987654");
    post(*t, m, TForm::Long_Names);
    post(*t, m, TForm::Get_Block);
    const QString all = trace.join("\n");
    EXPECT_TRUE(all.contains("Password=****"));
    EXPECT_FALSE(all.contains("987654"));
    EXPECT_TRUE(all.contains("I_Am_Here_Duration"));
}

TEST_P(WebProcessTest, TerminalsPostingAtOnceStoreEveryPassageOnce)
{
    std::vector<TDevice*> devices{A};
    for (int i = 3; i <= 6; ++i)
        devices.push_back(Add_Device(QString("127.0.0.%1").arg(i)));
    Listen(true);
    constexpr int kPassages = 12;
    std::vector<std::unique_ptr<TTerminal>> terminals;
    for (size_t i = 0; i < devices.size(); ++i)
        terminals.push_back(Terminal(devices[i]->IP_Addr.toStdString(), true));
    std::atomic<int> answered{0}, cancelled{0};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < terminals.size(); ++i)
        threads.emplace_back([&, i] {
            const TForm forms[] = {TForm::Short_Keys, TForm::Block_Part, TForm::Url_Block, TForm::Get_Block};
            for (int n = 0; n < kPassages; ++n) {
                TMessage m = TMessage::Passage(TTerminal::Make_Session_Id(uint32_t(i)), int64_t(1000 * (i + 1) + n), 1,
                                               "2024-03-05 08:00:" + std::to_string(10 + n));
                const TReply r = terminals[i]->Post(m, forms[n % 4]);
                if (r.Readable && r.Text.find("{") != std::string::npos)
                    ++answered;
                if (r.Text.find("Cancel_Process") != std::string::npos)
                    ++cancelled;
            }
        });
    EXPECT_TRUE(waitFor([&] { return answered + cancelled == int(devices.size()) * kPassages; }, 60000));
    for (auto& th : threads)
        th.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), int64_t(devices.size()) * kPassages);
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT Card_Id) FROM Logs"), int64_t(devices.size()) * kPassages);
    for (TDevice* d : devices) {
        EXPECT_EQ(d->Stored_Log_Count, kPassages) << d->IP_Addr.toStdString();
        EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Logs WHERE Code_Devices = %1").arg(d->Code)), kPassages);
    }
}

TEST_P(WebProcessTest, OversizedBodyIsRefusedAndTheServerGoesOn)
{
    Listen(false);
    auto t = Terminal("127.0.0.2", false);
    const std::string huge(TQenHTTPServer::Default_Max_Body + 1, 'x');
    auto f = std::async(std::launch::async, [&] { return t->Post_Raw(huge, "multipart/form-data; boundary=x"); });
    ASSERT_TRUE(waitFor([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const TReply r = f.get();
    EXPECT_TRUE(r.Sent);
    EXPECT_EQ(r.Status, 413);
    EXPECT_TRUE(Passages.empty());
    const TReply after = post(*t, TMessage::Heartbeat(TTerminal::Make_Session_Id(1)), TForm::Short_Keys);
    EXPECT_NE(after.Text.find("I_Am_Here_Duration"), std::string::npos);
}

PORTAVO_DB_TEST_SUITE(WebProcessTest);

TEST(WebServer, PortInUseFailsClearlyAndNothingListens)
{
    TQenHTTPServer first;
    first.Binding_IP = "127.0.0.1";
    ASSERT_TRUE(first.Start(0)) << first.Last_Error().toStdString();
    TQenHTTPServer second;
    second.Binding_IP = "127.0.0.1";
    bool before = false;
    second.OnBeforeStarted = [&] { before = true; };
    EXPECT_FALSE(second.Start(first.Port()));
    EXPECT_FALSE(second.Active());
    EXPECT_FALSE(before);
    EXPECT_EQ(second.Last_Error(),
              QString("Port %1 dinlenemiyor: port başka bir program tarafından kullanılıyor.").arg(first.Port()));
    second.Binding_IP = "10.255.255.254"; // no address of this machine
    EXPECT_FALSE(second.Start(first.Port()));
    EXPECT_TRUE(second.Last_Error().endsWith("adres bu bilgisayarda yok.")) << second.Last_Error().toStdString();
    second.Stop(); // stopping what never started is harmless
    first.Stop();
    EXPECT_FALSE(first.Active());
}

TEST(WebServer, EveryMethodAndPathReachTheOneEventWithTheRawBody)
{
    TQenHTTPServer server;
    server.Binding_IP = "127.0.0.1";
    std::mutex lock;
    std::vector<TQenHTTPServer::TRequest> seen;
    server.OnCommandGet = [&](const TQenHTTPServer::TRequest& Request, TQenHTTPServer::TResponse& Response) {
        std::lock_guard l(lock);
        seen.push_back(Request);
        Response.Has_Content = true;
        Response.Content = "ok";
        Response.Content_Type = "text/file";
    };
    ASSERT_TRUE(server.Start(0));
    TTerminal t("127.0.0.1", server.Port(), "127.0.0.9", "", false);
    const std::string multipart = "--b\r\nContent-Disposition: form-data; name=\"SA\"\r\n\r\n1\r\n--b--\r\n";
    EXPECT_EQ(t.Post_Raw(multipart, "multipart/form-data; boundary=b").Body, "ok");
    EXPECT_EQ(t.Post_Raw("a=1&b_urlencoded=x%26y+z&a=2", "application/x-www-form-urlencoded").Body, "ok");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Method, "POST");
    EXPECT_TRUE(seen[0].Has_Body);
    EXPECT_EQ(seen[0].Body, multipart);
    EXPECT_EQ(seen[0].Peer_IP, "127.0.0.9");
    EXPECT_FALSE(seen[1].Has_Body);
    const std::vector<std::pair<std::string, std::string>> params{{"a", "1"}, {"b_urlencoded", "x&y z"}, {"a", "2"}};
    EXPECT_EQ(seen[1].Params, params);

    httplib::Client c("127.0.0.1", server.Port());
    EXPECT_EQ(c.Get("/any/path?b=%FE%00z&c")->body, "ok");
    EXPECT_EQ(c.Put("/x", "raw", "text/plain")->body, "ok");
    EXPECT_EQ(c.Delete("/y")->body, "ok");
    EXPECT_EQ(c.Options("/z")->body, "ok");
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[2].Method, "GET");
    EXPECT_EQ(seen[2].Path, "/any/path");
    const std::vector<std::pair<std::string, std::string>> query{{"b", std::string("\xfe\0z", 3)}, {"c", ""}};
    EXPECT_EQ(seen[2].Params, query);
    EXPECT_EQ(seen[3].Method, "PUT");
    EXPECT_EQ(seen[3].Body, "raw");
    EXPECT_EQ(seen[4].Method, "DELETE");
    EXPECT_EQ(seen[5].Method, "OPTIONS");
}
