#pragma once
// What the entry and exit report, the inside and outside report and the raw log listing
// share: the pairing of a person's passages into rows, the texts of times and cards,
// the grid's columns and rows, the persons query and its conditions, and the painter
// of the caption rows.

#include "core/tarnStr.h"
#include "platform/TDrawGrid.h"
#include "reports/TReportFilter.h"
#include "reports/TReportPersonInputOutput.h"
#include "reports/TReportScheme.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class TADOQuery;
class TTarnGrid;

class TGirisCikis
{
public:
    TGirisCikis() = delete;

    // One row of a person: times as log indexes (seconds since 1 Jan 2000), -1 where
    // "-" stands.
    struct TSatir
    {
        int64_t Giris = -1;
        int64_t Cikis = -1;
        int64_t Sure = -1; // seconds
        QString Bolge;
        QString Plaka;
        int64_t Kart = 0;
    };
    using TSatirYaz = std::function<void(const TSatir&)>;

    // Walks the person's passages in list order: an entry followed at once by an exit
    // is a pair (its duration added to Toplam when given), anything else a single row.
    // Rows are handed to Yaz unless Tek_Satirda.
    static void Giris_Cikis_Eslestir(const TReportPerson& Person, bool Tek_Satirda, int64_t* Toplam,
                                     const TSatirYaz& Yaz);
    // The single row of one of the person's passages.
    static TSatir Tek_Satir(const TReportPerson& Person, const TReportPerson::TPersonLog& Log);
    // The person's earliest and latest passage in time (-1 without passages).
    static void Ilk_Son(const TReportPerson& Person, int64_t& Ilk, int64_t& Son);

    // "dd.mm.yyyy  hh:nn:ss", the date and the time of a log index; "-" for -1.
    static QString Zaman_Metni(int64_t Indeks);
    static QString Tarih_Metni(int64_t Indeks);
    static QString Saat_Metni(int64_t Indeks);
    // Hours unpadded from 24 on, minutes and seconds; "-" for -1.
    static QString Sure_Metni(int64_t Saniye);

    // The texts of a listing's times, made once per day and per second of the day and kept
    // side by side: a time's text is put together from them without a lookup of its own.
    class TZamanlar
    {
    public:
        QString Tarih(int64_t Indeks);
        QString Saat(int64_t Indeks);
        QString Zaman(int64_t Indeks);

    private:
        struct TYer
        {
            uint32_t At = 0;
            uint32_t Size = 0; // 0: not made yet
        };
        TYer Gun(int64_t Indeks);
        TYer Saniye(int64_t Indeks);
        QString Metin(TYer Place) const;
        // by day since 1 Jan 2000 (a person's passages run through the period, so that
        // neighbouring rows are seldom of one day) and by second of the day
        std::vector<TYer> FTarih;
        std::vector<TYer> FSaat = std::vector<TYer>(86400);
        std::vector<char16_t> FMetinler;
    };

    // The grid's columns: name, the two time columns under their captions, "Süre", the
    // zone (Bolge_Genislik wide) and the plate when Bolge_Plaka and their switches say
    // so, then cards, phones and special groups by their switches.
    static void Sutunlar(TTarnGrid* Grid, const TReportFilter& Filter, const QString& Giris, const QString& Cikis,
                         int Bolge_Genislik, bool Bolge_Plaka);
    // The cells of a person row in the column order of Sutunlar.
    static QStringList Kisi_Hucreleri(const TReportFilter& Filter, const TReportPerson& Person, const QString& Giris,
                                      const QString& Cikis, const QString& Sure, const QString& Bolge,
                                      const QString& Plaka, int64_t Kart, bool Bolge_Plaka);
    // The person's values of the optional columns, with the card of the row.
    static TReportScheme::TPersonTexts Kisi_Degerleri(const TReportPerson& Person, int64_t Kart);

    // The lines of the persons query (Person.* of the selected persons, ordered as the
    // report walks them) with its parameters. Where_Satiri is the report's own WHERE line.
    static void Personel_Sorgusu(TADOQuery& Query, const TReportFilter& Filter, const QString& Where_Satiri,
                                 bool Erisim_Gruplari);
    // "AND (Logs.Code_Persons IN (SELECT Person.Code ...))": the same persons, for a
    // logs query; its parameters are appended to the query's.
    static void Personel_Kosulu(TADOQuery& Query, const TReportFilter& Filter, const QString& Where_Satiri,
                                bool Erisim_Gruplari);

    // One listing of a person-list report: the grid emptied, Sutunlar, then inside the
    // grid's update bracket the persons read by the query Personel builds, the passages
    // of the query Loglar builds attached to them, and Doldur. On an error the grid and
    // the list are left empty and the error passes on. Nothing happens while another
    // report pass runs.
    static void Listele(TTarnGrid* Grid, TReportPersonInputOutput& List, const TDrawGrid::TDrawCellEvent& Draw,
                        const std::function<void()>& Sutunlar, const std::function<void(TADOQuery&)>& Personel,
                        const std::function<void(TADOQuery&)>& Loglar, const std::function<void()>& Doldur);

    // Writes prepared rows into the grid at once: the grid gets the rows plus its fixed
    // row plus one empty row at the end. A row with Caption set is a caption row.
    struct TGridSatiri
    {
        QStringList Hucreler;
        TPiecesArray Caption;
    };
    static void Grid_Yaz(TTarnGrid* Grid, const std::vector<TGridSatiri>& Satirlar);
    // The grid emptied to its two rows.
    static void Grid_Bosalt(TTarnGrid* Grid);
    // The persons' conditions of a persons statement: Where_Satiri, the access groups
    // (when Erisim_Gruplari), name, card, organisation and special groups, with their
    // parameters appended to the query's.
    static void Kisi_Sartlari(TADOQuery& Query, const TReportFilter& Filter, const QString& Where_Satiri,
                              bool Erisim_Gruplari);
    // "ORDER BY" of a persons statement: organisation first when grouping (none reads
    // as 0), then the name, then the code.
    static QString Kisi_Sirasi(const TReportFilter& Filter);
};
