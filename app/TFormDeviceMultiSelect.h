#pragma once
// The second reader picker, made at start-up with the other long-lived windows. No window
// opens it yet; it lists and answers as the reader picker does.

#include "app/TFormDeviceSelect.h"

class TFormDeviceMultiSelect : public TFormDeviceSelect
{
public:
    TFormDeviceMultiSelect(TMainClass& Main, QWidget* Parent);

    // The one instance of the run, set at start-up.
    static QPointer<TFormDeviceMultiSelect>& Form();
};
