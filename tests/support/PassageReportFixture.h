#pragma once
// A report over the seeded passages of ReportSeed.h, on both engines: the container,
// a shown window with the report's grid, and the report listing the seed's day with
// every passage (no direction or event condition).
//
//   class MyReportTest : public PassageReportFixture<TMyReport> {};
//   TEST_P(MyReportTest, Lists) { Report->Raporla(); EXPECT_EQ(GridRows(), ...); }
//   PORTAVO_DB_TEST_SUITE(MyReportTest);

#include "controls/TTarnGrid.h"
#include "core/tarnZaman.h"
#include "model/TMainClass.h"
#include "reports/TReportFilter.h"
#include "tests/support/DbFixture.h"
#include "tests/support/ReportSeed.h"
#include "tests/support/TTestWindow.h"

#include <QTemporaryDir>
#include <memory>
#include <vector>

template <class TReport>
class PassageReportFixture : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // the server's database has no station folder of its own
        if (IsPostgres())
            qputenv("PORTAVO_HOME", Home.path().toUtf8());
        TMainClass::Macro_Holder_Maker() = &TReportFilter::Make_Macro_Holder;
        Main = TMainClass::Create(&Test->Info);
        ASSERT_TRUE(Main);
        MainClass = Main.get();
        // an administrator, who sees every door; door-rights tests set an operator's list
        Main->Operator().User_Type = 0;
        ReportSeed::Seed(Main->Database());

        Window = std::make_unique<TTestWindow>(QSize(1000, 420));
        Grid = new TTarnGrid(Window.get());
        Grid->setGeometry(0, 0, 1000, 420);
        Grid->SetColCount(2);
        Grid->SetRowCount(2);
        Grid->Loaded();
        Grid->Set_Editable(false, -1);
        Report = std::make_unique<TReport>(Grid, 0xC8C8C8);
        TReportFilter& F = *Report->Filter;
        F.Begin_Time = ReportSeed::Day();
        F.End_Time = tarnZaman::EncodeDateTime(2024, 3, 5, 23, 59, 59, 999);
        F.Gecis_Yonu = 0;
        F.Basarili_Gecisler = false;
    }

    void TearDown() override
    {
        Report.reset();
        Window.reset();
        MainClass = nullptr;
        Main.reset();
        TMainClass::Macro_Holder_Maker() = nullptr;
        DbFixture::TearDown();
    }

    QStringList RowTexts(int Row) const
    {
        QStringList out;
        for (int c = 1; c < Grid->ColCount(); ++c)
            out << Grid->Cells(c, Row);
        return out;
    }

    // The caption data of a row; "-" for a data row.
    QStringList Caption(int Row) const
    {
        bool caption = false;
        TPiecesArray data;
        Grid->GetCaptionRow(Row, caption, data);
        return caption ? data : QStringList{"-"};
    }

    // Every row below the fixed one: a data row's texts, or "#" and the caption data of
    // a caption row.
    std::vector<QStringList> GridRows() const
    {
        std::vector<QStringList> out;
        for (int r = 1; r < Grid->RowCount(); ++r) {
            bool caption = false;
            TPiecesArray data;
            Grid->GetCaptionRow(r, caption, data);
            out.push_back(caption ? QStringList{"#"} + data : RowTexts(r));
        }
        return out;
    }

    QStringList Columns() const { return Grid->GridCaptions().RowCaptions().Captions().mid(1); }

    // One more passage of a person at door 12 ("Otopark", zone "Dış") in a door group.
    void AddLog(int64_t Person, int Direction, int64_t Indeks, int64_t Card, int64_t Door_Group)
    {
        ReportSeed::InsertLogs(Main->Database(),
                               {{Person, 12, "Otopark", "Dış", "", "", "", 2, Card, Direction, 0, Indeks}});
        ReportSeed::Exec(Main->Database(), "UPDATE Logs SET Code_Doors_Group = :G WHERE Indeks = :I",
                         {{"G", qlonglong(Door_Group)}, {"I", qlonglong(Indeks)}});
    }

    QString EngineName() const { return IsPostgres() ? "PostgreSQL" : "SQLite"; }

    QTemporaryDir Home;
    // The door rights of the logged-in operator: an empty list stands for an
    // administrator (every door), any other for an operator with that list.
    void Set_Door_Rights(const QString& Codes)
    {
        Main->Operator().User_Type = Codes.isEmpty() ? 0 : 1;
        Main->Operator().UserInfo().Doors.Door_Codes = Codes;
    }

    std::unique_ptr<TMainClass> Main;
    std::unique_ptr<TTestWindow> Window;
    TTarnGrid* Grid = nullptr;
    std::unique_ptr<TReport> Report;
};
