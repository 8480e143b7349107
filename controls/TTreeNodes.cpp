/*
 * Keeps the nodes of a tree control in nested lists, where each parent owns its children and the
 * collection owns the roots. Positions are not stored: sibling and absolute indexes are found by
 * searching or walking whenever they are asked for. Additions check that the reference node
 * belongs here and meet in one insertion routine, while deletions tell the control about the whole
 * subtree before unlinking it. Structural and state changes end in a shared refresh, which is held
 * back between BeginUpdate and EndUpdate.
 */
#include "controls/TTreeNodes.h"

#include "controls/TTarnTreeView.h"
#include "core/Exception.h"

#include <algorithm>

int TTreeNode::Level() const
{
    int l = 0;
    for (const TTreeNode* p = FParent; p; p = p->FParent)
        ++l;
    return l;
}

// Searches the sibling list, so the cost grows with the number of siblings; a loop calling this
// for each of them is quadratic.
int TTreeNode::Index() const
{
    const auto& sibs = FOwner->SiblingsOf(FParent);
    for (size_t i = 0; i < sibs.size(); ++i)
        if (sibs[i].get() == this)
            return int(i);
    return -1;
}

TTreeNode* TTreeNode::getNextSibling() const
{
    const auto& sibs = FOwner->SiblingsOf(FParent);
    const int i = Index();
    return size_t(i + 1) < sibs.size() ? sibs[size_t(i + 1)].get() : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const
{
    const int i = Index();
    return i > 0 ? FOwner->SiblingsOf(FParent)[size_t(i - 1)].get() : nullptr;
}

// Counts nodes in walk order until this one turns up, and the walk still runs to its end. With
// root A, its child B and then root C, the results are 0, 1 and 2.
int TTreeNode::AbsoluteIndex() const
{
    int i = 0, found = -1;
    FOwner->ForEach([&](TTreeNode* n) {
        if (n == this)
            found = i;
        ++i;
    });
    return found;
}

void TTreeNode::SetExpanded(bool Value)
{
    if (FExpanded == Value)
        return;
    FExpanded = Value;
    FOwner->Changed();
}

void TTreeNode::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    FOwner->Changed();
}

// Each node whose state changes refreshes the control, so put large subtrees between BeginUpdate
// and EndUpdate.
void TTreeNode::Expand(bool Recurse)
{
    SetExpanded(true);
    if (Recurse)
        for (auto& c : FChildren)
            c->Expand(true);
}

void TTreeNode::Collapse(bool Recurse)
{
    SetExpanded(false);
    if (Recurse)
        for (auto& c : FChildren)
            c->Collapse(true);
}

void TTreeNode::SetSelected(bool Value)
{
    // With a control attached, selecting is left to it, because it holds the current node. The
    // flag is written here only when deselecting or when there is no control.
    if (Value && FOwner->Owner())
        FOwner->Owner()->SetSelected(this);
    else {
        FSelected = Value;
        if (!Value && FOwner->Owner() && FOwner->Owner()->Selected() == this)
            FOwner->Owner()->SetSelected(nullptr);
        FOwner->Changed();
    }
}

// Only the ancestors count: a root always passes, the node's own expansion is ignored, and so is
// the scroll position.
bool TTreeNode::IsVisible() const
{
    for (const TTreeNode* p = FParent; p; p = p->FParent)
        if (!p->FExpanded)
            return false;
    return true;
}

void TTreeNode::MakeVisible()
{
    // The flags are set directly, so one refresh covers all ancestors before the control scrolls
    // to the row.
    for (TTreeNode* p = FParent; p; p = p->FParent)
        p->FExpanded = true;
    FOwner->Changed();
    if (FOwner->Owner())
        FOwner->Owner()->ScrollTo(this);
}

void TTreeNode::Assign(const TTreeNode* Source)
{
    if (!Source)
        return;
    Text = Source->Text;
    // Only the pointer is copied, so both nodes then refer to the same data.
    Data = Source->Data;
    ImageIndex = Source->ImageIndex;
    SelectedIndex = Source->SelectedIndex;
    StateIndex = Source->StateIndex;
    ExpandedImageIndex = Source->ExpandedImageIndex;
    FEnabled = Source->FEnabled;
    FOwner->Changed();
}

void TTreeNode::Delete()
{
    FOwner->Delete(this);
}

void TTreeNode::DeleteChildren()
{
    // Every deletion shrinks this list, so the loop rereads its end instead of holding an
    // iterator.
    while (!FChildren.empty())
        FOwner->Delete(FChildren.back().get());
}

TTreeNodes::~TTreeNodes()
{
    FOwner = nullptr;  // no notifications while the tree goes
    FRoots.clear();
}

int TTreeNodes::Count() const
{
    int n = 0;
    ForEach([&](TTreeNode*) { ++n; });
    return n;
}

// Visits a parent before its children. F must not add or delete nodes, since that could invalidate
// the lists being iterated.
void TTreeNodes::ForEach(const std::function<void(TTreeNode*)>& F) const
{
    std::function<void(const std::vector<std::unique_ptr<TTreeNode>>&)> walk =
        [&](const std::vector<std::unique_ptr<TTreeNode>>& v) {
            for (const auto& n : v) {
                F(n.get());
                walk(n->FChildren);
            }
        };
    walk(FRoots);
}

TTreeNode* TTreeNodes::GetLastNode() const
{
    if (FRoots.empty())
        return nullptr;
    TTreeNode* n = FRoots.back().get();
    while (!n->FChildren.empty())
        n = n->FChildren.back().get();
    return n;
}

TTreeNode* TTreeNodes::Item(int64_t Index) const
{
    TTreeNode* found = nullptr;
    int64_t i = 0;
    // A negative index skips the walk and falls through to the throw.
    if (Index >= 0)
        ForEach([&](TTreeNode* n) {
            if (i++ == Index)
                found = n;
        });
    if (!found)
        throw EListError(QStringLiteral("Tree view index out of bounds (%1)").arg(Index));
    return found;
}

// Returns the live owning list, so inserting into it or erasing from it changes the tree itself.
std::vector<std::unique_ptr<TTreeNode>>& TTreeNodes::SiblingsOf(TTreeNode* Parent)
{
    return Parent ? Parent->FChildren : FRoots;
}

TTreeNode* TTreeNodes::InsertAt(TTreeNode* Parent, size_t Pos, const QString& S, void* Ptr)
{
    auto node = std::make_unique<TTreeNode>();
    node->FOwner = this;
    node->FParent = Parent;
    node->Text = S;
    node->Data = Ptr;
    // Taken before the move below, which leaves the smart pointer empty.
    TTreeNode* raw = node.get();
    auto& sibs = SiblingsOf(Parent);
    sibs.insert(sibs.begin() + ptrdiff_t(std::min(Pos, sibs.size())), std::move(node));
    Changed();
    return raw;
}

void TTreeNodes::Check_Own(const TTreeNode* Node) const
{
    // a node of another tree would be linked into that tree while this one reports it
    if (Node && Node->FOwner != this)
        throw EListError(QStringLiteral("Tree view node of another tree (%1)").arg(Node->Text));
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const QString& S, void* Ptr)
{
    Check_Own(Sibling);
    TTreeNode* parent = Sibling ? Sibling->FParent : nullptr;
    return InsertAt(parent, SiblingsOf(parent).size(), S, Ptr);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const QString& S)
{
    Check_Own(Sibling);
    return InsertAt(Sibling ? Sibling->FParent : nullptr, 0, S, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const QString& S, void* Ptr)
{
    Check_Own(Parent);
    return InsertAt(Parent, SiblingsOf(Parent).size(), S, Ptr);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const QString& S)
{
    Check_Own(Parent);
    return InsertAt(Parent, 0, S, nullptr);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* Node, const QString& S)
{
    Check_Own(Node);
    if (!Node)
        return AddObject(nullptr, S, nullptr);
    return InsertAt(Node->FParent, size_t(Node->Index()), S, nullptr);
}

// Reports children before their parent, while the whole subtree is still linked and alive.
void TTreeNodes::Deleting(TTreeNode* Node)
{
    for (auto& c : Node->FChildren)
        Deleting(c.get());
    if (FOwner)
        FOwner->NodeDeleting(Node);
}

void TTreeNodes::Delete(TTreeNode* Node)
{
    if (!Node)
        return;
    Check_Own(Node);
    Deleting(Node);
    auto& sibs = SiblingsOf(Node->FParent);
    auto it = std::find_if(sibs.begin(), sibs.end(), [&](const auto& p) { return p.get() == Node; });
    if (it != sibs.end()) {
        // Holds the node until the list has been erased from; its subtree is then freed at the end
        // of this block.
        std::unique_ptr<TTreeNode> gone = std::move(*it);
        sibs.erase(it);
    }
    Changed();
}

// Goes through Delete for each root, so the control hears of every node.
void TTreeNodes::Clear()
{
    while (!FRoots.empty())
        Delete(FRoots.back().get());
}

void TTreeNodes::EndUpdate()
{
    // Calls nest: after two BeginUpdate calls only the second EndUpdate refreshes. A surplus call
    // is ignored.
    if (FUpdating > 0 && --FUpdating == 0)
        Changed();
}

void TTreeNodes::Changed()
{
    if (FOwner && FUpdating == 0) {
        FOwner->UpdateScroll();
        FOwner->viewport()->update();
    }
}
