/*
 * Turns a sorted list of passages into a stream of events (headers, passages, totals, separators)
 * and writes that stream to the grid, the print control or a spreadsheet. TGroupReport builds the
 * query, reads it into rows and starts a TGrupKirilimi walk over them; the walk alone decides
 * where groups open and close, and each writer only translates events. The walk compares each row
 * with the codes of the groups still open, so the sort order of the query and the order of steps
 * within a row are both essential.
 */
#include "reports/TGrupKirilimi.h"

#include "controls/TTarnGrid.h"
#include "core/TADOQueryRS.h"
#include "core/TDBDialect.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnStr.h"
#include "model/TMainClass.h"
#include "report_engine/TExcel.h"
#include "report_engine/TPrinterReportControl.h"
#include "reports/TGecisKolonlari.h"
#include "reports/TOrganizasyonGruplari.h"
#include "reports/TReportGrid.h"
#include "reports/TReportQuery.h"


namespace {

const QString BreakPageName = QStringLiteral("Sayfa No");

// Subtotal path masks of special groups 1 to 4: the group and every group above it.
constexpr unsigned Path_Mask[4] = {1, 3, 7, 15};

// A total's text: the caption and "   -   " when there is one, the label, the count.
QString Total_Text(const QString& Caption, const QString& Label, int64_t Count, const QString& Tail)
{
    // With the caption " A > B", the label "Toplam: " and 12 passages this gives "A > B   -
    // Toplam: 12" plus the tail. An empty caption, as for the grand total, also drops the dash.
    const QString caption = tarnStr::Trim(Caption);
    return (caption.isEmpty() ? QString() : caption + "   -   ") + Label + QString::number(Count) + Tail;
}

} // namespace

// --- levels

TGrupKirilimi::TSeviyeler TGrupKirilimi::TSeviyeler::Of(const TReportFilter& F)
{
    TSeviyeler s;
    s.Organizasyon = F.Grupla_Organizasyon;
    s.Ozel_Grup = {F.Grupla_Ozel_Grup1, F.Grupla_Ozel_Grup2, F.Grupla_Ozel_Grup3, F.Grupla_Ozel_Grup4};
    return s;
}

// Gives the zero-based index of the lowest chosen group, or -1 without one. With groups 1 and 3
// chosen it is 2.
int TGrupKirilimi::TSeviyeler::Deepest() const
{
    for (int k = 3; k >= 0; --k)
        if (Ozel_Grup[size_t(k)])
            return k;
    return -1;
}

// Leaves out persons who have no code at a chosen level. The walk relies on this, since it takes a
// code of zero or less to mean that no group is open there. Each line begins with AND and so must
// follow an existing WHERE condition.
QStringList TGrupKirilimi::Level_Conditions(const TSeviyeler& Levels)
{
    QStringList out;
    if (Levels.Organizasyon)
        out << QStringLiteral("AND (Person.Code_Parent_Organizasyon > 0)");
    for (int k = 0; k < 4; ++k)
        if (Levels.Ozel_Grup[size_t(k)])
            out << QStringLiteral("AND (Person.Code_Ozel_Grup%1 > 0)").arg(k + 1);
    return out;
}

// Sorts by the chosen levels from the highest down, then by the term the caller passes. The walk
// needs this order: rows of one group that were not adjacent would open and close that group
// several times.
QString TGrupKirilimi::Order_Line(const TSeviyeler& Levels, const QString& Newest)
{
    QStringList terms;
    if (Levels.Organizasyon)
        terms << TDBDialect::OrderTerm(QStringLiteral("Person.Code_Parent_Organizasyon"), false);
    // Equal texts of different groups must not interleave: the code follows the text.
    for (int k = 0; k < 4; ++k)
        if (Levels.Ozel_Grup[size_t(k)])
            terms << TDBDialect::OrderTerm(QStringLiteral("Person.Ozel_Grup%1_Text").arg(k + 1), false)
                  << TDBDialect::OrderTerm(QStringLiteral("Person.Code_Ozel_Grup%1").arg(k + 1), false);
    terms << Newest;
    return "ORDER BY " + terms.join(QStringLiteral(", "));
}

// Copies the whole result into memory, so the query can be destroyed before the rows are shown. A
// query that is not a TADOQueryRS yields an empty list. WithCar must be the value given to
// Sorgu_Hazirla, which selects the owner's column only then.
TGrupKirilimi::TRows TGrupKirilimi::Read(TADOQuery& Query, bool WithCar)
{
    auto* Q = dynamic_cast<TADOQueryRS*>(&Query);
    if (!Q)
        return {};
    // The values index the names array below, so both must keep the same order. The four codes and
    // four texts are reached by adding 0 to 3 to their first entry, hence the gaps of 4.
    enum { fCode_Doors, fDirection, fCard_Id, fLog_Hour, fEvent, fPerson_Name, fDoor_Name, fPlaka_No, fGroup_Type,
           fIndeks, fCode_Parent_Organizasyon, fOrganizasyon_Text, fCode_Ozel_Grup1, fOzel_Grup1_Text = fCode_Ozel_Grup1 + 4,
           fPerson_Name_Car = fOzel_Grup1_Text + 4, fCount };
    static const char* const names[fCount] = {
        "Code_Doors", "Direction", "Card_Id", "Log_Hour", "Event", "Person_Name", "Door_Name", "Plaka_No",
        "Group_Type", "Indeks", "Code_Parent_Organizasyon", "Organizasyon_Text", "Code_Ozel_Grup1",
        "Code_Ozel_Grup2", "Code_Ozel_Grup3", "Code_Ozel_Grup4", "Ozel_Grup1_Text", "Ozel_Grup2_Text",
        "Ozel_Grup3_Text", "Ozel_Grup4_Text", "Person_Name_Car"};
    int at[fCount];
    // Positions are looked up once here rather than for every row. Without WithCar the owner's
    // position is -1 and is never used.
    for (int i = 0; i < fCount; ++i)
        at[i] = i == fPerson_Name_Car && !WithCar ? -1 : Q->FieldNo(QString::fromLatin1(names[i]));
    const auto field = [&](int Which) -> TADORecordsetField& { return Q->Fields(at[Which]); };
    TRows rows;
    // The count only reserves memory; the loop runs to Eof whatever it says.
    if (const int64_t count = Q->RecordCount(); count > 0)
        rows.reserve(size_t(count));
    while (!Q->Eof()) {
        TRow r;
        r.Code_Doors = field(fCode_Doors).AsLargeInt();
        r.Direction = field(fDirection).AsInteger();
        r.Card_Id = field(fCard_Id).AsLargeInt();
        r.Log_Hour = field(fLog_Hour).AsDateTime();
        r.Event = field(fEvent).AsInteger();
        r.Person_Name = field(fPerson_Name).AsString();
        r.Door_Name = field(fDoor_Name).AsString();
        r.Plaka_No = field(fPlaka_No).AsString();
        r.Group_Type = field(fGroup_Type).AsInteger();
        r.Indeks = field(fIndeks).AsLargeInt();
        r.Code_Parent_Organizasyon = field(fCode_Parent_Organizasyon).AsLargeInt();
        r.Organizasyon_Text = field(fOrganizasyon_Text).AsString();
        for (size_t k = 0; k < 4; ++k) {
            r.Code_Ozel_Grup[k] = field(fCode_Ozel_Grup1 + int(k)).AsLargeInt();
            r.Ozel_Grup_Text[k] = field(fOzel_Grup1_Text + int(k)).AsString();
        }
        if (WithCar)
            r.Person_Name_Car = field(fPerson_Name_Car).AsString();
        rows.push_back(std::move(r));
        Q->Next();
    }
    return rows;
}

// --- the walk

TGrupKirilimi::TGrupKirilimi(const TSeviyeler& Levels, TMode Mode, const TSink& Sink)
    : FLevels(Levels), FMode(Mode), FSink(Sink), FDeepest(Levels.Deepest())
{
}

void TGrupKirilimi::Emit(TEvent::TKind Kind, const QString& Text, int64_t Count, int Level, const TRow* Row)
{
    FSink(TEvent{Kind, Text, Count, Level, Row});
}

// Sends the events of the whole report in one pass. With one group chosen in mDetailed, three
// passages in A and two in B give the header of A, three passages, total 3, a separator, the
// header of B, two passages, total 2, a separator and grand total 5. The counters are not reset at
// the start, so each walk needs a new object. An empty list sends nothing, not even a grand total.
void TGrupKirilimi::Walk(const TRows& Rows, TReportProgress* Progress)
{
    if (Rows.empty())
        return;
    for (size_t k = 0; k < 4; ++k)
        if (Group_Chosen(int(k)))
            FTexts[k] = tarnStr::Trim(Rows.front().Ozel_Grup_Text[k]);
    // With levels chosen, the column header comes with the first organisation or group instead.
    if (!FLevels.Any() && FMode != mTotals_Grid)
        Emit(TEvent::Column_Header);
    for (const TRow& r : Rows) {
        if (Progress)
            Progress->Step();
        // Closing must come before opening: the totals need the texts and codes of the groups that
        // end, and Grup_Basliklari overwrites them with those of this row.
        Ara_Toplamlar(r);
        Grup_Basliklari(r);
        // FTotal does not yet include this passage, so the first one carries 0. Print and sheet
        // derive the stripe from this number.
        if (FMode != mTotals_Grid)
            Emit(TEvent::Passage, {}, FTotal, -1, &r);
        Sayaclari_Artir();
    }
    Son_Toplamlar();
    if (Progress)
        Progress->Finish();
}

// Joins the texts of the chosen groups in the mask. In mTotals_Grid the deepest group is left out,
// because it appears as a row of its own and not in a path.
QString TGrupKirilimi::Grup_Yolu(unsigned Mask) const
{
    QString path;
    for (int k = 0; k < 4; ++k)
        if ((Mask & (1u << k)) && Group_Chosen(k) && !(FMode == mTotals_Grid && k == FDeepest))
            path += " > " + FTexts[size_t(k)];
    // For A and B the path is " > A > B"; trimming and dropping the first character leaves " A >
    // B", still with a leading blank.
    path = tarnStr::Trim(path);
    return path.mid(1);
}

// Gives the number of passages since the last column header. Any change of group or organisation
// resets the deepest chosen counter, so that counter is exactly the length of the block. It must
// be read before the counters are reset.
int64_t TGrupKirilimi::Block_Count() const
{
    if (FDeepest >= 0)
        return FCounts[size_t(FDeepest)];
    return FLevels.Organizasyon ? FOrg_Count : FTotal;
}

// Writes the totals of the groups in the mask that are open, then the organisation's if asked. The
// counters are left as they are; Ara_Toplamlar resets them afterwards.
void TGrupKirilimi::Close(unsigned Mask, bool WithOrganisation)
{
    bool written = false;
    // Goes from the deepest group up, so that a subtotal stands above the total that contains it.
    for (int k = 3; k >= 0; --k) {
        if (!Group_Chosen(k) || !(Mask & (1u << k)) || FCodes[size_t(k)] <= 0)
            continue;
        if (FMode == mTotals_Grid && k == FDeepest)
            Emit(TEvent::Group_Row, FTexts[size_t(k)], FCounts[size_t(k)], k);
        else
            Emit(TEvent::Group_Total, Grup_Yolu(Path_Mask[k]), FCounts[size_t(k)], k);
        written = true;
    }
    const bool organisation = WithOrganisation && FOrg_Code > 0;
    if (organisation) {
        Emit(TEvent::Organisation_Total, FOrg_Text, FOrg_Count);
        written = true;
    }
    // Sent once per closing however many totals were written, because all of them end the same
    // block of passages. If nothing was open, there is no block to end.
    if (written)
        Emit(TEvent::Block_End, {}, Block_Count());
    if (organisation)
        Emit(TEvent::Separator);
}

// Compares the row with the open groups and closes what ends before it. A change of organisation
// ends every group even if their codes stay the same, so it is tested first.
void TGrupKirilimi::Ara_Toplamlar(const TRow& Row)
{
    // Only the highest level that changed closes, with everything below it.
    if (FLevels.Organizasyon && Row.Code_Parent_Organizasyon != FOrg_Code) {
        Close(15, true);
        FOrg_Count = 0;
        FCounts = {};
        return;
    }
    // Entry k holds group k and all groups below it. With groups 1 and 2 chosen, a change from A >
    // X to A > Y is found at k = 1: mask 14 closes X, its counter returns to 0, and the counter of
    // A goes on.
    static constexpr unsigned masks[4] = {15, 14, 12, 8};
    for (int k = 0; k < 4; ++k)
        if (Group_Chosen(k) && Row.Code_Ozel_Grup[size_t(k)] != FCodes[size_t(k)]) {
            Close(masks[k], false);
            for (size_t j = size_t(k); j < 4; ++j)
                FCounts[j] = 0;
            return;
        }
}

void TGrupKirilimi::Grup_Basliklari(const TRow& Row)
{
    // Refreshed for every row, since a new deepest group in mTotals_Grid opens without a header
    // and its row is written later from this text.
    for (size_t k = 0; k < 4; ++k)
        if (Group_Chosen(int(k)))
            FTexts[k] = tarnStr::Trim(Row.Ozel_Grup_Text[k]);
    bool organisation = false;
    if (FLevels.Organizasyon && Row.Code_Parent_Organizasyon != FOrg_Code) {
        FOrg_Code = Row.Code_Parent_Organizasyon;
        FOrg_Text = tarnStr::Trim(Row.Organizasyon_Text);
        // Zero marks the groups as not open. The new organisation then opens them without another
        // separator, as Close has already sent one after the organisation's total.
        FCodes = {};
        Emit(TEvent::Organisation, FOrg_Text);
        // The group header that follows brings the column headers.
        if (!FLevels.Any_Group() && FMode != mTotals_Grid)
            Emit(TEvent::Column_Header);
        organisation = true;
    }
    switch (FMode) {
    case mDetailed: Open_Detailed(Row, organisation); break;
    case mTotals_Grid: Open_Totals_Grid(Row, organisation); break;
    case mTotals_List: Open_Totals_List(Row, organisation); break;
    }
}

// Opens one header with the full path when any chosen group changes, followed by the column
// header. A change of group 2 alone therefore repeats group 1 in the path.
void TGrupKirilimi::Open_Detailed(const TRow& Row, bool Organisation_Changed)
{
    std::array<bool, 4> changed{};
    bool any = false, open = false;
    for (size_t k = 0; k < 4; ++k) {
        changed[k] = Group_Chosen(int(k)) && (Organisation_Changed || Row.Code_Ozel_Grup[k] != FCodes[k]);
        any = any || changed[k];
        // A separator is due only if a changed group was open before; the first header of the list
        // or of an organisation has none above it.
        open = open || (changed[k] && FCodes[k] > 0);
    }
    if (!any)
        return;
    if (open)
        Emit(TEvent::Separator);
    for (size_t k = 0; k < 4; ++k)
        if (changed[k] || FCodes[k] <= 0)
            FCodes[k] = Row.Code_Ozel_Grup[k];
    Emit(TEvent::Group, Grup_Yolu(15));
    Emit(TEvent::Column_Header);
}

// Opens a header only for the groups above the deepest one. If a single group is chosen there are
// no headers at all: A with three passages and B with two give two counted rows, a separator and
// the grand total.
void TGrupKirilimi::Open_Totals_Grid(const TRow& Row, bool Organisation_Changed)
{
    std::array<bool, 4> changed{};
    bool any = false, open = false;
    for (size_t k = 0; k < 4; ++k) {
        if (int(k) == FDeepest)
            continue;
        changed[k] = Group_Chosen(int(k)) && (Organisation_Changed || Row.Code_Ozel_Grup[k] != FCodes[k]);
        any = any || changed[k];
        open = open || (changed[k] && FCodes[k] > 0);
    }
    // The deepest group has no header: it is a row of its own when it closes.
    if (FDeepest >= 0 && Row.Code_Ozel_Grup[size_t(FDeepest)] != FCodes[size_t(FDeepest)])
        FCodes[size_t(FDeepest)] = Row.Code_Ozel_Grup[size_t(FDeepest)];
    if (!any)
        return;
    if (open)
        Emit(TEvent::Separator);
    for (size_t k = 0; k < 4; ++k)
        if (changed[k] || FCodes[k] < 1)
            FCodes[k] = Row.Code_Ozel_Grup[k];
    Emit(TEvent::Group, Grup_Yolu(15));
}

// Used for print and sheet of the totals report. Any change among the chosen groups opens a new
// path with its own column header, and the codes of all four groups are taken over together.
void TGrupKirilimi::Open_Totals_List(const TRow& Row, bool Organisation_Changed)
{
    bool changed = false;
    for (size_t k = 0; k < 4; ++k)
        changed = changed || (Group_Chosen(int(k)) && (Organisation_Changed || Row.Code_Ozel_Grup[k] != FCodes[k]));
    if (!changed)
        return;
    if (FCodes[0] > 0)
        Emit(TEvent::Separator);
    FCodes = Row.Code_Ozel_Grup;
    Emit(TEvent::Group, Grup_Yolu(15));
    Emit(TEvent::Column_Header);
}

void TGrupKirilimi::Sayaclari_Artir()
{
    ++FTotal;
    if (FLevels.Organizasyon)
        ++FOrg_Count;
    for (size_t k = 0; k < 4; ++k)
        if (Group_Chosen(int(k)))
            ++FCounts[k];
}

// Closes whatever the last row left open, as no further row will trigger Ara_Toplamlar. Codes are
// not tested as in Close: Walk has returned already for an empty list, so every chosen level has a
// group to end here.
void TGrupKirilimi::Son_Toplamlar()
{
    bool written = false;
    for (int k = 3; k >= 0; --k) {
        if (!Group_Chosen(k))
            continue;
        if (FMode == mTotals_Grid && k == FDeepest)
            Emit(TEvent::Group_Row, FTexts[size_t(k)], FCounts[size_t(k)], k);
        else
            Emit(TEvent::Group_Total, Grup_Yolu(Path_Mask[k]), FCounts[size_t(k)], k);
        written = true;
    }
    if (FLevels.Organizasyon) {
        Emit(TEvent::Organisation_Total, FOrg_Text, FOrg_Count);
        written = true;
    }
    if (written)
        Emit(TEvent::Block_End, {}, Block_Count());
    Emit(TEvent::Separator);
    Emit(TEvent::Grand_Total, {}, FTotal);
    // Without levels no total above has ended the block, which then spans all passages.
    if (!FLevels.Any())
        Emit(TEvent::Block_End, {}, FTotal);
}

// --- the grid's caption rows

bool TGrupKirilimi::Caption_Text(const TPiecesArray& Data, QString& Text, TReportDrawStyle& Style)
{
    if (Data.isEmpty())
        return false;
    const QString& kind = Data[0];
    if (kind == QLatin1String("2")) {
        Style = dsGroupHeader;
        Text = " Organizasyon:  " + Data.value(1);
    } else if (kind == QLatin1String("3")) {
        Style = dsSubGroupHeader;
        Text = " Grup Adı:   " + Data.value(1);
        for (qsizetype i = 2; i < Data.size(); ++i)
            if (const QString t = tarnStr::Trim(Data[i]); !t.isEmpty())
                Text += " > " + t;
    } else if (kind == QLatin1String("4") || kind == QLatin1String("5")) {
        Style = kind == QLatin1String("4") ? dsSubTotal : dsGroupTotal;
        // The count is the second piece and the path the third, as TGroupGridWriter writes them.
        // The pieces "5", "12" and " A > B" become " A > B   -   Toplam: 12" and two blanks.
        Text = (Data.size() >= 3 ? Data[2] + "   -   Toplam: " : QStringLiteral("Toplam: ")) + Data.value(1) + "  ";
    } else if (kind == QLatin1String("6")) {
        Style = dsGrandTotal;
        Text = "Genel Toplam: " + Data.value(1) + "  ";
    } else {
        // A separator row, kind "1", ends here too: it has no text, and Style stays unchanged.
        return false;
    }
    return true;
}

void TGrupKirilimi::Rapor_Grid_Ciz(TTarnGrid* Grid, const TReportFilter& Filter, int ACol, int ARow, QRect Rect)
{
    TReportGrid::Satir_Ciz(Grid, Filter, ACol, ARow, Rect, &Caption_Text);
}

// --- grid writer

TGroupGridWriter::TGroupGridWriter(TTarnGrid& Grid, const TReportFilter& Filter, TGroupName Name)
    : FGrid(Grid), FName(std::move(Name)), FShown(TGroupColumns::Shown(Filter)),
      FRow(Grid.FixedRows())
{
}

// Tells how many grid rows Write will use for an event. The two must agree, because Grid_Doldur
// sizes the grid from this sum before writing. Column headers and block ends take no row here.
int TGroupGridWriter::Rows_Of(const TGrupKirilimi::TEvent& Event)
{
    using E = TGrupKirilimi::TEvent;
    switch (Event.Kind) {
    case E::Column_Header:
    case E::Block_End: return 0;
    default: return 1;
    }
}

void TGroupGridWriter::Caption(const TPiecesArray& Data)
{
    FGrid.SetCaptionRow(FRow++, true, Data);
}

void TGroupGridWriter::Write(const TGrupKirilimi::TEvent& Event)
{
    using E = TGrupKirilimi::TEvent;
    switch (Event.Kind) {
    case E::Organisation: Caption({QStringLiteral("2"), Event.Text}); break;
    case E::Group: Caption({QStringLiteral("3"), Event.Text}); break;
    case E::Separator: Caption({QStringLiteral("1")}); break;
    case E::Group_Total: Caption({QStringLiteral("5"), QString::number(Event.Count), Event.Text}); break;
    case E::Organisation_Total: Caption({QStringLiteral("4"), QString::number(Event.Count), Event.Text}); break;
    case E::Grand_Total: Caption({QStringLiteral("6"), QString::number(Event.Count)}); break;
    case E::Group_Row:
        // These two cells match the two columns the totals report adds.
        FGrid.Set_Cell(1, FRow, Event.Text);
        FGrid.Set_Cell(2, FRow, QString::number(Event.Count));
        ++FRow;
        break;
    case E::Passage: {
        const TGrupKirilimi::TRow& r = *Event.Row;
        // The row object is a packed number, not a pointer, and must never be dereferenced. Event
        // takes the low 15 bits and Direction starts at bit 15; the constant keeps the value from
        // being null when both are 0. Direction 1 with Event 2 gives 0x10008002.
        FGrid.SetRowObject(FRow, reinterpret_cast<void*>(uintptr_t(
                                     ((uint32_t(r.Direction) & 0x7FFF) << 15) | 0x10000000u | (uint32_t(r.Event) & 0x7FFF))));
        const QString name = FName(r);
        // Cell k + 1 gets the k-th shown column, so the report must add its grid columns in the
        // order of Shown.
        for (size_t k = 0; k < FShown.size(); ++k)
            FGrid.Set_Cell(int(k) + 1, FRow, r.Value(FShown[k], name, false));
        ++FRow;
        break;
    }
    case E::Column_Header:
    case E::Block_End: break;
    }
}

// --- columns of print and sheet

namespace {

// Indexed by the column ids of TGroupColumns, so the order must match the ids and the flags in
// Shown. The special groups have no caption here, since theirs is found by group index when the
// report is built.
const TGecisKolonu Group_Columns[TGroupColumns::cCount] = {
    {u"Tarih", 80, u"Tarih", itaCenter, 13, xlCenter},
    {u"Saat", 60, u"Saat", itaCenter, 10, xlCenter},
    {u"Ad-Soyad", 175, u"Ad_Soyad", itaLeftCenter, 25, xlLeft},
    {u"Plaka No", 90, u"Plaka", itaCenter, 13, xlCenter},
    {u"Kart No", 105, u"Kart_No", itaLeftCenter, 15, xlLeft},
    {nullptr, 120, u"Özel_Grup1", itaLeftCenter, 17, xlLeft},
    {nullptr, 120, u"Özel_Grup2", itaLeftCenter, 17, xlLeft},
    {nullptr, 120, u"Özel_Grup3", itaLeftCenter, 17, xlLeft},
    {nullptr, 120, u"Özel_Grup4", itaLeftCenter, 17, xlLeft},
    {u"Kapı Adı", 150, u"Kapı_Adı", itaLeftCenter, 20, xlLeft},
    {u"Geçiş Yönü", 80, u"Geçiş_Yönü", itaLeftCenter, 12, xlLeft},
    {u"Geçiş Durumu", 300, u"Geçiş_Durumu", itaLeftCenter, 50, xlLeft},
};

// For the four special groups the second argument is 0 to 3, the group whose caption is wanted.
QString Group_Caption(int Id) { return Kolon_Basligi(Group_Columns[Id], Id - TGroupColumns::cOzel_Grup1); }

} // namespace

// Gives the ids of the visible columns in table order. Headers, widths and values of print and
// sheet all follow this list, which keeps them aligned when a column is hidden.
std::vector<int> TGroupColumns::Shown(const TReportFilter& F)
{
    const bool shown[cCount] = {true, true, true, F.Goster_Plaka_No, F.Goster_Kart_No, F.Goster_Ozel_Grup1,
                                F.Goster_Ozel_Grup2, F.Goster_Ozel_Grup3, F.Goster_Ozel_Grup4, true,
                                F.Goster_Gecis_Yonu, F.Goster_Gecis_Durumu};
    std::vector<int> out;
    for (int id = 0; id < cCount; ++id)
        if (shown[id])
            out.push_back(id);
    return out;
}

TReportScheme::TPrintColumns TGroupColumns::Print(const TReportFilter& F)
{
    TReportScheme::TPrintColumns out;
    for (int id : Shown(F))
        out.push_back({Group_Caption(id), QString::fromUtf16(Group_Columns[id].Control), Group_Columns[id].PrintWidth,
                       Group_Columns[id].PrintAlignment, true});
    return out;
}

TReportSheet::TColumns TGroupColumns::Sheet(const TReportFilter& F)
{
    TReportSheet::TColumns out;
    // The value kind is derived from the fixed caption; a special group has none and is always
    // written as text.
    for (int id : Shown(F))
        out.push_back({Group_Caption(id), Group_Columns[id].SheetWidth, Group_Columns[id].SheetAlignment, true,
                       Group_Columns[id].Caption ? TReportSheet::Kind_Of(QString::fromUtf16(Group_Columns[id].Caption))
                                                 : TReportSheet::skText});
    return out;
}

// --- print writer

namespace {

const TOrganizasyonGruplari::TBands Bands = TOrganizasyonGruplari::Bands();
// The header of a group: its path across the page.
const QString BreakGroupBand = QStringLiteral("Başlık_Ayrıntılı_Personel_Geçiş_Raporu_Ad_Soyad");

} // namespace

TGroupPrintWriter::TGroupPrintWriter(TPrinterReportControl& Rpt, const TReportFilter& F, TGroupName Name)
    : FRpt(Rpt), FFilter(F), FName(std::move(Name)), FShown(TGroupColumns::Shown(F))
{
    const TReportFilter::TReportFilterDrawInfo& header = F.DrawInfo[dsColumnHeader];
    TReportScheme::Load_Bands(Rpt, {Bands.Title, Bands.Organisation, BreakGroupBand, Bands.Header, Bands.Data, Bands.Total,
                                    Bands.Blank});
    const TReportScheme::TPrintColumns columns = TGroupColumns::Print(F);
    // The order of these calls matters: the labels return the position that chooses the page, and
    // the page then sizes the organisation and group bands and the title line.
    const int x = TReportScheme::Header_Labels(Rpt, Bands.Header, 0, 34, columns, header);
    const TPrinterInch page = TReportScheme::Choose_Page(Rpt, x);
    TReportScheme::Size_Organisation(Rpt, Bands.Organisation, QStringLiteral("Organizasyon"), page,
                                     F.DrawInfo[dsGroupHeader]);
    TReportScheme::Size_Organisation(Rpt, BreakGroupBand, QStringLiteral("Ad_Soyad"), page, F.DrawInfo[dsSubGroupHeader]);
    // The data band gets the same column list as the header labels, so that Set(k) in Write fills
    // the field under label k.
    FData = std::make_unique<TReportScheme::TDataBand>(Rpt, Bands.Data, columns, TReportScheme::Row_Grey,
                                                       header.Font.Name);
    TReportScheme::Total_Label(Rpt, Bands.Total, F.DrawInfo[dsSubTotal], TReportScheme::Row_Grey, header.Font.Name);
    TReportScheme::Title_Line(Rpt, Bands.Title, F, page);
}

TGroupPrintWriter::~TGroupPrintWriter() = default;

void TGroupPrintWriter::Total(const QString& Caption, const QString& Label, int64_t Count, TReportDrawStyle Style)
{
    TReportScheme::Total_Line(FRpt, Bands.Total, Total_Text(Caption, Label, Count, QStringLiteral("  ")),
                              &FFilter.DrawInfo[size_t(Style)]);
}

void TGroupPrintWriter::Write(const TGrupKirilimi::TEvent& Event)
{
    using E = TGrupKirilimi::TEvent;
    switch (Event.Kind) {
    case E::Organisation:
        FRpt.Lines.Add(Bands.Organisation, BreakPageName);
        FRpt.Lines.SetValue(QStringLiteral("Organizasyon"), "  Organizasyon:    " + Event.Text);
        break;
    case E::Group:
        FRpt.Lines.Add(BreakGroupBand, BreakPageName);
        FRpt.Lines.SetValue(QStringLiteral("Ad_Soyad"), "  Grup Adı:    " + Event.Text);
        break;
    case E::Column_Header: FRpt.Lines.Add(Bands.Header, BreakPageName); break;
    case E::Separator: FRpt.Lines.Add(Bands.Blank, BreakPageName); break;
    case E::Group_Total: Total(Event.Text, QStringLiteral("Toplam: "), Event.Count, dsGroupTotal); break;
    case E::Organisation_Total: Total(Event.Text, QStringLiteral("Toplam: "), Event.Count, dsSubTotal); break;
    case E::Grand_Total: Total({}, QStringLiteral("Genel Toplam: "), Event.Count, dsGrandTotal); break;
    case E::Passage: {
        // The stripes run on across groups: the report's passage count chooses them.
        if (!FData->Add(TReportScheme::Stripe(Event.Count)))
            break;
        const QString name = FName(*Event.Row);
        for (size_t k = 0; k < FShown.size(); ++k)
            FData->Set(int(k), Event.Row->Value(FShown[k], name, true));
        break;
    }
    // Print has no line for a counted group row, so it needs a walk mode that sends passages; in
    // mTotals_Grid the deepest totals would be missing.
    case E::Group_Row:
    case E::Block_End: break;
    }
}

// --- sheet writer

TGroupSheetWriter::TGroupSheetWriter(TReportSheet& Sheet, const TReportFilter& F, TGroupName Name)
    : FSheet(Sheet), FFilter(F), FName(std::move(Name)), FShown(TGroupColumns::Shown(F))
{
    FSheet.Title_Rows();
}

void TGroupSheetWriter::Total(const QString& Caption, const QString& Label, int64_t Count, TReportDrawStyle Style)
{
    // The sheet's own Row is the position shared by all kinds of rows, so it has to move on after
    // each total.
    FSheet.Total_Row(FSheet.Row, Total_Text(Caption, Label, Count, QStringLiteral(" ")),
                     FFilter.DrawInfo[size_t(Style)]);
    ++FSheet.Row;
}

void TGroupSheetWriter::Write(const TGrupKirilimi::TEvent& Event)
{
    using E = TGrupKirilimi::TEvent;
    switch (Event.Kind) {
    case E::Organisation: FSheet.Organisation_Row(Event.Text); break;
    case E::Group: FSheet.Band_Row("Grup Adı:   " + Event.Text, dsSubGroupHeader); break;
    case E::Column_Header: FSheet.Header_Row(); break;
    case E::Separator: ++FSheet.Row; break;
    case E::Group_Total: Total(Event.Text, QStringLiteral("Toplam: "), Event.Count, dsGroupTotal); break;
    case E::Organisation_Total: Total(Event.Text, QStringLiteral("Toplam: "), Event.Count, dsSubTotal); break;
    case E::Grand_Total: Total({}, QStringLiteral("Genel Toplam: "), Event.Count, dsGrandTotal); break;
    case E::Passage: {
        const QString name = FName(*Event.Row);
        for (size_t k = 0; k < FShown.size(); ++k)
            FSheet.Cell(int(k), Event.Row->Value(FShown[k], name, false));
        FSheet.Stripe_Row(TReportScheme::Stripe(Event.Count));
        break;
    }
    // Count is the number of passages under the last column header, so the block ends at Start_Row
    // + Count - 1: from row 5 with three passages, rows 5 to 7. The totals below it stay outside.
    case E::Block_End: FSheet.Format_Block(FSheet.Start_Row, int(FSheet.Start_Row + Event.Count - 1)); break;
    case E::Group_Row: break;
    }
}

// --- the shared runs

void TGroupReport::Sorgu_Hazirla(TADOQuery& Q, const TReportFilter& F, bool WithCar)
{
    const TGrupKirilimi::TSeviyeler levels = TGrupKirilimi::TSeviyeler::Of(F);
    Q.SQL.Clear();
    Q.SQL.Add("SELECT");
    // The owner's column is selected only with WithCar; Read must be called with the same value.
    Q.SQL.Add(QStringLiteral("Logs.Code_Doors, Logs.Direction, Logs.Card_Id, Logs.Log_Hour, Logs.Event, "
                             "Logs.Person_Name, Logs.Door_Name, Logs.Plaka_No, ") +
              (WithCar ? QStringLiteral("Logs.Person_Name_Car, ") : QString()) +
              QStringLiteral("Logs.Group_Type, Logs.Indeks,"));
    Q.SQL.Add("Person.Code_Parent_Organizasyon, Person.Code_Ozel_Grup1, Person.Code_Ozel_Grup2, "
              "Person.Code_Ozel_Grup3, Person.Code_Ozel_Grup4, Person.Organizasyon_Text, Person.Ozel_Grup1_Text, "
              "Person.Ozel_Grup2_Text, Person.Ozel_Grup3_Text, Person.Ozel_Grup4_Text");
    Q.SQL.Add(" FROM Logs AS Logs, Persons AS Person");
    Q.SQL.Add("WHERE (Person.Group_Type IN (2, 3)) AND (Logs.Code_Persons = Person.Code) AND (Logs.Indeks BETWEEN "
              ":Begin_Time AND :End_Time)");
    // These conditions extend the WHERE clause, so they must stand after it and before the ORDER
    // BY line, which is added last.
    for (const QString& line : TGrupKirilimi::Level_Conditions(levels))
        Q.SQL.Add(line);
    TReportQuery::Kosul_Ekle(Q, F, TReportQuery::kHepsi);
    // NULLs sort alike on both engines, and passages of the same second keep one order.
    Q.SQL.Add(TGrupKirilimi::Order_Line(levels, TDBDialect::OrderTerm("Logs.Indeks", true) + ", Logs.Id DESC"));
}

// Walks the rows twice, first to count the grid rows and then to write them, so the grid is sized
// only once. Both walks must use the same levels and mode, or the count will not fit. One chosen
// group in mDetailed with three passages in A and two in B needs 12 rows: two headers, five
// passages, two totals, two separators and the grand total.
void TGroupReport::Grid_Doldur(TTarnGrid& Grid, const TReportFilter& F, const TGrupKirilimi::TRows& Rows,
                               TGrupKirilimi::TMode Mode, const TGroupName& Name)
{
    if (Rows.empty()) {
        Grid.SetRowCount(2);
        Grid.Clear(false, 0);
        return;
    }
    const TGrupKirilimi::TSeviyeler levels = TGrupKirilimi::TSeviyeler::Of(F);
    int rows = 0;
    // A separate object for the count, because a walk leaves its totals and open groups behind.
    TGrupKirilimi(levels, Mode, [&](const TGrupKirilimi::TEvent& E) { rows += TGroupGridWriter::Rows_Of(E); })
        .Walk(Rows);
    Grid.SetRowCount(Grid.FixedRows() + rows);
    Grid.Clear(false, 0);
    Grid.SetRow(Grid.FixedRows());
    TGroupGridWriter writer(Grid, F, Name);
    TGrupKirilimi(levels, Mode, [&](const TGrupKirilimi::TEvent& E) { writer.Write(E); }).Walk(Rows);
}

void TGroupReport::Yazdirma_Satirlari(TPrinterReportControl& Rpt, const TReportFilter& F,
                                      const TGrupKirilimi::TRows& Rows, TGrupKirilimi::TMode Mode,
                                      const TGroupName& Name, TReportProgress& Progress)
{
    TGroupPrintWriter writer(Rpt, F, Name);
    TGrupKirilimi(TGrupKirilimi::TSeviyeler::Of(F), Mode, [&](const TGrupKirilimi::TEvent& E) { writer.Write(E); })
        .Walk(Rows, &Progress);
}

void TGroupReport::Sayfa_Yaz(const TReportFilter& F, int64_t Border_Color, const TGrupKirilimi::TRows& Rows,
                             TGrupKirilimi::TMode Mode, const TGroupName& Name, TReportProgress& Progress)
{
    TMainClass::Tools::Excel_Sayfasi_Ac(F.Report_Caption);
    TExcel* excel = MainClass->Excel();
    // Without a spreadsheet object the export ends with an exception before anything is written.
    if (!excel)
        throw EExcelError(QStringLiteral("Invalid variant operation"));
    TReportSheet sheet(*excel, F, Border_Color, TGroupColumns::Sheet(F));
    TGroupSheetWriter writer(sheet, F, Name);
    TGrupKirilimi(TGrupKirilimi::TSeviyeler::Of(F), Mode, [&](const TGrupKirilimi::TEvent& E) { writer.Write(E); })
        .Walk(Rows, &Progress);
    // Shown only once all rows are written; an exception on the way skips this step.
    excel->Excel().SetVisible(true);
}

// Hands the steps of a listing to Listele as callbacks: clearing the old rows, adding the columns,
// and reading and showing the new ones. L.Rows refers to the report's own list, so the rows remain
// for preview and export.
void TGroupReport::Raporla(const TListing& L)
{
    TReportScheme::Listele(
        &L.Grid, L.Draw, [&] { L.Rows.clear(); }, L.Columns,
        [&] {
            // Read accepts only this kind of query, and a forward-only cursor is enough because it
            // passes over the records once.
            auto Q = MainClass->Database().CreateQueryRS(ctOpenForwardOnly);
            Sorgu_Hazirla(*Q, L.Filter, L.WithCar);
            Q->Open();
            L.Rows = TGrupKirilimi::Read(*Q, L.WithCar);
            // The query can go before the grid is filled, since the rows are already copied.
            tarnDB::DestroyDataSet(Q);
            Grid_Doldur(L.Grid, L.Filter, L.Rows, L.Mode, L.Name);
        },
        L.Resize);
}

void TGroupReport::Rapor_Onizleme(TPrinterReportControl& Rpt, QProgressBar* Bar, QWidget* Label,
                                  const TReportFilter& F, const TGrupKirilimi::TRows& Rows,
                                  TGrupKirilimi::TMode Mode, const TGroupName& Name)
{
    // Held until the function returns, so the pass also covers the time the preview is open.
    const TReportPass pass;
    if (!pass.Entered() || Rows.empty())
        return;
    {
        // The inner block ends the progress display before the preview opens. One step is made per
        // row, so the row count is its full length.
        TReportProgress progress(Bar, int64_t(Rows.size()), Label);
        Yazdirma_Satirlari(Rpt, F, Rows, Mode, Name, progress);
    }
    Rpt.Preview();
}

void TGroupReport::Rapor_Excele_Aktar(QProgressBar* Bar, QWidget* Label, const TReportFilter& F,
                                      int64_t Border_Color, const TGrupKirilimi::TRows& Rows,
                                      TGrupKirilimi::TMode Mode, const TGroupName& Name)
{
    const TReportPass pass;
    if (!pass.Entered() || Rows.empty())
        return;
    // Created only after the checks, so a refused or empty export does not touch the progress bar.
    TReportProgress progress(Bar, int64_t(Rows.size()), Label);
    Sayfa_Yaz(F, Border_Color, Rows, Mode, Name, progress);
}
