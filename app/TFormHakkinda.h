#pragma once
// The about box: product and version, the operating system and the machine's memory,
// and a link to the product's web address.

#include "core/TTarnDialog.h"
#include "core/tarnSistem.h"

#include <functional>

class QLabel;
class QPushButton;

class TFormHakkinda : public TTarnDialog
{
public:
    explicit TFormHakkinda(QWidget* Parent = nullptr);

    // The web address, scrambled as stored.
    static constexpr const char* Web_Address = "86C5C5C4F4E2B3B3C4B7E4C594E5B7A395C69497C48795";

    QLabel* Image_Product = nullptr;
    QLabel* Image_Side = nullptr;
    QLabel* Label_Web = nullptr;
    QLabel* Label_Version = nullptr;
    QLabel* Label_Sistem_Adi = nullptr;
    QLabel* Label_Hafiza_Kapasitesi = nullptr;
    QLabel* Label_Hafiza_Boslugu = nullptr;
    QPushButton* Btn_OK = nullptr;

    // Where the memory figures come from; tests hand their own.
    std::function<TBellekDurumu()> Memory_Status = &tarnSistem::Bellek_Durumu;

    void FormShow();
    void WebLabelClick();
    // Kilobytes of a byte count as the labels show them: grouped, at most two fraction
    // digits, neither rounded nor padded.
    static QString KB_Text(double Bytes);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};
