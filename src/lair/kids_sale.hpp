#pragma once

#include "core/session.hpp"

namespace murk {

// Conan buys the player's children for gems, as many as the pouch can still hold; a player with
// no children pays for his time with experience.
void Sell_Kids(Session& session);

}  // namespace murk
