/*
 * Edits a day's first hour periods as rows of a small grid and turns the rows back into periods.
 * Saatleri_Yukle writes the periods into the cells, the operator edits them there, and Saatleri_Al
 * parses the cells again, so between the two calls the cell texts are the only copy of the edits.
 * The event filter shares Escape and Enter between the dialog and an open cell editor.
 */
#include "app/TFormDoorInputTimeZones.h"

#include "controls/TTarnGrid.h"
#include "core/tarnMath.h"
#include "core/tarnStr.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

using TAPM = TAccessPeriodsManagement;

namespace {

// Both the grid's rows and the loops over Day.Periods run to this number, so the day's array must
// hold at least that many entries.
constexpr int Shown_Periods = 5;

bool Has_Digit(const QString& Text)
{
    for (QChar c : Text)
        if (c.isDigit())
            return true;
    return false;
}

// A time cell as the period reads it: a cell without digits (empty, or the editor's
// bare "  :  ") is midnight.
QString Time_Of_Cell(const QString& Cell) { return Has_Digit(Cell) ? Cell : QStringLiteral("00:00"); }

// Qt marks keys of the numeric pad with KeypadModifier; ignoring it lets the pad's Enter count as
// plain, while Shift, Ctrl or Alt still disqualify a key.
bool Plain(const QKeyEvent* Key)
{
    return !(Key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier));
}

} // namespace

TFormDoorInputTimeZones::TFormDoorInputTimeZones(QWidget* Parent)
    : TPickerDialog(Parent, QStringLiteral("Geçiş Yapabileceği Saatleri Giriniz"))
{
    Grid_Saatler = new TTarnGrid;
    Grid_Saatler->setObjectName(QStringLiteral("Grid_Saatler"));
    TTarnGrid* g = Grid_Saatler;
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->SetRowCount(Shown_Periods + 1);
    g->Loaded();
    // Columns as wide as their captions need in the grid's caption font.
    const QFontMetrics caption(g->GridCaptions().RowCaptions().Font().ToQFont());
    // Room for both side margins plus 4 pixels. With a left margin of 2 this is 8, so a 60 pixel
    // caption stays at the minimum of 76 and an 80 pixel one gets 88.
    const int margin = 2 * g->GridCaptions().RowCaptions().Margins().Left() + 4;
    bool first = true;
    for (const QString& title : {QStringLiteral("Başlama Saati"), QStringLiteral("Bitiş Saati"), QStringLiteral("Geçiş Hakkı")}) {
        g->AddCol(first, title, clWindow, std::max(76, caption.horizontalAdvance(title) + margin), talCenter, false,
                  nullptr);
        first = false;
    }
    const TColumnCellDataType types[] = {cdtTimeHrMn, cdtTimeHrMn, cdtNumber};
    // Column 0 holds the row captions, so data column c takes its type from entry c - 1.
    for (int c = Col_Begin; c <= Col_Count; ++c)
        g->GridColumns()[c].Properties.CellProperties.SetDataType(types[c - 1]);
    g->GridColumns()[Col_Count].Properties.CellProperties.SetInputSize(3);
    g->AddControls();
    // The empty first entry belongs to the title row and keeps "1.Period" beside row 1.
    QStringList rows{QString()};
    for (int r = 1; r <= Shown_Periods; ++r)
        rows << QStringLiteral("%1.Period").arg(r);
    g->GridCaptions().ColCaptions().SetCaptions(rows);
    const QFontMetrics rowCaption(g->GridCaptions().ColCaptions().Font().ToQFont());
    g->SetColWidths(0, std::max(64, rowCaption.horizontalAdvance(rows.last()) +
                                        2 * g->GridCaptions().ColCaptions().Margins().Left() + 4));
    // A period may end at 24:00, the end of the day.
    g->GridColumns()[Col_End].Properties.CellProperties.SetDayEnd(true);

    // Every row and column in view: the grid has no scroll bars.
    int width = 2 * g->frameWidth(), height = 2 * g->frameWidth();
    // Counts from 0 so that the caption column, and below it the title row, are part of the fixed
    // size.
    for (int c = 0; c < g->ColCount(); ++c)
        width += g->ColWidths(c) + g->GridLineWidth();
    for (int r = 0; r < g->RowCount(); ++r)
        height += g->RowHeights(r) + g->GridLineWidth();
    g->setFixedSize(width, height);
    auto* main = new QVBoxLayout(this);
    main->addWidget(g);
    main->addStretch();
    main->addLayout(Button_Row(nullptr));
    Fix_Client_Size(301, 182);
}

QPointer<TFormDoorInputTimeZones>& TFormDoorInputTimeZones::Form()
{
    static QPointer<TFormDoorInputTimeZones> form;
    return form;
}

void TFormDoorInputTimeZones::Saatleri_Yukle(const TAPM::TDayPeriodList& Day)
{
    for (int r = 1; r <= Shown_Periods; ++r) {
        const TAPM::THourPeriod& p = Day.Periods[size_t(r - 1)];
        const bool valid = p.IsValid();
        Grid_Saatler->Set_Cell(Col_Begin, r, valid ? p.Begin_Text() : QString());
        Grid_Saatler->Set_Cell(Col_End, r, valid ? p.End_Text() : QString());
        Grid_Saatler->Set_Cell(Col_Count, r, valid ? p.Count_Text() : QString());
    }
    Grid_Saatler->Invalidate();
}

void TFormDoorInputTimeZones::Saatleri_Al(TAPM::TDayPeriodList& Day) const
{
    // Cleared before the rows are read, so a period whose row was emptied or dropped does not
    // survive from the earlier day.
    for (int i = 0; i < Shown_Periods; ++i)
        Day.Periods[size_t(i)].Clear();
    TAPM::THourPeriod work;
    // Next free period, which advances only for valid rows and so closes gaps: with rows 1 and 3
    // valid, they land in periods 0 and 1, and 2 to 4 stay cleared.
    int next = 0;
    for (int r = 1; r <= Shown_Periods; ++r) {
        // The same object serves each row; without this, a row that fails to parse could pass with
        // the times of the row before.
        work.Clear();
        // A text that is no time of day leaves the period unset: the row is dropped.
        work.From_Text(Time_Of_Cell(Grid_Saatler->Cells(Col_Begin, r)), Time_Of_Cell(Grid_Saatler->Cells(Col_End, r)));
        if (!work.IsValid())
            continue;
        work.Access_Count = int32_t(tarnMath::Str_Int(tarnStr::Trim(Grid_Saatler->Cells(Col_Count, r)), 0));
        Day.Periods[size_t(next++)].Assign(work);
    }
    // Sorted after packing, so a later load may show the rows in another order than they were
    // typed.
    Day.Sort();
}

void TFormDoorInputTimeZones::showEvent(QShowEvent* Event)
{
    TPickerDialog::showEvent(Event);
    // Comes after the base class's handling, so the grid has the last word on the focus and typing
    // can start there at once.
    Grid_Saatler->setFocus(Qt::OtherFocusReason);
}

bool TFormDoorInputTimeZones::eventFilter(QObject* Watched, QEvent* Event)
{
    // FForwarding lets the Escape resent below pass through to the editor; without it the copy
    // would enter this branch again and be sent without end. The window test leaves keys of other
    // windows to the base class.
    if (!FForwarding && Event->type() == QEvent::KeyPress && Watched->isWidgetType() &&
        static_cast<QWidget*>(Watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Escape && Plain(key)) {
            // Cancel even from an open cell editor, which first drops what was typed.
            if (Grid_Saatler->CellEditing()) {
                FForwarding = true;
                QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
                // sendEvent returns only after the editor has handled the key, so the copy can
                // live on the stack and the flag can drop right after.
                QCoreApplication::sendEvent(Watched, &copy);
                FForwarding = false;
            }
            reject();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && Plain(key)) {
            // Enter belongs to the grid while it edits or has the focus.
            if (Grid_Saatler->CellEditing() || Grid_Saatler->hasFocus())
                return TPickerDialog::eventFilter(Watched, Event);
            // Goes through the button rather than accept(), so whatever is connected to it runs as
            // for a mouse click, and a disabled button does nothing.
            Btn_Ok->click();
            return true;
        }
    }
    return TPickerDialog::eventFilter(Watched, Event);
}
