/*
 * Exercises operator login, creation of the first administrator, stored rights and account saving
 * against the fixture's database, then two dialogs by themselves. In the login tests a function
 * placed in TModalRunner::Hook() fills in each dialog and returns its result, so control passes
 * from Login to the hook and back without anyone at the screen. That hook is shared state: it has
 * to be set before Login and cleared before the variables it captured go away. Warnings are
 * collected by a TRecordingSink, and database effects are checked through fresh TProgramUser
 * objects or a direct query.
 */
#include "core/tarnDB.h"
#include "model/TFormAdminCreate.h"
#include "model/TFormPasswordInput.h"
#include "model/TModalRunner.h"
#include "model/TProgramUser.h"
#include "platform/TMessageSink.h"
#include "tests/support/DbFixture.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Answers the login and administrator dialogs as an operator would type.
struct TTypedLogin
{
    QString Name, Password, Repeat;
    bool Cancel = false;
    int Shown = 0;

    // The hook captures this and reads the fields when a dialog comes up, so they may be filled in
    // after construction, but the object must outlive its last use by the hook. Keep one alive at
    // a time, since a second one replaces the hook and its destructor clears it for both.
    TTypedLogin()
    {
        TModalRunner::Hook() = [this](QDialog& d) {
            ++Shown;
            if (Cancel)
                return int(QDialog::Rejected);
            if (auto* f = dynamic_cast<TFormPasswordInput*>(&d)) {
                f->Edit_Kullanici_Adi->setText(Name);
                f->Edit_Sifre->setText(Password);
            } else if (auto* a = dynamic_cast<TFormAdminCreate*>(&d)) {
                a->Edit_Kullanici_Adi->setText(Name);
                a->Edit_Sifre->setText(Password);
                // A null Repeat means "same as Password", while an empty but non-null one is typed
                // as an empty repeat.
                a->Edit_Sifre_Tekrar->setText(Repeat.isNull() ? Password : Repeat);
                // a refused entry shows the dialog again: cancel the second showing
                if (Shown > 1)
                    return int(QDialog::Rejected);
            }
            return int(QDialog::Accepted);
        };
    }
    ~TTypedLogin() { TModalRunner::Hook() = nullptr; }
};

} // namespace

class TProgramUserTest : public DbFixture
{
protected:
    // Reads the column directly, so a test sees the stored form itself. A name with no row gives a
    // null string.
    QString StoredPassword(const QString& Name)
    {
        auto q = DB().CreateQuery("SELECT User_Password FROM Users WHERE User_Name = :N", false, ctOpenForwardOnly);
        tarnDB::AddParam(q, "N", Name, true);
        q->Open();
        const QString s = q->Eof() ? QString() : q->FieldByName("User_Password").AsString();
        tarnDB::DestroyDataSet(q);
        return s;
    }

    // Writes the row without Save_User, so Info can hold bytes that no TUserInfo would produce.
    // The password still goes through Encode_Password, as Check_Login has to match it later.
    void InsertOperator(const QString& Name, const QString& Password, int Type, const QVariant& Info)
    {
        auto q = DB().CreateQuery(ctOpenForwardOnly);
        q->SQL.Add("INSERT INTO Users (Code, Deleted, User_Type, User_Name, User_Password, User_Info)");
        q->SQL.Add("VALUES (:Code, 0, :T, :N, :P, :I)");
        tarnDB::AddParam(q, "Code", qlonglong(DB().NewCode("Users", false, "Code")), true);
        tarnDB::AddParam(q, "T", Type, false);
        tarnDB::AddParam(q, "N", Name, false);
        tarnDB::AddParam(q, "P", TProgramUser::Encode_Password(Password), false);
        tarnDB::AddParam(q, "I", Info, false);
        q->ExecSQL();
        tarnDB::DestroyDataSet(q);
    }
};

TEST_P(TProgramUserTest, FirstStartCreatesTheAdministratorOnce)
{
    TRecordingSink sink;
    TProgramUser op(&DB());
    ASSERT_FALSE(op.Admin_Exists());
    {
        // mismatched repeat is refused and nothing is stored
        TTypedLogin typed;
        typed.Name = "Admin";
        typed.Password = "gizli-11";
        typed.Repeat = "gizli-12";
        // The first showing is accepted with unequal passwords and brings the one message. Login
        // then asks again, Shown becomes 2, and the hook answers Rejected, which ends the loop
        // with false.
        EXPECT_FALSE(op.Login());
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_FALSE(op.Admin_Exists());
    }
    {
        // A new helper is needed here: its Shown starts at 0 again, whereas the earlier one would
        // cancel this first showing as a repeat.
        TTypedLogin typed;
        typed.Name = " Admin ";
        typed.Password = "gizli-11";
        ASSERT_TRUE(op.Login());
        EXPECT_TRUE(op.Is_Admin());
        EXPECT_EQ(op.User_Name, "Admin");
    }
    const QString stored = StoredPassword("Admin");
    // An encoded Argon2id hash begins with the name of its algorithm, so the prefix shows that a
    // hash was stored and not the typed text.
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("gizli-11"));
    // no second creation once an administrator exists
    TProgramUser other(&DB());
    // This object has never logged in, so the refusal can only come from the administrator row
    // already in the database.
    EXPECT_FALSE(other.Create_Admin("Ikinci", "x"));
    {
        TTypedLogin typed;
        typed.Name = "Admin";
        typed.Password = "gizli-11";
        EXPECT_TRUE(other.Login());
        EXPECT_EQ(other.Code, op.Code);
    }
}

TEST_P(TProgramUserTest, RefusedAdministratorKeepsTheNameAndClearsOnlyThePasswords)
{
    TRecordingSink sink;
    TProgramUser op(&DB());
    struct TTry
    {
        QString Password, Repeat, Message;
    };
    // Each bad entry breaks one rule only: "kisa12" has 6 characters but a matching repeat, and
    // the second pair is 12 long but differs in its last character. The third passes both, so
    // Login ends after three showings.
    const TTry tries[] = {
        {"kisa12", "kisa12", "Şifre en az 8 karakter olmalı!"},
        {"uzun-sifre-1", "uzun-sifre-2", "Şifreler aynı değil!"},
        {"uzun-sifre-1", "uzun-sifre-1", ""},
    };
    int shown = 0;
    QStringList namesSeen, passwordsSeen;
    TModalRunner::Hook() = [&](QDialog& d) {
        // The cast to a reference throws if any other dialog appears, so the ordinary login window
        // cannot pass unnoticed here.
        auto& a = dynamic_cast<TFormAdminCreate&>(d);
        // Both lists are filled before anything is typed, so they record what the previous refusal
        // left in the fields.
        namesSeen << a.Edit_Kullanici_Adi->text();
        passwordsSeen << a.Edit_Sifre->text() + "|" + a.Edit_Sifre_Tekrar->text();
        if (shown == 0) {
            // typed as an operator types: the fields stop at their limits, and say so
            a.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&a));
            a.Edit_Kullanici_Adi->setFocus();
            // 22 characters are sent and the field keeps the first 15, cutting "Uzun" to "Uz".
            // Real key events are used because the limit is to be met as typing meets it.
            QTest::keyClicks(a.Edit_Kullanici_Adi, "Yonetici-Adi-Uzun-Olan");
            EXPECT_EQ(a.Edit_Kullanici_Adi->text(), "Yonetici-Adi-Uz");
            EXPECT_EQ(a.Label_Kullanici_Adi_Uzunluk->text(), "15/15");
            QTest::keyClicks(a.Edit_Sifre, "12345678901234567890ab");
            EXPECT_EQ(a.Edit_Sifre->text().size(), TFormAdminCreate::MaxPasswordLength);
            EXPECT_EQ(a.Label_Sifre_Uzunluk->text(), "20/20");
            a.grab().save(QCoreApplication::applicationDirPath() + "/TFormAdminCreate.png");
            a.hide();
        }
        const TTry& t = tries[shown++];
        a.Edit_Sifre->setText(t.Password);
        a.Edit_Sifre_Tekrar->setText(t.Repeat);
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(op.Login());
    // The hook refers to locals of this test, so it is cleared before they go out of scope.
    TModalRunner::Hook() = nullptr;
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(namesSeen, QStringList({"", "Yonetici-Adi-Uz", "Yonetici-Adi-Uz"}));
    EXPECT_EQ(passwordsSeen, QStringList({"|", "|", "|"}));
    ASSERT_EQ(sink.Messages.size(), 2u);
    EXPECT_EQ(sink.Messages[0].Text, tries[0].Message);
    EXPECT_EQ(sink.Messages[1].Text, tries[1].Message);
    EXPECT_TRUE(op.Is_Admin());
    EXPECT_EQ(op.User_Name, "Yonetici-Adi-Uz");
}

TEST_P(TProgramUserTest, LoginRightWrongAndOtherLetterCase)
{
    TProgramUser setup(&DB());
    // "Parola9" has 7 characters: the minimum of 8 that the dialog path enforces does not apply to
    // this direct call.
    ASSERT_TRUE(setup.Create_Admin("Admin", "Parola9"));
    InsertOperator("Ayşe Kaya", "şifre", 1, QByteArray());
    InsertOperator("yönetici", "Kapı7", 1, QByteArray());

    // Names compare by the Turkish letter pairs: İ/i and I/ı.
    struct TCase
    {
        // Under the Turkish pairs "ADMİN" lowers to "admin" and matches, but "ADMIN" lowers to
        // "admın" and does not. Outer spaces are dropped from both fields, while the letter case
        // of a password counts.
        QString Name, Password;
        bool Ok;
    } cases[] = {
        {"Admin", "Parola9", true},    {"admin", "Parola9", true},      {"  ADMİN  ", " Parola9 ", true},
        {"AYŞE KAYA", "şifre", true},  {"Admin", "parola9", false},     {"Admin", "", false},
        {"", "Parola9", false},        {"Nobody", "Parola9", false},    {"Admin", "Parola", false},
        {"YÖNETİCİ", "Kapı7", true},   {"YÖNETICI", "Kapı7", false},    {"ADMIN", "Parola9", false},
    };
    for (const TCase& c : cases) {
        TRecordingSink sink;
        TTypedLogin typed;
        typed.Name = c.Name;
        typed.Password = c.Password;
        TProgramUser op(&DB());
        EXPECT_EQ(op.Login(), c.Ok) << c.Name.toStdString() << "/" << c.Password.toStdString();
        if (c.Ok) {
            EXPECT_TRUE(sink.Messages.empty());
        } else {
            ASSERT_EQ(sink.Messages.size(), 1u);
            // Unknown name, wrong password and empty field all give this same text, so the message
            // does not tell which part was wrong.
            EXPECT_EQ(sink.Messages[0].Text, "Geçersiz kullanıcı adı veya şifre!");
            EXPECT_EQ(sink.Messages[0].Style, unsigned(MB_ICONWARNING));
        }
    }
    // cancelling shows nothing
    TRecordingSink sink;
    TTypedLogin typed;
    typed.Cancel = true;
    TProgramUser op(&DB());
    EXPECT_FALSE(op.Login());
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_P(TProgramUserTest, OperatorRightsFailClosed)
{
    TProgramUser::TUserInfo some;
    some.Set_All(false);
    some.Personeller = true;
    const TBytes b = some.To_Bytes();
    InsertOperator("Empty", "p", 1, QByteArray());
    // The length is passed explicitly because the literal starts with zero bytes and would
    // otherwise be taken as empty. The record begins 0, 0, 0, 5, unlike what To_Bytes writes.
    InsertOperator("Garbage", "p", 1, QByteArray("\x00\x00\x00\x05xyz", 7));
    InsertOperator("Some", "p", 1, QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())));
    InsertOperator("Boss", "p", 0, QByteArray("\x00\x00\x00\x05xyz", 7));

    TProgramUser::TUserInfo none;
    none.Set_All(false);
    // A default TUserInfo has its switches on. Unreadable rights must therefore end as none and
    // not stay at the default, except for user type 0, which has all rights whatever its User_Info
    // holds.
    const TProgramUser::TUserInfo all;
    const std::pair<QString, TProgramUser::TUserInfo> expected[] = {
        {"Empty", none}, {"Garbage", none}, {"Some", some}, {"Boss", all}};
    for (const auto& [name, rights] : expected) {
        TProgramUser op(&DB());
        ASSERT_TRUE(op.Check_Login(name, "p")) << name.toStdString();
        EXPECT_EQ(op.UserInfo(), rights) << name.toStdString();
    }
}

TEST_P(TProgramUserTest, AnOperatorWithoutAPasswordCannotLogIn)
{
    TProgramUser holder(&DB());
    TProgramUser acc(&DB());
    acc.User_Name = "Yeni";
    ASSERT_TRUE(holder.Save_User(acc));
    // The account is saved without a password, and neither an empty entry, a blank, its own name
    // nor the password it gets later may open it.
    for (const char* typed : {"", " ", "Yeni", "yeni1234"})
        EXPECT_FALSE(TProgramUser(&DB()).Check_Login("Yeni", typed)) << typed;
    acc.User_Password = "yeni1234";
    ASSERT_TRUE(holder.Save_User(acc));
    EXPECT_TRUE(TProgramUser(&DB()).Check_Login("Yeni", "yeni1234"));
}

TEST_P(TProgramUserTest, SaveLoadAndDelete)
{
    TProgramUser holder(&DB());
    TProgramUser acc(&DB());
    acc.User_Name = "Mehmet";
    acc.User_Password = "eski";
    acc.UserInfo().Raporlar = false;
    ASSERT_TRUE(holder.Save_User(acc));
    EXPECT_GT(acc.Code, 0);
    // Save_User empties the password once stored, which is why the next save of the same object
    // counts as one without a new password.
    EXPECT_TRUE(acc.User_Password.isEmpty());
    EXPECT_TRUE(holder.User_Name_Exists("mehmet "));

    // an update without a new password keeps the old one
    acc.UserInfo().Raporlar = true;
    ASSERT_TRUE(holder.Save_User(acc));
    acc.User_Password = "";
    EXPECT_TRUE(TProgramUser(&DB()).Check_Login("Mehmet", "eski"));
    acc.User_Password = "yeni";
    ASSERT_TRUE(holder.Save_User(acc));
    EXPECT_FALSE(TProgramUser(&DB()).Check_Login("Mehmet", "eski"));
    EXPECT_TRUE(TProgramUser(&DB()).Check_Login("Mehmet", "yeni"));

    holder.Load_Users();
    // Three saves of one object leave one row: after the first, its Code makes the later ones
    // updates.
    ASSERT_EQ(holder.Users().Count(), 1);
    TProgramUser* loaded = holder.Users().Items(0);
    EXPECT_EQ(loaded->User_Name, "Mehmet");
    EXPECT_TRUE(loaded->UserInfo().Raporlar);
    TProgramUser stranger(&DB());
    holder.Delete_User(&stranger); // not in the list: nothing happens
    EXPECT_TRUE(holder.User_Name_Exists("Mehmet"));
    holder.Delete_User(loaded);
    EXPECT_EQ(holder.Users().Count(), 0);
    EXPECT_FALSE(holder.User_Name_Exists("Mehmet"));
}

PORTAVO_DB_TEST_SUITE(TProgramUserTest);

// Esc in either box of the login window cancels it, as "İptal" does.
TEST(TFormPasswordInput, EscapeClosesTheLoginWindow)
{
    for (const char* box : {"Edit_Kullanici_Adi", "Edit_Sifre"}) {
        SCOPED_TRACE(box);
        TFormPasswordInput f;
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        QLineEdit* edit = f.findChild<QLineEdit*>(box);
        ASSERT_TRUE(edit);
        edit->setFocus();
        // Text is typed first so that Esc is tried on a box that is in use, not only on an empty
        // one.
        QTest::keyClicks(edit, "ab");
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.isVisible(); }, 2000));
        EXPECT_EQ(f.result(), QDialog::Rejected);
    }
}

// A refused entry is told over the administrator window, which stays open with the name kept;
// a good entry closes it.
TEST(TFormAdminCreate, RefusesABadEntryWhileStayingOpen)
{
    TRecordingSink sink;
    TFormAdminCreate f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.Edit_Kullanici_Adi->setText("Yonetici");
    f.Edit_Sifre->setText("uzun-sifre-1");
    f.Edit_Sifre_Tekrar->setText("uzun-sifre-2");
    // No hook is involved: the dialog's own accept() does the checking, and closes the window only
    // for a good entry.
    f.accept();
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Şifreler aynı değil!");
    EXPECT_EQ(sink.Messages[0].Owner, &f);
    EXPECT_EQ(f.Edit_Kullanici_Adi->text(), "Yonetici");
    EXPECT_TRUE(f.Edit_Sifre->text().isEmpty());
    // The refusal emptied the password fields, so both are filled again, while the name is left as
    // it was.
    f.Edit_Sifre->setText("uzun-sifre-1");
    f.Edit_Sifre_Tekrar->setText("uzun-sifre-1");
    f.accept();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(sink.Messages.size(), 1u);
}
