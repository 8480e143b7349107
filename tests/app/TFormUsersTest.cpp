/*
 * Drives the user accounts window with simulated clicks and keys against a test database, then
 * compares what the window shows with what is stored. The fixture stores three accounts and a
 * small door tree, and Open builds the window on the shared Operator and Doors objects. Tests move
 * between accounts with Select, which also makes the window store the account being left, so
 * changing rows is an action as well as navigation. Results are read back through Stored and
 * Can_Login, which use fresh TProgramUser objects and so do not depend on what Operator holds in
 * memory. Message boxes are checked through a TRecordingSink, whose Answers supply the replies to
 * questions.
 */
#include "app/TFormUsers.h"

#include "app/TAppExceptions.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnTreeView.h"
#include "model/TProgramUser.h"
#include "platform/TMessageSink.h"
#include "tests/model/ModelDbTest.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <optional>

using TUserInfo = TProgramUser::TUserInfo;
using TDoor = TDoors::TDoor;

// Stored: the administrator "yonetici", the operators "ali" (password "ali12345", no
// rights to reports nor to edit visitors) and "veli"; the doors
//   Plan / Bölge 1 / (Giriş, Kat 1 / (Arka, Depo)) and Plan / Bölge 2 / Otopark.
class TFormUsersTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that whatever reads the variable from here on gets this
        // test's own temporary directory.
        qputenv("PORTAVO_HOME", FHome.path().toUtf8());
        ModelDbTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it has to be asked
        // about here before DB() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        Operator = std::make_unique<TProgramUser>(&DB());
        ASSERT_TRUE(Operator->Create_Admin("yonetici", "gizli1234"));
        Store("ali", "ali12345", [](TUserInfo& r) { r.Raporlar = r.Raporlar_Export = r.Ziyaretciler_Degisiklik = false; });
        Store("veli", "veli1234", [](TUserInfo&) {});
        Doors = std::make_unique<TDoors>(&DB());
        // Eight nodes are added in all: the plan, two groups, one folder and four doors. The door
        // tests count on this number and on the captions being unique.
        TDoor* plan = Add_Door(*Doors, nullptr, TDoors::gtPlan, "Plan");
        TDoor* r1 = Add_Door(*Doors, plan, TDoors::gtDoorGroup, "Bölge 1");
        Giris = Add_Door(*Doors, r1, TDoors::gtDoor, "Giriş");
        Kat = Add_Door(*Doors, r1, TDoors::gtFolder, "Kat 1");
        Arka = Add_Door(*Doors, Kat, TDoors::gtDoor, "Arka");
        Depo = Add_Door(*Doors, Kat, TDoors::gtDoor, "Depo");
        TDoor* r2 = Add_Door(*Doors, plan, TDoors::gtDoorGroup, "Bölge 2");
        Otopark = Add_Door(*Doors, r2, TDoors::gtDoor, "Otopark");
    }
    void TearDown() override
    {
        // The window goes first because it was built on *Operator and *Doors, and all three go
        // before the base class takes the database down.
        Form.reset();
        Doors.reset();
        Operator.reset();
        ModelDbTest::TearDown();
    }

    // Rights gets the account's UserInfo before it is saved, so an empty lambda stores the default
    // rights and a lambda need only name what differs.
    template <class F>
    void Store(const QString& Name, const QString& Password, F&& Rights)
    {
        // A separate object does the saving, so Operator learns of the account only when Open
        // calls Load_Users.
        TProgramUser u(&DB());
        u.User_Name = Name;
        u.User_Password = Password;
        Rights(u.UserInfo());
        ASSERT_TRUE(u.Save());
    }

    // The window as the main window opens it: accounts reloaded and listed, then shown.
    TFormUsers& Open()
    {
        Form = std::make_unique<TFormUsers>(*Operator, *Doors);
        // Loading has to come before Fill_Grid, since the operators were stored through other
        // objects than Operator.
        Operator->Load_Users();
        Operator->Fill_Grid(Form->Grid_Users);
        Form->show();
        // The mouse clicks and focus checks in the tests need a window that is really on screen,
        // not merely told to show.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        return *Form;
    }

    // Looks the name up in column 1, case-sensitively, and gives -1 when it is not listed. Data
    // rows start below the header, so a found row is at least 1.
    int Row_Of(const QString& Name) const
    {
        for (int r = Form->Grid_Users->FirstDataRow(); r < Form->Grid_Users->RowCount(); ++r)
            if (Form->Grid_Users->Cells(1, r) == Name)
                return r;
        return -1;
    }
    void Select(const QString& Name)
    {
        const int row = Row_Of(Name);
        ASSERT_GE(row, 1) << Name.toStdString();
        Form->Grid_Users->SetRow(row);
        // Confirms that the grid really moved. A fatal failure here ends only Select, and the
        // calling test goes on.
        ASSERT_EQ(Form->Grid_Users->Row(), row);
    }
    static void Retype(QLineEdit* Edit, const QString& Text)
    {
        // Selecting everything and pressing Backspace empties the edit through key handling, so
        // the window sees the change as it would from a user.
        Edit->selectAll();
        QTest::keyClick(Edit, Qt::Key_Backspace);
        // typed one character at a time, Turkish letters too
        for (QChar ch : Text) {
            // The character travels as the event's text, which is what QLineEdit inserts.
            // QTest::keyClicks goes through Latin-1, which has no letter such as "İ".
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(Edit, &press);
        }
    }

    // The account as stored now; its Code is 0 when there is none.
    std::unique_ptr<TProgramUser> Stored(const QString& Name)
    {
        auto found = std::make_unique<TProgramUser>(&DB());
        TProgramUser all(&DB());
        // Reads the accounts from the database again, so a change that reached only the window or
        // Operator does not show up here.
        all.Load_Users();
        for (int i = 0; i < all.Users().Count(); ++i)
            if (all.Users()[i]->User_Name == Name) {
                // The fields are copied one by one because u comes from the local list, which ends
                // with this call. A test that needs a further field has to have it copied here
                // too.
                TProgramUser* u = all.Users()[i];
                found->Code = u->Code;
                found->User_Type = u->User_Type;
                found->User_Name = u->User_Name;
                found->Password_Hash = u->Password_Hash;
                found->UserInfo() = u->UserInfo();
            }
        return found;
    }
    bool Can_Login(const QString& Name, const QString& Password)
    {
        // A fresh object makes the login depend on the stored hash alone and leaves Operator as it
        // was.
        TProgramUser probe(&DB());
        return probe.Check_Login(Name, Password);
    }

    // The window's door of a node caption.
    TDoor* Door(const QString& Text) const
    {
        // Goes through the tree's nodes rather than the fixture's pointers, so that Checked is
        // read from the door object the tree itself shows.
        TDoor* found = nullptr;
        Form->Tree_Door_List->Items().ForEach([&](TTreeNode* t) {
            if (t->Text == Text)
                found = static_cast<TDoor*>(t->Data);
        });
        EXPECT_TRUE(found) << Text.toStdString();
        return found;
    }

    // Clicks the picture of a tree node.
    void Click_Icon(TTreeNode* Node)
    {
        TTarnTreeView* tree = Form->Tree_Door_List;
        const QRect r = tree->NodeRect(Node);
        ASSERT_FALSE(r.isNull());
        // Walks along the middle of the row until the hit test reports the picture, so no
        // indentation or box width is assumed. If the picture starts at x = 40, the click lands at
        // 42, just inside it.
        for (int x = r.left(); x < r.right(); ++x)
            if (tree->GetHitTestInfoAt(x, r.center().y()) & htOnIcon) {
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(x + 2, r.center().y()));
                return;
            }
        FAIL() << "no picture on " << Node->Text.toStdString();
    }

    // Declared first and therefore destroyed last, after the objects that may still use the
    // directory.
    QTemporaryDir FHome;
    std::unique_ptr<TProgramUser> Operator;
    std::unique_ptr<TDoors> Doors;
    std::unique_ptr<TFormUsers> Form;
    // Plain pointers to doors owned by Doors, valid until TearDown resets it. The tests use them
    // for the codes the database gave.
    TDoor *Giris = nullptr, *Kat = nullptr, *Arka = nullptr, *Depo = nullptr, *Otopark = nullptr;
};

TEST_P(TFormUsersTest, AdministratorShownWithEveryRightLockedAndNeverDeleted)
{
    // Created before the window so that its boxes are recorded from the start instead of waiting
    // for a person.
    TRecordingSink sink;
    TFormUsers& F = Open();
    ASSERT_EQ(F.Grid_Users->Cells(1, 1), "yonetici");
    EXPECT_EQ(F.StatusBar_Panel->text(), "Toplam 3 kullanıcı");
    EXPECT_EQ(F.Edit_User_Name->text(), "yonetici");
    // findChildren also returns boxes in hidden panels and on the page not shown, so a right added
    // later is covered without naming it.
    for (QCheckBox* c : F.findChildren<QCheckBox*>()) {
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    }
    EXPECT_FALSE(F.Tree_Door_List->isEnabled());
    // isHidden asks about the panel's own state. isVisible would also be false merely because a
    // parent or page is not shown.
    EXPECT_TRUE(F.Panel_Ziyaretciler->isHidden());
    F.Pages->setCurrentIndex(1);
    EXPECT_FALSE(TTestWindow::SavePng(&F, "TFormUsers_Administrator").isEmpty());
    F.Pages->setCurrentIndex(0);

    F.Btn_Del->click();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, " Admin kullanıcı silinemez!");
    EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
    EXPECT_EQ(sink.Messages[0].Style, unsigned(MB_ICONERROR));
    EXPECT_GT(Stored("yonetici")->Code, 0);
    // RowCount includes the header: 1 + 3 accounts = 4.
    EXPECT_EQ(F.Grid_Users->RowCount(), 4);

    // an operator's row: his rights, sub boxes only under a ticked main box
    Select("ali");
    EXPECT_TRUE(F.Check_Tanimlamalar->isEnabled());
    EXPECT_FALSE(F.Check_Raporlar->isChecked());
    EXPECT_FALSE(F.Check_Raporlar_Export->isEnabled());
    EXPECT_TRUE(F.Tree_Door_List->isEnabled());
    // Clicks 6 pixels from the left edge, on the box itself. The middle of a wide check box can
    // lie beyond its text, where a click does nothing.
    QTest::mouseClick(F.Check_Raporlar, Qt::LeftButton, {}, QPoint(6, F.Check_Raporlar->height() / 2));
    EXPECT_TRUE(F.Check_Raporlar->isChecked());
    // The sub box becomes available in the same click, before anything is saved.
    EXPECT_TRUE(F.Check_Raporlar_Export->isEnabled());
    EXPECT_TRUE(F.Btn_Save->isEnabled());
    EXPECT_FALSE(TTestWindow::SavePng(&F, "TFormUsers").isEmpty());

    // no stored password in any edit, whatever the row
    for (const char* name : {"yonetici", "ali", "veli"}) {
        Select(name);
        for (QLineEdit* e : F.findChildren<QLineEdit*>())
            EXPECT_FALSE(e->text().contains("argon2")) << name;
        EXPECT_TRUE(F.Edit_User_Password->text().isEmpty()) << name;
    }
}

TEST_P(TFormUsersTest, LeavingARowStoresItEvenUntouched)
{
    TFormUsers& F = Open();
    Select("ali");
    // behind the window's back: the row left is written again from the window
    Exec("UPDATE Users SET User_Name = 'baskasi' WHERE User_Name = 'ali'");
    Select("veli");
    // The changed name serves as a marker: had leaving an untouched row written nothing, the table
    // would still say "baskasi" and this Code would be 0.
    EXPECT_GT(Stored("ali")->Code, 0);
    EXPECT_EQ(Stored("baskasi")->Code, 0);
    EXPECT_FALSE(Stored("ali")->UserInfo().Raporlar);
    EXPECT_FALSE(Stored("ali")->UserInfo().Ziyaretciler_Degisiklik) << "the hidden group is read and written";
    EXPECT_TRUE(Stored("ali")->UserInfo().Ziyaretciler);
    EXPECT_TRUE(Can_Login("ali", "ali12345")) << "an empty password edit keeps the password";
    EXPECT_FALSE(F.Btn_Save->isEnabled());

    // a typed password replaces it; closing stores the row shown
    Select("ali");
    // The edit is empty whenever a row is shown, so these keys make up the whole new password.
    QTest::keyClicks(F.Edit_User_Password, "yeni1234");
    QTest::mouseClick(F.Check_Monitor, Qt::LeftButton, {}, QPoint(6, F.Check_Monitor->height() / 2));
    // Closed without pressing save first, so the password and the right checked below can only
    // have been stored by the closing.
    F.Btn_Close->click();
    EXPECT_FALSE(F.isVisible());
    EXPECT_TRUE(Can_Login("ali", "yeni1234"));
    EXPECT_FALSE(Can_Login("ali", "ali12345"));
    EXPECT_FALSE(Stored("ali")->UserInfo().Monitor);
    EXPECT_TRUE(Stored("ali")->UserInfo().Monitor_Izleyebilir) << "a sub box keeps its mark while its group is off";
}

TEST_P(TFormUsersTest, EmptyAndTakenNamesKeepTheStoredName)
{
    struct Case
    {
        const char* Typed;
        const char* Message;
    };
    // Names are trimmed and compared without regard to case: "Veli " is reported as "Veli" and
    // collides with "veli". "YONETİCİ" matches "yonetici" only if "İ" is lowered to "i" as in
    // Turkish.
    const Case cases[] = {
        {"   ", "Kullanıcı adı boş geçilemez!"},
        {"veli", "\"veli\" kullanıcısı daha önce tanımlanmış!"},
        {"Veli ", "\"Veli\" kullanıcısı daha önce tanımlanmış!"},
        {"YONETİCİ", "\"YONETİCİ\" kullanıcısı daha önce tanımlanmış!"},
    };
    TFormUsers& F = Open();
    for (const Case& c : cases) {
        // A new sink for each pass, so that exactly one message can be expected every time.
        TRecordingSink sink;
        Select("ali");
        Retype(F.Edit_User_Name, c.Typed);
        EXPECT_TRUE(F.Btn_Save->isEnabled());
        // a rights box takes the account over: the name goes back, the rest is taken
        QTest::mouseClick(F.Check_Personeller, Qt::LeftButton, {}, QPoint(6, F.Check_Personeller->height() / 2));
        F.Btn_Save->click();
        ASSERT_EQ(sink.Messages.size(), 1u) << c.Typed;
        EXPECT_EQ(sink.Messages[0].Text, QString::fromUtf8(c.Message));
        EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
        EXPECT_EQ(F.Edit_User_Name->text(), "ali");
        EXPECT_EQ(F.Grid_Users->Cells(1, F.Grid_Users->Row()), "ali");
        // Compared with the box rather than a fixed value because each pass flips it: starting
        // from true, the four passes store false, true, false, true.
        EXPECT_EQ(Stored("ali")->UserInfo().Personeller, F.Check_Personeller->isChecked()) << c.Typed;
    }
    // a free name is taken, and shown in the list while typed
    Retype(F.Edit_User_Name, " ayse");
    // Checked before the save: the list already shows the name without its leading space.
    EXPECT_EQ(F.Grid_Users->Cells(1, F.Grid_Users->Row()), "ayse");
    F.Btn_Save->click();
    // The same account was renamed, not a second one added, which is why the old password still
    // works under the new name.
    EXPECT_EQ(Stored("ali")->Code, 0);
    EXPECT_TRUE(Can_Login("ayse", "ali12345"));
}

TEST_P(TFormUsersTest, TickingADoorFolderStoresOnlyItsDoors)
{
    TFormUsers& F = Open();
    Select("veli");
    F.Pages->setCurrentIndex(1);
    // Lets the newly shown page be laid out, since Click_Icon needs real node positions.
    TTestWindow::Pump();
    Click_Icon(Door("Kat 1")->Tree_Node);
    EXPECT_EQ(Door("Arka")->Checked, 1);
    EXPECT_EQ(Door("Depo")->Checked, 1);
    EXPECT_EQ(Door("Giriş")->Checked, 0);
    Select("ali");
    // Moving to another row stored the marks. The list holds door codes only, joined by commas:
    // with Arka 5 and Depo 6 it is "5,6", without the folder's own code.
    EXPECT_EQ(Stored("veli")->UserInfo().Doors.Door_Codes,
              QString::number(Arka->Code) + "," + QString::number(Depo->Code));

    // shown again with the marks; a second press takes the door off
    Select("veli");
    // Still the eight nodes of SetUp, so showing an account again does not add the tree a second
    // time.
    EXPECT_EQ(F.Tree_Door_List->Items().Count(), 8);
    EXPECT_EQ(Door("Depo")->Checked, 1);
    EXPECT_EQ(Door("Otopark")->Checked, 0);
    Click_Icon(Door("Depo")->Tree_Node);
    EXPECT_FALSE(TTestWindow::SavePng(&F, "TFormUsers_Doors").isEmpty());
    F.Btn_Save->click();
    EXPECT_EQ(Stored("veli")->UserInfo().Doors.Door_Codes, QString::number(Arka->Code));
}

TEST_P(TFormUsersTest, NewAccountHasEveryRightAndNeedsAPasswordToBeAdded)
{
    TRecordingSink sink;
    TFormUsers& F = Open();
    using TAfter = std::function<void(TFormUsers::TInputForm&)>;
    // Opens the dialog through the add button, fills it, then sends Return or Escape, and gives
    // back the dialog's result. A refused entry is expected to give -1, as the dialog is then
    // still open when the driving ends.
    auto add = [&](const QString& Name, const QString& Password, const QString& Again, bool Confirm,
                   const TAfter& After = nullptr) {
        return DriveModal<TFormUsers::TInputForm>(
            [&] { F.Btn_Add->click(); },
            [&](TFormUsers::TInputForm& d) {
                EXPECT_EQ(d.windowTitle(), "Kullanıcı Ekle");
                EXPECT_EQ(d.Label_Prompt->text(), "Kullanıcı Adı");
                EXPECT_EQ(d.Edit_Password->echoMode(), QLineEdit::Password);
                EXPECT_EQ(d.Edit_Password_Again->echoMode(), QLineEdit::Password);
                QTest::keyClicks(d.Edit_Value, Name);
                QTest::keyClicks(d.Edit_Password, Password);
                QTest::keyClicks(d.Edit_Password_Again, Again);
                d.adjustSize();
                TTestWindow::SavePng(&d, "TFormUsers_Add");
                QTest::keyClick(d.Edit_Value, Confirm ? Qt::Key_Return : Qt::Key_Escape);
                // Runs after the key press, so it sees what the dialog did with the entry.
                if (After)
                    After(d);
            });
    };
    // a refused entry leaves the dialog open with the name, only the passwords emptied
    auto kept = [](const QString& Name, bool On_Name) {
        // Name and On_Name are captured by value because the returned lambda is called after kept
        // has ended.
        return [Name, On_Name](TFormUsers::TInputForm& d) {
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.Edit_Value->text(), Name);
            EXPECT_EQ(d.Edit_Password->text(), "");
            EXPECT_EQ(d.Edit_Password_Again->text(), "");
            // The focus goes to the field to correct: the name when it is taken, otherwise the
            // first password.
            EXPECT_TRUE((On_Name ? d.Edit_Value : d.Edit_Password)->hasFocus());
        };
    };
    EXPECT_EQ(add("ayse", "ayse1234", "ayse1234", false), int(QDialog::Rejected));
    // A blank name closes the dialog as accepted, yet adds no account and says nothing, unlike the
    // refusals below.
    EXPECT_EQ(add("  ", "ayse1234", "ayse1234", true), int(QDialog::Accepted));
    EXPECT_EQ(F.Grid_Users->RowCount(), 4);
    EXPECT_TRUE(sink.Messages.empty());

    EXPECT_EQ(add("Ali", "ali12345", "ali12345", true, kept("Ali", true)), -1);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "\"Ali\" kullanıcısı daha önce tanımlanmış!");
    EXPECT_EQ(F.StatusBar_Panel->text(), "Toplam 3 kullanıcı");

    // without a password, with one too short, or typed twice differently: no account
    sink.Messages.clear();
    // Each row breaks one rule: "kisa123" has 7 characters, one below the minimum, while the last
    // pair is long enough but differs.
    const struct
    {
        const char* Password;
        const char* Again;
        const char* Told;
    } refused[] = {
        {"", "", "Şifre en az 8 karakter olmalı!"},
        {"kisa123", "kisa123", "Şifre en az 8 karakter olmalı!"},
        {"ayse1234", "ayse4321", "Şifreler aynı değil!"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(add("ayse", r.Password, r.Again, true, kept("ayse", false)), -1) << r.Password;
        // Messages pile up over the passes, so only the latest one is compared.
        ASSERT_FALSE(sink.Messages.empty()) << r.Password;
        EXPECT_EQ(sink.Messages.back().Text, QString::fromUtf8(r.Told)) << r.Password;
        EXPECT_EQ(F.StatusBar_Panel->text(), "Toplam 3 kullanıcı") << r.Password;
        EXPECT_FALSE(Operator->User_Name_Exists("ayse")) << r.Password;
    }

    sink.Messages.clear();
    add(" ayse ", "ayse1234", "ayse1234", true);
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(F.StatusBar_Panel->text(), "Toplam 4 kullanıcı");
    EXPECT_EQ(F.Grid_Users->Cells(1, F.Grid_Users->Row()), "ayse");
    EXPECT_EQ(F.Edit_User_Name->text(), "ayse");
    const auto stored = Stored("ayse");
    EXPECT_EQ(stored->User_Type, 1);
    // Equal to a default TUserInfo, which ties the rights of a new account to the defaults of that
    // type.
    EXPECT_EQ(stored->UserInfo(), TUserInfo());
    EXPECT_FALSE(Can_Login("ayse", ""));
    EXPECT_TRUE(Can_Login("ayse", "ayse1234"));

    // a new password typed too short is refused; the old one stays
    QTest::keyClicks(F.Edit_User_Password, "kisa");
    F.Btn_Save->click();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Şifre en az 8 karakter olmalı!");
    EXPECT_TRUE(Can_Login("ayse", "ayse1234"));
    // Typed without clearing the edit first. This works only if the refusal emptied it; otherwise
    // the password would become "kisayeni5678" and the login below would fail.
    QTest::keyClicks(F.Edit_User_Password, "yeni5678");
    F.Btn_Save->click();
    EXPECT_TRUE(Can_Login("ayse", "yeni5678"));
}

TEST_P(TFormUsersTest, DeleteAsksAndShowsTheAccountThatTakesTheRow)
{
    TRecordingSink sink;
    TFormUsers& F = Open();
    Select("ali");
    // The first press is answered with No and must leave the account stored.
    sink.Answers = {IDNO};
    F.Btn_Del->click();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "\"ali\" kullanıcısı silinsin mi?");
    EXPECT_EQ(sink.Messages[0].Style, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_GT(Stored("ali")->Code, 0);

    sink.Answers = {IDYES};
    F.Btn_Del->click();
    EXPECT_EQ(Stored("ali")->Code, 0);
    EXPECT_EQ(Operator->Users().Count(), 2);
    EXPECT_EQ(F.Grid_Users->RowCount(), 3);
    // Which account moves into the row is left open. What counts is that the grid, the edits and
    // Selected_User agree on the same one.
    const int row = F.Grid_Users->Row();
    EXPECT_EQ(F.Edit_User_Name->text(), F.Grid_Users->Cells(1, row));
    EXPECT_EQ(F.Selected_User(row)->User_Name, F.Edit_User_Name->text());
    EXPECT_EQ(F.StatusBar_Panel->text(), "Toplam 2 kullanıcı");
}

TEST_P(TFormUsersTest, ASaveThatFailsIsToldAndTriedAgain)
{
    TRecordingSink sink;
    TFormUsers& F = Open();
    Select("ali");
    QTest::mouseClick(F.Check_Personeller, Qt::LeftButton, {}, QPoint(6, F.Check_Personeller->height() / 2));
    Exec("ALTER TABLE Users RENAME TO Users_Gone");
    F.Btn_Save->click();
    // The change is still waiting, so the button has to stay enabled for another try.
    EXPECT_TRUE(F.Btn_Save->isEnabled());
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Değişiklikler kaydedilemedi!");
    EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");

    Exec("ALTER TABLE Users_Gone RENAME TO Users");
    // Nothing is clicked or typed again: the second press stores the change the window kept.
    F.Btn_Save->click();
    EXPECT_FALSE(F.Btn_Save->isEnabled());
    EXPECT_FALSE(Stored("ali")->UserInfo().Personeller);
}

// A new account held off by another writer past the wait is told, and asked again
// with what was typed; once the accounts are free it is stored.
TEST_P(TFormUsersTest, ANewAccountNotStoredIsAskedAgainAsTyped)
{
    TRecordingSink sink;
    TFormUsers& F = Open();
    // A second connection to the same database, so that the lock belongs to another writer than
    // the window.
    TVeritabani holder(Test->Info);
    // Optional because the lock is taken in the first dialog and released in the second, both
    // inside the callback. Declared after holder, it is also let go before that connection ends.
    std::optional<THeld_Write_Lock> held;
    // One entry for each time the dialog opens, taken before any typing: name/password/password
    // again.
    QStringList shown;
    DriveModal<TFormUsers::TInputForm>([&] { F.Btn_Add->click(); }, [&](TFormUsers::TInputForm& d) {
        shown << d.Edit_Value->text() + '/' + d.Edit_Password->text() + '/' + d.Edit_Password_Again->text();
        if (shown.size() == 1) {
            // taken once the shown account is stored, which the press does first
            held.emplace(holder, DB(), QStringList{"Users"});
            QTest::keyClicks(d.Edit_Value, "zeki");
            QTest::keyClicks(d.Edit_Password, "zeki1234");
            QTest::keyClicks(d.Edit_Password_Again, "zeki1234");
        } else {
            // Looked at while the lock is still held: the failed attempt left nothing behind,
            // neither in Operator's list nor in the table.
            EXPECT_EQ(Operator->Users().Count(), 3);
            EXPECT_EQ(Stored("zeki")->Code, 0);
            // Must come before the Return below, or the second attempt would be held off as well.
            held.reset();
        }
        QTest::keyClick(d.Edit_Value, Qt::Key_Return);
    });
    // "//" is the first dialog with three empty fields. The second opens already filled with what
    // was typed.
    EXPECT_EQ(shown, QStringList({"//", "zeki/zeki1234/zeki1234"}));
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Değişiklikler kaydedilemedi!");
    EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
    EXPECT_GT(Stored("zeki")->Code, 0);
    EXPECT_EQ(Operator->Users().Count(), 4);
    EXPECT_EQ(F.Grid_Users->Cells(1, F.Grid_Users->Row()), "zeki");
}

// Another writer holds the accounts past the wait through each command that stores a
// changed account: the operator is told in one box (the deletion asks first), the
// account stays as it was, and the failure the window handled is not written to the
// station's log as an unhandled error. Once free, the change is stored.
TEST_P(TFormUsersTest, AStoreHeldOffIsToldInOneBoxAndNotLoggedAsUnhandled)
{
    TRecordingSink sink;
    TFormUsers& F = Open();
    TVeritabani holder(Test->Info);
    const QString warning = "Değişiklikler kaydedilemedi!";
    // Act runs while the accounts are locked, and Told lists the expected messages in order. A
    // case without Png takes no picture.
    const struct
    {
        const char* Name;
        std::function<void()> Act;
        QStringList Told;
        const char* Png = nullptr;
    } cases[] = {
        {"save", [&] { F.Btn_Save->click(); }, {warning}, "TFormUsers_not_saved"},
        {"another row", [&] { Select("veli"); }, {warning}},
        {"add, cancelled", [&] {
             DriveModal<TFormUsers::TInputForm>([&] { F.Btn_Add->click(); },
                                                [](TFormUsers::TInputForm& d) { d.Btn_Iptal->click(); });
         },
         {warning}},
        {"delete", [&] {
             // Here the warning about the unsaved change comes before the question, and the
             // account must still be there afterwards.
             sink.Answers = {IDYES};
             F.Btn_Del->click();
         },
         {warning, "\"ali\" kullanıcısı silinsin mi?"}},
        {"close", [&] { F.Btn_Close->click(); }, {warning}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Select("ali");
        // Read afresh because each case ends by storing the opposite value, so it alternates:
        // true, false, true, false, true.
        const bool before = Stored("ali")->UserInfo().Personeller;
        QTest::mouseClick(F.Check_Personeller, Qt::LeftButton, {}, QPoint(6, F.Check_Personeller->height() / 2));
        ASSERT_EQ(F.Check_Personeller->isChecked(), !before);
        sink.Messages.clear();
        {
            // The inner block ends the lock right after the command, so the checks and the later
            // store run with the accounts free.
            const THeld_Write_Lock held(holder, DB(), {"Users"});
            c.Act();
        }
        if (c.Png) {
            EXPECT_FALSE(TTestWindow::SavePng(&F, c.Png).isEmpty());
        }
        QStringList told;
        for (const auto& m : sink.Messages) {
            told << m.Text;
            EXPECT_EQ(m.Caption, "Uyarı");
        }
        EXPECT_EQ(told, c.Told);
        EXPECT_GT(Stored("ali")->Code, 0);
        EXPECT_EQ(Stored("ali")->UserInfo().Personeller, before);
        EXPECT_EQ(Operator->Users().Count(), 3);
        EXPECT_EQ(F.StatusBar_Panel->text(), "Toplam 3 kullanıcı");
        EXPECT_GE(Row_Of("ali"), 1);
        QFile log(TAppExceptions::LogFileName());
        // A log that cannot be opened counts as passed, since without a file nothing was logged.
        if (log.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(log.readAll().contains("unhandled"));
        }

        // After the close case there is no window left to try again in.
        if (!F.isVisible())
            continue;
        // the change is still there: leaving the row stores it
        Select("ali");
        Select("veli");
        // The messages were not cleared after Act, so an unchanged count means the second store
        // raised no box.
        EXPECT_EQ(sink.Messages.size(), size_t(c.Told.size()));
        EXPECT_EQ(Stored("ali")->UserInfo().Personeller, !before);
    }
    EXPECT_FALSE(F.isVisible());
}

// The tests are value-parameterised, so they run only once the suite is instantiated with its
// parameters here.
PORTAVO_DB_TEST_SUITE(TFormUsersTest);
