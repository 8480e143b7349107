#pragma once
// The four special groups a person can belong to: their titles (table
// Ozel_Grup_Basliklari, one row) and the entries of all four (table Ozel_Gruplar).
// Renaming or deleting an entry rewrites its name and code in Persons and Logs.

#include "core/TList.h"

#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>

class TListItems;
class TStringList;
class TTarnGrid;
class TTreeNodes;
class TVeritabani;

class TDepartmanlar
{
public:
    // One entry of a special group, a row of Ozel_Gruplar.
    class TOzelGrup
    {
    public:
        int64_t Code = 0; // below 1: not stored yet
        QString Grup_Adi;
        uint8_t Grup_Turu = 0; // 0..3 for special groups 1..4
    };

    // A set of special-group kinds 0..3.
    struct TKinds
    {
        uint8_t Bits = 0;
        TKinds(std::initializer_list<int> Kinds)
        {
            for (int k : Kinds)
                if (k >= 0 && k <= 3)
                    Bits |= uint8_t(1u << k);
        }
        bool Contains(int Kind) const { return Kind >= 0 && Kind <= 3 && (Bits & (1u << Kind)); }
    };

    explicit TDepartmanlar(TVeritabani* Database);
    TDepartmanlar(const TDepartmanlar&) = delete;
    TDepartmanlar& operator=(const TDepartmanlar&) = delete;

    void Load_Basliklar();
    bool Save_Basliklar();
    void Load_Ozel_Gruplar();
    // Insert (the entry takes its Code once the row is in) or update with the name
    // carried into Persons and Logs, in one transaction. False when no row changed.
    bool Save_Ozel_Grup(TOzelGrup& Grup);
    // Removes the row and the entry from Persons and Logs in one transaction, then
    // frees the entry when it is one of Gruplar.
    void Delete_Ozel_Grup(TOzelGrup* Grup);
    // Index in Gruplar of the entry of that kind whose name matches regardless of
    // blanks, case and the marks of Turkish letters; -1 when none.
    int Find_Ozel_Grup(const QString& Name, uint8_t Kind) const;

    // The entries of the given kinds, in list order, each with the entry as its object.
    void Fill_Control(TKinds Kinds, TTarnGrid& Grid) const;
    // An empty first line without object, then the names.
    void Fill_Control(TKinds Kinds, TStringList& Strings) const;
    // Caption empty (the check box column), the name as the first sub-item.
    void Fill_Control(TKinds Kinds, TListItems& Items) const;
    void Fill_Control(TKinds Kinds, TTreeNodes& Nodes) const;
    // The codes of the checked items that carry an entry, joined by "," without blanks.
    static QString Get_Checked_Codes(const TListItems& Items);
    // Checks, for each code of the list, the first item whose entry has it.
    static void Set_Checked_Codes(TListItems& Items, const QString& Codes);

    std::array<QString, 4> Basliklar;
    TList<TOzelGrup> Gruplar;

    // The title of special group N (0..3) as windows show it: a group never named (a new
    // database stores no titles) shows its default title "Özel Grup" and its number.
    QString Baslik(int N) const;

private:
    // The name and code columns of Persons and Logs for a kind; false outside 0..3.
    static bool Kind_Columns(uint8_t Kind, QString& Text_Column, QString& Code_Column);
    void Rewrite_Entry(const TOzelGrup& Grup, bool Remove);

    TVeritabani* FDatabase;
};
