/*
 * Holds the shared building blocks with which passage reports fill a grid, lay out printed pages
 * and write a spreadsheet. For a listing, Listele prepares the grid and runs the caller's
 * callbacks under one TReportPass; Kayitlari_Oku walks the query and Grid_Rows writes the
 * collected rows. For print, the band models are loaded and given their labels first, Choose_Page
 * fixes the width that the title and organisation bands use, and TDataBand then adds coloured
 * lines. For the sheet, TReportSheet keeps a current Row: Cell writes into it, while Stripe_Row
 * and the heading and band methods move it on. TReportProgress gathers steps so that the bar is
 * not updated for each record.
 */
#include "reports/TReportScheme.h"

#include "controls/TTarnGrid.h"
#include "core/Exception.h"
#include "core/TGlobals.h"
#include "core/TADOQueryRS.h"
#include "core/TProgressManager.h"
#include "core/tarnDB.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "model/TDepartmanlar.h"
#include "model/TMainClass.h"
#include "report_engine/TExcel.h"
#include "report_engine/TPrinterReportControl.h"
#include "reports/TReportQuery.h"

#include <limits>

namespace {

const QString SchemePageName = QStringLiteral("Sayfa No");
// Total_Label creates the control under this name and Total_Line looks it up by the same name, so
// the two must stay in step.
const QString TotalControl = QStringLiteral("Toplam");

TPrinterControl& Model_Control(TPrinterReportControl& Rpt, TModelIndex Band, TControlIndex Index)
{
    return Rpt.Models.Get_ModelLine(Band)->Controls[size_t(Index)];
}

// The plain form of a data label: no text, font FontName at 8 points, black, no style.
TControlIndex Plain_Label(TPrinterReportControl& Rpt, TModelIndex Band, int X, int Width, TQenAlignment Alignment,
                          TColor RowColour, const QString& FontName, const QString& Name)
{
    // The text stays empty in the model; each printed line gets its own value later.
    const TControlIndex i =
        TGlobals::AddLabelControl(Rpt.Models, Band, X, -1, Width, 21, QString(), Alignment, RowColour, clBlack, 8,
                                  TFontStyles(0), FontName);
    Model_Control(Rpt, Band, i).Name = Name;
    return i;
}

void Set_Style(TPrinterControlProperties& P, const TReportFilter::TReportFilterDrawInfo& Style)
{
    P.Brush.Color = Style.BeginColor;
    P.Font.Font = Style.Font;
    P.Set_Font(Style.Font.Name, Style.Font.Size, Style.Font.Color, Style.Font.Style);
}

} // namespace

QString TReportScheme::Date_Text(TDateTime Value)
{
    return tarnZaman::ConvertToDateTime(Value, stpHideTime, QStringLiteral("."), QStringLiteral(" "));
}

QString TReportScheme::Day_Text(int64_t Indeks)
{
    return Date_Text(tarnZaman::SecondToDateTime(Indeks, true));
}

QString TReportScheme::Time_Text(TDateTime Value)
{
    return tarnZaman::Normal_Saat_Kalibi(Value, false);
}

QString TReportScheme::Card_Text(int64_t Card, const QString& Pad)
{
    // Zero and the largest 64-bit value both stand for no card and give an empty text, without the
    // pad.
    return Card == std::numeric_limits<int64_t>::max() || Card == 0 ? QString() : Pad + QString::number(Card);
}

TReportScheme::TOptionalColumns TReportScheme::Optional_Columns(const TReportFilter& F)
{
    // Baslik counts from 0, so group(0) is the heading of Ozel_Grup1. Without MainClass the
    // heading is empty.
    const auto group = [](int N) {
        return MainClass ? MainClass->Departmanlar().Baslik(N) : QString();
    };
    return {{{pcKart_No, QStringLiteral("Kart No"), QStringLiteral("Kart_No"), F.Goster_Kart_No},
             {pcKart_No2, QStringLiteral("Kart No2"), QStringLiteral("Kart_No2"), F.Goster_Kart_No2},
             {pcTelefon1, QStringLiteral("Telefon1"), QStringLiteral("Telefon1"), F.Goster_Tel1},
             {pcTelefon2, QStringLiteral("Telefon2"), QStringLiteral("Telefon2"), F.Goster_Tel2},
             {pcOzel_Grup1, group(0), QStringLiteral("Özel_Grup1"), F.Goster_Ozel_Grup1},
             {pcOzel_Grup2, group(1), QStringLiteral("Özel_Grup2"), F.Goster_Ozel_Grup2},
             {pcOzel_Grup3, group(2), QStringLiteral("Özel_Grup3"), F.Goster_Ozel_Grup3},
             {pcOzel_Grup4, group(3), QStringLiteral("Özel_Grup4"), F.Goster_Ozel_Grup4}}};
}

void TReportScheme::Optional_Grid_Columns(TTarnGrid* Grid, const TReportFilter& F)
{
    // The width test relies on the four special groups having the highest ids: they get 70, card
    // and telephone columns 80.
    for (const TOptionalColumn& c : Optional_Columns(F))
        if (c.Shown)
            Grid->AddCol(false, c.Caption, 0xFFFFFF, c.Id >= pcOzel_Grup1 ? 70 : 80, talLeftCenter, false, nullptr);
}

// Appends the texts of the switched-on columns in id order, the same order in which
// Optional_Grid_Columns adds the headings. If the two orders differed, values would appear under
// the wrong caption.
void TReportScheme::Optional_Cells(QStringList& Cells, const TReportFilter& F, const TPersonTexts& P,
                                   const QString& Pad)
{
    // the switches only: this runs for every row
    const bool shown[pcCount] = {F.Goster_Kart_No,    F.Goster_Kart_No2,   F.Goster_Tel1,      F.Goster_Tel2,
                                 F.Goster_Ozel_Grup1, F.Goster_Ozel_Grup2, F.Goster_Ozel_Grup3, F.Goster_Ozel_Grup4};
    for (int id = 0; id < pcCount; ++id) {
        if (!shown[id])
            continue;
        switch (id) {
        case pcKart_No: Cells << Card_Text(P.Kart_No, Pad); break;
        case pcKart_No2: Cells << Card_Text(P.Kart_No2, Pad); break;
        case pcTelefon1: Cells << Pad + tarnStr::Trim(P.Telefon1); break;
        case pcTelefon2: Cells << Pad + tarnStr::Trim(P.Telefon2); break;
        // What remains are the special groups; subtracting the first group's id gives an index
        // from 0 to 3.
        default: Cells << Pad + tarnStr::Trim(P.Ozel_Grup[size_t(id - pcOzel_Grup1)]); break;
        }
    }
}

void TReportScheme::Listele(TTarnGrid* Grid, const TDrawGrid::TDrawCellEvent& Draw,
                            const std::function<void()>& Clear, const std::function<void()>& Columns,
                            const std::function<void()>& Fill, bool Resize)
{
    // The pass lasts until the function returns or throws. A nested call leaves here before it
    // touches the grid or runs a callback.
    const TReportPass pass;
    if (!pass.Entered())
        return;
    Clear();
    Grid->SetRowCount(Grid->FixedRows() + 1);
    Grid->Clear(false, 0);
    Columns();
    Grid->OnGridDrawCaptionCell = Draw;
    Grid->BeginUpdate(true);
    // Runs on the normal path and on the error path, so the BeginUpdate above is matched by an
    // EndUpdate even when Fill throws. Columns runs before BeginUpdate, so an error there needs no
    // closing.
    const auto close = [&] {
        if (Resize) {
            Grid->Apply_Resize(false);
            Grid->Fit_Captions();
        }
        Grid->EndUpdate(true);
    };
    try {
        Fill();
    } catch (...) {
        // No stale rows under the new columns.
        Clear();
        Grid->SetRowCount(2);
        Grid->Clear(false, 0);
        close();
        // The error goes on to the caller once the grid is empty and updating again.
        throw;
    }
    close();
}

// Opens a forward-only query and hands its records to Each one at a time. Opened runs once, even
// when there are no records, and before the first Each. Each must not move the query itself, since
// the loop calls Next. MainClass must exist, as it is used without a test.
void TReportScheme::Kayitlari_Oku(const std::function<void(TADOQuery&)>& Prepare,
                                  const std::function<void(TADOQueryRS&)>& Each,
                                  const std::function<void(TADOQueryRS&)>& Opened)
{
    auto Q = MainClass->Database().CreateQueryRS(ctOpenForwardOnly);
    Prepare(*Q);
    Q->Open();
    if (Opened)
        Opened(*Q);
    while (!Q->Eof()) {
        Each(*Q);
        Q->Next();
    }
    tarnDB::DestroyDataSet(Q);
}

// An empty result leaves two rows, cleared, and Fill is not called.
void TReportScheme::Grid_Bitir(TTarnGrid* Grid, bool Empty, const std::function<void()>& Fill)
{
    if (Empty) {
        Grid->SetRowCount(2);
        Grid->Clear(false, 0);
    } else {
        Fill();
    }
}

// Writes the rows in one go after the grid has been sized for them: three rows under one fixed row
// make a row count of four. Writing starts at grid row 1, so the grid is expected to have exactly
// one fixed row.
void TReportScheme::Grid_Rows(TTarnGrid* Grid, const std::vector<TGridRow>& Rows)
{
    // Listele left one empty data row: every row below it comes new and empty.
    Grid->SetRowCount(int(Rows.size()) + Grid->FixedRows());
    Grid->SetRow(Grid->FixedRows());
    int row = 0;
    for (const TGridRow& r : Rows) {
        ++row;
        // A row with a caption becomes a caption row across the grid; its Object and Cells are
        // ignored.
        if (!r.Caption.isEmpty()) {
            Grid->SetCaptionRow(row, true, r.Caption);
            continue;
        }
        if (r.Object)
            Grid->SetRowObject(row, reinterpret_cast<void*>(r.Object));
        // Column 0 is left alone, so the first text goes into column 1.
        int col = 1;
        for (const QString& text : r.Cells)
            Grid->Set_Cell(col++, row, text);
    }
}

void TReportScheme::Load_Bands(TPrinterReportControl& Rpt, const QStringList& Bands)
{
    // The report files must exist before they can be loaded, so this comes first.
    TGlobals::CompileReportsIfMissing();
    TGlobals::LoadReports(Rpt);
    // The index is not used here: the call is made for its exception, so a missing band stops the
    // report before any line is printed.
    for (const QString& band : Bands)
        Band_Index(Rpt, band);
}

// Finds the line by name, then its position by comparing pointers, because the label functions
// take an index. An unknown name gives a null line, which skips the loop and throws.
TModelIndex TReportScheme::Band_Index(TPrinterReportControl& Rpt, const QString& Band)
{
    const TReportModelLine* line = Rpt.Models.Get_ModelLineName(Band);
    for (TModelIndex i = 0; line && i < Rpt.Models.Count(); ++i)
        if (Rpt.Models.Get_ModelLine(i) == line)
            return i;
    throw Exception(QStringLiteral("Rapor dosyasında \"%1\" bandı yok.").arg(Band));
}

// Adds a heading label for each shown column and returns the X at which a further label would
// start. Neighbours overlap by one pixel: widths 100 and 50 from X 0 start at 0 and 99, and the
// result is 148.
int TReportScheme::Header_Labels(TPrinterReportControl& Rpt, const QString& Band, int X, int Height,
                                 const TPrintColumns& Columns, const TReportFilter::TReportFilterDrawInfo& Style)
{
    const TModelIndex band = Band_Index(Rpt, Band);
    for (const TPrintColumn& c : Columns) {
        if (!c.Shown)
            continue;
        TGlobals::AddLabelControl(Rpt.Models, band, X, 0, c.Width, Height, c.Caption, itaCenter, Style.BeginColor,
                                  Style.Font);
        X += c.Width - 1;
    }
    return X;
}

// X is the right end of the columns in screen pixels, as Header_Labels returns it. The width
// needed is X in printer units plus both side margins. The result is the page width that
// Size_Organisation and Title_Line expect.
TPrinterInch TReportScheme::Choose_Page(TPrinterReportControl& Rpt, int X)
{
    TPageConf& page = Rpt.PageConf();
    page.Set_PaperSize(ppA4);
    page.Set_Orient(orVertical);
    // Read after the paper size and orientation are set, since the comparison needs the width of
    // upright A4.
    const TPrinterInch a4 = page.Width();
    const TPrinterInch needed =
        Pixel_To_Inch(X, orHorizontal, dvScreen) + page.Margins().Left + page.Margins().Right;
    if (a4 < needed) {
        page.Set_PaperSize(ppA3);
        page.Set_Orient(orHorizontal);
    }
    // Applied on either paper, so the page is exactly as wide as the columns need, whether that is
    // narrower or wider than the paper.
    page.Set_Width_Custom(needed);
    // The width may not have changed, yet the orientation's paper width was applied.
    page.Apply_Width_To_Models();
    return needed;
}

void TReportScheme::Size_Organisation(TPrinterReportControl& Rpt, const QString& Band, const QString& Control,
                                      TPrinterInch PageWidth, const TReportFilter::TReportFilterDrawInfo& Style)
{
    const TModelIndex band = Band_Index(Rpt, Band);
    PPrinterControl c = Rpt.Models.Get_Control(band, Control);
    if (!c)
        throw Exception(QStringLiteral("Rapor dosyasında \"%1\" öğesi yok.").arg(Control));
    const TPageConf& page = Rpt.PageConf();
    TPrinterControlProperties& p = *c->Properties;
    const TPrinterSize s = p.Size;
    // Left, top and height stay as the report file has them; only the width follows the page.
    p.Size = Printer_Size(s.Left, s.Top, PageWidth - page.Margins().Left - page.Margins().Right + 1, s.Height);
    Set_Style(p, Style);
}

void TReportScheme::Total_Label(TPrinterReportControl& Rpt, const QString& Band,
                                const TReportFilter::TReportFilterDrawInfo& Style, TColor RowColour,
                                const QString& FontName)
{
    const TModelIndex band = Band_Index(Rpt, Band);
    // The width of 1 is provisional: the real size is taken from the band below. The row colour
    // passed here is likewise replaced by Set_Style at the end.
    const TControlIndex i = Plain_Label(Rpt, band, 0, 1, itaRightCenter, RowColour, FontName, TotalControl);
    const TReportModelLine& line = *Rpt.Models.Get_ModelLine(band);
    TPrinterControlProperties& p = *Model_Control(Rpt, band, i).Properties;
    const TPrinterInch pixel = Screen_Pixel_To_Inch(1);
    // One screen pixel is added in both directions, converted because sizes are kept in printer
    // units.
    p.Size = Printer_Size(0, p.Size.Top, line.Size.Width + pixel, line.Size.Height + pixel);
    Set_Style(p, Style);
}

void TReportScheme::Title_Line(TPrinterReportControl& Rpt, const QString& Band, const TReportFilter& Filter,
                               TPrinterInch PageWidth)
{
    // SetValue and Get_Current_Line_Control below work on the line added here, so this has to come
    // first.
    Rpt.Lines.Add(Band, SchemePageName);
    Rpt.Lines.SetValue(QStringLiteral("Başlık"), tarnStr::Buyuk_Harfe_Cevir(Filter.Report_Caption));
    Rpt.Lines.SetValue(QStringLiteral("Tarih"), "Rapor Tarihi: " + Date_Text(Filter.Begin_Time) + "  ~  " +
                                                    Date_Text(Filter.End_Time));
    const TPageConf& page = Rpt.PageConf();
    const TPrinterInch usable = PageWidth - page.Margins().Left - page.Margins().Right;
    // The title is stretched from the left edge over the usable width. A report file without this
    // control is accepted and the step skipped; the same holds for the date.
    if (auto* c = Rpt.Lines.Get_Current_Line_Control(QStringLiteral("Başlık"))) {
        const TPrinterSize s = c->Size();
        c->Set_Size(Printer_Size(0, s.Top, usable, s.Height));
    }
    if (auto* c = Rpt.Lines.Get_Current_Line_Control(QStringLiteral("Tarih"))) {
        const TPrinterSize s = c->Size();
        // Keeps its own width and moves to the right edge: with 800 usable and a width of 300 it
        // starts at 500.
        c->Set_Size(Printer_Size(usable - s.Width, s.Top, s.Width, s.Height));
    }
}

void TReportScheme::Total_Line(TPrinterReportControl& Rpt, const QString& Band, const QString& Text,
                               const TReportFilter::TReportFilterDrawInfo* Style)
{
    const TLineIndex line = Rpt.Lines.Add(Band, SchemePageName);
    Rpt.Lines.SetValue(TotalControl, Text);
    // Without a Style the line keeps the look Total_Label gave the model. A negative index means
    // no line was added, so there is nothing to style.
    if (!Style || line < 0)
        return;
    const TControlIndex i = Rpt.Lines.FindControl(line, TotalControl);
    if (i >= 0)
        Set_Style(*Rpt.Lines.Get_ReportLine(line)->Controls.Edit(size_t(i)).Properties, *Style);
}

// --- the data band

TReportScheme::TDataBand::TDataBand(TPrinterReportControl& Rpt, const QString& Band, const TPrintColumns& Columns,
                                    TColor RowColour, const QString& FontName, int X)
    : FRpt(Rpt), FModel(Band_Index(Rpt, Band))
{
    // The labels become part of the band's model, so this object must be built before the first
    // data line is added. FControls holds shown columns only: if the second of three is hidden,
    // the third has index 1.
    for (const TPrintColumn& c : Columns) {
        if (!c.Shown)
            continue;
        FControls.push_back(Plain_Label(Rpt, FModel, X, c.Width, c.Alignment, RowColour, FontName, c.Control));
        // names and other texts keep their column's width and show whole in it
        if (c.Alignment == itaLeftCenter)
            Model_Control(Rpt, FModel, FControls.back()).Properties->FitText = true;
        // The same one-pixel overlap as in Header_Labels, so data and headings line up when both
        // start at the same X.
        X += c.Width - 1;
    }
}

// Returns the label properties for one row colour, built at the colour's first use and kept
// afterwards. They are taken from the model at that moment, so later changes to the model's labels
// do not reach a colour already built.
const std::vector<TPropertiesRef>& TReportScheme::TDataBand::Colour_Set(TColor Colour)
{
    auto it = FColours.find(Colour);
    if (it != FColours.end())
        return it->second;
    std::vector<TPropertiesRef> set(FControls.size());
    const TReportModelLine& model = *FRpt.Models.Get_ModelLine(FModel);
    for (size_t k = 0; k < FControls.size(); ++k) {
        set[k].Share(model.Controls[size_t(FControls[k])].Properties);
        set[k]->Brush.Color = Colour; // its own copy from here on
    }
    return FColours.emplace(Colour, std::move(set)).first->second;
}

bool TReportScheme::TDataBand::Add(TColor Colour)
{
    const std::vector<TPropertiesRef>& set = Colour_Set(Colour);
    FLine = FRpt.Lines.Add(FRpt.Models.Get_ModelLine(FModel), SchemePageName);
    // FLine stays negative, so the Set calls that follow for this line do nothing.
    if (FLine < 0)
        return false;
    TReportLine& line = *FRpt.Lines.Get_ReportLine(FLine);
    // Remembers, per colour, the looks a new line starts with and the looks after colouring. While
    // new lines start with the same looks, the coloured ones are shared in one step: of 1000 lines
    // in two colours, 2 have their controls edited and 998 take the shortcut.
    TColourLooks& known = FLooks[Colour];
    if (known.Band && known.Band == line.Controls.Looks()) {
        line.Controls.Share_Looks(known.Coloured);
        return true;
    }
    // Taken before the edits, which give the line other looks. Keeping this pointer is what lets
    // the next line of the colour be recognised by comparison.
    const std::shared_ptr<TPrinterControls> band = line.Controls.Looks();
    for (size_t k = 0; k < FControls.size(); ++k)
        line.Controls.Edit(size_t(FControls[k])).Properties.Share(set[k]);
    known = {band, line.Controls.Looks()};
    return true;
}

// Writes into the line added last; K counts shown columns from 0. An index outside them is
// ignored.
void TReportScheme::TDataBand::Set(int K, const QString& Value)
{
    if (FLine < 0 || K < 0 || K >= Count())
        return;
    FRpt.Lines.Get_ReportLine(FLine)->Controls.Data(size_t(FControls[size_t(K)])) = Value;
}

// --- progress

TReportProgress::TReportProgress(QProgressBar* Bar, int64_t Total, QWidget* Label)
    : FManager(std::make_unique<TProgressManager>(Bar, Total, Label, TProgressManager::pbstMarquee)),
      FLast(tarnZaman::MonotonicMSec())
{
}

// Defined here because destroying the manager needs the complete TProgressManager type.
TReportProgress::~TReportProgress() = default;

// Counts the call and passes the sum on once the interval has elapsed. If 40 calls fall within the
// interval and the next comes after it, the manager receives a single step of 41.
void TReportProgress::Step()
{
    ++FPending;
    const int64_t now = tarnZaman::MonotonicMSec();
    if (now - FLast < Interval_MSec)
        return;
    FLast = now;
    FManager->Step(FPending);
    FPending = 0;
}

void TReportProgress::Finish()
{
    // Passes on what Step still holds back; without it the bar would miss the records of the last
    // interval.
    FManager->Step(FPending);
    FPending = 0;
}

// --- the sheet

TReportSheet::TReportSheet(TExcel& Excel, const TReportFilter& Filter, int64_t Border_Color, const TColumns& Columns)
    : FExcel(Excel), FFilter(Filter), FBorder_Color(Border_Color)
{
    // Called for its exception, so a workbook without an active sheet is refused before anything
    // is written.
    Sheet();
    for (const TColumn& c : Columns)
        if (c.Shown) {
            // The letter comes from the number of columns kept so far, so it must be taken before
            // the push_back below. Hidden columns leave no gap in the sheet.
            FLetters.push_back(Column_Letter(int(FColumns.size())));
            FColumns.push_back(c);
        }
    // Row ranges run from column A to the last shown column, so at least one is required.
    if (FColumns.empty())
        throw Exception(QStringLiteral("Raporda gösterilecek sütun yok."));
}

TExcelSheet& TReportSheet::Sheet() const
{
    // Asked for at each call, so writing goes to the sheet that is active at that moment.
    TExcelSheet* sheet = FExcel.ActiveSheet().Sheet;
    if (!sheet)
        throw EExcelError(QStringLiteral("Invalid variant operation"));
    return *sheet;
}

// Bijective base 26, built from the last letter backwards, with Index from 0. Index 25 gives "Z".
// For index 27, n is 28: 27 % 26 = 1 gives "B", then n becomes 1 and gives "A", so the result is
// "AB".
QString TReportSheet::Column_Letter(int Index)
{
    QString letters;
    for (int n = Index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString TReportSheet::Row_Range(int ARow) const
{
    return "A" + QString::number(ARow) + ":" + Last() + QString::number(ARow);
}

// Writes to the fixed rows 1 and 3 and does not move Row.
void TReportSheet::Title_Rows()
{
    const TReportFilter::TReportFilterDrawInfo& header = FFilter.DrawInfo[dsColumnHeader];
    TExcelRange title = FExcel.SetRange(Row_Range(1), true, 25, header.BeginColor, &header.Font, 0, int(xlNone),
                                        int(xlCenter), int(xlCenter));
    title.SetCells(tarnStr::Buyuk_Harfe_Cevir(FFilter.Report_Caption));
    const QString dates = Row_Range(3);
    TExcelRange date = FExcel.Merge(dates, 15, int(xlRight), int(xlCenter), int(xlNone), xlNone);
    date.SetCells("Rapor Tarihi:   " + TReportScheme::Date_Text(FFilter.Begin_Time) + " ~ " +
                  TReportScheme::Date_Text(FFilter.End_Time));
    FExcel.SetFont(dates, header.Font.Name, 8, xlNone, false, false, false);
}

void TReportSheet::Header_Cell(const QString& Range, const QString& Caption, double Width)
{
    const TReportFilter::TReportFilterDrawInfo& header = FFilter.DrawInfo[dsColumnHeader];
    TExcelRange r =
        FExcel.SetRange(Range, false, 25, 0xFFFFFF, &header.Font, FBorder_Color, int(xlContinuous), int(xlCenter),
                        int(xlCenter));
    r.SetCells(Caption);
    r.Interior().SetColor(header.BeginColor);
    r.SetColumnWidth(Width);
}

void TReportSheet::Header_Row()
{
    for (int k = 0; k < Count(); ++k)
        Header_Cell(Letter(k) + QString::number(Row), FColumns[size_t(k)].Caption, FColumns[size_t(k)].Width);
    ++Row;
    // Marks the first row below the headings: with headings in row 5, Row and Start_Row are both
    // 6.
    Start_Row = Row;
}

void TReportSheet::Organisation_Row(const QString& Text)
{
    Band_Row("Organizasyon:    " + Text, dsGroupHeader);
}

// Writes one merged cell over the width of the report in the look of the given style, then moves
// Row on, so the next Cell call writes below the band.
void TReportSheet::Band_Row(const QString& Text, TReportDrawStyle Style)
{
    const TReportFilter::TReportFilterDrawInfo& group = FFilter.DrawInfo[size_t(Style)];
    const QString range = Row_Range(Row);
    TExcelRange r = FExcel.Merge(range, 15, int(xlLeft), int(xlCenter), int(group.BeginColor), xlNone);
    FExcel.SetFont(r, group.Font.Name, group.Font.Size, group.Font.Color, (group.Font.Style & fsBold) != 0, false,
                   false);
    r.SetCells(Text);
    FExcel.SetRowHeight(r, 20);
    FExcel.SetBorders(r, int(xlContinuous), FBorder_Color);
    ++Row;
}

namespace {

// Digits of Text from At, exactly Count of them; -1 when they are not.
int Digits(const QString& Text, int At, int Count)
{
    int n = 0;
    for (int i = At; i < At + Count; ++i) {
        // isDigit accepts digits of other scripts too; the bound at '9' leaves the ASCII ones, for
        // which subtracting '0' gives the value. The size test makes a text that is too short
        // return -1.
        if (i >= Text.size() || !Text[i].isDigit() || Text[i].unicode() > u'9')
            return -1;
        n = n * 10 + (Text[i].unicode() - u'0');
    }
    return n;
}

// "h:mm:ss" from At to the end, hours of one digit or more (at most MaxHourDigits); seconds.
bool Clock(const QString& Text, int At, int MaxHourDigits, int64_t& Seconds)
{
    const int colon = Text.indexOf(u':', At);
    const int hourDigits = colon - At;
    // After the first colon exactly ":mm:ss" must follow, six characters, which rules out trailing
    // text. "12:05:09" has its colon at 2 and a size of 8.
    if (colon < 0 || hourDigits < 1 || hourDigits > MaxHourDigits || Text.size() != colon + 6 || Text[colon + 3] != u':')
        return false;
    const int h = Digits(Text, At, hourDigits), m = Digits(Text, colon + 1, 2), s = Digits(Text, colon + 4, 2);
    if (h < 0 || m < 0 || s < 0 || m > 59 || s > 59)
        return false;
    // "12:05:09" gives 43200 + 300 + 9 = 43509. The hours are widened first because nine digits of
    // them times 3600 do not fit in 32 bits.
    Seconds = int64_t(h) * 3600 + m * 60 + s;
    return true;
}

} // namespace

// Converts a cell text into the number a spreadsheet stores for its kind. False means the text
// does not fit the kind exactly, and Cell then writes it unchanged, so no value is lost or
// altered.
bool TReportSheet::Typed_Value(TKind Kind, const QString& Text, double& Value)
{
    switch (Kind) {
    case skText: return false;
    case skNumber: {
        const bool negative = Text.startsWith(u'-');
        const int from = negative ? 1 : 0;
        // The sign is not counted: "-12" has two digits, and "-" alone has none and is refused.
        // "0" passes, "007" stays text.
        const int digits = int(Text.size()) - from;
        // a leading zero would be lost; more than 15 digits would be rounded
        if (digits < 1 || digits > 15 || (digits > 1 && Text[from] == u'0'))
            return false;
        for (int i = from; i < Text.size(); ++i)
            if (Text[i] < u'0' || Text[i] > u'9')
                return false;
        Value = double(Text.toLongLong());
        return true;
    }
    case skDate: {
        if (Text.size() != 10 || Text[2] != u'.' || Text[5] != u'.')
            return false;
        const int d = Digits(Text, 0, 2), m = Digits(Text, 3, 2), y = Digits(Text, 6, 4);
        TDateTime date;
        // Digits alone do not make a date: "31.02.2024" has the right form but is refused by the
        // encoding.
        if (d < 0 || m < 0 || y < 0 || !tarnZaman::TryEncodeDateTime(y, m, d, 0, 0, 0, 0, date))
            return false;
        Value = date;
        return true;
    }
    case skTime:
    case skDuration: {
        int64_t seconds = 0;
        // A time of day has at most two hour digits and must be below 24 hours, so "24:00:00"
        // stays text. A duration may have up to nine hour digits.
        if (!Clock(Text, 0, Kind == skTime ? 2 : 9, seconds) || (Kind == skTime && seconds >= 86400))
            return false;
        // Spreadsheets count time in days: a duration of "36:00:00" is 129600 seconds and becomes
        // 1.5.
        Value = double(seconds) / 86400.0;
        return true;
    }
    }
    return false;
}

// The kind hangs on the exact caption, so renaming a column here or in Optional_Columns turns its
// cells into text. Telephone numbers match none of these and stay text.
TReportSheet::TKind TReportSheet::Kind_Of(const QString& Caption)
{
    if (Caption == u"Tarih")
        return skDate;
    if (Caption == u"Saat")
        return skTime;
    if (Caption == u"Süre")
        return skDuration;
    if (Caption == u"Kart No" || Caption == u"Kart No2")
        return skNumber;
    return skText;
}

QString TReportSheet::Number_Format(TKind Kind)
{
    switch (Kind) {
    case skNumber: return QStringLiteral("0");
    case skDate: return QStringLiteral("dd.mm.yyyy");
    case skTime: return QStringLiteral("hh:mm:ss");
    // The brackets let hours run past 24: 1.5 shows as 36:00:00, where "hh" would show 12:00:00.
    case skDuration: return QStringLiteral("[h]:mm:ss");
    case skText: break;
    }
    return QString();
}

void TReportSheet::Cell(int K, const QString& Value)
{
    if (K < 0 || K >= Count())
        return;
    const int col = K;
    // TExcelRange counts rows and columns from 0 while Row counts from 1: with Row 6 and K 2 this
    // is cell C6. Row is not moved, so the cells of a record can be written in any order.
    TExcelRange cell(Sheet(), Row - 1, col, Row - 1, col);
    const TKind kind = FColumns[size_t(K)].Kind;
    double number = 0;
    if (Typed_Value(kind, Value, number)) {
        cell.SetCells(number);
        cell.SetNumberFormat(Number_Format(kind));
    } else {
        cell.SetCells(Value);
    }
}

// Colours the current row and then moves on, which ends the record. It must come after the
// record's Cell calls; called before them, the stripe would lie one row above its texts.
void TReportSheet::Stripe_Row(TColor Colour)
{
    TExcelRange(Sheet(), Row - 1, 0, Row - 1, Count() - 1).Interior().SetColor(Colour);
    ++Row;
}

// Works on the row it is given and leaves Row where it is, unlike Band_Row.
void TReportSheet::Total_Row(int ARow, const QString& Text, const TReportFilter::TReportFilterDrawInfo& Style)
{
    const QString range = Row_Range(ARow);
    TExcelRange r = FExcel.SetRange(range, true, 18, Style.BeginColor, &Style.Font, 0, int(xlNone), int(xlCenter),
                                    int(xlRight));
    r.SetCells(Text);
    FExcel.SetBorders(r, int(xlContinuous), FBorder_Color);
}

void TReportSheet::Format_Block(int First, int Last)
{
    // First and Last are sheet rows counted from 1, both included. A report without data rows has
    // Last below First and needs no formatting.
    if (Last < First)
        return;
    const QString first = QString::number(First), last = QString::number(Last);
    // The parameter Last hides the method of the same name, hence this->. Rows 6 to 9 with three
    // columns give "A6:C9".
    const QString block = "A" + first + ":" + this->Last() + last;
    FExcel.SetBorders(block, int(xlContinuous), FBorder_Color);
    FExcel.SetFont(block, FFilter.DrawInfo[dsColumnHeader].Font.Name, 8, xlNone, false, false, false);
    // Alignment goes column by column, for example "B6:B9"; a column marked xlNone keeps the
    // alignment it has.
    for (int k = 0; k < Count(); ++k)
        if (FColumns[size_t(k)].HAlign != xlNone)
            FExcel.SetAlign(Letter(k) + first + ":" + Letter(k) + last,
                            int(FColumns[size_t(k)].HAlign), int(xlCenter));
}
