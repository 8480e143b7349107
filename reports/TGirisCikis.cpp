/*
 * Pairs a person's passages into entry and exit rows, turns times and durations into texts, builds
 * the persons' SQL and fills the grid of the listings that share it. Listele sets the order: it
 * empties grid and list, has the columns set up, reads the persons, then the passages attached to
 * them, and last calls Doldur to write the rows. Cells meet their columns by position alone, so
 * Sutunlar and Kisi_Hucreleri have to test the same switches in the same order. Times are in
 * seconds, and a negative one counts as missing.
 */
#include "reports/TGirisCikis.h"

#include "controls/TTarnGrid.h"
#include "core/TADOQueryRS.h"
#include "core/TVeritabani.h"
#include "core/tarnDB.h"
#include "core/TDBDialect.h"
#include "core/TDefaultDateTime.h"
#include "core/tarnStr.h"
#include "core/tarnZaman.h"
#include "model/TDepartmanlar.h"
#include "model/TMainClass.h"
#include "reports/TReportQuery.h"
#include "reports/TReportScheme.h"

#include <algorithm>
#include <limits>

// Each step looks one passage ahead. With an entry at 100, an exit at 160 and another exit at 200,
// the first two make one row with Sure 60 and the third a row without an entry. Nothing is sorted
// here, so the pairs depend on the order of the list. Toplam is added to and never reset, so the
// caller sets its start value.
void TGirisCikis::Giris_Cikis_Eslestir(const TReportPerson& Person, bool Tek_Satirda, int64_t* Toplam,
                                       const TSatirYaz& Yaz)
{
    const TReportPerson::TPersonLogs& logs = Person.Logs;
    const int64_t n = logs.Count();
    int64_t i = 0;
    while (i < n) {
        const TReportPerson::TPersonLog& a = *logs.Get_Item(i);
        const TReportPerson::TPersonLog* b = i + 1 < n ? logs.Get_Item(i + 1) : nullptr;
        if (b && a.Direction == 1 && b->Direction == 2) {
            TSatir s;
            s.Giris = a.Indeks;
            // An exit at the same second as the entry or before it gives no duration: Cikis and
            // Sure stay -1 and Toplam is unchanged. The step of two below still uses up both
            // passages, so that exit gets no row of its own.
            if (a.Indeks < b->Indeks) {
                s.Cikis = b->Indeks;
                s.Sure = b->Indeks - a.Indeks;
                if (Toplam)
                    *Toplam += s.Sure;
            }
            if (!Tek_Satirda) {
                // one number per distinct text: the same number is the same zone
                if (a.Door_Group_Name == b->Door_Group_Name || s.Cikis < 0)
                    s.Bolge = logs.Text(a.Door_Group_Name);
                else
                    s.Bolge = "Giriş: " + logs.Text(a.Door_Group_Name) + ",   Çıkış: " + logs.Text(b->Door_Group_Name);
                s.Plaka = logs.Text(a.Plaka_No);
                s.Kart = a.Card_Id;
                Yaz(s);
            }
            i += 2;
        } else {
            if (!Tek_Satirda)
                Yaz(Tek_Satir(Person, a));
            ++i;
        }
    }
}

TGirisCikis::TSatir TGirisCikis::Tek_Satir(const TReportPerson& Person, const TReportPerson::TPersonLog& Log)
{
    TSatir s;
    // Any other Direction leaves both times at -1; the row still carries zone, plate and card.
    if (Log.Direction == 1)
        s.Giris = Log.Indeks;
    else if (Log.Direction == 2)
        s.Cikis = Log.Indeks;
    s.Bolge = Person.Logs.Text(Log.Door_Group_Name);
    s.Plaka = Person.Logs.Text(Log.Plaka_No);
    s.Kart = Log.Card_Id;
    return s;
}

// Every passage is compared, whatever its direction and place in the list. With a single passage
// Ilk and Son are the same time.
void TGirisCikis::Ilk_Son(const TReportPerson& Person, int64_t& Ilk, int64_t& Son)
{
    Ilk = -1;
    Son = -1;
    for (int64_t i = 0; i < Person.Logs.Count(); ++i) {
        const int64_t t = Person.Logs.Get_Item(i)->Indeks;
        if (Ilk < 0 || t < Ilk)
            Ilk = t;
        if (t > Son)
            Son = t;
    }
}

QString TGirisCikis::Zaman_Metni(int64_t Indeks)
{
    if (Indeks < 0)
        return QStringLiteral("-");
    return tarnZaman::ConvertToDateTime(tarnZaman::SecondToDateTime(Indeks, true), TShowTimeParams{}, ".", "  ");
}

QString TGirisCikis::Tarih_Metni(int64_t Indeks)
{
    if (Indeks < 0)
        return QStringLiteral("-");
    return tarnZaman::ConvertToDateTime(tarnZaman::SecondToDateTime(Indeks, true), stpHideTime, ".", "  ");
}

QString TGirisCikis::Saat_Metni(int64_t Indeks)
{
    if (Indeks < 0)
        return QStringLiteral("-");
    return tarnZaman::ConvertToDateTime(tarnZaman::SecondToDateTime(Indeks, true), stpHideDate, ".", "  ");
}

QString TGirisCikis::Sure_Metni(int64_t Saniye)
{
    if (Saniye < 0)
        return QStringLiteral("-");
    return TDefaultDateTime::DurationToText(0, Saniye, true, true);
}

TGirisCikis::TZamanlar::TYer TGirisCikis::TZamanlar::Gun(int64_t Indeks)
{
    // Index 176405 is 2 * 86400 + 3605, so it belongs to slot 2, and a shorter table grows to
    // three entries. Callers rule out negative indexes first.
    const auto gun = size_t(Indeks / 86400);
    if (gun >= FTarih.size())
        FTarih.resize(gun + 1);
    if (FTarih[gun].Size == 0) {
        const QString t = Tarih_Metni(Indeks);
        // The place is an offset because FMetinler may move its memory when it grows. It is taken
        // before the insert, while size() is still where the new text will begin.
        FTarih[gun] = {uint32_t(FMetinler.size()), uint32_t(t.size())};
        FMetinler.insert(FMetinler.end(), t.utf16(), t.utf16() + t.size());
    }
    return FTarih[gun];
}

TGirisCikis::TZamanlar::TYer TGirisCikis::TZamanlar::Saniye(int64_t Indeks)
{
    // The time of day repeats, so 176405 and 3605 share slot 3605. The reference stays valid
    // through the insert below, since FSaat keeps its 86400 entries and only FMetinler grows. A
    // negative index would leave a negative remainder and point outside the table, hence the
    // checks in Saat and Zaman.
    TYer& place = FSaat[size_t(Indeks % 86400)];
    if (place.Size == 0) {
        const QString t = Saat_Metni(Indeks);
        place = {uint32_t(FMetinler.size()), uint32_t(t.size())};
        FMetinler.insert(FMetinler.end(), t.utf16(), t.utf16() + t.size());
    }
    return place;
}

QString TGirisCikis::TZamanlar::Metin(TYer Place) const
{
    return QString(reinterpret_cast<const QChar*>(FMetinler.data() + Place.At), qsizetype(Place.Size));
}

QString TGirisCikis::TZamanlar::Tarih(int64_t Indeks)
{
    return Indeks < 0 ? QStringLiteral("-") : Metin(Gun(Indeks));
}

QString TGirisCikis::TZamanlar::Saat(int64_t Indeks)
{
    return Indeks < 0 ? QStringLiteral("-") : Metin(Saniye(Indeks));
}

QString TGirisCikis::TZamanlar::Zaman(int64_t Indeks)
{
    if (Indeks < 0)
        return QStringLiteral("-");
    // Both places are fetched before a pointer into FMetinler is taken, as Gun or Saniye may add
    // text and move the buffer.
    const TYer tarih = Gun(Indeks), saat = Saniye(Indeks);
    QString t(qsizetype(tarih.Size + 2 + saat.Size), Qt::Uninitialized);
    char16_t* out = std::copy_n(FMetinler.data() + tarih.At, tarih.Size, reinterpret_cast<char16_t*>(t.data()));
    *out++ = u' ';
    *out++ = u' ';
    std::copy_n(FMetinler.data() + saat.At, saat.Size, out);
    return t;
}

void TGirisCikis::Sutunlar(TTarnGrid* Grid, const TReportFilter& F, const QString& Giris, const QString& Cikis,
                           int Bolge_Genislik, bool Bolge_Plaka)
{
    const auto col = [Grid](const QString& Caption, int Width, TTextAlignment Alignment) {
        Grid->AddCol(false, Caption, 0xFFFFFF, Width, Alignment, false, nullptr);
    };
    Grid->AddCol(true, QStringLiteral("Ad-Soyad"), 0xFFFFFF, 80, talLeftCenter, true, nullptr);
    col(Giris, 150, talCenter);
    col(Cikis, 150, talCenter);
    col(QStringLiteral("Süre"), 100, talCenter);
    if (Bolge_Plaka && F.Goster_Kapi_Bolgesi)
        col(QStringLiteral("Kapı Bölgesi"), Bolge_Genislik, talLeftCenter);
    if (Bolge_Plaka && F.Goster_Plaka_No)
        col(QStringLiteral("Araç Plaka No"), 80, talLeftCenter);
    TReportScheme::Optional_Grid_Columns(Grid, F);
}

QStringList TGirisCikis::Kisi_Hucreleri(const TReportFilter& F, const TReportPerson& P, const QString& Giris,
                                        const QString& Cikis, const QString& Sure, const QString& Bolge,
                                        const QString& Plaka, int64_t Kart, bool Bolge_Plaka)
{
    QStringList c{tarnStr::Trim(P.Display_Name), Giris, Cikis, Sure};
    if (Bolge_Plaka && F.Goster_Kapi_Bolgesi)
        c << tarnStr::Trim(Bolge);
    if (Bolge_Plaka && F.Goster_Plaka_No)
        c << tarnStr::Trim(Plaka);
    TReportScheme::Optional_Cells(c, F, Kisi_Degerleri(P, Kart));
    return c;
}

TReportScheme::TPersonTexts TGirisCikis::Kisi_Degerleri(const TReportPerson& P, int64_t Kart)
{
    return {Kart, P.Kart_No2, P.Telefon1, P.Telefon2,
            {P.Ozel_Grup1_Text, P.Ozel_Grup2_Text, P.Ozel_Grup3_Text, P.Ozel_Grup4_Text}};
}

void TGirisCikis::Kisi_Sartlari(TADOQuery& Q, const TReportFilter& F, const QString& Where_Satiri,
                                bool Erisim_Gruplari)
{
    // Checked before any line is added.
    const QString groups = Erisim_Gruplari && !F.Door_Access_Groups.isEmpty()
                               ? TReportQuery::Kod_Listesi(F.Door_Access_Groups, QStringLiteral("Erişim grubu listesi"))
                               : QString();
    // The conditions are collected in a query of their own, so that their text can go behind
    // Where_Satiri and the groups, and their parameters behind those Q already has. Text and
    // parameters thus keep the same order, also when Q is a logs query that had parameters before.
    TADOQuery conditions(nullptr);
    TReportQuery::Kosul_Ekle(conditions, F,
                             TReportQuery::kAd_Soyad | TReportQuery::kKart_No | TReportQuery::kOrganizasyon |
                                 TReportQuery::kOzel_Gruplar);
    Q.SQL.Add(Where_Satiri);
    if (!groups.isEmpty())
        Q.SQL.Add("AND (Person.Code_Access_Groups IN (" + groups + "))");
    if (conditions.SQL.Count() > 0)
        Q.SQL.Add(conditions.SQL.Text());
    Q.Parameters.insert(Q.Parameters.end(), conditions.Parameters.begin(), conditions.Parameters.end());
}

void TGirisCikis::Personel_Sorgusu(TADOQuery& Q, const TReportFilter& F, const QString& Where_Satiri,
                                   bool Erisim_Gruplari)
{
    Q.SQL.Clear();
    Q.Parameters.clear();
    Q.SQL.Add("SELECT");
    Q.SQL.Add("Code, Code_Parent_Organizasyon, Group_Type, Display_Name, Organizasyon_Text, Ozel_Grup1_Text, "
              "Ozel_Grup2_Text, Ozel_Grup3_Text, Ozel_Grup4_Text, Kart_No1, Kart_No2, Telefon1, Telefon2");
    Q.SQL.Add(" FROM Persons AS Person");
    Kisi_Sartlari(Q, F, Where_Satiri, Erisim_Gruplari);
    Q.SQL.Add(Kisi_Sirasi(F));
}

QString TGirisCikis::Kisi_Sirasi(const TReportFilter& F)
{
    // A missing organisation reads as 0: those persons come first, in one name order.
    const QString name = TDBDialect::OrderTerm("Display_Name", false) + ", Code";
    // Persons of one organisation have to stand together, because a walk that starts a heading at
    // each change of code would otherwise repeat headings. Code as the last term gives persons of
    // the same name a fixed order.
    if (F.Grupla_Organizasyon)
        return "ORDER BY COALESCE(Code_Parent_Organizasyon, 0), " + name;
    return "ORDER BY " + name;
}

void TGirisCikis::Personel_Kosulu(TADOQuery& Q, const TReportFilter& F, const QString& Where_Satiri,
                                  bool Erisim_Gruplari)
{
    // Opens two brackets that the last line closes. It begins with AND, so Q must already hold a
    // condition to join.
    Q.SQL.Add("AND (Logs.Code_Persons IN (SELECT Person.Code FROM Persons AS Person");
    Kisi_Sartlari(Q, F, Where_Satiri, Erisim_Gruplari);
    Q.SQL.Add("))");
}

void TGirisCikis::Grid_Yaz(TTarnGrid* Grid, const std::vector<TGridSatiri>& Satirlar)
{
    if (Satirlar.empty()) {
        Grid_Bosalt(Grid);
        return;
    }
    // Three rows under one fixed row give 3 + 1 + 1 = 5 grid rows.
    Grid->SetRowCount(int(Satirlar.size()) + Grid->FixedRows() + 1);
    Grid->SetRow(Grid->FixedRows());
    int row = 0;
    for (const TGridSatiri& s : Satirlar) {
        ++row;
        if (!s.Caption.isEmpty()) {
            Grid->SetCaptionRow(row, true, s.Caption);
            continue;
        }
        int col = 1;
        for (const QString& text : s.Hucreler)
            Grid->Set_Cell(col++, row, text);
    }
}

void TGirisCikis::Grid_Bosalt(TTarnGrid* Grid)
{
    Grid->SetRowCount(2);
    Grid->Clear(false, 0);
    Grid->SetRow(Grid->FixedRows());
}

void TGirisCikis::Listele(TTarnGrid* Grid, TReportPersonInputOutput& List, const TDrawGrid::TDrawCellEvent& Draw,
                          const std::function<void()>& Sutunlar, const std::function<void(TADOQuery&)>& Personel,
                          const std::function<void(TADOQuery&)>& Loglar, const std::function<void()>& Doldur)
{
    const TReportPass pass;
    // pass lives until the function returns, so a listing started while this one runs leaves here
    // before it touches list or grid.
    if (!pass.Entered())
        return;
    List.Has_Logs = false;
    // The old rows go before the columns change, so new columns are not made that long.
    List.Clear();
    Grid_Bosalt(Grid);
    Sutunlar();
    Grid->OnGridDrawCaptionCell = Draw;
    Grid->BeginUpdate(true);
    std::unique_ptr<TADOQueryRS> Q;
    try {
        Q = MainClass->Database().CreateQueryRS(ctOpenForwardOnly);
        Personel(*Q);
        Q->Open();
        List.Personelleri_Yukle(*Q);
        // The same object serves the second query. Nothing here empties its SQL or parameters, so
        // Loglar has to start its own statement.
        Q->Close();
        Loglar(*Q);
        Q->Open();
        List.Loglari_Bagla(*Q);
        tarnDB::DestroyDataSet(Q);
        Doldur();
    } catch (...) {
        tarnDB::DestroyDataSet(Q);
        // No stale rows under the new columns, and nothing left to print.
        List.Clear();
        List.Has_Logs = false;
        Grid_Bosalt(Grid);
        Grid->Apply_Resize(false);
        Grid->Fit_Captions();
        // Matches BeginUpdate before the error passes on, otherwise the grid would stay in its
        // update state.
        Grid->EndUpdate(true);
        throw;
    }
    Grid->Apply_Resize(false);
    Grid->Fit_Captions();
    Grid->EndUpdate(true);
}
