#pragma once
// What follows a passage's person or vehicle stored by the live monitor's dialogs.

class QObject;
class TFormMain;

// After a dialog stored its node: the persons page reloads and the pages learn that
// persons and special groups changed.
void Passage_Person_Saved(TFormMain* Form_Main, QObject* Sender);
