#pragma once
// The rule a new operator password keeps, shared by every window that takes one.
#include <QString>

// What keeps a new password (typed twice) from being taken, as the warning text; empty
// when it is long enough (TProgramUser::MinPasswordLength) and both entries agree.
QString Password_Problem(const QString& Password, const QString& Again);
