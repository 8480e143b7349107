#pragma once
// The logged-in operator changes his own password and, unless he is an administrator,
// his user name. The current password is asked first: an unlocked station alone does
// not let anyone take the account over.

#include "core/TTarnDialog.h"

#include <QTimer>

class QLineEdit;
class QPushButton;
class TProgramUser;

class TFormPasswordChange : public TTarnDialog
{
public:
    explicit TFormPasswordChange(TProgramUser& Operator, QWidget* Parent = nullptr);

    static constexpr int MaxLength = 15;
    // The current password may be as long as the login takes.
    static constexpr int MaxCurrentLength = 20;

    QLineEdit* Edit_Mevcut_Sifre = nullptr;
    QLineEdit* Edit_Yeni_Kullanici_Adi = nullptr;
    QLineEdit* Edit_Yeni_Sifre = nullptr;
    QLineEdit* Edit_Yeni_Sifre_Tekrar = nullptr;
    QPushButton* Btn_Tamam = nullptr;
    QPushButton* Btn_Iptal = nullptr;
    QTimer Timer_Show;

    void Btn_TamamClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    TProgramUser& FOperator;
};
