/*
 * Collects a password change and a card key as two optional halves and turns them into one byte
 * buffer. Each check box drives Check_Click, which enables the fields of its half, and Get_Pack
 * reads the same boxes to decide which halves to write. It reads the live widgets, so the pack has
 * to be taken before the dialog is shown again, as showEvent unchecks both boxes.
 */
#include "app/TFormDevicePassword.h"

#include "controls/TWexoHexEdit.h"
#include "core/TFIFOMini.h"
#include "core/tarnBytes.h"
#include "core/tarnCrypto.h"
#include "core/tarnStr.h"
#include "panel/TPanelDeviceInfo.h"
#include "platform/TFont.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormDevicePassword::TFormDevicePassword(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Şifre Girişi"));
    TFont f;
    f.Charset = TURKISH_CHARSET;
    setFont(f.ToQFont());

    Check_Device_Password = new QCheckBox(QStringLiteral("Cihaz şifresini değiştir"), this);
    Label_Old_Device_Password = new QLabel(QStringLiteral("Cihaz Şifresi"), this);
    Edit_Old_Device_Password = new QLineEdit(this);
    Label_New_Device_Password = new QLabel(QStringLiteral("Yeni Şifre"), this);
    Edit_Device_Password = new QLineEdit(this);
    Label_Device_Password = new QLabel(QStringLiteral("(Maks. 8-karakter)"), this);
    // Both edits exist before the filter is installed, since eventFilter compares the watched
    // object with these two pointers. The limit of 8 characters matches the 8-byte number that
    // Get_Pack writes for a password.
    for (QLineEdit* e : {Edit_Old_Device_Password, Edit_Device_Password}) {
        e->setMaxLength(8);
        e->setEchoMode(QLineEdit::Password);
        e->installEventFilter(this);
    }
    Check_Default_Key = new QCheckBox(QStringLiteral("Kart şifresini değiştir"), this);
    Label_Key = new QLabel(QStringLiteral("Kart Şifresi"), this);
    Edit_Default_Key = new TWexoHexEdit(this);
    Edit_Default_Key->setMaxLength(12);
    Label_Default_Key = new QLabel(QStringLiteral("(0..9, A..F arasında değerler giriniz)"), this);
    Btn_Ok = new QPushButton(QStringLiteral("Tamam"), this);
    Btn_Cancel = new QPushButton(QStringLiteral("İptal"), this);
    Btn_Ok->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(Check_Device_Password, 0, 0, 1, 3);
    grid->addWidget(Label_Old_Device_Password, 1, 0);
    grid->addWidget(Edit_Old_Device_Password, 1, 1);
    grid->addWidget(Label_New_Device_Password, 2, 0);
    grid->addWidget(Edit_Device_Password, 2, 1);
    grid->addWidget(Label_Device_Password, 2, 2);
    grid->addWidget(Check_Default_Key, 3, 0, 1, 3);
    grid->addWidget(Label_Key, 4, 0);
    grid->addWidget(Edit_Default_Key, 4, 1);
    grid->addWidget(Label_Default_Key, 5, 1, 1, 2);
    grid->setColumnMinimumWidth(1, 140);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Ok);
    buttons->addWidget(Btn_Cancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addSpacing(8);
    all->addLayout(buttons);
    setFixedSize(sizeHint());

    connect(Check_Device_Password, &QCheckBox::toggled, this, [this] { Check_Click(); });
    connect(Check_Default_Key, &QCheckBox::toggled, this, [this] { Check_Click(); });
    connect(Btn_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both boxes start unchecked and have sent no toggled signal yet, so without this call the
    // fields would start enabled.
    Check_Click();
}

// Each show starts with both halves off and the key field loaded again from the setting, so a key
// typed at an earlier show does not carry over.
void TFormDevicePassword::showEvent(QShowEvent* e)
{
    Check_Device_Password->setChecked(false);
    Check_Default_Key->setChecked(false);
    Edit_Device_Password->clear();
    // The station's card-key setting, not a key built into the program.
    Edit_Default_Key->setText(TPanelDeviceInfo::Default_Card_Key());
    Check_Click();
    // Puts the dialog's centre on that of the parent's window. With a centre of (800, 500) and a
    // dialog of 400 by 200, rect().center() is (199, 99) and the top left corner goes to (601,
    // 401).
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    QDialog::showEvent(e);
}

void TFormDevicePassword::Check_Click()
{
    const bool password = Check_Device_Password->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_Old_Device_Password, Edit_Device_Password,
                                                      Label_Device_Password, Label_Old_Device_Password,
                                                      Label_New_Device_Password})
        w->setEnabled(password);
    const bool key = Check_Default_Key->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_Default_Key, Label_Default_Key, Label_Key})
        w->setEnabled(key);
}

// The password edits take only characters 33 to 127 and Backspace.
bool TFormDevicePassword::eventFilter(QObject* Watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (Watched == Edit_Old_Device_Password || Watched == Edit_Device_Password)) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString text = k->text();
        // editing and moving keys; Esc and Enter belong to the dialog
        if (text.isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Escape ||
            k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            return false;
        const char16_t c = text.at(0).unicode();
        // Returning true swallows the key: a space (32) stops here, while an exclamation mark (33)
        // goes on to the edit.
        if (text.size() != 1 || c < 33 || c > 127)
            return true;
    }
    return QDialog::eventFilter(Watched, e);
}

void TFormDevicePassword::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Each flag is written even when its half is off, so a reader of the pack knows whether data
// follows. With only the card key checked the buffer holds false, true and the 6 key bytes.
TBytes TFormDevicePassword::Get_Pack() const
{
    TFIFOMini pack;
    const bool password = Check_Device_Password->isChecked();
    pack.Push_Bool(password);
    if (password) {
        pack.Push_UInt64(tarnCrypto::Convert_ASCII_To_UInt64(tarnStr::Bosluk_At(Edit_Old_Device_Password->text())));
        pack.Push_UInt64(tarnCrypto::Convert_ASCII_To_UInt64(tarnStr::Bosluk_At(Edit_Device_Password->text())));
    }
    const bool key = Check_Default_Key->isChecked();
    pack.Push_Bool(key);
    if (key) {
        TBytes bytes = tarnBytes::NewBytes(6, 0, tarnBytes::HexToBytes(Edit_Default_Key->text()));
        // Fixes the length at 6 whatever was typed, so a short entry cannot shorten the pack.
        bytes.resize(6);
        pack.Push(bytes);
    }
    return pack.Buffer;
}
