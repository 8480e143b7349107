#pragma once
// Types shared by every subsystem.

#include <cstdint>
#include <vector>

// A byte array. Converted to QByteArray only at I/O boundaries.
using TBytes = std::vector<uint8_t>;

// Days since 30 Dec 1899 with the time of day as the fraction, as the original stores dates.
using TDateTime = double;
