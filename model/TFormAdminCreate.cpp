#include "model/TFormAdminCreate.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormAdminCreate::TFormAdminCreate(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Yönetici Hesabı Oluştur"));
    auto* info = new QLabel(QStringLiteral("Henüz yönetici hesabı yok. Yöneticinin kullanıcı adını ve şifresini giriniz."), this);
    info->setWordWrap(true);
    Edit_Kullanici_Adi = new QLineEdit(this);
    Edit_Kullanici_Adi->setMaxLength(15);
    Edit_Sifre = new QLineEdit(this);
    Edit_Sifre->setMaxLength(20);
    Edit_Sifre->setEchoMode(QLineEdit::Password);
    Edit_Sifre_Tekrar = new QLineEdit(this);
    Edit_Sifre_Tekrar->setMaxLength(20);
    Edit_Sifre_Tekrar->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Kullanıcı Adı"), Edit_Kullanici_Adi);
    form->addRow(QStringLiteral("Şifre"), Edit_Sifre);
    form->addRow(QStringLiteral("Şifre (Tekrar)"), Edit_Sifre_Tekrar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addWidget(info);
    v->addLayout(form);
    v->addWidget(buttons);
}
