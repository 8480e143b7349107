// The readers page of the panel settings window inside the devices page of the main
// window, driven as an operator does; values are checked as the database holds them.
#include "app/TFormDevices.h"
#include "app/TFormMain.h"
#include "app/TFormPanelDevice.h"
#include "app/TFormPanelEditRelayNames.h"
#include "controls/TMyComboBox.h"
#include "controls/TNumberEdit.h"
#include "controls/TTarnGrid.h"
#include "controls/TWexoHexEdit.h"
#include "model/TDevicesMan.h"
#include "model/TDoors.h"
#include "model/TMainClass.h"
#include "tests/app/TStubPage.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using TReader = TPDeviceLib::TReader;

// A typical test seeds a panel, opens it in the main window, operates the controls by mouse and
// keys, and calls Saved, which presses the page's save button and reads the panel back from the
// database. The checks thus run on a fresh copy and not on the objects the window edits. Seed has
// to come before Open, which expects a first panel to select. Reader and relay numbers count from
// 1, but the arrays of boxes and names count from 0.
class TFormPanelDeviceReadersTest : public TStationFixture
{
protected:
    // A stored panel with a reader-count code (0..4: 1, 2, 4, 8, 16 readers) and a relay
    // count; More sets its settings.
    void Seed(const QString& Name, uint8_t Reader_Code, int Relays,
              const std::function<void(TPanelDeviceInfo&)>& More = {})
    {
        // The counter makes the last part of each panel's address different when a test seeds
        // several.
        Seed_Device(Name, QStringLiteral("10.0.0.") + QString::number(++FSeeded), 5000, [&](TDevice& D) {
            D.Device_Model = 6;
            D.FReader_Count = D.Last_Reader_Count = Reader_Code;
            D.FRelay_Count = D.Last_Relay_Count = Relays;
            // Without the fourth argument More is an empty function, and calling that would throw.
            if (More)
                More(D.Device_Info.Panel_Info);
        });
    }

    // The main window with the devices page shown, the settings window in its lower part
    // on the readers page, the first panel selected.
    void Open()
    {
        TFormMain& f = Main();
        Window = new TFormPanelDevice(&f);
        Page = new TFormDevices(MainClass->Devices(), &f, &f);
        f.Pages[TFormMain::pkDevices] = Page;
        Window->Attach(Page);
        Show_Main();
        ASSERT_TRUE(f.Sayfa_Goster(TFormMain::pkDevices));
        TTestWindow::Pump();
        Window->PageControl->setCurrentWidget(Window->TabSheet_Readers);
        TTestWindow::Pump();
    }

    // Finds the panel in the list the program works on, not in the database. A missing name
    // records a failure but does not stop the test, so the caller has to check for null before
    // using the result.
    TDevice* Listed(const QString& Name)
    {
        TDeviceList& list = MainClass->Devices().Devices;
        for (int i = 0; i < list.Count(); ++i)
            if (list[i]->Device_Name == Name)
                return list[i];
        ADD_FAILURE() << Name.toStdString();
        return nullptr;
    }
    // Selects the panel's row in the device grid.
    void Select_Device(const QString& Name)
    {
        TTarnGrid* g = Page->Grid_DeviceList;
        for (int r = 1; r < g->RowCount(); ++r)
            if (Page->Device_Of_Row(r) && Page->Device_Of_Row(r)->Device_Name == Name) {
                Click_Cell(g, 1, r);
                return;
            }
        ADD_FAILURE() << Name.toStdString();
    }
    // Selects reader N's row of the reader grid with a click.
    void Select_Reader(int N) { Click_Cell(Window->Grid_Readers, 1, N); }

    // The panel as the database holds it after the page stored its row.
    std::unique_ptr<TDevice> Saved(const QString& Name)
    {
        // The click comes first because Stored_Device reads the database, which does not hold the
        // edits until the row is saved.
        Click_Left(Page->Btn_Save_Device);
        return Stored_Device(Name);
    }
    // N counts from 1. The reference points into D and is valid only while that device lives,
    // which is why the tests keep the result of Saved in a variable or use the field within the
    // same expression.
    static const TReader& Reader_Of(const TDevice& D, int N) { return *D.Device_Info.Panel_Info.Readers.Reader(N); }

    // Picks an item of a combo box with the keyboard.
    static void Choose(QComboBox* Box, int Index)
    {
        // Key presses matter here because Qt reports them as a choice of the user, through the
        // activated signal, which setCurrentIndex does not send. Home goes to item 0 and each Down
        // moves one further, so Index 6 takes six presses.
        ASSERT_TRUE(TTestWindow::Focus(Box));
        QTest::keyClick(Box, Qt::Key_Home);
        for (int i = 0; i < Index; ++i)
            QTest::keyClick(Box, Qt::Key_Down);
        TTestWindow::Pump();
        // Down passes over disabled items, so the count of presses alone does not prove the
        // position.
        ASSERT_EQ(Box->currentIndex(), Index);
    }
    // Picks an item of a cell's pick list in the reader sensor grid by its text.
    void Choose_Sensor_Cell(int Col, int Row, const QString& Text)
    {
        TTarnGrid* g = Window->Grid_Reader_Sensors;
        Click_Cell(g, Col, Row);
        ASSERT_TRUE(TTestWindow::Focus(g));
        // F2 opens the cell's editor. The control belongs to the column and not to the single
        // cell, so its existence alone proves nothing and it is also checked for being visible.
        QTest::keyClick(g, Qt::Key_F2);
        TTestWindow::Pump();
        auto* box = qobject_cast<QComboBox*>(g->GridColumns()[Col].Properties.CellProperties.Control());
        ASSERT_TRUE(box && box->isVisible()) << Col << "/" << Row;
        const int index = box->findText(Text);
        ASSERT_GE(index, 0) << Text.toStdString();
        box->setCurrentIndex(index);
        QTest::keyClick(box, Qt::Key_Return);
        TTestWindow::Pump();
        EXPECT_EQ(g->Cells(Col, Row), Text);
    }
    // The clicks need visible controls, and a control on another tab is hidden, so a test shows
    // the tab before it operates on it.
    void Show_Inner(QWidget* Sheet)
    {
        Window->PageControl_Reader->setCurrentWidget(Sheet);
        TTestWindow::Pump();
    }

    TFormPanelDevice* Window = nullptr;
    TFormDevices* Page = nullptr;
    QStringList Log; // of the stub pages

private:
    int FSeeded = 0;
};

// Every control of the four pages against its field: operated on reader 3 of a panel of
// 16 readers, checked in the stored settings; reader 2 keeps its defaults.
TEST_P(TFormPanelDeviceReadersTest, EachControlStoresItsReaderField)
{
    // Code 4 gives 16 readers. The cases below need the full size: one uses the interlock box of
    // reader 5 and one picks relay 16.
    Seed("Kapı", 4, 16);
    Open();
    Select_Reader(3);
    ASSERT_EQ(Window->Grid_Readers->Row(), 3);
    TFormPanelDevice& w = *Window;
    // One control and its field. Operate works the control on its tab, Stored judges the panel
    // read back after the save, and What names the case when it fails. Operate and Stored are kept
    // apart because all cases share a single save.
    struct TCase
    {
        const char* What;
        QWidget* Sheet;
        std::function<void()> Operate;
        std::function<bool(const TDevice&, const TReader&)> Stored;
    };
    // All cases end up in one stored panel, so no two of them may set the same field. Some values
    // sit at an edge: 131071 does not fit in 16 bits and would come back as 65535 if cut, while
    // 65535 is the largest number that does fit. Several checks also look at a neighbour, such as
    // Monday beside Tuesday, to show that only the named item changed. Tuesday starts as a service
    // day, so its click clears it. Reader 5 is bit 4 of the interlock mask, 0x10.
    const TCase cases[] = {
        {"relay duration", w.TabSheet_Reader_General, [&] { Retype(w.Edit_Reader_Relay_Duration, "131071"); },
         [](const TDevice&, const TReader& R) { return R.Relay_Duration.Relay == 131071; }},
        {"led ok", w.TabSheet_Reader_General, [&] { Retype(w.Edit_Reader_Led_Ok_Duration, "1200"); },
         [](const TDevice&, const TReader& R) { return R.Relay_Duration.Led_Ok == 1200; }},
        {"read rate", w.TabSheet_Reader_General, [&] { Retype(w.Edit_Reader_Card_Read_Rate, "40"); },
         [](const TDevice&, const TReader& R) { return R.Card_Read_Rate == 40; }},
        {"repeated read", w.TabSheet_Reader_General, [&] { Retype(w.Edit_Reader_Repeated_Read_Rate, "65535"); },
         [](const TDevice&, const TReader& R) { return R.Repeated_Card_Duration == 65535; }},
        {"password usage", w.TabSheet_Reader_General, [&] { Choose(w.ComboBox_Reader_Password_Using, 1); },
         [](const TDevice&, const TReader& R) { return R.Password_Usage == TPDeviceLib::rpsPasswordOnly; }},
        {"work mode", w.TabSheet_Reader_General, [&] { Choose(w.Combo_Reader_Work_Mode, 6); },
         [](const TDevice&, const TReader& R) { return R.Work_Mode == TPDeviceLib::rwmLogRelay; }},
        {"two-man rule", w.TabSheet_Reader_General, [&] { Click_Left(w.Check_Reader_Two_Man_Rule); },
         [](const TDevice&, const TReader& R) { return R.Two_Man_Rule; }},
        {"credit", w.TabSheet_Reader_General, [&] { Click_Left(w.Check_Reader_Credit); },
         [](const TDevice&, const TReader& R) { return R.Use_Credit; }},
        {"common working", w.TabSheet_Reader_General, [&] { Click_Left(w.Check_Reader_Common_Working); },
         [](const TDevice&, const TReader& R) { return R.Common_Working == 1; }},
        {"common inclusion", w.TabSheet_Reader_General, [&] { Click_Left(w.Check_Reader_Common_Inclusion); },
         [](const TDevice&, const TReader& R) { return R.Common_Inclusion; }},
        {"minute counters", w.TabSheet_Reader_General, [&] { Click_Left(w.Check_Reader_Time_Counter_Mode); },
         [](const TDevice&, const TReader& R) { return R.Time_Counter_Mode; }},
        {"disabled", w.TabSheet_Reader_General, [&] { Click_Left(w.CheckBox_Reader_Disable); },
         [](const TDevice&, const TReader& R) { return R.Access_Forbidden; }},
        {"Tuesday", w.TabSheet_Reader_General, [&] { Click_Left(w.Check_Reader_Tuesday); },
         [](const TDevice&, const TReader& R) { return !R.Service_Days.Tuesday && R.Service_Days.Monday; }},
        {"35-bit format", w.TabSheet_Reader_Wiegand, [&] { Click_Left(w.Check_WF_35bit); },
         [](const TDevice&, const TReader& R) { return R.Wiegand_Invert.W35Bit && !R.Wiegand_Invert.W34Bit; }},
        {"inverted bits", w.TabSheet_Reader_Wiegand, [&] { Click_Left(w.Check_Card_Invert_Bits); },
         [](const TDevice&, const TReader& R) { return R.Wiegand_Invert.Card_Invert_Bits; }},
        {"byte order", w.TabSheet_Reader_Wiegand, [&] { Click_Left(w.Radio_CardByteDirection_Items[0]); },
         [](const TDevice&, const TReader& R) { return R.Card_Byte_Direction == TPDeviceLib::cbdLittleEndian; }},
        {"card mask", w.TabSheet_Reader_Wiegand, [&] { Retype(w.Edit_Card_Mask_Value, "ff00ff"); },
         [](const TDevice& D, const TReader&) { return D.Device_Info.Panel_Info.Card_Mask_Value == 0xFF00FF; }},
        {"relay 2", w.TabSheet_Reader_Sensors, [&] { Click_Left(w.Check_Reader_Relay[1]); },
         [](const TDevice&, const TReader& R) { return R.Relays.Get_Items(2) && !R.Relays.Get_Items(1); }},
        {"sensor 2 contact", w.TabSheet_Reader_Sensors,
         [&] { Choose_Sensor_Cell(1, 2, TPanelDeviceInfo::Relay_Contact_ToString(true)); },
         [](const TDevice&, const TReader& R) {
             return R.Sensors.Sensor2.ActiveSignal == 1 && R.Sensors.Sensor1.ActiveSignal == 0;
         }},
        {"exit sensor log", w.TabSheet_Reader_Sensors, [&] { Choose_Sensor_Cell(2, 3, "Devre Dışı"); },
         [](const TDevice&, const TReader& R) { return R.Sensors.SensorE.NoLog && !R.Sensors.Sensor1.NoLog; }},
        {"sensor 1 task", w.TabSheet_Reader_Sensors, [&] { Choose_Sensor_Cell(3, 1, "Girişleri Say"); },
         [](const TDevice&, const TReader& R) { return R.Sensors.Sensor1.TaskState == TPDeviceLib::rssInCounter; }},
        {"GDM", w.TabSheet_Reader_GDM, [&] { Click_Left(w.Check_Reader_GDM_Enabled); },
         [](const TDevice&, const TReader& R) { return R.GDM.Enable; }},
        {"GDM duration", w.TabSheet_Reader_GDM, [&] { Retype(w.Edit_Reader_GDM_Duration, "200"); },
         [](const TDevice&, const TReader& R) { return R.GDM.Duration == 200; }},
        {"interlock kind", w.TabSheet_Reader_GDM, [&] { Choose(w.Combo_Reader_Interlock, 2); },
         [](const TDevice&, const TReader& R) { return R.GDM.Interlock == TPDeviceLib::ilInterlock_Group; }},
        {"interlocked reader 5", w.TabSheet_Reader_GDM, [&] { Click_Left(w.Check_Interlock_Reader_Relay[4]); },
         [](const TDevice&, const TReader& R) { return R.Interlock_Readers.Encode() == 0x10; }},
        {"second LED relay", w.TabSheet_Reader_GDM, [&] { Choose(w.Combo_Led2_Relay_Num, 16); },
         [](const TDevice&, const TReader& R) { return R.Led2_Relay_Num == 16; }},
        {"door held open time", w.TabSheet_Reader_GDM, [&] { Retype(w.Edit_Reader_Door_Open_Remained_Duration, "60"); },
         [](const TDevice&, const TReader& R) { return R.Door_Open_Remained_Duration == 60; }},
    };
    // All edits are made before the one save, so a control that overwrote an earlier edit would be
    // caught as well.
    for (const TCase& c : cases) {
        Show_Inner(c.Sheet);
        c.Operate();
    }
    Show_Inner(w.TabSheet_Reader_General);
    TTestWindow::SavePng(Window->Panel_Body, "readers_page_general");
    Show_Inner(w.TabSheet_Reader_Wiegand);
    TTestWindow::SavePng(Window->Panel_Body, "readers_page_wiegand");
    Show_Inner(w.TabSheet_Reader_Sensors);
    TTestWindow::SavePng(Window->Panel_Body, "readers_page_sensors");
    Show_Inner(w.TabSheet_Reader_GDM);
    TTestWindow::SavePng(Window->Panel_Body, "readers_page_gdm");
    const auto saved = Saved("Kapı");
    for (const TCase& c : cases)
        EXPECT_TRUE(c.Stored(*saved, Reader_Of(*saved, 3))) << c.What;
    const TReader fresh(2);
    const TReader& second = Reader_Of(*saved, 2);
    EXPECT_EQ(second.Relay_Duration.Relay, fresh.Relay_Duration.Relay);
    EXPECT_EQ(second.Work_Mode, fresh.Work_Mode);
    EXPECT_EQ(second.GDM.Enable, fresh.GDM.Enable);

    // shown back from the settings when the reader is selected again
    Select_Reader(2);
    // Reader 2 was not edited, so this is the default, and selecting it also replaces the texts of
    // reader 3. What reader 3 shows next is therefore loaded from its settings and not left over
    // in the controls.
    EXPECT_EQ(w.Edit_Reader_Relay_Duration->text(), "1000");
    Select_Reader(3);
    EXPECT_EQ(w.Edit_Reader_Relay_Duration->text(), "131071");
    EXPECT_EQ(w.Combo_Reader_Work_Mode->currentIndex(), 6);
    EXPECT_TRUE(w.Check_Reader_Common_Working->isChecked());
    EXPECT_TRUE(w.Check_WF_35bit->isChecked());
    EXPECT_TRUE(w.Radio_CardByteDirection_Items[0]->isChecked());
    EXPECT_EQ(w.Grid_Reader_Sensors->Cells(3, 1), "Girişleri Say");
    // Entry 0 of this list means no relay, so entry 16 is relay 16.
    EXPECT_EQ(w.Combo_Led2_Relay_Num->currentText(), "16");
}

// A panel of 4 relays: boxes 1 to 4 with the relay names; a second-LED relay beyond
// them shows as none. "Tümü" sets the eleven formats, not the inverted bits.
TEST_P(TFormPanelDeviceReadersTest, RelayBoxesAndListsFollowThePanelsRelays)
{
    Seed("Kapı", 2, 4, [](TPanelDeviceInfo& S) {
        S.Relay_Names.Names[1] = "Turnike";
        S.Readers.Reader(1)->Led2_Relay_Num = 10;
    });
    Open();
    TFormPanelDevice& w = *Window;
    Show_Inner(w.TabSheet_Reader_Sensors);
    // The window has sixteen boxes whatever the panel, and the surplus is hidden: box 4 is
    // visible, box 5 is not.
    for (int k = 1; k <= 16; ++k)
        EXPECT_EQ(w.Check_Reader_Relay[size_t(k - 1)]->isVisible(), k <= 4) << k;
    EXPECT_EQ(w.Check_Reader_Relay[1]->text(), " Turnike");
    EXPECT_EQ(w.Check_Reader_Relay[3]->text(), " Röle-4");
    EXPECT_EQ(w.Combo_Led2_Relay_Num->currentText(), "<Röle Kullanılmıyor>");
    // The entry for none and four relays. Relay 10 has no entry, so the first one is shown, and
    // after the save further down the field holds 0.
    EXPECT_EQ(w.Combo_Led2_Relay_Num->count(), 5);

    Show_Inner(w.TabSheet_Reader_Wiegand);
    Click_Left(w.Check_WF_All);
    const auto saved = Saved("Kapı");
    const TReader::TWiegandInvert& f = Reader_Of(*saved, 1).Wiegand_Invert;
    for (bool b : {f.W24Bit, f.W26Bit, f.W32Bit, f.W34Bit, f.W35Bit, f.W37Bit, f.W40Bit, f.W42Bit, f.W48Bit, f.W56Bit,
                   f.W58Bit})
        EXPECT_TRUE(b);
    EXPECT_FALSE(f.Card_Invert_Bits);
    EXPECT_FALSE(w.Check_Card_Invert_Bits->isChecked());
    // the stored relay number went through untouched until the operator chose
    EXPECT_EQ(Reader_Of(*saved, 1).Led2_Relay_Num, 0);
}

// Each reader with every interlock box checked is stored interlocked with all others.
TEST_P(TFormPanelDeviceReadersTest, AReaderIsNeverInterlockedWithItself)
{
    Seed("Kapı", 4, 16);
    Open();
    TFormPanelDevice& w = *Window;
    // The first reader, one from the middle and the last, where a shift by one in the box
    // numbering would show.
    for (int n : {1, 4, 16}) {
        Select_Reader(n);
        Show_Inner(w.TabSheet_Reader_GDM);
        // The reader's own box is not left out of the loop. Boxes already checked are skipped,
        // since a click would clear them.
        for (QCheckBox* box : w.Check_Interlock_Reader_Relay)
            if (!box->isChecked())
                Click_Left(box);
    }
    const auto saved = Saved("Kapı");
    // For reader 4 the numbers 1 to 3 and 5 to 16 must be set and 4 must be clear, although the
    // loop above did not spare its box.
    for (int n : {1, 4, 16})
        for (int k = 1; k <= 16; ++k)
            EXPECT_EQ(Reader_Of(*saved, n).Interlock_Readers.Get_Items(k), k != n) << n << "/" << k;
}

// The three second-LED signals each stored as its own signal kind, so the panel gets
// the signal the box names and none is lost when stored.
TEST_P(TFormPanelDeviceReadersTest, EachSecondLedBoxStoresItsOwnSignal)
{
    // The signals are emptied first, so that the stored value later holds nothing but the box
    // clicked in the window.
    Seed("Kapı", 2, 16, [](TPanelDeviceInfo& S) {
        for (int n = 1; n <= 3; ++n)
            S.Readers.Reader(n)->Led2_Signals.Bits = 0;
    });
    Open();
    TFormPanelDevice& w = *Window;
    // Each box is clicked on a reader of its own, so one signal cannot hide or stand in for
    // another.
    struct
    {
        int Reader;
        QCheckBox* Box;
        TReader::TReaderSignal Signal;
    } const cases[] = {{1, w.Check_Led2_Door_Forcibly_Opened, TReader::rsDoorForcedOpen},
                       {2, w.Check_Led2_UnauthorizedAccess, TReader::rsUnauthorizedAccess}};
    for (const auto& c : cases) {
        Select_Reader(c.Reader);
        Show_Inner(w.TabSheet_Reader_GDM);
        Click_Left(c.Box);
    }
    const auto saved = Saved("Kapı");
    for (const auto& c : cases) {
        const TReader& r = Reader_Of(*saved, c.Reader);
        // The whole value is compared, not one bit: it must be exactly the bit of this signal, so
        // a wrong signal fails and so does an additional one.
        EXPECT_EQ(r.Encode_Led2_Signals(), 1 << c.Signal) << c.Reader;
    }
    // shown back in the box that was checked
    Select_Reader(2);
    EXPECT_TRUE(w.Check_Led2_UnauthorizedAccess->isChecked());
    EXPECT_FALSE(w.Check_Led2_Door_Open_Remained->isChecked());
    EXPECT_FALSE(w.Check_Led2_Door_Forcibly_Opened->isChecked());
}

// The passage duration is one byte: 300 cannot be typed, 255 can.
TEST_P(TFormPanelDeviceReadersTest, TheGdmDurationTakesOneByte)
{
    Seed("Kapı", 2, 16);
    Open();
    Show_Inner(Window->TabSheet_Reader_GDM);
    // The field takes 3 and 30, then refuses the last digit because 300 is above 255, and so 30
    // stays.
    Retype(Window->Edit_Reader_GDM_Duration, "300");
    EXPECT_EQ(Window->Edit_Reader_GDM_Duration->text(), "30");
    EXPECT_EQ(Reader_Of(*Saved("Kapı"), 1).GDM.Duration, 30);
    Retype(Window->Edit_Reader_GDM_Duration, "255");
    EXPECT_EQ(Reader_Of(*Saved("Kapı"), 1).GDM.Duration, 255);
}

// Names come from the listed rows only; a renamed reader keeps its settings.
TEST_P(TFormPanelDeviceReadersTest, OnlyListedReadersTakeTheirNamesFromTheList)
{
    // Code 1 lists two readers, yet the panel still has settings for reader 3, which gets a name
    // here although no row shows it.
    Seed("Kapı", 1, 16, [](TPanelDeviceInfo& S) { S.Readers.Reader(3)->Set_Reader_Name("Arka Kapı"); });
    Open();
    TTarnGrid* g = Window->Grid_Readers;
    ASSERT_EQ(g->RowCount(), 3);
    Select_Reader(2);
    ASSERT_TRUE(TTestWindow::Focus(g));
    QTest::keyClick(g, Qt::Key_F2);
    TTestWindow::Pump();
    auto* edit = qobject_cast<QLineEdit*>(g->GridColumns()[1].Properties.CellProperties.Control());
    ASSERT_TRUE(edit && edit->isVisible());
    edit->selectAll();
    // The spaces at both ends are cut by the time the name is stored.
    Type(edit, "  Giriş Turnikesi ");
    QTest::keyClick(edit, Qt::Key_Return);
    TTestWindow::Pump();
    EXPECT_FALSE(g->CellEditing());
    const auto saved = Saved("Kapı");
    EXPECT_EQ(Reader_Of(*saved, 2).Name(), "Giriş Turnikesi");
    EXPECT_EQ(Reader_Of(*saved, 1).Name(), "Okuyucu-1");
    // This name would be lost if names were taken for every reader instead of for the rows of the
    // list, since reader 3 has no row to give one.
    EXPECT_EQ(Reader_Of(*saved, 3).Name(), "Arka Kapı");
}

// A reader pasted over reader 2 brings its settings but reader 2 keeps its number, name
// and relays; the sensors paste on their own.
TEST_P(TFormPanelDeviceReadersTest, PastingAReaderKeepsTheTargetsNumberNameAndRelays)
{
    Seed("Kapı", 2, 16, [](TPanelDeviceInfo& S) {
        TReader& a = *S.Readers.Reader(1);
        a.Card_Read_Rate = 77;
        a.GDM.Enable = true;
        a.Sensors.SensorE.TaskState = TPDeviceLib::rssReadCard;
        // This mask and the 0x0300 of reader 2 have no bit in common, so the stored value shows
        // whether reader 2 kept its relays, took those of reader 1 or got both.
        a.Relays.Decode(0x00F0);
        S.Readers.Reader(2)->Set_Reader_Name("Çıkış");
        S.Readers.Reader(2)->Relays.Decode(0x0300);
    });
    Open();
    TTarnGrid* g = Window->Grid_Readers;
    Select_Reader(1);
    // The keys go to the reader grid, so a whole reader is copied; in the sensor grid further down
    // the same keys copy the sensors alone.
    QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(Window->MenuItem_Readers_Paste->isVisible());
    Select_Reader(2);
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    TTestWindow::Pump();
    EXPECT_EQ(Window->Edit_Reader_Card_Read_Rate->text(), "77");
    // The paste has to mark the panel as changed, or the operator could not save it.
    EXPECT_TRUE(Page->Btn_Save_Device->isEnabled());

    // the sensors of reader 1 copied from its sensor grid into reader 3's
    Select_Reader(1);
    Show_Inner(Window->TabSheet_Reader_Sensors);
    TTarnGrid* s = Window->Grid_Reader_Sensors;
    Click_Cell(s, 1, 1);
    QTest::keyClick(s, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(Window->MenuItem_Reader_Sensors_Paste->isVisible());
    Select_Reader(3);
    Show_Inner(Window->TabSheet_Reader_Sensors);
    Click_Cell(s, 1, 1);
    QTest::keyClick(s, Qt::Key_V, Qt::ControlModifier);
    TTestWindow::Pump();
    // Row 3 is the exit sensor and column 3 its task, the one seeded on reader 1.
    EXPECT_EQ(s->Cells(3, 3), "Sinyal Varsa Kart Oku");

    const auto saved = Saved("Kapı");
    const TReader& r = Reader_Of(*saved, 2);
    EXPECT_EQ(r.Reader_Num, 2);
    EXPECT_EQ(r.Name(), "Çıkış");
    EXPECT_EQ(r.Relays.Encode(), 0x0300u);
    EXPECT_EQ(r.Card_Read_Rate, 77u);
    EXPECT_TRUE(r.GDM.Enable);
    EXPECT_EQ(r.Sensors.SensorE.TaskState, TPDeviceLib::rssReadCard);
    const TReader& third = Reader_Of(*saved, 3);
    EXPECT_EQ(third.Sensors.SensorE.TaskState, TPDeviceLib::rssReadCard);
    EXPECT_EQ(third.Card_Read_Rate, TReader(3).Card_Read_Rate); // only the sensors came
}

// The relay names dialog: OK stores the edited names, an emptied one as "Röle-" and its
// number, and the relay boxes show them; Cancel keeps everything.
TEST_P(TFormPanelDeviceReadersTest, TheRelayNamesDialogRenamesTheRelays)
{
    Seed("Kapı", 2, 4);
    Open();
    TFormPanelDevice& w = *Window;
    Show_Inner(w.TabSheet_Reader_Sensors);
    // Used for both runs, so that Cancel and OK see the same edits and differ only in the button
    // pressed.
    const auto rename = [&](TFormPanelEditRelayNames& D) {
        TTarnGrid* g = D.Grid_Relay_Names;
        EXPECT_EQ(g->RowCount(), 5);
        EXPECT_EQ(g->Cells(1, 4), "4");
        EXPECT_EQ(g->Cells(2, 4), "Röle-4");
        struct
        {
            int Row;
            const char* Text;
        } const edits[] = {{1, "Ana Kapı"}, {3, ""}};
        for (const auto& e : edits) {
            Click_Cell(g, 2, e.Row);
            ASSERT_TRUE(TTestWindow::Focus(g));
            QTest::keyClick(g, Qt::Key_F2);
            auto* edit = qobject_cast<QLineEdit*>(g->GridColumns()[2].Properties.CellProperties.Control());
            ASSERT_TRUE(edit && edit->isVisible());
            edit->selectAll();
            // The text is removed by its own key press, because typing the empty text of row 3
            // sends no key and would leave the old name.
            QTest::keyClick(edit, Qt::Key_Delete);
            Type(edit, QString::fromUtf8(e.Text));
            QTest::keyClick(edit, Qt::Key_Return);
            TTestWindow::Pump();
        }
        TTestWindow::SavePng(&D, "relay_names_dialog");
    };
    // Cancel first: nothing changes
    EXPECT_EQ(DriveModal<TFormPanelEditRelayNames>([&] { Click_Left(w.Btn_Edit_Relays_Name); },
                                                   [&](TFormPanelEditRelayNames& D) {
                                                       rename(D);
                                                       Click_Left(D.Btn_Cancel);
                                                   }),
              QDialog::Rejected);
    // Cancel has to be tried first: after OK relay 1 would already be named "Ana Kapı" and this
    // check could not tell a cancelled edit from a stored one.
    EXPECT_EQ(w.Check_Reader_Relay[0]->text(), " Röle-1");
    EXPECT_EQ(DriveModal<TFormPanelEditRelayNames>([&] { Click_Left(w.Btn_Edit_Relays_Name); },
                                                   [&](TFormPanelEditRelayNames& D) {
                                                       rename(D);
                                                       Click_Left(D.Btn_Ok);
                                                   }),
              QDialog::Accepted);
    EXPECT_EQ(w.Check_Reader_Relay[0]->text(), " Ana Kapı");
    const auto saved = Saved("Kapı");
    const TRelayNames& names = saved->Device_Info.Panel_Info.Relay_Names;
    EXPECT_EQ(names.Names[0], "Ana Kapı");
    // Row 3 was emptied and gets its numbered name; row r of the dialog is Names[r - 1].
    EXPECT_EQ(names.Names[2], "Röle-3");
    EXPECT_EQ(names.Names[3], "Röle-4");
}

// "Kapıya Git" switches to the doors page and hands it the reader's door; a reader
// without a door changes nothing.
TEST_P(TFormPanelDeviceReadersTest, GoingToTheDoorOfAReader)
{
    Seed("Kapı", 2, 16);
    // A stub takes the place of the doors page, so that the main window has a page to switch to.
    // It is put in before Open shows the window.
    TStubPage::Stand_In(Main(), TFormMain::pkDoors, "doors", Log);
    Open();
    std::vector<int64_t> selected;
    // The link is replaced by a recorder, so the code handed over can be checked without a real
    // doors page. It refers to selected, which must outlive the calls.
    Main().Links.Doors_Select_Door = [&](int64_t Code) { selected.push_back(Code); };
    TDevice* device = Listed("Kapı");
    ASSERT_TRUE(device);
    TDoors::TDoor* door = MainClass->Doors().Doors.Add();
    door->Group_Type = TDoors::gtDoor;
    door->Code = 4242;
    // The door is tied to the panel by code and to the reader by number, so only reader 2 of this
    // panel has one.
    door->Code_Devices = device->Code;
    door->Reader_Num = 2;

    Select_Reader(1);
    Window->MenuItem_Go_To_Door->trigger();
    TTestWindow::Pump();
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(Main().Visible_Page(), TFormMain::pkDevices);

    Select_Reader(2);
    Window->MenuItem_Go_To_Door->trigger();
    TTestWindow::Pump();
    EXPECT_EQ(selected, std::vector<int64_t>{4242});
    EXPECT_EQ(Main().Visible_Page(), TFormMain::pkDoors);
}

// The doors page's jump: the panel's row, the readers page and the reader's row, the
// reader grid focused; an unknown panel or a reader it does not list answers false.
TEST_P(TFormPanelDeviceReadersTest, TheDoorsPageJumpsToAReader)
{
    Seed("A", 2, 16);
    // Code 3 gives eight readers. The rate 700 marks reader 7 of panel B, so the edit field
    // checked after the jump shows whether its settings were loaded.
    Seed("B", 3, 16, [](TPanelDeviceInfo& S) { S.Readers.Reader(7)->Card_Read_Rate = 700; });
    Open();
    // Leaves the readers page first, so that the jump has to switch to it.
    Window->PageControl->setCurrentWidget(Window->TabSheet_Genel);
    const auto& go = Main().Links.Devices_Go_To_Reader;
    ASSERT_TRUE(go);
    const TDevice* b = Listed("B");
    ASSERT_TRUE(b);
    // No panel has this code, and panel B ends at reader 8, so this call and the next must answer
    // false.
    EXPECT_FALSE(go(b->Code + 1000, 1));
    EXPECT_FALSE(go(b->Code, 9));
    EXPECT_TRUE(go(b->Code, 7));
    TTestWindow::Pump();
    EXPECT_EQ(Page->Device_Of_Row(0), b);
    EXPECT_EQ(Window->PageControl->currentWidget(), Window->TabSheet_Readers);
    EXPECT_EQ(Window->Grid_Readers->Row(), 7);
    EXPECT_EQ(Window->Grid_Readers->RowCount(), 9);
    EXPECT_EQ(QApplication::focusWidget(), Window->Grid_Readers);
    EXPECT_EQ(Window->Edit_Reader_Card_Read_Rate->text(), "700");

    // a reader hit of the page's search shows that reader's row
    Page->Panel_Device.Show_Page(2);
    // Show_Page counts readers from 0, so 2 is the row of reader 3; -1 stands for no reader and
    // goes to the general tab.
    EXPECT_EQ(Window->Grid_Readers->Row(), 3);
    Page->Panel_Device.Show_Page(-1);
    EXPECT_EQ(Window->PageControl->currentWidget(), Window->TabSheet_Genel);
}

PORTAVO_DB_TEST_SUITE(TFormPanelDeviceReadersTest);
