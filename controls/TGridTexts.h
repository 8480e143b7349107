#pragma once
// The texts of a grid's cells, each distinct text held once: a cell keeps the 32-bit
// number of its text. A long listing repeats few texts (dates, names, doors), and the
// ones that do not repeat (times of passages) are kept side by side in large blocks,
// without a string's own header and allocation. Main thread only.

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TGridTexts
{
public:
    using TId = uint32_t;
    static constexpr TId Null = 0;  // nothing written: reads as a null text
    static constexpr TId Empty = 1; // an empty text

    TGridTexts();
    TGridTexts(const TGridTexts&) = delete;
    TGridTexts& operator=(const TGridTexts&) = delete;

    // The number of Text, held once more (Null and Empty are never counted).
    TId Add(QStringView Text);
    TId Add(const QString& Text) { return Text.isNull() ? Null : Add(QStringView(Text)); }
    void Retain(TId Id);
    // One holder less; the text goes with the last.
    void Release(TId Id);
    QString Text(TId Id) const;
    // Valid until the next Add or Release.
    QStringView View(TId Id) const;
    // Distinct texts held.
    size_t Count() const { return FLive; }
    // Every text goes at once, whoever holds it.
    void Clear();

private:
    struct TEntry
    {
        uint64_t At = 0;   // character position in the blocks
        uint32_t Size = 0;
        uint32_t Refs = 0; // 0: free
    };
    static constexpr uint32_t Block_Chars = uint32_t(1) << 20;
    static constexpr uint32_t No_Slot = 0;
    static constexpr uint32_t Gone = UINT32_MAX;

    static size_t Hash(QStringView Text);
    const char16_t* Chars(const TEntry& E) const;
    uint64_t Store(QStringView Text);
    void Grow_Slots();
    void Compact();

    std::vector<TEntry> FEntries;          // by number; 0 and 1 stand for Null and Empty
    std::vector<TId> FFree;                // numbers to give again
    std::vector<uint32_t> FSlots;          // open addressing by the text's hash: number, No_Slot or Gone
    size_t FUsedSlots = 0;                 // numbers and Gone marks
    std::vector<std::unique_ptr<char16_t[]>> FBlocks;
    size_t FCurrent = SIZE_MAX;            // the regular block being filled (a long text gets its own)
    uint32_t FBlockUsed = 0;               // characters used of it
    uint64_t FGarbage = 0;                 // characters of texts that went
    uint64_t FChars = 0;                   // characters of texts held
    size_t FLive = 0;
};
