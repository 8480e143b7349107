#pragma once
// Deletes the passage records of a date and time range, optionally only those of the
// checked log events, then maintains the database.

#include "core/Types.h"

#include <QDialog>
#include <cstdint>
#include <functional>

class QCheckBox;
class QDateTimeEdit;
class QListWidget;
class QPushButton;
class TVeritabani;

class TFormBackupDelete : public QDialog
{
public:
    TFormBackupDelete(TVeritabani& Database, QWidget* Parent = nullptr);

    // The number of log events the dialog offers.
    static constexpr int EventCount = 51;

    // Subsystem 5 plugs in here; unset they answer "not running".
    static std::function<bool()>& Is_Working();
    static std::function<void()>& Stop_All();
    static std::function<bool()>& Is_DB_Monitoring();
    // The text of a log event; unset gives an empty text.
    static std::function<QString(int Event)>& EventText();

    // " AND (Event IN (0,50))" for the set bits of events 0..50; empty for none.
    static QString EventClause(uint64_t Mask);
    // Deletes the Logs rows whose index lies between the two moments (both included)
    // and whose event is in the mask (any when empty); the number deleted.
    static int DeleteLogs(TVeritabani& Database, TDateTime Start, TDateTime End, uint64_t Mask);

    uint64_t EventsFromList() const;

    QDateTimeEdit* Edit_Ilk_Tarih;
    QDateTimeEdit* Edit_Son_Tarih;
    QDateTimeEdit* Time_Ilk_Saat;
    QDateTimeEdit* Time_Son_Saat;
    QListWidget* ListView_Olaylar;
    QCheckBox* Check_Tum_Olaylar;
    QPushButton* Btn_Delete;
    QPushButton* Btn_Cancel;

    void Btn_DeleteClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TVeritabani& FDatabase;
};
