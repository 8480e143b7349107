#pragma once
// "Özel Gruplar": the title and the entries of one of the four special groups. Entries
// are written as soon as they are named or deleted; the title only on OK.

#include "app/TPickerDialog.h"
#include "model/TDepartmanlar.h"

class QLabel;
class QToolButton;
class TEdit;
class TMainClass;
class TTarnGrid;

class TFormOzelGruplar : public TPickerDialog
{
public:
    // The form for special group Grup_No (0 to 3) of Departmanlar, filled with its title
    // and entries.
    TFormOzelGruplar(TDepartmanlar& Departmanlar, int Grup_No, QWidget* Parent = nullptr);

    // Runs the dialog for special group N (0 to 3). On OK the title is stored ("Özel Grup"
    // and the group's number when left empty) and every entry is read again; True then.
    static bool Ozel_Grup_Duzenle(TMainClass& Main, QWidget* Owner, int N);

    QLabel* Label_Grup_Adi = nullptr;
    TEdit* Edit_Ozel_Grup_Baslik_Adi = nullptr;
    TTarnGrid* Grid_Grup_Listesi = nullptr;
    QToolButton* Btn_Add = nullptr;
    QToolButton* Btn_Delete = nullptr;

    int Grup_No() const { return FGrup_No; }

    void Btn_AddClick();
    void Btn_DeleteClick();
    void Grid_Grup_ListesiDblClick();
    void Grid_Grup_ListesiGridChanged(int Row, const QString& Value);
    void Grid_Grup_ListesiGridChangedApply(int Row);

    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TDepartmanlar::TOzelGrup* Entry_Of(int Row) const;

    TDepartmanlar& FDepartmanlar;
    int FGrup_No;
};
