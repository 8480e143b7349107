#include "core/tarnZaman.h"
#include "model/TPersoneller.h"
#include "model/TPersonellerEntrySkip.h"
#include "tests/model/ModelDbTest.h"
#include "tests/support/TJoinedThread.h"

#include <QThread>
#include <stdexcept>

using TNode = TPersoneller::TPersonel;
using TUserLib = TPDeviceLib::TUserLib;
using TGroup = TAccessGroups::TAccessGroup;

// The panel's access groups, as the device-group load gives them:
//   group 10: entry 101 (reader 1, panel group 7, no hours, in), entry 102 (reader 3, panel group 8,
//             08:00-17:00 x5, free exit), entry 103 (reader 17: not a reader)
//   group 20: entry 201 (reader 2, panel group 9, admin)
// Group 30 exists but has no door on this panel.
class TPersonellerUsersTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        P = std::make_unique<TPersoneller>(&DB());
        TNode* org = nullptr;
        P->Add_Node(nullptr, org, nullptr);
        org->Display_Name = "Org";
        ASSERT_TRUE(P->Save_Person(org, true));
        Org = org;

        TGroup* g10 = Group(10);
        Entry(g10, 101, 1, 7, 2);
        TGroup* e102 = Entry(g10, 102, 3, 8, 4);
        e102->Info.Day_Periods.Periods[2] = Period(480, 1020, 5);
        e102->Info.Daily_Access_Number = 0x1FF;
        e102->Info.Time_Limited = 30;
        e102->Info.Using_Relays = 0b101;
        e102->Info.LifeTime_Begin = int32_t(tarnZaman::DateTimeToMin(tarnZaman::EncodeDateTime(2026, 1, 1), false));
        e102->Info.LifeTime_End = int32_t(tarnZaman::DateTimeToMin(tarnZaman::EncodeDateTime(2026, 12, 31), false));
        e102->Info.LifeTime_Access_Number = 40;
        e102->Info.Access_Days.Sunday = false;
        Entry(g10, 103, 17, 6, 0);
        TGroup* g20 = Group(20);
        Entry(g20, 201, 2, 9, 1);
    }

    void TearDown() override
    {
        P.reset();
        DbFixture::TearDown();
    }

    static TAccessPeriodsManagement::THourPeriod Period(int Begin, int End, int Count)
    {
        TAccessPeriodsManagement::THourPeriod p;
        p.Begin = Begin;
        p.End = End;
        p.Access_Count = Count;
        return p;
    }

    TGroup* Group(int64_t Code)
    {
        TGroup* g = Groups.Add(new TGroup);
        g->Code = Code;
        return g;
    }

    static TGroup* Entry(TGroup* G, int64_t Code, int Reader, int32_t Panel_Group, uint8_t Door_Using)
    {
        TGroup* e = G->Children.Add(new TGroup);
        e->Group_Type = TAccessGroups::gtDoor;
        e->Code = Code;
        e->Parent = G;
        e->Reader_Num = Reader;
        e->Access_Group_Code = Panel_Group;
        e->Info.Door_Using_Type = Door_Using;
        return e;
    }

    TNode* Person(const QString& Ad, int64_t Group, int64_t Card1, int64_t Card2 = 0, int64_t Pin = 0)
    {
        TNode* n = nullptr;
        P->Add_Node(Org, n, nullptr);
        n->Group_Type = TPersoneller::gtPerson;
        n->Ad = Ad;
        n->Soyad = "Test";
        n->Code_Access_Groups = Group;
        n->Kart_No1 = Card1;
        n->Kart_No2 = Card2;
        n->Sifre = Pin;
        EXPECT_TRUE(P->Save_Person(n, true));
        return n;
    }

    TUserLib::TUser* User(uint64_t Card) const
    {
        for (TUserLib::TUser* u : Users)
            if (u->Card_Info == Card)
                return u;
        return nullptr;
    }

    std::vector<uint64_t> Cards() const
    {
        std::vector<uint64_t> c;
        for (const TUserLib::TUser* u : Users)
            c.push_back(u->Card_Info);
        return c;
    }

    std::unique_ptr<TPersoneller> P;
    TNode* Org = nullptr;
    TAccessGroups::TAccessGroupList Groups;
    TUserLib::TUsers Users;
};

TEST_P(TPersonellerUsersTest, CardsAndPinsBecomeUsersWithTheirGroupsRights)
{
    const int64_t big = (int64_t(1) << 32) + 1;
    TNode* a = Person("Ayla", 10, 0, big, 4321);
    a->Kontor = 3;
    a->Yasakla = 1;
    ASSERT_TRUE(P->Save_Person(a, true));
    Person("Bora", 0, 77);  // no access group: no user at all
    Person("Cem", 30, 55);  // a group without a door here
    Person("Dora", 20, 88); // the same card as Ege, read first
    Person("Ege", 20, 200, 88);

    Users.Add(uint64_t(999)); // emptied first
    // the persons are read on a worker, as a synchronisation does
    TJoinedThread worker([&] { P->Build_Device_Users(&Groups, &Users, true, 0); });
    ASSERT_TRUE(worker.Wait(60000));

    EXPECT_EQ(Cards(), (std::vector<uint64_t>{55, 88, 200, 4321, uint64_t(big)}));

    // no first card, a second card and a PIN: two users with the same rights
    TUserLib::TUser* pin = User(4321);
    TUserLib::TUser* card = User(uint64_t(big));
    ASSERT_TRUE(pin && card);
    EXPECT_EQ(card->User_Name, "Ayla Test");
    EXPECT_EQ(card->Registration_Number, a->Sicil_No);
    EXPECT_EQ(card->Password, 4321u);
    EXPECT_TRUE(card->Access_Info.Forbidden);
    EXPECT_EQ(card->Credit, 3);
    EXPECT_TRUE(card->Readers == pin->Readers);
    EXPECT_EQ(pin->User_Name, card->User_Name);

    // group 10 on this panel: reader 1 falls back to panel group 7, reader 3 gets the hours
    TUserLib::TUserReader& r1 = card->Readers.Reader(1);
    EXPECT_FALSE(r1.Status.Disable);
    EXPECT_EQ(r1.Access_Group, 7);
    EXPECT_TRUE(r1.Time_Zones.Periods(1).IsUnused());
    EXPECT_EQ(r1.Status.Reader_Direction, TUserLib::rdInPoint);
    EXPECT_TRUE(r1.Status.Credit);
    TUserLib::TUserReader& r3 = card->Readers.Reader(3);
    EXPECT_FALSE(r3.Status.Disable);
    EXPECT_EQ(r3.Access_Group, -1);
    EXPECT_EQ(tarnZaman::TimeToMin(r3.Time_Zones.Periods(1).BeginHour), 480);
    EXPECT_EQ(tarnZaman::TimeToMin(r3.Time_Zones.Periods(1).EndHour), 1020);
    EXPECT_EQ(r3.Time_Zones.Periods(1).AccessLimit, 5u);
    EXPECT_TRUE(r3.Time_Zones.Periods(2).IsUnused());
    EXPECT_EQ(r3.Status.Reader_Direction, TUserLib::rdFreeOutPoint);
    EXPECT_EQ(r3.Daily_Access_Number.AccessLimit, 0xFF);
    EXPECT_EQ(r3.Time_Limit, 30u);
    EXPECT_TRUE(r3.Relays.Get_Items(1));
    EXPECT_FALSE(r3.Relays.Get_Items(2));
    EXPECT_TRUE(r3.Relays.Get_Items(3));
    EXPECT_FALSE(r3.Access_Days.Sunday);
    EXPECT_TRUE(r3.Access_Days.Monday);
    EXPECT_EQ(r3.Lifetime.FBeginTime, tarnZaman::EncodeDateTime(2026, 1, 1));
    EXPECT_EQ(r3.Lifetime.FEndTime, tarnZaman::EncodeDateTime(2026, 12, 31));
    EXPECT_EQ(r3.Lifetime.FAccessLimit, 40u);
    // readers the group does not name stay disabled
    for (int r : {2, 4, 16})
        EXPECT_TRUE(card->Readers.Reader(r).Status.Disable) << r;

    // a group with no door on this panel: the user, every reader disabled
    TUserLib::TUser* cem = User(55);
    ASSERT_TRUE(cem);
    EXPECT_EQ(cem->User_Name, "Cem Test");
    EXPECT_EQ(cem->Credit, -1);
    for (const TUserLib::TUserReader& r : cem->Readers.Items)
        EXPECT_TRUE(r.Status.Disable);

    // one card, two persons: one user, the later row last
    TUserLib::TUser* shared = User(88);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->User_Name, "Ege Test");
    EXPECT_TRUE(shared->Readers.Reader(2).Status.Admin);
    EXPECT_FALSE(shared->Readers.Reader(2).Status.Credit);
    EXPECT_EQ(shared->Credit, -1);

    // without the switch, readers outside the group keep a new record's defaults
    P->Build_Device_Users(&Groups, &Users, false, 0);
    EXPECT_FALSE(User(55)->Readers.Reader(1).Status.Disable);
    EXPECT_FALSE(User(uint64_t(big))->Readers.Reader(2).Status.Disable);
    P->Build_Device_Users(&Groups, nullptr, true, 0);
}

TEST_P(TPersonellerUsersTest, APersonsOwnEntryWinsOverTheGroups)
{
    TNode* f = Person("Filiz", 10, 500);
    auto* own = f->Access_Door_List.Add();
    own->Code = 101;
    own->Info.Day_Periods.Periods[0] = Period(600, 660, 2);
    own->Info.Day_Periods.Periods[4] = Period(700, 760, 0);
    own->Info.Door_Using_Type = 1; // the entry's own use counts, never the person's
    ASSERT_TRUE(P->Save_Person(f, true));

    P->Build_Device_Users(&Groups, &Users, true, 0);
    TUserLib::TUser* u = User(500);
    ASSERT_TRUE(u);
    TUserLib::TUserReader& r1 = u->Readers.Reader(1);
    EXPECT_EQ(r1.Access_Group, -1);
    EXPECT_EQ(tarnZaman::TimeToMin(r1.Time_Zones.Periods(1).BeginHour), 600);
    EXPECT_EQ(r1.Time_Zones.Periods(1).AccessLimit, 2u);
    EXPECT_EQ(tarnZaman::TimeToMin(r1.Time_Zones.Periods(2).BeginHour), 700);
    EXPECT_FALSE(r1.Status.Admin);
    EXPECT_EQ(r1.Status.Reader_Direction, TUserLib::rdInPoint);
    // the other door keeps the group's hours
    EXPECT_EQ(tarnZaman::TimeToMin(u->Readers.Reader(3).Time_Zones.Periods(1).BeginHour), 480);

    // a sixth window (imported data): the first five reach the reader, nothing falls back
    for (int i = 0; i < 6; ++i)
        own->Info.Day_Periods.Periods[size_t(i)] = Period(60 * i, 60 * i + 30, 0);
    ASSERT_TRUE(P->Save_Person(f, true));
    P->Build_Device_Users(&Groups, &Users, true, 0);
    TUserLib::TUserReader& six = User(500)->Readers.Reader(1);
    EXPECT_EQ(six.Access_Group, -1);
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(tarnZaman::TimeToMin(six.Time_Zones.Periods(k).BeginHour), 60 * (k - 1)) << k;
}

// Group 40: entry 401 on reader 5 (panel group 41) with six windows, three of them ending at
// 24:00, and an empty membership (0); entry 402 on reader 6 (panel group 42) open all day.
TEST_P(TPersonellerUsersTest, DayWindowsEndingAtMidnightAndEmptyLifetimesReachTheUserRecord)
{
    TGroup* g40 = Group(40);
    TGroup* e401 = Entry(g40, 401, 5, 41, 0);
    const int windows[6][3] = {{0, 60, 0}, {480, 1440, 7}, {1380, 1440, 0}, {60, 120, 0}, {120, 180, 0}, {200, 300, 0}};
    for (int i = 0; i < 6; ++i)
        e401->Info.Day_Periods.Periods[size_t(i)] = Period(windows[i][0], windows[i][1], windows[i][2]);
    e401->Info.LifeTime_Begin = 0;
    e401->Info.LifeTime_End = 0;
    TGroup* e402 = Entry(g40, 402, 6, 42, 0);
    e402->Info.Day_Periods.Periods[0] = Period(0, 1440, 0);
    Person("Gül", 40, 600);

    ASSERT_NO_THROW(P->Build_Device_Users(&Groups, &Users, true, 0));
    TUserLib::TUser* u = User(600);
    ASSERT_TRUE(u);
    TPDeviceLib::TReadDeviceCapacity facts;
    facts.Device_Version = 1002;
    facts.System_Properties.Bits = uint32_t(TPDeviceLib::TSystemProperty::spLifetime);

    // five windows, begin | end << 11 | allowance << 22, big-endian; 24:00 is 1440
    TUserLib::TUserReader& r5 = u->Readers.Reader(5);
    EXPECT_EQ(r5.Access_Group, -1);
    const TBytes b5 = r5.Encode(facts);
    EXPECT_EQ(TBytes(b5.begin(), b5.begin() + 20),
              (TBytes{0x00, 0x01, 0xE0, 0x00, 0x01, 0xED, 0x01, 0xE0, 0x00, 0x2D, 0x05, 0x64, 0x00, 0x03, 0xC0, 0x3C,
                      0x00, 0x05, 0xA0, 0x78}));
    TUserLib::TUserReader& r6 = u->Readers.Reader(6);
    EXPECT_EQ(r6.Access_Group, -1);
    const TBytes b6 = r6.Encode(facts);
    EXPECT_EQ(TBytes(b6.begin(), b6.begin() + 8), (TBytes{0x00, 0x2D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));

    // no membership limit: the widest span the panel holds, both for 0 and for the default
    for (TUserLib::TUserReader* r : {&r5, &r6}) {
        EXPECT_EQ(r->Lifetime.FBeginTime, tarnZaman::EncodeDateTime(2000, 1, 1));
        EXPECT_EQ(r->Lifetime.FEndTime, tarnZaman::EncodeDateTime(2099, 12, 31, 23, 59));
        TUserLib::TUserReader back;
        back.Decode(r->Encode(facts), 0, facts);
        EXPECT_EQ(back.Lifetime.FBeginTime, r->Lifetime.FBeginTime);
        EXPECT_EQ(back.Lifetime.FEndTime, r->Lifetime.FEndTime);
    }
}

TEST(TPersonellerLifetime, MembershipDatesAsThePanelHoldsThem)
{
    const auto minutes = [](int Y, int M, int D, int h = 0, int m = 0) {
        return int32_t(tarnZaman::DateTimeToMin(tarnZaman::EncodeDateTime(Y, M, D, h, m), false));
    };
    const TDateTime earliest = tarnZaman::EncodeDateTime(2000, 1, 1);
    const TDateTime latest = tarnZaman::EncodeDateTime(2099, 12, 31, 23, 59);
    const struct
    {
        int32_t Minutes;
        TDateTime Begin, End;
    } cases[] = {
        {0, earliest, latest},
        {-5, earliest, latest},
        {TAccessGroups::TAccessGroupInfo::No_LifeTime, earliest, latest},
        {minutes(1900, 1, 1), earliest, latest},                      // the empty date itself
        {minutes(1950, 6, 1), earliest, earliest},                    // before the panel's century
        {minutes(2026, 3, 5, 14, 30), tarnZaman::EncodeDateTime(2026, 3, 5, 14, 30),
         tarnZaman::EncodeDateTime(2026, 3, 5, 14, 30)},
        {minutes(2150, 1, 1), latest, latest},                        // after it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TPersoneller::Panel_Lifetime(c.Minutes, false), c.Begin) << c.Minutes;
        EXPECT_EQ(TPersoneller::Panel_Lifetime(c.Minutes, true), c.End) << c.Minutes;
    }
}

TEST_P(TPersonellerUsersTest, VehicleCardsCarryCapacityAndTheOtherCards)
{
    TNode* v = nullptr;
    P->Add_Node(Org, v, nullptr);
    v->Group_Type = TPersoneller::gtVehicleGroup;
    v->Display_Name = "Servis";
    v->Ad = "Servis";
    v->Soyad = "Araçları";
    v->Code_Access_Groups = 20;
    ASSERT_TRUE(P->Save_Person(v, true));
    for (int card : {11, 12, 13}) {
        TPersoneller::TAracBilgisi c;
        c.Code_Persons = v->Code;
        c.Kart_No = card;
        c.Kapasite = card * 10;
        ASSERT_TRUE(P->Insert_Car(&c));
    }
    TNode* none = nullptr;
    P->Add_Node(Org, none, nullptr);
    none->Group_Type = TPersoneller::gtVehicleGroup;
    ASSERT_TRUE(P->Save_Person(none, true));
    TPersoneller::TAracBilgisi c;
    c.Code_Persons = none->Code;
    c.Kart_No = 14;
    ASSERT_TRUE(P->Insert_Car(&c)); // a group without an access group gives none

    P->Build_Device_Users(&Groups, &Users, true, 0);
    EXPECT_EQ(Cards(), (std::vector<uint64_t>{11, 12, 13}));
    TUserLib::TUser* u = User(12);
    EXPECT_EQ(u->User_Name, "Servis Araçları");
    EXPECT_EQ(u->PGM_Info.AccessCapacity, 120u);
    EXPECT_EQ(u->PGM_Info.UserList, (TUserLib::TPGMUsers{11, 13, 0, 0, 0}));
    EXPECT_EQ(User(11)->PGM_Info.UserList, (TUserLib::TPGMUsers{12, 13, 0, 0, 0}));
    EXPECT_FALSE(u->Readers.Reader(2).Status.Disable);
}

// The rest of a panel's list is written whatever one entry holds: an entry that cannot be
// read leaves its reader untouched and its person named once for the status text.
TEST(TPersonellerEntrySkip, AnUnreadableEntryLeavesItsReaderAndNamesItsPersonOnce)
{
    TNode gul, unnamed;
    gul.Ad = "Gül";
    gul.Soyad = "Ak";
    unnamed.Display_Name = " Kapı Görevlisi ";
    const auto unreadable = [](TUserLib::TUserReader& r) {
        r.Access_Group = 99; // half filled when it fails
        r.Status.Admin = true;
        throw std::runtime_error("unreadable");
    };
    TUserLib::TUserReader r;
    r.Access_Group = 7;
    const TUserLib::TUserReader before = r;
    QStringList skipped;
    for (const TNode* n : {&gul, &gul, &unnamed})
        ASSERT_NO_THROW(Entry_To_Reader_Or_Skip(*n, r, &skipped, unreadable));
    EXPECT_TRUE(r == before);
    EXPECT_EQ(skipped, (QStringList{"Gül Ak", "Kapı Görevlisi"}));
    ASSERT_NO_THROW(Entry_To_Reader_Or_Skip(gul, r, nullptr, unreadable));
    EXPECT_TRUE(r == before);

    Entry_To_Reader_Or_Skip(gul, r, &skipped, [](TUserLib::TUserReader& x) { x.Access_Group = 5; });
    EXPECT_EQ(r.Access_Group, 5);
    EXPECT_EQ(skipped.size(), 2);
}

PORTAVO_DB_TEST_SUITE(TPersonellerUsersTest);
