#pragma once
// The detailed passage report over the seeded passages, on a grid of a test window, on
// either engine.
#include "controls/TTarnGrid.h"
#include "model/TMainClass.h"
#include "panel/TPDeviceLib.h"
#include "reports/TAyrintiliGecisRaporu.h"
#include "tests/support/DbFixture.h"
#include "tests/support/ReportSeed.h"
#include "tests/support/TTestWindow.h"

#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

class AyrintiliGecisRaporuTest : public DbFixture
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
        ReportSeed::Seed(Main->Database());

        Window = std::make_unique<TTestWindow>(QSize(1000, 420));
        Grid = new TTarnGrid(Window.get());
        Grid->setGeometry(0, 0, 1000, 420);
        Grid->SetColCount(2);
        Grid->SetRowCount(2);
        Grid->Loaded();
        Grid->Set_Editable(false, -1);
        Report = std::make_unique<TAyrintiliGecisRaporu>(Grid, 0xC8C8C8);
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

    QStringList Caption(int Row) const
    {
        bool caption = false;
        TPiecesArray data;
        Grid->GetCaptionRow(Row, caption, data);
        return caption ? data : QStringList{"-"};
    }

    // The seed's passage numbers (L1 = 1) of the listed rows, in list order.
    std::vector<int> Listed() const
    {
        const auto logs = ReportSeed::Logs();
        std::vector<int> out;
        for (const auto& r : Report->Rows()) {
            const auto it = std::find_if(logs.begin(), logs.end(), [&](const auto& l) { return l.Indeks == r.Indeks; });
            out.push_back(it == logs.end() ? 0 : int(it - logs.begin()) + 1);
        }
        return out;
    }

    static std::vector<int> Sorted(std::vector<int> V)
    {
        std::sort(V.begin(), V.end());
        return V;
    }

    QTemporaryDir Home;
    std::unique_ptr<TMainClass> Main;
    std::unique_ptr<TTestWindow> Window;
    TTarnGrid* Grid = nullptr;
    std::unique_ptr<TAyrintiliGecisRaporu> Report;
};

inline QString EventText(int Event)
{
    return TPDeviceLib::TLogLib::TLog::EventToString(TPDeviceLib::TLogLib::TLogEvent(Event));
}

