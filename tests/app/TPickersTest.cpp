/*
 * Tests of three picker dialogs, for hour periods, week days and relays, worked with mouse clicks
 * and key presses as an operator would. Each test plays the caller too: it loads a value, runs the
 * dialog modally through TModalRunner and takes the value back only when the answer was Accepted.
 * Edit_Day and Edit_Days hold that sequence for the first two pickers, and the relay test writes
 * it out itself. TDialogPicker owns the dialog and sets the static Form() accessor through which
 * the callers reach it. Keys go to whatever has the focus, so the order of clicks and keys
 * matters. The last tests check where the dialogs appear and whether their texts fit.
 */
#include "app/TFormDoorAccessDays.h"
#include "app/TFormDoorInputTimeZones.h"
#include "app/TFormDoorSelectRelays.h"
#include "controls/TTarnGrid.h"
#include "controls/TWexoListView.h"
#include "model/TMainClass.h"
#include "tests/support/TModalDrive.h"
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using TAPM = TAccessPeriodsManagement;
using TAccessDays = TPDeviceLib::TUserLib::TAccessDays;

// Sends the key to the focused widget instead of a named one, so a test also notices when the
// focus is in the wrong place. Some widget must have the focus. Pump lets the key's consequences
// happen before the next step.
void Press_Picker_Key(Qt::Key K)
{
    QTest::keyClick(QApplication::focusWidget(), K);
    TTestWindow::Pump();
}

// Each key to the control that has the focus then: the first digit opens a cell's editor.
void Type(const QString& Text)
{
    // The focused widget is looked up again for each character, since the editor opened by the
    // first digit takes the rest.
    for (QChar c : Text) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        TTestWindow::Pump();
    }
}

// A click on a cell moves the cursor there; on the cursor's own cell it would open the editor.
void Go_To(TTarnGrid* Grid, int Col, int Row)
{
    // After Enter the cursor may already be on the wanted cell; then nothing is clicked and no
    // editor opens.
    if (Grid->Col() != Col || Grid->Row() != Row)
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(Col, Row).center());
    TTestWindow::Pump();
    // A failed check here leaves only this helper, and the calling test goes on.
    ASSERT_EQ(Grid->Col(), Col);
    ASSERT_EQ(Grid->Row(), Row);
}

// Digits typed into a cell take its place (Enter then moves on); no digits: Delete empties it.
void Put(TTarnGrid* Grid, int Col, int Row, const char* Digits)
{
    Go_To(Grid, Col, Row);
    // An editor still open would take the digits into its old text instead of starting a new one.
    ASSERT_FALSE(Grid->CellEditing());
    if (*Digits) {
        Type(QString::fromLatin1(Digits));
        ASSERT_TRUE(Grid->CellEditing());
        Press_Picker_Key(Qt::Key_Return);
    } else {
        // Also clears a text that was loaded into the cell, so an empty string in a case really
        // means an empty cell.
        Press_Picker_Key(Qt::Key_Delete);
    }
}

// Aims at the middle of the box itself, because a click elsewhere on the row selects it without
// changing the mark. Items count from 0.
void Click_Box(TWexoListView* List, int Item)
{
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->CheckboxRect(Item).center());
    TTestWindow::Pump();
}

// Writes every period in its place, "-" for an unset one, so the text shows which slot a period
// ended up in and not just which periods exist.
QString Day_Text(const TAPM::TDayPeriodList& Day)
{
    QStringList parts;
    for (const TAPM::THourPeriod& p : Day.Periods)
        parts << (p.IsValid() ? p.ToString() : QStringLiteral("-"));
    return parts.join(u' ');
}

// The five period rows with begin, end and count joined by bars. Row 0 and column 0 hold the
// captions, so both counts start at 1; an empty row reads "||".
QStringList Rows_Of(TTarnGrid* Grid)
{
    QStringList rows;
    for (int r = 1; r <= 5; ++r)
        rows << Grid->Cells(1, r) + u'|' + Grid->Cells(2, r) + u'|' + Grid->Cells(3, r);
    return rows;
}

// Each picker owned by its test, and the accessor the callers use pointing at it.
template <class TForm>
struct TDialogPicker {
    // Just one of these per dialog type may be alive at a time, as a second one would take over
    // the accessor.
    std::unique_ptr<TForm> Form = std::make_unique<TForm>();
    TDialogPicker() { TForm::Form() = Form.get(); }
    // Runs before the member is destroyed, so the accessor never points at a deleted dialog.
    ~TDialogPicker() { TForm::Form() = nullptr; }
};

// What a caller does: load, show through the runner, take the value back only after OK.
int Edit_Day(TAPM::TDayPeriodList& Day, const std::function<void(TFormDoorInputTimeZones&)>& Drive)
{
    // Returns the dialog's answer. Drive gets the open dialog and has to close it; if it answers
    // anything but OK, Day is left as it was.
    return DriveModal<TFormDoorInputTimeZones>(
        [&] {
            TFormDoorInputTimeZones* F = TFormDoorInputTimeZones::Form();
            F->Saatleri_Yukle(Day);
            if (TModalRunner::Execute(*F) == QDialog::Accepted)
                F->Saatleri_Al(Day);
        },
        Drive);
}

int Edit_Days(TAccessDays& Days, const std::function<void(TFormDoorAccessDays&)>& Drive)
{
    return DriveModal<TFormDoorAccessDays>(
        [&] {
            // The same sequence for the week days: Days is written only after OK.
            TFormDoorAccessDays* F = TFormDoorAccessDays::Form();
            F->Gunleri_Yukle(Days);
            if (TModalRunner::Execute(*F) == QDialog::Accepted)
                F->Gunleri_Al(Days);
        },
        Drive);
}

// ---------------------------------------------------------------- hour periods

struct TRowTyped {
    const char* Begin;  // digits typed into the cell; "" leaves it empty
    const char* End;
    const char* Count;
};

// One run of the hour picker. All five rows are typed, the empty ones too, so nothing loaded
// before shines through.
struct THourCase {
    const char* Name;
    TRowTyped Rows[5];
    const char* Stored;      // all ten periods after OK
    const char* Shown[5];    // the rows at the next load
};

// Valid rows are packed to the front and sorted by begin, then by end: 08:00~09:00 comes before
// 08:00~10:00. A row with equal times or no end is dropped along with its count, while an empty
// begin with an end means 00:00. An end before the begin is swapped, so 18:00 to 06:00 becomes
// 06:00~18:00 and does not run over midnight. The sixth period, 20:00~21:00, is the one SetUp put
// there.
const THourCase Hour_Cases[] = {
    {"OnlyRowThreeIsPeriodZero",
     {{"", "", ""}, {"", "", ""}, {"0900", "1730", "4"}, {"", "", ""}, {"", "", ""}},
     "09:00~17:30(4) - - - - 20:00~21:00 - - - -",
     {"09:00|17:30|4", "||", "||", "||", "||"}},
    {"EqualTimesOrEmptyEndDropTheRowAndItsCount",
     {{"0800", "0800", "5"}, {"1000", "", "3"}, {"1200", "1300", "0"}, {"", "", ""}, {"", "", ""}},
     "12:00~13:00 - - - - 20:00~21:00 - - - -",
     {"12:00|13:00|", "||", "||", "||", "||"}},
    {"EmptyBeginIsMidnight",
     {{"", "0800", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}},
     "00:00~08:00 - - - - 20:00~21:00 - - - -",
     {"00:00|08:00|", "||", "||", "||", "||"}},
    {"RowsOutOfOrderComeBackSorted",
     {{"1400", "1600", "2"}, {"", "", ""}, {"0800", "1000", "1"}, {"2000", "2359", ""}, {"0800", "0900", ""}},
     "08:00~09:00 08:00~10:00(1) 14:00~16:00(2) 20:00~23:59 - 20:00~21:00 - - - -",
     {"08:00|09:00|", "08:00|10:00|1", "14:00|16:00|2", "20:00|23:59|", "||"}},
    {"TypedMidnightEndIsTheEndOfTheDay",
     {{"0800", "2400", "3"}, {"", "2400", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}},
     "00:00~24:00 08:00~24:00(3) - - - 20:00~21:00 - - - -",
     {"00:00|24:00|", "08:00|24:00|3", "||", "||", "||"}},
    {"EndBeforeBeginIsTurnedAround",
     {{"1800", "0600", "12"}, {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}},
     "06:00~18:00(12) - - - - 20:00~21:00 - - - -",
     {"06:00|18:00|12", "||", "||", "||", "||"}},
};

// GoogleTest finds this by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const THourCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Starts each case from a day that already has periods, so that leftovers would show.
class HourPeriods : public ::testing::TestWithParam<THourCase> {
protected:
    TDialogPicker<TFormDoorInputTimeZones> Picker;
    TAPM::TDayPeriodList Day;

    void SetUp() override
    {
        // What the rows show at first is overwritten by typing; period 5 is not the
        // picker's and must stay.
        Day.Periods[0] = {600, 660, 9};
        // Times are minutes since midnight, followed by the count: 700 is 11:40 and 760 is 12:40.
        // A count of 0 means none and is shown as an empty cell.
        Day.Periods[1] = {700, 760, 0};
        // 20:00 to 21:00, the text every expected result has in sixth place.
        Day.Periods[5] = {1200, 1260, 0};
    }
};

TEST_P(HourPeriods, TypedRowsAreStoredPackedSortedAndShownAgain)
{
    const THourCase& c = GetParam();
    const int result = Edit_Day(Day, [&](TFormDoorInputTimeZones& F) {
        TTarnGrid* g = F.Grid_Saatler;
        // The grid must have the focus as soon as the picker opens, so that an operator can type
        // straight away.
        EXPECT_TRUE(g->hasFocus());
        // Put moves to each cell itself, so it does not matter where Enter took the cursor after
        // the previous one.
        for (int r = 1; r <= 5; ++r) {
            Put(g, 1, r, c.Rows[r - 1].Begin);
            Put(g, 2, r, c.Rows[r - 1].End);
            Put(g, 3, r, c.Rows[r - 1].Count);
        }
        QTest::mouseClick(F.Btn_Ok, Qt::LeftButton);
    });
    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Day_Text(Day).toStdString(), c.Stored);

    // Loads the stored day into the same dialog again. The grid still held the rows as typed, so
    // the expected packed and sorted rows can only come from the day.
    TFormDoorInputTimeZones::Form()->Saatleri_Yukle(Day);
    QStringList shown;
    for (const char* s : c.Shown)
        shown << QString::fromLatin1(s);
    EXPECT_EQ(Rows_Of(TFormDoorInputTimeZones::Form()->Grid_Saatler).join(u' ').toStdString(),
              shown.join(u' ').toStdString());
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Picker, HourPeriods, ::testing::ValuesIn(Hour_Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Loading keeps each period in its own row, gaps included; the packing happens only when the rows
// are taken back.
TEST(HourPeriodPicker, LoadShowsTheFirstFivePeriodsAndEmptyRowsForUnsetOnes)
{
    TDialogPicker<TFormDoorInputTimeZones> picker;
    TAPM::TDayPeriodList day;
    day.Periods[0] = {0, 1440, 0};
    day.Periods[1] = {480, 480, 7};      // begin = end: unset
    day.Periods[2] = {510, 1020, 1023};
    day.Periods[4] = {-1, 600, 3};       // no begin: unset
    day.Periods[5] = {60, 120, 1};       // beyond the rows
    picker.Form->Grid_Saatler->Set_Cell(1, 4, "11:11");  // an old text goes
    picker.Form->Saatleri_Yukle(day);
    // 510 minutes are 08:30 and 1020 are 17:00, shown in row 3 because that is period 2. Rows 2, 4
    // and 5 are empty, and the period beyond the rows appears nowhere.
    EXPECT_EQ(Rows_Of(picker.Form->Grid_Saatler).join(u' ').toStdString(), "00:00|24:00| || 08:30|17:00|1023 || ||");
    // Captions count from 1 like the rows, as position 0 is the corner.
    EXPECT_EQ(picker.Form->Grid_Saatler->GridCaptions().ColCaptions().Captions().value(5).toStdString(), "5.Period");
}

// Esc cancels even from an open cell editor; Enter answers OK only away from the grid.
TEST(HourPeriodPicker, EnterAndEscapeRules)
{
    TDialogPicker<TFormDoorInputTimeZones> picker;
    TAPM::TDayPeriodList day;
    // 10:00 to 11:00 with count 9. The middle part moves the end to 13:00 and keeps the count.
    day.Periods[0] = {600, 660, 9};
    const QString before = Day_Text(day);
    auto run = [&](const std::function<void(TFormDoorInputTimeZones&)>& Drive) { return Edit_Day(day, Drive); };

    // typing into a cell, then Esc: closed, nothing taken, no editor left open
    EXPECT_EQ(run([](TFormDoorInputTimeZones& F) {
                  Go_To(F.Grid_Saatler, 2, 1);
                  Type("1200");
                  ASSERT_TRUE(F.Grid_Saatler->CellEditing());
                  Press_Picker_Key(Qt::Key_Escape);
              }),
              QDialog::Rejected);
    EXPECT_EQ(Day_Text(day).toStdString(), before.toStdString());
    // The dialog outlives the run, so an editor left open would still be there at its next use.
    EXPECT_FALSE(picker.Form->Grid_Saatler->CellEditing());

    // Enter on the grid edits and moves; Enter with the focus elsewhere answers OK
    EXPECT_EQ(run([](TFormDoorInputTimeZones& F) {
                  TTarnGrid* g = F.Grid_Saatler;
                  Go_To(g, 2, 1);
                  Type("1300");
                  Press_Picker_Key(Qt::Key_Return);  // commits, the cursor goes to the count
                  EXPECT_TRUE(F.isVisible());
                  EXPECT_EQ(g->Col(), 3);
                  Press_Picker_Key(Qt::Key_Return);  // opens the count's editor
                  EXPECT_TRUE(g->CellEditing());
                  // Closes the count's editor without a change, which is why the 9 is still in the
                  // result below.
                  Press_Picker_Key(Qt::Key_Return);
                  EXPECT_TRUE(F.isVisible());
                  // Even with the focus on the cancel button, Enter answers OK in this picker. The
                  // relay picker does the opposite, as its own test shows.
                  ASSERT_TRUE(TTestWindow::Focus(F.Btn_Cancel));
                  Press_Picker_Key(Qt::Key_Return);
              }),
              QDialog::Accepted);
    EXPECT_EQ(Day_Text(day).toStdString(), "10:00~13:00(9) - - - - - - - - -");

    // İptal after typing leaves the day as it was
    const QString now = Day_Text(day);
    EXPECT_EQ(run([](TFormDoorInputTimeZones& F) {
                  // The first Enter commits 07:00 and moves on to the end cell, where 08:00 goes.
                  // The row is complete and valid, so only the cancel keeps it out of the day.
                  Go_To(F.Grid_Saatler, 1, 2);
                  Type("0700");
                  Press_Picker_Key(Qt::Key_Return);
                  Type("0800");
                  Press_Picker_Key(Qt::Key_Return);
                  QTest::mouseClick(F.Btn_Cancel, Qt::LeftButton);
              }),
              QDialog::Rejected);
    EXPECT_EQ(Day_Text(day).toStdString(), now.toStdString());
}

// A loaded end of 24:00 stays when Enter passes through its cell; typing replaces it.
TEST(HourPeriodPicker, ALoadedMidnightEndStaysUntilSomethingIsTyped)
{
    TDialogPicker<TFormDoorInputTimeZones> picker;
    for (const char* typed : {"", "2200"}) {
        TAPM::TDayPeriodList day;
        // 20:00 to 24:00: an end of 1440 is the end of the day and must not turn into 00:00.
        day.Periods[0] = {1200, 1440, 2};
        EXPECT_EQ(Edit_Day(day,
                           [&](TFormDoorInputTimeZones& F) {
                               Go_To(F.Grid_Saatler, 2, 1);
                               if (*typed) {
                                   Type(QString::fromLatin1(typed));
                               } else {
                                   // The empty variant types nothing: Enter opens the cell's
                                   // editor and the next one closes it again.
                                   Press_Picker_Key(Qt::Key_Return);  // opens the editor on 24:00
                                   ASSERT_TRUE(F.Grid_Saatler->CellEditing());
                               }
                               // Closes the editor in both variants, so OK is clicked on a
                               // committed cell.
                               Press_Picker_Key(Qt::Key_Return);
                               QTest::mouseClick(F.Btn_Ok, Qt::LeftButton);
                           }),
                  QDialog::Accepted);
        EXPECT_EQ(Day_Text(day).toStdString(), *typed ? "20:00~22:00(2) - - - - - - - - -"
                                                      : "20:00~24:00(2) - - - - - - - - -");
    }
}

// ---------------------------------------------------------------- week days

TEST(DayPicker, TakesTheWeekDaysAndLeavesTheHolidayFlag)
{
    TDialogPicker<TFormDoorAccessDays> picker;
    // The holiday flag has no row in the list. Both values are tried, since a picker that simply
    // reset it would pass with one of them.
    for (const bool holidays : {true, false}) {
        TAccessDays days;
        days.Tuesday = days.Sunday = false;
        days.Holidays = holidays;
        const int result = Edit_Days(days, [](TFormDoorAccessDays& D) {
            // The day's name is in the first sub item. The rows start with Monday at 0, so 2 is
            // Wednesday.
            EXPECT_EQ(D.ListView_Gunler->Items()[2]->SubItems.value(0), "Çarşamba");
            EXPECT_FALSE(D.ListView_Gunler->Items()[1]->Checked());
            Click_Box(D.ListView_Gunler, 1);  // Salı on
            Click_Box(D.ListView_Gunler, 5);  // Cumartesi off
            Press_Picker_Key(Qt::Key_Return);              // OK from the list
        });
        ASSERT_EQ(result, QDialog::Accepted) << holidays;
        // A new value has all seven days on. Tuesday was ticked again, Saturday was unticked, and
        // Sunday came in unticked and was not touched.
        TAccessDays expected;
        expected.Saturday = expected.Sunday = false;
        expected.Holidays = holidays;
        EXPECT_EQ(days, expected) << holidays;
    }
}

TEST(DayPicker, AllDaysBoxEnterFromAnywhereAndCancel)
{
    TDialogPicker<TFormDoorAccessDays> picker;
    TFormDoorAccessDays* F = picker.Form.get();
    TAccessDays days;
    days.Monday = days.Friday = false;
    days.Holidays = false;
    // All the runs work on the same days and the same dialog, so what one leaves behind is the
    // start of the next.
    auto run = [&](const std::function<void(TFormDoorAccessDays&)>& Drive) { return Edit_Days(days, Drive); };

    // "Tüm günler" ticks all seven, Enter on the box itself answers OK
    EXPECT_EQ(run([](TFormDoorAccessDays& D) {
                  EXPECT_EQ(D.windowTitle(), "Geçiş Yapılacak Günler");
                  // Monday and Friday come in unticked, so this click has two rows to change.
                  QTest::mouseClick(D.Check_Tum_Gunler, Qt::LeftButton);
                  for (int i = 0; i < 7; ++i)
                      EXPECT_TRUE(D.ListView_Gunler->Items()[i]->Checked()) << i;
                  ASSERT_TRUE(TTestWindow::Focus(D.Check_Tum_Gunler));
                  Press_Picker_Key(Qt::Key_Return);
              }),
              QDialog::Accepted);
    // All seven days on by default; only the holiday flag has to be set to match the caller's.
    TAccessDays all;
    all.Holidays = false;
    EXPECT_EQ(days, all);
    // the box keeps its state for the next use; loading does not set it
    EXPECT_TRUE(F->Check_Tum_Gunler->isChecked());

    // unticking it clears every day, but Esc keeps the caller's value; so does İptal with Enter
    for (const Qt::Key close : {Qt::Key_Escape, Qt::Key_unknown}) {
        // The "all" box enters each pass as the one before left it, so the rows are compared with
        // the box and not with a fixed value. Qt::Key_unknown is never pressed; it only selects
        // the branch with the cancel button.
        EXPECT_EQ(run([close](TFormDoorAccessDays& D) {
                      QTest::mouseClick(D.Check_Tum_Gunler, Qt::LeftButton);
                      for (int i = 0; i < 7; ++i)
                          EXPECT_EQ(D.ListView_Gunler->Items()[i]->Checked(), D.Check_Tum_Gunler->isChecked());
                      // Flips one more day. Whichever way the "all" box went, the marks now differ
                      // from the caller's value, so a picker that handed them over despite the
                      // cancel would be caught.
                      Click_Box(D.ListView_Gunler, 3);
                      if (close == Qt::Key_Escape)
                          Press_Picker_Key(Qt::Key_Escape);
                      else
                          QTest::mouseClick(D.Btn_Cancel, Qt::LeftButton);
                  }),
                  QDialog::Rejected);
        EXPECT_EQ(days, all);
    }
}

TEST(DayPicker, LeavingTheListClearsItsSelectionButNotTheMarks)
{
    TDialogPicker<TFormDoorAccessDays> picker;
    TFormDoorAccessDays* F = picker.Form.get();
    TAccessDays days;
    F->Gunleri_Yukle(days);
    F->show();
    // Shown directly and not through the modal runner, so the test has to wait for the window
    // before it can click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(F));
    // Column 1 is the day's name, away from the check box: the click selects row 4 and leaves its
    // mark alone.
    QTest::mouseClick(F->ListView_Gunler->viewport(), Qt::LeftButton, {},
                      F->ListView_Gunler->CellRect(4, 1).center());
    TTestWindow::Pump();
    ASSERT_EQ(F->ListView_Gunler->ItemIndex(), 4);
    EXPECT_FALSE(TTestWindow::SavePng(F, "TFormDoorAccessDays").isEmpty());
    // Moving the focus to a button is what clears the selection.
    ASSERT_TRUE(TTestWindow::Focus(F->Btn_Cancel));
    EXPECT_EQ(F->ListView_Gunler->ItemIndex(), -1);
    EXPECT_EQ(F->ListView_Gunler->SelCount(), 0);
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(F->ListView_Gunler->Items()[i]->Checked()) << i;
    // Closes the dialog that show() opened, as no modal run does it here.
    F->reject();
}

// ---------------------------------------------------------------- relays

struct TRelayCase {
    const char* Name;
    uint32_t Mask;         // relays ticked by the caller
    bool All_Shown;        // " Tümü" when shown
    bool Click_All;        // the operator clicks " Tümü"
    int Click_Relay;       // and then one relay's box (-1 none)
    bool Ok;
    uint32_t Result;       // the caller's mask afterwards
};

// Bit i of a mask is relay i, counted from 0. The "all" box shows ticked as soon as one relay is:
// with 0x4 a click on it unticks everything and gives 0. From 0x0 the click ticks all four, 0xF,
// and a click on relay 1 takes 0x2 away, leaving 0xD. With 0x5, ticking relay 3 adds 0x8 and gives
// 0xD as well.
const TRelayCase Relay_Cases[] = {
    {"OneTickedShowsAllTickedAndAClickUnticksAll", 0x4, true, true, -1, true, 0x0},
    {"NoneTickedShowsAllUnticked", 0x0, false, true, 1, true, 0xD},
    {"CancelAfterClicksKeepsTheMask", 0x5, true, true, 0, false, 0x5},
    {"ClickingOneRelayOnly", 0x5, true, false, 3, true, 0xD},
};

void PrintTo(const TRelayCase& Case, std::ostream* Out) { *Out << Case.Name; }

class RelayPicker : public ::testing::TestWithParam<TRelayCase> {};

TEST_P(RelayPicker, AllBoxFollowsTheItemsWhenShown)
{
    const TRelayCase& c = GetParam();
    TDialogPicker<TFormDoorSelectRelays> picker;
    TFormDoorSelectRelays* F = picker.Form.get();
    // " Tümü" left ticked or unticked by an earlier use is set anew from the items
    F->Check_Tumu->setChecked(!c.All_Shown);
    // Plays the caller's own variable, which may change only after OK.
    uint32_t mask = c.Mask;
    const int result = DriveModal<TFormDoorSelectRelays>(
        [&] {
            // what a caller does: one item per relay, named, ticked from its mask
            TWexoListView* list = TFormDoorSelectRelays::Form()->ListView_Relay_List;
            // The caller fills the list anew for each use, since the dialog is kept and would
            // still have the old items.
            list->Clear();
            for (int i = 0; i < 4; ++i) {
                TListItem* item = list->Add();
                item->Caption = QStringLiteral("Röle %1").arg(i + 1);
                // The position in the list is the bit number, so the items must be added in relay
                // order for the mask to come back right.
                item->SetChecked(mask & (1u << i));
            }
            if (TModalRunner::Execute(*TFormDoorSelectRelays::Form()) == QDialog::Accepted)
                TMainClass::Tools::Mask_Of_Checked_Items(mask, list->Items());
        },
        [&](TFormDoorSelectRelays& D) {
            // The box was set to the opposite before the run, so a match here means that showing
            // the dialog worked it out from the items.
            EXPECT_EQ(D.Check_Tumu->isChecked(), c.All_Shown);
            // The cancel button has the focus at first, so an early Enter gives nothing away.
            EXPECT_TRUE(D.Btn_Cancel->hasFocus());
            EXPECT_EQ(D.ListView_Relay_List->RowHeight(), 24);
            if (c.Click_All) {
                // One click turns the box over, and all items follow to the opposite of what it
                // showed.
                QTest::mouseClick(D.Check_Tumu, Qt::LeftButton);
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(D.ListView_Relay_List->Items()[i]->Checked(), !c.All_Shown) << i;
            }
            if (c.Click_Relay >= 0)
                Click_Box(D.ListView_Relay_List, c.Click_Relay);
            if (c.Ok)
                QTest::mouseClick(D.Btn_Ok, Qt::LeftButton);
            else
                Press_Picker_Key(Qt::Key_Escape);
        });
    // The answer is checked apart from the mask, because a cancelled run and an OK without changes
    // would leave the same mask.
    EXPECT_EQ(result, c.Ok ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(mask, c.Result);
}

INSTANTIATE_TEST_SUITE_P(Picker, RelayPicker, ::testing::ValuesIn(Relay_Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RelayPicker, EnterOnTheFocusedCancelButtonCancels)
{
    TDialogPicker<TFormDoorSelectRelays> picker;
    // A ticked item, so there would be something to take over if Enter answered OK.
    picker.Form->ListView_Relay_List->Add()->SetChecked(true);
    EXPECT_EQ(DriveModal<TFormDoorSelectRelays>([&] { TModalRunner::Execute(*picker.Form); },
                                                [](TFormDoorSelectRelays&) { Press_Picker_Key(Qt::Key_Return); }),
              QDialog::Rejected);
}

// ---------------------------------------------------------------- pictures

TEST(Pickers, EachShowsCentredOverTheMainWindow)
{
    TTestWindow main(QSize(900, 640));
    main.move(120, 60);
    ASSERT_TRUE(main.ShowActive());
    // Declared after the main window and so destroyed before it. In the other order the parent
    // would try to delete objects that live on the stack.
    TFormDoorAccessDays days(&main);
    TFormDoorInputTimeZones hours(&main);
    TFormDoorSelectRelays relays(&main);
    for (QDialog* F : std::initializer_list<QDialog*>{&days, &hours, &relays}) {
        F->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(F));
        // Both centres are in screen coordinates, as these are top-level windows. The distance is
        // the horizontal plus the vertical offset, and up to 8 pixels in all are allowed.
        const QPoint off = F->geometry().center() - main.geometry().center();
        EXPECT_LE(off.manhattanLength(), 8) << F->windowTitle().toStdString();
        // Closed before the next one opens, so each picker is shown on its own.
        F->reject();
    }
}

TEST(Pickers, PicturesShowEveryTextWhole)
{
    TDialogPicker<TFormDoorInputTimeZones> hours;
    TDialogPicker<TFormDoorSelectRelays> relays;
    TAPM::TDayPeriodList day;
    day.Periods[0] = {510, 720, 5};
    day.Periods[1] = {780, 1440, 0};
    hours.Form->Saatleri_Yukle(day);
    // Eight relays, of which the first, fourth and seventh are ticked, so the picture has both
    // kinds of box.
    for (int i = 0; i < 8; ++i) {
        TListItem* item = relays.Form->ListView_Relay_List->Add();
        item->Caption = QStringLiteral("Kapı Rölesi %1").arg(i + 1);
        item->SetChecked(i % 3 == 0);
    }
    // Least is a lower bound: a dialog may grow with the fonts in use but must not be smaller.
    struct TShown {
        QDialog* Form;
        const char* Png;
        QSize Least;  // the client area the pickers are laid out for
    } const shown[] = {{hours.Form.get(), "TFormDoorInputTimeZones", {301, 182}},
                       {relays.Form.get(), "TFormDoorSelectRelays", {317, 448}}};
    for (const TShown& s : shown) {
        s.Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s.Form));
        EXPECT_GE(s.Form->width(), s.Least.width()) << s.Png;
        EXPECT_GE(s.Form->height(), s.Least.height()) << s.Png;
        EXPECT_FALSE(TTestWindow::SavePng(s.Form, s.Png).isEmpty());
        s.Form->reject();
    }
    // the grid shows every row and column without scrolling, and every caption whole
    TTarnGrid* g = hours.Form->Grid_Saatler;
    // Exactly the five period rows and the three value columns, captions not counted.
    EXPECT_EQ(g->VisibleRowCount(), 5);
    EXPECT_EQ(g->VisibleColCount(), 3);
    // Measured with the grid's own caption font. RowCaptions is the row of titles along the top,
    // one for each column, and ColCaptions is the column of titles at the left.
    const QFontMetrics top(g->GridCaptions().RowCaptions().Font().ToQFont());
    for (int c = 1; c <= 3; ++c) {
        const QString title = g->GridCaptions().RowCaptions().Captions().value(c);
        // A title fits when its width plus the left margin taken twice, once for each side, is no
        // more than its column's width.
        EXPECT_LE(top.horizontalAdvance(title) + 2 * g->GridCaptions().RowCaptions().Margins().Left(), g->ColWidths(c))
            << title.toStdString();
    }
    const QFontMetrics left(g->GridCaptions().ColCaptions().Font().ToQFont());
    // The same rule for the period names, which stand in column 0.
    EXPECT_LE(left.horizontalAdvance("5.Period") + 2 * g->GridCaptions().ColCaptions().Margins().Left(), g->ColWidths(0));
}

} // namespace
