#pragma once
// The one-time creation of the administrator, offered while Users holds none.

#include <QDialog>
#include <QLineEdit>

class TFormAdminCreate : public QDialog
{
public:
    explicit TFormAdminCreate(QWidget* Parent = nullptr);

    QLineEdit* Edit_Kullanici_Adi;
    QLineEdit* Edit_Sifre;
    QLineEdit* Edit_Sifre_Tekrar;
};
