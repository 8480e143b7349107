#pragma once
// The filled report: report lines copied from model lines by name, filled by element
// name, and broken into pages while they are added.
#include "report_engine/TPrinterTypes.h"

#include <QString>
#include <QTemporaryFile>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class TPrinterLines;
class TPrinterReportControl;
class TReportModelLine;

using TPrinterEventStartPage = std::function<void(QObject* Sender, TPageIndex PageNumber)>;
using TPrinterEventEndPage =
    std::function<void(QObject* Sender, TPageIndex PageNumber, bool& Cancel, bool& Satiri_Yeni_Sayfaya_Ekle)>;
using TPrinterEventAddingLine = std::function<void(QObject* Sender, bool& Cancel)>;
using TPrinterEventAddLine =
    std::function<void(QObject* Sender, TLineIndex LineNumber, TModelIndex ModelIndex, bool& Cancel)>;
using TPrinterEventAddingControl =
    std::function<void(QObject* Sender, TLineIndex Index, TPrinterControl& ModelPrinterControl, bool& Cancel)>;
using TPrinterEventAddControl = std::function<void(QObject* Sender, TLineIndex Index, TControlIndex ControlIndex,
                                                   TPrinterControl& PrinterControl, bool& Cancel)>;
using TPrinterEventAddControls = std::function<void(QObject* Sender, TLineIndex Index)>;

// The one cursor over an element of the filled lines. With nothing selected the getters
// answer neutral values and the setters do nothing.
class TPrinterReportClassControl
{
public:
    explicit TPrinterReportClassControl(TPrinterLines* Lines) : FLines(Lines) {}

    bool SelectControl(TLineIndex Line_Index, const QString& Control_Name);
    bool Selected() const { return FLine_Index >= 0 && FControl_Index >= 0; }
    TLineIndex Line_Index() const { return FLine_Index; }
    TControlIndex Control_Index() const { return FControl_Index; }
    void Unselect() { FLine_Index = FControl_Index = -1; }

    TControlType CtrlType() const;
    void Set_CtrlType(TControlType Value);
    QString Data() const;
    // A picture kept in the store (ctImage at locFile, a text that is not empty) goes to the
    // store and Data becomes its reference; anything else is Data itself.
    void Set_Data(const QString& Value);
    QString* DataPtr();
    QString Name() const;
    void Set_Name(const QString& Value);
    TRptLocation Location() const;
    void Set_Location(TRptLocation Value);
    TQenAlignment Alignment() const;
    void Set_Alignment(TQenAlignment Value);
    TDiagonal Diagonal() const;
    void Set_Diagonal(TDiagonal Value);
    TBrush* Brush();
    TColor Color() const;
    // The colour and the brush's colour.
    void Set_Color(TColor Value);
    // The element's font record (its Degree included); nil with nothing selected.
    TPrinterFont* Font();
    TPen* Pen();
    TCorner Corner() const;
    void Set_Corner(TCorner Value);
    TPrinterSize Size() const;
    void Set_Size(const TPrinterSize& Value);
    bool Stretch() const;
    void Set_Stretch(bool Value);
    bool GridLines() const;
    void Set_GridLines(bool Value);
    bool OrderText() const;
    void Set_OrderText(bool Value);
    bool OrderTextSpread() const;
    void Set_OrderTextSpread(bool Value);
    TPrinterInch SpaceBetweenLeft() const;
    void Set_SpaceBetweenLeft(TPrinterInch Value);
    TPrinterInch SpaceBetweenLines() const;
    void Set_SpaceBetweenLines(TPrinterInch Value);
    int32_t Tag() const;
    void Set_Tag(int32_t Value);
    bool Transparent() const;
    void Set_Transparent(bool Value);
    TPenStyle FocusPenStyle() const;
    void Set_FocusPenStyle(TPenStyle Value);
    bool Visible() const;
    void Set_Visible(bool Value);

private:
    // The line of the selected element; nil with nothing selected.
    const TReportLine* Line() const;
    // The selected element's look; the non-const one is the line's own copy from now on.
    const TPrinterControl* Element() const;
    TPrinterControl* Element();
    // The selected element's text on its line.
    QString* Text();
    // The selected element's properties for a change (its own copy from now on).
    TPrinterControlProperties* Props();
    const TPrinterControlProperties* Props() const;

    TPrinterLines* FLines;
    TLineIndex FLine_Index = -1;
    TControlIndex FControl_Index = -1;
};

class TPrinterLines
{
public:
    // Raises EStreamError when the picture store cannot be created.
    explicit TPrinterLines(TPrinterReportControl* RptControl = nullptr);
    ~TPrinterLines();
    TPrinterLines(const TPrinterLines&) = delete;
    TPrinterLines& operator=(const TPrinterLines&) = delete;

    // Empties the picture store, the lines and the pages; CurrentLineIndex stays.
    void Clear();
    // The index of the new line, -1 when none was added (unknown name, too tall, vetoed,
    // dropped at a page end); CurrentLineIndex is then -1 too, so values set next go nowhere.
    TLineIndex Add(const QString& ModelLineName, const QString& Bir_Sayfa_Adi);
    TLineIndex Add(TReportModelLine* ModelLine, const QString& Bir_Sayfa_Adi);
    bool Assign(TLineIndex Index, TReportModelLine* ModelLine);

    int Count() const { return int(FLines.size()); }
    int ControlCount(TLineIndex Index) const;
    int PageCount() const { return int(FPages.size()); }
    void Set_PageCount(int Value);
    TPage Get_Pages(TPageIndex Index) const;
    TPage Pages(TPageIndex Index) const { return Get_Pages(Index); }
    void SetPageVisible(TPageIndex Index, bool Visible);
    PReportLine Get_ReportLine(TLineIndex Index);
    const TReportLine* Get_ReportLine(TLineIndex Index) const;
    PReportLine Lines(TLineIndex Index) { return Get_ReportLine(Index); }
    // Trimmed and folded to English lower case on both sides.
    TControlIndex FindControl(TLineIndex Index, const QString& Control_Name) const;
    bool SeekLine(TLineIndex LineIndex);
    // The shared cursor on that element of the current line; nil when there is none.
    TPrinterReportClassControl* Get_Current_Line_Control(const QString& Control_Name);
    TPrinterReportClassControl* CurrLineControl(const QString& Control_Name)
    {
        return Get_Current_Line_Control(Control_Name);
    }
    void SetValue(const QString& Name, const QString& Value);

    // The picture store: appends the text's ANSI bytes and gives the 22-digit reference.
    QString Store_Picture(const QString& Text);
    // The text a reference names (byte-order mark, else ANSI); empty for anything else.
    QString Read_Picture(const QString& Reference);
    QString RptFileName() const { return FRptFile.fileName(); }
    QTemporaryFile& RptFile() { return FRptFile; }

    TPrinterReportControl* RptControl = nullptr;
    TLineIndex CurrentLineIndex = -1;

private:
    void Take_Out_Last();
    // The looks the lines of ModelLine share: made again when its elements changed.
    std::shared_ptr<TPrinterControls> Looks_Of(const TReportModelLine& ModelLine);

    struct TBandLooks {
        const TReportModelLine* Model = nullptr;
        std::shared_ptr<TPrinterControls> Looks;
    };
    std::vector<TBandLooks> FBandLooks;
    TReportLines FLines;
    TPages FPages;
    TPrinterPixel FPageDrawPos = 0;
    TPrinterReportClassControl FRptControl{this};
    QTemporaryFile FRptFile;
};
