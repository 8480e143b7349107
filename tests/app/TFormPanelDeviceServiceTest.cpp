// The "Cihaz Zamanı" page and the service pages of the panel settings window, against
// simulated panels over TCP.
#include "controls/TNumberEdit.h"
#include "controls/TWexoListView.h"
#include "core/tarnZaman.h"
#include "panel/PanelProtocol.h"
#include "tests/app/TPanelDeviceFixture.h"
#include "tests/support/TDeadPort.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextEdit>
#include <QTimeEdit>

// Clicks the buttons of the service pages and compares up to three sides: what the window shows,
// what the device record holds and what the simulated panel received. Messages to the user are
// collected in Sink and read from there.
class TFormPanelDeviceServiceTest : public TPanelDeviceFixture
{
protected:
    // Takes back the clock that a test may have replaced, so a fixed time does not reach the next
    // test. GoogleTest calls this after a failed ASSERT too, so the tests need not restore it
    // themselves.
    void TearDown() override
    {
        tarnZaman::SetClock({}, {});
        TPanelDeviceFixture::TearDown();
    }
    // One panel answering on a simulated panel, shown in the window.
    PanelSim& Open_Panel(const QString& Name = QStringLiteral("Panel"))
    {
        // The simulated panel comes first because its port goes into the seeded device, and the
        // device is seeded before the window opens.
        PanelSim& s = Sim();
        Seed_Device(Name, QStringLiteral("127.0.0.1"), s.TcpPort());
        Open();
        Select(Name);
        return s;
    }
    // Gives an empty text when there is no message, since back() on an empty container is
    // undefined.
    QString Last_Message() const { return Sink.Messages.empty() ? QString() : Sink.Messages.back().Text; }
    // Joins the date and the time control into one value, so a single comparison covers both.
    QDateTime Pickers() const
    {
        return QDateTime(Panel->DateTime_Date->date(), Panel->DateTime_Time->time());
    }
};

TEST_P(TFormPanelDeviceServiceTest, ThePanelClockIsReadWrittenAndSetToTheStationsClock)
{
    PanelSim& sim = Open_Panel();
    Show_Page(Panel->TabSheet_Device_Time);
    TDevice& d = *Device("Panel");

    Click(Panel->Btn_Read_Date_Time);
    EXPECT_EQ(Pickers(), QDateTime(QDate(2025, 6, 15), QTime(12, 30, 0)));
    // The record keeps the two parts separately: Device_Date is the day alone, and of Device_Time
    // only the time of day is compared.
    EXPECT_EQ(d.Device_Date, tarnZaman::EncodeDateTime(2025, 6, 15));
    EXPECT_EQ(tarnZaman::ToQDateTime(d.Device_Time).time(), QTime(12, 30, 0));
    TTestWindow::SavePng(Form.get(), "panel_device_clock");

    // a click puts the typing on the section under the mouse: its digits replace it
    auto* edit = Panel->DateTime_Time->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    // Turns a text position into a pixel: the width of the characters before it plus 3 for the
    // left edge. The text is read at each click, so it follows earlier edits.
    auto click_at = [&](int Position) {
        const int x = 3 + QFontMetrics(edit->font()).horizontalAdvance(edit->text().left(Position));
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
        TTestWindow::Pump();
    };
    // Position 1 lies between the two hour digits, so "07" replaces the 12 and leaves the minutes
    // alone.
    click_at(1);
    QTest::keyClicks(edit, "07");
    EXPECT_EQ(Panel->DateTime_Time->time(), QTime(7, 30, 0));
    // In "07:30:00" position 4 lies between the two minute digits.
    click_at(4);
    QTest::keyClicks(edit, "45");
    EXPECT_EQ(Panel->DateTime_Time->time(), QTime(7, 45, 0));

    Panel->DateTime_Date->setDate(QDate(2026, 2, 3));
    Panel->DateTime_Time->setTime(QTime(4, 5, 6));
    Click(Panel->Btn_Write_Date_Time);
    // One byte each for day, month and year since 2000: 3, 2 and 26 give 03 02 1a. The time
    // follows as hour, minute and second.
    EXPECT_EQ(sim.Settings().Date.toHex(), "03021a");
    EXPECT_EQ(sim.Settings().Time.toHex(), "040506");
    EXPECT_EQ(d.Device_Date, tarnZaman::EncodeDateTime(2025, 6, 15)); // a write leaves the record

    // With a fixed clock the result can be compared exactly. The click has to set the controls and
    // write to the panel: 2027 goes out as 1b, and 10:11:12 as 0a 0b 0c.
    tarnZaman::SetClock([] { return tarnZaman::EncodeDateTime(2027, 8, 9, 10, 11, 12); }, {});
    Click(Panel->Btn_SyncToPC);
    EXPECT_EQ(Pickers(), QDateTime(QDate(2027, 8, 9), QTime(10, 11, 12)));
    EXPECT_EQ(sim.Settings().Date.toHex(), "09081b");
    EXPECT_EQ(sim.Settings().Time.toHex(), "0a0b0c");

    // a panel that cannot be reached reads as 1 Jan 2000
    const TDeadPort gone;
    // Changing the port in the open device is enough for the next read to go to the dead port.
    d.Port = gone.Port();
    Click(Panel->Btn_Read_Date_Time);
    EXPECT_EQ(Pickers(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // Holds for the whole test: neither the successful actions nor the failed read shows a
    // message.
    EXPECT_TRUE(Sink.Messages.empty());
}

// The longest month and weekday names show whole left of the date control's arrow.
TEST_P(TFormPanelDeviceServiceTest, TheWidestLongDatesShowWhole)
{
    Open_Panel();
    Show_Page(Panel->TabSheet_Device_Time);
    QDateEdit* date = Panel->DateTime_Date;
    auto* field = date->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    QStyleOptionComboBox opt;
    opt.initFrom(date);
    opt.editable = true;
    // Asks the style where the arrow of an editable combo box of this control's size lies;
    // initFrom supplies the size and state.
    const QRect arrow = date->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, date);
    const struct
    {
        QDate Date;
        const char* Text;
    } cases[] = {
        {{2026, 12, 17}, "17 Aralık 2026 Perşembe"},
        {{2026, 8, 26}, "26 Ağustos 2026 Çarşamba"},
        {{2026, 8, 29}, "29 Ağustos 2026 Cumartesi"},
        {{2026, 6, 29}, "29 Haziran 2026 Pazartesi"},
        {{2026, 11, 28}, "28 Kasım 2026 Cumartesi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        date->setDate(c.Date);
        TTestWindow::Pump();
        // An exact match comes first, because the measurements below mean something only for the
        // intended long text.
        ASSERT_EQ(field->text(), QString::fromUtf8(c.Text));
        EXPECT_LE(field->geometry().right(), arrow.left());
        // unscrolled, the text's end lies its width from its start and inside the field
        const int width = QFontMetrics(field->font()).horizontalAdvance(field->text());
        // The cursor is measured at the start and then at the end. If the text were too long,
        // moving to the end would scroll it: a text 200 wide in a field of 180 would give a
        // distance of about 180, less than its width.
        field->setCursorPosition(0);
        const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        field->end(false);
        const QRect end = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_GE(end.left() - start, width);
        EXPECT_LE(end.right(), field->contentsRect().right());
    }
    TTestWindow::SavePng(Form.get(), "panel_device_clock_long_date");
}

TEST_P(TFormPanelDeviceServiceTest, ClockActionsWaitWhileThePanelsArePolled)
{
    PanelSim& sim = Open_Panel();
    Show_Page(Panel->TabSheet_Device_Time);
    // The fixed clock differs from what the controls show, so a synchronisation that went ahead
    // would be seen in Pickers().
    tarnZaman::SetClock([] { return tarnZaman::EncodeDateTime(2027, 8, 9, 10, 11, 12); }, {});
    // Replaces the test for running polling with one that says yes, so no real polling is needed.
    TFormBackupDelete::Is_Working() = [] { return true; };
    const QDateTime shown = Pickers();
    for (QPushButton* b : {Panel->Btn_SyncToPC, Panel->Btn_Read_Date_Time, Panel->Btn_Write_Date_Time}) {
        // Emptied before each click, so the count of one belongs to this button alone.
        Sink.Messages.clear();
        Click(b);
        ASSERT_EQ(Sink.Messages.size(), 1u) << b->text().toStdString();
        EXPECT_EQ(Last_Message(), "Cihaz ile işlem yapabilmek için öncelikle monitörlemeyi durdurunuz!");
        EXPECT_EQ(Sink.Messages.back().Caption, "Uyarı");
        EXPECT_EQ(Pickers(), shown);
    }
    // The refusal has to come before any traffic: the panel has received no request at all.
    EXPECT_EQ(sim.RequestCount(), 0);
}

TEST_P(TFormPanelDeviceServiceTest, ServiceActionsTellTheOutcomeWithThePanelsAddress)
{
    PanelSim& sim = Open_Panel();
    sim.Stores().SeedUsers(3, sim.Facts());
    sim.Stores().SeedLogs(4);
    Show_Page(Panel->TabSheet_Logs);
    Panel->Edit_Log_Rollback_Count->setFocus();
    // The number typed here returns in the rollback message as "25 kayıt".
    Type(Panel->Edit_Log_Rollback_Count, "25");

    // The counts are read before the erase buttons run, while the panel still holds 3 users and 4
    // logs.
    Click(Panel->Btn_Read_User_Count);
    EXPECT_EQ(Panel->Edit_User_Count->text(), "3");
    Click(Panel->Btn_Read_Log_Count);
    EXPECT_EQ(Panel->Edit_Log_Count->text(), "4");

    // One table serves both rounds: first with the panel answering, then with a port where nobody
    // does. Each text is what follows the address in the message.
    const struct
    {
        QPushButton* Button;
        const char* Done;
        const char* Failed;
    } actions[] = {
        {Panel->Btn_Erase_All_Users, " = Tüm kullanıcılar silindi", " Hata: Kullanıcılar silinemedi!"},
        {Panel->Btn_Erase_All_Logs, " = Tüm loglar silindi", " Hata: Loglar silinemedi!"},
        {Panel->Btn_Log_Rollback, " = Log tablosu 25 kayıt geri alındı", " Hata: Log tablosu geri alınamadı!"},
    };
    for (const auto& a : actions) {
        Click(a.Button);
        EXPECT_EQ(Last_Message(), "127.0.0.1" + QString::fromUtf8(a.Done));
    }
    EXPECT_EQ(sim.Stores().UserCount(), 0);

    const TDeadPort gone;
    // Only the port changes, so the failure messages still begin with 127.0.0.1.
    Device("Panel")->Port = gone.Port();
    for (const auto& a : actions) {
        Click(a.Button);
        EXPECT_EQ(Last_Message(), "127.0.0.1" + QString::fromUtf8(a.Failed));
    }
    Click(Panel->Btn_Read_User_Count);
    // The error word must replace the count of 3 left from the successful read.
    EXPECT_EQ(Panel->Edit_User_Count->text(), "Hata");
    Click(Panel->Btn_Read_Log_Count);
    EXPECT_EQ(Panel->Edit_Log_Count->text(), "Hata");
    TTestWindow::SavePng(Form.get(), "panel_device_logs");
}

// Reading the logs covers all panels, not just the selected one: with A selected, 3 logs of A and
// 2 of B give 5 rows.
TEST_P(TFormPanelDeviceServiceTest, ReadLogsListsEveryPanelsLogsOnce)
{
    PanelSim& a = Sim();
    PanelSim& b = Sim();
    a.Stores().SeedLogs(3);
    b.Stores().SeedLogs(2);
    Seed_Device("A", "127.0.0.1", a.TcpPort(), [](TDevice& D) { D.Device_Num = 1; });
    Seed_Device("B", "127.0.0.1", b.TcpPort(), [](TDevice& D) { D.Device_Num = 2; });
    Open();
    Select("A");
    Show_Page(Panel->TabSheet_Logs);

    Click(Panel->Btn_Read_Logs);
    TListItems& rows = Panel->Log_List->Items();
    ASSERT_EQ(rows.Count(), 5);
    EXPECT_EQ(Panel->Edit_Log_Count->text(), "5");
    int of_a = 0, of_b = 0;
    for (int i = 0; i < rows.Count(); ++i) {
        // The captions count down: of 5 rows the first is "5" and the last "1".
        EXPECT_EQ(rows[i]->Caption, QString::number(rows.Count() - i)); // the newest row on top
        // Adds 1 when the row carries this device number. value(1) gives an empty text for a row
        // without that column, so such a row counts for neither panel.
        of_a += rows[i]->SubItems.value(1) == "1";
        of_b += rows[i]->SubItems.value(1) == "2";
    }
    EXPECT_EQ(of_a, 3);
    EXPECT_EQ(of_b, 2);

    // a count of letters reads as 0
    Panel->Edit_Log_Count->setText("abc");
    // Drops the requests of the full read, so that only those of the limited read are searched.
    a.ClearRequests();
    Click(Panel->Btn_Read_Logs_Limited);
    QByteArray limit;
    // Keeps the payload of the last matching request. If none was sent, limit stays empty and the
    // comparison with four zero bytes fails.
    for (const PanelSimRequest& r : a.Requests())
        if (r.Command == PanelProtocol::Cmd_Read_Logs_Limited)
            limit = r.Payload;
    EXPECT_EQ(limit.toHex(), "00000000");
    TTestWindow::SavePng(Form.get(), "panel_device_log_list");
}

TEST_P(TFormPanelDeviceServiceTest, TheUserListHidesPins)
{
    PanelSim& sim = Open_Panel();
    // One user with a PIN and one without, because the list shows them differently: "****" and
    // "0". It tells that a PIN is set but not which.
    PanelSimUser with_pin;
    with_pin.Card = 0x1234;
    with_pin.Password = 4711;
    sim.Stores().PutUser(with_pin);
    PanelSimUser without;
    without.Card = 0x5678;
    sim.Stores().PutUser(without);
    Show_Page(Panel->TabSheet_Users);
    Click(Panel->Btn_Read_Users);
    TListItems& rows = Panel->User_List->Items();
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(Panel->Edit_User_Count->text(), "2");
    EXPECT_EQ(rows[0]->SubItems.value(0), "0x1234");
    EXPECT_EQ(rows[0]->SubItems.value(2), "****");
    EXPECT_EQ(rows[1]->SubItems.value(2), "0");
    // Looks through all the sub-items, not just the PIN column. The separator keeps the digits of
    // two neighbouring columns from forming 4711 by chance.
    for (int i = 0; i < rows.Count(); ++i)
        EXPECT_FALSE(rows[i]->SubItems.join("|").contains("4711"));
    TTestWindow::SavePng(Form.get(), "panel_device_users");
}

TEST_P(TFormPanelDeviceServiceTest, AnAccessGroupIsSentOnlyOnceBuiltAndAnUnreadableGridKeepsIt)
{
    PanelSim& sim = Open_Panel();
    Show_Page(Panel->TabSheet_Access_Groups);
    TTarnGrid* g = Panel->Grid_Time_Zones;

    // Nothing has been built yet, so the click must not send anything.
    Click(Panel->Btn_Send_Access_Group);
    EXPECT_EQ(sim.RequestCount(), 0);

    // The row is the day, 1 for Monday and 7 for Sunday. Column 1 holds a time range and column 2
    // the number shown in brackets after it, so Monday becomes 08:00~17:00(3); column 3 holds
    // another range.
    g->Set_Cell(1, 1, "08:00 ~ 17:00");
    g->Set_Cell(2, 1, "3");
    g->Set_Cell(3, 7, "10:00 ~ 12:00");
    Click(Panel->Btn_Add_Access_Group);
    EXPECT_EQ(g->Cells(1, 1), "08:00 ~ 17:00");
    // the preview tells the built plan a day a line
    const QStringList preview = Panel->Preview_List->toPlainText().split(u'\n');
    // Seven days and one line for special days.
    ASSERT_EQ(preview.size(), 8);
    EXPECT_EQ(preview[0], "Pazartesi: 08:00~17:00(3)");
    EXPECT_EQ(preview[1], "Salı: Geçiş yok");
    EXPECT_EQ(preview[6], "Pazar: 10:00~12:00");
    EXPECT_EQ(preview[7], "Özel Günler: Geçiş yok");
    Click(Panel->Btn_Send_Access_Group);
    EXPECT_GT(sim.RequestCount(), 0);
    // A copy of the requests, kept because the simulator's own list is cleared before the second
    // send.
    const QList<PanelSimRequest> first = sim.Requests();

    // a cell that cannot be read: the list built before is what goes out
    g->Set_Cell(1, 1, "25:99 ~ 17:00");
    Click(Panel->Btn_Add_Access_Group);
    // The unreadable text stays in the grid, while the preview below still shows the plan built
    // before.
    EXPECT_EQ(g->Cells(1, 1), "25:99 ~ 17:00");
    EXPECT_TRUE(Panel->Preview_List->toPlainText().startsWith("Pazartesi: 08:00~17:00(3)\n"));
    sim.ClearRequests();
    Click(Panel->Btn_Send_Access_Group);
    const QList<PanelSimRequest> second = sim.Requests();
    // Equal sizes are required first, since the loop uses one index for both lists.
    ASSERT_EQ(second.size(), first.size());
    for (qsizetype i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].Command, first[i].Command) << i;
        EXPECT_EQ(second[i].Payload, first[i].Payload) << i;
    }
    TTestWindow::SavePng(Form.get(), "panel_device_access_groups");
}

PORTAVO_DB_TEST_SUITE(TFormPanelDeviceServiceTest);
