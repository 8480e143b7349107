#pragma once
// The base of every dialog of the station: Esc closes it and Enter confirms it, but
// only once no control of it still uses the key (an open cell editor, a shown search
// popup, a dropped-down combo list take the first Esc themselves). Esc is looked at
// before the focused control sees it, as the original's key preview did, so an edit
// that swallows Esc for itself never keeps its window open.
#include <QDialog>

class QWidget;

class TTarnDialog : public QDialog {
public:
    explicit TTarnDialog(QWidget* Parent = nullptr, Qt::WindowFlags Flags = {});

    // True when no control of Frm uses Esc now, so the window may close.
    static bool Form_Kapansin(const QWidget* Frm);
    // The window's normal close request, when it may close now.
    static void Form_Kapat(QWidget* Frm);
    // Form_Kapat(Frm) for Esc (27); any other key does nothing.
    static void Form_Kapat(QWidget* Frm, int Key);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    // The application's filter is installed by this constructor, so a subclass's
    // override already runs while the subclass builds its controls: the control
    // pointers it compares Watched with must start out null.
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // Whether Esc may close this dialog at all (a dialog without a way to cancel says no).
    virtual bool EscapeCloses() const { return true; }
};
