#pragma once
// The print range dialog: the printer, all pages, a range or the ticked pages, and the
// number of copies. On OK it marks the pages visible or not and records the choice.
#include "core/TTarnDialog.h"
#include "report_engine/TPrinterReportControl.h"

#include <QLineEdit>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

// An edit that takes digits and Backspace only; other typed characters vanish.
class TDigitEdit : public QLineEdit
{
public:
    explicit TDigitEdit(const QString& Text, QWidget* Parent = nullptr) : QLineEdit(Text, Parent) {}

protected:
    void keyPressEvent(QKeyEvent* Event) override;
};

class TFormPrinterReportSettings : public TTarnDialog
{
public:
    explicit TFormPrinterReportSettings(QWidget* Parent = nullptr);

    void SetReportControl(TPrinterReportControl* PrinterRptControl, POldSettings OldSettings);
    void Yazdirilacak_Sayfalari_Belirle();

    // The digits of a text as a number; Empty when there are none, the largest 32-bit
    // number when they name a greater one.
    static int32_t Digits_Number(const QString& Text, int32_t Empty);

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* Combo_Yazicilar = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* Radio_Tumu = nullptr;
    QRadioButton* Radio_Sayfa = nullptr;
    QRadioButton* Radio_Secim = nullptr;
    QLabel* Label2 = nullptr;
    TDigitEdit* Edit_Ilk_No = nullptr;
    QLabel* Label3 = nullptr;
    TDigitEdit* Edit_Son_No = nullptr;
    QListWidget* CheckList_Sayfalar = nullptr;
    QLabel* Label5 = nullptr;
    TDigitEdit* Edit_Kopya = nullptr;
    QPushButton* BtnTamam = nullptr;
    QPushButton* BtnIptal = nullptr;

    bool PreviewMode = true;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void Radio_TumuClick();
    void Radio_SayfaClick();
    void Radio_SecimClick();
    void BtnTamamClick();
    void Fill_Pages(bool SelectFirst);

    TPrinterReportControl* FRpt = nullptr;
    POldSettings FOldSetttings = nullptr;
    int32_t FAktifYazici = -1;
    bool FShown = false;
};
