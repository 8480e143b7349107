#pragma once
// "Geçiş Yapabileceği Saatleri Giriniz": the first five hour periods of a day, each with
// its begin, end and count of passages.

#include "app/TPickerDialog.h"
#include "model/TAccessPeriodsManagement.h"

#include <QPointer>

class TTarnGrid;

class TFormDoorInputTimeZones : public TPickerDialog
{
public:
    explicit TFormDoorInputTimeZones(QWidget* Parent = nullptr);

    // The one picker of the station, made at start-up.
    static QPointer<TFormDoorInputTimeZones>& Form();

    // Rows 1..5 show periods 0..4 of the day; an unset period is an empty row.
    void Saatleri_Yukle(const TAccessPeriodsManagement::TDayPeriodList& Day);
    // The valid rows, in row order, into periods 0.. of the day (0..4 cleared first);
    // then the whole day is sorted. Periods 5..9 are not written otherwise.
    void Saatleri_Al(TAccessPeriodsManagement::TDayPeriodList& Day) const;

    TTarnGrid* Grid_Saatler = nullptr;

    static constexpr int Col_Begin = 1;
    static constexpr int Col_End = 2;
    static constexpr int Col_Count = 3;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    bool FForwarding = false;
};
