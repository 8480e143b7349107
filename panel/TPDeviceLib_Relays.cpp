/*
 * Turns relay sets, timed day and week programs and the trigger table into bytes and back. Window
 * times are stored without a range check; IsCorrect later decides whether a window counts, and
 * both the sorting and the week encoding depend on it. Windows live in blocks that carry a live
 * count, so a day can take its windows in one allocation while each is still deleted singly. A
 * week reaches its days through shared storage, so a non-const access first gives that week days
 * of its own.
 */
#include "panel/TPDeviceLib.h"
#include "panel/TRelayTriggers.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"
#include "core/tarnBytes.h"
#include "core/TFIFOBytes.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
#include <vector>

// Index i stands for relay i + 1, so relays 1 and 16 together give 0x8001.
uint32_t TPDeviceLib::TRelays::Encode() const
{
    uint32_t v = 0;
    for (int i = 0; i < 16; ++i)
        if (FRelays[size_t(i)])
            v |= 1u << i;
    return v;
}

// Overwrites all 16 flags, so a relay whose bit is clear leaves the set; bits 16 and up are
// ignored.
void TPDeviceLib::TRelays::Decode(uint32_t Value)
{
    for (int i = 0; i < 16; ++i)
        FRelays[size_t(i)] = tarnMath::Get_Bit(Value, uint8_t(i));
}

bool TPDeviceLib::TRelays::Get_Items(int Relay) const
{
    return Relay >= 1 && Relay <= 16 && FRelays[size_t(Relay - 1)];
}

void TPDeviceLib::TRelays::Set_Items(int Relay, bool Value)
{
    if (Relay >= 1 && Relay <= 16)
        FRelays[size_t(Relay - 1)] = Value;
}

QString TPDeviceLib::TRelays::ToString(uint32_t Relay_Count, const QString& S) const
{
    // A count of 0 or above 16 means all 16 relays, which also keeps the index below inside the
    // array. With a count of 8, a set relay 9 is left out of the text.
    if (Relay_Count == 0 || Relay_Count > 16)
        Relay_Count = 16;
    QStringList items;
    for (uint32_t r = 1; r <= Relay_Count; ++r)
        if (FRelays[r - 1])
            items << S + QString::number(r);
    return tarnStr::Trim(items.join(QLatin1String(", ")));
}

// ---- day program windows

namespace {
QString TwoDigits(int v)
{
    return tarnStr::Saga_Yanastir(v, 2, QLatin1Char('0'));
}

int TextNumber(const QString& s)
{
    const int64_t v = tarnMath::Str_Int(s, 0);
    // A number beyond the int range becomes 0 instead of being cut to its low bits.
    return v >= INT32_MIN && v <= INT32_MAX ? int(v) : 0;
}

// "8:30" gives 8 and 30, "8" gives 8 and 0. A part such as 25 for the hour is stored as it is and
// makes IsCorrect fail later.
void TimeFromString(const QString& Value, int& Hour, int& Min)
{
    const QStringList parts = Value.split(QLatin1Char(':'));
    Hour = parts.size() > 0 ? TextNumber(parts[0]) : 0;
    Min = parts.size() > 1 ? TextNumber(parts[1]) : 0;
}
}

QString TPDeviceLib::TRelayLib::TRelayInfo::BeginTime_ToString() const
{
    return TwoDigits(Hour1) + ":" + TwoDigits(Min1);
}

QString TPDeviceLib::TRelayLib::TRelayInfo::EndTime_ToString() const
{
    return TwoDigits(Hour2) + ":" + TwoDigits(Min2);
}

void TPDeviceLib::TRelayLib::TRelayInfo::BeginTime_FromString(const QString& Value)
{
    TimeFromString(Value, Hour1, Min1);
}

void TPDeviceLib::TRelayLib::TRelayInfo::EndTime_FromString(const QString& Value)
{
    TimeFromString(Value, Hour2, Min2);
}

void TPDeviceLib::TRelayLib::TRelayInfo::Relay_Num_FromString(const QString& Value)
{
    const int n = TextNumber(Value);
    // Any number outside 1 to 17 becomes 0, which IsCorrect rejects.
    Relay = n >= 1 && n <= 17 ? n : 0;
}

bool TPDeviceLib::TRelayLib::TRelayInfo::IsCorrect()
{
    if (Hour1 < 0 || Hour1 > 23 || Hour2 < 0 || Hour2 > 23 || Min1 < 0 || Min1 > 59 || Min2 < 0 || Min2 > 59 ||
        Relay < 1 || Relay > 17)
        return false;
    // Minutes of the day: 18:00 to 08:00 gives 1080 and 480, so the ends are swapped in place and
    // the window becomes 08:00 to 18:00. A caller that must leave the stored window alone tests a
    // copy, as Encoded does.
    const int b = Hour1 * 60 + Min1, e = Hour2 * 60 + Min2;
    if (b == e)
        return false;
    if (e < b) {
        std::swap(Hour1, Hour2);
        std::swap(Min1, Min2);
    }
    return true;
}

void TPDeviceLib::TRelayLib::TRelayInfo::EncodeWire(TBytes& Buffer) const
{
    // Relay bits 1 to 3 sit above the five hour bits, and relay bit 0 tops the end hour. Relay 5
    // from 08:30 to 17:00 gives 48 1E 91 00 in hex; a cleared window gives four FF bytes.
    Buffer.push_back(uint8_t((((Relay >> 1) & 7) << 5) | Hour1));
    Buffer.push_back(uint8_t(Min1));
    Buffer.push_back(uint8_t((Relay & 1) << 7 | Hour2));
    Buffer.push_back(uint8_t(Min2));
}

void TPDeviceLib::TRelayLib::TRelayInfo::DecodeWire(const uint8_t* b)
{
    Hour1 = b[0] & 0x1F;
    Min1 = b[1];
    Hour2 = b[2] & 0x1F;
    Min2 = b[3];
    // The mask 14 drops the hour bit that the shift brings into bit 0. With 48 and 91 in hex this
    // gives 4 | 1, relay 5 again.
    Relay = ((b[0] >> 4) & 14) | (b[2] >> 7);
}

// ---- window blocks

namespace {

using TWindow = TPDeviceLib::TRelayLib::TRelayInfo;

// A block starts with the count of its windows still alive; each window follows the
// block's address.
struct TWindowBlock
{
    std::atomic<int64_t> Live;
};

struct TWindowSlot
{
    // Lets operator delete find the block from nothing but the window's address.
    TWindowBlock* Block;
    alignas(TWindow) unsigned char Window[sizeof(TWindow)];
};

// The block head rounded up to a multiple of the slot alignment, so that the first slot, and with
// it every later one, is aligned.
constexpr size_t windowHeader =
    (sizeof(TWindowBlock) + alignof(TWindowSlot) - 1) / alignof(TWindowSlot) * alignof(TWindowSlot);

TWindowSlot* windowSlots(TWindowBlock* Block)
{
    return reinterpret_cast<TWindowSlot*>(reinterpret_cast<unsigned char*>(Block) + windowHeader);
}

// Room for Count windows, none built yet; the block counts them all as alive.
TWindowBlock* newWindowBlock(int64_t Count)
{
    void* room = ::operator new(windowHeader + size_t(Count) * sizeof(TWindowSlot));
    auto* block = ::new (room) TWindowBlock{Count};
    TWindowSlot* cells = windowSlots(block);
    for (int64_t i = 0; i < Count; ++i)
        cells[i].Block = block;
    return block;
}

} // namespace

// The size can be ignored because the class is final. A single window becomes a block of one, so
// operator delete needs no special case for it.
void* TPDeviceLib::TRelayLib::TRelayInfo::operator new(size_t)
{
    return windowSlots(newWindowBlock(1))->Window;
}

void TPDeviceLib::TRelayLib::TRelayInfo::operator delete(void* Window) noexcept
{
    if (!Window)
        return;
    auto* slot = reinterpret_cast<TWindowSlot*>(static_cast<unsigned char*>(Window) - offsetof(TWindowSlot, Window));
    TWindowBlock* block = slot->Block;
    // Whoever takes the count from 1 to 0 frees the block. The acquire-release order makes the
    // other threads' work on their windows finish before the memory goes.
    if (block->Live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~TWindowBlock();
        ::operator delete(block);
    }
}

std::vector<std::unique_ptr<TPDeviceLib::TRelayLib::TRelayInfo>>
TPDeviceLib::TRelayLib::TRelayInfo::New_Windows(int64_t Count)
{
    std::vector<std::unique_ptr<TRelayInfo>> out;
    if (Count <= 0)
        return out;
    // Reserving before the block exists keeps emplace_back from throwing halfway, which would
    // leave the count waiting for windows that were never built.
    out.reserve(size_t(Count));
    TWindowBlock* block = newWindowBlock(Count);
    TWindowSlot* cells = windowSlots(block);
    // The global placement new builds in the slot and bypasses the class's own operator new, which
    // would allocate another block.
    for (int64_t i = 0; i < Count; ++i)
        out.emplace_back(::new (cells[i].Window) TRelayInfo);
    return out;
}

// ---- day program

void TPDeviceLib::TRelayLib::TRelays::FillUpTo(int64_t N)
{
    if (Count() >= N)
        return;
    for (std::unique_ptr<TRelayInfo>& w : TRelayInfo::New_Windows(N - Count())) {
        // Ownership is released only after Add has returned, so a window is still freed if Add
        // throws.
        Add(w.get());
        w.release();
    }
}

void TPDeviceLib::TRelayLib::TRelays::Assign(TRelays& ARelays)
{
    FillUpTo(100);
    ARelays.FillUpTo(100);
    FillUpTo(ARelays.Count());
    for (int64_t i = 0; i < ARelays.Count(); ++i)
        Get_Item(i)->Assign(*ARelays[i]);
}

// Resets the windows but keeps them in the list, so the count does not change.
void TPDeviceLib::TRelayLib::TRelays::Clear_Relays()
{
    for (int64_t i = 0; i < Count(); ++i)
        Get_Item(i)->Clear();
}

namespace {

// The order of a sorted day: begin, then end, then relay. Valid windows equal in it
// are equal in every field.
bool windowBefore(const TPDeviceLib::TRelayLib::TRelayInfo& a, const TPDeviceLib::TRelayLib::TRelayInfo& b)
{
    const int ab = a.Hour1 * 60 + a.Min1, bb = b.Hour1 * 60 + b.Min1;
    if (ab != bb)
        return ab < bb;
    const int ae = a.Hour2 * 60 + a.Min2, be = b.Hour2 * 60 + b.Min2;
    if (ae != be)
        return ae < be;
    return a.Relay < b.Relay;
}

} // namespace

void TPDeviceLib::TRelayLib::TRelays::Sort()
{
    // Valid windows move forward in their order, each into the first invalid slot.
    int64_t firstInvalid = -1;
    int64_t valid = 0;
    for (int64_t i = 0; i < Count(); ++i) {
        TRelayInfo* w = Get_Item(i);
        if (w->IsCorrect()) {
            if (firstInvalid >= 0) {
                // With slot 0 invalid and slots 1 and 2 valid, window 1 moves to slot 0 and window
                // 2 to slot 1, leaving slot 2 as the first invalid one.
                Get_Item(firstInvalid)->Assign(*w);
                w->Clear();
                ++firstInvalid; // every slot up to i is invalid now
            }
            ++valid;
        } else if (firstInvalid < 0) {
            firstInvalid = i;
        }
    }
    // The valid windows now fill the first slots, so only these are ordered. The swap exchanges
    // contents, not list entries: a pointer to a window may show another window's values
    // afterwards.
    for (int64_t i = 0; i < valid; ++i)
        for (int64_t j = i + 1; j < valid; ++j)
            if (windowBefore(*Get_Item(j), *Get_Item(i)))
                std::swap(*Get_Item(i), *Get_Item(j));
}

TBytes TPDeviceLib::TRelayLib::TRelays::Encode_Day(uint8_t Day)
{
    // The loop reads exactly 100 windows, so a shorter day is filled up first; 100 windows of 4
    // bytes and the day byte make 401. They go out in their present order, without a validity
    // test.
    FillUpTo(100);
    TBytes out;
    out.reserve(401);
    for (int64_t i = 0; i < 100; ++i)
        Get_Item(i)->EncodeWire(out);
    out.push_back(Day);
    return out;
}

void TPDeviceLib::TRelayLib::TRelays::Decode_Day(const TBytes& Reply)
{
    Clear();
    // Leftover bytes short of a full window are ignored. An unused window of FF bytes has begin
    // hour 31 and is skipped, so the day may end up with fewer than 100 windows.
    for (size_t o = 0; o + 4 <= Reply.size(); o += 4)
        if ((Reply[o] & 0x1F) < 24)
            Add()->DecodeWire(&Reply[o]);
}

// ---- week program

TPDeviceLib::TRelayLib::TRelaysWeekList::TDays::TDays()
{
    for (int d = 0; d < 7; ++d)
        Add();
}

TPDeviceLib::TRelayLib::TRelaysWeekList::TDays::TDays(const TDays& Source)
{
    for (const TRelays* from : Source) {
        TRelays* day = Add();
        // The new day is still empty, so this one call takes all its windows from a single block.
        day->FillUpTo(std::max<int64_t>(100, from->Count()));
        for (int64_t i = 0; i < from->Count(); ++i)
            day->Get_Item(i)->Assign(*from->Get_Item(i));
    }
}

void TPDeviceLib::TRelayLib::TRelaysWeekList::Assign(const TRelaysWeekList& A)
{
    if (&A == this)
        return;
    TDays& days = FDays.Write();
    // Write rather than Read, because a day's Assign may add windows to its source too.
    TDays& from = A.FDays.Write();
    for (int64_t d = 0; d < 7 && d < days.Count() && d < from.Count(); ++d)
        days[d]->Assign(*from[d]);
}

TBytes TPDeviceLib::TRelayLib::TRelaysWeekList::Encode()
{
    // The non-const Get_Item detaches shared days before Sort changes them.
    for (int64_t d = 1; d <= 7 && d <= Count(); ++d)
        Get_Item(d - 1)->Sort();
    return Encoded();
}

TBytes TPDeviceLib::TRelayLib::TRelaysWeekList::Encoded() const
{
    TFIFOBytes out;
    std::vector<TRelayInfo> valid;
    valid.reserve(100);
    for (int64_t d = 1; d <= 7 && d <= Count(); ++d) {
        const TRelays* day = Get_Item(d - 1);
        valid.clear();
        for (int64_t i = 0; i < day->Count(); ++i) {
            // A copy, since IsCorrect may swap begin and end and this method must not alter the
            // day.
            TRelayInfo w = *day->Get_Item(i);
            if (w.IsCorrect())
                valid.push_back(w);
        }
        std::sort(valid.begin(), valid.end(), windowBefore);
        TFIFOBytes block;
        for (const TRelayInfo& w : valid)
            for (int v : {w.Hour1, w.Min1, w.Hour2, w.Min2, w.Relay})
                block.AddInt32(v);
        // Each day is its number, its window count and a block of 20 bytes per window; a day
        // without valid windows is still written, with count 0.
        out.AddByte(uint8_t(d));
        out.AddInt32(int32_t(valid.size()));
        out.AddBytes(block.ToBytes());
    }
    return out.ToBytes();
}

void TPDeviceLib::TRelayLib::TRelaysWeekList::Decode(const TBytes& Decoded_Buffer)
{
    TFIFOBytes in;
    in.WriteBuffer(Decoded_Buffer);
    for (int64_t d = 1; d <= 7 && d <= Count(); ++d) {
        TRelays* day = Get_Item(d - 1);
        day->Clear();
        if (in.Size() > 0 && in.GetByte() == d) {
            const int32_t n = in.GetInt32();
            TFIFOBytes block;
            // The block is taken out before the count is tested, so a day with a refused count
            // stays empty without its windows being read as the next day.
            block.WriteBuffer(in.GetBytes());
            if (n >= 1 && n <= 100)
                for (int32_t i = 0; i < n; ++i) {
                    TRelayInfo* w = day->Add();
                    w->Hour1 = block.GetInt32();
                    w->Min1 = block.GetInt32();
                    w->Hour2 = block.GetInt32();
                    w->Min2 = block.GetInt32();
                    w->Relay = block.GetInt32() & 0xFF;
                }
        }
        day->FillUpTo(100);
    }
}

// ---- trigger table

TBytes TRelayTriggers::Encode() const
{
    TBytes out;
    out.reserve(96);
    for (const TRelayTrigger& t : Items) {
        out.push_back(t.Trigger ? 1 : 0);
        out.push_back(t.Relay_Num);
        tarnBytes::AddBytes(out, tarnBytes::Sayisal_Veri(int64_t(t.Duration), 4, false));
    }
    return out;
}

void TRelayTriggers::Decode(const TBytes& Bytes)
{
    for (size_t n = 0; n < Items.size(); ++n) {
        // Six bytes per trigger: item 2 has its flag at 12, its relay at 13 and its duration at 14
        // to 17. A flag past the end reads as false.
        const size_t o = n * 6;
        Items[n].Trigger = o < Bytes.size() && Bytes[o] != 0;
        Items[n].Relay_Num = uint8_t(uint64_t(tarnBytes::Veri_Sayisal(Bytes, int(o + 1), 1, false)));
        Items[n].Duration = uint32_t(uint64_t(tarnBytes::Veri_Sayisal(Bytes, int(o + 2), 4, false)));
    }
}
