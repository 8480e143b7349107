/*
 * Builds the persons page, with its organisation tree, person and vehicle cards, door rights and
 * passages, and connects it to the main window. The constructor creates the widgets through
 * Build() and then installs the links by which the main window reaches the page. After that the
 * Form_ methods carry it: Form_Yerlestir places it and sets the dates, Form_Hazirla loads the
 * data, and Form_Gizle saves a pending edit and reports what changed. Persons_Changed and
 * Titles_Changed hold the changes to report until then, and Reset_State clears them together with
 * the clipboard and hover state.
 */
#include "app/TFormPersons.h"
#include "app/TSpecialGroupCombos.h"

#include "app/TDoorRightsGrid.h"
#include "app/TFormCar.h"
#include "app/TFormMain.h"
#include "app/TFormOzelGruplar.h"
#include "app/TPersonelEI.h"
#include "app/TPageParts.h"
#include "controls/TBalloonHint.h"
#include "controls/TEditDate.h"
#include "controls/TFormResourcesImage.h"
#include "controls/TGradPanel.h"
#include "controls/TMyComboBox.h"
#include "controls/TNumberEdit.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnPopupControl.h"
#include "controls/TTarnSearchBox.h"
#include "controls/TTarnTreeView.h"
#include "core/TGraphic.h"
#include "core/tarnZaman.h"
#include "model/TMainClass.h"

#include <QAction>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr TColor Header_Color = TPageParts::Person_Header_Color;

// A function pointer carries no default arguments, so calls through this short name must pass
// every argument.
constexpr auto Header_Button = &TPageParts::Make_Header_Button;

// A picture in a frame whose pen the mouse changes.
QFrame* Picture_Frame(QWidget* Parent, const char* Frame, const char* Image, int Width, int Height, QLabel*& Picture)
{
    // Returns the frame and hands the label inside it out through Picture. The frame owns the
    // label, so the pointer in Picture is valid only as long as the frame lives.
    auto* f = new QFrame(Parent);
    f->setObjectName(QLatin1String(Frame));
    f->setToolTip(QStringLiteral("Resim Değiştir"));
    f->setFrameShape(QFrame::Box);
    f->setLineWidth(1);
    // The ten extra pixels match the layout margins of 5 on each side: the person picture of 170
    // by 200 gets a frame of 180 by 210.
    f->setFixedSize(Width + 10, Height + 10);
    auto* l = new QVBoxLayout(f);
    l->setContentsMargins(5, 5, 5, 5);
    Picture = new QLabel(f);
    Picture->setObjectName(QLatin1String(Image));
    Picture->setAlignment(Qt::AlignCenter);
    Picture->setFixedSize(Width, Height);
    l->addWidget(Picture);
    return f;
}

} // namespace

// Form_Main may be null; the page then works without links. Build() must come first, because the
// link callbacks use the widgets it creates.
TFormPersons::TFormPersons(TMainClass& Main, TFormMain* Form_Main, QWidget* AOwner)
    : TBaseMenuForm(AOwner), FMain(Main), FForm_Main(Form_Main)
{
    setObjectName(QStringLiteral("FormPersons"));
    Build();
    // Both dialogs are reached through callable members, so they can be replaced without touching
    // the code that opens them. They are set before the early return and so exist without a main
    // window as well. The inner callback lets the vehicle dialog run this page's card check on the
    // vehicle being edited.
    Car_Dialog = [this](TPersoneller::TPersonel* Group, TPersoneller::TAracBilgisi* Car) {
        return TFormCar::Arac_Duzenle(FMain, this, Group, Car,
                                      [this](TPersoneller::TPersonel* Node, TPersoneller::TAracBilgisi* C) {
                                          Kart_Kontrol(FMain, this, Node, C);
                                      });
    };
    Special_Group_Dialog = [this](int N) { return TFormOzelGruplar::Ozel_Grup_Duzenle(FMain, this, N); };
    if (!FForm_Main)
        return;
    // The main window may outlive the page: a gone page answers nothing.
    QPointer<TFormPersons> self(this);
    // The links are stored in the main window, so a page created later replaces the callbacks of
    // an earlier one. They capture the guarded pointer, not this, which would dangle once the page
    // is deleted.
    TFormMain::TPageLinks& links = FForm_Main->Links;
    links.Persons_Refresh = [self] {
        if (self)
            self->Btn_RefreshClick();
    };
    links.Persons_Load_Access_Groups = [self] {
        if (!self)
            return;
        // The selection handler has to run again after the combo was refilled, although the
        // selection has not moved; that is why the same node is passed for both arguments.
        self->Load_Access_Group_Combo();
        TTreeNode* sel = self->Tree_Persons->Selected();
        self->Tree_PersonsSelected(sel, sel);
    };
    links.Persons_Edit_Rights = [self](bool Editing) {
        if (self)
            self->Apply_Edit_Rights(Editing);
    };
    links.Persons_Select_Node = [self](int64_t Code, uint8_t Group_Type) {
        if (self)
            self->Select_Node(Code, Group_Type);
    };
}

// Release_Panel() runs while the members and child widgets still exist; Qt deletes the children
// only afterwards, in the base class destructor.
TFormPersons::~TFormPersons() { Release_Panel(); }

// Creates the widgets from top to bottom and loads no persons. Ownership goes through Qt parents,
// so the member pointers are plain references that nobody deletes by hand. The three Build_ calls
// at the end come last because the widgets they work on must exist by then.
void TFormPersons::Build()
{
    QVBoxLayout* page = nullptr;
    // Make_Page_Panel also sets page, the layout to which the title bar, tool bar and splitter are
    // added in their order on the screen.
    Panel_Form = Make_Page_Panel(0, page);
    page->setSpacing(0);
    page->addWidget(Title_Bar(Panel_Form, QStringLiteral("Kişiler"), QStringLiteral("Menü Penceresini Gizle"),
                              Label_Title, Btn_Form_Hidden));

    // top bar
    Panel_Ust = new QWidget(Panel_Form);
    Panel_Ust->setObjectName(QStringLiteral("Panel_Ust"));
    auto* tools = new QHBoxLayout(Panel_Ust);
    tools->setContentsMargins(4, 2, 4, 2);
    Btn_Save_Person = Speed_Button(Panel_Ust, "Btn_Save_Person", QStringLiteral("Kaydet"), QStyle::SP_DialogSaveButton);
    Btn_Save_Person->setText(QStringLiteral("Kaydet "));
    // Saving starts disabled. Form_KeyDown reads this same state, so the button's enabled flag
    // also decides whether Ctrl+S works.
    Btn_Save_Person->setEnabled(false);
    tools->addWidget(Btn_Save_Person);
    tools->addStretch();
    Edit_SearchBox = TPageParts::Make_Search_Box(Panel_Ust);
    tools->addWidget(Edit_SearchBox);
    page->addWidget(Panel_Ust);

    // search results
    TPageParts::Make_Search_Popup(Panel_Form, Edit_SearchBox, IPopup_Search, ListBox_Search, Label_Finded_Count);

    // left: the organisation tree under its header
    Splitter_Body = new QSplitter(Qt::Horizontal, Panel_Form);
    Splitter_Body->setObjectName(QStringLiteral("Splitter_Body"));
    Panel_Person_List = new QWidget(Splitter_Body);
    Panel_Person_List->setObjectName(QStringLiteral("Panel_Person_List"));
    auto* left = new QVBoxLayout(Panel_Person_List);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    Panel_Person_Header = TPageParts::Make_Header(Panel_Person_List, "Panel_Person_Header",
                                                  QStringLiteral("Kişi Listesi"), Header_Color);
    auto* head = new QHBoxLayout(Panel_Person_Header);
    head->setContentsMargins(0, 2, 2, 2);
    head->setSpacing(1);
    head->addStretch();
    Btn_Add_Person = Header_Button(Panel_Person_Header, "Btn_Add_Person", QStringLiteral("Kişi Ekle"));
    // The picture is taken only when the list has one: with an empty list index 0 would not exist,
    // and the button stays without an icon.
    if (const TImageList& pics = TFormResourcesImage::Shared().ImageList_20x24; pics.Count() > 0)
        Btn_Add_Person->setIcon(QIcon(QPixmap::fromImage(pics.Get(0))));
    Btn_Tree_Person_List_Expand = Header_Button(Panel_Person_Header, "Btn_Tree_Person_List_Expand", QString());
    TMainClass::Set_Expand_Button_Image(Btn_Tree_Person_List_Expand, false);
    Btn_Refresh = Header_Button(Panel_Person_Header, "Btn_Refresh", QStringLiteral("Kişi Listesini Tekrar Yükle"));
    Btn_Refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    head->addWidget(Btn_Add_Person);
    head->addWidget(Btn_Tree_Person_List_Expand);
    head->addWidget(Btn_Refresh);
    Tree_Persons = TPageParts::Make_Tree(Panel_Person_List, "Tree_Persons", &TFormResourcesImage::Shared().ImageList_40x24);
    left->addWidget(Panel_Person_Header);
    left->addWidget(Tree_Persons, 1);
    Balloon_Persons = new TBalloonHint(this);
    Balloon_Persons->setObjectName(QStringLiteral("Balloon_Persons"));

    // right: the details of a person or vehicle group
    Panel_Middle_Body = new QWidget(Splitter_Body);
    Panel_Middle_Body->setObjectName(QStringLiteral("Panel_Middle_Body"));
    auto* middle = new QVBoxLayout(Panel_Middle_Body);
    middle->setContentsMargins(4, 4, 4, 4);
    middle->setSpacing(4);
    auto* upper = new QHBoxLayout;
    upper->setSpacing(8);
    Card_Panel = new QStackedWidget(Panel_Middle_Body);
    Card_Panel->setObjectName(QStringLiteral("Card_Panel"));

    // Makes one card, puts it into the stack and returns its layout for the contents. The header
    // is named after the card, so "Card_Person" gives "Card_Person_Header". The card is created
    // without a parent, since Card_Panel takes ownership in addWidget. The joined name is a
    // temporary that lives only until the call ends, so Make_Header must not keep the pointer.
    auto card = [&](const char* Name, const QString& Caption, QWidget*& Card) {
        Card = new QWidget;
        Card->setObjectName(QLatin1String(Name));
        auto* l = new QVBoxLayout(Card);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(4);
        l->addWidget(TPageParts::Make_Header(Card, (QByteArray(Name) + "_Header").constData(), Caption, Header_Color));
        Card_Panel->addWidget(Card);
        return l;
    };

    // person card: the picture at the left, the fields at the right
    auto* personCard = card("Card_Person", QStringLiteral("Kişi Bilgisi"), Card_Person);
    auto* personRow = new QHBoxLayout;
    Shape_Kisi_Resim = Picture_Frame(Card_Person, "Shape_Kisi_Resim", "Image_Kisi_Resim", 170, 200, Image_Kisi_Resim);
    personRow->addWidget(Shape_Kisi_Resim, 0, Qt::AlignTop);
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(4);
    int row = 0;
    // Adds a caption and its edit in the current row and moves on to the next one, so the order of
    // the calls is the order on the screen. Label is needed only where the caption must be reached
    // later, as for the first card number.
    auto field = [&](const QString& Caption, QWidget* Edit, QLabel** Label = nullptr) {
        auto* l = new QLabel(Caption, Card_Person);
        if (Label)
            *Label = l;
        fields->addWidget(l, row, 0);
        fields->addWidget(Edit, row, 1);
        ++row;
    };
    auto text = [&](const char* Name, int Max) {
        auto* e = new QLineEdit(Card_Person);
        e->setObjectName(QLatin1String(Name));
        e->setMaxLength(Max);
        return e;
    };
    auto number = [&](const char* Name) {
        auto* e = new TNumberEdit(Card_Person);
        e->setObjectName(QLatin1String(Name));
        e->setMaxLength(18);
        return e;
    };
    field(QStringLiteral("Ad"), Edit_Ad = text("Edit_Ad", Name_Length));
    field(QStringLiteral("Soyad"), Edit_Soyad = text("Edit_Soyad", Name_Length));
    field(QStringLiteral("Telefon1"), Edit_Tel1 = text("Edit_Tel1", Phone_Length));
    field(QStringLiteral("Telefon2"), Edit_Tel2 = text("Edit_Tel2", Phone_Length));
    field(QStringLiteral("E-Posta"), Edit_EPosta = text("Edit_EPosta", Mail_Length));
    Edit_Sifre = text("Edit_Sifre", 15);
    Edit_Sifre->setEchoMode(QLineEdit::Password);
    // The validator matches the whole text, so only digits can be typed: "12" is accepted and
    // "12a" is not. The star also lets the empty text through, so that the password can be
    // deleted.
    Edit_Sifre->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit_Sifre));
    field(QStringLiteral("Şifre"), Edit_Sifre);
    field(QStringLiteral("Kart No"), Edit_Kart_No = number("Edit_Kart_No"), &Label_Kart_Id1);
    Label_Kart_Id1->setObjectName(QStringLiteral("Label_Kart_Id1"));
    field(QStringLiteral("Kart No2"), Edit_Kart_No2 = number("Edit_Kart_No2"));
    Check_Yasakla = new QCheckBox(QStringLiteral(" Geçiş Durumu Yasak"), Card_Person);
    Check_Yasakla->setObjectName(QStringLiteral("Check_Yasakla"));
    // The eight fields above took rows 0 to 7, so the check box lands in row 8, under the edits.
    // The stretch then goes to the empty row 9, which takes up the spare height and keeps the
    // fields together at the top.
    fields->addWidget(Check_Yasakla, row++, 1);
    fields->setRowStretch(row, 1);
    personRow->addLayout(fields, 1);
    personCard->addLayout(personRow, 1);
    Popup_Person_Picture = new QMenu(this);
    Popup_Person_Picture->setObjectName(QStringLiteral("Popup_Person_Picture"));
    MenuItem_Kisi_Resmini_Sil = Popup_Person_Picture->addAction(QStringLiteral("Kişinin Resmini Sil"));
    MenuItem_Kisi_Resmini_Sil->setObjectName(QStringLiteral("MenuItem_Kisi_Resmini_Sil"));

    // vehicle card: the vehicles with their buttons, the picture of the current one
    auto* carCard = card("Card_Cars", QStringLiteral("Araç Bilgileri"), Card_Cars);
    auto* carRow = new QHBoxLayout;
    auto* carList = new QVBoxLayout;
    auto* carButtons = new QHBoxLayout;
    Btn_Add_Car = Speed_Button(Card_Cars, "Btn_Add_Car", QStringLiteral("Araç Ekle"), QStyle::SP_FileDialogNewFolder);
    Btn_Delete_Car = Speed_Button(Card_Cars, "Btn_Delete_Car", QStringLiteral("Araç Sil"), QStyle::SP_TrashIcon);
    carButtons->addWidget(Btn_Add_Car);
    carButtons->addWidget(Btn_Delete_Car);
    carButtons->addStretch();
    carList->addLayout(carButtons);
    Grid_Araclar = TPageParts::Make_Grid(Card_Cars, "Grid_Araclar",
                                         {QStringLiteral("Araç Plakası"), QStringLiteral("Kart No"),
                                          QStringLiteral("Aracı Kullanan Kişi"), QStringLiteral("Park Kapasitesi"),
                                          QStringLiteral("Marka-Model"), QStringLiteral("Renk"),
                                          QStringLiteral("Yakıt Türü"), QStringLiteral("Açıklama")},
                                         100);
    Grid_Araclar->SetColWidths(0, 16); // the row numbers stay narrow: the vehicles need the width
    // A vehicle is edited in its dialog only: a cell editor opened by the click before the
    // double click would write its old text back over the row shown after the dialog.
    Grid_Araclar->SetGridEditing(false);
    // a card number has up to 10 digits: its column never fits below ten of the widest digit
    {
        // Index 2 is "Kart No": column 0 holds the row numbers, so the captions listed above start
        // at 1. Digits may differ in width in a proportional font, so the widest of the ten is
        // looked for, starting from 0. With a widest digit of 7 pixels the least width is about 70
        // + MarginX + 4.
        const auto& card_col = Grid_Araclar->GridColumns()[2].Properties.VisualProperties;
        const QFontMetrics fm(card_col.Font().ToQFont());
        QChar widest = u'0';
        for (char16_t d = u'1'; d <= u'9'; ++d)
            if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(widest))
                widest = QChar(d);
        Grid_Araclar->Set_Least_Width(2, fm.horizontalAdvance(QString(10, widest)) + card_col.MarginX + 4);
    }
    TPageParts::Keep_Captions_Whole(Grid_Araclar);
    carList->addWidget(Grid_Araclar, 1);
    carRow->addLayout(carList, 1);
    Shape_Arac_Resim = Picture_Frame(Card_Cars, "Shape_Arac_Resim", "Image_Arac_Resim", 235, 134, Image_Arac_Resim);
    carRow->addWidget(Shape_Arac_Resim, 0, Qt::AlignTop);
    carCard->addLayout(carRow, 1);
    Popup_Car_Picture = new QMenu(this);
    Popup_Car_Picture->setObjectName(QStringLiteral("Popup_Car_Picture"));
    MenuItem_Arac_Resmini_Sil = Popup_Car_Picture->addAction(QStringLiteral("Araç Resmini Sil"));
    MenuItem_Arac_Resmini_Sil->setObjectName(QStringLiteral("MenuItem_Arac_Resmini_Sil"));
    upper->addWidget(Card_Panel, 1);

    // the four special groups beside the card
    Panel8 = new QWidget(Panel_Middle_Body);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    // Build() fills the label, combo and button members and returns the grid layout, which is then
    // installed on the panel and given its margins.
    auto* groups = TSpecialGroupCombos::Build(Panel8, 180, Label_Ozel_Grup, Combo_Ozel_Grup, Btn_Ozel_Grup);
    Panel8->setLayout(groups);
    groups->setContentsMargins(0, 30, 0, 0);
    groups->setVerticalSpacing(4);
    upper->addWidget(Panel8);
    middle->addLayout(upper);

    // tabs: door rights and passages (the captions end in five blanks)
    PageControl_Personel = new QTabWidget(Panel_Middle_Body);
    PageControl_Personel->setObjectName(QStringLiteral("PageControl_Personel"));
    // The two tab pages are created without a parent; addTab below hands them to the tab widget,
    // which places them.
    TabSheet_Kapi_Bilgileri = new QWidget;
    TabSheet_Kapi_Bilgileri->setObjectName(QStringLiteral("TabSheet_Kapi_Bilgileri"));
    TabSheet_Gecis_Hareketleri = new QWidget;
    TabSheet_Gecis_Hareketleri->setObjectName(QStringLiteral("TabSheet_Gecis_Hareketleri"));
    PageControl_Personel->addTab(TabSheet_Kapi_Bilgileri, QStringLiteral("Kapı Bilgileri     "));
    PageControl_Personel->addTab(TabSheet_Gecis_Hareketleri, QStringLiteral("Geçiş Hareketleri     "));
    middle->addWidget(PageControl_Personel, 1);

    auto* doors = new QVBoxLayout(TabSheet_Kapi_Bilgileri);
    doors->setContentsMargins(2, 4, 2, 2);
    auto* accessRow = new QHBoxLayout;
    Label_Access_Group = new QLabel(QStringLiteral("Geçiş Grubu"), TabSheet_Kapi_Bilgileri);
    Label_Access_Group->setObjectName(QStringLiteral("Label_Access_Group"));
    Combo_Gecis_Grubu = new TMyComboBox(TabSheet_Kapi_Bilgileri);
    Combo_Gecis_Grubu->setObjectName(QStringLiteral("Combo_Gecis_Grubu"));
    Combo_Gecis_Grubu->setMinimumWidth(240);
    // "Yok" stands for no access group and is there from the start, so the combo is not empty
    // before the groups are loaded.
    Combo_Gecis_Grubu->addItem(QStringLiteral("Yok"));
    Btn_Kapilari_Esitle = new QToolButton(TabSheet_Kapi_Bilgileri);
    Btn_Kapilari_Esitle->setObjectName(QStringLiteral("Btn_Kapilari_Esitle"));
    Btn_Kapilari_Esitle->setToolTip(QStringLiteral("Kapıları Geçiş Grubu ile Eşitle"));
    Btn_Kapilari_Esitle->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    accessRow->addWidget(Label_Access_Group);
    accessRow->addWidget(Combo_Gecis_Grubu);
    accessRow->addWidget(Btn_Kapilari_Esitle);
    accessRow->addStretch();
    doors->addLayout(accessRow);
    Grid_Person_Access_Group_Door_List = TDoorRightsGrid::Make_Grid(TabSheet_Kapi_Bilgileri);
    doors->addWidget(Grid_Person_Access_Group_Door_List, 1);
    Popup_Door_List = new QMenu(this);
    Popup_Door_List->setObjectName(QStringLiteral("Popup_Door_List"));
    MenuItem_Copy_Grid_Person_Access_Group_Door_List = Popup_Door_List->addAction(QStringLiteral("Kopyala"));
    MenuItem_Copy_Grid_Person_Access_Group_Door_List->setObjectName(
        QStringLiteral("MenuItem_Copy_Grid_Person_Access_Group_Door_List"));
    MenuItem_Paste_Grid_Person_Access_Group_Door_List = Popup_Door_List->addAction(QStringLiteral("Yapıştır"));
    MenuItem_Paste_Grid_Person_Access_Group_Door_List->setObjectName(
        QStringLiteral("MenuItem_Paste_Grid_Person_Access_Group_Door_List"));

    auto* passages = new QVBoxLayout(TabSheet_Gecis_Hareketleri);
    passages->setContentsMargins(2, 4, 2, 2);
    auto* dates = new QHBoxLayout;
    // The caption goes to the right of its field because the Turkish words for "from" and "to"
    // follow the date. Each call appends to the same row, so the begin date must be made before
    // the end date.
    auto date = [&](const char* Name, const QString& Caption) {
        auto* d = new TEditDate(TabSheet_Gecis_Hareketleri);
        d->setObjectName(QLatin1String(Name));
        d->SetAyirac(u'.');
        dates->addWidget(d);
        dates->addWidget(new QLabel(Caption, TabSheet_Gecis_Hareketleri));
        return d;
    };
    Edit_Begin_Time = date("Edit_Begin_Time", QStringLiteral("Tarihinden"));
    Edit_End_Time = date("Edit_End_Time", QStringLiteral("Tarihine"));
    Btn_Raporla = new QToolButton(TabSheet_Gecis_Hareketleri);
    Btn_Raporla->setObjectName(QStringLiteral("Btn_Raporla"));
    Btn_Raporla->setText(QStringLiteral("Listele"));
    Btn_Raporla->setToolButtonStyle(Qt::ToolButtonTextOnly);
    dates->addWidget(Btn_Raporla);
    dates->addStretch();
    passages->addLayout(dates);
    Grid_Log_List = TPageParts::Make_Grid(TabSheet_Gecis_Hareketleri, "Grid_Log_List",
                                          {QStringLiteral("Kapı Adı"), QStringLiteral("Tarih"), QStringLiteral("Saat"),
                                           QStringLiteral("Kart No"), QStringLiteral("Geçiş Yönü"),
                                           QStringLiteral("Geçiş Durumu")},
                                          120);
    passages->addWidget(Grid_Log_List, 1);

    Splitter_Body->addWidget(Panel_Person_List);
    Splitter_Body->addWidget(Panel_Middle_Body);
    // Extra width goes to the details alone; the tree keeps its width when the window grows. The
    // sizes below are shared out in proportion to the space there is, so the tree starts with a
    // quarter of it.
    Splitter_Body->setStretchFactor(0, 0);
    Splitter_Body->setStretchFactor(1, 1);
    Splitter_Body->setSizes({300, 900});
    page->addWidget(Splitter_Body, 1);
    // The details stay hidden at first, as no person is selected while the page is being built.
    Panel_Middle_Body->hide();

    Build_Tree();
    Build_Details();
    Build_Door_Rights();
}

bool TFormPersons::Edit_Right() const { return Edit_Right(FMain); }

// An administrator may always edit. For others both rights are needed: with Personeller set but
// Personeller_Degisiklik not set the answer is false. This overload uses no page state, so it can
// be asked without a page.
bool TFormPersons::Edit_Right(TMainClass& Main)
{
    const TProgramUser& op = Main.Operator();
    if (op.Is_Admin())
        return true;
    const TProgramUser::TUserInfo& r = op.UserInfo();
    return r.Personeller && r.Personeller_Degisiklik;
}

// The node's Data is untyped and the cast is not checked, so this may be used only on nodes whose
// Data was stored as a TPersonel pointer. A null node and a node without data both give null,
// which callers must expect.
TPersoneller::TPersonel* TFormPersons::Person_Of(const TTreeNode* Node) const
{
    return Node ? static_cast<TPersoneller::TPersonel*>(Node->Data) : nullptr;
}

// ---------------------------------------------------------------- page slots

void TFormPersons::Reset_State()
{
    // Clipboard and Hovered_Node are only forgotten here, not deleted. The change flags are
    // dropped without a report, so changes that others must hear of have to go out through
    // Form_Gizle first.
    Persons_Changed = false;
    Titles_Changed = false;
    Loading = false;
    Clipboard = nullptr;
    Clipboard_Cut = false;
    Copied_Door.reset();
    Hovered_Node = nullptr;
}

void TFormPersons::Form_Yerlestir(QWidget* AHost, TChangeEvent AOnChange)
{
    TBaseMenuForm::Form_Yerlestir(AHost, std::move(AOnChange));
    Reset_State();
    // the passages of today
    const QDate today = tarnZaman::ToQDateTime(tarnZaman::Now()).date();
    // The range covers the whole of today, from its start to 23:59:59.999. Both ends come from one
    // reading of the clock; with two readings around midnight they could fall on different days.
    Edit_Begin_Time->SetDateTime(tarnZaman::EncodeDateTime(today.year(), today.month(), today.day()));
    Edit_End_Time->SetDateTime(tarnZaman::EncodeDateTime(today.year(), today.month(), today.day(), 23, 59, 59, 999));
    // The synchronisation panel's side view stands at the right of the page.
    IPopup_Search->MarginRight =
        7 + (FForm_Main && FForm_Main->Panel_Right_Margin ? FForm_Main->Panel_Right_Margin->width() : 0);
}

void TFormPersons::Form_Hazirla()
{
    // The reset comes before the loading, so that no clipboard or hovered entry from an earlier
    // load is still referred to when the page is filled again.
    Reset_State();
    Load_Special_Groups();
    Load_Page();
}

void TFormPersons::Form_Goster()
{
    TBaseMenuForm::Form_Goster();
    Show_Counts();
}

void TFormPersons::Form_Gizle()
{
    // Saving comes first, while the selection still stands. It may itself set a change flag, so
    // the flags below must be read after it.
    Save_If_Changed(Tree_Persons->Selected());
    if (FForm_Main && FForm_Main->StatusPanel0)
        FForm_Main->StatusPanel0->clear();
    Balloon_Persons->Hide_Balloon();
    TBaseMenuForm::Form_Gizle();
    // The closing is reported even when nothing changed; the other bits are added to it. After a
    // changed person alone the value is cfPageClosed | cfPersons.
    uint16_t flags = TFormMain::cfPageClosed;
    if (Persons_Changed)
        flags |= TFormMain::cfPersons;
    if (Titles_Changed)
        flags |= TFormMain::cfSpecialGroups;
    // The members are cleared before the notification, so a handler that leads back to this page,
    // or a second hiding, does not report the same changes again. The local flags keep the values
    // for the call.
    Persons_Changed = false;
    Titles_Changed = false;
    Degisiklik_Bildir(this, flags, nullptr);
}

void TFormPersons::Form_KeyDown(uint16_t& Key, TShiftState Shift)
{
    // Ctrl+S does the same as a click on the save button, but only while that button is enabled.
    // Key is passed by reference: setting it to 0 marks the key as used, while in all other cases
    // it stays as it came.
    if (Key == 'S' && (Shift & ssCtrl) && Btn_Save_Person->isEnabled()) {
        Key = 0;
        Btn_Save_PersonClick();
    }
}
