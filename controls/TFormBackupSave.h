#pragma once
// Writes a dated compressed copy of the file database into the backup folder.

#include "core/TTarnDialog.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;
class TSelectDirectory;
class TVeritabani;

class TFormBackupSave : public TTarnDialog
{
public:
    TFormBackupSave(TVeritabani& Database, QWidget* Parent = nullptr);

    QWidget* Panel_Form;
    QLineEdit* Edit_Konum;
    QPushButton* Btn_Arastir;
    QPushButton* Btn_Cikis;
    QPushButton* Btn_Yedek_Al;
    QProgressBar* Gosterge;
    QTimer* Timer_Yedekle;
    TSelectDirectory* SD;

    void Btn_ArastirClick();
    void Btn_Yedek_AlClick();
    void Timer_YedekleTimer();

protected:
    void showEvent(QShowEvent* e) override;

private:
    TVeritabani& FDatabase;
};
