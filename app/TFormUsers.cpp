/*
 * Runs the dialog where an operator adds, edits and deletes program users with their rights, next
 * to a small dialog that asks for a new user's name and password. A grid row carries a user
 * object; User_To_Form copies that user into the edits, boxes and door tree, and Form_To_User
 * copies them back. Save_If_Changed then stores the user, with the enabled state of Btn_Save
 * serving as the changed flag. Row changes, adding, saving and closing run in the order copy back,
 * save, show next, because the controls hold one user at a time. A row argument of -1 stands for
 * the current grid row.
 */
#include "app/TFormUsers.h"

#include "controls/TFormResourcesImage.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "core/tarnEkran.h"
#include "core/tarnMesaj.h"
#include "core/tarnStr.h"
#include "model/TModalRunner.h"
#include "model/TPasswordRule.h"
#include "model/TProgramUser.h"
#include "platform/TMessageSink.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using TUserInfo = TProgramUser::TUserInfo;

// Ties a check box to the bool in TUserInfo that it edits, so that loading, storing and enabling
// the rights are plain loops over one table. The boxes belong to their Qt parents; the table just
// points to them.
struct TFormUsers::TSwitch
{
    QCheckBox* Box;
    QCheckBox* Main; // null for the main box of a group
    // Pointer to member: it names the field, not a user, and is applied to the shown user's
    // TUserInfo as r.*(s.Field).
    bool TUserInfo::*Field;
};

namespace {

QString Warning_Caption() { return QStringLiteral("Uyarı"); }

void Error(QWidget* Owner, const QString& Text)
{
    TMessageSink::Current().Message(Owner, Text, Warning_Caption(), MB_ICONERROR);
}

// Shared by renaming and adding, so both refuse a taken name in the same words. For the name ali
// the text starts with "ali" in quotes.
QString Exists_Text(const QString& Name)
{
    return QStringLiteral("\"") + Name + QStringLiteral("\" kullanıcısı daha önce tanımlanmış!");
}

QToolButton* Bar_Button(QWidget* Parent, const char* Name, const QString& Text)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setText(Text);
    b->setAutoRaise(true);
    b->setMinimumHeight(28);
    return b;
}

} // namespace

// Builds the controls and knows no rule for what may be entered. The caller sets Problem before
// running the dialog, and done() asks it when the user accepts.
TFormUsers::TInputForm::TInputForm(const QString& Caption, const QString& Prompt, QWidget* Parent)
    : TTarnDialog(Parent)
{
    setWindowTitle(Caption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    Label_Prompt = new QLabel(Prompt, this);
    Edit_Value = new QLineEdit(this);
    Edit_Value->setObjectName("Edit_Value");
    Edit_Value->setMaxLength(MaxNameLength);
    Label_Prompt->setBuddy(Edit_Value);
    auto password = [this](const char* Name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(Name);
        e->setMaxLength(MaxPasswordLength);
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    Edit_Password = password("Edit_Password");
    Edit_Password_Again = password("Edit_Password_Again");
    // The minimum comes from TProgramUser::MinPasswordLength, so the label follows a change of
    // that constant.
    auto* label_password = new QLabel(QStringLiteral("Şifre (en az %1 karakter)").arg(TProgramUser::MinPasswordLength), this);
    label_password->setBuddy(Edit_Password);
    auto* label_again = new QLabel(QStringLiteral("Şifre Tekrar"), this);
    label_again->setBuddy(Edit_Password_Again);
    Btn_Tamam = new QPushButton(QStringLiteral("Tamam"), this);
    Btn_Tamam->setDefault(true);
    Btn_Iptal = new QPushButton(QStringLiteral("İptal"), this);
    connect(Btn_Tamam, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Iptal, &QPushButton::clicked, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Label_Prompt);
    v->addWidget(Edit_Value);
    v->addWidget(label_password);
    v->addWidget(Edit_Password);
    v->addWidget(label_again);
    v->addWidget(Edit_Password_Again);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(Btn_Tamam);
    b->addWidget(Btn_Iptal);
    v->addLayout(b);
    setMinimumWidth(300);
}

// Both accept() and reject() of QDialog end here, which makes it the one place to hold back an OK.
// Problem returns an empty text when the input is fine; otherwise the text is shown and the return
// skips the base call, so the dialog stays open. Cancelling is not checked, and without a Problem
// the input is accepted as it is.
void TFormUsers::TInputForm::done(int Result)
{
    if (Result == QDialog::Accepted && Problem) {
        // Problem gets this pointer by reference: the focus goes to the password edit unless
        // Problem picks another one, as it does for a name already in use.
        QLineEdit* focus = Edit_Password;
        if (const QString problem = Problem(focus); !problem.isEmpty()) {
            Error(this, problem);
            // Both password edits are emptied after a refusal, even when the name was at fault,
            // while the typed name stays for correction.
            Edit_Password->clear();
            Edit_Password_Again->clear();
            focus->setFocus();
            return;
        }
    }
    TTarnDialog::done(Result);
}

// Builds the whole window in code but shows no user yet; showEvent does that. Operator and Doors
// are kept by reference and have to outlive the form.
TFormUsers::TFormUsers(TProgramUser& Operator, TDoors& Doors, QWidget* Parent)
    : TTarnDialog(Parent), FOperator(Operator), FDoors(Doors), FDoorList(std::make_unique<TDoors::TDoorList>())
{
    setObjectName("FormUsers");
    setWindowTitle(QStringLiteral("Kullanıcı İşlemleri"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);

    // top bar
    auto* bar = new QWidget(this);
    bar->setObjectName("Panel_Top");
    auto* bl = new QHBoxLayout(bar);
    bl->setContentsMargins(4, 2, 4, 2);
    Btn_Add = Bar_Button(bar, "Btn_Add", QStringLiteral("   Ekle   "));
    Btn_Save = Bar_Button(bar, "Btn_Save", QStringLiteral("Kaydet  "));
    // The enabled state is more than looks: Save_If_Changed returns at once while this button is
    // disabled. Code that changes a user has to enable it, or the change is not stored.
    Btn_Save->setEnabled(false);
    Btn_Del = Bar_Button(bar, "Btn_Del", QStringLiteral("Sil"));
    Btn_Close = Bar_Button(bar, "Btn_Close", QStringLiteral("Çıkış"));
    for (QToolButton* b : {Btn_Add, Btn_Save, Btn_Del})
        bl->addWidget(b);
    bl->addStretch(1);
    bl->addWidget(Btn_Close);
    connect(Btn_Add, &QToolButton::clicked, this, [this] { Btn_AddClick(); });
    connect(Btn_Save, &QToolButton::clicked, this, [this] { Btn_SaveClick(); });
    connect(Btn_Del, &QToolButton::clicked, this, [this] { Btn_DelClick(); });
    connect(Btn_Close, &QToolButton::clicked, this, [this] { close(); });

    // the account list
    Grid_Users = new TTarnGrid(this);
    Grid_Users->setObjectName("Grid_Users");
    Grid_Users->SetColCount(2);
    Grid_Users->SetRowCount(2);
    Grid_Users->SetFixedCols(1);
    Grid_Users->SetFixedRows(1);
    // Column headings: the first column is left blank because it holds the row numbers, the second
    // is the user name.
    Grid_Users->GridCaptions().RowCaptions().SetCaptions({QString(), QStringLiteral("Kullanıcı Adı")});
    Grid_Users->SetOptions(Grid_Users->Options() | TDrawGrid::goRowSelect);
    Grid_Users->SetGridEditing(false);
    // the account shown stays marked while the operator works on the right
    Grid_Users->SetRowSelectColors(rscListView);
    Grid_Users->Loaded();
    Grid_Users->SetColWidths(1, 170);
    // Width of both columns, the frame on either side and 18 pixels more. With a first column of
    // 30 and a frame of 1 this is 30 + 170 + 2 + 18 = 220.
    Grid_Users->setFixedWidth(Grid_Users->ColWidths(0) + 170 + 2 * Grid_Users->frameWidth() + 18);
    // The flag lets Btn_DelClick take a row out without the handler copying the controls into a
    // user.
    Grid_Users->OnGridSelectRow = [this](QObject*, int OldRow, int NowRow) {
        if (FRowChangeAttached)
            Grid_UsersGridSelectRow(OldRow, NowRow);
    };

    // page of the general rights
    Pages = new QTabWidget(this);
    auto* general = new QWidget(Pages);
    auto* gl = new QVBoxLayout(general);
    auto* edits = new QGridLayout;
    Edit_User_Name = new QLineEdit(general);
    Edit_User_Name->setObjectName("Edit_User_Name");
    Edit_User_Name->setMaxLength(MaxNameLength);
    Edit_User_Password = new QLineEdit(general);
    Edit_User_Password->setObjectName("Edit_User_Password");
    Edit_User_Password->setMaxLength(MaxPasswordLength);
    Edit_User_Password->setEchoMode(QLineEdit::Password);
    // a new password replaces the stored one; an empty edit keeps it
    Edit_User_Password->setPlaceholderText(QStringLiteral("(değişmedi)"));
    edits->addWidget(new QLabel(QStringLiteral("Kullanıcı Adı"), general), 0, 0);
    edits->addWidget(Edit_User_Name, 0, 1);
    edits->addWidget(new QLabel(QStringLiteral("Şifre"), general), 1, 0);
    edits->addWidget(Edit_User_Password, 1, 1);
    edits->setColumnStretch(2, 1);
    gl->addLayout(edits);

    // Has to exist before the first group() call, which appends to it.
    FSwitches = std::make_unique<std::vector<TSwitch>>();
    auto* groups = new QGridLayout;
    // Builds one framed group of rights. The three lists run in parallel: the n-th caption and
    // object name belong to the n-th box. The iterators advance without an end check, so the lists
    // must have equal length. The first box becomes the main box and the ones after it are its sub
    // boxes. Panel may be null when the frame is not needed later.
    auto group = [&](int Row, int Col, QWidget** Panel, std::initializer_list<std::pair<QCheckBox**, bool TUserInfo::*>> Boxes,
                     std::initializer_list<QString> Captions, std::initializer_list<const char*> Names) {
        auto* box = new QGroupBox(general);
        auto* v = new QVBoxLayout(box);
        v->setSpacing(2);
        QCheckBox* main = nullptr;
        auto caption = Captions.begin();
        auto name = Names.begin();
        for (auto [target, field] : Boxes) {
            auto* c = new QCheckBox(*caption++, box);
            c->setObjectName(*name++);
            if (main) {
                // a sub box stands under its main box
                auto* indent = new QHBoxLayout;
                indent->addSpacing(18);
                indent->addWidget(c, 1);
                v->addLayout(indent);
            } else {
                v->addWidget(c);
            }
            *target = c;
            // For the first box main is still null here, which is what marks it as the main box;
            // it is set just below, for the boxes that follow.
            FSwitches->push_back({c, main, field});
            // clicked comes from the user's action and not from setChecked(), so filling the boxes
            // in User_To_Form does not write back into the user.
            connect(c, &QCheckBox::clicked, this, [this] { Check_MouseUp(); });
            if (!main)
                main = c;
        }
        v->addStretch(1);
        groups->addWidget(box, Row, Col);
        if (Panel)
            *Panel = box;
    };
    group(0, 0, nullptr,
          {{&Check_DBSettings, &TUserInfo::DBSettings},
           {&Check_Select_DB, &TUserInfo::Select_DB},
           {&Check_Backup, &TUserInfo::Backup},
           {&Check_Recovery, &TUserInfo::Recovery},
           {&Check_Bakim, &TUserInfo::Bakim},
           {&Check_Delete_Logs, &TUserInfo::Delete_Logs}},
          {QStringLiteral("Veritabanı İşlemleri"), QStringLiteral(" Veritabanı seçebilir"), QStringLiteral(" Yedek alabilir"),
           QStringLiteral(" Yedek açabilir"), QStringLiteral(" Veritabanı bakımı yapabilir"), QStringLiteral(" Log silebilir")},
          {"Check_DBSettings", "Check_Select_DB", "Check_Backup", "Check_Recovery", "Check_Bakım", "Check_Delete_Logs"});
    group(0, 1, nullptr,
          {{&Check_Tanimlamalar, &TUserInfo::Tanimlamalar},
           {&Check_Cihaz_Tanimlari, &TUserInfo::Cihaz_Tanimlari},
           {&Check_Kapi_Degisiklik, &TUserInfo::Kapi_Degisiklik},
           {&Check_Gecis_Grubu_Degisiklik, &TUserInfo::Gecis_Grubu_Degisiklik}},
          {QStringLiteral(" Tanımlamalar"), QStringLiteral(" Cihaz Tanımları"),
           QStringLiteral(" Kapı grubu ekleyebilir, bilgilerde değişiklik yapabilir"),
           QStringLiteral(" Geçiş grubu ekleyebilir, bilgilerde değişiklik yapabilir")},
          {"Check_Tanımlamalar", "Check_Cihaz_Tanımları", "Check_Kapı_Değişiklik", "Check_Geçiş_Grubu_Değişiklik"});
    group(1, 0, nullptr,
          {{&Check_Personeller, &TUserInfo::Personeller}, {&Check_Personeller_Degisiklik, &TUserInfo::Personeller_Degisiklik}},
          {QStringLiteral(" Kişiler"), QStringLiteral(" Kişi bilgilerinde değişiklik yapabilir")},
          {"Check_Personeller", "Check_Personeller_Değişiklik"});
    group(1, 1, nullptr,
          {{&Check_Monitor, &TUserInfo::Monitor},
           {&Check_Monitor_Izleyebilir, &TUserInfo::Monitor_Izleyebilir},
           {&Check_Monitor_Gonderebilir, &TUserInfo::Monitor_Gonderebilir},
           {&Check_Monitor_Kayit_Cekebilir, &TUserInfo::Monitor_Kayit_Cekebilir},
           {&Check_Monitor_Kapi_Acabilir, &TUserInfo::Monitor_Kapi_Acabilir}},
          {QStringLiteral(" Monitör"), QStringLiteral(" Kayıtları izleyebilir"),
           QStringLiteral(" Personelleri cihaza gönderebilir"), QStringLiteral(" Cihazdan kayıt çekebilir"),
           QStringLiteral(" Kapı açtırabilir")},
          {"Check_Monitör", "Check_Monitör_İzleyebilir", "Check_Monitör_Gönderebilir", "Check_Monitör_Kayıt_Çekebilir",
           "Check_Monitör_Kapı_Açabilir"});
    group(2, 0, nullptr,
          {{&Check_Raporlar, &TUserInfo::Raporlar}, {&Check_Raporlar_Export, &TUserInfo::Raporlar_Export}},
          {QStringLiteral(" Raporlar"), QStringLiteral(" Yazdırma ve dışa aktarım (Excel, PDF..vb) yapabilir")},
          {"Check_Raporlar", "Check_Raporlar_Export"});
    group(2, 1, &Panel_Ziyaretciler,
          {{&Check_Ziyaretciler, &TUserInfo::Ziyaretciler},
           {&Check_Ziyaretciler_Degisiklik, &TUserInfo::Ziyaretciler_Degisiklik},
           {&Check_Ziyaretci_Raporlari, &TUserInfo::Ziyaretci_Raporlari}},
          {QStringLiteral(" Ziyaretçiler"), QStringLiteral(" Ziyaretçi bilgilerinde değişiklik yapabilir"),
           QStringLiteral(" Yazdırma ve dışa aktarım (Excel, PDF..vb) yapabilir")},
          {"Check_Ziyaretciler", "Check_Ziyaretciler_Değişiklik", "Check_Ziyaretci_Raporları"});
    // The group is hidden, but its boxes stay in the switch table. They are loaded and stored like
    // the others, so a user's values for these rights pass through a save unchanged.
    Panel_Ziyaretciler->hide();
    gl->addLayout(groups);
    gl->addStretch(1);
    Pages->addTab(general, QStringLiteral("Genel Yetkiler   "));

    // page of the door rights
    Tree_Door_List = new TTarnTreeView(Pages);
    Tree_Door_List->setObjectName("Tree_Door_List");
    Tree_Door_List->SetImages(&TFormResourcesImage::Shared().ImageList_20x24);
    Tree_Door_List->ReadOnly = true;
    Tree_Door_List->OnHitTests = [this](QObject*, TMouseButton Button, TShiftState, int X, int Y, THitTests HitTest) {
        if (Button == mbLeft)
            Tree_Door_ListHitTests(X, Y, HitTest);
    };
    Pages->addTab(Tree_Door_List, QStringLiteral("Kapı Yetkileri   "));

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    StatusBar_Panel = new QLabel(status);
    StatusBar_Panel->setObjectName("StatusBar_Panel");
    status->addWidget(StatusBar_Panel, 1);

    auto* body = new QHBoxLayout;
    body->addWidget(Grid_Users);
    body->addWidget(Pages, 1);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(bar);
    all->addLayout(body, 1);
    all->addWidget(status);

    // Typing shows in the grid at once, trimmed, but the user object keeps its old name until
    // Form_To_User has checked the new one. Restore_Name undoes the preview if the name is
    // refused.
    connect(Edit_User_Name, &QLineEdit::textEdited, this, [this](const QString& Text) {
        Btn_Save->setEnabled(true);
        if (Grid_Users->Row() >= Grid_Users->FirstDataRow())
            Grid_Users->SetCells(1, Grid_Users->Row(), tarnStr::Trim(Text));
    });
    // Each keystroke is copied into the user, so a half-typed password is normal here; its length
    // is judged later, in Save_If_Changed.
    connect(Edit_User_Password, &QLineEdit::textEdited, this, [this] {
        Form_To_User(-1);
        Update_Check_States(-1);
    });
    resize(760, 560);
}

// The order matters: members such as the door list are destroyed after this body, but the child
// widgets only later, in the QWidget base. Without the clearing, the tree would for a while hold
// nodes with dangling pointers.
TFormUsers::~TFormUsers()
{
    // the tree's nodes point into the door list
    Tree_Door_List->Items().Clear();
}

const std::vector<TFormUsers::TSwitch>& TFormUsers::Switches() const
{
    return *FSwitches;
}

// A row below the first data row, such as the -1 passed by the button handlers, becomes the grid's
// current row. Other rows come back unchanged and are not compared with the row count.
int TFormUsers::Row_Of(int Row) const
{
    return Row < Grid_Users->FirstDataRow() ? Grid_Users->Row() : Row;
}

// Returns the user attached to the row, or null. The range is tested after Row_Of because the
// current row can itself lie outside the data rows; callers have to expect null.
TProgramUser* TFormUsers::Selected_User(int Row) const
{
    Row = Row_Of(Row);
    if (Row < Grid_Users->FirstDataRow() || Row >= Grid_Users->RowCount())
        return nullptr;
    return Grid_Users->RowObjectAs<TProgramUser>(Row);
}

// Rebuilds the captions of the number column and has to run after rows are added or removed. The
// blank first entry belongs to the heading row. With 1 as first data row, row 3 gets 3 - 1 + 1 =
// 3; a row without a user gets a blank.
void TFormUsers::Number_Rows()
{
    QStringList& numbers = Grid_Users->GridCaptions().ColCaptions().Captions();
    numbers.clear();
    numbers.append(QString());
    for (int r = Grid_Users->FirstDataRow(); r < Grid_Users->RowCount(); ++r)
        numbers.append(Grid_Users->RowObject(r) ? QString::number(r - Grid_Users->FirstDataRow() + 1) : QString());
    Grid_Users->Invalidate();
}

// Shows the row's user and leaves the controls alone if there is none. Edits still pending for the
// user shown before are overwritten, so they have to be copied back and saved first.
void TFormUsers::User_To_Form(int Row)
{
    TProgramUser* u = Selected_User(Row);
    if (!u)
        return;
    // setText does not count as typing: showing an account changes nothing
    Edit_User_Name->setText(u->User_Name);
    Edit_User_Password->clear();
    const TUserInfo& r = u->UserInfo();
    for (const TSwitch& s : Switches())
        s.Box->setChecked(r.*(s.Field));

    // Painting is held back while the tree is rebuilt. The catch block undoes both locks before
    // passing the exception on, since the tree would otherwise stay frozen.
    Tree_Door_List->setUpdatesEnabled(false);
    Tree_Door_List->Items().BeginUpdate();
    try {
        // The old nodes go before the door list is loaded again, because their Data points to
        // entries of that list.
        Tree_Door_List->Items().Clear();
        FDoors.Load_Doors(FDoorList.get(), QString(), 0);
        FDoors.Fill_Tree(Tree_Door_List, FDoorList.get(), -1, -1, false);
        TDoors::Set_Tree_Images(Tree_Door_List->Items());
        if (TTreeNode* first = Tree_Door_List->Items().GetFirstNode()) {
            first->Expand(true);
            Tree_Door_List->SetSelected(first);
        }
    } catch (...) {
        Tree_Door_List->Items().EndUpdate();
        Tree_Door_List->setUpdatesEnabled(true);
        throw;
    }
    Tree_Door_List->Items().EndUpdate();
    Tree_Door_List->setUpdatesEnabled(true);
    // The user's door codes can be ticked only once the nodes exist. The pictures were first set
    // before these ticks, so they are set a second time.
    TDoors::Set_Checked_Codes(Tree_Door_List->Items(), r.Doors.Door_Codes);
    TDoors::Set_Tree_Images(Tree_Door_List->Items());
    // Comes last because the sub boxes are enabled according to the checks set above.
    Update_Check_States(Row);
}

// Locks all rights and the door tree for an admin. Otherwise main boxes are enabled, and a sub box
// only while its main box is checked. Clearing a main box greys its sub boxes but leaves their
// checks, and Form_To_User goes on storing those as they stand.
void TFormUsers::Update_Check_States(int Row)
{
    TProgramUser* u = Selected_User(Row);
    const bool E = !(u && u->Is_Admin());
    for (const TSwitch& s : Switches())
        s.Box->setEnabled(s.Main ? s.Main->isChecked() && E : E);
    Tree_Door_List->setEnabled(E);
    // the tree draws itself: a locked one shows it by its ground
    Tree_Door_List->Color = E ? clWindow : clBtnFace;
    Tree_Door_List->viewport()->update();
}

// Puts the user's own name back into the edit and also into the grid cell, which the typing had
// already overwritten.
void TFormUsers::Restore_Name(int Row, TProgramUser* User)
{
    Edit_User_Name->setText(User->User_Name);
    Row = Row_Of(Row);
    if (Row >= Grid_Users->FirstDataRow() && Row < Grid_Users->RowCount())
        Grid_Users->SetCells(1, Row, User->User_Name);
}

// Copies the controls into the row's user in memory; storing is left to Save_If_Changed. Row must
// be the row whose user is in the controls, which during a row change is the old one. A refused
// name is reported and put back, while password, rights and doors are still taken. The result is
// true in every case, also without a user.
bool TFormUsers::Form_To_User(int Row)
{
    TProgramUser* u = Selected_User(Row);
    if (!u)
        return true;
    const QString name = tarnStr::Trim(Edit_User_Name->text());
    if (name.isEmpty()) {
        Error(this, QStringLiteral("Kullanıcı adı boş geçilemez!"));
        Restore_Name(Row, u);
    } else if (name != tarnStr::Trim(u->User_Name)) {
        // Asked only for a name that really differs after trimming, as the lookup could otherwise
        // find this user's own entry. Typing " ali " for ali counts as no change.
        if (FOperator.User_Name_Exists(name)) {
            Error(this, Exists_Text(name));
            Restore_Name(Row, u);
        } else {
            u->User_Name = name;
        }
    }
    Btn_Save->setEnabled(true);
    // an empty edit keeps the stored password
    u->User_Password = tarnStr::Trim(Edit_User_Password->text());
    TUserInfo& r = u->UserInfo();
    for (const TSwitch& s : Switches())
        r.*(s.Field) = s.Box->isChecked();
    TDoors::Get_Checked_Codes(Tree_Door_List->Items(), r.Doors.Door_Codes);
    return true;
}

// Stores the row's user if Btn_Save is enabled. Returns true when there was nothing to store or
// the save worked, and false when it failed or there is no user. Exceptions derived from
// std::exception end here as a failed save.
bool TFormUsers::Save_If_Changed(int Row)
{
    if (!Btn_Save->isEnabled())
        return true;
    bool saved = false;
    TProgramUser* u = Selected_User(Row);
    try {
        // a new password too short is not taken; the rest of the account is
        const QString problem = u && !u->User_Password.isEmpty()
                                    ? Password_Problem(u->User_Password, u->User_Password)
                                    : QString();
        // The page has no second password edit, so the password was passed as its own repetition.
        // Emptying it after a refusal means that the stored one is kept, and the save below goes
        // on with the other changes.
        if (!problem.isEmpty()) {
            u->User_Password.clear();
            Edit_User_Password->clear();
            Error(this, problem);
        }
        saved = u && u->Save();
    } catch (const std::exception&) {
        // a failed save, told below: the next row change or close tries again
        saved = false;
    }
    // After a failure the button stays enabled, which keeps the change marked as pending.
    Btn_Save->setEnabled(!saved);
    if (u && !saved)
        tarnMesaj::Kaydedilemedi(this);
    return saved;
}

void TFormUsers::Show_Count()
{
    StatusBar_Panel->setText(QStringLiteral("Toplam ") + QString::number(FOperator.Users().Count()) +
                             QStringLiteral(" kullanıcı"));
}

// Asks for name and password. The three arguments go in as the starting text and come back
// trimmed, which lets Btn_AddClick ask again without losing the input. Returns false on cancel and
// also for an empty name.
bool TFormUsers::Ask_User_Name(QString& Name, QString& Password, QString& Again)
{
    TInputForm form(QStringLiteral("Kullanıcı Ekle"), QStringLiteral("Kullanıcı Adı"), this);
    // asked again after a failed store: what was typed is there
    form.Edit_Value->setText(Name);
    form.Edit_Password->setText(Password);
    form.Edit_Password_Again->setText(Again);
    // no account without a password: one that could never log in is not stored
    form.Problem = [&](QLineEdit*& Focus) {
        const QString name = tarnStr::Trim(form.Edit_Value->text());
        // An empty name is no problem here: the dialog closes, and the empty result below ends the
        // adding as a cancel does.
        if (name.isEmpty())
            return QString();
        if (FOperator.User_Name_Exists(name)) {
            Focus = form.Edit_Value;
            return Exists_Text(name);
        }
        return Password_Problem(tarnStr::Trim(form.Edit_Password->text()), tarnStr::Trim(form.Edit_Password_Again->text()));
    };
    if (TModalRunner::Execute(form) != QDialog::Accepted)
        return false;
    Name = tarnStr::Trim(form.Edit_Value->text());
    Password = tarnStr::Trim(form.Edit_Password->text());
    Again = tarnStr::Trim(form.Edit_Password_Again->text());
    return !Name.isEmpty();
}

// Stores pending edits of the shown user first, since the new one will take over the controls.
// Then it asks until a user is saved or the operator gives up; a failed save leads to a new round
// with the same texts.
void TFormUsers::Btn_AddClick()
{
    Form_To_User(-1);
    Save_If_Changed(-1);
    QString name, password, again;
    while (Ask_User_Name(name, password, again)) {
        auto u = std::make_unique<TProgramUser>(FOperator.Database());
        u->User_Name = name;
        u->User_Password = password;
        bool saved = false;
        try {
            saved = u->Save();
        } catch (const std::exception&) {
            // told below, and asked again as typed
        }
        if (!saved) {
            tarnMesaj::Kaydedilemedi(this);
            continue;
        }
        // The user leaves the unique_ptr only after a successful save; a failed one is destroyed
        // by the continue above. From here the user list and the grid row refer to the same
        // object.
        TProgramUser* added = u.release();
        FOperator.Users().Add(added);
        const int row = Grid_Users->AddRow(added, true);
        Grid_Users->SetCells(1, row, added->User_Name);
        Number_Rows();
        // If the grid already stands on the new row there is no row change to wait for, so the
        // user is shown directly. Otherwise moving the row leads to Grid_UsersGridSelectRow, which
        // shows it.
        if (Grid_Users->Row() == row)
            User_To_Form(row);
        else
            Grid_Users->SetRow(row);
        break;
    }
    Show_Count();
}

void TFormUsers::Btn_SaveClick()
{
    Form_To_User(-1);
    Save_If_Changed(-1);
}

// Saves pending changes, then deletes the current user after a question. Admins are refused, and
// an answer other than Yes leaves the user in place.
void TFormUsers::Btn_DelClick()
{
    // The row handler is off while rows move. It would otherwise run Form_To_User for the old row,
    // whose user is being deleted.
    FRowChangeAttached = false;
    // The destructor turns the handler on again and refreshes the count on each way out, including
    // the early returns and an exception.
    struct TReattach
    {
        TFormUsers* F;
        ~TReattach()
        {
            F->FRowChangeAttached = true;
            F->Show_Count();
        }
    } reattach{this};

    // a failed save is told once for the whole command
    const bool told = !Save_If_Changed(-1);
    TProgramUser* u = Selected_User(-1);
    if (!u)
        return;
    if (u->Is_Admin()) {
        Error(this, QStringLiteral(" Admin kullanıcı silinemez!"));
        return;
    }
    if (TMessageSink::Current().Message(this, QStringLiteral("\"") + u->User_Name + QStringLiteral("\" kullanıcısı silinsin mi?"),
                                        Warning_Caption(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Taken before the deletion, so that the row removed below is the one whose user was deleted.
    const int row = Grid_Users->Row();
    try {
        FOperator.Delete_User(u);
    } catch (const std::exception&) {
        // still stored, so still listed
        if (!told)
            tarnMesaj::Kaydedilemedi(this);
        return;
    }
    Grid_Users->DeleteRow(row, false);
    if (FOperator.Users().Count() == 0)
        Grid_Users->FastClear();
    Number_Rows();
    // With the handler off, the row that is now current has to be shown by hand.
    User_To_Form(-1);
}

// The controls still hold the old row's user at this point, so they are copied back and saved
// under OldRow before NowRow is loaded. Loading first would lose the edits.
void TFormUsers::Grid_UsersGridSelectRow(int OldRow, int NowRow)
{
    Form_To_User(OldRow);
    Save_If_Changed(OldRow);
    User_To_Form(NowRow);
}

// Runs after the box has changed its state, so the new check is stored; the second call then
// enables or greys the sub boxes under it.
void TFormUsers::Check_MouseUp()
{
    Form_To_User(-1);
    Update_Check_States(-1);
}

// A click on the expand button selects its node. A click on the icon toggles the door right of the
// selected node and copies the result into the user at once.
void TFormUsers::Tree_Door_ListHitTests(int X, int Y, unsigned HitTest)
{
    TTreeNode* node = Tree_Door_List->GetNodeAt(X, Y);
    if ((HitTest & htOnButton) && node)
        Tree_Door_List->SetSelected(node);
    if (!(HitTest & htOnIcon) || Tree_Door_List->Items().Count() == 0)
        return;
    TTreeNode* selected = Tree_Door_List->Selected();
    auto* door = selected ? static_cast<TDoors::TDoor*>(selected->Data) : nullptr;
    if (!door)
        return;
    // A Checked value of 1 becomes unchecked; other values become checked.
    TDoors::Set_Node_Checked(Tree_Door_List->Items(), selected, door->Checked != 1);
    Form_To_User(-1);
    Update_Check_States(-1);
}

// Places the window and loads the current user each time it is shown.
void TFormUsers::showEvent(QShowEvent* e)
{
    TTarnDialog::showEvent(e);
    // The parent window's geometry is in screen coordinates, so subtracting the dialog's own
    // centre gives its top left corner. A 1000 x 800 parent at (100, 100) has its centre at (599,
    // 499); a 760 x 560 dialog then moves to (220, 220).
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    else
        tarnEkran::Form_Pozisyonu(this);
    Number_Rows();
    User_To_Form(-1);
    Show_Count();
}

// The result plays no part: leaving by cancel stores the edits as well. FClosing keeps a nested
// call from copying and saving a second time, though it still reaches the base class. It is reset
// at the end because the form can be shown again.
void TFormUsers::done(int Result)
{
    // closing is never refused; the account shown is stored first
    if (!FClosing) {
        FClosing = true;
        Form_To_User(-1);
        Save_If_Changed(-1);
    }
    TTarnDialog::done(Result);
    FClosing = false;
}

// Other keys go to the base class. Under QDialog's handling Escape rejects the dialog, which leads
// through done() and so saves too.
void TFormUsers::keyPressEvent(QKeyEvent* e)
{
    // the window has no default command: Enter does not close it
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    TTarnDialog::keyPressEvent(e);
}
