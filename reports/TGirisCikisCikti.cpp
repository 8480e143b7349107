/*
 * Writes a list of persons with their passages as a print preview or as an Excel sheet. TYol turns
 * the filter and the kind of report into a few switches, Yuru walks the persons and calls back at
 * a new organisation, a new person, a line and a person's end, and Onizleme and Excele_Aktar
 * supply what these steps write. Both take their cells from Hucreler, so its order has to match
 * their column lists. The walk needs the persons sorted by organisation when grouping, with
 * passages and Total_Seconds filled in beforehand.
 */
#include "reports/TGirisCikisCikti.h"

#include "core/tarnStr.h"
#include "model/TDepartmanlar.h"
#include "model/TMainClass.h"
#include "report_engine/TExcel.h"
#include "report_engine/TPrinterReportControl.h"
#include "reports/TGirisCikis.h"
#include "reports/TIcerideDisarida.h"
#include "reports/TReportQuery.h"
#include "reports/TReportScheme.h"

#include <QLabel>
#include <algorithm>

namespace {

const QString kTitleBand = QStringLiteral("Rapor_Başlığı_Ayrıntılı_Personel_Geçiş_Raporu");
const QString kHeaderBand = QStringLiteral("Başlık_Personel_Giriş_Çıkış_Raporu");
const QString kOrganisationBand = QStringLiteral("Başlık_Ayrıntılı_Personel_Geçiş_Raporu_Organizasyon");
const QString kDataBand = QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu");
const QString kTotalBand = QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu_Toplam");
const QString kBlankBand = QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu_Boş");
const QString kPageName = QStringLiteral("Sayfa No");

// What a walk writes, and how, for one report.
struct TYol
{
    // Members are initialised in the order of their declaration below, and later ones read IO, Tek
    // and Toplam, so that order must be kept. The inside and outside report switches off Tek and
    // Toplam whatever the filter says. Zone and plate drop out of the one-line form, which sums up
    // several passages.
    TYol(const TReportFilter& F, TGirisCikisCikti::TTur T)
        : Filter(F), Tur(T), IO(T.Iceride_Disarida), Tek(!IO && F.Tek_Satirda_Goster),
          Toplam(!IO && F.Toplam_Satirini_Goster), Kisi_Basina(!Tek && Toplam),
          Bolge(F.Goster_Kapi_Bolgesi && (IO || !Tek)), Plaka(F.Goster_Plaka_No && (IO || !Tek))
    {
    }

    const TReportFilter& Filter;
    TGirisCikisCikti::TTur Tur;
    bool IO;          // the inside and outside report
    bool Tek;         // one line per person
    bool Toplam;      // a total line per person
    bool Kisi_Basina; // every person's block under its own blank line and column headers
    bool Bolge;       // the zone column
    bool Plaka;       // the plate column

    // The column headers right under the title.
    bool Basta_Baslik() const { return !Filter.Grupla_Organizasyon && (IO || Tek || !Toplam); }
    // Column headers after an organisation line.
    bool Organizasyon_Basligi() const { return IO || !Kisi_Basina; }
};

// The printed width of an optional column: cards 120, phones 90, special groups 110.
int Print_Width(TReportScheme::TPersonColumn Id)
{
    // Relies on the order of TPersonColumn: cards first, then phones, then special groups.
    return Id <= TReportScheme::pcKart_No2 ? 120 : Id <= TReportScheme::pcTelefon2 ? 90 : 110;
}

// The eight values of a line: the five time texts, zone, plate, card.
struct TDegerler
{
    QString G_Tarih, G_Saat, C_Tarih, C_Saat, Sure, Bolge, Plaka;
    int64_t Kart = 0;

    static TDegerler Satir(const TGirisCikis::TSatir& S)
    {
        return {TGirisCikis::Tarih_Metni(S.Giris), TGirisCikis::Saat_Metni(S.Giris), TGirisCikis::Tarih_Metni(S.Cikis),
                TGirisCikis::Saat_Metni(S.Cikis), TGirisCikis::Sure_Metni(S.Sure), S.Bolge, S.Plaka, S.Kart};
    }
    static TDegerler Bos(int64_t Kart)
    {
        const QString none = QStringLiteral("-");
        return {none, none, none, none, none, none, none, Kart};
    }
};

// The cells of a line in the order of its columns; Pad goes before the left-aligned texts.
QStringList Hucreler(const TYol& Y, const TReportPerson& P, const TDegerler& D, const QString& Pad)
{
    // Hidden columns are left out, so an index counts shown columns only: with the zone off and
    // the plate on, the plate is cell 6, not 7. The plate gets no Pad because its column is
    // centred.
    QStringList c{Pad + tarnStr::Trim(P.Display_Name), D.G_Tarih, D.G_Saat, D.C_Tarih, D.C_Saat, D.Sure};
    if (Y.Bolge)
        c << Pad + tarnStr::Trim(D.Bolge);
    if (Y.Plaka)
        c << tarnStr::Trim(D.Plaka);
    TReportScheme::Optional_Cells(c, Y.Filter, TGirisCikis::Kisi_Degerleri(P, D.Kart), Pad);
    return c;
}

// Walks the persons as both passes do; the pass gives its steps.
struct TAdimlar
{
    // A new organisation begins; the code of the one before (0: none).
    std::function<void(const TReportPerson&, int64_t)> Organizasyon;
    std::function<void(const TReportPerson&)> Kisi;         // a new person begins
    std::function<void(const TReportPerson&, const TDegerler&)> Satir;
    std::function<void(const TReportPerson&)> Son;          // the person's last line is written
};

void Yuru(const TYol& Y, const TReportPersonInputOutput& Persons, TReportProgress& Progress, const TAdimlar& A)
{
    // Starting at 0 means that persons whose organisation code is 0 get no heading when they come
    // first. For the codes 0, 5, 5, 7 the step runs twice: for 5 with 0 before it and for 7 with 5
    // before it.
    int64_t organisation = 0;
    int64_t person = 0;
    const auto organisationBreak = [&](const TReportPerson& P) {
        if (Y.Filter.Grupla_Organizasyon && P.Code_Parent_Organizasyon != organisation) {
            const int64_t before = organisation;
            organisation = P.Code_Parent_Organizasyon;
            A.Organizasyon(P, before);
        }
    };
    for (int64_t i = 0; i < Persons.Count(); ++i) {
        Progress.Step();
        const TReportPerson& p = *Persons.Get_Item(i);
        // A person without passages is skipped before the organisation test, so he alone does not
        // bring up a heading. The exception is the inside and outside report with Status 1, which
        // lists him with dashes and Kart_No1.
        if (p.Logs.Count() == 0) {
            if (Y.IO && Y.Tur.Status == 1) {
                organisationBreak(p);
                A.Satir(p, TDegerler::Bos(p.Kart_No1));
            }
            continue;
        }
        organisationBreak(p);
        // This report writes at most one passage per person and moves on before Kisi and Son,
        // which it never calls.
        if (Y.IO) {
            if (const TReportPerson::TPersonLog* log =
                    TIcerideDisarida::Son_Gecis_Sec(p, Y.Tur.Status))
                A.Satir(p, TDegerler::Satir(TGirisCikis::Tek_Satir(p, *log)));
            continue;
        }
        if (p.Code != person) {
            person = p.Code;
            A.Kisi(p);
        }
        // No total is collected, since the output reads Total_Seconds. With Tek the pairing hands
        // over no rows, and the single line is built below.
        TGirisCikis::Giris_Cikis_Eslestir(p, Y.Tek, nullptr,
                                          [&](const TGirisCikis::TSatir& S) { A.Satir(p, TDegerler::Satir(S)); });
        if (Y.Tek) {
            int64_t first, last;
            // The line runs from the earliest to the latest passage, but its duration is
            // Total_Seconds and not the difference of the two. With one passage both times are the
            // same. The card is Kart_No1, as no single passage stands behind the line.
            TGirisCikis::Ilk_Son(p, first, last);
            TGirisCikis::TSatir s;
            s.Giris = first;
            s.Cikis = last;
            TDegerler d = TDegerler::Satir(s);
            d.Sure = TGirisCikis::Sure_Metni(p.Total_Seconds);
            d.Bolge.clear();
            d.Plaka.clear();
            d.Kart = p.Kart_No1;
            A.Satir(p, d);
        }
        A.Son(p);
    }
}

QString Toplam_Metni(const TReportPerson& P)
{
    return TGirisCikis::Sure_Metni(P.Total_Seconds);
}

} // namespace

void TGirisCikisCikti::Onizleme(const TReportFilter& F, const TReportPersonInputOutput& Persons, TTur Tur,
                                TPrinterReportControl& Rpt, QProgressBar* Bar, QLabel* Label)
{
    const TYol Y(F, Tur);
    TReportProgress progress(Bar, Persons.Count(), Label);
    TReportScheme::Load_Bands(Rpt, {kTitleBand, kHeaderBand, kOrganisationBand, kDataBand, kTotalBand, kBlankBand});

    // Paired rows may name an entry and an exit zone in one text, while the inside and outside
    // report shows the zone of a single passage. Header and data share the width, which keeps the
    // caption over its column.
    const int zone = Y.IO ? 140 : 300;
    TReportScheme::TPrintColumns header = {
        {"Kapı Bölgesi", "", zone, itaCenter, Y.Bolge},
        {"Plaka No", "", 100, itaCenter, Y.Plaka},
    };
    const TReportScheme::TOptionalColumns optional = TReportScheme::Optional_Columns(F);
    for (const TReportScheme::TOptionalColumn& c : optional)
        header.push_back({c.Caption, "", Print_Width(c.Id), itaCenter, c.Shown});
    // Header_Labels returns the position by which the page is chosen, and the page is then needed
    // for the organisation band and the title, so these calls keep this order.
    const int x = TReportScheme::Header_Labels(Rpt, kHeaderBand, 595, 56, header, F.DrawInfo[dsColumnHeader]);
    const TPrinterInch page = TReportScheme::Choose_Page(Rpt, x);
    TReportScheme::Size_Organisation(Rpt, kOrganisationBand, "Organizasyon", page, F.DrawInfo[dsGroupHeader]);

    TReportScheme::TPrintColumns columns = {
        {"", "Ad_Soyad", 193, itaLeftCenter, true},
        {"", "G_Tarih", 75, itaCenter, true},
        {"", "G_Saat", 75, itaCenter, true},
        {"", "Ç_Tarih", 75, itaCenter, true},
        {"", "Ç_Saat", 75, itaCenter, true},
        {"", "Süre", 108, itaCenter, true},
        {"", "Door_Group_Name", zone, itaLeftCenter, Y.Bolge},
        {"", "Plaka", 100, itaCenter, Y.Plaka},
    };
    for (const TReportScheme::TOptionalColumn& c : optional)
        columns.push_back({"", c.Control, Print_Width(c.Id), itaLeftCenter, c.Shown});
    const QString font = F.DrawInfo[dsColumnHeader].Font.Name;
    TReportScheme::TDataBand data(Rpt, kDataBand, columns, TReportScheme::Row_Grey, font);
    if (!Y.IO)
        TReportScheme::Total_Label(Rpt, kTotalBand, F.DrawInfo[dsSubTotal], TReportScheme::Row_Grey, font);

    TReportScheme::Title_Line(Rpt, kTitleBand, F, page);
    if (Y.IO)
        Rpt.Lines.SetValue(QStringLiteral("Başlık"), TIcerideDisarida::Baslik(Tur.Status));
    const auto line = [&](const QString& Band) { Rpt.Lines.Add(Band, kPageName); };
    // Headers stand here only if no later step writes them: with grouping they follow each
    // organisation line, and with Kisi_Basina they come with each person.
    if (Y.Basta_Baslik())
        line(kHeaderBand);

    TAdimlar steps;
    steps.Organizasyon = [&](const TReportPerson& P, int64_t Before) {
        // The blank line only separates organisations; the first one, or one that follows persons
        // with code 0, gets none.
        if (Before > 0)
            line(kBlankBand);
        line(kOrganisationBand);
        Rpt.Lines.SetValue(QStringLiteral("Organizasyon"), "  Organizasyon:    " + P.Organizasyon_Text);
        if (Y.Organizasyon_Basligi())
            line(kHeaderBand);
    };
    steps.Kisi = [&](const TReportPerson&) {
        if (Y.Kisi_Basina) {
            line(kBlankBand);
            line(kHeaderBand);
        }
    };
    steps.Satir = [&](const TReportPerson& P, const TDegerler& D) {
        if (!data.Add(TReportScheme::Stripe(Rpt.Lines.Count())))
            return;
        const QStringList cells = Hucreler(Y, P, D, QStringLiteral("  "));
        for (int k = 0; k < cells.size(); ++k)
            data.Set(k, cells[k]);
    };
    // Tek already shows the total in its Süre column, so it gets no total line.
    steps.Son = [&](const TReportPerson& P) {
        if (!Y.Tek && Y.Toplam)
            TReportScheme::Total_Line(Rpt, kTotalBand, P.Display_Name + "  -  Toplam Süre: " + Toplam_Metni(P) + "  ",
                                      &F.DrawInfo[dsGroupTotal]);
    };
    Yuru(Y, Persons, progress, steps);
    progress.Finish();
    Rpt.Preview();
}

namespace {

// A header cell over Range, merged when it spans more than one cell.
void Header(TExcel& X, const TReportFilter& F, int64_t Border_Color, const QString& Range, const QString& Caption,
            double Width)
{
    const TReportFilter::TReportFilterDrawInfo& h = F.DrawInfo[dsColumnHeader];
    TExcelRange r = X.SetRange(Range, Range.contains(u':'), 25, 0xFFFFFF, &h.Font, Border_Color, int(xlContinuous),
                               int(xlCenter), int(xlCenter));
    r.SetCells(Caption);
    r.Interior().SetColor(h.BeginColor);
    r.SetColumnWidth(Width);
}

} // namespace

void TGirisCikisCikti::Excele_Aktar(const TReportFilter& F, const TReportPersonInputOutput& Persons, TTur Tur,
                                    int64_t Border_Color, QProgressBar* Bar, QLabel* Label)
{
    const TYol Y(F, Tur);
    TReportProgress progress(Bar, Persons.Count(), Label);
    const QString title = Y.IO ? TIcerideDisarida::Baslik(Tur.Status) : F.Report_Caption;
    TMainClass::Tools::Excel_Sayfasi_Ac(title);
    TExcel& X = *MainClass->Excel();

    // Captions, widths and the data alignment of every column; B to E take their
    // captions from the two header rows.
    struct TColumn
    {
        QString Caption;
        double Width;
        int64_t HAlign;
        bool Shown;
        TReportSheet::TKind Kind = TReportSheet::skText;
    };
    // The first six entries are always shown and are tied to the letters A to F in the headers
    // below, which read entries 0, 1, 3 and 5 by index. A new column therefore belongs behind
    // Süre, and at the same place in Hucreler.
    std::vector<TColumn> all = {
        {"Ad-Soyad", 25, xlLeft, true},
        {"Giriş", 20, xlCenter, true, TReportSheet::skDate},
        {"", 20, xlCenter, true, TReportSheet::skTime},
        {Y.IO ? "Son Çıkış" : "Çıkış", 20, xlCenter, true, TReportSheet::skDate},
        {"", 20, xlCenter, true, TReportSheet::skTime},
        {"Süre", 12, xlCenter, true, TReportSheet::skDuration},
        {"Kapı Bölgesi", Y.IO ? 20.0 : 45.0, xlLeft, Y.Bolge},
        {"Plaka No", 13, xlCenter, Y.Plaka},
    };
    if (Y.IO)
        all[1].Caption = "İlk Giriş";
    for (const TReportScheme::TOptionalColumn& c : TReportScheme::Optional_Columns(F))
        all.push_back({c.Caption, 17, xlLeft, c.Shown,
                       c.Id <= TReportScheme::pcKart_No2 ? TReportSheet::skNumber : TReportSheet::skText});
    TReportSheet::TColumns columns;
    for (const TColumn& c : all)
        columns.push_back({c.Caption, c.Width, c.HAlign, c.Shown, c.Kind});
    TReportSheet sheet(X, F, Border_Color, columns);
    sheet.Title_Rows();
    if (Y.IO)
        X.GetRange("A1", nullptr, xlNone, xlNone, xlNone).SetCells(title);

    // Starting at row 5, name and duration span rows 5 and 6, the two time captions span B5:C5 and
    // D5:E5, and row 6 holds Tarih and Saat under them. Data then begins at row 7, kept in
    // Start_Row.
    const auto headers = [&] {
        const int r = sheet.Row;
        const QString top = QString::number(r), bottom = QString::number(r + 1);
        Header(X, F, Border_Color, "A" + top + ":A" + bottom, all[0].Caption, all[0].Width);
        Header(X, F, Border_Color, "B" + top + ":C" + top, all[1].Caption, all[1].Width);
        Header(X, F, Border_Color, "D" + top + ":E" + top, all[3].Caption, all[3].Width);
        Header(X, F, Border_Color, "F" + top + ":F" + bottom, all[5].Caption, all[5].Width);
        // i runs through all columns and k through the shown ones, so a hidden column leaves no
        // gap in the letters.
        int k = 6;
        for (size_t i = 6; i < all.size(); ++i)
            if (all[i].Shown) {
                const QString letter = sheet.Letter(k++);
                Header(X, F, Border_Color, letter + top + ":" + letter + bottom, all[i].Caption, all[i].Width);
            }
        for (const char* at : {"B", "C", "D", "E"})
            Header(X, F, Border_Color, at + bottom, (at[0] == 'B' || at[0] == 'D') ? "Tarih" : "Saat", 12);
        TExcelRange second = X.GetRange("A" + bottom, nullptr, xlNone, xlNone, xlNone);
        X.SetRowHeight(second, 18);
        sheet.Row = r + 2;
        sheet.Start_Row = sheet.Row;
    };
    // Every row is formatted once: the rows since the last formatting or headers.
    int formatted = sheet.Start_Row;
    // Headers in rows 5 and 6 and three lines of data leave Row at 10: rows 7 to 9 are formatted
    // and formatted becomes 10. The larger start is taken so that header rows written since the
    // last call stay out. A second call without new rows passes a block that ends before it
    // starts.
    const auto format = [&] {
        sheet.Format_Block(std::max(sheet.Start_Row, formatted), sheet.Row - 1);
        formatted = sheet.Row;
    };
    if (Y.Basta_Baslik())
        headers();

    TAdimlar steps;
    steps.Organizasyon = [&](const TReportPerson& P, int64_t Before) {
        if (Before > 0) {
            // The ended organisation's rows are formatted now, because headers() moves Start_Row
            // past them. With total lines the last person's end has done it already.
            if (Y.IO || Y.Tek || !Y.Toplam)
                format();
            ++sheet.Row;
        }
        sheet.Organisation_Row(P.Organizasyon_Text);
        if (Y.Organizasyon_Basligi())
            headers();
    };
    steps.Kisi = [&](const TReportPerson&) {
        if (Y.Kisi_Basina) {
            ++sheet.Row;
            headers();
        }
    };
    steps.Satir = [&](const TReportPerson& P, const TDegerler& D) {
        // a blank before a name or card would only hinder sorting and filtering in the sheet
        const QStringList cells = Hucreler(Y, P, D, QString());
        for (int k = 0; k < cells.size(); ++k)
            sheet.Cell(k, cells[k]);
        // The colour follows the sheet row, so row 7 is grey and row 8 white, whatever stands
        // above.
        sheet.Stripe_Row(sheet.Row % 2 == 0 ? TReportScheme::Row_White : TReportScheme::Row_Grey);
    };
    steps.Son = [&](const TReportPerson& P) {
        if (Y.Tek)
            return;
        // Formatting comes before the total, which thus stays outside the block of data. With data
        // in rows 7 to 9 the total goes to row 10, and Row, Start_Row and formatted all move on to
        // 11.
        format();
        if (!Y.Toplam)
            return;
        const QString name = tarnStr::Trim(P.Display_Name);
        sheet.Total_Row(sheet.Row, (name.isEmpty() ? name : name + "   -   ") + "Toplam Süre:  " + Toplam_Metni(P) + " ",
                        F.DrawInfo[dsGroupTotal]);
        ++sheet.Row;
        sheet.Start_Row = sheet.Row;
        formatted = sheet.Row;
    };
    Yuru(Y, Persons, progress, steps);
    // What no person's end formatted (the single-line mode, the inside and outside list).
    format();
    progress.Finish();
    X.Excel().SetVisible(true);
}
