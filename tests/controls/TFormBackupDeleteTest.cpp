/*
 * Presses the delete button of the log deletion dialog against a test database and checks which
 * rows are left. A test fills the Logs table around two instants, puts a range into the date and
 * time boxes, may check some events, and compares the stored rows and the messages caught by the
 * recording sink. The sink lives as long as the fixture, so messages pile up over several clicks.
 * Hooks the dialog takes from static functions outlive a form, so a test that sets one puts it
 * back to null.
 */
#include "controls/TFormBackupDelete.h"
#include "controls/TEditDate.h"
#include "controls/TWexoListView.h"
#include "core/TDefaultDateTime.h"
#include "core/TVeritabani.h"
#include "core/tarnZaman.h"
#include "platform/TMessageSink.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TTestWindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

namespace {

// Builds the Indeks key of an instant, so that rows next to a range end can be written as A - 1 or
// B + 1.
int64_t indexOf(int y, int mo, int d, int h, int mi, int s)
{
    return TDefaultDateTime::ToIndex(tarnZaman::EncodeDateTime(y, mo, d, h, mi, s), false, false, false);
}

// Packs a row into one number, Indeks * 100 + Event, so that the whole table compares as a list.
// Event must stay below 100: key 7 with event 50 gives 750, but event 100 would read as key 8 with
// event 0.
QList<int64_t> remaining(TVeritabani& db)
{
    QList<int64_t> r;
    auto q = db.CreateQuery("SELECT Indeks, Event FROM Logs ORDER BY Indeks, Event", true, ctOpenForwardOnly);
    while (!q->Eof()) {
        r << q->FieldValue("Indeks").toLongLong() * 100 + q->FieldValue("Event").toLongLong();
        q->Next();
    }
    return r;
}

// The date box gets the day with the time cut off, the time box the full value. Both ends are set
// on each call, which also undoes what an earlier step typed.
void setRange(TFormBackupDelete& f, TDateTime from, TDateTime to)
{
    f.Edit_Ilk_Tarih->SetDateTime(tarnZaman::DateOf(from));
    f.Time_Ilk_Saat->setDateTime(tarnZaman::ToQDateTime(from));
    f.Edit_Son_Tarih->SetDateTime(tarnZaman::DateOf(to));
    f.Time_Son_Saat->setDateTime(tarnZaman::ToQDateTime(to));
}

} // namespace

// Bit n of the mask stands for event n. Bits 51 and 63 in the last case lie past the last event,
// 50, and drop out, leaving IN (3). A zero mask gives no clause, which is how no event checked
// comes to mean all events.
TEST(EventClause, ListsTheSetEventsInOrder)
{
    struct Case { uint64_t Mask; QString Clause; };
    const Case cases[] = {
        {0, ""},
        {1, " AND (Event IN (0))"},
        {1 | (uint64_t(1) << 50), " AND (Event IN (0,50))"},
        {(uint64_t(1) << 3) | (uint64_t(1) << 51) | (uint64_t(1) << 63), " AND (Event IN (3))"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFormBackupDelete::EventClause(c.Mask), c.Clause) << c.Mask;
}

class LogDeleteTest : public DbFixture
{
protected:
    // Eight rows: two keys on the range ends and two just outside, so a comparison that misses an
    // end or reaches one too far changes the count.
    void Fill()
    {
        // Rows on either side of the range ends, two events each.
        for (int64_t i : {A - 1, A, B, B + 1})
            for (int e : {0, 50}) {
                auto q = DB().CreateQuery(QString("INSERT INTO Logs (Indeks, Event) VALUES (%1, %2)").arg(i).arg(e), false, ctKeyset);
                q->ExecSQL();
            }
    }
    // The seconds in B make the tests notice a time box that drops its seconds.
    const int64_t A = indexOf(2024, 3, 7, 8, 0, 0);
    const int64_t B = indexOf(2024, 3, 7, 17, 30, 59);
    TRecordingSink Sink;
};

TEST_P(LogDeleteTest, DeletesTheRangeWithBothEndsAndTheCheckedEvents)
{
    Fill();
    TFormBackupDelete form(DB());
    setRange(form, tarnZaman::EncodeDateTime(2024, 3, 7, 8, 0, 0), tarnZaman::EncodeDateTime(2024, 3, 7, 17, 30, 59));
    form.ListView_Olaylar->Items()[50]->SetChecked(true);
    form.Btn_DeleteClick();
    // No answer was queued and the deletion went through, so the sink says yes by default. One
    // click leaves two messages, the question and the result.
    ASSERT_EQ(Sink.Messages.size(), 2u);
    EXPECT_EQ(Sink.Messages[0].Text, "2 kayıt silinecek. Devam edilsin mi?");
    EXPECT_EQ(Sink.Messages[0].Style, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(Sink.Messages[1].Text, "2 kayıt silindi.   ");
    EXPECT_EQ(Sink.Messages[1].Caption, "");
    EXPECT_EQ(Sink.Messages[1].Style, 64u);
    EXPECT_EQ(remaining(DB()), (QList<int64_t>{(A - 1) * 100, (A - 1) * 100 + 50, A * 100, B * 100, (B + 1) * 100,
                                                (B + 1) * 100 + 50}));
    EXPECT_TRUE(DB().Connected());

    // No event checked: every event of the range; then nothing is left to delete.
    form.ListView_Olaylar->Items()[50]->SetChecked(false);
    form.Btn_DeleteClick();
    EXPECT_EQ(Sink.Messages.back().Text, "2 kayıt silindi.   ");
    form.Btn_DeleteClick();
    EXPECT_EQ(Sink.Messages.back().Text, "Silinecek kayıt bulunamadı!   ");
    EXPECT_EQ(remaining(DB()).size(), 4);
}

TEST_P(LogDeleteTest, AnEmptyStartCountsFromTheYear2000AndAllEventsCheckTogether)
{
    Fill();
    TFormBackupDelete form(DB());
    // 1990 lies before the earliest date, so the box has to end up at MinDate. The end is A
    // itself: A - 1 and A go with two events each, 4 rows, and B and B + 1 stay.
    setRange(form, tarnZaman::EncodeDateTime(1990, 1, 1), tarnZaman::EncodeDateTime(2024, 3, 7, 8, 0, 0));
    form.Check_Tum_Olaylar->click();
    // Events run from 0 to 50, so all of them checked means the low 51 bits set.
    EXPECT_EQ(form.EventsFromList(), (uint64_t(1) << 51) - 1);
    form.Btn_DeleteClick();
    EXPECT_EQ(form.Edit_Ilk_Tarih->DateTime(), TDefaultDateTime::MinDate());
    EXPECT_EQ(Sink.Messages.back().Text, "4 kayıt silindi.   ");
    EXPECT_EQ(remaining(DB()).size(), 4);
}

TEST_P(LogDeleteTest, AnEmptyStartDateCountsFromTheYear2000)
{
    Fill();
    TFormBackupDelete form(DB());
    setRange(form, tarnZaman::EncodeDateTime(2024, 3, 7), tarnZaman::EncodeDateTime(2024, 3, 7, 8, 0, 0));
    // Emptied after setRange, which would fill it again. The time box still holds 00:00.
    form.Edit_Ilk_Tarih->Edit()->Clear_Date();
    form.Btn_DeleteClick();
    EXPECT_EQ(form.Edit_Ilk_Tarih->DateTime(), TDefaultDateTime::MinDate());
    EXPECT_EQ(Sink.Messages.back().Text, "4 kayıt silindi.   ");
}

TEST_P(LogDeleteTest, NothingGoesWithoutAYesOrWithADateThatCannotBeRead)
{
    Fill();
    TFormBackupDelete form(DB());
    setRange(form, tarnZaman::EncodeDateTime(2024, 3, 7, 8, 0, 0), tarnZaman::EncodeDateTime(2024, 3, 7, 17, 30, 59));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.grab().save(QCoreApplication::applicationDirPath() + "/TFormBackupDelete.png");

    // No to the question: every row stays.
    Sink.Answers.push_back(IDNO);
    // The queued No takes the place of the default yes. With no event checked the question counts
    // A and B with both events, 4 rows.
    form.Btn_DeleteClick();
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, "4 kayıt silinecek. Devam edilsin mi?");
    EXPECT_EQ(remaining(DB()).size(), 8);

    // A half-typed date (31 February) in either box: refused, nothing asked or deleted.
    for (TEditDate* box : {form.Edit_Ilk_Tarih, form.Edit_Son_Tarih}) {
        // No old messages and two valid ends at the start of a round mean that the one warning
        // found below comes from the box under test.
        Sink.Messages.clear();
        setRange(form, tarnZaman::EncodeDateTime(2024, 3, 7, 8, 0, 0), tarnZaman::EncodeDateTime(2024, 3, 7, 17, 30, 59));
        box->Edit()->Clear_Date();
        box->Edit()->setCursorPosition(0);
        // Typing from the first position gives day 31 and month 02. The box is then not empty but
        // has no date, which must not be mistaken for an empty start that counts from MinDate.
        QTest::keyClicks(box->Edit(), "3102");
        ASSERT_FALSE(box->Value().isEmpty());
        ASSERT_EQ(box->Date(), 0);
        form.Btn_DeleteClick();
        ASSERT_EQ(Sink.Messages.size(), 1u);
        EXPECT_EQ(Sink.Messages[0].Text, "Tarih okunamadı! Lütfen, geçerli bir tarih giriniz.");
        EXPECT_EQ(Sink.Messages[0].Caption, "Uyarı");
        EXPECT_EQ(remaining(DB()).size(), 8);
    }
}

TEST_P(LogDeleteTest, EventRowsAreNumberedAndCheckedByClickOrSpaceAndEscClosesFromAnyBox)
{
    // The labels are read while the form is built, so the hook can go back to null right after the
    // constructor.
    TFormBackupDelete::EventText() = [](int e) { return QString("olay %1").arg(e); };
    TFormBackupDelete form(DB());
    TFormBackupDelete::EventText() = nullptr;
    TWexoListView& list = *form.ListView_Olaylar;
    ASSERT_EQ(list.Items().Count(), TFormBackupDelete::EventCount);
    // The shown number is one higher than the event. Data holds the event itself as an integer in
    // the pointer, not an address.
    EXPECT_EQ(list.Items()[50]->SubItems, (QStringList{"51.", "olay 50"}));
    EXPECT_EQ(reinterpret_cast<intptr_t>(list.Items()[50]->Data), 50);

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // the time boxes are as wide as a time, not stretched over the row
    for (QWidget* t : {static_cast<QWidget*>(form.Time_Ilk_Saat), static_cast<QWidget*>(form.Time_Son_Saat)}) {
        EXPECT_LE(t->width(), t->sizeHint().width());
        EXPECT_GE(t->width(), QFontMetrics(t->font()).horizontalAdvance("00:00:00"));
    }
    TTestWindow::SavePng(&form, "TFormBackupDelete");
    // One row is checked with the mouse, another with Space on the current row; bits 1 and 3 give
    // the mask 10.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.CheckboxRect(1).center());
    list.SetItemIndex(3);
    ASSERT_TRUE(TTestWindow::Focus(&list));
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(form.EventsFromList(), (uint64_t(1) << 1) | (uint64_t(1) << 3));
    // The first click checks all rows, the second clears them, the two set by hand included.
    form.Check_Tum_Olaylar->click();
    form.Check_Tum_Olaylar->click();
    EXPECT_EQ(form.EventsFromList(), 0u);

    // The date box keeps Esc for itself; the dialog still closes at once.
    ASSERT_TRUE(TTestWindow::Focus(form.Edit_Ilk_Tarih->Edit()));
    QTest::keyClick(form.Edit_Ilk_Tarih->Edit(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

// Digits typed after a click land in the clicked section: 03:00 to 03:20 in a few keys.
TEST_P(LogDeleteTest, TimeBoxesTakeTypedDigitsWhereClicked)
{
    TFormBackupDelete form(DB());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const struct
    {
        QDateTimeEdit* Box;
        const char* Hour;
        const char* Minute;
        QTime Typed;
    } boxes[] = {{form.Time_Ilk_Saat, "03", "00", QTime(3, 0)}, {form.Time_Son_Saat, "03", "20", QTime(3, 20)}};
    for (const auto& b : boxes) {
        auto* edit = b.Box->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        b.Box->setTime(QTime(12, 34, 0));
        // Turns a text position into a click, the width of the text before it giving x. In
        // 12:34:00 the positions 1, 4 and 7 lie inside hour, minute and second. The text is
        // measured anew each time because typing changes it.
        auto click_at = [&](int Position) {
            const int x = 3 + QFontMetrics(edit->font()).horizontalAdvance(edit->text().left(Position));
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
            TTestWindow::Pump();
        };
        click_at(1);
        QTest::keyClicks(edit, b.Hour);
        click_at(4);
        QTest::keyClicks(edit, b.Minute);
        click_at(7);
        QTest::keyClicks(edit, "00");
        EXPECT_EQ(b.Box->time(), b.Typed) << b.Minute;
    }
}

TEST_P(LogDeleteTest, RefusesWhileDevicesOrTheMonitorRun)
{
    Fill();
    // The hook is static, so it is cleared before the first ASSERT, which could otherwise leave
    // the test with monitoring still reported to later ones.
    TFormBackupDelete::Is_DB_Monitoring() = [] { return true; };
    TFormBackupDelete form(DB());
    // The range covers all eight rows, so an unchanged count shows a refusal and not a range that
    // matched nothing.
    setRange(form, tarnZaman::EncodeDateTime(2000, 1, 1), tarnZaman::EncodeDateTime(2030, 1, 1));
    form.Btn_DeleteClick();
    TFormBackupDelete::Is_DB_Monitoring() = nullptr;
    ASSERT_EQ(Sink.Messages.size(), 1u);
    EXPECT_EQ(Sink.Messages[0].Text, "Veritabanı ile işlem yapabilmek için öncelikle monitörlemeyi durdurunuz!");
    EXPECT_EQ(Sink.Messages[0].Caption, "Uyarı");
    EXPECT_EQ(remaining(DB()).size(), 8);
}

PORTAVO_DB_TEST_SUITE(LogDeleteTest);
