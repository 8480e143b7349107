/*
 * Lets the operator choose the backup folder and then writes a dated copy of the database there.
 * The folder is kept in FDatabase.DBInfo.Backup_Folder, and the edit box only mirrors it.
 * Btn_Yedek_AlClick checks the folder, shrinks the dialog to a progress view and starts the
 * one-shot timer. Timer_YedekleTimer then checks again, writes the copy and closes the dialog.
 */
#include "controls/TFormBackupSave.h"

#include "controls/TSelectDirectory.h"
#include "core/TBackup.h"
#include "core/TPrivatePath.h"
#include "core/TVeritabani.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "platform/TMessageSink.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
// Works from the size the widget has at the call, so a dialog that was resized needs another call.
// A 450 by 129 dialog has its corner put 225 left of and 64 above the screen centre; without a
// primary screen it stays where it is.
void centre(QWidget* w)
{
    if (QScreen* s = QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
}
} // namespace

TFormBackupSave::TFormBackupSave(TVeritabani& Database, QWidget* Parent) : TTarnDialog(Parent), FDatabase(Database)
{
    setWindowTitle(QStringLiteral("Yedekle"));
    setFixedSize(450, 129);
    setStyleSheet(QStringLiteral("QDialog { background-color: #e7eff5; }"));
    Panel_Form = new QWidget(this);
    Panel_Form->setGeometry(0, 0, 450, 129);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Konum")));
    Edit_Konum = new QLineEdit;
    Edit_Konum->setReadOnly(true);
    // Shown, not typed: the folder is chosen with "Araştır"; the grey box and no caret say so.
    Edit_Konum->setFocusPolicy(Qt::NoFocus);
    {
        QPalette p = Edit_Konum->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        Edit_Konum->setPalette(p);
    }
    row->addWidget(Edit_Konum);
    Btn_Arastir = new QPushButton(QStringLiteral("Araştır"));
    Btn_Arastir->setToolTip(QStringLiteral("   Klasör Seç   "));
    row->addWidget(Btn_Arastir);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Btn_Cikis = new QPushButton(QStringLiteral("Çıkış"));
    Btn_Yedek_Al = new QPushButton(QStringLiteral("Yedekle"));
    // Keeps Enter from pressing whichever button Qt would otherwise treat as the dialog's default.
    for (QPushButton* b : {Btn_Arastir, Btn_Cikis, Btn_Yedek_Al})
        b->setAutoDefault(false);
    buttons->addWidget(Btn_Cikis);
    buttons->addWidget(Btn_Yedek_Al);
    auto* l = new QVBoxLayout(Panel_Form);
    l->addLayout(row);
    l->addLayout(buttons);
    Gosterge = new QProgressBar(this);
    Gosterge->hide();
    Timer_Yedekle = new QTimer(this);
    Timer_Yedekle->setInterval(10);
    Timer_Yedekle->setSingleShot(true);

    SD = new TSelectDirectory(this);
    SD->Title = QStringLiteral("Bir Klasör Seçiniz");
    connect(Btn_Arastir, &QPushButton::clicked, this, [this] { Btn_ArastirClick(); });
    connect(Btn_Cikis, &QPushButton::clicked, this, [this] { reject(); });
    connect(Btn_Yedek_Al, &QPushButton::clicked, this, [this] { Btn_Yedek_AlClick(); });
    connect(Timer_Yedekle, &QTimer::timeout, this, [this] { Timer_YedekleTimer(); });
}

void TFormBackupSave::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    centre(this);
    // Read at each show, so a folder changed since the last one appears.
    Edit_Konum->setText(FDatabase.DBInfo.Backup_Folder);
}

void TFormBackupSave::Btn_ArastirClick()
{
    SD->SelDir = Edit_Konum->text();
    if (!SD->Execute(this))
        return;
    // The choice is stored as soon as a folder is picked, not when a backup is made, so leaving
    // with "Çıkış" does not undo it.
    FDatabase.DBInfo.Backup_Folder = tarnStr::Slash_Ekle(SD->SelDir);
    FDatabase.SaveSettings();
    Edit_Konum->setText(FDatabase.DBInfo.Backup_Folder);
}

namespace {
const QString kNoFolder = QStringLiteral("Verilerin yedekleneceği konum bulunamadı!\rLütfen, yedeklerin alınacağı "
                                         "konumu \"Araştır\" butonu ile seçiniz.");
} // namespace

void TFormBackupSave::Btn_Yedek_AlClick()
{
    // Without a folder the dialog stays as it is, so the operator can choose one.
    if (tarnStr::Trim(FDatabase.DBInfo.Backup_Folder).isEmpty()) {
        TMessageSink::Current().Message(this, kNoFolder, QStringLiteral("Uyarı"), MB_ICONWARNING);
        return;
    }
    // The buttons go with the panel, so none of them can be clicked during the backup. The events
    // are processed before the timer starts so that the small view can be painted before the long
    // work begins.
    Panel_Form->hide();
    setFixedSize(346, 105);
    Gosterge->setGeometry(22, 22, 295, 30);
    centre(this);
    QCoreApplication::processEvents();
    Timer_Yedekle->start();
}

void TFormBackupSave::Timer_YedekleTimer()
{
    Timer_Yedekle->stop();
    const QString folder = tarnStr::Trim(FDatabase.DBInfo.Backup_Folder);
    QString target;
    if (!folder.isEmpty()) {
        TPrivatePath::MakeFolder(folder);
        target = TBackup::BackupFileName(tarnStr::Slash_Ekle(folder), tarnZaman::Now());
    }
    // Reached with a blank folder or when no file name came back. The size and panel that
    // Btn_Yedek_AlClick changed are put back so that another folder can be chosen.
    if (target.isEmpty()) {
        Gosterge->hide();
        setFixedSize(450, 129);
        Panel_Form->show();
        TMessageSink::Current().Message(this, kNoFolder, QStringLiteral("Uyarı"), MB_ICONWARNING);
        return;
    }
    bool done;
    {
        // The inner block ends the life of backup, which was given the progress bar, before the
        // dialog is hidden.
        TBackup backup(Gosterge);
        done = TBackup::SaveDatabase(FDatabase, target, backup);
    }
    hide();
    QCoreApplication::processEvents();
    // The dialog is already hidden here, so the message belongs to its parent window.
    if (done)
        TMessageSink::Current().Message(parentWidget(), QStringLiteral("Yedek alındı: ") + QDir::toNativeSeparators(target),
                                        QStringLiteral("Bilgi"), MB_ICONINFORMATION);
    accept();
}
