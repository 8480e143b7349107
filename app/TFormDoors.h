#pragma once
// The doors page: the door tree (plans, folders, door regions and doors bound to panel
// readers) with its editing, the access-group tree, the search over both trees and the
// persons, and the list of the places a door is used. Every change of the door tree is
// saved at once; the operator's right to change doors is checked in every handler.

#include "controls/TBalloonHint.h"
#include "controls/TBaseMenuForm.h"
#include "model/TAccessGroups.h"
#include "model/TDoors.h"

#include <QFrame>
#include <QPointer>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolButton;
class TFormDeviceSelect;
class TFormMain;
class TGradPanel;
class TMainClass;
class TTarnGrid;
class TTarnPopupControl;
class TTarnSearchBox;
class TTarnTreeView;
class TTreeNode;

class TFormDoors : public TBaseMenuForm
{
public:
    TFormDoors(TMainClass& Main, TFormMain* Form_Main, QWidget* AOwner = nullptr);
    ~TFormDoors() override;

    // TBaseMenuForm
    void Form_Yerlestir(QWidget* AHost, TChangeEvent AOnChange) override;
    void Form_Hazirla() override;
    void Form_Goster() override;
    void Form_Gizle() override;
    void Form_KeyDown(uint16_t& Key, TShiftState Shift) override;

    void Load_Door_Tree();
    void Load_Access_Group_Tree();
    void Load_Person_List();
    void Select_Group_Persons_Node(int64_t Code);
    // Selects the door's node, runs the selection's update and focuses the tree.
    void Select_Door(int64_t Door_Code);
    // Detaches (False) or attaches the selection handlers of the trees.
    void Set_Events(bool Attach);
    void Set_Active_Tab(int Index);

    // Whether the logged-in operator may change the door tree; the access-group tree.
    bool Door_Right() const;
    bool Access_Right() const;
    TDoors::TDoor* Door_Of(const TTreeNode* Node) const;

    // Page handlers
    void Btn_Save_DoorClick();
    void Btn_Form_HiddenClick();
    void Btn_Tree_Door_List_ExpandClick();
    void Btn_Tree_Access_Groups_List_ExpandClick();
    void Edit_SearchBoxInvokeSearch(const QString& Text);
    void ListBox_SearchClick(int Index);
    // "Kapı`nın Kullanıldığı Yerler": the access-tree entries of the door.
    void Door_Used_Places(const TDoors::TDoor* Door);

    // Door tree
    void Update_Door_Menu(TTreeNode* Node);
    void Tree_Door_ListSelected(TTreeNode* Node);
    void Tree_Door_ListKeyDown(uint16_t& Key, TShiftState Shift);
    void Tree_Door_ListMouseMove(int X, int Y);
    void Tree_Door_ListContextMenu(QPoint Pos);
    void MenuItem_Plan_OlusturClick();
    void MenuItem_Klasor_EkleClick();
    void MenuItem_Kapi_Bolgesi_EkleClick();
    void MenuItem_Kapi_EkleClick();
    void MenuItem_Yeniden_AdlandirClick();
    void MenuItem_SilClick();
    void MenuItem_KesClick();
    void MenuItem_KopyalaClick();
    void MenuItem_YapistirClick();
    void MenuItem_Cihaza_GitClick();
    void Set_Direction(int Direction);
    void Rename_Door(TTreeNode* Node, QString& Text);
    // Whether Source may be dropped onto Target, and where: 3 first child of Target,
    // 4 before Target.
    bool Check_Door_Drop(TTreeNode* Source, TTreeNode* Target, int& Mode) const;
    // Moves or copies Source to Target as Check_Door_Drop places it; every save in one
    // transaction. False when refused or when a save failed (the tree is then reloaded).
    bool Move_Door_Node(TTreeNode* Source, TTreeNode* Target, bool Move);
    // The name a copy of Source gets under Parent (its source's parent: a new name).
    QString Copy_Name(const TDoors::TDoor* Source, bool Same_Parent) const;
    void Tree_Door_ListDrop(TTarnTreeView* Source, TTreeNode* Src_Node, TTreeNode* Dst_Node);

    // Access tree selection: the tab, the grid or persons list, the menu.
    void Tree_Access_Groups_ListSelected(TTreeNode* Node);

    // ---- Door list and opening times (TFormDoors_DoorList.cpp)
    void Show_Door_Node(TTreeNode* Node);
    // Saves the doors edited since the last save; False when one could not be saved.
    bool Apply_Door_Changes();
    void MenuItem_Saatleri_YapistirClick();
    // The door grid's row of Door shows its name, direction and reader again.
    void Refresh_Door_Row(const TDoors::TDoor* Door);
    // In-place editing of the opening times follows the operator's door right.
    void Apply_Door_Rights();
    // The door of a data row of Grid_Door_List; null for a row without a live door.
    TDoors::TDoor* Row_Door(int Row) const;
    void Show_Opening_Times(const TDoors::TDoor* Door);
    // Grid_Week_Days back into the selected node's door.
    void Read_Opening_Times();
    // A time window typed end first is taken the other way round; the balloon under its
    // cell says so.
    void Tell_Exchanged_Window(TTarnGrid* Grid, int Col, int Row, const QString& Typed);
    // Binds the door of a row to another reader through the reader picker.
    void Change_Door_Reader(int Row);
    // The picker's panel and reader into Door; no picker: the door loses its reader.
    static void Bind_Reader(TDoors::TDoor* Door, const TFormDeviceSelect* Pick);
    // Saves the door of a row (the selected node's for a row without one); a failed save
    // keeps it marked, keeps Btn_Save_Door enabled and warns.
    bool Apply_Door_Row(int Row);
    void Grid_Door_ListDblClick();
    void Grid_Door_ListKeyDown(uint16_t& Key, TShiftState Shift);
    void Grid_Door_ListShowControl(QWidget* Control, int Col, int Row, bool& Show);
    void Grid_Door_ListChanged(QWidget* Control, int Col, int Row, QString& Value);
    void Grid_Door_ListSelectRow(int Old_Row, int New_Row);
    void Grid_Week_DaysKeyDown(uint16_t& Key, TShiftState Shift);
    // The tree, the opening times and the door menu follow a row of the grid.
    void Follow_Door_Row(int Row);
    bool Save_Door_Edit(TDoors::TDoor* Door);
    // Some door or access entry is still marked changed.
    bool Edits_Pending() const;
    // the row the door grid's apply event saved during the row change under way
    int Door_Row_Applied = -1;
    QMenu* Popup_Week_Days = nullptr;
    QAction* MenuItem_Week_Days_Copy = nullptr;
    QAction* MenuItem_Week_Days_Paste = nullptr;

    // ---- Access-group tree editing (TFormDoors_AccessTree.cpp)
    void Update_Access_Menu(TTreeNode* Node);
    // The access tree's keys; the access grid hands the keys it does not use here.
    void Tree_Access_Groups_ListKeyDown(uint16_t& Key, TShiftState Shift);
    void Tree_Access_Groups_ListContextMenu(QPoint Pos);
    void Tree_Access_Groups_ListDrop(TTarnTreeView* Source, TTreeNode* Src_Node, TTreeNode* Dst_Node);
    TAccessGroups::TAccessGroup* Access_Of(const TTreeNode* Node) const;
    // The common end of the adds: the stored node shown under Parent and selected; plans,
    // folders and groups then wait for their names.
    void Save_New_Access_Node(TTreeNode* Parent, TAccessGroups::TAccessGroup* Group);
    // The selected node's data when a node may be added below it; null (the persons folder
    // and, when asked, a missing node told) else.
    TAccessGroups::TAccessGroup* Access_Add_Parent(const QString& Persons_Text, bool Warn_No_Node);
    void MenuItem_Access_Plan_OlusturClick();
    void MenuItem_Access_Grubu_EkleClick();
    void MenuItem_Access_Kapi_EkleClick();
    void MenuItem_Access_Klasor_EkleClick();
    void MenuItem_Access_Kisilere_UygulaClick();
    // Door_Using 0 to 4; -1 sets each entry by its door's direction.
    void Set_Door_Using(int Door_Using);
    void MenuItem_Access_Kapiya_GitClick();
    void MenuItem_Access_KesClick();
    void MenuItem_Access_KopyalaClick();
    // The selected node into the access clipboard; the door copied last is dropped.
    void Take_Access_Node(bool Cut);
    void MenuItem_Access_YapistirClick();
    void MenuItem_Access_Saatleri_YapistirClick();
    void MenuItem_Access_SilClick();
    void MenuItem_Access_Yeniden_AdlandirClick();
    void Rename_Access_Node(TTreeNode* Node, QString& Text);
    // 0: the last copy came from the door tree (Copied_Door); 1: from the access tree;
    // -1: nothing to paste.
    int Access_Paste_Mark() const;
    // Whether a door-tree node (Door) or an entry (Door null: Name and Door_Code) may be
    // pasted onto the selected access node; Target gets the node's group data when the
    // node lies in an access group (always for a door-tree node). Refusals are told.
    bool Check_Door_Paste(const TDoors::TDoor* Door, const QString& Name, int64_t Door_Code, bool Check_Duplicate,
                          TAccessGroups::TAccessGroup*& Target);
    bool Paste_Door_Node(const TDoors::TDoor* Door);
    // Where a copied entry goes: the checked target's data, else null (told why).
    TAccessGroups::TAccessGroup* Entry_Paste_Target(const TAccessGroups::TAccessGroup* Entry, bool Check_Duplicate);
    bool Paste_Access_Entry(const TAccessGroups::TAccessGroup* Entry);
    bool Paste_Weekly_Times(const TAccessGroups::TAccessGroup* Entry);
    // Whether Source may be dropped onto Target, and where: 3 first child of Target,
    // 4 before Target.
    bool Check_Access_Drop(TTreeNode* Source, TTreeNode* Target, int& Mode) const;
    // Moves or copies Source to Target as Check_Access_Drop places it; every save in one
    // transaction. False when refused or when a save failed (the tree is then reloaded).
    bool Move_Access_Node(TTreeNode* Source, TTreeNode* Target, bool Move);
    // True (and the doors listed) when Target's access group already holds doors of Source.
    bool Check_Duplicate_Doors(TTreeNode* Source, TTreeNode* Target);
    // The door use an entry gets from its door's direction.
    uint8_t Auto_Door_Use(const TAccessGroups::TAccessGroup* Entry) const;
    // The name a copy of Source gets (a new one under its source's own parent).
    QString Access_Copy_Name(const TAccessGroups::TAccessGroup* Source, bool Same_Parent) const;

    TTreeNode* Access_Clipboard = nullptr;
    bool Access_Clipboard_Cut = false;
    bool Access_Copying = false;
    QAction* MenuItem_Access_Plan_Olustur;
    QAction* MenuItem_Access_Grubu_Ekle;
    QAction* MenuItem_Access_Kapi_Ekle;
    QAction* MenuItem_Access_Klasor_Ekle;
    QAction* MenuItem_Access_Kisilere_Uygula;
    QMenu* MenuItem_Access_Kullanim_Sekli;
    QAction* MenuItem_Access_Kapiya_Git;
    QAction* MenuItem_Access_Kes;
    QAction* MenuItem_Access_Kopyala;
    QMenu* MenuItem_Access_Paste_Menu;
    QAction* MenuItem_Access_Yapistir;
    QAction* MenuItem_Access_Saatleri_Yapistir;
    QAction* MenuItem_Access_Sil;
    QAction* MenuItem_Access_Yeniden_Adlandir;

    // ---- Access grid, weekly access times and persons of a group (TFormDoors_AccessGrid.cpp)
    void Show_Access_Node(TTreeNode* Node);
    // Saves the access entries edited since the last save; False when one could not be saved.
    bool Apply_Access_Changes();
    // The persons list for a "Kişiler" node of an access group, else the access grid.
    void Show_Group_Persons(TTreeNode* Node);
    void Set_Person_Panel(bool Show, const QString& Name, int64_t Code);
    // The door entry of an access-grid row (below 1: the current row); null for none.
    TAccessGroups::TAccessGroup* Entry_Of_Row(int Row) const;
    // Saves the row's entry when it is marked; a failure keeps the mark and warns.
    bool Apply_Access_Row(int Row);
    // Whether the operator may give or take an access group of persons.
    bool Person_Right() const;
    void Grid_Access_Group_ListDblClick();
    // F2 and Enter; True when taken.
    bool Grid_Access_Group_ListEditKey(int Key);
    void Grid_Access_Group_ListKeyDown(uint16_t& Key, TShiftState Shift);
    void Grid_Access_Group_ListShowControl(QWidget* Control, int Col, int Row, bool& Show);
    void Grid_Access_Group_ListChanged(QWidget* Control, int Col, int Row, QString& Value);
    void Grid_Access_Group_ListSelectRow(int Old_Row, int New_Row);
    // Selects the row's node in the access tree and prepares the menu for it.
    void Grid_Access_Group_ListEnter(int Row);
    void Grid_Access_Group_ListExit();
    // The days, hour-periods and relays pickers of columns 8, 9 and 10.
    void Edit_Access_Picker(int Col, int Row);
    void Grid_Weekly_Access_TimesChanged(int Col, int Row, QString& Value);
    void Grid_Weekly_Access_TimesKeyDown(uint16_t& Key, TShiftState Shift);
    void Tree_PersonsMouseDown(TMouseButton Button, int X, int Y);
    void Tree_PersonsKeyUp(uint16_t Key);
    void Toggle_Group_Membership(TTreeNode* Node);
    void MenuItem_Kisiye_GitClick();
    QMenu* Popup_Weekly_Access_Times = nullptr;
    QAction* MenuItem_Weekly_Copy = nullptr;
    QAction* MenuItem_Weekly_Paste = nullptr;
    QMenu* Popup_TreePersons = nullptr;
    QAction* MenuItem_Kisiye_Git = nullptr;
    // The row the grid's apply event just saved, so that the row change does not again.
    int Access_Applied_Row = -1;

    // State
    bool Doors_Changed = false;
    bool Groups_Changed = false;
    bool Persons_Changed = false;
    TTreeNode* Door_Clipboard = nullptr;
    bool Door_Clipboard_Cut = false;
    TDoors::TDoor* Copied_Door = nullptr;
    int64_t Shown_Group = -1;
    TTreeNode* Hovered_Node = nullptr;
    // The door tree's viewport as its filter knows it: compared, never followed, as
    // the filter also sees the page's controls while they are being freed.
    const QObject* Door_List_Viewport = nullptr;

    // title and top bar
    QFrame* Panel_Form;
    QLabel* Label_Title;
    QToolButton* Btn_Form_Hidden;
    QToolButton* Btn_Save_Door;
    TTarnSearchBox* Edit_SearchBox;
    TTarnPopupControl* IPopup_Search;
    QListWidget* ListBox_Search;
    QLabel* Label_Finded_Count;
    // left column
    QSplitter* Splitter_Trees;
    QWidget* Panel_Tree_Door_List;
    TGradPanel* Panel_Door_Header;
    QToolButton* Btn_Tree_Door_List_Expand;
    TTarnTreeView* Tree_Door_List;
    QWidget* Panel_Tree_Access_Groups;
    TGradPanel* Panel_Access_Header;
    QToolButton* Btn_Tree_Access_Groups_List_Expand;
    TTarnTreeView* Tree_Access_Groups_List;
    // right side
    QTabWidget* PageControl_Doors;
    QWidget* TabSheet_Door_List;
    QWidget* TabSheet_Access_Group_List;
    TTarnGrid* Grid_Door_List;
    QSplitter* Splitter_Door_List;
    QWidget* Panel_Relay_Times;
    TTarnGrid* Grid_Week_Days;
    TTarnGrid* Grid_Access_Group_List;
    QWidget* Panel_Person_List;
    TTarnTreeView* Tree_Persons;
    QSplitter* Splitter_Panel_Access_Times;
    QWidget* Panel_Access_Times;
    TTarnGrid* Grid_Weekly_Access_Times;
    // menus
    QMenu* Popup_Doors;
    QAction* MenuItem_Plan_Olustur;
    QAction* MenuItem_Klasor_Ekle;
    QAction* MenuItem_Kapi_Bolgesi_Ekle;
    QAction* MenuItem_Kapi_Ekle;
    QMenu* MenuItem_Kapi_Yonu;
    QAction* MenuItem_Kapi_Kullanildigi_Yerler;
    QAction* MenuItem_Cihaza_Git;
    QAction* MenuItem_Kes;
    QAction* MenuItem_Kopyala;
    QMenu* MenuItem_Yapistir_Menu;
    QAction* MenuItem_Yapistir;
    QAction* MenuItem_Saatleri_Yapistir;
    QAction* MenuItem_Sil;
    QAction* MenuItem_Yeniden_Adlandir;
    QMenu* Popup_Access_Groups;
    QAction* MenuItem_Access_Kullanildigi_Yerler;
    TBalloonHint* Balloon_Doors;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Build();
    void Build_Menus();
    // Each part of the page wires its own controls and menus.
    void Build_Door_List();
    void Build_Access_Tree();
    void Build_Access_Grid();
    void Warn(const QString& Text, const QString& Title = QString());
    // A store that failed: what it held stays marked for Btn_Save_Door, which is enabled,
    // and the warning is told.
    void Keep_Not_Saved();
    // One menu choice over Count nodes, stored together or not at all: Set(i, true) shows
    // node i's new value and Save(i) stores it; when one is not stored, Set(i, false)
    // shows every node's old value again and the result is False.
    bool Store_Together(size_t Count, const std::function<void(size_t, bool)>& Set,
                        const std::function<bool(size_t)>& Save);
    // The common end of the four adds.
    void Save_New_Door_Node(TTreeNode* Parent, TDoors::TDoor* Door);
    // The selected node's door when a node may be added below it; else the warning that
    // fits (no node selected, or the place refused) and null.
    TDoors::TDoor* Add_Parent(const QString& No_Node, const QString& No_Node_Title,
                              const std::function<bool(const TDoors::TDoor&)>& Allowed, const QString& Refused);
    // A new node stored under Parent_Door (Prepare fills it before the insert); null,
    // with nothing left in the model, when the insert failed.
    TDoors::TDoor* Add_Door(TDoors::TDoor* Parent_Door, uint8_t Type, const QString& Name,
                            const std::function<void(TDoors::TDoor*)>& Prepare = {});
    void Delete_Door_Node(TTreeNode* Node);
    void Select_Quiet(TTarnTreeView* Tree, TTreeNode* Node);
    bool Node_Alive(const TTarnTreeView* Tree, const TTreeNode* Node) const;
    void Clear_Search();
    void Add_Section(int Tree, const QStringList& Texts, const std::vector<TTreeNode*>& Nodes);
    void Show_Person_List();
    void Toggle_Expand(TTarnTreeView* Tree, QToolButton* Button);

    TMainClass& FMain;
    QPointer<TFormMain> FForm_Main;
    int FEvents_Off = 0;
};
