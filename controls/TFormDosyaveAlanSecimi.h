#pragma once
// Export dialog: the operator chooses the fields (in file column order) and the target
// file; "Aktar" lets the owner's export handler fill the columns and writes the file.
#include "core/TTarnDialog.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class TExportImport;
class TSaveDialog;

class TFormDosyaveAlanSecimi : public TTarnDialog {
public:
    TFormDosyaveAlanSecimi(TExportImport& Export_Import, QWidget* Parent = nullptr);

    TExportImport& Export_Import;
    QGroupBox* GroupBox_Alanlar = nullptr;
    QListWidget* ListBox_Alanlar = nullptr;
    QListWidget* ListBox_Secilmis_Alanlar = nullptr;
    QPushButton* Btn_Aktar = nullptr;
    QPushButton* Btn_Tumunu_Aktar = nullptr;
    QPushButton* Btn_Geri_Al = nullptr;
    QPushButton* Btn_Tumunu_Geri_Al = nullptr;
    QProgressBar* Gosterge = nullptr;
    QLineEdit* Edit_Dosya = nullptr;
    QPushButton* Btn_Arastir = nullptr;
    QPushButton* Btn_Tamam = nullptr;
    QPushButton* Btn_Iptal = nullptr;
    TSaveDialog* SD = nullptr;

    // Moves the selected entries of Kaynak, in list order, to the end of Hedef.
    static void Secilenleri_Tasi(QListWidget* Kaynak, QListWidget* Hedef);

    void Btn_ArastirClick();
    void Btn_TamamClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool FCalisiyor = false;
};
