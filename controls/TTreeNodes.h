#pragma once
// Nodes of a tree control, as the original platform's tree kept them: every node
// knows its parent, level and children; the collection addresses all nodes by an
// absolute index in depth-first order.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TTreeNodes;
class TTarnTreeView;

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };

class TTreeNode {
public:
    QString Text;
    void* Data = nullptr;
    int ImageIndex = -1;
    int SelectedIndex = -1;
    int StateIndex = -1;
    // Shown while the node is expanded (the plain image when -1).
    int ExpandedImageIndex = -1;
    // A disabled node is drawn in the grey text colour; it can still be selected.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);

    TTreeNode* Parent() const { return FParent; }
    int Level() const;
    int Count() const { return int(FChildren.size()); }
    bool HasChildren() const { return !FChildren.empty(); }
    TTreeNode* Item(int Index) const { return FChildren.at(size_t(Index)).get(); }
    TTreeNode* getFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front().get(); }
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    // Position among its siblings.
    int Index() const;
    int AbsoluteIndex() const;
    TTreeNodes* Owner() const { return FOwner; }
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool Value);
    void Expand(bool Recurse);
    void Collapse(bool Recurse);
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value);
    bool IsVisible() const;
    void MakeVisible();
    // Takes over text, data and images (not the children).
    void Assign(const TTreeNode* Source);
    void Delete();
    void DeleteChildren();

private:
    friend class TTreeNodes;
    friend class TTarnTreeView;
    TTreeNodes* FOwner = nullptr;
    TTreeNode* FParent = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> FChildren;
    bool FExpanded = false;
    bool FSelected = false;
    bool FEnabled = true;
};

class TTreeNodes {
public:
    explicit TTreeNodes(TTarnTreeView* AOwner) : FOwner(AOwner) {}
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    TTarnTreeView* Owner() const { return FOwner; }
    int Count() const;
    // The node at an absolute index, depth first; throws for an index outside the nodes.
    TTreeNode* Item(int64_t Index) const;
    TTreeNode* operator[](int64_t Index) const { return Item(Index); }
    TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front().get(); }
    // The last node in index order (the last root's deepest last child); null when empty.
    TTreeNode* GetLastNode() const;
    // Every node, depth first.
    void ForEach(const std::function<void(TTreeNode*)>& F) const;

    // Last sibling of Sibling (a last root without one).
    TTreeNode* Add(TTreeNode* Sibling, const QString& S) { return AddObject(Sibling, S, nullptr); }
    TTreeNode* AddObject(TTreeNode* Sibling, const QString& S, void* Ptr);
    TTreeNode* AddFirst(TTreeNode* Sibling, const QString& S);
    TTreeNode* AddChild(TTreeNode* Parent, const QString& S) { return AddChildObject(Parent, S, nullptr); }
    TTreeNode* AddChildObject(TTreeNode* Parent, const QString& S, void* Ptr);
    TTreeNode* AddChildFirst(TTreeNode* Parent, const QString& S);
    // Before Node (a last root without one). Every add, insert and delete throws for a
    // node of another tree.
    TTreeNode* Insert(TTreeNode* Node, const QString& S);
    void Delete(TTreeNode* Node);
    void Clear();
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();

private:
    friend class TTreeNode;
    TTarnTreeView* FOwner;
    std::vector<std::unique_ptr<TTreeNode>> FRoots;
    int FUpdating = 0;

    std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(TTreeNode* Parent);
    TTreeNode* InsertAt(TTreeNode* Parent, size_t Pos, const QString& S, void* Ptr);
    // Throws for a node of another collection.
    void Check_Own(const TTreeNode* Node) const;
    void Deleting(TTreeNode* Node);
    void Changed();
};
