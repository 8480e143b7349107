/*
 * Declares the backup dialog, which swaps its input panel for a progress bar while the copy is
 * made.
 */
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

    QWidget* Panel_Form = nullptr;
    QLineEdit* Edit_Konum = nullptr;
    QPushButton* Btn_Arastir = nullptr;
    QPushButton* Btn_Cikis = nullptr;
    QPushButton* Btn_Yedek_Al = nullptr;
    QProgressBar* Gosterge = nullptr;
    QTimer* Timer_Yedekle = nullptr;
    TSelectDirectory* SD = nullptr;

    void Btn_ArastirClick();
    void Btn_Yedek_AlClick();
    // Runs from Timer_Yedekle, once Btn_Yedek_AlClick has prepared the progress view.
    void Timer_YedekleTimer();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Held by reference, so the database must outlive the dialog.
    TVeritabani& FDatabase;
};
