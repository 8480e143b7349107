/*
 * Reloads the persons page, if there is one, before reporting the change; without a main window it
 * does nothing.
 */
#include "app/TPassagePersonSaved.h"

#include "app/TFormMain.h"
#include "controls/TBaseMenuForm.h"

void Passage_Person_Saved(TFormMain* Form_Main, QObject* Sender)
{
    if (!Form_Main)
        return;
    if (TBaseMenuForm* persons = Form_Main->Pages[TFormMain::pkPersons])
        persons->Form_Hazirla();
    Form_Main->Degisiklik_Bildir(Sender, TFormMain::cfPersons | TFormMain::cfSpecialGroups, nullptr);
}
