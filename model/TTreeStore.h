#pragma once
// The table side of the model trees (doors, access groups), one table each: a tree read
// and hung in place, a new node stored under its group with its number, a list's order,
// a subtree deleted with what refers to it.

#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "model/TModelSQL.h"
#include "model/TModelTree.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TTreeStore
{
public:
    TTreeStore() = delete;

    // Every row of "SELECT * FROM Table Where ORDER BY Order", each read by Read_Row,
    // hung below Parent_Code into Into (whose owner in Root has that code) and below
    // every node whose kind Has_Children allows.
    template <class Node, class List, class Read_Fn>
    static void Load(TVeritabani& Database, const QString& Table, const QString& Where, const QString& Order,
                     List& Root, List& Into, int64_t Parent_Code, Read_Fn&& Read_Row,
                     const std::function<bool(uint8_t)>& Has_Children)
    {
        TModelTree::TRows<Node> rows;
        auto q = Database.CreateQuery(ctOpenForwardOnly);
        q->SQL.Add("SELECT * FROM " + Table);
        q->SQL.Add(Where);
        q->SQL.Add("ORDER BY " + Order + ";");
        q->Open();
        while (!q->Eof()) {
            auto n = std::make_unique<Node>();
            Read_Row(*q, *n);
            rows.Add(std::move(n));
            q->Next();
        }
        tarnDB::DestroyDataSet(q);
        Node* parent = TModelTree::Owner_Of<Node>(Root, &Into, Parent_Code);
        rows.Attach(&Into, parent, Parent_Code, Has_Children);
    }

    // How a table numbers and places its new rows: folders and leaves take the code of
    // the group above them (a leaf must have one); a new node of kind Numbered takes the
    // next free number of Number_Column up to Max_Number.
    struct TNewRows
    {
        QString Table;
        uint8_t Folder;
        uint8_t Leaf;
        uint8_t Numbered;
        QString Number_Column;
        int64_t Max_Number;
    };
    // The row values of a node with its group's code and its number.
    using TColumns = std::function<TModelSQL::TColumnValues(int64_t Parent_Group, int32_t Number)>;

    // Stores a new node in one transaction. On success the node takes its Code, Id and
    // group's code, and Number its number; else nothing changes.
    template <class Node>
    static bool Insert(TVeritabani& Database, const TNewRows& Rows, Node& N, const Node* Group, int32_t& Number,
                       const TColumns& Columns)
    {
        int64_t parentGroup = N.Code_Parent_Group;
        int32_t number = Number;
        if (N.Group_Type == Rows.Folder || N.Group_Type == Rows.Leaf) {
            parentGroup = Group ? Group->Code : 0;
            if (N.Group_Type == Rows.Leaf && parentGroup <= 0)
                return false;
        }
        int64_t code = 0;
        bool result = false;
        Database.InTransaction([&] {
            if (N.Group_Type == Rows.Numbered) {
                const int64_t next = TModelSQL::New_Number(Database, Rows.Table, Rows.Number_Column, Rows.Max_Number);
                if (next > Rows.Max_Number)
                    return;
                number = int32_t(next);
            }
            code = TModelSQL::Insert_New(Database, Rows.Table, Columns(parentGroup, number));
            result = code != 0;
        });
        if (result) {
            N.Code = code;
            N.Code_Parent_Group = parentGroup;
            Number = number;
            N.Id = Database.IdOfCode(Rows.Table, code);
        }
        return result;
    }

    // The node's place in its list.
    static void Save_Item_No(TVeritabani& Database, const QString& Table, int64_t Code, int32_t Item_No);

    // Deletes a stored node and its subtree in one transaction: each statement with %1
    // the list of their codes. False for a node never stored or when a statement fails.
    template <class Node>
    static bool Delete(TVeritabani& Database, const Node* N, const QStringList& Statements)
    {
        if (!N || N->Code <= 0)
            return false;
        std::vector<int64_t> codes{N->Code};
        TModelTree::Collect_Codes(N->Children, codes);
        return Delete_Codes(Database, codes, Statements);
    }

    // The nearest node of kind Type from N up (N itself included).
    template <class Node>
    static Node* Up_To(Node* N, uint8_t Type)
    {
        while (N && N->Group_Type != Type)
            N = N->Parent;
        return N;
    }

private:
    static bool Delete_Codes(TVeritabani& Database, const std::vector<int64_t>& Codes, const QStringList& Statements);
};
