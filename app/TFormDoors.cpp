/*
 * Runs the page on which doors are arranged in a tree of plans, folders and regions and tied to
 * access groups, with detail grids on two tabs and a search over the trees. Tree events, menu
 * items and links from the main window lead to methods that change the model object held in a
 * node's Data, store it and then refresh node, row and menu. While code moves a selection itself,
 * the counter FEvents_Off keeps the handlers quiet. Changes raise flags such as Doors_Changed,
 * which Form_Gizle turns into notices when the page is hidden. Build has to create the controls
 * before the loads can fill them.
 */
#include "app/TFormDoors.h"

#include "app/TDoorRightsGrid.h"
#include "app/TFormDeviceSelect.h"
#include "app/TFormMain.h"
#include "app/TPageParts.h"
#include "controls/TFormResourcesImage.h"
#include "controls/TGradPanel.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnPopupControl.h"
#include "controls/TTarnSearchBox.h"
#include "controls/TTarnTreeView.h"
#include "core/Exception.h"
#include "core/TModalRunner.h"
#include "core/tarnEkran.h"
#include "core/tarnMesaj.h"
#include "core/tarnStr.h"
#include "model/TAccessGroups.h"
#include "model/TMainClass.h"
#include "model/TModelTree.h"
#include "model/TModelViews.h"
#include "model/TPersoneller.h"
#include "platform/TKeyAdapter.h"
#include "platform/TMessageSink.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

using TDoor = TDoors::TDoor;

constexpr TColor Active_Header = 13150327; // $C8A877
constexpr TColor Passive_Header = 0xC0C0C0;
// Width handed to Sola_Yanastir for the left part of a result line, so that the "-> " added after
// it starts in the same column for shorter names.
constexpr int Name_Width = 32;

// The search list's lines: which tree the node lies in (header lines carry none).
enum TResultTree { rtNone = 0, rtDoors, rtAccess, rtPersons };

const QString Result_Line = QString(70, u'-');

// These are pointers to functions, and default arguments do not carry over a pointer, so a call
// through either name has to give each argument.
constexpr auto Make_Grid = &TPageParts::Make_Grid;
constexpr auto Make_Tree = &TPageParts::Make_Tree;

TGradPanel* Make_Header(QWidget* Parent, const char* Name, const QString& Caption)
{
    // Both headers start in the passive colour; Set_Active_Tab, called at the end of Build, gives
    // the active colour to the one whose tab is shown.
    return TPageParts::Make_Header(Parent, Name, Caption, Passive_Header);
}

QString Pad(const QString& Name) { return tarnStr::Sola_Yanastir(Name, Name_Width, u' '); }

} // namespace

// ---------------------------------------------------------------- page

TFormDoors::TFormDoors(TMainClass& Main, TFormMain* Form_Main, QWidget* AOwner)
    : TBaseMenuForm(AOwner), FMain(Main), FForm_Main(Form_Main)
{
    setObjectName(QStringLiteral("FormDoors"));
    Build();
    // Without a main window the page still works, but nothing is linked to it. For the same reason
    // the other uses of FForm_Main in this code test it for null first.
    if (!FForm_Main)
        return;
    // The main window may outlive the page: a gone page answers nothing.
    QPointer<TFormDoors> self(this);
    TFormMain::TPageLinks& links = FForm_Main->Links;
    // The first flag is ignored here. Door editing is worked out again from the operator's own
    // rights, which Update_Door_Menu asks through Door_Right, and the second flag alone decides
    // whether the weekly times grid can be edited.
    links.Doors_Edit_Rights = [self](bool, bool Gecis) {
        if (!self)
            return;
        self->Update_Door_Menu(self->Tree_Door_List->Selected());
        self->Apply_Door_Rights();
        self->Grid_Weekly_Access_Times->SetGridEditing(Gecis);
    };
    links.Doors_Load_Persons = [self] {
        if (self)
            self->Load_Person_List();
    };
    // A call with true has to be followed by one with false, or the persons tree stays without
    // repainting.
    links.Doors_Person_Tree_Update = [self](bool Frozen) {
        if (self)
            self->Tree_Persons->setUpdatesEnabled(!Frozen);
    };
    links.Doors_Select_Door = [self](int64_t Code) {
        if (self)
            self->Select_Door(Code);
    };
}

TFormDoors::~TFormDoors() { Release_Panel(); }

void TFormDoors::Build()
{
    // The order in Build matters. The search popup needs the search box, the menus and handlers
    // need the trees, and Build_Door_List, Build_Access_Tree and Build_Access_Grid come after the
    // controls exist. Set_Active_Tab runs last because it touches the tab control, both headers
    // and both trees.
    const TImageList* pics20 = &TFormResourcesImage::Shared().ImageList_20x24;
    QVBoxLayout* page = nullptr;
    Panel_Form = Make_Page_Panel(0, page);
    page->setSpacing(0);

    page->addWidget(Title_Bar(Panel_Form, QStringLiteral("Kapı Tanımları"), QStringLiteral("Menü Penceresini Gizle"),
                              Label_Title, Btn_Form_Hidden));

    // top bar
    auto* bar = new QWidget(Panel_Form);
    bar->setObjectName(QStringLiteral("Panel_Tools"));
    auto* tools = new QHBoxLayout(bar);
    tools->setContentsMargins(4, 2, 4, 2);
    Btn_Save_Door = Speed_Button(bar, "Btn_Save_Door", QStringLiteral("Kaydet"), QStyle::SP_DialogSaveButton);
    // The enabled state of this button is the page's mark for unsaved work: Form_Gizle and Ctrl+S
    // save only while it is enabled, and Keep_Not_Saved enables it after a failed store.
    Btn_Save_Door->setEnabled(false);
    tools->addWidget(Btn_Save_Door);
    tools->addStretch();
    Edit_SearchBox = TPageParts::Make_Search_Box(bar);
    tools->addWidget(Edit_SearchBox);
    page->addWidget(bar);

    // search results
    TPageParts::Make_Search_Popup(Panel_Form, Edit_SearchBox, IPopup_Search, ListBox_Search, Label_Finded_Count);

    // left column: the two trees
    auto* body = new QSplitter(Qt::Horizontal, Panel_Form);
    body->setObjectName(QStringLiteral("Splitter_Body"));
    Splitter_Trees = new QSplitter(Qt::Vertical, body);
    Splitter_Trees->setObjectName(QStringLiteral("Splitter_Trees"));
    auto tree_panel = [&](const char* Name, const char* Header, const QString& Caption, const char* Button,
                          const char* Tree, TGradPanel*& Head, QToolButton*& Expand, TTarnTreeView*& View) {
        // A splitter takes in the widgets created with it as parent, in the order of their
        // creation, so calling tree_panel for the doors first puts that tree above the access
        // groups.
        auto* p = new QWidget(Splitter_Trees);
        p->setObjectName(QLatin1String(Name));
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        Head = Make_Header(p, Header, Caption);
        Expand = TPageParts::Make_Header_Button(Head, Button, QString());
        TMainClass::Set_Expand_Button_Image(Expand, false);
        // Head and Expand are references to the page's members, and both are set before the filter
        // is installed. eventFilter moves the button when the header is resized, so the button has
        // to exist by then.
        Head->installEventFilter(this);
        View = Make_Tree(p, Tree, pics20);
        l->addWidget(Head);
        l->addWidget(View, 1);
        return p;
    };
    Panel_Tree_Door_List =
        tree_panel("Panel_Tree_Door_List", "Panel_Door_Header", QStringLiteral("Kapı Bölgeleri"),
                   "Btn_Tree_Door_List_Expand", "Tree_Door_List", Panel_Door_Header, Btn_Tree_Door_List_Expand,
                   Tree_Door_List);
    Panel_Tree_Access_Groups =
        tree_panel("Panel_Tree_Access_Groups", "Panel_Access_Header", QStringLiteral("Geçiş Grupları"),
                   "Btn_Tree_Access_Groups_List_Expand", "Tree_Access_Groups_List", Panel_Access_Header,
                   Btn_Tree_Access_Groups_List_Expand, Tree_Access_Groups_List);
    Panel_Tree_Door_List->installEventFilter(this);
    // Without mouse tracking Qt sends move events only while a button is held down, and the hint
    // of Tree_Door_ListMouseMove would not appear on plain hovering.
    Tree_Door_List->viewport()->setMouseTracking(true);
    Tree_Door_List->viewport()->installEventFilter(this);
    // eventFilter recognises the viewport by comparing with this kept pointer and does not have to
    // call the tree for it.
    Door_List_Viewport = Tree_Door_List->viewport();

    // right side: the two tabs
    PageControl_Doors = new QTabWidget(body);
    PageControl_Doors->setObjectName(QStringLiteral("PageControl_Doors"));
    TabSheet_Door_List = new QWidget;
    TabSheet_Door_List->setObjectName(QStringLiteral("TabSheet_Door_List"));
    TabSheet_Access_Group_List = new QWidget;
    TabSheet_Access_Group_List->setObjectName(QStringLiteral("TabSheet_Access_Group_List"));
    PageControl_Doors->addTab(TabSheet_Door_List, QStringLiteral("Kapı Bölgeleri Listesi"));
    PageControl_Doors->addTab(TabSheet_Access_Group_List, QStringLiteral("Geçiş Grupları Listesi"));

    const auto captioned = &TPageParts::Captioned;
    QStringList periods;
    // Ten columns, each with a caption of three parts joined by '|'; i = 1 gives "1.|Başlama ve
    // Bitiş|Saatleri".
    for (int i = 1; i <= 10; ++i)
        periods << QString::number(i) + QStringLiteral(".|Başlama ve Bitiş|Saatleri");
    auto* doorTab = new QVBoxLayout(TabSheet_Door_List);
    doorTab->setContentsMargins(0, 0, 0, 0);
    Splitter_Door_List = new QSplitter(Qt::Vertical, TabSheet_Door_List);
    Splitter_Door_List->setObjectName(QStringLiteral("Splitter_Door_List"));
    Grid_Door_List = Make_Grid(Splitter_Door_List, "Grid_Door_List",
                               {QStringLiteral("Kapı Adı"), QStringLiteral("Kapı Yönü"),
                                QStringLiteral("Kullanılan Okuyucu"), QStringLiteral("Kullanılan Cihaz"),
                                QStringLiteral("Zorunlu Grup"), QStringLiteral("Açıklama")},
                               100);
    // the six columns side by side at the page's usual width
    const int widths[] = {120, 85, 115, 115, 105, 110};
    // The captioned columns count from 1 while the array counts from 0: column 1 takes widths[0] =
    // 120 and column 6 takes widths[5] = 110. A further caption needs a further width and a higher
    // loop end.
    for (int col = 1; col <= 6; ++col)
        Grid_Door_List->SetColWidths(col, widths[col - 1]);
    Grid_Week_Days = Make_Grid(nullptr, "Grid_Week_Days", periods, 110);
    Panel_Relay_Times =
        captioned(Splitter_Door_List, "Panel_Relay_Times", QStringLiteral("Kapının Açık Kalacağı Saatler"),
                  Grid_Week_Days);
    Splitter_Door_List->addWidget(Grid_Door_List);
    Splitter_Door_List->addWidget(Panel_Relay_Times);
    doorTab->addWidget(Splitter_Door_List);

    QStringList weekly;
    // Each of the ten passages gets two neighbouring columns, first the time and then the right.
    // Passage i lies at positions 2i - 2 and 2i - 1 of the list, so i = 3 gives 4 and 5.
    for (int i = 1; i <= 10; ++i)
        weekly << QString::number(i) + QStringLiteral(".|Geçiş|Saati") << QString::number(i) + QStringLiteral(".|Geçiş|Hakkı");
    auto* accessTab = new QVBoxLayout(TabSheet_Access_Group_List);
    accessTab->setContentsMargins(0, 0, 0, 0);
    Splitter_Panel_Access_Times = new QSplitter(Qt::Vertical, TabSheet_Access_Group_List);
    Splitter_Panel_Access_Times->setObjectName(QStringLiteral("Splitter_Panel_Access_Times"));
    Grid_Access_Group_List =
        Make_Grid(Splitter_Panel_Access_Times, "Grid_Access_Group_List",
                  TDoorRightsGrid::Captions(QStringLiteral("Kapı|Kullanım Şekli")), 110);
    Tree_Persons = Make_Tree(nullptr, "Tree_Persons", &TFormResourcesImage::Shared().ImageList_40x24);
    Tree_Persons->DragMode = dmManual;
    Tree_Persons->ReadOnly = true;
    Panel_Person_List =
        captioned(Splitter_Panel_Access_Times, "Panel_Person_List", QStringLiteral("Kişi Listesi"), Tree_Persons);
    // The persons share the splitter with the group grid and the weekly times and start hidden;
    // Show_Person_List swaps them in for the other two.
    Panel_Person_List->hide();
    Grid_Weekly_Access_Times = Make_Grid(nullptr, "Grid_Weekly_Access_Times", weekly, 80);
    Panel_Access_Times = captioned(Splitter_Panel_Access_Times, "Panel_Access_Times",
                                   QStringLiteral("Haftalık Geçiş Saatleri"), Grid_Weekly_Access_Times);
    Splitter_Panel_Access_Times->addWidget(Grid_Access_Group_List);
    Splitter_Panel_Access_Times->addWidget(Panel_Person_List);
    Splitter_Panel_Access_Times->addWidget(Panel_Access_Times);
    accessTab->addWidget(Splitter_Panel_Access_Times);

    body->addWidget(Splitter_Trees);
    body->addWidget(PageControl_Doors);
    // With factor 0 the trees keep their width when the window grows, and the tabs, with factor 1,
    // take the extra room. The sizes below are only the starting share.
    body->setStretchFactor(0, 0);
    body->setStretchFactor(1, 1);
    body->setSizes({320, 900});
    page->addWidget(body, 1);

    Balloon_Doors = new TBalloonHint(this);
    Balloon_Doors->setObjectName(QStringLiteral("Balloon_Doors"));
    Build_Menus();

    // page handlers
    connect(Btn_Save_Door, &QToolButton::clicked, this, [this] { Btn_Save_DoorClick(); });
    connect(Btn_Form_Hidden, &QToolButton::clicked, this, [this] { Btn_Form_HiddenClick(); });
    connect(Btn_Tree_Door_List_Expand, &QToolButton::clicked, this, [this] { Btn_Tree_Door_List_ExpandClick(); });
    connect(Btn_Tree_Access_Groups_List_Expand, &QToolButton::clicked, this,
            [this] { Btn_Tree_Access_Groups_List_ExpandClick(); });
    Panel_Door_Header->OnClick = [this](QObject*) { Set_Active_Tab(0); };
    Panel_Access_Header->OnClick = [this](QObject*) { Set_Active_Tab(1); };
    connect(PageControl_Doors, &QTabWidget::currentChanged, this, [this](int Index) { Set_Active_Tab(Index); });

    Edit_SearchBox->OnInvokeSearch = [this](QObject*, const QString& Text) { Edit_SearchBoxInvokeSearch(Text); };
    Edit_SearchBox->OnSearchCancel = [this](QObject*) {
        if (Tree_Door_List->isVisible())
            Tree_Door_List->setFocus();
    };
    connect(ListBox_Search, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* Item) { ListBox_SearchClick(ListBox_Search->row(Item)); });
    connect(ListBox_Search, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (PageControl_Doors->isVisible())
            PageControl_Doors->setFocus();
    });
    ListBox_Search->installEventFilter(this);

    // door tree
    Tree_Door_List->OnSelected = [this](QObject*, TTreeNode* Node, TTreeNode*) {
        if (!FEvents_Off)
            Tree_Door_ListSelected(Node);
    };
    Tree_Door_List->OnEnter = [this](QObject*) {
        if (!FEvents_Off)
            Set_Active_Tab(0);
    };
    Tree_Door_List->OnKeyDown = [this](QObject*, uint16_t& Key, TShiftState Shift) { Tree_Door_ListKeyDown(Key, Shift); };
    // Refuses the name editor before it opens. Rename_Door tests the right once more when the new
    // text arrives.
    Tree_Door_List->OnEditing = [this](QObject*, TTreeNode*, bool& Allow) { Allow = Door_Right(); };
    Tree_Door_List->OnEdited = [this](QObject*, TTreeNode* Node, QString& S) { Rename_Door(Node, S); };
    // While dragging, any tree view is accepted as the source. Whether the move is allowed is
    // decided on the drop: Tree_Door_ListDrop demands a node of the door tree itself, and
    // Check_Door_Drop looks at the types.
    Tree_Door_List->OnDragOver = [](QObject*, QObject* Source, int, int, bool& Accept) {
        Accept = dynamic_cast<TTarnTreeView*>(Source) != nullptr;
    };
    Tree_Door_List->OnDrop = [this](QObject*, TTarnTreeView* Source, TTarnTreeView*, TTreeNode* Src, TTreeNode* Dst,
                                    THitTests, int X, int Y) {
        // the tree hands the first node for a drop on empty space: only a node under the point counts
        Tree_Door_ListDrop(Source, Src, Tree_Door_List->GetNodeAt(X, Y) == Dst ? Dst : nullptr);
    };
    Tree_Door_List->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Tree_Door_List, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { Tree_Door_ListContextMenu(P); });

    // access tree: its editing, the access grid and the persons list wire themselves
    Tree_Access_Groups_List->OnSelected = [this](QObject*, TTreeNode* Node, TTreeNode*) {
        if (!FEvents_Off)
            Tree_Access_Groups_ListSelected(Node);
    };
    Tree_Access_Groups_List->OnEnter = [this](QObject*) {
        // Entering the access tree brings its tab forward only if a node is selected there;
        // otherwise the shown tab stays.
        if (!FEvents_Off && Tree_Access_Groups_List->Selected())
            Set_Active_Tab(1);
    };
    Tree_Access_Groups_List->ReadOnly = true;
    Tree_Access_Groups_List->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Tree_Access_Groups_List, &QWidget::customContextMenuRequested, this, [this](const QPoint& P) {
        Update_Access_Menu(Tree_Access_Groups_List->Selected());
        Popup_Access_Groups->popup(Tree_Access_Groups_List->viewport()->mapToGlobal(P));
    });
    Build_Door_List();
    Build_Access_Tree();
    Build_Access_Grid();
    Set_Active_Tab(0);
}

void TFormDoors::Build_Menus()
{
    // Both menus are built once with their full set of items. What the operator sees is decided by
    // visibility, which Update_Door_Menu and Update_Access_Menu set for the chosen node.
    const TImageList& pics = TFormResourcesImage::Shared().ImageList_20x24;
    // A picture number is a position in the image list. A number past its end gives an empty icon
    // instead of a read outside the list.
    auto icon = [&pics](int Index) {
        return Index < pics.Count() ? QIcon(QPixmap::fromImage(pics.Get(Index))) : QIcon();
    };
    Popup_Doors = new QMenu(this);
    Popup_Doors->setObjectName(QStringLiteral("Popup_Doors"));
    auto item = [&](QMenu* Menu, const char* Name, const QString& Caption, int Picture, std::function<void()> Action) {
        QAction* a = Menu->addAction(Caption);
        a->setObjectName(QLatin1String(Name));
        // A negative number, as passed for renaming, leaves the item without an icon.
        if (Picture >= 0)
            a->setIcon(icon(Picture));
        connect(a, &QAction::triggered, this, std::move(Action));
        return a;
    };
    MenuItem_Plan_Olustur = item(Popup_Doors, "MenuItem_Plan_Olustur", QStringLiteral("Plan Oluştur"), 0,
                                 [this] { MenuItem_Plan_OlusturClick(); });
    MenuItem_Klasor_Ekle = item(Popup_Doors, "MenuItem_Klasor_Ekle", QStringLiteral("Klasör Ekle"), 3,
                                [this] { MenuItem_Klasor_EkleClick(); });
    MenuItem_Kapi_Bolgesi_Ekle = item(Popup_Doors, "MenuItem_Kapi_Bolgesi_Ekle", QStringLiteral("Kapı Bölgesi Ekle"),
                                      1, [this] { MenuItem_Kapi_Bolgesi_EkleClick(); });
    MenuItem_Kapi_Ekle = item(Popup_Doors, "MenuItem_Kapi_Ekle", QStringLiteral("Kapı Ekle"), 4,
                              [this] { MenuItem_Kapi_EkleClick(); });
    Popup_Doors->addSeparator();
    MenuItem_Kapi_Yonu = Popup_Doors->addMenu(QStringLiteral("Kapı Yönü"));
    MenuItem_Kapi_Yonu->setObjectName(QStringLiteral("MenuItem_Kapi_Yonu"));
    // The three direction items share one object name, so they cannot be told apart by it. Each
    // action keeps its own copy of d and hands that number to Set_Direction.
    for (int d = 0; d <= 2; ++d) {
        QString text;
        TDoors::Direction_Text(d, text);
        item(MenuItem_Kapi_Yonu, "MenuItem_Kapi_Yonu_Item", text, TDoors::Image_Index(TDoors::gtDoor, d),
             [this, d] { Set_Direction(d); });
    }
    MenuItem_Kapi_Kullanildigi_Yerler =
        item(Popup_Doors, "MenuItem_Kapi_Kullanildigi_Yerler", QStringLiteral("Kapı`nın Kullanıldığı Yerler"), -1,
             [this] { Door_Used_Places(Door_Of(Tree_Door_List->Selected())); });
    MenuItem_Cihaza_Git =
        item(Popup_Doors, "MenuItem_Cihaza_Git", QStringLiteral("Cihaza Git"), 91, [this] { MenuItem_Cihaza_GitClick(); });
    Popup_Doors->addSeparator();
    MenuItem_Kes = item(Popup_Doors, "MenuItem_Kes", QStringLiteral("Kes"), 40, [this] { MenuItem_KesClick(); });
    MenuItem_Kopyala =
        item(Popup_Doors, "MenuItem_Kopyala", QStringLiteral("Kopyala"), 41, [this] { MenuItem_KopyalaClick(); });
    MenuItem_Yapistir_Menu = Popup_Doors->addMenu(icon(42), QStringLiteral("Yapıştır"));
    MenuItem_Yapistir_Menu->setObjectName(QStringLiteral("MenuItem_Yapistir_Menu"));
    MenuItem_Yapistir = item(MenuItem_Yapistir_Menu, "MenuItem_Yapistir", QStringLiteral("Yapıştır"), 42,
                             [this] { MenuItem_YapistirClick(); });
    MenuItem_Saatleri_Yapistir =
        item(MenuItem_Yapistir_Menu, "MenuItem_Saatleri_Yapistir",
             QStringLiteral("Kapının Açık Kalacağı Saatleri Yapıştır"), 28, [this] { MenuItem_Saatleri_YapistirClick(); });
    // A submenu is shown or hidden through its menuAction; setVisible on the QMenu itself would
    // open it as a window. It stays hidden until a node has been cut or copied.
    MenuItem_Yapistir_Menu->menuAction()->setVisible(false);
    Popup_Doors->addSeparator();
    MenuItem_Sil = item(Popup_Doors, "MenuItem_Sil", QStringLiteral("Sil"), 20, [this] { MenuItem_SilClick(); });
    MenuItem_Yeniden_Adlandir = item(Popup_Doors, "MenuItem_Yeniden_Adlandir", QStringLiteral("Yeniden Adlandır"), -1,
                                     [this] { MenuItem_Yeniden_AdlandirClick(); });

    Popup_Access_Groups = new QMenu(this);
    Popup_Access_Groups->setObjectName(QStringLiteral("Popup_Access_Groups"));
    MenuItem_Access_Kullanildigi_Yerler =
        item(Popup_Access_Groups, "MenuItem_Access_Kullanildigi_Yerler",
             QStringLiteral("Kapı`nın Kullanıldığı Yerler"), -1, [this] {
                 // The selection is read when the item is triggered, not when the menu is built.
                 // An access node carries just the code of its door, so the door is looked up
                 // first; Door_Used_Places does nothing for null.
                 TTreeNode* t = Tree_Access_Groups_List->Selected();
                 auto* g = static_cast<TAccessGroups::TAccessGroup*>(t ? t->Data : nullptr);
                 if (g && g->Group_Type == TAccessGroups::gtDoor)
                     Door_Used_Places(FMain.Doors().Find_Door({TDoors::gtDoor}, g->Code_Doors));
             });
}

bool TFormDoors::eventFilter(QObject* Watched, QEvent* Event)
{
    // The page watches several widgets from one filter and tells them apart by pointer. Events go
    // on to the base class after handling, except Return, Enter and Escape in the result list,
    // which are used up by returning true.
    if (Watched == Door_List_Viewport) {
        if (Event->type() == QEvent::MouseMove) {
            const QPoint p = static_cast<QMouseEvent*>(Event)->position().toPoint();
            Tree_Door_ListMouseMove(p.x(), p.y());
        } else if (Event->type() == QEvent::Leave) {
            // Forgetting the node lets the hint come back when the mouse returns to the same row,
            // since Tree_Door_ListMouseMove does nothing while the node under the mouse equals
            // Hovered_Node.
            Hovered_Node = nullptr;
            Balloon_Doors->Hide_Balloon();
        }
    } else if (Event->type() == QEvent::Resize && (Watched == Panel_Door_Header || Watched == Panel_Access_Header)) {
        auto* head = static_cast<QWidget*>(Watched);
        QToolButton* b = Watched == Panel_Door_Header ? Btn_Tree_Door_List_Expand : Btn_Tree_Access_Groups_List_Expand;
        // Places the button 2 pixels from the right edge and centres it in height. A header of 320
        // x 24 and a button of 20 x 20 give x = 298 and y = 2.
        b->move(head->width() - b->width() - 2, (head->height() - b->height()) / 2);
    } else if (Watched == Panel_Tree_Door_List && Event->type() == QEvent::Resize) {
        if (IPopup_Search->ShowPopup()) {
            IPopup_Search->Popup(true);
            PageControl_Doors->setFocus();
        }
    } else if (Watched == ListBox_Search && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            if (PageControl_Doors->isVisible())
                PageControl_Doors->setFocus();
            return true;
        }
    }
    return TBaseMenuForm::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------- page slots

void TFormDoors::Form_Yerlestir(QWidget* AHost, TChangeEvent AOnChange)
{
    TBaseMenuForm::Form_Yerlestir(AHost, std::move(AOnChange));
    // Placing the page into a host starts it with an empty clipboard, so a node cut or copied
    // earlier can no longer be pasted.
    Door_Clipboard = nullptr;
    Door_Clipboard_Cut = false;
    Copied_Door = nullptr;
    Persons_Changed = false;
    // The synchronisation panel's side view stands at the right of the page.
    IPopup_Search->MarginRight =
        7 + (FForm_Main && FForm_Main->Panel_Right_Margin ? FForm_Main->Panel_Right_Margin->width() : 0);
}

void TFormDoors::Form_Hazirla()
{
    // Only the two left trees are loaded here. The persons are left out; a search loads them if
    // their tree is still empty.
    Load_Door_Tree();
    Load_Access_Group_Tree();
    Set_Active_Tab(0);
    Shown_Group = -1;
    Balloon_Doors->Hide_Balloon();
}

void TFormDoors::Form_Goster() { TBaseMenuForm::Form_Goster(); }

void TFormDoors::Form_Gizle()
{
    // Saving comes first, so that changes still waiting are written before the other pages are
    // told. If saving fails, the operator is warned and the page is hidden all the same.
    if (Btn_Save_Door->isEnabled())
        Btn_Save_DoorClick();
    Balloon_Doors->Hide_Balloon();
    // Each flag is cleared before its notice goes out, so a handler that leads back here does not
    // report the same change twice. Many edits of one kind end in a single notice.
    if (Doors_Changed) {
        Doors_Changed = false;
        Degisiklik_Bildir(this, TFormMain::cfDeviceState | TFormMain::cfDoors, nullptr);
    }
    if (Groups_Changed) {
        Groups_Changed = false;
        Degisiklik_Bildir(this, TFormMain::cfAccessGroups, nullptr);
    }
    if (Persons_Changed) {
        Persons_Changed = false;
        Degisiklik_Bildir(this, TFormMain::cfPersonsRefresh, nullptr);
    }
    TBaseMenuForm::Form_Gizle();
}

void TFormDoors::Form_KeyDown(uint16_t& Key, TShiftState Shift)
{
    // Ctrl+S counts only while there is something to save and the page is visible. Setting Key to
    // 0 marks the key as used; Tree_Door_ListKeyDown relies on that and stops.
    if (Key == 'S' && (Shift & ssCtrl) && Btn_Save_Door->isEnabled() && Panel_Form->isVisible()) {
        Key = 0;
        Btn_Save_DoorClick();
    }
}

void TFormDoors::Btn_Save_DoorClick()
{
    tarnEkran::Kum_Saati();
    // The two results are fetched separately on purpose of order: in one && expression a failure
    // with the doors would skip the access changes altogether.
    const bool doors = Apply_Door_Changes();
    const bool entries = Apply_Access_Changes();
    tarnEkran::Normal_Imlec();
    // what could not be saved stays marked, and the button with it
    Btn_Save_Door->setEnabled(!(doors && entries));
    if (!(doors && entries))
        tarnMesaj::Kaydedilemedi(this);
}

void TFormDoors::Btn_Form_HiddenClick()
{
    if (FForm_Main)
        FForm_Main->Ana_Menuyu_Goster();
    Degisiklik_Bildir(this, TFormMain::cfPageClosed, nullptr);
}

// An administrator passes without a look at the single flags. Everyone else needs both, so
// Kapi_Degisiklik without Tanimlamalar is not enough. Access_Right works the same way with the
// flag for access groups.
bool TFormDoors::Door_Right() const
{
    const TProgramUser& op = FMain.Operator();
    if (op.Is_Admin())
        return true;
    const TProgramUser::TUserInfo& r = op.UserInfo();
    return r.Tanimlamalar && r.Kapi_Degisiklik;
}

bool TFormDoors::Access_Right() const
{
    const TProgramUser& op = FMain.Operator();
    if (op.Is_Admin())
        return true;
    const TProgramUser::TUserInfo& r = op.UserInfo();
    return r.Tanimlamalar && r.Gecis_Grubu_Degisiklik;
}

TDoors::TDoor* TFormDoors::Door_Of(const TTreeNode* Node) const
{
    // The cast is not checked, so only nodes of the door tree may be passed. In the access tree
    // Data holds a TAccessGroup, and reading that as a TDoor would give garbage.
    return Node ? static_cast<TDoor*>(Node->Data) : nullptr;
}

void TFormDoors::Warn(const QString& Text, const QString& Title)
{
    TMessageSink::Current().Message(this, Text, Title, MB_ICONWARNING);
}

void TFormDoors::Keep_Not_Saved()
{
    // Enabling the button keeps the failed change within reach: the button, Ctrl+S and Form_Gizle
    // will then try to store it again.
    Btn_Save_Door->setEnabled(true);
    tarnMesaj::Kaydedilemedi(this);
}

bool TFormDoors::Store_Together(size_t Count, const std::function<void(size_t, bool)>& Set,
                                const std::function<bool(size_t)>& Save)
{
    // Puts new values into Count items and stores them in one transaction. If Save returns false
    // or something throws, Set(i, false) runs for each item, also for those not reached: with
    // three items and a failure at the first, items 1 and 2 are set back without having been
    // changed. So Set must restore from values noted before the call. A Count of 0 succeeds when
    // the empty transaction does.
    try {
        FMain.Database().InTransaction([&] {
            for (size_t i = 0; i < Count; ++i) {
                Set(i, true);
                // A plain false would let the transaction end normally, so it is turned into an
                // exception, which leaves InTransaction and reaches the catch below.
                if (!Save(i))
                    throw EDatabaseError(QStringLiteral("not stored"));
            }
        });
        return true;
    } catch (...) {
        for (size_t i = 0; i < Count; ++i)
            Set(i, false);
        return false;
    }
}

// Counts instead of switching, so pairs may be nested: 0, 1, 2, 1, 0, and the handlers work again
// only at 0. Each Set_Events(false) needs its Set_Events(true); a return between them would leave
// the trees without reaction.
void TFormDoors::Set_Events(bool Attach) { FEvents_Off += Attach ? -1 : 1; }

void TFormDoors::Select_Quiet(TTarnTreeView* Tree, TTreeNode* Node)
{
    // The handlers that test FEvents_Off stay silent during the selection, so grids and menus are
    // not refreshed by them; a caller that needs this does it itself.
    Set_Events(false);
    Tree->Select(Node);
    Set_Events(true);
}

bool TFormDoors::Node_Alive(const TTarnTreeView* Tree, const TTreeNode* Node) const
{
    // The clipboard, the search lines and a door's Tree_Node are raw pointers that can outlast
    // their node. They are looked up among the tree's present nodes before use; null counts as not
    // alive.
    return Node && TTarnTreeView::Get_Node_Index(Tree->Items(), Node) >= 0;
}

void TFormDoors::Set_Active_Tab(int Index)
{
    // If the tab differs, this call only switches it. The currentChanged signal then calls the
    // method again with the same index, and that second pass sets the colours. When the tab is
    // already right, as with 0 at the end of Build, the colours are set at once.
    if (Index != PageControl_Doors->currentIndex()) {
        PageControl_Doors->setCurrentIndex(Index); // comes back here
        return;
    }
    const bool doors = Index == 0;
    Panel_Door_Header->SetEndColor(doors ? Active_Header : Passive_Header);
    Panel_Access_Header->SetEndColor(doors ? Passive_Header : Active_Header);
    // the tree of the other tab shows its selection pale
    Tree_Door_List->Font.Color = doors ? clBlack : clGray;
    Tree_Access_Groups_List->Font.Color = doors ? clGray : clBlack;
    Tree_Door_List->viewport()->update();
    Tree_Access_Groups_List->viewport()->update();
}

// ---------------------------------------------------------------- trees

void TFormDoors::Load_Door_Tree()
{
    // The selection is moved by code until the end of this method, so the handlers are off and the
    // details and menu are brought up to date by hand below.
    Set_Events(false);
    // A reload keeps the tree as the operator left it: open nodes and the selection, by code.
    std::set<int64_t> open;
    // Codes are noted because the nodes are about to be deleted and their pointers cannot be used
    // to find them again. -1 stays if nothing was selected.
    int64_t chosen = -1;
    Tree_Door_List->Items().ForEach([&](TTreeNode* n) {
        if (const TDoor* d = Door_Of(n); d && n->Expanded())
            open.insert(d->Code);
    });
    if (const TDoor* d = Door_Of(Tree_Door_List->Selected()))
        chosen = d->Code;
    TTreeNode* first = nullptr;
    {
        TModelViews::TTreeUpdate update(*Tree_Door_List);
        // what pointed into the old tree goes with it
        Door_Clipboard = nullptr;
        Copied_Door = nullptr;
        Hovered_Node = nullptr;
        Clear_Search();
        FMain.Doors().Load_Doors(nullptr, QString(), 0);
        Tree_Door_List->Items().Clear();
        FMain.Doors().Fill_Tree(Tree_Door_List, nullptr, -1, -1, true);
        TTreeNode* kept = nullptr;
        Tree_Door_List->Items().ForEach([&](TTreeNode* n) {
            const TDoor* d = Door_Of(n);
            if (d && open.count(d->Code))
                n->Expand(false);
            if (d && d->Code == chosen)
                kept = n;
        });
        // If the former selection is gone, the first node takes its place and is opened one level.
        // A node that was found again is left as open or closed as it was. An empty tree gives
        // null here.
        first = kept ? kept : Tree_Door_List->Items().GetFirstNode();
        if (first) {
            if (!kept)
                first->Expand(false);
            Tree_Door_List->Select(first);
        }
    }
    // Both calls take null as well, and for an empty tree the menu then offers an operator with
    // the right a new plan.
    Show_Door_Node(first);
    Update_Door_Menu(first);
    Set_Events(true);
}

void TFormDoors::Load_Access_Group_Tree()
{
    // Unlike the door tree, this one does not remember open nodes or the selection: the first node
    // is opened and selected. A caller that wants the old place back has to note the codes first,
    // as Delete_Door_Node does.
    Set_Events(false);
    {
        TModelViews::TTreeUpdate update(*Tree_Access_Groups_List);
        Clear_Search();
        FMain.Access_Groups().Load_Tree(QString(), nullptr, 0);
        Tree_Access_Groups_List->Items().Clear();
        FMain.Access_Groups().Fill_Tree(Tree_Access_Groups_List, nullptr);
        if (TTreeNode* first = Tree_Access_Groups_List->Items().GetFirstNode()) {
            first->Expand(false);
            Tree_Access_Groups_List->Select(first);
        }
    }
    Set_Events(true);
}

void TFormDoors::Load_Person_List()
{
    TPersoneller& persons = FMain.Personeller();
    // The person model belongs to FMain and is loaded here only if it is still empty. The tree is
    // filled afresh on each call, so calling this again shows the model as it is now, without
    // reading it again.
    if (persons.Root.Count() == 0)
        persons.Load_Tree(nullptr, 0);
    TModelViews::TTreeUpdate update(*Tree_Persons);
    Clear_Search();
    Tree_Persons->Items().Clear();
    persons.Fill_Tree(Tree_Persons, {}, nullptr, -1);
    if (TTreeNode* first = Tree_Persons->Items().GetFirstNode()) {
        // The first node is only the start of the top level; each of its siblings is opened too,
        // with everything below it.
        for (TTreeNode* n = first; n; n = n->getNextSibling())
            n->Expand(true);
        Select_Quiet(Tree_Persons, first);
    }
    Shown_Group = -1;
}

void TFormDoors::Select_Group_Persons_Node(int64_t Code)
{
    TTreeNode* sel = Tree_Access_Groups_List->Selected();
    auto* g = static_cast<TAccessGroups::TAccessGroup*>(sel ? sel->Data : nullptr);
    // Looks for the persons node below the access group with this code. If that very node is
    // selected already, nothing is touched.
    if (g && g->Group_Type == TAccessGroups::gtPersons && g->Parent && g->Parent->Code == Code)
        return;
    TAccessGroups::TAccessGroup* group = FMain.Access_Groups().Find_Group(Code);
    // Find_Group may return a node of another type or none, and a group may have no tree node yet;
    // in these cases the selection stays as it was.
    if (!group || group->Group_Type != TAccessGroups::gtAccessGroup || !group->Tree_Node)
        return;
    for (int i = 0; i < group->Tree_Node->Count(); ++i) {
        TTreeNode* t = group->Tree_Node->Item(i);
        auto* c = static_cast<TAccessGroups::TAccessGroup*>(t->Data);
        if (c && c->Group_Type == TAccessGroups::gtPersons) {
            Select_Quiet(Tree_Access_Groups_List, t);
            return;
        }
    }
}

void TFormDoors::Select_Door(int64_t Door_Code)
{
    TDoor* door = FMain.Doors().Find_Door({TDoors::gtDoor}, Door_Code);
    // The door may be unknown or its node gone from the tree; then the page stays as it is.
    // Otherwise Select runs with the handlers on, unlike in Select_Quiet, so the door's details
    // can follow the selection.
    if (!door || !Node_Alive(Tree_Door_List, door->Tree_Node))
        return;
    Tree_Door_List->Select(door->Tree_Node);
    Tree_Door_List->setFocus();
}

void TFormDoors::Toggle_Expand(TTarnTreeView* Tree, QToolButton* Button)
{
    TTreeNode* first = nullptr;
    {
        TModelViews::TTreeUpdate update(*Tree);
        TMainClass::Toggle_Tree_Expand(Button, Tree);
        first = Tree->Items().GetFirstNode();
    }
    if (first) {
        Tree->SetSelected(first);
        // The handler is called directly, so the details are refreshed even if the first node was
        // selected before. It has no previous node to name and gets null for it.
        if (Tree->OnSelected && !FEvents_Off)
            Tree->OnSelected(Tree, first, nullptr);
    }
    // Runs waiting events, and with them possibly other handlers of this page, so node pointers
    // taken above must not be used after this line.
    QCoreApplication::processEvents();
}

void TFormDoors::Btn_Tree_Door_List_ExpandClick() { Toggle_Expand(Tree_Door_List, Btn_Tree_Door_List_Expand); }

void TFormDoors::Btn_Tree_Access_Groups_List_ExpandClick()
{
    Toggle_Expand(Tree_Access_Groups_List, Btn_Tree_Access_Groups_List_Expand);
}

// ---------------------------------------------------------------- search

void TFormDoors::Clear_Search()
{
    // The result lines hold raw node pointers. The three tree loads, Delete_Door_Node and
    // Move_Door_Node therefore empty the list, so that no line leads to a node that is gone.
    ListBox_Search->clear();
    Label_Finded_Count->setText(QStringLiteral(" 0 sonuç bulundu"));
}

void TFormDoors::Add_Section(int Tree, const QStringList& Texts, const std::vector<TTreeNode*>& Nodes)
{
    // Texts and Nodes run in parallel: entry i of both belongs to the same line, so Nodes needs at
    // least as many entries as Texts. Without hits the section gets no header either; two hits
    // give 3 + 2 = 5 lines.
    if (Texts.isEmpty())
        return;
    QString title;
    switch (Tree) {
    case rtDoors:
        title = QStringLiteral(">>>                         KAPI GRUPLARI                          <<<");
        break;
    case rtAccess:
        title = QStringLiteral(">>>                         GEÇİŞ GRUPLARI                         <<<");
        break;
    default:
        title = QStringLiteral(">>>                            KİŞİLER                             <<<");
        break;
    }
    for (const QString& line : {Result_Line, title, Result_Line})
        new QListWidgetItem(line, ListBox_Search);
    for (int i = 0; i < Texts.size(); ++i) {
        auto* item = new QListWidgetItem(Texts[i], ListBox_Search);
        // The pointer is stored as a number, with the tree it belongs to next to it. Header lines
        // get neither, so their tree reads as 0, which is rtNone, and a click on them does
        // nothing.
        item->setData(Qt::UserRole, QVariant::fromValue<quintptr>(quintptr(Nodes[size_t(i)])));
        item->setData(Qt::UserRole + 1, Tree);
    }
}

void TFormDoors::Edit_SearchBoxInvokeSearch(const QString& Text)
{
    // The persons are part of the search, so they are loaded now if nothing has filled their tree
    // yet. This has to come before the results are built, since Load_Person_List empties the
    // result list.
    if (Tree_Persons->Items().Count() == 0)
        Load_Person_List();
    ListBox_Search->setUpdatesEnabled(false);
    Clear_Search();
    // The wanted text and the fields go through the same Search_Text, so they are compared in the
    // same form. An empty text must find nothing, although contains would be true for it in each
    // field.
    const QString wanted = TMainClass::Search_Text(Text);
    auto matches = [&wanted](const QString& Field) {
        return !wanted.isEmpty() && TMainClass::Search_Text(Field).contains(wanted);
    };
    int found = 0;
    // doors
    QStringList texts;
    std::vector<TTreeNode*> nodes;
    Tree_Door_List->Items().ForEach([&](TTreeNode* t) {
        const TDoor* d = Door_Of(t);
        if (!d)
            return;
        const QString name = Pad(t->Text) + QStringLiteral("-> ");
        // Each pair holds the field to search and what to show after the name. A door gets one
        // line for each field that matches, so a door found by its name and by its IP gives two
        // lines and counts twice in found.
        const std::pair<QString, QString> fields[] = {
            {t->Text, QString()},
            {d->Device_IP, QStringLiteral("IP No (") + d->Device_IP + u')'},
            {d->Device_Name, QStringLiteral("Cihaz Adı (") + d->Device_Name + u')'},
            {d->Reader_Name, QStringLiteral("Okuyucu Adı (") + d->Reader_Name + u')'},
            {d->Linked_Door_Name, QStringLiteral("Bağlantılı Grup (") + d->Linked_Door_Name + u')'},
            {d->Description, QStringLiteral("Açıklama (") + d->Description + u')'},
        };
        for (const auto& [field, below] : fields)
            if (matches(field)) {
                texts << name + below;
                nodes.push_back(t);
            }
    });
    found += int(texts.size());
    Add_Section(rtDoors, texts, nodes);
    // access groups, then persons: the names only
    for (const auto& [tree, kind] : {std::pair{Tree_Access_Groups_List, int(rtAccess)}, std::pair{Tree_Persons, int(rtPersons)}}) {
        // Both lists are emptied together, or the positions of texts and nodes would no longer
        // belong to each other in Add_Section.
        texts.clear();
        nodes.clear();
        tree->Items().ForEach([&](TTreeNode* t) {
            if (matches(t->Text)) {
                texts << t->Text;
                nodes.push_back(t);
            }
        });
        found += int(texts.size());
        Add_Section(kind, texts, nodes);
    }
    Label_Finded_Count->setText(QStringLiteral(" %1 sonuç bulundu").arg(found));
    ListBox_Search->setUpdatesEnabled(true);
}

void TFormDoors::ListBox_SearchClick(int Index)
{
    QListWidgetItem* item = ListBox_Search->item(Index);
    if (!item)
        return;
    auto* node = reinterpret_cast<TTreeNode*>(item->data(Qt::UserRole).value<quintptr>());
    switch (item->data(Qt::UserRole + 1).toInt()) {
    case rtDoors:
        if (!Node_Alive(Tree_Door_List, node))
            return;
        // The details are shown by this direct call, and the selection is moved afterwards with
        // the handlers off, so the same work is not done a second time.
        Tree_Door_ListSelected(node);
        Set_Events(false);
        {
            TModelViews::TTreeUpdate update(*Tree_Door_List);
            Tree_Door_List->Select(node);
            Update_Door_Menu(node);
        }
        Set_Events(true);
        break;
    case rtAccess:
        if (!Node_Alive(Tree_Access_Groups_List, node))
            return;
        Set_Active_Tab(1);
        Select_Quiet(Tree_Access_Groups_List, node);
        break;
    case rtPersons: {
        if (!Node_Alive(Tree_Persons, node))
            return;
        Set_Active_Tab(1);
        Show_Person_List();
        TModelViews::TTreeUpdate update(*Tree_Persons);
        // Not each node in this tree need hold a person. Without one the selection in the access
        // tree stays, and just the node itself is selected.
        if (auto* p = static_cast<TPersoneller::TPersonel*>(node->Data))
            Select_Group_Persons_Node(p->Code_Access_Groups);
        node->SetEnabled(true);
        Select_Quiet(Tree_Persons, node);
        break;
    }
    default:
        break; // a header line
    }
}

void TFormDoors::Show_Person_List()
{
    // isVisible is also false while a parent, such as the other tab, is hidden. In that case the
    // three calls below run again and end in the same state.
    if (Panel_Person_List->isVisible() && !Panel_Person_List->isHidden())
        return;
    Panel_Access_Times->hide();
    Grid_Access_Group_List->hide();
    Panel_Person_List->show();
}

void TFormDoors::Door_Used_Places(const TDoors::TDoor* Door)
{
    // Lists the access groups that use a door, in the same popup as the search. Null or a node
    // that is not a door leaves the former results in place.
    if (!Door || Door->Group_Type != TDoors::gtDoor)
        return;
    Clear_Search();
    QStringList texts;
    std::vector<TTreeNode*> nodes;
    Tree_Access_Groups_List->Items().ForEach([&](TTreeNode* t) {
        auto* g = static_cast<TAccessGroups::TAccessGroup*>(t->Data);
        if (g && g->Group_Type == TAccessGroups::gtDoor && g->Code_Doors == Door->Code) {
            // A hit is a door entry below a group, so the parent's name stands on the left and the
            // entry's own on the right. An entry without a parent gets an empty left part.
            texts << Pad(t->Parent() ? t->Parent()->Text : QString()) + QStringLiteral("-> ") + t->Text;
            nodes.push_back(t);
        }
    });
    Add_Section(rtAccess, texts, nodes);
    Label_Finded_Count->setText(QStringLiteral(" %1 sonuç bulundu").arg(texts.size()));
    Edit_SearchBox->Popup(false);
    Edit_SearchBox->setFocus();
}

// ---------------------------------------------------------------- door tree

void TFormDoors::Update_Door_Menu(TTreeNode* Node)
{
    // Null stands for a click on empty space or for an empty tree. An operator with the right is
    // then offered a new plan, and the items that need a node are hidden.
    const TDoor* d = Door_Of(Node);
    const bool right = Door_Right();
    const bool node = d != nullptr;
    const uint8_t t = node ? d->Group_Type : 0;
    // The question starts at the parent, so a region does not count as lying within itself.
    const bool in_region = node && TDoors::Door_Group_Of(d->Parent) != nullptr;
    MenuItem_Plan_Olustur->setVisible(!Node && right);
    MenuItem_Klasor_Ekle->setVisible(node && t != TDoors::gtDoor && right);
    // The visibility follows the rule that regions do not nest and doors lie in regions. A folder
    // directly below a plan offers a new region but no door; a folder inside a region offers a new
    // door but no region.
    MenuItem_Kapi_Bolgesi_Ekle->setVisible(node && (t == TDoors::gtPlan || t == TDoors::gtFolder) && !in_region &&
                                           right);
    MenuItem_Kapi_Ekle->setVisible(node && (t == TDoors::gtDoorGroup || (t != TDoors::gtDoor && in_region)) && right);
    MenuItem_Sil->setVisible(node && right);
    MenuItem_Kes->setVisible(node && right);
    MenuItem_Kopyala->setVisible(node);
    MenuItem_Yeniden_Adlandir->setVisible(node);
    MenuItem_Kapi_Yonu->menuAction()->setVisible(node);
    MenuItem_Yapistir_Menu->menuAction()->setVisible(node && Door_Clipboard && right);
    MenuItem_Kapi_Kullanildigi_Yerler->setVisible(node && t == TDoors::gtDoor);
    MenuItem_Cihaza_Git->setVisible(true);
    // the opening times belong to a door only
    Panel_Relay_Times->setVisible(node && t == TDoors::gtDoor);
}

void TFormDoors::Tree_Door_ListSelected(TTreeNode* Node)
{
    Set_Active_Tab(0);
    Show_Door_Node(Node);
    Update_Door_Menu(Node);
}

void TFormDoors::Tree_Access_Groups_ListSelected(TTreeNode* Node)
{
    Set_Active_Tab(1);
    Show_Access_Node(Node);
    Update_Access_Menu(Node);
}

void TFormDoors::Tree_Door_ListContextMenu(QPoint Pos)
{
    const THitTests h = Tree_Door_List->GetHitTestInfoAt(Pos.x(), Pos.y());
    // Empty space, the indent and the room to the right of a text count as no node, even though a
    // node may still be selected. The menu is then the one for null.
    const bool none = (h & (htNowhere | htOnIndent | htOnRight)) || !Tree_Door_List->GetNodeAt(Pos.x(), Pos.y());
    Update_Door_Menu(none ? nullptr : Tree_Door_List->Selected());
    Popup_Doors->popup(Tree_Door_List->viewport()->mapToGlobal(Pos));
}

void TFormDoors::Tree_Door_ListKeyDown(uint16_t& Key, TShiftState Shift)
{
    Form_KeyDown(Key, Shift);
    // Key is 0 if Form_KeyDown has used it for saving. While a name is being edited the keys
    // belong to the editor: Delete there removes a letter and must not remove the door.
    if (!Key || Tree_Door_List->IsEditing())
        return;
    const bool ctrl = Shift & ssCtrl;
    if (Key == VK_F2) {
        // Without the right F2 is swallowed. With it the key is left untouched, so that the tree
        // can act on it.
        if (!Door_Right())
            Key = 0;
    } else if (Key == VK_DELETE && !ctrl) {
        Key = 0;
        if (Tree_Door_List->hasFocus())
            MenuItem_SilClick();
    } else if (ctrl && Key == 'C') {
        Key = 0;
        MenuItem_KopyalaClick();
    } else if (ctrl && Key == 'V') {
        Key = 0;
        MenuItem_YapistirClick();
    } else if (ctrl && Key == 'X') {
        Key = 0;
        MenuItem_KesClick();
    } else if (ctrl && Key == VK_ADD) {
        Key = 0;
        MenuItem_Kapi_EkleClick();
    }
}

TDoors::TDoor* TFormDoors::Add_Door(TDoors::TDoor* Parent_Door, uint8_t Type, const QString& Name,
                                    const std::function<void(TDoors::TDoor*)>& Prepare)
{
    TDoors& doors = FMain.Doors();
    TDoor* d = nullptr;
    // Creates a door in the model and stores it. The caller gets either a stored door or null,
    // since a node whose save fails or throws is removed again. A null parent is used for plans,
    // which stand at the top.
    if (doors.Add_Node(Parent_Door, d, nullptr) < 0 || !d)
        return nullptr;
    d->Group_Type = Type;
    d->Display_Name = Name;
    d->Reader_Num = 0;
    d->Access_Zone.Capacity_Item.Value = 0;
    // Prepare runs after the default values and before the save, so what it sets, such as a
    // reader, is part of the first store.
    if (Prepare)
        Prepare(d);
    bool saved = false;
    try {
        saved = doors.Save_Door(d);
    } catch (...) {
    }
    if (!saved) {
        doors.Remove_Node(d);
        return nullptr;
    }
    return d;
}

void TFormDoors::Save_New_Door_Node(TTreeNode* Parent, TDoors::TDoor* Door)
{
    // The door has been stored by Add_Door already; here it gets its place in the tree. Node and
    // door must point at each other: the node's Data leads to the door, and Tree_Node leads back
    // for later updates.
    TTreeNode* t = Tree_Door_List->AddObject(Parent, Door->Display_Name, Door);
    Door->Tree_Node = t;
    TDoors::Set_Node_Image(t, Door->Group_Type, Door, true, Door->Direction);
    if (Parent)
        Parent->Expand(false);
    Tree_Door_List->Select(t);
    Doors_Changed = true;
    // A door bound to a device took its name from the reader, so it is left alone. For anything
    // else the name editor opens at once, because the node still has a general name such as "Yeni
    // Plan".
    const bool bound = Door->Group_Type == TDoors::gtDoor && Door->Code_Devices > 0;
    if (!bound) {
        Tree_Door_List->setFocus();
        Tree_Door_List->Set_Editing_Mode();
    }
}

void TFormDoors::MenuItem_Plan_OlusturClick()
{
    if (!Door_Right())
        return;
    if (TDoor* d = Add_Door(nullptr, TDoors::gtPlan, QStringLiteral("Yeni Plan")))
        Save_New_Door_Node(nullptr, d);
}

TDoors::TDoor* TFormDoors::Add_Parent(const QString& No_Node, const QString& No_Node_Title,
                                      const std::function<bool(const TDoors::TDoor&)>& Allowed, const QString& Refused)
{
    // Common checks of the add commands for folders, regions and doors. A missing right ends in
    // silence, a missing selection in the No_Node warning, and a parent of the wrong kind in the
    // Refused warning. In all three cases null is returned and nothing has been created.
    if (!Door_Right())
        return nullptr;
    TTreeNode* sel = Tree_Door_List->Selected();
    if (!sel) {
        Warn(No_Node, No_Node_Title);
        return nullptr;
    }
    TDoor* parent = Door_Of(sel);
    if (!parent || !Allowed(*parent)) {
        Warn(Refused);
        return nullptr;
    }
    return parent;
}

void TFormDoors::MenuItem_Klasor_EkleClick()
{
    TDoor* parent =
        Add_Parent(QStringLiteral("Lütfen, öncelikle bir plan ekleyiniz!"), QStringLiteral("Plan tanımlanmamış"),
                   [](const TDoor& P) { return P.Group_Type != TDoors::gtDoor; },
                   QStringLiteral("Bir kapı içine klasör eklenemez!"));
    if (TDoor* d = parent ? Add_Door(parent, TDoors::gtFolder, QStringLiteral("Yeni Klasör")) : nullptr)
        Save_New_Door_Node(parent->Tree_Node, d);
}

void TFormDoors::MenuItem_Kapi_Bolgesi_EkleClick()
{
    TDoor* parent = Add_Parent(
        QStringLiteral("Lütfen, öncelikle bir plan ekleyiniz!"), QStringLiteral("Plan tanımlanmamış"),
        [](const TDoor& P) {
            // Code_Parent_Group serves as the test for lying inside a region: a folder with 0 may
            // take a region, a folder with 7 is refused.
            return (P.Group_Type == TDoors::gtPlan || P.Group_Type == TDoors::gtFolder) && P.Code_Parent_Group <= 0;
        },
        QStringLiteral("İç içe geçmiş kapı grupları tanımlanamaz!\rBunun yerine kapı grupları altında klasörler "
                       "oluşturabilirsiniz."));
    if (TDoor* d = parent ? Add_Door(parent, TDoors::gtDoorGroup, QStringLiteral("Yeni Kapı Bölgesi")) : nullptr)
        Save_New_Door_Node(parent->Tree_Node, d);
}

void TFormDoors::MenuItem_Kapi_EkleClick()
{
    TDoor* parent = Add_Parent(
        QStringLiteral("Lütfen, öncelikle bir kapı bölgesi ekleyiniz!"), QStringLiteral("Kapı bölgesi tanımlanmamış"),
        [](const TDoor& P) {
            // A region takes doors directly, a folder only if its Code_Parent_Group is above 0. A
            // plan does not pass, as a door has to lie within a region.
            return P.Group_Type == TDoors::gtDoorGroup ||
                   (P.Group_Type == TDoors::gtFolder && P.Code_Parent_Group > 0);
        },
        QStringLiteral("Bir kapı yalnızca kapı bölgeleri içinde bulunabilir!\rLütfen, bir kapı bölgesine veya "
                       "içindeki klasörlere kapı ekleyiniz."));
    if (!parent)
        return;
    TFormDeviceSelect* pick = TFormDeviceSelect::Form();
    QString name = QStringLiteral("Yeni Kapı");
    bool bound = false;
    if (pick) {
        pick->Prepare_Readers(0, 0);
        // Without the picker or without a free reader the door is still created, unbound and named
        // "Yeni Kapı". If the picker is shown and cancelled, no door is created at all.
        if (pick->Has_Free_Reader()) {
            if (TModalRunner::Execute(*pick) != QDialog::Accepted)
                return;
            bound = true;
            name = pick->Reader_Name;
        }
    }
    TDoor* d = Add_Door(parent, TDoors::gtDoor, name, [&](TDoor* Door) {
        if (bound)
            Bind_Reader(Door, pick);
    });
    if (d)
        Save_New_Door_Node(parent->Tree_Node, d);
}

void TFormDoors::MenuItem_Yeniden_AdlandirClick()
{
    if (!Door_Right() || !Tree_Door_List->Selected())
        return;
    Tree_Door_List->setFocus();
    Tree_Door_List->Set_Editing_Mode();
}

void TFormDoors::Rename_Door(TTreeNode* Node, QString& Text)
{
    TDoor* d = Door_Of(Node);
    if (!d || !Door_Right()) {
        // Text is a reference that goes back to the tree, so writing the node's old text into it
        // drops what was typed.
        Text = Node ? Node->Text : QString();
        return;
    }
    QString name = tarnStr::Trim(Text);
    // A name of blanks alone is empty after trimming. A door then takes the name of its reader; a
    // plan, folder or region becomes "Kapı Bölgesi".
    if (name.isEmpty())
        name = d->Group_Type == TDoors::gtDoor ? d->Reader_Name : QStringLiteral("Kapı Bölgesi");
    Text = name;
    Node->Text = name;
    d->Display_Name = name;
    Refresh_Door_Row(d);
    // Linked doors are updated only once the new name is stored, so they do not follow a name that
    // the database has not taken.
    if (Save_Door_Edit(d)) {
        FMain.Doors().Update_Linked_Doors(d);
    } else {
        // the new name stays, to be saved again
        d->Modified = true;
        Keep_Not_Saved();
    }
    Doors_Changed = true;
}

void TFormDoors::MenuItem_SilClick()
{
    if (!Door_Right())
        return;
    if (TTreeNode* sel = Tree_Door_List->Selected())
        Delete_Door_Node(sel);
}

void TFormDoors::Delete_Door_Node(TTreeNode* Node)
{
    TDoor* door = Door_Of(Node);
    if (!door)
        return;
    // One press of a key removes a whole region with its passage records: ask first.
    if (TMessageSink::Current().Message(this,
                                        u'"' + door->Display_Name +
                                            QStringLiteral("\" ve altındaki tüm kayıtlar, geçiş kayıtlarıyla birlikte "
                                                           "silinsin mi?"),
                                        QStringLiteral("Uyarı"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    TDoors& doors = FMain.Doors();
    bool ok = false;
    TTreeNode* next = nullptr;
    {
        TModelViews::TTreeUpdate update(*Tree_Door_List);
        // The menus stay disabled while the branch is being removed and are enabled again below,
        // whether the delete succeeded or not.
        FMain.Set_Menus_Enabled(false);
        // The database comes first. Tree and model are changed only after it reports success; on
        // failure the branch stays on the screen and the warning at the end is shown.
        ok = doors.Delete_Doors(door);
        if (ok) {
            Doors_Changed = true;
            // The next selection has to be found before the node is deleted. Of the children A, B
            // and C, deleting B or A selects the following one and deleting C selects B. An only
            // child gives its parent, and a node at the top leaves next null.
            if (TTreeNode* parent = Node->Parent()) {
                if (Node->Index() != 0)
                    next = Node->getNextSibling() ? Node->getNextSibling() : Node->getPrevSibling();
                else
                    next = parent->Count() >= 2 ? Node->getNextSibling() : parent;
            }
            // nothing may point into the deleted branch
            if (TTarnTreeView::Dest_In_Source(Node, Door_Clipboard))
                Door_Clipboard = nullptr;
            // Copied_Door is a model object, not a tree node, so it is tested against the model
            // branch. This has to happen before Remove_Node takes that branch away.
            if (Copied_Door && TModelTree::Is_Within(door, Copied_Door))
                Copied_Door = nullptr;
            Hovered_Node = nullptr;
            Balloon_Doors->Hide_Balloon();
            Node->Delete();
            doors.Remove_Node(door);
            Clear_Search();
            // The access groups hold entries for doors, so their tree is loaded again. The codes
            // of the selected entry and its parent are copied out first, because g belongs to the
            // state before the reload.
            TTreeNode* sel = Tree_Access_Groups_List->Selected();
            auto* g = static_cast<TAccessGroups::TAccessGroup*>(sel ? sel->Data : nullptr);
            const int64_t code = g ? g->Code : 0;
            const int64_t parent_code = g && g->Parent ? g->Parent->Code : -1;
            Load_Access_Group_Tree();
            Set_Events(false);
            TAccessGroups::Select_Node(Tree_Access_Groups_List, parent_code, code);
            Set_Events(true);
        }
        // The notice also goes out after a failed delete, as part of the records may be gone by
        // then.
        Degisiklik_Bildir(this, TFormMain::cfAccessGroups, nullptr);
        Show_Door_Node(next ? next->Parent() : nullptr);
        if (next) {
            Update_Door_Menu(next->Parent());
            Tree_Door_List->Select(next);
        } else {
            Update_Door_Menu(Tree_Door_List->Selected());
        }
    }
    FMain.Set_Menus_Enabled(true);
    Tree_Door_List->setFocus();
    if (!ok)
        Warn(QStringLiteral("Silme işleminde hata oluştu!\rKayıtların bir kısmı veya tamamı silinemedi"),
             QStringLiteral("Kapı Silme Hatası"));
}

void TFormDoors::Set_Direction(int Direction)
{
    if (!Door_Right())
        return;
    TTreeNode* sel = Tree_Door_List->Selected();
    TDoor* d = Door_Of(sel);
    if (!d)
        return;
    TDoors& doors = FMain.Doors();
    tarnEkran::Kum_Saati();
    std::vector<TDoor*> list;
    TDoors::TDoorList below;
    // A door changes just itself. For a plan, folder or region the doors below are collected, and
    // the change goes to the object that Copied_From names, not to the list entry; entries without
    // one are skipped.
    if (d->Group_Type == TDoors::gtDoor) {
        list.push_back(d);
    } else {
        doors.Get_Node_List(&doors.Doors, &below, {TDoors::gtDoor}, d->Code, 0);
        for (TDoor* c : below)
            if (c && c->Copied_From)
                list.push_back(c->Copied_From);
    }
    // a failed store shows the directions the panels still get
    struct TOld
    {
        uint8_t Direction;
        bool Modified;
    };
    // The old values are noted before anything is set, with the same positions as in list, because
    // Store_Together sets back all items after a failure, including those it had not reached.
    std::vector<TOld> old;
    for (const TDoor* door : list)
        old.push_back({door->Direction, door->Modified});
    auto set = [&](size_t I, bool New) {
        TDoor* door = list[I];
        // Serves both ways: New puts in the chosen direction, otherwise the noted direction and
        // Modified mark come back. Node picture and grid row are redrawn in both cases, so the
        // screen follows the undo as well.
        door->Direction = New ? uint8_t(Direction) : old[I].Direction;
        if (!New)
            door->Modified = old[I].Modified;
        TDoors::Set_Node_Image(door->Tree_Node, door->Group_Type, door, true, door->Direction);
        Refresh_Door_Row(door);
    };
    bool stored = false;
    {
        TModelViews::TTreeUpdate update(*Tree_Door_List);
        stored = Store_Together(list.size(), set, [&](size_t I) { return doors.Save_Door(list[I]); });
    }
    // An empty list also counts as stored, for example for a folder without doors. It changes
    // nothing, so it must not raise the flag and cause a notice.
    Doors_Changed = Doors_Changed || (stored && !list.empty());
    Tree_Door_List->viewport()->update();
    tarnEkran::Normal_Imlec();
    if (!stored)
        tarnMesaj::Kaydedilemedi(this);
}

void TFormDoors::MenuItem_KesClick()
{
    if (!Door_Right() || !Tree_Door_List->Selected())
        return;
    // Cutting only remembers the node; it stays in the tree until it is pasted. Copied_Door is
    // left as it was, since just copying sets it.
    Door_Clipboard = Tree_Door_List->Selected();
    Door_Clipboard_Cut = true;
    MenuItem_Yapistir_Menu->menuAction()->setVisible(true);
}

void TFormDoors::MenuItem_KopyalaClick()
{
    if (!Tree_Door_List->Selected())
        return;
    Door_Clipboard = Tree_Door_List->Selected();
    Door_Clipboard_Cut = false;
    Copied_Door = Door_Of(Door_Clipboard);
    // Copying is open to an operator without the right to change doors, but pasting is not, so the
    // paste menu appears only with that right.
    MenuItem_Yapistir_Menu->menuAction()->setVisible(Door_Right());
}

void TFormDoors::MenuItem_YapistirClick()
{
    if (!Door_Right())
        return;
    TTreeNode* sel = Tree_Door_List->Selected();
    // The node on the clipboard may have been deleted since it was cut or copied, so it is checked
    // before use.
    if (!sel || !Node_Alive(Tree_Door_List, Door_Clipboard))
        return;
    const bool cut = Door_Clipboard_Cut;
    Doors_Changed = true;
    tarnEkran::Kum_Saati();
    Move_Door_Node(Door_Clipboard, sel, cut);
    tarnEkran::Normal_Imlec();
    // A cut is used up by one paste, whether or not the target took it. A copied node is not
    // cleared here, so it can be pasted again elsewhere.
    if (cut) {
        Door_Clipboard = nullptr;
        Door_Clipboard_Cut = false;
    }
}

void TFormDoors::Tree_Door_ListDrop(TTarnTreeView* Source, TTreeNode* Src_Node, TTreeNode* Dst_Node)
{
    // Dragging moves the branch and does not copy it, hence the true. Nodes dragged from another
    // tree are ignored.
    if (Source == Tree_Door_List && Door_Right() && Src_Node && Dst_Node)
        Move_Door_Node(Src_Node, Dst_Node, true);
    Tree_Door_List->viewport()->update();
    Tree_Access_Groups_List->viewport()->update();
}

bool TFormDoors::Check_Door_Drop(TTreeNode* Source, TTreeNode* Target, int& Mode) const
{
    // Decides whether a branch may go to a target and where it is attached. Plans stand beside
    // plans, regions do not nest, and doors must stay in a region. Mode means something only if
    // the result is true, since some refusals set it too.
    const TDoor* s = Door_Of(Source);
    const TDoor* t = Door_Of(Target);
    if (!s || !t || s == t)
        return false;
    // what the source holds below it
    bool holds_door = false, holds_region = false;
    // The two marks describe what lies below the source, without the source itself, which is why
    // s_region is asked separately.
    TModelTree::Walk(s->Children, [&](TDoor* n) {
        holds_door = holds_door || n->Group_Type == TDoors::gtDoor;
        holds_region = holds_region || n->Group_Type == TDoors::gtDoorGroup;
        return false;
    });
    const bool s_region = s->Group_Type == TDoors::gtDoorGroup;
    const bool no_region = !s_region && !holds_region;
    // Move_Door_Node casts Mode to TNodeAttachMode, so these two numbers have to agree with that
    // enumeration.
    constexpr int first_child = 3, before = 4;
    if (s->Group_Type == TDoors::gtPlan) {
        Mode = before;
        return t->Group_Type == TDoors::gtPlan;
    }
    switch (t->Group_Type) {
    case TDoors::gtPlan:
        Mode = first_child;
        // A folder that holds doors but no region got them inside a region; moved below a plan,
        // its doors would lie in none, so it is refused. A folder holding a region with doors may
        // go, because the doors keep their region. A single door is refused.
        return s_region || (s->Group_Type == TDoors::gtFolder && !(holds_door && !holds_region));
    case TDoors::gtFolder:
        Mode = first_child;
        // Inside a region the folder takes doors and folders, as long as no region comes with
        // them. The line below is for a folder outside a region, where the same rule as for a plan
        // holds.
        if (TDoors::Door_Group_Of(t->Parent))
            return no_region;
        return s_region || (s->Group_Type != TDoors::gtDoor && !(holds_door && !holds_region));
    case TDoors::gtDoorGroup:
        // A region dropped on a region would nest, so it is placed before the target as its
        // neighbour. The same goes for a folder that holds a region; a door or plain folder
        // becomes the first child.
        Mode = s_region || holds_region ? before : first_child;
        return true;
    case TDoors::gtDoor:
        Mode = before;
        return no_region;
    default:
        return false;
    }
}

QString TFormDoors::Copy_Name(const TDoors::TDoor* Source, bool Same_Parent) const
{
    if (!Source)
        return QString();
    // The name is kept under another parent, where it stands apart from the original.
    if (!Same_Parent)
        return Source->Display_Name;
    const QString mark = QStringLiteral(" - Kopya");
    int n = 0;
    Tree_Door_List->Items().ForEach([&](TTreeNode* t) {
        if (t->Text.contains(Source->Display_Name) && t->Text.contains(mark))
            ++n;
    });
    // n counts nodes in the whole tree that contain both the name and the mark. Copies of "Giris"
    // beside it become "Giris - Kopya", then "Giris - Kopya (1)", then "Giris - Kopya (2)".
    return n == 0 ? Source->Display_Name + mark : Source->Display_Name + mark + QStringLiteral(" (%1)").arg(n);
}

bool TFormDoors::Move_Door_Node(TTreeNode* Source, TTreeNode* Target, bool Move)
{
    int mode = 0;
    if (!Check_Door_Drop(Source, Target, mode))
        return false;
    TDoors& doors = FMain.Doors();
    // Both objects are fetched before the tree changes. On a move the source node is deleted
    // below, and its Data could not be read after that.
    TDoor* source = Door_Of(Source);
    TDoor* target = Door_Of(Target);
    TDoor* made = nullptr;
    bool ok = false;
    {
        TModelViews::TTreeUpdate update(*Tree_Door_List);
        // The tree is changed first and the model second, since Move_Node is given the new node.
        // If the tree makes no copy, nothing has been changed yet and the method can simply
        // return.
        TTreeNode* copy = Tree_Door_List->CopyTo(Source, Target, TNodeAttachMode(mode));
        if (!copy)
            return false;
        if (Move) {
            // nothing may point into the moved branch once its old nodes are gone
            if (TTarnTreeView::Dest_In_Source(Source, Door_Clipboard))
                Door_Clipboard = nullptr;
            if (Copied_Door && TModelTree::Is_Within(source, Copied_Door))
                Copied_Door = nullptr;
            if (Hovered_Node && TTarnTreeView::Dest_In_Source(Source, Hovered_Node))
                Hovered_Node = nullptr;
            // Only the tree nodes of the old place go. The door object behind them is still
            // needed, as Move_Node works with it.
            Source->Delete();
        }
        // Every save of the move or copy stands or falls together.
        try {
            FMain.Database().InTransaction([&] {
                QString error;
                auto created = [&](TDoor* From, TDoor* New_Node, bool Moving) {
                    if (!Moving) {
                        // a copy is a new row, bound to no reader
                        const bool same_parent = From->Parent == New_Node->Parent;
                        // Only the top node of a copied branch can share its parent with the
                        // original; the nodes below have new parents and so keep their names.
                        New_Node->Display_Name = Copy_Name(From, same_parent);
                        if (New_Node->Tree_Node)
                            New_Node->Tree_Node->Text = New_Node->Display_Name;
                        New_Node->Id = -1;
                        New_Node->Code = 0;
                        Bind_Reader(New_Node, nullptr);
                    }
                    // The exception leaves the transaction and ends in the catch below, so one
                    // node that cannot be stored undoes the whole move or copy.
                    if (!doors.Save_Door(New_Node))
                        throw EDatabaseError(QStringLiteral("Doors"));
                    if (New_Node->Tree_Node)
                        TDoors::Set_Node_Image(New_Node->Tree_Node, New_Node->Group_Type, New_Node, true,
                                               New_Node->Direction);
                };
                auto renumbered = [&](TDoor* Node, bool) { doors.Save_Item_No(Node); };
                made = doors.Move_Node(copy, source, target, mode, Move, created, renumbered, &error);
                // Move_Node can report a failure by returning null or by filling error. Both are
                // turned into an exception, or the transaction would end as if all were well.
                if (!made || !error.isEmpty())
                    throw EDatabaseError(error);
            });
            ok = true;
        } catch (...) {
            ok = false;
        }
        if (ok && made && made->Tree_Node) {
            // The parent is shown first, so that the grid holds the rows around the moved node
            // before the node itself is selected.
            if (made->Tree_Node->Parent())
                Show_Door_Node(made->Tree_Node->Parent());
            Tree_Door_List->Select(made->Tree_Node);
        }
    }
    if (!ok) {
        // the tree shows what the database holds
        Load_Door_Tree();
        tarnMesaj::Kaydedilemedi(this);
    }
    Clear_Search();
    QCoreApplication::processEvents();
    Doors_Changed = true;
    return ok;
}

void TFormDoors::MenuItem_Cihaza_GitClick()
{
    const TDoor* d = Door_Of(Tree_Door_List->Selected());
    if (!d || d->Group_Type != TDoors::gtDoor || d->Code_Devices <= 0 || !FForm_Main)
        return;
    // the devices page only for an operator who may see it
    if (!FForm_Main->Sayfa_Goster(TFormMain::pkDevices))
        return;
    // The link is tested first, because it may not have been filled.
    if (FForm_Main->Links.Devices_Go_To_Reader)
        FForm_Main->Links.Devices_Go_To_Reader(d->Code_Devices, d->Reader_Num);
}

void TFormDoors::Tree_Door_ListMouseMove(int X, int Y)
{
    TTreeNode* node = Tree_Door_List->GetNodeAt(X, Y);
    // Work is done only when the mouse reaches another node, so moving along one row does not show
    // the hint anew with each pixel.
    if (node == Hovered_Node)
        return;
    Hovered_Node = node;
    const TDoor* d = Door_Of(node);
    // The hint is for doors without a reader. Both numbers are needed to count as bound: device 5
    // with reader 0 still gets the hint, device 5 with reader 1 does not. Over empty space the
    // node is null and the hint is hidden.
    if (!d || d->Group_Type != TDoors::gtDoor || (d->Code_Devices > 0 && d->Reader_Num >= 1)) {
        Balloon_Doors->Hide_Balloon();
        return;
    }
    const QRect row = Tree_Door_List->NodeRect(node);
    // The name is measured in the tree's own font, so that the hint moves right with longer names.
    // A text that starts at 40 with a name 100 wide gives x = 40 + 260 + 100 = 400 in the
    // viewport, which is then turned into a screen position.
    const int name = QFontMetrics(Tree_Door_List->Font.ToQFont()).horizontalAdvance(d->Display_Name);
    const QPoint at = Tree_Door_List->viewport()->mapToGlobal(
        QPoint(Tree_Door_List->TextLeft(node) + 260 + name, row.top() + 5));
    Balloon_Doors->Show_At(d->Display_Name + QStringLiteral(" isimli kapıda sorunlar var!"),
                           QStringLiteral("Kullanılan okuyucu bildirilmemiş. Lütfen, kapıda kullanılacak olan cihaz ve "
                                          "okuyucuyu seçiniz.  \n"),
                           at);
}
