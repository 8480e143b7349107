#pragma once
// The detailed passage report: every stored passage of the period that passes the
// filter, newest first, optionally grouped by organisation with a total per
// organisation and a grand total. Its shape (filter, columns, conditions, rows, the
// painter of the caption rows) is the scheme the other reports follow.
//
// A listing reads its rows once into Rows and releases the query; the grid, printing
// and export walk Rows. A row keeps its texts as numbers of the listing's texts, each
// distinct text held once, so a listing of a million passages holds little more than
// their numbers.

#include "controls/TGridTexts.h"
#include "platform/TDrawGrid.h"
#include "reports/TReportBase.h"

#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QProgressBar;
class QWidget;
class TPrinterReportControl;
class TReportProgress;
class TReportSheet;
class TTarnGrid;

class TAyrintiliGecisRaporu : public TReportBase
{
public:
    // A text of a row: its number in the listing's texts (Text).
    using TText = TGridTexts::TId;
    // One listed passage: the columns the statement selects.
    struct TRow
    {
        int64_t Card_Id = 0;
        int64_t Indeks = 0;
        int64_t Code_Parent_Organizasyon = 0;
        int64_t Kart_No2 = 0;
        TDateTime Log_Hour = 0;
        int32_t Direction = 0;
        int32_t Event = 0;
        int32_t Group_Type = 0;
        TText Person_Name = TGridTexts::Null;
        TText Door_Name = TGridTexts::Null;
        TText Door_Group_Name = TGridTexts::Null;
        TText Plaka_No = TGridTexts::Null;
        TText Person_Name_Car = TGridTexts::Null;
        TText Telefon1 = TGridTexts::Null;
        TText Telefon2 = TGridTexts::Null;
        std::array<TText, 4> Ozel_Grup_Text{}; // Ozel_Grup1_Text .. Ozel_Grup4_Text
        // shared by the rows of one organisation (the grouping passes read it as a text)
        QString Organizasyon_Text;
    };

    TAyrintiliGecisRaporu(TTarnGrid* Grid, int64_t Border_Color);

    // Markers: 1 blank separator row, 2 organisation header, 3 total, 4 grand total.
    void Raporla() override;
    // The listed rows as report lines of the control, then its modal preview. Nothing
    // without rows or while another pass runs; an error leaves before the preview, after
    // the progress bar was let go.
    void Rapor_Onizleme(TPrinterReportControl& RptControl, QProgressBar* ProgressBar, QWidget* ProgressLabel);
    // The listed rows on a new sheet of the shared spreadsheet, then shown (written into
    // Exports/ and handed to the desktop). Nothing without rows or while another pass
    // runs; an error leaves with nothing handed over.
    void Rapor_Excele_Aktar(QProgressBar* ProgressBar, QWidget* ProgressLabel);

    // The rows of the last listing, in the statement's order (a deque: a long listing
    // grows without a second copy of its rows while it is read).
    using TRows = std::deque<TRow>;
    const TRows& Rows() const { return FRows; }

    // The row object of a passage row: direction in bits 15 and up, a marker bit, the event.
    static uint32_t Row_Object(int32_t Direction, int32_t Event);
    // A text of the listed rows.
    QString Text(TText Id) const { return FTexts.Text(Id); }
    // The shown name: a vehicle's owner follows its name in brackets when they differ.
    QString Kisi_Adi(const TRow& Row) const;
    static QString Kisi_Adi(const QString& Person_Name, const QString& Person_Name_Car, int32_t Group_Type);
    // The statement of the current filter (conditions checked), for tests and benchmarks.
    QString Sorgu_Metni();

private:
    void Rapor_Sutunlari() override;
    void Sorgu_Olustur();
    void Sorgu_Hazirla(class TADOQuery& Query);
    void Grid_Doldur();
    // The shown columns, in their order (values of the column enumeration in the source).
    std::vector<int> Shown_Columns() const;
    void Yazdirma_Satirlari(TPrinterReportControl& RptControl, TReportProgress& Progress);
    void Sayfa_Yaz(TReportSheet& Sheet, TReportProgress& Progress);
    void Rapor_Grid_Ciz(QObject* Sender, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState State) override;

    TRows FRows;
    TGridTexts FTexts;
};
