#pragma once
// What the column tables and grid columns of the passage listings (the detailed report
// and the group detailed report) share. Each report keeps its own table: their printed
// widths differ.

#include "report_engine/TPrinterTypes.h"

#include <QString>
#include <cstdint>

class TReportFilter;
class TTarnGrid;

// One column of print and sheet.
struct TGecisKolonu
{
    const char16_t* Caption; // null: the special group's title
    int PrintWidth;
    const char16_t* Control;
    TQenAlignment PrintAlignment;
    double SheetWidth;
    int64_t SheetAlignment;
};

// The column's caption; for a special group (Group 0 to 3) without one, its title.
QString Kolon_Basligi(const TGecisKolonu& Column, int Group);

// The first grid columns: date (fixed), time, name, the plate when shown.
void Gecis_Kolonlari_Bas(TTarnGrid* Grid, const TReportFilter& Filter);
// The last ones: door name, then direction and result when shown; the filter learns
// their places (-1 when not shown).
void Gecis_Kolonlari_Son(TTarnGrid* Grid, TReportFilter& Filter);
