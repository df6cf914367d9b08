/*
 * Plays the corridor adventure as a tree of choices and keeps it to one try a day. The caller asks
 * Corridor_Entry_Check first; Corridor_Of_Destiny does not check again but spends the try at once,
 * then follows the answer to the guard, and one answer leads on to the Detaining Room with three
 * endings of its own. Scenes that change a stat store it before the closing pause. The amounts
 * come from small functions of plain numbers. Add_Garden_Line appends to a shared file under a
 * lock and tells the player when it cannot.
 */
#include "lair/corridor.hpp"

#include <algorithm>
#include <string>

#include "common/lock_file.hpp"
#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "core/rules.hpp"
#include "lair/lair_menu.hpp"
#include "lair/lair_state.hpp"
#include "lair/vault.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "text/coded_text.hpp"
#include "text/cp437.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

void Claim_Invitation(Session& session) {
  Terminal& door = session.door;
  Door_Title(door, "  `#Wait! I was invited!");
  Door_Print_Line(door,
                  "  `%\"Wait!  Don't hurt me!  `$Alec McCour `%himself invited me here,\" `0you");
  Door_Print_Line(door,
                  "  `0stammer.  `%\"I met him on the path through the forest, and he brought");
  Door_Print_Line(door,
                  "  `%me to your `#Lair `%as his guest!\"  `0The guard lowers his sword, and");
  Door_Print_Line(door, "  `0looks you over from head to toe.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%The guard then informs you that you should not be here. ");
  Door_Print_Line(door, "  `0\"This Corridor is off-limits to visitors!\", `%he explains. ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%You walk back down the dark corridor, wondering what could be");
  Door_Print_Line(door, "  `%hidden behind the door he is guarding so well `0...");
}

// Changes no stat; the price is the line in the garden file. If that line cannot be written, the
// message appears before the pause that Corridor_Of_Destiny adds after this scene.
void Run_To_Mommy(Session& session) {
  Terminal& door = session.door;
  Door_Title(door, "  `#Mommy!");
  Door_Print_Line(door,
                  "  `0\"Bye!  My mother's calling me!\", `%you squeak, and run back down the");
  Door_Print_Line(door, "  `%corridor as fast as your legs will carry you.  Behind you, the guard");
  Door_Print_Line(door, "  `%roars with laughter.  `0\"What a lame excuse!  By tomorrow the whole");
  Door_Print_Line(door, "  `0town will know what a big baby you are!\", `%he shouts after you.");
  Add_Garden_Line(session, "Hooded Stranger     ",
                  "I heard " + session.lord.Name() + " `0crying for Mommy!");
}

// Returns only when Conan's man saves the player.
void Insult_The_Guard(Session& session) {
  Terminal& door = session.door;
  Door_Title(door, "  `#Oops!");
  Door_Print_Line(door, "  `0\"You stupid, little punk!\", `%yells the guard in anger.  Having ");
  Door_Print_Line(door, "  `%angered a guard twice your size, you decide to spit 'n get! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%However you trip over a chain lying on the ground, and fall to ");
  // Conan's office sets this mark, both on hiring and on recognizing a player who has paid. With
  // it the player keeps the hit points and stays in the Lair.
  if (Lair(session).Conan_Paid_Earlier) {
    Door_Print_Line(door, "  your knees.  Just as you start to get up, you hear a man yell, ");
    Door_Print_Line(door, session.Is_Female ? "  `0\"Stop! She's my friend!\" "
                                            : "  `0\"Stop! He's my friend!\" ");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `!The man you hired restrains the guard long enough for you ");
    Door_Print_Line(door, "  `!to narrowly escape!");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }
  Door_Print_Line(door, "  `%your knees, giving the guard ample time to catch you!  Sometime ");
  Door_Print_Line(door, "  `%later you trudge back to town severely injured, remembering ");
  Door_Print_Line(door, "  `%nothing from your adventure! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `@YOUR `%HIT-POINTS `@GO DOWN TO `#1`6!!!");
  // Set, not subtracted, so the result is 1 whatever the player had before.
  session.lord.Hit_Points() = 1;
  // Stored before the pause and before Leave_Lair, which does not come back here. The player
  // record needs no save, since this scene changes nothing in it and the corridor mark was saved
  // on entry.
  Store_Lord_Player_On(session);
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Leave_Lair(session, Leaving::Ordinary);
}

void Ask_The_Prisoner(Session& session) {
  Terminal& door = session.door;
  Door_Title(door, "  `#Talking to the man...");
  Door_Print_Line(door, "  `!He says, `%\"Sit down, this is going to be a long story!\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Because of the darkness, you accidentally sit down on a ");
  Door_Print_Line(door, "  `!bed of nails!  `@YEEOOUUHH! ");
  Door_Blank_Lines(door, 1);
  const Lord_Player& lord = session.lord;
  const std::int32_t damage = Bed_Of_Nails_Damage(lord.Hit_Points(), lord.Hit_Max(), lord.Level());
  // A player too weak to be hurt gets neither the damage line nor a store, but still hears the
  // story and the combination.
  if (damage > 0) {
    Door_Print_Line(
        door, "    `@YOUR `%HIT-POINTS `@GO DOWN BY `$" + Format_Commas(damage) + " `@POINTS!!!");
    Door_Blank_Lines(door, 1);
    session.lord.Hit_Points() -= damage;
    Store_Lord_Player_On(session);
  }
  Door_Print_Line(door,
                  "  `%\"I was a fool,\" `0the man begins.  `%\"I slept with `#Leland's wife`%,");
  Door_Print_Line(door,
                  "  `%because she knows the combination of the clan's `$Vault`%.  But before");
  Door_Print_Line(door,
                  "  `%I could use it, `#Leland `%caught us together.  His guards dragged me");
  Door_Print_Line(door, "  `%down here, and `#Leland `%sentenced me to die on this rack for my");
  Door_Print_Line(door, "  `%adultery.  I have been hanging here for days!\" ");
  Door_Blank_Lines(door, 1);
  door.Door_Delay(2000);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "  `%\"Take my advice, and never sleep with `#Leland's wife`%!\", `0he warns");
  Door_Print_Line(door,
                  "  `0you.  Feeling sorry for him, you untie the ropes that hold him to the");
  Door_Print_Line(door,
                  "  `0rack.  `%\"Thank you, friend!  I have no gold to repay you, but I can");
  Door_Print_Line(door, "  `%give you the `$Vault `%combination,\" `0he whispers:");
  Door_Blank_Lines(door, 1);
  // The codes are read from the lair state, not drawn here, so the prisoner reveals the ones
  // already held there. The leading spaces move them toward the middle of the screen.
  Door_Print_Line(door, std::string(33, ' ') + Vault_Codes_Text(Lair(session).Vault_Codes));
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0When the guard opens the door, the man throws a handful of dirt into");
  Door_Print_Line(door, "  `0his eyes.  While the guard stumbles around blinded, the two of you");
  Door_Print_Line(door, "  `0slip past him, and run back into the `#Lair`0.");
}

void Free_The_Prisoner(Session& session) {
  Terminal& door = session.door;
  const std::int32_t gems = Prisoner_Gems(session.lord.Level());
  Door_Title(door, "  `#Freeing the man ...");
  Door_Print_Line(
      door, "  `!You free the man using your `$" + session.lord.Weapon_Name() + " `!to break ");
  Door_Print_Line(door, "  `!the ropes that tie him to the rack.  He falls to the floor, rubs his");
  Door_Print_Line(door, "  `!sore wrists, and slowly gets back on his feet.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%\"Thank you, friend!\" `0he says, and hands you a small bag of dirty");
  Door_Print_Line(door, "  `0jewels that he had hidden in his boot.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `0You count them, and there are `$" + std::to_string(gems) +
                            " `!Gems `0in the bag.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%\"I stole them from `#Leland's `%treasure room, before his guards");
  Door_Print_Line(door, "  `%caught me.  You have earned them more than I have,\" `0he tells you");
  Door_Print_Line(door, "  `0with a crooked smile.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0When the guard comes back to check on his prisoner, the man knocks");
  Door_Print_Line(door, "  `0him out cold with one blow of his fist.  The two of you step over");
  Door_Print_Line(door, "  `0the guard, and leave the `#Detaining Room `0as quickly as you can,");
  Door_Print_Line(door, "  `0before anyone else finds out what happened.");
  // The bag holds what the text says, but like every stat change the pouch stops at the cap.
  const std::int32_t taken = Bounded_Change(session.lord.Gems(), gems, Stat_Cap, 0, Add_Capped);
  // At level 4 the bag holds 20 gems; with room for 5 under the cap, taken is 5 while the text
  // still says 20. The day's counter also gets taken, so it matches what went into the pouch.
  session.lord.Gems() += taken;
  session.player.Gems_Today() += taken;
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
}

void Leave_The_Prisoner(Session& session) {
  Terminal& door = session.door;
  Door_Title(door, "  `#You Heartless `%" + session.Class_Word + "!");
  Door_Print_Line(door, "  `0You turn your back on the poor man, and ignore his cries for help.");
  Door_Print_Line(door, "  `0When the guard opens the door to check on his prisoner, you slip out");
  Door_Print_Line(door, "  `0behind him, and leave the man on the rack to his fate.");
  Door_Blank_Lines(door, 1);
  const std::int16_t charm = session.lord.Charm();
  const auto drop = static_cast<std::int16_t>(Heartless_Charm_Drop(charm));
  // A small charm rounds to no drop: 5 gives 0.5, which goes to 0, while 6 gives 1. With no drop
  // there is nothing to report or store, and the choice costs the player nothing.
  if (drop > 0) {
    Door_Print_Line(door, "    `!Your heartless behavior does not go un-noticed. ");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "    `!Suddenly, your `$Charm `@DROPS `!by `$" + Format_Commas(drop) +
                              " `#points`%! ");
    session.lord.Charm() -= drop;
    session.player.Charm_Today() -= drop;
    Store_Lord_Player_On(session);
    Save_Player_Record(session);
  }
}

void Detaining_Room(Session& session) {
  Terminal& door = session.door;
  Door_Title(door, "  `#The Detaining Room!");
  Door_Print_Line(door, "  `%\"You want to know what is behind my door?  Then see for yourself!\"");
  Door_Print_Line(door, "  `%The guard grabs you by the collar, throws you into a dark room, and");
  Door_Print_Line(door, "  `%slams the heavy door shut behind you.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0At that very moment, a pleading voice from the dark says, ");
  Door_Print_Line(door, "  `0\"Please help me, I have done nothing to deserve this!\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%Walking over to the man tied to the rack, you `0...");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `$(`@A`$)`%sk him how he got in trouble");
  Door_Print_Line(door, "    `$(`@F`$)`%ree him from his bonds");
  Door_Print_Line(door, "    `$(`@L`$)`%eave the poor bastard to die");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0The Detaining Room:  `%(`![`0Options: `$AFL`!]`%)");
  const char choice = Event_Choice(session, "AFL");
  door.Door_Delay(1500);
  switch (choice) {
    case 'A':
      Ask_The_Prisoner(session);
      break;
    case 'F':
      Free_The_Prisoner(session);
      break;
    // Stands for L, the one key of the menu without a case of its own.
    default:
      Leave_The_Prisoner(session);
      break;
  }
  // The three endings leave their last screen without a pause and rely on this one, so a new
  // ending should not add its own.
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

}  // namespace

// True lets the caller go on to Corridor_Of_Destiny, which does not test the marks itself. False
// means the refusal has already been shown and paused, so the caller has nothing more to print.
bool Corridor_Entry_Check(Session& session) {
  if (!Corridor_Closed_Today(Lair(session).Corridor_Done_Earlier, session.player.Corridor_Used()))
    return true;
  Terminal& door = session.door;
  Door_Title(door, "  `#Don't you listen?");
  Door_Print_Line(door, "  `%The guard told you that the `#Corridor of Destiny `%is off ");
  Door_Print_Line(door, "  `%limits to visitors!  With your luck, you better wait until ");
  Door_Print_Line(door, "  `%tomorrow before you try to explore its mysteries again! ");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  return false;
}

void Corridor_Of_Destiny(Session& session) {
  Terminal& door = session.door;
  // Both marks that Corridor_Closed_Today looks at are set before the first line of the scene. The
  // lair's mark serves this visit, the record's mark later ones.
  Lair(session).Corridor_Done_Earlier = true;
  session.player.set_Corridor_Used(true);
  // Saved at once: hanging up at the guard's question must not give a second try today.
  Save_Player_Record(session);

  Door_Title(door, "  `#Corridor Of Destiny");
  Door_Print_Line(door, "  `0Behind a curtain at the back of the Lair you find a long, narrow");
  Door_Print_Line(door, "  `0corridor.  At its far end, a huge guard stands in front of a door.");
  Door_Print_Line(door, "  `0He draws his sword, and yells, `%\"Who goes there?\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0You freeze in your tracks.  `%\"Are you a member of the `#McCour");
  Door_Print_Line(door, "  `#clan`%?  Answer me, or die!\", `0he demands.  Trembling, you");
  Door_Print_Line(door, "  `0answer `%...");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `$(`@A`$)`%lec invited me for a visit");
  Door_Print_Line(door, "  `$(`@N`$)`%o, but I could still kick your butt!");
  Door_Print_Line(door, "  `$(`@W`$)`%hat is behind the door you're guarding?");
  Door_Print_Line(door, "  `$(`@B`$)`%ye! My mother's calling!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Corridor of Destiny:  `%(`![`0Options: `$ANWB`!]`%)");
  const char choice = Event_Choice(session, "ANWB");
  door.Door_Delay(1500);
  switch (choice) {
    case 'A':
      Claim_Invitation(session);
      break;
    case 'B':
      Run_To_Mommy(session);
      break;
    // This scene and the Detaining Room end with their own pause, so they return past the shared
    // one below. Breaking out instead would make the player answer MORE twice.
    case 'N':
      Insult_The_Guard(session);
      return;
    default:
      Detaining_Room(session);
      return;
  }
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

void Add_Garden_Line(Session& session, const std::string& speaker, const std::string& text) {
  const std::string path = session.paths.Garden_File();
  // A name in the text may hold line ends or a Ctrl-Z, which would split the line or end the file.
  const std::string line = Plain_Text(Short("  `0" + speaker + "`%- \"`0" + text + "`%\""));
  // Stays false both for a missing file and for one that cannot be opened, so the two end in the
  // same message to the player.
  bool written = false;
  {
    // The lock is taken before the file is looked for, so the test and the append both happen
    // under it. It ends with this block, before the message goes to the player's terminal, so a
    // slow connection does not hold up others waiting for the file.
    File_Lock lock = Lock_File(session.locks, path);
    // LORD creates GARDEN.TXT; a file that is not there is not made up here.
    if (File_Exists(path)) {
      try {
        // The line end is added here, after Plain_Text has dealt with line ends inside the text;
        // put in earlier it would be treated like those.
        Append_Text(path, line + "\r\n");
        written = true;
      } catch (const Io_Error& error) {
        // A file that cannot be opened is reported like a missing one; a failure while writing
        // an opened file is a real I/O error and ends the program.
        if (error.operation() != "opening") throw;
      }
    }
  }
  // The path is the sysop's, not coded text: written as it is.
  if (!written) session.door.Write_Line("File " + path + " missing - please inform sysop");
}

bool Corridor_Closed_Today(bool done_this_visit, bool used_today) {
  return done_this_visit || used_today;
}

// The starting damage is the larger of two figures: a maximum of 100 gives 20 and level 3 gives
// 30, so 30 is taken. From 80 hit points that leaves 50.
std::int32_t Bed_Of_Nails_Damage(std::int32_t hit_points, std::int32_t hit_max, int level) {
  std::int32_t damage =
      std::max(static_cast<std::int32_t>(Cut_Fraction(hit_max, 2, 10)), level * 10);
  // A fatal fall is replaced by one that leaves 5: 25 hit points against a damage of 30 lose 20. A
  // fall that leaves at least 1 stands as it is.
  if (hit_points - damage <= 0) damage = hit_points - 5;
  // With 3 hit points the line above gives -2. The floor turns that into 0, which the caller takes
  // as nothing to show or store.
  return std::max(damage, 0);
}

// Has no limit of its own; the caller applies the cap. Level 12 gives 60.
std::int32_t Prisoner_Gems(int level) {
  return level * 5;
}

// The rate applies to the whole charm, not to the part above 200, so the loss jumps at the border:
// 200 loses 20 and 201 loses 30 (from 30.15).
std::int32_t Heartless_Charm_Drop(std::int32_t charm) {
  return static_cast<std::int32_t>(Round_Half_Even(charm, charm > 200 ? 15 : 10, 100));
}

}  // namespace murk
