#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// The once-a-day meeting with a McCour of the other sex; the visit is spent on entering.
void Gardens_Of_Lust(Session& session);
// The check before it: a player who visited the gardens today gets lost in the tunnel. True when
// the gardens may be entered.
bool Garden_Entry_Check(Session& session);
// Adds experience up to two billion and reports it; a player who could gain none gets 20 charm
// instead. Stores the LORD record.
void Wisdom_Gain(Session& session, std::int32_t amount);

// The gardens' rules.

// Closed for the rest of the day once visited: this visit's mark or the record's.
bool Garden_Closed_Today(bool done_this_visit, bool used_today);

// Asking how the partner knew your name: 15 charm a level.
std::int32_t Question_Charm(int level);
// Flattering: 60, 1,200, 2,400, 3,600, 4,800 and 6,000 experience for levels 1 to 6 (below 1
// counts as 1), then Level x Level x 2,000.
std::int32_t Flatter_Experience(int level);
// The more private place: 80 experience at level 1, else 2% of the experience (cut) up to
// 5,000,000; above the experience cap, the step back down to it.
std::int32_t Invite_Experience(std::int32_t experience, int level);
// Showing off: 5% of the charm (cut), at least 10, and nothing at all at 10 charm or less.
std::int32_t Show_Off_Charm_Drop(std::int32_t charm);

}  // namespace murk
