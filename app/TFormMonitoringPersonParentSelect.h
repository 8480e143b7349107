#pragma once
// "Kişinin Kaydedileceği Konumu Seçiniz": where a card nobody holds is registered, an
// organisation, a folder or a vehicle group. The tree shows copies of the person tree's
// places, owned by the dialog: the persons page may reload its tree meanwhile, and the
// page's nodes keep their own tree-view nodes.

#include "app/TPickerDialog.h"
#include "model/TPersoneller.h"

#include <cstdint>

class QToolButton;
class TGradPanel;
class TMainClass;
class TTarnTreeView;

class TFormMonitoringPersonParentSelect : public TPickerDialog
{
public:
    using TPersonel = TPersoneller::TPersonel;

    TFormMonitoringPersonParentSelect(TMainClass& Main, QWidget* Parent);
    ~TFormMonitoringPersonParentSelect() override;

    // Fills the tree with the places and selects the one whose Code is Parent_Code (none
    // when it is gone), or the first for a Parent_Code below 1.
    void Fill_Tree(int64_t Parent_Code);
    // The place taken by "Tamam" or Enter; a copy that goes with the dialog.
    TPersonel* Chosen_Node() const { return FChosen_Node; }

    QWidget* Panel_Person_List = nullptr;
    TGradPanel* Panel_Person_Header = nullptr;
    QToolButton* Btn_Tree_Person_List_Expand = nullptr;
    QToolButton* Btn_Tree_Person_List_Collapse = nullptr;
    TTarnTreeView* Tree_Persons = nullptr;

    void Btn_Tree_Person_List_ExpandClick(QObject* Sender);
    void Btn_OkClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Panel_Person_ListResize();

    TMainClass& FMain;
    TPersoneller::TPersonelListesi FPlaces;
    TPersonel* FChosen_Node = nullptr;
};
