#pragma once
// The one owning list of objects. Every item in it belongs to the list: Delete,
// Clear and the destructor free it (an error its destructor throws is swallowed);
// Add(Item) and Insert(Index, Item) take it over; Delete_NoFree, Extract and Remove
// hand it back. Writing a slot (Set_Item) replaces the pointer without freeing the
// old item. Slots may hold null.
//
// Subclasses add fields and operations but keep these rules. The destructor runs
// TList<T>::Clear; a subclass that overrides Clear calls it from its own destructor.

#include "core/Exception.h"
#include "core/tarnSistem.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

template <class T>
class TList
{
public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    virtual ~TList() { TList::Clear(); }

    int Count() const { return int(FItems.size()); }

    T* Get_Item(int64_t Index) const
    {
        check(Index);
        return FItems[size_t(Index)];
    }
    void Set_Item(int64_t Index, T* Value)
    {
        check(Index);
        FItems[size_t(Index)] = Value;
    }
    T* Items(int64_t Index) const { return Get_Item(Index); }
    T* operator[](int64_t Index) const { return Get_Item(Index); }

    // Creates a new item and appends it.
    T* Add()
    {
        int64_t i;
        return Add(i);
    }
    T* Add(int64_t& Index)
    {
        T* item = adopt(Count());
        Index = Count() - 1;
        return item;
    }
    T* Add(T* Item)
    {
        FItems.push_back(Item);
        return Item;
    }
    T* AddFirst(int64_t& Index)
    {
        Index = 0;
        return adopt(0);
    }
    // Creates a new item before Dest_Item, or first when Dest_Item is not in the list.
    T* Insert(T* Dest_Item, int64_t& Index)
    {
        Index = std::max<int64_t>(Find(Dest_Item), 0);
        return adopt(Index);
    }
    // A negative index counts as 0; on an empty list the item is appended whatever
    // the index; above the count otherwise the list's index error.
    T* Insert(int64_t Index, T* Item)
    {
        FItems.insert(FItems.begin() + ptrdiff_t(insertPos(Index)), Item);
        return Item;
    }
    T* Insert_Create(int64_t Index) { return adopt(insertPos(Index)); }

    // By identity; -1 when absent.
    int64_t Find(const T* Item) const
    {
        auto it = std::find(FItems.begin(), FItems.end(), Item);
        return it == FItems.end() ? -1 : int64_t(it - FItems.begin());
    }

    // An index at or above the count is ignored; a negative one is an index error.
    void Delete(int64_t Index)
    {
        if (!inDeleteRange(Index))
            return;
        // The slot is cleared before the item is freed and removed afterwards, so a
        // destructor that looks at the list finds neither a dangling item nor a shift.
        T* item = FItems[size_t(Index)];
        FItems[size_t(Index)] = nullptr;
        tarnSistem::FreeAndNilSafe(item);
        if (Index < int64_t(FItems.size()))
            FItems.erase(FItems.begin() + ptrdiff_t(Index));
    }
    void Delete_NoFree(int64_t Index)
    {
        if (inDeleteRange(Index))
            FItems.erase(FItems.begin() + ptrdiff_t(Index));
    }

    // Frees every item, first to last, then empties the list.
    virtual void Clear()
    {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i])
                tarnSistem::FreeAndNilSafe(FItems[i]);
        FItems.clear();
        FItems.shrink_to_fit();
    }

    // The plain pointer-list operations: none of them frees an item.
    int64_t IndexOf(const T* Item) const { return Find(Item); }
    T* First() const { return Get_Item(0); }
    T* Last() const { return Get_Item(int64_t(Count()) - 1); }
    void Exchange(int64_t Index1, int64_t Index2)
    {
        check(Index1);
        check(Index2);
        std::swap(FItems[size_t(Index1)], FItems[size_t(Index2)]);
    }
    void Move(int64_t CurIndex, int64_t NewIndex)
    {
        if (CurIndex == NewIndex)
            return;
        check(NewIndex);
        T* item = Get_Item(CurIndex);
        FItems.erase(FItems.begin() + ptrdiff_t(CurIndex));
        FItems.insert(FItems.begin() + ptrdiff_t(NewIndex), item);
    }
    // Takes the first slot holding Item out of the list; its former index, or -1.
    int64_t Remove(const T* Item)
    {
        int64_t i = Find(Item);
        if (i >= 0)
            FItems.erase(FItems.begin() + ptrdiff_t(i));
        return i;
    }
    // Remove, giving the item back (null when absent).
    T* Extract(T* Item) { return Remove(Item) >= 0 ? Item : nullptr; }
    // Compare returns below 0, 0 or above 0 as the pointer list's sort compare does.
    template <class Compare>
    void Sort(Compare Cmp)
    {
        std::stable_sort(FItems.begin(), FItems.end(), [&](T* a, T* b) { return Cmp(a, b) < 0; });
    }

    typename std::vector<T*>::const_iterator begin() const { return FItems.begin(); }
    typename std::vector<T*>::const_iterator end() const { return FItems.end(); }

protected:
    [[noreturn]] static void Error(int64_t Index)
    {
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    }

private:
    void check(int64_t Index) const
    {
        if (Index < 0 || Index >= int64_t(FItems.size()))
            Error(Index);
    }
    size_t insertPos(int64_t Index) const
    {
        if (FItems.empty() || Index < 0)
            return 0;
        if (Index > int64_t(FItems.size()))
            Error(Index);
        return size_t(Index);
    }
    // A new item at pos; freed again when the insert fails.
    T* adopt(int64_t pos)
    {
        auto item = std::make_unique<T>();
        FItems.insert(FItems.begin() + ptrdiff_t(pos), item.get());
        return item.release();
    }
    bool inDeleteRange(int64_t Index) const
    {
        if (Index < 0)
            Error(Index);
        return Index < int64_t(FItems.size());
    }

    std::vector<T*> FItems;
};
