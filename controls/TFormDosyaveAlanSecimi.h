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
    QGroupBox* GroupBox_Alanlar;
    QListWidget* ListBox_Alanlar;
    QListWidget* ListBox_Secilmis_Alanlar;
    QPushButton* Btn_Aktar;
    QPushButton* Btn_Tumunu_Aktar;
    QPushButton* Btn_Geri_Al;
    QPushButton* Btn_Tumunu_Geri_Al;
    QProgressBar* Gosterge;
    QLineEdit* Edit_Dosya;
    QPushButton* Btn_Arastir;
    QPushButton* Btn_Tamam;
    QPushButton* Btn_Iptal;
    TSaveDialog* SD;

    // Moves the selected entries of Kaynak, in list order, to the end of Hedef.
    static void Secilenleri_Tasi(QListWidget* Kaynak, QListWidget* Hedef);

    void Btn_ArastirClick();
    void Btn_TamamClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool FCalisiyor = false;
};
