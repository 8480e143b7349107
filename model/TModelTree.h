#pragma once
// Walks and builds of the model trees whose nodes keep Code, Code_Parent, Group_Type,
// Children and Parent (doors, access groups).

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TModelTree
{
public:
    TModelTree() = delete;

    // A node kind in a set of kinds; an empty set takes every kind.
    template <class Set>
    static bool Type_In(const Set& Types, uint8_t Type)
    {
        return Types.empty() || Types.count(Type) > 0;
    }

    // Depth first over every node of the list and below; stops when Visit gives True.
    template <class List, class F>
    static bool Walk(const List& L, F&& Visit)
    {
        for (auto* n : L) {
            if (!n)
                continue;
            if (Visit(n))
                return true;
            if (Walk(n->Children, Visit))
                return true;
        }
        return false;
    }

    // The codes of every node below, depth first.
    template <class List>
    static void Collect_Codes(const List& L, std::vector<int64_t>& Codes)
    {
        Walk(L, [&](auto* n) {
            Codes.push_back(n->Code);
            return false;
        });
    }

    // A new node appended to Parent's children (bound to Parent) or to List, else Root;
    // its Item_No, its place in that list, is returned.
    template <class Node, class List>
    static int32_t Add_Node(Node* Parent, Node*& N, List* L, List& Root)
    {
        N = new Node;
        List* into = Parent ? &Parent->Children : (L ? L : &Root);
        if (Parent) {
            N->Code_Parent = Parent->Code;
            N->Parent = Parent;
        }
        into->Add(N);
        N->Item_No = into->Count() - 1;
        return N->Item_No;
    }

    // Frees the node out of its parent's list, or out of Root; False when not there.
    template <class Node, class List>
    static bool Remove_Node(Node* N, List& Root)
    {
        if (!N)
            return false;
        List& from = N->Parent ? N->Parent->Children : Root;
        const int64_t i = from.Find(N);
        if (i < 0)
            return false;
        from.Delete(i);
        return true;
    }

    // The node with this code whose child list is L: the owner of a list being loaded.
    template <class Node, class List>
    static Node* Owner_Of(const List& Root, const List* L, int64_t Code)
    {
        Node* found = nullptr;
        if (Code != 0)
            Walk(Root, [&](Node* n) {
                if (n->Code == Code && &n->Children == L)
                    found = n;
                return found != nullptr;
            });
        return found;
    }

    // Dest gets copies (Copied_From the original) of the nodes below the node with Code
    // (every node when Code is not positive) that Take accepts; the walk goes below the
    // kinds Has_Children allows. A node is below when its Code_Parent is Code or it lies
    // in the child list of one that is.
    template <class Node, class List>
    static void Copy_Below(const List& Source, List& Dest, int64_t Code, const std::function<bool(const Node&)>& Take,
                           const std::function<bool(uint8_t)>& Has_Children)
    {
        Dest.Clear();
        std::function<void(const List&, bool)> visit = [&](const List& L, bool Inside) {
            for (Node* n : L) {
                if (!n)
                    continue;
                const bool below = Inside || Code <= 0 || n->Code_Parent == Code;
                if (below && Take(*n)) {
                    Node* c = Dest.Add(new Node);
                    c->Assign(*n);
                    c->Copied_From = n;
                }
                if (Has_Children(n->Group_Type))
                    visit(n->Children, below);
            }
        };
        visit(Source, false);
    }

    // Rows read in display order, kept by parent code until they are put in the tree.
    template <class Node>
    class TRows
    {
    public:
        void Add(std::unique_ptr<Node> N)
        {
            const int64_t parent = N->Code_Parent;
            FByParent[parent].push_back(std::move(N));
        }

        // Appends the rows below Code to Into (their Parent Owner), and below every node
        // whose kind Has_Children allows, theirs. Each row is placed once, so a row that
        // names itself or a descendant as its parent cannot loop.
        template <class List>
        void Attach(List* Into, Node* Owner, int64_t Code, const std::function<bool(uint8_t)>& Has_Children)
        {
            auto it = FByParent.find(Code);
            if (it == FByParent.end())
                return;
            std::vector<std::unique_ptr<Node>> rows = std::move(it->second);
            FByParent.erase(it);
            for (auto& r : rows) {
                Node* n = Into->Add(r.release());
                n->Parent = Owner;
                if (Has_Children(n->Group_Type))
                    Attach(&n->Children, n, n->Code, Has_Children);
            }
        }

    private:
        std::unordered_map<int64_t, std::vector<std::unique_ptr<Node>>> FByParent;
    };
};
