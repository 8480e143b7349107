#pragma once
// Writes a dated compressed copy of the file database into the backup folder.

#include <QDialog>
#include <functional>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;
class TVeritabani;

class TFormBackupSave : public QDialog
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
    // The folder picker; tests answer in its place. Empty: nothing chosen.
    std::function<QString(const QString& Start)> SelectFolder;

    void Btn_ArastirClick();
    void Btn_Yedek_AlClick();
    void Timer_YedekleTimer();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TVeritabani& FDatabase;
};
