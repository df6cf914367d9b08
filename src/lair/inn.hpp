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
// The room of the night for this visit, shared with Lady Zelda, who sells its key.
struct Inn_Room {
  std::int32_t Room_Price = 0;      // what the night costs and what a refund pays back
  std::int32_t Room_Key_Price = 0;  // what Lady Zelda's key cost
  bool Has_Room_Key = false;        // bought from her, or paid to Alec
};
inline Inn_Room& Room(Session& session) {
  return session.Visit_State<Inn_Room>();
}

// Puts the player to bed for `price` (what a spouse already asleep here gets refunded) and ends
// the visit.
[[noreturn]] void Go_To_Sleep(Session& session, std::int32_t price);
// The wake-up scene for a player started with \WAKEUP.
void Wake_Up(Session& session);

// The OUT file's second line: the command that starts this program again as it was started, on
// the node LORD puts in place of the *, for the LORD directory in use, with \WAKEUP. Directories
// keep their case.
std::string Wake_Up_Command(const Session& session);
// True when that command fits on an OUT file's line. Otherwise no room can be sold, since LORD
// could not wake the sleeper up: the caller is told so (nothing is charged), and standard error
// names the limit and the paths to shorten.
bool Inn_Takes_Sleepers(Session& session);

// The Inn's rules.

// Alec's guarded room for the night: 1,000 gold a level, at most 12,000.
std::int32_t Room_Price_For(int level);
// What Alec pays for the hit points a sleeper wakes with above the maximum: 70 gold each.
std::int32_t Pay_For_Extra_Hit_Points(std::int32_t extra);
// The charm that turns the waking of a day's first visit into a night of passion with the waker:
// 125 a level for a woman, 100 for a man.
std::int32_t Charm_For_Passion(int level, bool female);

}  // namespace murk
