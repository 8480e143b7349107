#include "app/TFormMonitoringPerson.h"

TFormMonitoringPerson::TFormMonitoringPerson(TMainClass& Main, TFormMain* Form_Main, QWidget* Parent)
    : TTarnDialog(Parent), FMain(Main), FForm_Main(Form_Main)
{
    setObjectName(QStringLiteral("FormMonitoringPerson"));
    setWindowTitle(QStringLiteral("Kişi Bilgisi"));
}

void TFormMonitoringPerson::Set_Node(TPersonel* Node) { FNode = Node; }
