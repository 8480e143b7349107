#pragma once
// An edit for hexadecimal texts: typed characters other than 0-9, A-F, a-f and
// Backspace are dropped without a sound; the text shows in upper case.
#include "platform/Events.h"

#include <QLineEdit>

class TWexoHexEdit : public QLineEdit {
public:
    explicit TWexoHexEdit(QWidget* Parent = nullptr);

    // Called for the characters the filter lets through.
    TKeyPressEvent OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void UpperCase();
};
