#pragma once
// The one-time creation of the administrator, offered while Users holds none.

#include "model/TProgramUser.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>

class TFormAdminCreate : public QDialog
{
public:
    explicit TFormAdminCreate(QWidget* Parent = nullptr);

    // The longest name and password the login window takes.
    static constexpr int MaxNameLength = 15;
    static constexpr int MaxPasswordLength = 20;
    // The first administrator's password is as long as any operator's.
    static constexpr int MinPasswordLength = TProgramUser::MinPasswordLength;

    QLineEdit* Edit_Kullanici_Adi;
    QLineEdit* Edit_Sifre;
    QLineEdit* Edit_Sifre_Tekrar;
    // "typed/limit" beside each field, kept up to date while typing.
    QLabel* Label_Kullanici_Adi_Uzunluk;
    QLabel* Label_Sifre_Uzunluk;
    QLabel* Label_Sifre_Tekrar_Uzunluk;

    // After a refused try: the name stays, both passwords are cleared.
    void Clear_Passwords();
    // Why the typed entry cannot make the administrator; empty when it can.
    QString Entry_Problem() const;

protected:
    // A refused entry is told over this window, which stays open in front of the operator.
    void done(int Result) override;
};
