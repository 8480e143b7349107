#pragma once
// The spreadsheet application the exports drive, kept in memory: an application with
// workbooks, ordered sheets, cells holding the text the report wrote and a style whose
// properties are set one at a time, merged areas, row heights, column widths and the
// gridline switch. Showing the application writes each workbook as a real .xlsx
// (libxlsxwriter) into Exports/ of the station folder and hands it to the desktop.
// The property and method names are the spreadsheet object model's. Main thread only.

#include "core/Exception.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

PORTAVO_EXCEPTION(EExcelError, Exception);

// Constants of the spreadsheet object model, as the reports pass them.
constexpr int64_t xlNone = -4142;      // also "not given" for the wrapper
constexpr int64_t xlAutomatic = -4105;
constexpr int64_t xlGeneral = 1;
constexpr int64_t xlCenter = -4108;
constexpr int64_t xlLeft = -4131;
constexpr int64_t xlRight = -4152;
constexpr int64_t xlTop = -4160;
constexpr int64_t xlBottom = -4107;
constexpr int64_t xlContinuous = 1;
constexpr int64_t xlDash = -4115;
constexpr int64_t xlDot = -4118;
constexpr int64_t xlDouble = -4119;
constexpr int64_t xlDashDot = 4;
constexpr int64_t xlDashDotDot = 5;
constexpr int64_t xlSlantDashDot = 13;
constexpr int64_t xlWorksheet = -4167; // also xlWBATWorksheet

constexpr int ExcelMaxRows = 1048576;
constexpr int ExcelMaxColumns = 16384;

// The look of a cell. Colours are RGB (0xRRGGBB), -1 when not set.
struct TExcelStyle
{
    enum THAlign : uint8_t { haGeneral, haLeft, haCenter, haRight };
    enum TVAlign : uint8_t { vaBottom, vaTop, vaCenter };

    int32_t Fill = -1;          // solid fill
    int32_t FontColor = -1;     // automatic
    int32_t BorderColor = -1;   // automatic
    uint16_t FontName = 0;      // index into the workbook's font names; 0 the default font
    uint16_t FontSize = 0;      // points; 0 the default size
    uint16_t NumFormat = 0;     // index into the workbook's number formats; 0 "General"
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    uint8_t Border = 0;         // line style of all four edges (libxlsxwriter's numbers), 0 none
    THAlign HAlign = haGeneral;
    TVAlign VAlign = vaBottom;

    bool operator==(const TExcelStyle&) const = default;
};

class TExcelSheet;
class TExcelWorkbook;

// A rectangle of cells of one sheet (0-based, inclusive). It refers to its sheet: use it
// while the sheet is there.
class TExcelRange
{
public:
    TExcelRange(TExcelSheet& Sheet, int Row1, int Col1, int Row2, int Col2);

    TExcelSheet& Sheet() const { return *FSheet; }
    int Row1() const { return FRow1; }
    int Col1() const { return FCol1; }
    int Row2() const { return FRow2; }
    int Col2() const { return FCol2; }
    QString Address() const;

    // The value: every cell of the range, but only the top-left one of a merged area.
    void SetCells(const QString& Value);
    // A number (dates and times as the spreadsheet's day numbers, the same as TDateTime).
    void SetCells(double Value);
    // How numbers show ("dd.mm.yyyy", "hh:mm:ss", "[h]:mm:ss", ...); empty: "General".
    void SetNumberFormat(const QString& Format);
    QString Cells() const; // the top-left cell's text
    // The whole range becomes one cell; the top-left value stays, the others go.
    void Merge();
    void SetRowHeight(double Points);
    void SetColumnWidth(double Characters);
    // xlLeft, xlCenter, xlRight, xlGeneral; xlNone clears.
    void SetHorizontalAlignment(int64_t Value);
    // xlTop, xlCenter, xlBottom; xlNone clears.
    void SetVerticalAlignment(int64_t Value);

    class TInterior
    {
    public:
        explicit TInterior(const TExcelRange& R) : FR(R) {}
        void SetColor(int64_t Color) const;     // BGR as the program's colours
        void SetColorIndex(int64_t Index) const; // xlNone: no fill
    private:
        const TExcelRange& FR;
    };
    class TFontProps
    {
    public:
        explicit TFontProps(const TExcelRange& R) : FR(R) {}
        void SetName(const QString& Name) const;
        void SetSize(int Points) const;
        void SetColor(int64_t Color) const;
        void SetColorIndex(int64_t Index) const; // xlNone: automatic
        void SetBold(bool Value) const;
        void SetItalic(bool Value) const;
        void SetUnderline(bool Value) const;
    private:
        const TExcelRange& FR;
    };
    // Every edge of every cell, inner edges included.
    class TBorders
    {
    public:
        explicit TBorders(const TExcelRange& R) : FR(R) {}
        void SetColor(int64_t Color) const;
        void SetColorIndex(int64_t Index) const; // xlNone: automatic
        void SetLineStyle(int64_t Style) const;  // xlContinuous, ..., xlNone
    private:
        const TExcelRange& FR;
    };
    TInterior Interior() const { return TInterior(*this); }
    TFontProps Font() const { return TFontProps(*this); }
    TBorders Borders() const { return TBorders(*this); }

    // A program colour (BGR, or a system colour) as RGB; anything else is refused.
    static int32_t Excel_RGB(int64_t Color);

private:
    template <class F>
    void Restyle(F&& Change) const;

    TExcelSheet* FSheet;
    int FRow1, FCol1, FRow2, FCol2;
};

class TExcelSheet
{
public:
    struct TCell
    {
        uint64_t Text = 0; // 0: no value; with Number the bits of the number
        uint32_t Style = 0;
        bool Number = false;
    };
    struct TRow
    {
        std::vector<TCell> Cells;
        double Height = -1; // points; -1 the default
    };
    struct TMerge
    {
        int Row1, Col1, Row2, Col2;
        bool operator==(const TMerge&) const = default;
    };

    TExcelSheet(TExcelWorkbook& Book, const QString& Name);
    ~TExcelSheet();
    TExcelSheet(const TExcelSheet&) = delete;
    TExcelSheet& operator=(const TExcelSheet&) = delete;

    TExcelWorkbook& Workbook() const { return *FBook; }
    const QString& Name() const { return FName; }
    // The whole title of what the sheet holds, when it is longer than a name may be; the
    // written file is named after it. Empty: the name.
    QString Title;
    // Refuses what the file format refuses, and a name another sheet of the book bears.
    void SetName(const QString& Name);
    // The file format's rules on a sheet name (length, characters, apostrophes).
    static void Check_Name(const QString& Name);
    // A name the rules take for a title: "/", "\\" and ":" become "-", "[" and "]"
    // brackets, "?" and "*" go, apostrophes at either end go; a title longer than a name
    // may be is cut at the last blank within reach of the limit, else at the limit.
    // Empty when nothing is left.
    static QString Name_Of_Title(const QString& Title);

    bool DisplayGridlines = true;

    // "A1", "B2:F3", with or without "$"; a cell outside the sheet is refused.
    TExcelRange Range(const QString& Address);

    // What was written, cell by cell (0-based); a number as its shortest text.
    QString Value(int Row, int Col) const;
    bool IsNumber(int Row, int Col) const;
    const TExcelStyle& Style(int Row, int Col) const;
    double RowHeight(int Row) const;   // -1: the default
    double ColumnWidth(int Col) const; // -1: the default
    const std::vector<TMerge>& Merges() const { return FMerges; }
    int RowCount() const { return int(FRows.size()); }
    // Nothing written, styled, sized or merged.
    bool Empty() const;

private:
    friend class TExcelRange;
    friend class TExcelWorkbook;

    TCell& Cell(int Row, int Col);
    TRow& Row(int Row);
    const TCell* Find(int Row, int Col) const;
    // Inside a merged area but not its top-left cell.
    bool Covered(int Row, int Col) const;
    uint64_t AddText(const QString& Value);
    const char* Text(uint64_t Ref) const;
    void Release();

    TExcelWorkbook* FBook;
    QString FName;
    std::vector<TRow> FRows;
    std::map<int, double> FColumnWidths;
    std::vector<TMerge> FMerges;
    std::unordered_map<int, std::vector<uint32_t>> FMergeRows; // row -> merges covering it
    // Cell texts as UTF-8, NUL-ended, in blocks; a cell keeps block << 32 | offset, plus 1.
    std::vector<std::unique_ptr<char[]>> FBlocks;
    size_t FBlockUsed = 0;
    size_t FCurrentBlock = SIZE_MAX;
};

class TExcelWorkbook
{
public:
    TExcelWorkbook();
    ~TExcelWorkbook();
    TExcelWorkbook(const TExcelWorkbook&) = delete;
    TExcelWorkbook& operator=(const TExcelWorkbook&) = delete;

    // Sheets by their place, 1-based as the object model counts them.
    int Sheets_Count() const { return int(FSheets.size()); }
    TExcelSheet& Sheets(int Index) const;
    // By name, case-insensitive as the spreadsheet compares names; null when none.
    TExcelSheet* Find_Sheet(const QString& Name) const;
    // A new worksheet after the given one, named "Sayfa" and the first free number; it
    // becomes the active sheet.
    TExcelSheet& Add_Sheet_After(const TExcelSheet& After);
    // The last sheet is never deleted; the active one passes to a neighbour.
    void Delete_Sheet(const TExcelSheet& Sheet);
    TExcelSheet& ActiveSheet() const { return *FActive; }

    uint32_t Style_Index(const TExcelStyle& Style);
    const TExcelStyle& Style(uint32_t Index) const { return FStyles[Index]; }
    size_t Style_Count() const { return FStyles.size(); }
    uint16_t Font_Name_Index(const QString& Name);
    const QString& Font_Name(uint16_t Index) const { return FFontNames[Index]; }
    uint16_t Number_Format_Index(const QString& Format);
    const QString& Number_Format(uint16_t Index) const { return FNumFormats[Index]; }

    // Writes the book as .xlsx; the sheets' cells are released as they are written.
    // Errors of the writer are raised with its message.
    void SaveAs(const QString& FileName);
    // Once shown the book is closed: its contents are released and its sheets refuse ranges.
    bool Closed() const { return FClosed; }
    void Close();
    // The name an export of this book gets: its active sheet's title (else its name) with
    // every character but letters, digits, blank, "-" and "_" replaced.
    QString File_Stem() const;

private:
    struct TStyleHash
    {
        size_t operator()(const TExcelStyle& S) const noexcept;
    };
    std::vector<std::unique_ptr<TExcelSheet>> FSheets;
    TExcelSheet* FActive = nullptr;
    std::vector<TExcelStyle> FStyles;
    std::unordered_map<TExcelStyle, uint32_t, TStyleHash> FStyleIndex;
    std::vector<QString> FFontNames;
    std::vector<QString> FNumFormats;
    bool FClosed = false;
};

class TExcelApplication
{
public:
    // The export folder is made when missing; null when it cannot be.
    static std::unique_ptr<TExcelApplication> Start();
    ~TExcelApplication();

    bool DisplayAlerts = true;

    int Workbooks_Count() const { return int(FWorkbooks.size()); }
    TExcelWorkbook& Workbooks(int Index) const; // 1-based
    // A workbook of one worksheet, "Sayfa1".
    TExcelWorkbook& Workbooks_Add();
    // The active window shows the active sheet of the first workbook.
    void SetDisplayGridlines(bool Value);

    // Showing writes every workbook into the export folder and opens it with the desktop's
    // application; the books are then released, so the application is hidden again and
    // an export is never written twice. A failed write raises and opens nothing. A file
    // the desktop cannot open is no error: an information box tells where it was written
    // and, where the desktop can open folders, offers to open its folder.
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Quit();

    // Files written by the last show, in order.
    const QStringList& Written() const { return FWritten; }

    // Exports/ of the station folder, ending in "/".
    static QString ExportFolder();
    // How a written file reaches the desktop: QDesktopServices in the station, a recorder
    // in tests. False when nothing opened it.
    static std::function<bool(const QString& FileName)>& Opener();
    // How the export folder reaches the desktop's file manager; empty when the desktop
    // has no way to open one (then the box offers no button).
    static std::function<bool(const QString& Folder)>& Folder_Opener();
    // The information of a file written but not opened; Folder tells whether the box
    // offers to open the folder.
    static QString Not_Opened_Text(const QString& FileName, bool Folder);

private:
    TExcelApplication() = default;
    QString Write(TExcelWorkbook& Book);

    std::vector<std::unique_ptr<TExcelWorkbook>> FWorkbooks;
    bool FVisible = false;
    QStringList FWritten;
};
