#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// The Lair's armour and weapon shops: sell the worn item for 75% of its price, then buy another
// that adds 110% of LORD's value for it. Both return to the Lair menu.
void Armour_Shop(Session& session);
void Weapon_Shop(Session& session);

}  // namespace murk
