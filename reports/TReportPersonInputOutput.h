#pragma once
// The persons of an entry/exit style report with their passages hung on them: the
// report loads the persons its filter selects, then attaches every passage of the
// period to its person through an index sorted by person code.

#include "core/TList.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TADOQueryRS;

// The zone and plate texts of a listing's passages, each distinct text once: a passage
// keeps their numbers. Number 0 is the empty text (a null text reads as it).
class TPassageTexts
{
public:
    using TId = uint32_t;
    TPassageTexts() : FTexts(1) {}
    TId Id(const QString& Text);
    const QString& Text(TId Id) const { return FTexts[Id]; }

private:
    std::vector<QString> FTexts;
    QHash<QString, TId> FIds;
};

class TReportPerson
{
public:
    // Zone and plate are numbers of the passage texts (TPersonLogs::Text), so that a
    // passage takes a few bytes whatever its texts.
    class TPersonLog
    {
    public:
        int64_t Indeks = 0; // seconds since 1 Jan 2000
        int64_t Card_Id = 0;
        TPassageTexts::TId Door_Group_Name = 0;
        TPassageTexts::TId Plaka_No = 0;
        uint8_t Direction = 0; // 1 entry, 2 exit
    };

    // The passages in the order they were added, side by side in one block: a long
    // listing holds a million of them. A passage found through Get_Item or Add stays
    // where it is until the next Add or Pack.
    class TPersonLogs
    {
    public:
        int Count() const { return int(FItems.size()); }
        const TPersonLog* Get_Item(int64_t Index) const { return &FItems[check(Index)]; }
        TPersonLog* Get_Item(int64_t Index) { return &FItems[check(Index)]; }
        const TPersonLog* operator[](int64_t Index) const { return Get_Item(Index); }
        TPersonLog* operator[](int64_t Index) { return Get_Item(Index); }
        // A new empty passage, appended.
        TPersonLog* Add() { return &FItems.emplace_back(); }
        // Null for a negative Indeks; the caller fills the other fields.
        TPersonLog* Add_Log(int64_t Indeks);
        void Clear()
        {
            FItems.clear();
            FItems.shrink_to_fit();
        }
        // Gives back the room kept for passages yet to come.
        void Pack() { FItems.shrink_to_fit(); }

        // The passages' texts: the list's for a person of a list, else the person's own.
        const QString& Text(TPassageTexts::TId Id) const;
        TPassageTexts::TId Text_Id(const QString& Text);
        void Share_Texts(const std::shared_ptr<TPassageTexts>& Texts) { FTexts = Texts; }

    private:
        size_t check(int64_t Index) const;
        std::vector<TPersonLog> FItems;
        std::shared_ptr<TPassageTexts> FTexts; // made with the first text of a person outside a list
    };

    int64_t Code = 0;
    int64_t Code_Parent_Organizasyon = 0;
    QString Display_Name;
    QString Organizasyon_Text;
    QString Ozel_Grup1_Text, Ozel_Grup2_Text, Ozel_Grup3_Text, Ozel_Grup4_Text;
    int64_t Kart_No1 = 0;
    int64_t Kart_No2 = 0;
    QString Telefon1;
    QString Telefon2;
    TPersonLogs Logs;
    int64_t Total_Seconds = 0;
};

class TReportPersonInputOutput : public TList<TReportPerson>
{
public:
    class TPersonIndex
    {
    public:
        int64_t Code = 0;
        TReportPerson* Person = nullptr; // the person list's
    };

    // Ascending by code, each code once; clearing frees the entries, never the persons.
    class TPersonIndexList : public TList<TPersonIndex>
    {
    public:
        // Null for a code below 1 (no stored person has one, and a lookup of it finds
        // nothing); the entry already there when the code is indexed (the first person
        // entered keeps it); else a new entry in its place.
        TPersonIndex* Add_Index(TReportPerson* Person, int64_t Code);
        // 0 found (Position is the entry's), 1 not found (Position is where it goes),
        // 2 append at the end (Position stays -1).
        uint8_t Find_Position(int64_t Code, int64_t& Position) const;
    };

    TReportPersonInputOutput() = default;
    ~TReportPersonInputOutput() override { Clear(); }

    TPersonIndexList Index_List;
    // Set once a passage was attached to a person of the list; the report clears it
    // at the start of every listing.
    bool Has_Logs = false;

    // A new person with its empty passages, appended; its passages' texts are the list's.
    TReportPerson* Add();
    TReportPerson* Add_Person(int64_t Code);
    // Null for a code below 1 or one that is not indexed.
    TReportPerson* Find_Person(int64_t Code) const;
    // The persons with their passages, then the index entries and the passages' texts;
    // Has_Logs stays.
    void Clear() override;

    // Reads an opened persons query (Code, Code_Parent_Organizasyon, Display_Name,
    // Organizasyon_Text, Ozel_Grup1_Text .. Ozel_Grup4_Text, Kart_No1, Kart_No2,
    // Telefon1, Telefon2) into the list, which is cleared first.
    void Personelleri_Yukle(TADOQueryRS& Query);
    // Attaches every row of an opened logs query (Code_Persons, Indeks, Direction,
    // Door_Group_Name, Plaka_No, Card_Id) to its person; rows of other persons are skipped.
    void Loglari_Bagla(TADOQueryRS& Query);

private:
    std::shared_ptr<TPassageTexts> FTexts = std::make_shared<TPassageTexts>();
};

// The cursor of one list-building run.
struct TReportRec
{
    int Row = 0; // the grid row last written
    int Col = 0; // the next column of the current row
    int64_t Code_Organization = 0; // of the last organisation heading written
    QString Organizasyon_Text;
};
