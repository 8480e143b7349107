#pragma once
// One door entry of a person's access group turned into a reader's rights, so that an
// entry that cannot be read never stops the rest of a panel's list.
#include "model/TPersoneller.h"

#include <QStringList>
#include <functional>

// Fills one reader from a door entry through Fill; an entry that cannot be read (Fill
// raises) leaves the reader as it was and names its person in Skipped, once.
void Entry_To_Reader_Or_Skip(const TPersoneller::TPersonel& Node, TPDeviceLib::TUserLib::TUserReader& Reader,
                             QStringList* Skipped, const std::function<void(TPDeviceLib::TUserLib::TUserReader&)>& Fill);
