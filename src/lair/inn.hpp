#pragma once

#include <cstdint>
#include <string>

#include "core/session.hpp"
#include "core/wake_up_command.hpp"

// Alec's Inn: a guarded room for the night. Sleeping ends the visit and leaves an OUT file in
// LORD's directory whose second line makes LORD start the module again with \WAKEUP at the
// player's next logon; that run begins with the wake-up scene.
namespace murk {

void Stay_The_Night(Session& session);
// Puts the player to bed for `price` (what a spouse already asleep here gets refunded) and ends
// the visit.
[[noreturn]] void Go_To_Sleep(Session& session, std::int32_t price);
// The wake-up scene for a player started with \WAKEUP.
void Wake_Up(Session& session);

// The OUT file's second line: the command that starts this program again as it was started, on
// the node LORD puts in place of the *, for the LORD directory in use, with \WAKEUP. Directories
// keep their case. Cut at Out_File_Line_Max characters like every OUT file line.
std::string Wake_Up_Command(const Session& session);

}  // namespace murk
