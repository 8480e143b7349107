#pragma once
// "Kişi Bilgisi": the person behind a passage of the live monitor, edited from there:
// names, contacts, PIN, cards, ban, special groups, access group and door rights. Made
// for one edit and freed afterwards; the node stays the caller's.

#include "core/TTarnDialog.h"
#include "model/TPersoneller.h"

class TFormMain;
class TMainClass;

class TFormMonitoringPerson : public TTarnDialog
{
public:
    using TPersonel = TPersoneller::TPersonel;

    TFormMonitoringPerson(TMainClass& Main, TFormMain* Form_Main, QWidget* Parent);

    // The node edited; the controls are filled from it.
    void Set_Node(TPersonel* Node);
    TPersonel* Node() const { return FNode; }

private:
    TMainClass& FMain;
    TFormMain* FForm_Main;
    TPersonel* FNode = nullptr;
};
