#pragma once
// The relay trigger table queued with device commands: up to 16 relays to pulse.

#include "core/Types.h"

#include <array>
#include <cstdint>

struct TRelayTrigger
{
    bool Trigger = false;
    uint8_t Relay_Num = 0;
    uint32_t Duration = 0;
    void Assign(const TRelayTrigger& Other) { *this = Other; }
    void Clear() { *this = TRelayTrigger(); }
};

struct TRelayTriggers
{
    std::array<TRelayTrigger, 16> Items;
    void Assign(const TRelayTriggers& Other) { *this = Other; }
    void Clear() { Items.fill(TRelayTrigger()); }
    TBytes Encode() const;
    void Decode(const TBytes& Bytes);
    static constexpr int Size() { return 96; }
};

