#pragma once
// What the two group reports share: their rows, the listing, print and sheet of
// TGroupReport over those rows, the statement and the caption-row painter. A group
// report gives its columns, the name it shows and how its grid and its print and sheet
// open and close groups.
//
// A listing reads its rows once into Rows; the grid, printing and export walk Rows.

#include "reports/TGrupKirilimi.h"
#include "reports/TReportBase.h"

#include <QString>
#include <cstdint>

class QProgressBar;
class QWidget;
class TPrinterReportControl;
class TTarnGrid;

class TGrupBazindaRapor : public TReportBase
{
public:
    // Markers: 1 separator, 2 organisation header, 3 group header, 4 organisation
    // subtotal, 5 group subtotal, 6 grand total.
    void Raporla() override;
    // The listed rows as report lines of the control, then its modal preview. Nothing
    // without rows or while another pass runs.
    void Rapor_Onizleme(TPrinterReportControl& RptControl, QProgressBar* ProgressBar, QWidget* ProgressLabel);
    // The listed rows on a new sheet of the shared spreadsheet, then shown. Nothing
    // without rows or while another pass runs.
    void Rapor_Excele_Aktar(QProgressBar* ProgressBar, QWidget* ProgressLabel);

    const TGrupKirilimi::TRows& Rows() const { return FRows; }
    // The statement of the current filter (conditions checked).
    QString Sorgu_Metni() const;

protected:
    // What one group report does its own way.
    struct TTur
    {
        TGrupKirilimi::TMode Grid_Mode;  // the grid's walk
        TGrupKirilimi::TMode Liste_Mode; // the walk of print and sheet
        TGroupName Name;                 // the shown name of print and sheet
        bool WithCar;                    // the statement reads a vehicle's owner
        bool Resize;                     // the grid is sized to its columns at a listing
    };
    TGrupBazindaRapor(TTarnGrid* Grid, int64_t Border_Color, const QString& Section, const QString& Caption,
                      int Type, TTur Tur);

private:
    void Rapor_Grid_Ciz(QObject* Sender, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState State) override;

    TTur FTur;
    TGrupKirilimi::TRows FRows;
};
