#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// One wish per visit from nineteen; a wish that brings nothing is not counted, so another may be
// made later the same day. Returns to the Lair menu.
void Wishing_Well(Session& session);

}  // namespace murk
