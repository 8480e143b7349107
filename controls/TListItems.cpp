/*
 * Keeps the rows of a list view and tells the view about changes to them. A row reaches the view
 * through its list (FOwner->FOwner), so a row outside a list changes silently. Adding goes through
 * Insert and emptying through Delete, which leaves the view's item index and scroll range to be
 * kept right in those two places.
 */
#include "controls/TListItems.h"

#include "controls/TWexoListView.h"

int TListItem::Index() const
{
    return FOwner ? FOwner->IndexOf(this) : -1;
}

void TListItem::SetSelected(bool Value)
{
    if (FSelected == Value)
        return;
    FSelected = Value;
    if (FOwner && FOwner->FOwner)
        FOwner->FOwner->ItemSelectionChanged(this, Value);
}

void TListItem::SetChecked(bool Value)
{
    if (FChecked == Value)
        return;
    FChecked = Value;
    if (FOwner && FOwner->FOwner) {
        TWexoListView* view = FOwner->FOwner;
        view->viewport()->update();
        if (view->OnItemChecked)
            view->OnItemChecked(view, this);
    }
}

void TListItem::Assign(const TListItem* Source)
{
    if (!Source)
        return;
    Caption = Source->Caption;
    SubItems = Source->SubItems;
    SubItemImages = Source->SubItemImages;
    ImageIndex = Source->ImageIndex;
    Data = Source->Data;
    // Written straight to the field, so copying a check mark neither repaints the view nor raises
    // OnItemChecked.
    FChecked = Source->FChecked;
}

TListItems::~TListItems()
{
    // Cut off first, so that whatever happens while the rows are destroyed no longer reaches the
    // view.
    FOwner = nullptr;
    FItems.clear();
}

int TListItems::IndexOf(const TListItem* Item) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == Item)
            return int(i);
    return -1;
}

TListItem* TListItems::Add()
{
    return Insert(Count());
}

TListItem* TListItems::Insert(int Index)
{
    Index = std::clamp(Index, 0, Count());
    auto item = std::make_unique<TListItem>();
    item->FOwner = this;
    TListItem* raw = item.get();
    FItems.insert(FItems.begin() + Index, std::move(item));
    if (FOwner) {
        // The focus stays on the same row: with item index 3, an insert at 1 or at 3 makes it 4,
        // an insert at 4 leaves it.
        if (FOwner->FItemIndex >= Index)
            ++FOwner->FItemIndex;
        FOwner->UpdateScroll();
        FOwner->viewport()->update();
    }
    return raw;
}

void TListItems::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    // Told while the row is still in the list, so its Index() is still valid in the view.
    if (FOwner)
        FOwner->ItemRemoving(FItems[size_t(Index)].get());
    // the row's own object goes with it
    std::unique_ptr<TListItem> gone = std::move(FItems[size_t(Index)]);
    // Out of the list before it is destroyed, so code run by the owned object's destructor finds a
    // list without this row.
    FItems.erase(FItems.begin() + Index);
    gone.reset();
    if (FOwner) {
        FOwner->UpdateScroll();
        FOwner->viewport()->update();
    }
}

void TListItems::Clear()
{
    while (!FItems.empty())
        Delete(Count() - 1);
}
