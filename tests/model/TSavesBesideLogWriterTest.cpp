// New devices and persons stored on the main thread while log writers on threads of
// their own, each on its own connection, commit batches without pause: as during
// monitoring. Each store draws its code by reading first, then writes.

#include "core/tarnZaman.h"
#include "model/TDevicesMan.h"
#include "model/TLogs.h"
#include "model/TPersoneller.h"
#include "tests/model/ModelDbTest.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <set>
#include <vector>

namespace {

// Writers that store batches of new passages of Device one after another until
// destroyed, as panels polled in turn do; between two batches a writer lets go of the
// file for a moment (a panel's reply), else a waiting store would only be let in by luck.
class TBusyLogWriters
{
public:
    TBusyLogWriters(TVeritabani& Database, const TDevice& Device, int Count)
    {
        for (int w = 0; w < Count; ++w) {
            FThreads.emplace_back(QThread::create([this, &Database, &Device, w] {
                int64_t card = int64_t(w + 1) * 100000000;
                while (!FStop) {
                    TPDeviceLib::TLogLib::TLogs batch;
                    for (int i = 0; i < 4; ++i) {
                        auto* r = batch.Add(new TPDeviceLib::TLogLib::TLog(tarnZaman::Now()));
                        r->Source = "127.0.0.1";
                        r->Card_Info = uint64_t(++card);
                        r->Reader = 1;
                    }
                    try {
                        if (TLogs::Save(Database, batch, Device, nullptr) == batch.Count())
                            ++Batches;
                        else
                            ++Failed;
                    } catch (const std::exception&) {
                        ++Failed;
                    }
                    QThread::msleep(1);
                }
            }));
            FThreads.back()->start();
        }
    }
    ~TBusyLogWriters()
    {
        FStop = true;
        for (auto& t : FThreads)
            t->wait();
    }
    TBusyLogWriters(const TBusyLogWriters&) = delete;
    TBusyLogWriters& operator=(const TBusyLogWriters&) = delete;

    // Bounded wait until at least N batches are in.
    bool Reach(int N) const
    {
        const QDeadlineTimer bound(60000);
        while (Batches < N && !bound.hasExpired())
            QThread::msleep(1);
        return Batches >= N;
    }

    std::atomic<int> Batches{0};
    std::atomic<int> Failed{0};

private:
    std::atomic<bool> FStop{false};
    std::vector<std::unique_ptr<QThread>> FThreads;
};

} // namespace

class TSavesBesideLogWriterTest : public ModelDbTest
{
protected:
    static constexpr int Rounds = 40;

    // Every code of the table is on one row only.
    void Expect_Unique_Codes(const QString& Table, int64_t Rows)
    {
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + Table), Rows) << Table.toStdString();
        EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT Code) FROM " + Table), Rows) << Table.toStdString();
    }
};

TEST_P(TSavesBesideLogWriterTest, NewDevicesAndPersonsAreAllStoredWithCodesOfTheirOwn)
{
    TDevicesMan devices(&DB());
    TPersoneller persons(&DB());
    TDevice panel;
    panel.Device_Name = "Panel";
    panel.IP_Addr = "127.0.0.1";
    panel.Changed = true;
    ASSERT_TRUE(devices.Save_Device(panel));
    TPersoneller::TPersonel* firma = Add_Person(persons, nullptr, TPersoneller::gtOrganizasyon, "Firma");

    std::set<int64_t> device_codes, person_codes;
    int errors = 0;
    {
        TBusyLogWriters writers(DB(), panel, 2);
        ASSERT_TRUE(writers.Reach(1));
        const int before = writers.Batches;
        for (int i = 0; i < Rounds; ++i) {
            TDevice d;
            d.Device_Name = QString("Cihaz %1").arg(i);
            d.IP_Addr = "10.0.0.1";
            d.Changed = true;
            TPersoneller::TPersonel* p = nullptr;
            persons.Add_Node(firma, p, nullptr);
            p->Group_Type = TPersoneller::gtPerson;
            p->Ad = "Kişi";
            p->Soyad = QString::number(i);
            p->Display_Name = p->Ad + ' ' + p->Soyad;
            try {
                if (devices.Save_Device(d))
                    device_codes.insert(d.Code);
                else
                    ++errors;
                if (persons.Save_Person(p, true))
                    person_codes.insert(p->Code);
                else
                    ++errors;
            } catch (const std::exception& e) {
                ++errors;
                ADD_FAILURE() << "round " << i << ": " << e.what();
            }
        }
        // the writers went on through the stores
        EXPECT_TRUE(writers.Reach(before + 2));
        EXPECT_EQ(writers.Failed, 0);
    }
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(device_codes.size(), size_t(Rounds));
    EXPECT_EQ(person_codes.size(), size_t(Rounds));
    Expect_Unique_Codes("Devices", Rounds + 1);
    Expect_Unique_Codes("Persons", Rounds + 1);
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT Sicil_No) FROM Persons"), Rounds + 1);
}

PORTAVO_DB_TEST_SUITE(TSavesBesideLogWriterTest);
