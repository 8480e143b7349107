// The grid's cell editors: one control per column by its data type, opened over the
// cell, written back when closed; the grid's own keys around them.
#include "controls/TTarnGrid.h"

#include "controls/TEdit.h"
#include "controls/TEditDate.h"
#include "controls/TMyComboBox.h"
#include "controls/TOrderEdit.h"
#include "core/tarnGoruntu.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "platform/TKeyAdapter.h"
#include "platform/TMessageSink.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// Both this test and IsDateBox's neighbours depend on the order of the enumerators: cdtRealNumber
// to cdtCurrency and cdtDate to cdtTimeHrMinSecSl must stay unbroken runs. cdtHex stands between
// the two runs and is left out, since hex cells use a plain edit with key handling of their own. A
// new type placed inside a run is taken for a masked one.
bool IsMasked(TColumnCellDataType T) { return (T >= cdtRealNumber && T <= cdtCurrency) || (T >= cdtDate && T <= cdtTimeHrMinSecSl); }
bool IsDateBox(TColumnCellDataType T) { return T == cdtEditDate || T == cdtDateTimePicker; }
bool IsCombo(TColumnCellDataType T) { return T == cdtComboBox || T == cdtComboBoxEx; }
bool IsHexDigit(QChar C) { return (C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'F') || (C >= u'a' && C <= u'f'); }
// Takes just 0 to 9, where QChar::isDigit would also accept the digits of other scripts.
bool IsEditorDigit(QChar C) { return C >= u'0' && C <= u'9'; }

TEditFormat InputFormatOf(TColumnCellDataType T)
{
    switch (T) {
    case cdtRealNumber: return efRealNumber;
    case cdtNumber: return efNumber;
    case cdtCurrency: return efCurrency;
    case cdtDate: return efDateddmmyy;
    case cdtDateHrMn: return efDateTimeddmmyyHrMin;
    case cdtDateHrMn2: return efDateTimeddmmyyHrMin2;
    case cdtDateHrMinSec: return efDateTimeddmmyyHrMinSec;
    case cdtDateHrMinSec2: return efDateTimeddmmyyHrMinSec2;
    case cdtDateHrMinSecSl: return efDateTimeddmmyyHrMinSec;
    case cdtTimeHrMn: return efTimeHrMin;
    case cdtTimeHrMn2: return efTimeHrMin2;
    case cdtTimeHrMinSec: return efTimeHrMinSec;
    case cdtTimeHrMinSec2: return efTimeHrMinSec2;
    case cdtTimeHrMinSecSl: return efTimeHrMinSecSl;
    default: return efNone;
    }
}

// Sets both roles because line edits fill themselves with Base while other widgets use Window. The
// palette is copied from the widget, so its remaining colours stay as they were.
void SetBackground(QWidget* W, TColor Color)
{
    QPalette p = W->palette();
    p.setColor(QPalette::Base, ColorToQColor(Color));
    p.setColor(QPalette::Window, ColorToQColor(Color));
    W->setPalette(p);
}

// The widget a typed character goes to.
QWidget* KeyTarget(QWidget* Control)
{
    if (auto* box = qobject_cast<TEditDate*>(Control))
        return box->Edit();
    return Control;
}

}  // namespace

// The index operator of the column settings throws for a bad index, so the range is tested first
// here and in ControlOf and IsJump. A column without settings then reads as cdtNone, with no
// editor and no jump mark, and callers can pass any number.
TColumnCellDataType TTarnGrid::DataTypeOf(int ACol) const
{
    if (ACol < 0 || ACol >= FGridColumns.Count())
        return cdtNone;
    return FGridColumns[ACol].Properties.CellProperties.DataType();
}

QWidget* TTarnGrid::ControlOf(int ACol) const
{
    if (ACol < 0 || ACol >= FGridColumns.Count())
        return nullptr;
    return FGridColumns[ACol].Properties.CellProperties.Control();
}

bool TTarnGrid::IsJump(int ACol) const
{
    return ACol >= 0 && ACol < FGridColumns.Count() && FGridColumns[ACol].Properties.VisualProperties.Jump;
}

// A column whose cells the user may change: it has an editor that writes a value back.
bool TTarnGrid::CanEditColumn(int ACol) const
{
    const TColumnCellDataType t = DataTypeOf(ACol);
    return t != cdtNone && t != cdtButton && ControlOf(ACol) && !IsJump(ACol);
}

// Builds the editor that fits the column's data type and wires its exit and key events to
// EditorExit and EditorKeyPress. The control is a child of the viewport, so it shares the
// coordinates of CellRect. It is returned hidden and is not stored here; a column of type cdtNone
// gets a null pointer.
QWidget* TTarnGrid::AddWinControl(int ACol)
{
    const TColumnCellDataType t = DataTypeOf(ACol);
    QWidget* control = nullptr;
    switch (t) {
    case cdtNone: return nullptr;
    case cdtText:
    case cdtHex: {
        auto* edit = new TEdit(viewport());
        if (t == cdtHex)
            edit->CharCase = ecUpperCase;
        edit->OnExit = [this](QObject* S) { EditorExit(static_cast<QWidget*>(S)); };
        edit->OnKeyPress = [this](QObject* S, QChar& Key) { EditorKeyPress(static_cast<QWidget*>(S), Key); };
        control = edit;
        break;
    }
    case cdtRealNumber:
    case cdtNumber:
    case cdtCurrency:
    case cdtDate:
    case cdtDateHrMn:
    case cdtDateHrMn2:
    case cdtDateHrMinSec:
    case cdtDateHrMinSec2:
    case cdtDateHrMinSecSl:
    case cdtTimeHrMn:
    case cdtTimeHrMn2:
    case cdtTimeHrMinSec:
    case cdtTimeHrMinSec2:
    case cdtTimeHrMinSecSl: {
        auto* edit = new TOrderEdit(viewport());
        edit->OnExit = [this](QObject* S) { EditorExit(static_cast<QWidget*>(S)); };
        edit->OnKeyPress = [this](QObject* S, QChar& Key) { EditorKeyPress(static_cast<QWidget*>(S), Key); };
        control = edit;
        break;
    }
    case cdtComboBox: {
        auto* box = new TGridComboBox(viewport());
        box->OnExit = [this](QObject* S) { EditorExit(static_cast<QWidget*>(S)); };
        box->OnKeyPress = [this](QObject* S, QChar& Key) { EditorKeyPress(static_cast<QWidget*>(S), Key); };
        box->OnSelect = [this](QObject* S) {
            if (OnGridComboSelect)
                OnGridComboSelect(this, static_cast<QWidget*>(S), Col(), Row());
        };
        control = box;
        break;
    }
    case cdtComboBoxEx: {
        auto* box = new TGridComboBoxEx(viewport());
        // This box and the push button report focus and keys through eventFilter, while the other
        // editors do so through their OnExit and OnKeyPress hooks.
        box->installEventFilter(this);
        connect(box, &QComboBox::activated, this, [this, box] {
            if (OnGridComboSelect)
                OnGridComboSelect(this, box, Col(), Row());
        });
        control = box;
        break;
    }
    case cdtDateTimePicker:
    case cdtEditDate: {
        auto* box = new TEditDate(viewport());
        // The box itself is passed on, whatever sender the event carries, because EditorKeyPress
        // compares the control with the column's editor and ignores a different one.
        box->OnExit = [this, box](QObject*) { EditorExit(box); };
        box->OnKeyPress = [this, box](QObject*, QChar& Key) { EditorKeyPress(box, Key); };
        control = box;
        break;
    }
    case cdtButton: {
        auto* button = new QPushButton(viewport());
        button->installEventFilter(this);
        // The click closes the editor and moves the cursor on. OnGridControlClick is raised
        // separately, in eventFilter on the mouse release, which runs before the button handles
        // that release and emits clicked.
        connect(button, &QPushButton::clicked, this, [this] { EditorMoveOn(); });
        control = button;
        break;
    }
    }
    control->hide();
    return control;
}

// Stands in for the exit and key hooks on the two editors that are watched through it. A key that
// EditorKeyPress clears is reported as handled, so the box does not see it; other events go on to
// the base grid.
bool TTarnGrid::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* control = qobject_cast<QWidget*>(Watched);
    if (control && (qobject_cast<TGridComboBoxEx*>(control) || qobject_cast<QPushButton*>(control))) {
        if (Event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(Event)->reason();
            // Opening the box's own list or switching to another window also takes the focus away,
            // but the user has not left the cell, so the editor stays open.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                EditorExit(control);
        } else if (Event->type() == QEvent::KeyPress && qobject_cast<TGridComboBoxEx*>(control)) {
            auto* key = static_cast<QKeyEvent*>(Event);
            QChar ch = TKeyAdapter::KeyChar(*key);
            if (!ch.isNull()) {
                EditorKeyPress(control, ch);
                if (ch.isNull())
                    return true;
            }
        } else if (Event->type() == QEvent::MouseButtonRelease && qobject_cast<QPushButton*>(control)) {
            // A release outside the button means that the press was dragged off it, which is not a
            // click.
            if (control->rect().contains(static_cast<QMouseEvent*>(Event)->position().toPoint()) && OnGridControlClick)
                OnGridControlClick(this, control, Col(), Row());
        }
    }
    return TDrawGrid::eventFilter(Watched, Event);
}

// Reads the text an editor holds at this moment, without a character that is still being handled.
// Masked types lose their surrounding blanks; text and hex come back as typed. An unknown or null
// control gives an empty string.
QString TTarnGrid::EditorValue(QWidget* Control, TColumnCellDataType T) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(Control))
        return IsMasked(T) ? tarnStr::Trim(edit->text()) : edit->text();
    if (auto* box = qobject_cast<QComboBox*>(Control))
        return box->currentText();
    if (auto* box = qobject_cast<TEditDate*>(Control))
        return T == cdtDateTimePicker ? tarnZaman::Normal_Tarih_Kalibi(box->Date()) : box->Value();
    if (auto* button = qobject_cast<QPushButton*>(Control))
        return button->text();
    return QString();
}

// Opens the column's editor over a cell in three stages: it loads the value and the column's
// settings into the control, lets OnGridShowControl change or refuse it, then places, shows and
// focuses it. Callers learn whether it opened from FCellEditing, which is set only after the last
// refusal.
void TTarnGrid::ShowColumnControl(int ACol, int ARow, const QString& Cell_Value)
{
    if (IsJump(ACol))
        return;
    // Forgotten before the checks below, so that a refused opening leaves no edit cell behind and
    // a later HideColumnControl writes nothing.
    FEditCell = TCell();
    QWidget* control = ControlOf(ACol);
    if (!Editable() || !control)
        return;
    const TColumnCellDataType t = DataTypeOf(ACol);
    const TVisualProperties& visual = FGridColumns[ACol].Properties.VisualProperties;
    const TColor color = Get_Cell_Color(ACol, ARow);
    // Called again after OnGridShowControl, so that a box whose entries the handler has changed
    // has the cell's value set once more.
    auto setCombo = [&] {
        if (auto* box = qobject_cast<TGridComboBox*>(control))
            box->SetValue(Cell_Value);
        else if (auto* ex = qobject_cast<TGridComboBoxEx*>(control))
            ex->SetValue(Cell_Value);
    };
    auto* button = qobject_cast<QPushButton*>(control);
    // A blank cell keeps the caption the button already has. With a cell text of " Open " the
    // button reads "Open".
    auto setCaption = [&] {
        if (button && !tarnStr::Trim(Cell_Value).isEmpty())
            button->setText(tarnStr::Trim(Cell_Value));
    };
    const TDataCellProperties& cell = FGridColumns[ACol].Properties.CellProperties;
    if (auto* edit = qobject_cast<TOrderEdit*>(control)) {
        edit->setText(tarnStr::Trim(Cell_Value));
        edit->EditType().FractionSize = cell.FractionSize();
        edit->EditType().LengthInput = cell.InputSize();
        edit->setFrame(false);
        SetBackground(edit, color);
        edit->setFont(visual.Font().ToQFont());
        edit->EditType().InputFormat = InputFormatOf(t);
        edit->EditType().Day_End = cell.DayEnd();
    } else if (auto* edit = qobject_cast<TEdit*>(control)) {
        edit->setText(Cell_Value);
        // An input size of 0 means no limit, so the length goes back to 32767, the default of
        // QLineEdit, instead of blocking all input.
        edit->setMaxLength(cell.InputSize() > 0 ? cell.InputSize() : 32767);
        edit->setFrame(false);
        SetBackground(edit, color);
        edit->setFont(visual.Font().ToQFont());
    } else if (IsCombo(t)) {
        setCombo();
        SetBackground(control, color);
        control->setFont(visual.Font().ToQFont());
    } else if (auto* box = qobject_cast<TEditDate*>(control)) {
        box->SetDate(tarnZaman::Sistem_Tarih_Kalibi(Cell_Value, QStringLiteral("2000")));
        SetBackground(box->Edit(), color);
        box->setFont(visual.Font().ToQFont());
    } else if (button) {
        setCaption();
        button->setFont(Font().ToQFont());
    }
    if (OnGridShowControl) {
        bool show = true;
        OnGridShowControl(this, control, ACol, ARow, show);
        if (!show)
            return;
        setCombo();
        setCaption();
    }
    // Both are set before the control is shown and focused, because the handlers that run from
    // then on decide by them whether an edit is open and on which cell.
    FCellEditing = true;
    FEditCell = {ACol, ARow};

    QRect r = CellRect(ACol, ARow);
    // Types before cdtComboBox are typed into a bare edit without a frame, which is fitted to
    // where the cell's text stands. Combo boxes, date boxes and buttons take the whole cell. This
    // too relies on the order of the enumerators.
    if (t < cdtComboBox) {
        // The sample has marks above and below the letters, so the band holds a full line of the
        // column's font. It is capped at the cell's height for low rows.
        const int band = std::min(tarnGoruntu::Text_Height(visual.Font(), QStringLiteral("Ğğç")) + 2, r.height());
        switch (visual.Alignment) {
        case talLeft:
        case talLeftCenter: r.setLeft(r.left() + visual.MarginX); break;
        case talRight:
        // Shortening the width leaves the left edge in place and takes the margin off the right
        // side.
        case talRightCenter: r.setWidth(r.width() - visual.MarginX); break;
        case talCenter:
            if (t == cdtHex)
                r.setLeft(r.left() + visual.MarginX);
            else if (t >= cdtDate)
                r.setLeft(r.left() + 4);
            break;
        default: break;
        }
        switch (visual.Alignment) {
        case talLeft:
        case talRight:
            r.setTop(r.top() + visual.MarginY);
            r.setBottom(r.bottom() - visual.MarginY);
            break;
        case talLeftCenter:
        case talRightCenter:
        case talCenter: {
            // Centres the band in the cell. With a row 30 high and a band of 18, top is 15 - 9 =
            // 6, and an edit spanning 0 to 29 shrinks to 7 to 23. The cap on the band keeps top
            // from going below zero.
            const int top = r.height() / 2 - band / 2;
            r.setTop(r.top() + top + 1);
            r.setBottom(r.bottom() - top);
            break;
        }
        default: break;
        }
    }
    control->setGeometry(r);
    control->show();
    control->setFocus(Qt::OtherFocusReason);
    FInEditMode = control->isVisible();
    InvalidateCell(ACol, ARow);
}

// Closes the open editor: it writes the value into the cell, tells the handlers, then gives up the
// focus and hides the control. Without an open edit cell it merely clears FCellEditing, so it may
// be called at any time, as SelectCell does before each permitted move.
void TTarnGrid::HideColumnControl(int ACol, int ARow)
{
    FCellEditing = false;
    // The value goes back into the cell it was opened on, whichever cell the caller names.
    if (FEditCell.Col >= 0 && FEditCell.Row >= 0) {
        ACol = FEditCell.Col;
        ARow = FEditCell.Row;
    }
    QWidget* control = ControlOf(ACol);
    // Moving the focus further down makes the editor's exit event call this method again; FInHide
    // stops that inner call before it writes or reports the value twice.
    if (FInHide || !Editable() || FEditCell.Col < 0 || FEditCell.Row < 0 || !control)
        return;
    FInHide = true;
    const TColumnCellDataType t = DataTypeOf(ACol);
    // The value is stored before any handler runs, so handlers that read the cell find the new
    // text. Buttons match none of the branches, so a caption is not written back.
    if (IsMasked(t) || t == cdtText || IsCombo(t)) {
        Set_Cell(ACol, ARow, EditorValue(control, t));
    } else if (auto* box = qobject_cast<TEditDate*>(control)) {
        Set_Cell(ACol, ARow, tarnZaman::Normal_Tarih_Kalibi(box->Date()));
    } else if (t == cdtHex) {
        // At most the first two characters count. An empty hex editor leaves the cell's old text
        // alone, which StartEditing relies on when it opens such an editor blank.
        const QString v = tarnStr::Trim(tarnStr::Trim(EditorValue(control, t)).left(2));
        if (!v.isEmpty())
            Set_Cell(ACol, ARow, tarnStr::Saga_Yanastir(v, 2, u'0'));
    }
    bool hide = true;
    try {
        // Leaving with Esc is no change: FChanged stays as it was and OnGridChanged is not raised,
        // while OnGridHideControl still runs and is told about the Esc.
        if (!FHideControlWithEscape) {
            FChanged = true;
            if (OnGridChanged) {
                QString value = Cells(ACol, ARow);
                OnGridChanged(this, control, ACol, ARow, value);
                // The handler may replace the value through its reference parameter. It is
                // compared with the cell as it stands now, so a handler that wrote the cell itself
                // but left the parameter alone has its text overwritten by the parameter.
                if (Cells(ACol, ARow) != value)
                    Set_Cell(ACol, ARow, value);
            }
        }
        if (OnGridHideControl)
            OnGridHideControl(this, control, ACol, ARow, FHideControlWithEscape, hide);
    } catch (...) {
        hide = true;  // a failing handler never keeps the editor open
    }
    // A handler that keeps the editor open leaves FEditCell set, so the next attempt to close
    // writes the value to the same cell again.
    if (!hide) {
        FInHide = false;
        return;
    }
    FHideControlWithEscape = false;
    FEditCell = TCell();
    // the grid takes the focus back only from its own editor, never from a control the user went to
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == control || control->isAncestorOf(focus)))
        setFocus(Qt::OtherFocusReason);
    // Hidden after the focus has moved, because Qt hands the focus of a widget being hidden to
    // another one by its own choice.
    control->hide();
    FInEditMode = control->isVisible();
    InvalidateCell(ACol, ARow);
    FInHide = false;
}

// Runs when an editor loses the focus. When the focus went neither to the grid nor to one of its
// children, the grid's own exit handling runs as well; no focus widget at all counts as having
// left.
void TTarnGrid::EditorExit(QWidget* Control)
{
    HideColumnControl(Col(), Row());
    // left for a control outside the grid: the grid is left too
    QWidget* focus = QApplication::focusWidget();
    if (FFocusWithin && focus != this && !(focus && isAncestorOf(focus)))
        DoExit();
}

// Closes the editor (its exit writes the value back) and moves on as Enter does.
void TTarnGrid::EditorMoveOn()
{
    // Taking the focus normally closes the editor through its exit event. The test below catches
    // an edit cell that is still set afterwards, for example because the editor did not have the
    // focus.
    setFocus(Qt::OtherFocusReason);
    if (FEditCell.Col >= 0)
        HideColumnControl(Col(), Row());
    const Qt::Key key = FCellDirection == cdRight ? Qt::Key_Right : Qt::Key_Down;
    // The move goes through the grid's normal key handling, so jump columns and row ends are
    // treated as for a real arrow key. It is posted and then delivered by processEvents, which
    // also handles other waiting events, so handlers may run before this returns.
    QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::processEvents();
}

// Sees each character before the editor does and clears Key to keep it from the editor. Enter and
// Esc end the edit, hex columns do their own two-digit editing, and OnGridChange may replace the
// text.
void TTarnGrid::EditorKeyPress(QWidget* Control, QChar& Key)
{
    if (Key == QChar(13) && FCellEditing) {
        Key = QChar();
        EditorMoveOn();
        return;
    }
    if (Key == QChar(27) && FCellEditing) {
        // Must be set before the focus moves, because that move already closes the editor and
        // reports it to the handlers. Closing still writes the editor's text into the cell, so the
        // text read beforehand is put back at the end.
        FHideControlWithEscape = true;
        Key = QChar();
        const int col = Col(), row = Row();
        const QString kept = Cells(col, row);
        setFocus(Qt::OtherFocusReason);
        if (FEditCell.Col >= 0)
            HideColumnControl(col, row);
        FHideControlWithEscape = false;
        Set_Cell(col, row, kept);
        return;
    }
    if (FEditCell.Col < 0 || Control != ControlOf(FEditCell.Col))
        return;
    const TColumnCellDataType t = DataTypeOf(FEditCell.Col);
    QString value = EditorValue(Control, t);
    bool swallowed = false;
    auto* edit = qobject_cast<QLineEdit*>(Control);
    // A hex cell holds two digits and typing overwrites. With "3F" and the cursor in front, A
    // gives "AF" with the cursor at 1; with the cursor at the end, at is min(2, 1) = 1, so A gives
    // "3A" and the cursor moves on to the next cell. A lone "F" with the cursor in front becomes
    // "AF".
    if (t == cdtHex && edit) {
        const QChar digit = tarnStr::Buyut(Key);
        if (Key == QChar(8)) {
            edit->clear();
            Set_Cell(Col(), Row(), QString());
            Key = QChar();
            swallowed = true;
        } else if (!IsHexDigit(Key)) {
            Key = QChar();
            return;
        } else {
            QString text = edit->text();
            bool moveOn = false;
            if (edit->hasSelectedText()) {
                const int at = edit->selectionStart();
                text.replace(at, int(edit->selectedText().size()), digit);
                edit->setText(text);
                edit->setCursorPosition(at + 1);
                swallowed = true;
            } else if (text.size() == 1 && edit->cursorPosition() == 0) {
                edit->setText(digit + text);
                edit->setCursorPosition(1);
                swallowed = true;
            } else if (text.size() == 2) {
                const int at = std::min(edit->cursorPosition(), 1);
                text[at] = digit;
                edit->setText(text);
                edit->setCursorPosition(at + 1);
                moveOn = at == 1;
                swallowed = true;
            }
            if (swallowed) {
                Key = QChar();
                value = EditorValue(Control, t);
            } else {
                // Reached when the box is empty or holds one digit with the cursor behind it. The
                // first digit is left to the editor; the second is added at the end of this
                // method.
                Key = digit;
            }
            if (moveOn) {
                EditorMoveOn();
                return;
            }
        }
    }
    if (OnGridChange) {
        const QString before = value;
        OnGridChange(this, Control, Col(), Row(), value);
        // The text is written only when the handler changed it, since setting it again would move
        // the cursor while the user types.
        if (value != before) {
            if (auto* order = qobject_cast<TOrderEdit*>(Control))
                order->setText(tarnStr::Trim(value));
            else if (auto* line = qobject_cast<QLineEdit*>(Control))
                line->setText(value);
            else if (auto* box = qobject_cast<TEditDate*>(Control))
                t == cdtDateTimePicker ? box->SetDate(tarnZaman::Sistem_Tarih_Kalibi(value, QStringLiteral("2000")))
                                       : box->SetValue(value);
            else if (auto* combo = qobject_cast<QComboBox*>(Control))
                combo->setCurrentText(value);
        }
    }
    // The second digit completes the value: "3" followed by F becomes "3F" and the editor closes.
    // This comes after OnGridChange, which may have changed the text, so the length is read
    // afresh.
    if (t == cdtHex && edit && !swallowed && !Key.isNull() && tarnStr::Trim(edit->text()).size() == 1) {
        edit->setText(tarnStr::Trim(edit->text()) + Key);
        Key = QChar();
        EditorMoveOn();
    }
}

// Opens the editor of the current cell because of a typed character and passes that character on
// to it. It does nothing while an edit is open or when the column has no editor.
void TTarnGrid::StartEditing(const QString& Start, QChar Key)
{
    if (FCellEditing || !ControlOf(Col()))
        return;
    const TColumnCellDataType t = DataTypeOf(Col());
    QString start = Start;
    const QString before = Cells(Col(), Row());
    // A character that begins a new value replaces the old one: any printable one in text and
    // combo columns, but just a digit in masked and date columns. A minus sign in a number column
    // thus opens the editor with the old text still in it.
    const bool emptiesCell =
        ((t == cdtText || IsCombo(t)) && Key.unicode() > 31) || ((IsMasked(t) || IsDateBox(t)) && IsEditorDigit(Key));
    // A hex digit opens the editor blank but leaves the cell alone: with "7A" in the cell, typing
    // B starts an empty box, and closing that box empty keeps "7A".
    if (emptiesCell || (t == cdtHex && IsHexDigit(Key)))
        start.clear();
    ShowColumnControl(Col(), Row(), start);
    if (!FCellEditing || t == cdtButton)
        return;
    // only an edit that really opened empties the cell: a refused one keeps its text
    if (emptiesCell) {
        Set_Cell(Col(), Row(), QString());
        // typing that cannot be read gives the cell its text back
        if (auto* order = qobject_cast<TOrderEdit*>(ControlOf(Col())))
            order->Set_Entered_Text(before);
    }
    // Backspace needs its real key code for the editor to act on it; other characters travel as
    // the event's text with key code 0.
    const int key = Key == QChar(8) ? int(Qt::Key_Backspace) : 0;
    QCoreApplication::postEvent(KeyTarget(ControlOf(Col())),
                                new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(Key)));
    QCoreApplication::processEvents();
}

// Called before the cursor reaches the new row, so a changed row is applied before the next one is
// announced.
void TTarnGrid::ChangedRow(int OldRow, int NowRow)
{
    if (FChanged) {
        // Cleared before the handler runs, so that a change the handler marks itself is kept for
        // the next row change instead of being wiped.
        FChanged = false;
        if (OnGridChangedApply)
            OnGridChangedApply(this, OldRow);
    }
    if (OnGridSelectRow)
        OnGridSelectRow(this, OldRow, NowRow);
}

// Decides whether the cursor may enter a cell and runs the events of leaving and entering. While
// it works, Col() and Row() still name the cell being left, except that a jump column moves the
// row at once.
bool TTarnGrid::SelectCell(int ACol, int ARow)
{
    // Handlers and SetCurrentDirect may lead back here; such inner calls are allowed without
    // raising the events a second time.
    if (FInSelectCell)
        return true;
    FInSelectCell = true;
    bool allowed = true;
    // A jump column cannot hold the cursor, but its row can be chosen. With the cursor at column
    // 1, row 2, selecting row 5 of a jump column puts the cursor at column 1, row 5, and the
    // requested cell is refused.
    if (IsJump(ACol)) {
        if (ARow != Row())
            ChangedRow(Row(), ARow);
        allowed = false;
        SetCurrentDirect(Col(), ARow);
    }
    const bool moves = ACol != Col() || ARow != Row();
    if (allowed && moves) {
        // The editor is closed first, so OnGridDeselectCell judges a cell that already holds the
        // typed value.
        HideColumnControl(Col(), Row());
        if (OnGridDeselectCell)
            OnGridDeselectCell(this, Col(), Row(), allowed);
    }
    if (allowed) {
        if (OnGridSelectCell)
            OnGridSelectCell(this, ACol, ARow, allowed);
        if (allowed) {
            if (ARow != Row())
                ChangedRow(Row(), ARow);
            // Choosing the current cell again opens its editor, which is how Enter and F2 work in
            // KeyDown. Button columns open on arrival, unless KeyMove has set the flag that holds
            // editors back.
            if ((!moves || DataTypeOf(ACol) == cdtButton) && !FKontroluGosterme)
                ShowColumnControl(ACol, ARow, Cells(ACol, ARow));
        }
    }
    FInSelectCell = false;
    return allowed;
}

// Searches from the column beside From, so From may lie just outside the range: FirstDataCol() - 1
// with step 1 finds the first usable column, ColCount() with step -1 the last. The result is -1
// when only jump columns remain. Step must not be 0.
int TTarnGrid::NextColumn(int From, int Step) const
{
    for (int c = From + Step; c >= FirstDataCol() && c < ColCount(); c += Step)
        if (!IsJump(c))
            return c;
    return -1;
}

// Moves the cursor as the keys do: the selection handling runs without opening an
// editor, and the cursor lands on the new cell whatever the handlers answered.
void TTarnGrid::KeyMove(int ACol, int ARow)
{
    FKontroluGosterme = true;
    SelectCell(ACol, ARow);
    FKontroluGosterme = false;
    SetCurrentDirect(ACol, ARow);
}

// Turns keys into edits and cursor moves. A key handled here is set to 0, so OnKeyDown receives 0
// and the base grid does not act on it a second time; OnKeyDown can stop the base grid in the same
// way.
void TTarnGrid::KeyDown(uint16_t& Key, TShiftState Shift)
{
    const int col = Col(), row = Row();
    if (Key == VK_DELETE && Editable() && CanEditColumn(col)) {
        Set_Cell(col, row, QString());
        // Both handlers share this value, so they can give the emptied cell a replacement text,
        // which is written last.
        QString value;
        if (OnGridChange)
            OnGridChange(this, ControlOf(col), col, row, value);
        FChanged = true;
        if (OnGridChanged)
            OnGridChanged(this, ControlOf(col), col, row, value);
        Set_Cell(col, row, value);
    }
    if (Key == VK_RETURN || Key == VK_F2) {
        if (DataTypeOf(col) != cdtNone) {
            Key = 0;
            SelectCell(col, row);
        } else if (Key == VK_RETURN) {
            // In a column without an editor, Enter becomes the right arrow and is carried out by
            // the switch below.
            Key = VK_RIGHT;
        } else {
            Key = 0;
            TMessageSink::Current().Beep(0);
        }
    }
    const int lastRow = RowCount() - 1;
    const int firstRow = FirstDataRow();
    auto firstCol = [&] { return NextColumn(FirstDataCol() - 1, 1); };
    auto lastCol = [&] { return NextColumn(ColCount(), -1); };
    // Wraps at the ends. With data columns 1 to 3, column 2 a jump column and rows 1 to 10, it
    // goes from column 3, row 4 to column 1, row 5, and from column 3, row 10 to column 1, row 1.
    // stepLeft takes the same path backwards.
    auto stepRight = [&](int& c, int& r) {
        const int n = NextColumn(c, 1);
        if (n >= 0) {
            c = n;
            return true;
        }
        if (firstCol() < 0)
            return false;
        c = firstCol();
        r = r >= lastRow ? firstRow : r + 1;
        return true;
    };
    auto stepLeft = [&](int& c, int& r) {
        const int n = NextColumn(c, -1);
        if (n >= 0) {
            c = n;
            return true;
        }
        if (lastCol() < 0)
            return false;
        c = lastCol();
        r = r <= firstRow ? lastRow : r - 1;
        return true;
    };
    int c = col, r = row;
    bool moved = false;
    switch (Key) {
    case VK_RIGHT: moved = stepRight(c, r); break;
    case VK_LEFT: moved = stepLeft(c, r); break;
    case VK_UP:
        if (FJumpWithKeyUpDown && row <= firstRow) {
            // Takes up the row change that stepLeft makes when it wraps, because the target row
            // here is the last one in any case. Up on the first row thus leads to the bottom of
            // the previous column.
            int dummy = row;
            moved = stepLeft(c, dummy);
            r = lastRow;
            moved = true;
        }
        break;
    case VK_DOWN:
        if (FJumpWithKeyUpDown && row >= lastRow) {
            int dummy = row;
            stepRight(c, dummy);
            r = firstRow;
            moved = true;
        }
        break;
    case VK_HOME:
        if (firstCol() >= 0) {
            c = firstCol();
            if (Shift & ssCtrl)
                r = firstRow;
            moved = true;
        }
        break;
    case VK_END:
        if (lastCol() >= 0) {
            c = lastCol();
            if (Shift & ssCtrl)
                r = lastRow;
            moved = true;
        }
        break;
    default: break;
    }
    if (moved) {
        Key = 0;
        KeyMove(c, r);
    }
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    if (Key != 0)
        TDrawGrid::KeyDown(Key, Shift);
}

// Starts an edit from a typed character. Backspace empties the cell first and opens the editor
// with whatever OnGridChange supplies; a printable character opens it through StartEditing, which
// decides whether the old text stays. OnKeyPress runs afterwards, when the editor may already be
// open.
void TTarnGrid::KeyPress(QChar& Key)
{
    if (Editable()) {
        if (Key == QChar(8)) {
            if (CanEditColumn(Col())) {
                Set_Cell(Col(), Row(), QString());
                QString value;
                if (OnGridChange)
                    OnGridChange(this, ControlOf(Col()), Col(), Row(), value);
                StartEditing(value, Key);
            }
        } else if (Key.unicode() > 31) {
            StartEditing(Cells(Col(), Row()), Key);
        }
    }
    if (OnKeyPress)
        OnKeyPress(this, Key);
}
