#pragma once
// The model container's list of event containers; nothing adds items to it.

#include "core/TList.h"

class TEventContanier
{
};

using TEventContaniers = TList<TEventContanier>;
