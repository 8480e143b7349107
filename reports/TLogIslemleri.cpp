/*
 * Lists the passages of a period as they were logged, one grid row each, with no grouping. Raporla
 * drives it: Sorgu_Olustur writes the statement, Loglari_Oku copies the result into Log_List, and
 * Grid_Doldur builds the rows from that list after the query is released. Log_List is therefore
 * the only source of the grid's rows, and it is emptied together with the grid on a failure. The
 * column names in the statement and in Loglari_Oku have to stay in step.
 */
#include "reports/TLogIslemleri.h"

#include "controls/TTarnGrid.h"
#include "core/TADOQueryRS.h"
#include "core/TDefaultDateTime.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/tarnMesaj.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "model/TMainClass.h"
#include "reports/TGirisCikis.h"
#include "reports/TReportGrid.h"
#include "reports/TReportQuery.h"
#include "reports/TReportScheme.h"

TLogIslemleri::TLogIslemleri(TTarnGrid* AGrid, int64_t ABorder_Color)
    : TReportBase(AGrid, ABorder_Color, QStringLiteral("Log_Islemleri_Raporu"), QStringLiteral("Log İşlemleri"), 8)
{
}

void TLogIslemleri::Rapor_Sutunlari()
{
    TGirisCikis::Sutunlar(Grid, *Filter, QStringLiteral("Giriş"), QStringLiteral("Çıkış"), 80, true);
}

void TLogIslemleri::Sorgu_Olustur(TADOQuery& Q) const
{
    // Checked before anything is added.
    QString doors;
    // False from Kapi_Listesi makes the statement match nothing. True with an empty list adds no
    // door condition at all, so the two results must not be mixed up.
    const bool noDoor = !TReportQuery::Kapi_Listesi(QString(), doors);
    Q.SQL.Clear();
    Q.SQL.Add("SELECT Id, Code_Devices, Code_Persons, Code_Doors, Code_Doors_Group, Code_Cars, Card_Id, "
              "Registration_Number, Indeks, Direction, Reader_Num, Event, Group_Type, Person_Name_Car, Person_Name, "
              "Door_Name, Door_Group_Name, Plaka_No FROM Logs");
    Q.SQL.Add("WHERE (Indeks BETWEEN :Begin_Time AND :End_Time)");
    // Only the doors the operator may see, as in every other report.
    if (noDoor)
        Q.SQL.Add(" AND (1 = 0)");
    else if (!doors.isEmpty())
        Q.SQL.Add(" AND (Logs.Code_Doors IN (" + doors + "))");
    // Passages of the same second are ordered by card and then by Id, so a repeated listing gives
    // them in the same order.
    Q.SQL.Add("ORDER BY Indeks, Card_Id, Id");
    // Indeks is a number, so the two ends of the period are turned into the same kind of index
    // before they are bound.
    tarnDB::AddParam(&Q, "Begin_Time", qlonglong(TReportQuery::Zaman_Indeksi(Filter->Begin_Time)), true);
    tarnDB::AddParam(&Q, "End_Time", qlonglong(TReportQuery::Zaman_Indeksi(Filter->End_Time)), false);
}

void TLogIslemleri::Raporla()
{
    const TReportPass pass;
    if (!pass.Entered())
        return;
    // The old rows go before the columns change, so new columns are not made that long.
    Log_List.Clear();
    TGirisCikis::Grid_Bosalt(Grid);
    Rapor_Sutunlari();
    Grid->OnGridDrawCaptionCell = Grid_Draw;
    // Each way out from here has to reach EndUpdate, which is why the end of the method and the
    // catch block both call it.
    Grid->BeginUpdate(true);
    std::unique_ptr<TADOQueryRS> Q;
    try {
        Q = MainClass->Database().CreateQueryRS(ctOpenForwardOnly);
        Sorgu_Olustur(*Q);
        Q->Open();
        Loglari_Oku(*Q);
        tarnDB::DestroyDataSet(Q);
        // The file engine cannot tell the count of an open result: it is told once read.
        TMessageSink::Current().Message(nullptr, QString::number(Log_List.Count()),
                                        tarnMesaj::Dialog_Basligi(mtCustom), MB_OK);
        Grid_Doldur();
    } catch (...) {
        // Cleans up in the same way wherever the listing failed: a part of the rows could
        // otherwise pass for the whole period. The exception then goes on to the caller.
        tarnDB::DestroyDataSet(Q);
        Log_List.Clear();
        TGirisCikis::Grid_Bosalt(Grid);
        Grid->Apply_Resize(false);
        Grid->Fit_Captions();
        Grid->EndUpdate(true);
        throw;
    }
    Grid->Apply_Resize(false);
    Grid->Fit_Captions();
    Grid->EndUpdate(true);
}

void TLogIslemleri::Loglari_Oku(TADOQueryRS& Q)
{
    Log_List.Clear();
    if (Q.Eof())
        return;
    enum { fId, fCode_Devices, fCode_Persons, fCode_Doors, fCode_Doors_Group, fCode_Cars, fCard_Id,
           fRegistration_Number, fIndeks, fDirection, fReader_Num, fEvent, fGroup_Type, fPerson_Name_Car,
           fPerson_Name, fDoor_Name, fDoor_Group_Name, fPlaka_No, fCount };
    // Same order as the enum, which gives each name its position; a field added to one has to be
    // added at the same place in the other.
    static const char* const names[fCount] = {
        "Id", "Code_Devices", "Code_Persons", "Code_Doors", "Code_Doors_Group", "Code_Cars", "Card_Id",
        "Registration_Number", "Indeks", "Direction", "Reader_Num", "Event", "Group_Type", "Person_Name_Car",
        "Person_Name", "Door_Name", "Door_Group_Name", "Plaka_No"};
    int at[fCount];
    for (int i = 0; i < fCount; ++i)
        at[i] = Q.FieldNo(QString::fromLatin1(names[i]));
    const auto field = [&](int Which) -> TADORecordsetField& { return Q.Fields(at[Which]); };
    for (; !Q.Eof(); Q.Next()) {
        TLogs::TLog* l = Log_List.Add();
        l->Id = field(fId).AsLargeInt();
        l->Code_Devices = field(fCode_Devices).AsLargeInt();
        l->Code_Persons = field(fCode_Persons).AsLargeInt();
        l->Code_Doors = field(fCode_Doors).AsLargeInt();
        l->Code_Doors_Group = field(fCode_Doors_Group).AsLargeInt();
        l->Code_Cars = field(fCode_Cars).AsLargeInt();
        l->Card_Id = field(fCard_Id).AsLargeInt();
        l->Registration_Number = field(fRegistration_Number).AsLargeInt();
        l->Indeks = field(fIndeks).AsLargeInt();
        // Only the low byte is kept, so a stored 258 would become 2.
        l->Direction = uint8_t(field(fDirection).AsInteger() & 0xFF);
        l->Reader_Num = field(fReader_Num).AsInteger();
        l->Event = uint8_t(field(fEvent).AsInteger() & 0xFF);
        l->Group_Type = uint8_t(field(fGroup_Type).AsInteger() & 0xFF);
        // A negative Indeks is not converted and leaves the time at 0.
        l->Log_Time = l->Indeks >= 0 ? tarnZaman::SecondToDateTime(l->Indeks, true) : 0;
        l->Person_Name_Car = tarnStr::Trim(field(fPerson_Name_Car).AsString());
        l->Person_Name = tarnStr::Trim(field(fPerson_Name).AsString());
        l->Door_Name = tarnStr::Trim(field(fDoor_Name).AsString());
        l->Door_Group_Name = tarnStr::Trim(field(fDoor_Group_Name).AsString());
        l->Plaka_No = tarnStr::Trim(field(fPlaka_No).AsString());
    }
}

void TLogIslemleri::Grid_Doldur()
{
    const TReportFilter& F = *Filter;
    std::vector<TGirisCikis::TGridSatiri> rows;
    rows.reserve(size_t(Log_List.Count()));
    const QString none = QStringLiteral("-");
    for (int64_t i = 0; i < Log_List.Count(); ++i) {
        const TLogs::TLog& l = *Log_List.Get_Item(i);
        // A row has four fixed cells and up to three optional ones, so 4 to 7. The optional cells
        // must follow the order of the columns set up in Rapor_Sutunlari.
        QStringList cells{l.Person_Name, none, none, none};
        if (F.Goster_Kapi_Bolgesi)
            cells << l.Door_Group_Name;
        if (F.Goster_Plaka_No)
            cells << l.Plaka_No;
        if (F.Goster_Kart_No)
            cells << TReportScheme::Card_Text(l.Card_Id);
        rows.push_back({cells, {}});
    }
    TGirisCikis::Grid_Yaz(Grid, rows);
}

void TLogIslemleri::Rapor_Grid_Ciz(QObject*, int ACol, int ARow, QRect Rect, TDrawGrid::TGridDrawState)
{
    TReportGrid::Rapor_Grid_Ciz(Grid, *Filter, ACol, ARow, Rect, QStringLiteral("Toplam: "), dsSubTotal);
}
