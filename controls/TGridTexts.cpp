/*
 * Keeps one copy of each distinct text and hands out small ids with a reference count. Add looks
 * the text up in an open-addressed hash table (FSlots) that holds ids, and Store puts the
 * characters of new ones into large blocks. Each Add or Retain of a non-empty text needs one
 * Release; the last one frees the id for reuse and leaves its characters as garbage until Compact
 * or Clear. Null and Empty have no stored characters and are not counted.
 */
#include "controls/TGridTexts.h"

#include <QHashFunctions>

#include <cstring>

TGridTexts::TGridTexts()
{
    // The first two entries are placeholders for the reserved ids, so real texts start at 2.
    FEntries.resize(2);
}

size_t TGridTexts::Hash(QStringView Text)
{
    return qHash(Text, 0);
}

// At holds the block index in its upper 32 bits and the offset in the lower: 0x0000000300000010 is
// block 3, character 16. No terminator is stored, so the pointer is usable only together with
// Size.
const char16_t* TGridTexts::Chars(const TEntry& E) const
{
    return FBlocks[size_t(E.At >> 32)].get() + (E.At & 0xFFFFFFFFu);
}

uint64_t TGridTexts::Store(QStringView Text)
{
    const auto n = uint32_t(Text.size());
    size_t block;
    uint32_t offset = 0;
    if (n > Block_Chars / 4) {
        // a long text gets a block of its own; the regular one keeps filling
        FBlocks.push_back(std::make_unique<char16_t[]>(n));
        block = FBlocks.size() - 1;
    } else {
        // A text never spans two blocks. The tail given up here is shorter than a quarter block,
        // since longer texts went the other way.
        if (FCurrent == SIZE_MAX || FBlockUsed + n > Block_Chars) {
            FBlocks.push_back(std::make_unique<char16_t[]>(Block_Chars));
            FCurrent = FBlocks.size() - 1;
            FBlockUsed = 0;
        }
        block = FCurrent;
        offset = FBlockUsed;
        FBlockUsed += n;
    }
    std::memcpy(FBlocks[block].get() + offset, Text.utf16(), size_t(n) * sizeof(char16_t));
    return (uint64_t(block) << 32) | offset;
}

void TGridTexts::Grow_Slots()
{
    // room for twice the texts held, at least 1024 slots, the Gone marks dropped
    size_t size = 1024;
    // The size stays a power of two, as the masks require. With 513 live texts it goes from 1024
    // to 4096; with 200 it stays at 1024 and only the Gone marks vanish.
    while (size < FLive * 4)
        size *= 2;
    std::vector<uint32_t>(size, No_Slot).swap(FSlots);
    FUsedSlots = 0;
    const size_t mask = size - 1;
    for (TId id = 2; id < FEntries.size(); ++id) {
        const TEntry& e = FEntries[id];
        if (!e.Refs)
            continue;
        size_t i = Hash(QStringView(Chars(e), qsizetype(e.Size))) & mask;
        while (FSlots[i] != No_Slot)
            i = (i + 1) & mask;
        FSlots[i] = id;
        ++FUsedSlots;
    }
}

TGridTexts::TId TGridTexts::Add(QStringView Text)
{
    if (Text.isEmpty())
        return Empty;
    if (FSlots.empty())
        Grow_Slots();
    const auto n = uint32_t(Text.size());
    const size_t mask = FSlots.size() - 1;
    size_t i = Hash(Text) & mask;
    size_t gone = SIZE_MAX;
    for (;; i = (i + 1) & mask) {
        const uint32_t s = FSlots[i];
        if (s == No_Slot)
            break;
        // The search goes on past a freed slot, because the text may sit further along; stopping
        // here could store it twice. The first such slot is remembered for reuse.
        if (s == Gone) {
            if (gone == SIZE_MAX)
                gone = i;
            continue;
        }
        TEntry& e = FEntries[s];
        if (e.Size == n && std::memcmp(Chars(e), Text.utf16(), size_t(n) * sizeof(char16_t)) == 0) {
            ++e.Refs;
            return s;
        }
    }
    TId id;
    if (!FFree.empty()) {
        id = FFree.back();
        FFree.pop_back();
    } else {
        id = TId(FEntries.size());
        FEntries.emplace_back();
    }
    FEntries[id] = TEntry{Store(Text), n, 1};
    if (gone != SIZE_MAX) {
        // A Gone slot is already counted in FUsedSlots, so reusing it leaves the count alone.
        FSlots[gone] = id;
    } else {
        FSlots[i] = id;
        ++FUsedSlots;
    }
    ++FLive;
    FChars += n;
    // Keeping at least half the slots at No_Slot makes sure that every probe ends.
    if (FUsedSlots * 2 > FSlots.size())
        Grow_Slots();
    return id;
}

void TGridTexts::Retain(TId Id)
{
    if (Id > Empty)
        ++FEntries[Id].Refs;
}

void TGridTexts::Release(TId Id)
{
    if (Id <= Empty)
        return;
    TEntry& e = FEntries[Id];
    if (--e.Refs > 0)
        return;
    const size_t mask = FSlots.size() - 1;
    // The slot is found by hashing the characters, so this must come before the entry is reset.
    size_t i = Hash(QStringView(Chars(e), qsizetype(e.Size))) & mask;
    while (FSlots[i] != Id)
        i = (i + 1) & mask;
    // Marked Gone rather than No_Slot, which would cut off texts that were placed beyond this
    // slot.
    FSlots[i] = Gone;
    FGarbage += e.Size;
    FChars -= e.Size;
    e = TEntry{};
    FFree.push_back(Id);
    if (--FLive == 0) {
        // nothing left: the memory goes back
        Clear();
        return;
    }
    // Compacts only when garbage outweighs the live characters and exceeds one block, so small
    // pools are not copied over and over.
    if (FGarbage > FChars && FGarbage > Block_Chars)
        Compact();
}

// Swapping with fresh vectors gives the capacity back, which clear() would not. Ids handed out
// earlier are void afterwards, as numbering restarts at 2.
void TGridTexts::Clear()
{
    std::vector<TEntry>(2).swap(FEntries);
    std::vector<TId>().swap(FFree);
    std::vector<uint32_t>().swap(FSlots);
    std::vector<std::unique_ptr<char16_t[]>>().swap(FBlocks);
    FCurrent = SIZE_MAX;
    FUsedSlots = 0;
    FBlockUsed = 0;
    FGarbage = 0;
    FChars = 0;
    FLive = 0;
}

// Copies the live texts into new blocks and changes only their At; ids and slots stay valid. The
// old blocks live until the end because the texts are read from them.
void TGridTexts::Compact()
{
    std::vector<std::unique_ptr<char16_t[]>> old;
    old.swap(FBlocks);
    FCurrent = SIZE_MAX;
    FBlockUsed = 0;
    for (TId id = 2; id < FEntries.size(); ++id) {
        TEntry& e = FEntries[id];
        if (!e.Refs)
            continue;
        const char16_t* from = old[size_t(e.At >> 32)].get() + (e.At & 0xFFFFFFFFu);
        e.At = Store(QStringView(from, qsizetype(e.Size)));
    }
    FGarbage = 0;
}

QString TGridTexts::Text(TId Id) const
{
    if (Id == Null)
        return QString();
    if (Id == Empty)
        return QStringLiteral("");
    const TEntry& e = FEntries[Id];
    return QString(reinterpret_cast<const QChar*>(Chars(e)), qsizetype(e.Size));
}

// Points straight into a block without copying, so it must not be kept across a Release or Clear,
// which can free that block. Text returns a copy instead.
QStringView TGridTexts::View(TId Id) const
{
    if (Id <= Empty)
        return {};
    const TEntry& e = FEntries[Id];
    return QStringView(Chars(e), qsizetype(e.Size));
}
