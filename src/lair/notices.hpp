#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// The notices screen: Alec's warnings, the rules and limits of the Lair, and on request the room
// rent information.
void Show_Notices(Session& session);

// The room key price the notices name for a level: 500 gold a level, worked out in 16 bits as the
// figure always has been, and without the caps of Zelda's and Alec's prices (the notices state a
// limit of their own).
std::int16_t Notice_Rent_Figure(int level);

}  // namespace murk
