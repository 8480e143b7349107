/*
 * Implements a scrolling list with columns, painted by hand on the viewport, with cell editing and
 * reordering of rows by dragging. CellRect turns row and column into pixels and CellAt does the
 * reverse; painting, clicks, tooltips and editors rest on them. Column 0 is a row's caption and
 * column c shows SubItems[c - 1], so a SubIndex is one less than its column. Editing goes from
 * ShowDataControl through PlaceEditor to EditorKeyDown or EditorExit, where TInputControl writes
 * the text back. An editor counts as shown while it has a parent, and FHidingEditors keeps its
 * removal from being taken for an exit by the user.
 */
#include "controls/TWexoListView.h"

#include "core/tarnStr.h"
#include "platform/TKeyAdapter.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
const char* const ListDragFormat = "application/x-portavo-list-rows";

void ApplyCharCase(QLineEdit* Edit, TEditCharCase Case)
{
    // The editors are reused for cell after cell, so the rule of the previous cell must go first.
    // This drops every connection to textEdited, not only the one made below.
    QObject::disconnect(Edit, &QLineEdit::textEdited, nullptr, nullptr);
    if (Case == ecNormal)
        return;
    // setText does not emit textEdited, so the handler cannot call itself. It does move the cursor
    // to the end, hence the position is saved and put back.
    QObject::connect(Edit, &QLineEdit::textEdited, Edit, [Edit, Case](const QString& S) {
        const QString c = Case == ecUpperCase ? tarnStr::Buyuk_Harfe_Cevir(S) : tarnStr::Kucuk_Harfe_Cevir(S);
        if (c != S) {
            const int pos = Edit->cursorPosition();
            Edit->setText(c);
            Edit->setCursorPosition(pos);
        }
    });
}
}

// The editors are created without a parent and hidden. PlaceEditor lends them to the viewport and
// HideEditors takes them back, so this object stays their owner.
TWexoListView::TInputControl::TInputControl(TWexoListView* AListView)
    : ListView(AListView), TextBox(new TLVControlTextBox), TimeEdit(new TLVControlTimeEdit),
      ComboBox(new TLVControlComboBox)
{
    for (QWidget* w : std::initializer_list<QWidget*>{TextBox, TimeEdit, ComboBox})
        w->hide();
}

TWexoListView::TInputControl::~TInputControl()
{
    delete TextBox;
    delete TimeEdit;
    delete ComboBox;
}

// Writes the editor's text into the row and returns false when there is nothing to write: no
// editor type, or no row any more.
bool TWexoListView::TInputControl::SetValue()
{
    QString text;
    switch (Item.DataType) {
    case dtTextBox: text = TextBox->text(); break;
    case dtOrderEdit: text = TimeEdit->text(); break;
    case dtComboBox: text = ComboBox->currentText(); break;
    default: return false;
    }
    // the row went away while its cell was edited
    if (!Item.ListItem || Item.SubIndex < 0)
        return false;
    // A row may hold fewer SubItems than there are columns. With one SubItem and SubIndex 3, three
    // blanks are added so that index 3 exists.
    while (Item.ListItem->SubItems.size() <= Item.SubIndex)
        Item.ListItem->SubItems.append(QString());
    Item.ListItem->SubItems[Item.SubIndex] = text;
    ListView->viewport()->update();
    return true;
}

bool TWexoListView::TInputControl::Apply(bool DirectApply)
{
    // A cancelled edit reports success without writing. DirectApply, used by the keys that
    // confirm, overrides the cancel flag.
    if (!DirectApply && ApplyCancel)
        return true;
    const bool wrote = SetValue();
    // Item.Text is the text the edit began with, so leaving a cell unchanged raises no
    // OnDataChanged.
    if (wrote && ListView->OnDataChanged && Item.ListItem->SubItems[Item.SubIndex] != Item.Text)
        ListView->OnDataChanged(ListView, Item);
    return wrote;
}

void TWexoListView::TInputControl::Cancel()
{
    // Moving the focus makes the editor lose it, and that leads to EditorExit and Apply(false).
    // The flag must already be set then, or the rejected text would be written.
    ApplyCancel = true;
    ListView->FocusView();
    ListView->HideEditors();
    ApplyCancel = false;
    NextSubIndex = {ListView->ItemIndex(), 0};
}

TWexoListView::TWexoListView(QWidget* AOwner)
    : QAbstractScrollArea(AOwner), FItems(std::make_unique<TListItems>(this)),
      FInputControl(std::make_unique<TInputControl>(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    for (QWidget* w : std::initializer_list<QWidget*>{FInputControl->TextBox, FInputControl->TimeEdit,
                                                      FInputControl->ComboBox})
        w->installEventFilter(this);
    // The masked edit is left once it has completed (or cleared) its date or time.
    FInputControl->TimeEdit->OnExit = [this](QObject*) {
        // Ignored while HideEditors works or when the edit is not in the viewport, so one exit is
        // not handled twice.
        if (FInputControl && !FHidingEditors && FInputControl->TimeEdit->parentWidget() == viewport())
            EditorExit();
    };
    // actionTriggered arrives when the slider position has changed but the value has not. Setting
    // the position back to the value therefore undoes a refused scroll before anything moves.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) {
        if (!ScrollRequest(sbVertical))
            verticalScrollBar()->setSliderPosition(verticalScrollBar()->value());
    });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) {
        if (!ScrollRequest(sbHorizontal))
            horizontalScrollBar()->setSliderPosition(horizontalScrollBar()->value());
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

TWexoListView::~TWexoListView()
{
    // Order matters: the editors are taken out of the viewport first, then freed with the input
    // control, and the rows go last.
    HideEditors();
    FInputControl.reset();
    FItems.reset();
}

void TWexoListView::SetColumns(std::vector<TListColumn> Value)
{
    FColumns = std::move(Value);
    UpdateScroll();
    viewport()->update();
}

void TWexoListView::SetShowColumnHeaders(bool Value)
{
    FShowColumnHeaders = Value;
    UpdateScroll();
    viewport()->update();
}

void TWexoListView::SetCheckboxes(bool Value)
{
    FCheckboxes = Value;
    viewport()->update();
}

QRect TWexoListView::CheckboxRect(int ItemIndex) const
{
    if (!FCheckboxes || FColumns.empty())
        return {};
    const QRect cell = CellRect(ItemIndex, 0);
    // At most 13 pixels, with a pixel left above and below in low rows: a 20-high cell gives 13, a
    // 12-high one gives 10. Without checkboxes or columns the result is an empty rectangle, which
    // contains no click.
    const int size = std::min(13, cell.height() - 2);
    return QRect(cell.left() + 3, cell.top() + (cell.height() - size) / 2, size, size);
}

void TWexoListView::SetRowSelect(bool Value)
{
    FRowSelect = Value;
    viewport()->update();
}

TListItem* TWexoListView::AddRow()
{
    TListItem* item = FItems->Add();
    item->ImageIndex = -1;
    // The scroll range follows the rows, not only the size.
    UpdateScroll();
    return item;
}

// Returns the first selected row from the top, or null; with several selected the others are not
// reported.
TListItem* TWexoListView::Selected() const
{
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Item(i)->Selected())
            return FItems->Item(i);
    return nullptr;
}

int TWexoListView::SelCount() const
{
    int n = 0;
    for (int i = 0; i < FItems->Count(); ++i)
        n += FItems->Item(i)->Selected();
    return n;
}

void TWexoListView::SetItemIndex(int Value)
{
    TListItem* target = FItems->Item(Value);
    // With MultiSelect the other selected rows stay selected; the focus mark still moves to the
    // one target. If Item() gives no row for Value, every mark is removed and the index becomes
    // -1.
    for (int i = 0; i < FItems->Count(); ++i) {
        TListItem* it = FItems->Item(i);
        if (it != target && it->Selected() && !MultiSelect)
            it->SetSelected(false);
        it->SetFocused(it == target);
    }
    FItemIndex = target ? Value : -1;
    if (target)
        target->SetSelected(true);
    viewport()->update();
}

void TWexoListView::ItemSelectionChanged(TListItem* Item, bool Selected)
{
    const int index = Item->Index();
    // OnItemIndexChanged fires when the row differs from the last one reported, and before
    // OnSelectItem, which fires on every call.
    if (index != FPrior_ItemIndex) {
        if (OnItemIndexChanged)
            OnItemIndexChanged(this, Item, FPrior_ItemIndex, index);
        FPrior_ItemIndex = index;
    }
    if (OnSelectItem)
        OnSelectItem(this, Item, Selected);
    // In a new row the keyboard starts editing at its first SubItem again.
    if (Editing && FInputControl->NextSubIndex.ItemIndex != index)
        FInputControl->NextSubIndex = {index, 0};
    viewport()->update();
}

void TWexoListView::ItemRemoving(TListItem* Item)
{
    // The input control may be gone already, since the destructor frees it before the rows. An
    // edit in the departing row is closed unwritten, and Init() drops the row pointer that
    // SetValue would otherwise follow.
    if (FInputControl && FInputControl->Item.ListItem == Item) {
        FInputControl->ApplyCancel = true;
        HideEditors();
        FInputControl->ApplyCancel = false;
        FInputControl->Item.Init();
    }
    const int index = Item->Index();
    // Keeps the index on the same row: with row 5 current, removing row 2 makes it 4, removing row
    // 7 changes nothing, and removing row 5 leaves none.
    if (index == FItemIndex)
        FItemIndex = -1;
    else if (index < FItemIndex)
        --FItemIndex;
}

void TWexoListView::Clear()
{
    FItems->Clear();
    FItemIndex = -1;
    FPrior_ItemIndex = -1;
    UpdateScroll();
}

TListItem* TWexoListView::Select(int64_t AItemIndex, bool ApplyToScroll, bool AFocused)
{
    if (FItems->Count() == 0)
        return nullptr;
    if (TListItem* s = Selected())
        s->SetSelected(false);
    // Out-of-range requests go to the nearest row: with 10 rows, 99 selects row 9 and -1 selects
    // row 0. An empty list has returned null above.
    const int i = int(std::clamp<int64_t>(AItemIndex, 0, FItems->Count() - 1));
    SetItemIndex(i);
    TListItem* item = FItems->Item(i);
    item->SetSelected(true);
    // Must follow SetItemIndex, which marks its target as focused regardless of AFocused.
    item->SetFocused(AFocused);
    if (ApplyToScroll) {
        const QRect r = CellRect(i, 0);
        // Works out to row minus scroll position minus one, which places the row second from the
        // top. For row 10 at position 0 it gives 9, so row 9 stays visible above it. A result
        // below zero at the top is clamped by the scroll bar.
        const int rows = (r.top() - HeaderHeight() - r.height()) / std::max(1, RowHeight());
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
    }
    return item;
}

void TWexoListView::Deselect()
{
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Item(i)->Selected())
            FItems->Item(i)->SetSelected(false);
    FItemIndex = -1;
    viewport()->update();
}

int TWexoListView::RowHeight() const
{
    // The 6 pixels added to the font height keep the result above zero; CellAt and keyPressEvent
    // divide by it.
    const int text = QFontMetrics(Font.ToQFont()).height() + 6;
    return SmallImages ? std::max(text, SmallImages->Height + 2) : text;
}

int TWexoListView::HeaderHeight() const
{
    if (!FShowColumnHeaders)
        return 0;
    return QFontMetrics(Font.ToQFont()).height() + 8;
}

QRect TWexoListView::CellRect(int ItemIndex, int Column) const
{
    if (Column < 0 || Column >= int(FColumns.size()))
        return {};
    // Horizontal scrolling counts pixels, vertical scrolling counts rows.
    int x = -horizontalScrollBar()->value();
    for (int c = 0; c < Column; ++c)
        x += FColumns[size_t(c)].Width;
    // With a header of 24, rows of 20 and scroll position 3, row 5 lies at 24 + 2 * 20 = 64. The
    // row number is not checked, so rows scrolled off the top get positions above the header.
    const int y = HeaderHeight() + (ItemIndex - verticalScrollBar()->value()) * RowHeight();
    return QRect(x, y, FColumns[size_t(Column)].Width, RowHeight());
}

TWexoListView::TLVItemInfo TWexoListView::CellAt(QPoint P) const
{
    TLVItemInfo info;
    if (FItems->Count() == 0 || P.y() < HeaderHeight())
        return info;
    // The reverse of CellRect: with the same header 24, rows of 20 and position 3, y 70 gives 46 /
    // 20 = 2 and so row 5. The test for the header comes first because a negative difference would
    // round towards zero and hit a row.
    const int row = (P.y() - HeaderHeight()) / RowHeight() + verticalScrollBar()->value();
    if (row < 0 || row >= FItems->Count())
        return info;
    for (int c = 0; c < int(FColumns.size()); ++c) {
        const QRect r = CellRect(row, c);
        if (P.x() >= r.left() && P.x() <= r.right()) {
            info.ItemIndex = row;
            // The caption cell gives -1, which ShowDataControl refuses, so captions are not
            // edited.
            info.SubIndex = c - 1;
            info.Rect = r;
            break;
        }
    }
    return info;
}

int TWexoListView::ColumnAt(int X) const
{
    for (int c = 0; c < int(FColumns.size()); ++c) {
        // Row 0 stands in for any row, as only the horizontal extent is used.
        const QRect r = CellRect(0, c);
        if (X >= r.left() && X <= r.right())
            return c;
    }
    return -1;
}

TListItem* TWexoListView::GetItemAt(int X, int Y) const
{
    const TLVItemInfo c = CellAt(QPoint(X, Y));
    if (c.ItemIndex < 0)
        return nullptr;
    // without row selection only the first column belongs to the row
    return FRowSelect || c.SubIndex < 0 ? FItems->Item(c.ItemIndex) : nullptr;
}

TWexoListView::TSubItem TWexoListView::Get_SubItemInfo(int AItemIndex, int ASubIndex) const
{
    TSubItem s;
    if (AItemIndex < 0 || AItemIndex >= FItems->Count())
        return s;
    TListItem* item = FItems->Item(AItemIndex);
    s.ListItem = item;
    s.ItemIndex = AItemIndex;
    s.SubIndex = ASubIndex;
    // Starts without an editor: the owner chooses one in OnBeforeShowDataControl, and cells it
    // leaves alone are passed over.
    s.DataType = dtNone;
    s.Rect = CellRect(AItemIndex, ASubIndex + 1);
    if (ASubIndex >= 0 && ASubIndex < item->SubItems.size()) {
        s.Text = item->SubItems[ASubIndex];
        s.ImageIndex = item->SubItemImage(ASubIndex);
    }
    return s;
}

QWidget* TWexoListView::ShownEditor() const
{
    for (QWidget* w : std::initializer_list<QWidget*>{FInputControl->TextBox, FInputControl->TimeEdit,
                                                      FInputControl->ComboBox})
        if (w->parentWidget())
            return w;
    return nullptr;
}

void TWexoListView::FocusView()
{
    setFocus(Qt::OtherFocusReason);
}

void TWexoListView::HideEditors()
{
    if (!FInputControl)
        return;
    // Raised for the whole loop, because moving the focus and hiding send focus events that would
    // otherwise commit the edit through EditorExit.
    FHidingEditors = true;
    for (QWidget* w : std::initializer_list<QWidget*>{FInputControl->TextBox, FInputControl->TimeEdit,
                                                      FInputControl->ComboBox})
        if (w->parentWidget()) {
            // The focus is moved before hiding; otherwise Qt would pass it on to some other
            // widget. The ancestor test covers an editor whose inner child holds the focus.
            if (w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()))
                FocusView();
            w->hide();
            w->setParent(nullptr);
        }
    FHidingEditors = false;
}

// Puts an editor over its cell and focuses it. ic.Item must be assigned beforehand, since the
// rectangle comes from there, as the owner may have altered it.
void TWexoListView::PlaceEditor(QWidget* Editor, int ItemIndex, int SubIndex)
{
    TInputControl& ic = *FInputControl;
    Editor->setFont(Font.ToQFont());
    QPalette pal = Editor->palette();
    pal.setColor(QPalette::Base, ColorToQColor(Color));
    Editor->setPalette(pal);
    Editor->setProperty("Tag", ItemIndex);
    if (!Editor->parentWidget()) {
        Editor->setParent(viewport());
        if (Editor == ic.TimeEdit)
            ic.TimeEdit->ClearPos();
    }
    const QRect r = ic.Item.Rect;
    // The offset matters when the rectangle is narrower than the column: for 60 in a column of
    // 100, right alignment shifts by 40 and centring by 50 - 30 = 20. At equal widths it is 0.
    int offset = 0;
    if (size_t(SubIndex + 1) < FColumns.size()) {
        const TListColumn& col = FColumns[size_t(SubIndex + 1)];
        if (col.Alignment == taRightJustify)
            offset = col.Width - r.width();
        else if (col.Alignment == taCenter)
            offset = col.Width / 2 - r.width() / 2;
    }
    Editor->setGeometry(r.left() + offset, r.top() + 1, r.width(), r.height());
    Editor->show();
    ic.Item.DataControl = Editor;
    const int count = ic.Item.ListItem ? int(ic.Item.ListItem->SubItems.size()) : 0;
    // Return or F2 continues with the next SubItem and wraps to the first: with 4 SubItems, 3 is
    // followed by 0.
    ic.NextSubIndex.SubIndex = SubIndex + 1 < count ? SubIndex + 1 : 0;
    if (Editor->isEnabled() && isVisible())
        Editor->setFocus(Qt::OtherFocusReason);
    // Pending events run here, before ShowDataControl fills in the text, so handlers may be called
    // in the middle of the placing.
    QCoreApplication::processEvents();
}

// Opens the editor the owner chooses for a cell. True tells ShowNextDataControl to stop searching,
// which covers a cancel as well as an opened editor; false means this cell offers none.
bool TWexoListView::ShowDataControl(int ItemIndex, int SubIndex)
{
    TInputControl& ic = *FInputControl;
    // Forgets the previous edit, so that edit must have been applied or dropped by now.
    ic.Item.Init();
    TListItem* item = FItems->Item(ItemIndex);
    if (!Editing || !item || SubIndex < 0 || SubIndex >= item->SubItems.size())
        return false;
    TSubItem rec = Get_SubItemInfo(ItemIndex, SubIndex);
    if (!OnBeforeShowDataControl)
        return false;
    bool cancel = false;
    OnBeforeShowDataControl(this, rec, cancel);
    if (cancel) {
        ic.NextSubIndex = {0, 0};
        FocusView();
        return true;
    }
    // a control the owner left here is not ours to show
    if (rec.DataControl && rec.DataControl != ic.TextBox && rec.DataControl != ic.TimeEdit &&
        rec.DataControl != ic.ComboBox)
        delete rec.DataControl;
    rec.DataControl = nullptr;
    // From here on the record holds the owner's version, changed text included, and Apply compares
    // the result with that.
    ic.Item.Assign(rec);
    ic.ApplyCancel = false;
    switch (rec.DataType) {
    // Moves the search on to the next SubItem; without this ShowNextDataControl would try the same
    // cell on each attempt.
    case dtNone:
        ic.NextSubIndex.SubIndex = SubIndex + 1 < item->SubItems.size() ? SubIndex + 1 : 0;
        FocusView();
        break;
    case dtCancel: break;
    case dtTextBox:
        ApplyCharCase(ic.TextBox, rec.CharCase);
        // The editor is shared, so a cell without a limit must reset the one left by an earlier
        // cell.
        ic.TextBox->setMaxLength(rec.Length > 0 ? rec.Length : 32767);
        ic.TextBox->setFrame(true);
        PlaceEditor(ic.TextBox, ItemIndex, SubIndex);
        ic.TextBox->setText(rec.Text);
        break;
    case dtOrderEdit:
        ApplyCharCase(ic.TimeEdit, rec.CharCase);
        // LengthInput counts a number's digits; a length limit would cut its padding
        ic.TimeEdit->EditType().InputFormat = rec.InputFormat;
        ic.TimeEdit->EditType().LengthInput = rec.Length;
        ic.TimeEdit->EditType().FractionSize = rec.FractionSize;
        ic.TimeEdit->EditType().MaxValue = rec.MaxValue;
        ic.TimeEdit->EditType().MinValue = rec.MinValue;
        ic.TimeEdit->setFrame(true);
        PlaceEditor(ic.TimeEdit, ItemIndex, SubIndex);
        ic.TimeEdit->setText(rec.Text);
        break;
    case dtComboBox:
        PlaceEditor(ic.ComboBox, ItemIndex, SubIndex);
        ic.ComboBox->setEditText(rec.Text);
        break;
    }
    if (OnAfterShowDataControl)
        OnAfterShowDataControl(this, ic.Item);
    return rec.DataType != dtNone;
}

void TWexoListView::ShowNextDataControl()
{
    // One attempt for each column after the caption, so a row where no cell has an editor ends the
    // search after one round: 5 columns give 4 attempts.
    const int n = int(FColumns.size()) - 1;
    for (int attempt = 0; attempt < n; ++attempt)
        if (ShowDataControl(FItemIndex, FInputControl->NextSubIndex.SubIndex))
            break;
}

void TWexoListView::EditorKeyDown(QWidget* Editor, QKeyEvent* e, bool& Consumed)
{
    TInputControl& ic = *FInputControl;
    const uint16_t key = TKeyAdapter::VirtualKey(*e);
    if (key == VK_ESCAPE) {
        Consumed = true;
        ic.ApplyCancel = true;
        ic.Cancel();
    } else if ((key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN) && Editor != ic.ComboBox) {
        // The combo box is left out because it needs these keys for its own list. Elsewhere they
        // confirm the text and return to the list without moving the row.
        Consumed = true;
        ic.Apply(true);
        HideEditors();
        ic.NextSubIndex.SubIndex = 0;
        FocusView();
    } else if (key == VK_RETURN) {
        Consumed = true;
        ic.Apply(true);
        HideEditors();
        // Set after the editor is hidden and taken from the edited cell. If OnDataChanged removed
        // the row, ListItem is null, the count is 0 and editing ends instead of moving on.
        ic.NextSubIndex.SubIndex = ic.Item.SubIndex + 1;
        const int count = ic.Item.ListItem ? int(ic.Item.ListItem->SubItems.size()) : 0;
        if (ic.NextSubIndex.SubIndex >= count) {
            ic.NextSubIndex.SubIndex = 0;
            FocusView();
        } else
            ShowNextDataControl();
    }
}

void TWexoListView::EditorExit()
{
    // Passing false lets a pending cancel stand; otherwise leaving the cell saves it.
    FInputControl->Apply(false);
    HideEditors();
    // a control the operator moved to keeps the focus
    QWidget* now = QApplication::focusWidget();
    if (!now || now == this || isAncestorOf(now))
        FocusView();
}

bool TWexoListView::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* editor = qobject_cast<QWidget*>(Watched);
    // An editor without the viewport as parent is not in use, so its events pass through.
    if (editor && editor->parentWidget() == viewport()) {
        if (Event->type() == QEvent::KeyPress) {
            bool consumed = false;
            EditorKeyDown(editor, static_cast<QKeyEvent*>(Event), consumed);
            if (consumed)
                return true;
        } else if (Event->type() == QEvent::FocusOut && !FHidingEditors && editor != FInputControl->TimeEdit &&
                   static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason) {
            // TimeEdit is excluded above because it reports through OnExit, after completing its
            // text. A popup, such as a drop-down list or context menu, takes the focus for a
            // moment and must not end the edit.
            EditorExit();
        }
    }
    return QAbstractScrollArea::eventFilter(Watched, Event);
}

void TWexoListView::ClickSelect(int Index, Qt::KeyboardModifiers Mods)
{
    TListItem* item = FItems->Item(Index);
    if (!item)
        return;
    // Ctrl toggles one row, leaves the others alone and makes it the start of a later Shift range.
    if (MultiSelect && (Mods & Qt::ControlModifier)) {
        item->SetSelected(!item->Selected());
        FItemIndex = Index;
        viewport()->update();
        return;
    }
    // FItemIndex stays put as the anchor: from row 2, Shift on 5 selects 2 to 5, and Shift on 8
    // then selects 2 to 8. Rows already selected stay so.
    if (MultiSelect && (Mods & Qt::ShiftModifier) && FItemIndex >= 0) {
        const int a = std::min(FItemIndex, Index), b = std::max(FItemIndex, Index);
        for (int i = a; i <= b; ++i)
            FItems->Item(i)->SetSelected(true);
        return;
    }
    // Needed under MultiSelect, where SetItemIndex would leave the other rows selected.
    for (int i = 0; i < FItems->Count(); ++i)
        if (i != Index && FItems->Item(i)->Selected())
            FItems->Item(i)->SetSelected(false);
    SetItemIndex(Index);
}

void TWexoListView::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (FItems->Count() == 0)
        FPrior_ItemIndex = -1;
    else {
        FFocused_Item = CellAt(p);
        // A click on the box toggles it and then goes on to select the row like any other click.
        if (FFocused_Item.ItemIndex >= 0 && e->button() == Qt::LeftButton &&
            CheckboxRect(FFocused_Item.ItemIndex).contains(p)) {
            TListItem* item = FItems->Item(FFocused_Item.ItemIndex);
            item->SetChecked(!item->Checked());
        }
        // Without row selection a click beyond the first column finds a cell but no item; its row
        // is then selected without the focus mark.
        if (TListItem* item = GetItemAt(p.x(), p.y()))
            ClickSelect(item->Index(), e->modifiers());
        else if (FFocused_Item.ItemIndex >= 0)
            Select(FFocused_Item.ItemIndex, false, false);
    }
    FPressPos = p;
    FPressed = e->button() == Qt::LeftButton;
    // Remembers the header column, so that the release can tell a click from a press that wandered
    // off. OnMouseDown comes last and sees the new selection.
    FHeaderPressColumn = FPressed && FShowColumnHeaders && p.y() < HeaderHeight() ? ColumnAt(p.x()) : -1;
    const TMouseButton b = e->button() == Qt::RightButton ? mbRight : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
    if (OnMouseDown)
        OnMouseDown(this, b, TKeyAdapter::ShiftState(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TWexoListView::mouseReleaseEvent(QMouseEvent* e)
{
    FPressed = false;
    const QPoint p = e->position().toPoint();
    const TMouseButton b = e->button() == Qt::RightButton ? mbRight : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
    // Taken and cleared before any handler runs, so a handler that opens a window leaves no stale
    // press behind.
    const int header = FHeaderPressColumn;
    FHeaderPressColumn = -1;
    if (OnMouseUp)
        OnMouseUp(this, b, TKeyAdapter::ShiftState(e->modifiers(), e->buttons()), p.x(), p.y());
    // A header click needs press and release on the same column, with the release still inside the
    // header.
    if (header >= 0 && b == mbLeft && p.y() >= 0 && p.y() < HeaderHeight() && ColumnAt(p.x()) == header && OnColumnClick)
        OnColumnClick(this, header);
}

void TWexoListView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (OnDblClick)
        OnDblClick(this);
    if (!Editing)
        return;
    const TLVItemInfo c = CellAt(e->position().toPoint());
    if (c.ItemIndex >= 0 && FItems->Count() > 0)
        ShowDataControl(c.ItemIndex, c.SubIndex);
}

void TWexoListView::mouseMoveEvent(QMouseEvent* e)
{
    if (!FPressed || !FDragItems || SelCount() == 0)
        return;
    // A shake of the hand below the platform's drag distance stays a click.
    if ((e->position().toPoint() - FPressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before exec, which runs its own event loop until the drop, so further moves cannot
    // start a second drag.
    FPressed = false;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    // The data is empty: the drop works on the selected rows and recognises its own drag by the
    // source object.
    mime->setData(ListDragFormat, QByteArray());
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void TWexoListView::keyPressEvent(QKeyEvent* e)
{
    TKeyAdapter::Dispatch(
        *e,
        [&](uint16_t& Key, TShiftState Shift) {
            // Key is passed by reference and read again below, so the handler can replace it to
            // change or suppress what follows.
            if (OnKeyDown)
                OnKeyDown(this, Key, Shift);
            if (Editing && (Key == VK_RETURN || Key == VK_F2) && !ShownEditor()) {
                // A row other than the one last edited starts at its first SubItem.
                if (FItemIndex != FInputControl->NextSubIndex.ItemIndex)
                    FInputControl->NextSubIndex.SubIndex = 0;
                ShowNextDataControl();
                return;
            }
            const int last = FItems->Count() - 1;
            if (last < 0)
                return;
            if (Key == VK_SPACE && FCheckboxes) {
                if (TListItem* item = FItems->Item(FItemIndex))
                    item->SetChecked(!item->Checked());
                return;
            }
            const int page = std::max(1, (viewport()->height() - HeaderHeight()) / RowHeight());
            int to = FItemIndex;
            switch (Key) {
            case VK_UP: to = FItemIndex - 1; break;
            case VK_DOWN: to = FItemIndex + 1; break;
            case VK_HOME: to = 0; break;
            case VK_END: to = last; break;
            case VK_PRIOR: to = FItemIndex - page; break;
            case VK_NEXT: to = FItemIndex + page; break;
            default: return;
            }
            // Clamping also covers a list with no current row: from -1, Up and Down both lead to
            // row 0. Sending no modifiers makes the arrows move a single selection, even with
            // Shift held.
            ClickSelect(std::clamp(to, 0, last), Qt::NoModifier);
        },
        {});
}

void TWexoListView::wheelEvent(QWheelEvent* e)
{
    // Taking the focus ends an open edit, so the editor does not hang over a cell that scrolls
    // away.
    if (Editing && isVisible())
        FocusView();
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, TKeyAdapter::ShiftState(e->modifiers(), e->buttons()), e->angleDelta().y(),
                     e->position().toPoint(), handled);
    if (handled)
        return;
    if (!ScrollRequest(sbVertical))
        return;
    // A usual wheel notch of 120 moves 3 rows; a positive delta scrolls towards the top.
    verticalScrollBar()->setValue(verticalScrollBar()->value() - e->angleDelta().y() / 40);
}

// Asks the handlers before a scroll and ends an open edit by taking the focus. The answer comes
// from OnScroll alone, since cancel is reset after the handler for the direction has run.
bool TWexoListView::ScrollRequest(TScrollBarKind Kind)
{
    bool cancel = false;
    const TLVScrollVHEvent& vh = Kind == sbHorizontal ? OnScrollHorizontal : OnScrollVertical;
    if (vh)
        vh(this, cancel);
    if (isVisible())
        FocusView();
    cancel = false;
    if (OnScroll)
        OnScroll(this, Kind, cancel);
    return !cancel;
}

void TWexoListView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    UpdateScroll();
}

void TWexoListView::UpdateScroll()
{
    // Counts the whole rows below the header: a viewport of 224 with a header of 24 and rows of 20
    // shows 10, so 25 rows give a range of 0 to 15. Call this after changes to rows, columns or
    // header.
    const int page = std::max(1, (viewport()->height() - HeaderHeight()) / std::max(1, RowHeight()));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, std::max(0, FItems->Count() - page));
    int total = 0;
    for (const TListColumn& c : FColumns)
        total += c.Width;
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, total - viewport()->width()));
}

void TWexoListView::paintEvent(QPaintEvent*)
{
    // Rebuilt by each paint, so the tooltips match the cells as last drawn.
    FElided.clear();
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), ColorToQColor(Color));
    const QFont f = Font.ToQFont();
    p.setFont(f);
    auto align = [](TAlignment a) {
        return Qt::AlignVCenter | (a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
    };
    const int first = verticalScrollBar()->value();
    for (int row = first; row < FItems->Count(); ++row) {
        // Starts at the first visible row and stops below the viewport, so the cost follows the
        // visible rows, not the length of the list.
        const TListItem* item = FItems->Item(row);
        if (CellRect(row, 0).top() > viewport()->height())
            break;
        for (int c = 0; c < int(FColumns.size()); ++c) {
            const QRect r = CellRect(row, c);
            const bool highlight = item->Selected() && (FRowSelect || c == 0);
            // Without the focus the selection is drawn in the button colour and keeps the normal
            // text colour.
            if (highlight)
                p.fillRect(r, ColorToQColor(hasFocus() ? clHighlight : clBtnFace));
            p.setPen(ColorToQColor(highlight && hasFocus() ? clHighlightText : Font.Color));
            const QString text = c == 0 ? item->Caption : c - 1 < item->SubItems.size() ? item->SubItems[c - 1] : QString();
            int indent = 0;
            if (c == 0 && FCheckboxes) {
                QStyleOptionButton box;
                box.initFrom(viewport());
                box.rect = CheckboxRect(row);
                box.state |= item->Checked() ? QStyle::State_On : QStyle::State_Off;
                p.save();
                style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, viewport());
                p.restore();
                // Image and text are moved right by the box: 3 + 13 - 1 = 15 pixels at full size.
                indent = box.rect.right() - r.left();
            }
            const int image = c == 0 ? item->ImageIndex : item->SubItemImage(c - 1);
            if (SmallImages && image >= 0 && image < SmallImages->Count()) {
                p.save();
                // Keeps an image wider than a narrow column from running into the next cell.
                p.setClipRect(r);
                SmallImages->Draw(p, r.left() + 2 + indent, r.top() + (r.height() - SmallImages->Height) / 2, image);
                p.restore();
                indent += SmallImages->Width + 2;
            }
            // a text wider than its cell is cut with "…" and shown whole as the tooltip
            const QRect room = r.adjusted(4 + indent, 0, -4, 0);
            const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, std::max(room.width(), 0));
            if (shown != text)
                FElided.insert({row, c}, {text, r});
            p.drawText(room, align(FColumns[size_t(c)].Alignment), shown);
        }
    }
    // header over the rows
    if (!FShowColumnHeaders)
        return;
    // Row 0 supplies the horizontal positions even when it is scrolled away; top and height are
    // replaced by the header's.
    const QRect header(0, 0, viewport()->width(), HeaderHeight());
    p.fillRect(header, ColorToQColor(clBtnFace));
    p.setPen(ColorToQColor(clBtnText));
    for (int c = 0; c < int(FColumns.size()); ++c) {
        QRect r = CellRect(0, c);
        r.setTop(0);
        r.setHeight(HeaderHeight());
        const QRect room = r.adjusted(4, 0, -4, 0);
        const QString& caption = FColumns[size_t(c)].Caption;
        const QString shown = p.fontMetrics().elidedText(caption, Qt::ElideRight, std::max(room.width(), 0));
        if (shown != caption)
            FElided.insert({-1, c}, {caption, r});
        p.drawText(room, align(FColumns[size_t(c)].Alignment), shown);
        p.setPen(ColorToQColor(clBtnShadow));
        p.drawLine(r.right(), 2, r.right(), r.bottom() - 2);
        // The separator used another pen, so the text colour is restored for the next caption.
        p.setPen(ColorToQColor(clBtnText));
    }
}

bool TWexoListView::viewportEvent(QEvent* Event)
{
    if (Event->type() == QEvent::ToolTip) {
        const QPoint at = static_cast<QHelpEvent*>(Event)->pos();
        // The rectangles include the header's, stored under row -1. Handing the cell's rectangle
        // to QToolTip hides the tip once the mouse leaves that cell.
        for (auto it = FElided.cbegin(); it != FElided.cend(); ++it)
            if (it.value().second.contains(at)) {
                QToolTip::showText(static_cast<QHelpEvent*>(Event)->globalPos(), it.value().first, viewport(),
                                   it.value().second);
                return true;
            }
    }
    return QAbstractScrollArea::viewportEvent(Event);
}

void TWexoListView::SetDragItems(bool Value)
{
    // Setting true twice would otherwise save the built-in handlers below as if they were the
    // owner's.
    if (Value == FDragItems)
        return;
    FDragItems = Value;
    if (Value) {
        FOnTempDragOver = OnDragOver;
        FOnTempDragDrop = OnDragDrop;
        // Accepts rows of this very list and refuses drags from any other source.
        OnDragOver = [this](QObject*, QObject* Source, int, int, bool& Accept) { Accept = Source == this; };
        OnDragDrop = [this](QObject*, QObject*, int X, int Y) {
            TListItem* target = GetItemAt(X, Y);
            std::vector<TListItem*> moved;
            auto nextSelected = [this](int From) -> TListItem* {
                for (int i = From; i < FItems->Count(); ++i)
                    if (FItems->Item(i)->Selected())
                        return FItems->Item(i);
                return nullptr;
            };
            TListItem* item = nextSelected(0);
            while (item) {
                const int old = item->Index();
                // Looked up before anything is inserted or deleted, and held as a pointer because
                // the indexes are about to shift.
                TListItem* next = nextSelected(old + 1);
                TListItem* made;
                if (target) {
                    // Rows land before the target, which would change nothing for the row just
                    // above it, so that one goes after it. In A, B, C, dropping A on B inserts at
                    // 2 and deletes 0, giving B, A, C; dropping A on C inserts before C and also
                    // gives B, A, C.
                    const int offset = target->Index() - old == 1 ? 1 : 0;
                    made = FItems->Insert(target->Index() + offset);
                    if (offset == 1)
                        target = made;
                } else
                    made = FItems->Add();
                made->Assign(item);
                // the row's object moves with it
                made->TakeObjectOf(item);
                moved.push_back(made);
                FItems->Delete(item->Index());
                // The new index is read after the old row is deleted, so it is the final position
                // of this move.
                if (OnMoveItem)
                    OnMoveItem(this, old, made->Index());
                item = next;
            }
            // The owner can clear this in OnEndMoveItem to leave the moved rows unselected.
            // Otherwise the list scrolls to the first one and all of them are selected.
            bool selected = true;
            if (OnEndMoveItem)
                OnEndMoveItem(this, selected);
            if (selected && !moved.empty()) {
                Select(moved.front()->Index(), true, true);
                for (TListItem* m : moved)
                    m->SetSelected(true);
            }
        };
    } else {
        if (FOnTempDragOver)
            OnDragOver = FOnTempDragOver;
        if (FOnTempDragDrop)
            OnDragDrop = FOnTempDragDrop;
        FOnTempDragOver = nullptr;
        FOnTempDragDrop = nullptr;
    }
}

bool TWexoListView::DragOver(QObject* Source, int X, int Y)
{
    // Without a handler the answer is no, so drops are refused until SetDragItems or the owner
    // installs one.
    bool accept = false;
    if (OnDragOver)
        OnDragOver(this, Source, X, Y, accept);
    return accept;
}

void TWexoListView::DragDrop(QObject* Source, int X, int Y)
{
    if (OnDragDrop)
        OnDragDrop(this, Source, X, Y);
}

void TWexoListView::dragEnterEvent(QDragEnterEvent* e)
{
    // source() is null for drags from other applications, so these are turned away at the door.
    if (e->source())
        e->acceptProposedAction();
}

void TWexoListView::dragMoveEvent(QDragMoveEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (DragOver(e->source(), p.x(), p.y()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TWexoListView::dropEvent(QDropEvent* e)
{
    const QPoint p = e->position().toPoint();
    // Accepted before the handler runs; DragDrop then finds the target row from the viewport
    // position.
    e->acceptProposedAction();
    DragDrop(e->source(), p.x(), p.y());
}
