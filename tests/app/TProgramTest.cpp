#include "app/TAppExceptions.h"
#include "app/TCategoryPanel.h"
#include "app/TFormDeviceMultiSelect.h"
#include "app/TFormDeviceSelect.h"
#include "app/TFormPersons.h"
#include "app/TFormDoorAccessDays.h"
#include "app/TFormDoorInputTimeZones.h"
#include "app/TFormDoorSelectRelays.h"
#include "app/TFormMain.h"
#include "app/TPortavoApplication.h"
#include "app/TProgram.h"
#include "controls/TFormBackupLoad.h"
#include "controls/TFormBackupSave.h"
#include "controls/TFormSQLConfig.h"
#include "controls/TSelectDirectory.h"
#include "core/Exception.h"
#include "core/TIniFile.h"
#include "model/TFormAcilisFormu.h"
#include "model/TFormAdminCreate.h"
#include "model/TFormPasswordInput.h"
#include "model/TMainClass.h"
#include "model/TModalRunner.h"
#include "platform/TMessageSink.h"
#include "report_engine/TFormRaporTasarim.h"
#include "report_engine/TPrinterCompiler.h"
#include "sync/TDeviceThreads.h"
#include "tests/support/DbFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/stat.h>
#include <vector>

namespace {

// Answers whichever login dialog the start shows; Accept false cancels it.
struct TTyping
{
    TTyping(const QString& Name, const QString& Password, bool Accept = true)
    {
        TModalRunner::Hook() = [=, this](QDialog& d) {
            if (auto* f = dynamic_cast<TFormPasswordInput*>(&d)) {
                Shown << "login";
                f->Edit_Kullanici_Adi->setText(Name);
                f->Edit_Sifre->setText(Password);
            } else if (auto* a = dynamic_cast<TFormAdminCreate*>(&d)) {
                Shown << "admin";
                a->Edit_Kullanici_Adi->setText(Name);
                a->Edit_Sifre->setText(Password);
                a->Edit_Sifre_Tekrar->setText(Password);
            } else {
                Shown << "other";
            }
            // no window of the station may exist while the operator logs in
            Splash_Seen = Splash_Seen || TMainClass::Tools::Splash() || TProgram::FormMain();
            // a refused answer brings the dialog back: give up instead of typing it forever
            if (Shown.size() > 20) {
                ADD_FAILURE() << "the same answer was refused 20 times";
                return int(QDialog::Rejected);
            }
            return int(Accept ? QDialog::Accepted : QDialog::Rejected);
        };
    }
    ~TTyping() { TModalRunner::Hook() = nullptr; }
    QStringList Shown;
    bool Splash_Seen = false;
};

// The settings dialog of the start, cancelled.
struct TCancelSettings
{
    TCancelSettings()
    {
        FOld = TFormSQLConfig::ModalRunner();
        TFormSQLConfig::ModalRunner() = [this](TFormSQLConfig&) {
            ++Shown;
            return int(QDialog::Rejected);
        };
    }
    ~TCancelSettings() { TFormSQLConfig::ModalRunner() = FOld; }
    int Shown = 0;

private:
    std::function<int(TFormSQLConfig&)> FOld;
};

} // namespace

class TProgramTest : public DbFixture
{
protected:
    void SetUp() override
    {
        // the server variant keeps its settings and log in a folder of its own too
        qputenv("PORTAVO_HOME", FHome.path().toUtf8());
        DbFixture::SetUp();
    }
    void TearDown() override
    {
        TProgram::Shutdown();
        DbFixture::TearDown();
    }

private:
    QTemporaryDir FHome;
};

TEST_P(TProgramTest, FirstStartTakesTheAdministratorThenLogsInWithIt)
{
    TRecordingSink sink;
    // the splash bar as the main window first shows: one step before each long-lived window
    struct TBarAtShow : QObject
    {
        int Position = -1;
        bool eventFilter(QObject* Watched, QEvent* E) override
        {
            if (E->type() == QEvent::Show && dynamic_cast<TFormMain*>(Watched) && Position < 0 &&
                TMainClass::Tools::Splash())
                Position = TMainClass::Tools::Splash()->Position();
            return false;
        }
    } bar;
    qApp->installEventFilter(&bar);
    {
        TTyping typed("Yonetici", "ilk-sifre");
        ASSERT_EQ(TProgram::Start(&Test->Info), -1);
        qApp->removeEventFilter(&bar);
        EXPECT_EQ(bar.Position, 19);
        EXPECT_EQ(typed.Shown, QStringList({"admin"}));
        EXPECT_FALSE(typed.Splash_Seen);
    }
    ASSERT_TRUE(MainClass);
    EXPECT_TRUE(MainClass->Operator().Is_Admin());
    TFormMain* F = TProgram::FormMain();
    ASSERT_TRUE(F);
    EXPECT_TRUE(F->isVisible());
    EXPECT_EQ(MainClass->Main_Form(), F);
    EXPECT_EQ(TMainClass::Tools::Splash(), nullptr); // freed once the main window showed
    EXPECT_FALSE(F->CategoryPanel_Tanimlamalar->isHidden());
    EXPECT_EQ(F->List_Menus().size(), 8u);
    EXPECT_TRUE(sink.Messages.empty());
    // the grids' pickers are made once, over the main window, and go with it
    ASSERT_TRUE(TFormDoorAccessDays::Form() && TFormDoorInputTimeZones::Form() && TFormDoorSelectRelays::Form());
    EXPECT_EQ(TFormDoorSelectRelays::Form()->parentWidget(), F);
    // the reader picker is made once, over the main window
    ASSERT_TRUE(TFormDeviceSelect::Form());
    EXPECT_EQ(TFormDeviceSelect::Form()->parentWidget(), F);
    EXPECT_FALSE(TFormDeviceSelect::Form()->isVisible());
    ASSERT_TRUE(TFormDeviceMultiSelect::Form());
    EXPECT_EQ(TFormDeviceMultiSelect::Form()->parentWidget(), F);
    EXPECT_FALSE(TFormDeviceMultiSelect::Form()->isVisible());
    // the management pages, owned by the main window
    for (TFormMain::TPageKind k : {TFormMain::pkDevices, TFormMain::pkDoors, TFormMain::pkPersons}) {
        ASSERT_TRUE(F->Pages[k]) << k;
        EXPECT_EQ(F->Pages[k]->parent(), F) << k;
    }
    EXPECT_TRUE(dynamic_cast<TFormPersons*>(F->Pages[TFormMain::pkPersons]));

    // clean shutdown: the window closes, then the workers, the windows and the container go
    ASSERT_TRUE(DeviceThreads);
    ASSERT_TRUE(MainClass->Finish_All_Device_Threads);
    QPointer<TDeviceThread> worker(DeviceThreads->Add_Thread(0, {}, {}, {}));
    QPointer<TFormMain> watch(F);
    F->close();
    TProgram::Shutdown();
    EXPECT_TRUE(worker.isNull());
    EXPECT_EQ(DeviceThreads, nullptr);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(MainClass, nullptr);
    EXPECT_EQ(TProgram::FormMain(), nullptr);
    EXPECT_TRUE(TFormDoorAccessDays::Form().isNull() && TFormDoorInputTimeZones::Form().isNull() &&
                TFormDoorSelectRelays::Form().isNull());
    EXPECT_TRUE(TFormDeviceSelect::Form().isNull());

    // the next start asks for the login, not for a new administrator
    // names compare by the Turkish letter pairs: i is the small İ
    TTyping typed("YONETİCİ", "ilk-sifre");
    ASSERT_EQ(TProgram::Start(&Test->Info), -1);
    EXPECT_EQ(typed.Shown, QStringList({"login"}));
    EXPECT_TRUE(MainClass->Operator().Is_Admin());
}

TEST_P(TProgramTest, StartLoadsTheSpecialGroupsBeforeTheLogin)
{
    {
        TProgramUser setup(&DB());
        ASSERT_TRUE(setup.Create_Admin("Admin", "dogru"));
        TDepartmanlar groups(&DB());
        groups.Basliklar = {"Departman", "Bölüm", "Vardiya", "Servis"};
        ASSERT_TRUE(groups.Save_Basliklar());
        TDepartmanlar::TOzelGrup g;
        g.Grup_Adi = "Muhasebe";
        g.Grup_Turu = 1;
        ASSERT_TRUE(groups.Save_Ozel_Grup(g));
    }
    QStringList seen;
    TModalRunner::Hook() = [&](QDialog&) {
        if (MainClass && MainClass->Departmanlar().Gruplar.Count() == 1)
            seen << MainClass->Departmanlar().Basliklar[1] << MainClass->Departmanlar().Gruplar[0]->Grup_Adi;
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(TProgram::Start(&Test->Info), 0);
    TModalRunner::Hook() = nullptr;
    EXPECT_EQ(seen, (QStringList{"Bölüm", "Muhasebe"}));
}

TEST_P(TProgramTest, NoLoginEndsWithCodeZeroBeforeAnyWindow)
{
    {
        TProgramUser setup(&DB());
        ASSERT_TRUE(setup.Create_Admin("Admin", "dogru"));
    }
    struct TRow
    {
        const char* Name;
        QString Password;
        bool Accept;
        QStringList Messages;
    };
    const TRow rows[] = {
        {"wrong password", "yanlis", true, {"Geçersiz kullanıcı adı veya şifre!"}},
        {"cancelled", "dogru", false, {}},
    };
    for (const TRow& row : rows) {
        TRecordingSink sink;
        TTyping typed("Admin", row.Password, row.Accept);
        EXPECT_EQ(TProgram::Start(&Test->Info), 0) << row.Name;
        QStringList texts;
        for (const auto& m : sink.Messages)
            texts << m.Text;
        EXPECT_EQ(texts, row.Messages) << row.Name;
        EXPECT_FALSE(typed.Splash_Seen) << row.Name;
        EXPECT_EQ(TProgram::FormMain(), nullptr) << row.Name;
        EXPECT_EQ(TMainClass::Tools::Splash(), nullptr) << row.Name;
        EXPECT_EQ(MainClass, nullptr) << row.Name;
    }
}

// The design form lives hidden for the whole run; the first report compiles the layout
// file from it into the station folder and reads the eight band templates back.
TEST_P(TProgramTest, TheFirstReportCompilesTheLayoutFileFromTheHiddenDesignForm)
{
    TTyping typed("Yonetici", "sifre-123");
    ASSERT_EQ(TProgram::Start(&Test->Info), -1);
    int forms = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<TFormRaporTasarim*>(w)) {
            ++forms;
            EXPECT_FALSE(w->isVisible());
        }
    EXPECT_EQ(forms, 1);
    const QString file = TGlobals::ReportsFileName();
    ASSERT_FALSE(QFile::exists(file));
    TGlobals::CompileReportsIfMissing();
    ASSERT_TRUE(QFile::exists(file));
    TModelLines models;
    int ppi = 0;
    TPrinterDeCompiler(file).LoadModels(models, ppi);
    EXPECT_EQ(models.Count(), 8);
    EXPECT_NE(models.Get_ModelLineName(QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu_Toplam")), nullptr);
    TProgram::Shutdown();
    EXPECT_FALSE(TGlobals::ReportCompiler());
}

TEST(TProgramStart, CancelledSettingsDialogEndsWithCodeOne)
{
    QTemporaryDir home;
    qputenv("PORTAVO_HOME", home.path().toUtf8());
    TVeritabani::TDBInfo info;
    info.DB_Type = 1;
    info.Access_File = home.path() + "/missing/DB.sqlite"; // its folder does not exist
    TVeritabani::ApplyDefaults(info);
    {
        TVeritabani db(info);
        ASSERT_FALSE(db.Connected());
        db.SaveSettings();
    }
    TCancelSettings cancel;
    TTyping typed("Admin", "x");
    EXPECT_EQ(TProgram::Run(), 1);
    EXPECT_EQ(cancel.Shown, 1);
    EXPECT_TRUE(typed.Shown.isEmpty());
    EXPECT_EQ(MainClass, nullptr);
}

TEST(TProgramStart, FreshStationFolderMakesTheFileDatabaseAndAsksForTheAdministrator)
{
    QTemporaryDir home;
    qputenv("PORTAVO_HOME", home.path().toUtf8());
    TCancelSettings settings;
    TTyping typed("Admin", "x", false);
    EXPECT_EQ(TProgram::Start(), 0);
    EXPECT_EQ(typed.Shown, QStringList({"admin"}));
    EXPECT_EQ(settings.Shown, 0);
    EXPECT_TRUE(TIniFile(TGlobals::SettingsFileName()).SectionExists("Settings"));
    TVeritabani db;
    EXPECT_EQ(db.DBInfo.DB_Type, 1);
    EXPECT_TRUE(db.Connected());
    EXPECT_TRUE(QFile::exists(db.DBInfo.Access_File));
    EXPECT_TRUE(db.DBInfo.Access_File.startsWith(home.path()));
}

TEST(TProgramStart, TheStationFolderHoldsOnlyPrivateFilesAfterFirstRunBackupAndRestore)
{
    // A umask that lets everyone read and write: the station's modes must not depend on it.
    const mode_t umaskBefore = ::umask(0);
    QTemporaryDir home;
    QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadOther | QFileDevice::ExeOther);
    qputenv("PORTAVO_HOME", home.path().toUtf8());
    TRecordingSink sink;
    auto checkModes = [&](const char* When) {
        SCOPED_TRACE(When);
        const auto folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        const auto file = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        EXPECT_EQ(QFileInfo(home.path()).permissions(), folder);
        int files = 0;
        QDirIterator it(home.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            EXPECT_EQ(fi.permissions(), fi.isDir() ? folder : file) << fi.filePath().toStdString();
            EXPECT_FALSE(fi.fileName().startsWith("restore_")) << fi.filePath().toStdString();
            files += fi.isFile();
        }
        EXPECT_GE(files, 2); // the settings and the database at least
    };
    {
        TTyping typed("Yonetici", "sifre-123");
        ASSERT_EQ(TProgram::Start(), -1);
    }
    ASSERT_TRUE(MainClass);
    TVeritabani& db = MainClass->Database();
    ASSERT_TRUE(QFile::exists(db.DBInfo.Access_File + "-wal"));
    checkModes("first run");

    db.DBInfo.Backup_Folder = home.path() + "/Yedekler/";
    {
        TFormBackupSave save(db);
        save.Timer_YedekleTimer();
    }
    const QStringList backups = QDir(home.path() + "/Yedekler").entryList({"*.zdc"});
    ASSERT_EQ(backups.size(), 1);
    checkModes("backup");

    {
        TFormBackupLoad load(db);
        load.FileName = home.path() + "/Yedekler/" + backups[0];
        load.Timer_Yedek_AcTimer();
        EXPECT_TRUE(load.Result);
    }
    ASSERT_TRUE(db.Connected());
    checkModes("restore");
    TProgram::Shutdown();
    ::umask(umaskBefore);
}

// The display name is only the application's name: a display name set apart is what the
// platform appends to every title ("Portavo 1.0.0 — Portavo").
TEST(TProgramStart, TitlesNameTheProductOnce)
{
    TProgram::Init_Modules();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Portavo");
    QCoreApplication::setApplicationName(QStringLiteral("Deneme"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Deneme");
    QCoreApplication::setApplicationName(QStringLiteral("Portavo"));
}

TEST(TProgramStart, QtsOwnDialogsAndButtonsSpeakTurkish)
{
    TProgram::Init_Modules();
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), "Tamam");
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "İptal");
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove('&'), "Evet");
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove('&'), "Hayır");

    // Qt's own file dialog, as the restore shows it.
    QTemporaryDir folder;
    QFile(folder.path() + "/2024_03_07 - 09_05_30.zdc").open(QIODevice::WriteOnly);
    QFileDialog dialog(nullptr, QString(), folder.path(), TFormBackupLoad::Filter());
    TSelectDirectory::Prepare(dialog, QStringLiteral("Yedek Aç"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(100);
    dialog.grab().save(QCoreApplication::applicationDirPath() + "/QFileDialog_Yedek_Ac.png");
    QStringList buttons;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->isVisible())
            buttons << b->text().remove('&');
    EXPECT_TRUE(buttons.contains("Aç")) << buttons.join(", ").toStdString();
    EXPECT_TRUE(buttons.contains("İptal")) << buttons.join(", ").toStdString();
    for (QTreeView* view : dialog.findChildren<QTreeView*>())
        if (view->isVisible())
            // every column is at least as wide as its caption
            for (int c = 0; c < view->header()->count(); ++c)
                if (!view->header()->isSectionHidden(c)) {
                    EXPECT_GE(view->header()->sectionSize(c),
                              view->header()->fontMetrics().horizontalAdvance(
                                  view->model()->headerData(c, Qt::Horizontal).toString()))
                        << c;
                }
}

// The operator opens the pages given in turn (the last one stays shown, the focus in
// it), then closes the main window; the loop ends and the program frees everything.
// Its Data folder keeps only the database file: the file database was closed whole.
struct TCloseAfterPages
{
    const char* Name;
    std::vector<TFormMain::TPageKind> Pages;
};

class TProgramClose : public ::testing::TestWithParam<TCloseAfterPages>
{
};

TEST_P(TProgramClose, TheLoopEndsWhenTheMainWindowClosesAndEverythingIsFreed)
{
    QTemporaryDir home;
    qputenv("PORTAVO_HOME", home.path().toUtf8());
    TTyping typed("Yonetici", "sifre-123");
    QPointer<TFormMain> seen;
    bool made = false;
    QStringList opened;
    // Once the window is up and the splash gone, the operator closes it. The window is
    // visible while its pages are still being put in, under the splash: a close then
    // leaves the splash as the last window and the loop running. The bound only ends a
    // loop that hangs, and fails the case.
    QTimer operatorHand;
    int ticks = 0;
    bool bound = false;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        TFormMain* main = TProgram::FormMain();
        if (main && main->isVisible() && !TMainClass::Tools::Splash() && !made) {
            made = true;
            seen = main;
            for (TFormMain::TPageKind k : GetParam().Pages) {
                if (!main->Sayfa_Goster(k))
                    continue;
                QCoreApplication::processEvents();
                opened << main->Pages[k]->objectName();
                // the focus in a control of the page, as the operator left it
                if (QFrame* panel = main->Pages[k]->PagePanel())
                    for (QWidget* w : panel->findChildren<QWidget*>())
                        if (w->isVisible() && w->focusPolicy() != Qt::NoFocus) {
                            w->setFocus();
                            break;
                        }
            }
            seen->close();
        } else if (++ticks > 6000) {
            bound = true;
            QCoreApplication::quit();
        }
    });
    operatorHand.start(5);
    EXPECT_EQ(TProgram::Run(), 0);
    EXPECT_FALSE(bound) << "the loop went on after the window closed";
    EXPECT_EQ(typed.Shown, QStringList({"admin"}));
    EXPECT_TRUE(made);
    EXPECT_EQ(opened.size(), qsizetype(GetParam().Pages.size())) << opened.join(", ").toStdString();
    EXPECT_TRUE(seen.isNull()); // destroyed at the shutdown
    EXPECT_EQ(TProgram::FormMain(), nullptr);
    EXPECT_EQ(TMainClass::Tools::Splash(), nullptr);
    EXPECT_EQ(MainClass, nullptr);
    const QDir data(home.path() + "/Data");
    EXPECT_EQ(data.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"DB.sqlite"}));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, TProgramClose,
    ::testing::Values(TCloseAfterPages{"NoPage", {}},
                      TCloseAfterPages{"EveryPage",
                                       {TFormMain::pkDevices, TFormMain::pkDoors, TFormMain::pkPersons,
                                        TFormMain::pkMonitor, TFormMain::pkReports}},
                      TCloseAfterPages{"EveryPageBackwards",
                                       {TFormMain::pkReports, TFormMain::pkMonitor, TFormMain::pkPersons,
                                        TFormMain::pkDoors, TFormMain::pkDevices}}),
    [](const ::testing::TestParamInfo<TCloseAfterPages>& Info) { return std::string(Info.param.Name); });

TEST(TAppExceptionsTest, AnEscapedErrorIsLoggedForTheOwnerOnly)
{
    QTemporaryDir home;
    qputenv("PORTAVO_HOME", home.path().toUtf8());
    const QString log = TAppExceptions::LogFileName();
    ASSERT_TRUE(log.startsWith(home.path()));
    // an earlier log that others could read is narrowed as well
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
    QObject sender;
    sender.setObjectName("Btn_Devices");
    struct TRow
    {
        std::function<bool()> Delivery;
        const char* Logged;
    };
    const TRow rows[] = {
        {[]() -> bool { throw EDatabaseError("Bağlantı koptu"); }, "Bağlantı koptu"},
        {[]() -> bool { throw std::runtime_error("bad state"); }, "bad state"},
        {[]() -> bool { throw 7; }, "unknown error"},
    };
    for (const TRow& row : rows) {
        TRecordingSink sink;
        EXPECT_FALSE(TPortavoApplication::Deliver(&sender, row.Delivery));
        EXPECT_TRUE(sink.Messages.empty()); // the operator sees nothing
    }
    EXPECT_TRUE(TPortavoApplication::Deliver(&sender, [] { return true; }));

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "earlier");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lines[i + 1].endsWith(QString("QObject Btn_Devices: ") + QString::fromUtf8(rows[i].Logged)))
            << lines[i + 1].toStdString();
    }
    EXPECT_EQ(f.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

PORTAVO_DB_TEST_SUITE(TProgramTest);
