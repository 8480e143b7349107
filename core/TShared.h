#pragma once
// A value shared between holders until one of them writes: Read never copies, Write
// gives the holder a value of its own first (through T's copy constructor). The count
// is atomic, so holders on different threads may share a value; each holder itself is
// used by one thread at a time.

#include <atomic>
#include <utility>

template <class T>
class TShared
{
public:
    TShared() : FBlock(new TBlock) {}
    TShared(const TShared& Source) : FBlock(Source.FBlock) { FBlock->Ref.fetch_add(1, std::memory_order_relaxed); }
    TShared& operator=(const TShared& Source)
    {
        TShared taken(Source);
        std::swap(FBlock, taken.FBlock);
        return *this;
    }
    ~TShared() { release(FBlock); }

    const T& Read() const { return FBlock->Value; }
    T& Write()
    {
        // acquire: the other holders' last reads happen before this write
        if (FBlock->Ref.load(std::memory_order_acquire) != 1) {
            TShared own(Read(), 0);
            std::swap(FBlock, own.FBlock);
        }
        return FBlock->Value;
    }
    bool Shares(const TShared& Other) const { return FBlock == Other.FBlock; }

private:
    struct TBlock
    {
        TBlock() = default;
        explicit TBlock(const T& Source) : Value(Source) {}
        std::atomic<int> Ref{1};
        T Value;
    };

    TShared(const T& Source, int) : FBlock(new TBlock(Source)) {}

    static void release(TBlock* Block)
    {
        if (Block->Ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete Block;
    }

    TBlock* FBlock;
};
