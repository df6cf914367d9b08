#pragma once

#include "core/session.hpp"

// The Lair's two once-a-day protections against death: the player's fairy and Conan.
namespace murk {

// For a player killed in the Lair. Returns at once without a fairy. The day's first rescue brings
// the player back to life and leaves the Lair; a second death the same day costs the fairy, which
// flies off, and returns so the caller goes on with the death.
void Fairy_At_Death(Session& session);
// Under Conan's protection: heals the player (and brings a dead player back) once a day, and says
// so in Conan_Healed_Now; a second call the same day does nothing.
void Conan_Heal(Session& session);

}  // namespace murk
