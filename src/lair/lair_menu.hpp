#pragma once

#include <span>

#include "core/session.hpp"

// The hub of a visit and every way out of it.
namespace murk {

enum class Leaving {
  Asleep_In_Inn = 1,  // goes to sleep in the Lair's inn
  Ordinary = 2,       // leaves for town
  Died = 3,           // died in the Lair
  After_Rescue = 4,   // leaves after the death rescue
};

// One option of the Lair menu: its keys, its label as the menu shows it, who is offered it, the
// wait before it, the check that may turn the player away (showing why) and what it runs.
struct Lair_Option {
  // Where the label stands on the menu screen.
  enum class Place {
    Left,       // the left column of a line; the next option's label ends the line
    Right,      // the right column
    Line,       // a line of its own
    After_Gap,  // a line of its own, after an empty line
  };
  // Who is offered the option.
  enum class Offer {
    Listed,    // everyone, and the prompt lists its keys
    Unlisted,  // everyone, though the prompt does not list it
    Test_Bbs,  // a test BBS only (its label is shown to the author, on any BBS)
  };

  const char* keys;
  Place place;
  const char* label;  // nullptr: no line of its own
  Offer offer;
  bool waits;  // 1.5 s before the check and the action
  bool (*entry_check)(Session&);
  void (*action)(Session&);
};

// The options as the menu screen lists them, top to bottom and left to right.
std::span<const Lair_Option> Lair_Menu_Options();

[[noreturn]] void Lair_Menu(Session& session);
// The choice prompt of the Lair's event screens: "What is your choice, <name>?: ", then a key of
// `allowed` (upper case), echoed.
char Event_Choice(Session& session, const char* allowed);
[[noreturn]] void Leave_Lair(Session& session, Leaving kind);
// The news, one time in four, that the Red Dragon was seen eating the corpse of a player killed
// in the Lair: drawn and written once a visit for every player Killed_In_Lair marks dead, after
// the farewell of Leave_Lair, or when the caller hangs up before it (the Lair menu sees to that
// for every way of dying in an event); nothing for a living player.
void Red_Dragon_News(Session& session);

// The way out's rules.

// The Red Dragon seen: a draw of 1 to Red_Dragon_Draws (4) on a 3, one time in four.
inline constexpr int Red_Dragon_Draws = 4;
bool Red_Dragon_Seen(int draw);
[[noreturn]] void Full_Exit(Session& session);
[[noreturn]] void Short_Exit(Session& session);

}  // namespace murk
