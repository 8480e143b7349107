/*
 * Shows a person's node in a form and keeps the two in step: an operator's change goes through
 * Persons_Change, which reads the fields back into the node at once, so Btn_OkClick stores the
 * node without reading the form again. The access group and the door list take their own paths,
 * through Combo_Gecis_GrubuSelect, Btn_Kapilari_EsitleClick and the Door_Rights helper. FLoading
 * silences the field handlers while the form is filled. Set_Node has to come before any editing,
 * since without a node changes and saving are ignored. The form keeps no copy of the old values,
 * so a cancel leaves the typed ones in the node.
 */
#include "app/TFormMonitoringPerson.h"

#include "app/TDoorRightsGrid.h"
#include "app/TFormOzelGruplar.h"
#include "app/TFormPersons.h"
#include "app/TPageParts.h"
#include "app/TPassagePersonSaved.h"
#include "app/TSpecialGroupCombos.h"
#include "controls/TEdit.h"
#include "controls/TMyComboBox.h"
#include "controls/TNumberEdit.h"
#include "controls/TTarnGrid.h"
#include "core/tarnEkran.h"
#include "core/tarnMath.h"
#include "core/tarnMesaj.h"
#include "core/tarnStr.h"
#include "model/TMainClass.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using TDG = TDoorRightsGrid;

// The type is checked before the cast, since only a key event may be read as a QKeyEvent.
// Key_Return is the main key, Key_Enter the one on the keypad.
bool Is_Enter(const QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(Event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TFormMonitoringPerson::TFormMonitoringPerson(TMainClass& Main, TFormMain* Form_Main, QWidget* Parent)
    : TPickerDialog(Parent, QStringLiteral("Kişi Bilgisi")), FMain(Main), FForm_Main(Form_Main)
{
    setObjectName(QStringLiteral("FormMonitoringPerson"));

    // the person's fields in two columns at the left
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    int rows[2] = {0, 0};
    // Each form column takes three grid columns: the label at 3 * Column, the editor one to the
    // right, then a gap. Form column 1 therefore has its label in grid column 3 and its editor in
    // 4, and grid column 2 is the gap between the halves. Rows are counted separately for the two
    // columns.
    auto field = [&](int Column, const QString& Caption, QWidget* Edit) {
        auto* l = new QLabel(Caption, this);
        l->setBuddy(Edit);
        fields->addWidget(l, rows[Column], 3 * Column);
        fields->addWidget(Edit, rows[Column], 3 * Column + 1);
        ++rows[Column];
    };
    auto text = [this](const char* Name, int Max) {
        auto* e = new TEdit(this);
        e->setObjectName(QLatin1String(Name));
        if (Max > 0)
            e->setMaxLength(Max);
        return e;
    };
    auto number = [this](const char* Name) {
        auto* e = new TNumberEdit(this);
        e->setObjectName(QLatin1String(Name));
        // An 18-digit number stays below the signed 64-bit limit of about 9.2e18, whatever the
        // digits.
        e->setMaxLength(18);
        return e;
    };
    field(0, QStringLiteral("Ad"), Edit_Ad = text("Edit_Ad", 30));
    field(0, QStringLiteral("Soyad"), Edit_Soyad = text("Edit_Soyad", 30));
    field(0, QStringLiteral("Telefon1"), Edit_Tel1 = text("Edit_Tel1", 0));
    field(0, QStringLiteral("Telefon2"), Edit_Tel2 = text("Edit_Tel2", 0));
    field(0, QStringLiteral("E-Posta"), Edit_EPosta = text("Edit_EPosta", 0));
    Edit_Sifre = text("Edit_Sifre", 0);
    Edit_Sifre->setEchoMode(QLineEdit::Password);
    Edit_Sifre->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit_Sifre));
    field(1, QStringLiteral("Şifre"), Edit_Sifre);
    field(1, QStringLiteral("Kart No"), Edit_Kart_No = number("Edit_Kart_No"));
    // the card of the passage
    Edit_Kart_No->setReadOnly(true);
    field(1, QStringLiteral("Kart No2"), Edit_Kart_No2 = number("Edit_Kart_No2"));
    Check_Yasakla = new QCheckBox(QStringLiteral(" Geçiş Durumu Yasak"), this);
    Check_Yasakla->setObjectName(QStringLiteral("Check_Yasakla"));
    fields->addWidget(Check_Yasakla, rows[1]++, 4);
    fields->setColumnMinimumWidth(1, 260);
    fields->setColumnMinimumWidth(2, 24);
    fields->setColumnMinimumWidth(4, 200);
    // The left column ends with 5 rows and the right with 4, so the empty row 5 takes the spare
    // height and the fields stay together at the top.
    fields->setRowStretch(std::max(rows[0], rows[1]), 1);

    // the four special groups at the right
    auto* groups = TSpecialGroupCombos::Build(this, 280, Label_Ozel_Grup, Combo_Ozel_Grup, Btn_Ozel_Grup);
    groups->setVerticalSpacing(2);

    auto* upper = new QHBoxLayout;
    upper->addLayout(fields);
    upper->addStretch(1);
    upper->addLayout(groups);

    // the access group and the door rights below
    auto* access = new QHBoxLayout;
    auto* access_label = new QLabel(QStringLiteral("Geçiş Grubu"), this);
    Combo_Gecis_Grubu = new TMyComboBox(this);
    Combo_Gecis_Grubu->setObjectName(QStringLiteral("Combo_Gecis_Grubu"));
    Combo_Gecis_Grubu->setMaxVisibleItems(20);
    Combo_Gecis_Grubu->setMinimumWidth(240);
    access_label->setBuddy(Combo_Gecis_Grubu);
    Btn_Kapilari_Esitle = new QToolButton(this);
    Btn_Kapilari_Esitle->setObjectName(QStringLiteral("Btn_Kapilari_Esitle"));
    Btn_Kapilari_Esitle->setToolTip(QStringLiteral("   Kapıları Geçiş Grubu ile Eşitle   "));
    Btn_Kapilari_Esitle->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    access->addWidget(access_label);
    access->addWidget(Combo_Gecis_Grubu);
    access->addWidget(Btn_Kapilari_Esitle);
    access->addStretch(1);

    Grid_Person_Access_Group_Door_List = TDoorRightsGrid::Make_Grid(this);
    Grid_Person_Access_Group_Door_List->setMinimumSize(1160, 220);
    // shares of the width: the usage texts and the days need the most
    for (auto [col, width] : {std::pair{TDG::colDoor, 150}, {TDG::colUsing, 170}, {TDG::colBegin, 130},
                              {TDG::colEnd, 130}, {TDG::colDays, 250}})
        Grid_Person_Access_Group_Door_List->SetColWidths(col, width);
    // the door column holds no editor: F2 and Enter start at the usage
    Door_Rights = new TDoorRightsGrid(FMain, Grid_Person_Access_Group_Door_List, TDG::colUsing);
    // The node is asked for when it is needed, not captured now: FNode is still null here and is
    // set later by Set_Node.
    Door_Rights->Node = [this] { return FNode; };
    Door_Rights->Edit_Right = [this] { return TFormPersons::Edit_Right(FMain); };
    Door_Rights->Entry_Changed = [this] { Mark_Changed(); };

    auto* all = new QVBoxLayout(this);
    all->addLayout(upper);
    all->addSpacing(6);
    all->addLayout(access);
    all->addWidget(Grid_Person_Access_Group_Door_List, 1);
    all->addLayout(Button_Row(nullptr));
    Btn_Ok->setText(QStringLiteral("Kaydet"));
    Btn_Cancel->setText(QStringLiteral("İptal "));
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    // Enter never presses a button here; saving stores before the dialog ends
    for (QPushButton* b : {Btn_Ok, Btn_Cancel}) {
        b->setDefault(false);
        b->setAutoDefault(false);
    }
    disconnect(Btn_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Ok, &QPushButton::clicked, this, [this] { Btn_OkClick(); });
    Btn_Ok->hide();
    Fix_Client_Size(0, 0);

    // textChanged also fires on setText, so filling the form arrives here too and is held back by
    // FLoading.
    for (TEdit* e : {Edit_Ad, Edit_Soyad, Edit_Tel1, Edit_Tel2, Edit_EPosta, Edit_Sifre})
        connect(e, &QLineEdit::textChanged, this, [this] { Persons_Change(); });
    Edit_Kart_No2->OnChange = [this](QObject*) { Persons_Change(); };
    // clicked comes from the operator's click and not from setChecked, so filling the box raises
    // nothing.
    connect(Check_Yasakla, &QCheckBox::clicked, this, [this] { Check_YasaklaMouseUp(); });
    for (int i = 0; i < 4; ++i) {
        Combo_Ozel_Grup[i]->OnSelect = [this](QObject*) { Persons_Change(); };
        connect(Btn_Ozel_Grup[i], &QToolButton::clicked, this, [this, i] { Btn_Ozel_Grup1Click(i); });
    }
    Combo_Gecis_Grubu->OnSelect = [this](QObject*) { Combo_Gecis_GrubuSelect(); };
    connect(Btn_Kapilari_Esitle, &QToolButton::clicked, this, [this] { Btn_Kapilari_EsitleClick(); });
}

void TFormMonitoringPerson::Set_Node(TPersonel* Node)
{
    FNode = Node;
    Show_Person();
}

// ---------------------------------------------------------------- showing and reading

void TFormMonitoringPerson::Show_Person()
{
    // The earlier value is put back at the end, not a plain false, so a fill that runs inside
    // another one does not end the silence too soon.
    const bool loading = std::exchange(FLoading, true);
    TDG::Load_Groups(FMain.Access_Groups(), Combo_Gecis_Grubu);
    TSpecialGroupCombos::Fill(FMain.Departmanlar(), Label_Ozel_Grup, Combo_Ozel_Grup);
    if (FNode) {
        Edit_Ad->setText(FNode->Ad);
        Edit_Soyad->setText(FNode->Soyad);
        Edit_Sifre->setText(tarnMath::Str_Int(FNode->Sifre, QString()));
        Edit_Kart_No->SetValue(FNode->Kart_No1);
        Edit_Kart_No2->SetValue(FNode->Kart_No2);
        Edit_EPosta->setText(FNode->EPosta);
        Edit_Tel1->setText(FNode->Telefon1);
        Edit_Tel2->setText(FNode->Telefon2);
        Check_Yasakla->setChecked(FNode->Yasakla != 0);
        TSpecialGroupCombos::Show(Combo_Ozel_Grup, FNode);
        Combo_Gecis_Grubu->setCurrentIndex(TDG::Entry_Of_Group(Combo_Gecis_Grubu, FNode->Code_Access_Groups));
    } else {
        // Without a node only the access group is reset; the text fields keep what they held.
        Combo_Gecis_Grubu->setCurrentIndex(0);
    }
    // Comes after the access group is selected, because the grid is filled for the entry current
    // in the combo.
    Fill_Door_Grid();
    FLoading = loading;
}

void TFormMonitoringPerson::Fill_Door_Grid()
{
    Door_Rights->Fill(FNode, TDG::Group_Of_Entry(FMain.Access_Groups(), Combo_Gecis_Grubu, Combo_Gecis_Grubu->currentIndex()));
}

// Writes to the node only, not to storage. The access group is not taken here:
// Combo_Gecis_GrubuSelect sets its code when the operator picks one, so a change to a name does
// not touch it.
void TFormMonitoringPerson::Read_Form()
{
    if (!FNode)
        return;
    auto number = [](const QString& Text) { return tarnMath::Str_Int(tarnStr::Bosluk_At(Text), 0); };
    FNode->Ad = Edit_Ad->text();
    FNode->Soyad = Edit_Soyad->text();
    // Display_Name is derived from the two name fields, so it has to be rebuilt whenever one of
    // them changes.
    FNode->Display_Name = FNode->Ad + QStringLiteral(" ") + FNode->Soyad;
    FNode->Sifre = number(Edit_Sifre->text());
    FNode->Kart_No1 = number(Edit_Kart_No->text());
    FNode->Kart_No2 = number(Edit_Kart_No2->text());
    FNode->EPosta = Edit_EPosta->text();
    FNode->Telefon1 = Edit_Tel1->text();
    FNode->Telefon2 = Edit_Tel2->text();
    FNode->Yasakla = Check_Yasakla->isChecked() ? 1 : 0;
    TSpecialGroupCombos::Read(Combo_Ozel_Grup, FNode);
}

// ---------------------------------------------------------------- changes

bool TFormMonitoringPerson::Changing() { return !FLoading && FNode; }

// Also serves as the Entry_Changed callback of Door_Rights, so an edit in the grid reveals the
// button too. Once shown, the button is not hidden again by the handlers.
void TFormMonitoringPerson::Mark_Changed()
{
    Btn_Ok->show();
    if (FNode)
        FNode->Modified = true;
}

void TFormMonitoringPerson::Persons_Change()
{
    // A fill stops here: reading the form while it is half filled would overwrite node values that
    // are not shown yet.
    if (!Changing())
        return;
    Mark_Changed();
    Read_Form();
}

void TFormMonitoringPerson::Check_YasaklaMouseUp() { Persons_Change(); }

// Sets only the node's group code and refills the grid; copying the group's doors into the node's
// own list is left to Btn_Kapilari_EsitleClick.
void TFormMonitoringPerson::Combo_Gecis_GrubuSelect()
{
    const int index = Combo_Gecis_Grubu->currentIndex();
    if (!Changing() || index < 0)
        return;
    Mark_Changed();
    const TDG::TAccessGroup* group = TDG::Group_Of_Entry(FMain.Access_Groups(), Combo_Gecis_Grubu, index);
    // An entry with no group behind it stores 0.
    FNode->Code_Access_Groups = group ? group->Code : 0;
    const bool loading = std::exchange(FLoading, true);
    Fill_Door_Grid();
    FLoading = loading;
}

void TFormMonitoringPerson::Btn_Kapilari_EsitleClick()
{
    if (!Changing())
        return;
    TAccessGroups& access = FMain.Access_Groups();
    const TDG::TAccessGroup* group = TDG::Group_Of_Entry(access, Combo_Gecis_Grubu, Combo_Gecis_Grubu->currentIndex());
    // With no group behind the entry there are no doors to copy, so the node is not even marked as
    // changed.
    if (!group)
        return;
    Mark_Changed();
    // The node's list is replaced first and the grid refilled afterwards; the other order would
    // leave the old rights on display.
    TDG::Door_List_Of(access.Groups, group->Code, FNode->Access_Door_List);
    const bool loading = std::exchange(FLoading, true);
    Fill_Door_Grid();
    FLoading = loading;
}

// This alone does not reveal Btn_Ok: the person is not marked as changed here, and Show_Person
// refills the fields under FLoading.
void TFormMonitoringPerson::Btn_Ozel_Grup1Click(int N)
{
    if (!FNode)
        return;
    TFormOzelGruplar::Ozel_Grup_Duzenle(FMain, this, N);
    // the node holds what was typed: the titles and entries change, the values stay
    Show_Person();
}

// ---------------------------------------------------------------- saving

void TFormMonitoringPerson::Btn_OkClick()
{
    if (!FNode)
        return;
    // The catch below lets a failed store reach Normal_Imlec as well, so the wait cursor is gone
    // before the message appears.
    tarnEkran::Kum_Saati();
    bool saved = false;
    try {
        // the card check only warns
        if (FNode->Group_Type == TPersoneller::gtPerson)
            TFormPersons::Kart_Kontrol(FMain, this, FNode, nullptr);
        saved = FMain.Personeller().Save_Person(FNode, false);
    } catch (const std::exception&) {
        // a database error is a failed store
        saved = false;
    }
    tarnEkran::Normal_Imlec();
    if (!saved) {
        // a failed store is no OK: the dialog stays with the typed values for another try
        tarnMesaj::Kaydedilemedi(this);
        return;
    }
    Passage_Person_Saved(FForm_Main, this);
    accept();
}

// ---------------------------------------------------------------- the door grid

void TFormMonitoringPerson::Grid_Person_Access_Group_Door_ListDblClick() { Door_Rights->DblClick(); }

// Door_Rights does the work for the grid's events; these members only pass the arguments on, so a
// change in how cells behave belongs there.
void TFormMonitoringPerson::Grid_Person_Access_Group_Door_ListKeyDown(uint16_t& Key, TShiftState Shift)
{
    Door_Rights->KeyDown(Key, Shift);
}

void TFormMonitoringPerson::Grid_Person_Access_Group_Door_ListExit() { Door_Rights->Read_Only(); }

void TFormMonitoringPerson::Grid_Person_Access_Group_Door_ListGridSelectRow() { Door_Rights->Read_Only(); }

void TFormMonitoringPerson::Grid_Person_Access_Group_Door_ListGridShowControl(QWidget* Control, int Col, int Row,
                                                                              bool& Show)
{
    Door_Rights->GridShowControl(Control, Col, Row, Show);
}

void TFormMonitoringPerson::Grid_Person_Access_Group_Door_ListGridChanged(QWidget* Control, int Col, int Row,
                                                                          QString& Value)
{
    Door_Rights->GridChanged(Control, Col, Row, Value);
}

void TFormMonitoringPerson::Grid_Person_Access_Group_Door_ListGridChangedApply() { Door_Rights->GridChangedApply(); }

// ---------------------------------------------------------------- keys and showing

bool TFormMonitoringPerson::eventFilter(QObject* Watched, QEvent* Event)
{
    // Enter never confirms: it reaches only the door grid (which opens an editor with it)
    // and the grid's cell editor.
    if (Is_Enter(Event) && Watched->isWidgetType() && static_cast<QWidget*>(Watched)->window() == this) {
        auto* w = static_cast<QWidget*>(Watched);
        TTarnGrid* g = Grid_Person_Access_Group_Door_List;
        // True swallows the key: Enter in Edit_Ad ends here, while in a cell editor, a descendant
        // of the grid, it goes on to the base filter.
        if (w != g && !g->isAncestorOf(w))
            return true;
    }
    return TPickerDialog::eventFilter(Watched, Event);
}

void TFormMonitoringPerson::keyPressEvent(QKeyEvent* Event)
{
    // A key its widget ignores travels up to the dialog, where QDialog would press a default
    // button on Enter. Accepting it here stops that; other keys such as Escape go on to the base.
    if (Is_Enter(Event)) {
        Event->accept();
        return;
    }
    TPickerDialog::keyPressEvent(Event);
}

void TFormMonitoringPerson::showEvent(QShowEvent* Event)
{
    TPickerDialog::showEvent(Event);
    // Fitted after the base handling and at each show, not in the constructor, where the grid does
    // not have its final width yet.
    TPageParts::Fit_Columns(Grid_Person_Access_Group_Door_List);
}
