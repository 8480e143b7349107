/*
 * Lets the logged-in operator replace his password and user name in one step. Each show starts
 * Timer_Show, which fills in the name and empties the password fields; Btn_TamamClick then checks
 * the input, writes it into the operator object and saves that. A failed check shows a message,
 * puts the focus on the field concerned and leaves the dialog open. The operator object is held by
 * reference and must outlive the dialog, so a failed save has to put the old values back into it.
 */
#include "app/TFormPasswordChange.h"

#include "core/tarnEkran.h"
#include "core/tarnStr.h"
#include "model/TPasswordRule.h"
#include "model/TProgramUser.h"
#include "platform/TMessageSink.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Length caps what can be typed: the current password gets 20 characters and the new ones 15, so a
// current password longer than the new limit can still be entered.
QLineEdit* Password_Edit(QWidget* Parent, const char* Name, int Length)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Name);
    e->setMaxLength(Length);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

TFormPasswordChange::TFormPasswordChange(TProgramUser& Operator, QWidget* Parent)
    : TTarnDialog(Parent), FOperator(Operator)
{
    setObjectName("FormPasswordChange");
    setWindowTitle(QStringLiteral("Şifre Değiştir"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Edit_Mevcut_Sifre = Password_Edit(this, "Edit_Mevcut_Sifre", MaxCurrentLength);
    Edit_Yeni_Kullanici_Adi = new QLineEdit(this);
    Edit_Yeni_Kullanici_Adi->setObjectName("Edit_Yeni_Kullanici_Adi");
    Edit_Yeni_Kullanici_Adi->setMaxLength(MaxLength);
    Edit_Yeni_Sifre = Password_Edit(this, "Edit_Yeni_Sifre", MaxLength);
    Edit_Yeni_Sifre_Tekrar = Password_Edit(this, "Edit_Yeni_Sifre_Tekrar", MaxLength);

    auto* form = new QGridLayout;
    const std::pair<QString, QLineEdit*> rows[] = {{QStringLiteral("Mevcut Şifre"), Edit_Mevcut_Sifre},
                                                   {QStringLiteral("Kullanıcı Adı"), Edit_Yeni_Kullanici_Adi},
                                                   {QStringLiteral("Şifre"), Edit_Yeni_Sifre},
                                                   {QStringLiteral("Şifre Tekrar"), Edit_Yeni_Sifre_Tekrar}};
    int row = 0;
    for (const auto& [caption, edit] : rows) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        form->addWidget(label, row, 0);
        form->addWidget(edit, row, 1);
        ++row;
    }
    Btn_Tamam = new QPushButton(QStringLiteral("Tamam"), this);
    Btn_Tamam->setObjectName("Btn_Tamam");
    // Enter presses Tamam from any field. With autoDefault left on, İptal would take over the
    // default role whenever it had the focus.
    Btn_Tamam->setDefault(true);
    Btn_Iptal = new QPushButton(QStringLiteral("İptal"), this);
    Btn_Iptal->setObjectName("Btn_Iptal");
    Btn_Iptal->setAutoDefault(false);
    connect(Btn_Tamam, &QPushButton::clicked, this, [this] { Btn_TamamClick(); });
    connect(Btn_Iptal, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_Tamam);
    buttons->addWidget(Btn_Iptal);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    setMinimumWidth(320);

    // The single shot lets the fields be filled from the event loop after showEvent has returned.
    // Doing it at each show, not once in the constructor, wipes passwords typed during an earlier
    // one.
    Timer_Show.setInterval(1);
    Timer_Show.setSingleShot(true);
    connect(&Timer_Show, &QTimer::timeout, this, [this] {
        // no password is shown: the operator types the current one and the new one
        Edit_Yeni_Kullanici_Adi->setText(FOperator.User_Name);
        Edit_Mevcut_Sifre->clear();
        Edit_Yeni_Sifre->clear();
        Edit_Yeni_Sifre_Tekrar->clear();
        Edit_Mevcut_Sifre->setFocus();
    });
}

void TFormPasswordChange::showEvent(QShowEvent* e)
{
    TTarnDialog::showEvent(e);
    tarnEkran::Form_Pozisyonu(this);
    Timer_Show.start();
}

// The checks run in a fixed order: new password, current password, user name. FOperator is not
// touched until all three have passed.
void TFormPasswordChange::Btn_TamamClick()
{
    auto error = [this](const QString& Text) {
        TMessageSink::Current().Message(this, Text, QStringLiteral("Uyarı"), MB_ICONERROR);
    };
    // The trimmed copies are what is compared and later stored, not the raw text of the fields.
    const QString password = tarnStr::Trim(Edit_Yeni_Sifre->text());
    const QString again = tarnStr::Trim(Edit_Yeni_Sifre_Tekrar->text());
    // the same length rule as for a new account; the name and the current password stay
    const QString problem = password.isEmpty() || password != again ? QStringLiteral("Hatalı şifre girişi!")
                                                                    : Password_Problem(password, again);
    if (!problem.isEmpty()) {
        error(problem);
        Edit_Yeni_Sifre->clear();
        Edit_Yeni_Sifre_Tekrar->clear();
        Edit_Yeni_Sifre->setFocus();
        return;
    }
    // The typed password is checked against the stored hash. On failure only this field is
    // emptied, so the new pair need not be typed again.
    if (!TProgramUser::Verify_Password(tarnStr::Trim(Edit_Mevcut_Sifre->text()), FOperator.Password_Hash)) {
        error(QStringLiteral("Hatalı şifre girişi!"));
        Edit_Mevcut_Sifre->clear();
        Edit_Mevcut_Sifre->setFocus();
        return;
    }
    const QString name = tarnStr::Trim(Edit_Yeni_Kullanici_Adi->text());
    // The lookup runs only for a changed name, so keeping the present one is not taken for a
    // duplicate; an empty name is refused before any lookup.
    if (name.isEmpty() || (name != tarnStr::Trim(FOperator.User_Name) && FOperator.User_Name_Exists(name))) {
        error(QStringLiteral("Lütfen, geçerli bir kullanıcı adı giriniz.!"));
        Edit_Yeni_Kullanici_Adi->setFocus();
        return;
    }
    // what was not stored does not stay in memory either
    const QString oldName = FOperator.User_Name, oldHash = FOperator.Password_Hash;
    // Save() takes no arguments, so the new values must be in the object before the call. The old
    // hash is kept beside the old name so that a hash replaced during a failed save is undone too.
    FOperator.User_Name = name;
    FOperator.User_Password = password;
    bool saved = false;
    try {
        saved = FOperator.Save();
    } catch (...) {
        // The rollback comes before the rethrow: whoever catches the exception finds the operator
        // as he was, with no plain password left in the object.
        FOperator.User_Name = oldName;
        FOperator.Password_Hash = oldHash;
        FOperator.User_Password.clear();
        throw;
    }
    // A save that reports failure gets the same rollback, and the dialog stays open with the typed
    // text still in its fields.
    if (!saved) {
        FOperator.User_Name = oldName;
        FOperator.Password_Hash = oldHash;
        FOperator.User_Password.clear();
        return;
    }
    // Hiding takes the dialog away before the message appears, but does not make the result
    // Accepted; accept() does that once the message call has returned.
    hide();
    TMessageSink::Current().Message(this, QStringLiteral("Kullanıcı bilgileriniz başarıyla değiştirildi"),
                                    QStringLiteral("Uyarı"), MB_ICONINFORMATION);
    accept();
}
