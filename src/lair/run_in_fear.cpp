/*
 * Tells of the flight from the stranger and marks it in the visit's state. It does not leave the
 * Lair itself but returns, so the caller still has to take the player to the way out.
 */
#include "lair/run_in_fear.hpp"

#include "lair/lair_state.hpp"
#include "text/coded_text.hpp"

namespace murk {

void Run_In_Fear(Session& session) {
  Terminal& door = session.door;
  door.Door_Delay(1500);
  Door_Title(door, "  `#Fear Overwhelms Your Soul!");
  Door_Print_Line(door,
                  "  `!Those `#ice-cold blue eyes `!freeze the blood in your veins.  Before ");
  Door_Print_Line(door, "  `!the stranger can say another word, you turn and run down the dark ");
  Door_Print_Line(door, "  `!forest path as fast as your shaking legs will carry you`%! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!When at last you stop to catch your breath, you look back.  Nobody ");
  Door_Print_Line(door, "  `!is following you.  You were running from nothing but your own ");
  Door_Print_Line(door, "  `@cowardice`!.  Ashamed, you head back towards town.  Perhaps after ");
  Door_Print_Line(door, "  `!a good night's sleep you will find the courage to come back and ");
  Door_Print_Line(door, "  `!face your fears.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "  `0Perhaps a bottle of `!Scotch Whiskey `0might help also, you think `%... ");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  // Must be set before the way out runs, since that reads it to add its words. Nothing is stored
  // in a record here, so the mark belongs to this visit alone.
  Lair(session).Fled_In_Fear = true;
}

}  // namespace murk
