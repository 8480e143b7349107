#pragma once
// The persons page: the organisation tree (organisations, folders, persons and vehicle
// groups) with its operations and search, and the details of the selected person or vehicle
// group: cards, special groups, pictures, vehicles, door rights and passages. Every change
// needs the operator's right to change persons, checked in each handler.

#include "controls/TBaseMenuForm.h"
#include "model/TPersoneller.h"

#include <QPointer>

#include <functional>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TBalloonHint;
class TEditDate;
class TFormMain;
class TGradPanel;
class TMainClass;
class TMyComboBox;
class TNumberEdit;
class TTarnGrid;
class TTarnPopupControl;
class TTarnSearchBox;
class TTarnTreeView;
class TTreeNode;

class TFormPersons : public TBaseMenuForm
{
public:
    TFormPersons(TMainClass& Main, TFormMain* Form_Main, QWidget* AOwner = nullptr);
    ~TFormPersons() override;

    // TBaseMenuForm
    void Form_Yerlestir(QWidget* AHost, TChangeEvent AOnChange) override;
    void Form_Hazirla() override;
    void Form_Goster() override;
    void Form_Gizle() override;
    void Form_KeyDown(uint16_t& Key, TShiftState Shift) override;

    // Whether the logged-in operator may change persons.
    bool Edit_Right() const;
    TPersoneller::TPersonel* Person_Of(const TTreeNode* Node) const;

    // ---- Page frame, organisation tree and search (TFormPersons_Tree.cpp)
    void Btn_RefreshClick();
    // Saves the previous node when changed, then shows the new one.
    void Tree_PersonsSelected(TTreeNode* Node, TTreeNode* Previous);
    // Selects the node of that code and kind, shows it and focuses the tree.
    void Select_Node(int64_t Code, uint8_t Group_Type);
    void Show_Counts();

    // ---- Person and vehicle-group details (TFormPersons_Details.cpp)
    // Fills the details area from a tree node (none: hidden).
    void Show_Node(TTreeNode* Node);
    // Saves the node when the save button is enabled.
    void Save_If_Changed(TTreeNode* Node);
    void Btn_Save_PersonClick();
    // The card-number check with its warnings; also used by the monitor's person dialog.
    static bool Kart_Kontrol(TMainClass& Main, QWidget* Owner, TPersoneller::TPersonel* Node,
                             TPersoneller::TAracBilgisi* Car);
    void Load_Special_Groups();
    // Shows and enables the details' editing controls by the operator's right.
    void Apply_Edit_Rights(bool Editing);

    // ---- Access group and door rights (TFormPersons_DoorRights.cpp)
    void Load_Access_Group_Combo();
    // Sets the combo and the door grid for a person or vehicle group.
    void Show_Access_Group(TPersoneller::TPersonel* Node);
    void Combo_Gecis_GrubuSelect();
    void Grid_Person_Access_Group_Door_ListDblClick();
    void Grid_Person_Access_Group_Door_ListKeyDown(uint16_t& Key, TShiftState Shift);
    void Grid_Person_Access_Group_Door_ListGridShowControl(QWidget* Control, int Col, int Row, bool& Show);
    void Grid_Person_Access_Group_Door_ListGridChanged(QWidget* Control, int Col, int Row, QString& Value);
    // Both items of the grid's menu: "Kopyala" remembers the row, "Yapıştır" lays it over the row.
    void MenuItem_Copy_Grid_Person_Access_Group_Door_ListClick(QObject* Sender);
    void MenuItem_Kapilari_EsitleClick();
    void MenuItem_Go_To_Access_GroupClick();
    // The persons-edit right and an access-group tree to edit against.
    bool Door_Rights_Editable() const;
    // The copied door entry: a copy, so that it outlives the person it came from.
    std::unique_ptr<TAccessGroups::TAccessGroupDoor> Copied_Door;
    // The grid of the group's door entries with the node's own values; empty without both.
    void Fill_Door_Grid(TPersoneller::TPersonel* Node, TAccessGroups::TAccessGroup* Group);
    // The selected node's own entry for the row's door entry.
    TAccessGroups::TAccessGroupDoor* Own_Door_Entry(int Row) const;
    void Door_Entry_Changed();

    // State
    bool Persons_Changed = false;
    bool Titles_Changed = false;
    bool Loading = false;
    TTreeNode* Clipboard = nullptr;
    bool Clipboard_Cut = false;
    TTreeNode* Hovered_Node = nullptr;

    // title and top bar
    QFrame* Panel_Form;
    QLabel* Label_Title;
    QToolButton* Btn_Form_Hidden;
    QWidget* Panel_Ust;
    QToolButton* Btn_Save_Person;
    TTarnSearchBox* Edit_SearchBox;
    TTarnPopupControl* IPopup_Search;
    QListWidget* ListBox_Search;
    QLabel* Label_Finded_Count;
    // left column
    QSplitter* Splitter_Body;
    QWidget* Panel_Person_List;
    TGradPanel* Panel_Person_Header;
    QToolButton* Btn_Add_Person;
    QToolButton* Btn_Tree_Person_List_Expand;
    QToolButton* Btn_Refresh;
    TTarnTreeView* Tree_Persons;
    TBalloonHint* Balloon_Persons;
    // tree menu
    QMenu* Popup_Tree_Persons;
    QAction* MenuItem_Organizasyon_Olustur;
    QAction* MenuItem_Kisi_Ekle;
    QAction* MenuItem_Arac_Grubu_Ekle;
    QAction* MenuItem_Klasor_Ekle;
    QAction* MenuItem_Kisileri_Ice_Aktar;
    QAction* MenuItem_Kapilari_Esitle;
    QAction* MenuItem_Go_To_Access_Group;
    QAction* MenuItem_Kes;
    QAction* MenuItem_Kopyala;
    QMenu* MenuItem_Yapistir_Menu;
    QAction* MenuItem_Yapistir;
    QAction* MenuItem_Kapilari_Yapistir;
    QAction* MenuItem_Ozel_Gruplari_Yapistir;
    QAction* MenuItem_Sil;
    QAction* MenuItem_Yeniden_Adlandir;

    // details area: shown for a person or a vehicle group only
    QWidget* Panel_Middle_Body;
    QStackedWidget* Card_Panel;
    // person card
    QWidget* Card_Person;
    QFrame* Shape_Kisi_Resim;
    QLabel* Image_Kisi_Resim;
    QLineEdit* Edit_Ad;
    QLineEdit* Edit_Soyad;
    QLineEdit* Edit_Tel1;
    QLineEdit* Edit_Tel2;
    QLineEdit* Edit_EPosta;
    QLineEdit* Edit_Sifre;
    QLabel* Label_Kart_Id1;
    TNumberEdit* Edit_Kart_No;
    TNumberEdit* Edit_Kart_No2;
    QCheckBox* Check_Yasakla;
    QMenu* Popup_Person_Picture;
    QAction* MenuItem_Kisi_Resmini_Sil;
    // vehicle card
    QWidget* Card_Cars;
    TTarnGrid* Grid_Araclar;
    QToolButton* Btn_Add_Car;
    QToolButton* Btn_Delete_Car;
    QFrame* Shape_Arac_Resim;
    QLabel* Image_Arac_Resim;
    QMenu* Popup_Car_Picture;
    QAction* MenuItem_Arac_Resmini_Sil;
    // special groups
    QWidget* Panel8;
    QLabel* Label_Ozel_Grup[4];
    TMyComboBox* Combo_Ozel_Grup[4];
    QToolButton* Btn_Ozel_Grup[4];
    // tabs: door rights and passages
    QTabWidget* PageControl_Personel;
    QWidget* TabSheet_Kapi_Bilgileri;
    QWidget* TabSheet_Gecis_Hareketleri;
    QLabel* Label_Access_Group;
    TMyComboBox* Combo_Gecis_Grubu;
    QToolButton* Btn_Kapilari_Esitle;
    TTarnGrid* Grid_Person_Access_Group_Door_List;
    QMenu* Popup_Door_List;
    QAction* MenuItem_Copy_Grid_Person_Access_Group_Door_List;
    QAction* MenuItem_Paste_Grid_Person_Access_Group_Door_List;
    TEditDate* Edit_Begin_Time;
    TEditDate* Edit_End_Time;
    QToolButton* Btn_Raporla;
    TTarnGrid* Grid_Log_List;

private:
    void Build();
    // Each part of the page wires its own controls and menus.
    void Build_Tree();
    void Build_Details();
    void Build_Door_Rights();

    TMainClass& FMain;
    QPointer<TFormMain> FForm_Main;
};
