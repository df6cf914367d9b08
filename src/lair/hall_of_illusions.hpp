#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// Key H: the door at the end of the hidden hallway, where the vault codes are to be had for a
// night with Leland's wife (Leland, for a female player), and the execution that follows unless
// Conan steps in. The menu has already turned away a player who paid the price earlier today.
void Hall_Of_Illusions(Session& session);
// The check before it: a player who paid the price today is scared away. True when the hall may
// be entered.
bool Hall_Entry_Check(Session& session);

// The hall's rules.

// The love potion's charm: 5 a level, and 10 at level 1.
std::int32_t Hall_Charm_Bonus(int level);
// What the guards' beating costs a player Conan rescues: 4 hit points for every full 10.
std::int32_t Hall_Beating_Loss(std::int32_t hit_points);
// Experience lost when executed for adultery: a tenth, rounded (halves to even).
std::int32_t Hall_Death_Loss(std::int32_t experience);

}  // namespace murk
