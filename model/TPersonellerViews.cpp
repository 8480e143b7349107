// The person tree in tree views and lists: pictures by kind and by whether a node can
// pass, members of an access group marked, and access groups given to or taken from
// whole branches.
#include "core/TStringList.h"
#include "core/TVeritabani.h"
#include "model/TModelSQL.h"
#include "model/TModelTree.h"
#include "model/TModelViews.h"
#include "model/TPersoneller.h"

namespace {

using TPersonel = TPersoneller::TPersonel;
using TPersonelListesi = TPersoneller::TPersonelListesi;

TPersonel* personOf(const TTreeNode* Node) { return Node ? static_cast<TPersonel*>(Node->Data) : nullptr; }

bool isBranch(uint8_t Type) { return Type == TPersoneller::gtOrganizasyon || Type == TPersoneller::gtFolder; }

// Where a list's nodes go: the view's last node when it shows an organisation or a
// folder, else the nearest of those above it; none in an empty view or without one.
TTreeNode* branchParent(const TTarnTreeView& Tree)
{
    TTreeNode* t = Tree.Items().GetLastNode();
    while (t && !(personOf(t) && isBranch(personOf(t)->Group_Type)))
        t = t->Parent();
    return t;
}

// Codes go into the statements at most this many at a time.
constexpr size_t Codes_Per_Statement = 1000;

} // namespace

void TPersoneller::Set_Node_Image(TTreeNode* Tree_Node, uint8_t Group_Type)
{
    int image = 0;
    switch (Group_Type) {
    case gtFolder:
        image = 3;
        break;
    case gtPerson:
        image = 11;
        break;
    case gtVehicleGroup:
        image = 12;
        break;
    default:
        break;
    }
    TModelViews::Set_Image(Tree_Node, image);
}

void TPersoneller::Set_Person_Node_Image(TTreeNode* Tree_Node, const TPersonel* Node)
{
    if (!Node)
        return;
    if (Node->Group_Type == gtPerson && (Node->Code_Access_Groups < 1 || (Node->Kart_No1 < 1 && Node->Kart_No2 < 1)))
        TModelViews::Set_Image(Tree_Node, 70);
    else if (Node->Group_Type == gtVehicleGroup && Node->Code_Access_Groups < 1)
        TModelViews::Set_Image(Tree_Node, 71);
    else
        Set_Node_Image(Tree_Node, Node->Group_Type);
}

void TPersoneller::Fill_Tree(TTarnTreeView* Tree, const TGroupTypes& Kinds, TPersonelListesi* List,
                             int64_t Access_Group_Code)
{
    if (!Tree)
        return;
    std::function<void(const TPersonelListesi&)> fill = [&](const TPersonelListesi& L) {
        TTreeNode* parent = branchParent(*Tree);
        for (TPersonel* n : L) {
            if (!n)
                continue;
            if (Kinds.empty() || Kinds.count(n->Group_Type)) {
                TTreeNode* t = Tree->AddObject(parent, n->Display_Name, n);
                n->Tree_Node = t;
                if (Access_Group_Code == -1 || isBranch(n->Group_Type))
                    Set_Person_Node_Image(t, n);
                else
                    TModelViews::Set_Image(
                        t, Access_Group_Code >= 1 && Access_Group_Code == n->Code_Access_Groups ? 5 : 4);
            }
            // a branch left out still has its nodes shown, under the branch found anew
            if (isBranch(n->Group_Type))
                fill(n->Children);
        }
    };
    TModelViews::TTreeUpdate update(*Tree);
    fill(List ? *List : Root);
}

void TPersoneller::Fill_List(TStringList* Target, const TGroupTypes& Kinds, TPersonelListesi* List)
{
    if (!Target)
        return;
    std::function<void(const TPersonelListesi&)> fill = [&](const TPersonelListesi& L) {
        for (TPersonel* n : L) {
            if (!n)
                continue;
            // here an empty set of kinds takes nothing
            if (Kinds.count(n->Group_Type))
                Target->AddObject(n->Display_Name, n);
            if (isBranch(n->Group_Type))
                fill(n->Children);
        }
    };
    fill(List ? *List : Root);
}

void TPersoneller::Fill_List(TPersonelListesi* Target, const TGroupTypes& Kinds, TPersonelListesi* List)
{
    Get_Node_List(List ? List : &Root, Target, Kinds, 0);
}

void TPersoneller::Mark_Access_Group_Members(const TTreeNodes& Tree_Nodes, int64_t Access_Group_Code)
{
    Tree_Nodes.ForEach([&](TTreeNode* t) {
        const TPersonel* n = personOf(t);
        if (!n)
            return;
        const bool member = Access_Group_Code >= 1 && Access_Group_Code == n->Code_Access_Groups;
        const bool other = !member && n->Code_Access_Groups >= 1;
        switch (n->Group_Type) {
        case gtOrganizasyon:
            TModelViews::Set_Image(t, 0);
            break;
        case gtFolder:
            TModelViews::Set_Image(t, 2);
            break;
        case gtPerson:
            TModelViews::Set_Image(t, member ? 5 : other ? 6 : 4);
            t->SetEnabled(!other);
            break;
        default:
            TModelViews::Set_Image(t, member ? 8 : other ? 9 : 7);
            t->SetEnabled(!other);
            break;
        }
    });
}

bool TPersoneller::Set_Access_Group_Of_Branch(const TTreeNodes&, TTreeNode* Clicked, bool Give,
                                              int64_t Access_Group_Code)
{
    if (!personOf(Clicked))
        return false;
    // a code below 1 takes whatever Give says; a take writes 0
    if (!Give || Access_Group_Code < 1) {
        Give = false;
        Access_Group_Code = 0;
    }
    // the clicked node, then (for a branch) every node below it in index order
    std::vector<TTreeNode*> concerned{Clicked};
    if (isBranch(personOf(Clicked)->Group_Type)) {
        std::function<void(TTreeNode*)> below = [&](TTreeNode* t) {
            for (int i = 0; i < t->Count(); ++i) {
                concerned.push_back(t->Item(i));
                below(t->Item(i));
            }
        };
        below(Clicked);
    }
    std::vector<int64_t> codes;
    for (TTreeNode* t : concerned)
        if (const TPersonel* n = personOf(t); n && !isBranch(n->Group_Type))
            codes.push_back(n->Code);
    // the table first, in one piece; the nodes only once it is written
    try {
        FDatabase->InTransaction([&] {
            for (const QString& list : TModelSQL::Code_Lists(codes, Codes_Per_Statement))
                TModelSQL::Exec(*FDatabase,
                                {"UPDATE Persons SET", "Code_Access_Groups = :Code_Access_Groups",
                                 "WHERE Code IN (" + list + ");"},
                                {{"Code_Access_Groups", qlonglong(Access_Group_Code)}});
        });
    } catch (...) {
        return false;
    }
    for (TTreeNode* t : concerned) {
        TPersonel* n = personOf(t);
        if (!n)
            continue;
        n->Code_Access_Groups = Access_Group_Code;
        int image;
        switch (n->Group_Type) {
        case gtOrganizasyon:
            image = Give ? 1 : 0;
            break;
        case gtFolder:
            image = Give ? 3 : 2;
            break;
        case gtPerson:
            image = Give ? 5 : 4;
            break;
        default:
            image = Give ? 8 : 7;
            break;
        }
        TModelViews::Set_Image(t, image);
        if (Give || !isBranch(n->Group_Type))
            t->SetEnabled(true);
    }
    return true;
}
