#pragma once
// Restores a chosen backup over the file database, with a progress bar.

#include "core/TTarnDialog.h"

class QProgressBar;
class QTimer;
class TVeritabani;

class TFormBackupLoad : public TTarnDialog
{
public:
    TFormBackupLoad(TVeritabani& Database, QWidget* Parent = nullptr);

    // The backup file the operator picked.
    QString FileName;
    QProgressBar* Gosterge = nullptr;
    QTimer* Timer_Yedek_Ac = nullptr;
    bool Result = false;

    void Timer_Yedek_AcTimer();
    // The backup folder's files for the open-file box.
    static QString Filter() { return QStringLiteral("Yedek Dosyaları (*.ZDC *.zdc)"); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    TVeritabani& FDatabase;
};
