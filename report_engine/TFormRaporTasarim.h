#pragma once
// The form that holds the program's report layouts: one design page of bands with their
// text elements. It is created hidden at start-up, never shown, and compiled into the
// layout file when the station folder lacks one.
#include "report_engine/TRptReport.h"

class QScrollArea;
class QTabWidget;

class TFormRaporTasarim : public TRptForm
{
public:
    explicit TFormRaporTasarim(QWidget* Parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet6 = nullptr;
    QScrollArea* ScrollBox6 = nullptr;
    TRptReport* RptReport6 = nullptr;

private:
    TRptBand* Band(const QString& Name, const QString& NameRpt, int Top, int Height);
    TRptLabel* Label(TRptBand* Band, const QString& Name, const QString& NameRpt, const QString& Caption, QRect Bounds,
                     TQenAlignment Alignment, const TFont& Font, TColor Color, bool Transparent, bool Framed,
                     TPenStyle PenStyle);
};
