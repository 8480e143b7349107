/*
 * Drives the live monitor page inside a real main window over a test database and checks the grid,
 * the card, the labels and the stored rows. SetUp seeds doors, persons and a car; Start_Station
 * then builds the container, window and page, and Start_Monitoring presses the start button.
 * Passages mostly enter through Save, from where the running monitor carries them to the page; one
 * test posts from a web terminal and one calls New_Logs directly. The monitor delivers on its own
 * thread, so tests wait with Shows or Eventually before reading the grid. A test that starts a
 * second station must first drop Form, MainClass and Container, in that order.
 */
#include "SyncTestSupport.h"

#include "app/TFormMain.h"
#include "app/TFormMonitoringPerson.h"
#include "app/TFormMonitoringPersonParentSelect.h"
#include "app/TProgram.h"
#include "controls/TEditDate.h"
#include "controls/TExportImport.h"
#include "controls/TFormBackupDelete.h"
#include "controls/TTarnGrid.h"
#include "controls/TWexoGifImage.h"
#include "controls/TTarnPopupControl.h"
#include "controls/TTarnTreeView.h"
#include "controls/TTreeNodes.h"
#include "controls/TWexoListView.h"
#include "core/TDefaultDateTime.h"
#include "core/TModalRunner.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "model/TDevice.h"
#include "model/TMainClass.h"
#include "model/TModelSQL.h"
#include "platform/TMessageSink.h"
#include "platform/TScreens.h"
#include "sync/TFormDBMonitoring.h"
#include "sync/TFormDeviceSendProcess.h"
#include "sync/TFormMonitoringDoorFilter.h"
#include "sync/TFormMonitoringLogFilter.h"
#include "sync/TFormMonitoringSlave.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TTestWindow.h"
#include "tools/web-terminal/WebTerminal.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QToolTip>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <future>
#include <limits>
#include <tuple>

namespace {

using TRecord = TPDeviceLib::TLogLib::TLog;
using TBatchList = TPDeviceLib::TLogLib::TLogs;
using TUserInfo = TProgramUser::TUserInfo;
using TLogLib = TPDeviceLib::TLogLib;

// An operator who watches the passages but fetches nothing from panels: starting the
// live monitor then starts no polling run (the station has no panels here).
// Every right, and the two doors of the station.
TUserInfo Form_All_Rights()
{
    TUserInfo r;
    // The codes are those of the two doors inserted in SetUp. Rights that aren't set here keep the
    // defaults of TUserInfo, so tests switch off the one they want to see refused.
    r.Doors.Door_Codes = "5,7";
    return r;
}

// Withdraws the right to fetch records from the full set, so that a start brings up the database
// monitor alone. The web-mode test starts with Form_All_Rights instead, because it needs the
// listener to come up as well.
TUserInfo Form_Watch_Only()
{
    TUserInfo r = Form_All_Rights();
    r.Monitor_Kayit_Cekebilir = false;
    return r;
}

// Seconds after midnight today: inside the page's first range.
TDateTime today(int Sec) { return tarnZaman::DateOf(tarnZaman::Now()) + Sec / 86400.0; }

// The station with its live monitor inside a real main window: region 50 "Bina" holds
// door 5 "Ön Kapı" (reader 1, in) and door 7 "Arka Kapı" (reader 2, out) of panel 9;
// person 1 "Ali Veli" has card 1001, vehicle group 2 "Filo" a car with card 2002.
class TMonitorPageTest : public DbFixture
{
protected:
    // Fills the tables before a station exists, since Start_Station builds its view of doors and
    // persons from them. A test that changes doors after the start has to reload them, as the
    // web-mode test does with Load_Doors.
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        // Set before the base set-up, so that whatever reads the variable from here on gets the
        // temporary folder. The setting holds for the whole process, which is why TearDown removes
        // it again. The export test writes its CSV files to the same folder.
        qputenv("PORTAVO_HOME", Home.path().toUtf8());
        DbFixture::SetUp();
        // A skip or a fatal failure in the base set-up leaves only that function, so it has to be
        // asked for here; otherwise the inserts below would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        Door_Row(50, TDoors::gtDoorGroup, "Bina", 0, 0, 0);
        Door_Row(5, TDoors::gtDoor, "Ön Kapı", 50, 1, 1);
        Door_Row(7, TDoors::gtDoor, "Arka Kapı", 50, 2, 2);
        Person_Row(1, 2, "Ali", "Veli", "Ali Veli", 1001);
        Person_Row(2, 3, "", "", "Filo", 2002);
        // The car belongs to person row 2, the vehicle group, and carries the same card 2002 as
        // the group. Its Kisi_Adi is the driver's name that the card shows in brackets: "Filo
        // (Sürücü)".
        TModelSQL::TColumnValues car;
        car.Add("Code", 70);
        car.Add("Code_Persons", 2);
        car.Add("Kart_No", 2002);
        car.Add("Plaka_No", "34 ABC 12");
        car.Add("Kisi_Adi", "Sürücü");
        ASSERT_EQ(TModelSQL::Insert(DB(), "Cars", car), 1);

        // what the log writer of panel 9 knows of its doors
        Device.Code = 9;
        Device.Device_Name = "Panel A";
        Device.IP_Addr = "10.0.0.9";
        // Region points into Device_Doors, the door list passed to TLogs::Save. Renaming it
        // changes the region name stored with later passages, while the Doors row of region 50
        // keeps "Bina"; TheCardShowsNoEmptyBrackets relies on that.
        Region = Device_Doors.Add(new TDoors::TDoor);
        Region->Code = 50;
        Region->Group_Type = TDoors::gtDoorGroup;
        Region->Display_Name = "Bina";
        for (auto [code, reader, name] : {std::tuple{5, 1, "Ön Kapı"}, std::tuple{7, 2, "Arka Kapı"}}) {
            TDoors::TDoor* d = Region->Children.Add(new TDoors::TDoor);
            d->Code = code;
            d->Group_Type = TDoors::gtDoor;
            d->Code_Devices = 9;
            d->Reader_Num = reader;
            d->Code_Parent_Group = 50;
            d->Display_Name = QString::fromUtf8(name);
            // The reader number doubles as the direction: reader 1 is the way in ("Giriş") and
            // reader 2 the way out ("Çıkış"), matching the rows from Door_Row. A further door
            // would need a direction of its own.
            d->Direction = uint8_t(reader);
            d->Parent = Region;
        }
    }

    // Takes things down in the reverse order of their use: the window, then the container its
    // pages were built with, then the database. The raw MainClass pointer is cleared before the
    // container goes, so it never points at a destroyed object.
    void TearDown() override
    {
        Form.reset();
        MainClass = nullptr;
        Container.reset();
        // This callable is shared by the process and asks the monitor page whether it runs. Left
        // set, it would outlive the page that was just deleted with the window.
        TFormBackupDelete::Is_DB_Monitoring() = nullptr;
        DbFixture::TearDown();
        qunsetenv("PORTAVO_HOME");
    }

    // Inserts a region or a door. A door's parent is also its region, so Code_Parent_Group repeats
    // Parent for a door and is 0 for a region; likewise a door gets panel code 9 and a region 0.
    // For example, door 5 gets parent 50, group 50 and panel 9.
    void Door_Row(int64_t Code, int Type, const char* Name, int64_t Parent, int Reader, int Direction)
    {
        TModelSQL::TColumnValues v;
        v.Add("Code", qlonglong(Code));
        v.Add("Group_Type", Type);
        v.Add("Display_Name", QString::fromUtf8(Name));
        v.Add("Code_Parent", qlonglong(Parent));
        v.Add("Code_Parent_Group", qlonglong(Type == TDoors::gtDoor ? Parent : 0));
        v.Add("Code_Devices", Type == TDoors::gtDoor ? 9 : 0);
        v.Add("Reader_Num", Reader);
        v.Add("Direction", Direction);
        v.Add("Deleted", 0);
        v.Add("Item_No", int(Code));
        ASSERT_EQ(TModelSQL::Insert(DB(), "Doors", v), 1);
    }

    // Type 2 makes a person and type 3 a vehicle group, which has a display name but no first or
    // last name. The editing stub of a later test also calls it to store the person a dialog would
    // have created. ASSERT_ macros need a function returning void, which is why the row count is
    // checked in here.
    void Person_Row(int64_t Code, int Type, const char* Ad, const char* Soyad, const char* Display, int64_t Card)
    {
        TModelSQL::TColumnValues v;
        v.Add("Code", qlonglong(Code));
        v.Add("Group_Type", Type);
        v.Add("Ad", QString::fromUtf8(Ad));
        v.Add("Soyad", QString::fromUtf8(Soyad));
        v.Add("Display_Name", QString::fromUtf8(Display));
        v.Add("Kart_No1", qlonglong(Card));
        v.Add("Kart_No2", 0);
        ASSERT_EQ(TModelSQL::Insert(DB(), "Persons", v), 1);
    }

    // The station up, with the operator's rights; the main window shown.
    void Start_Station(const TUserInfo& Rights = Form_Watch_Only(), bool Admin = false)
    {
        Container = TMainClass::Create(&Test->Info);
        ASSERT_TRUE(Container);
        MainClass = Container.get();
        // User_Type 0 is the administrator, who sees each passage whatever his door list says; 1
        // is an ordinary operator, held to the rights set on the next line. Both are in place
        // before the page is built.
        MainClass->Operator().User_Type = Admin ? 0 : 1;
        MainClass->Operator().UserInfo() = Rights;
        Form = std::make_unique<TFormMain>();
        Log_Filter = new TFormMonitoringLogFilter(Form.get());
        Door_Filter = new TFormMonitoringDoorFilter(MainClass->Doors(), Form.get());
        Slave = new TFormMonitoringSlave(Form.get());
        Page = new TFormDBMonitoring(*MainClass);
        // setParent with a parent alone would reset the window flags, so the page's own flags are
        // passed along. From here on the main window owns the page and deletes it, as it does the
        // panel below; the fixture's plain pointers are stale after Form.reset() until the next
        // Start_Station.
        Page->setParent(Form.get(), Page->windowFlags());
        Page->Log_Filter = Log_Filter;
        Page->Door_Filter = Door_Filter;
        Page->Slave_Screen = Slave;
        Panel = new TFormDeviceSendProcess(*MainClass);
        Panel->setParent(Form.get(), Panel->windowFlags());
        Form->Set_Sync_Panel(Panel);
        TProgram::Connect_Monitor_Page(Form.get(), Page, Panel);
        Form->resize(1366, 768);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Form->activateWindow();
        // Being exposed isn't enough: the focus checks and typed keys of the date test need the
        // window to be the active one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        Form->Sayfa_Goster(TFormMain::pkMonitor);
        TTestWindow::Pump();
    }

    void Start_Monitoring()
    {
        QTest::mouseClick(Form->Image_Monitor_Start, Qt::LeftButton);
        ASSERT_TRUE(Page->Is_DB_Monitoring());
        // The page counts as monitoring as soon as the click returns, but the monitor behind it
        // becomes active a little later. That is why the first check is immediate and the second
        // one waits.
        ASSERT_TRUE(Eventually([&] { return Page->Monitor().Is_Active(); }));
    }

    void Stop_Monitoring()
    {
        QTest::mouseClick(Form->Image_Monitor_Stop, Qt::LeftButton);
        // A stop runs out asynchronously too. Tests that drop the station afterwards depend on
        // this wait, so that the window isn't destroyed under a monitor still ending.
        EXPECT_TRUE(Eventually([&] { return !Page->Is_DB_Monitoring(); }));
    }

    // Adds one passage of panel 9 to the batch. Sec orders the passages, the highest ending on top
    // of the grid. Reader picks the door: 1 gives "Ön Kapı", 2 "Arka Kapı", and any other number
    // matches no door in Device_Doors. The default event 0 is a successful access.
    TRecord* Add(TBatchList& Batch, uint64_t Card, int Sec, int Reader = 1, int Event = 0)
    {
        auto* r = Batch.Add(new TRecord(today(Sec)));
        r->Source = "10.0.0.9";
        r->Card_Info = Card;
        r->Reader = Reader;
        r->Log_Event = TLogLib::TLogEvent(Event);
        return r;
    }

    void Exec(const QString& Sql)
    {
        auto q = DB().CreateQuery(Sql, false, ctOpenForwardOnly);
        q->ExecSQL();
        tarnDB::DestroyDataSet(q);
    }

    // Stores the batch as the log writer of panel 9 would, taking door and region names from
    // Device_Doors. A running monitor then finds the rows in the database by itself; nothing is
    // handed to the page here.
    void Save(const TBatchList& Batch)
    {
        // panel 9's row, made only now: the station started without a panel to poll
        if (!Device_There) {
            TModelSQL::TColumnValues v;
            v.Add("Code", qlonglong(Device.Code));
            ASSERT_EQ(TModelSQL::Insert(DB(), "Devices", v), 1);
            Device_There = true;
        }
        // Save returns how many records it stored, so a batch of three has to give 3. A record
        // lost in writing fails here and not later as a puzzling wait in Shows.
        ASSERT_EQ(TLogs::Save(DB(), Batch, Device, &Device_Doors), Batch.Count());
    }

    // The cards of the grid's passages, top down.
    QStringList Cards() const
    {
        QStringList cards;
        TTarnGrid* g = Page->Grid_Logs;
        // An empty grid still counts two rows, the heading and a blank one, so rows without an
        // object are skipped. Column_Of takes a field number counted from 0: field 4 is the card
        // number, which stands one column after the name in column 4.
        for (int r = g->FirstDataRow(); r < g->RowCount(); ++r)
            if (g->RowObject(r))
                cards << g->Cells(Page->Column_Of(4), r);
        return cards;
    }

    // Waits for the whole list in its exact order, so an extra, missing or misplaced row keeps it
    // waiting until it gives up. When a filter drops one passage of a batch, the arrival of the
    // others shows that the batch has been handled.
    bool Shows(const QStringList& Expected)
    {
        return Eventually([&] { return Cards() == Expected; });
    }

    QTemporaryDir Home;
    TDevice Device;
    // Keeps Save from inserting the Devices row twice. It stays true when a test starts a second
    // station, because the row is still in the same database.
    bool Device_There = false;
    TDoors::TDoorList Device_Doors;
    TDoors::TDoor* Region = nullptr;
    // Declared before Form on purpose: members are destroyed in reverse order, so even without
    // TearDown the window would go before the container it uses.
    std::unique_ptr<TMainClass> Container;
    std::unique_ptr<TFormMain> Form;
    TFormMonitoringLogFilter* Log_Filter = nullptr;
    TFormMonitoringDoorFilter* Door_Filter = nullptr;
    TFormMonitoringSlave* Slave = nullptr;
    TFormDBMonitoring* Page = nullptr;
    TFormDeviceSendProcess* Panel = nullptr;
};

TEST_P(TMonitorPageTest, PassagesOfOnePollShowNewestOnTopWithTheCard)
{
    // One monitor of the same size the window is given in Start_Station, which keeps the screen
    // set-up independent of the machine that runs the test.
    TScreens::TOverride screens({{"A", QRect(0, 0, 1366, 768), true, nullptr}});
    Start_Station();
    EXPECT_TRUE(Page->Plates_Shown());
    EXPECT_FALSE(Form->Image_Monitor_Start->isHidden() && Form->Image_Monitor_Stop->isHidden());
    Start_Monitoring();
    EXPECT_TRUE(Form->Image_Monitor_Start->isHidden());
    EXPECT_FALSE(Form->Image_Monitor_Stop->isHidden());
    // The first pair of brackets fetches the callable and the second one runs it. The backup form
    // asks through it whether the monitor is running.
    ASSERT_TRUE(TFormBackupDelete::Is_DB_Monitoring()());

    TBatchList batch;
    Add(batch, 2002, 10);       // the car
    Add(batch, 3003, 11, 2, 3); // an unknown card at the back door, refused
    Add(batch, 1001, 12);       // Ali Veli
    Save(batch);
    ASSERT_TRUE(Shows({"1001", "3003", "2002"}));
    TTarnGrid* g = Page->Grid_Logs;
    // Four rows are the heading and three passages. The batch was added oldest first, so second 12
    // is at top, the refused card of second 11 at top + 1 and the car of second 10 at top + 2.
    EXPECT_EQ(g->RowCount(), 4);
    const int top = g->FirstDataRow();
    EXPECT_EQ(g->Cells(1, top), "Ön Kapı");
    EXPECT_EQ(g->Cells(2, top), tarnZaman::Normal_Tarih_Kalibi(today(12)));
    EXPECT_EQ(g->Cells(3, top), tarnZaman::Normal_Saat_Kalibi(today(12), false));
    EXPECT_EQ(g->Cells(4, top), "Ali Veli");
    EXPECT_EQ(g->Cells(7, top), "Giriş");
    EXPECT_EQ(g->Cells(8, top), TRecord::EventToString(TLogLib::pleAccessSuccessful));
    EXPECT_EQ(g->Cells(6, top + 2), "34 ABC 12");
    EXPECT_EQ(g->Cells(7, top + 1), "Çıkış");

    // the card shows the newest passage, with the empty picture
    EXPECT_TRUE(Page->Panel_Card->isVisible());
    EXPECT_EQ(Page->Label_Name->text(), "Ali Veli");
    EXPECT_EQ(Page->Label_Door->text(), "Ön Kapı  (Bina)");
    EXPECT_EQ(Page->Label_Access_Group->text(), "");
    EXPECT_FALSE(Page->Image_Person->pixmap().isNull());
    TTestWindow::SavePng(Form.get(), "monitor_page");
    // a status cut short ends in "…" after its icon, and hovering it shows the whole text
    {
        const int col = Page->Column_Of(7);
        const QString status = g->Cells(col, top + 1);
        // Cells gives the full text, Shown_Text what fits into the column. The check below needs
        // the two to differ, or the test would say nothing about the shortening.
        const QString shown = g->Shown_Text(col, top + 1);
        // the page's width leaves the refused passage's text too long for its column
        ASSERT_NE(shown, status);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        const QPoint at = g->CellRect(col, top + 1).center();
        // The tooltip request is sent straight to the viewport, because a real one depends on the
        // mouse resting there for a while. The global position is needed for placing the tip.
        QHelpEvent help(QEvent::ToolTip, at, g->viewport()->mapToGlobal(at));
        QApplication::sendEvent(g->viewport(), &help);
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
        EXPECT_EQ(QToolTip::text(), status);
        // The tooltip is shared by the whole application and would otherwise stay over the clicks
        // and pictures that follow.
        QToolTip::hideText();
    }

    // a vehicle passage shows the vehicle card; an unknown card hides the card
    g->SetColRow(1, top + 2);
    EXPECT_EQ(Page->Label_Name->text(), "Filo  (Sürücü)");
    EXPECT_EQ(Page->Label_Plate->text(), "34 ABC 12");
    EXPECT_TRUE(Page->Label_Plate->isVisible());
    g->SetColRow(1, top + 1);
    EXPECT_FALSE(Page->Panel_Card->isVisible());

    // "Listeyi Temizle" empties the list and frees the shown copies
    QTest::mouseClick(Page->Btn_Clear, Qt::LeftButton);
    EXPECT_TRUE(Cards().isEmpty());
    EXPECT_EQ(g->RowCount(), 2);
    // The clear button has to empty the monitor's own list as well as the grid, whose two
    // remaining rows are the heading and the blank line.
    EXPECT_EQ(Page->Monitor().Logs.Count(), 0);
    Stop_Monitoring();
    EXPECT_FALSE(Form->Image_Monitor_Start->isHidden());
}

// The card puts in brackets only what adds to the text before them: a reader bound to no door
// gives its passages the panel's name and no region, a car may have no driver's name or carry its
// group's name for one, a region may be named as its door.
TEST_P(TMonitorPageTest, TheCardShowsNoEmptyBrackets)
{
    // Changed before the first Save, because the name is taken from this object when a passage is
    // stored. The Devices row holds nothing but the code, so the name can't come from there.
    Device.Device_Name = "Otopark Panel";
    Start_Station();
    Start_Monitoring();
    // Reader 3 matches neither door, so the door text is the panel's name without brackets. The
    // driver " Filo " counts as the group's own name once the spaces are off, and a region called
    // "Ön Kapı" adds nothing to a door of that name. A driver or region that differs gives "Filo
    // (Sürücü)" or "Ön Kapı  (Bina)".
    const struct
    {
        uint64_t Card;
        int Reader;
        const char* Driver; // the car's
        const char* Region;
        const char* Name;
        const char* Door;
    } cases[] = {
        {1001, 3, "Sürücü", "Bina", "Ali Veli", "Otopark Panel"},
        {2002, 3, "", "Bina", "Filo", "Otopark Panel"},
        {2002, 1, "Filo", "Bina", "Filo", "Ön Kapı  (Bina)"},
        {2002, 1, " Filo ", "Bina", "Filo", "Ön Kapı  (Bina)"},
        {2002, 1, "Sürücü", "Ön Kapı", "Filo  (Sürücü)", "Ön Kapı"},
        {1001, 1, "Sürücü", "Ön Kapı", "Ali Veli", "Ön Kapı"},
    };
    QStringList shown;
    int sec = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Card << " driver " << c.Driver << " region " << c.Region);
        // Driver and region have to be renamed before Save, as a passage is stored with the names
        // valid at that moment. Rows from earlier cases stay in the grid with theirs.
        Exec(QString("UPDATE Cars SET Kisi_Adi = '%1' WHERE Code = 70").arg(QString::fromUtf8(c.Driver)));
        Region->Display_Name = QString::fromUtf8(c.Region);
        TBatchList batch;
        Add(batch, c.Card, ++sec, c.Reader);
        Save(batch);
        // Each case adds one passage above the earlier ones, so the expected list grows at its
        // front: after the second case it is 2002, 1001.
        shown.prepend(QString::number(c.Card));
        ASSERT_TRUE(Shows(shown));
        TTarnGrid* g = Page->Grid_Logs;
        g->SetColRow(1, g->FirstDataRow());
        ASSERT_TRUE(Page->Panel_Card->isVisible());
        EXPECT_EQ(Page->Label_Name->text(), QString::fromUtf8(c.Name));
        EXPECT_EQ(Page->Label_Door->text(), QString::fromUtf8(c.Door));
        if (c.Card == 2002) {
            EXPECT_EQ(Page->Label_Plate->text(), "34 ABC 12");
        }
        // The loop variable is a reference into the array, so its address tells the position: the
        // first and the third case are pictured. Reordering the cases means adjusting these two
        // tests.
        if (&c == cases)
            TTestWindow::SavePng(Form.get(), "monitor_card_without_door");
        else if (&c == cases + 2)
            TTestWindow::SavePng(Form.get(), "monitor_card_car_without_driver");
    }
    Stop_Monitoring();
}

TEST_P(TMonitorPageTest, AnOperatorWithoutDoorsSeesNoPassageAndIsToldSo)
{
    TUserInfo rights = Form_Watch_Only();
    rights.Doors.Door_Codes.clear();
    Start_Station(rights, false);
    EXPECT_TRUE(Page->Label_No_Doors->isVisible());
    EXPECT_EQ(Page->Label_No_Doors->text(), "Size tanımlı kapı yok.");
    EXPECT_EQ(Page->Tree_Door_List->Items().Count(), 1) << "the region only, no door";
    TTestWindow::SavePng(Form.get(), "monitor_page_no_doors");
    // the rows as the database monitor hands them over: two doors and a system event
    TLogs::TLogList rows(nullptr, false);
    // Builds the cards 1005, 1007 and 1000. Door 0 stands for an event without a door, here a
    // system start. An operator with no doors doesn't get that row either, while one with at least
    // one door does, as the next test shows.
    for (int64_t door : {5, 7, 0}) {
        TLogs::TLog* l = rows.Add();
        l->Code_Doors = door;
        l->Card_Id = 1000 + door;
        l->Event = door ? 0 : TLogLib::pleSystemStart;
    }
    Page->New_Logs(&rows);
    EXPECT_TRUE(Cards().isEmpty());

    // the administrator sees every door, whatever his list
    Form.reset();
    // The first station has to be gone completely before the second is built, with the window
    // ahead of the container it was built on.
    Container.reset();
    MainClass = nullptr;
    Start_Station(rights, true);
    EXPECT_FALSE(Page->Label_No_Doors->isVisible());
    // The same rows can be handed over again because the page shows copies of them. They appear in
    // the order given, since New_Logs expects the newest first and does no sorting that would show
    // here.
    Page->New_Logs(&rows);
    EXPECT_EQ(Cards(), QStringList({"1005", "1007", "1000"}));
}

TEST_P(TMonitorPageTest, DoorRightsAndTheDoorFilterDropRows)
{
    TUserInfo rights = Form_Watch_Only();
    // With All_Doors off, the code list alone decides, and it names door 5 only.
    rights.Doors.All_Doors = false;
    rights.Doors.Door_Codes = "5";
    Start_Station(rights, false);
    Start_Monitoring();
    TBatchList batch;
    Add(batch, 1001, 20, 1);                              // door 5
    Add(batch, 1002, 21, 2);                              // door 7: not the operator's
    Add(batch, 1003, 22, 6, TLogLib::pleSystemStart);     // no door
    Save(batch);
    // Card 1002 belongs to door 7 and is left out. Since all three records were saved in one
    // batch, seeing the other two is enough to know it was dropped and isn't merely late.
    ASSERT_TRUE(Shows({"1003", "1001"}));

    // the door filter, ticked by the icon of door 5 and OK: rows without a door go too
    EXPECT_EQ(DriveModal<TFormMonitoringDoorFilter>([&] { Page->Btn_Door_FilterClick(); },
                                                    [&](TFormMonitoringDoorFilter& d) {
                                                        TTarnTreeView* tree = d.TreeView_Kapilar;
                                                        TTreeNode* node = nullptr;
                                                        tree->Items().ForEach([&](TTreeNode* t) {
                                                            if (t->Text == "Ön Kapı")
                                                                node = t;
                                                        });
                                                        ASSERT_TRUE(node);
                                                        const QRect r = tree->NodeRect(node);
                                                        // The icon's position depends on how deep the node
                                                        // is indented, so the row is scanned for the first
                                                        // point that hits it. The click goes two pixels
                                                        // further in, clear of the edge.
                                                        for (int x = 0; x < r.right(); ++x)
                                                            if (tree->GetHitTestInfoAt(x, r.center().y()) & htOnIcon) {
                                                                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                                                                                  QPoint(x + 2, r.center().y()));
                                                                break;
                                                            }
                                                        TTestWindow::SavePng(&d, "monitor_page_door_filter");
                                                        QTest::mouseClick(d.Btn_Tamam, Qt::LeftButton);
                                                    }),
              QDialog::Accepted);
    EXPECT_TRUE(Door_Filter->Filter_Active());
    TBatchList more;
    Add(more, 1004, 30, 1);
    Add(more, 1005, 31, 6, TLogLib::pleSystemStart);
    Save(more);
    // The door filter works on rows that arrive after it was set: 1003 has no door but was listed
    // earlier and stays, while 1005, equally without a door, is dropped. The event filter differs
    // in this, as it lists the range again.
    ASSERT_TRUE(Shows({"1004", "1003", "1001"}));
    Stop_Monitoring();
}

TEST_P(TMonitorPageTest, EventFilterAndDateRangeListAgain)
{
    Start_Station();
    Start_Monitoring();
    TBatchList batch;
    Add(batch, 1001, 40, 1, TLogLib::pleAccessSuccessful);
    Add(batch, 1002, 41, 1, TLogLib::pleUnauthorizedAccess);
    Save(batch);
    ASSERT_TRUE(Shows({"1002", "1001"}));

    // untick "unauthorised access", OK: the range is listed again without it
    DriveModal<TFormMonitoringLogFilter>([&] { Page->Btn_Log_FilterClick(); }, [&](TFormMonitoringLogFilter& d) {
        // The event number serves as the row index in the list of events, so the rectangle asked
        // for belongs to the box of that event.
        QTest::mouseClick(d.ListView_Loglar->viewport(), Qt::LeftButton, {},
                          d.ListView_Loglar->CheckboxRect(TLogLib::pleUnauthorizedAccess).center());
        QTest::mouseClick(d.Btn_Tamam, Qt::LeftButton);
    });
    ASSERT_TRUE(Shows({"1001"}));
    // "İptal" keeps the choice
    DriveModal<TFormMonitoringLogFilter>([&] { Page->Btn_Log_FilterClick(); }, [&](TFormMonitoringLogFilter& d) {
        // Ticks the box for all events and then cancels. If the dialog wrote to the filter before
        // OK, unauthorised access would be allowed again two lines down.
        d.Check_Tum_Loglar->click();
        QTest::mouseClick(d.Btn_Iptal, Qt::LeftButton);
    });
    EXPECT_FALSE(Log_Filter->Event_Allowed(TLogLib::pleUnauthorizedAccess));
    EXPECT_TRUE(Log_Filter->Event_Allowed(TLogLib::pleAccessSuccessful));

    // a begin date typed before 2000 shows "Listele"; pressing it lists from 1 Jan 2000
    ASSERT_FALSE(Page->Btn_Listele->isVisibleTo(Page->Panel_Form));
    TEditTarih* edit = Page->Edit_Begin_Time->Edit();
    // The modal dialogs took the activation away, and without it the date box couldn't receive
    // focus or keys.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ASSERT_TRUE(edit->isEnabled() && edit->isVisible());
    ASSERT_TRUE(TTestWindow::Focus(edit));
    // Home puts the cursor at the first digit, so the typed digits replace the old ones and the
    // dots stay: "01051999" becomes 01.05.1999.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, "01051999");
    EXPECT_TRUE(Page->Range_Changed());
    EXPECT_TRUE(Page->Btn_Listele->isVisibleTo(Page->Panel_Form));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(Page->Range_Changed());
    EXPECT_FALSE(Page->Btn_Listele->isVisibleTo(Page->Panel_Form));
    // The entered 1 May 1999 is raised to the earliest date allowed, both in the box and in the
    // range given to the monitor. Checking just one of them would miss a page that shows one range
    // and lists another.
    EXPECT_EQ(Page->Edit_Begin_Time->Date(), tarnZaman::EncodeDateTime(2000, 1, 1));
    EXPECT_EQ(Page->Monitor().Range.Begin, tarnZaman::EncodeDateTime(2000, 1, 1));
    // the monitor lists the new range on its own thread: the list is empty until it has
    ASSERT_TRUE(Shows({"1001"}));

    // digits that make no date stay in the box, marked, after Tab
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, "61512202");
    EXPECT_EQ(edit->text(), "61.51.2202");
    EXPECT_TRUE(Page->Edit_Begin_Time->Invalid());
    QTest::keyClick(edit, Qt::Key_Tab);
    TTestWindow::Pump();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(edit->text(), "61.51.2202");
    EXPECT_TRUE(Page->Edit_Begin_Time->Invalid());
    TTestWindow::SavePng(Form.get(), QStringLiteral("monitor_invalid_date"));

    // while a box is marked "Listele" (and Enter) lists nothing: the box says so again and
    // takes the focus; the list and its range stay as they were
    struct TCase
    {
        TEditDate* Box;
        const char* Keys;
        const char* Shown;
        bool Enter;
    };
    // This local hides the function today() for the rest of the test. It is the date at midnight,
    // so adding 1 gives tomorrow.
    const TDateTime today = tarnZaman::DateOf(tarnZaman::Now());
    for (const TCase& c : {TCase{Page->Edit_Begin_Time, "", "61.51.2202", true},
                           TCase{Page->Edit_End_Time, "31022026", "31.02.2026", false}}) {
        SCOPED_TRACE(c.Shown);
        TEditTarih* box = c.Box->Edit();
        // An empty Keys means the box still holds the invalid text from above. The first case thus
        // reuses 61.51.2202 in the begin box, while the second types 31 February into the end box.
        if (*c.Keys) {
            ASSERT_TRUE(TTestWindow::Focus(box));
            QTest::keyClick(box, Qt::Key_Home);
            QTest::keyClicks(box, c.Keys);
        }
        if (c.Enter) {
            ASSERT_TRUE(TTestWindow::Focus(box));
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            // The focus is moved to the grid first, so that finding it in the box afterwards
            // proves the page put it there.
            ASSERT_TRUE(TTestWindow::Focus(Page->Grid_Logs));
            QTest::mouseClick(Page->Btn_Listele, Qt::LeftButton);
        }
        TTestWindow::Pump();
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(box->text(), c.Shown);
        ASSERT_TRUE(box->Mark().Balloon());
        EXPECT_TRUE(box->Mark().Balloon()->isVisible());
        EXPECT_TRUE(Page->Range_Changed());
        EXPECT_TRUE(Page->Btn_Listele->isVisibleTo(Page->Panel_Form));
        EXPECT_EQ(Page->Monitor().Range.Begin, tarnZaman::EncodeDateTime(2000, 1, 1));
        EXPECT_EQ(Cards(), QStringList{"1001"});
        if (!c.Enter)
            TTestWindow::SavePng(Form.get(), QStringLiteral("monitor_red_date_refused"));
        // typed right, the range is listed
        QTest::keyClick(box, Qt::Key_Home);
        // The date is formatted and its dots removed, because only digits are typed into the box.
        // Correcting each box at the end of its case also means the second case has a single
        // invalid box to report.
        QTest::keyClicks(box, tarnZaman::Normal_Tarih_Kalibi(c.Enter ? today : today + 1).remove('.'));
        EXPECT_FALSE(c.Box->Invalid());
    }
    QTest::mouseClick(Page->Btn_Listele, Qt::LeftButton);
    EXPECT_FALSE(Page->Range_Changed());
    EXPECT_EQ(Page->Monitor().Range.Begin, today);
    // The end of the range carries a time of day as well, so only its date part is compared.
    EXPECT_EQ(tarnZaman::DateOf(Page->Monitor().Range.End), today + 1);
    ASSERT_TRUE(Shows({"1001"}));
    Stop_Monitoring();
}

TEST_P(TMonitorPageTest, StartAndStopNeedTheRightsAndRefuseReentry)
{
    TUserInfo watchless = Form_Watch_Only();
    watchless.Monitor_Izleyebilir = false;
    Start_Station(watchless, false);
    Page->Set_Monitoring(true);
    EXPECT_FALSE(Page->Is_DB_Monitoring());
    EXPECT_FALSE(Page->Monitor().Is_Active());

    // The rights are changed on the running station, with no restart: Set_Monitoring looks at them
    // at each call.
    MainClass->Operator().UserInfo() = Form_Watch_Only();
    TRecordingSink sink;
    // a second start while the first one lets the events run only beeps
    Page->Sync_Links.Set_Enabled = [&](bool Enabled) {
        if (!Enabled)
            Page->Set_Monitoring(true);
    };
    Page->Set_Monitoring(true);
    EXPECT_EQ(sink.Beeps, std::vector<unsigned>{0});
    EXPECT_TRUE(Page->Is_DB_Monitoring());
    Page->Sync_Links.Set_Enabled = [&](bool Enabled) {
        if (!Enabled)
            Page->Set_Monitoring(false);
    };
    Page->Set_Monitoring(false);
    // One beep came from the refused second start and one from the refused second stop.
    EXPECT_EQ(sink.Beeps, (std::vector<unsigned>{0, 0}));
    // Cleared before the wait, so that nothing calls back into the page while the stop runs out.
    Page->Sync_Links.Set_Enabled = nullptr;
    EXPECT_TRUE(Eventually([&] { return !Page->Is_DB_Monitoring(); }));
}

TEST_P(TMonitorPageTest, SearchFindsFieldsAndExportWritesEachRow)
{
    for (bool plates : {true, false}) {
        SCOPED_TRACE(plates ? "plates" : "no plates");
        // Both rounds share one database, so the passages of the first would be listed in the
        // second as well.
        Exec("DELETE FROM Logs");
        if (!plates) {
            // Without cars and vehicle groups the plate column is left out. That is decided as the
            // station starts, so the rows have to go before Start_Station. Card 2002 then belongs
            // to nobody, and its name is empty in the exported line.
            Exec("DELETE FROM Cars");
            Exec("DELETE FROM Persons WHERE Group_Type = 3");
        }
        Start_Station();
        EXPECT_EQ(Page->Plates_Shown(), plates);
        Start_Monitoring();
        TBatchList batch;
        Add(batch, 1001, 50, 1);
        Add(batch, 2002, 51, 2);
        Save(batch);
        ASSERT_TRUE(Shows({"2002", "1001"}));

        if (plates) {
            // A search result is the door name padded to 30 characters, an arrow, and then the
            // heading of the matching field with its value in brackets.
            const QString front = QStringLiteral("Ön Kapı").leftJustified(30) + "-> ";
            const QString back = QStringLiteral("Arka Kapı").leftJustified(30) + "-> ";
            // The search ignores case: the cell reads "Giriş". Just the passage at the front door
            // matches, as the other one went out.
            Page->Search(QStringLiteral("giriş"));
            ASSERT_EQ(Page->List_Search->count(), 1);
            EXPECT_EQ(Page->List_Search->item(0)->text(), front + QStringLiteral("Kapı Yönü (Giriş)"));
            EXPECT_EQ(Page->Label_Search_Title->text(), " 1 sonuç bulundu");
            Page->Search("2002");
            QStringList lines;
            for (int i = 0; i < Page->List_Search->count(); ++i)
                lines << Page->List_Search->item(i)->text();
            EXPECT_EQ(lines, QStringList{back + "Kart No (2002)"});
            EXPECT_EQ(Page->Label_Search_Title->text(), " 1 sonuç bulundu");
            // a click on a result selects its row
            Page->Grid_Logs->SetColRow(1, 2);
            QListWidgetItem* item = Page->List_Search->item(0);
            EXPECT_EQ(item->data(Qt::UserRole).toInt(), 1);
            emit Page->List_Search->itemClicked(item);
            EXPECT_EQ(Page->Grid_Logs->Row(), 1);
        }

        // export of every field
        Page->EI->SelectedFields = Page->EI->Fields;
        Page->EI->Init();
        QProgressBar progress;
        bool save = false;
        Page->Export_Rows(&progress, save);
        EXPECT_TRUE(save);
        const QString file = Home.filePath(plates ? "plates.csv" : "plain.csv");
        ASSERT_TRUE(Page->EI->SaveToFile(file));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString date = tarnZaman::Normal_Tarih_Kalibi(today(50));
        const QByteArray t1 = tarnZaman::Normal_Saat_Kalibi(today(51), false).toLatin1();
        // The file is written in the single-byte Turkish code page, where ı is FD and ş is FE, so
        // the expected text is given in bytes. Take care when editing: a hex escape swallows any
        // hex digits that follow it directly, so a letter from a to f right after one needs a
        // split string.
        QByteArray expected;
        if (plates)
            expected = "Kap\xfd Ad\xfd;Tarih;Saat;Ad-Soyad;Kart No;Ara\xe7 Plaka No;Kap\xfd Y\xf6n\xfc;Ge\xe7i\xfe Durumu\r\n"
                       "Arka Kap\xfd;" + date.toLatin1() + ";" + t1 + ";Filo;2002;34 ABC 12;\xc7\xfdk\xfd\xfe;";
        else
            expected = "Kap\xfd Ad\xfd;Tarih;Saat;Ad-Soyad;Kart No;Kap\xfd Y\xf6n\xfc;Ge\xe7i\xfe Durumu\r\n"
                       "Arka Kap\xfd;" + date.toLatin1() + ";" + t1 + ";;2002;\xc7\xfdk\xfd\xfe;";
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith(expected)) << bytes.toStdString();
        // Three line ends: the heading and two passages, the last line closed like the others.
        EXPECT_EQ(bytes.count("\r\n"), 3);
        EXPECT_TRUE(bytes.contains(QByteArray(plates ? ";1001;;Giri\xfe;" : ";1001;Giri\xfe;"))) << bytes.toStdString();
        Stop_Monitoring();
        Form.reset();
        MainClass = nullptr;
        Container.reset();
    }
}

TEST_P(TMonitorPageTest, WebModeListensAndShowsATerminalsPassage)
{
    Start_Station(Form_All_Rights());
    // terminal 127.0.0.2 serves the two doors
    TDevice* terminal = MainClass->Devices().Devices.Add(new TDevice);
    terminal->Device_Name = "Terminal";
    terminal->IP_Addr = "127.0.0.2";
    terminal->Port = 4001;
    // Saving gives the terminal its Code, which the next statement needs to move both doors over
    // to it. The doors were loaded when the station was built, hence the reload after the update.
    ASSERT_TRUE(MainClass->Devices().Save_Device(*terminal));
    Exec(QString("UPDATE Doors SET Code_Devices = %1 WHERE Group_Type = 3").arg(terminal->Code));
    MainClass->Doors().Load_Doors(nullptr, QString(), 0);
    int port = Free_Port();
    MainClass->Settings.prm6 = true;
    MainClass->Settings.prm7 = port;

    Start_Monitoring();
    // Another process's connection may take the picked port before the station listens.
    for (int attempt = 0; attempt < 5 && !Panel->Is_Web_Listening(); ++attempt) {
        // The new port has to go into the settings before listening is tried again, and into the
        // local variable too, since the terminal below connects to it.
        MainClass->Settings.prm7 = port = Free_Port();
        Panel->Set_Web_Listening(true);
    }
    ASSERT_TRUE(Panel->Is_Web_Listening());
    EXPECT_FALSE(Form->GifImage_Monitor->isHidden());
    WebTerminal::TTerminal t("127.0.0.1", port, "127.0.0.2", "", false);
    const std::string when = tarnZaman::ToQDateTime(today(70)).toString("yyyy-MM-dd HH:mm:ss").toStdString();
    // The post runs on another thread because the station answers from the event loop of this one.
    // Posting from here would wait for a reply that can't be produced.
    auto reply = std::async(std::launch::async, [&] {
        return t.Post(WebTerminal::TMessage::Passage(WebTerminal::TTerminal::Make_Session_Id(1), 1001, 1, when),
                      WebTerminal::TForm::Short_Keys);
    });
    EXPECT_TRUE(Shows({"1001"}));
    // Asks with a zero timeout inside Eventually, so events keep being processed until the reply
    // is there. Calling get() at once would block the very thread that has to answer.
    ASSERT_TRUE(Eventually([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(reply.get().Sent);
    EXPECT_EQ(Page->Grid_Logs->Cells(4, 1), "Ali Veli");
    Stop_Monitoring();
    EXPECT_FALSE(Panel->Is_Web_Listening());
    EXPECT_TRUE(Form->GifImage_Monitor->isHidden());
}

// What the page hands to the editing and what the editing left in the node.
struct TEditCall
{
    // The defaults are -1 because 0 is a real answer: a card nobody holds is handed over with Code
    // 0 and Parent_Code 0.
    int64_t Code = -1, Card = -1, Parent_Code = -1;
    uint8_t Group_Type = 0;
    int Cars = -1;
    QString Ad;
};

TEST_P(TMonitorPageTest, DoubleClickEditsTheCardsPersonAndCompletesItsPassages)
{
    // a card above 32 bits that nobody holds, twice at the front door and once refused
    const int64_t card = 5000000003LL;
    Start_Station();
    Start_Monitoring();
    TBatchList batch;
    Add(batch, uint64_t(card), 30);
    Add(batch, 1001, 31);
    Add(batch, uint64_t(card), 32, 2, 3);
    Save(batch);
    const QString text = QString::number(card);
    ASSERT_TRUE(Shows({text, "1001", text}));
    TTarnGrid* g = Page->Grid_Logs;
    const int top = g->FirstDataRow();

    std::vector<TEditCall> calls;
    bool store = true;
    // Stands in for the person dialogs. The node is recorded before it is changed, so calls holds
    // what the page passed in. Returning false means the editing ended without storing; true makes
    // the page copy the node's person to the passages of that card.
    Page->Main_Links.Edit_Passage_Person = [&](TPersoneller::TPersonel* Node, int64_t& Parent_Code) {
        calls.push_back({Node->Code, Node->Kart_No1, Parent_Code, Node->Group_Type, int(Node->Cars.Count()), Node->Ad});
        if (!store)
            return false;
        if (Node->Code > 0)
            return true;
        // as the dialogs do: a new person stored under the chosen place
        Person_Row(10, 2, "Yeni", "Kişi", "Yeni Kişi", Node->Kart_No1);
        Node->Code = 10;
        Node->Ad = "Yeni";
        Node->Soyad = QStringLiteral("Kişi");
        Node->Display_Name = QStringLiteral("Yeni Kişi");
        // Parent_Code goes both ways: the page passes the place used last and keeps what comes
        // back. The 77 set here has to turn up in the third call.
        Parent_Code = 77;
        return true;
    };
    auto dclick = [&](int Row) {
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(1, Row).center());
        TTestWindow::Pump();
    };
    // Reads one column of the stored passages for the card, in the order they were written. The
    // values are trimmed so that padding from the database doesn't matter.
    auto stored = [&](const char* Column) {
        QStringList values;
        auto q = DB().CreateQueryRS(QString("SELECT %1 FROM Logs WHERE Card_Id = %2 ORDER BY Indeks").arg(Column).arg(card),
                                    true, ctStatic);
        for (; !q->Eof(); q->Next())
            values << tarnStr::Trim(q->FieldByName(QString::fromLatin1(Column)).AsString());
        tarnDB::DestroyDataSet(q);
        return values;
    };

    // the editing ends without storing: nothing changes
    store = false;
    dclick(top);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Code, 0);
    EXPECT_EQ(calls[0].Card, card);
    EXPECT_EQ(calls[0].Group_Type, TPersoneller::gtPerson);
    EXPECT_EQ(calls[0].Parent_Code, 0);
    EXPECT_EQ(stored("Code_Persons"), (QStringList{"0", "0"}));

    store = true;
    dclick(top);
    ASSERT_EQ(calls.size(), 2u);
    // One edit completes both passages of the card, including the refused one at the back door,
    // while the row between them keeps "Ali Veli".
    EXPECT_EQ(stored("Code_Persons"), (QStringList{"10", "10"}));
    EXPECT_EQ(stored("Person_Name"), (QStringList{"Yeni Kişi", "Yeni Kişi"}));
    EXPECT_EQ(stored("Person_Name_Car"), (QStringList{"Yeni Kişi", "Yeni Kişi"}));
    EXPECT_EQ(g->Cells(4, top), "Yeni Kişi");
    EXPECT_EQ(g->Cells(4, top + 2), "Yeni Kişi");
    EXPECT_EQ(g->Cells(4, top + 1), "Ali Veli");
    // the card now shows its person
    g->SetColRow(1, top + 2);
    EXPECT_TRUE(Page->Panel_Card->isVisible());
    EXPECT_EQ(Page->Label_Name->text(), "Yeni Kişi");

    // the page keeps the place chosen last and reads the stored person the next time
    dclick(top);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].Parent_Code, 77);
    EXPECT_EQ(calls[2].Code, 10);
    EXPECT_EQ(calls[2].Ad, "Yeni");
    Stop_Monitoring();
}

TEST_P(TMonitorPageTest, DoubleClickOfAVehicleCardGivesThePassagesTheVehicle)
{
    Start_Station();
    Start_Monitoring();
    TBatchList batch;
    Add(batch, 2002, 40);
    Add(batch, 4004, 41);
    Save(batch);
    ASSERT_TRUE(Shows({"4004", "2002"}));
    TTarnGrid* g = Page->Grid_Logs;
    const int top = g->FirstDataRow();

    std::vector<TEditCall> calls;
    Page->Main_Links.Edit_Passage_Person = [&](TPersoneller::TPersonel* Node, int64_t&) {
        calls.push_back({Node->Code, Node->Kart_No1, 0, Node->Group_Type, int(Node->Cars.Count()), Node->Ad});
        // The stored group "Filo" is only looked at: returning false leaves its passage as it is.
        // The rest of the function plays the dialog for the card nobody holds.
        if (Node->Code > 0)
            return false;
        // as the vehicle dialog does: the group "Filo" with a new vehicle holding the card
        Node->Code = 2;
        Node->Group_Type = TPersoneller::gtVehicleGroup;
        Node->Display_Name = "Filo";
        TPersoneller::TAracBilgisi* car = Node->Cars.Add();
        car->Code = 71;
        // The new vehicle has to hold the passage's card, since the card tells which vehicle of
        // the group passed. Its code 71, plate and driver are then expected in the Logs row.
        car->Kart_No = Node->Kart_No1;
        car->Plaka_No = "06 XY 1";
        car->Kisi_Adi = QStringLiteral("Şoför");
        return true;
    };
    // a stored vehicle group: read with its vehicles, the passage's card as its card
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(1, top + 1).center());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Code, 2);
    EXPECT_EQ(calls[0].Group_Type, TPersoneller::gtVehicleGroup);
    EXPECT_EQ(calls[0].Card, 2002);
    // The group was read together with its vehicles: the one car from SetUp.
    EXPECT_EQ(calls[0].Cars, 1);

    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(1, top).center());
    ASSERT_EQ(calls.size(), 2u);
    auto q = DB().CreateQueryRS(
        "SELECT Code_Persons, Code_Cars, Plaka_No, Person_Name, Person_Name_Car, Group_Type FROM Logs WHERE Card_Id = 4004",
        true, ctStatic);
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("Code_Persons").AsLargeInt(), 2);
    EXPECT_EQ(q->FieldByName("Code_Cars").AsLargeInt(), 71);
    EXPECT_EQ(tarnStr::Trim(q->FieldByName("Plaka_No").AsString()), "06 XY 1");
    EXPECT_EQ(tarnStr::Trim(q->FieldByName("Person_Name").AsString()), "Filo");
    EXPECT_EQ(tarnStr::Trim(q->FieldByName("Person_Name_Car").AsString()), QStringLiteral("Şoför"));
    EXPECT_EQ(q->FieldByName("Group_Type").AsInteger(), 3);
    tarnDB::DestroyDataSet(q);
    EXPECT_EQ(g->Cells(4, top), "Filo");
    EXPECT_EQ(g->Cells(6, top), "06 XY 1");
    Stop_Monitoring();
}

TEST_P(TMonitorPageTest, DoubleClickNeedsTheRightAReaderEventAndACard)
{
    // Each case leaves out one condition for editing and meets the others, so a refusal can be put
    // down to that one. The largest 64-bit value is a second way of saying "no card", besides 0.
    const struct {
        const char* Name;
        bool Right;
        int64_t Card;
        int Event;
    } cases[] = {
        {"no persons-edit right", false, 3003, 0},
        {"not a reader event", true, 3003, TLogLib::pleSystemStart},
        {"no card", true, 0, 0},
        {"the no-card value", true, std::numeric_limits<int64_t>::max(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The rounds share the database, and the test looks at row 1 only, so the passage of the
        // round before must not be listed.
        Exec("DELETE FROM Logs");
        TUserInfo rights = Form_Watch_Only();
        rights.Personeller_Degisiklik = c.Right;
        Start_Station(rights);
        Start_Monitoring();
        TBatchList batch;
        Add(batch, 3003, 60, c.Event == 0 ? 1 : 6, c.Event);
        Save(batch);
        ASSERT_TRUE(Eventually([&] { return Page->Grid_Logs->RowObject(1) != nullptr; }));
        // The card is changed in the shown row and not in the saved record, so the passage reaches
        // the grid in the usual way first. The double click reads this object.
        Page->Grid_Logs->RowObjectAs<TLogs::TLog>(1)->Card_Id = c.Card;
        int called = 0;
        Page->Main_Links.Edit_Passage_Person = [&](TPersoneller::TPersonel*, int64_t&) { return ++called > 0; };
        QTest::mouseDClick(Page->Grid_Logs->viewport(), Qt::LeftButton, {}, Page->Grid_Logs->CellRect(1, 1).center());
        EXPECT_EQ(called, 0);
        Stop_Monitoring();
        Form.reset();
        MainClass = nullptr;
        Container.reset();
    }
}

TEST_P(TMonitorPageTest, AnUnknownCardBecomesAPersonOfTheChosenFolder)
{
    const int64_t card = 5000000004LL;
    // Places a folder "Merkez" (31) under the organisation "Şirket" (30), as a place where the new
    // person can be stored.
    for (auto [code, type, parent, name] : {std::tuple{30, 0, 0, "Şirket"}, std::tuple{31, 1, 30, "Merkez"}}) {
        TModelSQL::TColumnValues v;
        v.Add("Code", code);
        v.Add("Group_Type", type);
        v.Add("Display_Name", QString::fromUtf8(name));
        v.Add("Code_Parent", parent);
        v.Add("Code_Parent_Organizasyon", 30);
        v.Add("Organizasyon_Text", QStringLiteral("Şirket"));
        v.Add("Deleted", 0);
        v.Add("Item_No", code);
        ASSERT_EQ(TModelSQL::Insert(DB(), "Persons", v), 1);
    }
    Start_Station();
    // Loads the person tree from which the dialog for choosing a place fills its folders.
    MainClass->Personeller().Load_Tree(nullptr, 0);
    Start_Monitoring();
    TBatchList batch;
    Add(batch, uint64_t(card), 80);
    Add(batch, uint64_t(card), 81, 2);
    Save(batch);
    const QString text = QString::number(card);
    ASSERT_TRUE(Shows({text, text}));
    TTarnGrid* g = Page->Grid_Logs;

    bool choose = false;
    std::vector<QString> shown;
    // The hook takes the place of running a dialog modally, so it has to do all of it: show the
    // dialog, work it and return its result. One double click may call it twice, first for the
    // place and then for the person, and the casts tell which of the two is open.
    TModalRunner::Hook() = [&](QDialog& d) {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        shown.push_back(d.windowTitle());
        if (auto* p = dynamic_cast<TFormMonitoringPersonParentSelect*>(&d)) {
            TTestWindow::SavePng(&d, "TFormMonitoringPersonParentSelect_Monitor");
            if (!choose) {
                QTest::keyClick(&d, Qt::Key_Escape);
            } else {
                TTreeNode* folder = nullptr;
                p->Tree_Persons->Items().ForEach([&](TTreeNode* t) {
                    if (t->Text == "Merkez")
                        folder = t;
                });
                EXPECT_TRUE(folder);
                if (folder)
                    QTest::mouseClick(p->Tree_Persons->viewport(), Qt::LeftButton, {},
                                      p->Tree_Persons->NodeRect(folder).center());
                QTest::mouseClick(p->Btn_Ok, Qt::LeftButton);
            }
        } else if (auto* f = dynamic_cast<TFormMonitoringPerson*>(&d)) {
            // The OK button stays hidden until a name has been typed, so it is checked both before
            // and after.
            EXPECT_FALSE(f->Btn_Ok->isVisible());
            QTest::keyClicks(f->Edit_Ad, QStringLiteral("Deniz"));
            QTest::keyClicks(f->Edit_Soyad, QStringLiteral("Kaya"));
            EXPECT_TRUE(f->Btn_Ok->isVisible());
            QTest::mouseClick(f->Btn_Ok, Qt::LeftButton);
        }
        TTestWindow::Pump();
        // A dialog that is still open hasn't been answered. -1 is neither Accepted nor Rejected,
        // so it can't pass for a decision. This is read before hide(), which would make each
        // dialog look closed.
        const int result = d.isVisible() ? -1 : d.result();
        d.hide();
        return result;
    };
    auto dclick = [&] {
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(1, g->FirstDataRow()).center());
        TTestWindow::Pump();
    };
    // Returns the code of the person holding the card, or 0 when there is none, and checks the
    // stored names and the folder on the way. Parent 31 is "Merkez", the folder clicked in the
    // tree.
    auto person_code = [&] {
        auto q = DB().CreateQueryRS(QString("SELECT Code, Code_Parent, Ad, Soyad FROM Persons WHERE Kart_No1 = %1").arg(card),
                                    true, ctStatic);
        int64_t code = 0;
        if (!q->Eof()) {
            code = q->FieldByName("Code").AsLargeInt();
            EXPECT_EQ(q->FieldByName("Code_Parent").AsLargeInt(), 31);
            EXPECT_EQ(tarnStr::Trim(q->FieldByName("Ad").AsString()), "Deniz");
            EXPECT_EQ(tarnStr::Trim(q->FieldByName("Soyad").AsString()), QStringLiteral("Kaya"));
        }
        tarnDB::DestroyDataSet(q);
        return code;
    };

    // cancelling the place choice changes nothing
    dclick();
    // Just one title was recorded: once the place is cancelled, the person dialog doesn't open at
    // all.
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("Kişinin Kaydedileceği Konumu Seçiniz")});
    EXPECT_EQ(person_code(), 0);

    choose = true;
    dclick();
    // The hook is shared by the process and refers to locals of this test, so it must be removed
    // before they go out of scope.
    TModalRunner::Hook() = nullptr;
    // One dialog from the cancelled attempt, then the place and the person of the second.
    EXPECT_EQ(shown.size(), 3u);
    const int64_t code = person_code();
    ASSERT_GT(code, 0);
    auto q = DB().CreateQueryRS(QString("SELECT Code_Persons, Person_Name FROM Logs WHERE Card_Id = %1").arg(card), true,
                                ctStatic);
    int rows = 0;
    for (; !q->Eof(); q->Next(), ++rows) {
        EXPECT_EQ(q->FieldByName("Code_Persons").AsLargeInt(), code);
        EXPECT_EQ(tarnStr::Trim(q->FieldByName("Person_Name").AsString()), QStringLiteral("Deniz Kaya"));
    }
    tarnDB::DestroyDataSet(q);
    // The loop above would pass without checking anything if no row were found, so the count makes
    // sure both passages were seen.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(g->Cells(4, g->FirstDataRow()), QStringLiteral("Deniz Kaya"));
    EXPECT_EQ(g->Cells(4, g->FirstDataRow() + 1), QStringLiteral("Deniz Kaya"));
    Stop_Monitoring();
}

} // namespace

// TEST_P bodies run only for the parameters their fixture is instantiated with, so another fixture
// added here would need a line like this one.
PORTAVO_DB_TEST_SUITE(TMonitorPageTest);
