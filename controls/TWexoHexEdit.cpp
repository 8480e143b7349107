/*
 * Filters typed keys down to hexadecimal digits and Backspace, and turns the text to upper case
 * after every change, however it was made.
 */
#include "controls/TWexoHexEdit.h"

#include "core/tarnStr.h"
#include "platform/TKeyAdapter.h"

#include <QKeyEvent>

TWexoHexEdit::TWexoHexEdit(QWidget* Parent) : QLineEdit(Parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { UpperCase(); });
}

void TWexoHexEdit::keyPressEvent(QKeyEvent* Event)
{
    bool discarded = false;
    TKeyAdapter::Dispatch(*Event, {}, [&](QChar& Key) {
        const char16_t c = Key.unicode();
        const bool hex = c == 8 || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
        if (hex && OnKeyPress)
            OnKeyPress(this, Key);
        // The handler can also drop an accepted character by setting it to null.
        discarded = !hex || Key.isNull();
    });
    if (!discarded)
        QLineEdit::keyPressEvent(Event);
}

void TWexoHexEdit::UpperCase()
{
    // Pasted text too, as an upper-case edit shows it.
    const QString upper = tarnStr::Buyuk_Harfe_Cevir(text());
    if (upper == text())
        return;
    const int p = cursorPosition();
    // This raises textChanged again; the nested call finds nothing to convert and returns. It also
    // moves the cursor, hence the saved position.
    setText(upper);
    setCursorPosition(p);
}
