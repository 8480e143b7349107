#pragma once
// Rows of a report-style list control: a caption, sub-item texts and images, a data
// pointer, selection and focus, and an object the owner handed in that lives exactly
// as long as the row.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TListItems;
class TWexoListView;

class TListItem {
public:
    QString Caption;
    QStringList SubItems;
    std::vector<int> SubItemImages;  // by sub-item; -1 or missing: none
    int ImageIndex = -1;
    void* Data = nullptr;

    int Index() const;
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value);
    // The row's check box (shown when the view has check boxes).
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool Focused() const { return FFocused; }
    void SetFocused(bool Value) { FFocused = Value; }
    int SubItemImage(int I) const { return I >= 0 && size_t(I) < SubItemImages.size() ? SubItemImages[size_t(I)] : -1; }
    // Copies caption, sub-items, images, data and check mark (not the owned object).
    void Assign(const TListItem* Source);
    TListItems* Owner() const { return FOwner; }
    // Takes an object that goes when the row goes.
    template <class T>
    void Own(T* Obj)
    {
        FObject = Obj ? std::shared_ptr<void>(Obj) : nullptr;
    }
    const void* OwnedObject() const { return FObject.get(); }
    void TakeObjectOf(TListItem* Other) { FObject = std::move(Other->FObject); }

private:
    friend class TListItems;
    TListItems* FOwner = nullptr;
    bool FSelected = false;
    bool FChecked = false;
    bool FFocused = false;
    std::shared_ptr<void> FObject;
};

class TListItems {
public:
    explicit TListItems(TWexoListView* AOwner) : FOwner(AOwner) {}
    ~TListItems();
    TListItems(const TListItems&) = delete;
    TListItems& operator=(const TListItems&) = delete;

    int Count() const { return int(FItems.size()); }
    TListItem* Item(int Index) const { return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr; }
    TListItem* operator[](int Index) const { return Item(Index); }
    int IndexOf(const TListItem* Item) const;
    TListItem* Add();
    TListItem* Insert(int Index);
    void Delete(int Index);
    void Clear();

private:
    friend class TListItem;
    TWexoListView* FOwner;
    std::vector<std::unique_ptr<TListItem>> FItems;
};
