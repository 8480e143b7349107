/*
 * Combo boxes that select by item text and pass their keys to handlers before using them. PassKey
 * decides whether a key goes on to Qt's own handling, and the editors accept what they stop so
 * that it does not travel to the parent widget. TMyComboBox remembers the item selected before the
 * current one, while TWexoComboBox::SetText can turn an unknown text into an item and reuse that
 * item for the next one.
 */
#include "controls/TMyComboBox.h"

#include "core/tarnStr.h"
#include "platform/TKeyAdapter.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>

namespace {

// Runs the key rules of a box; true when the box should still do its own handling.
bool PassKey(QKeyEvent* Event, const std::function<void(uint16_t&, TShiftState)>& Down,
             const std::function<void(QChar&)>& Press)
{
    const TKeyAdapter::TResult r = TKeyAdapter::Dispatch(*Event, Down, Press);
    const bool typesChar = !TKeyAdapter::KeyChar(*Event).isNull();
    // A key taken in Down still goes on when it types a character and Press left that character
    // alone. A key without a character is stopped by Down.
    return !(r.KeyPressHandled || (r.KeyDownHandled && !typesChar));
}

// Selects the first item whose text equals Value exactly; -1 and no change when none.
int SelectExact(QComboBox& Box, const QString& Value)
{
    for (int i = 0; i < Box.count(); ++i)
        if (Box.itemText(i) == Value) {
            // Qt raises activated for the user's choices only, so a selection made here runs
            // neither OnSelect nor OnSelected.
            Box.setCurrentIndex(i);
            return i;
        }
    return -1;
}

QString MatchKey(const QString& S) { return tarnStr::Buyuk_Harfe_Cevir(tarnStr::Bosluk_At(S)); }

}  // namespace

TMyComboBox::TMyComboBox(QWidget* Parent) : QComboBox(Parent)
{
    // Called from a constructor, so an override in a derived class does not run here.
    Loaded();
}

void TMyComboBox::Loaded()
{
    if (parentWidget())
        FPriorItemIndex = ItemIndex();
    connect(this, &QComboBox::activated, this, [this] { Selected(); });
}

void TMyComboBox::Selected()
{
    if (OnSelect)
        OnSelect(this);
    if (OnSelected)
        OnSelected(this, FPriorItemIndex);
    // Moved on after the handlers: when the user goes from item 2 to item 5, OnSelected gets 2,
    // and 5 is kept for the next time.
    FPriorItemIndex = ItemIndex();
}

int TMyComboBox::SetValue(const QString& Value) { return SelectExact(*this, Value); }

TGridComboBox::TGridComboBox(QWidget* Parent) : TMyComboBox(Parent) {}

void TGridComboBox::keyPressEvent(QKeyEvent* Event)
{
    auto press = [this](QChar& Key) {
        if (OnKeyPress)
            OnKeyPress(this, Key);
    };
    if (PassKey(Event, {}, press))
        TMyComboBox::keyPressEvent(Event);
    else
        Event->accept();
}

void TGridComboBox::focusOutEvent(QFocusEvent* Event)
{
    TMyComboBox::focusOutEvent(Event);
    // Opening the drop-down list or switching windows also takes the focus, but the cell is not
    // being left then.
    if (Event->reason() == Qt::PopupFocusReason || Event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (OnExit)
        OnExit(this);
}

void TGridComboBox::wheelEvent(QWheelEvent* Event) { Event->accept(); }

int TGridComboBoxEx::SetValue(const QString& Value) { return SelectExact(*this, Value); }

TWexoComboBox::TWexoComboBox(QWidget* Parent) : QComboBox(Parent) {}

void TWexoComboBox::SetText(const QString& Value)
{
    if (Value == Text())
        return;
    if (isEditable())
        setEditText(Value);
    int i = -1;
    // Both sides go through MatchKey, a looser comparison than the exact one in SelectExact.
    const QString key = MatchKey(Value);
    for (int k = 0; k < count() && i < 0; ++k)
        if (MatchKey(itemText(k)) == key)
            i = k;
    // A matching item wins whether or not automatic text is on. With it off, an unknown text
    // leaves the selection as it was.
    if (!FAutomaticText.Enabled || i >= 0) {
        if (i >= 0)
            setCurrentIndex(i);
        return;
    }
    if (FOncekiYer >= 0 && FOncekiYer < count()) {
        // In append mode the automatic item belongs at the end. If it is item 2 of five, it is
        // removed and the new text is added as item 4.
        if (FOncekiYer != count() - 1 && FAutomaticText.Position() < 0) {
            removeItem(FOncekiYer);
            addItem(Value);
            FOncekiYer = count() - 1;
            setCurrentIndex(FOncekiYer);
            return;
        }
        // Overwritten in place, so the list does not grow by one item for each unknown text.
        setItemText(FOncekiYer, Value);
    } else {
        // A position past the items turns into append mode, and stays so for later calls.
        if (FAutomaticText.Position() >= count())
            FAutomaticText.SetPosition(-1);
        if (FAutomaticText.Position() < 0) {
            addItem(Value);
            FOncekiYer = count() - 1;
        } else {
            insertItem(FAutomaticText.Position(), Value);
            FOncekiYer = FAutomaticText.Position();
        }
    }
    setCurrentIndex(FOncekiYer);
}

void TWexoComboBox::keyPressEvent(QKeyEvent* Event)
{
    auto down = [this](uint16_t& Key, TShiftState Shift) {
        if (OnKeyDown)
            OnKeyDown(this, Key, Shift);
    };
    auto press = [this](QChar& Key) {
        if (OnKeyPress)
            OnKeyPress(this, Key);
    };
    const bool pass = PassKey(Event, down, press);
    // The handlers have run by now, so a read-only box still reports its keys and just does
    // nothing with them itself.
    if (pass && !FReadOnly && Event->key() != Qt::Key_Tab && Event->key() != Qt::Key_Backtab)
        QComboBox::keyPressEvent(Event);
    else if (Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab)
        Event->ignore();  // focus still moves on
    else
        Event->accept();
}

void TWexoComboBox::wheelEvent(QWheelEvent* Event)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, TKeyAdapter::ShiftState(Event->modifiers(), Event->buttons()), Event->angleDelta().y(),
                     Event->position().toPoint(), handled);
    // With the wheel switched off, turns still scroll the list while it is open. A stopped turn is
    // accepted so that it does not scroll the parent.
    if (handled || (!FMouseWheel && !view()->isVisible())) {
        Event->accept();
        return;
    }
    QComboBox::wheelEvent(Event);
}
