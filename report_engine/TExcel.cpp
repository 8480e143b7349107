/*
 * Drives one spreadsheet application for the report exports. CreateExcel obtains the application
 * and its workbook, AddSheet then chooses the active sheet, and the range methods work on that
 * sheet through Sheet, which raises while there is none. FActiveSheet holds plain pointers into
 * what FXL owns, so they must be cleared or set again whenever FXL changes. Open_Shared_Sheet lets
 * several reports share one object.
 */
#include "report_engine/TExcel.h"

#include "core/tarnMesaj.h"
#include "core/tarnStr.h"

TExcel::TExcel(bool ActiveExcel, const QString& SheetName)
{
    if (CreateExcel(ActiveExcel)) {
        FXL->DisplayAlerts = false;
        // A freshly started application passes true here, which cuts its workbook down to a single
        // sheet under the given name.
        AddSheet(SheetName, FActiveSheet.NewCreatedObject);
    }
}

TExcel::~TExcel()
{
    ExcelControl();
}

bool TExcel::CreateExcel(bool ActiveExcel)
{
    // This quits a hidden application, so FXL is still set afterwards only if it is shown.
    // ActiveExcel then decides whether that one is kept or replaced.
    if (FXL)
        ExcelControl();
    // Sheet stays null from here until AddSheet runs, so range calls made in between raise.
    FActiveSheet = TExcelActiveSheet();
    // there is no running application to attach to: both ways start one, unless a
    // shown one is still held
    if (!FXL || !ActiveExcel) {
        FXL = TExcelApplication::Start();
        FActiveSheet.NewCreatedObject = FXL != nullptr;
    }
    if (!FXL) {
        tarnMesaj::Mesaj(QStringLiteral("Bilgisayarınızda Excel yüklü değil..!"), 48);
        return false;
    }
    FActiveSheet.ExcelApp = FXL.get();
    if (FXL->Workbooks_Count() == 0) {
        FActiveSheet.Workbook = &FXL->Workbooks_Add();
        FActiveSheet.LastWorkbook = FActiveSheet.Workbook;
    } else {
        FActiveSheet.Workbook = &FXL->Workbooks(1);
    }
    return true;
}

void TExcel::AddSheet(const QString& SheetName, bool DeletePreviousSheets)
{
    if (!FActiveSheet.Workbook)
        throw EExcelError(QStringLiteral("Invalid variant operation"));
    TExcelWorkbook& book = *FActiveSheet.Workbook;
    QString name = SheetName;
    // The condition assigns each candidate to name before looking it up, so the loop stops with
    // the first free one: with Sayfa1 and Sayfa2 present, name ends as Sayfa3.
    if (tarnStr::Trim(name).isEmpty())
        for (int n = 1; book.Find_Sheet(name = QStringLiteral("Sayfa%1").arg(n)); ++n) {
        }
    // the spreadsheet would refuse the name only after adding the sheet
    TExcelSheet::Check_Name(name);
    if (DeletePreviousSheets) {
        // Deleting from the front leaves the sheet that was last: of three, the first two go and
        // the third, now number 1, is reused and renamed.
        while (book.Sheets_Count() > 1)
            book.Delete_Sheet(book.Sheets(1));
        FActiveSheet.Sheet = &book.Sheets(1);
    } else if (TExcelSheet* found = book.Find_Sheet(name); !found) {
        FActiveSheet.Sheet = &book.Add_Sheet_After(book.Sheets(book.Sheets_Count()));
    } else if (book.Sheets_Count() == 1) {
        // The new sheet is added before the only one is deleted, so the workbook is never without
        // a sheet.
        FActiveSheet.Sheet = &book.Add_Sheet_After(*found);
        book.Delete_Sheet(book.Sheets(1));
    } else {
        // Deleted first, so that the count below gives the end of what remains.
        book.Delete_Sheet(*found);
        FActiveSheet.Sheet = &book.Add_Sheet_After(book.Sheets(book.Sheets_Count()));
    }
    // Named only now, when a replaced sheet of the same name is gone and the name is free again.
    FActiveSheet.Sheet->SetName(name);
    FXL->SetDisplayGridlines(false);
}

TExcelSheet& TExcel::Sheet() const
{
    if (!FActiveSheet.Sheet)
        throw EExcelError(QStringLiteral("Invalid variant operation"));
    return *FActiveSheet.Sheet;
}

// Here xlNone or a null Font leaves that property untouched. Other methods pass these for all the
// options to get the bare range and then format it themselves.
TExcelRange TExcel::GetRange(const QString& Cells, const TFont* Font, int64_t BackgroundColor, int64_t VAlignment,
                             int64_t HAlignment)
{
    TExcelRange range = Sheet().Range(Cells);
    if (HAlignment != xlNone)
        range.SetHorizontalAlignment(HAlignment);
    if (VAlignment != xlNone)
        range.SetVerticalAlignment(VAlignment);
    if (BackgroundColor != xlNone)
        range.Interior().SetColor(BackgroundColor);
    if (Font)
        SetFont(range, *Font);
    return range;
}

TExcelRange TExcel::Merge(const QString& Cells, int ARowHeight, int HAlign, int VAlign, int BackColor,
                          int64_t FontColor)
{
    TExcelRange range = GetRange(Cells, nullptr, xlNone, xlNone, xlNone);
    Merge(range, ARowHeight, HAlign, VAlign, BackColor, FontColor);
    return range;
}

void TExcel::Merge(TExcelRange& Range, int ARowHeight, int HAlign, int VAlign, int BackColor, int64_t FontColor)
{
    Range.Merge();
    // As in GetRange, xlNone skips a property; the merge itself is always done.
    if (ARowHeight != xlNone)
        Range.SetRowHeight(ARowHeight);
    if (HAlign != xlNone)
        Range.SetHorizontalAlignment(HAlign);
    if (VAlign != xlNone)
        Range.SetVerticalAlignment(VAlign);
    if (BackColor != xlNone)
        Range.Interior().SetColor(BackColor);
    if (FontColor != xlNone)
        Range.Font().SetColor(FontColor);
}

TExcelRange TExcel::SetRange(const QString& Cells, bool Merge, int RowHeight, int64_t BackColor, const TFont* Font,
                             int64_t BordersLineColor, int BordersLineStyle, int VAlignment, int HAlignment)
{
    // The inner overload first resets the font colour and turns bold off, and a given Font then
    // overrides both. With a null Font that reset is what stays.
    TExcelRange range = SetRange(Cells, Merge, RowHeight, BackColor, xlNone, BordersLineColor, BordersLineStyle,
                                 VAlignment, HAlignment, false);
    if (Font)
        SetFont(range, *Font);
    return range;
}

TExcelRange TExcel::SetRange(const QString& Cells, bool Merge, int RowHeight, int64_t BackColor, int64_t FontColor,
                             int64_t BordersLineColor, int BordersLineStyle, int VAlignment, int HAlignment, bool Bold)
{
    TExcelRange range = GetRange(Cells, nullptr, xlNone, xlNone, xlNone);
    if (Merge)
        range.Merge();
    // Unlike in Merge, the row height and both alignments are written as given, with no test for
    // xlNone.
    range.SetRowHeight(RowHeight);
    range.Font().SetBold(Bold);
    range.SetHorizontalAlignment(HAlignment);
    range.SetVerticalAlignment(VAlignment);
    // The colours do treat xlNone specially: it goes to the colour index and clears the fill,
    // where GetRange would leave the old one.
    if (BackColor == xlNone)
        range.Interior().SetColorIndex(xlNone);
    else
        range.Interior().SetColor(BackColor);
    if (FontColor == xlNone)
        range.Font().SetColorIndex(xlNone);
    else
        range.Font().SetColor(FontColor);
    if (BordersLineColor == xlNone)
        range.Borders().SetColorIndex(xlNone);
    else
        range.Borders().SetColor(BordersLineColor);
    range.Borders().SetLineStyle(BordersLineStyle);
    return range;
}

void TExcel::SetRowHeight(TExcelRange& Range, int ARowHeight)
{
    Range.SetRowHeight(ARowHeight);
}

TExcelRange TExcel::SetAlign(const QString& Cells, int HAlign, int VAlign)
{
    TExcelRange range = GetRange(Cells, nullptr, xlNone, xlNone, xlNone);
    range.SetVerticalAlignment(VAlign);
    range.SetHorizontalAlignment(HAlign);
    return range;
}

void TExcel::SetFont(const QString& Cells, const QString& FontName, int FontSize, int64_t FontColor, bool Bold,
                     bool Italic, bool Underline)
{
    TExcelRange range = Sheet().Range(Cells);
    SetFont(range, FontName, FontSize, FontColor, Bold, Italic, Underline);
}

void TExcel::SetFont(TExcelRange& Range, const QString& FontName, int FontSize, int64_t FontColor, bool Bold,
                     bool Italic, bool Underline)
{
    const auto font = Range.Font();
    // A blank name or a size of -1 keeps what the range has, while the colour and the three styles
    // are always written: xlNone resets the colour and false turns a style off.
    if (!tarnStr::Trim(FontName).isEmpty())
        font.SetName(FontName);
    if (FontSize > -1)
        font.SetSize(FontSize);
    if (FontColor == xlNone)
        font.SetColorIndex(xlNone);
    else
        font.SetColor(FontColor);
    font.SetBold(Bold);
    font.SetItalic(Italic);
    font.SetUnderline(Underline);
}

void TExcel::SetFont(TExcelRange& Range, const TFont& Font)
{
    // The style is a set of bits, and each test turns one bit into the bool the overload above
    // expects.
    SetFont(Range, Font.Name, Font.Size, Font.Color, Font.Style & fsBold, Font.Style & fsItalic,
            Font.Style & fsUnderline);
}

TExcelRange TExcel::SetBorders(const QString& Cells, int LineStyle, int64_t EdgeColor)
{
    TExcelRange range = GetRange(Cells, nullptr, xlNone, xlNone, xlNone);
    return SetBorders(range, LineStyle, EdgeColor);
}

TExcelRange TExcel::SetBorders(TExcelRange& Range, int LineStyle, int64_t EdgeColor)
{
    // Only the colour can be left as it is; the line style is written every time.
    if (EdgeColor != xlNone)
        Range.Borders().SetColor(EdgeColor);
    Range.Borders().SetLineStyle(LineStyle);
    return Range;
}

void TExcel::ExcelControl()
{
    // Called by the destructor and before a new application is made, so a hidden one does not
    // outlive its use.
    if (FXL && !FXL->Visible())
        QuitExcel();
}

void TExcel::QuitExcel()
{
    // These point into the application that reset destroys below, so they are cleared with it. A
    // later range call then raises instead of following a dangling pointer.
    FActiveSheet.ExcelApp = nullptr;
    FActiveSheet.Workbook = nullptr;
    FActiveSheet.Sheet = nullptr;
    FActiveSheet.LastWorkbook = nullptr;
    if (FXL) {
        FXL->DisplayAlerts = false;
        FXL->Quit();
        FXL.reset();
    }
}

bool TExcel::Visible() const
{
    return FXL && FXL->Visible();
}

TExcelApplication& TExcel::Excel() const
{
    if (!FXL)
        throw EExcelError(QStringLiteral("Invalid variant operation"));
    return *FXL;
}

void TExcel::Open_Shared_Sheet(THolder& Held, const QString& Title)
{
    const QString name = TExcelSheet::Name_Of_Title(Title);
    // Visible is also false when no application is held, so an object whose start failed is
    // dropped here and a new start is tried.
    if (Held && !Held->Visible())
        Held.reset();
    // A new object gets its first sheet from the constructor; one still shown gets another sheet,
    // or a fresh one in place of a sheet with the same name.
    if (!Held)
        Held = THolder(new TExcel(false, name), [](TExcel* Excel) { delete Excel; });
    else
        Held->AddSheet(name, false);
    // There is no sheet when the application could not be started, and the title is then skipped.
    if (Held->FActiveSheet.Sheet)
        Held->FActiveSheet.Sheet->Title = tarnStr::Trim(Title);
}
