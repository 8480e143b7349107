/*
 * Restores FileName over the database as soon as the dialog is shown. showEvent starts a one-shot
 * timer, whose handler runs the restore, keeps the outcome in Result and closes the dialog, so
 * FileName must be set before showing.
 */
#include "controls/TFormBackupLoad.h"

#include "core/TBackup.h"
#include "core/TVeritabani.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

TFormBackupLoad::TFormBackupLoad(TVeritabani& Database, QWidget* Parent) : TTarnDialog(Parent), FDatabase(Database)
{
    setWindowTitle(QStringLiteral("Yedek Aç"));
    setFixedSize(363, 75);
    setStyleSheet(QStringLiteral("QDialog { background-color: #e7eff5; }"));
    Gosterge = new QProgressBar(this);
    Gosterge->setGeometry(22, 22, 319, 30);
    Gosterge->hide();
    Timer_Yedek_Ac = new QTimer(this);
    Timer_Yedek_Ac->setInterval(10);
    Timer_Yedek_Ac->setSingleShot(true);
    connect(Timer_Yedek_Ac, &QTimer::timeout, this, [this] { Timer_Yedek_AcTimer(); });
}

void TFormBackupLoad::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    Timer_Yedek_Ac->start();
}

void TFormBackupLoad::Timer_Yedek_AcTimer()
{
    Timer_Yedek_Ac->stop();
    {
        TBackup backup(Gosterge);
        Result = TBackup::LoadDatabase(FDatabase, FileName, backup);
    }
    hide();
    QCoreApplication::processEvents();
    // Accepts after a failed restore too: the caller learns the outcome from Result, not from the
    // dialog code.
    accept();
}
