#pragma once
// The reports that list persons rather than passages: the persons without a passage in
// the period (type 1) and the person list (type 6). Each lists a person per row with
// its name and the optional person columns it has, optionally grouped by organisation
// with a total per organisation and a grand total, as the detailed passage report does.
//
// A listing reads its rows once into Rows and releases the query; the grid, printing
// and export walk Rows.

#include "platform/TDrawGrid.h"
#include "reports/TReportBase.h"
#include "reports/TReportScheme.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QProgressBar;
class QWidget;
class TADOQuery;
class TPrinterReportControl;
class TTarnGrid;

class TKisiListesiRaporu : public TReportBase
{
public:
    // One listed person.
    struct TRow
    {
        int64_t Code_Parent_Organizasyon = 0;
        QString Organizasyon_Text;
        QString Display_Name;
        int64_t Kart_No1 = 0;
        int64_t Kart_No2 = 0;
        QString Telefon1;
        QString Telefon2;
        std::array<QString, 4> Ozel_Grup_Text; // Ozel_Grup1_Text .. Ozel_Grup4_Text
    };

    // A column of the report: the name (Id -1) or an optional person column, with its
    // widths in the grid, the print and the sheet and its sheet alignment.
    struct TKolon
    {
        int Id;
        int Grid_Width;
        int Print_Width;
        double Sheet_Width;
        int64_t Sheet_Alignment;
    };
    static constexpr int Ad_Soyad = -1;

    // Markers: 1 blank separator row, 2 organisation header, 3 total, 4 grand total.
    void Raporla() override;
    // The listed rows as report lines of the control, then its modal preview. Nothing
    // without rows or while another pass runs.
    void Rapor_Onizleme(TPrinterReportControl& RptControl, QProgressBar* ProgressBar, QWidget* ProgressLabel);
    // The listed rows on a new sheet of the shared spreadsheet, then shown. Nothing
    // without rows or while another pass runs.
    void Rapor_Excele_Aktar(QProgressBar* ProgressBar, QWidget* ProgressLabel);

    const std::vector<TRow>& Rows() const { return FRows; }
    // The statement of the current filter (conditions checked) with its parameters.
    virtual void Sorgu_Hazirla(TADOQuery& Query) const = 0;

protected:
    TKisiListesiRaporu(TTarnGrid* Grid, int64_t Border_Color, const QString& Section, const QString& Caption,
                       int Type, std::vector<TKolon> Kolonlar);

private:
    void Rapor_Sutunlari() override;
    void Sorgu_Olustur();
    void Grid_Doldur();
    void Rapor_Grid_Ciz(QObject* Sender, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState State) override;
    // The shown columns, in their order.
    std::vector<TKolon> Shown_Columns() const;
    // Column C's value on a row; the print puts two blanks before every text and card.
    // A card 0 is empty everywhere.
    QString Value(const TKolon& C, const TRow& Row, bool Print) const;

    std::vector<TKolon> FKolonlar;
    std::vector<TRow> FRows;
};

// Report type 1: the persons with no passage in the period through the filter's doors,
// in its direction or result.
class TGecmeyenlerRaporu : public TKisiListesiRaporu
{
public:
    TGecmeyenlerRaporu(TTarnGrid* Grid, int64_t Border_Color);
    void Sorgu_Hazirla(TADOQuery& Query) const override;
};

// Report type 6: the persons and vehicle groups that are not deleted.
class TPersonelListesi : public TKisiListesiRaporu
{
public:
    TPersonelListesi(TTarnGrid* Grid, int64_t Border_Color);
    void Sorgu_Hazirla(TADOQuery& Query) const override;
};
