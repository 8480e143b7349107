#pragma once
// Print preview and spreadsheet export of the entry and exit report and of the inside and
// outside report. Both walk the persons the last listing left, in list order, with
// dates and times in separate columns: the entry and exit report its pairs and single
// rows with a total per person or one line per person; the inside and outside report
// one line per person of the chosen side.

#include "reports/TReportFilter.h"
#include "reports/TReportPersonInputOutput.h"

#include <cstdint>

class QLabel;
class QProgressBar;
class TPrinterReportControl;

class TGirisCikisCikti
{
public:
    TGirisCikisCikti() = delete;

    // Which report walks the persons: the entry and exit report, or the inside and
    // outside report with its status (the latest passage of each person, the persons
    // without passage on the outside list, its own titles and widths).
    struct TTur
    {
        bool Iceride_Disarida = false;
        int Status = 0;
    };

    static void Onizleme(const TReportFilter& Filter, const TReportPersonInputOutput& Persons, TTur Tur,
                         TPrinterReportControl& Rpt, QProgressBar* Bar, QLabel* Label);
    static void Excele_Aktar(const TReportFilter& Filter, const TReportPersonInputOutput& Persons, TTur Tur,
                             int64_t Border_Color, QProgressBar* Bar, QLabel* Label);
};
