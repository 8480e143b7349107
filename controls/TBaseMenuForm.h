#pragma once
// Base of the pages the main window shows inside itself. A page is a hidden window
// whose content lies on one panel named "panel_form"; placing the page moves that
// panel into the host's panel.
#include "platform/Events.h"

#include <QFrame>
#include <QPointer>
#include <QStyle>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

class TBaseMenuForm : public QWidget {
public:
    // The host's change notification: Sender the page, Flags the change flags, Data
    // an optional object (the key data with flag 0x0200).
    using TChangeEvent = std::function<void(QObject* Sender, uint16_t Flags, QObject* Data)>;

    explicit TBaseMenuForm(QWidget* AOwner = nullptr);
    ~TBaseMenuForm() override;

    virtual void Form_Yerlestir(QWidget* AHost, TChangeEvent AOnChange);
    virtual void Form_Hazirla() = 0;
    virtual void Form_Goster();
    virtual void Form_Gizle();
    // Asked before another page is shown or the pages are hidden: False keeps this page
    // shown as it is (it told the operator why).
    virtual bool Form_Ayrilabilir() { return true; }
    virtual void Form_KeyDown(uint16_t& Key, TShiftState Shift) = 0;

    void Degisiklik_Bildir(QObject* Sender, uint16_t Flags, QObject* Data);
    QFrame* PagePanel() const { return FPanel; }
    // Frees the panel, wherever it stands, while the page is whole. Every page's
    // destructor begins with it, and a host calls it before it frees its own children:
    // the panel's controls must not outlive the page's handlers, nor go before them.
    void Release_Panel();

    // Parts every page's panel begins with: a flat picture button of the tool bars, and
    // the title bar with the page's caption and its close button.
    static QToolButton* Speed_Button(QWidget* Parent, const char* Name, const QString& Hint,
                                     QStyle::StandardPixmap Picture);
    static QWidget* Title_Bar(QWidget* Parent, const QString& Caption, const QString& Close_Hint, QLabel*& Label,
                              QToolButton*& Close);
    // A flat text button of a tool bar, at least Height high.
    static QToolButton* Text_Button(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint,
                                    int Height);

protected:
    // The page's panel, filling the page while it stands alone, and the column its parts
    // go in (Margin on every side).
    QFrame* Make_Page_Panel(int Margin, QVBoxLayout*& Column);

private:
    QFrame* Find_Panel() const;

    QPointer<QFrame> FPanel;
    TChangeEvent FOnChange;
};
