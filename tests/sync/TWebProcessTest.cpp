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
#include "tests/sync/PowerCutVfs.h"
#include "tools/web-terminal/WebTerminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <condition_variable>
#include <future>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stop_token>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using WebTerminal::TForm;
using WebTerminal::TMessage;
using WebTerminal::TReply;
using WebTerminal::TTerminal;

constexpr const char* kKey = "Anahtar1";
constexpr int64_t kCard = 5000000123LL; // above 2^32

// Failure bound only: what it bounds comes in milliseconds.
constexpr int kBoundMs = 30000;

// Waits with the main thread's events running (the request thread calls into it);
// measured on the real clock, since some tests stop the station's.
bool waitFor(const std::function<bool()>& Done, int Ms = kBoundMs)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so something already done succeeds without a wait.
    // On a timeout the result is false and nothing is reported, so callers wrap the call in an
    // expectation.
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
    // The thread works on references to the caller's objects. That holds because f.get() below
    // does not return until the post has ended, even when the bounded wait has already failed.
    auto f = std::async(std::launch::async, [&] { return Terminal.Post(Message, Form); });
    EXPECT_TRUE(waitFor([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // what the station posted to the main thread before it answered
    QCoreApplication::processEvents();
    return f.get();
}

// A plain socket to the station from Source, for what no terminal sends.
class TRawSocket
{
public:
    // One address structure serves twice: first as the source, with port 0 so that the system
    // picks a free one, then as the station's address. Failures are kept in Bound and Connected,
    // and the caller has to look at them.
    TRawSocket(uint16_t Port, const char* Source)
    {
        FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, Source, &a.sin_addr);
        Bound = ::bind(FFd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        a.sin_port = htons(Port);
        ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        Connected = Bound && ::connect(FFd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~TRawSocket() { ::close(FFd); }

    // False once the station has closed its side (or after Seconds without room).
    bool Send(const std::string& Bytes, int Seconds = 10)
    {
        // A send may take just part of the bytes, so the loop goes on from where the last one
        // stopped. Seconds bounds each wait for room, not the whole transfer.
        for (size_t sent = 0; sent < Bytes.size();) {
            pollfd p{FFd, POLLOUT, 0};
            if (::poll(&p, 1, Seconds * 1000) <= 0 || (p.revents & (POLLERR | POLLHUP)))
                return false;
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // would end the test program. MSG_DONTWAIT leaves the waiting to poll, which has the
            // time limit.
            const ssize_t n = ::send(FFd, Bytes.data() + sent, Bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

    // Everything the station sends until it closes (or Seconds pass); Closed tells which.
    std::string Read_To_End(int Seconds, bool* Closed = nullptr)
    {
        std::string got;
        QElapsedTimer t;
        t.start();
        for (;;) {
            pollfd p{FFd, POLLIN, 0};
            // The time left is worked out anew each round, so a sender that trickles bytes cannot
            // stretch the wait beyond Seconds in all.
            const int left = Seconds * 1000 - int(t.elapsed());
            if (left <= 0 || ::poll(&p, 1, left) <= 0)
                break;
            char buf[4096];
            const ssize_t n = ::recv(FFd, buf, sizeof buf, 0);
            // Zero is an orderly close and a negative result a broken connection; both count as
            // closed, and what came before is still returned.
            if (n <= 0) {
                if (Closed)
                    *Closed = true;
                return got;
            }
            got.append(buf, size_t(n));
        }
        if (Closed)
            *Closed = false;
        return got;
    }

    // The sender's end closed: nothing more will come.
    void Shut_Write() { ::shutdown(FFd, SHUT_WR); }

    // The station has neither answered nor closed this socket so far.
    bool Still_Held() const
    {
        pollfd p{FFd, POLLIN, 0};
        // A poll without waiting that finds nothing means neither data nor a hang-up has arrived;
        // an answer or a close would make the socket readable.
        return ::poll(&p, 1, 0) == 0;
    }

    bool Bound = false;
    bool Connected = false;

private:
    int FFd = -1;
};

// Resident memory of this process.
size_t residentBytes()
{
    // The second figure in statm is the resident size in pages; the first is read just to get past
    // it. If the file cannot be read the result is 0, which the memory test checks for.
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * size_t(::sysconf(_SC_PAGESIZE));
}

// Joins the lines with CRLF between them and none at the end, as the station's replies are built.
std::string crlf(std::initializer_list<std::string> Lines)
{
    std::string s;
    for (const std::string& l : Lines)
        s += (s.empty() ? "" : "\r\n") + l;
    return s;
}

// The request forms a terminal can use. Tests that run with the cipher on leave out the long
// names, so they go through four of the five.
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
        // A skip or failed assertion in the base SetUp returns from that function alone, so it is
        // checked here before the database is used.
        if (IsSkipped() || HasFailure())
            return;
        Devices = std::make_unique<TDevicesMan>(&DB());
        Doors = std::make_unique<TDoors>(&DB());
        A = Add_Device("127.0.0.2");
        // A region with a door on reader 1 of terminal A.
        TDoors::TDoor* plan = Add_Door(nullptr, TDoors::gtPlan, "Plan", 0, 1);
        // The door sits under a region, which sits under the plan. The region's access zone is
        // what the passage test fills, while the door is found by device code and reader number.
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
        // The server goes first because its requests call into Web; Web follows because it was
        // given references to Devices and Doors. The database is closed last, by the base class.
        Server.reset();
        Web.reset();
        Doors.reset();
        Devices.reset();
        DbFixture::TearDown();
    }

    // Puts the device in the list the station works from and in the database too, as tests compare
    // the object's values with the stored columns.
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
        // Add_Node hands the new node back through n; its fields are filled in before Save_Door
        // writes it.
        Doors->Add_Node(Parent, n, nullptr);
        n->Group_Type = Type;
        n->Display_Name = Name;
        n->Code_Devices = Device;
        n->Reader_Num = Reader;
        EXPECT_TRUE(Doors->Save_Door(n));
        return n;
    }

    // The station listening on a free loopback port; Request_Timeout 0: the server's own.
    void Listen(bool Encrypted, QStringList* Trace = nullptr, int Request_Timeout = 0)
    {
        // A test that listens a second time must reset Server and then Web beforehand. Otherwise
        // this assignment would destroy the old Web while the old server could still call it.
        Web = std::make_unique<TWebProcess>(DB(), *Devices, *Doors, kKey, Trace, Encrypted);
        // Collects the device of each message reported, heartbeats included, in the order the
        // reports arrive.
        Web->OnPassage = [this](TWebProcess*, TDevice* D) { Passages.push_back(D); };
        Server = std::make_unique<TQenHTTPServer>();
        Server->Binding_IP = "127.0.0.1";
        if (Request_Timeout > 0)
            Server->Request_Timeout = Request_Timeout;
        // Attached before the start, so the first connection already finds its handlers. Port 0
        // lets the system choose a free port, which Terminal reads back from the server.
        Web->Attach(*Server);
        ASSERT_TRUE(Server->Start(0)) << Server->Last_Error().toStdString();
    }

    void Expect_Answered_Beside_Slow_Sockets(int Others);

    // Source is the local address the terminal connects from, and the station knows the device by
    // it. Call this after Listen, since the port is not known earlier.
    std::unique_ptr<TTerminal> Terminal(const std::string& Source, bool Encrypted, const std::string& Key = kKey)
    {
        return std::make_unique<TTerminal>("127.0.0.1", Server->Port(), Source, Key, Encrypted);
    }

    // Reads the first column of the first row, or -1 when there is no row. A check against 0
    // therefore cannot pass on an empty result.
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
    // Plain pointers into Devices and Doors, valid as long as the objects stay there; the test
    // that deletes A sets it to null.
    TDevice* A = nullptr;
    TDoors::TDoor* Region = nullptr;
    TDoors::TDoor* Door = nullptr;
    std::vector<TDevice*> Passages;
};

// Checks the exact reply text for each form, first plain and then enciphered. A heartbeat is
// reported through OnPassage but stores no log and raises no count.
TEST_P(WebProcessTest, HeartbeatGetsTheStationTimeInEveryFormPlainOrEnciphered)
{
    for (bool encrypted : {false, true}) {
        Listen(encrypted);
        // The clock is set by the test so that the reply can be compared whole. The 321
        // milliseconds do not show in Device_Time, which ends at the second.
        FakeClock clock(tarnZaman::EncodeDateTime(2024, 3, 5, 9, 7, 5, 321));
        auto t = Terminal("127.0.0.2", encrypted);
        // the terminal hangs up before the station stops
        const uint64_t id = TTerminal::Make_Session_Id(77);
        const std::string expected =
            crlf({"<Session_Id>" + std::to_string(id) + "</>", "{", "\"Device_Time\": \"2024-03-05 09:07:05\",",
                  "\"I_Am_Here_Duration\": \"60\",", "}"});
        for (const auto& f : kForms) {
            // long names are never enciphered: with the cipher on they are refused (below)
            if (encrypted && f.Form == TForm::Long_Names)
                continue;
            SCOPED_TRACE(std::string(f.Name) + (encrypted ? ", enciphered" : ", plain"));
            const TReply r = post(*t, TMessage::Heartbeat(id), f.Form);
            ASSERT_TRUE(r.Sent);
            EXPECT_EQ(r.Status, 200);
            EXPECT_EQ(r.Content_Type, "text/file; charset=ISO-8859-9");
            ASSERT_TRUE(r.Readable) << r.Body;
            EXPECT_EQ(r.Text, expected);
            if (encrypted) {
                // One salt byte is added to the text and each byte becomes two hex digits.
                EXPECT_EQ(r.Body.size(), 2 * (expected.size() + 1));
                EXPECT_EQ(QByteArray::fromStdString(r.Body).toUpper().toStdString(), r.Body);
            }
        }
        EXPECT_EQ(A->Stored_Log_Count, 0);
        // Five forms are posted in the plain round and four in the enciphered one, where long
        // names are left out.
        EXPECT_EQ(Passages.size(), encrypted ? 4u : 5u);
        Passages.clear();
        t.reset();
        Server.reset();
        Web.reset();
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 0);
}

// Follows one enciphered passage into its tables: the card leads to the person, the device and
// reader to the door, and the zone and sensor values are written to both the objects and their
// rows.
TEST_P(WebProcessTest, PassageIsStoredWithItsPersonDoorCountersAndSensors)
{
    Listen(true);
    auto t = Terminal("127.0.0.2", true);
    const uint64_t id = TTerminal::Make_Session_Id(5);
    // Fire on the panel; reader 1 (the door) Sensor1; zone of the region: 3 inside.
    const uint64_t sensors = (1ull << 62) | (1ull << 57);
    TMessage m = TMessage::Passage(id, kCard, 1, "2024-03-05 08:00:00");
    // The zone list reads: on, an empty zone 0,0,0, then the region's group with capacity 10 and 3
    // inside. The region is put second to show that it is found by its group id and not by its
    // place.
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
    // Indeks is the passage's own time in seconds, not the time at which it arrived.
    EXPECT_EQ(q->FieldByName("Indeks").AsLargeInt(),
              tarnZaman::DateTimeToSecond(tarnZaman::EncodeDateTime(2024, 3, 5, 8, 0, 0), true));
    tarnDB::DestroyDataSet(q);
    EXPECT_EQ(A->Stored_Log_Count, 1);
    ASSERT_EQ(Passages.size(), 1u);
    EXPECT_EQ(Passages[0], A);

    EXPECT_EQ(Region->Access_Zone.Full_Item.Value, 3);
    EXPECT_EQ(Scalar(QString("SELECT Door_Group_AccessCount FROM Doors WHERE Code = %1").arg(Region->Code)), 3);
    // The message's Fire and Sensor1 bits are stored in another layout: the device's word holds 16
    // and the door's holds 4, and the rows must agree with the objects.
    EXPECT_EQ(A->Device_Sensors, 16);
    EXPECT_EQ(Scalar(QString("SELECT Device_Sensors FROM Devices WHERE Code = %1").arg(A->Code)), 16);
    EXPECT_EQ(Door->Door_Sensors, 4);
    EXPECT_EQ(Scalar(QString("SELECT Door_Sensors FROM Doors WHERE Code = %1").arg(Door->Code)), 4);

    // The same passage again is stored once; another one raises the count again.
    EXPECT_EQ(post(*t, m, TForm::Get_Block).Text, r.Text);
    m.Set("Log_Time", "2024-03-05 08:00:01");
    EXPECT_EQ(post(*t, m, TForm::Url_Block).Text, r.Text);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 2);
    // Three posts were taken but two rows exist: the repeat raises the device's count although it
    // adds no row.
    EXPECT_EQ(A->Stored_Log_Count, 3);
}

// Shows that a known terminal can be served while the main thread is busy, and that the copies
// used for this follow a change to a door.
TEST_P(WebProcessTest, KnownTerminalIsAnsweredWithoutTheMainThreadFromCopiesKeptCurrent)
{
    Listen(false);
    auto t = Terminal("127.0.0.2", false);
    const uint64_t id = TTerminal::Make_Session_Id(6);
    // The main thread serves no events while the terminal waits: the device, its doors
    // and the stored passage all come from the request thread's side.
    const auto answered = [&](const TMessage& M) {
        // Unlike post, this waits without running events, so a request that needed the main thread
        // would run into the 20 seconds.
        auto f = std::async(std::launch::async, [&] { return t->Post(M, TForm::Short_Keys); });
        EXPECT_EQ(f.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return f.get();
    };
    EXPECT_NE(answered(TMessage::Heartbeat(id)).Body.find("Device_Time"), std::string::npos);
    TMessage m = TMessage::Passage(id, kCard, 1, "2024-03-05 08:00:00");
    EXPECT_EQ(answered(m).Body, crlf({"<Session_Id>" + std::to_string(id) + "</>", "{", "}"}));
    EXPECT_EQ(Scalar(QString("SELECT Code_Doors FROM Logs WHERE Card_Id = %1").arg(kCard)), Door->Code);
    // The row was there at once, but the count is changed by a call queued to the main thread, so
    // it appears after events are served.
    EXPECT_TRUE(waitFor([&] { return A->Stored_Log_Count == 1; }));

    // The door moved to the other reader: the next passage of reader 1 has no door once
    // the copies are renewed, the device's name in its place.
    Door->Reader_Num = 2;
    ASSERT_TRUE(Doors->Save_Door(Door));
    // Saving the door changes the object and its row; the request threads go on using their copies
    // until this renews them.
    Web->Update_Peers();
    m.Set("Log_Time", "2024-03-05 08:00:01");
    post(*t, m, TForm::Short_Keys);
    // Newest first, so the first row is the passage of 08:00:01 that came after the door had
    // moved.
    auto q = DB().CreateQuery("SELECT Code_Doors, Door_Name FROM Logs ORDER BY Log_Time DESC", true, ctOpenForwardOnly);
    ASSERT_FALSE(q->Eof());
    EXPECT_NE(q->FieldByName("Code_Doors").AsLargeInt(), Door->Code);
    EXPECT_EQ(q->FieldByName("Door_Name").AsString(), "Terminal 127.0.0.2");
    tarnDB::DestroyDataSet(q);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 2);
    EXPECT_EQ(A->Stored_Log_Count, 2);
}

// The terminal's device deleted just before its passage comes, while the request thread
// still holds a copy of it: nothing is stored for it, and the passage counts as taken (the
// terminal drops it, as the deleted device's own passages are gone with it).
TEST_P(WebProcessTest, PassageOfATerminalJustDeletedIsNotStored)
{
    // Listening starts before the deletion, so the request side has already copied the device.
    Listen(false);
    auto t = Terminal("127.0.0.2", false);
    const uint64_t id = TTerminal::Make_Session_Id(6);
    const int64_t code = A->Code;
    // The row goes first, then the object. A is cleared because it would point at a deleted
    // device.
    ASSERT_TRUE(Devices->Delete_Device(code));
    Devices->Devices.Delete(Devices->Devices.IndexOf(A));
    A = nullptr;
    const TReply r = post(*t, TMessage::Passage(id, kCard, 1, "2024-03-05 08:00:00"), TForm::Block_Part);
    EXPECT_EQ(r.Text, crlf({"<Session_Id>" + std::to_string(id) + "</>", "{", "}"}));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 0);
    // what the request posted to the main thread finds no device to count it for
    QCoreApplication::processEvents();
    EXPECT_TRUE(Passages.empty());
}

// A trigger makes the insert fail, so the database refuses the row while the connection stays
// usable. The terminal must then get the cancel line instead of the usual braces.
TEST_P(WebProcessTest, PassageTheDatabaseRefusesGetsTheCancelLine)
{
    // PostgreSQL needs a function for the trigger to call, hence two statements; SQLite takes the
    // body in the trigger itself.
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

    // A record the writer does not take (no card) counts as stored: no cancel line. It is
    // passed over, not loaded: the device's count stays.
    const TReply invalid = post(*t, TMessage::Passage(id, 0, 1, "2024-03-05 08:00:00"), TForm::Block_Part);
    // The trigger is still in place, so an attempt to insert this record would have brought the
    // cancel line. The normal reply shows that it never got as far as the database.
    EXPECT_EQ(invalid.Text, crlf({"<Session_Id>" + sid + "</>", "{", "}"}));
    EXPECT_EQ(A->Stored_Log_Count, 0);
}

// Two kinds of refusal: an unknown address loses its connection before OnConnect is called, while
// a known terminal with a bad session id gets an empty reply and leaves no trace, report or row.
TEST_P(WebProcessTest, UnknownAddressIsRefusedWithoutTheMainThreadAndARefusedSessionGetsAnEmptyReply)
{
    QStringList trace;
    Listen(false, &trace);
    std::atomic<int> connects{0};
    // The server is stopped to set the event and started again, which may change the port; the
    // terminals are made afterwards and take the new one.
    Server->Stop();
    Server->OnConnect = [&](const std::string&) { ++connects; };
    ASSERT_TRUE(Server->Start(0));
    const TMessage passage = TMessage::Passage(TTerminal::Make_Session_Id(9), kCard, 1, "2024-03-05 08:00:00");
    // The main thread serves no events meanwhile: a sender that needed it would hang.
    auto stranger = Terminal("127.0.0.3", false);
    auto refused = std::async(std::launch::async, [&] { return stranger->Post(passage, TForm::Short_Keys); });
    ASSERT_EQ(refused.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    TReply r = refused.get();
    EXPECT_FALSE(r.Sent);
    EXPECT_EQ(connects, 0);
    // A device added while listening is let in once the copy of the addresses is renewed.
    TDevice* added = Add_Device("127.0.0.3");
    // Posts again and again until the new address is let in. The test does not ask for a renewal
    // here, so the station has to bring its copy up to date by itself.
    EXPECT_TRUE(waitFor([&] { return post(*stranger, TMessage::Heartbeat(TTerminal::Make_Session_Id(9)),
                                          TForm::Short_Keys).Sent; }, 20000));
    // The attempts refused before that raised no connect event; the one that was let in is the
    // sole count.
    EXPECT_EQ(connects, 1);
    // Taken out of the list and deleted by hand; the copies are then renewed so that the request
    // side no longer holds the device. Trace and Passages are emptied because the heartbeat above
    // was a valid one.
    Devices->Devices.Remove(added);
    delete added;
    Web->Update_Peers();
    trace.clear();
    Passages.clear();

    auto t = Terminal("127.0.0.2", false);
    // A zero, an id with its lowest bit flipped and a text that is no number: all of them must
    // fail the session check.
    for (const std::string& bad : {std::string("0"), std::to_string(TTerminal::Make_Session_Id(9) ^ 1), std::string("x")}) {
        TMessage m = passage;
        m.Set("Session_Id", bad);
        r = post(*t, m, TForm::Long_Names);
        EXPECT_EQ(r.Body, "") << bad;
    }
    // A terminal with the wrong key cannot be read: refused as well.
    t.reset();
    // Server before Web, as in TearDown, and both before Listen builds the new pair with the
    // cipher on.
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

// The password is sent once as a parameter of its own and once inside a block, because a mask that
// covered just the separate parameter would still let it through in the block.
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

// Five terminals, each on its own thread, post twelve passages apiece, 60 in all. None may be
// lost, doubled, cancelled or counted for another device.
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
    // The index is copied because the loop variable moves on while the thread runs; the rest is
    // shared by reference and outlives the threads, which are joined below.
    for (size_t i = 0; i < terminals.size(); ++i)
        threads.emplace_back([&, i] {
            const TForm forms[] = {TForm::Short_Keys, TForm::Block_Part, TForm::Url_Block, TForm::Get_Block};
            for (int n = 0; n < kPassages; ++n) {
                // Cards are 1000 to 1011 for the first terminal, 2000 to 2011 for the second and
                // so on, so no two passages share one and the distinct count can reveal a
                // duplicate.
                TMessage m = TMessage::Passage(TTerminal::Make_Session_Id(uint32_t(i)), int64_t(1000 * (i + 1) + n), 1,
                                               "2024-03-05 08:00:" + std::to_string(10 + n));
                const TReply r = terminals[i]->Post(m, forms[n % 4]);
                if (r.Readable && r.Text.find("{") != std::string::npos)
                    ++answered;
                if (r.Text.find("Cancel_Process") != std::string::npos)
                    ++cancelled;
            }
        });
    // A post that fails raises neither counter, so the wait would then time out and fail the test.
    // Events are served meanwhile, because the device counts are changed on the main thread.
    EXPECT_TRUE(waitFor([&] { return answered + cancelled == int(devices.size()) * kPassages; }, 60000));
    for (auto& th : threads)
        th.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), int64_t(devices.size()) * kPassages);
    // As many different cards as rows: no passage was stored twice to make up for a missing one.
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
    // One byte over the cap, the smallest size that has to be refused.
    const std::string huge(TQenHTTPServer::Default_Max_Body + 1, 'x');
    auto f = std::async(std::launch::async, [&] { return t->Post_Raw(huge, "multipart/form-data; boundary=x"); });
    ASSERT_TRUE(waitFor([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const TReply r = f.get();
    EXPECT_TRUE(r.Sent);
    EXPECT_EQ(r.Status, 413);
    EXPECT_TRUE(Passages.empty());
    // The same terminal posts again and is answered, so the refusal does not bar it from further
    // requests.
    const TReply after = post(*t, TMessage::Heartbeat(TTerminal::Make_Session_Id(1)), TForm::Short_Keys);
    EXPECT_NE(after.Text.find("I_Am_Here_Duration"), std::string::npos);
}

// Checks that large bodies full of names cannot keep another terminal waiting, and that they end
// as a refused session does. The terminals post on their own threads while the main thread serves
// events.
TEST_P(WebProcessTest, ABodyOfAHundredThousandNamesIsRefusedWhileAnotherTerminalIsAnswered)
{
    TDevice* b = Add_Device("127.0.0.3");
    Listen(false);
    // 116 000 distinct names, just under the body's cap
    std::string names;
    // Taken from its second character on, 1000000 + i gives six digits, so the names run from
    // a000000 to a115999. With "=&" each takes 9 bytes, 1 044 000 in all.
    for (int i = 0; i < 116000; ++i)
        names.append(1, 'a').append(std::to_string(1000000 + i), 1).append("=&");
    // A body over the cap would be refused for its size, and the number of names would never be
    // tested.
    ASSERT_LT(names.size(), TQenHTTPServer::Default_Max_Body);
    // Four connections of terminal A post such bodies, twice each, while terminal B
    // sends its heartbeats.
    std::vector<std::unique_ptr<TTerminal>> hostile;
    std::vector<std::future<std::vector<TReply>>> refused;
    for (int i = 0; i < 4; ++i) {
        hostile.push_back(Terminal("127.0.0.2", false));
        // The thread gets a copy of the terminal's address. A reference to hostile.back() would be
        // wrong, since the vector grows on the next turn.
        refused.push_back(std::async(std::launch::async, [&, t = hostile.back().get()] {
            std::vector<TReply> r;
            for (int n = 0; n < 2; ++n)
                r.push_back(t->Post_Raw(names, "application/x-www-form-urlencoded"));
            return r;
        }));
    }
    auto other = Terminal("127.0.0.3", false);
    auto beats = std::async(std::launch::async, [&] {
        std::vector<TReply> r;
        for (int n = 0; n < 5; ++n)
            r.push_back(other->Post(TMessage::Heartbeat(TTerminal::Make_Session_Id(3)), TForm::Url_Block));
        return r;
    });
    const auto ready = [](auto& F) { return F.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    ASSERT_TRUE(waitFor([&] { return ready(beats) && std::all_of(refused.begin(), refused.end(), ready); }));
    for (const TReply& r : beats.get())
        EXPECT_NE(r.Text.find("I_Am_Here_Duration"), std::string::npos);
    // the hostile bodies get what a refused session gets: an empty reply
    for (auto& f : refused)
        for (const TReply& r : f.get()) {
            EXPECT_TRUE(r.Sent);
            EXPECT_EQ(r.Status, 200);
            EXPECT_EQ(r.Body, "");
        }
    QCoreApplication::processEvents();
    // Five reports, all for terminal B: none of A's bodies reached the point where a device is
    // reported.
    EXPECT_EQ(Passages, std::vector<TDevice*>(5, b));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 0);
}

// Once the cipher is on, a message sent plain must not be taken in any form, while the same
// passage sealed is stored in each of the four enciphered ones.
TEST_P(WebProcessTest, WithTheCipherOnOnlyEncipheredFormsAreStored)
{
    Listen(true);
    const uint64_t id = TTerminal::Make_Session_Id(12);
    // Plain long names, posted or in the query, are what a bad session id is: no reply.
    auto plain = Terminal("127.0.0.2", false);
    const TMessage first = TMessage::Passage(id, kCard, 1, "2024-03-05 08:00:00");
    EXPECT_EQ(post(*plain, first, TForm::Long_Names).Body, "");
    std::string query = "/?";
    // Builds the long names as a GET query by hand, because the Long_Names form posts them. Values
    // are escaped, as the log time has a blank in it.
    for (const auto& [name, value] : first.Fields)
        query += name + "=" + TTerminal::Url_Encode(value) + "&";
    auto got = std::async(std::launch::async, [&] { return plain->Send("GET", query, "", ""); });
    ASSERT_TRUE(waitFor([&] { return got.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const TReply viaQuery = got.get();
    EXPECT_TRUE(viaQuery.Sent);
    EXPECT_EQ(viaQuery.Body, "");
    // the other forms sent plain cannot be deciphered
    for (TForm form : {TForm::Short_Keys, TForm::Block_Part, TForm::Url_Block, TForm::Get_Block})
        EXPECT_EQ(post(*plain, first, form).Body, "");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 0);
    EXPECT_TRUE(Passages.empty());

    auto sealed = Terminal("127.0.0.2", true);
    int second = 0;
    for (TForm form : {TForm::Short_Keys, TForm::Block_Part, TForm::Url_Block, TForm::Get_Block}) {
        // The second moves on with each form. With the same time the four posts would be one
        // passage and just one row would be stored.
        const TReply r = post(*sealed, TMessage::Passage(id, kCard, 1, "2024-03-05 08:00:0" + std::to_string(second++)), form);
        EXPECT_EQ(r.Text, crlf({"<Session_Id>" + std::to_string(id) + "</>", "{", "}"}));
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 4);
    EXPECT_EQ(A->Stored_Log_Count, 4);
}

// A passage that arrives without a log time is kept and not refused; it gets the date that
// Decode_Log_Time falls back to.
TEST_P(WebProcessTest, PassageWithoutItsTimeIsStoredAtTheStartOf2000InEveryForm)
{
    const int64_t start2000 = tarnZaman::DateTimeToSecond(tarnZaman::EncodeDateTime(2000, 1, 1), true);
    int64_t card = 7000;
    for (bool encrypted : {false, true}) {
        Listen(encrypted);
        auto t = Terminal("127.0.0.2", encrypted);
        for (const auto& f : kForms) {
            if (encrypted && f.Form == TForm::Long_Names)
                continue;
            SCOPED_TRACE(std::string(f.Name) + (encrypted ? ", enciphered" : ", plain"));
            // Built field by field because TMessage::Passage would set the log time. The card goes
            // up by one each time, so the query below finds the row of this form.
            TMessage m;
            m.Set("Session_Id", std::to_string(TTerminal::Make_Session_Id(4)))
                .Set("Message_Type", "3")
                .Set("Reader_Num", "1")
                .Set("Card_Id", std::to_string(++card));
            const TReply r = post(*t, m, f.Form);
            EXPECT_NE(r.Text.find("{"), std::string::npos) << r.Text;
            EXPECT_EQ(Scalar(QString("SELECT Indeks FROM Logs WHERE Card_Id = %1").arg(card)), start2000);
        }
        t.reset();
        Server.reset();
        Web.reset();
    }
    // Five plain forms and four enciphered ones, with cards 7001 to 7009.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 9);
}

// Terminal A posts five passages while four sockets from each of Others other terminals'
// addresses send a header line now and then and never finish their request.
void WebProcessTest::Expect_Answered_Beside_Slow_Sockets(int Others)
{
    std::vector<std::string> others;
    for (int i = 3; i < 3 + Others; ++i) {
        Add_Device(QString("127.0.0.%1").arg(i));
        others.push_back("127.0.0." + std::to_string(i));
    }
    // The slow sockets are cut only at their request deadline, far past the wait for each
    // answer: a terminal they held back is not answered within it, while the seconds a
    // loaded machine's database may take over a passage stay well inside it.
    Listen(false, nullptr, 4 * kBoundMs / 1000);
    auto t = Terminal("127.0.0.2", false);
    // Made before the sockets: a failed wait ends the drip and closes them first, which
    // frees a post that was held behind them.
    std::future<TReply> answer;
    std::vector<std::unique_ptr<TRawSocket>> slow;
    // The remainder spreads the sockets evenly, four to an address. Their header has no blank line
    // at the end, so the request stays unfinished.
    for (size_t i = 0; i < 4 * others.size(); ++i) {
        slow.push_back(std::make_unique<TRawSocket>(Server->Port(), others[i % others.size()].c_str()));
        ASSERT_TRUE(slow.back()->Connected);
        ASSERT_TRUE(slow.back()->Send("POST / HTTP/1.1\r\nHost: x\r\n"));
    }
    // Keeps the slow connections busy from a thread of its own while the passages are posted. Were
    // the test to leave early, the jthread's destructor would ask it to stop and wait for it.
    std::jthread drip([&](std::stop_token Stop) {
        std::mutex m;
        std::condition_variable_any paced;
        std::unique_lock lock(m);
        for (int n = 0; !Stop.stop_requested(); ++n) {
            for (auto& s : slow)
                s->Send("X-Slow-" + std::to_string(n) + ": 1\r\n", 1);
            // The condition is never true, so this is a pause of 200 ms that a stop request ends
            // at once.
            paced.wait_for(lock, Stop, std::chrono::milliseconds(200), [] { return false; });
        }
    });
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE("passage " + std::to_string(n));
        const TMessage m = TMessage::Passage(TTerminal::Make_Session_Id(2), kCard, 1, "2024-03-05 09:00:0" + std::to_string(n));
        // The message belongs to this turn of the loop, so it is copied into the thread; the
        // terminal outlives the loop and is used by reference.
        answer = std::async(std::launch::async, [&t, m] { return t->Post(m, TForm::Url_Block); });
        // The wait is at most 30 seconds, while the slow sockets may stay for 4 * 30000 / 1000 =
        // 120. An answer that comes in time did not depend on their being cut off.
        ASSERT_TRUE(waitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        EXPECT_NE(answer.get().Text.find("{"), std::string::npos);
    }
    // every answer came while the slow sockets were held open and unanswered
    for (size_t i = 0; i < slow.size(); ++i)
        EXPECT_TRUE(slow[i]->Still_Held()) << "slow socket " << i;
    drip.request_stop();
    drip.join();
    // the count is posted to the main thread after the reply
    EXPECT_TRUE(waitFor([&] { return A->Stored_Log_Count == 5; }));
}

TEST_P(WebProcessTest, TwentySlowSocketsDoNotHoldATerminalBack)
{
    // Five addresses with four sockets each make the twenty.
    Expect_Answered_Beside_Slow_Sockets(5);
}

// With many terminals, what the others' addresses may hold together is more than two
// connections a terminal: it must still leave room for this one's.
TEST_P(WebProcessTest, SlowSocketsOfEveryOtherTerminalLeaveRoomForThisOne)
{
    // Eleven addresses hold 44 sockets, more than the 24 that two connections for each of the
    // twelve terminals would come to.
    Expect_Answered_Beside_Slow_Sockets(11);
}

PORTAVO_DB_TEST_SUITE(WebProcessTest);

// Web mode on a file whose machine loses its power right after the terminal had its answer.
class WebPowerCutTest : public WebProcessTest
{
protected:
    void SetUp() override
    {
        // Created before the base class opens the database, and released after it has been closed,
        // so that the file is in its hands for the whole test.
        Vfs = std::make_unique<PowerCutVfs>();
        WebProcessTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // what the test laid down is on the disk before the cut
        Scalar("PRAGMA wal_checkpoint(TRUNCATE)");
    }

    void TearDown() override
    {
        WebProcessTest::TearDown();
        Vfs.reset();
        // The setting is shared by the whole program and the last round leaves it off, so it is
        // put back for the tests that follow.
        TVeritabani::Set_Durable_Commits(true);
    }

    std::unique_ptr<PowerCutVfs> Vfs;
};

// Two rounds on one file: with the sync the passage must still be there after the cut, without it
// the passage must be gone. The second round proves that the cut really takes away unsynced data.
TEST_P(WebPowerCutTest, APassageTheTerminalWasAnsweredForOutlivesAPowerCut)
{
    // Without the sync the answered passage goes with the power: the terminal has dropped it.
    for (const bool durable : {true, false}) {
        SCOPED_TRACE(durable ? "synced" : "not synced");
        TVeritabani::Set_Durable_Commits(durable);
        Listen(false);
        auto t = Terminal("127.0.0.2", false);
        const uint64_t id = TTerminal::Make_Session_Id(5);
        // Another time in each round; otherwise the second passage would be a repeat of the first
        // and the count could not tell whether it was lost.
        const TReply r = post(*t, TMessage::Passage(id, kCard, 1, durable ? "2024-03-05 08:00:00" : "2024-03-05 09:00:00"),
                              TForm::Short_Keys);
        ASSERT_TRUE(r.Readable) << r.Body;
        EXPECT_EQ(r.Text, crlf({"<Session_Id>" + std::to_string(id) + "</>", "{", "}"}));
        // The cut comes before the server, Web and the connections are shut down, so nothing they
        // write while closing can save the passage. The disk is restored once they are all closed.
        Vfs->Cut();
        t.reset();
        Server.reset();
        Web.reset();
        DB().CloseAllConnections();
        Vfs->Restore();
        ASSERT_TRUE(DB().Reopen());
        // One row in both rounds: the first adds it, and in the second the new passage is lost
        // while the older one stays.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Logs"), 1);
    }
}

// SQLite alone, since the power cut is played by a file layer put beneath that engine.
INSTANTIATE_TEST_SUITE_P(Engines, WebPowerCutTest, ::testing::Values(TDBDialect::deSQLite), DbEngineName);

// Offers endless data in three places of a request head. The server has to cut the connection
// early, without storing what it reads, and then go on serving others.
TEST(WebServer, AnEndlessHeaderLineOrAFloodOfHeadersIsCutOffWithMemoryFlat)
{
    TQenHTTPServer server;
    server.Binding_IP = "127.0.0.1";
    server.OnCommandGet = [](const TQenHTTPServer::TRequest&, TQenHTTPServer::TAnswer Answer) {
        TQenHTTPServer::TResponse r;
        r.Has_Content = true;
        r.Content = "ok";
        Answer(r);
    };
    ASSERT_TRUE(server.Start(0));
    const std::string line(64 << 10, 'a');
    std::string flood;
    for (int i = 0; flood.size() < (64u << 10); ++i)
        flood += "X-H" + std::to_string(i) + ": v\r\n";
    const struct
    {
        const char* Name;
        std::string Head;
        // A reference, so the 64 KiB blocks are not copied into the table; line and flood are
        // declared before it and live longer.
        const std::string& Repeat;
        const char* Status;
    } cases[] = {{"request line", "GET /", line, "HTTP/1.1 414"},
                 {"header line", "GET / HTTP/1.1\r\nX-Long: ", line, "HTTP/1.1 431"},
                 {"header flood", "GET / HTTP/1.1\r\n", flood, "HTTP/1.1 431"}};
    const size_t before = residentBytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Up to 256 MiB are offered; the station must close long before.
        TRawSocket s(server.Port(), "127.0.0.1");
        ASSERT_TRUE(s.Connected);
        bool cut = !s.Send(c.Head);
        size_t offered = 0;
        while (!cut && offered < (size_t(256) << 20)) {
            // Send fails once the station has closed. The system's buffers may take some data
            // after that, which is why the limit below is a loose 64 MiB.
            cut = !s.Send(c.Repeat);
            offered += c.Repeat.size();
        }
        EXPECT_TRUE(cut);
        EXPECT_LT(offered, size_t(64) << 20);
        bool closed = false;
        const std::string reply = s.Read_To_End(10, &closed);
        // The status line may be missing: closing a connection with unread data can reset it, and
        // the reply is then lost on the way. If one did arrive, its first twelve characters must
        // match.
        if (!reply.empty()) {
            EXPECT_EQ(reply.substr(0, 12), c.Status) << reply.substr(0, 200);
        }
        // A failed reading gives 0, and with that the upper limit below would pass without having
        // measured anything.
        EXPECT_GT(residentBytes(), 0u);
        EXPECT_LT(residentBytes(), before + (size_t(32) << 20));
    }
    // and the server goes on
    TTerminal t("127.0.0.1", server.Port(), "127.0.0.1", "", false);
    EXPECT_EQ(t.Send("GET", "/?a=1", "", "").Body, "ok");
}

// A URI that is too long gets a proper answer, while a request that never ends is just closed,
// whether its sender keeps trickling headers or stays silent.
TEST(WebServer, LongUriGets414AndOverlongOrSilentRequestsAreClosed)
{
    TQenHTTPServer server;
    server.Binding_IP = "127.0.0.1";
    // One second, so that the waits below end quickly; their 30 seconds are just the bound for a
    // failure.
    server.Request_Timeout = 1;
    server.Keep_Alive_Timeout = 1;
    ASSERT_TRUE(server.Start(0));
    TTerminal t("127.0.0.1", server.Port(), "127.0.0.1", "", false);
    const TReply r = t.Send("GET", "/?b=" + std::string(40000, 'A'), "", "");
    EXPECT_TRUE(r.Sent);
    EXPECT_EQ(r.Status, 414);

    // One that sends a header line every 200 ms and one that says nothing are closed
    // within a bounded wait.
    TRawSocket dripping(server.Port(), "127.0.0.1"), silent(server.Port(), "127.0.0.1");
    ASSERT_TRUE(dripping.Send("POST / HTTP/1.1\r\n"));
    QElapsedTimer since;
    since.start();
    bool open = true;
    while (open && since.elapsed() < 30000) {
        // The first write after the station has closed may still succeed, so the loop goes on
        // until one fails. The deadline must cover the whole request: one that began anew with
        // each header line would never run out here.
        open = dripping.Send("X-A: 1\r\n", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_FALSE(open);
    bool closed = false;
    silent.Read_To_End(30, &closed);
    EXPECT_TRUE(closed);
}

// Two requests on one kept connection give a single connect and a single disconnect, and an
// address outside the known list gives neither.
TEST(WebServer, ConnectAndDisconnectReachTheirEvents)
{
    TQenHTTPServer server;
    server.Binding_IP = "127.0.0.1";
    std::mutex lock;
    std::vector<std::string> events;
    server.OnConnect = [&](const std::string& Peer) {
        // The events are raised on the server's side while the test reads the list, so both take
        // the lock.
        std::lock_guard l(lock);
        events.push_back("+" + Peer);
    };
    server.OnDisconnect = [&](const std::string& Peer) {
        std::lock_guard l(lock);
        events.push_back("-" + Peer);
    };
    ASSERT_TRUE(server.Start(0));
    {
        TTerminal t("127.0.0.1", server.Port(), "127.0.0.9", "", false);
        EXPECT_TRUE(t.Send("GET", "/", "", "").Sent);
        EXPECT_TRUE(t.Send("GET", "/", "", "").Sent); // the same kept-alive connection
    }
    const auto count = [&] {
        std::lock_guard l(lock);
        return events.size();
    };
    // The terminal went out of scope above and closed its connection; the disconnect follows a
    // little later and has to be waited for.
    EXPECT_TRUE(waitFor([&] { return count() == 2; }));
    // an address that is not known never connects
    server.Set_Known_Peers(std::vector<uint32_t>{0x7F000002});
    TRawSocket stranger(server.Port(), "127.0.0.9");
    bool closed = false;
    stranger.Read_To_End(kBoundMs / 1000, &closed);
    EXPECT_TRUE(closed);
    // Stopped before the comparison, so that a late event from the stranger would already be in
    // the list.
    server.Stop();
    std::lock_guard l(lock);
    EXPECT_EQ(events, (std::vector<std::string>{"+127.0.0.9", "-127.0.0.9"}));
}

// Two reasons for a failed start, a port in use and an address the machine does not have, must
// give different messages. The server stays inactive in both cases, and the start event is not
// raised.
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

// Requests of all methods and paths end in OnCommandGet. The test checks what is passed on raw and
// what is decoded, and that the answer may be given inside the event or later.
TEST(WebServer, EveryMethodAndPathReachTheOneEventWithTheRawBody)
{
    TQenHTTPServer server;
    server.Binding_IP = "127.0.0.1";
    std::mutex lock;
    std::vector<TQenHTTPServer::TRequest> seen;
    server.OnCommandGet = [&](const TQenHTTPServer::TRequest& Request, TQenHTTPServer::TAnswer Answer) {
        {
            std::lock_guard l(lock);
            // The request is copied into the list because the event gets it by reference. This
            // happens before the answer goes out, so the entry is there by the time the terminal
            // has its reply.
            seen.push_back(Request);
        }
        TQenHTTPServer::TResponse response;
        response.Has_Content = true;
        response.Content = "ok";
        response.Content_Type = "text/file";
        // one answered at once, the others later from another thread
        if (Request.Method == "PUT")
            Answer(response);
        else
            std::thread([Answer, response] { Answer(response); }).detach();
    };
    ASSERT_TRUE(server.Start(0));
    TTerminal t("127.0.0.1", server.Port(), "127.0.0.9", "", false);
    const std::string multipart = "--b\r\nContent-Disposition: form-data; name=\"SA\"\r\n\r\n1\r\n--b--\r\n";
    EXPECT_EQ(t.Post_Raw(multipart, "multipart/form-data; boundary=b").Body, "ok");
    // %26 becomes an ampersand inside the value and the plus a blank. The name a comes twice and
    // both are kept in the order sent; dropping repeats is not the server's part.
    EXPECT_EQ(t.Post_Raw("a=1&b_urlencoded=x%26y+z&a=2", "application/x-www-form-urlencoded").Body, "ok");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Method, "POST");
    // A multipart body is handed over byte for byte for the form reader to split. A urlencoded one
    // is turned into Params instead, and Has_Body is then false.
    EXPECT_TRUE(seen[0].Has_Body);
    EXPECT_EQ(seen[0].Body, multipart);
    EXPECT_EQ(seen[0].Peer_IP, "127.0.0.9");
    EXPECT_FALSE(seen[1].Has_Body);
    const std::vector<std::pair<std::string, std::string>> params{{"a", "1"}, {"b_urlencoded", "x&y z"}, {"a", "2"}};
    EXPECT_EQ(seen[1].Params, params);

    EXPECT_EQ(t.Send("GET", "/any/path?b=%FE%00z&c", "", "").Body, "ok");
    EXPECT_EQ(t.Send("PUT", "/x", "raw", "text/plain").Body, "ok");
    EXPECT_EQ(t.Send("DELETE", "/y", "", "").Body, "ok");
    EXPECT_EQ(t.Send("OPTIONS", "/z", "", "").Body, "ok");
    // An assertion and not an expectation, since the lines below index into the list.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[2].Method, "GET");
    EXPECT_EQ(seen[2].Path, "/any/path");
    // The value is the three bytes FE, 00 and z, so its length has to be given; c came without an
    // equals sign and counts as a parameter with an empty value.
    const std::vector<std::pair<std::string, std::string>> query{{"b", std::string("\xfe\0z", 3)}, {"c", ""}};
    EXPECT_EQ(seen[2].Params, query);
    EXPECT_EQ(seen[3].Method, "PUT");
    EXPECT_EQ(seen[3].Body, "raw");
    EXPECT_EQ(seen[4].Method, "DELETE");
    EXPECT_EQ(seen[5].Method, "OPTIONS");
}

// With a limit of three, requests at and over it are sent by query, by form and by both together.
// One that is over gets status 200 and an empty body, and the event is not called for it.
TEST(WebServer, ARequestOfMoreParametersThanAllowedGetsTheEmptyReplyUnread)
{
    TQenHTTPServer server;
    server.Binding_IP = "127.0.0.1";
    server.Max_Params = 3;
    std::atomic<int> handed{0};
    server.OnCommandGet = [&](const TQenHTTPServer::TRequest& Request, TQenHTTPServer::TAnswer Answer) {
        ++handed;
        TQenHTTPServer::TResponse response;
        response.Has_Content = true;
        // The reply is the number of parameters the event saw, so the table checks the count as
        // well as the refusal.
        response.Content = std::to_string(Request.Params.size());
        std::thread([Answer, response] { Answer(response); }).detach();
    };
    ASSERT_TRUE(server.Start(0));
    TTerminal t("127.0.0.1", server.Port(), "127.0.0.9", "", false);
    const struct
    {
        const char* Target;
        const char* Form;
        // Empty for a request that is refused. In the first row a, b and c= are three parameters
        // and the gap between the two ampersands is none.
        std::string Answer;
    } cases[] = {
        {"/?a=1&b&&c=", "", "3"},        // empty pieces are no parameters
        {"/?a&b&c&d", "", ""},
        {"/?a&b", "c=1", "3"},
        {"/?a&b", "c=1&d=2", ""},        // the query and the form count together
        {"/", "a&b&c&d&e&f", ""},
    };
    int want = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Target) + " " + c.Form);
        // A row with an empty Form is sent as a GET; the others post their form to the same
        // target, query included.
        const TReply r = *c.Form ? t.Send("POST", c.Target, c.Form, "application/x-www-form-urlencoded")
                                 : t.Send("GET", c.Target, "", "");
        EXPECT_TRUE(r.Sent);
        EXPECT_EQ(r.Status, 200);
        EXPECT_EQ(r.Body, c.Answer);
        // Just the accepted requests raise the expected number. The comparison then shows that a
        // refused one was stopped before the event and not merely answered with nothing.
        want += c.Answer.empty() ? 0 : 1;
        EXPECT_EQ(handed, want);
    }
}

// The request asks for the connection to be kept, but the sender has already closed its own end,
// so no further request can come. The server must answer and then close without waiting for its
// timeouts, whichever thread answers.
TEST(WebServer, ASenderThatHalfClosesAfterAKeptAliveRequestIsClosedAtOnceHoweverAnswered)
{
    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "answered in the event" : "answered from another thread");
        TQenHTTPServer server;
        server.Binding_IP = "127.0.0.1";
        // far beyond the wait below: only the sender's end may close it
        server.Request_Timeout = 120;
        server.Keep_Alive_Timeout = 120;
        server.OnCommandGet = [atOnce](const TQenHTTPServer::TRequest&, TQenHTTPServer::TAnswer Answer) {
            TQenHTTPServer::TResponse response;
            response.Has_Content = true;
            response.Content = "ok";
            if (atOnce)
                Answer(response);
            else
                std::thread([Answer, response] { Answer(response); }).detach();
        };
        ASSERT_TRUE(server.Start(0));
        TRawSocket s(server.Port(), "127.0.0.1");
        ASSERT_TRUE(s.Connected);
        ASSERT_TRUE(s.Send("GET / HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n\r\n"));
        // Closes just the sending side; the reply can still be received.
        s.Shut_Write();
        bool closed = false;
        // Waits 30 seconds at most, against timeouts of 120, so a close seen here was not brought
        // about by a timeout.
        const std::string got = s.Read_To_End(30, &closed);
        EXPECT_TRUE(closed);
        // The blank line that ends the headers is directly followed by the body, so the answer
        // arrived whole before the close.
        EXPECT_NE(got.find("\r\n\r\nok"), std::string::npos) << got;
    }
}
