#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// Returns when the player has no fairy or the fairy flew off; after a rescue it leaves the Lair.
void Fairy_At_Death(Session& session);
void Conan_Heal(Session& session);
void Show_Notices(Session& session);
void Sell_Kids(Session& session);
void Run_In_Fear(Session& session);

}  // namespace murk
