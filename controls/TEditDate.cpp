/*
 * Edits a date in a fixed ten-character shape and pairs it with a drop-down calendar. TEditTarih
 * keeps the date as text in FStrDate, with blanks for places not yet typed; the line edit shows a
 * copy of it, and Date() reads it back, 0 meaning no date. TEditDateTimePicker opens a popup
 * calendar and reports the chosen day and the closing. TEditDate holds both and wires their
 * events: a picked day goes into the edit, and the edit's date goes to the picker when the edit
 * gets the focus.
 */
#include "controls/TEditDate.h"

#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "platform/TKeyAdapter.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>

namespace {

constexpr int PickerWidth = 19;
constexpr int BoxHeight = 21;

// A value that cannot be decoded gives an invalid QDate, which DropDown checks for.
QDate ToQDate(TDateTime Value)
{
    int y, m, d, h, n, s, ms;
    if (!tarnZaman::DecodeDateTime(Value, y, m, d, h, n, s, ms))
        return QDate();
    return QDate(y, m, d);
}

TDateTime Today() { return tarnZaman::DateOf(tarnZaman::Now()); }

}  // namespace

TEditTarih::TEditTarih(QWidget* Parent) : QLineEdit(Parent), FTime(tarnZaman::Now())
{
    setFixedWidth(65);
    FStrDate = EmptyShape();
    connect(this, &QLineEdit::textChanged, this, [this] { Changed(); });
}

// Two blanks, separator, two blanks, separator, four blanks: ten characters with the separators at
// indexes 2 and 5, the places the other methods write to.
QString TEditTarih::EmptyShape() const
{
    return QStringLiteral("  ") + FAyirac + QStringLiteral("  ") + FAyirac + QStringLiteral("    ");
}

void TEditTarih::ShowSilently(const QString& S)
{
    // The old state is put back rather than false, so a nested call does not end the silence of
    // the outer one.
    const bool was = FSilent;
    FSilent = true;
    setText(S);
    FSilent = was;
}

void TEditTarih::Changed()
{
    if (!FSilent && OnChange)
        OnChange(this);
}

// Gives an empty string when the pattern does not come out at ten characters; SetDate then leaves
// the box as it was.
QString TEditTarih::Shaped(TDateTime Value) const
{
    QString s = tarnZaman::Normal_Tarih_Kalibi(Value);
    if (s.size() != 10)
        return QString();
    s[2] = FAyirac;
    s[5] = FAyirac;
    return s;
}

TDateTime TEditTarih::Date() const { return tarnZaman::Sistem_Tarih_Kalibi(FStrDate, QStringLiteral("2000")); }

// A value of 0 empties the box without OnChange. A real date is shown silently and then reported
// once, since textChanged would otherwise report it too.
void TEditTarih::SetDate(TDateTime Value)
{
    if (Value == 0) {
        Clear_Date();
        return;
    }
    const QString s = Shaped(Value);
    if (s.isEmpty())
        return;
    FMark.Clear();
    FStrDate = s;
    ShowSilently(FStrDate);
    if (OnChange)
        OnChange(this);
}

// FTime holds the time of day, which the box does not show; SetDate leaves it alone.
TDateTime TEditTarih::DateTime() const { return tarnZaman::MergeDateTime(Date(), FTime); }

void TEditTarih::SetDateTime(TDateTime Value)
{
    SetDate(tarnZaman::DateOf(Value));
    FTime = tarnZaman::TimeOf(Value);
}

QString TEditTarih::Value() const
{
    const QString s = tarnStr::Bosluk_At(FStrDate);
    // A blank date is reduced to its two separators, which counts as no value.
    return s == QString(FAyirac) + FAyirac ? QString() : s;
}

void TEditTarih::SetValue(const QString& Value) { SetDate(tarnZaman::Sistem_Tarih_Kalibi(Value, QStringLiteral("2000"))); }

void TEditTarih::SetAyirac(QChar Value)
{
    if (Value == FAyirac)
        return;
    FAyirac = Value;
    FStrDate[2] = Value;
    FStrDate[5] = Value;
    // An emptied box stays empty instead of showing the bare separators.
    if (!text().isEmpty())
        ShowSilently(FStrDate);
}

void TEditTarih::Clear_Date()
{
    FMark.Clear();
    FStrDate = EmptyShape();
    // The box shows nothing at all, while FStrDate keeps the blank shape that the next digit is
    // written into.
    ShowSilently(QString());
}

void TEditTarih::Check_Typed(bool Leaving)
{
    auto field = [this](int At, int Max) {
        const QString f = FStrDate.mid(At, 2);
        bool ok = false;
        const int v = f.toInt(&ok);
        // A field with a blank is still being typed and is not judged: "3 " passes, while "00" and
        // "32" as a day are wrong.
        return !f.contains(u' ') && ok && (v < 1 || v > Max);
    };
    // a day or month out of range shows at once; any other text that is no date
    // once it is whole or the box is left
    bool wrong = field(0, 31) || field(3, 12);
    if (!wrong && (Leaving || !FStrDate.contains(u' ')))
        wrong = !Value().isEmpty() && Date() == 0;
    if (wrong)
        FMark.Show(QStringLiteral("Geçersiz tarih"),
                   QStringLiteral("Takvimde olan bir gün giriniz: gün 01-31, ay 01-12,\n"
                                  "yıl dört haneli (örnek: ") +
                       Shaped(tarnZaman::EncodeDateTime(2026, 2, 28)) + u')');
    else
        FMark.Clear();
}

// True tells the caller to stop, with the focus back in the box. The text is judged as if the box
// were left, so a half-typed date is refused too.
bool TEditTarih::Refuse_Invalid()
{
    Check_Typed(true);
    if (!Invalid())
        return false;
    setFocus(Qt::OtherFocusReason);
    return true;
}

void TEditTarih::keyPressEvent(QKeyEvent* Event)
{
    // Select-all marks the whole date, so the next digits write it from its first place.
    if (Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab || Event->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    bool cleared = false;
    QChar digit;
    const TKeyAdapter::TResult r = TKeyAdapter::Dispatch(
        *Event,
        [&](uint16_t& Key, TShiftState Shift) {
            if (OnKeyDown)
                OnKeyDown(this, Key, Shift);
            // Delete clears the whole date, not one character. OnKeyDown comes first and can
            // prevent this by changing Key.
            if (Key == VK_DELETE) {
                Key = 0;
                cleared = true;
            }
        },
        [&](QChar& Key) {
            if (OnKeyPress)
                OnKeyPress(this, Key);
            if (Key >= u'0' && Key <= u'9')
                digit = Key;
            // The character is zeroed in every case, so it is not typed as text; a digit is kept
            // aside and written below.
            Key = QChar();
        });
    Event->accept();
    if (cleared) {
        Clear_Date();
        ShowSilently(FStrDate);
        if (OnChange)
            OnChange(this);
    }
    if (!digit.isNull() && !isReadOnly()) {
        // the digit lands where the caret is, after a separator it stands before
        int p = (hasSelectedText() ? selectionStart() : cursorPosition()) + 1;
        // p counts places from 1, so 3 and 6 are the separators. With the caret at 2, p is 3 and
        // becomes 4: the digit goes to index 3, the first of the month.
        if (p == 3 || p == 6)
            ++p;
        if (p > 10)
            return;  // past the year: nowhere to write
        // p had to be worked out before this, because setText moves the caret to the end.
        if (text() != FStrDate)
            ShowSilently(FStrDate);
        FStrDate[p - 1] = digit;
        ShowSilently(FStrDate);
        // The caret steps over a separator and returns to the start after the last digit: p 2
        // gives 3, p 5 gives 6, p 10 gives 0, any other p itself.
        setCursorPosition(p == 2 || p == 5 ? p + 1 : p == 10 ? 0 : p);
        Check_Typed(false);
        if (OnChange)
            OnChange(this);
        return;
    }
    // Only keys without a character, such as the arrows, go on to QLineEdit; others could break
    // the ten-character shape.
    if (!r.KeyDownHandled && TKeyAdapter::KeyChar(*Event).isNull())
        QLineEdit::keyPressEvent(Event);
}

void TEditTarih::keyReleaseEvent(QKeyEvent* Event)
{
    TKeyAdapter::DispatchUp(*Event, [this](uint16_t& Key, TShiftState Shift) {
        if (OnKeyUp)
            OnKeyUp(this, Key, Shift);
    });
    QLineEdit::keyReleaseEvent(Event);
}

void TEditTarih::focusInEvent(QFocusEvent* Event)
{
    QLineEdit::focusInEvent(Event);
    // Entering with Tab selects the whole text; the caret goes to the first place instead, ready
    // for the day.
    deselect();
    ShowSilently(FStrDate);
    setCursorPosition(0);
    if (Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason && OnEnter)
        OnEnter(this);
}

void TEditTarih::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    // The box is not really left when the window changes or a popup opens, so the text is neither
    // tidied nor judged.
    if (Event->reason() == Qt::ActiveWindowFocusReason || Event->reason() == Qt::PopupFocusReason)
        return;
    const TDateTime d = Date();
    if (d != 0) {
        FStrDate = Shaped(d);
        ShowSilently(FStrDate);
    } else if (Value().isEmpty()) {
        Clear_Date();
    }
    // what cannot be read stays as typed, marked
    Check_Typed(true);
    if (OnExit)
        OnExit(this);
}

TDateTime TEditDate::Date_At_Least(TDateTime Least) const
{
    // A box without a date reads as 0, so it gives Least for any Least later than that.
    const TDateTime d = Date();
    return tarnZaman::Tarih_Karsilastir(d, Least) != tkKucuk ? d : Least;
}

void TEditDate::Raise_To(TDateTime Least)
{
    // Text marked invalid is left for the operator to correct instead of being overwritten; an
    // empty box takes Least.
    if (!Invalid() && tarnZaman::Tarih_Karsilastir(Date(), Least) == tkKucuk)
        SetDate(Least);
}

TEditDateTimePicker::TEditDateTimePicker(QWidget* Parent) : QToolButton(Parent)
{
    setArrowType(Qt::DownArrow);
    setFocusPolicy(Qt::NoFocus);
    FDate = Today();
    connect(this, &QToolButton::clicked, this, [this] { DropDown(); });
}

// The calendar has no parent that would delete it. The QPointer is null if it is already gone, and
// deleting null does nothing.
TEditDateTimePicker::~TEditDateTimePicker() { delete FCalendar.data(); }

void TEditDateTimePicker::DropDown()
{
    // One calendar at a time; eventFilter clears the pointer when it closes.
    if (FCalendar)
        return;
    FCalendar = new QCalendarWidget(nullptr);
    FCalendar->setWindowFlags(Qt::Popup);
    FCalendar->setAttribute(Qt::WA_DeleteOnClose);
    const QDate shown = ToQDate(FDate);
    FCalendar->setSelectedDate(shown.isValid() ? shown : ToQDate(Today()));
    connect(FCalendar, &QCalendarWidget::clicked, this, [this](QDate d) { Choose(d); });
    // One choice can send both signals. The second Choose finds the date unchanged, so OnChange
    // does not come twice.
    connect(FCalendar, &QCalendarWidget::activated, this, [this](QDate d) { Choose(d); });
    FCalendar->installEventFilter(this);
    // The popup opens under the lower left corner of the whole date box, not of the small button.
    const QWidget* anchor = parentWidget() ? parentWidget() : this;
    FCalendar->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    FCalendar->show();
}

void TEditDateTimePicker::CloseUp()
{
    if (FCalendar)
        FCalendar->close();
}

void TEditDateTimePicker::Choose(const QDate& Day)
{
    const TDateTime chosen = tarnZaman::EncodeDateTime(Day.year(), Day.month(), Day.day());
    const bool changed = chosen != FDate;
    FDate = chosen;
    // OnChange comes before the closing, so the edit already has the new date when OnCloseUp
    // returns the focus to it.
    if (changed && OnChange)
        OnChange(this);
    CloseUp();
}

bool TEditDateTimePicker::eventFilter(QObject* Watched, QEvent* Event)
{
    // Hiding covers every way of closing, with a day chosen or not.
    if (Watched == FCalendar && Event->type() == QEvent::Hide) {
        FCalendar->removeEventFilter(this);
        // Deleted later, because the calendar is still in the middle of handling this event.
        FCalendar->deleteLater();
        FCalendar = nullptr;
        if (OnCloseUp)
            OnCloseUp(this);
    }
    return QToolButton::eventFilter(Watched, Event);
}

TEditDate::TEditDate(QWidget* Parent) : QWidget(Parent)
{
    FDate = new TEditDateTimePicker(this);
    FEdit = new TEditTarih(this);
    // Undoes the fixed width of 65 set by TEditTarih's constructor, so that Relayout can size the
    // edit by its font.
    FEdit->setMinimumWidth(0);
    FEdit->setMaximumWidth(QWIDGETSIZE_MAX);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(FEdit);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAutoFillBackground(true);

    FEdit->OnChange = [this](QObject*) {
        if (OnChange)
            OnChange(this);
        FEdit->deselect();
    };
    FEdit->OnKeyDown = [this](QObject*, uint16_t& Key, TShiftState Shift) {
        if (OnKeyDown)
            OnKeyDown(this, Key, Shift);
    };
    FEdit->OnKeyPress = [this](QObject*, QChar& Key) {
        if (OnKeyPress)
            OnKeyPress(this, Key);
    };
    FEdit->OnKeyUp = [this](QObject*, uint16_t& Key, TShiftState Shift) {
        if (OnKeyUp)
            OnKeyUp(this, Key, Shift);
    };
    FEdit->OnEnter = [this](QObject*) {
        const TDateTime d = FEdit->Date();
        // The picker follows the edit's date here, so the calendar opens on it, or on today if
        // there is none.
        FDate->SetDate(d == 0 ? Today() : d);
        FEdit->deselect();
        if (OnEnter)
            OnEnter(this);
    };
    FEdit->OnExit = [this](QObject*) {
        // Focus that goes while the calendar is open has not left the control, so no exit is
        // reported.
        if (OnExit && !FDate->Calendar())
            OnExit(this);
    };
    FDate->OnChange = [this](QObject*) {
        // An equal date is not set again, which spares a needless OnChange.
        if (FDate->Date() != FEdit->Date())
            FEdit->SetDate(FDate->Date());
    };
    // queued: the closing popup hands the focus back to its window first
    FDate->OnCloseUp = [this](QObject*) {
        QMetaObject::invokeMethod(this, [this] { FEdit->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    };
    Relayout();
}

void TEditDate::SetDate(TDateTime Value)
{
    if (tarnZaman::Tarih_Karsilastir(Value, 0) != tkEsit) {
        FEdit->SetDate(Value);
        FDate->SetDate(Value);
    } else {
        FEdit->Clear_Date();
        FDate->SetDate(Today());
    }
}

void TEditDate::SetAyirac(QChar Value)
{
    if (Value != FEdit->Ayirac())
        FEdit->SetAyirac(Value);
}

QSize TEditDate::sizeHint() const
{
    // Measured with one digit more than a date has, plus 5 pixels, to leave some room around the
    // text.
    return {QFontMetrics(FEdit->font()).horizontalAdvance(QStringLiteral("000.00.0000")) + 5 + PickerWidth, BoxHeight};
}

void TEditDate::Relayout()
{
    // The resize below calls resizeEvent, which comes back here; the flag stops that loop.
    if (FInLayout)
        return;
    FInLayout = true;
    const int w = sizeHint().width() - PickerWidth;
    FEdit->setGeometry(0, 0, w, BoxHeight);
    // The button overlaps the edit by one pixel and is raised above it. If w is 75, it starts at
    // 74 and the whole control is 94 wide.
    FDate->setGeometry(w - 1, 0, PickerWidth, BoxHeight);
    FDate->raise();
    resize(w + PickerWidth, FEdit->height());
    FInLayout = false;
    // Called after the flag is cleared, so a resize made by the handler is laid out as well.
    if (OnSize)
        OnSize(this);
}

void TEditDate::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    Relayout();
}

void TEditDate::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange) {
        FEdit->setFont(font());
        FDate->setFont(font());
        // The width depends on the font, so a new font needs a new layout.
        Relayout();
    }
}
