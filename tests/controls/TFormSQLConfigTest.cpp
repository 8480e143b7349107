/*
 * These tests drive the database settings form against a real database of the kind under test, a
 * PostgreSQL server or a SQLite file. The form works on the TVeritabani given through DBObject:
 * ShowSettings fills the fields, SaveFields writes them back to DBInfo, and messages land in a
 * recording sink where the tests read them. The static helpers for testing a connection, creating
 * a server database and asking at start-up are called directly. Modal display is replaced through
 * ModalRunner, so no test waits for a user.
 */
#include "controls/TFormSQLConfig.h"
#include "core/Exception.h"
#include "core/TGlobals.h"
#include "core/tarnDB.h"
#include "platform/TMessageSink.h"
#include "tests/support/DbFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Compared word for word with what the form reports, so a changed message text has to be changed
// here too.
const QString kConnected = "Veritabanı ile bağlantı kuruldu...";
const QString kNotConnected = "Veritabanı ile bağlantı kurulamadı!";

// A file that cannot be opened gives an empty array. Callers must check for that first, or two
// failed reads would compare as equal.
QByteArray settingsBytes()
{
    QFile f(TGlobals::SettingsFileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a statement on the server's maintenance database.
bool serverAdmin(const TVeritabani::TDBInfo& info, const QString& sql, QVariant* first = nullptr)
{
    const QString name = "admin_cfg";
    bool ok;
    {
        // The database handle and the query live in this block because Qt wants no copies of a
        // connection left in use when removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
        TVeritabani::ApplyServerSettings(db, info, "postgres");
        ok = db.open();
        QSqlQuery q(db);
        // The statement runs only if the connection opened, and the result is false if either
        // fails. A query that succeeds without rows returns true and leaves first as it was, so
        // callers have to look at the value as well.
        ok = ok && q.exec(sql);
        if (ok && first && q.next())
            *first = q.value(0);
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

// Each TEST_P here is written for both database kinds and branches on IsPostgres() where they
// differ. Sink belongs to the fixture object, so its messages start empty for each test and pile
// up within one, which is why some checks take the last message and others count them.
class SQLConfigTest : public DbFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, before Test is read for the station folder.
        DbFixture::SetUp();
        // The settings file of this test's own station folder.
        qputenv("PORTAVO_HOME", Test->StationFolder().toUtf8());
    }
    TRecordingSink Sink;
};

TEST_P(SQLConfigTest, ClosingUntouchedKeepsTheSettingsFileAndEscFollowsTheCancelButton)
{
    DB().DBInfo.Text_Folder = "/srv/text/";
    DB().DBInfo.Report_File_Dated = false;
    DB().DBInfo.Access_Export = false;
    DB().DBInfo.Backup_Folder = "/srv/yedek/";
    // Saving and loading again makes the file and DBInfo agree before the snapshots are taken, so
    // a later difference can only come from the form.
    DB().SaveSettings();
    DB().LoadSettings();
    const QByteArray before = settingsBytes();
    const auto info = DB().DBInfo;
    ASSERT_FALSE(before.isEmpty());

    // With the cancel button hidden, Escape must leave the form open and the exit button closes
    // it; with the button shown, Escape itself rejects the form. Both ways out must leave file and
    // settings alone.
    for (bool cancelShown : {false, true}) {
        SCOPED_TRACE(cancelShown);
        TFormSQLConfig form;
        form.DBObject = &DB();
        form.Btn_Iptal->setVisible(cancelShown);
        form.ShowSettings();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // Filling the fields from DBInfo must not count as an edit by the user.
        EXPECT_FALSE(form.Changed);
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_EQ(form.isVisible(), !cancelShown);
        if (cancelShown) {
            EXPECT_EQ(form.result(), QDialog::Rejected);
        }
        else
            QTest::mouseClick(form.Btn_Text_Cikis, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
        // The raw bytes are compared, so even a rewrite with equal values in another order or
        // format would fail.
        EXPECT_EQ(settingsBytes(), before);
        EXPECT_EQ(DB().DBInfo, info);
    }
}

TEST_P(SQLConfigTest, WindowsLoginDisablesTheLoginBoxesButKeepsTheirValues)
{
    DB().DBInfo.User_Name = "op";
    DB().DBInfo.Password = "pw";
    TFormSQLConfig form;
    form.DBObject = &DB();
    form.ShowSettings();
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand on the next line.
    form.Combo_Auth->setCurrentIndex(0);
    emit form.Combo_Auth->activated(0);
    EXPECT_FALSE(form.Edit_SQL_UserName->isEnabled());
    EXPECT_FALSE(form.Edit_SQL_Pass->isEnabled());
    EXPECT_TRUE(form.Changed);
    // The disabled boxes are still saved: the login kind changes to false while name and password
    // stay, ready for switching back.
    form.SaveFields();
    EXPECT_FALSE(DB().DBInfo.SQL_Authentication);
    EXPECT_EQ(DB().DBInfo.User_Name, "op");
    EXPECT_EQ(DB().DBInfo.Password, "pw");
}

TEST_P(SQLConfigTest, CaptionsNameTheEnginesOfThisStation)
{
    TFormSQLConfig form;
    form.DBObject = &DB();
    form.ShowSettings();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The leading space is part of the expected caption.
    EXPECT_EQ(form.Radio_Access->text(), " SQLite Veritabanı");
    EXPECT_EQ(form.Radio_MSSQL->text(), " PostgreSQL Sunucusu");
    ASSERT_EQ(form.Combo_Auth->count(), 2);
    EXPECT_EQ(form.Combo_Auth->itemText(0), "İşletim Sistemi Kimliği");
    EXPECT_EQ(form.Combo_Auth->itemText(1), "PostgreSQL Kimliği");
    QStringList boxes;
    for (auto* b : form.findChildren<QGroupBox*>())
        boxes << b->title();
    EXPECT_TRUE(boxes.contains("PostgreSQL Bağlantı Ayarları"));
    EXPECT_TRUE(boxes.contains("SQLite Veritabanı Ayarları"));
    EXPECT_TRUE(form.Edit_SQL_Server_Name->placeholderText().contains("sunucu:port"));
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        // A widget without a text or title property yields an invalid QVariant, which turns into
        // an empty string, so one loop can cover all widget classes.
        const QString t = w->property("text").toString() + w->property("title").toString();
        EXPECT_FALSE(t.contains("Access") || t.contains("MSSQL") || t.contains("Windows") || t.contains("SQL Server")) << t.toStdString();
    }
    // The server kind is the one with the most to read: that is the picture kept.
    form.Radio_MSSQL->click();
    // Lets the pending layout and visibility changes from the click take effect before the form is
    // grabbed and its boxes are measured.
    QCoreApplication::processEvents();
    form.grab().save(QCoreApplication::applicationDirPath() + "/TFormSQLConfig.png");
    for (QLineEdit* e : form.findChildren<QLineEdit*>())
        if (e->isVisible() && !e->placeholderText().isEmpty()) {
            // A box narrower than its placeholder would cut the hint off. Hidden boxes are left
            // out, as their width need not have been laid out.
            EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(e->placeholderText()));
        }
}

TEST_P(SQLConfigTest, OperatingSystemIdentityLogsInOverTheLocalSocketAsTheSystemUser)
{
    // A copy, so the changes below do not reach the fixture's own settings.
    TVeritabani::TDBInfo info = Test->Info;
    info.SQL_Authentication = false;
    info.User_Name = "someone";
    info.Password = "secret";
    // This connection is never opened. Only the parameters that ApplyServerSettings puts on it are
    // read, which needs no server, so this half also runs for the file database.
    QSqlDatabase probe = QSqlDatabase::addDatabase("QPSQL", "os_identity_probe");
    info.Server_Name = "localhost:5433";
    ASSERT_TRUE(TVeritabani::ApplyServerSettings(probe, info, "postgres"));
    // This machine's server: its socket, the system user, no password.
    EXPECT_TRUE(probe.hostName().isEmpty());
    EXPECT_EQ(probe.port(), 5433);
    EXPECT_EQ(probe.userName(), TVeritabani::SystemUserName());
    EXPECT_FALSE(TVeritabani::SystemUserName().isEmpty());
    EXPECT_TRUE(probe.password().isEmpty());
    // A host that is a folder path names the socket's place: the text is split into the folder
    // "/run/pg" and the port 6000.
    info.Server_Name = "/run/pg:6000";
    ASSERT_TRUE(TVeritabani::ApplyServerSettings(probe, info, "postgres"));
    EXPECT_EQ(probe.hostName(), "/run/pg");
    EXPECT_EQ(probe.port(), 6000);
    // Drops this handle's reference so that removeDatabase finds the connection unused.
    probe = QSqlDatabase();
    QSqlDatabase::removeDatabase("os_identity_probe");

    if (!IsPostgres())
        GTEST_SKIP() << "a server login";
    const QString socket = qEnvironmentVariable("PORTAVO_TEST_PG_SOCKET");
    if (socket.isEmpty())
        GTEST_SKIP() << "the test server gives no socket folder";
    // From here on a running server is needed, reached through the folder and port given by the
    // environment.
    info.Server_Name = socket + ":" + qEnvironmentVariable("PORTAVO_TEST_PG_PORT");
    info.Database_Name = "postgres";
    EXPECT_TRUE(TFormSQLConfig::TestConnection(info, 0));
    // Over the socket the server takes the system's word for who connects: another
    // role without its password is refused.
    info.SQL_Authentication = true;
    info.User_Name = qEnvironmentVariable("PORTAVO_TEST_PG_USER");
    info.Password.clear();
    EXPECT_FALSE(TFormSQLConfig::TestConnection(info, 0));
}

TEST_P(SQLConfigTest, ConnectionTestsUseTheKindOfTheirButton)
{
    TFormSQLConfig form;
    form.DBObject = &DB();
    form.ShowSettings();
    // The checked kind is the other one: the button decides.
    (IsPostgres() ? form.Radio_Access : form.Radio_MSSQL)->setChecked(true);
    QTest::mouseClick(IsPostgres() ? form.Btn_Baglantiyi_Sina_SQL : form.Btn_Baglantiyi_Sina_Access, Qt::LeftButton);
    // The click is handled before mouseClick returns, so the message is already in the sink. The
    // count of one also shows that the test was not run for both kinds.
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, kConnected);
    EXPECT_EQ(Sink.Messages[0].Style, unsigned(MB_ICONINFORMATION));
    // isHidden is asked because the form is never shown here: isVisible would be false for the
    // button in either case.
    EXPECT_TRUE(form.Btn_Create_DB->isHidden());

    // A missing file fails without making a file; an unreachable server offers creation.
    form.Edit_Access_Database->setText(Test->StationFolder() + "/none.sqlite");
    QTest::mouseClick(form.Btn_Baglantiyi_Sina_Access, Qt::LeftButton);
    EXPECT_EQ(Sink.Messages.back().Text, kNotConnected);
    EXPECT_EQ(Sink.Messages.back().Style, unsigned(MB_ICONWARNING));
    // SQLite normally creates a missing file on opening it, so a mere connection attempt could
    // leave an empty database behind.
    EXPECT_FALSE(QFile::exists(Test->StationFolder() + "/none.sqlite"));
    EXPECT_TRUE(form.Btn_Create_DB->isHidden());
    form.Edit_SQL_Server_Name->setText("127.0.0.1:1");
    QTest::mouseClick(form.Btn_Baglantiyi_Sina_SQL, Qt::LeftButton);
    EXPECT_EQ(Sink.Messages.back().Text, kNotConnected);
    EXPECT_FALSE(form.Btn_Create_DB->isHidden());
}

TEST_P(SQLConfigTest, StartUpLoopAsksAgainUntilConnectedAndCreatesTheSchema)
{
    // Only the setting that matters to the kind under test is spoiled; the rest stays valid.
    TVeritabani::TDBInfo bad = Test->Info;
    if (IsPostgres())
        bad.Server_Name = "127.0.0.1:1";
    else
        bad.Access_File = Test->StationFolder() + "/missing.sqlite";
    TVeritabani db(bad);
    ASSERT_FALSE(db.Connected());

    int shown = 0;
    // Stands in for the user. The first round accepts the bad settings unchanged, which brings one
    // failure message; the second enters the good ones. Both fields are filled, since only the one
    // for the current kind counts.
    TFormSQLConfig::ModalRunner() = [&](TFormSQLConfig& f) {
        EXPECT_FALSE(f.Btn_Iptal->isHidden());
        if (++shown == 2) {
            f.Edit_SQL_Server_Name->setText(Test->Info.Server_Name);
            f.Edit_Access_Database->setText(Test->Info.Access_File);
        }
        f.done(QDialog::Accepted);
        return int(QDialog::Accepted);
    };
    const bool ok = TFormSQLConfig::AskSettingsUntilConnected(db);
    TFormSQLConfig::ModalRunner() = [&](TFormSQLConfig& f) {
        f.done(QDialog::Rejected);
        return int(QDialog::Rejected);
    };
    // Asked again although db is connected by now: a rejected form gives false, and the check
    // further down shows that the connection survives it.
    const bool cancelled = TFormSQLConfig::AskSettingsUntilConnected(db);
    // Restored before the first check on the results. The runner is shared and the lambdas refer
    // to locals of this test, so none may stay installed when it ends.
    TFormSQLConfig::ModalRunner() = [](TFormSQLConfig& f) { return f.exec(); };

    EXPECT_TRUE(ok);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, kNotConnected);
    EXPECT_TRUE(db.Connected());
    EXPECT_TRUE(tarnDB::ExistsTable(db, "DB_Info"));
    EXPECT_TRUE(tarnDB::ExistsTable(db, "Logs"));
}

TEST_P(SQLConfigTest, ServerDatabaseIsCreatedWithItsNameAndTheWholeSchema)
{
    if (!IsPostgres())
        GTEST_SKIP() << "the file database is never created here";
    // Twelve random hex digits keep parallel or aborted runs from colliding. The capital letters
    // matter too, as they show that the name's case is kept.
    const QString name = "Portavo_T" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    ASSERT_TRUE(TFormSQLConfig::CreateServerDatabase(Test->Info, name));
    QVariant found;
    ASSERT_TRUE(serverAdmin(Test->Info, "SELECT datname FROM pg_database WHERE datname = '" + name + "'", &found));
    // The query also succeeds with no row, so only the value read proves that the database exists.
    EXPECT_EQ(found.toString(), name);
    {
        auto info = Test->Info;
        info.Database_Name = name;
        // The connection ends with this block, before the database is dropped below.
        TVeritabani created(info);
        ASSERT_TRUE(created.Connected());
        auto q = created.CreateQuery("SELECT Version FROM DB_Info", true, ctOpenForwardOnly);
        EXPECT_EQ(q->FieldValue("Version").toLongLong(), TDBDialect::CurrentVersion);
        EXPECT_TRUE(tarnDB::ExistsTable(created, "Persons"));
    }
    // A second creation is refused by the server and reported as an error.
    EXPECT_THROW(TFormSQLConfig::CreateServerDatabase(Test->Info, name), EDatabaseError);
    // Without the quotes PostgreSQL would fold the name to lower case and, because of IF EXISTS,
    // quietly drop nothing. FORCE ends sessions that are still connected.
    EXPECT_TRUE(serverAdmin(Test->Info, "DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)"));

    auto unreachable = Test->Info;
    unreachable.Server_Name = "127.0.0.1:1";
    // No connection to the server gives false, while a statement refused by the server throws.
    // Callers have to handle both.
    EXPECT_FALSE(TFormSQLConfig::CreateServerDatabase(unreachable, name));
}

// GoogleTest runs a TEST_P only for the parameter values its suite is instantiated with.
PORTAVO_DB_TEST_SUITE(SQLConfigTest);
