#pragma once
// Import dialog: the operator opens a file, looks at its first lines, links its
// columns to fields by clicking the column titles, and starts the import, which hands
// every line to the owner's row handler.
#include "core/TTarnDialog.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class TExportImport;
class TOpenDialog;
class TWexoListView;

class TFormImport : public TTarnDialog {
public:
    TFormImport(TExportImport& Export_Import, QWidget* Parent = nullptr);

    TExportImport& Export_Import;
    QWidget* Panel_Main = nullptr;
    QLineEdit* Edit_Dosya = nullptr;
    QPushButton* Btn_Arastir = nullptr;
    QComboBox* Combo_Separator = nullptr;
    QCheckBox* Check_Ilk_Satir_Basliklari_Icerir = nullptr;
    TWexoListView* ListeView_Bakis = nullptr;
    QLabel* Label_Aciklama = nullptr;
    QProgressBar* Gosterge = nullptr;
    QPushButton* Btn_Tamam = nullptr;
    QPushButton* Btn_Iptal = nullptr;
    TOpenDialog* OD = nullptr;
    QMenu* Popup_Cols = nullptr;

    void Btn_ArastirClick();
    // Reads the named file and shows its first lines with the column titles.
    void Dosya_Yukle();
    // Opens the column menu for a column of the preview.
    void Sutun_Sec(int Column);
    void Btn_TamamClick();
    // Hands every data line to the row handler.
    void Ice_Aktar();

    // Lines handed to the row handler (the title line taken off when titles are included).
    const QStringList& Veri_Satirlari() const { return FSatirlar; }
    const QStringList& Basliklar() const { return FBasliklar; }
    bool Aktariliyor() const { return FAktariliyor; }

    // A close asked for while the import runs stops it and waits for it to return.
    void done(int Result) override;
    // Only "Devam >>" ends the dialog as done: Enter without it does nothing.
    void accept() override {}

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QStringList FSatirlar;
    QStringList FBasliklar;
    int FSecilen_Sutun = -1;
    bool FDur = false;
    bool FAktariliyor = false;
    int FBekleyen_Sonuc = -1;

    void Sutun_Bagla(int Column, const QString& Alan_Adi);
};
