#pragma once

#include "core/session.hpp"

namespace murk {

// The player runs from the stranger at the Lair's entrance; the way out then adds its own words
// (Fled_In_Fear).
void Run_In_Fear(Session& session);

}  // namespace murk
