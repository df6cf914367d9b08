#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// Conan buys the player's children for gems, as many as the pouch can still hold; a player with
// no children pays for his time with experience.
void Sell_Kids(Session& session);

// The sale's rules: 25 gems a child, at most 1,000 children a sale, and a penalty of 6% of the
// experience (rounded, halves to even; at most 50,000,000) for a seller without children.
inline constexpr std::int32_t Gems_Per_Child = 25;
inline constexpr std::int32_t Max_Kids_Per_Sale = 1000;
std::int32_t No_Children_Penalty(std::int32_t experience);

}  // namespace murk
