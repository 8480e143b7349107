#pragma once
// What the reports' print and spreadsheet passes share. A report keeps its own column
// tables, rows and values; the shapes of the title, header, data, organisation and total
// lines and rows are made here.
//
// Printing (Rapor_Onizleme), in this order:
//   TReportProgress progress(Bar, Rows, Label);             // freed before an error leaves
//   TReportScheme::Load_Bands(Rpt, {every band the report adds});
//   int X = TReportScheme::Header_Labels(Rpt, HeaderBand, 0, 34, Columns, Filter.DrawInfo[dsColumnHeader]);
//   TPrinterInch page = TReportScheme::Choose_Page(Rpt, X);
//   TReportScheme::Size_Organisation(Rpt, OrganisationBand, "Organizasyon", page, Filter.DrawInfo[dsGroupHeader]);
//   TReportScheme::TDataBand data(Rpt, DataBand, Columns, 0xF6F6F6, FontName);
//   TReportScheme::Total_Label(Rpt, TotalBand, Filter.DrawInfo[dsSubTotal], 0xF6F6F6, FontName);
//   TReportScheme::Title_Line(Rpt, TitleBand, Filter, page);
//   per row: progress.Step(); data.Add(TReportScheme::Stripe(n)); data.Set(k, text) per shown column k;
//   TReportScheme::Total_Line(Rpt, TotalBand, text, nullptr or a style); progress.Finish(); Rpt.Preview();
//
// Spreadsheet (Rapor_Excele_Aktar):
//   TMainClass::Tools::Excel_Sayfasi_Ac(Filter.Report_Caption);
//   TReportSheet sheet(*MainClass->Excel(), Filter, Border_Color, Columns);
//   sheet.Title_Rows(); sheet.Header_Row();
//   per row: sheet.Cell(k, text) per shown column k; sheet.Stripe_Row(TReportScheme::Stripe(n));
//   sheet.Total_Row(row, text, style); sheet.Format_Block(first, last); sheet.Row += 2;
//   MainClass->Excel()->Excel().SetVisible(true);
//
// Column tables list every column with its switch; only shown columns take labels,
// letters and cells, so a switched-off column leaves no gap. "k" counts shown columns.

#include "core/Types.h"
#include "core/tarnStr.h"
#include "platform/TDrawGrid.h"
#include "core/tarnGoruntu.h"
#include "report_engine/TPrinterTypes.h"
#include "reports/TReportFilter.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QProgressBar;
class QWidget;
class TADOQuery;
class TADOQueryRS;
class TExcel;
class TExcelSheet;
class TPrinterReportControl;
class TProgressManager;
class TTarnGrid;

class TReportScheme
{
public:
    TReportScheme() = delete;

    // One column of a printed line: the header label's caption, the data label's control
    // name and alignment, the width in screen pixels.
    struct TPrintColumn
    {
        QString Caption;
        QString Control;
        int Width = 0;
        TQenAlignment Alignment = itaLeftCenter;
        bool Shown = true;
    };
    using TPrintColumns = std::vector<TPrintColumn>;

    static constexpr TColor Row_Grey = 0xF6F6F6;
    static constexpr TColor Row_White = 0xFFFFFF;
    // The stripe of the N-th line or row (from 0): white first, then grey.
    static TColor Stripe(int64_t N) { return N % 2 == 0 ? Row_White : Row_Grey; }

    // "dd.mm.yyyy" of a date, and of a passage's seconds from 1 Jan 2000.
    static QString Date_Text(TDateTime Value);
    static QString Day_Text(int64_t Indeks);
    // "hh:nn:ss" of a time of day.
    static QString Time_Text(TDateTime Value);
    // A card number's text after Pad; empty for no card: the largest 64-bit number, and 0,
    // which is what a vehicle group holds.
    static QString Card_Text(int64_t Card, const QString& Pad = QString());

    // The optional person columns of the person reports, in their order: cards, phones,
    // the four special groups.
    enum TPersonColumn {
        pcKart_No, pcKart_No2, pcTelefon1, pcTelefon2, pcOzel_Grup1, pcOzel_Grup2, pcOzel_Grup3, pcOzel_Grup4,
        pcCount
    };
    struct TOptionalColumn
    {
        TPersonColumn Id;
        QString Caption; // "Kart No", "Kart No2", "Telefon1", "Telefon2", the special group's title
        QString Control; // the print control: "Kart_No" .. "Telefon2", "Özel_Grup1" .. "Özel_Grup4"
        bool Shown;      // the filter's switch
    };
    using TOptionalColumns = std::array<TOptionalColumn, pcCount>;
    static TOptionalColumns Optional_Columns(const TReportFilter& Filter);
    // The shown ones as grid columns: 80 wide (special groups 70), left-aligned.
    static void Optional_Grid_Columns(TTarnGrid* Grid, const TReportFilter& Filter);
    // A person's values of those columns.
    struct TPersonTexts
    {
        int64_t Kart_No = 0;
        int64_t Kart_No2 = 0;
        QString Telefon1;
        QString Telefon2;
        std::array<QString, 4> Ozel_Grup;
    };
    // The shown ones' values appended to Cells: cards by Card_Text, texts trimmed; Pad goes
    // before every text and every card that is not empty.
    static void Optional_Cells(QStringList& Cells, const TReportFilter& Filter, const TPersonTexts& Person,
                               const QString& Pad = QString());

    // One listing into the grid: nothing while another report pass runs. Clear drops the
    // old rows before the columns change (so new columns are not made that long), the
    // grid keeps one empty data row, Columns sets the columns, the caption rows get
    // Draw, and Fill reads and fills inside the grid's update bracket. On an error the
    // rows are dropped again, the grid keeps its two empty rows, and the error passes on.
    // Without Resize the columns keep their widths.
    static void Listele(TTarnGrid* Grid, const TDrawGrid::TDrawCellEvent& Draw, const std::function<void()>& Clear,
                        const std::function<void()>& Columns, const std::function<void()>& Fill,
                        bool Resize = true);
    // The reading half of a listing: opens the statement Prepare writes, runs Opened once
    // (field positions, reserving) and Each for every record in order.
    static void Kayitlari_Oku(const std::function<void(TADOQuery&)>& Prepare,
                              const std::function<void(TADOQueryRS&)>& Each,
                              const std::function<void(TADOQueryRS&)>& Opened = {});
    // The writing half: an empty listing keeps the grid's two empty rows, else Fill writes it.
    static void Grid_Bitir(TTarnGrid* Grid, bool Empty, const std::function<void()>& Fill);
    // One row of a listing: a caption row when Caption is not empty, else the cells
    // from column 1 and the row object.
    struct TGridRow
    {
        TPiecesArray Caption;
        QStringList Cells;
        uintptr_t Object = 0;
    };
    // The grid holds exactly Rows below its fixed rows, the first one current.
    static void Grid_Rows(TTarnGrid* Grid, const std::vector<TGridRow>& Rows);

    // Builds the layout file when missing, reloads the bands into the control (labels of
    // an earlier run go) and checks that every named band is there; a missing one raises.
    static void Load_Bands(TPrinterReportControl& Rpt, const QStringList& Bands);
    // The place of a band among the control's models; raises when there is none.
    static TModelIndex Band_Index(TPrinterReportControl& Rpt, const QString& Band);

    // Header labels of the shown columns from X: top 0, the given height, the caption
    // centred, fill and font of the style; each next label overlaps the last by one pixel.
    // The X after the last label.
    static int Header_Labels(TPrinterReportControl& Rpt, const QString& Band, int X, int Height,
                             const TPrintColumns& Columns, const TReportFilter::TReportFilterDrawInfo& Style);
    // A4 portrait when the columns (X screen pixels) and both margins fit its width, else
    // A3 landscape; either way the page is exactly that wide. The page width in inches.
    static TPrinterInch Choose_Page(TPrinterReportControl& Rpt, int X);
    // The organisation label across the page (one inch more, clipped at the margin when
    // drawn), in the group header's fill and font.
    static void Size_Organisation(TPrinterReportControl& Rpt, const QString& Band, const QString& Control,
                                  TPrinterInch PageWidth, const TReportFilter::TReportFilterDrawInfo& Style);
    // The "Toplam" label across the total band, right-aligned, in the style's fill and font.
    static void Total_Label(TPrinterReportControl& Rpt, const QString& Band,
                            const TReportFilter::TReportFilterDrawInfo& Style, TColor RowColour,
                            const QString& FontName);
    // The title line: "Başlık" the caption in Turkish upper case across the page, "Tarih"
    // the period ending at the right margin.
    static void Title_Line(TPrinterReportControl& Rpt, const QString& Band, const TReportFilter& Filter,
                           TPrinterInch PageWidth);
    // A line of the band with "Toplam" := Text; with a style, that label takes its fill
    // and font on this line only.
    static void Total_Line(TPrinterReportControl& Rpt, const QString& Band, const QString& Text,
                           const TReportFilter::TReportFilterDrawInfo* Style = nullptr);

    // The data band: one label per shown column from X = 0 (top -1, height 21, no text,
    // the column's alignment, fill RowColour, font FontName at 8 points, black), named by
    // the column's control. Lines are then added and filled by shown column. A line's
    // labels share one set of properties per colour, so a long report does not copy them
    // line by line.
    class TDataBand
    {
    public:
        TDataBand(TPrinterReportControl& Rpt, const QString& Band, const TPrintColumns& Columns, TColor RowColour,
                  const QString& FontName, int X = 0);
        TDataBand(const TDataBand&) = delete;
        TDataBand& operator=(const TDataBand&) = delete;

        // A new line with every shown label filled with Colour; false when the engine
        // added none. Left-aligned texts too long for their column are fitted into it.
        bool Add(TColor Colour);
        // The value of shown column K on the line just added.
        void Set(int K, const QString& Value);
        int Count() const { return int(FControls.size()); }
        TModelIndex Model() const { return FModel; }

    private:
        const std::vector<TPropertiesRef>& Colour_Set(TColor Colour);

        TPrinterReportControl& FRpt;
        TModelIndex FModel;
        std::vector<TControlIndex> FControls;
        std::map<TColor, std::vector<TPropertiesRef>> FColours;
        // Per colour the looks of the last line of that colour and the band's looks they
        // were made from: the next line with the same band looks takes them as they are.
        struct TColourLooks {
            std::shared_ptr<TPrinterControls> Band, Coloured;
        };
        std::map<TColor, TColourLooks> FLooks;
        TLineIndex FLine = -1;
    };
};

// The progress of one pass over Total items. The bar moves by elapsed time, a few times
// a second, so that window messages are let run that often rather than after every item;
// Finish fills it. Freed before an error of the pass reaches its caller.
class TReportProgress
{
public:
    TReportProgress(QProgressBar* Bar, int64_t Total, QWidget* Label);
    ~TReportProgress();
    TReportProgress(const TReportProgress&) = delete;
    TReportProgress& operator=(const TReportProgress&) = delete;

    static constexpr int64_t Interval_MSec = 200;

    void Step();
    void Finish();

private:
    std::unique_ptr<TProgressManager> FManager;
    int64_t FPending = 0;
    int64_t FLast;
};

// The sheet of a spreadsheet pass, on the active sheet of the shared spreadsheet: the
// shown columns' letters from "A", the current row (from 1), the first data row of the
// current block, and the rows and cells every report writes.
class TReportSheet
{
public:
    // What a column's cells hold. The texts the report writes are kept as typed values
    // where they read as such, so that the sheet can sum, sort and filter them: a date
    // "dd.mm.yyyy", a time "hh:mm:ss", a duration "h:mm:ss" (hours unbounded), a whole
    // number of at most 15 digits (more would lose digits; such a number stays text).
    // Anything else ("-", empty, a text) is written as it stands.
    enum TKind : uint8_t { skText, skNumber, skDate, skTime, skDuration };
    // One column: header caption, column width in characters, horizontal alignment of its
    // data block (xlNone keeps the sheet's own), what its cells hold.
    struct TColumn
    {
        QString Caption;
        double Width = 0;
        int64_t HAlign = -4142;
        bool Shown = true;
        TKind Kind = skText;
    };
    using TColumns = std::vector<TColumn>;

    // Raises when the spreadsheet holds no sheet (it could not be started).
    TReportSheet(TExcel& Excel, const TReportFilter& Filter, int64_t Border_Color, const TColumns& Columns);

    int Count() const { return int(FColumns.size()); }
    const QString& Letter(int K) const { return FLetters[size_t(K)]; }
    const QString& Last() const { return FLetters.back(); }
    // "A" + row + ":" + last letter + row.
    QString Row_Range(int ARow) const;
    static QString Column_Letter(int Index);

    int Row = 4;
    int Start_Row = 4;

    // Row 1 the caption in Turkish upper case, merged over the columns, height 25, in the
    // column header's fill and font; row 3 "Rapor Tarihi:   " and the period, right-aligned.
    void Title_Rows();
    // One header cell (or merged area): height 25, bordered, centred, the column header's
    // font and fill, the caption, the column width.
    void Header_Cell(const QString& Range, const QString& Caption, double Width);
    // The headers of the shown columns on the current row; then the next row starts the block.
    void Header_Row();
    // "Organizasyon:    " + Text over the row in the group header's look; then the next row.
    void Organisation_Row(const QString& Text);
    // Text over the row, merged, left-aligned, height 20, in the style's fill and font,
    // bordered; then the next row.
    void Band_Row(const QString& Text, TReportDrawStyle Style);
    // The value of shown column K on the current row, typed by the column's kind.
    void Cell(int K, const QString& Value);
    // The number a text of a kind stands for (dates and times as day numbers); false
    // when it does not read as one.
    static bool Typed_Value(TKind Kind, const QString& Text, double& Value);
    // The display format of a kind's numbers.
    static QString Number_Format(TKind Kind);
    // The kind of the columns most reports share, by the caption they have in print and
    // sheet: "Tarih", "Saat", "Süre", the card numbers. Others are text.
    static TKind Kind_Of(const QString& Caption);
    // The current row's fill over the columns; then the next row.
    void Stripe_Row(TColor Colour);
    // Text over row ARow, merged, height 18, right-aligned, in the style's fill and font,
    // bordered.
    void Total_Row(int ARow, const QString& Text, const TReportFilter::TReportFilterDrawInfo& Style);
    // Rows First to Last: borders, the column header's font name at 8 points, and each
    // column's alignment, vertically centred. Nothing when Last < First.
    void Format_Block(int First, int Last);

private:
    TExcelSheet& Sheet() const;

    TExcel& FExcel;
    const TReportFilter& FFilter;
    int64_t FBorder_Color;
    TColumns FColumns;
    std::vector<QString> FLetters;
};
