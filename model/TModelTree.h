#pragma once
// Walks and builds of the model trees whose nodes keep Code, Code_Parent, Group_Type,
// Children and Parent (doors, access groups).

#include "controls/TTreeNodes.h"
#include "core/Exception.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <exception>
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

    // Is Ancestor above Node (or Node itself)?
    template <class Node>
    static bool Is_Within(const Node* Ancestor, const Node* N)
    {
        for (; N; N = N->Parent)
            if (N == Ancestor)
                return true;
        return false;
    }

    // The callbacks of a move or copy of a subtree. Veto(Source, Target, Cancel) may
    // refuse the subtree and each child; Created(Source, New_Node, Move) follows every
    // node made; Renumbered(Node, Move) every node of the destination list.
    template <class Node>
    struct TMoveEvents
    {
        std::function<void(Node* Source, Node* Target, bool& Cancel)> Veto;
        std::function<void(Node* Source, Node* New_Node, bool Move)> Created;
        std::function<void(Node* N, bool Move)> Renumbered;
    };

    // How the destination list is numbered after a move: from First, nodes whose kind
    // Unnumbered names taking 0 and no place in the count.
    struct TNumbering
    {
        int32_t First = 0;
        std::function<bool(uint8_t Type)> Unnumbered;
    };

    // Moves or copies Source with its subtree next to or into Target by the tree view's
    // attach mode (0 last sibling, 1 first sibling, 2 last child, 3 first child, 4 before
    // Target). Tree_Node is the view's copy of the subtree made beforehand: the new nodes
    // take its nodes, children by position. Nothing happens (null) for a missing node, a
    // drop on itself or into its own subtree, or a veto. Group_Of gives the group a new
    // node lies in (its Code_Parent_Group). An error ends the work where it stands: the
    // node made so far is returned and Error (when given) gets the message.
    template <class Node, class List, class Group_Of_Fn>
    static Node* Move_Node(List& Root, TTreeNode* Tree_Node, Node* Source, Node* Target, int Mode, bool Move,
                           const TMoveEvents<Node>& Events, const TNumbering& Numbering, Group_Of_Fn Group_Of,
                           QString* Error)
    {
        if (Error)
            Error->clear();
        if (!Source || !Target || Is_Within(Source, Target))
            return nullptr;
        Node* made = nullptr;
        try {
            if (Events.Veto) {
                bool cancel = false;
                Events.Veto(Source, Target, cancel);
                if (cancel)
                    return nullptr;
            }
            Node* parent = (Mode == 2 || Mode == 3) ? Target : Target->Parent;
            List& into = parent ? parent->Children : Root;
            int64_t pos = into.Count();
            if (Mode == 1 || Mode == 3)
                pos = 0;
            else if (Mode == 4)
                pos = std::max<int64_t>(into.Find(Target), 0);
            Copy_Subtree(Source, into, pos, parent, Tree_Node, Move, Events, Group_Of, &made);
            if (Move)
                Remove_Node(Source, Root);
            int32_t number = Numbering.First;
            for (Node* n : into) {
                if (!n)
                    continue;
                if (Numbering.Unnumbered && Numbering.Unnumbered(n->Group_Type))
                    n->Item_No = 0;
                else
                    n->Item_No = number++;
                if (Events.Renumbered)
                    Events.Renumbered(n, Move);
            }
        } catch (const Exception& e) {
            if (Error)
                *Error = e.Message();
        } catch (const std::exception& e) {
            if (Error)
                *Error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            if (Error)
                *Error = QStringLiteral("?");
        }
        return made;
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

private:
    template <class Node, class List, class Group_Of_Fn>
    // Made gets the top copy as soon as it is in its list, so an error below still gives it.
    static void Copy_Subtree(Node* Source, List& Into, int64_t Pos, Node* Parent, TTreeNode* Tree_Node, bool Move,
                             const TMoveEvents<Node>& Events, Group_Of_Fn& Group_Of, Node** Made)
    {
        auto owned = std::make_unique<Node>();
        owned->Assign(*Source);
        Node* n = Into.Insert(Pos, owned.get());
        owned.release();
        if (Made)
            *Made = n;
        n->Item_No = int32_t(Into.Find(n));
        n->Parent = Parent;
        n->Code_Parent = Parent ? Parent->Code : 0;
        // a moved source is freed: the copy must not point at it
        n->Copied_From = Move ? nullptr : Source;
        n->Tree_Node = Tree_Node;
        if (Tree_Node)
            Tree_Node->Data = n;
        Node* group = Group_Of(n);
        n->Code_Parent_Group = group ? group->Code : 0;
        if (Events.Created)
            Events.Created(Source, n, Move);
        int made = 0;
        for (int64_t i = 0; i < Source->Children.Count(); ++i) {
            Node* c = Source->Children[i];
            if (!c)
                continue;
            if (Events.Veto) {
                bool cancel = false;
                Events.Veto(c, n, cancel);
                if (cancel)
                    continue;
            }
            TTreeNode* t = Tree_Node && made < Tree_Node->Count() ? Tree_Node->Item(made) : nullptr;
            Copy_Subtree(c, n->Children, n->Children.Count(), n, t, Move, Events, Group_Of, static_cast<Node**>(nullptr));
            ++made;
        }
    }
};
