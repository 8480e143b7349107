#include "app/TFormDeviceSelect.h"
#include "app/TFormDoors.h"
#include "app/TFormMain.h"
#include "controls/TGradPanel.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnSearchBox.h"
#include "controls/TTarnTreeView.h"
#include "core/TModalRunner.h"
#include "model/TAccessGroups.h"
#include "model/TDevicesMan.h"
#include "model/TMainClass.h"
#include "model/TModelViews.h"
#include "model/TPersoneller.h"
#include "platform/TMessageSink.h"
#include "tests/app/TStubPage.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {

using TDoor = TDoors::TDoor;

// A result line: the name padded to 32 characters, then what matched.
QString Line(const QString& Name, const QString& Rest) { return Name.leftJustified(32, ' ') + "-> " + Rest; }

} // namespace

// A real main window with the doors page; the door tree seeded as
//   Plan
//     F (folder in no region)
//     R (region)
//       RF (folder)
//       A  (door of panel 500, reader 1)
//       B  (door without reader)
//   Plan2
//     R2 (region)
class TFormDoorsTest : public TStationFixture
{
protected:
    // Stores eight nodes: Plan, F, R, RF, A, B, Plan2 and R2. Tests count on that number and on
    // the order, in which F stands before R and A before B.
    void SetUp() override
    {
        TStationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TDoors doors(&DB());
        Plan = Add_Door(doors, nullptr, TDoors::gtPlan, "Plan")->Code;
        // The line above kept only the code, so the record is fetched again; the plan is the first
        // and so far only entry.
        TDoor* plan = doors.Doors[0];
        F = Add_Door(doors, plan, TDoors::gtFolder, "F")->Code;
        TDoor* r = Add_Door(doors, plan, TDoors::gtDoorGroup, "R");
        R = r->Code;
        RF = Add_Door(doors, r, TDoors::gtFolder, "RF")->Code;
        // No device with code 500 is stored. The door only refers to it, which is why reader,
        // panel name and address are written on the door itself.
        TDoor* a = Add_Door(doors, r, TDoors::gtDoor, "A", 500, 1);
        a->Reader_Name = "Okuyucu A";
        a->Device_Name = "Panel A";
        a->Device_IP = "10.0.0.7";
        ASSERT_TRUE(doors.Save_Door(a));
        A = a->Code;
        B = Add_Door(doors, r, TDoors::gtDoor, "B", 0, 0)->Code;
        TDoor* plan2 = Add_Door(doors, nullptr, TDoors::gtPlan, "Plan2");
        R2 = Add_Door(doors, plan2, TDoors::gtDoorGroup, "R2")->Code;
    }

    // The static hook and picker are cleared while the window still stands, before the base
    // fixture takes it down.
    void TearDown() override
    {
        TModalRunner::Hook() = nullptr;
        TFormDeviceSelect::Form() = nullptr;
        Page = nullptr;
        TStationFixture::TearDown();
    }

    // Creates no reader picker; a test that needs one sets TFormDeviceSelect::Form() itself.
    void Open()
    {
        Page = new TFormDoors(*MainClass, &Main(), &Main());
        Devices = TStubPage::Stand_In(Main(), TFormMain::pkDevices, "devices", Log);
        Open_Page(TFormMain::pkDoors, Page);
        Tree = Page->Tree_Door_List;
        // Plan and Plan2 are both top-level nodes, so the loop goes over the siblings and opens
        // each with what lies below it. Clicks and drops need the rows to be visible.
        for (TTreeNode* n = Tree->Items().GetFirstNode(); n; n = n->getNextSibling())
            n->Expand(true);
        TTestWindow::Pump();
    }

    // An operator who may open the page (access groups) but, without Door, not change doors.
    void Login(bool Door, bool Devices_Right = true)
    {
        Login_With({{&TUserInfo::Tanimlamalar, true},
                    {&TUserInfo::Gecis_Grubu_Degisiklik, true},
                    {&TUserInfo::Kapi_Degisiklik, Door},
                    {&TUserInfo::Cihaz_Tanimlari, Devices_Right}});
    }

    // Null when the door is not loaded, which tests use to see that a node is gone.
    TTreeNode* Node(int64_t Code)
    {
        TDoor* d = MainClass->Doors().Find_Door({}, Code);
        return d ? d->Tree_Node : nullptr;
    }
    // For nodes whose code is not kept, such as "Plan2" or doors added by a test.
    TTreeNode* Node_Named(const QString& Name) { return TStationFixture::Node_Named(Tree, Name); }
    void Select(TTreeNode* N) { TStationFixture::Select(Tree, N); }
    // The menu is first updated for the selected node, as its items are shown or hidden by what is
    // selected.
    void Menu(QAction* Item)
    {
        Choose(Item, [this] { Page->Update_Door_Menu(Tree->Selected()); });
    }
    void Finish_Edit(const QString& Text) { TStationFixture::Finish_Edit(Tree, Text); }
    // The lines in the order shown, headers included, so a position here is also the index to give
    // to ListBox_SearchClick.
    QStringList Results() const
    {
        QStringList l;
        for (int i = 0; i < Page->ListBox_Search->count(); ++i)
            l << Page->ListBox_Search->item(i)->text();
        return l;
    }
    // The middle of the row in height, but only 5 pixels into the text from the left, so that the
    // point hits the text of a short name too.
    QPoint Centre(TTreeNode* N) const
    {
        const QRect r = Tree->NodeRect(N);
        return QPoint(Tree->TextLeft(N) + 5, r.center().y());
    }

    // Page, Devices and Tree are set by Open and may not be used before it; the codes at the end
    // come from SetUp.
    TFormDoors* Page = nullptr;
    TStubPage* Devices = nullptr;
    TTarnTreeView* Tree = nullptr;
    QStringList Log;
    int64_t Plan = 0, F = 0, R = 0, RF = 0, A = 0, B = 0, R2 = 0;
};

// Checks the page as first shown, then the order of two steps on hiding: pending changes are saved
// first, and only then are other pages told. Were it the other way round, a listener would read
// the old rows.
TEST_P(TFormDoorsTest, PageShowsBothTreesAndSavesBeforeItsFlagsOnHiding)
{
    Open();
    EXPECT_EQ(Tree->Items().Count(), 8);
    EXPECT_EQ(Tree->Selected(), Tree->Items().GetFirstNode());
    EXPECT_EQ(Page->PageControl_Doors->currentIndex(), 0);
    EXPECT_EQ(Page->Panel_Door_Header->EndColor(), TColor(0xC8A877));
    EXPECT_FALSE(Page->Btn_Save_Door->isEnabled());
    TTestWindow::SavePng(Form.get(), "doors_page");

    // The opening times of A pasted into B wait for the save; hiding the page saves them
    // before the doors' change flags go out.
    TDoor* a = MainClass->Doors().Find_Door({}, A);
    TBytes times(560, 0);
    // A day takes 8 bytes, so day 2 starts at byte 16. Bytes 18 and 19 give 0x01E0 = 480, bytes 22
    // and 23 give 0x03FC = 1020.
    times[2 * 8 + 2] = 0x01; // window 0, Wednesday: 08:00 (480) ~ 17:00 (1020)
    times[2 * 8 + 3] = 0xE0;
    times[2 * 8 + 6] = 0x03;
    times[2 * 8 + 7] = 0xFC;
    // Set in memory only. The copy below takes the times from the loaded door, so A does not have
    // to be saved first.
    a->Opening_Times.From_Bytes(times);
    Select(Node(A));
    Key(Qt::Key_C, Qt::ControlModifier);
    Select(Node(B));
    Menu(Page->MenuItem_Saatleri_Yapistir);
    ASSERT_TRUE(Page->Btn_Save_Door->isEnabled());
    QStringList seen;
    // Stands in for the listener that is told of changed doors. It loads the table afresh at that
    // very moment, so it sees whether B's new times have already been written.
    Form->Links.Reports_Kapi_Agacini_Yukle = [&] {
        TDoors fresh(&DB());
        fresh.Load_Doors(nullptr, QString(), 0);
        seen << (fresh.Find_Door({}, B)->Opening_Times.To_Bytes() == times ? "saved" : "unsaved");
    };
    Form->Ana_Menuyu_Goster();
    // One entry means the listener was called once, and "saved" that the row was there by then.
    EXPECT_EQ(seen, QStringList{"saved"});
    EXPECT_FALSE(Page->Btn_Save_Door->isEnabled());
    // The flag is cleared once the change has been passed on.
    EXPECT_FALSE(Page->Doors_Changed);
}

// Stores one match for each of the three trees before the page opens: B by its description, a
// group and a person by their names. The organisation "Firma" does not match and must not be
// listed.
TEST_P(TFormDoorsTest, SearchListsEachTreeInItsOwnSectionAndHeadersDoNothing)
{
    // one access group and one person that match besides the door
    TAccessGroups groups(&DB());
    TAccessGroups::TAccessGroup* g = nullptr;
    groups.Add_Node(nullptr, g, nullptr);
    g->Group_Type = TAccessGroups::gtAccessGroup;
    g->Info.Display_Name = "Zeta Grup";
    ASSERT_TRUE(groups.Save_Group(g));
    TPersoneller persons(&DB());
    TPersoneller::TPersonel* org = nullptr;
    persons.Add_Node(nullptr, org, nullptr);
    org->Group_Type = TPersoneller::gtOrganizasyon;
    org->Display_Name = "Firma";
    ASSERT_TRUE(persons.Save_Person(org, true));
    TPersoneller::TPersonel* p = nullptr;
    persons.Add_Node(org, p, nullptr);
    p->Group_Type = TPersoneller::gtPerson;
    p->Display_Name = "Zeta Kişi";
    p->Ad = "Zeta";
    p->Soyad = "Kişi";
    ASSERT_TRUE(persons.Save_Person(p, true));
    TDoors doors(&DB());
    doors.Load_Doors(nullptr, QString(), 0);
    TDoor* b = doors.Find_Door({}, B);
    b->Description = "zeta kanadı";
    ASSERT_TRUE(doors.Save_Door(b));
    Open();

    // A header takes three lines, so with "ZETA" the entries are at 3, 7 and 11, the indexes
    // clicked further down. A tree without a match gets no header: "10.0.0" gives four lines in
    // all. Matching ignores case, and blanks alone find nothing instead of everything.
    struct TCase
    {
        QString Typed;
        QStringList Lines;
        QString Count;
    } const cases[] = {
        {"ZETA",
         {QString(70, '-'), ">>>                         KAPI GRUPLARI                          <<<", QString(70, '-'),
          Line("B", "Açıklama (zeta kanadı)"), QString(70, '-'),
          ">>>                         GEÇİŞ GRUPLARI                         <<<", QString(70, '-'), "Zeta Grup",
          QString(70, '-'), ">>>                            KİŞİLER                             <<<", QString(70, '-'),
          "Zeta Kişi"},
         " 3 sonuç bulundu"},
        {"10.0.0", {QString(70, '-'), ">>>                         KAPI GRUPLARI                          <<<",
                    QString(70, '-'), Line("A", "IP No (10.0.0.7)")},
         " 1 sonuç bulundu"},
        {"   ", {}, " 0 sonuç bulundu"},
        {"yok böyle", {}, " 0 sonuç bulundu"},
    };
    for (const TCase& c : cases) {
        Page->Edit_SearchBoxInvokeSearch(c.Typed);
        EXPECT_EQ(Results(), c.Lines) << c.Typed.toStdString();
        EXPECT_EQ(Page->Label_Finded_Count->text(), c.Count) << c.Typed.toStdString();
    }
    for (const QString& line : Results())
        EXPECT_LE(line.size(), 70);

    // a header line leaves everything; an entry selects its node in its own tree
    Page->Edit_SearchBoxInvokeSearch("zeta");
    Select(Node(A));
    Page->ListBox_SearchClick(0);
    EXPECT_EQ(Tree->Selected(), Node(A));
    Page->ListBox_SearchClick(3);
    EXPECT_EQ(Tree->Selected(), Node(B));
    // The entry belongs to the access groups, so the page control also has to turn to that tab.
    Page->ListBox_SearchClick(7);
    EXPECT_EQ(Page->PageControl_Doors->currentIndex(), 1);
    EXPECT_EQ(Page->Tree_Access_Groups_List->Selected()->Text, "Zeta Grup");
    Page->ListBox_SearchClick(11);
    EXPECT_TRUE(Page->Panel_Person_List->isVisible());
    EXPECT_EQ(Page->Tree_Persons->Selected()->Text, "Zeta Kişi");
}

// Builds two access groups with one entry each that points to A by Code_Doors. The list names the
// group first and then the entry, in the same form as the search results.
TEST_P(TFormDoorsTest, WhereUsedListsTheAccessEntriesOfTheDoor)
{
    TAccessGroups groups(&DB());
    for (const char* name : {"Gece", "Gündüz"}) {
        TAccessGroups::TAccessGroup* g = nullptr;
        groups.Add_Node(nullptr, g, nullptr);
        g->Group_Type = TAccessGroups::gtAccessGroup;
        g->Info.Display_Name = name;
        ASSERT_TRUE(groups.Save_Group(g));
        TAccessGroups::TAccessGroup* e = nullptr;
        groups.Add_Node(g, e, nullptr);
        e->Group_Type = TAccessGroups::gtDoor;
        e->Info.Display_Name = "A";
        e->Code_Doors = A;
        ASSERT_TRUE(groups.Save_Group(e));
    }
    Open();
    Select(Node(A));
    Menu(Page->MenuItem_Kapi_Kullanildigi_Yerler);
    // mid(3) skips the three header lines.
    EXPECT_EQ(Results().mid(3), (QStringList{Line("Gece", "A"), Line("Gündüz", "A")}));
    EXPECT_EQ(Page->Label_Finded_Count->text(), " 2 sonuç bulundu");
}

// Calls the handlers directly, so the warnings are reached even where the menu would not offer the
// item. The tree grows with each successful case, which is why the count is taken anew every time.
TEST_P(TFormDoorsTest, AddsPlaceNodesWhereTheTreeAllowsAndWarnOtherwise)
{
    Open();
    TRecordingSink sink;
    struct TCase
    {
        int64_t Selected; // -1: no node selected
        // A pointer to the click handler, called on the page in the loop below.
        void (TFormDoors::*Click)();
        QString Warning, Title, Added;
    } const cases[] = {
        {-1, &TFormDoors::MenuItem_Klasor_EkleClick, "Lütfen, öncelikle bir plan ekleyiniz!", "Plan tanımlanmamış", {}},
        {A, &TFormDoors::MenuItem_Klasor_EkleClick, "Bir kapı içine klasör eklenemez!", "", {}},
        {F, &TFormDoors::MenuItem_Klasor_EkleClick, "", "", "Yeni Klasör"},
        {-1, &TFormDoors::MenuItem_Kapi_Bolgesi_EkleClick, "Lütfen, öncelikle bir plan ekleyiniz!", "Plan tanımlanmamış", {}},
        {RF, &TFormDoors::MenuItem_Kapi_Bolgesi_EkleClick,
         "İç içe geçmiş kapı grupları tanımlanamaz!\rBunun yerine kapı grupları altında klasörler oluşturabilirsiniz.", "",
         {}},
        {F, &TFormDoors::MenuItem_Kapi_Bolgesi_EkleClick, "", "", "Yeni Kapı Bölgesi"},
        {-1, &TFormDoors::MenuItem_Kapi_EkleClick, "Lütfen, öncelikle bir kapı bölgesi ekleyiniz!",
         "Kapı bölgesi tanımlanmamış", {}},
        {F, &TFormDoors::MenuItem_Kapi_EkleClick,
         "Bir kapı yalnızca kapı bölgeleri içinde bulunabilir!\rLütfen, bir kapı bölgesine veya içindeki klasörlere "
         "kapı ekleyiniz.",
         "", {}},
        // no panel has a free reader: a door without one, named by the operator
        {RF, &TFormDoors::MenuItem_Kapi_EkleClick, "", "", "Yeni Kapı"},
        {Plan, &TFormDoors::MenuItem_Plan_OlusturClick, "", "", "Yeni Plan"},
    };
    for (const TCase& c : cases) {
        sink.Messages.clear();
        const int before = Tree->Items().Count();
        // A negative code stands for no selection.
        if (c.Selected < 0)
            Tree->Deselect_All();
        else
            Select(Node(c.Selected));
        (Page->*c.Click)();
        TTestWindow::Pump();
        const std::string what = c.Added.isEmpty() ? c.Warning.toStdString() : c.Added.toStdString();
        // A refused add gives exactly one message and leaves the tree as it was; the rest of the
        // loop is for nodes really added.
        if (!c.Warning.isEmpty()) {
            ASSERT_EQ(sink.Messages.size(), 1u) << what;
            EXPECT_EQ(sink.Messages[0].Text, c.Warning) << what;
            EXPECT_EQ(sink.Messages[0].Caption, c.Title) << what;
            EXPECT_EQ(Tree->Items().Count(), before) << what;
            continue;
        }
        EXPECT_TRUE(sink.Messages.empty()) << what;
        ASSERT_EQ(Tree->Items().Count(), before + 1) << what;
        // The page selects the node it has just made, so that is how it is found.
        TTreeNode* made = Tree->Selected();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->Text, c.Added) << what;
        // the new node waits for its name, and is stored
        ASSERT_TRUE(Tree->IsEditing()) << what;
        // The typed name differs from the default by " 1", so finding it in the table proves that
        // the rename was stored and not just the first insert.
        Finish_Edit(c.Added + " 1");
        EXPECT_EQ(Text(QString("SELECT Display_Name FROM Doors WHERE Code = %1").arg(Page->Door_Of(made)->Code)),
                  c.Added + " 1")
            << what;
    }
    EXPECT_TRUE(Page->Doors_Changed);
}

// Adds doors to R2 until both readers of the panel are bound. The cases depend on each other: Ok
// twice takes reader 1 and then reader 2 without any choice in the picker, and only then is there
// none left to offer.
TEST_P(TFormDoorsTest, ADoorTakesTheReaderPickedUntilNoneIsFree)
{
    TDevicesMan man(&DB());
    TDevice panel;
    panel.Device_Name = "Panel 1";
    panel.IP_Addr = "10.0.0.9";
    panel.Port = 5000;
    panel.Device_Num = 1;
    panel.FReader_Count = 1; // two readers
    ASSERT_TRUE(man.Save_Device(panel));
    // The page works with the loaded devices, so the panel saved above has to be loaded.
    MainClass->Devices().Load_Devices(nullptr, 0);
    Open();
    // The fixture's Open does not make the picker, and without it there would be no dialog to
    // work.
    TFormDeviceSelect::Form() = new TFormDeviceSelect(*MainClass, Form.get());
    TRecordingSink sink;
    struct TCase
    {
        QPushButton* TFormDeviceSelect::*Button; // null: the picker must not show
        int Reader;                              // the reader the new door takes; -1 none added, 0 unbound
    } const cases[] = {
        {&TFormDeviceSelect::Btn_Cancel, -1},
        {&TFormDeviceSelect::Btn_No, -1},
        {&TFormDeviceSelect::Btn_Ok, 1},
        {&TFormDeviceSelect::Btn_Ok, 2},
        {nullptr, 0}, // every reader bound: "Yeni Kapı", named by the operator
    };
    for (const TCase& c : cases) {
        const int before = Tree->Items().Count();
        Select(Node(R2));
        bool shown = false;
        DriveModal<TFormDeviceSelect>([&] { Page->MenuItem_Kapi_EkleClick(); },
                                      [&](TFormDeviceSelect& Picker) {
                                          shown = true;
                                          // The last case has no button, as the picker should stay
                                          // away; shown is checked against that below.
                                          if (c.Button)
                                              QTest::mouseClick(Picker.*c.Button, Qt::LeftButton);
                                      });
        TTestWindow::Pump();
        EXPECT_EQ(shown, c.Button != nullptr) << c.Reader;
        // Cancel and No both add nothing here. For a door that already exists, No in the picker
        // takes its reader away instead.
        if (c.Reader < 0) {
            EXPECT_EQ(Tree->Items().Count(), before) << c.Reader;
            continue;
        }
        ASSERT_EQ(Tree->Items().Count(), before + 1) << c.Reader;
        TDoor* d = Page->Door_Of(Tree->Selected());
        ASSERT_TRUE(d);
        EXPECT_EQ(Scalar(QString("SELECT Reader_Num FROM Doors WHERE Code = %1").arg(d->Code)), c.Reader);
        if (c.Reader > 0) {
            EXPECT_EQ(Scalar(QString("SELECT Code_Devices FROM Doors WHERE Code = %1").arg(d->Code)),
                      MainClass->Devices().Devices[0]->Code);
            EXPECT_FALSE(d->Reader_Name.isEmpty());
            // A door with a reader takes the reader's name and is ready at once, while one without
            // a reader opens its name for editing.
            EXPECT_EQ(d->Display_Name, d->Reader_Name);
            EXPECT_FALSE(Tree->IsEditing());
        } else {
            EXPECT_EQ(d->Display_Name, "Yeni Kapı");
            EXPECT_EQ(d->Code_Devices, 0);
            EXPECT_TRUE(Tree->IsEditing());
        }
    }
}

// Renames by F2 and compares node and table. The second case falls back to the "Okuyucu A" seeded
// on the door, which the first rename did not touch, as no device record stands behind panel 500.
TEST_P(TFormDoorsTest, RenamingTrimsAndFillsEmptyNames)
{
    Open();
    struct TCase
    {
        int64_t Code;
        QString Typed, Expected;
    } const cases[] = {
        {A, "  Ana Giriş ", "Ana Giriş"},
        {A, "   ", "Okuyucu A"}, // a door takes its reader's name
        {RF, "", "Kapı Bölgesi"},
    };
    for (const TCase& c : cases) {
        Select(Node(c.Code));
        Key(Qt::Key_F2);
        Finish_Edit(c.Typed);
        EXPECT_EQ(Node(c.Code)->Text, c.Expected);
        EXPECT_EQ(Text(QString("SELECT Display_Name FROM Doors WHERE Code = %1").arg(c.Code)), c.Expected);
    }
}

// Follows a new door name into the grid, the loaded device, the stored device and the door's own
// row, then saves the device. As that save copies reader names to the doors, a reader still called
// "Reader-2" would undo the operator's name.
TEST_P(TFormDoorsTest, RenamingADoorRenamesItsReaderSoADeviceSaveKeepsTheName)
{
    Seed_Device("Panel 1", "10.0.0.9");
    // Must precede the next line, which keeps a reference to the loaded record; another load could
    // leave that reference without its object.
    MainClass->Devices().Load_Devices(nullptr, 0);
    TDevice& panel = *MainClass->Devices().Devices[0];
    // Binds A to reader 2 of the seeded panel directly in the table, before Open loads the doors.
    Exec(QString("UPDATE Doors SET Code_Devices = %1, Reader_Num = 2, Reader_Name = 'Reader-2' WHERE Code = %2")
             .arg(panel.Code)
             .arg(A));
    Open();
    Select(Node(A));
    TTarnGrid* grid = Page->Grid_Door_List;
    // Column 1 of the grid is the door's name and column 3 its reader.
    const int row = TModelViews::Find_Row(*grid, Node(A));
    ASSERT_GE(row, 1);
    EXPECT_EQ(grid->Cells(3, row), "Reader-2");
    Key(Qt::Key_F2);
    Finish_Edit("Ana Giriş");
    // the door grid names the renamed reader at once ("Kullanılan Okuyucu")
    EXPECT_EQ(grid->Cells(1, row), "Ana Giriş");
    EXPECT_EQ(grid->Cells(3, row), "Ana Giriş");
    TTestWindow::SavePng(Page->TabSheet_Door_List, "doors_renamed_reader");
    // One reading for both device records: the one in memory and the one loaded afresh from the
    // table.
    const auto reader2 = [](const TDevice& D) { return D.Device_Info.Panel_Info.Readers.Reader(2)->Name(); };
    EXPECT_EQ(reader2(panel), "Ana Giriş"); // the devices page's record
    TDevicesMan stored(&DB());
    stored.Load_Devices(nullptr, 0);
    EXPECT_EQ(reader2(*stored.Devices[0]), "Ana Giriş");
    EXPECT_EQ(Text(QString("SELECT Reader_Name FROM Doors WHERE Code = %1").arg(A)), "Ana Giriş");

    // a device save carries the reader names into the doors (as every synchronisation
    // does): the operator's name stays
    ASSERT_TRUE(MainClass->Devices().Save_Device(panel));
    EXPECT_EQ(Text(QString("SELECT Display_Name FROM Doors WHERE Code = %1").arg(A)), "Ana Giriş");
    EXPECT_EQ(Node(A)->Text, "Ana Giriş");
}

// Deletes region R twice, answered first with No and then with Yes. Only the second may remove the
// region with its doors and their rows in Logs.
TEST_P(TFormDoorsTest, DeleteAsksFirstAndRemovesTheBranchWithItsPassages)
{
    Exec(QString("INSERT INTO Logs (Code_Doors, Door_Name, Indeks) VALUES (%1, 'A', 1)").arg(A));
    Open();
    TRecordingSink sink;
    sink.Answers = {IDNO};
    Select(Node(R));
    Key(Qt::Key_Delete);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "\"R\" ve altındaki tüm kayıtlar, geçiş kayıtlarıyla birlikte silinsin mi?");
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Doors WHERE Code = %1").arg(A)), 1);
    EXPECT_TRUE(Node(R));

    // a copied door and a search result inside the branch outlive it harmlessly
    Select(Node(A));
    // Puts a node into the clipboard and a result into the list that the delete is about to
    // remove.
    Key(Qt::Key_C, Qt::ControlModifier);
    Page->Edit_SearchBoxInvokeSearch("A");
    Select(Node(R));
    sink.Answers = {IDYES};
    Key(Qt::Key_Delete);
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Doors WHERE Code IN (%1, %2, %3)").arg(R).arg(A).arg(B)), 0);
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Logs WHERE Code_Doors = %1").arg(A)), 0);
    EXPECT_EQ(Node_Named("R"), nullptr);
    // Plan held F and R in that order, so with R gone the selection goes back to F.
    EXPECT_EQ(Tree->Selected(), Node(F)); // the last child: the previous one
    const int nodes = Tree->Items().Count();
    Select(Node(R2));
    // Pasting and clicking an earlier result may neither add a node nor move the selection, though
    // what they refer to is gone.
    Key(Qt::Key_V, Qt::ControlModifier);
    Page->ListBox_SearchClick(3);
    EXPECT_EQ(Tree->Items().Count(), nodes);
    EXPECT_EQ(Tree->Selected(), Node(R2));
}

// The cases form one chain on the children of R2: from D1 D2 D3 D4, deleting D2 leaves D1 D3 D4,
// then D4 leaves D1 D3, then D1 leaves D3 alone, whose delete goes up to R2. Reordering them
// changes the expected neighbours.
TEST_P(TFormDoorsTest, AfterADeleteTheNextNodeFollowsTheSiblingRule)
{
    TDoors doors(&DB());
    // The list is loaded to get R2 as a parent; the four doors are stored before the page opens.
    doors.Load_Doors(nullptr, QString(), 0);
    TDoor* r2 = doors.Find_Door({}, R2);
    for (const char* name : {"D1", "D2", "D3", "D4"})
        Add_Door(doors, r2, TDoors::gtDoor, name, 0, 0);
    Open();
    TRecordingSink sink; // every question answered Yes
    struct TCase
    {
        QString Deleted, Next; // empty Next: nothing selected
    } const cases[] = {
        {"D2", "D3"},    // not the first: the next sibling
        {"D4", "D3"},    // the last: the previous one
        {"D1", "D3"},    // the first of two: the next one
        {"D3", "R2"},    // the only child: the parent
        {"Plan2", "Plan"}, // a top-level node: none, and the focused tree takes its first node
    };
    for (const TCase& c : cases) {
        Select(Node_Named(c.Deleted));
        Menu(Page->MenuItem_Sil);
        EXPECT_EQ(Node_Named(c.Deleted), nullptr) << c.Deleted.toStdString();
        EXPECT_EQ(Tree->Selected() ? Tree->Selected()->Text : QString(), c.Next) << c.Deleted.toStdString();
    }
}

// Sets the direction on the region and checks the doors below it in the table. The folder RF lies
// in the same region but keeps 0, since a direction is for doors only.
TEST_P(TFormDoorsTest, DirectionOfARegionReachesEveryDoorBelowIt)
{
    Open();
    Select(Node(R));
    // Has to run before the actions of the direction menu are read.
    Page->Update_Door_Menu(Tree->Selected());
    QList<QAction*> directions = Page->MenuItem_Kapi_Yonu->actions();
    ASSERT_EQ(directions.size(), 3);
    EXPECT_EQ(directions[1]->text(), "Giriş");
    directions[1]->trigger();
    TTestWindow::Pump();
    for (int64_t door : {A, B})
        EXPECT_EQ(Scalar(QString("SELECT Direction FROM Doors WHERE Code = %1").arg(door)), 1);
    EXPECT_EQ(Scalar(QString("SELECT Direction FROM Doors WHERE Code = %1").arg(RF)), 0);
    // Picture 7 goes with direction 1, while 6 is the one for direction 0.
    EXPECT_EQ(Node(A)->ImageIndex, 7);
}

// A copy gets a new name only where a sibling already has it: under R the copies become "A -
// Kopya" and "A - Kopya (1)", while under R2 the name "A" is free and stays.
TEST_P(TFormDoorsTest, CopiesTakeNewNamesUnderTheSameParentAndNoReader)
{
    Open();
    Select(Node(A));
    Key(Qt::Key_C, Qt::ControlModifier);
    for (int i = 0; i < 2; ++i) {
        Select(Node(B)); // pasted onto a door: before it, under the same region
        Key(Qt::Key_V, Qt::ControlModifier);
    }
    Select(Node(R2));
    Key(Qt::Key_V, Qt::ControlModifier);
    struct TCase
    {
        QString Name;
        int64_t Parent;
    } const cases[] = {{"A - Kopya", R}, {"A - Kopya (1)", R}, {"A", R2}};
    for (const TCase& c : cases) {
        // Looks for name and parent together, because "A" now exists under both R and R2.
        auto q = DB().CreateQuery(QString("SELECT Code_Parent, Code_Devices, Reader_Num, Reader_Name FROM Doors "
                                          "WHERE Display_Name = '%1' AND Code_Parent = %2")
                                      .arg(c.Name)
                                      .arg(c.Parent),
                                  true, ctOpenForwardOnly);
        ASSERT_FALSE(q->Eof()) << c.Name.toStdString();
        EXPECT_EQ(q->FieldByName("Code_Devices").AsLargeInt(), 0) << c.Name.toStdString();
        EXPECT_EQ(q->FieldByName("Reader_Num").AsInteger(), 0) << c.Name.toStdString();
        EXPECT_EQ(q->FieldByName("Reader_Name").AsString(), "") << c.Name.toStdString();
        tarnDB::DestroyDataSet(q);
        EXPECT_TRUE(Node_Named(c.Name)) << c.Name.toStdString();
    }
    // the original keeps its reader
    EXPECT_EQ(Scalar(QString("SELECT Code_Devices FROM Doors WHERE Code = %1").arg(A)), 500);
}

// First asks the rule alone for pairs of nodes, without moving anything, then makes two real
// drops. The mode comes back through the last argument and is compared only when the drop is
// allowed.
TEST_P(TFormDoorsTest, DropTableAndADropOntoTheTree)
{
    Open();
    struct TCase
    {
        int64_t Source, Target;
        bool Allowed;
        int Mode; // 3 first child, 4 before the target
    } const cases[] = {
        {Plan, R2, false, 0},  // a plan goes only next to a plan
        {A, Plan, false, 0},   // a door onto a plan
        {R, Plan, true, 3},
        {F, Plan, true, 3},    // a folder without doors
        {R, RF, false, 0},     // a region into a folder of a region
        {B, RF, true, 3},
        {F, RF, true, 3},
        {R2, F, true, 3},      // a region into a folder in no region
        {A, F, false, 0},      // a door outside any region
        {A, R2, true, 3},
        {R, R2, true, 4},      // regions stay side by side
        {RF, A, true, 4},
        {R2, A, false, 0},
    };
    for (const TCase& c : cases) {
        // Reset for each pair, so that a mode left by the previous one cannot pass for an answer.
        int mode = 0;
        EXPECT_EQ(Page->Check_Door_Drop(Node(c.Source), Node(c.Target), mode), c.Allowed)
            << c.Source << " -> " << c.Target;
        if (c.Allowed) {
            EXPECT_EQ(mode, c.Mode) << c.Source << " -> " << c.Target;
        }
    }

    // a drop of A onto R2 moves it there, in the tree and in the table
    Select(Node(R2));
    Node(R2)->Expand(false);
    // The drop moves the selected node, so A is selected last. The target point is worked out
    // after that, when the rows are in their final place.
    Select(Node(A));
    const QPoint at = Centre(Node(R2));
    Tree->DragDrop(Tree, at.x(), at.y());
    TTestWindow::Pump();
    EXPECT_EQ(Node(A)->Parent(), Node(R2));
    EXPECT_EQ(Scalar(QString("SELECT Code_Parent FROM Doors WHERE Code = %1").arg(A)), R2);
    // The door's region is stored apart from its parent and has to follow the move; here both are
    // R2.
    EXPECT_EQ(Scalar(QString("SELECT Code_Parent_Group FROM Doors WHERE Code = %1").arg(A)), R2);
    // a drop on empty space does nothing
    Select(Node(B));
    // A point 3 pixels below the room that the rows of all nodes would take. The assertion makes
    // sure that it still lies inside the visible area.
    const int below = Tree->RowHeight() * Tree->Items().Count() + 3;
    ASSERT_LT(below, Tree->viewport()->height());
    Tree->DragDrop(Tree, 5, below);
    TTestWindow::Pump();
    EXPECT_EQ(Scalar(QString("SELECT Code_Parent FROM Doors WHERE Code = %1").arg(B)), R);
}

// Moves region R with its doors to Plan2 while one of the saves must fail. The move is one unit:
// rows already written are taken back, one message is shown, and the tree is loaded again from the
// table.
TEST_P(TFormDoorsTest, AFailedSaveInsideAMoveRollsBackAndReloads)
{
    Open();
    TRecordingSink sink;
    // B's row vanished behind the page's back: its save inside the move fails
    Exec(QString("DELETE FROM Doors WHERE Code = %1").arg(B));
    Select(Node(R));
    const QPoint at = Centre(Node_Named("Plan2"));
    Tree->DragDrop(Tree, at.x(), at.y());
    TTestWindow::Pump();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Text, "Değişiklikler kaydedilemedi!");
    EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
    // nothing of the move stayed: R and A under the first plan, as the table has them
    EXPECT_EQ(Scalar(QString("SELECT Code_Parent FROM Doors WHERE Code = %1").arg(R)), Plan);
    // R was dropped onto the plan that holds R2, and the number of R2 among its siblings must also
    // be back at its stored value.
    EXPECT_EQ(Scalar(QString("SELECT Item_No FROM Doors WHERE Code = %1").arg(R2)), 0);
    ASSERT_TRUE(Node(R));
    EXPECT_EQ(Node(R)->Parent(), Node(Plan));
    // B had a node until the move. That it is missing now shows that the tree was read again and
    // not just put back.
    EXPECT_EQ(Node_Named("B"), nullptr);
}

// A direction chosen for a region while another writer holds the doors past the wait is
// told once, not once a door, and every door below shows the stored direction again;
// chosen again once free, it is stored.
TEST_P(TFormDoorsTest, ADirectionHeldOffByAnotherWriterIsToldOnceAndShowsTheStoredOne)
{
    Open();
    TRecordingSink sink;
    // Optional, so that the lock can be taken and released at chosen points of the test instead of
    // lasting to its end.
    std::optional<THeld_Write_Lock> held;
    TTarnGrid* grid = Page->Grid_Door_List;
    const int64_t doors[] = {A, B};
    // direction in the door, its picture and its grid cell, door by door
    auto shown = [&] {
        // Gives three parts per door, such as "0/6/Giriş-Çıkış": direction, picture and grid text.
        // A door with no row in the grid gives "-" for the last part.
        QStringList l;
        for (int64_t code : doors) {
            const int row = TModelViews::Find_Row(*grid, Node(code));
            l << QString("%1/%2/%3")
                     .arg(MainClass->Doors().Find_Door({}, code)->Direction)
                     .arg(Node(code)->ImageIndex)
                     .arg(row >= 0 ? grid->Cells(2, row) : "-");
        }
        return l;
    };
    // Reads the same doors from the table, to be compared with what the page shows.
    auto stored = [&] {
        QStringList l;
        for (int64_t code : doors)
            l << QString::number(Scalar(QString("SELECT Direction FROM Doors WHERE Code = %1").arg(code)));
        return l;
    };
    auto choose = [&](const QString& Direction) {
        // The region is selected again each time, since the menu works on the selected node and
        // the grid lists that region's doors.
        Select(Node(R));
        Menu(Item_Of(Page->MenuItem_Kapi_Yonu, Direction));
        TTestWindow::Pump();
    };

    Select(Node(R));
    const QStringList before = shown();
    // B, without a reader, keeps the problem picture
    EXPECT_EQ(before, (QStringList{"0/6/Giriş-Çıkış", "0/87/Giriş-Çıkış"}));
    // From here to the reset the other writer holds Doors, so the saves of the first choice cannot
    // get through.
    held.emplace(DB(), MainClass->Database(), QStringList{"Doors"});
    choose("Giriş");
    TTestWindow::SavePng(Form.get(), "doors_direction_not_saved");
    held.reset();
    ASSERT_EQ(sink.Messages.size(), 1u) << "once for the region, not once a door";
    EXPECT_EQ(sink.Messages[0].Text, "Değişiklikler kaydedilemedi!");
    EXPECT_EQ(sink.Messages[0].Caption, "Uyarı");
    // Door, picture and grid cell have all gone back to the state before the choice, which is also
    // what the table holds.
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(stored(), (QStringList{"0", "0"}));
    EXPECT_FALSE(Page->Btn_Save_Door->isEnabled()) << "nothing is left to save";
    choose("Giriş");
    EXPECT_EQ(stored(), (QStringList{"1", "1"}));
    // A changes its picture from 6 to 7 with the direction. B takes the direction as well, but
    // stays at 87 for want of a reader.
    EXPECT_EQ(shown(), (QStringList{"1/7/Giriş", "1/87/Giriş"}));
}

// Tries keys, handlers and a drop as an operator who may only look. Copying A still works, and R2
// is then selected because a paste or drop there would be allowed with the right, so only the
// missing right can stop it.
TEST_P(TFormDoorsTest, WithoutTheDoorRightNothingChangesButCopy)
{
    Login(false);
    Open();
    TRecordingSink sink;
    const int nodes = Tree->Items().Count();
    Select(Node(A));
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Page->Door_Clipboard, Node(A));
    Select(Node(R2));
    // The modifiers are spelled out as flags so that the pairs have one type and can share a list.
    for (const auto& [key, mods] : {std::pair{Qt::Key_Delete, Qt::KeyboardModifiers(Qt::NoModifier)},
                                    std::pair{Qt::Key_V, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                    std::pair{Qt::Key_X, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                    std::pair{Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier},
                                    std::pair{Qt::Key_F2, Qt::KeyboardModifiers(Qt::NoModifier)}})
        Key(key, mods);
    EXPECT_FALSE(Tree->IsEditing());
    // the menu's handlers too, even when reached without the menu hiding their items
    Page->MenuItem_SilClick();
    Page->MenuItem_Plan_OlusturClick();
    Page->MenuItem_Klasor_EkleClick();
    Page->MenuItem_Kapi_EkleClick();
    Page->MenuItem_YapistirClick();
    Page->Set_Direction(2);
    // The same move of A to R2 that another test carries out with the right.
    Page->Tree_Door_ListDrop(Tree, Node(A), Node(R2));
    TTestWindow::Pump();
    EXPECT_EQ(Tree->Items().Count(), nodes);
    EXPECT_TRUE(sink.Messages.empty());
    // The eight nodes of SetUp, counted in the table as well as in the tree.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Doors"), 8);
    EXPECT_EQ(Scalar(QString("SELECT Code_Parent FROM Doors WHERE Code = %1").arg(A)), R);
    // Set_Direction(2) above must not have reached any row.
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Doors WHERE Direction <> 0")), 0);
    // Delete is hidden while copy remains, which matches what the keys did.
    Page->Update_Door_Menu(Node(R2));
    EXPECT_FALSE(Page->MenuItem_Sil->isVisible());
    EXPECT_TRUE(Page->MenuItem_Kopyala->isVisible());
}

// Runs the same menu item with and without the right to the devices page. With it, the link gets
// panel 500 and reader 1 of door A and the window changes pages; without it, neither happens.
TEST_P(TFormDoorsTest, GoingToTheDeviceGoesThroughThePageRights)
{
    for (bool devices : {true, false}) {
        Login(true, devices);
        Open();
        std::vector<std::pair<int64_t, int>> asked;
        // Takes the place of the devices page's own handler and notes what it is asked for. It is
        // set after Open, which builds the window anew in each round.
        Form->Links.Devices_Go_To_Reader = [&](int64_t Device, int32_t Reader) {
            asked.emplace_back(Device, Reader);
            return true;
        };
        Select(Node(A));
        Menu(Page->MenuItem_Cihaza_Git);
        if (devices) {
            EXPECT_EQ(asked, (std::vector<std::pair<int64_t, int>>{{500, 1}}));
            EXPECT_EQ(Form->Visible_Page(), TFormMain::pkDevices);
        } else {
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(Form->Visible_Page(), TFormMain::pkDoors);
        }
        // Ends the window before the next login, and while the list that the handler writes to
        // still exists.
        Form.reset();
    }
}

// The link is filled in by the page itself, so it is tested before it is called. The plan is
// selected first to make the jump to B visible.
TEST_P(TFormDoorsTest, OtherPagesSelectADoorThroughTheLink)
{
    Open();
    Select(Node(Plan));
    ASSERT_TRUE(Form->Links.Doors_Select_Door);
    Form->Links.Doors_Select_Door(B);
    TTestWindow::Pump();
    EXPECT_EQ(Tree->Selected(), Node(B));
    EXPECT_TRUE(Tree->hasFocus());
    // A folder cannot be added to a door, so the hidden item shows that the menu was updated for B
    // and no longer fits the plan.
    EXPECT_FALSE(Page->MenuItem_Klasor_Ekle->isVisible()); // the menu follows the door
}

// Changed devices reload the door tree behind the page; coming back shows it as it was left.
TEST_P(TFormDoorsTest, TheTreeKeepsItsOpenNodesAndSelectionWhenThePageComesBack)
{
    Open();
    // Gives the tree a mixed state, with Plan open and R and Plan2 closed, so that neither a fully
    // open nor a fully closed tree would pass afterwards.
    Node(R)->Collapse(false);
    Node(Plan)->Expand(false);
    Node(R2)->Parent()->Collapse(false);
    Select(Node(F));
    TTestWindow::Pump();
    ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkDevices));
    // Reports changed devices while another page is in front, which loads the doors again. Nodes
    // from before must not be used after this; the checks look them up by code.
    Form->Degisiklik_Bildir(Devices, TFormMain::cfDevices, nullptr);
    ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkDoors));
    TTestWindow::Pump();
    EXPECT_TRUE(Node(Plan)->Expanded());
    EXPECT_FALSE(Node(R)->Expanded());
    EXPECT_FALSE(Node(R2)->Parent()->Expanded());
    EXPECT_EQ(Tree->Selected(), Node(F));
    // The selected node has to lead to the newly loaded record, not merely carry the same text.
    EXPECT_EQ(Page->Door_Of(Tree->Selected())->Code, F);
    TTestWindow::SavePng(Form.get(), "doors_page_back");

    // a selected door that is gone leaves the first node chosen
    Select(Node(B));
    // The row stays but is marked as deleted, and the reload leaves it out. The page is in front
    // this time, so the report alone has to refresh the tree.
    Exec(QString("UPDATE Doors SET Deleted = 1 WHERE Code = %1").arg(B));
    Form->Degisiklik_Bildir(Devices, TFormMain::cfDevices, nullptr);
    TTestWindow::Pump();
    EXPECT_EQ(Node(B), nullptr);
    EXPECT_EQ(Tree->Selected(), Tree->Items().GetFirstNode());
}

// Moves the mouse over B, which has no reader, and then over A and over empty space. The balloon
// names the problem for B and must close in both other cases.
TEST_P(TFormDoorsTest, BalloonNamesADoorWithoutReader)
{
    Open();
    // The event is sent straight to the viewport, so the real pointer plays no part. Null stands
    // for a point below the last row.
    auto move = [&](TTreeNode* N) {
        const QPoint p = N ? Centre(N) : QPoint(5, Tree->RowHeight() * Tree->Items().Count() + 3);
        QMouseEvent e(QEvent::MouseMove, p, Tree->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(Tree->viewport(), &e);
        TTestWindow::Pump();
    };
    move(Node(B));
    ASSERT_TRUE(Page->Balloon_Doors->isVisible());
    EXPECT_EQ(Page->Balloon_Doors->Title(), "B isimli kapıda sorunlar var!");
    EXPECT_EQ(Page->Balloon_Doors->Text(), "Kullanılan okuyucu bildirilmemiş. Lütfen, kapıda kullanılacak olan cihaz "
                                           "ve okuyucuyu seçiniz.  \n");
    TTestWindow::SavePng(Page->Balloon_Doors, "doors_balloon");
    // The balloon opens more than 260 pixels to the right of where B's text begins, so it leaves
    // the name readable.
    EXPECT_GT(Page->Balloon_Doors->x(), Tree->viewport()->mapToGlobal(QPoint(Tree->TextLeft(Node(B)), 0)).x() + 260);
    for (TTreeNode* n : {Node(A), static_cast<TTreeNode*>(nullptr)}) {
        // Shown again in each round, so that there is a balloon for the next move to close.
        move(Node(B));
        move(n);
        EXPECT_FALSE(Page->Balloon_Doors->isVisible());
        EXPECT_EQ(Page->Balloon_Doors->Title(), "");
    }
}

// Needed here as well: without parameters for the suite the TEST_P bodies above would not run.
PORTAVO_DB_TEST_SUITE(TFormDoorsTest);
