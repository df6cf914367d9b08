#pragma once

#include <cstdint>
#include <string>

#include "core/session.hpp"

namespace murk {

// The once-a-day adventure behind key C: the guard at the end of the hidden corridor, and the
// Detaining Room behind his door.
void Corridor_Of_Destiny(Session& session);
// The check before it: a player who went down the corridor today is sent away. True when the
// corridor may be entered.
bool Corridor_Entry_Check(Session& session);

// Appends one line ("  `0" + speaker + "`%- \"`0" + text + "`%\"") to LORD's GARDEN.TXT under its
// lock. A GARDEN.TXT that is missing or cannot be opened for writing is reported to the player
// ("File ... missing - please inform sysop") and nothing else happens.
void Add_Garden_Line(Session& session, const std::string& speaker, const std::string& text);

// The corridor's rules.

// Off limits for the rest of the day once entered. Either mark closes it, where the vault takes
// both: this visit's own mark holds even before the record is saved.
bool Corridor_Closed_Today(bool done_this_visit, bool used_today);
// The bed of nails: a fifth of the maximum hit points (cut), or 10 a level when that is more, but
// always leaving 5; nothing for a player with 5 or fewer (who is not healed either).
std::int32_t Bed_Of_Nails_Damage(std::int32_t hit_points, std::int32_t hit_max, int level);
// The freed prisoner's bag: 5 gems a level.
std::int32_t Prisoner_Gems(int level);
// Leaving the prisoner to die: 15% of the charm above 200 charm, else 10%, rounded (halves to
// even).
std::int32_t Heartless_Charm_Drop(std::int32_t charm);

}  // namespace murk
