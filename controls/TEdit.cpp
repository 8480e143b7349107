/*
 * Runs each key through the OnKeyDown and OnKeyPress handlers before the line edit sees it, and
 * reports real focus changes through OnEnter and OnExit. Printable characters are inserted here,
 * in the forced letter case; other keys go on to QLineEdit unless a handler took them.
 */
#include "controls/TEdit.h"

#include "core/tarnStr.h"
#include "platform/TKeyAdapter.h"

#include <QFocusEvent>

void TEdit::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    QChar typed;
    const TKeyAdapter::TResult r = TKeyAdapter::Dispatch(
        *Event,
        [this](uint16_t& Key, TShiftState Shift) {
            if (OnKeyDown)
                OnKeyDown(this, Key, Shift);
        },
        [this, &typed](QChar& Key) {
            if (OnKeyPress)
                OnKeyPress(this, Key);
            // Taken after the handler, so a character it replaced is the one inserted.
            typed = Key;
        });
    const QChar original = TKeyAdapter::KeyChar(*Event);
    Event->accept();
    // The test uses the original character, not the handler's. A dropped letter thus ends here
    // instead of falling through to QLineEdit, which would insert it. Control characters, below
    // 32, go on.
    if (!original.isNull() && original.unicode() >= 32) {
        // a handler may have replaced the character; a zeroed one is dropped
        if (!r.KeyPressHandled && !isReadOnly())
            insert(CharCase == ecUpperCase   ? tarnStr::Buyuk_Harfe_Cevir(QString(typed))
                   : CharCase == ecLowerCase ? tarnStr::Kucuk_Harfe_Cevir(QString(typed))
                                             : QString(typed));
        return;
    }
    if (!r.KeyDownHandled && !r.KeyPressHandled)
        QLineEdit::keyPressEvent(Event);
}

void TEdit::focusInEvent(QFocusEvent* Event)
{
    QLineEdit::focusInEvent(Event);
    // Switching windows or closing a popup also moves the focus, but does not count as entering
    // the box.
    if (Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason && OnEnter)
        OnEnter(this);
}

void TEdit::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    if (Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason && OnExit)
        OnExit(this);
}
