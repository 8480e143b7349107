#include "reports/TAyrintiliGecisRaporu.h"

#include "controls/TTarnGrid.h"
#include "core/TADOQueryRS.h"
#include "core/TDBDialect.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnGradient.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "model/TDoors.h"
#include "model/TMainClass.h"
#include "panel/TPDeviceLib.h"
#include "reports/TReportQuery.h"

#include <QPainter>
#include <cmath>
#include <limits>

namespace {

constexpr int64_t EmptyCard = std::numeric_limits<int64_t>::max();

QString cardText(int64_t Card)
{
    return Card == EmptyCard ? QString() : QString::number(Card);
}

// Equal texts of neighbouring rows share one string.
void share(QString& Value, QString& Last)
{
    if (Value == Last)
        Value = Last;
    else
        Last = Value;
}

// The texts of a listing's repeated values are made once and shared by their cells.

// Times of day in whole seconds, as most passages are.
class TTimeTexts
{
public:
    QString Text(TDateTime Value)
    {
        if (Value >= 0) {
            const int64_t ms = std::llround((Value - std::floor(Value)) * 86400000.0);
            if (ms % 1000 == 0 && ms < 86400000) {
                QString& t = FSeconds[size_t(ms / 1000)];
                if (t.isNull())
                    t = tarnZaman::Normal_Saat_Kalibi(Value, false);
                return t;
            }
        }
        return tarnZaman::Normal_Saat_Kalibi(Value, false);
    }

private:
    std::vector<QString> FSeconds = std::vector<QString>(86400);
};

class TEventTexts
{
public:
    const QString& Text(int32_t Event)
    {
        QString& t = FTexts[size_t(Event & 0xFF)];
        if (t.isNull())
            t = TPDeviceLib::TLogLib::TLog::EventToString(TPDeviceLib::TLogLib::TLogEvent(Event & 0xFF));
        return t;
    }

private:
    std::array<QString, 256> FTexts;
};

class TDirectionTexts
{
public:
    QString Text(int32_t Direction)
    {
        if (Direction < 0 || Direction > 2) {
            QString t;
            TDoors::Direction_Text(Direction, t);
            return t;
        }
        QString& t = FTexts[size_t(Direction)];
        if (t.isNull()) {
            t = QStringLiteral("");
            TDoors::Direction_Text(Direction, t);
        }
        return t;
    }

private:
    std::array<QString, 3> FTexts;
};

} // namespace

TAyrintiliGecisRaporu::TAyrintiliGecisRaporu(TTarnGrid* AGrid, int64_t ABorder_Color)
    : Filter(std::make_unique<TReportFilter>(QStringLiteral("Ayrintili_Gecis_Raporu"),
                                             QStringLiteral("Ayrıntılı Personel Geçiş Raporu"), 0)),
      Grid(AGrid), Border_Color(ABorder_Color)
{
    Filter->Ayarlari_Oku(false);
    Grid_Draw = [this](QObject* Sender, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState State) {
        Rapor_Grid_Ciz(Sender, ACol, ARow, Rect, State);
    };
}

TAyrintiliGecisRaporu::~TAyrintiliGecisRaporu()
{
    // The grid outlives the report: it must not call back into a freed object.
    if (Grid)
        Grid->OnGridDrawCaptionCell = nullptr;
}

uint32_t TAyrintiliGecisRaporu::Row_Object(int32_t Direction, int32_t Event)
{
    return ((uint32_t(Direction) & 0x7FFF) << 15) | 0x10000000u | (uint32_t(Event) & 0x7FFF);
}

QString TAyrintiliGecisRaporu::Kisi_Adi(const TRow& Row)
{
    const QString name = tarnStr::Trim(Row.Person_Name);
    if ((Row.Group_Type & 0xFF) == 3) {
        const QString owner = tarnStr::Trim(Row.Person_Name_Car);
        if (owner != name)
            return name + " (" + owner + ")";
    }
    return name;
}

void TAyrintiliGecisRaporu::Rapor_Sutunlari()
{
    const TReportFilter& F = *Filter;
    const auto col = [this](const QString& Caption, int Width, TTextAlignment Alignment) {
        Grid->AddCol(false, Caption, 0xFFFFFF, Width, Alignment, false, nullptr);
    };
    Grid->AddCol(true, QStringLiteral("Tarih"), 0xFFFFFF, 70, talCenter, true, nullptr);
    col(QStringLiteral("Saat"), 60, talCenter);
    col(QStringLiteral("Ad-Soyad"), 80, talLeftCenter);
    if (F.Goster_Plaka_No)
        col(QStringLiteral("Araç Plaka No"), 80, talLeftCenter);
    if (F.Goster_Kart_No)
        col(QStringLiteral("Kart No"), 80, talLeftCenter);
    if (F.Goster_Kart_No2)
        col(QStringLiteral("Kart No2"), 80, talLeftCenter);
    if (F.Goster_Tel1)
        col(QStringLiteral("Telefon1"), 80, talLeftCenter);
    if (F.Goster_Tel2)
        col(QStringLiteral("Telefon2"), 80, talLeftCenter);
    const bool groups[4] = {F.Goster_Ozel_Grup1, F.Goster_Ozel_Grup2, F.Goster_Ozel_Grup3, F.Goster_Ozel_Grup4};
    for (int i = 0; i < 4; ++i)
        if (groups[i])
            col(MainClass ? MainClass->Departmanlar().Basliklar[size_t(i)] : QString(), 70, talLeftCenter);
    if (F.Goster_Kapi_Bolgesi)
        col(QStringLiteral("Kapı Bölgesi"), 100, talLeftCenter);
    col(QStringLiteral("Kapı Adı"), 80, talLeftCenter);
    Filter->Direction_Column = -1;
    Filter->Status_Column = -1;
    if (F.Goster_Gecis_Yonu) {
        col(QStringLiteral("Geçiş Yönü"), 80, talLeftCenter);
        Filter->Direction_Column = Grid->ColCount() - 1;
    }
    if (F.Goster_Gecis_Durumu) {
        col(QStringLiteral("Geçiş Durumu"), 200, talLeftCenter);
        Filter->Status_Column = Grid->ColCount() - 1;
    }
}

void TAyrintiliGecisRaporu::Raporla()
{
    const TReportPass pass;
    if (!pass.Entered())
        return;
    // The old rows go before the columns change, so new columns are not made that long.
    FRows.clear();
    Grid->SetRowCount(Grid->FixedRows() + 1);
    Grid->Clear(false, 0);
    Rapor_Sutunlari();
    Grid->OnGridDrawCaptionCell = Grid_Draw;
    Grid->BeginUpdate(true);
    try {
        Sorgu_Olustur();
    } catch (...) {
        // No stale rows under the new columns.
        FRows.clear();
        Grid->SetRowCount(2);
        Grid->Clear(false, 0);
        Grid->Apply_Resize(false);
        Grid->EndUpdate(true);
        throw;
    }
    Grid->Apply_Resize(false);
    Grid->EndUpdate(true);
}

void TAyrintiliGecisRaporu::Sorgu_Hazirla(TADOQuery& Q)
{
    Q.SQL.Clear();
    Q.SQL.Add("SELECT");
    Q.SQL.Add("Logs.Direction, Logs.Card_Id, Logs.Log_Hour, Logs.Event, Logs.Person_Name, Logs.Door_Name, "
              "Logs.Door_Group_Name, Logs.Plaka_No, Logs.Person_Name_Car, Logs.Group_Type, Logs.Indeks,");
    Q.SQL.Add("Person.Code_Parent_Organizasyon, Person.Organizasyon_Text, Person.Kart_No2, Person.Telefon1, "
              "Person.Telefon2, Person.Ozel_Grup1_Text, Person.Ozel_Grup2_Text, Person.Ozel_Grup3_Text, "
              "Person.Ozel_Grup4_Text");
    Q.SQL.Add(" FROM Logs AS Logs, Persons AS Person");
    Q.SQL.Add("WHERE (Person.Group_Type IN (2, 3)) AND (Logs.Code_Persons = Person.Code) AND (Logs.Indeks BETWEEN "
              ":Begin_Time AND :End_Time)");
    TReportQuery::Kosul_Ekle(Q, *Filter, TReportQuery::kHepsi);
    // NULLs sort alike on both engines, and passages of the same second keep one order.
    const QString newest = TDBDialect::OrderTerm("Logs.Indeks", true) + ", Logs.Id DESC";
    if (Filter->Grupla_Organizasyon)
        Q.SQL.Add("ORDER BY " + TDBDialect::OrderTerm("Person.Code_Parent_Organizasyon", false) + ", " + newest);
    else
        Q.SQL.Add("ORDER BY " + newest);
}

QString TAyrintiliGecisRaporu::Sorgu_Metni()
{
    TADOQuery q(nullptr);
    Sorgu_Hazirla(q);
    return q.SQL.Text();
}

void TAyrintiliGecisRaporu::Sorgu_Olustur()
{
    FRows.clear();
    auto Q = MainClass->Database().CreateQueryRS(ctOpenForwardOnly);
    Sorgu_Hazirla(*Q);
    Q->Open();
    // The server tells the count; the file engine does not.
    if (const int64_t count = Q->RecordCount(); count > 0)
        FRows.reserve(size_t(count));
    // Fields by position, looked up once.
    enum { fDirection, fCard_Id, fLog_Hour, fEvent, fPerson_Name, fDoor_Name, fDoor_Group_Name, fPlaka_No,
           fPerson_Name_Car, fGroup_Type, fIndeks, fCode_Parent_Organizasyon, fOrganizasyon_Text, fKart_No2,
           fTelefon1, fTelefon2, fOzel_Grup1_Text, fCount = fOzel_Grup1_Text + 4 };
    static const char* const names[fCount] = {
        "Direction", "Card_Id", "Log_Hour", "Event", "Person_Name", "Door_Name", "Door_Group_Name", "Plaka_No",
        "Person_Name_Car", "Group_Type", "Indeks", "Code_Parent_Organizasyon", "Organizasyon_Text", "Kart_No2",
        "Telefon1", "Telefon2", "Ozel_Grup1_Text", "Ozel_Grup2_Text", "Ozel_Grup3_Text", "Ozel_Grup4_Text"};
    int at[fCount];
    for (int i = 0; i < fCount; ++i)
        at[i] = Q->FieldNo(QString::fromLatin1(names[i]));
    const auto field = [&](int Which) -> TADORecordsetField& { return Q->Fields(at[Which]); };
    TRow last;
    while (!Q->Eof()) {
        TRow r;
        r.Direction = field(fDirection).AsInteger();
        r.Card_Id = field(fCard_Id).AsLargeInt();
        r.Log_Hour = field(fLog_Hour).AsDateTime();
        r.Event = field(fEvent).AsInteger();
        r.Person_Name = field(fPerson_Name).AsString();
        r.Door_Name = field(fDoor_Name).AsString();
        r.Door_Group_Name = field(fDoor_Group_Name).AsString();
        r.Plaka_No = field(fPlaka_No).AsString();
        r.Person_Name_Car = field(fPerson_Name_Car).AsString();
        r.Group_Type = field(fGroup_Type).AsInteger();
        r.Indeks = field(fIndeks).AsLargeInt();
        r.Code_Parent_Organizasyon = field(fCode_Parent_Organizasyon).AsLargeInt();
        r.Organizasyon_Text = field(fOrganizasyon_Text).AsString();
        r.Kart_No2 = field(fKart_No2).AsLargeInt();
        r.Telefon1 = field(fTelefon1).AsString();
        r.Telefon2 = field(fTelefon2).AsString();
        for (int i = 0; i < 4; ++i)
            r.Ozel_Grup_Text[size_t(i)] = field(fOzel_Grup1_Text + i).AsString();
        share(r.Person_Name, last.Person_Name);
        share(r.Door_Name, last.Door_Name);
        share(r.Door_Group_Name, last.Door_Group_Name);
        share(r.Plaka_No, last.Plaka_No);
        share(r.Person_Name_Car, last.Person_Name_Car);
        share(r.Organizasyon_Text, last.Organizasyon_Text);
        share(r.Telefon1, last.Telefon1);
        share(r.Telefon2, last.Telefon2);
        for (size_t i = 0; i < 4; ++i)
            share(r.Ozel_Grup_Text[i], last.Ozel_Grup_Text[i]);
        FRows.push_back(std::move(r));
        Q->Next();
    }
    tarnDB::DestroyDataSet(Q);
    if (FRows.empty()) {
        Grid->SetRowCount(2);
        Grid->Clear(false, 0);
    } else {
        Grid_Doldur();
    }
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
                captions += code > 0 ? 3 : 1;
                code = r.Code_Parent_Organizasyon;
            }
        captions += 2;
    }
    // Raporla left one empty data row: every row below it comes new and empty, so the
    // grid needs no clearing here.
    Grid->SetRowCount(int(FRows.size()) + Grid->FixedRows() + captions);
    Grid->SetRow(Grid->FixedRows());

    const bool groups[4] = {F.Goster_Ozel_Grup1, F.Goster_Ozel_Grup2, F.Goster_Ozel_Grup3, F.Goster_Ozel_Grup4};
    int row = 0;
    int col = 0;
    int64_t code = 0;
    QString organisation;
    int64_t count = 0;
    int64_t total = 0;
    TTimeTexts times;
    TDirectionTexts directions;
    TEventTexts events;
    int64_t lastDay = std::numeric_limits<int64_t>::min();
    QString dayText;
    // Grid->Clear has left every row unmarked: a data row needs no mark of its own.
    const auto newRow = [&] { ++row; };
    const auto caption = [&](const TPiecesArray& Data) { Grid->SetCaptionRow(row, true, Data); };
    const auto cell = [&](const QString& Text) { Grid->Set_Cell(col++, row, Text); };

    for (const TRow& r : FRows) {
        col = 1;
        newRow();
        if (grouping && r.Code_Parent_Organizasyon != code) {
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
        Grid->SetRowObject(row, reinterpret_cast<void*>(uintptr_t(Row_Object(r.Direction, r.Event))));

        const int64_t day = r.Indeks >= 0 ? r.Indeks / 86400 : r.Indeks;
        if (day != lastDay) {
            lastDay = day;
            dayText = tarnZaman::ConvertToDateTime(tarnZaman::SecondToDateTime(r.Indeks, true), stpHideTime, ".", " ");
        }
        cell(dayText);
        cell(times.Text(r.Log_Hour));
        cell(Kisi_Adi(r));
        if (F.Goster_Plaka_No)
            cell(tarnStr::Trim(r.Plaka_No));
        if (F.Goster_Kart_No)
            cell(cardText(r.Card_Id));
        if (F.Goster_Kart_No2)
            cell(cardText(r.Kart_No2));
        if (F.Goster_Tel1)
            cell(tarnStr::Trim(r.Telefon1));
        if (F.Goster_Tel2)
            cell(tarnStr::Trim(r.Telefon2));
        for (size_t i = 0; i < 4; ++i)
            if (groups[i])
                cell(tarnStr::Trim(r.Ozel_Grup_Text[i]));
        if (F.Goster_Kapi_Bolgesi)
            cell(tarnStr::Trim(r.Door_Group_Name));
        cell(tarnStr::Trim(r.Door_Name));
        if (F.Goster_Gecis_Yonu)
            cell(directions.Text(r.Direction));
        if (F.Goster_Gecis_Durumu)
            cell(events.Text(r.Event));
        ++count;
        if (grouping)
            ++total;
    }
    const int last = Grid->RowCount() - 1;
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
    if (ACol <= 0 || !Grid || !Grid->Canvas())
        return;
    QPainter& C = *Grid->Canvas();
    const QFont savedFont = C.font();
    const QPen savedPen = C.pen();

    const int left = Grid->GridCaptions().ColCaptions().Visible() ? Grid->ColWidths(0) + 1 : 1;
    const int width = Grid->Get_Row_Width();
    const QRect rowRect(QPoint(left, Rect.top()), QPoint(left + width - 1, Rect.bottom()));

    bool isCaption = false;
    TPiecesArray data;
    Grid->GetCaptionRow(ARow, isCaption, data);
    if (!data.isEmpty()) {
        const QString& kind = data[0];
        if (kind == Marker_1) {
            tarnGradient::DrawVertical(C, rowRect.left(), rowRect.top(), rowRect.width(), rowRect.height(), 0xFFFFFF,
                                       0xFFFFFF);
        } else if (kind == Marker_2 || kind == Marker_3 || kind == Marker_4) {
            TReportDrawStyle style;
            QString text;
            if (kind == Marker_2) {
                style = dsGroupHeader;
                text = " Organizasyon:  " + data.value(1);
            } else if (kind == Marker_3) {
                style = dsSubTotal;
                text = (data.size() >= 3 ? data[2] + "   -   Toplam: " : QStringLiteral("Toplam: ")) + data.value(1) +
                       "  ";
            } else {
                style = dsGrandTotal;
                text = "Genel Toplam: " + data.value(1) + "  ";
            }
            const TReportFilter::TReportFilterDrawInfo& di = Filter->DrawInfo[size_t(style)];
            tarnGradient::DrawHorizontal(C, rowRect.left(), rowRect.top(), rowRect.top() + rowRect.height(),
                                         rowRect.width(), di.BeginColor, di.EndColor);
            C.setFont(di.Font.ToQFont());
            C.setPen(ColorToQColor(di.Font.Color));
            C.setBrush(Qt::NoBrush);
            const QPoint margins = Grid->GridColumns()[ACol].Properties.VisualProperties.Margin();
            tarnGoruntu::SetTextAlign(C, di.Alignment, rowRect, margins, text, false, true, false, u' ');
        }
    }
    C.setFont(savedFont);
    C.setPen(savedPen);
}
