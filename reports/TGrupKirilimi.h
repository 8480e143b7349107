#pragma once
// The grouping of the group reports: passages nested under up to five levels (the
// organisation, special groups 1 to 4), each chosen in the filter. One walk over the
// listed rows closes and opens groups and counts, and tells what it does as a sequence
// of events; the grid, the print and the sheet each write those events their own way.
//
// Levels are compared by code; the statement sorts each special group by text, then
// code, so every group comes as one run of rows.

#include "core/Types.h"
#include "core/tarnStr.h"
#include "platform/TDrawGrid.h"
#include "reports/TGecisSatiri.h"
#include "reports/TReportFilter.h"
#include "reports/TReportScheme.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QProgressBar;
class QWidget;
class TADOQuery;
class TPrinterReportControl;
class TTarnGrid;

class TGrupKirilimi
{
public:
    // One listed passage with its door and its person's levels.
    struct TRow : TGecisSatiri
    {
        int64_t Code_Doors = 0;
        std::array<int64_t, 4> Code_Ozel_Grup{}; // Code_Ozel_Grup1 .. 4
    };
    using TRows = std::vector<TRow>;

    // The chosen levels.
    struct TSeviyeler
    {
        bool Organizasyon = false;
        std::array<bool, 4> Ozel_Grup{};

        static TSeviyeler Of(const TReportFilter& Filter);
        bool Any_Group() const { return Ozel_Grup[0] || Ozel_Grup[1] || Ozel_Grup[2] || Ozel_Grup[3]; }
        bool Any() const { return Organizasyon || Any_Group(); }
        // The highest-numbered chosen special group (0 to 3), -1 when none.
        int Deepest() const;
    };

    // How groups open and close.
    enum TMode {
        mDetailed,     // every passage under headers and subtotals of every chosen level
        mTotals_Grid,  // the deepest special group as one row of its count, no header of its own
        mTotals_List,  // every passage; any change of a chosen special group opens a new header
    };

    struct TEvent
    {
        enum TKind {
            Organisation,       // Text: the organisation
            Group,              // Text: the path of the chosen groups
            Column_Header,      // the column headers of print and sheet
            Separator,
            Group_Total,        // Text: the path, Count, Level: the special group (0 to 3)
            Organisation_Total, // Text: the organisation, Count
            Grand_Total,        // Count
            Group_Row,          // Text: the deepest group's text, Count (the totals grid)
            Passage,            // Row, Count: the passages before it
            Block_End,          // Count: the passage rows since the last column headers
        };
        TKind Kind;
        QString Text;
        int64_t Count = 0;
        int Level = -1;
        const TRow* Row = nullptr;

        bool operator==(const TEvent& O) const
        {
            return Kind == O.Kind && Text == O.Text && Count == O.Count && Level == O.Level && Row == O.Row;
        }
    };
    using TSink = std::function<void(const TEvent&)>;

    TGrupKirilimi(const TSeviyeler& Levels, TMode Mode, const TSink& Sink);

    // The whole walk: nothing for no rows, else the rows' events and the end rows.
    void Walk(const TRows& Rows, TReportProgress* Progress = nullptr);

    // " " + the texts of the chosen groups in Mask (bit 0 group 1 .. bit 3 group 4)
    // joined by " > "; empty for none. The totals grid leaves its deepest level out.
    QString Grup_Yolu(unsigned Mask) const;
    void Ara_Toplamlar(const TRow& Row);
    void Grup_Basliklari(const TRow& Row);
    void Sayaclari_Artir();
    void Son_Toplamlar();

    // The statement's level conditions and order line; Newest orders passages of one
    // group.
    static QStringList Level_Conditions(const TSeviyeler& Levels);
    static QString Order_Line(const TSeviyeler& Levels, const QString& Newest);
    // Reads the open query into rows (Person_Name_Car only when WithCar).
    static TRows Read(TADOQuery& Query, bool WithCar);

    // The text and style a group report's caption row is painted with; false for a
    // separator (filled white) and for data that is no caption row.
    static bool Caption_Text(const TPiecesArray& Data, QString& Text, TReportDrawStyle& Style);
    // The caption-row painter of both group reports.
    static void Rapor_Grid_Ciz(TTarnGrid* Grid, const TReportFilter& Filter, int ACol, int ARow, QRect Rect);

private:
    void Emit(TEvent::TKind Kind, const QString& Text = {}, int64_t Count = 0, int Level = -1,
              const TRow* Row = nullptr);
    void Close(unsigned Mask, bool WithOrganisation);
    void Open_Detailed(const TRow& Row, bool Organisation_Changed);
    void Open_Totals_Grid(const TRow& Row, bool Organisation_Changed);
    void Open_Totals_List(const TRow& Row, bool Organisation_Changed);
    bool Group_Chosen(int K) const { return FLevels.Ozel_Grup[size_t(K)]; }
    // The counter of the block just closed: the deepest chosen group's, else the
    // organisation's, else the total.
    int64_t Block_Count() const;

    TSeviyeler FLevels;
    TMode FMode;
    TSink FSink;
    int FDeepest;

    int64_t FOrg_Code = 0;
    QString FOrg_Text;
    int64_t FOrg_Count = 0;
    std::array<int64_t, 4> FCodes{};
    std::array<QString, 4> FTexts;
    std::array<int64_t, 4> FCounts{};
    int64_t FTotal = 0;
};

// The shown name of a passage: the detailed report adds a vehicle's owner, the totals
// report shows the name alone.
using TGroupName = std::function<QString(const TGrupKirilimi::TRow&)>;

// Where a group report's rows are written. Each keeps its own row cursor.

// Grid rows: caption rows by marker, a passage's cells under the columns of the
// detailed group report, a group row's text and count.
class TGroupGridWriter
{
public:
    TGroupGridWriter(TTarnGrid& Grid, const TReportFilter& Filter, TGroupName Name);
    // The grid rows the events take (passage, group and caption rows).
    static int Rows_Of(const TGrupKirilimi::TEvent& Event);
    void Write(const TGrupKirilimi::TEvent& Event);

private:
    void Caption(const TPiecesArray& Data);

    TTarnGrid& FGrid;
    TGroupName FName;
    std::vector<int> FShown;
    int FRow;
};

// The shared print and sheet columns of the group reports.
class TGroupColumns
{
public:
    using TId = TGecisSatiri::TColumn;
    using enum TGecisSatiri::TColumn;
    static std::vector<int> Shown(const TReportFilter& Filter);
    static TReportScheme::TPrintColumns Print(const TReportFilter& Filter);
    static TReportSheet::TColumns Sheet(const TReportFilter& Filter);
};

// Report lines of the print.
class TGroupPrintWriter
{
public:
    // Loads the bands and sizes the labels; then the title line.
    TGroupPrintWriter(TPrinterReportControl& Rpt, const TReportFilter& Filter, TGroupName Name);
    ~TGroupPrintWriter();
    void Write(const TGrupKirilimi::TEvent& Event);

private:
    void Total(const QString& Caption, const QString& Label, int64_t Count, TReportDrawStyle Style);

    TPrinterReportControl& FRpt;
    const TReportFilter& FFilter;
    TGroupName FName;
    std::vector<int> FShown;
    std::unique_ptr<TReportScheme::TDataBand> FData;
};

// Rows of the sheet, from the title rows on.
class TGroupSheetWriter
{
public:
    TGroupSheetWriter(TReportSheet& Sheet, const TReportFilter& Filter, TGroupName Name);
    void Write(const TGrupKirilimi::TEvent& Event);

private:
    void Total(const QString& Caption, const QString& Label, int64_t Count, TReportDrawStyle Style);

    TReportSheet& FSheet;
    const TReportFilter& FFilter;
    TGroupName FName;
    std::vector<int> FShown;
};

// The runs both group reports share: the statement, the grid listing, the print lines
// and the sheet.
class TGroupReport
{
public:
    TGroupReport() = delete;

    // The statement of the filter's levels and conditions; the vehicle's owner only
    // when WithCar.
    static void Sorgu_Hazirla(TADOQuery& Query, const TReportFilter& Filter, bool WithCar);
    // Rows into the grid below its fixed rows; the grid is sized once. With no rows the
    // grid keeps two empty rows.
    static void Grid_Doldur(TTarnGrid& Grid, const TReportFilter& Filter, const TGrupKirilimi::TRows& Rows,
                            TGrupKirilimi::TMode Mode, const TGroupName& Name);
    // The report lines of the rows (after the title line), without opening the preview.
    static void Yazdirma_Satirlari(TPrinterReportControl& Rpt, const TReportFilter& Filter,
                                   const TGrupKirilimi::TRows& Rows, TGrupKirilimi::TMode Mode,
                                   const TGroupName& Name, TReportProgress& Progress);
    // A whole listing: the columns, the painter, the statement, the rows read and written
    // inside the grid's update bracket (sized to its columns when Resize). On an error
    // the grid keeps two empty rows, Rows is empty, and the error passes on. Nothing
    // while another report pass runs.
    struct TListing
    {
        TTarnGrid& Grid;
        TReportFilter& Filter;
        TGrupKirilimi::TRows& Rows;
        TGrupKirilimi::TMode Mode;
        TGroupName Name;
        std::function<void()> Columns;
        TDrawGrid::TDrawCellEvent Draw;
        bool WithCar;
        bool Resize;
    };
    static void Raporla(const TListing& L);
    // Print lines and the modal preview; nothing without rows or while another pass runs.
    static void Rapor_Onizleme(TPrinterReportControl& Rpt, QProgressBar* Bar, QWidget* Label,
                               const TReportFilter& Filter, const TGrupKirilimi::TRows& Rows,
                               TGrupKirilimi::TMode Mode, const TGroupName& Name);
    // The sheet; nothing without rows or while another pass runs.
    static void Rapor_Excele_Aktar(QProgressBar* Bar, QWidget* Label, const TReportFilter& Filter,
                                   int64_t Border_Color, const TGrupKirilimi::TRows& Rows,
                                   TGrupKirilimi::TMode Mode, const TGroupName& Name);
    // The rows on a new sheet of the shared spreadsheet, which is then shown.
    static void Sayfa_Yaz(const TReportFilter& Filter, int64_t Border_Color, const TGrupKirilimi::TRows& Rows,
                          TGrupKirilimi::TMode Mode, const TGroupName& Name, TReportProgress& Progress);
};
