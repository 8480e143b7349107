/*
 * A second reader picker that differs from TFormDeviceSelect only in its object name and its
 * instance pointer.
 */
#include "app/TFormDeviceMultiSelect.h"

QPointer<TFormDeviceMultiSelect>& TFormDeviceMultiSelect::Form()
{
    static QPointer<TFormDeviceMultiSelect> form;
    return form;
}

TFormDeviceMultiSelect::TFormDeviceMultiSelect(TMainClass& Main, QWidget* Parent) : TFormDeviceSelect(Main, Parent)
{
    setObjectName(QStringLiteral("FormDeviceMultiSelect"));
}
