#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// The once-a-day meeting with a McCour of the other sex; the visit is spent on entering.
void Gardens_Of_Lust(Session& session);
// Adds experience up to two billion and reports it; a player who could gain none gets 20 charm
// instead. Stores the LORD record.
void Wisdom_Gain(Session& session, std::int32_t amount);

}  // namespace murk
