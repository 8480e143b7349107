/*
 * Asks for a name and a password typed twice, and lets the dialog end as accepted once the entry
 * passes the checks. OK leads through accept to done, which asks Entry_Problem; a refusal shows
 * the reason, clears the passwords and keeps the window open. Nothing is stored here: the caller
 * reads the fields after acceptance.
 */
#include "model/TFormAdminCreate.h"
#include "model/TPasswordRule.h"

#include "core/tarnStr.h"
#include "platform/TMessageSink.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The field refuses what goes past its limit; the count beside it shows why.
QLineEdit* limitedEdit(QWidget* Parent, int Limit, bool Password, QLabel*& Count)
{
    auto* e = new QLineEdit(Parent);
    e->setMaxLength(Limit);
    if (Password)
        e->setEchoMode(QLineEdit::Password);
    Count = new QLabel(Parent);
    Count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the widest text, such as 15/15, is reserved at once so the columns do not shift
    // while typing. One arg call fills both places, since they carry the same number.
    Count->setMinimumWidth(Count->fontMetrics().horizontalAdvance(QStringLiteral("%1/%1").arg(Limit)));
    // The capture copies the label pointer, not the reference parameter, so it stays valid after
    // this function returns.
    auto show = [e, Count, Limit] { Count->setText(QStringLiteral("%1/%2").arg(e->text().size()).arg(Limit)); };
    QObject::connect(e, &QLineEdit::textChanged, Count, show);
    // Called once by hand, because textChanged has not fired yet and the label would stay empty
    // until the first key.
    show();
    return e;
}

} // namespace

TFormAdminCreate::TFormAdminCreate(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Yönetici Hesabı Oluştur"));
    auto* info = new QLabel(QStringLiteral("Henüz yönetici hesabı yok. Yöneticinin kullanıcı adını ve şifresini giriniz."), this);
    info->setWordWrap(true);
    Edit_Kullanici_Adi = limitedEdit(this, MaxNameLength, false, Label_Kullanici_Adi_Uzunluk);
    Edit_Sifre = limitedEdit(this, MaxPasswordLength, true, Label_Sifre_Uzunluk);
    Edit_Sifre_Tekrar = limitedEdit(this, MaxPasswordLength, true, Label_Sifre_Tekrar_Uzunluk);
    auto* form = new QGridLayout;
    const struct {
        QString Caption;
        QLineEdit* Edit;
        QLabel* Count;
    } rows[] = {{QStringLiteral("Kullanıcı Adı"), Edit_Kullanici_Adi, Label_Kullanici_Adi_Uzunluk},
                {QStringLiteral("Şifre"), Edit_Sifre, Label_Sifre_Uzunluk},
                {QStringLiteral("Şifre (Tekrar)"), Edit_Sifre_Tekrar, Label_Sifre_Tekrar_Uzunluk}};
    int row = 0;
    for (const auto& r : rows) {
        form->addWidget(new QLabel(r.Caption, this), row, 0);
        form->addWidget(r.Edit, row, 1);
        form->addWidget(r.Count, row, 2);
        ++row;
    }
    auto* hint = new QLabel(QStringLiteral("Şifre en az %1 karakter olmalıdır.").arg(MinPasswordLength), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addWidget(info);
    v->addLayout(form);
    v->addWidget(hint);
    v->addWidget(buttons);
    setMinimumWidth(360);
}

void TFormAdminCreate::Clear_Passwords()
{
    Edit_Sifre->clear();
    Edit_Sifre_Tekrar->clear();
    Edit_Sifre->setFocus();
}

QString TFormAdminCreate::Entry_Problem() const
{
    // Texts are judged trimmed, so a field of blanks counts as empty. The comparison with the
    // repeated password gets trimmed texts as well.
    const QString name = tarnStr::Trim(Edit_Kullanici_Adi->text());
    const QString password = tarnStr::Trim(Edit_Sifre->text());
    if (name.isEmpty() || password.isEmpty())
        return QStringLiteral("Kullanıcı adı ve şifre boş olamaz!");
    return Password_Problem(password, tarnStr::Trim(Edit_Sifre_Tekrar->text()));
}

void TFormAdminCreate::done(int Result)
{
    // accept and reject both end here, so the check cannot be passed by with the Enter key.
    // Cancelling is not checked.
    if (Result == QDialog::Accepted) {
        const QString problem = Entry_Problem();
        if (!problem.isEmpty()) {
            TMessageSink::Current().Beep(MB_ICONWARNING);
            TMessageSink::Current().Message(this, problem, QStringLiteral("Uyarı"), MB_ICONWARNING);
            Clear_Passwords();
            Edit_Sifre->setFocus();
            // Leaving without calling QDialog::done is what keeps the dialog running.
            return;
        }
    }
    QDialog::done(Result);
}
