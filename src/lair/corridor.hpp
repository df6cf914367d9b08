#pragma once

#include <cstdint>
#include <string>

#include "core/session.hpp"

namespace murk {

// The once-a-day adventure behind key C: the guard at the end of the hidden corridor, and the
// Detaining Room behind his door. The menu has already turned away a second try the same day.
void Corridor_Of_Destiny(Session& session);

// Appends one line ("  `0" + speaker + "`%- \"`0" + text + "`%\"") to LORD's GARDEN.TXT under its
// lock. A GARDEN.TXT that is missing or cannot be opened for writing is reported to the player
// ("File ... missing - please inform sysop") and nothing else happens.
void Add_Garden_Line(Session& session, const std::string& speaker, const std::string& text);

}  // namespace murk
