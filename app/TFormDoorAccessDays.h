#pragma once
// "Geçiş Yapılacak Günler": the week days of an access right, Monday to Sunday. The
// holiday flag of the days record is never read or written here.

#include "app/TPickerDialog.h"
#include "panel/TPDeviceLib.h"

#include <QPointer>

class QCheckBox;
class TWexoListView;

class TFormDoorAccessDays : public TPickerDialog
{
public:
    explicit TFormDoorAccessDays(QWidget* Parent = nullptr);

    // The one picker of the station, made at start-up.
    static QPointer<TFormDoorAccessDays>& Form();

    // Item i ticked when day i (0 Monday .. 6 Sunday) is allowed.
    void Gunleri_Yukle(const TPDeviceLib::TUserLib::TAccessDays& Days);
    // Days 0..6 from the items; the holiday flag stays as it is.
    void Gunleri_Al(TPDeviceLib::TUserLib::TAccessDays& Days) const;

    TWexoListView* ListView_Gunler = nullptr;
    QCheckBox* Check_Tum_Gunler = nullptr;

    void Check_Tum_GunlerClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};
