// Print preview and spreadsheet export of the entry and exit report and of the inside
// and outside report, on person lists made in memory: the lines handed to the preview,
// the sheet read back by another program (openpyxl), one page printed to PDF and drawn.
#include "core/TGlobals.h"
#include "core/TModalRunner.h"
#include "report_engine/TExcel.h"
#include "report_engine/TExcelWorkbook.h"
#include "report_engine/TFormRaporTasarim.h"
#include "report_engine/TPrinterCompiler.h"
#include "report_engine/TPrinterReportControl.h"
#include "reports/TPersonelGirisCikisRaporu.h"
#include "reports/TPersonelIceridekilerDisaridakilerRaporu.h"
#include "tests/support/Openpyxl.h"
#include "tests/support/ReportOutputFixture.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// One line handed to the preview: its kind (T title, H column headers, O organisation,
// D data, S person total, B blank), its texts by control name and its data colour.
struct TPrinted
{
    QString Kind;
    std::map<QString, QString> Values;
    TColor Colour = 0;
};

int64_t InOutAt(int Hour, int Min, int Day = 0)
{
    return ReportSeed::Indeks(Hour, Min, 0, Day);
}

template <class TReport>
class OutputFixture : public ReportOutputFixture<TReport>
{
protected:
    using Base = ReportOutputFixture<TReport>;

    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        TModalRunner::Hook() = [this](QDialog& Dialog) {
            Printed.clear();
            for (int i = 0; i < this->Rpt->Lines.Count(); ++i)
                Printed.push_back(Line(*this->Rpt->Lines.Get_ReportLine(i)));
            if (!Pdf.isEmpty())
                this->Rpt->Print();
            ++Previews;
            // closed as the operator closes it
            Dialog.done(QDialog::Accepted);
            return int(QDialog::Accepted);
        };
        FAsk = TRptPrinter::Ask_Pdf_File();
        TRptPrinter::Ask_Pdf_File() = [this] { return Pdf; };
        TRptPrinter::Choose(TRptPrinter::PdfName);
    }

    void TearDown() override
    {
        TModalRunner::Hook() = nullptr;
        TRptPrinter::Ask_Pdf_File() = FAsk;
        TRptPrinter::Choose(QString());
        Base::TearDown();
    }

    static TPrinted Line(const TReportLine& L)
    {
        TPrinted p;
        for (const TPrinterControl& c : L.Controls)
            p.Values[c.Name] = c.Data;
        const auto has = [&](const char* Name) { return p.Values.count(QString::fromUtf8(Name)) > 0; };
        p.Kind = has("Tarih") ? "T" : has("In_Caption") ? "H" : has("Organizasyon") ? "O" : has("Ad_Soyad") ? "D"
                 : has("Toplam")  ? "S"
                                  : "B";
        for (const TPrinterControl& c : L.Controls)
            if (c.Name == "Ad_Soyad")
                p.Colour = c.Properties->Brush.Color;
        return p;
    }

    QString Kinds() const
    {
        QString s;
        for (const TPrinted& p : Printed)
            s += p.Kind;
        return s;
    }

    // The stripes of the data lines: W white, G grey.
    QString Stripes() const
    {
        QString s;
        for (const TPrinted& p : Printed)
            if (p.Kind == "D")
                s += p.Colour == 0xFFFFFF ? "W" : p.Colour == 0xF6F6F6 ? "G" : "?";
        return s;
    }

    TReportPerson* Person(int64_t Code, const QString& Name, int64_t Organisation, const QString& Organisation_Text)
    {
        TReportPerson* p = this->Report->Person_List.Add_Person(Code);
        p->Display_Name = Name;
        p->Code_Parent_Organizasyon = Organisation;
        p->Organizasyon_Text = Organisation_Text;
        p->Kart_No1 = Code * 10;
        p->Kart_No2 = ReportSeed::EmptyCard;
        return p;
    }

    static void Pass(TReportPerson* P, int Direction, int64_t Indeks, const QString& Zone, int64_t Card)
    {
        TReportPerson::TPersonLog* l = P->Logs.Add_Log(Indeks);
        l->Direction = uint8_t(Direction);
        l->Door_Group_Name = P->Logs.Text_Id(Zone);
        l->Card_Id = Card;
    }

    // The sheet of the last export as openpyxl reads it.
    QJsonObject Sheet()
    {
        EXPECT_FALSE(this->Opened.isEmpty());
        return this->Opened.isEmpty() ? QJsonObject() : Openpyxl_Read(Sheet_Rows_Script, this->Opened.last());
    }

    std::vector<TPrinted> Printed;
    int Previews = 0;
    QString Pdf;

private:
    std::function<QString()> FAsk;
};

// Three persons in list order: Veli (no organisation) leaves once; Ali (Merkez) comes
// and goes, then comes again; Can (Şube) enters in one zone and leaves through another.
class GirisCikisCiktiTest : public OutputFixture<TPersonelGirisCikisRaporu>
{
protected:
    void SetUp() override
    {
        OutputFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Pass(Person(3, "Veli", 0, ""), 2, InOutAt(7, 0), "Dış", 31);
        TReportPerson* ali = Person(1, "Ali", 100, "Merkez");
        Pass(ali, 1, InOutAt(8, 0), "Bina", 11);
        Pass(ali, 2, InOutAt(17, 30), "Bina", 11);
        Pass(ali, 1, InOutAt(18, 0), "Bina", ReportSeed::EmptyCard);
        ali->Total_Seconds = 9 * 3600 + 30 * 60;
        TReportPerson* can = Person(2, "Can", 200, "Şube");
        Pass(can, 1, InOutAt(9, 0), "Bina", 21);
        Pass(can, 2, InOutAt(12, 0), "Dış", 21);
        can->Total_Seconds = 3 * 3600;
        Report->Person_List.Has_Logs = true;
    }
};

} // namespace

TEST_P(GirisCikisCiktiTest, PrintLinesByMode)
{
    struct TCase
    {
        bool Tek, Toplam, Grupla;
        QString Kinds;
        QString Stripes;
    };
    const TCase cases[] = {
        // organisation 0 first with no organisation line; the first organisation has no blank before it
        {false, false, true, "TDOHDDBOHD", "GWGG"},
        {false, false, false, "THDDDD", "WGWG"},
        // every person's block under a blank line and its own headers, nothing under the title
        {false, true, false, "TBHDSBHDDSBHDS", "GGWW"},
        {false, true, true, "TBHDSOBHDDSBOBHDS", "GWGG"},
        {true, false, false, "THDDD", "WGW"},
        {true, true, false, "THDDD", "WGW"},
        {true, true, true, "TDOHDBOHD", "GWW"},
    };
    for (const TCase& c : cases) {
        TReportFilter& F = *Report->Filter;
        F.Tek_Satirda_Goster = c.Tek;
        F.Toplam_Satirini_Goster = c.Toplam;
        F.Grupla_Organizasyon = c.Grupla;
        F.Goster_Kapi_Bolgesi = true;
        Printed.clear();
        Report->Rapor_Onizleme(Rpt.get(), nullptr, nullptr);
        const std::string name = QString("%1%2%3").arg(c.Tek).arg(c.Toplam).arg(c.Grupla).toStdString();
        EXPECT_EQ(Kinds(), c.Kinds) << name;
        EXPECT_EQ(Stripes(), c.Stripes) << name;
        // the preview emptied the lines once it closed
        EXPECT_EQ(Rpt->Lines.Count(), 0) << name;
    }
    EXPECT_EQ(Previews, int(std::size(cases)));
}

TEST_P(GirisCikisCiktiTest, PrintValues)
{
    TReportFilter& F = *Report->Filter;
    F.Grupla_Organizasyon = false;
    F.Toplam_Satirini_Goster = true;
    F.Goster_Kapi_Bolgesi = true;
    F.Goster_Kart_No2 = true;
    F.Report_Caption = "Personel Giriş-Çıkış Raporu";
    Report->Rapor_Onizleme(Rpt.get(), nullptr, nullptr);
    ASSERT_EQ(Kinds(), "TBHDSBHDDSBHDS");
    EXPECT_EQ(Printed[0].Values["Başlık"], "PERSONEL GİRİŞ-ÇIKIŞ RAPORU");
    const auto data = [&](int I) { return Printed[size_t(I)].Values; };
    // Veli's lonely exit, Ali's pair and his entry without card, Can across two zones
    EXPECT_EQ(data(3)["Ad_Soyad"], "  Veli");
    EXPECT_EQ(data(3)["G_Tarih"], "-");
    EXPECT_EQ(data(3)["Ç_Tarih"], "05.03.2024");
    EXPECT_EQ(data(3)["Ç_Saat"], "07:00:00");
    EXPECT_EQ(data(3)["Süre"], "-");
    EXPECT_EQ(data(3)["Kart_No"], "  31");
    EXPECT_EQ(data(3)["Kart_No2"], "");
    EXPECT_EQ(data(7)["G_Saat"], "08:00:00");
    EXPECT_EQ(data(7)["Ç_Saat"], "17:30:00");
    EXPECT_EQ(data(7)["Süre"], "09:30:00");
    EXPECT_EQ(data(7)["Door_Group_Name"], "  Bina");
    EXPECT_EQ(data(8)["Kart_No"], "");
    EXPECT_EQ(data(12)["Door_Group_Name"], "  Giriş: Bina,   Çıkış: Dış");
    EXPECT_EQ(Printed[9].Values["Toplam"], "Ali  -  Toplam Süre: 09:30:00  ");
    EXPECT_EQ(Printed[4].Values["Toplam"], "Veli  -  Toplam Süre: 00:00:00  ");
    // print reads the totals the listing summed: it adds nothing
    EXPECT_EQ(Report->Person_List.Find_Person(1)->Total_Seconds, 9 * 3600 + 30 * 60);

    // single line: the earliest and latest passage, the total, the first card; no zone
    F.Tek_Satirda_Goster = true;
    Report->Rapor_Onizleme(Rpt.get(), nullptr, nullptr);
    ASSERT_EQ(Kinds(), "THDDD");
    EXPECT_EQ(data(3)["G_Saat"], "08:00:00");
    EXPECT_EQ(data(3)["Ç_Saat"], "18:00:00");
    EXPECT_EQ(data(3)["Süre"], "09:30:00");
    EXPECT_EQ(data(3)["Kart_No"], "  10");
    EXPECT_EQ(data(3).count("Door_Group_Name"), 0u);
}

TEST_P(GirisCikisCiktiTest, NothingWithoutPassages)
{
    Report->Person_List.Has_Logs = false;
    Report->Rapor_Onizleme(Rpt.get(), nullptr, nullptr);
    Report->Rapor_Excele_Aktar(nullptr, nullptr);
    EXPECT_EQ(Previews, 0);
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_P(GirisCikisCiktiTest, OnePagePrinted)
{
    TReportFilter& F = *Report->Filter;
    F.Toplam_Satirini_Goster = true;
    // name, times, duration and card fit A4 portrait
    F.Goster_Plaka_No = false;
    F.Begin_Time = ReportSeed::Day();
    F.End_Time = ReportSeed::Day();
    Pdf = Home.filePath("giris_cikis.pdf");
    Report->Rapor_Onizleme(Rpt.get(), nullptr, nullptr);
    ASSERT_TRUE(QFile::exists(Pdf));
    QProcess p;
    p.start("pdftoppm", {"-r", "96", "-f", "1", "-l", "1", "-png", Pdf, Home.filePath("page")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QImage page(Home.filePath("page-1.png"));
    ASSERT_FALSE(page.isNull());
    const QString kept = QCoreApplication::applicationDirPath() + "/GirisCikisRaporu_Sayfa1.png";
    QFile::remove(kept);
    ASSERT_TRUE(page.save(kept));
    // A4 portrait: the columns fit its width
    EXPECT_EQ(page.size(), QSize(794, 1123));
}

TEST_P(GirisCikisCiktiTest, SheetByMode)
{
    TReportFilter& F = *Report->Filter;
    F.Report_Caption = "Personel Giriş-Çıkış Raporu";
    F.Grupla_Organizasyon = false;
    F.Toplam_Satirini_Goster = true;
    F.Goster_Kapi_Bolgesi = true;
    Report->Rapor_Excele_Aktar(nullptr, nullptr);
    QJsonObject o = Sheet();
    ASSERT_FALSE(o.isEmpty());
    EXPECT_EQ(o["title"].toString(), "Personel Giriş-Çıkış Raporu");
    const QJsonArray rows = o["rows"].toArray();
    const auto value = [&](int Row, int Col) -> QJsonValue { return rows[Row - 1].toObject()["values"].toArray()[Col - 1]; };
    const auto fill = [&](int Row) { return rows[Row - 1].toObject()["fill"].toString(); };
    EXPECT_EQ(value(1, 1).toString(), "PERSONEL GİRİŞ-ÇIKIŞ RAPORU");
    // per person: an empty row, two header rows, the rows, the total
    EXPECT_TRUE(value(4, 1).isNull());
    EXPECT_EQ(value(5, 1).toString(), "Ad-Soyad");
    EXPECT_EQ(value(5, 2).toString(), "Giriş");
    EXPECT_EQ(value(5, 4).toString(), "Çıkış");
    EXPECT_EQ(value(5, 6).toString(), "Süre");
    EXPECT_EQ(value(5, 7).toString(), "Kapı Bölgesi");
    EXPECT_EQ(value(6, 2).toString(), "Tarih");
    EXPECT_EQ(value(6, 3).toString(), "Saat");
    EXPECT_EQ(value(7, 1).toString(), "Veli");
    EXPECT_EQ(value(7, 4).toString(), "05.03.2024");
    EXPECT_EQ(value(7, 7).toString(), "Dış");
    EXPECT_EQ(value(7, 8).toString(), ""); // no plate
    EXPECT_EQ(value(7, 9).toString(), "31");
    EXPECT_EQ(value(8, 1).toString(), "Veli   -   Toplam Süre:  00:00:00 ");
    EXPECT_TRUE(value(9, 1).isNull());
    EXPECT_EQ(value(12, 1).toString(), "Ali");
    EXPECT_EQ(value(12, 6).toString(), "09:30:00");
    EXPECT_EQ(value(13, 9).toString(), ""); // no card
    EXPECT_EQ(value(14, 1).toString(), "Ali   -   Toplam Süre:  09:30:00 ");
    // stripes by row number
    EXPECT_EQ(fill(7), "F6F6F6");
    EXPECT_EQ(fill(12), "FFFFFF");
    EXPECT_EQ(fill(13), "F6F6F6");
    // the data rows are formatted, the empty rows are not
    EXPECT_EQ(rows[6].toObject()["border"].toString(), "thin");
    EXPECT_EQ(rows[6].toObject()["size"].toDouble(), 8);
    EXPECT_TRUE(rows[8].toObject()["border"].isNull());
    const QJsonArray merged = o["merged"].toArray();
    for (const char* m : {"A5:A6", "B5:C5", "D5:E5", "F5:F6", "G5:G6", "H5:H6", "I5:I6", "A8:I8"})
        EXPECT_TRUE(merged.contains(QString(m))) << m;
    const QJsonObject widths = o["widths"].toObject();
    for (const char* c : {"B", "C", "D", "E"})
        EXPECT_NEAR(widths[c].toDouble(), 12, 1) << c;
    EXPECT_NEAR(widths["A"].toDouble(), 25, 1);
    EXPECT_NEAR(widths["G"].toDouble(), 45, 1);

    // single line with totals: formatted once at the end, and no total rows
    F.Tek_Satirda_Goster = true;
    Report->Rapor_Excele_Aktar(nullptr, nullptr);
    o = Sheet();
    const QJsonArray single = o["rows"].toArray();
    ASSERT_EQ(single.size(), 8);
    EXPECT_EQ(single[3].toObject()["values"].toArray()[0].toString(), "Ad-Soyad");
    EXPECT_EQ(single[6].toObject()["values"].toArray()[0].toString(), "Ali");
    for (int r = 6; r < 8; ++r)
        EXPECT_EQ(single[r].toObject()["border"].toString(), "thin") << r;
}

TEST_P(GirisCikisCiktiTest, SheetCellsAreTypedAndBeginWithNoBlank)
{
    TReportFilter& F = *Report->Filter;
    F.Grupla_Organizasyon = false;
    F.Toplam_Satirini_Goster = false;
    F.Goster_Kapi_Bolgesi = true;
    F.Goster_Kart_No2 = true;
    // Veli's second card has 19 digits: the sheet's numbers would lose the last four
    Report->Person_List.Get_Item(0)->Kart_No2 = 1234567890123456789LL;
    Report->Rapor_Excele_Aktar(nullptr, nullptr);
    const QJsonObject o = Sheet();
    const QJsonArray rows = o["rows"].toArray();
    ASSERT_GE(rows.size(), 9); // title, blank, date, two header rows, four data rows
    const auto cell = [&](int Row, int Col, const char* What) {
        const QJsonArray line = rows[Row - 1].toObject()[What].toArray();
        return Col <= line.size() ? line[Col - 1] : QJsonValue();
    };
    // row 6: Veli, an exit only: A name, B-E dates and times, F duration, G zone, I card, J card 2
    EXPECT_EQ(cell(6, 1, "values").toString(), "Veli");
    EXPECT_EQ(cell(6, 1, "kinds").toString(), "str");
    EXPECT_EQ(cell(6, 2, "values").toString(), "-");
    EXPECT_EQ(cell(6, 4, "kinds").toString(), "datetime");
    EXPECT_EQ(cell(6, 4, "values").toString(), "05.03.2024");
    EXPECT_EQ(cell(6, 5, "kinds").toString(), "time");
    EXPECT_EQ(cell(6, 5, "values").toString(), "07:00:00");
    EXPECT_EQ(cell(6, 7, "values").toString(), "Dış");
    EXPECT_EQ(cell(6, 9, "kinds").toString(), "int");
    EXPECT_EQ(cell(6, 9, "values").toString(), "31");
    EXPECT_EQ(cell(6, 10, "kinds").toString(), "str");
    EXPECT_EQ(cell(6, 10, "values").toString(), "1234567890123456789");
    // Ali's pair: a duration the sheet can sum
    int pair = 0;
    for (int r = 1; r <= rows.size() && !pair; ++r)
        if (cell(r, 1, "values").toString() == "Ali" && cell(r, 6, "values").toString() == "09:30:00")
            pair = r;
    ASSERT_GT(pair, 0);
    EXPECT_EQ(cell(pair, 6, "kinds").toString(), "timedelta");
    EXPECT_EQ(cell(pair, 2, "values").toString(), "05.03.2024");
    EXPECT_EQ(cell(pair, 3, "values").toString(), "08:00:00");
    // no text of a data row begins with a blank
    for (int r = 6; r <= rows.size(); ++r)
        for (const QJsonValue& v : rows[r - 1].toObject()["values"].toArray())
            EXPECT_FALSE(v.toString().startsWith(u' ')) << r << ": " << v.toString().toStdString();
}

TEST_P(GirisCikisCiktiTest, TitlesNameTheFileWholeAndTheSheetAsTheFormatAllows)
{
    TReportFilter& F = *Report->Filter;
    struct TCase
    {
        QString Title;
        QString Sheet;
        QString File; // the file name up to its time stamp
    };
    const TCase cases[] = {
        // 60 characters: the sheet name ends at the last word within reach of 31
        {"Personel Giriş-Çıkış Raporu Merkez Bina Gece Vardiyası Özeti",
         "Personel Giriş-Çıkış Raporu", "Personel Giriş-Çıkış Raporu Merkez Bina Gece Vardiyası Özeti_"},
        {"Giriş/Çıkış: Mart? [Bina] *", "Giriş-Çıkış- Mart (Bina)", "Giriş_Çıkış_ Mart_ _Bina_ __"},
        // one long word: cut at the limit
        {"Personelgirişçıkışraporlarıözetlistesi", "Personelgirişçıkışraporlarıözet",
         "Personelgirişçıkışraporlarıözetlistesi_"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title.toStdString());
        F.Report_Caption = c.Title;
        Report->Rapor_Excele_Aktar(nullptr, nullptr);
        ASSERT_FALSE(Opened.isEmpty());
        EXPECT_TRUE(QFileInfo(Opened.last()).fileName().startsWith(c.File)) << Opened.last().toStdString();
        const QJsonObject o = Sheet();
        EXPECT_EQ(o["title"].toString(), c.Sheet);
        EXPECT_LE(o["title"].toString().size(), 31);
        Opened.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(SQLite, GirisCikisCiktiTest, ::testing::Values(TDBDialect::deSQLite), DbEngineName);

namespace {

// The seeded persons with access groups (all but Deniz Kaya), listed before each pass.
class IceridekilerCiktiTest : public OutputFixture<TPersonelIceridekilerDisaridakilerRaporu>
{
protected:
    void SetUp() override
    {
        OutputFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ReportSeed::Exec(Main->Database(), "UPDATE Persons SET Code_Access_Groups = 7 WHERE Code <> 1004", {});
        Report->Filter->Grupla_Organizasyon = false;
        Report->Filter->Goster_Kapi_Bolgesi = true;
    }

    void List(int Status)
    {
        Report->Filter->Inside_Outside_Status = uint8_t(Status);
        Report->Raporla();
    }
};

} // namespace

TEST_P(IceridekilerCiktiTest, NobodyPassedStillPrintsTheOutsideList)
{
    Report->Filter->Doors = "99";
    List(0);
    Report->Rapor_Onizleme(Rpt.get(), nullptr, nullptr);
    Report->Rapor_Excele_Aktar(nullptr, nullptr);
    EXPECT_EQ(Previews, 0);
    EXPECT_TRUE(Opened.isEmpty());

    List(1);
    ASSERT_FALSE(Report->Person_List.Has_Logs);
    Report->Rapor_Onizleme(Rpt.get(), nullptr, nullptr);
    ASSERT_EQ(Kinds(), "THDDDD");
    EXPECT_EQ(Printed[0].Values["Başlık"], "DIŞARIDAKİLER RAPORU");
    const auto& ali = Printed[3].Values;
    EXPECT_EQ(ali.at("Ad_Soyad"), "  Ali Yılmaz");
    for (const char* c : {"G_Tarih", "G_Saat", "Ç_Tarih", "Ç_Saat", "Süre", "Plaka"})
        EXPECT_EQ(ali.at(c), "-") << c;
    EXPECT_EQ(ali.at("Door_Group_Name"), "  -");
    EXPECT_EQ(ali.at("Kart_No"), "  1111");
    // the vehicle group's card 0 is no card
    EXPECT_EQ(Printed[2].Values.at("Ad_Soyad"), "  34 ABC 12");
    EXPECT_EQ(Printed[2].Values.at("Kart_No"), "");

    Report->Rapor_Excele_Aktar(nullptr, nullptr);
    const QJsonObject o = Sheet();
    EXPECT_EQ(o["title"].toString(), "DIŞARIDAKİLER RAPORU");
    const QJsonArray rows = o["rows"].toArray();
    ASSERT_EQ(rows.size(), 9);
    const auto value = [&](int Row, int Col) -> QJsonValue { return rows[Row - 1].toObject()["values"].toArray()[Col - 1]; };
    EXPECT_EQ(value(1, 1).toString(), "DIŞARIDAKİLER RAPORU");
    EXPECT_EQ(value(4, 2).toString(), "İlk Giriş");
    EXPECT_EQ(value(4, 4).toString(), "Son Çıkış");
    EXPECT_EQ(value(7, 1).toString(), "Ali Yılmaz");
    EXPECT_EQ(value(7, 7).toString(), "-");
    EXPECT_EQ(value(7, 9).toString(), "1111");
    EXPECT_EQ(value(6, 1).toString(), "34 ABC 12");
    EXPECT_TRUE(value(6, 9).isNull()) << value(6, 9).toVariant().toString().toStdString();
    EXPECT_NEAR(o["widths"].toObject()["G"].toDouble(), 20, 1);
}

TEST_P(IceridekilerCiktiTest, InsideList)
{
    Report->Filter->Grupla_Organizasyon = true;
    List(0);
    Report->Rapor_Onizleme(Rpt.get(), nullptr, nullptr);
    // Can (no organisation) without a heading; Merkez; Şube
    ASSERT_EQ(Kinds(), "TDOHDBOHD");
    EXPECT_EQ(Printed[0].Values["Başlık"], "İÇERİDEKİLER RAPORU");
    EXPECT_EQ(Printed[1].Values["Ad_Soyad"], "  Can Demir");
    EXPECT_EQ(Printed[1].Values["G_Saat"], "07:45:00");
    EXPECT_EQ(Printed[1].Values["Ç_Saat"], "-");
    EXPECT_EQ(Printed[6].Values["Organizasyon"], "  Organizasyon:    Şube");
    EXPECT_EQ(Printed[8].Values["G_Saat"], "09:20:00");
    EXPECT_EQ(Stripes(), "GWW");
}

PORTAVO_DB_TEST_SUITE(IceridekilerCiktiTest);
