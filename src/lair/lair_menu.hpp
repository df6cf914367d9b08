#pragma once

#include "core/session.hpp"

// The hub of a visit and every way out of it.
namespace murk {

enum class Leaving {
  Asleep_In_Inn = 1,  // goes to sleep in the Lair's inn
  Ordinary = 2,       // leaves for town
  Died = 3,           // died in the Lair
  After_Rescue = 4,   // leaves after the death rescue
};

[[noreturn]] void Lair_Menu(Session& session);
// The choice prompt of the Lair's event screens: "What is your choice, <name>?: ", then a key of
// `allowed` (upper case), echoed.
char Event_Choice(Session& session, const char* allowed);
[[noreturn]] void Leave_Lair(Session& session, Leaving kind);
// For a player killed in the Lair, one time in four: the news that the Red Dragon was seen eating
// the corpse. Written with the death and its costs, before the pauses that tell of them, so the
// way out (Leave_Lair) only tells of the death.
void Red_Dragon_News(Session& session);
[[noreturn]] void Full_Exit(Session& session);
[[noreturn]] void Short_Exit(Session& session);

}  // namespace murk
