// User commands of the command library: count, erase, read and upload in frames.
#include "panel/TPDeviceLib.h"
#include "panel/PDevice_Const.h"
#include "panel/PanelProtocol.h"
#include "panel/TPHaberlesme.h"
#include "panel/PanelBytes.h"
#include "core/tarnBytes.h"

#include <algorithm>
#include <utility>
#include <vector>

using P = PanelProtocol;

bool TPDeviceLib::Run_Command(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command,
                              const TBytes& Payload, uint64_t Most, TReadDeviceCapacity* Facts)
{
    if (IsBusy())
        return false;
    TReadDeviceCapacity own;
    if (!Read_Device_Capacity(Source, Port, Device_Num, Facts ? *Facts : own))
        return false;
    return Send_Bytes(Source, Port, Device_Num, Command, Payload, PDevice_Const::Command_TimeOut, true, nullptr,
                      Most) &&
           ResponseCmd() == P::Reply_Ok;
}

bool TPDeviceLib::Read_Count(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command,
                             uint64_t& Count)
{
    Count = 0;
    if (!Run_Command(Source, Port, Device_Num, Command, {}, P::Count_Size))
        return false;
    const TBytes d = ResponseData();
    if (d.empty())
        return false;
    if (d.size() == 4 || d.size() == 8)
        Count = uint64_t(tarnBytes::Veri_Sayisal(d, 0, uint8_t(d.size()), true));
    return true;
}

bool TPDeviceLib::Read_User_Count(const QString& Source, uint32_t Port, uint32_t Device_Num, uint64_t& Count)
{
    return Read_Count(Source, Port, Device_Num, P::Cmd_Read_User_Count, Count);
}

bool TPDeviceLib::Erase_All_Users(const QString& Source, uint32_t Port, uint32_t Device_Num)
{
    return Run_Command(Source, Port, Device_Num, P::Cmd_Erase_All_Users, {}, P::Status_Size);
}

bool TPDeviceLib::Read_Users(const QString& Source, uint32_t Port, uint32_t Device_Num, TUserLib::TUsers* Users)
try {
    if (IsBusy() || !Users)
        return false;
    TReadDeviceCapacity facts;
    if (!Read_Device_Capacity(Source, Port, Device_Num, facts))
        return false;
    // Record sizes below the version's layout are a fault of the facts (one that cannot
    // hold its card number would never step through the reply): nothing is asked.
    const uint32_t R = TUserLib::UserSize(facts);
    if (R < 8 || !TUserLib::FitsLayout(facts))
        return false;
    // The panel's own count bounds what its reply is taken for, and what it can hold bounds
    // its count: a count above that is refused before the read goes out. The reply holds
    // the counted records and at most one more, a record of card 0 that ends the table.
    const uint64_t capacity = Capacity(facts, R, PDevice_Const::Max_Panel_Users);
    uint64_t count = 0;
    if (!Read_User_Count(Source, Port, Device_Num, count) || count > capacity) {
        Users->Clear();
        return false;
    }
    const auto link = Haberlesme();
    const bool ok = Send_Bytes(Source, Port, Device_Num, P::Cmd_Read_Users,
                               tarnBytes::Sayisal_Veri(P::User_Format_Tag, 4, false), PDevice_Const::Command_TimeOut,
                               true, nullptr, (count + 1) * R) &&
                    ResponseCmd() == P::Reply_Ok;
    Users->Clear();
    if (!ok)
        return false;
    const TBytes& d = link->FYanit_Verisi;
    const std::span<const uint8_t> all(d);
    // Whole records up to the first card 0, which ends the table.
    std::vector<std::pair<uint64_t, size_t>> cards;
    for (size_t o = 0; o + R <= d.size(); o += R) {
        const uint64_t card = PanelBytes::Get(all, o, 8, false);
        if (card == 0)
            break;
        // more users than the panel counted, or fewer than it claimed: neither is believed
        if (cards.size() == count)
            return false;
        cards.emplace_back(card, o);
    }
    if (cards.size() < count)
        return false;
    // Users in card order, made once after one sort; the records of one card decode into
    // one user in the order they came.
    std::sort(cards.begin(), cards.end());
    TUserLib::TUser* u = nullptr;
    for (const auto& [card, o] : cards) {
        if (!u || u->Card_Info != card) {
            u = Users->TList<TUserLib::TUser>::Add();
            u->Card_Info = card;
        }
        size_t pos = 8;
        TUserLib::Kullanici_Bilgisi_Al(pos, all.subspan(o, R), facts, *u);
    }
    return true;
} catch (...) {
    return false;
}

bool TPDeviceLib::Write_Users(const QString& Source, uint32_t Port, uint32_t Device_Num, TUserLib::TUsers* Users,
                              bool EraseAllUsersInDevice)
{
    return Kullanicilari_Gonder(Source, Port, Device_Num, Users, EraseAllUsersInDevice, false, false, false, false, false,
                                false);
}

bool TPDeviceLib::Update_Users(const QString& Source, uint32_t Port, uint32_t Device_Num, TUserLib::TUsers* Users,
                               bool EraseAllUsersInDevice, bool Protect_Anti_Passback_Status, bool Protect_Credit,
                               bool Protect_Daily_Access_Count, bool Protect_TimePeriod_Access_Info,
                               bool Protect_LifeTime_Access_Count, bool Protect_Last_Access_Time)
{
    return Kullanicilari_Gonder(Source, Port, Device_Num, Users, EraseAllUsersInDevice, Protect_Anti_Passback_Status,
                                Protect_Credit, Protect_Daily_Access_Count, Protect_TimePeriod_Access_Info,
                                Protect_LifeTime_Access_Count, Protect_Last_Access_Time);
}

int TPDeviceLib::Kullanicilari_Gonder_Timeout_Suresi(uint8_t Kayit_Tipi)
{
    return int(4 * PDevice_Const::Command_TimeOut);
}

bool TPDeviceLib::Kullanicilari_Gonder(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                       TUserLib::TUsers* Users, bool EraseAllUsersInDevice,
                                       bool Protect_Anti_Passback_Status, bool Protect_Credit,
                                       bool Protect_Daily_Access_Count, bool Protect_TimePeriod_Access_Info,
                                       bool Protect_LifeTime_Access_Count, bool Protect_Last_Access_Time)
try {
    if (IsBusy())
        return false;
    TReadDeviceCapacity facts;
    if (!Read_Device_Capacity(Source, Port, Device_Num, facts))
        return false;
    // A panel that takes no users per frame, or more than one frame it accepts can hold,
    // or whose record sizes a read of its table would refuse, gets nothing, not even the
    // erase: its frames would be refused, or written in a layout it does not hold.
    const uint32_t B = TUserLib::BatchSize(facts);
    if (B == 0 || B > Max_Batch(facts, Users) || !TUserLib::FitsLayout(facts))
        return false;
    if (EraseAllUsersInDevice && !Erase_All_Users(Source, Port, Device_Num))
        return false;
    if (!Users || Users->Count() == 0)
        return true;
    uint64_t count = 0;
    if (!Read_User_Count(Source, Port, Device_Num, count))
        return false;

    uint8_t flags = (count == 0 || EraseAllUsersInDevice) ? 1 : 0;
    if (facts.Device_Version >= 900)
        flags |= (Protect_Anti_Passback_Status ? 4 : 0) | (Protect_Credit ? 8 : 0) |
                 (Protect_Daily_Access_Count ? 16 : 0) | (Protect_TimePeriod_Access_Info ? 32 : 0) |
                 (Protect_Last_Access_Time ? 64 : 0) | (Protect_LifeTime_Access_Count ? 128 : 0);
    const uint32_t timeOut = uint32_t(Kullanicilari_Gonder_Timeout_Suresi(0));
    auto start = [&](TBytes& payload) {
        payload.clear();
        if (facts.Device_Version >= 990)
            payload = tarnBytes::Sayisal_Veri(P::User_Format_Tag, 4, false);
        payload.push_back(flags);
    };
    const int n = Users->Count();
    // The frame of the users from First on; every record is as long as the first.
    auto prepare = [&](int First, TBytes& payload) {
        start(payload); // keeps the buffer
        const size_t head = payload.size();
        const int end = int(std::min<int64_t>(n, int64_t(First) + B));
        for (int i = First; i < end; ++i) {
            TUserLib::Kullanici_Bilgisi_Hazirla(*Users->Get_Item(i), facts, payload);
            if (i == First) // room for the users still to send in this frame, no more
                payload.reserve(head + size_t(end - First) * (payload.size() - head));
        }
    };
    auto send = [&](const TBytes& payload, std::function<void()> While_Waiting) {
        return Send_Bytes(Source, Port, Device_Num, P::Cmd_Write_Users, payload, timeOut, true,
                          std::move(While_Waiting), P::Status_Size) &&
               ResponseCmd() == P::Reply_Ok;
    };
    TBytes payload, next;
    prepare(0, payload);
    for (int first = 0; first < n; first += int(B)) {
        const bool last = int64_t(first) + B >= n;
        if (last)
            return payload.size() >= 6 && send(payload, nullptr);
        // the next frame is made while the panel stores this one
        bool ready = false;
        auto ahead = [&] {
            prepare(first + int(B), next);
            ready = true;
        };
        if (!send(payload, ahead))
            return false;
        if (!ready)
            ahead();
        std::swap(payload, next);
    }
    return true;
} catch (...) {
    return false;
}

uint32_t TPDeviceLib::Max_Batch(const TReadDeviceCapacity& Facts, TUserLib::TUsers* Users)
{
    // Every record is as long as the first.
    TBytes one;
    if (Users && Users->Count() > 0)
        TUserLib::Kullanici_Bilgisi_Hazirla(*Users->Get_Item(0), Facts, one);
    const uint64_t R = std::max<uint64_t>(one.size(), TUserLib::UserSize(Facts));
    return uint32_t(std::min<uint64_t>(Frame_Users(R), PDevice_Const::Max_Panel_Users));
}
