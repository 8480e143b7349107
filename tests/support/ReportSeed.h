#pragma once
// Persons and passages for the report tests and benchmarks, on either engine:
// Seed lays down a small fixed set whose every row is named below; Generate lays down
// a large generated one (organisations, persons, doors and passages) in bulk.
//
// The small set, all on 5 March 2024 unless said otherwise (times are Log_Hour):
//   persons (Group_Type 2, vehicle group 3), organisation code in brackets
//     1001 "Ali Yılmaz"      [100 "Merkez"]  card 1111, second card empty (max),
//                                             special group 1: 501 "Muhasebe", phone " 555 01 "
//     1002 "Ayşe O'Brien"    [200 "Şube"]    card 5000000000 (above 2^32), second card 2222,
//                                             special group 1: 502 "Satış"
//     1003 "Can Demir"       [NULL]          card 3333
//     1004 "Deniz Kaya"      [0]             card 4444
//     1005 "34 ABC 12"       [100 "Merkez"]  vehicle group, owner "Ali Yılmaz"
//   passages (Logs): person, door, direction, event, time
//     L1 1001 door 11 "Ana Giriş" (zone "Bina")  in  0  08:00:00 card 1111
//     L2 1001 door 11 "Ana Giriş"                out 38 17:30:00 card 1111
//     L3 1002 door 12 "Otopark" (zone "Dış")     in  0  09:15:00 card 5000000000
//     L4 1002 door 13 "Arşiv" (zone "Bina")      in  5  09:20:00 (refused)
//     L5 1003 door 11                            in  1  07:45:00
//     L6 1004 door 12                            out 2  18:00:00
//     L7 1005 door 12, plate "34 ABC 12"         in  10 08:30:00 card empty (max)
//     L8 1001 door 13 on 4 March                 in  0  12:00:00
//     L9 9999 (no such person) door 11           in  0  10:00:00

#include "core/TADOQuery.h"
#include "core/TDefaultDateTime.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnZaman.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <limits>
#include <vector>

namespace ReportSeed {

constexpr int64_t EmptyCard = std::numeric_limits<int64_t>::max();

// The day of the small set.
inline TDateTime Day()
{
    return tarnZaman::EncodeDateTime(2024, 3, 5);
}

// Seconds since 1 Jan 2000 of a time on the small set's day (DayOffset days later).
inline int64_t Indeks(int Hour, int Min, int Sec, int DayOffset = 0)
{
    return TDefaultDateTime::ToIndex(Day() + DayOffset, false, false, false) + Hour * 3600 + Min * 60 + Sec;
}

struct TPersonRow
{
    int64_t Code;
    QVariant Organisation; // null: no organisation recorded
    QString Organisation_Text;
    int Group_Type;
    QString Display_Name;
    int64_t Kart_No1;
    int64_t Kart_No2;
    QString Telefon1;
    int64_t Code_Ozel_Grup1;
    QString Ozel_Grup1_Text;
    QString Index_Ad_Soyad;
};

struct TLogRow
{
    int64_t Code_Persons;
    int64_t Code_Doors;
    QString Door_Name;
    QString Door_Group_Name;
    QString Person_Name;
    QString Person_Name_Car;
    QString Plaka_No;
    int Group_Type;
    int64_t Card_Id;
    int Direction;
    int Event;
    int64_t Indeks;
};

inline void Exec(TVeritabani& Db, const QString& Sql, const std::vector<std::pair<QString, QVariant>>& Params)
{
    auto q = Db.CreateQuery(ctOpenForwardOnly);
    q->SQL.Add(Sql);
    bool first = true;
    for (const auto& [name, value] : Params) {
        tarnDB::AddParam(q.get(), name, value, first);
        first = false;
    }
    q->ExecSQL();
    tarnDB::DestroyDataSet(q);
}

inline void InsertPersons(TVeritabani& Db, const std::vector<TPersonRow>& Rows)
{
    Db.InTransaction([&] {
        for (const TPersonRow& p : Rows)
            Exec(Db,
                 "INSERT INTO Persons (Code, Code_Parent_Organizasyon, Organizasyon_Text, Group_Type, Display_Name, "
                 "Kart_No1, Kart_No2, Telefon1, Code_Ozel_Grup1, Ozel_Grup1_Text, Index_Ad_Soyad, Deleted) VALUES "
                 "(:Code, :Org, :OrgText, :Type, :Name, :Card1, :Card2, :Tel, :G1, :G1Text, :Index, 0)",
                 {{"Code", qlonglong(p.Code)},
                  {"Org", p.Organisation},
                  {"OrgText", p.Organisation_Text},
                  {"Type", p.Group_Type},
                  {"Name", p.Display_Name},
                  {"Card1", qlonglong(p.Kart_No1)},
                  {"Card2", qlonglong(p.Kart_No2)},
                  {"Tel", p.Telefon1},
                  {"G1", qlonglong(p.Code_Ozel_Grup1)},
                  {"G1Text", p.Ozel_Grup1_Text},
                  {"Index", p.Index_Ad_Soyad}});
    });
}

inline void InsertLogs(TVeritabani& Db, const std::vector<TLogRow>& Rows)
{
    Db.InTransaction([&] {
        for (const TLogRow& l : Rows) {
            const int64_t second = ((l.Indeks % 86400) + 86400) % 86400;
            Exec(Db,
                 "INSERT INTO Logs (Code_Persons, Code_Doors, Door_Name, Door_Group_Name, Person_Name, Person_Name_Car, "
                 "Plaka_No, Group_Type, Card_Id, Direction, Event, Indeks, Log_Hour) VALUES (:P, :D, :DName, :Zone, "
                 ":Name, :Car, :Plate, :Type, :Card, :Dir, :Event, :Indeks, :Hour)",
                 {{"P", qlonglong(l.Code_Persons)},
                  {"D", qlonglong(l.Code_Doors)},
                  {"DName", l.Door_Name},
                  {"Zone", l.Door_Group_Name},
                  {"Name", l.Person_Name},
                  {"Car", l.Person_Name_Car},
                  {"Plate", l.Plaka_No},
                  {"Type", l.Group_Type},
                  {"Card", qlonglong(l.Card_Id)},
                  {"Dir", l.Direction},
                  {"Event", l.Event},
                  {"Indeks", qlonglong(l.Indeks)},
                  {"Hour", double(second) / 86400.0}});
        }
    });
}

inline std::vector<TPersonRow> Persons()
{
    return {
        {1001, qlonglong(100), "Merkez", 2, "Ali Yılmaz", 1111, EmptyCard, " 555 01 ", 501, "Muhasebe", "aliyilmaz"},
        {1002, qlonglong(200), "Şube", 2, "Ayşe O'Brien", 5000000000LL, 2222, "", 502, "Satış", "ayseo'brien"},
        {1003, QVariant(), "", 2, "Can Demir", 3333, 0, "", 0, "", "candemir"},
        {1004, qlonglong(0), "", 2, "Deniz Kaya", 4444, 0, "", 0, "", "denizkaya"},
        {1005, qlonglong(100), "Merkez", 3, "34 ABC 12", 0, 0, "", 0, "", "34abc12"},
    };
}

inline std::vector<TLogRow> Logs()
{
    return {
        {1001, 11, "Ana Giriş", "Bina", "Ali Yılmaz", "", "", 2, 1111, 1, 0, Indeks(8, 0, 0)},
        {1001, 11, "Ana Giriş", "Bina", "Ali Yılmaz", "", "", 2, 1111, 2, 38, Indeks(17, 30, 0)},
        {1002, 12, "Otopark", "Dış", "Ayşe O'Brien", "", "", 2, 5000000000LL, 1, 0, Indeks(9, 15, 0)},
        {1002, 13, "Arşiv", "Bina", "Ayşe O'Brien", "", "", 2, 2222, 1, 5, Indeks(9, 20, 0)},
        {1003, 11, "Ana Giriş", "Bina", "Can Demir", "", "", 2, 3333, 1, 1, Indeks(7, 45, 0)},
        {1004, 12, "Otopark", "Dış", "Deniz Kaya", "", "", 2, 4444, 2, 2, Indeks(18, 0, 0)},
        {1005, 12, "Otopark", "Dış", "34 ABC 12", "Ali Yılmaz", "34 ABC 12", 3, EmptyCard, 1, 10, Indeks(8, 30, 0)},
        {1001, 13, "Arşiv", "Bina", "Ali Yılmaz", "", "", 2, 1111, 1, 0, Indeks(12, 0, 0, -1)},
        {9999, 11, "Ana Giriş", "Bina", "Kayıtsız", "", "", 2, 7777, 1, 0, Indeks(10, 0, 0)},
    };
}

inline void Seed(TVeritabani& Db)
{
    InsertPersons(Db, Persons());
    InsertLogs(Db, Logs());
}

// A large set: Organisations organisations (codes 1..), Persons persons (codes from
// 100001, spread over the organisations, every tenth one a vehicle group), Doors doors,
// and Logs passages, one every 7 seconds from 1 Jan 2024 on, over persons and doors in
// turn; two of three are permitted passages.
inline void Generate(TVeritabani& Db, int64_t Logs, int Persons, int Organisations, int Doors)
{
    std::vector<TPersonRow> persons;
    persons.reserve(size_t(Persons));
    for (int i = 0; i < Persons; ++i) {
        const int org = 1 + i % Organisations;
        persons.push_back({100001 + i, qlonglong(org), QString("Organizasyon %1").arg(org), i % 10 == 9 ? 3 : 2,
                           QString("Kişi %1").arg(i), 1000000 + i, EmptyCard, QString("555 %1").arg(i), 0, "",
                           QString("kisi%1").arg(i)});
    }
    InsertPersons(Db, persons);
    const bool pg = Db.Dialect().Engine() == TDBDialect::dePostgreSQL;
    const QString series = pg ? QString("SELECT g FROM generate_series(0, %1) AS g").arg(Logs - 1)
                              : QString("WITH RECURSIVE c(g) AS (SELECT 0 UNION ALL SELECT g + 1 FROM c WHERE g < %1) "
                                        "SELECT g FROM c")
                                    .arg(Logs - 1);
    const int64_t start = TDefaultDateTime::ToIndex(tarnZaman::EncodeDateTime(2024, 1, 1), false, false, false);
    const QString p = QString("(g % %1)").arg(Persons);
    const QString d = QString("(g % %1)").arg(Doors);
    auto q = Db.CreateQuery(ctOpenForwardOnly);
    q->SQL.Add("INSERT INTO Logs (Code_Persons, Code_Doors, Door_Name, Door_Group_Name, Person_Name, Person_Name_Car, "
               "Plaka_No, Group_Type, Card_Id, Direction, Event, Indeks, Log_Hour)");
    q->SQL.Add(QString("SELECT 100001 + %1, 1 + %2, 'Kapı ' || %2, 'Bölge ' || (%2 % 10), 'Kişi ' || %1, '', '', 2, "
                       "1000000 + %1, 1 + (g % 2), CASE WHEN g % 3 = 2 THEN 5 ELSE 0 END, %3 + g * 7, "
                       "((g * 7) % 86400) / 86400.0 FROM (")
                   .arg(p, d)
                   .arg(start) +
               series + ") AS r");
    q->ExecSQL();
    tarnDB::DestroyDataSet(q);
}

} // namespace ReportSeed
