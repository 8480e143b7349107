#pragma once
// Deletes the passage records of a date and time range, optionally only those of the
// checked log events, then maintains the database.

#include "core/TTarnDialog.h"
#include "core/Types.h"

#include <cstdint>
#include <functional>

class QCheckBox;
class QDateTimeEdit;
class QPushButton;
class TEditDate;
class TVeritabani;
class TWexoListView;

class TFormBackupDelete : public TTarnDialog
{
public:
    TFormBackupDelete(TVeritabani& Database, QWidget* Parent = nullptr);

    // The number of log events the dialog offers.
    static constexpr int EventCount = 51;

    // Subsystem 5 plugs in here; unset they answer "not running". Nothing here stops
    // a run: the deletion refuses while one is active.
    static std::function<bool()>& Is_Working();
    static std::function<bool()>& Is_DB_Monitoring();
    // The text of a log event; unset gives an empty text. Each event is a row of
    // the list: check box, its number ("1.", "2.", ...) and its text; its data is the
    // event number.
    static std::function<QString(int Event)>& EventText();

    // " AND (Event IN (0,50))" for the set bits of events 0..50; empty for none.
    static QString EventClause(uint64_t Mask);
    // Deletes the Logs rows whose index lies between the two moments (both included)
    // and whose event is in the mask (any when empty); the number deleted.
    static int DeleteLogs(TVeritabani& Database, TDateTime Start, TDateTime End, uint64_t Mask);
    // The number of rows DeleteLogs would delete.
    static int CountLogs(TVeritabani& Database, TDateTime Start, TDateTime End, uint64_t Mask);

    uint64_t EventsFromList() const;

    TEditDate* Edit_Ilk_Tarih = nullptr;
    TEditDate* Edit_Son_Tarih = nullptr;
    QDateTimeEdit* Time_Ilk_Saat = nullptr;
    QDateTimeEdit* Time_Son_Saat = nullptr;
    TWexoListView* ListView_Olaylar = nullptr;
    QCheckBox* Check_Tum_Olaylar = nullptr;
    QPushButton* Btn_Delete = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    void Btn_DeleteClick();

private:
    TVeritabani& FDatabase;
};
