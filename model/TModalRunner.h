#pragma once
// Moved to core so that the controls' dialogs can use it too.
#include "core/TModalRunner.h"
