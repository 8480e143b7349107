#pragma once
// The passage reports grouped by a person or by a door: the passages of the detailed
// passage report, under a header per person (or door) and above its total, optionally
// inside organisations with their headers and totals, closed by a grand total.
//
// A listing reads its rows once into Rows and releases the query. The grid, the print
// and the spreadsheet pass each walk Rows with Yuru, which decides where groups open and
// close; each pass is a writer of those steps.

#include "platform/TDrawGrid.h"
#include "reports/TGecisSatiri.h"
#include "reports/TReportBase.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QProgressBar;
class QWidget;
class TADOQuery;
class TPrinterReportControl;
class TReportProgress;
class TTarnGrid;

class TGrupluGecisRaporu : public TReportBase
{
public:
    // What the groups break on.
    enum TKirilim { kKisi, kKapi };

    // One listed passage; Anahtar is the code of the person or door it is grouped by.
    struct TRow : TGecisSatiri
    {
        int64_t Anahtar = 0;
    };

    // The header of a group: the person's (or door's) name and, for a person, the card
    // text ("Kart No:  " + number) and the texts of the special groups ("title:  " +
    // text), each empty when its switch is off.
    struct TBaslik
    {
        QString Ad;
        QString Kart;
        std::array<QString, 4> Gruplar;
    };

    // The steps of a walk, in the order Yuru calls them.
    class TYazici
    {
    public:
        virtual ~TYazici() = default;
        virtual void Organizasyon(const QString& Text) = 0; // the text as stored
        virtual void Baslik(const TBaslik& Baslik) = 0;
        // Sayi: the group's rows before this one.
        virtual void Satir(const TRow& Row, int64_t Sayi) = 0;
        virtual void Grup_Toplami(const TBaslik& Baslik, int64_t Sayi) = 0;
        virtual void Organizasyon_Toplami(const QString& Text, int64_t Sayi) = 0;
        virtual void Bos() = 0;
        virtual void Genel_Toplam(int64_t Toplam) = 0;
    };

    // Walks Rows in their order: a group closes at a change of its code (or, when
    // grouping, of the organisation) and the next one opens under its header; with
    // grouping, an organisation closes and opens at a change of its code (persons
    // without one come first, with no header or total of their own). The count of rows.
    static int64_t Yuru(const std::vector<TRow>& Rows, TKirilim Kirilim, const TReportFilter& Filter,
                        TYazici& Yazici, TReportProgress* Progress = nullptr);
    // The header of the group Row opens.
    static TBaslik Baslik_Yap(const TRow& Row, TKirilim Kirilim, const TReportFilter& Filter);
    // " | "-separated segments of a header: every text whose trimmed form is not empty,
    // trimmed (Kirp) or as kept.
    static QString Bolumler(const TBaslik& Baslik, bool Kirp);

    // Markers: 1 blank separator row, 2 organisation header, 3 person or door header,
    // 4 organisation total, 5 person or door total, 6 grand total.
    void Raporla() override;
    // The listed rows as report lines of the control, then its modal preview. Nothing
    // without rows or while another pass runs.
    void Rapor_Onizleme(TPrinterReportControl& RptControl, QProgressBar* ProgressBar, QWidget* ProgressLabel);
    // The listed rows on a new sheet of the shared spreadsheet, then shown. Nothing
    // without rows or while another pass runs.
    void Rapor_Excele_Aktar(QProgressBar* ProgressBar, QWidget* ProgressLabel);

    const std::vector<TRow>& Rows() const { return FRows; }
    TKirilim Kirilim() const { return FKirilim; }
    // The statement of the current filter (conditions checked), for tests and benchmarks.
    QString Sorgu_Metni();

protected:
    TGrupluGecisRaporu(TTarnGrid* Grid, int64_t Border_Color, TKirilim Kirilim, const QString& Section,
                       const QString& Caption, int Type);

private:
    void Rapor_Sutunlari() override;
    void Sorgu_Hazirla(TADOQuery& Query);
    void Sorgu_Olustur();
    void Grid_Doldur();
    void Rapor_Grid_Ciz(QObject* Sender, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState State) override;
    std::vector<int> Shown_Columns() const;

    TKirilim FKirilim;
    std::vector<TRow> FRows;
};

// Report type 2: the passages per person.
class TPersonelBazindaAyrintiliGecisRaporu : public TGrupluGecisRaporu
{
public:
    TPersonelBazindaAyrintiliGecisRaporu(TTarnGrid* Grid, int64_t Border_Color);
    // The trimmed name the passage was logged under.
    static QString Kisi_Adi(const TRow& Row);
};

// Report type 3: the passages per door.
class TKapiBazindaAyrintiliGecisRaporu : public TGrupluGecisRaporu
{
public:
    TKapiBazindaAyrintiliGecisRaporu(TTarnGrid* Grid, int64_t Border_Color);
    // The trimmed name; a vehicle's owner follows in brackets when the names differ.
    static QString Kisi_Adi(const TRow& Row);
};
