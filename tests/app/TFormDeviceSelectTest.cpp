/*
 * Checks the reader picker dialog against a stored set of three panels: which panel and reader it
 * starts on, what it answers, how it renames readers and how its search selects. The fixture saves
 * the panels to the database, reloads the shared device list, binds some readers to doors in
 * memory and then builds one picker over the main window. Tests either call Prepare_Readers and
 * look at the grids, or go through Run, which prepares the picker, executes it modally and lets a
 * callback press keys and buttons. Results are read from the picker's public fields, from the
 * recorded messages and from a fresh load of the database, so what is shown, remembered and stored
 * can be compared separately.
 */
#include "app/TAppExceptions.h"
#include "app/TFormDeviceSelect.h"
#include "controls/TTarnGrid.h"
#include "controls/TTarnPopupControl.h"
#include "controls/TTarnSearchBox.h"
#include "core/TSearchFind.h"
#include "model/TDevicesMan.h"
#include "model/TDoors.h"
#include "model/TMainClass.h"
#include "model/TModalRunner.h"
#include "platform/TMessageSink.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TStationFixture.h"
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// The reader numbers the reader grid lists, in row order.
std::vector<int> Listed(TTarnGrid* Grid)
{
    // Rows without a reader object are passed over, so a grid with no readers gives an empty
    // vector.
    std::vector<int> out;
    for (int r = Grid->FirstDataRow(); r < Grid->RowCount(); ++r)
        if (auto* reader = Grid->RowObjectAs<TPDeviceLib::TReader>(r))
            out.push_back(reader->Reader_Num);
    return out;
}

// Gives 0 when the current row carries no reader; the readers seeded here are numbered from 1, so
// 0 cannot be mistaken for one.
int Current_Reader(TTarnGrid* Grid)
{
    auto* reader = Grid->RowObjectAs<TPDeviceLib::TReader>(Grid->Row());
    return reader ? reader->Reader_Num : 0;
}

} // namespace

// Three panels in address order: "Bina A" with 4 readers all used by doors, "Bina B" with
// 2 readers of which reader 1 is used, "Bina C" with 2 free readers.
class TFormDeviceSelectTest : public TStationFixture
{
protected:
    void SetUp() override
    {
        TStationFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked again here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The last argument is a code, not a count: code 1 gives two readers and code 2 gives the
        // four that are bound below.
        A = Seed("Bina A", "10.0.0.1", 2);
        B = Seed("Bina B", "10.0.0.2", 1);
        C = Seed("Bina C", "10.0.0.3", 1);
        // Seed saves through a manager of its own, so the shared list has to be loaded afterwards
        // to contain the three panels.
        MainClass->Devices().Load_Devices(nullptr, 0);
        // With all four readers of "Bina A" and reader 1 of "Bina B" taken, the free ones are B-2,
        // C-1 and C-2. Most expectations below rest on this.
        for (int n = 1; n <= 4; ++n)
            Bind(A, n);
        Bind(B, 1);
        Show_Main();
        // made over the main window, as at start-up
        Picker = new TFormDeviceSelect(*MainClass, &Main());
    }

    // The hook is static and does not belong to this fixture, so it is cleared to keep a callback
    // of one test from reaching the next.
    void Before_Teardown() override { TModalRunner::Hook() = nullptr; }

    // A stored panel whose readers are named "<Name>-<number>".
    int64_t Seed(const QString& Name, const QString& IP, uint8_t Reader_Count_Code)
    {
        // A separate manager on the same database: the panel reaches the table without touching
        // the list held by MainClass.
        TDevicesMan man(&MainClass->Database());
        TDevice d;
        d.Device_Name = Name;
        d.IP_Addr = IP;
        d.Port = 5000;
        d.FReader_Count = Reader_Count_Code;
        d.FRelay_Count = 8;
        TPDeviceLib::TReaders& readers = d.Device_Info.Panel_Info.Readers;
        for (int n = 1; n <= readers.Count(); ++n)
            readers.Reader(n)->Set_Reader_Name(Name + QStringLiteral("-") + QString::number(n));
        // EXPECT, not ASSERT: a fatal assertion returns without a value and would not compile in a
        // function that returns one.
        EXPECT_TRUE(man.Save_Device(d));
        // Read after the save, because a device has no code of its own until it is first stored.
        return d.Code;
    }
    // Adds the door to the list in memory only. A test may call it after Prepare_Readers, and the
    // next Has_Free_Reader already takes it into account.
    void Bind(int64_t Device_Code, int Reader)
    {
        auto* door = MainClass->Doors().Doors.Add(new TDoors::TDoor);
        door->Group_Type = TDoors::gtDoor;
        door->Code_Devices = Device_Code;
        door->Reader_Num = Reader;
    }
    QString Stored_Name(int64_t Device_Code, int Reader)
    {
        // Loads into a new manager on each call, so the name comes from the database and not from
        // the shared list a rename may also have changed. A panel that is not found gives an empty
        // string.
        TDevicesMan man(&MainClass->Database());
        man.Load_Devices(nullptr, 0);
        const TDevice* d = man.Find_Device(Device_Code);
        return d ? d->Device_Info.Panel_Info.Readers.Reader(Reader)->Name() : QString();
    }
    // Panels stand in address order from row 1, so rows 1, 2 and 3 are "Bina A", "Bina B" and
    // "Bina C".
    int Panel_Row() const { return Picker->Grid_DeviceList->Row(); }

    // The doors window's use: prepare, then show only with a free reader (or a door's own).
    int Run(int32_t Reader_Num, int64_t Device_Code, const std::function<void(TFormDeviceSelect&)>& Drive)
    {
        // One picker serves all runs of a test; preparing it each time sets the new preselection
        // and clears what the run before left, such as Reader_Names_Changed.
        Picker->Prepare_Readers(Reader_Num, Device_Code);
        return DriveModal<TFormDeviceSelect>([this] { TModalRunner::Execute(*Picker); }, Drive);
    }
    // Opens the current reader's name with F2 and types Text over it.
    void Start_Rename(const QString& Text)
    {
        ASSERT_TRUE(TTestWindow::Focus(Picker->Grid_Readers));
        Key(Qt::Key_F2);
        // The name is in column 1, and the grid gives that column's editor as a plain control,
        // hence the cast and the check that it is really open.
        auto* edit = qobject_cast<QLineEdit*>(Picker->Grid_Readers->GridColumns()[1].Properties.CellProperties.Control());
        ASSERT_TRUE(edit && edit->isVisible());
        edit->selectAll();
        // The old name is removed by a key of its own, so that an empty Text still leaves the
        // editor empty instead of keeping the name.
        QTest::keyClick(edit, Qt::Key_Backspace);
        Type(edit, Text);
    }
    void Search(const QString& Text)
    {
        ASSERT_TRUE(TTestWindow::Focus(Picker->Edit_SearchBox));
        // Selecting everything makes the typed text replace the previous search rather than extend
        // it.
        Picker->Edit_SearchBox->selectAll();
        Type(Picker->Edit_SearchBox, Text);
        // The search waits on a timer after typing; reading the list while it is active could
        // still show the previous results.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Picker->Edit_SearchBox->SearchTimer().isActive(); }));
        TTestWindow::Pump();
    }
    QStringList Result_Lines() const
    {
        QStringList out;
        for (int i = 0; i < Picker->ListBox_Search->count(); ++i)
            out << Picker->ListBox_Search->item(i)->text();
        return out;
    }

    TFormDeviceSelect* Picker = nullptr; // the main window's
    TRecordingSink Sink;
    // Codes given by the database in SetUp. 0 means no panel, which is also how it is passed to
    // Prepare_Readers.
    int64_t A = 0, B = 0, C = 0;
};

TEST_P(TFormDeviceSelectTest, StartingPanelAndReaderFollowThePreselection)
{
    constexpr int Gone = -1; // a panel code no longer listed
    // Turns the table's panel index into the code known only at run time. Gone is tested before
    // the array is read, so -1 is never used as an index.
    const auto code = [this](int Panel) -> int64_t {
        const int64_t codes[] = {0, A, B, C};
        return Panel == Gone ? 987654 : codes[Panel];
    };
    struct
    {
        const char* Name;
        int32_t Reader;
        int Panel; // 0: none, 1..3: "Bina A" .. "Bina C"
        int Row;   // 0: any
        std::vector<int> Readers;
        int Current;
        int Kept_Panel; // the preselection the result fields hold
        int32_t Kept_Reader;
    } const cases[] = {
        {"no preselection: first panel with a free reader", 0, 0, 2, {2}, 2, 0, 0},
        {"a door's reader on a full panel is listed and current", 3, 1, 1, {3}, 3, 1, 3},
        {"the door's own reader among the free ones", 1, 2, 2, {1, 2}, 1, 2, 1},
        {"reader number 0 is no preselection", 0, 1, 2, {2}, 2, 0, 0},
        {"a panel no longer listed shows no readers", 1, Gone, 0, {}, 0, Gone, 1},
    };
    for (const auto& c : cases) {
        Picker->Prepare_Readers(c.Reader, code(c.Panel));
        if (c.Row > 0) {
            EXPECT_EQ(Panel_Row(), c.Row) << c.Name;
        }
        EXPECT_EQ(Listed(Picker->Grid_Readers), c.Readers) << c.Name;
        EXPECT_EQ(Current_Reader(Picker->Grid_Readers), c.Current) << c.Name;
        // A reader number of 0 drops the panel as well: reader 0 on "Bina A" ends with code 0. A
        // panel that is not listed keeps both values, 987654 and reader 1.
        EXPECT_EQ(Picker->Device_Code, code(c.Kept_Panel)) << c.Name;
        EXPECT_EQ(Picker->Reader_Num, c.Kept_Reader) << c.Name;
        // Preparing sets only the two numbers; the texts stay empty until a choice is accepted.
        EXPECT_TRUE(Picker->Device_IP.isEmpty() && Picker->Reader_Name.isEmpty()) << c.Name;
        // front() needs at least one reader. The caption at index 1 is the first listed reader's
        // number: "2" for {2}, "1" for {1, 2}.
        if (!c.Readers.empty()) {
            EXPECT_EQ(Picker->Grid_Readers->GridCaptions().ColCaptions().Captions().value(1),
                      QString::number(c.Readers.front()))
                << c.Name;
        }
    }
}

TEST_P(TFormDeviceSelectTest, FreeReadersCountOnlyWhenNoDoorUsesThem)
{
    Picker->Prepare_Readers(0, 0);
    EXPECT_TRUE(Picker->Has_Free_Reader());
    // Takes the free readers away one by one: after B-2 and C-1 only C-2 is left, which is still
    // enough; binding that one too turns the answer to false.
    Bind(B, 2);
    Bind(C, 1);
    EXPECT_TRUE(Picker->Has_Free_Reader());
    Bind(C, 2);
    EXPECT_FALSE(Picker->Has_Free_Reader());
    // a door's own reader is not free either: the doors window then shows no picker
    Picker->Prepare_Readers(1, B);
    EXPECT_FALSE(Picker->Has_Free_Reader());
    EXPECT_EQ(Listed(Picker->Grid_Readers), std::vector<int>{1});
}

TEST_P(TFormDeviceSelectTest, AnswersOfTheButtonsAndKeys)
{
    struct
    {
        const char* Name;
        std::function<void(TFormDeviceSelect&)> Press;
        int Answer;
    } const cases[] = {
        {"Okuyucu İptal", [](TFormDeviceSelect& F) { Click(F.Btn_No); }, TFormDeviceSelect::No},
        {"İptal", [](TFormDeviceSelect& F) { Click(F.Btn_Cancel); }, QDialog::Rejected},
        {"Esc", [](TFormDeviceSelect&) { Key(Qt::Key_Escape); }, QDialog::Rejected},
        {"close button", [](TFormDeviceSelect& F) { F.close(); }, QDialog::Rejected},
        {"Seç", [](TFormDeviceSelect& F) { Click(F.Btn_Ok); }, QDialog::Accepted},
    };
    // "Seç" has to stay the last case, since the checks after the loop read the fields its
    // accepted answer filled.
    for (const auto& c : cases) {
        const int answer = Run(1, B, [&](TFormDeviceSelect& F) {
            EXPECT_EQ(QApplication::focusWidget(), F.Grid_Readers) << c.Name;
            c.Press(F);
        });
        EXPECT_EQ(answer, c.Answer) << c.Name;
        EXPECT_TRUE(Sink.Messages.empty()) << c.Name;
    }
    // the last answer was OK: the door's own reader with its panel's texts and counts
    EXPECT_EQ(Picker->Device_Code, B);
    EXPECT_EQ(Picker->Reader_Num, 1);
    EXPECT_EQ(Picker->Reader_Count, 2);
    EXPECT_EQ(Picker->Relay_Count, 8);
    EXPECT_EQ(Picker->Device_IP, "10.0.0.2");
    EXPECT_EQ(Picker->Device_Name, "Bina B");
    EXPECT_EQ(Picker->Reader_Name, "Bina B-1");

    // another panel's free reader picked with the mouse
    EXPECT_EQ(Run(0, 0,
                  [&](TFormDeviceSelect& F) {
                      // Row 3 is "Bina C", where no door uses a reader, so both are listed and row
                      // 2 of the reader grid is reader 2.
                      Click_Cell(F.Grid_DeviceList, 1, 3);
                      EXPECT_EQ(Listed(F.Grid_Readers), (std::vector<int>{1, 2}));
                      Click_Cell(F.Grid_Readers, 1, 2);
                      Click(F.Btn_Ok);
                  }),
              QDialog::Accepted);
    EXPECT_EQ(Picker->Device_Code, C);
    EXPECT_EQ(Picker->Reader_Num, 2);
    EXPECT_EQ(Picker->Reader_Name, "Bina C-2");
    // "Okuyucu İptal" answers No whatever is selected, an empty reader list too
    EXPECT_EQ(Run(0, 0, [&](TFormDeviceSelect& F) {
                  Click_Cell(F.Grid_DeviceList, 1, 1);
                  EXPECT_TRUE(Listed(F.Grid_Readers).empty());
                  Click(F.Btn_No);
              }),
              TFormDeviceSelect::No);
}

TEST_P(TFormDeviceSelectTest, RefusedChoiceWarnsAndKeepsTheDoorsOwnReader)
{
    // One run covers both outcomes: the refused press leaves the dialog open, so the same callback
    // can go on to a valid choice.
    const int answer = Run(1, B, [&](TFormDeviceSelect& F) {
        // another panel lists only its free readers: none on "Bina A"
        Click_Cell(F.Grid_DeviceList, 1, 1);
        EXPECT_TRUE(Listed(F.Grid_Readers).empty());
        // Enter on the panel grid never answers past the check of "Seç"
        ASSERT_EQ(QApplication::focusWidget(), F.Grid_DeviceList);
        Key(Qt::Key_Return);
        EXPECT_TRUE(F.isVisible());
        EXPECT_TRUE(Sink.Messages.empty());
        Click(F.Btn_Ok);
        // Fatal, because the next lines index the first message.
        ASSERT_EQ(Sink.Messages.size(), 1u);
        EXPECT_EQ(Sink.Messages[0].Text, QStringLiteral("Lütfen, geçerli bir okuyucu seçiniz.\nKapıdaki okuyucuyu "
                                                        "silmek istiyorsanız \"Okuyucu İptal\" butonuna basınız."));
        EXPECT_EQ(Sink.Messages[0].Style, unsigned(MB_ICONWARNING));
        EXPECT_TRUE(Sink.Messages[0].Caption.isEmpty());
        EXPECT_TRUE(F.isVisible());
        // The result fields change only with an accepted choice, so they still hold the
        // preselection although "Bina A" is the current panel.
        EXPECT_EQ(F.Device_Code, B);
        EXPECT_EQ(F.Reader_Num, 1);
        EXPECT_TRUE(F.Device_Name.isEmpty());
        // the door's panel again lists the door's own reader again
        Click_Cell(F.Grid_DeviceList, 1, 2);
        EXPECT_EQ(Listed(F.Grid_Readers), (std::vector<int>{1, 2}));
        EXPECT_EQ(Current_Reader(F.Grid_Readers), 1);
        Click(F.Btn_Ok);
    });
    EXPECT_EQ(answer, QDialog::Accepted);
    EXPECT_EQ(Picker->Reader_Num, 1);
}

TEST_P(TFormDeviceSelectTest, RenamedReaderIsStoredAtOnceWhateverTheAnswer)
{
    struct
    {
        const char* Typed;
        // Blanks at both ends are dropped, an empty name becomes the default with the reader's
        // number, and the 36 typed characters are cut after 30, that is 26 letters and "0123".
        const char* Stored;
    } const cases[] = {
        {"  Arka Kapı Ğüş ", "Arka Kapı Ğüş"},
        {"", "Okuyucu-2"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}, // 30 characters at most
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.Typed);
        const int answer = Run(0, 0, [&](TFormDeviceSelect& F) {
            // Would fail from the second case on if preparing did not reset the flag the previous
            // rename set.
            EXPECT_FALSE(F.Reader_Names_Changed);
            // Reader 1 of "Bina B" is used by a door, so reader 2 stands in row 1, the row whose
            // cell is compared below.
            ASSERT_EQ(Current_Reader(F.Grid_Readers), 2);
            Start_Rename(typed);
            Key(Qt::Key_Return);
            EXPECT_FALSE(F.Grid_Readers->CellEditing());
            // the cell keeps what was typed until the list is filled again
            EXPECT_EQ(F.Grid_Readers->Cells(1, 1), typed.left(30)) << c.Typed;
            Click(F.Btn_Cancel);
        });
        EXPECT_EQ(answer, QDialog::Rejected) << c.Typed;
        // The rename is independent of the dialog's answer: cancelling neither undoes it nor
        // clears the flag.
        EXPECT_TRUE(Picker->Reader_Names_Changed) << c.Typed;
        EXPECT_EQ(Stored_Name(B, 2), QString::fromUtf8(c.Stored)) << c.Typed;
        // The shared list must follow the database, as it is not loaded again here.
        EXPECT_EQ(MainClass->Devices().Find_Device(B)->Device_Info.Panel_Info.Readers.Reader(2)->Name(),
                  QString::fromUtf8(c.Stored));
    }
    // at the next showing the list has the stored name
    Picker->Prepare_Readers(0, 0);
    EXPECT_EQ(Picker->Grid_Readers->Cells(1, 1), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
}

// Another writer holds the devices past the wait: the rename is told as not stored, once,
// and the reader keeps its stored name in the cell and in memory; once free it is stored.
TEST_P(TFormDeviceSelectTest, ARenameHeldOffByAnotherWriterIsToldOnceAndShowsTheStoredName)
{
    // Looks the panel up anew on each call, so it shows the shared list as it is at that moment.
    const auto in_memory = [this] {
        return MainClass->Devices().Find_Device(B)->Device_Info.Panel_Info.Readers.Reader(2)->Name();
    };
    const int answer = Run(0, 0, [&](TFormDeviceSelect& F) {
        ASSERT_EQ(Current_Reader(F.Grid_Readers), 2);
        {
            // The lock lasts until the end of this block. The rename has to be finished with Enter
            // inside it, and the second attempt comes after it.
            const THeld_Write_Lock held(DB(), MainClass->Database(), {"Devices"});
            Start_Rename("Yan Kapı");
            Key(Qt::Key_Return);
            TTestWindow::SavePng(&F, "device_select_not_saved");
        }
        EXPECT_FALSE(F.Grid_Readers->CellEditing());
        ASSERT_EQ(Sink.Messages.size(), 1u);
        EXPECT_EQ(Sink.Messages[0].Text, "Değişiklikler kaydedilemedi!");
        EXPECT_EQ(Sink.Messages[0].Caption, "Uyarı");
        // Unlike after a successful rename, the cell does not keep the typed text but returns to
        // the stored name.
        EXPECT_EQ(F.Grid_Readers->Cells(1, 1), "Bina B-2");
        EXPECT_EQ(in_memory(), "Bina B-2");
        EXPECT_EQ(Stored_Name(B, 2), "Bina B-2");
        EXPECT_FALSE(F.Reader_Names_Changed) << "the doors keep the names they show";
        QFile log(TAppExceptions::LogFileName());
        // The log may not exist, in which case there is nothing to check. If it does, the failed
        // store must not have ended up there as an unhandled error.
        if (log.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(log.readAll().contains("unhandled"));
        }

        Start_Rename("Yan Kapı");
        Key(Qt::Key_Return);
        // Still the one message from the first attempt: the successful retry adds none.
        EXPECT_EQ(Sink.Messages.size(), 1u);
        EXPECT_EQ(F.Grid_Readers->Cells(1, 1), "Yan Kapı");
        EXPECT_EQ(in_memory(), "Yan Kapı");
        EXPECT_EQ(Stored_Name(B, 2), "Yan Kapı");
        Click(F.Btn_Cancel);
    });
    EXPECT_EQ(answer, QDialog::Rejected);
    EXPECT_TRUE(Picker->Reader_Names_Changed);
}

TEST_P(TFormDeviceSelectTest, ClosingWhileANameIsEditedOnlyEndsTheEditing)
{
    const int answer = Run(0, 0, [&](TFormDeviceSelect& F) {
        // a close request writes the typed name and keeps the dialog open
        Start_Rename("Yan Kapı");
        // With an editor open, this request is used up by ending the edit, and the name is already
        // in the database while the dialog is still showing.
        F.close();
        TTestWindow::Pump();
        EXPECT_TRUE(F.isVisible());
        EXPECT_FALSE(F.Grid_Readers->CellEditing());
        EXPECT_EQ(Stored_Name(B, 2), "Yan Kapı");
        // Esc ends the editing without the typed text; the second Esc closes
        Start_Rename("Vazgeçilen");
        Key(Qt::Key_Escape);
        EXPECT_TRUE(F.isVisible());
        EXPECT_FALSE(F.Grid_Readers->CellEditing());
        EXPECT_EQ(F.Grid_Readers->Cells(1, 1), "Yan Kapı");
        // The focus is put back on the grid so that the second Esc is sent there, with no editor
        // left to take it.
        TTestWindow::Focus(F.Grid_Readers);
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(answer, QDialog::Rejected);
    EXPECT_EQ(Stored_Name(B, 2), "Yan Kapı");
}

TEST_P(TFormDeviceSelectTest, SearchFindsPanelsAndFreeReadersAndPicksThem)
{
    const int answer = Run(3, A, [&](TFormDeviceSelect& F) {
        struct
        {
            const char* Text;
            // Names are filled with blanks to 16 characters, so "Bina A" is followed by ten. "BİNA
            // C" matches the panel's name and both reader names regardless of case, which makes
            // three lines.
            QStringList Lines;
        } const cases[] = {
            // "Bina A-1" is used by another door; the door's own "Bina A-3" is not
            {"bina a-", {"Bina A          -> Bina A-3"}},
            {"10.0.0.2", {"Bina B          -> IP No (10.0.0.2)"}},
            {"BİNA C", {"Bina C          ", "Bina C          -> Bina C-1", "Bina C          -> Bina C-2"}},
            {"yok", {}},
        };
        for (const auto& c : cases) {
            Search(QString::fromUtf8(c.Text));
            EXPECT_EQ(Result_Lines(), c.Lines) << c.Text;
            EXPECT_EQ(F.Label_Finded_Count->text(), QStringLiteral(" %1 sonuç bulundu").arg(c.Lines.size()))
                << c.Text;
            // The popup is expected for "yok" too, where it shows a count of 0.
            EXPECT_TRUE(F.IPopup_Search->ShowPopup()) << c.Text;
        }
        // blanks alone find nothing
        F.Edit_SearchBoxInvokeSearch(QStringLiteral("   "));
        EXPECT_EQ(F.ListBox_Search->count(), 0);
        EXPECT_EQ(F.Label_Finded_Count->text(), " 0 sonuç bulundu");

        Search(QStringLiteral("C-2"));
        ASSERT_EQ(F.ListBox_Search->count(), 1);
        TTestWindow::SavePng(&F, "device_select_search");
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the list widget itself.
        const QRect hit = F.ListBox_Search->visualItemRect(F.ListBox_Search->item(0));
        QTest::mouseClick(F.ListBox_Search->viewport(), Qt::LeftButton, {}, hit.center());
        TTestWindow::Pump();
        // One click sets both grids: row 3 for "Bina C" and reader 2 in its list, away from the
        // preselected reader on "Bina A".
        EXPECT_EQ(F.Grid_DeviceList->Row(), 3);
        EXPECT_EQ(Current_Reader(F.Grid_Readers), 2);
        // Enter or Esc in the result list goes back to the panel grid; Esc closes nothing
        for (Qt::Key k : {Qt::Key_Return, Qt::Key_Escape}) {
            // Searched again for each key, because the key before has moved the focus out of the
            // result list.
            Search(QStringLiteral("C-2"));
            ASSERT_TRUE(F.IPopup_Search->isVisible()) << k;
            ASSERT_TRUE(TTestWindow::Focus(F.ListBox_Search)) << k;
            Key(k);
            EXPECT_EQ(QApplication::focusWidget(), F.Grid_DeviceList) << k;
            EXPECT_TRUE(F.isVisible()) << k;
        }
        // Leaving the result list by either key keeps the reader picked earlier, and that is what
        // "Seç" then returns.
        EXPECT_EQ(Current_Reader(F.Grid_Readers), 2);
        Click(F.Btn_Ok);
    });
    EXPECT_EQ(answer, QDialog::Accepted);
    EXPECT_EQ(Picker->Device_Code, C);
    EXPECT_EQ(Picker->Reader_Num, 2);
    // closed: the results are gone and the box shows its placeholder
    EXPECT_EQ(Picker->ListBox_Search->count(), 0);
    EXPECT_TRUE(Picker->Edit_SearchBox->ShowsPlaceholder());
}

TEST_P(TFormDeviceSelectTest, PictureOfThePicker)
{
    Run(1, B, [&](TFormDeviceSelect& F) {
        const QString path = TTestWindow::SavePng(&F, "device_select");
        // An empty path counts as a picture that was not saved.
        EXPECT_FALSE(path.isEmpty());
        // The dialog runs modally, so the callback has to close it for Run to come back.
        Click(F.Btn_Cancel);
    });
}

// TEST_P bodies run only when their suite is instantiated with parameters, so the fixture has to
// be named here.
PORTAVO_DB_TEST_SUITE(TFormDeviceSelectTest);
