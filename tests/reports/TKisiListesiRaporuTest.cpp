// The persons without passage and the person list, over the seeded persons and
// passages on both engines: who is listed, how the conditions reach the statement, the
// texts of cards, and one print and one export each.
#include "core/TADOQuery.h"
#include "reports/TKisiListesiRaporu.h"
#include "reports/TReportQuery.h"
#include "reports/TReportScheme.h"
#include "tests/support/ReportOutputFixture.h"

#include <gtest/gtest.h>

namespace {

template <class TReport>
class PersonListFixture : public ReportOutputFixture<TReport>
{
protected:
    void SetUp() override
    {
        ReportOutputFixture<TReport>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        TReportFilter& F = *this->Report->Filter;
        F.Grupla_Organizasyon = false;
        F.Goster_Kart_No = false;
        F.Goster_Kart_No2 = false;
        F.Goster_Tel1 = false;
        F.Goster_Tel2 = false;
        F.Goster_Ozel_Grup1 = false;
    }

    // The names of the listed persons, in list order.
    QStringList Names() const
    {
        QStringList out;
        for (const auto& r : this->Report->Rows())
            out << r.Display_Name;
        return out;
    }

    // The statement and the parameters of the current filter.
    QString Statement(std::map<QString, QVariant>* Params = nullptr) const
    {
        TADOQuery q(nullptr);
        this->Report->Sorgu_Hazirla(q);
        if (Params)
            for (const auto& p : q.Parameters)
                (*Params)[p.Name] = p.Value;
        return q.SQL.Text();
    }

    void Person(int64_t Code, const QString& Name, const QString& Index, int64_t Card = 0)
    {
        ReportSeed::InsertPersons(this->Main->Database(),
                                  {{Code, qlonglong(0), "", 2, Name, Card, 0, "", 0, "", Index}});
    }
};

class AbsentTest : public PersonListFixture<TGecmeyenlerRaporu>
{
};

class PersonListTest : public PersonListFixture<TPersonelListesi>
{
};

TEST_P(AbsentTest, RangeEndsDecideWhoPassed)
{
    TReportFilter& F = *Report->Filter;
    // Can Demir's only passage is at 07:45:00
    F.Begin_Time = ReportSeed::Day() + (7 * 3600 + 45 * 60) / 86400.0;
    Report->Raporla();
    EXPECT_FALSE(Names().contains("Can Demir")) << EngineName().toStdString();
    F.Begin_Time = ReportSeed::Day() + (7 * 3600 + 45 * 60 + 1) / 86400.0;
    Report->Raporla();
    EXPECT_TRUE(Names().contains("Can Demir")) << EngineName().toStdString();
    // a range from before 2000 takes every passage up to its end
    F.Begin_Time = tarnZaman::EncodeDateTime(1999, 12, 31);
    Report->Raporla();
    EXPECT_FALSE(Names().contains("Can Demir")) << EngineName().toStdString();
}

TEST_P(AbsentTest, DirectionResultAndDeleted)
{
    TReportFilter& F = *Report->Filter;
    Report->Raporla();
    // everyone of the day passed somewhere
    EXPECT_EQ(Names(), QStringList()) << EngineName().toStdString();
    // entries only: Deniz Kaya only left; Ayşe came in once refused but once allowed
    F.Gecis_Yonu = 1;
    Report->Raporla();
    EXPECT_EQ(Names(), QStringList({"Deniz Kaya"})) << EngineName().toStdString();
    // a deleted person is absent from the report, not absent every day
    ReportSeed::Exec(Main->Database(), "UPDATE Persons SET Deleted = 1 WHERE Code = 1004", {});
    Report->Raporla();
    EXPECT_EQ(Names(), QStringList());
}

TEST_P(AbsentTest, QuotedNameMatchesOnlyItself)
{
    Person(1007, "X", "x'or'1'like'1");
    Person(1008, "Y", "y");
    TReportFilter& F = *Report->Filter;
    // a day without passages: every person is a candidate
    F.Begin_Time = ReportSeed::Day() + 10;
    F.End_Time = ReportSeed::Day() + 10.5;
    Report->Raporla();
    EXPECT_EQ(Names().size(), 7);
    F.Person_Name = "x'or'1'like'1";
    Report->Raporla();
    EXPECT_EQ(Names(), QStringList({"X"})) << EngineName().toStdString();
    std::map<QString, QVariant> params;
    EXPECT_FALSE(Statement(&params).contains("x'or"));
    EXPECT_EQ(params["Ad_Soyad"].toString(), "%x'or'1'like'1%");
}

TEST_P(AbsentTest, RangeAsPassageSeconds)
{
    TReportFilter& F = *Report->Filter;
    std::map<QString, QVariant> params;
    F.Begin_Time = tarnZaman::EncodeDateTime(2000, 1, 1);
    F.End_Time = tarnZaman::EncodeDateTime(2000, 1, 1, 23, 59, 59, 999);
    Statement(&params);
    EXPECT_EQ(params["Begin_Time"].toLongLong(), 0);
    EXPECT_EQ(params["End_Time"].toLongLong(), 86399);
    F.Begin_Time = tarnZaman::EncodeDateTime(1999, 12, 31);
    Statement(&params);
    EXPECT_EQ(params["Begin_Time"].toLongLong(), -86400);
    // a hand-edited door list is refused before anything runs
    F.Doors = "11) OR (1=1";
    EXPECT_THROW(Statement(), EReportError);
}

// Grouped by organisation; the vehicle group's card 0 is no card: empty in grid, print and sheet.
TEST_P(AbsentTest, PrintAndExport)
{
    TReportFilter& F = *Report->Filter;
    F.Begin_Time = ReportSeed::Day() + 10;
    F.End_Time = ReportSeed::Day() + 10.5;
    F.Grupla_Organizasyon = true;
    F.Goster_Kart_No = true;
    F.Goster_Ozel_Grup1 = true;
    F.Code_Organization = 100;
    Report->Raporla();
    const QString title = MainClass->Departmanlar().Basliklar[0];
    EXPECT_EQ(Columns(), (QStringList{"Ad-Soyad", "Kart No", title}));
    EXPECT_EQ(GridRows(), (std::vector<QStringList>{{"#", "2", "Merkez"},
                                                    {"34 ABC 12", "", ""},
                                                    {"Ali Yılmaz", "1111", "Muhasebe"},
                                                    {"#", "3", "2", "Merkez"},
                                                    {"#", "1"},
                                                    {"#", "4", "2"}}))
        << EngineName().toStdString();

    const std::vector<TPrintedLine> lines = Preview();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3].Value("Ad_Soyad"), "  34 ABC 12");
    EXPECT_EQ(lines[3].Value("Kart_No"), "");
    EXPECT_EQ(lines[4].Value("Kart_No"), "  1111");
    EXPECT_EQ(lines[4].Value("Özel_Grup1"), "  Muhasebe");
    EXPECT_EQ(lines[5].Value("Toplam"), "Merkez   -   Toplam: 2  ");
    EXPECT_EQ(lines[7].Value("Toplam"), "Genel Toplam: 2  ");

    const QJsonObject sheet = Export();
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_EQ(SheetRow(sheet, 5), (QStringList{"Ad-Soyad", "Kart No", title}));
    EXPECT_EQ(SheetRow(sheet, 6), (QStringList{"34 ABC 12", "", ""}));
    EXPECT_EQ(SheetRow(sheet, 7), (QStringList{"Ali Yılmaz", "1111", "Muhasebe"}));
    EXPECT_EQ(SheetRow(sheet, 8).value(0), "Merkez   -   Toplam:  2 ");
}

TEST_P(PersonListTest, DeletedNeverListedAndEqualNamesByCode)
{
    Person(1009, "Can Demir", "candemir", 9999);
    ReportSeed::Exec(Main->Database(), "UPDATE Persons SET Deleted = 1 WHERE Code = 1004", {});
    Report->Raporla();
    EXPECT_EQ(Names(), (QStringList{"34 ABC 12", "Ali Yılmaz", "Ayşe O'Brien", "Can Demir", "Can Demir"}))
        << EngineName().toStdString();
    EXPECT_EQ(Report->Rows()[3].Kart_No1, 3333);
    EXPECT_EQ(Report->Rows()[4].Kart_No1, 9999);
}

TEST_P(PersonListTest, NameBoundAndClearedAgain)
{
    TReportFilter& F = *Report->Filter;
    F.Person_Name = "o'brien";
    Report->Raporla();
    EXPECT_EQ(Names(), QStringList({"Ayşe O'Brien"})) << EngineName().toStdString();
    F.Person_Name = "yilmaz";
    Report->Raporla();
    EXPECT_EQ(Names(), QStringList({"Ali Yılmaz"}));
    F.Person_Name.clear();
    F.Code_Organization = 200;
    std::map<QString, QVariant> params;
    EXPECT_FALSE(Statement(&params).contains("Ad_Soyad"));
    EXPECT_EQ(params, (std::map<QString, QVariant>{{"Code_Organization", qlonglong(200)}}));
    Report->Raporla();
    EXPECT_EQ(Names(), QStringList({"Ayşe O'Brien"}));
}

// A card 0 (the vehicle group's) and the largest number are empty in the grid, the
// print and the sheet.
TEST_P(PersonListTest, CardsInGridPrintAndSheet)
{
    TReportFilter& F = *Report->Filter;
    F.Goster_Kart_No = true;
    F.Goster_Kart_No2 = true;
    F.Goster_Tel1 = true;
    F.Goster_Ozel_Grup1 = false;
    F.Code_Organization = 100;
    Report->Raporla();
    EXPECT_EQ(Columns(), (QStringList{"Ad-Soyad", "Kart No", "Kart No2", "Telefon1"}));
    EXPECT_EQ(GridRows(), (std::vector<QStringList>{{"34 ABC 12", "", "", ""},
                                                    {"Ali Yılmaz", "1111", "", "555 01"},
                                                    {"#", "3", "2", ""}}))
        << EngineName().toStdString();

    const std::vector<TPrintedLine> lines = Preview();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2].Value("Kart_No"), "");
    EXPECT_EQ(lines[2].Value("Kart_No2"), "");
    EXPECT_EQ(lines[3].Value("Kart_No"), "  1111");
    EXPECT_EQ(lines[3].Value("Kart_No2"), "");
    EXPECT_EQ(lines[3].Value("Telefon1"), "  555 01");

    const QJsonObject sheet = Export();
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_EQ(SheetRow(sheet, 4), (QStringList{"Ad-Soyad", "Kart No", "Kart No2", "Telefon1"}));
    EXPECT_EQ(SheetRow(sheet, 5), (QStringList{"34 ABC 12", "", "", ""}));
    EXPECT_EQ(SheetRow(sheet, 6), (QStringList{"Ali Yılmaz", "1111", "", "555 01"}));
    // names and cards left, the second card and phones as the sheet has them
    const QJsonArray align = sheet["rows"].toArray().at(4).toObject()["h"].toArray();
    EXPECT_EQ(align.at(1).toString(), "left");
    EXPECT_TRUE(align.at(2).isNull());
}

PORTAVO_DB_TEST_SUITE(AbsentTest);
PORTAVO_DB_TEST_SUITE(PersonListTest);

} // namespace
