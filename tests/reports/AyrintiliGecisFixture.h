#pragma once
// The detailed passage report over the seeded passages, on a grid of a test window, on
// either engine.
#include "panel/TPDeviceLib.h"
#include "reports/TAyrintiliGecisRaporu.h"
#include "tests/support/PassageReportFixture.h"

#include <algorithm>
#include <vector>

class AyrintiliGecisRaporuTest : public PassageReportFixture<TAyrintiliGecisRaporu>
{
protected:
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
};

inline QString EventText(int Event)
{
    return TPDeviceLib::TLogLib::TLog::EventToString(TPDeviceLib::TLogLib::TLogEvent(Event));
}
