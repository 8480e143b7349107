/*
 * Drives the station's main window against a test database and checks what an operator sees and
 * may do: pages, menus, rights, database commands, password change and shutdown. A test usually
 * logs an operator in, builds the window with MakeForm, replaces the window's Links or the global
 * dialog runners with recorders, calls a command and compares what was recorded. Stub pages and
 * recorded links write into one shared Log, so the order of calls between pages can be checked as
 * one list. Login comes before MakeForm, and replaced links belong to one window, so they have to
 * be set again after each MakeForm. Dialog runners are global and outlive a window, so a test has
 * to put them back.
 */
#include "app/TCategoryPanel.h"
#include "app/TCPUUsage.h"
#include "app/TFormHakkinda.h"
#include "app/TFormMain.h"
#include "app/TFormPasswordChange.h"
#include "app/TFormUsers.h"
#include "controls/TLayers.h"
#include "controls/TTarnGrid.h"
#include "core/TGlobals.h"
#include "core/TQenThread.h"
#include "core/tarnSistem.h"
#include "tests/app/TOpenedLinks.h"
#include "tests/support/TModalDrive.h"
#include "controls/TFormBackupDelete.h"
#include "controls/TFormBackupSave.h"
#include "controls/TFormSQLConfig.h"
#include "model/TModalRunner.h"
#include "platform/TMessageSink.h"
#include "core/TKeyData.h"
#include "core/tarnDB.h"
#include "model/TMainClass.h"
#include "tests/app/TStubPage.h"
#include "tests/support/TStationFixture.h"

using TUserInfo = TProgramUser::TUserInfo;
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QLabel>
#include <QMenuBar>
#include <QTemporaryDir>
#include <array>
#include <QTest>
#include <QToolButton>
#include <QTimer>


// Puts back the dialog runners a test replaced.
struct TRunnersRestored
{
    // Copied when the guard is constructed, so the guard must be declared before the test assigns
    // its own runner. Declared later, it would save the test's lambda and put that back, with
    // captured references to locals that are gone.
    std::function<int(TFormSQLConfig&)> Runner = TFormSQLConfig::ModalRunner();
    ~TRunnersRestored()
    {
        // Runs when the test leaves its scope, also when a failed ASSERT returns early. The
        // settings dialog gets its earlier runner back, while the other two hooks are simply
        // emptied.
        TFormSQLConfig::ModalRunner() = Runner;
        TFormBackupDelete::Is_DB_Monitoring() = nullptr;
        TModalRunner::Hook() = nullptr;
    }
};

// Fixture that holds the window under test together with the shared call log. Its tests run once
// per suite parameter, so an expectation that depends on the database has to ask IsPostgres, as
// the rights test does.
class TFormMainTest : public TStationFixture
{
protected:
    // Replaces Form, so a reference from an earlier call dangles after this one. The new window is
    // constructed before the old one is destroyed; a test that needs them strictly one after the
    // other calls Form.reset() first. Pass false when the test needs no stub pages.
    TFormMain& MakeForm(bool WithPages = true)
    {
        Form = std::make_unique<TFormMain>();
        if (WithPages) {
            // The position in this table is the page kind, so the names must stay in the order of
            // TPageKind with one entry for each kind below pkCount. These names are the prefixes
            // of the logged lines, such as "devices key 83/4".
            const char* names[] = {"devices", "doors", "persons", "monitor", "reports"};
            for (int k = 0; k < TFormMain::pkCount; ++k) {
                Pages[k] = TStubPage::Stand_In(*Form, TFormMain::TPageKind(k), names[k], Log);
            }
        }
        return *Form;
    }

    // Replaces the window's links to its pages with lambdas that only append a label to Log. Call
    // it after MakeForm, because the links belong to that window. A test that wants one link to
    // behave differently assigns it after this call, otherwise Record would overwrite it.
    void Record(TFormMain& F)
    {
        // Builds a lambda for each label. It keeps only the pointer to the text, which is enough
        // because the labels are string literals and live as long as the program.
        auto rec = [this](const char* what) { return [this, what] { Log << what; }; };
        F.Links.Sync_Load_Devices = rec("sync devices");
        F.Links.Devices_Fill_Sync_List = rec("fill sync list");
        F.Links.Devices_Show_Current_State = rec("device state");
        F.Links.Persons_Refresh = rec("persons refresh");
        // Logged with its argument, so a test can check that a freeze of the tree is followed by
        // its release even when a step between the two throws.
        F.Links.Doors_Person_Tree_Update = [this](bool frozen) { Log << (frozen ? "tree frozen" : "tree released"); };
        F.Links.Reports_Organizasyonlari_Yukle = rec("reports organisations");
        F.Links.Doors_Load_Persons = rec("doors persons");
        F.Links.Reports_Arac_Grubu_Var_Mi = rec("reports vehicles");
        F.Links.Reports_Kapi_Agacini_Yukle = rec("reports door tree");
        F.Links.Persons_Load_Access_Groups = rec("persons access groups");
        F.Links.Monitor_Load_Doors = rec("monitor doors");
        F.Links.Reports_Ozel_Gruplari_Yukle = rec("reports special groups");
    }

    // Filled only by MakeForm with pages. A test that calls MakeForm(false) must not use these
    // pointers.
    TStubPage* Pages[TFormMain::pkCount] = {};
    // Receives lines from the stub pages as well as from the links set by Record. Clear it before
    // each action whose calls are compared, since the comparisons are of the whole list.
    QStringList Log;
};

// Pins the order in which the window handles the bits of one notification. The order is not that
// of the bit values: 0x0400 is handled before 0x0080, and 0x0040 before 0x0008. Whoever adds a bit
// has to find its place in this list.
TEST_P(TFormMainTest, ChangeFlagsRunInTheirFixedOrder)
{
    Login(TUserInfo(), true);
    TFormMain& F = MakeForm();
    Record(F);
    TKeyData kd;
    // The letter 'S' has the code 83 and the shift state is 4, which gives the "83/4" in the
    // expected lines.
    kd.Key = 'S';
    kd.Shift = 4;
    // 0x07FE sets the ten bits from 0x0002 to 0x0400 at once and leaves out 0x0001. The key data
    // is passed along with them, and the key lines are expected ahead of the other work.
    F.Degisiklik_Bildir(nullptr, 0x07FE, &kd);
    const QStringList expected = {
        "devices key 83/4", "doors key 83/4", "persons key 83/4", "monitor key 83/4", // the reports page gets no keys
        "sync devices", "fill sync list",                                            // 0x0004
        "device state",                                                              // 0x0400
        "persons refresh",                                                           // 0x0080
        "tree frozen", "reports organisations", "doors persons", "reports vehicles", "tree released", // 0x0040
        "doors prepare", "reports door tree", "persons access groups",                // 0x0008 takes 0x0020 along
        "reports door tree", "monitor doors",                                         // 0x0010
        "reports special groups",                                                     // 0x0100
    };
    // The whole list is compared, so an extra call fails as surely as a lost one. "reports door
    // tree" has to appear twice, once for 0x0008 and once for 0x0010: the two are not merged into
    // one reload.
    EXPECT_EQ(Log, expected);

    Log.clear();
    // 0x0410 is 0x0400 plus 0x0010. The device state comes first although its bit is the higher
    // one, and with null key data no page gets a key.
    F.Degisiklik_Bildir(nullptr, 0x0410, nullptr); // leaving the doors page after a door changed
    EXPECT_EQ(Log, QStringList({"device state", "reports door tree", "monitor doors"}));

    Log.clear();
    // The bit 0x0002 alone, without key data, must reach neither a page nor a link.
    F.Degisiklik_Bildir(nullptr, 0x0002, nullptr);
    EXPECT_TRUE(Log.isEmpty());
}

TEST_P(TFormMainTest, APageFailureEndsTheNotificationQuietly)
{
    Login(TUserInfo(), true);
    TFormMain& F = MakeForm();
    Record(F);
    // Set after Record, which had put a plain recorder here. The throw comes between the freeze
    // and the release of the person tree, the place where a lost release would do harm.
    F.Links.Doors_Load_Persons = [] { throw std::runtime_error("page failed"); };
    // The sum is 0x0450. 0x0400 is done first, 0x0040 fails half way, and so 0x0010 never gets its
    // turn: "monitor doors" is missing from the log, as is "reports vehicles", the step right
    // after the failing one.
    EXPECT_NO_THROW(F.Degisiklik_Bildir(nullptr, 0x0040 | 0x0010 | 0x0400, nullptr));
    // the tree and the menus are released; the flags after the failure are not handled
    EXPECT_EQ(Log, QStringList({"device state", "tree frozen", "reports organisations", "tree released"}));
    // The menus and the page area are switched off during a long step. If the exception skipped
    // switching them on again, the operator would be left with a dead window.
    EXPECT_TRUE(F.Panel_MainForm->isEnabled());
}

TEST_P(TFormMainTest, ALongStepGivesTheFocusBackToWhereItWas)
{
    Login(TUserInfo(), true);
    TFormMain& F = MakeForm(false);
    // A child of the page area, so that disabling the area disables the edit too. The panel owns
    // it and deletes it with the window.
    auto* edit = new QLineEdit(F.Panel_MainForm);
    edit->show();
    F.show();
    F.activateWindow();
    // Qt gives a focus widget only to an active window. Without this wait the later checks of
    // focusWidget would depend on timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    ASSERT_TRUE(TTestWindow::Focus(edit));
    MainClass->Set_Menus_Enabled(false);
    // the page area is off while the step runs, and with it the focus
    EXPECT_FALSE(F.Panel_MainForm->isEnabled());
    // Qt takes the focus from a widget when one of its parents is disabled and does not give it
    // back by itself. The window therefore has to remember the edit before the panel goes off.
    EXPECT_NE(QApplication::focusWidget(), edit);
    MainClass->Set_Menus_Enabled(true);
    EXPECT_TRUE(F.Panel_MainForm->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

// Walks a table of accounts through saving, login and Apply_Rights, then compares ten visible
// parts of the window with the row. Rights are read back through a login and not set directly, so
// the stored form of the record is tested along with its effect.
TEST_P(TFormMainTest, RightsDecideWhatTheWindowShows)
{
    // Each row is an account stored with its rights record, then logged in.
    struct TRow
    {
        const char* Name;
        // Applied to the account's rights before it is saved. The administrator row clears every
        // right and still expects everything shown, which proves that the account type outweighs
        // the record.
        std::function<void(TUserInfo&)> Change;
        bool Admin;
        // Tanımlamalar, devices, doors, persons, monitor, "Canlı İzle" entry, reports, DB menu, backup, time service
        std::array<bool, 10> Shown;
        // the stored record in place of the rights' own bytes ("-": left as they are)
        QByteArray Stored = "-";
    };
    // An empty Stored is itself a case, the empty record, so "-" marks the rows whose saved bytes
    // stay as they are. The last two rows expect a record that is empty or can't be read to grant
    // nothing, and not to fall back to the defaults.
    const TRow rows[] = {
        {"administrator", [](TUserInfo& r) { r.Set_All(false); }, true,
         {true, true, true, true, true, true, true, true, true, true}},
        {"all rights", [](TUserInfo&) {}, false, {true, true, true, true, true, true, true, true, true, false}},
        {"no rights", [](TUserInfo& r) { r.Set_All(false); }, false,
         {false, false, false, false, false, false, false, false, false, false}},
        {"definitions without a sub-right", [](TUserInfo& r) {
             // With all three sub-rights gone the group panel itself must vanish. The next row
             // leaves only the access groups: the group and the doors panel come back, while the
             // devices panel stays hidden.
             r.Cihaz_Tanimlari = r.Kapi_Degisiklik = r.Gecis_Grubu_Degisiklik = false; }, false,
         {false, false, false, true, true, true, true, true, true, false}},
        {"access groups only", [](TUserInfo& r) { r.Cihaz_Tanimlari = r.Kapi_Degisiklik = false; }, false,
         {true, false, true, true, true, true, true, true, true, false}},
        {"monitor without watching", [](TUserInfo& r) { r.Monitor_Izleyebilir = false; }, false,
         {true, true, true, true, false, false, true, true, true, false}},
        {"database switch only", [](TUserInfo& r) {
             r.Select_DB = r.Backup = r.Recovery = r.Bakim = r.Delete_Logs = false; }, false,
         {true, true, true, true, true, true, true, false, false, false}},
        {"no backup", [](TUserInfo& r) { r.Backup = false; }, false,
         {true, true, true, true, true, true, true, true, false, false}},
        {"empty record", [](TUserInfo&) {}, false,
         {false, false, false, false, false, false, false, false, false, false}, QByteArray()},
        {"unreadable record", [](TUserInfo&) {}, false,
         {false, false, false, false, false, false, false, false, false, false}, QByteArray("\x01\x02\x03", 3)},
    };
    int n = 0;
    for (const TRow& row : rows) {
        TProgramUser account(&MainClass->Database());
        // The rows share one database within a test, so each account gets a name of its own:
        // "Operator 1", "Operator 2" and so on.
        account.User_Name = QStringLiteral("Operator %1").arg(++n);
        account.User_Password = "sifre";
        account.User_Type = row.Admin ? 0 : 1;
        row.Change(account.UserInfo());
        ASSERT_TRUE(account.Save_User(account)) << row.Name;
        // Overwrites the rights column directly, behind the account class. It has to come after
        // Save_User, which creates the row that the Code in the WHERE clause refers to.
        if (row.Stored != "-") {
            auto q = MainClass->Database().CreateQuery(ctOpenForwardOnly);
            q->SQL.Add("UPDATE Users SET User_Info = :User_Info WHERE Code = :Code");
            tarnDB::AddParam(q, "User_Info", row.Stored, true);
            tarnDB::AddParam(q, "Code", qlonglong(account.Code), false);
            q->ExecSQL();
            tarnDB::DestroyDataSet(q);
        }
        // The station's operator is a different object from the account saved above, so the rights
        // it ends up with come from the database and not from the row's lambda.
        ASSERT_TRUE(MainClass->Operator().Check_Login(account.User_Name, "sifre")) << row.Name;

        TFormMain& F = MakeForm(false);
        F.Apply_Rights();
        // The window is never shown here, so isVisible would be false for every widget; isHidden
        // tells only whether the widget itself was hidden. The last three are menu actions, whose
        // isVisible is their own property and does not depend on the window. The order must match
        // that of Shown.
        const std::array<bool, 10> shown = {
            !F.CategoryPanel_Tanimlamalar->isHidden(), !F.Panel_Devices->isHidden(), !F.Panel_Doors->isHidden(),
            !F.CategoryPanel_Personeller->isHidden(), !F.CategoryPanel_Monitor->isHidden(),
            !F.Panel_ListMenu_Monitor->isHidden(), !F.CategoryPanel_Raporlar->isHidden(),
            F.MenuItem_Veritabani->isVisible(), F.MenuItem_Yedek_Al->isVisible(), F.MenuItem_Saat_Esitle->isVisible()};
        std::array<bool, 10> expected = row.Shown;
        // Index 8 is the backup entry. An account with the backup right therefore expects it shown
        // on a database file and hidden on PostgreSQL.
        expected[8] = expected[8] && !IsPostgres(); // backups are of the database file only
        EXPECT_EQ(shown, expected) << row.Name;
        EXPECT_TRUE(F.CategoryPanel_Ziyaretciler->isHidden()) << row.Name;
        // The device split view button goes with the monitor panel, index 4, and not with the
        // devices panel: "monitor without watching" hides the button although the devices panel is
        // shown.
        EXPECT_EQ(F.Panel_Btn_Device_Split_View->isHidden(), !row.Shown[4]) << row.Name;
        // The backup entries are set again after a database command. Repeating that must not bring
        // back an entry that the operator has no right to.
        F.Set_Backup_Menus();
        EXPECT_EQ(F.MenuItem_Yedek_Al->isVisible(), expected[8]) << row.Name << " after a database command";
    }
}

TEST_P(TFormMainTest, PageSwitchesCheckTheRight)
{
    // A default record grants the rights, as the "all rights" row above shows, so clearing two
    // fields leaves an operator who may open everything but devices and reports.
    TUserInfo r;
    r.Cihaz_Tanimlari = false;
    r.Raporlar = false;
    Login(r);
    TFormMain& F = MakeForm();
    Record(F);
    F.Embed_Pages();

    EXPECT_TRUE(F.Sayfa_Goster(TFormMain::pkPersons));
    EXPECT_EQ(F.Visible_Page(), TFormMain::pkPersons);
    // a "go to" of another page is refused whatever way it comes
    EXPECT_FALSE(F.Sayfa_Goster(TFormMain::pkDevices));
    // Three further ways to a refused page: a menu entry, a top button and a report entry. None
    // may show its page, and none may close the persons page that is already open.
    F.ListMenu_Action(F.ListMenu_Cihaz_Tanimlari, 0);
    F.Btn_DevicesClick();
    F.ListMenu_Action(F.ListMenu_Raporlar, 3);
    EXPECT_FALSE(Pages[TFormMain::pkDevices]->Showing());
    EXPECT_FALSE(Pages[TFormMain::pkReports]->Showing());
    EXPECT_EQ(F.Visible_Page(), TFormMain::pkPersons);

    // rights taken away later close the page that shows
    MainClass->Operator().UserInfo().Personeller = false;
    F.Apply_Rights();
    EXPECT_EQ(F.Visible_Page(), -1);
}

TEST_P(TFormMainTest, MenusAndTopButtonsSwitchPages)
{
    Login(TUserInfo(), true);
    TFormMain& F = MakeForm();
    std::vector<int> reports;
    F.Links.Reports_Rapor_Sec = [&](int i) { reports.push_back(i); };
    // Two entries are added so that index 1 exists when the reports menu is used below.
    F.ListMenu_Raporlar->MenuItems().Add("Rapor A", nullptr);
    F.ListMenu_Raporlar->MenuItems().Add("Rapor B", nullptr);
    F.Embed_Pages();

    F.Btn_DoorsClick();
    EXPECT_EQ(F.Visible_Page(), TFormMain::pkDoors);
    // Leaves a selection in another menu on purpose. Going to the persons page has to clear it,
    // otherwise two side menus would appear selected at the same time.
    F.ListMenu_Monitor->SetSelectIndex(0);
    F.Btn_PersonsClick();
    EXPECT_EQ(F.Visible_Page(), TFormMain::pkPersons);
    int selected = 0;
    // Counts the menus that have a selected entry; a negative index means none. Exactly one must
    // be left, and the check after it says which.
    for (TWexoListMenu* m : F.List_Menus())
        selected += m->SelectIndex() >= 0;
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(F.ListMenu_Personeller->SelectIndex(), 0);

    F.ListMenu_Action(F.ListMenu_Raporlar, 1);
    EXPECT_EQ(F.Visible_Page(), TFormMain::pkReports);
    // The menu index is passed on as the report number: entry 1, "Rapor B", arrives as 1, and it
    // arrives once.
    EXPECT_EQ(reports, std::vector<int>({1}));
    // The visitors menu has no page to show, so using it closes the current page and leaves -1.
    // Returning to the main menu from the monitor page ends in the same state.
    F.ListMenu_Action(F.ListMenu_Ziyaretciler, 0);
    EXPECT_EQ(F.Visible_Page(), -1);
    F.Btn_MonitorClick();
    F.Ana_Menuyu_Goster();
    EXPECT_EQ(F.Visible_Page(), -1);
}

TEST_P(TFormMainTest, LogosStayHiddenAndFollowThePageAreaWhenShown)
{
    Login(TUserInfo(), true);
    TFormMain& F = MakeForm();
    F.resize(1366, 738);
    F.show();
    TTestWindow::Pump();
    for (QLabel* l : {F.Image_Logo, F.Image_Logo_1, F.Image_Logo_2}) {
        EXPECT_TRUE(l->isHidden()) << l->objectName().toStdString();
        // Hidden does not mean empty: the pictures must be loaded, so that showing the labels is
        // all it takes.
        EXPECT_FALSE(l->pixmap().isNull()) << l->objectName().toStdString();
    }
    F.Image_Logo->show();
    F.Image_Logo_2->show();
    // the side menu closes and opens: the page area changes and the logos go with it
    for (int i = 0; i < 2; ++i) {
        // Toggles the side menu, so the two passes cover one change of the page area in each
        // direction. The pump lets the resize events arrive before the geometry is read.
        F.Btn_Split_ViewClick();
        TTestWindow::Pump();
        const QRect r = F.Layers->geometry();
        // Both halves are rounded down separately, and the test has to round in the same way. For
        // an area 1000 wide and a logo 201 wide this gives 500 - 100 = 400, while (1000 - 201) / 2
        // would give 399.
        EXPECT_EQ(F.Image_Logo_2->x(), r.width() / 2 - F.Image_Logo_2->width() / 2) << i;
        EXPECT_EQ(F.Image_Logo_2->y(), r.height() / 2 - F.Image_Logo_2->height() / 2) << i;
        // QRect::right() is the last column inside the rectangle. For an area covering columns 0
        // to 999 the logo ends at 998, which leaves one free column, and one free row at the
        // bottom.
        EXPECT_EQ(F.Image_Logo->geometry().right(), r.right() - 1) << i;
        EXPECT_EQ(F.Image_Logo->geometry().bottom(), r.bottom() - 1) << i;
    }
    TTestWindow::SavePng(&F, "main_window_logos");
}

TEST_P(TFormMainTest, KeysReachThePagesAndTheCloseRunsEveryStep)
{
    Login(TUserInfo(), true);
    TFormMain& F = MakeForm();
    MainClass->Settings.prm6 = true; // web mode on
    TTestWindow::Pump();
    F.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
    F.activateWindow();
    TTestWindow::Pump();
    // Showing and activating the window may already have reached the pages, so the log is emptied
    // just before the key is sent.
    Log.clear();
    QTest::keyClick(&F, Qt::Key_F5);
    // 116 is the virtual key code of F5 and 0 means no shift state. The reports page is again left
    // out.
    EXPECT_EQ(Log, QStringList({"devices key 116/0", "doors key 116/0", "persons key 116/0", "monitor key 116/0"}));
    // a key that a control passes on to its parents is still forwarded once
    Log.clear();
    // Qt offers a key that the button does not use to its parents, one after the other, so the
    // window can meet the same key press more than once. The pages must still see it once.
    QTest::keyClick(F.Btn_Split_View, Qt::Key_F5);
    EXPECT_EQ(Log, QStringList({"devices key 116/0", "doors key 116/0", "persons key 116/0", "monitor key 116/0"}));

    QStringList steps;
    F.Links.Sync_Is_Web_Listening = [] { return true; };
    // Notes the step and then throws, as a stuck monitor could. The close must carry on with the
    // steps that follow, or device threads would be left running.
    F.Links.Monitor_Set_Monitoring = [&](bool on) {
        steps << QString("monitoring %1").arg(on);
        throw std::runtime_error("stuck");
    };
    F.Links.Monitor_Stop_DB_Monitoring = [&] { steps << "db monitor stop"; };
    MainClass->Finish_All_Device_Threads = [&] {
        steps << "device threads";
        return true;
    };
    F.close();
    // The order matters: monitoring is switched off first, then the database monitor, and the
    // device threads are ended last. The 0 is the false passed to the link.
    EXPECT_EQ(steps, QStringList({"monitoring 0", "db monitor stop", "device threads"}));
    EXPECT_FALSE(F.isVisible());
}

TEST_P(TFormMainTest, DatabaseCommandsCloseTheWindowOnlyForNewSettings)
{
    Login(TUserInfo(), true);
    TFormMain& F = MakeForm(false);
    F.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
    // Declared before the first hook is replaced, so that it saves the original runner and puts it
    // back even if an ASSERT below leaves the test.
    TRunnersRestored restore;
    QStringList dialogs;
    // Stands in for showing a modal dialog: it notes the kind of dialog and answers at once, so no
    // nested event loop blocks the test. The kind is told by the dialog's type, not by its
    // caption.
    TModalRunner::Hook() = [&](QDialog& d) {
        dialogs << (dynamic_cast<TFormBackupDelete*>(&d) ? "delete" : "other");
        return int(QDialog::Rejected);
    };
    TRecordingSink sink;
    const QString busy = "Cihaz ile işlem yapabilmek için öncelikle monitörlemeyi durdurunuz!";
    const QString restart = "Ayarlarınızın etkin olması için program şimdi kapatılacak.\rLütfen, tekrar başlatınız.";

    // while the live monitor runs the database commands refuse; the deletion of records
    // opens all the same (its own deleting says why it refuses)
    TFormBackupDelete::Is_DB_Monitoring() = [] { return true; };
    int settingsShown = 0;
    // Opens and closes the settings dialog without touching a field. The same runner serves both
    // the refused call, where the count stays 0, and the later allowed call, where it becomes 1.
    TFormSQLConfig::ModalRunner() = [&](TFormSQLConfig& f) {
        ++settingsShown;
        f.show();
        f.reject();
        return int(QDialog::Rejected);
    };
    F.MenuItem_DB_SettingsClick();
    F.MenuItem_Backup_LoadClick();
    F.MenuItem_Delete_RecordsClick();
    EXPECT_EQ(settingsShown, 0);
    EXPECT_EQ(dialogs, QStringList({"delete"}));
    // Three commands ran but only two messages came: settings and restore refuse, while the
    // deletion opens its dialog. Each message must belong to the main window, so that it appears
    // over it.
    ASSERT_EQ(sink.Messages.size(), 2u);
    for (const auto& m : sink.Messages) {
        EXPECT_EQ(m.Text, busy);
        EXPECT_EQ(m.Caption, "Uyarı");
        EXPECT_EQ(m.Owner, &F);
    }
    TFormBackupDelete::Is_DB_Monitoring() = nullptr;
    sink.Messages.clear();
    // stopped, it opens as well
    F.MenuItem_Delete_RecordsClick();
    EXPECT_EQ(dialogs, QStringList({"delete", "delete"}));
    EXPECT_TRUE(sink.Messages.empty());

    // settings left unchanged and a restore without a picked file keep the station running
    F.MenuItem_DB_SettingsClick();
    // An empty path is the answer of a picker that was cancelled. The restore must then end
    // without a message and without closing the window.
    F.Select_Backup_File = [](const QString&) { return QString(); };
    F.MenuItem_Backup_LoadClick();
    EXPECT_EQ(settingsShown, 1);
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_TRUE(F.isVisible());

    // changed settings take effect at the next start: the window closes
    TFormSQLConfig::ModalRunner() = [&](TFormSQLConfig& f) {
        f.show();
        // One typed character is enough to count as a change. The dialog still ends with Rejected,
        // so the window can't go by the result alone to decide whether a restart is needed.
        QTest::keyClicks(f.Edit_Access_Password, "x");
        f.reject();
        return int(QDialog::Rejected);
    };
    F.MenuItem_DB_SettingsClick();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, restart);
    EXPECT_FALSE(F.isVisible());
}

// Runs each command first with rights that must refuse it and then with rights that must allow it.
// Hiding a menu entry is therefore not enough: the check has to be in the command itself.
TEST_P(TFormMainTest, EveryDatabaseCommandChecksItsRightWhenItRuns)
{
    // Called directly, as a hidden menu item or another caller could: the right decides.
    struct TRow
    {
        const char* Name;
        // Pointers to members let one loop call each command and clear exactly the right that
        // belongs to it. A new database command needs a row here with its right.
        void (TFormMain::*Command)();
        bool TUserInfo::*Right; // null: administrators only
    };
    const TRow rows[] = {
        {"settings", &TFormMain::MenuItem_DB_SettingsClick, &TUserInfo::Select_DB},
        {"backup", &TFormMain::MenuItem_Backup_SaveClick, &TUserInfo::Backup},
        {"restore", &TFormMain::MenuItem_Backup_LoadClick, &TUserInfo::Recovery},
        {"maintenance", &TFormMain::MenuItem_DB_BakimiClick, &TUserInfo::Bakim},
        {"deletion by range", &TFormMain::MenuItem_Delete_RecordsClick, &TUserInfo::Delete_Logs},
        {"time service", &TFormMain::MenuItem_Time_ServiceClick, nullptr},
        {"operator accounts", &TFormMain::MenuItem_Program_UsersClick, nullptr},
    };
    TRunnersRestored restore;
    int opened = 0;
    // Counts the dialogs that go through the common runner. The settings dialog has a runner of
    // its own, and the time service and the file picker are hooks of the window; all of them raise
    // the same counter, so a command that slips past its check shows up whichever way it goes.
    TModalRunner::Hook() = [&](QDialog&) {
        ++opened;
        return int(QDialog::Rejected);
    };
    TFormSQLConfig::ModalRunner() = [&](TFormSQLConfig&) {
        ++opened;
        return int(QDialog::Rejected);
    };
    const QString refused = "Bu işlem için yetkiniz yok!";
    for (const TRow& row : rows) {
        // every right but the command's own, then the command's own without the database switch
        std::vector<TUserInfo> without(1);
        // A command with its own right is tried with two records: one lacks only that right, the
        // other has it but lacks DBSettings. Both rights are thus needed. For a null Right one
        // record with everything granted is left, and it must be refused because the account is no
        // administrator.
        if (row.Right) {
            without[0].*row.Right = false;
            without.emplace_back();
            without[1].DBSettings = false;
        }
        for (const TUserInfo& rights : without) {
            Login(rights);
            TFormMain& F = MakeForm(false);
            // Set inside the loop because MakeForm has just built a new window with its own hooks.
            F.Start_Time_Service = [&](const QStringList&) {
                ++opened;
                return true;
            };
            F.Select_Backup_File = [&](const QString&) {
                ++opened;
                return QString();
            };
            // Taken before the call, since a refused time service command must leave the tick in
            // the menu as it was.
            const bool checked = F.MenuItem_Saat_Esitle->isChecked();
            TRecordingSink sink;
            opened = 0;
            (F.*row.Command)();
            EXPECT_EQ(opened, 0) << row.Name;
            ASSERT_EQ(sink.Messages.size(), 1u) << row.Name;
            EXPECT_EQ(sink.Messages[0].Text, refused) << row.Name;
            EXPECT_EQ(sink.Messages[0].Caption, "Uyarı") << row.Name;
            EXPECT_EQ(sink.Messages[0].Style & MB_ICONWARNING, unsigned(MB_ICONWARNING)) << row.Name;
            EXPECT_EQ(F.MenuItem_Saat_Esitle->isChecked(), checked) << row.Name;
        }
        // with the right the command goes on to its dialog or its work
        TUserInfo all;
        // An administrator login is used only for the two rows with a null Right. The others run
        // as an ordinary operator, which proves that the right alone is enough.
        Login(all, row.Right == nullptr);
        TFormMain& F = MakeForm(false);
        F.Start_Time_Service = [&](const QStringList&) {
            ++opened;
            return true;
        };
        F.Select_Backup_File = [&](const QString&) {
            ++opened;
            return QString();
        };
        // A new sink for the allowed run, so the refusals collected in the loop above are not
        // counted here.
        TRecordingSink sink;
        opened = 0;
        (F.*row.Command)();
        for (const auto& m : sink.Messages)
            EXPECT_NE(m.Text, refused) << row.Name;
        // Maintenance does its work without passing through one of the counted hooks, so for it
        // the test can only prove that the refusal did not come.
        if (row.Command != &TFormMain::MenuItem_DB_BakimiClick) {
            EXPECT_EQ(opened, 1) << row.Name;
        }
    }
}

TEST_P(TFormMainTest, TimeServiceSwitchInstallsThenRemoves)
{
    Login(TUserInfo(), true);
    // Stored as off before the window is built, because the menu entry takes its first state from
    // the settings.
    MainClass->Settings.prm2 = false;
    MainClass->Save_Settings();
    TFormMain& F = MakeForm(false);
    QList<QStringList> started;
    F.Start_Time_Service = [&](const QStringList& p) {
        started << p;
        return true;
    };
    ASSERT_FALSE(F.MenuItem_Saat_Esitle->isChecked());
    // Goes through the action as a click would. The setting and the tick change together, and the
    // service program is started with the parameters for the new state.
    F.MenuItem_Saat_Esitle->trigger();
    EXPECT_TRUE(F.MenuItem_Saat_Esitle->isChecked());
    EXPECT_TRUE(MainClass->Settings.prm2);
    F.MenuItem_Saat_Esitle->trigger();
    EXPECT_FALSE(F.MenuItem_Saat_Esitle->isChecked());
    // Reads the settings back from the store, so the check covers what was saved and not only the
    // value in memory.
    MainClass->Load_Settings();
    EXPECT_FALSE(MainClass->Settings.prm2);
    EXPECT_EQ(started, QList<QStringList>({{"/install", "/silent", "/autostart"}, {"/uninstall", "/silent"}}));
}

// GoogleTest runs TEST_P tests only for a suite that is instantiated, so each fixture class needs
// a line of this kind.
PORTAVO_DB_TEST_SUITE(TFormMainTest);

// ---- operator, help and top-bar commands

class TFormMainCommandsTest : public TFormMainTest
{
};

TEST_P(TFormMainCommandsTest, AccountsWindowOnlyForAdministrators)
{
    int shown = 0;
    TModalRunner::Hook() = [&](QDialog& d) {
        ++shown;
        // A cast to a reference throws when another kind of dialog arrives, so a wrong dialog
        // can't pass unnoticed.
        auto& f = dynamic_cast<TFormUsers&>(d);
        EXPECT_EQ(f.Grid_Users->Cells(1, 1), "yonetici");
        // the administrator renames himself; the station takes the new name over
        f.show();
        f.Edit_User_Name->selectAll();
        QTest::keyClicks(f.Edit_User_Name, "patron");
        f.close();
        return int(QDialog::Rejected);
    };
    Login(TUserInfo());
    TFormMain& F = MakeForm(false);
    F.MenuItem_Program_UsersClick();
    EXPECT_EQ(shown, 0) << "refused for an ordinary operator even when called directly";
    EXPECT_FALSE(F.MenuItem_Kullanici_Islemleri->isVisible());

    // Makes the station's operator an administrator under the name that the hook expects in the
    // first row of the grid.
    ASSERT_TRUE(MainClass->Operator().Create_Admin("yonetici", "gizli1234"));
    // The first window was built for an ordinary operator. It is destroyed here, before the second
    // is created, so the two never exist together.
    Form.reset();
    TFormMain& A = MakeForm(false);
    EXPECT_TRUE(A.MenuItem_Kullanici_Islemleri->isVisible());
    A.MenuItem_Kullanici_Islemleri->trigger();
    TModalRunner::Hook() = nullptr;
    EXPECT_EQ(shown, 1);
    // The rename was made in the accounts window and has to reach the operator object already
    // logged in, not only the stored account.
    EXPECT_EQ(MainClass->Operator().User_Name, "patron");
    EXPECT_TRUE(A.Menu_Dosya->isEnabled());
    EXPECT_TRUE(A.MenuItem_Kullanici_Islemleri->isEnabled());
}

// A dialog opened from a menu item lying over a top-bar button takes the mouse away from
// the button, while the button keeps the enter the closing menu handed it: no leave
// reaches a window under a modal dialog. Once the dialog is closed, whichever way, the
// button shows plain, then lights and goes out as the mouse passes over it. The dialog is
// run by the test's runner (shown, the mouse moved onto it) and in the station's own modal
// loop: closed with Escape it leaves the mouse where the menu item was, and Qt, ending the
// dialog, enters the button there; closed with its own button, the mouse went to it.
TEST_P(TFormMainCommandsTest, ATopButtonIsPlainAfterADialogOverItClosedEitherWay)
{
    Login(TUserInfo(), true);
    TFormMain& F = MakeForm(false);
    F.show();
    F.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    QToolButton* button = F.Btn_Persons;
    // Global positions are taken once, while the window is in place. "over" is the middle of the
    // button, "away" a spot in the layer panel that is clear of it.
    const QPoint over = button->mapToGlobal(button->rect().center());
    const QPoint away = F.Panel_Layer->mapToGlobal(F.Panel_Layer->rect().center());
    // Setting the cursor only queues the mouse events; the pump delivers them, so underMouse and
    // the drawing are up to date afterwards.
    const auto moveTo = [](const QPoint& At) {
        QCursor::setPos(At);
        TTestWindow::Pump();
    };
    moveTo(away);
    // The reference picture of the unlit button, taken with the mouse away. Later checks compare
    // whole pictures, since underMouse alone would not reveal a button that was left drawn as lit.
    const QImage plain = TTestWindow::Grab(button);
    enum TClose { Escape_On_Dialog, Escape_Over_Button, Own_Button };
    const struct
    {
        const char* Name;
        QAction* Item;
        bool Own_Loop; // the station's modal loop, else the test's runner
        TClose Close;
        const char* Png;
    } cases[] = {
        {"backup, runner, Escape", F.MenuItem_Yedek_Al, false, Escape_On_Dialog, "main_top_button_after_backup"},
        {"password change, runner, Escape", F.MenuItem_Sifre_Degistir, false, Escape_On_Dialog,
         "main_top_button_after_password_change"},
        {"backup, modal loop, Escape with the mouse still over the button", F.MenuItem_Yedek_Al, true,
         Escape_Over_Button, "main_top_button_after_escape"},
        {"backup, modal loop, its own button", F.MenuItem_Yedek_Al, true, Own_Button,
         "main_top_button_after_exit_button"},
    };
    int ran = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // the backup items are offered only for a database file
        if (!c.Item->isVisible())
            continue;
        ++ran;
        moveTo(over);
        ASSERT_TRUE(button->underMouse());
        ASSERT_NE(TTestWindow::Grab(button), plain) << "the hover shows";
        bool shown = false;
        int result = -1;
        // Acts as the operator while the dialog is open. It is handed to either way of running the
        // dialog, so both face the same steps.
        const auto drive = [&](QDialog& D) {
            shown = true;
            if (c.Close == Escape_On_Dialog)
                moveTo(D.mapToGlobal(D.rect().center()));
            // the enter the closing menu hands the button under its item
            const QPoint at = button->rect().center();
            // Sends by hand the enter event that the closing menu would cause, because triggering
            // the action opens no menu. This puts the button into the state under test: marked as
            // under the mouse with a dialog above it.
            QEnterEvent enter(at, button->mapTo(&F, at), button->mapToGlobal(at));
            QCoreApplication::sendEvent(button, &enter);
            EXPECT_TRUE(button->underMouse());
            // Saved under a second name, so that both states can be compared by eye:
            // "main_top_button_after_backup" becomes "main_top_button_under_backup".
            TTestWindow::SavePng(&F, QString(c.Png).replace("after", "under"));
            if (c.Close == Own_Button) {
                auto* backup = dynamic_cast<TFormBackupSave*>(&D);
                ASSERT_TRUE(backup);
                moveTo(backup->Btn_Cikis->mapToGlobal(backup->Btn_Cikis->rect().center()));
                QTest::mouseClick(backup->Btn_Cikis, Qt::LeftButton);
            } else {
                QTest::keyClick(&D, Qt::Key_Escape);
            }
            // A dialog that ignored its closing key is ended here by force, since the station's
            // own modal loop would otherwise never return. The result then stays -1 and fails the
            // check below.
            if (D.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                D.reject();
            } else {
                result = D.result();
            }
        };
        if (c.Own_Loop) {
            QTimer timer;
            timer.setInterval(10);
            // trigger() blocks until the dialog closes, so the driving has to come from inside its
            // loop. The timer tries every 10 ms until a visible modal dialog is there.
            QObject::connect(&timer, &QTimer::timeout, [&] {
                auto* d = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
                if (!d || !d->isVisible())
                    return;
                // Stopped before driving, because drive pumps events and a further tick would
                // start it a second time on the same dialog.
                timer.stop();
                drive(*d);
            });
            timer.start();
            c.Item->trigger(); // returns once the dialog's loop ended
            timer.stop();
        } else {
            DriveModal<QDialog>([&] { c.Item->trigger(); }, drive);
            // the window comes back to the operator as it does when a modal dialog closes
            F.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
        }
        ASSERT_TRUE(shown);
        EXPECT_EQ(result, int(QDialog::Rejected));
        TTestWindow::Pump();
        // The real cursor may still lie over the spot of the button in the Escape_Over_Button
        // case. Even so the button must count as left until the mouse moves again.
        EXPECT_FALSE(button->underMouse());
        EXPECT_EQ(TTestWindow::Grab(button), plain);
        TTestWindow::SavePng(&F, c.Png);
        // the mouse away and back over it: plain, then lit as ever, then plain again
        moveTo(away);
        EXPECT_FALSE(button->underMouse());
        moveTo(over + QPoint(2, 0));
        EXPECT_TRUE(button->underMouse());
        EXPECT_NE(TTestWindow::Grab(button), plain);
        moveTo(away);
        EXPECT_FALSE(button->underMouse()) << "the leave reaches it";
        EXPECT_EQ(TTestWindow::Grab(button), plain);
    }
    // Cases whose menu item is hidden are skipped. Without this check the test would also pass if
    // every case were skipped.
    EXPECT_GT(ran, 0);
}

TEST_P(TFormMainCommandsTest, PasswordChange)
{
    TRecordingSink sink;
    TProgramUser& op = MainClass->Operator();
    ASSERT_TRUE(op.Create_Admin("yonetici", "gizli1234"));
    {
        // A second, ordinary account. It serves as the operator who may rename himself and is
        // saved without logging in.
        TProgramUser ali(&MainClass->Database());
        ali.User_Name = "ali";
        ali.User_Password = "ali12345";
        ASSERT_TRUE(ali.Save());
    }
    TFormMain& F = MakeForm(false);
    // Tries the login on an object of its own, so asking does not change who is logged in at the
    // station.
    auto can_login = [&](const QString& Name, const QString& Password) {
        TProgramUser probe(&MainClass->Database());
        return probe.Check_Login(Name, Password);
    };
    // Runs one pass through the dialog: fills it in, submits with Return, lets After look at the
    // outcome and returns the dialog's result. The sink is emptied first, so each pass can expect
    // exactly one message.
    auto change = [&](const char* Current, const char* Name, const char* New, const char* Again,
                      const std::function<void(TFormPasswordChange&)>& After) {
        sink.Messages.clear();
        return DriveModal<TFormPasswordChange>([&] { F.MenuItem_Sifre_Degistir->trigger(); },
                                               [&](TFormPasswordChange& d) {
                                                   // the name arrives by the timer
                                                   EXPECT_TRUE(QTest::qWaitFor([&] { return !d.Edit_Yeni_Kullanici_Adi->text().isEmpty(); }, 5000));
                                                   EXPECT_EQ(d.Edit_Yeni_Sifre->text(), "");
                                                   EXPECT_EQ(d.Edit_Mevcut_Sifre->text(), "");
                                                   // An administrator's name edit is disabled, so a new
                                                   // name is typed only where the operator could type
                                                   // one.
                                                   if (Name && d.Edit_Yeni_Kullanici_Adi->isEnabled()) {
                                                       d.Edit_Yeni_Kullanici_Adi->selectAll();
                                                       QTest::keyClicks(d.Edit_Yeni_Kullanici_Adi, Name);
                                                   }
                                                   QTest::keyClicks(d.Edit_Mevcut_Sifre, Current);
                                                   QTest::keyClicks(d.Edit_Yeni_Sifre, New);
                                                   QTest::keyClicks(d.Edit_Yeni_Sifre_Tekrar, Again);
                                                   QTest::keyClick(d.Edit_Yeni_Sifre_Tekrar, Qt::Key_Return);
                                                   if (After)
                                                       After(d);
                                                   // A refused change leaves the dialog open. Escape
                                                   // then closes it, so that the modal run can end and
                                                   // the next pass starts with a new dialog.
                                                   if (d.isVisible())
                                                       QTest::keyClick(d.Edit_Yeni_Sifre, Qt::Key_Escape);
                                               });
    };

    // a wrong current password: refused, that edit emptied
    change("yanlis", nullptr, "yeni12345", "yeni12345", [&](TFormPasswordChange& d) {
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.Edit_Mevcut_Sifre->text(), "");
        EXPECT_EQ(d.Edit_Yeni_Sifre->text(), "yeni12345");
        EXPECT_FALSE(d.Edit_Yeni_Kullanici_Adi->isEnabled()) << "an administrator keeps his name";
        EXPECT_EQ(d.Edit_Yeni_Kullanici_Adi->text(), "yonetici");
        EXPECT_FALSE(TTestWindow::SavePng(&d, "TFormPasswordChange").isEmpty());
    });
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Hatalı şifre girişi!");
    EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
    // The refusal must leave the stored account alone, so the old password still has to work.
    EXPECT_TRUE(can_login("yonetici", "gizli1234"));

    // two different passwords: both new edits emptied, the rest kept
    change("gizli1234", nullptr, "yeni12345", "yeni12346", [&](TFormPasswordChange& d) {
        EXPECT_EQ(d.Edit_Yeni_Sifre->text(), "");
        EXPECT_EQ(d.Edit_Yeni_Sifre_Tekrar->text(), "");
        EXPECT_EQ(d.Edit_Yeni_Kullanici_Adi->text(), "yonetici");
        EXPECT_TRUE(d.Edit_Yeni_Sifre->hasFocus());
    });
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Hatalı şifre girişi!");

    // the administrator saves a new password under his unchanged name
    EXPECT_EQ(change("gizli1234", nullptr, " yeni12345 ", "yeni12345", nullptr), int(QDialog::Accepted));
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Kullanıcı bilgileriniz başarıyla değiştirildi");
    EXPECT_EQ(sink.Messages[0].Style, unsigned(MB_ICONINFORMATION));
    // The new password was typed with a space on each side and repeated without them, and the
    // change was accepted. It is the form without the spaces that logs in.
    EXPECT_TRUE(can_login("yonetici", "yeni12345"));
    EXPECT_FALSE(can_login("yonetici", "gizli1234"));

    // an ordinary operator may rename himself, but not to a name that is taken
    ASSERT_TRUE(op.Check_Login("ali", "ali12345"));
    // "Yonetici" differs from the existing "yonetici" only in its capital letter and still counts
    // as taken. By now the station's operator is ali, whose name edit is enabled.
    change("ali12345", "Yonetici", "ali54321", "ali54321", [&](TFormPasswordChange& d) {
        EXPECT_TRUE(d.Edit_Yeni_Kullanici_Adi->isEnabled());
        EXPECT_TRUE(d.isVisible());
    });
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Lütfen, geçerli bir kullanıcı adı giriniz.!");
    EXPECT_TRUE(can_login("ali", "ali12345"));

    // under eight characters: refused as for a new account; only the new passwords go
    change("ali12345", "ali3", "123", "123", [&](TFormPasswordChange& d) {
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.Edit_Yeni_Kullanici_Adi->text(), "ali3");
        EXPECT_EQ(d.Edit_Mevcut_Sifre->text(), "ali12345");
        EXPECT_EQ(d.Edit_Yeni_Sifre->text(), "");
        EXPECT_EQ(d.Edit_Yeni_Sifre_Tekrar->text(), "");
        EXPECT_TRUE(d.Edit_Yeni_Sifre->hasFocus());
    });
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Şifre en az 8 karakter olmalı!");
    // Neither the new name nor the short password may be stored: "123" has three characters and
    // eight are needed. The name and the current password stay in the dialog so the operator can
    // simply try again.
    EXPECT_FALSE(can_login("ali3", "123"));
    EXPECT_TRUE(can_login("ali", "ali12345"));
    EXPECT_EQ(change("ali12345", "ali2", "ali54321", "ali54321", nullptr), int(QDialog::Accepted));
    EXPECT_TRUE(can_login("ali2", "ali54321"));
    // The running operator takes over the new name at once, without another login.
    EXPECT_EQ(op.User_Name, "ali2");
}

TEST_P(TFormMainCommandsTest, TimeServiceThatCannotStartChangesNothing)
{
    TRecordingSink sink;
    Login(TUserInfo(), true);
    MainClass->Settings.prm2 = false;
    MainClass->Save_Settings();
    TFormMain& F = MakeForm(false);
    // Reports that the service program did not start. Triggering the entry flips its tick by
    // itself, so the command has to put the tick back as well as leave the setting off.
    F.Start_Time_Service = [](const QStringList&) { return false; };
    F.MenuItem_Saat_Esitle->trigger();
    EXPECT_FALSE(F.MenuItem_Saat_Esitle->isChecked());
    MainClass->Load_Settings();
    EXPECT_FALSE(MainClass->Settings.prm2);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Saat eşitleme programı başlatılamadı!");
    EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
    // The entry must stay usable after the failure, so the operator can try again.
    EXPECT_TRUE(F.MenuItem_Saat_Esitle->isEnabled());
}

TEST_P(TFormMainCommandsTest, HelpItemsHiddenAndOpened)
{
    Login(TUserInfo(), true);
    TFormMain& F = MakeForm(false);
    QStringList captions;
    // Separators are written as "-", so the comparison covers the grouping of the menu as well as
    // its texts and their order.
    for (QAction* a : F.Menu_Dosya->actions())
        captions << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(captions, QStringList({"Veritabanı İşlemleri", "-", "Kullanıcı İşlemleri", "-", "Şifre Değiştir",
                                     "Otomatik Saat Eşitle", "-", "Çıkış"}));
    EXPECT_FALSE(F.MenuItem_Kullanim_Kilavuzu->isVisible());
    EXPECT_FALSE(F.MenuItem_Hakkinda->isVisible());

    TOpenedLinks opened;
    // The guide and the about box are hidden in the menu but their commands still work, so they
    // are called directly here.
    F.MenuItem_User_GuideClick();
    int about = 0;
    TModalRunner::Hook() = [&](QDialog& d) {
        // Only a dialog of the expected type raises the count, so another dialog in its place
        // would leave it at 0.
        about += dynamic_cast<TFormHakkinda*>(&d) != nullptr;
        return int(QDialog::Accepted);
    };
    F.MenuItem_HakkindaClick();
    TModalRunner::Hook() = nullptr;
    EXPECT_EQ(opened.Urls, QStringList{TGlobals::ProgramFolder() + "Portavo.pdf"});
    EXPECT_EQ(about, 1);

    F.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
    F.MenuItem_Cikis->trigger();
    EXPECT_FALSE(F.isVisible());
}

TEST_P(TFormMainCommandsTest, ProcessorLoadInTheTopBar)
{
    Login(TUserInfo(), true);
    TFormMain& F = MakeForm(false);
    EXPECT_EQ(F.Label_CPU_Usage->text(), "CPU  %0");
    auto before = tarnSistem::Proc_Stat_Source();
    // Feeds one fixed line in the format of Linux's /proc/stat. The columns add up to 40 + 20 + 40
    // = 100, so each number is also its percentage of the total; the third column is the expected
    // 20.
    tarnSistem::Proc_Stat_Source() = [] { return QByteArray("cpu  40 0 20 40 0 0 0 0 0 0\n"); };
    bool stop = false;
    // Calls the thread's work directly in the test's own thread, so the label and the bar can be
    // checked at once without waiting for a measurement.
    F.CPU_Usage->ExecuteSync(F.CPU_Usage.get(), 0, stop);
    // Put back before the window is shown, since showing it starts the real thread, which reads
    // from this source.
    tarnSistem::Proc_Stat_Source() = before;
    EXPECT_EQ(F.Label_CPU_Usage->text(), "CPU  %20");
    EXPECT_EQ(F.ProgressBar1->value(), 20);
    // Building the window and the direct call above must not switch the measuring on. It starts
    // when the window is first shown.
    EXPECT_FALSE(F.CPU_Usage->Thread().Enabled());
    F.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
    EXPECT_TRUE(F.CPU_Usage->Thread().Enabled()) << "started on the first showing";
}

PORTAVO_DB_TEST_SUITE(TFormMainCommandsTest);
