#pragma once
// "Kişi Bilgisi": the person behind a passage of the live monitor, edited from there:
// names, contacts, PIN, cards, ban, special groups, access group and door rights. Made
// for one edit and freed afterwards; the node stays the caller's.

#include "app/TPickerDialog.h"
#include "model/TPersoneller.h"
#include "platform/Events.h"

class QCheckBox;
class QLabel;
class QToolButton;
class TDoorRightsGrid;
class TEdit;
class TFormMain;
class TMainClass;
class TMyComboBox;
class TNumberEdit;
class TTarnGrid;

class TFormMonitoringPerson : public TPickerDialog
{
public:
    using TPersonel = TPersoneller::TPersonel;

    TFormMonitoringPerson(TMainClass& Main, TFormMain* Form_Main, QWidget* Parent);

    // The node edited; the controls are filled from it.
    void Set_Node(TPersonel* Node);
    TPersonel* Node() const { return FNode; }

    // Fills the controls from the node, the change handlers silenced meanwhile.
    void Show_Person();
    // Every control into the node.
    void Read_Form();

    void Persons_Change();
    void Check_YasaklaMouseUp();
    void Combo_Gecis_GrubuSelect();
    void Btn_Kapilari_EsitleClick();
    // Special group N (0 to 3).
    void Btn_Ozel_Grup1Click(int N);
    void Btn_OkClick();
    void Grid_Person_Access_Group_Door_ListDblClick();
    void Grid_Person_Access_Group_Door_ListKeyDown(uint16_t& Key, TShiftState Shift);
    void Grid_Person_Access_Group_Door_ListExit();
    void Grid_Person_Access_Group_Door_ListGridSelectRow();
    void Grid_Person_Access_Group_Door_ListGridShowControl(QWidget* Control, int Col, int Row, bool& Show);
    void Grid_Person_Access_Group_Door_ListGridChanged(QWidget* Control, int Col, int Row, QString& Value);
    void Grid_Person_Access_Group_Door_ListGridChangedApply();

    TEdit* Edit_Ad = nullptr;
    TEdit* Edit_Soyad = nullptr;
    TEdit* Edit_Tel1 = nullptr;
    TEdit* Edit_Tel2 = nullptr;
    TEdit* Edit_EPosta = nullptr;
    TEdit* Edit_Sifre = nullptr;
    TNumberEdit* Edit_Kart_No = nullptr;
    TNumberEdit* Edit_Kart_No2 = nullptr;
    QCheckBox* Check_Yasakla = nullptr;
    QLabel* Label_Ozel_Grup[4];
    TMyComboBox* Combo_Ozel_Grup[4];
    QToolButton* Btn_Ozel_Grup[4];
    TMyComboBox* Combo_Gecis_Grubu = nullptr;
    QToolButton* Btn_Kapilari_Esitle = nullptr;
    TTarnGrid* Grid_Person_Access_Group_Door_List = nullptr;
    TDoorRightsGrid* Door_Rights = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    // The node is set and no filling runs: the change is the operator's.
    bool Changing();
    void Mark_Changed();
    void Fill_Door_Grid();

    TMainClass& FMain;
    TFormMain* FForm_Main = nullptr;
    TPersonel* FNode = nullptr;
    bool FLoading = false;
};
