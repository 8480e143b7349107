/*
 * Exercises the command queue of a device run without any real panel: the state texts, the ring,
 * the bytes each operation packs, and how a run settles a command's state. A queueing operation
 * returns the command it made, Dequeue takes commands out in order and makes the taken one
 * current, and Run then hands it to the executor registered for its code. Executors are registered
 * per command code and not on a queue object, so the tests that call Run set theirs up first.
 */
#include "SyncTestSupport.h"

#include "core/TDefaultDateTime.h"
#include "core/tarnBytes.h"
#include "core/tarnZaman.h"
#include "sync/TSynchronizeCommand.h"

#include <QElapsedTimer>

using TCommand = TDeviceCommandProccess::TDeviceCommandInfo;

// From state 3 to 18 the text index is the state minus one, but state 2 and values past the table,
// such as 19 and 255, fall back to index 13, the unknown error text. State 1 keeps index 1, so the
// index cannot be computed as one plain offset.
TEST(TDeviceCommandProccess, StatesMapToTheirStatusTexts)
{
    struct Row
    {
        uint8_t State;
        int Index;
        const char* Text;
    };
    const Row rows[] = {
        {0, 0, ""},
        {1, 1, "Bağlantı kuruldu"},
        {2, 13, "Bilinmeyen hata!"},
        {3, 2, "Bağlantı kurulamadı!"},
        {4, 3, "Cihaza yazma başarısız!"},
        {5, 4, "Cihazdan okuma başarısız!"},
        {6, 5, "Röle programları cihaza yazılamadı!"},
        {7, 6, "Röle programları cihazdan okunamadı!"},
        {8, 7, "Cihazdaki kayıtlar yüklenemedi!"},
        {9, 8, "Grup erişim bölgeleri cihaza gönderilemedi!"},
        {10, 9, "Grup erişim bölgeleri cihazdan yüklenemedi!"},
        {11, 10, "Kullanıcılar cihaza gönderilemedi!"},
        {12, 11, "Kullanıcılar cihazdan okunamadı!"},
        {13, 12, "Geçiş grupları gönderilemedi!"},
        {14, 13, "Bilinmeyen hata!"},
        {15, 14, "Kayıtlar geri alınamadı!"},
        {16, 15, "Kayıtlar başarıyla geri alındı"},
        {17, 16, "Sensörler okunamadı!"},
        {18, 17, "Cihaz şifresi değiştirilemedi!"},
        {19, 13, "Bilinmeyen hata!"},
        {255, 13, "Bilinmeyen hata!"},
    };
    for (const Row& r : rows) {
        // The cast makes the trace print a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(int(r.State));
        EXPECT_EQ(TDeviceCommandProccess::State_Index(r.State), r.Index);
        EXPECT_EQ(TDeviceCommandProccess::State_Text(r.State), QString::fromUtf8(r.Text));
    }
    // Status_Text takes the index, not the state. The highest index in use is 17, so 18 is the
    // first one past the end and gives an empty string.
    EXPECT_EQ(TDeviceCommandProccess::Status_Text(18), QString());
}

TEST(TDeviceCommandProccess, NewQueueHasNothing)
{
    TDeviceCommandProccess q;
    EXPECT_FALSE(q.Has_Pending());
    EXPECT_EQ(q.Current_Command(), nullptr);
    EXPECT_EQ(q.Dequeue(), nullptr);
    q.Run(); // nothing to run
    EXPECT_FALSE(q.Has_Pending());
}

TEST(TDeviceCommandProccess, FullRingRefusesWithoutWaitingOrTouchingTheRing)
{
    TDeviceCommandProccess q;
    TDevice device;
    std::vector<TCommand*> queued;
    for (int i = 0; i < 9; ++i) {
        TCommand* c = q.Log_Rollback(&device, false, i);
        queued.push_back(c);
        EXPECT_EQ(c->State.load(), 0);
    }
    QElapsedTimer t;
    t.start();
    // The ring holds nine, so this tenth command is refused. The caller still gets a readable
    // command, already ended with the unknown error state, so it needs no null check, but the
    // command never enters the list.
    TCommand* refused = q.Erase_All_Users(&device, true);
    EXPECT_LT(t.elapsed(), 10000); // a wait would take 30 s
    EXPECT_EQ(refused->Code, 21);
    EXPECT_EQ(refused->State.load(), TDeviceCommandProccess::csUnknown_Error);
    for (const auto& r : q.DeviceCommandList())
        EXPECT_NE(refused, r.get());
    // the nine stand as they were queued, in order
    for (int i = 0; i < 9; ++i) {
        TCommand* c = q.Dequeue();
        ASSERT_EQ(c, queued[size_t(i)]);
        EXPECT_EQ(c->Code, 12);
        // Each rollback was queued with its own number, so reading it back shows that the refusal
        // overwrote no slot.
        EXPECT_EQ(tarnBytes::Veri_Sayisal(c->Data, 0, 8, false), i);
        EXPECT_EQ(c->State.load(), 0);
    }
    EXPECT_EQ(q.Dequeue(), nullptr);
}

TEST(TDeviceCommandProccess, EnqueueOperationsFillCodeParamAndData)
{
    TDeviceCommandProccess q;
    TDevice device;
    auto logs = std::make_shared<TPDeviceLib::TLogLib::TLogs>();
    auto users = std::make_shared<TPDeviceLib::TUserLib::TUsers>();
    auto periods = std::make_shared<TAccessPeriodsManagement::TAccessPeriods>();
    const TDateTime date = tarnZaman::EncodeDateTime(2024, 2, 29, 23, 0, 0);
    const TDateTime time = tarnZaman::EncodeDateTime(2001, 1, 1, 10, 20, 30);
    TSynchronizeCommand sync;
    sync.Update = true;
    sync.Log_Count = 0x0102030405060708;
    sync.Param = TDevice::dcSynchronize_Trigger_Relay;
    sync.Relay_Triggers.Items[15] = {true, 16, 0xA0B0C0D0};
    uint64_t count = 0;

    // Taking the command out again also frees its slot. More than nine commands are queued in this
    // test, so without the Dequeue the later ones would be refused.
    auto check = [&](TCommand* c, uint8_t code, const TBytes& data) {
        SCOPED_TRACE(int(code));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Code, code);
        EXPECT_EQ(c->Device, &device);
        EXPECT_EQ(c->Data, data);
        EXPECT_EQ(q.Dequeue(), c);
    };
    auto be8 = [](int64_t v) { return tarnBytes::Sayisal_Veri(v, 8, false); };

    check(q.Synchronize_Device(&device, sync, false), 1, sync.Encode());
    check(q.Initialize_Device(&device, {1, 2, 3}, false), 2, {1, 2, 3});
    check(q.Write_Settings(&device, false), 3, {});
    check(q.Read_Settings(&device, false), 4, {});
    // The date comes from the first value and the time of day from the second: 29 February 2024
    // 23:00 and 1 January 2001 10:20:30 are sent as 29 February 2024 10:20:30.
    check(q.Write_Date_Time(&device, false, date, time), 5,
          be8(tarnZaman::DateTimeToSecond(tarnZaman::EncodeDateTime(2024, 2, 29, 10, 20, 30), false)));
    TCommand* c = q.Trigger_All_Relays(&device, true, false);
    EXPECT_EQ(c->Flags(), 1);
    check(c, 8, {});
    c = q.Read_Logs(&device, true, false, logs, false);
    EXPECT_EQ(c->Object<TPDeviceLib::TLogLib::TLogs>(), logs.get());
    check(c, 9, {1, 0});
    // The limit takes eight bytes and the flag follows as a ninth, whereas Read_Logs packs just
    // its two flags, one byte each.
    TBytes limited = be8(300);
    limited.push_back(1);
    check(q.Read_Logs_Limited(&device, true, 300, logs, false), 10, limited);
    check(q.Read_Log_Count(&device, count, false), 11, {});
    check(q.Log_Rollback(&device, false, 77), 12, be8(77));
    check(q.Erase_All_Logs(&device, false), 13, {});
    c = q.Write_Access_Groups(&device, periods, false);
    EXPECT_EQ(c->Object<TAccessPeriodsManagement::TAccessPeriods>(), periods.get());
    // Object checks the type asked for: a command carrying access periods gives null for logs, not
    // a miscast pointer.
    EXPECT_EQ(c->Object<TPDeviceLib::TLogLib::TLogs>(), nullptr);
    check(c, 16, {});
    c = q.Read_Users(&device, users, false);
    EXPECT_EQ(c->Object<TPDeviceLib::TUserLib::TUsers>(), users.get());
    check(c, 19, {});
    check(q.Read_User_Count(&device, count, false), 20, {});
    check(q.Erase_All_Users(&device, false), 21, {});
    // Queueing leaves the caller's count alone; nothing has been run here.
    EXPECT_EQ(count, 0u);
}

TEST(TDeviceCommandProccess, SynchronizeCommandKeepsItsFieldsInItsBytes)
{
    TSynchronizeCommand a;
    a.Read_Logs = true;
    a.Delete_After_Reading = true;
    a.Log_Count = -2;
    a.Param = TDevice::dcMonitoring;
    a.Relay_Triggers.Items[0] = {true, 3, 1500};
    const TBytes bytes = a.Encode();
    ASSERT_EQ(bytes.size(), size_t(TSynchronizeCommand::Size));
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[11], 1);
    EXPECT_EQ(bytes[12], 1);
    EXPECT_EQ(bytes[13], 3);
    TSynchronizeCommand b;
    b.Decode(bytes);
    EXPECT_EQ(b.Encode(), bytes);
    // b still holds the values decoded before, so this also shows that fields missing from the
    // input are reset, not left over.
    b.Decode({1}); // cut short: the rest reads as zero
    EXPECT_TRUE(b.Update);
    EXPECT_FALSE(b.Read_Logs);
    EXPECT_EQ(b.Log_Count, 0);
    EXPECT_FALSE(b.Relay_Triggers.Items[0].Trigger);
}

TEST(TDeviceCommandProccess, CodesWithoutExecutorEndInState14)
{
    TFakeExecutors executors;
    // Every code first gets an executor that reports success, then 14 and 15 lose theirs, so a
    // wrongly chosen executor would show up as done.
    executors.Set_All(TDeviceCommandProccess::csDone);
    executors.Set(14, {});
    executors.Set(15, {});
    TDeviceCommandProccess q;
    for (uint8_t code : {0, 14, 15, 22}) {
        SCOPED_TRACE(int(code));
        TCommand* c = q.Enqueue(code, nullptr, int32_t(0), {}, false, 0);
        ASSERT_EQ(q.Dequeue(), c);
        q.Run();
        EXPECT_EQ(c->State.load(), TDeviceCommandProccess::csUnknown_Error);
        EXPECT_FALSE(q.Has_Pending());
    }
}

TEST(TDeviceCommandProccess, RunEndsUndecidedOrThrowingExecutorsIn14)
{
    TFakeExecutors executors;
    TDeviceCommandProccess q;
    auto runWith = [&](TDeviceCommandProccess::TExecutor ex) {
        executors.Set(3, std::move(ex));
        TCommand* c = q.Write_Settings(nullptr, false);
        // Run works on the current command, so without this Dequeue it would do nothing and the
        // executor would not be called.
        q.Dequeue();
        q.Run();
        return c->State.load();
    };
    // The command is marked running before its executor is called. A returned 2 does not count as
    // an outcome, so Run ends the command in 14 and it cannot stay unfinished.
    EXPECT_EQ(runWith([](auto&, TCommand& c, TDevice*) {
                  EXPECT_EQ(c.State.load(), TDeviceCommandProccess::csRunning);
                  return uint8_t(2);
              }),
              14);
    // Run catches the exception and turns it into state 14. The explicit return type is needed
    // because a lambda that only throws would be deduced as void.
    EXPECT_EQ(runWith([](auto&, auto&, TDevice*) -> uint8_t { throw std::runtime_error("panel gone"); }), 14);
    EXPECT_EQ(runWith([](auto&, auto&, TDevice*) { return uint8_t(6); }), 6);
}
