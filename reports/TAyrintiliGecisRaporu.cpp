/*
 * Lists stored passages joined with their persons and puts the same rows into a grid, a print
 * preview and a spreadsheet. Sorgu_Hazirla builds the statement from the current filter,
 * Sorgu_Olustur reads its result into FRows with the texts numbered in FTexts, and Grid_Doldur
 * writes them to the grid; preview and export walk FRows again without a new query. The three
 * outputs agree because Shown_Columns picks the columns and TValues turns a column and a row into
 * text for each of them. Preview and export therefore need a listing first and do nothing while
 * FRows is empty.
 */
#include "reports/TAyrintiliGecisRaporu.h"

#include "controls/TTarnGrid.h"
#include "core/TADOQueryRS.h"
#include "core/TDBDialect.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "model/TDoors.h"
#include "model/TMainClass.h"
#include "panel/TPDeviceLib.h"
#include "report_engine/TExcel.h"
#include "report_engine/TPrinterReportControl.h"
#include "reports/TGecisKolonlari.h"
#include "reports/TOrganizasyonGruplari.h"
#include "reports/TReportGrid.h"
#include "reports/TReportQuery.h"
#include "reports/TReportScheme.h"

#include <cmath>
#include <unordered_map>
#include <limits>

namespace {

// The texts of a listing's repeated values are made once and shared by their cells.

// Times of day in whole seconds, as most passages are.
class TTimeTexts
{
public:
    QString Text(TDateTime Value)
    {
        if (Value >= 0) {
            // The time is the fraction of a day, which binary floating point holds inexactly, so
            // it is rounded to milliseconds: 08:30:15 gives 30615000 and uses slot 30615.
            const int64_t ms = std::llround((Value - std::floor(Value)) * 86400000.0);
            // A time with a part of a second is made afresh. A fraction just below midnight can
            // round up to 86400000, which would index one past the last slot.
            if (ms % 1000 == 0 && ms < 86400000) {
                QString& t = FSeconds[size_t(ms / 1000)];
                // A null string marks a slot not made yet.
                if (t.isNull())
                    t = tarnZaman::Normal_Saat_Kalibi(Value, false);
                return t;
            }
        }
        return tarnZaman::Normal_Saat_Kalibi(Value, false);
    }

private:
    // One slot per second of a day, allocated up front, so Text needs no growth check.
    std::vector<QString> FSeconds = std::vector<QString>(86400);
};

// Texts of event and direction, with a prefix the print gives them.
class TEventTexts
{
public:
    explicit TEventTexts(const QString& Prefix = {}) : FPrefix(Prefix) {}
    const QString& Text(int32_t Event)
    {
        // The low byte keeps the index within the 256 slots for whatever number the row holds,
        // negative ones included: -1 uses slot 255.
        QString& t = FTexts[size_t(Event & 0xFF)];
        if (t.isNull())
            t = FPrefix + TPDeviceLib::TLogLib::TLog::EventToString(TPDeviceLib::TLogLib::TLogEvent(Event & 0xFF));
        return t;
    }

private:
    QString FPrefix;
    std::array<QString, 256> FTexts;
};

class TDirectionTexts
{
public:
    explicit TDirectionTexts(const QString& Prefix = {}) : FPrefix(Prefix) {}
    QString Text(int32_t Direction)
    {
        // Directions 0 to 2 have a slot; another number would index outside the array, so its text
        // is made on each call.
        if (Direction < 0 || Direction > 2) {
            QString t;
            TDoors::Direction_Text(Direction, t);
            return FPrefix + t;
        }
        QString& t = FTexts[size_t(Direction)];
        if (t.isNull()) {
            QString d;
            TDoors::Direction_Text(Direction, d);
            t = FPrefix + d;
        }
        return t;
    }

private:
    QString FPrefix;
    std::array<QString, 3> FTexts;
};

// Trim, with a prefix, of a listed text, made once per distinct text.
class TTrimmed
{
public:
    TTrimmed(const TAyrintiliGecisRaporu& Report, const QString& Prefix) : FReport(&Report), FPrefix(Prefix) {}
    const QString& Text(TAyrintiliGecisRaporu::TText Id)
    {
        // The cache is indexed by the text's number and grows to the highest one asked for.
        // Growing can move the strings, so a returned reference holds only until the next call.
        if (Id >= FTexts.size())
            FTexts.resize(size_t(Id) + 1);
        QString& t = FTexts[Id];
        if (t.isNull())
            t = FPrefix + tarnStr::Trim(FReport->Text(Id));
        return t;
    }

private:
    const TAyrintiliGecisRaporu* FReport;
    QString FPrefix;
    std::vector<QString> FTexts;
};

// The columns of print and sheet, in their order.
enum TColumnId {
    // The order counts: a value is the index into Columns, the four special groups must stay
    // adjacent, and Shown_Columns adds the scheme's column number to cKart_No. A column inserted
    // here needs its row in Columns at the same place.
    cTarih, cSaat, cAd_Soyad, cPlaka, cKart_No, cKart_No2, cTelefon1, cTelefon2, cOzel_Grup1, cOzel_Grup2,
    cOzel_Grup3, cOzel_Grup4, cKapi_Bolgesi, cKapi_Adi, cGecis_Yonu, cGecis_Durumu, cColumnCount
};

using TDetailColumnDef = TGecisKolonu;

// Rows stand in the order of TColumnId. A null caption marks the special groups, whose headings
// come from Kolon_Basligi and which the export treats as plain text.
const TDetailColumnDef Columns[cColumnCount] = {
    {u"Tarih", 80, u"Tarih", itaCenter, 13, xlCenter},
    {u"Saat", 60, u"Saat", itaCenter, 10, xlCenter},
    {u"Ad-Soyad", 150, u"Ad_Soyad", itaLeftCenter, 25, xlLeft},
    {u"Plaka No", 100, u"Plaka", itaCenter, 13, xlCenter},
    {u"Kart No", 105, u"Kart_No", itaLeftCenter, 15, xlLeft},
    {u"Kart No2", 105, u"Kart_No2", itaLeftCenter, 15, xlNone},
    {u"Telefon1", 90, u"Telefon1", itaLeftCenter, 17, xlNone},
    {u"Telefon2", 90, u"Telefon2", itaLeftCenter, 17, xlNone},
    {nullptr, 110, u"Özel_Grup1", itaLeftCenter, 17, xlLeft},
    {nullptr, 110, u"Özel_Grup2", itaLeftCenter, 17, xlLeft},
    {nullptr, 110, u"Özel_Grup3", itaLeftCenter, 17, xlLeft},
    {nullptr, 110, u"Özel_Grup4", itaLeftCenter, 17, xlLeft},
    {u"Kapı Bölgesi", 140, u"Door_Group_Name", itaLeftCenter, 20, xlNone},
    {u"Kapı Adı", 125, u"Kapı_Adı", itaLeftCenter, 20, xlLeft},
    {u"Geçiş Yönü", 80, u"Geçiş_Yönü", itaLeftCenter, 12, xlLeft},
    {u"Geçiş Durumu", 250, u"Geçiş_Durumu", itaLeftCenter, 50, xlLeft},
};

// The second argument is the special group's number, 0 to 3. For other columns it falls outside
// that range, as with cTarih, which gives 0 - 8 = -8.
QString DetailCaption(int Id) { return Kolon_Basligi(Columns[Id], Id - cOzel_Grup1); }

// Here 11 - 4 = 7 must equal the scheme's number, or Shown_Columns would switch the wrong columns.
static_assert(int(cOzel_Grup4) - int(cKart_No) == int(TReportScheme::pcOzel_Grup4), "the optional columns keep their order");

// The values of a row's columns as the sheet shows them; the print puts two blanks
// before the texts of the left-aligned columns.
class TValues
{
public:
    TValues(const TAyrintiliGecisRaporu& Report, bool Print)
        : FReport(Report), FPrefix(Print ? QStringLiteral("  ") : QString()), FDirections(FPrefix), FEvents(FPrefix),
          FPlate(Report, QString()), FPhone1(Report, FPrefix), FPhone2(Report, FPrefix), FZone(Report, FPrefix),
          FDoor(Report, FPrefix),
          FGroups{TTrimmed(Report, FPrefix), TTrimmed(Report, FPrefix), TTrimmed(Report, FPrefix),
                  TTrimmed(Report, FPrefix)}
    {
    }

    QString Value(int Id, const TAyrintiliGecisRaporu::TRow& R)
    {
        switch (Id) {
        case cTarih: {
            // Indeks counts seconds, so 86399 is still day 0 and 86400 is day 1. Negative values
            // are compared as they are, since division truncates toward zero and would put them on
            // day 0 as well.
            const int64_t day = R.Indeks >= 0 ? R.Indeks / 86400 : R.Indeks;
            // Neighbouring rows mostly share a day in a listing ordered by time, so keeping the
            // last text is enough. The null test makes the first call build it, as FLastDay starts
            // at 0, which is a day too.
            if (day != FLastDay || FDay.isNull()) {
                FLastDay = day;
                FDay = TReportScheme::Day_Text(R.Indeks);
            }
            return FDay;
        }
        case cSaat: return FTimes.Text(R.Log_Hour);
        case cAd_Soyad: return Name(R);
        case cPlaka: return FPlate.Text(R.Plaka_No);
        case cKart_No: return TReportScheme::Card_Text(R.Card_Id, FPrefix);
        case cKart_No2: return TReportScheme::Card_Text(R.Kart_No2, FPrefix);
        case cTelefon1: return FPhone1.Text(R.Telefon1);
        case cTelefon2: return FPhone2.Text(R.Telefon2);
        case cOzel_Grup1:
        case cOzel_Grup2:
        case cOzel_Grup3:
        case cOzel_Grup4: return FGroups[size_t(Id - cOzel_Grup1)].Text(R.Ozel_Grup_Text[size_t(Id - cOzel_Grup1)]);
        case cKapi_Bolgesi: return FZone.Text(R.Door_Group_Name);
        case cKapi_Adi: return FDoor.Text(R.Door_Name);
        case cGecis_Yonu: return FDirections.Text(R.Direction);
        case cGecis_Durumu: return FEvents.Text(R.Event);
        default: return {};
        }
    }

private:
    // The shown name, made once per name and owner.
    const QString& Name(const TAyrintiliGecisRaporu::TRow& R)
    {
        const bool vehicle = (R.Group_Type & 0xFF) == 3;
        // The name's number fills the upper half of the key and the owner's the lower. Rows that
        // are not vehicles take UINT32_MAX there, so the same name shares one entry whatever their
        // owner field holds.
        const uint64_t key = uint64_t(R.Person_Name) << 32 | (vehicle ? R.Person_Name_Car : UINT32_MAX);
        auto [it, added] = FNames.try_emplace(key);
        if (added)
            it->second = FPrefix + FReport.Kisi_Adi(R);
        // References to entries of an unordered_map stay valid when later names are added.
        return it->second;
    }

    const TAyrintiliGecisRaporu& FReport;
    std::unordered_map<uint64_t, QString> FNames;
    // Members are initialised in the order of declaration, so the prefix has to stand before the
    // text caches that copy it.
    QString FPrefix;
    TTimeTexts FTimes;
    TDirectionTexts FDirections;
    TEventTexts FEvents;
    TTrimmed FPlate, FPhone1, FPhone2, FZone, FDoor;
    std::array<TTrimmed, 4> FGroups;
    int64_t FLastDay = 0;
    QString FDay;
};

} // namespace

TAyrintiliGecisRaporu::TAyrintiliGecisRaporu(TTarnGrid* AGrid, int64_t ABorder_Color)
    : TReportBase(AGrid, ABorder_Color, QStringLiteral("Ayrintili_Gecis_Raporu"),
                  QStringLiteral("Ayrıntılı Personel Geçiş Raporu"), 0)
{
}

uint32_t TAyrintiliGecisRaporu::Row_Object(int32_t Direction, int32_t Event)
{
    // The event takes bits 0 to 14 and the direction starts at bit 15: direction 1 with event 17
    // gives 0x10008011. The marker bit keeps the result from being 0 even for direction 0 and
    // event 0, because the cell painter takes 0 as a row without pictures.
    return ((uint32_t(Direction) & 0x7FFF) << 15) | 0x10000000u | (uint32_t(Event) & 0x7FFF);
}

QString TAyrintiliGecisRaporu::Kisi_Adi(const TRow& Row) const
{
    return Kisi_Adi(Text(Row.Person_Name), Text(Row.Person_Name_Car), Row.Group_Type);
}

QString TAyrintiliGecisRaporu::Kisi_Adi(const QString& Person_Name, const QString& Person_Name_Car, int32_t Group_Type)
{
    const QString name = tarnStr::Trim(Person_Name);
    // Only the low byte tells a vehicle. With the name "Van" and the owner "Ali" the result is
    // "Van (Ali)"; names are compared after trimming, so blanks alone do not make them differ.
    if ((Group_Type & 0xFF) == 3) {
        const QString owner = tarnStr::Trim(Person_Name_Car);
        if (owner != name)
            return name + " (" + owner + ")";
    }
    return name;
}

void TAyrintiliGecisRaporu::Rapor_Sutunlari()
{
    const TReportFilter& F = *Filter;
    // Columns must be added in the order of TColumnId and under the same switches as in
    // Shown_Columns: Grid_Doldur fills the cells by position, and a column added in one place only
    // would shift the rest.
    Gecis_Kolonlari_Bas(Grid, F);
    TReportScheme::Optional_Grid_Columns(Grid, F);
    if (F.Goster_Kapi_Bolgesi)
        Grid->AddCol(false, QStringLiteral("Kapı Bölgesi"), 0xFFFFFF, 100, talLeftCenter, false, nullptr);
    Gecis_Kolonlari_Son(Grid, *Filter);
}

void TAyrintiliGecisRaporu::Raporla()
{
    TReportScheme::Listele(
        Grid, Grid_Draw,
        [this] {
            // Swapping with an empty deque gives the memory back, which clear need not do. The
            // texts go together with the rows, since the rows' numbers mean nothing without them.
            TRows().swap(FRows);
            FTexts.Clear();
        },
        [this] { Rapor_Sutunlari(); }, [this] { Sorgu_Olustur(); });
}

void TAyrintiliGecisRaporu::Sorgu_Hazirla(TADOQuery& Q)
{
    Q.SQL.Clear();
    Q.SQL.Add("SELECT");
    // Sorgu_Olustur looks these columns up by name, so a column taken out here must leave its list
    // of names too.
    Q.SQL.Add("Logs.Direction, Logs.Card_Id, Logs.Log_Hour, Logs.Event, Logs.Person_Name, Logs.Door_Name, "
              "Logs.Door_Group_Name, Logs.Plaka_No, Logs.Person_Name_Car, Logs.Group_Type, Logs.Indeks,");
    Q.SQL.Add("Person.Code_Parent_Organizasyon, Person.Organizasyon_Text, Person.Kart_No2, Person.Telefon1, "
              "Person.Telefon2, Person.Ozel_Grup1_Text, Person.Ozel_Grup2_Text, Person.Ozel_Grup3_Text, "
              "Person.Ozel_Grup4_Text");
    Q.SQL.Add(" FROM Logs AS Logs, Persons AS Person");
    // The join drops passages whose person no longer matches a record in Persons. BETWEEN includes
    // both ends of the period.
    Q.SQL.Add("WHERE (Person.Group_Type IN (2, 3)) AND (Logs.Code_Persons = Person.Code) AND (Logs.Indeks BETWEEN "
              ":Begin_Time AND :End_Time)");
    TReportQuery::Kosul_Ekle(Q, *Filter, TReportQuery::kHepsi);
    // NULLs sort alike on both engines, and passages of the same second keep one order.
    const QString newest = TDBDialect::OrderTerm("Logs.Indeks", true) + ", Logs.Id DESC";
    // Grouping relies on this order: Grid_Doldur opens a new group whenever the code changes, so
    // unsorted rows would split one organisation into several groups.
    if (Filter->Grupla_Organizasyon)
        Q.SQL.Add("ORDER BY " + TDBDialect::OrderTerm("Person.Code_Parent_Organizasyon", false) + ", " + newest);
    else
        Q.SQL.Add("ORDER BY " + newest);
}

QString TAyrintiliGecisRaporu::Sorgu_Metni()
{
    // A local query serves just to collect the text and is not opened.
    TADOQuery q(nullptr);
    Sorgu_Hazirla(q);
    return q.SQL.Text();
}

void TAyrintiliGecisRaporu::Sorgu_Olustur()
{
    TRows().swap(FRows);
    FTexts.Clear();
    // Fields by position, looked up once.
    enum { fDirection, fCard_Id, fLog_Hour, fEvent, fPerson_Name, fDoor_Name, fDoor_Group_Name, fPlaka_No,
           fPerson_Name_Car, fGroup_Type, fIndeks, fCode_Parent_Organizasyon, fOrganizasyon_Text, fKart_No2,
           fTelefon1, fTelefon2, fOzel_Grup1_Text, fCount = fOzel_Grup1_Text + 4 };
    // These names stand in the order of the enumeration above. The special groups have one
    // enumerator, with the other three reached by adding 1 to 3, so the count is 16 + 4 = 20.
    static const char* const names[fCount] = {
        "Direction", "Card_Id", "Log_Hour", "Event", "Person_Name", "Door_Name", "Door_Group_Name", "Plaka_No",
        "Person_Name_Car", "Group_Type", "Indeks", "Code_Parent_Organizasyon", "Organizasyon_Text", "Kart_No2",
        "Telefon1", "Telefon2", "Ozel_Grup1_Text", "Ozel_Grup2_Text", "Ozel_Grup3_Text", "Ozel_Grup4_Text"};
    // Filled by opened, and without a meaning until then; each must not run before it.
    int at[fCount];
    // the organisations' texts, one string each
    std::unordered_map<TText, QString> organisations;
    const auto opened = [&](TADOQueryRS& Q) {
        for (int i = 0; i < fCount; ++i)
            at[i] = Q.FieldNo(QString::fromLatin1(names[i]));
    };
    const auto each = [&](TADOQueryRS& Q) {
        const auto field = [&](int Which) -> TADORecordsetField& { return Q.Fields(at[Which]); };
        const auto text = [&](int Which) { return FTexts.Add(field(Which).AsString()); };
        TRow& r = FRows.emplace_back();
        r.Direction = field(fDirection).AsInteger();
        r.Card_Id = field(fCard_Id).AsLargeInt();
        r.Log_Hour = field(fLog_Hour).AsDateTime();
        r.Event = field(fEvent).AsInteger();
        r.Person_Name = text(fPerson_Name);
        r.Door_Name = text(fDoor_Name);
        r.Door_Group_Name = text(fDoor_Group_Name);
        r.Plaka_No = text(fPlaka_No);
        r.Person_Name_Car = text(fPerson_Name_Car);
        r.Group_Type = field(fGroup_Type).AsInteger();
        r.Indeks = field(fIndeks).AsLargeInt();
        r.Code_Parent_Organizasyon = field(fCode_Parent_Organizasyon).AsLargeInt();
        const TText organisation = text(fOrganizasyon_Text);
        // QString shares its data between copies, so the rows of one organisation hold one buffer,
        // while the map saves asking FTexts again for each row.
        auto [known, added] = organisations.try_emplace(organisation);
        if (added)
            known->second = FTexts.Text(organisation);
        r.Organizasyon_Text = known->second;
        r.Kart_No2 = field(fKart_No2).AsLargeInt();
        r.Telefon1 = text(fTelefon1);
        r.Telefon2 = text(fTelefon2);
        for (int i = 0; i < 4; ++i)
            r.Ozel_Grup_Text[size_t(i)] = text(fOzel_Grup1_Text + i);
    };
    TReportScheme::Kayitlari_Oku([this](TADOQuery& Q) { Sorgu_Hazirla(Q); }, each, opened);
    TReportScheme::Grid_Bitir(Grid, FRows.empty(), [this] { Grid_Doldur(); });
}

void TAyrintiliGecisRaporu::Grid_Doldur()
{
    const TReportFilter& F = *Filter;
    const bool grouping = F.Grupla_Organizasyon;

    // Caption rows are known from the rows, so the grid is sized once.
    int captions = 1;
    if (grouping) {
        int64_t code = 0;
        for (const TRow& r : FRows)
            if (r.Code_Parent_Organizasyon != code) {
                // The changes are counted exactly as the fill loop below makes them: a first
                // organisation adds its header, a later one adds the previous total, a blank row
                // and its header. For codes 5 and 9 this gives 1 + 1 + 3 + 2 = 7 caption rows.
                captions += code > 0 ? 3 : 1;
                code = r.Code_Parent_Organizasyon;
            }
        // The blank row and the grand total; the last group's total is the 1 that captions starts
        // with.
        captions += 2;
    }
    // Raporla left one empty data row: every row below it comes new and empty, so the
    // grid needs no clearing here.
    Grid->SetRowCount(int(FRows.size()) + Grid->FixedRows() + captions);
    Grid->SetRow(Grid->FixedRows());

    // Starts on the heading row; newRow steps on before a row is written, so the first listed row
    // is row 1.
    int row = 0;
    int col = 0;
    int64_t code = 0;
    QString organisation;
    int64_t count = 0;
    int64_t total = 0;
    const std::vector<int> shown = Shown_Columns();
    TValues values(*this, false);
    // Grid->Clear has left every row unmarked: a data row needs no mark of its own.
    const auto newRow = [&] { ++row; };
    const auto caption = [&](const TPiecesArray& Data) { Grid->SetCaptionRow(row, true, Data); };
    const auto cell = [&](const QString& Text) { Grid->Set_Cell(col++, row, Text); };

    for (const TRow& r : FRows) {
        // Column 0 is left alone; the values start at column 1.
        col = 1;
        newRow();
        if (grouping && r.Code_Parent_Organizasyon != code) {
            // Code 0 is the starting value, so rows with it come without a header, and no total is
            // written when the first real organisation follows them.
            if (code > 0) {
                caption({Marker_3, QString::number(count), organisation});
                newRow();
                caption({Marker_1});
                newRow();
            }
            count = 0;
            code = r.Code_Parent_Organizasyon;
            organisation = r.Organizasyon_Text;
            caption({Marker_2, organisation});
            newRow();
        }
        // The number travels in the pointer-sized slot of the row. It is not an address, so
        // nothing is owned or freed; the cell painters of the form read direction and event from
        // it.
        Grid->SetRowObject(row, reinterpret_cast<void*>(uintptr_t(Row_Object(r.Direction, r.Event))));

        for (int id : shown)
            cell(values.Value(id, r));
        ++count;
        if (grouping)
            ++total;
    }
    const int last = Grid->RowCount() - 1;
    // The closing captions are placed from the bottom up, which works only because the row count
    // matched the captions counted above: total, blank row, grand total when grouping, otherwise
    // one total on the last row.
    row = grouping ? last - 2 : last;
    caption({Marker_3, QString::number(count), organisation});
    if (grouping) {
        row = last - 1;
        caption({Marker_1});
        row = last;
        caption({Marker_4, QString::number(total)});
    }
}

void TAyrintiliGecisRaporu::Rapor_Grid_Ciz(QObject*, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState)
{
    TReportGrid::Rapor_Grid_Ciz(Grid, *Filter, ACol, ARow, Rect, QStringLiteral("Toplam: "), dsSubTotal);
}

std::vector<int> TAyrintiliGecisRaporu::Shown_Columns() const
{
    const TReportFilter& F = *Filter;
    // The entries not named here start as false and are set below.
    bool shown[cColumnCount] = {true, true, true, F.Goster_Plaka_No};
    // Covers cKart_No to cOzel_Grup4 by adding the scheme's number to cKart_No, the relation the
    // static_assert guards.
    for (const TReportScheme::TOptionalColumn& c : TReportScheme::Optional_Columns(F))
        shown[int(cKart_No) + int(c.Id)] = c.Shown;
    shown[cKapi_Bolgesi] = F.Goster_Kapi_Bolgesi;
    shown[cKapi_Adi] = true;
    shown[cGecis_Yonu] = F.Goster_Gecis_Yonu;
    shown[cGecis_Durumu] = F.Goster_Gecis_Durumu;
    std::vector<int> out;
    for (int id = 0; id < cColumnCount; ++id)
        if (shown[id])
            out.push_back(id);
    return out;
}

void TAyrintiliGecisRaporu::Rapor_Onizleme(TPrinterReportControl& RptControl, QProgressBar* ProgressBar,
                                           QWidget* ProgressLabel)
{
    const TReportPass pass;
    if (!pass.Entered() || FRows.empty())
        return;
    {
        // The inner block ends the progress display before the modal preview opens; otherwise the
        // bar would stay in use for as long as the preview is on screen.
        TReportProgress progress(ProgressBar, int64_t(FRows.size()), ProgressLabel);
        Yazdirma_Satirlari(RptControl, progress);
    }
    RptControl.Preview();
}

void TAyrintiliGecisRaporu::Yazdirma_Satirlari(TPrinterReportControl& Rpt, TReportProgress& Progress)
{
    const std::vector<int> shown = Shown_Columns();
    TReportScheme::TPrintColumns columns;
    for (int id : shown)
        columns.push_back({DetailCaption(id), QString::fromUtf16(Columns[id].Control), Columns[id].PrintWidth,
                           Columns[id].PrintAlignment, true});
    TValues values(*this, true);
    // K counts the printed columns, not TColumnId, so it goes through shown first: with the plate
    // hidden, K = 3 can already mean a card number.
    TOrganizasyonGruplari::Yazdir(Rpt, *Filter, columns, FRows, Progress,
                                  [&](int K, const TRow& R) { return values.Value(shown[size_t(K)], R); });
}

void TAyrintiliGecisRaporu::Rapor_Excele_Aktar(QProgressBar* ProgressBar, QWidget* ProgressLabel)
{
    const TReportPass pass;
    if (!pass.Entered() || FRows.empty())
        return;
    TReportProgress progress(ProgressBar, int64_t(FRows.size()), ProgressLabel);
    TMainClass::Tools::Excel_Sayfasi_Ac(Filter->Report_Caption);
    TExcel* excel = MainClass->Excel();
    // Without a spreadsheet object the export stops with an exception rather than leaving quietly.
    if (!excel)
        throw EExcelError(QStringLiteral("Invalid variant operation"));
    TReportSheet::TColumns columns;
    for (int id : Shown_Columns())
        columns.push_back({DetailCaption(id), Columns[id].SheetWidth, Columns[id].SheetAlignment, true,
                           Columns[id].Caption ? TReportSheet::Kind_Of(QString::fromUtf16(Columns[id].Caption))
                                               : TReportSheet::skText});
    TReportSheet sheet(*excel, *Filter, Border_Color, columns);
    Sayfa_Yaz(sheet, progress);
    // Shown last, after all rows are in, so an exception on the way skips it.
    excel->Excel().SetVisible(true);
}

void TAyrintiliGecisRaporu::Sayfa_Yaz(TReportSheet& Sheet, TReportProgress& Progress)
{
    // Taken from the same filter as the columns given to the sheet, so K means the same column in
    // both.
    const std::vector<int> shown = Shown_Columns();
    TValues values(*this, false);
    TOrganizasyonGruplari::Sayfa_Yaz(Sheet, *Filter, FRows, Progress,
                                     [&](int K, const TRow& R) { return values.Value(shown[size_t(K)], R); });
}
