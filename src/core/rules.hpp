#pragma once

#include <cstdint>

#include "text/numbers.hpp"

// The caps of the game's stats, in one place. Every event raises a stat through Bounded_Change up
// to its cap (and brings a stat found above it down to it); the rules of each event, which use
// these, are named functions next to the event in src/lair/.
namespace murk {

// Every 16-bit LORD stat the Lair raises: hit points and their maximum, strength, defense, charm,
// gems, forest and player fights, lays, children.
inline constexpr std::int32_t Stat_Cap = 32000;

// Max_Gold (2,000,000,000), the cap of gold in hand, gold in the bank and experience, comes from
// text/numbers.hpp with Bounded_Change, whose callers in every layer use it.
static_assert(Max_Gold == 2000000000);

// A class's skill uses (Uses_Death_Knight, Uses_Mystical, Uses_Thieving).
inline constexpr std::int32_t Skill_Use_Cap = 100;

}  // namespace murk
