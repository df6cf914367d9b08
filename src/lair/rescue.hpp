#pragma once

#include <cstdint>

#include "core/session.hpp"

// The Lair's two once-a-day protections against death: the player's fairy and Conan.
//
// Each comes in two halves, so that an event can store everything a death or a beating brings
// before the first of the pauses that tell of it: the settling (the records changed and stored,
// the news written, nothing shown) and the showing (the screens and their pauses, nothing
// stored). The whole routine is the one, then the other.
namespace murk {

// What a fairy does for a player killed in the Lair.
enum class Fairy_Help {
  None,       // no fairy
  Rescue,     // the day's first rescue: back to life, and out of the Lair
  Flies_Off,  // rescued earlier today: the fairy is lost and the death goes on
};

// For a player killed in the Lair. Returns at once without a fairy. The day's first rescue brings
// the player back to life and leaves the Lair; a second death the same day costs the fairy, which
// flies off, and returns so the caller goes on with the death.
void Fairy_At_Death(Session& session);
Fairy_Help Settle_Fairy_At_Death(Session& session);
// After a rescue it leaves the Lair and does not return.
void Show_Fairy_At_Death(Session& session, Fairy_Help help);

// What Conan's healing did.
struct Conan_Healing {
  bool healed = false;  // false: he healed the player earlier today, and does nothing now
  std::int32_t hit_points = 0;
  bool was_dead = false;
};

// Under Conan's protection: heals the player (and brings a dead player back) once a day, and says
// so in Conan_Healed_Now; a second call the same day does nothing.
void Conan_Heal(Session& session);
Conan_Healing Settle_Conan_Heal(Session& session);
void Show_Conan_Heal(Session& session, const Conan_Healing& healing);

}  // namespace murk
