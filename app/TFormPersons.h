#pragma once
// The persons page: the organisation tree (organisations, folders, persons and vehicle
// groups) with its operations and search, and the details of the selected person or vehicle
// group: cards, special groups, pictures, vehicles, door rights and passages. Every change
// needs the operator's right to change persons, checked in each handler.

#include "controls/TBaseMenuForm.h"
#include "model/TPersoneller.h"
#include "platform/TPen.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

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
class TDoorRightsGrid;
class TEditDate;
class TFormMain;
class TGradPanel;
class TInvalidMark;
class TMainClass;
class TMyComboBox;
class TNumberEdit;
class TPersonelEI;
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
    // A pending change is checked and saved first: a failed save keeps the page, and so
    // does a card warning once (saved all the same), the card box focused.
    bool Form_Ayrilabilir() override;
    void Form_KeyDown(uint16_t& Key, TShiftState Shift) override;

    // Whether the logged-in operator may change persons.
    bool Edit_Right() const;
    static bool Edit_Right(TMainClass& Main);
    TPersoneller::TPersonel* Person_Of(const TTreeNode* Node) const;
    // This page's tree node of a person, its back link set to it. The doors page fills its
    // person list from the same persons and points their links into that list.
    TTreeNode* Node_Of(TPersoneller::TPersonel* P);

    // ---- Page frame, organisation tree and search (TFormPersons_Tree.cpp)
    void Btn_RefreshClick();
    // Saves the previous node when changed, then shows the new one.
    void Tree_PersonsSelected(TTreeNode* Node, TTreeNode* Previous);
    // Selects the node of that code and kind, shows it and focuses the tree.
    void Select_Node(int64_t Code, uint8_t Group_Type);
    void Show_Counts();
    // Loads the tree, selects the first person or vehicle group and shows it.
    void Load_Page();
    // The tree menu's items for a node; none: a click on empty space of the tree.
    void Update_Person_Menu(TTreeNode* Node);
    // The two door-rights items, set for the selected node as the menu opens.
    void Update_Access_Items(TTreeNode* Node);
    void Btn_Form_HiddenClick();
    void Btn_Tree_Person_List_ExpandClick();
    void Tree_PersonsHitTests(TMouseButton Button, int X, int Y, unsigned HitTest);
    void Tree_PersonsKeyDown(uint16_t& Key, TShiftState Shift);
    void Tree_PersonsMouseMove(int X, int Y);
    void Tree_PersonsEdited(TTreeNode* Node, QString& Text);
    void Tree_PersonsDrop(TTarnTreeView* Source, TTreeNode* Src_Node, TTreeNode* Dst_Node);
    void MenuItem_Organizasyon_OlusturClick();
    void MenuItem_Klasor_EkleClick();
    void MenuItem_Arac_Grubu_EkleClick();
    void MenuItem_Kisi_EkleClick();
    void MenuItem_Kisileri_Ice_AktarClick();
    // Starts the person import below the node.
    void Start_Import(TTreeNode* Node);
    // The import driver of the last import, freed before the next one.
    std::unique_ptr<TPersonelEI> Import_Driver;
    void MenuItem_KesClick();
    void MenuItem_KopyalaClick();
    void MenuItem_YapistirClick();
    void MenuItem_Kapilari_YapistirClick();
    void MenuItem_Ozel_Gruplari_YapistirClick();
    void MenuItem_SilClick();
    void MenuItem_Yeniden_AdlandirClick();
    // A person asked for by the input dialog "Personel Ekle", added below the selected
    // organisation or folder.
    void Add_Person_Dialog();
    // Whether Source may be moved onto Target, and where: 3 first child of Target,
    // 4 before Target.
    bool Check_Person_Drop(TTreeNode* Source, TTreeNode* Target, int& Mode) const;
    // Moves Source onto Target as Check_Person_Drop places it; every save in one
    // transaction. False when refused or when a save failed (the page is then reloaded).
    bool Move_Person_Node(TTreeNode* Source, TTreeNode* Target);
    void Edit_SearchBoxInvokeSearch(const QString& Text);
    void ListBox_SearchClick(int Index);
    // Detaches (False) or attaches the tree's selection handler.
    void Set_Events(bool Attach);
    int Events_Off = 0;
    // Empties the page state (flags, clipboard, hovered node).
    void Reset_State();
    // The selected organisation or folder a node may be added below; else the warning
    // that fits (no node selected, or Refused) and null.
    TPersoneller::TPersonel* Add_Parent(const QString& Refused);
    // The common end of the adds: the stored node put in the tree and selected; Edit
    // starts the editing of its name.
    void Show_New_Node(TPersoneller::TPersonel* Node, bool Edit);
    // The selected person or vehicle group takes what Take copies from the clipboard's
    // node, and is saved at once by being selected again.
    void Paste_Into_Selected(
        const std::function<void(TPersoneller::TPersonel& Target, const TPersoneller::TPersonel& Source)>& Take);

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
    // An edit of the shown node: copied into its object, the save button enabled.
    void Persons_Change();
    void Btn_Ozel_GrupClick(int N);
    void Btn_Add_CarClick();
    void Btn_Delete_CarClick();
    // Double click or Enter on the vehicle grid: the current row's vehicle, or a new one.
    void Grid_AraclarDblClick();
    // The picture of the vehicle in that row of the vehicle grid (the empty one without).
    void Show_Car_Picture(int Row);
    // A picture file for the person (Car: the vehicle of the current row), stored at once.
    void Choose_Picture(bool Car);
    void MenuItem_Kisi_Resmini_SilClick();
    void MenuItem_Arac_Resmini_SilClick();
    void Btn_RaporlaClick();
    // The node's passages between the two dates while their tab is shown; else an empty grid.
    void Load_Person_Logs(TTreeNode* Node);
    void Show_Person_Card(TPersoneller::TPersonel* Node);
    void Show_Car_Card(TPersoneller::TPersonel* Node);
    void Show_Special_Groups(TPersoneller::TPersonel* Node);
    void Read_Special_Groups(TPersoneller::TPersonel* Node);

    // The vehicle dialog (no vehicle: a new one) and the special-group dialog (group 0..3);
    // each True when confirmed.
    std::function<bool(TPersoneller::TPersonel* Group, TPersoneller::TAracBilgisi* Car)> Car_Dialog;
    std::function<bool(int N)> Special_Group_Dialog;
    // Asks for a picture file; empty when none was chosen.
    std::function<QString()> OPD;
    // The pens of the two picture frames, as the mouse sets them.
    TPen Pen_Kisi_Resim;
    TPen Pen_Arac_Resim;
    // False without the right to change persons: the picture frames ignore the mouse.
    bool Picture_Mouse = true;
    QImage Image_Empty_Person;
    QImage Image_Empty_Car;

    // ---- Access group and door rights (TFormPersons_DoorRights.cpp)
    void Load_Access_Group_Combo();
    // Sets the combo and the door grid for a person or vehicle group.
    void Show_Access_Group(TPersoneller::TPersonel* Node);
    void Combo_Gecis_GrubuSelect();
    void Grid_Person_Access_Group_Door_ListDblClick();
    void Grid_Person_Access_Group_Door_ListKeyDown(uint16_t& Key, TShiftState Shift);
    void Grid_Person_Access_Group_Door_ListGridShowControl(QWidget* Control, int Col, int Row, bool& Show);
    void Grid_Person_Access_Group_Door_ListGridChanged(QWidget* Control, int Col, int Row, QString& Value);
    void Grid_Person_Access_Group_Door_ListGridChangedApply();
    // Both items of the grid's menu: "Kopyala" remembers the row, "Yapıştır" lays it over the row.
    void MenuItem_Copy_Grid_Person_Access_Group_Door_ListClick(QObject* Sender);
    void MenuItem_Kapilari_EsitleClick();
    void MenuItem_Go_To_Access_GroupClick();
    // The copied door entry: a copy, so that it outlives the person it came from.
    std::unique_ptr<TAccessGroups::TAccessGroupDoor> Copied_Door;
    // The door grid's editing, shared with the monitor's person dialog.
    TDoorRightsGrid* Door_Rights = nullptr;
    // An own door entry changed: the grid marked, the save button enabled.
    void Door_Entry_Changed();

    // What the person card's text boxes take; a longer stored text is shown whole.
    static constexpr int Name_Length = 30, Phone_Length = 30, Mail_Length = 50;
    // Whether a name typed into the tree fits the Ad and Soyad boxes; when not, the
    // editor is marked with a balloon saying so.
    bool Tree_PersonsEditCheck(TTreeNode* Node, const QString& Text);
    std::unique_ptr<TInvalidMark> Name_Mark;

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
    // "Kes" and "Kopyala": the selected node waits for a paste.
    void Take_To_Clipboard(bool Cut);

    TMainClass& FMain;
    QPointer<TFormMain> FForm_Main;
};
