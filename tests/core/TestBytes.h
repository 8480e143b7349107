#pragma once
// Byte arrays written as lists of numbers in the core tests.

#include "core/Types.h"

#include <initializer_list>

inline TBytes B(std::initializer_list<int> v)
{
    TBytes out;
    for (int x : v)
        out.push_back(uint8_t(x));
    return out;
}
