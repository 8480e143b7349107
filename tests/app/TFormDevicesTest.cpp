#include "app/TFormDevicePassword.h"
#include "app/TFormDevices.h"
#include "app/TFormMain.h"
#include "controls/TFormBackupDelete.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnSearchBox.h"
#include "controls/TWexoHexEdit.h"
#include "core/TSearchFind.h"
#include "core/tarnStr.h"
#include "model/TDevicesMan.h"
#include "model/TMainClass.h"
#include "panel/PanelProtocol.h"
#include "platform/TMessageSink.h"
#include "sync/TDeviceCommandExecutors.h"
#include "sync/TDeviceThreads.h"
#include "sync/TDeviceWait.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"
#include "tools/panel-sim/PanelSim.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <deque>
#include <memory>
#include <vector>

namespace {

// The status picture stands at the left of column 9: green for a reached panel, red otherwise.
QColor Status_Picture_Colour(TTarnGrid* Grid, int Row)
{
    const QImage image = TTestWindow::Grab(Grid);
    const QRect cell = Grid->CellRect(9, Row);
    for (int x = cell.left() + 3; x < cell.left() + 19; ++x)
        for (int y = cell.top(); y < cell.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.saturation() > 120)
                return c;
        }
    return QColor();
}

} // namespace

class TFormDevicesTest : public TStationFixture
{
protected:
    void SetUp() override
    {
        TStationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Start_Device_Workers();
    }
    void Before_Teardown() override { Page = nullptr; }

    void Seed(const QString& Name, const QString& IP, int Port = 5000,
              const std::function<void(TDevice&)>& More = {})
    {
        Seed_Device(Name, IP, Port, More);
    }

    // The main window with the devices page shown.
    void Open()
    {
        TFormMain& f = Main();
        Page = new TFormDevices(MainClass->Devices(), &f, &f);
        f.Pages[TFormMain::pkDevices] = Page;
        f.Links.Sync_Load_Devices = [this] { ++Sync_Reloads; };
        f.resize(1280, 760);
        Show_Main();
        ASSERT_TRUE(f.Sayfa_Goster(TFormMain::pkDevices));
        TTestWindow::Pump();
        Grid = Page->Grid_DeviceList;
    }

    TDeviceList& List() { return MainClass->Devices().Devices; }
    // The list is in address order: the grid row of a device by its name.
    int Row_Of(const QString& Name)
    {
        for (int i = 0; i < List().Count(); ++i)
            if (List()[i]->Device_Name == Name)
                return i + 1;
        ADD_FAILURE() << Name.toStdString();
        return 0;
    }
    std::vector<TDevice*> Stored()
    {
        TDevicesMan man(&MainClass->Database());
        man.Load_Devices(nullptr, 0);
        Loaded = std::make_unique<TDeviceList>();
        Loaded->Assign(man.Devices);
        std::vector<TDevice*> out;
        for (int i = 0; i < Loaded->Count(); ++i)
            out.push_back((*Loaded)[i]);
        return out;
    }

    QWidget* Editor(int Col) const { return Grid->GridColumns()[Col].Properties.CellProperties.Control(); }
    // Opens the cell's editor with F2, types Text over its content and closes it with Enter.
    void Edit_Cell(int Col, const QString& Text) { Edit_Grid_Cell(Grid, Col, Text); }
    void Choose_Model(int Code)
    {
        ASSERT_TRUE(TTestWindow::Focus(Grid));
        Grid->SetCol(4);
        Key(Qt::Key_F2);
        auto* box = qobject_cast<QComboBox*>(Editor(4));
        ASSERT_TRUE(box && box->isVisible());
        ASSERT_EQ(box->count(), 23);
        box->setCurrentIndex(Code);
        Key(Qt::Key_Return);
    }

    TFormDevices* Page = nullptr;
    TTarnGrid* Grid = nullptr;
    std::unique_ptr<TDeviceList> Loaded;
    TRecordingSink Sink;
    int Sync_Reloads = 0;
};

TEST_P(TFormDevicesTest, AddingToAnEmptyListThenEditingStoresTheRowWhenItIsLeft)
{
    Open();
    EXPECT_TRUE(Page->Panel_Device_Body->isHidden());
    ASSERT_TRUE(TTestWindow::Focus(Grid));
    Key(Qt::Key_Return);
    EXPECT_FALSE(Grid->Editable());

    Click(Page->Btn_Add_Device);
    ASSERT_EQ(List().Count(), 1);
    const QStringList first = {"Cihaz1", "0.0.0.0", "5000", TDevice::Model_Name(3), "2", "2"};
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(Grid->Cells(c, 1), first[c - 1]) << c;
    EXPECT_FALSE(Page->Panel_Device_Body->isHidden());
    EXPECT_TRUE(Page->Btn_Save_Device->isEnabled());
    EXPECT_EQ(List()[0]->Code, 0); // reaches the database at its first store

    // a second device goes in front of the current row; the first is stored meanwhile
    Click(Page->Btn_Add_Device);
    ASSERT_EQ(List().Count(), 2);
    EXPECT_EQ(Grid->Cells(1, 1), "Cihaz2");
    EXPECT_EQ(Grid->Cells(1, 2), "Cihaz1");
    EXPECT_GT(List()[1]->Code, 0);

    Grid->SetRow(1);
    List()[0]->Device_Version = "9.99";
    Grid->SetCells(7, 1, "9.99");
    Edit_Cell(1, "Giriş Kapısı");
    Edit_Cell(2, "127.0.0.1");
    Edit_Cell(3, "5123");
    Choose_Model(21);
    EXPECT_EQ(List()[0]->Code, 0);
    ASSERT_TRUE(TTestWindow::Focus(Grid));
    Key(Qt::Key_Down); // leaving the row applies and stores it
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_EQ(Grid->Cells(5, 1), "8");
    EXPECT_EQ(Grid->Cells(6, 1), "8");
    EXPECT_EQ(Grid->Cells(7, 1), "9.99"); // the stored version stays
    const TDevice& d = *List()[0];
    EXPECT_GT(d.Code, 0);
    EXPECT_FALSE(d.Changed);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    const TDevice* s = stored[0]->Code == d.Code ? stored[0] : stored[1];
    EXPECT_EQ(s->Device_Name, "Giriş Kapısı");
    EXPECT_EQ(s->IP_Addr, "127.0.0.1");
    EXPECT_EQ(s->Port, 5123);
    EXPECT_EQ(s->Device_Model, 21);
    EXPECT_EQ(s->FRelay_Count, 8);
    EXPECT_EQ(s->Device_Version, "9.99");
    TTestWindow::SavePng(Form.get(), "devices_page_added");
}

// The devices held off by another writer past the wait: the new device's store is
// told as failed, the row keeps what was typed, still changed, and the next press
// stores it once they are free.
TEST_P(TFormDevicesTest, AStoreHeldOffByAnotherWriterIsToldAndTheRowKeepsWhatWasTyped)
{
    Open();
    Click(Page->Btn_Add_Device);
    ASSERT_EQ(List().Count(), 1);
    Edit_Cell(1, "Giriş Kapısı");
    Edit_Cell(2, "127.0.0.1");
    {
        const THeld_Write_Lock held(DB(), MainClass->Database(), {"Devices"});
        Click(Page->Btn_Save_Device);
        TTestWindow::SavePng(Form.get(), "devices_page_not_saved");
    }
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, "Değişiklikler kaydedilemedi!");
    EXPECT_EQ(Sink.Messages[0].Caption, "Uyarı");
    const TDevice& d = *List()[0];
    EXPECT_EQ(d.Code, 0);
    EXPECT_TRUE(d.Changed);
    EXPECT_EQ(d.Device_Name, "Giriş Kapısı");
    EXPECT_EQ(Grid->Cells(1, 1), "Giriş Kapısı");
    EXPECT_EQ(Grid->Cells(2, 1), "127.0.0.1");
    EXPECT_TRUE(Page->Btn_Save_Device->isEnabled());
    EXPECT_TRUE(Stored().empty());

    Click(Page->Btn_Save_Device);
    EXPECT_EQ(Sink.Messages.size(), 1u);
    EXPECT_GT(d.Code, 0);
    EXPECT_FALSE(d.Changed);
    EXPECT_FALSE(Page->Btn_Save_Device->isEnabled());
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->Device_Name, "Giriş Kapısı");
    EXPECT_EQ(stored[0]->IP_Addr, "127.0.0.1");
}

// Another writer holds the devices past the wait through a whole action: however many
// stores the action makes (every panel of a batch; the row before a reading, after it and
// once more; the row before a deletion's question and again after it), the operator is
// told once, and a deletion held off is told as failed. What the panels gave stays on
// screen, still changed, and is stored once the table is free and the rows are left.
TEST_P(TFormDevicesTest, AnActionWhoseStoresAllFailIsToldOnce)
{
    const auto unknown = [](TDevice& d) { d.Set_Model(0, TDevice::Model_Name(0), true); };
    for (const char* name : {"A", "B", "C"}) {
        PanelSim& s = Sim();
        Seed(name, "127.0.0.1", s.TcpPort(), unknown);
    }
    Open();
    const auto password = [&] {
        DriveModal<TFormDevicePassword>([&] { Click(Page->Btn_All_Device_Password); },
                                        [](TFormDevicePassword& f) { QTest::mouseClick(f.Btn_Ok, Qt::LeftButton); });
    };
    const auto edit_b = [&] {
        // the main window has the keys again after the dialog of the case before
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        Grid->SetRow(Row_Of("B"));
        TTestWindow::Pump();
        Edit_Cell(1, "B kapısı");
    };
    const auto remove = [&] { Click(Page->Btn_Del_Device); };
    const QString not_saved = "Değişiklikler kaydedilemedi!";
    const QString question = "Bu cihazı gerçekten silmek istiyor musunuz?";
    const struct
    {
        const char* Name;
        std::function<void()> Before, Act;
        std::deque<int> Answers; // to the boxes in turn
        QStringList Told;
        const char* Png;
    } cases[] = {
        {"detect", {}, [&] { Click(Page->Btn_Devices_Detect); }, {}, {not_saved}, "devices_page_batch_not_saved"},
        {"card password", {}, password, {}, {not_saved}, nullptr},
        {"read settings of an edited row", edit_b, [&] { Click(Page->Btn_Load_Device); }, {}, {not_saved},
         "devices_page_read_not_saved"},
        {"declined deletion of an edited row", edit_b, remove, {IDOK, IDNO}, {not_saved, question}, nullptr},
        {"deletion of an edited row", edit_b, remove, {IDOK, IDYES}, {not_saved, question, "Cihaz silinemedi!"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // the panels' facts differ from the stored rows: the model is unknown again
        for (TDevice* s : Stored()) {
            EXPECT_EQ(s->Device_Model, 0);
            EXPECT_TRUE(s->Description.isEmpty());
        }
        if (c.Before)
            c.Before();
        Sink.Messages.clear();
        Sink.Answers = c.Answers;
        {
            const THeld_Write_Lock held(DB(), MainClass->Database(), {"Devices"});
            c.Act();
            if (c.Png)
                TTestWindow::SavePng(Form.get(), c.Png);
        }
        EXPECT_TRUE(Form->Panel_MainForm->isEnabled()); // the menus are back
        QStringList told;
        for (const auto& m : Sink.Messages)
            told << m.Text;
        EXPECT_EQ(told, c.Told);
        // nothing reached the table; what the action gave is kept to be stored
        ASSERT_EQ(List().Count(), 3);
        for (TDevice* s : Stored()) {
            EXPECT_EQ(s->Device_Model, 0) << s->Device_Name.toStdString();
            EXPECT_TRUE(s->Description.isEmpty()) << s->Device_Name.toStdString();
            EXPECT_FALSE(s->Device_Name.startsWith("B ")) << s->Device_Name.toStdString();
        }
        bool any = false;
        for (int i = 0; i < List().Count(); ++i)
            any = any || List()[i]->Changed;
        EXPECT_TRUE(any);
        EXPECT_EQ(Page->Btn_Save_Device->isEnabled(), Page->Device_Of_Row(0)->Changed);

        // once free, leaving each row stores it without a word, the last one as the page is left
        for (int r = 1; r <= List().Count(); ++r) {
            Grid->SetRow(r);
            TTestWindow::Pump();
        }
        Page->Commit_Edits();
        EXPECT_EQ(Sink.Messages.size(), size_t(c.Told.size()));
        for (int i = 0; i < List().Count(); ++i) {
            const TDevice& d = *List()[i];
            EXPECT_FALSE(d.Changed) << i;
            const auto s = Stored_Device(d.Device_Name);
            EXPECT_EQ(s->Device_Model, d.Device_Model) << i;
            EXPECT_EQ(s->Description, d.Description) << i;
        }
        // back to unknown models and no state for the next case
        TDevicesMan man(&MainClass->Database());
        for (int i = 0; i < List().Count(); ++i) {
            TDevice& d = *List()[i];
            unknown(d);
            d.Description.clear();
            d.Status = 0;
            if (d.Device_Name.startsWith("B "))
                d.Device_Name = "B";
            ASSERT_TRUE(man.Save_Device(d));
            Grid->SetCells(1, i + 1, d.Device_Name);
            Page->Show_Panel_Model(&d);
        }
    }
}

// The settings below the grid are closed only while a cell editor is open: a double click
// opens the model list, a closed editor or a column without one leaves them usable.
TEST_P(TFormDevicesTest, SettingsStayUsableOutsideAnOpenCellEditor)
{
    Seed("Kapı", "10.0.0.1");
    Open();
    QWidget* body = Page->Panel_Device_Body;
    ASSERT_TRUE(body->isVisible());
    Edit_Cell(1, "Ana Kapı");
    EXPECT_FALSE(Grid->CellEditing());
    EXPECT_TRUE(body->isEnabled());
    EXPECT_TRUE(Grid->hasFocus());

    // a double click on "Cihaz Modeli" opens its list, and the settings wait meanwhile
    QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(4, 1).center());
    TTestWindow::Pump();
    auto* box = qobject_cast<QComboBox*>(Editor(4));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->count(), 23);
    EXPECT_FALSE(body->isEnabled());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(body->isEnabled());

    // the columns the row never takes back open no editor, by F2 or by a double click
    for (int col : {5, 6, 7, 9}) {
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(col, 1).center());
        TTestWindow::Pump();
        ASSERT_TRUE(TTestWindow::Focus(Grid)) << col;
        Key(Qt::Key_F2);
        EXPECT_FALSE(Grid->CellEditing()) << col;
        EXPECT_TRUE(body->isEnabled()) << col;
        QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(col, 1).center());
        TTestWindow::Pump();
        EXPECT_FALSE(Grid->CellEditing()) << col;
        EXPECT_TRUE(body->isEnabled()) << col;
        QWidget* editor = Editor(col);
        EXPECT_TRUE(!editor || !editor->isVisible()) << col;
    }

    EXPECT_EQ(List()[0]->Device_Name, "Ana Kapı");
}

TEST_P(TFormDevicesTest, OnlyAnAddressOrPortChangeTellsTheOtherPagesOnceOnHiding)
{
    Seed("Kapı", "10.0.0.1");
    Open();
    ASSERT_EQ(List().Count(), 1);
    Grid->SetRow(1);
    Edit_Cell(1, "Yeni Ad");
    EXPECT_TRUE(List()[0]->Changed);
    EXPECT_TRUE(Page->Btn_Save_Device->isEnabled());
    EXPECT_FALSE(Page->Devices_Changed());

    struct
    {
        int Col;
        const char* Text;
    } const rows[] = {{3, "5001"}, {2, "10.0.0.2"}};
    for (const auto& r : rows) {
        Page->Btn_Save_DeviceClick();
        Form->Ana_Menuyu_Goster();
        Sync_Reloads = 0;
        ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkDevices));
        ASSERT_FALSE(Page->Devices_Changed());
        Edit_Cell(r.Col, r.Text);
        EXPECT_TRUE(Page->Devices_Changed()) << r.Col;
        Form->Ana_Menuyu_Goster();
        Form->Ana_Menuyu_Goster();
        EXPECT_EQ(Sync_Reloads, 1) << r.Col;
    }
    // Ctrl+S stores an edit whose editor was closed in place, without leaving the row
    ASSERT_TRUE(Form->Sayfa_Goster(TFormMain::pkDevices));
    Edit_Cell(1, "Son Ad");
    EXPECT_EQ(List()[0]->Device_Name, "Son Ad");
    EXPECT_TRUE(Page->Btn_Save_Device->isEnabled());
    QTest::keyClick(Grid, Qt::Key_S, Qt::ControlModifier);
    TTestWindow::Pump();
    EXPECT_FALSE(List()[0]->Changed);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->Device_Name, "Son Ad");
    EXPECT_EQ(stored[0]->IP_Addr, "10.0.0.2");
    EXPECT_EQ(stored[0]->Port, 5001);
}

TEST_P(TFormDevicesTest, DeletingAsksAndANeverStoredDeviceOnlyLeavesTheList)
{
    Seed("A", "10.0.0.1");
    Seed("B", "10.0.0.2");
    Open();
    Grid->SetRow(1);
    Sink.Answers = {IDNO, IDYES};
    Click(Page->Btn_Del_Device);
    EXPECT_EQ(List().Count(), 2);
    Click(Page->Btn_Del_Device);
    ASSERT_EQ(List().Count(), 1);
    EXPECT_EQ(Grid->Cells(1, 1), "B");
    ASSERT_EQ(Sink.Messages.size(), 2u);
    EXPECT_EQ(Sink.Messages[0].Text, "Bu cihazı gerçekten silmek istiyor musunuz?");
    EXPECT_EQ(Stored().size(), 1u);

    // a device in the list that never reached the database
    auto* fresh = new TDevice;
    fresh->Device_Name = "Taslak";
    List().Add(fresh);
    Page->Form_Hazirla();
    Grid->SetRow(2);
    Sink.Messages.clear();
    Sink.Answers = {IDYES};
    Click(Page->Btn_Del_Device);
    ASSERT_EQ(Sink.Messages.size(), 1u); // the question only, no failure
    EXPECT_EQ(List().Count(), 1);
    EXPECT_EQ(Grid->Cells(1, 1), "B");
    EXPECT_EQ(Stored().size(), 1u);

    // the last one gone: the body goes, editing keys switch editing off
    Sink.Answers = {IDYES};
    Click(Page->Btn_Del_Device);
    EXPECT_EQ(List().Count(), 0);
    EXPECT_TRUE(Page->Panel_Device_Body->isHidden());
    ASSERT_TRUE(TTestWindow::Focus(Grid));
    Key(Qt::Key_F2);
    EXPECT_FALSE(Grid->Editable());
    EXPECT_FALSE(Grid->CellEditing());
}

// The passages stored for a device go with it: the question counts them before anything is lost.
TEST_P(TFormDevicesTest, DeletingADeviceWithPassagesNamesTheirCount)
{
    Seed("Otopark Panel", "10.0.0.1");
    Seed("Bahçe", "10.0.0.2");
    const int64_t parking = Stored_Device("Otopark Panel")->Code;
    const int64_t garden = Stored_Device("Bahçe")->Code;
    const auto passages = [&](int64_t Code, int Count) {
        for (int i = 0; i < Count; ++i)
            Exec(QString("INSERT INTO Logs (Code_Devices, Reader_Num, Door_Name, Indeks, Card_Id) "
                         "VALUES (%1, 1, 'Otopark', %2, 1001)")
                     .arg(Code)
                     .arg(i + 1));
    };
    passages(parking, 19);
    passages(garden, 2);
    const QString logs = "SELECT COUNT(*) FROM Logs WHERE Code_Devices = %1";
    Open();
    Grid->SetRow(Row_Of("Otopark Panel"));
    const QString question = "\"Otopark Panel\" cihazı, 19 geçiş kaydıyla birlikte silinsin mi?";

    // No keeps the device and its passages
    Sink.Answers = {IDNO};
    Click(Page->Btn_Del_Device);
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, question);
    EXPECT_EQ(Sink.Messages[0].Caption, "Onay");
    EXPECT_EQ(List().Count(), 2);
    EXPECT_EQ(Scalar(logs.arg(parking)), 19);

    Sink.Messages.clear();
    Sink.Answers = {IDYES};
    Click(Page->Btn_Del_Device);
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, question);
    ASSERT_EQ(List().Count(), 1);
    EXPECT_EQ(Grid->Cells(1, 1), "Bahçe");
    EXPECT_EQ(Scalar(logs.arg(parking)), 0);
    EXPECT_EQ(Scalar(logs.arg(garden)), 2);

    // the other device counts only its own
    Sink.Messages.clear();
    Sink.Answers = {IDNO};
    Grid->SetRow(1);
    Click(Page->Btn_Del_Device);
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, "\"Bahçe\" cihazı, 2 geçiş kaydıyla birlikte silinsin mi?");
}

// The number cells store what the operator typed: every digit goes to the end and, once the
// cell is full, the oldest digit rolls out; Ctrl+A marks nothing, Backspace takes the last
// digit and Delete clears the cell.
TEST_P(TFormDevicesTest, NumberCellsStoreWhatIsTyped)
{
    Seed("Kapı", "10.0.0.1", 35261, [](TDevice& d) { d.Log_Rollback_Count = 100; });
    Open();
    struct
    {
        int Col;
        bool F2;          // the editor opened with F2; else closed again and the first digit opens it empty
        const char* Keys; // digits; A is Ctrl+A, B Backspace, D Delete
        int Stored;
    } const cases[] = {
        {3, true, "5", 52615},      // a full port rolls its oldest digit out
        {3, true, "B", 5261},
        {3, true, "80", 26180},
        {3, true, "A7", 61807},
        {3, false, "5000", 5000},
        {3, true, "B1", 5001},
        {3, true, "999999", 99999}, // the zeros rolled to the front go with them
        {3, true, "D80", 80},
        {8, true, "A12345678", 2345678},
        {8, true, "D0", 0},
    };
    const auto stored = [&](int Col) {
        const auto s = Stored();
        return s.empty() ? -1 : Col == 3 ? s[0]->Port : s[0]->Log_Rollback_Count;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "col " << c.Col << " keys " << c.Keys);
        Grid->SetRow(1);
        Grid->SetCol(c.Col);
        ASSERT_TRUE(TTestWindow::Focus(Grid));
        Key(Qt::Key_F2);
        if (!c.F2) {
            Key(Qt::Key_Escape);
            ASSERT_FALSE(Grid->CellEditing());
        }
        Sink.Beeps.clear();
        for (const char* k = c.Keys; *k; ++k) {
            if (*k == 'A')
                Key(Qt::Key_A, Qt::ControlModifier);
            else if (*k == 'B')
                Key(Qt::Key_Backspace);
            else if (*k == 'D')
                Key(Qt::Key_Delete);
            else
                Key_Clicks(QString(QChar(*k)));
        }
        ASSERT_TRUE(Grid->CellEditing());
        if (&c == cases) // the rolled port, as the operator sees it
            TTestWindow::SavePng(Form.get(), "devices_port_rolled");
        EXPECT_TRUE(Sink.Beeps.empty());
        Key(Qt::Key_Return);
        EXPECT_EQ(Grid->Cells(c.Col, 1), QString::number(c.Stored));
        QTest::keyClick(Grid, Qt::Key_S, Qt::ControlModifier);
        TTestWindow::Pump();
        EXPECT_EQ(stored(c.Col), c.Stored);
    }
}

TEST_P(TFormDevicesTest, SearchListsAddressHitsAndAReaderHitSelectsDeviceAndReader)
{
    Seed("Ön Kapı", "10.0.0.5");
    Seed("Depo", "172.16.3.4", 5000,
         [](TDevice& d) { d.Device_Info.Panel_Info.Readers.Reader(2)->Set_Reader_Name("Arka Giriş"); });
    Seed("Otopark", "10.0.9.9");
    Open();
    int shown_reader = -2;
    Page->Panel_Device.Show_Page = [&](int Reader) { shown_reader = Reader; };

    ASSERT_TRUE(TTestWindow::Focus(Page->Edit_SearchBox));
    QTest::keyClicks(Page->Edit_SearchBox, "10.0");
    ASSERT_TRUE(Eventually([&] { return Page->ListBox_Search->count() > 0; }));
    QStringList items;
    for (int i = 0; i < Page->ListBox_Search->count(); ++i)
        items << Page->ListBox_Search->item(i)->text();
    EXPECT_EQ(items, QStringList({tarnStr::Sola_Yanastir("Ön Kapı", 16, u' ') + "-> IP No (10.0.0.5)",
                                  tarnStr::Sola_Yanastir("Otopark", 16, u' ') + "-> IP No (10.0.9.9)"}));
    EXPECT_EQ(Page->Label_Finded_Count->text(), " 2 sonuç bulundu");
    TTestWindow::SavePng(Form.get(), "devices_page_search");

    Page->Edit_SearchBoxInvokeSearch("arka giriş");
    ASSERT_EQ(Page->ListBox_Search->count(), 1);
    EXPECT_EQ(Page->ListBox_Search->item(0)->text(), tarnStr::Sola_Yanastir("Depo", 16, u' ') + "-> Arka Giriş");
    Page->ListBox_SearchClick(0);
    EXPECT_EQ(Grid->Row(), Row_Of("Depo"));
    EXPECT_EQ(shown_reader, 1);

    // hiding the page frees the results' objects
    QPointer<QObject> hit = Page->ListBox_Search->item(0)->data(Qt::UserRole).value<QObject*>();
    ASSERT_TRUE(hit);
    Form->Ana_Menuyu_Goster();
    EXPECT_FALSE(hit);
    EXPECT_EQ(Page->ListBox_Search->count(), 0);
}

TEST_P(TFormDevicesTest, CopiedSettingsArePastedIntoAnotherPanel)
{
    Seed("A", "10.0.0.1", 5000, [](TDevice& d) { d.Device_Info.Panel_Info.Presentation_Card = 1234567; });
    Seed("B", "10.0.0.2");
    Open();
    EXPECT_FALSE(Page->MenuItem_Device_List_Paste->isVisible());
    ASSERT_TRUE(TTestWindow::Focus(Grid));
    Grid->SetRow(1);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(Page->MenuItem_Device_List_Paste->isVisible());
    Grid->SetRow(2);
    EXPECT_FALSE(List()[1]->Changed);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(List()[1]->Device_Info.Panel_Info.Presentation_Card, 1234567u);
    EXPECT_TRUE(List()[1]->Changed);
    EXPECT_TRUE(Page->Btn_Save_Device->isEnabled());
    Click(Page->Btn_Save_Device);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]->Device_Info.Panel_Info.Presentation_Card, 1234567u);
}

TEST_P(TFormDevicesTest, SettingsWrittenToAPanelAreReadBackAndStored)
{
    PanelSim& sim = Sim();
    Seed("Panel", "127.0.0.1", sim.TcpPort(), [](TDevice& d) {
        d.Device_Info.Panel_Info.Presentation_Card = 1234567;
        d.Device_Info.Panel_Info.Deleting_Card = 7654321;
    });
    Open();
    Grid->SetRow(1);
    Click(Page->Btn_Send_Device);
    EXPECT_GT(sim.RequestCount(), 0);
    EXPECT_EQ(Grid->Cells(9, 1), "Bağlantı kuruldu");
    EXPECT_TRUE(Form->Panel_MainForm->isEnabled()); // the menus are back

    TDevice& d = *List()[0];
    d.Device_Info.Panel_Info.Presentation_Card = 0;
    d.Device_Info.Panel_Info.Deleting_Card = 0;
    Click(Page->Btn_Load_Device);
    EXPECT_EQ(d.Device_Info.Panel_Info.Presentation_Card, 1234567u);
    EXPECT_EQ(d.Device_Info.Panel_Info.Deleting_Card, 7654321u);
    EXPECT_EQ(d.Device_Model, 10); // the panel's own type
    EXPECT_EQ(Grid->Cells(9, 1), "Bağlantı kuruldu");
    EXPECT_TRUE(Page->Devices_Changed());
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->Device_Info.Panel_Info.Presentation_Card, 1234567u);
    EXPECT_EQ(stored[0]->Device_Model, 10);
    EXPECT_EQ(stored[0]->Description, "Bağlantı kuruldu");
}

TEST_P(TFormDevicesTest, DetectShowsTheStandInPanelsModelWithItsReadersAndRelays)
{
    // the stand-in panel as it starts, and one whose type the station does not know
    PanelSim& stand_in = Sim(PanelSimFacts::Profile(1002).Device_Model);
    PanelSim& odd = Sim(4);
    PanelSimSettings type = odd.Settings();
    type.Device_Type = "PDX-16";
    odd.SetSettings(type);
    const auto unknown = [](TDevice& d) { d.Set_Model(0, TDevice::Model_Name(0), true); };
    Seed("Stand-in", "127.0.0.1", stand_in.TcpPort(), unknown);
    Seed("Odd", "127.0.0.1", odd.TcpPort(), unknown);
    Open();
    ASSERT_EQ(Grid->Cells(4, Row_Of("Stand-in")), "<Bilinmiyor>");

    Click(Page->Btn_Devices_Detect);
    // both show 16 readers and relays: the model of the panel's type, else of its reader count
    for (const char* name : {"Stand-in", "Odd"}) {
        const int row = Row_Of(name);
        EXPECT_EQ(Grid->Cells(9, row), "Bağlantı kuruldu") << name;
        EXPECT_EQ(Grid->Cells(4, row), "PNL-1616") << name;
        EXPECT_EQ(Grid->Cells(5, row), "16") << name;
        EXPECT_EQ(Grid->Cells(6, row), "16") << name;
    }
    for (const TDevice* d : Stored()) {
        EXPECT_EQ(d->Device_Model, 6) << d->Device_Name.toStdString();
        EXPECT_EQ(d->Reader_Count(), 16);
        EXPECT_EQ(d->Relay_Count(), 16);
    }

    // reading the settings of a device whose model became unknown takes it from the panel;
    // a known one stays when the panel names none
    TDevice& odd_device = *List()[Row_Of("Odd") - 1];
    for (const auto& c : {std::pair{0, 6}, std::pair{21, 21}}) {
        Grid->SetRow(Row_Of("Odd"));
        TTestWindow::Pump();
        odd_device.Set_Model(0, TDevice::Model_Name(uint8_t(c.first)), true);
        Click(Page->Btn_Load_Device);
        EXPECT_EQ(odd_device.Device_Model, c.second) << c.first;
        EXPECT_EQ(Grid->Cells(4, Row_Of("Odd")), TDevice::Model_Name(uint8_t(c.second))) << c.first;
    }
}

TEST_P(TFormDevicesTest, RelaysSwitchPerPanelAlsoWhileBusyAndTheOtherActionsAreRefused)
{
    PanelSim& a = Sim();
    PanelSim& b = Sim();
    Seed("A", "127.0.0.1", a.TcpPort());
    Seed("B", "127.0.0.1", b.TcpPort());
    Open();
    // the synchronisation panel gives the panels way for each press
    int stops = 0;
    Form->Links.Sync_Without_Run = [&](const std::function<void()>& Action) {
        ++stops;
        Action();
    };
    struct
    {
        const char* Panel;
        uint32_t A, B;
    } const presses[] = {{"A", 0xFFFF, 0}, {"B", 0xFFFF, 0xFFFF}, {"A", 0, 0xFFFF}};
    for (const auto& p : presses) {
        Grid->SetRow(Row_Of(p.Panel));
        Click(Page->Btn_Trigger_All_Relays);
        EXPECT_EQ(a.Settings().Relays_On, p.A) << p.Panel;
        EXPECT_EQ(b.Settings().Relays_On, p.B) << p.Panel;
    }
    EXPECT_EQ(stops, 3);
    EXPECT_TRUE(Sink.Messages.empty());

    // while the synchronisation panel is busy, the other actions reach no panel
    TFormBackupDelete::Is_Working() = [] { return true; };
    a.ClearRequests();
    Grid->SetRow(Row_Of("A"));
    for (QToolButton* button : {Page->Btn_Send_Device, Page->Btn_Load_Device, Page->Btn_Devices_Detect,
                                Page->Btn_All_Device_Password})
        Click(button);
    ASSERT_EQ(Sink.Messages.size(), 4u);
    for (const auto& m : Sink.Messages) {
        EXPECT_EQ(m.Text, "Cihaz ile işlem yapabilmek için öncelikle monitörlemeyi durdurunuz!");
        EXPECT_EQ(m.Caption, "Uyarı");
    }
    EXPECT_EQ(a.RequestCount(), 0);
    // the relay switch goes through: the synchronisation panel gives the panel way
    Click(Page->Btn_Trigger_All_Relays);
    EXPECT_EQ(Sink.Messages.size(), 4u);
    EXPECT_EQ(stops, 4);
    EXPECT_EQ(a.Settings().Relays_On, 0xFFFFu);
}

// Also run by the ThreadSanitizer step.
TEST_P(TFormDevicesTest, BatchInitialisesSeventyPanelsOnSixtyFourWorkers)
{
    constexpr int Count = 70;
    std::vector<PanelSim*> sims;
    for (int i = 0; i < Count; ++i) {
        PanelSim& s = Sim();
        if (i == Count - 1) {
            PanelSimFaults f;
            f.Silent = true;
            s.SetFaults(f);
        }
        sims.push_back(&s);
        Seed(QString("Panel %1").arg(i + 1), "127.0.0.1", s.TcpPort());
    }
    Open();
    ASSERT_EQ(List().Count(), Count);
    std::vector<int> waits;
    int busy_workers = 0;
    Page->OnBatchWait = [&](int Sent) {
        waits.push_back(Sent);
        busy_workers = std::max(busy_workers, DeviceThreads->Count());
    };
    Click(Page->Btn_Devices_Detect);
    EXPECT_EQ(waits, std::vector<int>({64, 70}));
    EXPECT_EQ(busy_workers, 64);
    EXPECT_TRUE(Form->Panel_MainForm->isEnabled());
    // the list is in address order: panels are told apart by their names
    int silent_row = 0;
    for (int i = 0; i < Count; ++i) {
        const TDevice& d = *List()[i];
        EXPECT_FALSE(d.Description.isEmpty()) << i;
        EXPECT_EQ(Grid->Cells(9, i + 1), d.Description) << i;
        const int number = d.Device_Name.mid(6).toInt();
        ASSERT_GE(number, 1);
        if (number == Count) {
            silent_row = i + 1;
            EXPECT_NE(d.Status, 1);
            EXPECT_NE(d.Status, 15);
            continue;
        }
        EXPECT_EQ(d.Status, 1) << i;
        EXPECT_EQ(Grid->Cells(4, i + 1), TDevice::Model_Name(10)) << i;
        EXPECT_GT(sims[size_t(number - 1)]->RequestCount(), 0) << i;
    }
    ASSERT_GT(silent_row, 0);
    if (Painted) {
        // a reached and the silent panel with their pictures
        const int ok_row = silent_row == 1 ? 2 : 1;
        Grid->SetRow(ok_row);
        TTestWindow::Pump();
        const QColor ok = Status_Picture_Colour(Grid, ok_row);
        EXPECT_GT(ok.green(), ok.red());
        Grid->SetRow(silent_row);
        TTestWindow::Pump();
        const QColor failed = Status_Picture_Colour(Grid, silent_row);
        EXPECT_GT(failed.red(), failed.green());
        TTestWindow::SavePng(Form.get(), "devices_page_batch");
    }
    // statuses are stored
    int stored_ok = 0;
    for (const TDevice* s : Stored())
        stored_ok += s->Status == 1;
    EXPECT_EQ(stored_ok, Count - 1);
}

// A command that ends after its batch stopped waiting finds its device deleted: its
// results go nowhere, and the deleted panel is not stored again. Also run by the
// ThreadSanitizer step.
TEST_P(TFormDevicesTest, BatchResultsOfADeletedDeviceAreDropped)
{
    // the command's last answer is held until the device is gone
    PanelSim& slow = Sim();
    PanelSimFaults f;
    f.Spoil = PanelSimFaults::Spoil_Held;
    f.SpoilCommand = PanelProtocol::Cmd_Log_Rollback;
    slow.SetFaults(f);
    Seed("Yavaş", "127.0.0.1", slow.TcpPort());
    Open();
    Page->Batch_Wait = 50;
    // The batch stops waiting with the command at its held step: a worker told to finish
    // before it took its command drops it, and no result would come after the delete.
    const auto held = [&slow] {
        const QList<PanelSimRequest> r = slow.Requests();
        return !r.isEmpty() && r.last().Command == PanelProtocol::Cmd_Log_Rollback;
    };
    bool under_way = false;
    Page->OnBatchWait = [&](int) { under_way = Eventually(held); };
    Click(Page->Btn_Devices_Detect);
    ASSERT_TRUE(under_way);
    ASSERT_EQ(List().Count(), 1);
    EXPECT_EQ(List()[0]->Status, 0); // not back yet
    Grid->SetRow(1);
    Sink.Answers = {IDYES};
    Click(Page->Btn_Del_Device);
    ASSERT_EQ(List().Count(), 0);
    slow.ReleaseHeldReplies();
    ASSERT_TRUE(Eventually([] { return DeviceThreads->Count() == 0; }));
    TTestWindow::Pump();
    EXPECT_TRUE(slow.WaitForReplies(slow.RequestCount()));
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(List().Count(), 0);
}

// Also run by the ThreadSanitizer step.
TEST_P(TFormDevicesTest, BatchPasswordActionSendsTheDialogsPackToEveryPanel)
{
    // no device: no dialog
    Open();
    int shown = 0;
    DriveModal<TFormDevicePassword>([&] { Click(Page->Btn_All_Device_Password); },
                                    [&](TFormDevicePassword&) { ++shown; });
    EXPECT_EQ(shown, 0);
    Form.reset();

    PanelSim& a = Sim();
    PanelSim& b = Sim();
    Seed("A", "127.0.0.1", a.TcpPort());
    Seed("B", "127.0.0.1", b.TcpPort());
    Open();
    const int result = DriveModal<TFormDevicePassword>([&] { Click(Page->Btn_All_Device_Password); },
                                                       [&](TFormDevicePassword& f) {
                                                           ++shown;
                                                           f.Check_Default_Key->click();
                                                           f.Edit_Default_Key->setText("0A0B0C0D0E0F");
                                                           QTest::mouseClick(f.Btn_Ok, Qt::LeftButton);
                                                       });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(a.Settings().Default_Key, QByteArray::fromHex("0A0B0C0D0E0F"));
    EXPECT_EQ(b.Settings().Default_Key, QByteArray::fromHex("0A0B0C0D0E0F"));
    EXPECT_TRUE(Form->Panel_MainForm->isEnabled());

    // cancelled: nothing is sent
    a.ClearRequests();
    DriveModal<TFormDevicePassword>([&] { Click(Page->Btn_All_Device_Password); },
                                    [&](TFormDevicePassword& f) { QTest::mouseClick(f.Btn_Cancel, Qt::LeftButton); });
    EXPECT_EQ(a.RequestCount(), 0);
    EXPECT_TRUE(Form->Panel_MainForm->isEnabled());
}

PORTAVO_DB_TEST_SUITE(TFormDevicesTest);

// ---------------------------------------------------------------- the password dialog

TEST(TFormDevicePassword, PackHoldsWhatTheBoxesChoose)
{
    TTestWindow window;
    TFormDevicePassword f(&window);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // the key edit starts with the station's card-key setting
    EXPECT_EQ(f.Edit_Default_Key->text(), TPanelDeviceInfo::Default_Card_Key());
    EXPECT_FALSE(f.Edit_Device_Password->isEnabled());
    EXPECT_FALSE(f.Edit_Default_Key->isEnabled());
    TTestWindow::SavePng(&f, "devices_password_dialog");

    const auto record = [](std::initializer_list<uint8_t> Value) {
        TBytes r{0, uint8_t(Value.size())};
        // room first: GCC 12 takes the growth of a vector made from a list for a write past its end
        r.reserve(r.size() + Value.size());
        r.insert(r.end(), Value);
        return r;
    };
    const auto join = [](std::initializer_list<TBytes> Parts) {
        TBytes r;
        for (const TBytes& p : Parts)
            r.insert(r.end(), p.begin(), p.end());
        return r;
    };
    struct
    {
        bool Password;
        const char* Old;
        const char* New;
        bool Key;
        const char* Hex;
        TBytes Pack;
    } const rows[] = {
        // two false Booleans, each a one-byte record
        {false, "", "", false, "", join({record({0}), record({0})})},
        // a 4-digit key is brought to 6 bytes with zeros at the end
        {false, "", "", true, "1A2B", join({record({0}), record({1}), record({0x1A, 0x2B, 0, 0, 0, 0})})},
        // passwords as 8-byte numbers, their characters from the highest byte on
        {true, "1234", "AB", false, "",
         join({record({1}), record({'1', '2', '3', '4', 0, 0, 0, 0}), record({'A', 'B', 0, 0, 0, 0, 0, 0}),
               record({0})})},
    };
    for (const auto& r : rows) {
        f.Check_Device_Password->setChecked(r.Password);
        f.Edit_Old_Device_Password->setText(r.Old);
        f.Edit_Device_Password->setText(r.New);
        f.Check_Default_Key->setChecked(r.Key);
        f.Edit_Default_Key->setText(r.Hex);
        EXPECT_EQ(f.Get_Pack(), r.Pack) << r.Old << r.Hex;
    }
}

TEST(TFormDevicePassword, PasswordEditsDropSpacesAndEscapeCloses)
{
    TTestWindow window;
    TFormDevicePassword f(&window);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.Check_Device_Password->click();
    ASSERT_TRUE(f.Edit_Device_Password->isEnabled());
    ASSERT_TRUE(TTestWindow::Focus(f.Edit_Device_Password));
    QTest::keyClicks(f.Edit_Device_Password, "ab c d");
    EXPECT_EQ(f.Edit_Device_Password->text(), "abcd");
    EXPECT_EQ(f.Edit_Device_Password->echoMode(), QLineEdit::Password);
    QTest::keyClicks(f.Edit_Device_Password, "efghijk");
    EXPECT_EQ(f.Edit_Device_Password->text(), "abcdefgh"); // at most 8
    QTest::keyClick(f.Edit_Device_Password, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
}
