// Log commands of the command library: count, read (with or without deletion), roll back, erase.
#include "panel/TPDeviceLib.h"
#include "panel/PDevice_Const.h"
#include "panel/PanelProtocol.h"
#include "panel/TPHaberlesme.h"
#include "core/tarnBytes.h"

using P = PanelProtocol;

bool TPDeviceLib::Log_Bilgisi_Al(const QString& Source, uint32_t Port, uint32_t Device_Num, const TBytes& Log_Bilgisi,
                                 TLogLib::TLog* Log, const TReadDeviceCapacity& Device_Rec, bool Valid_Recods_Only)
{
    return Log_Bilgisi_Al(Source, Port, Device_Num, std::span<const uint8_t>(Log_Bilgisi), Log, Device_Rec,
                          Valid_Recods_Only);
}

bool TPDeviceLib::Log_Bilgisi_Al(const QString& Source, uint32_t Port, uint32_t Device_Num,
                                 std::span<const uint8_t> Log_Bilgisi, TLogLib::TLog* Log,
                                 const TReadDeviceCapacity& Device_Rec, bool Valid_Recods_Only)
{
    Log->Source = Source;
    Log->Device_Num = Device_Num;
    TLogLib::Decode(Log_Bilgisi, Device_Rec, *Log);
    return !Valid_Recods_Only || Log->IsValid();
}

bool TPDeviceLib::Read_Log_Count(const QString& Source, uint32_t Port, uint32_t Device_Num, uint64_t& Count)
{
    if (!Read_Count(Source, Port, Device_Num, P::Cmd_Read_Log_Count, Count))
        return false;
    // More waiting passages than any panel holds is a faulty reply, as a read refuses it:
    // nothing is handed out, sized or shown on it.
    if (Count > PDevice_Const::Max_Panel_Logs) {
        Refuse_Reply();
        Count = 0;
        return false;
    }
    return true;
}

bool TPDeviceLib::Read_Logs(const QString& Source, uint32_t Port, uint32_t Device_Num, bool Delete_After_Reading,
                            TLogLib::TLogs* Logs, bool Valid_Recods_Only, int MilliSeconds_TimeOut)
{
    return Read_Log_Records(Source, Port, Device_Num, P::Cmd_Read_Logs, TBytes{uint8_t(Delete_After_Reading ? 1 : 0)},
                            std::nullopt, !Delete_After_Reading, Logs, Valid_Recods_Only, MilliSeconds_TimeOut);
}

bool TPDeviceLib::Read_Logs_Limited(const QString& Source, uint32_t Port, uint32_t Device_Num, uint32_t Count,
                                    TLogLib::TLogs* Logs, bool Valid_Recods_Only, int MilliSeconds_TimeOut)
{
    return Read_Log_Records(Source, Port, Device_Num, P::Cmd_Read_Logs_Limited, tarnBytes::Sayisal_Veri(Count, 4, false),
                            Count, false, Logs, Valid_Recods_Only, MilliSeconds_TimeOut);
}

bool TPDeviceLib::Read_Log_Records(const QString& Source, uint32_t Port, uint32_t Device_Num, uint8_t Command,
                                   const TBytes& Payload, std::optional<uint64_t> Most, bool Keeps,
                                   TLogLib::TLogs* Logs, bool Valid_Recods_Only, int MilliSeconds_TimeOut)
try {
    // A time-out of 0 would send without waiting: nothing could be read, and a panel asked
    // to delete would drop records nobody received. So nothing is sent.
    if (IsBusy() || !Logs || MilliSeconds_TimeOut == 0)
        return false;
    TReadDeviceCapacity facts;
    if (!Read_Device_Capacity(Source, Port, Device_Num, facts))
        return false;
    // A record size below the version's layout (0 would never step through the reply) is
    // a fault of the facts: nothing is asked, nothing is allocated on its word.
    const uint32_t L = TLogLib::LogSize(facts);
    if (L < TLogLib::LayoutSize(facts))
        return false;
    // Without a count asked for, the panel's own count of waiting records bounds what its
    // reply is taken for; nothing is reserved on it. The count is believed only within
    // what the panel can hold. A read that leaves the records there is sized by it and the
    // records an honest panel may log between its count and its reply: a refused one costs
    // nothing. A deleting read is sized by all the panel can hold, since the panel drops
    // what it sent whether the reply is taken or not.
    const uint64_t capacity = Capacity(facts, L, PDevice_Const::Max_Panel_Logs);
    uint64_t most = Most.value_or(0);
    if (!Most && (!Read_Log_Count(Source, Port, Device_Num, most) || most > capacity)) {
        Logs->Clear();
        return false;
    }
    const uint64_t room = Most ? std::min(most, capacity)
                               : Keeps ? std::min(most + PDevice_Const::Log_Read_Margin, capacity) : capacity;
    const uint32_t timeOut = MilliSeconds_TimeOut < 0 ? 2 * PDevice_Const::Command_TimeOut : uint32_t(MilliSeconds_TimeOut);
    const auto link = Haberlesme();
    const bool ok = Send_Bytes(Source, Port, Device_Num, Command, Payload, timeOut, true, nullptr, room * L) &&
                    ResponseCmd() == P::Reply_Ok;
    Logs->Clear();
    if (!ok)
        return false;
    // Records are decoded where they lie in the reply; every one sets its own time. More
    // than was asked is not believed in any of it. Beyond the count, a panel that keeps
    // what it sends has logged a passage since it counted, and that one comes with the
    // next read; one that dropped them has them nowhere else, so every whole one is kept.
    const TBytes& d = link->FYanit_Verisi;
    uint64_t records = d.size() / L;
    if (records > most) {
        if (Most)
            return false;
        if (Keeps)
            records = most;
    }
    std::unique_ptr<TLogLib::TLog> log;
    for (size_t o = 0; o < records * L; o += L) {
        if (!log)
            log = std::make_unique<TLogLib::TLog>(0.0);
        if (Log_Bilgisi_Al(Source, Port, Device_Num, std::span<const uint8_t>(d.data() + o, L), log.get(), facts,
                           Valid_Recods_Only))
            Logs->Add(log.release());
    }
    return true;
} catch (...) {
    return false;
}

bool TPDeviceLib::Log_Rollback(const QString& Source, uint64_t Port, uint64_t Device_Num, uint64_t Rollback_Record_Count)
{
    return Run_Command(Source, uint32_t(Port), uint32_t(Device_Num), P::Cmd_Log_Rollback,
                       tarnBytes::Sayisal_Veri(int64_t(Rollback_Record_Count), 8, false), P::Status_Size);
}

bool TPDeviceLib::Erase_All_Logs(const QString& Source, uint32_t Port, uint32_t Device_Num)
{
    return Run_Command(Source, Port, Device_Num, P::Cmd_Erase_All_Logs, {}, P::Status_Size);
}
