/*
 * Implements a text grid on top of TDrawGrid. Cell texts are kept by column as ids into the shared
 * store FTexts, each row has an entry with an object and a mark, and each column has its settings
 * in FGridColumns. SetColCount and SetRowCount pass through CompleteColCount, which brings these
 * stores to the grid's shape. Painting runs from Paint through DrawCell to a caption or data cell,
 * whose text is fitted and cached. Invalidate does nothing between BeginUpdate and EndUpdate or
 * while a cell is drawn, and Loaded ends the loading phase.
 */
#include "controls/TTarnGrid.h"

#include <QApplication>
#include <QToolTip>
#include <QHelpEvent>

#include "core/Exception.h"
#include "core/TFIFOBytes.h"
#include "core/tarnBytes.h"
#include "core/tarnGoruntu.h"
#include "core/tarnGradient.h"
#include "core/tarnMath.h"
#include "platform/TKeyAdapter.h"

#include <QFontMetrics>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Leads the data that Save writes. Load takes the column entries when it reads this value back, so
// a changed field order needs a new number.
constexpr int kStoredFormat = 100;

void ThrowIndex(int Index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

}  // namespace

// ---------------------------------------------------------------- captions

void TTarnGrid::TCaptionMargins::SetLeft(int Value)
{
    FLeft = Value;
    FGrid->Repaint();
}

void TTarnGrid::TCaptionMargins::SetTop(int Value)
{
    FTop = Value;
    FGrid->Repaint();
}

TTarnGrid::TBaseCaptions::TBaseCaptions(TTarnGrid* AGrid) : FGrid(AGrid), FMargins(AGrid) {}

void TTarnGrid::TBaseCaptions::SetCaptions(const QStringList& Value)
{
    // The list can be reached by reference, so it may come back as its own new value; there is
    // then nothing to copy.
    if (&Value == &FCaptions)
        return;
    FCaptions = Value;
    // CompleteColCount also carries the row captions' texts into the column settings, so it has to
    // run after the new list is stored.
    FGrid->FGridColumns.CompleteColCount();
    FGrid->Repaint();
}

void TTarnGrid::TBaseCaptions::SetAlignment(TTextAlignment Value)
{
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    FGrid->Repaint();
}

void TTarnGrid::TBaseCaptions::SetWordWrap(bool Value)
{
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    FGrid->Repaint();
}

void TTarnGrid::TBaseCaptions::SetTrimEnabledForMultiLines(bool Value)
{
    if (FTrimEnabledForMultiLines == Value)
        return;
    FTrimEnabledForMultiLines = Value;
    FGrid->Repaint();
}

void TTarnGrid::TBaseCaptions::SetSeperator(QChar Value)
{
    if (FSeperator == Value)
        return;
    FSeperator = Value;
    FGrid->Repaint();
}

void TTarnGrid::TBaseCaptions::SetFont(const TFont& Value)
{
    if (&Value == &FFont)
        return;
    FFont = Value;
    FGrid->Repaint();
}

void TTarnGrid::TColCaptions::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    FGrid->SetFixedCols(Value ? 1 : 0);
    // Passing the stored width back in gives column 0 its caption width, or the grid's default
    // width when the captions have just been hidden.
    SetWidth(FWidth);
}

void TTarnGrid::TColCaptions::SetWidth(int Value)
{
    FWidth = Value;
    // While loading, the width is just stored; ApplyCaptionSizes hands it to the grid from Loaded.
    // TRowCaptions::SetHeight works the same way for row 0.
    if (!FGrid->FLoading)
        FGrid->SetColWidths(0, FVisible ? FWidth : FGrid->DefaultColWidth());
    FGrid->Repaint();
}

void TTarnGrid::TRowCaptions::SetHeight(int Value)
{
    FHeight = Value;
    if (!FGrid->FLoading)
        FGrid->SetRowHeights(0, FVisible ? FHeight : FGrid->DefaultRowHeight());
    FGrid->Repaint();
}

void TTarnGrid::TRowCaptions::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    FGrid->SetFixedRows(Value ? 1 : 0);
    SetHeight(FHeight);
}

// ---------------------------------------------------------------- column settings

TTarnGrid::TVisualProperties::TVisualProperties(TTarnGrid* AGrid, int ACol) : FGrid(AGrid), FCol(ACol)
{
    const TRowCaptions& rc = AGrid->FCaptions.RowCaptions();
    // Load can make entries for more columns than the grid has, so the caption and the width are
    // checked against their ranges and fall back to an empty text and the default width.
    Caption = ACol < rc.Captions().size() ? rc.Captions()[ACol] : QString();
    MarginX = rc.Margins().Left();
    MarginY = rc.Margins().Top();
    ColWidth = ACol < AGrid->ColCount() ? AGrid->ColWidths(ACol) : AGrid->DefaultColWidth();
    Alignment = rc.Alignment();
    Color = AGrid->Color();
    FFont = AGrid->FFont;
}

void TTarnGrid::TVisualProperties::SetFont(const TFont& Value)
{
    if (&Value == &FFont)
        return;
    FFont = Value;
    FGrid->Repaint();
}

TTarnGrid::TDataCellProperties::~TDataCellProperties()
{
    // The column owns its editor control. The QPointer reads null once the control has gone with
    // its parent, so it is not deleted twice.
    delete FControl.data();
}

void TTarnGrid::TDataCellProperties::SetDataType(TColumnCellDataType Value)
{
    FDataType = Value;
    FGrid->Repaint();
}

void TTarnGrid::TDataCellProperties::SetInputSize(int Value)
{
    FInputSize = Value;
    FGrid->Repaint();
}

void TTarnGrid::TDataCellProperties::SetFractionSize(int Value)
{
    FFractionSize = Value;
    FGrid->Repaint();
}

void TTarnGrid::TDataCellProperties::SetAutoExit(bool Value)
{
    FAutoExit = Value;
    FGrid->Repaint();
}

void TTarnGrid::TDataCellProperties::SetControl(QWidget* Value)
{
    // Handing in the control already held must keep it; without this test it would be deleted and
    // then stored.
    if (FControl.data() != Value) {
        delete FControl.data();
        FControl = Value;
    }
    FGrid->Repaint();
}

void TTarnGrid::TColumnsProperties::CompleteColCount()
{
    const int cols = FGrid->ColCount();
    const int rows = FGrid->RowCount();
    // Entries are cut or added at the end, so the columns that remain keep their settings.
    if (int(FProperties.size()) > cols)
        FProperties.resize(size_t(cols));
    while (int(FProperties.size()) < cols)
        FProperties.push_back(std::make_unique<TColumnProperties>(FGrid, int(FProperties.size())));
    // the grid's widths are the reference at this moment
    for (int i = 0; i < cols; ++i)
        FProperties[size_t(i)]->Properties.VisualProperties.ColWidth = FGrid->ColWidths(i);
    const QStringList& captions = FGrid->FCaptions.RowCaptions().Captions();
    for (int i = 0; i < std::min(int(captions.size()), cols); ++i)
        FProperties[size_t(i)]->Properties.VisualProperties.Caption = captions[i];

    // The store follows the grid's shape.
    TCells& cells = FGrid->FCells;
    // Ids have to be released before the lists holding them shrink, because dropping an id does
    // not tell FTexts that its text is no longer used here.
    for (size_t c = size_t(cols); c < cells.size(); ++c)
        FGrid->ReleaseCells(cells[c], 0);
    cells.resize(size_t(cols));
    for (int c = 0; c < cols; ++c) {
        TColumnCells& list = cells[size_t(c)];
        const bool changed = list.size() != size_t(rows);
        FGrid->ReleaseCells(list, size_t(rows));
        list.resize(size_t(rows), TGridTexts::Null);
        // There is one row list for the whole grid, so it follows the row count once, with column
        // 0. InsertRow and DeleteRow have already changed it by then, and the resize finds it at
        // the right length.
        if (c == 0 && changed) {
            FGrid->ReleaseMarks(size_t(rows));
            FGrid->FRowObject.resize(size_t(rows));
        }
    }
}

void TTarnGrid::TColumnsProperties::Save()
{
    // Brings the entries to the grid's column count and takes over the current widths, so what is
    // written matches what is shown.
    CompleteColCount();
    TFIFOBytes fifo;
    fifo.AddInt32(kStoredFormat);
    fifo.AddInt32(int32_t(FProperties.size()));
    for (const auto& entry : FProperties) {
        TVisualProperties& v = entry->Properties.VisualProperties;
        const TDataCellProperties& d = entry->Properties.CellProperties;
        // Each column gets the grid's font before it is written, so the stored entries all carry
        // that one font.
        v.SetFont(FGrid->FFont);
        const TFont& f = v.Font();
        // The fields have no tags in the data: their order is the format, and Load has to read
        // them in the same order and with the same types.
        fifo.AddBool(v.Jump);
        fifo.AddBool(v.WordWrap);
        fifo.AddInt32(v.MarginX);
        fifo.AddInt32(v.MarginY);
        fifo.AddInt32(v.ColWidth);
        fifo.AddInt32(int32_t(v.Alignment));
        fifo.AddInt32(int32_t(v.Color));
        fifo.AddInt32(f.Charset);
        fifo.AddInt32(int32_t(f.Color));
        fifo.AddString(f.Name);
        fifo.AddInt32(f.Orientation);
        fifo.AddInt32(int32_t(f.Pitch));
        fifo.AddInt32(int32_t(f.Quality));
        fifo.AddInt32(f.Size);
        fifo.AddInt32(int32_t(f.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut)));
        fifo.AddInt32(int32_t(d.DataType()));
        fifo.AddInt32(d.InputSize());
        fifo.AddInt32(d.FractionSize());
        fifo.AddBool(d.AutoExit());
    }
    FData = QStringList{fifo.ToString(true, QString())};
}

void TTarnGrid::TColumnsProperties::Load()
{
    // With nothing stored yet, the present settings are saved first and then read back, so both
    // cases take the same path.
    if (FData.isEmpty())
        Save();
    // Clearing also deletes the columns' editor controls through their destructors; Loaded makes
    // them again with AddControls as its last step.
    FProperties.clear();
    // Lines are joined without breaks: a break inside the hex text must not become a byte.
    TFIFOBytes fifo;
    fifo.WriteBuffer(tarnBytes::HexToBytes(FData.join(QString())));
    const int32_t format = fifo.GetInt32(0);
    const int32_t count = fifo.GetInt32(0);
    // Another format number or a count below 1 reads no entries, and CompleteColCount at the end
    // builds default ones for the grid's columns.
    if (format == kStoredFormat && count >= 1) {
        for (int i = 0; i < count; ++i) {
            FProperties.push_back(std::make_unique<TColumnProperties>(FGrid, i));
            TVisualProperties& v = FProperties.back()->Properties.VisualProperties;
            TDataCellProperties& d = FProperties.back()->Properties.CellProperties;
            TFont f = v.Font();
            v.Jump = fifo.GetBool(false);
            v.WordWrap = fifo.GetBool(false);
            v.MarginX = fifo.GetInt32(0);
            v.MarginY = fifo.GetInt32(0);
            v.ColWidth = fifo.GetInt32(0);
            // A stored number outside the enum goes to the nearest end of its range instead of
            // becoming an invalid alignment.
            v.Alignment = TTextAlignment(std::clamp(fifo.GetInt32(0), 0, int32_t(talBottomRight)));
            v.Color = TColor(fifo.GetInt32(0));
            f.Charset = fifo.GetInt32(0);
            f.Color = TColor(fifo.GetInt32(0));
            f.Name = fifo.GetString(QString());
            f.Orientation = fifo.GetInt32(0);
            f.Pitch = TFontPitch(fifo.GetInt32(0));
            f.Quality = TFontQuality(fifo.GetInt32(0));
            f.Size = fifo.GetInt32(0);
            // The width has to reach the grid now, because CompleteColCount at the end copies the
            // grid's widths back over the settings; a width kept just in v would be lost.
            if (i < FGrid->ColCount() && FGrid->ColWidths(i) != v.ColWidth)
                FGrid->SetColWidths(i, v.ColWidth);
            f.Style = TFontStyles(fifo.GetInt32(0)) & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
            v.SetFont(f);
            d.SetDataType(TColumnCellDataType(std::clamp(fifo.GetInt32(0), 0, int32_t(cdtComboBoxEx))));
            d.SetInputSize(fifo.GetInt32(0));
            d.SetFractionSize(fifo.GetInt32(0));
            d.SetAutoExit(fifo.GetBool(false));
        }
    }
    // Cuts off stored columns the grid does not have and adds the ones the data did not cover.
    CompleteColCount();
}

void TTarnGrid::TColumnsProperties::Apply()
{
    const int n = std::min(FGrid->ColCount(), int(FProperties.size()));
    for (int i = 0; i < n; ++i)
        FGrid->SetColWidths(i, FProperties[size_t(i)]->Properties.VisualProperties.ColWidth);
}

// ---------------------------------------------------------------- the grid

TTarnGrid::TTarnGrid(QWidget* parent)
    : TDrawGrid(parent), FGridColumns(this), FCaptions(this)
{
    SetDefaultRowHeight(21);
    FCaptions.ColCaptions().SetFont(FFont);
    FCaptions.RowCaptions().SetFont(FFont);
    FGridColumns.CompleteColCount();
    ApplyCaptionSizes();
}

TTarnGrid::~TTarnGrid() = default;

void TTarnGrid::ApplyCaptionSizes()
{
    if (FCaptions.RowCaptions().Visible())
        SetRowHeights(0, FCaptions.RowCaptions().Height());
    if (FCaptions.ColCaptions().Visible())
        SetColWidths(0, FCaptions.ColCaptions().Width());
}

void TTarnGrid::Loaded()
{
    // The caption setters have just stored their sizes while FLoading was set, so they are applied
    // here. The flag falls after the stored columns are in; from then on SetColCount and
    // SetRowCount hold their minimum of two.
    ApplyCaptionSizes();
    FGridColumns.Load();
    FGridColumns.Apply();
    FLoading = false;
    // the cursor starts on a column it may stand on
    for (int c = Col(); c < ColCount() && c < FGridColumns.Count(); ++c) {
        // Jump marks a column the cursor passes over. If each column from here to the end has it,
        // the cursor stays where it is.
        if (!FGridColumns[c].Properties.VisualProperties.Jump) {
            if (c != Col())
                SetCol(c);
            break;
        }
    }
    // The controls come last because Load rebuilds the column entries that own them.
    AddControls();
}

void TTarnGrid::SetColCount(int Value)
{
    // A caption column needs a data column beside it, so a count of 1 becomes 2. While loading,
    // the count is taken as it comes. SetRowCount treats a caption row the same way.
    if (!FLoading && FCaptions.ColCaptions().Visible() && Value < 2)
        Value = 2;
    TDrawGrid::SetColCount(Value);
    // Has to follow at once: reading and writing cells is bounded by the size of FCells, not by
    // ColCount.
    FGridColumns.CompleteColCount();
}

void TTarnGrid::SetRowCount(int Value)
{
    if (!FLoading && FCaptions.RowCaptions().Visible() && Value < 2)
        Value = 2;
    TDrawGrid::SetRowCount(Value);
    FGridColumns.CompleteColCount();
}

void TTarnGrid::SetFixedCols(int Value)
{
    // Captions live in column 0, so one fixed column is the most there can be: 3 becomes 1 and a
    // negative value becomes 0.
    if (Value != FixedCols())
        TDrawGrid::SetFixedCols(Value >= 1 ? 1 : 0);
}

void TTarnGrid::SetFixedRows(int Value)
{
    if (Value != FixedRows())
        TDrawGrid::SetFixedRows(Value >= 1 ? 1 : 0);
}

int TTarnGrid::FirstDataRow() const
{
    return FCaptions.RowCaptions().Visible() ? 1 : 0;
}

int TTarnGrid::FirstDataCol() const
{
    return FCaptions.ColCaptions().Visible() ? 1 : 0;
}

void TTarnGrid::SetFont(const TFont& Value)
{
    FFont = Value;
    Repaint();
}

void TTarnGrid::Repaint()
{
    Invalidate();
}

void TTarnGrid::ReleaseCells(TColumnCells& List, size_t Row)
{
    for (size_t r = Row; r < List.size(); ++r)
        FTexts.Release(List[r]);
}

void TTarnGrid::ReleaseMarks(size_t Row)
{
    for (size_t r = Row; r < FRowObject.size(); ++r)
        FTexts.Release(FRowObject[r].Mark);
}

QString TTarnGrid::Cells(int ACol, int ARow) const
{
    // Reading outside the store gives an empty text, whereas Set_CellData throws EListError for
    // the same position.
    if (ACol < 0 || ACol >= int(FCells.size()) || ARow < 0)
        return QString();
    const TColumnCells& list = FCells[size_t(ACol)];
    return size_t(ARow) < list.size() ? FTexts.Text(list[size_t(ARow)]) : QString();
}

void TTarnGrid::Set_CellData(int ACol, int ARow, const QString& Value)
{
    if (ACol < 0 || ACol >= int(FCells.size()))
        ThrowIndex(ACol);
    TColumnCells& list = FCells[size_t(ACol)];
    if (ARow < 0 || size_t(ARow) >= list.size())
        ThrowIndex(ARow);
    TGridTexts::TId& cell = list[size_t(ARow)];
    // the new text first: the same text is then never let go in between
    const TGridTexts::TId id = FTexts.Add(Value);
    FTexts.Release(cell);
    cell = id;
}

void TTarnGrid::Set_Cell(int ACol, int ARow, const QString& Value)
{
    // Set_CellData stores without repainting. During an update the cell is not invalidated here
    // either, since EndUpdate repaints the whole grid.
    Set_CellData(ACol, ARow, Value);
    // Qt repaints the cell on the next pass of the event loop; nothing is pumped here.
    if (!FBeginUpdate)
        InvalidateCell(ACol, ARow);
}

int64_t TTarnGrid::CellsInt(int ACol, int ARow) const
{
    return tarnMath::Str_Int(Cells(ACol, ARow), 0);
}

void TTarnGrid::SetCellsInt(int ACol, int ARow, int64_t Value)
{
    Set_Cell(ACol, ARow, QString::number(Value));
}

void* TTarnGrid::RowObject(int ARow) const
{
    return ARow >= 0 && ARow < int(FRowObject.size()) ? FRowObject[size_t(ARow)].Object : nullptr;
}

void TTarnGrid::SetRowObject(int ARow, void* AObject)
{
    if (ARow < 0 || ARow >= int(FRowObject.size()))
        ThrowIndex(ARow);
    // The grid holds the bare pointer and does not own the object: clearing or deleting the row
    // drops the pointer without freeing anything.
    FRowObject[size_t(ARow)].Object = AObject;
}

void TTarnGrid::SetActiveCellValue(const QString& Value)
{
    // The position is taken once, so the value still goes to the same cell if the handler moves
    // the cursor.
    const int c = Col(), r = Row();
    Set_Cell(c, r, Value);
    QString v = Value;
    // Remembered until the focus leaves the grid, when DoExit raises OnGridChangedApply.
    FChanged = true;
    if (OnGridChanged) {
        QWidget* control = c < FGridColumns.Count() ? FGridColumns[c].Properties.CellProperties.Control() : nullptr;
        OnGridChanged(this, control, c, r, v);
    }
    // The handler may change v. It is compared with the cell and not with Value, so what the
    // handler leaves in v wins even if it wrote to the cell itself.
    if (v != Cells(c, r))
        Set_Cell(c, r, v);
}

bool TTarnGrid::RowIsBlank(int ARow) const
{
    // Text in the caption column does not count, and spaces count as blank. A row that has an
    // object but no text is blank too, so AddRow and InsertRow may use it again.
    for (int c = FirstDataCol(); c < ColCount(); ++c)
        if (!tarnStr::Trim(Cells(c, ARow)).isEmpty())
            return false;
    return true;
}

int TTarnGrid::AddRow(void* AObject, bool LastEmptyRow)
{
    int row = 0;
    AddRow(AObject, row, LastEmptyRow);
    return row;
}

bool TTarnGrid::AddRow(void* AObject, int& ARow, bool LastEmptyRow)
{
    const int last = RowCount() - 1;
    // A blank last data row is used instead of growing the grid: with a caption row and one blank
    // row, ARow becomes 1 and the row count stays 2.
    if (LastEmptyRow && last >= FirstDataRow() && RowIsBlank(last)) {
        ARow = last;
        // The blank row already carries this object, also when both are null. Nothing changes and
        // false says so, but ARow is set all the same.
        if (RowObject(last) == AObject)
            return false;
    } else {
        SetRowCount(RowCount() + 1);
        ARow = RowCount() - 1;
    }
    // A row used again may still have an old mark or object, which would otherwise pass to the new
    // one.
    ClearRow(ARow);
    FRowObject[size_t(ARow)].Object = AObject;
    return true;
}

int TTarnGrid::InsertRow(int ARow, void* AObject)
{
    if (ARow < RowCount()) {
        // Row 0 holds the captions when they are visible, so an index before the data moves to the
        // first data row. In a grid without data rows that lies past the end, and the row is added
        // instead.
        ARow = std::max(ARow, FirstDataRow());
        if (ARow >= RowCount()) {
            ARow = AddRow(AObject, true);
        } else if (!RowIsBlank(ARow)) {
            // The gap is opened in the lists before the row count grows, because SetRowCount alone
            // would add the empty row at the end. With rows 1 to 3 in use, inserting at 2 moves
            // the old rows 2 and 3 to 3 and 4.
            for (int c = FirstDataCol(); c < int(FCells.size()); ++c)
                FCells[size_t(c)].insert(FCells[size_t(c)].begin() + ARow, TGridTexts::Null);
            FRowObject.insert(FRowObject.begin() + ARow, TRowEntry{TGridTexts::Null, AObject});
            SetRowCount(RowCount() + 1);
        } else {
            // A blank row at the wanted place is used as it is: it takes the object and no row
            // moves.
            FRowObject[size_t(ARow)].Object = AObject;
        }
    } else {
        ARow = AddRow(AObject, true);
    }
    SetRow(ARow);
    return ARow;
}

void TTarnGrid::DeleteRow(int ARow, bool Satir_Sayisini_Koru)
{
    if (ARow < 0 || ARow >= RowCount())
        return;
    // The last remaining data row is cleared, not removed. With a caption row and one data row, 2
    // - 1 = 1 is below 2, so both rows stay.
    if (RowCount() - FirstDataRow() >= 2) {
        for (int c = FirstDataCol(); c < int(FCells.size()); ++c) {
            TColumnCells& list = FCells[size_t(c)];
            if (size_t(ARow) < list.size()) {
                // The id is released before its place is erased, or FTexts would go on holding the
                // text.
                FTexts.Release(list[size_t(ARow)]);
                list.erase(list.begin() + ARow);
            }
        }
        FTexts.Release(FRowObject[size_t(ARow)].Mark);
        FRowObject.erase(FRowObject.begin() + ARow);
        // With Satir_Sayisini_Koru the rows below move up and a blank row is added at the end, so
        // the row count does not change. Otherwise SetRowCount takes the removed row off the grid
        // as well.
        if (Satir_Sayisini_Koru) {
            for (int c = FirstDataCol(); c < int(FCells.size()); ++c)
                FCells[size_t(c)].push_back(TGridTexts::Null);
            FRowObject.push_back(TRowEntry{});
            ClearRow(RowCount() - 1);
        } else {
            SetRowCount(RowCount() - 1);
        }
    } else {
        ClearRow(ARow);
    }
}

void TTarnGrid::ClearRow(int ARow)
{
    // Empties the object, the mark and the data texts but leaves the caption column alone. It does
    // not repaint; Clear does that once after its loop.
    if (ARow < 0)
        return;
    if (ARow < int(FRowObject.size())) {
        FTexts.Release(FRowObject[size_t(ARow)].Mark);
        FRowObject[size_t(ARow)] = TRowEntry{};
    }
    for (int c = FirstDataCol(); c < int(FCells.size()); ++c) {
        TColumnCells& list = FCells[size_t(c)];
        if (size_t(ARow) < list.size()) {
            FTexts.Release(list[size_t(ARow)]);
            list[size_t(ARow)] = TGridTexts::Null;
        }
    }
}

void TTarnGrid::Clear(bool Satir_No_Yaz, int Ilk_Satir_No)
{
    for (int r = FirstDataRow(); r < RowCount(); ++r)
        ClearRow(r);
    if (Satir_No_Yaz) {
        QStringList& numbers = FCaptions.ColCaptions().Captions();
        // The list is indexed by grid row, so a visible caption row needs an empty first entry.
        // With Ilk_Satir_No = 1 the entries are "", "1", "2" and so on.
        numbers.clear();
        if (FCaptions.RowCaptions().Visible())
            numbers.append(QString());
        for (int r = FirstDataRow(); r < RowCount(); ++r)
            numbers.append(QString::number(r - FirstDataRow() + Ilk_Satir_No));
    }
    Invalidate();
}

void TTarnGrid::FastClear()
{
    // Shrinking to one data row first lets SetRowCount release the rest, so the loop in Clear has
    // a single row to empty.
    SetRowCount(FixedRows() + 1);
    Clear(false, 0);
}

void TTarnGrid::AddCol(bool Clear_Captions, const QString& ACaption, TColor Column_Color, int ColWidth,
                       TTextAlignment Data_Cells_Text_Alignment, bool Jump, const TFont* Font)
{
    QStringList& captions = FCaptions.RowCaptions().Captions();
    captions.append(ACaption);
    int count;
    // Clear_Captions starts a new set of columns: the list becomes an optional empty text for the
    // fixed column plus ACaption, and with one fixed column the count falls to 2. The list is
    // complete before SetColCount because CompleteColCount copies it into the settings.
    if (Clear_Captions) {
        captions.clear();
        if (FixedCols() > 0)
            captions.append(QString());
        captions.append(ACaption);
        count = FixedCols() + 1;
    } else {
        count = ColCount() + 1;
    }
    SetColCount(count);
    SetColWidths(ColCount() - 1, ColWidth);
    // The width a column was made with is kept apart from its current one, because Fit_Captions
    // shares out the space by it. The resize also drops the widths of columns that have gone.
    FMade_Widths.resize(size_t(ColCount()), 0);
    FMade_Widths[size_t(ColCount() - 1)] = ColWidth;
    TVisualProperties& v = FGridColumns[ColCount() - 1].Properties.VisualProperties;
    v.Caption = ACaption;
    v.Jump = Jump;
    v.ColWidth = ColWidth;
    v.Alignment = Data_Cells_Text_Alignment;
    v.Color = Column_Color;
    // A null font leaves the column entry with the font it already has.
    if (Font)
        v.SetFont(*Font);
}

void TTarnGrid::AddCols(std::span<const TColumnSpec> Columns)
{
    // The first specification replaces the existing data columns and the others are added after
    // it. An empty span changes nothing.
    bool first = true;
    for (const TColumnSpec& c : Columns) {
        AddCol(first, QString::fromUtf8(c.Caption), 0xFFFFFF, c.Width, c.Alignment, c.Jump, nullptr);
        first = false;
    }
    // The new columns are the last ones: three specifications beside one fixed column give a count
    // of 4, so they start at 1.
    const int from = ColCount() - int(Columns.size());
    for (size_t i = 0; i < Columns.size(); ++i) {
        auto& cell = FGridColumns[from + int(i)].Properties.CellProperties;
        cell.SetDataType(Columns[i].Type);
        cell.SetInputSize(Columns[i].Size);
    }
}

void TTarnGrid::Apply_Resize(bool EqualDiv)
{
    BeginUpdate(false);
    const int dataCols = ColCount() - FixedCols();
    // Each column takes one more pixel for its line. At a width of 500 with a caption column of 40
    // and 4 columns in all, 500 - 22 - 40 - 4 = 434 is left for the data columns.
    const int available = width() - 22 - ColWidths(0) * FixedCols() - ColCount();
    int left = available;
    int total = 0;
    for (int c = FixedCols(); c < ColCount(); ++c)
        total += ColWidths(c);
    // Without data columns there is nothing to share; without any width the shares are equal.
    if (dataCols > 0) {
        for (int c = FixedCols(); c < ColCount(); ++c) {
            int w;
            if (EqualDiv || total <= 0)
                w = available / dataCols;
            else
                w = int(std::nearbyint(double(ColWidths(c)) / total * available));
            // Rounding can push the sum past the available width, so a column gets no more than
            // what is left: 3 pixels for two equal columns round to 2 and 2, and the second is cut
            // to 1.
            w = std::min(w, left);
            SetColWidths(c, w);
            left -= w;
        }
    }
    EndUpdate(false);
}

void TTarnGrid::Fit_Captions()
{
    const int first = FixedCols();
    const int cols = ColCount();
    if (cols <= first)
        return;
    const QStringList& captions = FCaptions.RowCaptions().Captions();
    const QFontMetrics fm(FCaptions.RowCaptions().Font().ToQFont());
    std::vector<int> need(size_t(cols), 0);
    std::vector<double> share(size_t(cols), 0);
    for (int c = first; c < cols; ++c) {
        // A caption may have several lines divided by '|', and the widest one counts, with 10
        // pixels to spare.
        if (c < captions.size())
            for (const QString& line : captions[c].split(u'|'))
                need[size_t(c)] = std::max(need[size_t(c)], fm.horizontalAdvance(line) + 10);
        if (size_t(c) < FLeast_Widths.size())
            need[size_t(c)] = std::max(need[size_t(c)], FLeast_Widths[size_t(c)]);
        // the widths the columns were made with, so repeated fitting never drifts
        const int made = size_t(c) < FMade_Widths.size() ? FMade_Widths[size_t(c)] : 0;
        // At least 1, so the sum of the shares cannot be zero while a column still takes part.
        share[size_t(c)] = std::max(1, made > 0 ? made : ColWidths(c));
    }
    const int available = width() - 22 - ColWidths(0) * first - cols;
    // A column whose share is below its caption takes what the caption needs; the others
    // share what is left, until every column has at least its caption's width.
    std::vector<bool> at_need(size_t(cols), false);
    // For 300 pixels, equal shares and needs of 150, 50 and 50, the first pass offers 100 each and
    // fixes the first column at 150. The second offers 75 to the others and nothing changes. Each
    // further pass fixes at least one more column, so the loop ends.
    for (bool again = true; again;) {
        again = false;
        int left = available;
        double shares = 0;
        for (int c = first; c < cols; ++c) {
            if (at_need[size_t(c)])
                left -= need[size_t(c)];
            else
                shares += share[size_t(c)];
        }
        for (int c = first; c < cols && shares > 0; ++c)
            if (!at_need[size_t(c)] && share[size_t(c)] / shares * left < need[size_t(c)]) {
                at_need[size_t(c)] = true;
                again = true;
            }
    }
    int left = available;
    double shares = 0;
    int last = -1;
    for (int c = first; c < cols; ++c) {
        if (at_need[size_t(c)]) {
            left -= need[size_t(c)];
        } else {
            shares += share[size_t(c)];
            last = c;
        }
    }
    BeginUpdate(false);
    // What is left is negative when the captions need more than the control has; the columns then
    // keep their needs and together are wider than the view.
    const int spread = std::max(left, 0);
    // The sum handed to the sharing columns so far. The last of them takes the remainder that
    // cutting to whole pixels leaves: 100 over three equal shares gives 33, 33 and 34.
    int given = 0;
    for (int c = first; c < cols; ++c) {
        int w;
        if (at_need[size_t(c)])
            w = need[size_t(c)];
        else if (c == last)
            w = std::max(need[size_t(c)], spread - given);
        else
            w = std::max(need[size_t(c)], int(share[size_t(c)] / shares * spread));
        if (!at_need[size_t(c)])
            given += w;
        SetColWidths(c, w);
    }
    EndUpdate(false);
}

void TTarnGrid::Set_Least_Width(int ACol, int Width)
{
    if (ACol < 0)
        return;
    // The column need not exist yet. The width is just stored here and counts at the next
    // Fit_Captions.
    if (FLeast_Widths.size() <= size_t(ACol))
        FLeast_Widths.resize(size_t(ACol) + 1, 0);
    FLeast_Widths[size_t(ACol)] = Width;
}

void TTarnGrid::SetColRow(int ACol, int ARow)
{
    if (ARow < RowCount())
        SetRow(ARow);
    if (ACol < ColCount())
        SetCol(ACol);
}

bool TTarnGrid::Editable() const
{
    return isEnabled() && FEditEnable && !(Options() & goRowSelect);
}

void TTarnGrid::Set_Editable(bool AEditable, int ACol)
{
    FEditEnable = AEditable;
    // Editing and whole-row selection exclude each other: Editable is false while goRowSelect is
    // set, so the option has to change together with the flag.
    if (AEditable) {
        HideColumnControl(ACol, Row());
        SetOptions(Options() & ~goRowSelect);
    } else {
        SetOptions(Options() | goRowSelect);
    }
    auto jump = [this](int c) {
        return c < FGridColumns.Count() && FGridColumns[c].Properties.VisualProperties.Jump;
    };
    // A column outside the data columns leaves the cursor alone. For a Jump column the cursor goes
    // to the first data column without Jump, and stays put if there is none.
    if (ACol < FixedCols() || ACol >= ColCount())
        return;
    if (ACol == Col() && !jump(ACol))
        return;
    if (!jump(ACol)) {
        SetCol(ACol);
        return;
    }
    for (int c = FixedCols(); c < ColCount(); ++c) {
        if (!jump(c)) {
            SetCol(c);
            return;
        }
    }
}

void TTarnGrid::SetCaptionRow(int ARow, bool CaptionRow, const TPiecesArray& CaptionData)
{
    // The mark is one text, 1 or 0 for the kind of row followed by the row's texts, all joined
    // with "^": a caption row with A and B has "1^A^B". The texts themselves must therefore not
    // contain "^".
    if (ARow < 0 || ARow >= int(FRowObject.size()))
        ThrowIndex(ARow);
    // the grid's texts hold each mark once: every ordinary row has the same one
    const TGridTexts::TId mark =
        !CaptionRow && CaptionData.isEmpty()
            ? FTexts.Add(QStringView(u"0^"))
            : FTexts.Add((CaptionRow ? QStringLiteral("1^") : QStringLiteral("0^")) +
                         tarnStr::Implode(QStringLiteral("^"), CaptionData));
    TGridTexts::TId& entry = FRowObject[size_t(ARow)].Mark;
    FTexts.Release(entry);
    entry = mark;
}

void TTarnGrid::GetCaptionRow(int ARow, bool& CaptionRow, TPiecesArray& CaptionData) const
{
    // For a row outside the grid CaptionRow is false and CaptionData stays as it was passed in; a
    // mark without "^" leaves it untouched too.
    CaptionRow = IsCaptionRow(ARow);
    if (ARow < 0 || ARow >= int(FRowObject.size()))
        return;
    const QStringView mark = FTexts.View(FRowObject[size_t(ARow)].Mark);
    const qsizetype at = mark.indexOf(QLatin1Char('^'));
    if (at >= 0) {
        // The part after the first "^" is split, so "1^A^B" gives A and B. "1^A^" ends in an empty
        // text, which is appended below; the bare "1^" gets nothing appended.
        CaptionData = tarnStr::Explode(QStringLiteral("^"), mark.mid(at + 1).toString(), true);
        // an empty last text is still a text of the row
        if (mark.size() > at + 1 && mark.endsWith(QLatin1Char('^')))
            CaptionData.append(QString());
    }
}

bool TTarnGrid::IsCaptionRow(int ARow) const
{
    if (ARow < 0 || ARow >= int(FRowObject.size()))
        return false;
    // the first character after leading blanks and control characters
    const QStringView mark = FTexts.View(FRowObject[size_t(ARow)].Mark);
    qsizetype i = 0;
    while (i < mark.size() && mark[i] <= u' ')
        ++i;
    return i < mark.size() && mark[i] == u'1';
}

int TTarnGrid::Get_Row_Width() const
{
    int w = 0;
    for (int c = FixedCols(); c < ColCount(); ++c)
        w += ColWidths(c) + 1;
    return w;
}

void TTarnGrid::BeginUpdate(bool LockWindow)
{
    // This is a flag, not a counter: the first EndUpdate ends the update even inside an outer one.
    // Apply_Resize and Fit_Captions use the pair themselves, so calling them within an update ends
    // it.
    FBeginUpdate = true;
    if (LockWindow)
        viewport()->setUpdatesEnabled(false);
}

void TTarnGrid::EndUpdate(bool UnlockWindow)
{
    if (UnlockWindow)
        viewport()->setUpdatesEnabled(true);
    // Without a BeginUpdate before it there is nothing to catch up on, so neither the scroll bars
    // nor the picture are touched.
    if (FBeginUpdate) {
        FBeginUpdate = false;
        UpdateScrollBars();
        TDrawGrid::Invalidate();
    }
}

void TTarnGrid::Invalidate()
{
    // Drawing handlers may change colours or fonts of the grid; asking for a repaint from inside a
    // paint would start the next one over and over.
    if (FBeginUpdate || FInDrawCell)
        return;
    TDrawGrid::Invalidate();
}

// ---------------------------------------------------------------- editor hooks



void TTarnGrid::AddControls()
{
    // SetControl deletes the control it replaces, so a repeated call does not leave old editors
    // behind.
    for (int i = 0; i < FGridColumns.Count(); ++i)
        FGridColumns[i].Properties.CellProperties.SetControl(AddWinControl(i));
}


// ---------------------------------------------------------------- base grid steps


void TTarnGrid::TopLeftChanged()
{
    HideColumnControl(Col(), Row());
    // the alternating line colours follow the top row
    Invalidate();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}



void TTarnGrid::Click()
{
    if (OnClick)
        OnClick(this);
}

void TTarnGrid::DoEnter()
{
    if (FFocusWithin)  // back from its own editor
        return;
    FFocusWithin = true;
    // The handler's signature needs this flag, but its answer is not used: entering the grid
    // cannot be refused here, nor leaving it in DoExit.
    bool can = true;
    if (OnGridSelectCell)
        OnGridSelectCell(this, Col(), Row(), can);
    if (OnEnter)
        OnEnter(this);
}

void TTarnGrid::DoExit()
{
    // focus going to its own editor does not leave the grid
    QWidget* focus = QApplication::focusWidget();
    // If no widget of the application has the focus any more, that counts as leaving.
    if (focus && focus != this && isAncestorOf(focus))
        return;
    FFocusWithin = false;
    HideColumnControl(Col(), Row());
    bool can = true;
    if (OnGridDeselectCell)
        OnGridDeselectCell(this, Col(), Row(), can);
    // However many cells were changed, the handler is called once on leaving. The flag is cleared
    // first, so a change made by the handler itself is kept for the next exit.
    if (FChanged) {
        FChanged = false;
        if (OnGridChangedApply)
            OnGridChangedApply(this, Row());
    }
    if (OnExit)
        OnExit(this);
}

bool TTarnGrid::DoMouseWheelDown(TShiftState Shift, QPoint MousePos)
{
    bool handled = false;
    if (FRowSelectWithMouseWheel) {
        TDrawGrid::DoMouseWheelDown(Shift, MousePos);
    } else {
        // Just the view moves, three rows at a time, and the cursor keeps its cell. With 100 rows,
        // 20 of them visible and row 79 on top, the step ends at 80, so no empty space opens below
        // the last row.
        const int visible = VisibleRowCount();
        if (RowCount() - FirstDataRow() > visible)
            SetTopRow(std::min(TopRow() + 3, RowCount() - visible));
    }
    if (OnMouseWheelDown)
        OnMouseWheelDown(this, Shift, MousePos, handled);
    // The turn is reported as handled whatever the handler put in its flag.
    return true;
}

bool TTarnGrid::DoMouseWheelUp(TShiftState Shift, QPoint MousePos)
{
    bool handled = false;
    if (FRowSelectWithMouseWheel) {
        TDrawGrid::DoMouseWheelUp(Shift, MousePos);
    } else {
        // The last step stops at the first data row: with a caption row, a top row of 3 goes to 1,
        // while 5 goes to 2.
        const int visible = VisibleRowCount();
        if (RowCount() - FirstDataRow() > visible)
            SetTopRow(TopRow() - FirstDataRow() <= 2 ? FirstDataRow() : TopRow() - 3);
    }
    if (OnMouseWheelUp)
        OnMouseWheelUp(this, Shift, MousePos, handled);
    return true;
}

// ---------------------------------------------------------------- painting

void TTarnGrid::SetGridWordWrap(bool Value)
{
    FWordWrap = Value;
    Repaint();
}

void TTarnGrid::SetRowSelectColors(TTarnGridRowSelectColors Value)
{
    struct Pair { TColor Begin, End; };
    // Indexed by Value - rscDefault, so the entries have to stay in the order of the enum.
    static const Pair presets[] = {
        {0xFFC88F, 0xFFA64C},  // rscDefault
        {0xFFE8CD, 0xFFE8CD},  // rscListView
        {0xB7FFF0, 0xB7FFF0},  // rscCorvel
        {0xFFC88F, 0xFFC88F},  // rscColor1
        {0xF5D7AD, 0xEFBF7E},  // rscColor2
        {0xB7FFF0, 0x00CCA4},  // rscColor3
    };
    FRowSelectColors = Value;
    // Values outside the presets, such as rscTransparent and rscGrid, leave both colours as they
    // are; DrawDataCell has its own branches for those two.
    if (Value >= rscDefault && Value <= rscColor3) {
        FRowSelectBeginColor = presets[Value - rscDefault].Begin;
        FRowSelectEndColor = presets[Value - rscDefault].End;
    }
    Repaint();
}

namespace {
template <class T>
void SetAndRepaint(T& Field, T Value, TTarnGrid* Grid)
{
    if (Field == Value)
        return;
    Field = Value;
    Grid->Invalidate();
}
}  // namespace

void TTarnGrid::SetRowSelectBeginColor(TColor Value) { SetAndRepaint(FRowSelectBeginColor, Value, this); }
void TTarnGrid::SetRowSelectEndColor(TColor Value) { SetAndRepaint(FRowSelectEndColor, Value, this); }
void TTarnGrid::SetRowDeselectBeginColor(TColor Value) { SetAndRepaint(FRowDeselectBeginColor, Value, this); }
void TTarnGrid::SetRowDeselectEndColor(TColor Value) { SetAndRepaint(FRowDeselectEndColor, Value, this); }
void TTarnGrid::SetRowDeselectHidden(bool Value) { SetAndRepaint(FRowDeselectHidden, Value, this); }
void TTarnGrid::SetLineColorActive(bool Value) { SetAndRepaint(FLineColorActive, Value, this); }
void TTarnGrid::SetLineSingleRowColor(TColor Value) { SetAndRepaint(FLineSingleRowColor, Value, this); }
void TTarnGrid::SetLineDoubleRowColor(TColor Value) { SetAndRepaint(FLineDoubleRowColor, Value, this); }

void TTarnGrid::SetRowSelectFont(const TFont& Value)
{
    if (&Value == &FRowSelectFont)
        return;
    FRowSelectFont = Value;
}

const TTarnGrid::TVisualProperties* TTarnGrid::Visual(int ACol) const
{
    return ACol >= 0 && ACol < FGridColumns.Count() ? &FGridColumns[ACol].Properties.VisualProperties : nullptr;
}

TColor TTarnGrid::Get_Cell_Color(int ACol, int ARow) const
{
    // Taking off the parity of the top row ties the colours to the screen and not to the row: with
    // top row 4 or 5 alike, the top row gets FLineDoubleRowColor and the next one
    // FLineSingleRowColor.
    if (FLineColorActive)
        return (ARow - (TopRow() % 2)) % 2 != 0 ? FLineSingleRowColor : FLineDoubleRowColor;
    const TVisualProperties* v = Visual(ACol);
    return v ? v->Color : Color();
}

void TTarnGrid::Paint()
{
    if (!FBeginUpdate)
        TDrawGrid::Paint();
    // DrawCell switches default drawing off for data cells, so it is switched on again after each
    // pass.
    SetDefaultDrawing(true);
}

void TTarnGrid::DrawCell(int ACol, int ARow, QRect ARect, TGridDrawState AState)
{
    if (FBeginUpdate)
        return;
    // From here until the flag falls, Invalidate does nothing, which covers the handlers called
    // below as well.
    FInDrawCell = true;
    if (OnGridBeforeDrawCell)
        OnGridBeforeDrawCell(this, ACol, ARow, ARect, AState);
    if (AState & (gdFixed | gdHotTrack | gdPressed)) {
        SetDefaultDrawing(true);
        DrawCaptionCell(ACol, ARow, ARect);
    } else {
        SetDefaultDrawing(false);
        DrawDataCell(ACol, ARow, ARect, AState);
    }
    // Called after the grid's own drawing, so a handler can paint over the finished cell.
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, ARect, AState);
    FInDrawCell = false;
}

namespace {
void SetCanvasFont(QPainter& C, const TFont& Font)
{
    C.setFont(Font.ToQFont());
    C.setPen(ColorToQColor(Font.Color));
}

void SolidBrush(QPainter& C, TColor Color)
{
    C.setBrush(ColorToQColor(Color));
}

void ClearBrush(QPainter& C)
{
    C.setBrush(Qt::NoBrush);
}
}  // namespace

void TTarnGrid::DrawCaptionCell(int ACol, int ARow, const QRect& ARect)
{
    QPainter& C = *Canvas();
    const TBaseCaptions* source;
    QString text;
    const TRowCaptions& rc = FCaptions.RowCaptions();
    // In the corner both kinds of caption meet, and the row captions win when they are visible. In
    // each branch a missing caption reads as an empty text through value().
    if (ACol == 0 && ARow == 0 && rc.Visible()) {
        source = &rc;
        text = rc.Captions().value(0);
    } else if (ACol == 0) {
        source = &FCaptions.ColCaptions();
        text = FCaptions.ColCaptions().Captions().value(ARow);
    } else {
        source = &rc;
        if (rc.Visible())
            text = rc.Captions().value(ACol);
    }
    SetCanvasFont(C, source->Font());
    ClearBrush(C);
    tarnGoruntu::SetTextAlign(C, source->Alignment(), ARect, source->Margins().ToPoint(), tarnStr::Trim(text),
                              source->WordWrap(), source->TrimEnabledForMultiLines(), true, source->Seperator());
}

void TTarnGrid::DrawDataCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState)
{
    QPainter& C = *Canvas();
    QString text = Cells(ACol, ARow);
    // The cell being edited is drawn without its text, which the editor shows in its place.
    if (tarnStr::Trim(text).isEmpty() || (FInEditMode && FEditCell.Col == ACol && FEditCell.Row == ARow))
        text = QStringLiteral(" ");

    // A caption row gets no text or selection from the grid; its look is left entirely to the
    // handler.
    if (IsCaptionRow(ARow)) {
        ClearBrush(C);
        C.setPen(ColorToQColor(clWindowText));
        if (OnGridDrawCaptionCell)
            OnGridDrawCaptionCell(this, ACol, ARow, ARect, AState);
        return;
    }

    static const TFont kDefaultFont;
    const TVisualProperties* v = Visual(ACol);
    if ((AState & gdSelected) && !FInEditMode) {
        SetCanvasFont(C, FRowSelectFont);
        switch (FRowSelectColors) {
        case rscTransparent:
            SolidBrush(C, Get_Cell_Color(ACol, ARow));
            break;
        case rscGrid:
            ClearBrush(C);
            break;
        default: {
            const bool focused = Focused();
            const TColor begin = focused ? FRowSelectBeginColor : FRowDeselectBeginColor;
            const TColor end = focused ? FRowSelectEndColor : FRowDeselectEndColor;
            // Focus picks between the two colour pairs. Without focus and with FRowDeselectHidden
            // set there is no gradient, and the cell keeps its ordinary colour.
            if (!focused && FRowDeselectHidden) {
                SolidBrush(C, Get_Cell_Color(ACol, ARow));
                if (OnGridBeforeSelectDrawCell)
                    OnGridBeforeSelectDrawCell(this, ACol, ARow, ARect, AState);
            } else {
                SolidBrush(C, Get_Cell_Color(ACol, ARow));
                if (OnGridBeforeSelectDrawCell)
                    OnGridBeforeSelectDrawCell(this, ACol, ARow, ARect, AState);
                tarnGradient::DrawVertical(C, ARect.left(), ARect.top(), ARect.width() + 1, ARect.height(), begin,
                                           end);
                ClearBrush(C);
            }
            break;
        }
        }
    } else {
        SetCanvasFont(C, v ? v->Font() : kDefaultFont);
        SolidBrush(C, Get_Cell_Color(ACol, ARow));
    }
    if (OnGridCellFont) {
        // The handler works on a copy of the font chosen above, so its changes hold for this cell
        // and do not reach the column's settings.
        TFont font = (AState & gdSelected) && !FInEditMode ? FRowSelectFont : v ? v->Font() : kDefaultFont;
        OnGridCellFont(this, ACol, ARow, AState, font);
        SetCanvasFont(C, font);
    }
    const TTextAlignment align = v ? v->Alignment : talLeftCenter;
    const QPoint margin = v ? v->Margin() : QPoint();
    // The metrics are taken after OnGridCellFont, so a font the handler changed is measured as it
    // will be drawn.
    const QFontMetrics fm(C.font());
    tarnGoruntu::DrawAlignedLines(C, fm, ARect, Fitted_Lines(C, fm, align, ARect.size(), margin, text),
                                  ARect.topLeft());
    // Puts the pen back to the window text colour, so OnDrawCell does not start with this cell's
    // text colour.
    C.setPen(ColorToQColor(clWindowText));
}

// Keeps the laid-out lines of cell texts, so a repaint need not measure them again. The key
// carries what the layout depends on, so a changed text or width simply finds no entry and nothing
// has to be invalidated. A new setting that affects the layout has to join TKey and its
// comparison, or old lines would come back.
struct TTarnGrid::TFittedCache
{
    struct TKey
    {
        QFont Font;
        // The same point size takes a different number of pixels on another device, so the
        // resolution belongs to the key.
        int Dpi = 0;
        QSize Size;
        TTextAlignment Alignment = talLeftCenter;
        QPoint Margin;
        bool Wrap = false;
        QString Text;
        bool operator==(const TKey& O) const
        {
            return Size == O.Size && Alignment == O.Alignment && Margin == O.Margin && Wrap == O.Wrap &&
                   Dpi == O.Dpi && Text == O.Text && Font == O.Font;
        }
        friend size_t qHash(const TKey& K, size_t Seed = 0)
        {
            return qHashMulti(Seed, K.Text, K.Size.width(), K.Size.height(), int(K.Alignment), K.Margin.x(),
                              K.Margin.y(), K.Wrap, K.Dpi, K.Font);
        }
    };
    // Enough for several screens of cells; emptied when full.
    static constexpr qsizetype kLimit = 8192;
    QHash<TKey, std::vector<TAlignedLine>> Lines;
};

const std::vector<TAlignedLine>& TTarnGrid::Fitted_Lines(const QPainter& C, const QFontMetrics& Metrics,
                                                         TTextAlignment Alignment, QSize Size, QPoint Margin,
                                                         const QString& Text)
{
    if (!FFitted)
        FFitted = std::make_unique<TFittedCache>();
    TFittedCache::TKey key{C.font(), C.device() ? C.device()->logicalDpiY() : 0, Size, Alignment, Margin,
                           FWordWrap, Text};
    auto& lines = FFitted->Lines;
    // The returned reference points into the hash and holds until the next call, which may insert
    // or clear; DrawDataCell uses it at once.
    if (const auto found = lines.constFind(key); found != lines.cend())
        return found.value();
    if (lines.size() >= TFittedCache::kLimit)
        lines.clear();
    // laid out at the origin: the lines move with the cell
    const QRect rect(QPoint(0, 0), Size);
    // A copy, because Fitted_Text switches wrapping off for a text it cuts. The layout has to
    // follow that answer while the grid's setting stays.
    bool wrap = FWordWrap;
    const QString shown = Fitted_Text(Metrics, Alignment, rect, Margin, Text, wrap);
    std::vector<TAlignedLine> laid =
        tarnGoruntu::TextAlignLines(Metrics, Alignment, rect, Margin, shown, wrap, false, false, QLatin1Char(' '));
    tarnGoruntu::Anchor_Left(Metrics, laid);
    return lines.insert(std::move(key), std::move(laid)).value();
}

QString TTarnGrid::Fitted_Text(const QFontMetrics& Metrics, TTextAlignment Alignment, const QRect& Rect, QPoint Margin,
                               const QString& Text, bool& Wrap)
{
    const bool centred = Alignment == talCenter || Alignment == talTopCenter || Alignment == talBottomCenter;
    // Centred text does not use the side margin: a cell 100 wide gives it 98 pixels, while another
    // alignment with a margin of 4 gets 94.
    const int room = Rect.width() - (centred ? 2 : Margin.x() + 2);
    const bool breaks = Text.contains(u'\n') || Text.contains(u'\r');
    if (!breaks && Metrics.horizontalAdvance(Text) <= room)
        return Text;
    // Where a second line cannot fit, breaking the text into lines can only end in the
    // cut below: skip measuring where the breaks would fall.
    const bool oneLine = Margin.y() >= 0 && 2 * tarnGoruntu::Line_Height(Metrics) > Rect.height() - 2 * Margin.y();
    if ((Wrap && !(oneLine && !breaks)) || breaks) {
        const auto lines = tarnGoruntu::TextAlignLines(Metrics, Alignment, Rect, Margin, Text, Wrap, false, false,
                                                       QLatin1Char(' '));
        // A word longer than the column can leave a line too wide even after wrapping, so the
        // widths are checked as well as the total height.
        bool wide = false;
        for (const auto& l : lines)
            wide = wide || Metrics.horizontalAdvance(l.Text) > room;
        if (!wide && int(lines.size()) * tarnGoruntu::Line_Height(Metrics) <= Rect.height() - 2 * Margin.y())
            return Text;
    }
    // one line, cut short: the tooltip shows the rest
    Wrap = false;
    QString one = Text;
    // The pair "\r\n" goes first, so it becomes one space and not two.
    one.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    return Metrics.elidedText(one, Qt::ElideRight, std::max(room, 0));
}

QString TTarnGrid::Shown_Text(int ACol, int ARow, bool* Wrap) const
{
    const QString text = Cells(ACol, ARow);
    const TVisualProperties* v = Visual(ACol);
    bool wrap = FWordWrap;
    // Fits the text by the same rule as the painting, with the column's font, so viewportEvent can
    // tell by comparing whether the cell shows its text cut.
    const QString shown = Fitted_Text(QFontMetrics((v ? v->Font() : TFont()).ToQFont()),
                                      v ? v->Alignment : talLeftCenter, CellRect(ACol, ARow),
                                      v ? v->Margin() : QPoint(), text, wrap);
    if (Wrap)
        *Wrap = wrap;
    return shown;
}

bool TTarnGrid::viewportEvent(QEvent* Event)
{
    if (Event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(Event);
        int col = -1, row = -1;
        MouseToCell(help->pos().x(), help->pos().y(), col, row);
        // Outside the cells col and row stay at -1 and fail this test, as the captions do.
        if (col >= FixedCols() && row >= FixedRows() && !IsCaptionRow(row)) {
            const QString text = Cells(col, row);
            if (!tarnStr::Trim(text).isEmpty() && Shown_Text(col, row) != text) {
                // Passing the cell's rectangle makes Qt hide the tip once the mouse leaves the
                // cell.
                QToolTip::showText(help->globalPos(), text, viewport(), CellRect(col, row));
                return true;
            }
        }
    }
    return TDrawGrid::viewportEvent(Event);
}

void TTarnGrid::CellImageDraw(const QImage& AImage, int LeftMargin, int TopMargin, int ACol, int ARow, QRect& Rect,
                              TGridDrawState State)
{
    const TVisualProperties* v = Visual(ACol);
    const TTextAlignment align = v ? v->Alignment : talLeftCenter;
    if (FInEditMode && FEditCell.Col == ACol && align == talCenter)
        return;
    QPainter* C = Canvas();
    // Without a canvas there is nothing to paint on, so the call ends here.
    if (!C)
        return;
    ClearBrush(*C);
    switch (align) {
    case talLeft:
    case talLeftCenter:
    case talCenter:
        C->drawImage(QPoint(Rect.left() + LeftMargin, Rect.top() + TopMargin), AImage);
        break;
    case talRight:
    case talRightCenter:
        // QRect::right() is the last pixel inside, hence the + 1. In a cell from 0 with width 100,
        // an image 16 wide with a margin of 2 starts at 99 + 1 - 18 = 82 and leaves 2 pixels free.
        C->drawImage(QPoint(Rect.right() + 1 - (AImage.width() + LeftMargin), Rect.top() + TopMargin), AImage);
        break;
    default:
        break;
    }
}
