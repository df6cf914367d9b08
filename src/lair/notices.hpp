#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// The notices screen: Alec's warnings, the rules and limits of the Lair, and on request the room
// rent information.
void Show_Notices(Session& session);
// The menu's reading of the notices: the notices, then a gift of forest fights, every time.
void Read_Notices(Session& session);

// The room key price the notices name for a level: 500 gold a level, worked out in 16 bits as the
// figure always has been, and without the caps of Zelda's and Alec's prices (the notices state a
// limit of their own).
std::int16_t Notice_Rent_Figure(int level);
// The gift of every reading: 1.5 forest fights a level (fraction cut off) as far as the cap
// allows, at most 20.
std::int32_t Notices_Gift_Fights(int level, std::int32_t fights);

}  // namespace murk
