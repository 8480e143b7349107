/*
 * Lets the operator delete rows of the Logs table by time range and event. The constructor sets
 * the range to the whole of today and lists the events; a click on the delete button checks the
 * dates, refuses while one of the two status hooks reports work, counts the matching rows, asks,
 * and only then deletes. Counting and deleting go through the same onRange, so both use one
 * condition. The hooks are static and shared by all instances; EventText is read during
 * construction, so it has to be set before a dialog is made.
 */
#include "controls/TFormBackupDelete.h"

#include "controls/TDialogParts.h"
#include "controls/TEditDate.h"
#include "controls/TGradPanel.h"
#include "controls/TWexoListView.h"
#include "core/TDefaultDateTime.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnZaman.h"
#include "platform/TMessageSink.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDateTime toQ(TDateTime v)
{
    return tarnZaman::ToQDateTime(v);
}

TDateTime fromQ(const QDateTime& v)
{
    return tarnZaman::FromQDateTime(v);
}

} // namespace

std::function<bool()>& TFormBackupDelete::Is_Working()
{
    static std::function<bool()> f;
    return f;
}

std::function<bool()>& TFormBackupDelete::Is_DB_Monitoring()
{
    static std::function<bool()> f;
    return f;
}

std::function<QString(int)>& TFormBackupDelete::EventText()
{
    static std::function<QString(int)> f;
    return f;
}

TFormBackupDelete::TFormBackupDelete(TVeritabani& Database, QWidget* Parent) : TTarnDialog(Parent), FDatabase(Database)
{
    setWindowTitle(QStringLiteral("Kayıt Sil"));
    setFixedSize(966, 508);
    setStyleSheet(QStringLiteral("QDialog { background-color: #e7eff5; }"));

    // Midnight of the current day; the fractions of a day added below give the end of the range.
    const TDateTime today = tarnZaman::DateOf(tarnZaman::Now());
    auto dateBox = [&](TDateTime v) {
        auto* e = new TEditDate;
        e->SetAyirac(u'.');
        e->SetDateTime(v);
        return e;
    };
    auto timeBox = [&](TDateTime v) {
        auto* e = new QDateTimeEdit(toQ(v));
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        // as wide as a time needs; the row's spare width stays to the right
        e->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        TDialogParts::Type_On_Click(e);
        return e;
    };
    Edit_Ilk_Tarih = dateBox(today);
    // 1899-12-30 is day 0 of TDateTime, so this encodes a bare time of day: today plus
    // 23:59:59.999 stays within today.
    Edit_Son_Tarih = dateBox(today + tarnZaman::EncodeDateTime(1899, 12, 30, 23, 59, 59, 999));
    Time_Ilk_Saat = timeBox(today);
    Time_Son_Saat = timeBox(today + tarnZaman::EncodeDateTime(1899, 12, 30, 23, 59, 59));

    auto* range = new QGridLayout;
    range->addWidget(Edit_Ilk_Tarih, 0, 0);
    range->addWidget(Time_Ilk_Saat, 0, 1);
    range->addWidget(new QLabel(QStringLiteral("Tarihinden")), 0, 2);
    range->addWidget(Edit_Son_Tarih, 1, 0);
    range->addWidget(Time_Son_Saat, 1, 1);
    range->addWidget(new QLabel(QStringLiteral("Tarihine")), 1, 2);
    range->setColumnStretch(3, 1);

    auto* title = TDialogParts::Title_Strip(this, QStringLiteral("Silinecek Kayıtlar"));
    ListView_Olaylar = TDialogParts::Event_List();
    for (int i = 0; i < EventCount; ++i) {
        TListItem* item = ListView_Olaylar->Add();
        // The number shown starts at 1, the event number at 0: event 0 appears as "1.". Without an
        // EventText hook the description stays empty.
        item->SubItems << QStringLiteral("%1.").arg(i + 1) << (EventText() ? EventText()(i) : QString());
        // The event number itself is stored in the pointer field; it must not be dereferenced or
        // freed.
        item->Data = reinterpret_cast<void*>(intptr_t(i));
    }

    Check_Tum_Olaylar = new QCheckBox;
    Check_Tum_Olaylar->setToolTip(QStringLiteral("   Tüm Loglar   "));
    Btn_Delete = new QPushButton(QStringLiteral("Sil"));
    Btn_Cancel = new QPushButton(QStringLiteral("Çıkış"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter typed in a date or
    // time box could then press the delete button.
    Btn_Delete->setAutoDefault(false);
    Btn_Cancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Check_Tum_Olaylar);
    buttons->addStretch();
    buttons->addWidget(Btn_Delete);
    buttons->addWidget(Btn_Cancel);

    // The widgets above were made without a parent; joining this layout gives them to the dialog,
    // which destroys them with itself.
    auto* main = new QVBoxLayout(this);
    main->addLayout(range);
    main->addWidget(title);
    main->addWidget(ListView_Olaylar);
    main->addLayout(buttons);

    // clicked comes from the operator, not from setChecked in code. The link goes one way: ticking
    // single rows leaves this box as it is.
    connect(Check_Tum_Olaylar, &QCheckBox::clicked, this, [this] {
        for (int i = 0; i < ListView_Olaylar->Items().Count(); ++i)
            ListView_Olaylar->Items()[i]->SetChecked(Check_Tum_Olaylar->isChecked());
    });
    connect(Btn_Delete, &QPushButton::clicked, this, [this] { Btn_DeleteClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Bit i stands for row i, which is event i because the constructor adds the rows in that order;
// sorting the list or inserting a row would break this. Rows 0 and 2 ticked give mask 5.
uint64_t TFormBackupDelete::EventsFromList() const
{
    uint64_t mask = 0;
    for (int i = 0; i < ListView_Olaylar->Items().Count() && i < EventCount; ++i)
        if (ListView_Olaylar->Items()[i]->Checked())
            mask |= uint64_t(1) << i;
    return mask;
}

// Mask 5 collects ",0,2" and returns " AND (Event IN (0,2))", the first comma cut off by mid(1).
// Mask 0 returns an empty text, so with no event ticked the time range alone selects the rows. The
// leading AND means it can only follow an existing condition.
QString TFormBackupDelete::EventClause(uint64_t Mask)
{
    // Built from integers only.
    QString S;
    for (int i = 0; i < EventCount; ++i)
        if (Mask & (uint64_t(1) << i))
            S += QStringLiteral(",%1").arg(i);
    if (S.isEmpty())
        return QString();
    return QStringLiteral(" AND (Event IN (") + S.mid(1) + QStringLiteral("))");
}

namespace {

// Runs Statement over the Logs rows of the range and events; the statement's number.
int onRange(TVeritabani& Database, const QString& Statement, TDateTime Start, TDateTime End, uint64_t Mask, bool Count)
{
    // Statement must stop before its WHERE, which is added here. The query belongs to this
    // function and is destroyed on both ways out, also when the database throws.
    auto q = Database.CreateQuery(QString(), false, ctKeyset);
    q->SQL.Add(Statement);
    q->SQL.Add(QStringLiteral("WHERE (Indeks BETWEEN :Zaman1 AND :Zaman2)") + TFormBackupDelete::EventClause(Mask));
    int n = 0;
    try {
        // The bounds are converted to the integer form of the Indeks column and passed as
        // parameters. BETWEEN includes both ends, and a start later than the end matches no row.
        tarnDB::AddParam(q, QStringLiteral("Zaman1"), QVariant::fromValue<qint64>(TDefaultDateTime::ToIndex(Start, false, false, false)), true);
        tarnDB::AddParam(q, QStringLiteral("Zaman2"), QVariant::fromValue<qint64>(TDefaultDateTime::ToIndex(End, false, false, false)), false);
        if (Count) {
            q->Open();
            // A counting statement has to name its result Rec_Count; for the others the number
            // comes from ExecSQL.
            n = int(q->FieldByName(QStringLiteral("Rec_Count")).AsLargeInt());
        } else {
            n = q->ExecSQL();
        }
    } catch (...) {
        tarnDB::DestroyDataSet(q);
        throw;
    }
    tarnDB::DestroyDataSet(q);
    return n;
}

} // namespace

int TFormBackupDelete::DeleteLogs(TVeritabani& Database, TDateTime Start, TDateTime End, uint64_t Mask)
{
    return onRange(Database, QStringLiteral("DELETE FROM Logs"), Start, End, Mask, false);
}

int TFormBackupDelete::CountLogs(TVeritabani& Database, TDateTime Start, TDateTime End, uint64_t Mask)
{
    return onRange(Database, QStringLiteral("SELECT COUNT(*) AS Rec_Count FROM Logs"), Start, End, Mask, true);
}

void TFormBackupDelete::Btn_DeleteClick()
{
    auto& sink = TMessageSink::Current();
    // A date that cannot be read must not widen the range: nothing is deleted.
    for (TEditDate* e : {Edit_Ilk_Tarih, Edit_Son_Tarih})
        if (!e->Value().isEmpty() && e->Date() == 0) {
            sink.Message(this, QStringLiteral("Tarih okunamadı! Lütfen, geçerli bir tarih giriniz."),
                         QStringLiteral("Uyarı"), MB_ICONWARNING);
            // The focus goes to the box at fault, with its text left as typed for correction.
            e->Edit()->setFocus();
            return;
        }
    // Replaces a date that IsValidDate refuses with the minimum date. It has to follow the check
    // above, or unreadable text could be overwritten here instead of being reported.
    for (TEditDate* e : {Edit_Ilk_Tarih, Edit_Son_Tarih})
        if (!TDefaultDateTime::IsValidDate(e->DateTime()))
            e->SetDateTime(TDefaultDateTime::MinDate());
    // Collection goes on as long as the operator sees it run: nothing is stopped from
    // here, the deletion waits until he stops monitoring himself.
    if ((Is_Working() && Is_Working()()) || (Is_DB_Monitoring() && Is_DB_Monitoring()())) {
        sink.Message(this, QStringLiteral("Veritabanı ile işlem yapabilmek için öncelikle monitörlemeyi durdurunuz!"),
                     QStringLiteral("Uyarı"), MB_ICONWARNING);
        return;
    }
    // The day comes from the date box and the time of day from the time box beside it, so the time
    // given to the date box in the constructor plays no part here.
    const TDateTime start = tarnZaman::MergeDateTime(Edit_Ilk_Tarih->Date(), fromQ(Time_Ilk_Saat->dateTime()));
    const TDateTime end = tarnZaman::MergeDateTime(Edit_Son_Tarih->Date(), fromQ(Time_Son_Saat->dateTime()));
    const uint64_t mask = EventsFromList();
    // Start, end and mask are read once and used for both calls, so the question and the deletion
    // concern the same range and events.
    int n = CountLogs(FDatabase, start, end, mask);
    if (n > 0) {
        // Deleted records cannot come back: the operator sees how many first.
        if (sink.Message(this, QStringLiteral("%1 kayıt silinecek. Devam edilsin mi?").arg(n), QStringLiteral("Onay"),
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // n now holds the number really deleted, which can differ from the count if rows came or
        // went while the question was open.
        n = DeleteLogs(FDatabase, start, end, mask);
    }
    if (n > 0) {
        sink.Message(this, QStringLiteral("%1 kayıt silindi.   ").arg(n), QString(), MB_ICONINFORMATION);
        // Runs only after rows were deleted; a refused question has already returned, and a count
        // of 0 goes to the message below.
        FDatabase.MaintainDatabase();
    } else {
        sink.Message(this, QStringLiteral("Silinecek kayıt bulunamadı!   "), QString(), MB_ICONINFORMATION);
    }
}
