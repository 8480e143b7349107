#pragma once
// Editing the person or vehicle behind a passage of the live monitor: a card nobody holds
// becomes a new person or a new vehicle of a vehicle group, a stored person or vehicle
// group is edited. The live monitor page reaches this through its links.

#include "model/TPersoneller.h"

#include <cstdint>

class TFormMain;
class TMainClass;

// Runs the dialogs for Node (the caller's); True when one ended with OK, which means Node
// was stored. Parent_Code is the place chosen last and preselects the next choice.
bool Edit_Passage_Person(TMainClass& Main, TFormMain* Form_Main, TPersoneller::TPersonel* Node,
                         int64_t& Parent_Code);
