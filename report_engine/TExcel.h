#pragma once
// The spreadsheet the reports export to: one application, one workbook and the active
// sheet, with the few operations that format a range given by its address ("A1",
// "A1:F1"). The reports write the values through the ranges these return and show the
// result through Excel().SetVisible(true), which writes an .xlsx into Exports/ of the
// station folder and opens it on the desktop.
//
// xlNone (-4142) in a colour or alignment means "leave it as it is", except in the inner
// SetRange, where it clears. Colours are the program's BGR values. Cell values are kept
// as the text the report wrote: a card number keeps all its digits (the spreadsheet's
// own numbers would round it after 15). Main thread only.

#include "platform/TFont.h"
#include "report_engine/TExcelWorkbook.h"

#include <QString>
#include <cstdint>
#include <memory>

class TExcel
{
public:
    struct TExcelActiveSheet
    {
        TExcelApplication* ExcelApp = nullptr;
        TExcelWorkbook* Workbook = nullptr;
        TExcelSheet* Sheet = nullptr;       // the target of every range operation
        TExcelWorkbook* LastWorkbook = nullptr;
        bool NewCreatedObject = false;      // this object started the application
    };

    // CreateExcel, then, when an application is held, alerts off and the first sheet.
    TExcel(bool ActiveExcel, const QString& SheetName);
    ~TExcel();
    TExcel(const TExcel&) = delete;
    TExcel& operator=(const TExcel&) = delete;

    // False, after the message, when no application could be started (the export folder
    // cannot be made).
    bool CreateExcel(bool ActiveExcel);
    // A blank name becomes "Sayfa" and the first free number. With DeletePreviousSheets
    // only sheet 1 stays; otherwise a sheet of that name is replaced by a fresh one at the
    // end. A name the file format refuses raises and changes nothing.
    void AddSheet(const QString& SheetName, bool DeletePreviousSheets);

    TExcelRange GetRange(const QString& Cells, const TFont* Font, int64_t BackgroundColor, int64_t VAlignment,
                         int64_t HAlignment);
    TExcelRange Merge(const QString& Cells, int ARowHeight, int HAlign, int VAlign, int BackColor, int64_t FontColor);
    void Merge(TExcelRange& Range, int ARowHeight, int HAlign, int VAlign, int BackColor, int64_t FontColor);
    TExcelRange SetRange(const QString& Cells, bool Merge, int RowHeight, int64_t BackColor, const TFont* Font,
                         int64_t BordersLineColor, int BordersLineStyle, int VAlignment, int HAlignment);
    TExcelRange SetRange(const QString& Cells, bool Merge, int RowHeight, int64_t BackColor, int64_t FontColor,
                         int64_t BordersLineColor, int BordersLineStyle, int VAlignment, int HAlignment, bool Bold);
    void SetRowHeight(TExcelRange& Range, int ARowHeight);
    TExcelRange SetAlign(const QString& Cells, int HAlign, int VAlign);
    void SetFont(const QString& Cells, const QString& FontName, int FontSize, int64_t FontColor, bool Bold,
                 bool Italic, bool Underline);
    void SetFont(TExcelRange& Range, const QString& FontName, int FontSize, int64_t FontColor, bool Bold, bool Italic,
                 bool Underline);
    TExcelRange SetBorders(const QString& Cells, int LineStyle, int64_t EdgeColor);
    TExcelRange SetBorders(TExcelRange& Range, int LineStyle, int64_t EdgeColor);

    // A hidden application is quit; a shown one would be left to the user.
    void ExcelControl();
    void QuitExcel();

    // False when no application is held.
    bool Visible() const;
    // The application; raises when none is held.
    TExcelApplication& Excel() const;
    const TExcelActiveSheet& ActiveSheet() const { return FActiveSheet; }

    // The shared object of the model container: a hidden one is freed, then one is made
    // with a sheet for the title, or the sheet is added to the one held. The sheet is
    // named by what of the title a name can hold; its file keeps the whole title.
    using THolder = std::unique_ptr<TExcel, void (*)(TExcel*)>;
    static void Open_Shared_Sheet(THolder& Held, const QString& Title);

private:
    TExcelSheet& Sheet() const;
    // Name, size, colour and the bold, italic and underline styles of a font.
    void SetFont(TExcelRange& Range, const TFont& Font);

    std::unique_ptr<TExcelApplication> FXL; // none: never made, or the creation failed
    TExcelActiveSheet FActiveSheet;
};
