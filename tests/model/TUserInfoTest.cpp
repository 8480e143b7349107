#include "model/TProgramUser.h"

#include <gtest/gtest.h>

using TUserInfo = TProgramUser::TUserInfo;

namespace {

TBytes Block(std::initializer_list<uint8_t> switches)
{
    TBytes b = {0, 0, 0, uint8_t(4 + switches.size()), 0, 0, 0, 100};
    // room first: GCC 12 takes the growth of a vector made from a list for a write past its end
    b.reserve(b.size() + switches.size());
    b.insert(b.end(), switches);
    return b;
}

} // namespace

TEST(TUserInfoTest, StoredFormGoldenBytes)
{
    TUserInfo u;
    u.Group2[1] = false; // second of group 2 is stored third
    u.Monitor_Kapi_Acabilir = false;
    u.Doors.All_Doors = false;
    u.Doors.Door_Codes = "12,7";
    TBytes expected = {0, 0, 0, 100};
    for (const TBytes& b : {Block({1, 1, 1, 1, 1, 1}), Block({1, 1, 0, 1}), Block({1, 1, 1, 1}), Block({1, 1}),
                            Block({1, 1, 1}), Block({1, 1, 1, 1, 0}), Block({1, 1})})
        expected.insert(expected.end(), b.begin(), b.end());
    const TBytes b8 = {0, 0, 0, 13, 0, 0, 0, 100, 0, 0, 0, 0, 4, '1', '2', ',', '7'};
    expected.insert(expected.end(), b8.begin(), b8.end());
    EXPECT_EQ(u.To_Bytes(), expected);
    EXPECT_EQ(expected.size(), 99u + 4u);

    TUserInfo back;
    back.From_Bytes(expected);
    EXPECT_EQ(back, u);
}

TEST(TUserInfoTest, EveryGroupRoundTripsEachSwitchAlone)
{
    TUserInfo all;
    all.Set_All(true);
    // flipping one switch at a time must come back in its own place
    bool TUserInfo::*switches[] = {&TUserInfo::DBSettings, &TUserInfo::Delete_Logs, &TUserInfo::Tanimlamalar,
                                   &TUserInfo::Gecis_Grubu_Degisiklik, &TUserInfo::Personeller_Degisiklik,
                                   &TUserInfo::Ziyaretci_Raporlari, &TUserInfo::Monitor,
                                   &TUserInfo::Monitor_Kayit_Cekebilir, &TUserInfo::Raporlar_Export};
    for (auto sw : switches) {
        TUserInfo u;
        u.*sw = false;
        TUserInfo back;
        back.From_Bytes(u.To_Bytes());
        EXPECT_EQ(back, u);
    }
    for (int i = 0; i < 4; ++i) {
        TUserInfo u;
        u.Group2[i] = false;
        TUserInfo back;
        back.From_Bytes(u.To_Bytes());
        EXPECT_EQ(back, u) << "group 2 switch " << i;
    }
}

TEST(TUserInfoTest, ShortOrOldBlocksAndRecords)
{
    // block 6 holding three switches: the last two read as False
    TUserInfo u;
    TBytes b = {0, 0, 0, 100};
    for (const TBytes& blk : {Block({1, 1, 1, 1, 1, 1}), Block({1, 1, 1, 1}), Block({1, 1, 1, 1}), Block({1, 1}),
                              Block({1, 1, 1}), Block({1, 1, 1})})
        b.insert(b.end(), blk.begin(), blk.end());
    u.From_Bytes(b);
    EXPECT_TRUE(u.Monitor_Gonderebilir);
    EXPECT_FALSE(u.Monitor_Kayit_Cekebilir);
    EXPECT_FALSE(u.Monitor_Kapi_Acabilir);
    EXPECT_TRUE(u.Raporlar); // block 7 missing: unchanged

    // an older whole record or a too short value changes nothing
    for (const TBytes& old : {TBytes{}, TBytes{0, 0}, TBytes{0, 0, 0, 99, 0, 0, 0, 5, 0, 0, 0, 100, 0}}) {
        TUserInfo none;
        none.Set_All(false);
        TUserInfo v = none;
        v.From_Bytes(old);
        EXPECT_EQ(v, none);
    }
}

TEST(TUserInfoTest, HasDoor)
{
    TUserInfo u;
    u.Doors.Door_Codes = "15, 200";
    EXPECT_TRUE(u.Has_Door("15"));
    EXPECT_TRUE(u.Has_Door("200"));
    EXPECT_FALSE(u.Has_Door("20"));
    EXPECT_FALSE(u.Has_Door("1"));
    u.Doors.Door_Codes = "  ";
    EXPECT_FALSE(u.Has_Door(""));
}
