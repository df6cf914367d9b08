#pragma once

#include "core/session.hpp"

namespace murk {

// The notices screen: Alec's warnings, the rules and limits of the Lair, and on request the room
// rent information.
void Show_Notices(Session& session);

}  // namespace murk
