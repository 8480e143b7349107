#pragma once
// The grid behind every list of the station: its own text store (one list per column
// of text numbers, each distinct text held once by the grid, plus a row list with row
// objects and caption-row marks), a caption row and caption
// column, per-column settings with their stored form, and its own cell painting with
// alternating line colours and a gradient row selection.
#include "controls/TGridTexts.h"
#include "core/tarnGoruntu.h"
#include "core/tarnStr.h"
#include "platform/TColor.h"
#include "platform/TDrawGrid.h"
#include "platform/TEscapeKeyUser.h"
#include "platform/TFont.h"

#include <QPointer>
#include <QStringList>
#include <deque>
#include <memory>
#include <span>
#include <vector>

enum TCellDirection { cdRight, cdDown };

enum TTarnGridRowSelectColors {
    rscTransparent,
    rscGrid,
    rscDefault,
    rscListView,
    rscCorvel,
    rscColor1,
    rscColor2,
    rscColor3,
    rscCustom,
};

// Ordinal = the number kept in the stored column settings.
enum TColumnCellDataType {
    cdtNone,
    cdtText,
    cdtRealNumber,
    cdtNumber,
    cdtCurrency,
    cdtHex,
    cdtDate,
    cdtDateHrMn,
    cdtDateHrMn2,
    cdtDateHrMinSec,
    cdtDateHrMinSec2,
    cdtDateHrMinSecSl,
    cdtTimeHrMn,
    cdtTimeHrMn2,
    cdtTimeHrMinSec,
    cdtTimeHrMinSec2,
    cdtTimeHrMinSecSl,
    cdtComboBox,
    cdtDateTimePicker,
    cdtEditDate,
    cdtButton,
    cdtComboBoxEx,
};

class TTarnGrid : public TDrawGrid, public TEscapeKeyUser
{
    Q_OBJECT
public:
    struct TCell {
        int Col = -1;
        int Row = -1;
    };
    // Per column its cells, each the number of its text in the grid's texts; a deque, so
    // a row put in at the top costs the same whatever the grid already holds.
    using TColumnCells = std::deque<TGridTexts::TId>;
    using TCells = std::vector<TColumnCells>;

    // One entry of the row list: the caption-row mark (the number of its text in the
    // grid's texts: all ordinary rows share one) and the row object (never owned).
    struct TRowEntry {
        TGridTexts::TId Mark = TGridTexts::Null;
        void* Object = nullptr;
    };

    class TCaptionMargins
    {
    public:
        explicit TCaptionMargins(TTarnGrid* AGrid) : FGrid(AGrid) {}
        int Left() const { return FLeft; }
        int Top() const { return FTop; }
        void SetLeft(int Value);
        void SetTop(int Value);
        QPoint ToPoint() const { return {FLeft, FTop}; }

    private:
        TTarnGrid* FGrid;
        int FLeft = 6;
        int FTop = 6;
    };

    class TBaseCaptions
    {
    public:
        explicit TBaseCaptions(TTarnGrid* AGrid);
        virtual ~TBaseCaptions() = default;
        // The list itself may be changed in place (AddCol appends to it); writing it
        // whole also brings the column settings into shape and repaints.
        QStringList& Captions() { return FCaptions; }
        const QStringList& Captions() const { return FCaptions; }
        void SetCaptions(const QStringList& Value);
        TTextAlignment Alignment() const { return FAlignment; }
        void SetAlignment(TTextAlignment Value);
        TCaptionMargins& Margins() { return FMargins; }
        const TCaptionMargins& Margins() const { return FMargins; }
        bool WordWrap() const { return FWordWrap; }
        void SetWordWrap(bool Value);
        bool TrimEnabledForMultiLines() const { return FTrimEnabledForMultiLines; }
        void SetTrimEnabledForMultiLines(bool Value);
        QChar Seperator() const { return FSeperator; }
        void SetSeperator(QChar Value);
        const TFont& Font() const { return FFont; }
        void SetFont(const TFont& Value);

    protected:
        TTarnGrid* FGrid;

    private:
        QStringList FCaptions;
        TTextAlignment FAlignment = talLeftCenter;
        TCaptionMargins FMargins;
        bool FWordWrap = true;
        bool FTrimEnabledForMultiLines = true;
        QChar FSeperator = QChar(0);
        TFont FFont;
    };

    class TColCaptions : public TBaseCaptions
    {
    public:
        using TBaseCaptions::TBaseCaptions;
        bool Visible() const { return FVisible; }
        void SetVisible(bool Value);
        int Width() const { return FWidth; }
        void SetWidth(int Value);

    private:
        bool FVisible = true;
        int FWidth = 64;
    };

    class TRowCaptions : public TBaseCaptions
    {
    public:
        using TBaseCaptions::TBaseCaptions;
        int Height() const { return FHeight; }
        void SetHeight(int Value);
        bool Visible() const { return FVisible; }
        void SetVisible(bool Value);

    private:
        int FHeight = 21;
        bool FVisible = true;
    };

    class TCaptions
    {
    public:
        explicit TCaptions(TTarnGrid* AGrid) : FColCaptions(AGrid), FRowCaptions(AGrid) {}
        TColCaptions& ColCaptions() { return FColCaptions; }
        TRowCaptions& RowCaptions() { return FRowCaptions; }
        const TColCaptions& ColCaptions() const { return FColCaptions; }
        const TRowCaptions& RowCaptions() const { return FRowCaptions; }

    private:
        TColCaptions FColCaptions;
        TRowCaptions FRowCaptions;
    };

    // The visual part of a column's settings (painting and editor placement).
    class TVisualProperties
    {
    public:
        TVisualProperties(TTarnGrid* AGrid, int ACol);
        int Col() const { return FCol; }
        QString Caption;
        bool Jump = false;
        bool WordWrap = false;  // kept and stored; painting follows GridWordWrap
        int MarginX = 6;
        int MarginY = 6;
        int ColWidth = 64;
        TTextAlignment Alignment = talLeftCenter;
        TColor Color = clWindow;
        QPoint Margin() const { return {MarginX, MarginY}; }
        const TFont& Font() const { return FFont; }
        void SetFont(const TFont& Value);  // repaints

    private:
        TTarnGrid* FGrid;
        int FCol;
        TFont FFont;
    };

    // The cell part of a column's settings: which editor the column gets.
    class TDataCellProperties
    {
    public:
        TDataCellProperties(TTarnGrid* AGrid, int ACol) : FGrid(AGrid), FCol(ACol) {}
        ~TDataCellProperties();
        int Col() const { return FCol; }
        TColumnCellDataType DataType() const { return FDataType; }
        void SetDataType(TColumnCellDataType Value);
        int InputSize() const { return FInputSize; }
        void SetInputSize(int Value);
        int FractionSize() const { return FFractionSize; }
        void SetFractionSize(int Value);
        bool AutoExit() const { return FAutoExit; }
        void SetAutoExit(bool Value);
        // Time columns: the (last) time may also be typed as 24:00, the end of the day.
        bool DayEnd() const { return FDayEnd; }
        void SetDayEnd(bool Value) { FDayEnd = Value; }
        // The column's editor; owned: writing another one frees the previous one.
        QWidget* Control() const { return FControl; }
        void SetControl(QWidget* Value);

    private:
        TTarnGrid* FGrid;
        int FCol;
        TColumnCellDataType FDataType = cdtText;
        int FInputSize = 0;
        int FFractionSize = 0;
        bool FAutoExit = false;
        bool FDayEnd = false;
        QPointer<QWidget> FControl;
    };

    class TColumnsProperties
    {
    public:
        class TColumnProperties
        {
        public:
            struct TProperties {
                TProperties(TTarnGrid* AGrid, int ACol) : VisualProperties(AGrid, ACol), CellProperties(AGrid, ACol) {}
                TVisualProperties VisualProperties;
                TDataCellProperties CellProperties;
            };
            TColumnProperties(TTarnGrid* AGrid, int ACol) : Properties(AGrid, ACol) {}
            TProperties Properties;
        };
        using TPropertiesList = std::vector<std::unique_ptr<TColumnProperties>>;

        explicit TColumnsProperties(TTarnGrid* AGrid) : FGrid(AGrid) {}
        // The stored form: hex text of the settings' byte form.
        const QStringList& Data() const { return FData; }
        void SetData(const QStringList& Value) { FData = Value; }
        // One entry per column, caption column included; owns its entries.
        const TPropertiesList& Properties() const { return FProperties; }
        TColumnProperties& operator[](int Index) const { return *FProperties.at(size_t(Index)); }
        int Count() const { return int(FProperties.size()); }

        void Load();
        void Save();
        void Apply();
        void CompleteColCount();

    private:
        TTarnGrid* FGrid;
        QStringList FData;
        TPropertiesList FProperties;
    };

    explicit TTarnGrid(QWidget* parent = nullptr);
    ~TTarnGrid() override;

    // Runs once after the settings have been made (what a form does after reading them).
    virtual void Loaded();
    bool IsLoading() const { return FLoading; }

    // Shape: counts keep the base grid's meaning; the store follows every change.
    void SetColCount(int Value) override;
    void SetRowCount(int Value) override;
    void SetFixedCols(int Value) override;
    void SetFixedRows(int Value) override;
    int FirstDataRow() const;
    int FirstDataCol() const;

    // The grid's own font and colour (sources of new columns' settings).
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& Value);

    // Cells and rows
    QString Cells(int ACol, int ARow) const;
    QString Cell(int ACol, int ARow) const { return Cells(ACol, ARow); }
    void SetCells(int ACol, int ARow, const QString& Value) { Set_Cell(ACol, ARow, Value); }
    void Set_Cell(int ACol, int ARow, const QString& Value);
    QString CellData(int ACol, int ARow) const { return Cells(ACol, ARow); }
    void Set_CellData(int ACol, int ARow, const QString& Value);
    int64_t CellsInt(int ACol, int ARow) const;
    void SetCellsInt(int ACol, int ARow, int64_t Value);
    void* RowObject(int ARow) const;
    void SetRowObject(int ARow, void* AObject);
    template <class T>
    T* RowObjectAs(int ARow) const { return static_cast<T*>(RowObject(ARow)); }
    QString ActiveCellValue() const { return Cells(Col(), Row()); }
    void SetActiveCellValue(const QString& Value);

    int AddRow(void* AObject, bool LastEmptyRow);
    bool AddRow(void* AObject, int& ARow, bool LastEmptyRow);
    int InsertRow(int ARow, void* AObject);
    void DeleteRow(int ARow, bool Satir_Sayisini_Koru);
    void ClearRow(int ARow);
    void Clear(bool Satir_No_Yaz, int Ilk_Satir_No);
    void FastClear();
    void AddCol(bool Clear_Captions, const QString& ACaption, TColor Column_Color, int ColWidth,
                TTextAlignment Data_Cells_Text_Alignment, bool Jump, const TFont* Font);
    // A column of a page's column table: white cells in the grid's font.
    struct TColumnSpec
    {
        const char* Caption; // UTF-8
        int Width;
        TColumnCellDataType Type = cdtNone;
        int Size = 0; // the longest input; 0 for no limit
        TTextAlignment Alignment = talLeftCenter;
        bool Jump = false;
    };
    // The data columns made anew from a table, each with its editor kind and input size.
    void AddCols(std::span<const TColumnSpec> Columns);
    void Apply_Resize(bool EqualDiv);
    // Spreads the columns over the width as Apply_Resize does, by the widths they were
    // made with, but never below what their caption lines need (a caption splits at "|"):
    // the others give up the room; the grid scrolls sideways only when none has any left.
    void Fit_Captions();
    // A column's least width for Fit_Captions besides its caption's, for data that must
    // show whole (0: the caption alone).
    void Set_Least_Width(int ACol, int Width);
    void SetColRow(int ACol, int ARow);
    void Set_Editable(bool AEditable, int ACol);
    bool Editable() const;
    void Set_Changed(bool AChangeValue) { FChanged = AChangeValue; }
    void SetCaptionRow(int ARow, bool CaptionRow, const TPiecesArray& CaptionData);
    void GetCaptionRow(int ARow, bool& CaptionRow, TPiecesArray& CaptionData) const;
    bool IsCaptionRow(int ARow) const;
    int Get_Row_Width() const;
    void BeginUpdate(bool LockWindow);
    void EndUpdate(bool UnlockWindow);
    bool InUpdate() const { return FBeginUpdate; }
    void Invalidate() override;

    // Editors: opened over a cell, written back when closed (the editing rules hook in here).
    virtual void ShowColumnControl(int ACol, int ARow, const QString& Cell_Value);
    void ShowColumnControl() { ShowColumnControl(Col(), Row(), Cells(Col(), Row())); }
    virtual void HideColumnControl(int ACol, int ARow);
    virtual void AddControls();
    virtual QWidget* AddWinControl(int ACol);

    // Painting
    TColor Get_Cell_Color(int ACol, int ARow) const;
    void CellImageDraw(const QImage& AImage, int LeftMargin, int TopMargin, int ACol, int ARow, QRect& Rect,
                       TGridDrawState State);

    // Settings
    TCaptions& GridCaptions() { return FCaptions; }
    const TCaptions& GridCaptions() const { return FCaptions; }
    TColumnsProperties& GridColumns() { return FGridColumns; }
    const TColumnsProperties& GridColumns() const { return FGridColumns; }
    bool GridEditing() const { return FEditEnable; }
    void SetGridEditing(bool Value) { FEditEnable = Value; }
    bool GridWordWrap() const { return FWordWrap; }
    void SetGridWordWrap(bool Value);
    TCellDirection GridCellDirection() const { return FCellDirection; }
    void SetGridCellDirection(TCellDirection Value) { FCellDirection = Value; }
    bool GridJumpWithKeyUpDown() const { return FJumpWithKeyUpDown; }
    void SetGridJumpWithKeyUpDown(bool Value) { FJumpWithKeyUpDown = Value; }
    bool RowSelectWithMouseWheel() const { return FRowSelectWithMouseWheel; }
    void SetRowSelectWithMouseWheel(bool Value) { FRowSelectWithMouseWheel = Value; }
    TTarnGridRowSelectColors RowSelectColors() const { return FRowSelectColors; }
    void SetRowSelectColors(TTarnGridRowSelectColors Value);
    TColor RowSelectBeginColor() const { return FRowSelectBeginColor; }
    TColor RowSelectEndColor() const { return FRowSelectEndColor; }
    TColor RowDeselectBeginColor() const { return FRowDeselectBeginColor; }
    TColor RowDeselectEndColor() const { return FRowDeselectEndColor; }
    void SetRowSelectBeginColor(TColor Value);
    void SetRowSelectEndColor(TColor Value);
    void SetRowDeselectBeginColor(TColor Value);
    void SetRowDeselectEndColor(TColor Value);
    bool RowDeselectHidden() const { return FRowDeselectHidden; }
    void SetRowDeselectHidden(bool Value);
    bool LineColorActive() const { return FLineColorActive; }
    void SetLineColorActive(bool Value);
    TColor LineSingleRowColor() const { return FLineSingleRowColor; }
    TColor LineDoubleRowColor() const { return FLineDoubleRowColor; }
    void SetLineSingleRowColor(TColor Value);
    void SetLineDoubleRowColor(TColor Value);
    const TFont& RowSelectFont() const { return FRowSelectFont; }
    void SetRowSelectFont(const TFont& Value);

    bool InDrawCell() const { return FInDrawCell; }
    bool CellEditing() const { return FCellEditing; }
    // An open cell editor takes Esc before the window does.
    bool EscapeKeyInUse() const override { return FCellEditing; }
    bool CellChanged() const { return FChanged; }
    // The text a data cell shows: the whole text when it fits the cell (on as many lines
    // as the row holds), else one line cut short with "…". Wrap tells whether it is drawn
    // wrapped.
    QString Shown_Text(int ACol, int ARow, bool* Wrap = nullptr) const;
    static QString Fitted_Text(const QFontMetrics& Metrics, TTextAlignment Alignment, const QRect& Rect, QPoint Margin,
                               const QString& Text, bool& Wrap);

    // Events of the grid (Sender is the grid).
    using TSelectRowEvent = std::function<void(QObject* Sender, int OldRow, int NowRow)>;
    using TGridChangedApplyEvent = std::function<void(QObject* Sender, int ARow)>;
    using TDeselectCellEvent = std::function<void(QObject* Sender, int ACol, int ARow, bool& CanDeselect)>;
    using TControlChangeEvent =
        std::function<void(QObject* Sender, QWidget* AControl, int ACol, int ARow, QString& Value)>;
    using TShowControlEvent =
        std::function<void(QObject* Sender, QWidget* AControl, int ACol, int ARow, bool& ShowControl)>;
    using THideControlEvent = std::function<void(QObject* Sender, QWidget* AControl, int ACol, int ARow,
                                                 bool HideControlWithEscape, bool& HideControl)>;
    using TControlClickEvent = std::function<void(QObject* Sender, QWidget* AButton, int ACol, int ARow)>;
    using TControlComboSelectEvent = std::function<void(QObject* Sender, QWidget* AControl, int ACol, int ARow)>;
    // The font a data cell's text is drawn in (the column's, or the selected-row font).
    using TCellFontEvent = std::function<void(QObject* Sender, int ACol, int ARow, TGridDrawState State, TFont& Font)>;

    TSelectRowEvent OnGridSelectRow;
    TGridChangedApplyEvent OnGridChangedApply;
    TSelectCellEvent OnGridSelectCell;
    TDeselectCellEvent OnGridDeselectCell;
    TControlChangeEvent OnGridChange;
    TControlChangeEvent OnGridChanged;
    TShowControlEvent OnGridShowControl;
    THideControlEvent OnGridHideControl;
    TControlClickEvent OnGridControlClick;
    TControlComboSelectEvent OnGridComboSelect;
    TCellFontEvent OnGridCellFont;
    TDrawCellEvent OnGridBeforeDrawCell;
    TDrawCellEvent OnGridBeforeSelectDrawCell;
    TDrawCellEvent OnGridDrawCaptionCell;
    // The grid's own fields under the base grid's names: the grid's handling runs first.
    TDrawCellEvent OnDrawCell;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnTopLeftChanged;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

protected:
    void Paint() override;
    void DrawCell(int ACol, int ARow, QRect ARect, TGridDrawState AState) override;
    // An in-grid caption row is painted across the columns by its form.
    bool RowSpansColumns(int ARow) const override { return IsCaptionRow(ARow); }
    bool SelectCell(int ACol, int ARow) override;
    void TopLeftChanged() override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void Click() override;
    void DoEnter() override;
    void DoExit() override;
    bool DoMouseWheelDown(TShiftState Shift, QPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, QPoint MousePos) override;
    bool ScrollBarsDeferred() const override { return FBeginUpdate; }
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // A cell cut short shows its whole text as the tooltip.
    bool viewportEvent(QEvent* Event) override;

private:
    friend class TColumnsProperties;
    friend struct TTarnGridStoreAccess;  // tests read the store's shape
    void ApplyCaptionSizes();
    bool RowIsBlank(int ARow) const;
    void ShapeStore();
    // Drops the texts of a column's cells from Row on.
    void ReleaseCells(TColumnCells& List, size_t Row);
    // Drops the marks of the row list from Row on.
    void ReleaseMarks(size_t Row);
    void Repaint();  // whole grid, as a settings change does
    void DrawCaptionCell(int ACol, int ARow, const QRect& ARect);
    void DrawDataCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState);
    const TVisualProperties* Visual(int ACol) const;
    // The lines a data cell shows, laid out once per font, cell size, text and layout and
    // kept between paints: wrapping measures every prefix of the text.
    struct TFittedCache;
    const std::vector<TAlignedLine>& Fitted_Lines(const QPainter& C, const QFontMetrics& Metrics,
                                                  TTextAlignment Alignment, QSize Size, QPoint Margin,
                                                  const QString& Text);
    // Editing
    TColumnCellDataType DataTypeOf(int ACol) const;
    QWidget* ControlOf(int ACol) const;
    bool IsJump(int ACol) const;
    bool CanEditColumn(int ACol) const;
    QString EditorValue(QWidget* Control, TColumnCellDataType T) const;
    void EditorKeyPress(QWidget* Control, QChar& Key);
    void EditorExit(QWidget* Control);
    void EditorMoveOn();
    void StartEditing(const QString& Start, QChar Key);
    void ChangedRow(int OldRow, int NowRow);
    int NextColumn(int From, int Step) const;
    void KeyMove(int ACol, int ARow);
    bool FInSelectCell = false;
    bool FInHide = false;
    bool FFocusWithin = false;  // entered and not left for a control outside the grid

    bool FInDrawCell = false;
    bool FEditEnable = true;
    // The widths AddCol made the columns with: the shares Fit_Captions spreads.
    std::vector<int> FMade_Widths;
    std::vector<int> FLeast_Widths;
    bool FInEditMode = false;
    TCell FEditCell;
    bool FWordWrap = true;
    TGridTexts FTexts;
    TCells FCells;
    std::deque<TRowEntry> FRowObject;
    TColumnsProperties FGridColumns;
    TCaptions FCaptions;
    TCellDirection FCellDirection = cdRight;
    TTarnGridRowSelectColors FRowSelectColors = rscTransparent;
    TColor FRowSelectBeginColor = clDefault;
    TColor FRowSelectEndColor = clDefault;
    TColor FRowDeselectBeginColor = 0xCCD6D9;
    TColor FRowDeselectEndColor = 0xCCD6D9;
    bool FRowDeselectHidden = false;
    bool FLineColorActive = true;
    TColor FLineSingleRowColor = 0xFFFFFF;
    TColor FLineDoubleRowColor = 0xFBF8F4;
    TFont FRowSelectFont;
    bool FKontroluGosterme = false;
    bool FHideControlWithEscape = false;
    bool FJumpWithKeyUpDown = false;
    bool FCellEditing = false;
    bool FBeginUpdate = false;
    bool FRowSelectWithMouseWheel = false;
    bool FChanged = false;
    bool FLoading = true;
    TFont FFont;
    std::unique_ptr<TFittedCache> FFitted;
};
