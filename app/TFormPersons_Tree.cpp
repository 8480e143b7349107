// The persons page's organisation tree: adds, renames, deletes, cut, copy, paste, drag and
// drop, refresh and search.

#include "app/TFormPersons.h"

#include "app/TFormMain.h"
#include "app/TPersonelEI.h"
#include "controls/TBalloonHint.h"
#include "controls/TDialogParts.h"
#include "controls/TFormResourcesImage.h"
#include "controls/TTarnPopupControl.h"
#include "controls/TTarnSearchBox.h"
#include "controls/TTarnTreeView.h"
#include "core/Exception.h"
#include "core/TModalRunner.h"
#include "core/TTarnDialog.h"
#include "core/TVeritabani.h"
#include "core/tarnEkran.h"
#include "core/tarnMesaj.h"
#include "core/tarnStr.h"
#include "model/TMainClass.h"
#include "model/TModelViews.h"
#include "platform/TKeyAdapter.h"
#include "platform/TMessageSink.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using TPersonel = TPersoneller::TPersonel;

constexpr uint8_t gtOrganizasyon = TPersoneller::gtOrganizasyon, gtFolder = TPersoneller::gtFolder,
                  gtPerson = TPersoneller::gtPerson, gtVehicleGroup = TPersoneller::gtVehicleGroup;

// A null person gives false, so the result of Person_Of can be passed in unchecked. Branches are
// the nodes that new folders, persons and vehicle groups are added under.
bool Is_Branch(const TPersonel* P) { return P && (P->Group_Type == gtOrganizasyon || P->Group_Type == gtFolder); }
// Holders are the nodes that carry an access group and a door list, so the door commands and the
// two partial pastes apply to them. Null gives false here too.
bool Is_Holder(const TPersonel* P) { return P && (P->Group_Type == gtPerson || P->Group_Type == gtVehicleGroup); }

// Hands the events of the watched controls to the page.
class TWatch : public QObject
{
public:
    // The parent owns the watcher, as with other QObjects, so it lives as long as the page and
    // needs no delete.
    TWatch(QObject* Parent, std::function<bool(QObject*, QEvent*)> Filter)
        : QObject(Parent), FFilter(std::move(Filter))
    {
    }

protected:
    // A true result stops the event before the watched control gets it; false lets it through.
    bool eventFilter(QObject* Watched, QEvent* Event) override { return FFilter(Watched, Event); }

private:
    std::function<bool(QObject*, QEvent*)> FFilter;
};

// The two values of a person added by a drop.
class TPersonInput : public TTarnDialog
{
public:
    explicit TPersonInput(QWidget* Parent) : TTarnDialog(Parent)
    {
        setObjectName(QStringLiteral("Input_Personel_Ekle"));
        setWindowTitle(QStringLiteral("Personel Ekle"));
        setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
        auto* v = new QVBoxLayout(this);
        auto* form = new QFormLayout;
        Edit_Ad = new QLineEdit(this);
        Edit_Ad->setObjectName(QStringLiteral("Edit_Personel_Adi"));
        // The same limit that Tree_PersonsEditCheck applies to names typed into the tree, so both
        // ways of entering a person accept the same lengths.
        Edit_Ad->setMaxLength(TFormPersons::Name_Length);
        Edit_Soyad = new QLineEdit(this);
        Edit_Soyad->setObjectName(QStringLiteral("Edit_Personel_Soyadi"));
        Edit_Soyad->setMaxLength(TFormPersons::Name_Length);
        form->addRow(QStringLiteral("Personel Adı"), Edit_Ad);
        form->addRow(QStringLiteral("Personel Soyadı"), Edit_Soyad);
        v->addLayout(form);
        QPushButton* ok = nullptr;
        QPushButton* cancel = nullptr;
        v->addLayout(TDialogParts::Ok_Cancel_Row(nullptr, ok, cancel));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        setMinimumWidth(320);
    }
    // The edits are public because the caller reads them after the dialog is accepted. They keep
    // their text when the same dialog object is run again.
    QLineEdit* Edit_Ad;
    QLineEdit* Edit_Soyad;
};

void Warn(QWidget* Owner, const QString& Text, const QString& Title = QString())
{
    tarnMesaj::Mesaj(Owner, Text, Title, MB_ICONWARNING);
}

} // namespace

// ---------------------------------------------------------------- wiring

void TFormPersons::Build_Tree()
{
    const TImageList& pics = TFormResourcesImage::Shared().ImageList_20x24;
    // An index outside the picture list gives an empty icon. The rename item relies on this by
    // passing -1.
    auto icon = [&pics](int Index) {
        return Index >= 0 && Index < pics.Count() ? QIcon(QPixmap::fromImage(pics.Get(Index))) : QIcon();
    };
    Popup_Tree_Persons = new QMenu(this);
    Popup_Tree_Persons->setObjectName(QStringLiteral("Popup_Tree_Persons"));
    // Makes one menu item and ties it to its action. The picture number is also stored as the
    // item's data, next to the icon made from it.
    auto item = [&](QMenu* Menu, const char* Name, const QString& Caption, int Picture, std::function<void()> Action) {
        QAction* a = Menu->addAction(Caption);
        a->setObjectName(QLatin1String(Name));
        a->setData(Picture);
        a->setIcon(icon(Picture));
        connect(a, &QAction::triggered, this, std::move(Action));
        return a;
    };
    QMenu* m = Popup_Tree_Persons;
    MenuItem_Organizasyon_Olustur = item(m, "MenuItem_Organizasyon_Olustur", QStringLiteral("Organizasyon Oluştur"), 0,
                                         [this] { MenuItem_Organizasyon_OlusturClick(); });
    MenuItem_Kisi_Ekle =
        item(m, "MenuItem_Kisi_Ekle", QStringLiteral("Kişi Ekle"), 10, [this] { MenuItem_Kisi_EkleClick(); });
    MenuItem_Arac_Grubu_Ekle = item(m, "MenuItem_Arac_Grubu_Ekle", QStringLiteral("Araç Grubu Ekle"), 11,
                                    [this] { MenuItem_Arac_Grubu_EkleClick(); });
    MenuItem_Klasor_Ekle =
        item(m, "MenuItem_Klasor_Ekle", QStringLiteral("Klasör Ekle"), 3, [this] { MenuItem_Klasor_EkleClick(); });
    m->addSeparator();
    MenuItem_Kisileri_Ice_Aktar = item(m, "MenuItem_Kisileri_Ice_Aktar", QStringLiteral("Kişileri İçe Aktar"), 5,
                                       [this] { MenuItem_Kisileri_Ice_AktarClick(); });
    m->addSeparator();
    MenuItem_Kapilari_Esitle = item(m, "MenuItem_Kapilari_Esitle", QStringLiteral("Kapıları Geçiş Grubu ile Eşitle"),
                                    2, [this] { MenuItem_Kapilari_EsitleClick(); });
    MenuItem_Go_To_Access_Group = item(m, "MenuItem_Go_To_Access_Group", QStringLiteral("Geçiş Grubuna Git"), 74,
                                       [this] { MenuItem_Go_To_Access_GroupClick(); });
    m->addSeparator();
    MenuItem_Kes = item(m, "MenuItem_Kes", QStringLiteral("Kes"), 40, [this] { MenuItem_KesClick(); });
    MenuItem_Kopyala = item(m, "MenuItem_Kopyala", QStringLiteral("Kopyala"), 41, [this] { MenuItem_KopyalaClick(); });
    MenuItem_Yapistir_Menu = m->addMenu(icon(42), QStringLiteral("Yapıştır"));
    MenuItem_Yapistir_Menu->setObjectName(QStringLiteral("MenuItem_Yapistir_Menu"));
    MenuItem_Yapistir = item(MenuItem_Yapistir_Menu, "MenuItem_Yapistir", QStringLiteral("Yapıştır"), 42,
                             [this] { MenuItem_YapistirClick(); });
    MenuItem_Kapilari_Yapistir = item(MenuItem_Yapistir_Menu, "MenuItem_Kapilari_Yapistir",
                                      QStringLiteral("Kapıları Yapıştır"), 4, [this] { MenuItem_Kapilari_YapistirClick(); });
    MenuItem_Ozel_Gruplari_Yapistir =
        item(MenuItem_Yapistir_Menu, "MenuItem_Ozel_Gruplari_Yapistir", QStringLiteral("Özel Grupları Yapıştır"), 42,
             [this] { MenuItem_Ozel_Gruplari_YapistirClick(); });
    // The paste submenu stays hidden until something has been cut or copied; Take_To_Clipboard and
    // Update_Person_Menu decide on it from then on.
    MenuItem_Yapistir_Menu->menuAction()->setVisible(false);
    m->addSeparator();
    MenuItem_Sil = item(m, "MenuItem_Sil", QStringLiteral("Sil"), 20, [this] { MenuItem_SilClick(); });
    MenuItem_Yeniden_Adlandir = item(m, "MenuItem_Yeniden_Adlandir", QStringLiteral("Yeniden Adlandır"), -1,
                                     [this] { MenuItem_Yeniden_AdlandirClick(); });

    // page and header buttons
    connect(Btn_Form_Hidden, &QToolButton::clicked, this, [this] { Btn_Form_HiddenClick(); });
    // The button runs the same handler as the menu item, so both go through the same checks.
    connect(Btn_Add_Person, &QToolButton::clicked, this, [this] { MenuItem_Kisi_EkleClick(); });
    connect(Btn_Tree_Person_List_Expand, &QToolButton::clicked, this, [this] { Btn_Tree_Person_List_ExpandClick(); });
    connect(Btn_Refresh, &QToolButton::clicked, this, [this] { Btn_RefreshClick(); });

    // the tree
    Tree_Persons->DragMode = dmAutomatic;
    // While Events_Off is above zero, selections made by code neither save the node being left nor
    // show the new one. Code that selects in that state must call Show_Node or
    // Tree_PersonsSelected itself.
    Tree_Persons->OnSelected = [this](QObject*, TTreeNode* Node, TTreeNode* Prior) {
        if (!Events_Off)
            Tree_PersonsSelected(Node, Prior);
    };
    Tree_Persons->OnHitTests = [this](QObject*, TMouseButton Button, TShiftState, int X, int Y, THitTests H) {
        Tree_PersonsHitTests(Button, X, Y, H);
    };
    Tree_Persons->OnKeyDown = [this](QObject*, uint16_t& Key, TShiftState Shift) { Tree_PersonsKeyDown(Key, Shift); };
    Name_Mark = std::make_unique<TInvalidMark>(Tree_Persons->Editor());
    // A mark left from an earlier edit is removed when editing starts, and editing is refused
    // without the edit right.
    Tree_Persons->OnEditing = [this](QObject*, TTreeNode*, bool& Allow) {
        Name_Mark->Clear();
        Allow = Edit_Right();
    };
    Tree_Persons->OnEditCheck = [this](QObject*, TTreeNode* Node, const QString& S) {
        return Tree_PersonsEditCheck(Node, S);
    };
    Tree_Persons->OnEdited = [this](QObject*, TTreeNode* Node, QString& S) { Tree_PersonsEdited(Node, S); };
    // Drags from any tree view are accepted while hovering; Tree_PersonsDrop then ignores those
    // that do not come from this tree.
    Tree_Persons->OnDragOver = [](QObject*, QObject* Source, int, int, bool& Accept) {
        Accept = dynamic_cast<TTarnTreeView*>(Source) != nullptr;
    };
    Tree_Persons->OnDrop = [this](QObject*, TTarnTreeView* Source, TTarnTreeView*, TTreeNode* Src, TTreeNode* Dst,
                                  THitTests, int X, int Y) {
        // the tree hands the first node for a drop on empty space: only a node under the point counts
        Tree_PersonsDrop(Source, Src, Tree_Persons->GetNodeAt(X, Y) == Dst ? Dst : nullptr);
    };
    // Without mouse tracking Qt sends moves only while a button is held, and the hover balloon
    // would not appear.
    Tree_Persons->viewport()->setMouseTracking(true);

    // search
    Edit_SearchBox->OnInvokeSearch = [this](QObject*, const QString& Text) { Edit_SearchBoxInvokeSearch(Text); };
    // The focus moves only when the tree can take it, as these callbacks may run while the tree is
    // hidden or disabled.
    auto focus_tree = [this] {
        if (Tree_Persons->isVisible() && Tree_Persons->isEnabled())
            Tree_Persons->setFocus();
    };
    Edit_SearchBox->OnSearchCancel = [focus_tree](QObject*) { focus_tree(); };
    connect(ListBox_Search, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* Item) { ListBox_SearchClick(ListBox_Search->row(Item)); });
    connect(ListBox_Search, &QListWidget::itemDoubleClicked, this, [focus_tree](QListWidgetItem*) { focus_tree(); });

    // compared by address only: a watched control may be going while the page stays
    const QObject* viewport = Tree_Persons->viewport();
    auto* watch = new TWatch(this, [this, focus_tree, viewport](QObject* Watched, QEvent* Event) {
        if (Watched == viewport) {
            if (Event->type() == QEvent::MouseMove) {
                const QPoint p = static_cast<QMouseEvent*>(Event)->position().toPoint();
                Tree_PersonsMouseMove(p.x(), p.y());
            } else if (Event->type() == QEvent::Leave) {
                // Forgetting the hovered node lets the balloon appear again when the mouse comes
                // back to the same row; Tree_PersonsMouseMove skips a node it already knows.
                Hovered_Node = nullptr;
                Balloon_Persons->Hide_Balloon();
            }
        } else if (Watched == Panel_Person_List && Event->type() == QEvent::Resize) {
            if (IPopup_Search->ShowPopup()) {
                IPopup_Search->Popup(true);
                focus_tree();
            }
        } else if (Watched == ListBox_Search && Event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            // Enter and Escape in the result list lead back to the tree. The key counts as used,
            // so the list does not act on it as well.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                focus_tree();
                return true;
            }
        }
        return false;
    });
    // A scroll area's mouse events arrive at its viewport, so the filter is installed there and
    // not on the tree itself.
    Tree_Persons->viewport()->installEventFilter(watch);
    Panel_Person_List->installEventFilter(watch);
    ListBox_Search->installEventFilter(watch);
}

// Counts instead of switching, so calls can be nested: off, off, on leaves the count at 1 and the
// events still off. Each Set_Events(false) needs its matching true.
void TFormPersons::Set_Events(bool Attach) { Events_Off += Attach ? -1 : 1; }

// ---------------------------------------------------------------- loading and selection

void TFormPersons::Load_Page()
{
    TPersoneller& persons = FMain.Personeller();
    // The events stay off for the whole reload. Otherwise clearing and selecting below would try
    // to save a node of the tree that is going away.
    Set_Events(false);
    TTreeNode* first_holder = nullptr;
    {
        TModelViews::TTreeUpdate update(*Tree_Persons);
        // what pointed into the old tree goes with it
        Clipboard = nullptr;
        Clipboard_Cut = false;
        Hovered_Node = nullptr;
        Balloon_Persons->Hide_Balloon();
        ListBox_Search->clear();
        // The tree is emptied before the model is loaded again, because the tree nodes' Data
        // points at the model's persons.
        Tree_Persons->Items().Clear();
        TMainClass::Tools::Step_Splash();
        persons.Load_Tree(nullptr, 0);
        TMainClass::Tools::Step_Splash();
        // The groups are loaded before any node is shown, so that the combo already has the
        // entries a node's group code is looked up in.
        Load_Access_Group_Combo();
        TMainClass::Tools::Step_Splash();
        persons.Fill_Tree(Tree_Persons, {}, nullptr, -1);
        TMainClass::Tools::Step_Splash();
        if (TTreeNode* first = Tree_Persons->Items().GetFirstNode()) {
            first->Expand(false);
            // The first person or vehicle group in tree order is selected, so the page opens on a
            // node with something to show. ForEach has no early end, hence the test that nothing
            // has been found yet.
            Tree_Persons->Items().ForEach([&](TTreeNode* t) {
                if (!first_holder && Is_Holder(Person_Of(t)))
                    first_holder = t;
            });
            if (first_holder)
                Tree_Persons->Select(first_holder);
        }
        // Called directly because the selection event is off. With no person or vehicle group in
        // the tree this passes null.
        Show_Node(first_holder);
        TMainClass::Tools::Step_Splash();
    }
    Show_Counts();
    // The menu is also brought up to date by hand, for the same reason as Show_Node above.
    Update_Person_Menu(Tree_Persons->Selected());
    Set_Events(true);
}

void TFormPersons::Show_Counts()
{
    if (!FForm_Main || !FForm_Main->StatusPanel0)
        return;
    // The totals are kept on the model's root list. Show_New_Node counts them up itself instead of
    // going through the tree again.
    const TPersoneller::TPersonelListesi& root = FMain.Personeller().Root;
    FForm_Main->StatusPanel0->setText(QStringLiteral("Toplam ") + QString::number(root.Person_Count) +
                                      QStringLiteral("  kişi,  ") + QString::number(root.Vehicle_Group_Count) +
                                      QStringLiteral("  araç grubu"));
}

// The node being left is saved first, while the page's fields still hold its values; Show_Node
// then replaces them. A null Node means there is nothing to show, and only the save is done.
// Pastes and search results call this directly too.
void TFormPersons::Tree_PersonsSelected(TTreeNode* Node, TTreeNode* Previous)
{
    Save_If_Changed(Previous);
    if (!Node)
        return;
    Show_Node(Node);
    Update_Person_Menu(Node);
}

// Gives the tree node of a person and repairs the stored link on the way. A link no longer found
// in the tree is searched again by Data, and stays null when the person is not shown.
TTreeNode* TFormPersons::Node_Of(TPersonel* P)
{
    if (!P)
        return nullptr;
    // compared by address only: the link may point into a list that is gone
    if (TTarnTreeView::Get_Node_Index(Tree_Persons->Items(), P->Tree_Node) < 0) {
        P->Tree_Node = nullptr;
        Tree_Persons->Items().ForEach([P](TTreeNode* t) {
            if (!P->Tree_Node && t->Data == P)
                P->Tree_Node = t;
        });
    }
    return P->Tree_Node;
}

// Finds a node by code and type, which still hold after a reload, when pointers do not. Without a
// match the selection and the focus stay where they are.
void TFormPersons::Select_Node(int64_t Code, uint8_t Group_Type)
{
    TTreeNode* found = nullptr;
    Tree_Persons->Items().ForEach([&](TTreeNode* t) {
        const TPersonel* p = Person_Of(t);
        if (!found && p && p->Code == Code && p->Group_Type == Group_Type)
            found = t;
    });
    if (!found)
        return;
    Tree_Persons->Select(found);
    Tree_Persons->setFocus();
}

void TFormPersons::Btn_RefreshClick()
{
    tarnEkran::Kum_Saati();
    // The menus are off while the tree is rebuilt, so no command can start on nodes that are about
    // to go.
    FMain.Set_Menus_Enabled(false);
    // Unsaved edits are stored before the reload; they would be lost with the old nodes.
    Save_If_Changed(Tree_Persons->Selected());
    Form_Hazirla();
    FMain.Set_Menus_Enabled(true);
    tarnEkran::Normal_Imlec();
    // The change is announced last, when the page already holds the new data.
    Degisiklik_Bildir(this, TFormMain::cfPersons, nullptr);
}

void TFormPersons::Btn_Form_HiddenClick()
{
    if (FForm_Main)
        FForm_Main->Ana_Menuyu_Goster();
}

void TFormPersons::Btn_Tree_Person_List_ExpandClick()
{
    TTreeNode* first = Tree_Persons->Items().GetFirstNode();
    if (!first)
        return;
    FMain.Set_Menus_Enabled(false);
    {
        TModelViews::TTreeUpdate update(*Tree_Persons);
        TMainClass::Toggle_Tree_Expand(Btn_Tree_Person_List_Expand, Tree_Persons);
    }
    // Collapsing may hide the selected node inside its branch, so the selection moves to the first
    // node, which stays visible.
    Tree_Persons->Select(first);
    FMain.Set_Menus_Enabled(true);
}

// ---------------------------------------------------------------- menu

void TFormPersons::Update_Person_Menu(TTreeNode* Node)
{
    const TPersonel* p = Person_Of(Node);
    const bool right = Edit_Right();
    // node, branch and holder below all include the edit right, so without it none of the items
    // set in this method is shown.
    const bool node = right && p;
    const uint8_t t = p ? p->Group_Type : gtOrganizasyon;
    const bool branch = node && Is_Branch(p);
    const bool holder = node && Is_Holder(p);
    // A new organisation is offered only where no node is meant, which Tree_PersonsHitTests
    // expresses by passing null.
    MenuItem_Organizasyon_Olustur->setVisible(right && !Node);
    MenuItem_Klasor_Ekle->setVisible(branch);
    MenuItem_Arac_Grubu_Ekle->setVisible(branch);
    MenuItem_Kisi_Ekle->setVisible(branch);
    MenuItem_Sil->setVisible(node);
    MenuItem_Yeniden_Adlandir->setVisible(node);
    MenuItem_Kes->setVisible(node && t != gtOrganizasyon);
    MenuItem_Kopyala->setVisible(node && t != gtOrganizasyon);
    // A cut node can be moved into an organisation or folder. A copied one offers its doors and
    // its special groups, and those to a person or vehicle group. So after a cut with a folder
    // selected the plain paste appears, and after a copy with a person selected the other two do.
    MenuItem_Yapistir->setVisible(branch && Clipboard && Clipboard_Cut);
    MenuItem_Kapilari_Yapistir->setVisible(holder && Clipboard && !Clipboard_Cut);
    MenuItem_Ozel_Gruplari_Yapistir->setVisible(holder && Clipboard && !Clipboard_Cut);
    // QAction::isVisible gives the flag just set, not whether the menu is open, so the submenu can
    // be shown exactly when one of its items is.
    MenuItem_Yapistir_Menu->menuAction()->setVisible(MenuItem_Yapistir->isVisible() ||
                                                     MenuItem_Kapilari_Yapistir->isVisible() ||
                                                     MenuItem_Ozel_Gruplari_Yapistir->isVisible());
    MenuItem_Kisileri_Ice_Aktar->setVisible(branch);
    // Unlike the menu item, the button also shows for a person or vehicle group, as its handler
    // climbs to the nearest branch above.
    Btn_Add_Person->setVisible(node);
}

void TFormPersons::Update_Access_Items(TTreeNode* Node)
{
    const TPersonel* p = Person_Of(Node);
    // Code 0 means no access group, and then there is nothing to jump to.
    const bool grouped = Is_Holder(p) && p->Code_Access_Groups > 0;
    MenuItem_Go_To_Access_Group->setVisible(grouped);
    if (grouped) {
        // The picture follows the kind of node, 74 for a person and 73 for a vehicle group. It is
        // set each time since the same menu item serves both.
        const int picture = p->Group_Type == gtPerson ? 74 : 73;
        const TImageList& pics = TFormResourcesImage::Shared().ImageList_20x24;
        MenuItem_Go_To_Access_Group->setData(picture);
        MenuItem_Go_To_Access_Group->setIcon(picture < pics.Count() ? QIcon(QPixmap::fromImage(pics.Get(picture)))
                                                                    : QIcon());
    }
    // On a branch the item equalises the members and needs no group of its own; a person or
    // vehicle group must have one to take the doors from.
    MenuItem_Kapilari_Esitle->setVisible(Edit_Right() && (Is_Branch(p) || grouped));
}

void TFormPersons::Tree_PersonsHitTests(TMouseButton Button, int X, int Y, unsigned HitTest)
{
    if (Button != mbRight)
        return;
    TTreeNode* at = Tree_Persons->GetNodeAt(X, Y);
    // The clicked node is selected before the menu opens, because the menu's actions work on the
    // selection. This also saves the node selected before.
    if (at)
        Tree_Persons->Select(at);
    // A click on empty space, on the indent or to the right of the text counts as no node, and the
    // menu then offers a new organisation.
    const bool none = !at || (HitTest & (htNowhere | htOnIndent | htOnRight));
    Update_Person_Menu(none ? nullptr : Tree_Persons->Selected());
    Update_Access_Items(Tree_Persons->Selected());
    Popup_Tree_Persons->popup(Tree_Persons->viewport()->mapToGlobal(QPoint(X, Y)));
}

void TFormPersons::Tree_PersonsKeyDown(uint16_t& Key, TShiftState Shift)
{
    // The form's own keys come first; a key it has used arrives here as 0. While a name is being
    // edited, the keys belong to the editor.
    Form_KeyDown(Key, Shift);
    if (!Key || Tree_Persons->IsEditing())
        return;
    const bool ctrl = Shift & ssCtrl;
    const bool right = Edit_Right();
    // With the edit right F2 is left as it is, for the tree to handle. Without it the key is
    // zeroed so that no edit starts.
    if (Key == VK_F2) {
        if (!right)
            Key = 0;
    } else if (Key == VK_DELETE && !ctrl) {
        Key = 0;
        if (right && Tree_Persons->hasFocus())
            MenuItem_SilClick();
    } else if (ctrl && Key == 'C') {
        Key = 0;
        MenuItem_KopyalaClick();
    } else if (ctrl && Key == 'X') {
        Key = 0;
        MenuItem_KesClick();
    } else if (ctrl && Key == 'V') {
        Key = 0;
        // each only where the menu would offer it
        Update_Person_Menu(Tree_Persons->Selected());
        // Both flags are read before either paste runs, because a paste ends in
        // Tree_PersonsSelected, which sets the menu items anew.
        const bool doors = MenuItem_Kapilari_Yapistir->isVisible();
        const bool groups = MenuItem_Ozel_Gruplari_Yapistir->isVisible();
        if (doors)
            MenuItem_Kapilari_YapistirClick();
        if (groups)
            MenuItem_Ozel_Gruplari_YapistirClick();
    } else if (ctrl && Key == VK_ADD) {
        Key = 0;
        if (!right)
            return;
        MenuItem_Kisi_EkleClick();
        // A successful add leaves the new node in edit mode. If it was refused or failed, the
        // focus goes back to the tree.
        if (!Tree_Persons->IsEditing())
            Tree_Persons->setFocus();
    }
}

void TFormPersons::Tree_PersonsMouseMove(int X, int Y)
{
    TTreeNode* node = Tree_Persons->GetNodeAt(X, Y);
    // Moves within one row end here, so the balloon is built once per row and not at every step of
    // the mouse.
    if (node == Hovered_Node)
        return;
    Hovered_Node = node;
    const TPersonel* p = Person_Of(node);
    QString title, text;
    if (p && p->Group_Type == gtPerson) {
        // One card number is enough. A person with Kart_No1 at 0 and Kart_No2 at 5 counts as
        // having a card, and is warned about only when the access group is missing.
        const bool card = p->Kart_No1 > 0 || p->Kart_No2 > 0;
        const bool group = p->Code_Access_Groups > 0;
        title = p->Display_Name + QStringLiteral(" isimli kişi`nin");
        if (!card && !group)
            text = QStringLiteral("Geçiş Grubu ve Kart No`su olmadığından hiç bir kapıdan geçemez!  ");
        else if (!group)
            text = QStringLiteral("Geçiş Grubu olmadığından hiç bir kapıdan geçemez!  ");
        else if (!card)
            text = QStringLiteral("Kart No`su olmadığından hiç bir kapıdan geçemez!  ");
    } else if (p && p->Group_Type == gtVehicleGroup && p->Code_Access_Groups <= 0) {
        title = p->Display_Name + QStringLiteral(" isimli araç grubu`nun");
        text = QStringLiteral("Geçiş Grubu olmadığından bu gruptaki araçlar hiç bir kapıdan geçemezler!  ");
    }
    // No text means nothing to warn about: a complete person or vehicle group, an organisation, a
    // folder or empty space. A balloon of the former row is then hidden.
    if (text.isEmpty()) {
        Balloon_Persons->Hide_Balloon();
        return;
    }
    const QRect row = Tree_Persons->NodeRect(node);
    // The name is measured in the tree's own font to find where the text ends; the balloon is
    // placed 150 pixels to the right of that and 5 below the top of the row.
    const int name = QFontMetrics(Tree_Persons->Font.ToQFont()).horizontalAdvance(node->Text);
    const QPoint at =
        Tree_Persons->viewport()->mapToGlobal(QPoint(Tree_Persons->TextLeft(node) + name + 150, row.top() + 5));
    Balloon_Persons->Show_At(title, text + u'\r', at);
}

// ---------------------------------------------------------------- adds

namespace {

// A new node stored below Parent (Prepare fills it before the insert); null, with
// nothing left in the model and the operator told, when the insert failed.
TPersonel* Add_Under(QWidget* Owner, TPersoneller& Persons, TPersonel* Parent, uint8_t Type, const QString& Name,
                     const std::function<void(TPersonel&)>& Prepare = {})
{
    TPersonel* n = nullptr;
    // The node joins the model before it is stored, so it already has its parent when Save_Person
    // writes it. That is why a failed insert must take it out again.
    Persons.Add_Node(Parent, n, nullptr);
    n->Group_Type = Type;
    n->Display_Name = Name;
    // Prepare runs after the name is set and may replace it. Persons are added with an empty name
    // and get their display name from Names this way.
    if (Prepare)
        Prepare(*n);
    bool saved = false;
    // An exception is treated like a false result, so callers have a single kind of failure to
    // handle.
    try {
        saved = Persons.Save_Person(n, true);
    } catch (...) {
    }
    if (!saved) {
        Persons.Remove_Node(n, false);
        tarnMesaj::Kaydedilemedi(Owner);
        return nullptr;
    }
    return n;
}

// A person's names and the display name made of them.
std::function<void(TPersonel&)> Names(const QString& Ad, const QString& Soyad)
{
    // The strings are captured by value because the function is run later, inside Add_Under. "Ad"
    // and "Soyad" give the display name "Ad Soyad".
    return [Ad, Soyad](TPersonel& P) {
        P.Ad = Ad;
        P.Soyad = Soyad;
        P.Display_Name = Ad + u' ' + Soyad;
    };
}

} // namespace

void TFormPersons::MenuItem_Organizasyon_OlusturClick()
{
    if (!Edit_Right())
        return;
    // An organisation has no parent, so null is passed and the node goes to the top level.
    TPersonel* n = Add_Under(this, FMain.Personeller(), nullptr, gtOrganizasyon, tarnStr::Trim(QStringLiteral("Yeni Organizasyon")));
    if (n)
        Show_New_Node(n, true);
}

void TFormPersons::MenuItem_Klasor_EkleClick()
{
    TPersonel* parent = Add_Parent(QStringLiteral("Organizasyon veya klasörler dışındaki bir konuma klasör eklenemez!"));
    if (!parent)
        return;
    if (TPersonel* n = Add_Under(this, FMain.Personeller(), parent, gtFolder, tarnStr::Bas_Harfleri_Buyut(QStringLiteral("Yeni Klasör"))))
        Show_New_Node(n, true);
}

void TFormPersons::MenuItem_Arac_Grubu_EkleClick()
{
    TPersonel* parent =
        Add_Parent(QStringLiteral("Organizasyon veya klasörler dışındaki bir konuma araç grubu eklenemez!"));
    if (!parent)
        return;
    if (TPersonel* n = Add_Under(this, FMain.Personeller(), parent, gtVehicleGroup,
                                 tarnStr::Bas_Harfleri_Buyut(QStringLiteral("Yeni Araç Grubu"))))
        Show_New_Node(n, true);
}

// Gives the selected node as parent for a new folder or vehicle group, or null when that is not
// possible. The operator has then been told, except when the edit right is missing, so callers
// simply return.
TPersoneller::TPersonel* TFormPersons::Add_Parent(const QString& Refused)
{
    if (!Edit_Right())
        return nullptr;
    TTreeNode* sel = Tree_Persons->Selected();
    if (!sel) {
        Warn(Tree_Persons, QStringLiteral("Lütfen, öncelikle bir organizasyon ekleyiniz!"),
             QStringLiteral("Organizasyon tanımlanmamış"));
        return nullptr;
    }
    TPersonel* parent = Person_Of(sel);
    // The selection itself must be an organisation or folder. There is no climbing to a parent
    // here, unlike in MenuItem_Kisi_EkleClick.
    if (!Is_Branch(parent)) {
        Warn(Tree_Persons, Refused);
        return nullptr;
    }
    return parent;
}

void TFormPersons::MenuItem_Kisi_EkleClick()
{
    if (!Edit_Right())
        return;
    // the nearest organisation or folder, so a person can be added beside a person
    TPersonel* parent = Person_Of(Tree_Persons->Selected());
    // Climbs until an organisation or folder is reached: with a person in a folder selected, the
    // new one goes into that folder. With nothing selected parent is null from the start and the
    // warning follows.
    while (parent && !Is_Branch(parent))
        parent = parent->Parent;
    if (!parent) {
        Warn(Tree_Persons, QStringLiteral("Organizasyon veya klasörler dışındaki bir konuma personel eklenemez!"));
        return;
    }
    QString ad, soyad;
    // The first name is split by the same routine as an edited one, so Ad and Soyad are filled
    // even if the operator leaves the suggested text unchanged.
    tarnStr::Isim_Parcala(tarnStr::Bas_Harfleri_Buyut(QStringLiteral("Ad-Soyad")), ad, soyad, false);
    if (TPersonel* n = Add_Under(this, FMain.Personeller(), parent, gtPerson, QString(), Names(ad, soyad)))
        Show_New_Node(n, true);
}

// Asks for both names before anything is stored. Move_Person_Node opens it when a person is
// dropped on a vehicle group, and the new person goes below the selected organisation or folder.
void TFormPersons::Add_Person_Dialog()
{
    if (!Edit_Right())
        return;
    TTreeNode* sel = Tree_Persons->Selected();
    if (!sel) {
        Warn(Tree_Persons, QStringLiteral("Lütfen, öncelikle bir organizasyon ekleyiniz!"),
             QStringLiteral("Organizasyon tanımlanmamış"));
        return;
    }
    TPersonel* parent = Person_Of(sel);
    if (!Is_Branch(parent)) {
        Warn(Tree_Persons, QStringLiteral("Organizasyon veya klasörler dışındaki bir konuma personel eklenemez!"));
        return;
    }
    // A store that fails is told, and the dialog comes back as typed, to store again or cancel.
    TPersonInput input(Tree_Persons->window());
    for (;;) {
        if (TModalRunner::Execute(input) != QDialog::Accepted)
            return;
        const QString ad = tarnStr::Trim(input.Edit_Ad->text());
        // An empty first name closes the dialog without adding anything, just like Cancel. The
        // surname may be empty.
        if (ad.isEmpty())
            return;
        const QString soyad = tarnStr::Bas_Harfleri_Buyut(tarnStr::Trim(input.Edit_Soyad->text()));
        if (TPersonel* n = Add_Under(this, FMain.Personeller(), parent, gtPerson, QString(),
                                     Names(tarnStr::Bas_Harfleri_Buyut(ad), soyad))) {
            // The names have just been typed, so the new node is not put into edit mode.
            Show_New_Node(n, false);
            return;
        }
    }
}

// Puts a stored node into the tree, counts it and selects it. Edit opens the name for typing, for
// nodes made with a suggested name.
void TFormPersons::Show_New_Node(TPersonel* Node, bool Edit)
{
    TPersoneller::TPersonelListesi& root = FMain.Personeller().Root;
    Persons_Changed = true;
    TTreeNode* parent = Node_Of(Node->Parent);
    // Node_Of gives null both for a missing parent and for one that is not shown. Only the second
    // case needs the reload; a node without a parent goes to the top level.
    if (Node->Parent && !parent) {
        // the parent is not shown: the tree shows what the database holds
        const int64_t code = Node->Code;
        const uint8_t kind = Node->Group_Type;
        Load_Page();
        Select_Node(code, kind);
        return;
    }
    TTreeNode* t = Tree_Persons->AddObject(parent, Node->Display_Name, Node);
    // The link is set at once, so Node_Of finds the tree node without searching for it.
    Node->Tree_Node = t;
    if (Node->Group_Type == gtPerson)
        ++root.Person_Count;
    else if (Node->Group_Type == gtVehicleGroup)
        ++root.Vehicle_Group_Count;
    Show_Counts();
    TPersoneller::Set_Node_Image(t, Node->Group_Type);
    // The parent is opened, as the new node would otherwise be selected inside a closed branch.
    if (parent)
        parent->Expand(false);
    // Selecting runs Tree_PersonsSelected, which saves the node left and shows the new one. It
    // must come before edit mode, which works on the selected node.
    Tree_Persons->Select(t);
    if (Edit) {
        Tree_Persons->setFocus();
        Tree_Persons->Set_Editing_Mode();
    }
}

// ---------------------------------------------------------------- rename and delete

void TFormPersons::MenuItem_Yeniden_AdlandirClick()
{
    if (!Edit_Right() || !Tree_Persons->Selected())
        return;
    Tree_Persons->setFocus();
    Tree_Persons->Set_Editing_Mode();
}

// Says whether the typed text may be taken as the name. Only persons are limited, since their text
// is split into two fields with a maximum length; other kinds pass.
bool TFormPersons::Tree_PersonsEditCheck(TTreeNode* Node, const QString& Text)
{
    const TPersonel* p = Person_Of(Node);
    if (!p || p->Group_Type != gtPerson) {
        Name_Mark->Clear();
        return true;
    }
    // split as the end of the editing splits it
    QString ad, soyad;
    tarnStr::Isim_Parcala(tarnStr::Bas_Harfleri_Buyut(tarnStr::Trim(Text)), ad, soyad, false);
    // The first name is judged before the surname, so when both are too long the message names
    // "Ad" and gives the length of that part.
    const bool long_ad = ad.size() > Name_Length;
    if (!long_ad && soyad.size() <= Name_Length) {
        Name_Mark->Clear();
        return true;
    }
    const QString part = long_ad ? QStringLiteral("Ad") : QStringLiteral("Soyad");
    Name_Mark->Show(part + QStringLiteral(" çok uzun"),
                    QStringLiteral("%1 en fazla %2 karakter olabilir, yazılan %3 karakter.")
                        .arg(part)
                        .arg(Name_Length)
                        .arg((long_ad ? ad : soyad).size()));
    return false;
}

void TFormPersons::Tree_PersonsEdited(TTreeNode* Node, QString& Text)
{
    TPersonel* p = Person_Of(Node);
    if (!p || !Edit_Right()) {
        // Text is what the tree takes over after this call, so a refused edit hands the old name
        // back.
        Text = Node ? Node->Text : QString();
        return;
    }
    Persons_Changed = true;
    QString name = tarnStr::Trim(Text);
    // An organisation's name stays as typed apart from the trimming; the other kinds go through
    // the capitalisation as well.
    if (p->Group_Type != gtOrganizasyon)
        name = tarnStr::Bas_Harfleri_Buyut(name);
    if (p->Group_Type == gtPerson) {
        QString ad, soyad;
        tarnStr::Isim_Parcala(name, ad, soyad, false);
        // A part the split leaves empty gets a placeholder, so a person has both names. With both
        // parts empty the result is "Ad Soyad".
        if (tarnStr::Trim(ad).isEmpty())
            ad = QStringLiteral("Ad");
        if (tarnStr::Trim(soyad).isEmpty())
            soyad = QStringLiteral("Soyad");
        p->Ad = ad;
        p->Soyad = soyad;
        name = tarnStr::Trim(ad) + u' ' + soyad;
    } else if (p->Group_Type == gtVehicleGroup && name.isEmpty()) {
        name = QStringLiteral("Araç Grubu");
    }
    // The editor's result, the tree node and the model get the same final name, which may differ
    // from what was typed.
    Text = name;
    Node->Text = name;
    p->Display_Name = name;
    if (Is_Holder(p)) {
        // Loading is up while the page's fields are filled from the node, so that this filling is
        // not taken for an edit by the user.
        Loading = true;
        Show_Node(Node);
        Loading = false;
    }
    bool saved = false;
    // A rename is stored at once, without waiting for the Save button. An exception counts as a
    // failed save.
    try {
        saved = FMain.Personeller().Save_Person(p, true);
    } catch (...) {
    }
    if (!saved) {
        // the new name stays on the node, to be saved again
        if (Tree_Persons->Selected() == Node)
            Btn_Save_Person->setEnabled(true);
        tarnMesaj::Kaydedilemedi(this);
    }
}

void TFormPersons::MenuItem_SilClick()
{
    if (!Edit_Right())
        return;
    TTreeNode* node = Tree_Persons->Selected();
    TPersonel* p = Person_Of(node);
    if (!p)
        return;
    // One press of a key removes an organisation with its persons and their passages: ask first.
    if (TMessageSink::Current().Message(Tree_Persons->window(),
                                        u'"' + p->Display_Name +
                                            QStringLiteral("\" ve altındaki tüm kayıtlar, geçiş kayıtlarıyla birlikte "
                                                           "silinsin mi?"),
                                        QStringLiteral("Uyarı"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    TPersoneller& persons = FMain.Personeller();
    Persons_Changed = true;
    FMain.Set_Menus_Enabled(false);
    // The database comes first: the tree and the model are touched only when the delete succeeded,
    // so after a failure the branch is still there to try again.
    const bool ok = persons.Delete_Nodes(p);
    if (ok) {
        TTreeNode* next = nullptr;
        // The next selection is chosen while the node still has its neighbours. The last of three
        // gives its previous sibling, the first of two its next one and an only child its parent.
        // A top-level node leaves next null, and the page is emptied.
        if (TTreeNode* parent = node->Parent()) {
            if (node->Index() != 0)
                next = node->getNextSibling() ? node->getNextSibling() : node->getPrevSibling();
            else
                next = parent->Count() >= 2 ? node->getNextSibling() : parent;
        }
        {
            TModelViews::TTreeUpdate update(*Tree_Persons);
            // nothing may point into the deleted branch
            if (TTarnTreeView::Dest_In_Source(node, Clipboard))
                Clipboard = nullptr;
            Hovered_Node = nullptr;
            Balloon_Persons->Hide_Balloon();
            ListBox_Search->clear();
            // Deleting a tree node can move the selection. With the events on, that would try to
            // save the person just deleted.
            Set_Events(false);
            node->Delete();
            Set_Events(true);
            // The model's person goes after the tree nodes, because their Data points at it until
            // they are deleted.
            persons.Remove_Node(p, true);
        }
        Show_Counts();
        if (next) {
            // The events are on again, so this selection shows the node and sets the menu. Without
            // a next node both are done by hand below.
            Tree_Persons->Select(next);
        } else {
            Show_Node(nullptr);
            Update_Person_Menu(nullptr);
        }
    }
    FMain.Set_Menus_Enabled(true);
    if (!ok)
        Warn(Tree_Persons, QStringLiteral("Silme işleminde hata oluştu!\rKayıtların bir kısmı veya tamamı silinemedi"),
             QStringLiteral("Kapı Silme Hatası"));
    Tree_Persons->setFocus();
}

// ---------------------------------------------------------------- cut, copy, paste

void TFormPersons::MenuItem_KesClick() { Take_To_Clipboard(true); }

void TFormPersons::MenuItem_KopyalaClick() { Take_To_Clipboard(false); }

// Cut and copy both just remember the tree node; nothing leaves the tree before a paste.
// Clipboard_Cut decides which pastes are offered and whether the clipboard is emptied afterwards.
void TFormPersons::Take_To_Clipboard(bool Cut)
{
    TTreeNode* sel = Tree_Persons->Selected();
    if (!Edit_Right() || !sel)
        return;
    Persons_Changed = true;
    // This is a plain pointer into the tree. Code that deletes nodes must clear it when it lies in
    // their branch, and the pastes look it up in the tree before using it.
    Clipboard = sel;
    Clipboard_Cut = Cut;
    MenuItem_Yapistir_Menu->menuAction()->setVisible(true);
}

void TFormPersons::MenuItem_YapistirClick()
{
    TTreeNode* sel = Tree_Persons->Selected();
    // The clipboard node is looked up by address before it is used, so one that has left the tree
    // is not followed.
    if (!Edit_Right() || !sel || !Clipboard || TTarnTreeView::Get_Node_Index(Tree_Persons->Items(), Clipboard) < 0)
        return;
    Persons_Changed = true;
    tarnEkran::Kum_Saati();
    TTreeNode* source = Clipboard;
    // A cut can be pasted once. The clipboard is emptied before the move, which builds new tree
    // nodes and deletes the old ones.
    if (Clipboard_Cut)
        Clipboard = nullptr;
    Move_Person_Node(source, sel);
    tarnEkran::Normal_Imlec();
}

// The common frame of the two partial pastes: it finds and checks both nodes, lets Take copy the
// fields, then saves and shows the target. Nothing moves in the tree.
void TFormPersons::Paste_Into_Selected(const std::function<void(TPersonel& Target, const TPersonel& Source)>& Take)
{
    TTreeNode* sel = Tree_Persons->Selected();
    TPersonel* target = Person_Of(sel);
    const TPersonel* source =
        Clipboard && TTarnTreeView::Get_Node_Index(Tree_Persons->Items(), Clipboard) >= 0 ? Person_Of(Clipboard) : nullptr;
    // The target must be a person or vehicle group, while the source only has to be a node still
    // in the tree.
    if (!Edit_Right() || !Is_Holder(target) || !source)
        return;
    Persons_Changed = true;
    tarnEkran::Kum_Saati();
    Take(*target, *source);
    // The target is marked as changed before it is selected again below, because that selection
    // saves a node with changes.
    target->Modified = true;
    Btn_Save_Person->setEnabled(true);
    if (Clipboard_Cut)
        Clipboard = nullptr;
    // selected again: saved at once and shown
    Tree_PersonsSelected(sel, sel);
    tarnEkran::Normal_Imlec();
}

void TFormPersons::MenuItem_Kapilari_YapistirClick()
{
    Paste_Into_Selected([](TPersonel& Target, const TPersonel& Source) {
        // The group code and the door list are copied together, so the target's doors still belong
        // to the group it shows.
        Target.Code_Access_Groups = Source.Code_Access_Groups;
        Target.Access_Door_List.Assign(Source.Access_Door_List);
    });
}

void TFormPersons::MenuItem_Ozel_Gruplari_YapistirClick()
{
    Paste_Into_Selected([](TPersonel& Target, const TPersonel& Source) {
        Target.Code_Ozel_Grup1 = Source.Code_Ozel_Grup1;
        Target.Code_Ozel_Grup2 = Source.Code_Ozel_Grup2;
        Target.Code_Ozel_Grup3 = Source.Code_Ozel_Grup3;
        Target.Code_Ozel_Grup4 = Source.Code_Ozel_Grup4;
        // Each text goes along with its code, so the target shows the right group names without
        // looking them up again.
        Target.Ozel_Grup1_Text = Source.Ozel_Grup1_Text;
        Target.Ozel_Grup2_Text = Source.Ozel_Grup2_Text;
        Target.Ozel_Grup3_Text = Source.Ozel_Grup3_Text;
        Target.Ozel_Grup4_Text = Source.Ozel_Grup4_Text;
    });
}

// ---------------------------------------------------------------- moves

bool TFormPersons::Check_Person_Drop(TTreeNode* Source, TTreeNode* Target, int& Mode) const
{
    const TPersonel* s = Person_Of(Source);
    const TPersonel* t = Person_Of(Target);
    // A node cannot be dropped on itself or into its own branch: it would have to become its own
    // descendant.
    if (!s || !t || TTarnTreeView::Dest_In_Source(Source, Target))
        return false;
    constexpr int first_child = naAddChildFirst, before = naInsert;
    // The target's kind decides whether the drop is allowed and where the node goes. Mode counts
    // only when the result is true.
    switch (t->Group_Type) {
    case gtOrganizasyon:
        // An organisation dropped on another is put before it, since organisations do not nest.
        // Other nodes become the first child.
        Mode = s->Group_Type == gtOrganizasyon ? before : first_child;
        return true;
    case gtFolder:
        Mode = first_child;
        return s->Group_Type != gtOrganizasyon;
    case gtPerson:
        // A person has no children, so the node is put beside it: a folder dropped on a person
        // lands just before that person, under the same parent.
        Mode = before;
        return s->Group_Type != gtOrganizasyon;
    case gtVehicleGroup:
        Mode = before;
        // Only vehicle groups can be placed before a vehicle group. A person is refused here, and
        // Move_Person_Node answers that case with the add dialog.
        return s->Group_Type == gtVehicleGroup;
    default:
        return false;
    }
}

bool TFormPersons::Move_Person_Node(TTreeNode* Source, TTreeNode* Target)
{
    int mode = 0;
    if (!Check_Person_Drop(Source, Target, mode)) {
        const TPersonel* s = Person_Of(Source);
        const TPersonel* t = Person_Of(Target);
        // A person dropped on a vehicle group is not moved. The drop opens the dialog for a new
        // person instead, and false is returned because nothing has moved.
        if (s && t && s->Group_Type == gtPerson && t->Group_Type == gtVehicleGroup)
            Add_Person_Dialog();
        return false;
    }
    TPersoneller& persons = FMain.Personeller();
    TPersonel* source = Person_Of(Source);
    TPersonel* target = Person_Of(Target);
    TPersonel* made = nullptr;
    bool ok = false;
    Persons_Changed = true;
    {
        TModelViews::TTreeUpdate update(*Tree_Persons);
        // The branch is first copied to its new place and the old one deleted afterwards, so that
        // the links can be carried over while both exist.
        TTreeNode* copy = Tree_Persons->CopyTo(Source, Target, TNodeAttachMode(mode));
        if (!copy)
            return false;
        // the objects follow their new tree nodes, children by position
        std::function<void(TTreeNode*, TTreeNode*)> relink = [&](TTreeNode* From, TTreeNode* To) {
            if (TPersonel* p = Person_Of(From))
                p->Tree_Node = To;
            // Both counts are tested, so the walk ends with the shorter side should the two
            // branches differ.
            for (int i = 0; i < From->Count() && i < To->Count(); ++i)
                relink(From->Item(i), To->Item(i));
        };
        relink(Source, copy);
        // nothing may point into the old nodes once they are gone
        if (TTarnTreeView::Dest_In_Source(Source, Clipboard))
            Clipboard = nullptr;
        if (TTarnTreeView::Dest_In_Source(Source, Hovered_Node))
            Hovered_Node = nullptr;
        // The source is often the selected node, and deleting it would otherwise start a save and
        // show another node in the middle of the move.
        Set_Events(false);
        Source->Delete();
        Set_Events(true);
        // every save of the move stands or falls together
        try {
            FMain.Database().InTransaction([&] {
                bool failed = false;
                // Neighbours whose position changed get just their item number written, and those
                // without a code are left out, having no stored row.
                auto renumbered = [&](TPersonel* Node, bool) {
                    if (Node->Code > 0)
                        persons.Save_Item_No(Node);
                };
                auto moved = [&](TPersonel*, TPersonel* Node, bool) {
                    // A false result is turned into an exception, as that is what makes the
                    // transaction undo the saves already done.
                    if (!persons.Save_Person(Node, true)) {
                        failed = true;
                        throw EDatabaseError(QStringLiteral("Persons"));
                    }
                };
                made = persons.Move_Node(source, target, uint8_t(mode), renumbered, moved, true);
                // The flag is tested again after the move, so a failed save still undoes the
                // transaction if the exception did not get out of Move_Node.
                if (!made || failed)
                    throw EDatabaseError(QStringLiteral("Persons"));
            });
            ok = true;
        } catch (...) {
            ok = false;
        }
    }
    // The result list holds addresses of tree nodes, and those of the moved branch have just been
    // replaced.
    ListBox_Search->clear();
    // By now the tree has changed and perhaps the model too, while the database was rolled back.
    // Loading again brings the three back together.
    if (!ok) {
        // the tree shows what the database holds
        Load_Page();
        tarnMesaj::Kaydedilemedi(Tree_Persons);
        return false;
    }
    // The person is selected through Node_Of, which finds the tree node even if the link on the
    // moved object is not valid.
    if (TTreeNode* t = Node_Of(made))
        Tree_Persons->Select(t);
    return true;
}

void TFormPersons::Tree_PersonsDrop(TTarnTreeView* Source, TTreeNode* Src_Node, TTreeNode* Dst_Node)
{
    // Drops from another tree, without the edit right or with no node under the mouse are ignored
    // without a message.
    if (Source != Tree_Persons || !Edit_Right() || !Src_Node || !Dst_Node)
        return;
    tarnEkran::Kum_Saati();
    Move_Person_Node(Src_Node, Dst_Node);
    tarnEkran::Normal_Imlec();
    Tree_Persons->viewport()->update();
}

// ---------------------------------------------------------------- import

void TFormPersons::MenuItem_Kisileri_Ice_AktarClick()
{
    TTreeNode* sel = Tree_Persons->Selected();
    // Imported persons need an organisation to belong to, so the command does nothing when the
    // selection has none.
    if (!Edit_Right() || !TPersoneller::Organization_Of(Person_Of(sel)))
        return;
    Persons_Changed = true;
    Start_Import(sel);
}

void TFormPersons::Start_Import(TTreeNode* Node)
{
    TPersonel* target = Person_Of(Node);
    const TPersonel* org = TPersoneller::Organization_Of(target);
    if (!org)
        return;
    // The old driver is destroyed before the new one is made. Assigning alone would build the new
    // one first, and two would exist for a moment.
    Import_Driver.reset();
    Import_Driver = std::make_unique<TPersonelEI>(FMain, this);
    // The driver gets both the organisation and the selected node as parent, so an import started
    // on a folder knows the folder and the organisation it belongs to.
    Import_Driver->Code_Parent_Organizasyon = org->Code;
    Import_Driver->Organizasyon_Text = org->Display_Name;
    Import_Driver->Code_Parent = target->Code;
    // completed or cancelled: the page shows what the file brought
    const TNotifyEvent done = [this](QObject*) {
        tarnEkran::Kum_Saati();
        Form_Hazirla();
        Degisiklik_Bildir(this, TFormMain::cfPersons, nullptr);
        tarnEkran::Normal_Imlec();
    };
    // Both handlers are set before the start, so they are in place even if the import ends within
    // the call. The driver is a member and outlives this method.
    Import_Driver->Export_Import().OnImportCompleted = done;
    Import_Driver->Export_Import().OnImportCancel = done;
    Import_Driver->Import_Execute();
}

// ---------------------------------------------------------------- search

void TFormPersons::Edit_SearchBoxInvokeSearch(const QString& Text)
{
    // Repainting is held back while the list is filled, as a search can add many lines one by one.
    ListBox_Search->setUpdatesEnabled(false);
    ListBox_Search->clear();
    const QString wanted = TMainClass::Search_Text(Text);
    auto matches = [&wanted](const QString& Field) {
        // An empty search text matches nothing. Without this test contains would be true for every
        // field and list the whole tree several times over.
        return !wanted.isEmpty() && TMainClass::Search_Text(Field).contains(wanted);
    };
    Tree_Persons->Items().ForEach([&](TTreeNode* t) {
        const TPersonel* p = Person_Of(t);
        if (!p)
            return;
        const QString name = tarnStr::Trim(p->Display_Name);
        // A hit in another field says whose it is: a plate "34 AB 12" of the person "Ad Soyad" is
        // listed as "34 AB 12 <Araç Plaka No> (Ad Soyad)". A hit in the name itself needs no
        // suffix.
        const QString suffix = QStringLiteral(" (") + name + u')';
        auto add = [&](const QString& Line) {
            auto* item = new QListWidgetItem(Line, ListBox_Search);
            // The tree node's address is stored as a plain number. It may be stale by the time of
            // the click, so ListBox_SearchClick looks it up in the tree before using it.
            item->setData(Qt::UserRole, QVariant::fromValue<quintptr>(quintptr(t)));
        };
        auto field = [&](const QString& Value, const char* Label) {
            if (matches(Value))
                add(Value + QLatin1Char(' ') + QString::fromUtf8(Label) + suffix);
        };
        if (matches(p->Display_Name))
            add(name);
        field(p->EPosta, "<EPosta>");
        // Card numbers are searched as text, so part of one is enough: "12" finds the card 5123.
        field(QString::number(p->Kart_No1), "<Kart No>");
        field(QString::number(p->Kart_No2), "<Kart No>");
        field(p->Telefon1, "<Telefon No>");
        field(p->Telefon2, "<Telefon No>");
        for (const TPersoneller::TAracBilgisi* c : p->Cars) {
            if (!c)
                continue;
            field(c->Plaka_No, "<Araç Plaka No>");
            field(QString::number(c->Kart_No), "<Araç Kart No>");
            field(c->Kisi_Adi, "<Aracı Kullanan Kişi>");
            field(c->Marka_Model, "<Araç Modeli>");
            field(c->Renk, "<Araç Rengi>");
            field(c->Aciklama, "<Açıklama Bilgisi>");
        }
    });
    // This counts the lines and not the persons: someone found by both name and phone number
    // counts twice.
    Label_Finded_Count->setText(QStringLiteral(" %1 sonuç bulundu").arg(ListBox_Search->count()));
    ListBox_Search->setUpdatesEnabled(true);
}

void TFormPersons::ListBox_SearchClick(int Index)
{
    QListWidgetItem* item = ListBox_Search->item(Index);
    if (!item)
        return;
    auto* node = reinterpret_cast<TTreeNode*>(item->data(Qt::UserRole).value<quintptr>());
    // The address is compared with the nodes in the tree before Person_Of reads it, since the tree
    // may have changed after the search.
    if (!node || TTarnTreeView::Get_Node_Index(Tree_Persons->Items(), node) < 0 || !Person_Of(node))
        return;
    // The handler is called first, while Selected still gives the node being left, so that one is
    // saved. The tree then selects with the events off, or the same work would be done twice.
    Tree_PersonsSelected(node, Tree_Persons->Selected());
    Set_Events(false);
    Tree_Persons->Select(node);
    Set_Events(true);
    Update_Person_Menu(node);
}
