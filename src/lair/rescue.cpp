/*
 * Saves a player from death or injury in the Lair, through a fairy or through Conan, each limited
 * by its own mark in the player's record. A settling function reads that mark, changes LORD's
 * player and the Lair's records, stores them and writes the news. Its return value is what the
 * matching showing function picks its screens by. Settling must therefore come first and its
 * result be passed on, because by the time the screens appear the marks and hit points it judged
 * by have already changed. A revival also clears Killed_In_Lair, which the way out uses for the
 * Red Dragon news.
 */
#include "lair/rescue.hpp"

#include <string>

#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "lair/lair_menu.hpp"
#include "lair/lair_state.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// Drawn above and below Conan's healing speech.
constexpr const char* Conan_Rule =
    "  `#------------------------------------------------------------ ";

// Text only: the hit points and the Dead mark were put right by Settle_Fairy_At_Death, so the line
// about being healed is already true when it appears.
void Show_Fairy_Rescue(Session& session) {
  Terminal& door = session.door;
  Door_Print_Line(door, "  `@ - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -");
  Door_Print_Line(door, "  `$Just then, there is a bright flash of light`%!! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "  `#Your `!Fairy `%appears and says, `0\"I see you got yourself killed`%!`0\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "    `0\"OK, I will save you `%THIS `0time!!\"  `%He taps you with a `!blue");
  Door_Print_Line(door, "    `!crystal wand, `%and then flies off to well-deserved freedom.");
  // The pause of giving the drop file back to LORD without the fairy, written with the rescue.
  door.Door_Delay(2000);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `%You have been `$HEALED `%and restored to Life, `$" +
                            session.lord.Name() + "`%. ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%You hear the `0Fairy's `%voice say, `#\"Be warned warrior, that");
  Door_Print_Line(door, "  `#the `@Grim Reaper `#only allows us to rescue you `%ONCE `#a day! \" ");
  Door_Blank_Lines(door, 1);
}

// "her"/"his", "She"/"He" by the player's sex.
const char* possessive(const Session& session) {
  return session.Is_Female ? "her" : "his";
}
const char* pronoun(const Session& session) {
  return session.Is_Female ? "She" : "He";
}

}  // namespace

// The settling is an argument of the showing, so it has finished before the first pause begins.
// After a rescue control does not come back here, because the showing ends in Leave_Lair.
void Fairy_At_Death(Session& session) {
  Show_Fairy_At_Death(session, Settle_Fairy_At_Death(session));
}

// The fairy is used up in both outcomes, and Fairy_Rescued decides which one it is. On the second
// death Dead and Killed_In_Lair stay as the caller set them, so the death stands.
Fairy_Help Settle_Fairy_At_Death(Session& session) {
  if (!session.info.Fairy) return Fairy_Help::None;
  Lord_Player& lord = session.lord;
  const std::string name = lord.Name();
  // Cleared before the branch because both outcomes cost the fairy; each then calls
  // Write_Info_Back to pass the loss on.
  session.info.Fairy = false;
  if (!session.player.Fairy_Rescued()) {
    lord.Dead() = 0;
    // The death is recorded both in LORD's record and in the visit's state. Were this one left
    // set, the way out would still treat the living player as killed.
    Lair(session).Killed_In_Lair = false;
    lord.Hit_Points() = lord.Hit_Max();
    session.player.set_Fairy_Rescued(true);
    Store_Lord_Player_On(session);
    Save_Player_Record(session);
    Write_Info_Back(session);
    Write_News(session, "  `0" + name + " `%escaped death today over at `#\"Murkhollow`%!\" ",
               "  `!Luckily, the " + session.Class_Word +
                   " was rescued from the `@Grim Reaper `!by a `0Fairy!! ",
               "  `%The burglar had been caught trying to rob the `#Lair's `%Vault.", News_Rule);
    return Fairy_Help::Rescue;
  }
  // Only the fairy changed on this path, so neither player record needs storing.
  Write_Info_Back(session);
  Write_News(session,
             "  `0" + name + " `!tried to escape the `@Grim Reaper's `!grasp today `%...`2!",
             std::string("  ") + (session.Is_Female ? "`6She failed!!" : "`6He failed!!") +
                 " `!The `@Reaper `!gave " + possessive(session) + " body to the `@Red Dragon!",
             "  `%The warrior's corpse was eaten in the `@Dragon's `%lair!", News_Rule);
  return Fairy_Help::Flies_Off;
}

// Does nothing for Fairy_Help::None, not even the first pause, so a caller may pass on whatever
// the settling returned.
void Show_Fairy_At_Death(Session& session, Fairy_Help help) {
  Terminal& door = session.door;
  if (help == Fairy_Help::None) return;
  door.Door_Delay(4000);
  if (help == Fairy_Help::Rescue) {
    Show_Fairy_Rescue(session);
    Door_Print_Line(door,
                    "  `0With your luck having turned `@BAD, `0you quickly leave the `!Lair!! ");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    door.Door_Delay(2000);
    // Leave_Lair does not return, which keeps a rescued player from running on into the text of
    // the fairy flying off.
    Leave_Lair(session, Leaving::After_Rescue);
  }
  // The pause of giving the drop file back to LORD without the fairy, written when she flew off.
  door.Door_Delay(2000);
  Door_Print_Line(door,
                  "  `$=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  Door_Print_Line(door, "  `#Your `0Fairy `#flies off to freedom as the `@Grim Reaper `#collects ");
  Door_Print_Line(
      door, "  `#your spirit!  `!\"You did not escape my grasp `%THIS `!time, warrior`%!`!\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!\"I allowed a `0Fairy `!to save you earlier today, but I only do ");
  Door_Print_Line(door, "  `!that `%ONCE `!a day`%!`!\", `%he says.");
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

void Conan_Heal(Session& session) {
  Show_Conan_Heal(session, Settle_Conan_Heal(session));
}

// Tests only whether Conan has healed today, not whether he was paid, so the caller must know that
// the player is under his protection.
Conan_Healing Settle_Conan_Heal(Session& session) {
  // Reset before the early return, so that a refused second call does not leave the answer of the
  // first one standing.
  Lair(session).Conan_Healed_Now = false;
  // The empty result has healed false, which makes Show_Conan_Heal return at once.
  if (session.player.Conan_Healed()) return {};
  Lord_Player& lord = session.lord;
  // Taken before the hit points are raised and Dead is cleared, since neither can be worked out
  // afterwards. A player with 35 of 120 hit points gets 85 recorded as healed.
  const Conan_Healing healing{true, std::int32_t{lord.Hit_Max()} - std::int32_t{lord.Hit_Points()},
                              lord.Dead() == Lord_Yes};
  lord.Hit_Points() = lord.Hit_Max();
  if (healing.was_dead) {
    lord.Dead() = 0;
    Lair(session).Killed_In_Lair = false;
  }
  Store_Lord_Player_On(session);
  session.player.set_Conan_Healed(true);
  Save_Player_Record(session);
  const std::string name = lord.Name();
  // Asks the saved result, not lord.Dead(), which has been 0 since the revival above.
  if (healing.was_dead) {
    Write_News(session, "  `0" + name + " `%was killed today over at `#Murkhollow`0!",
               std::string("  `#Conan `%restored `!") + possessive(session) +
                   " `%life, which made the `@Grim Reaper `%very angry.",
               "  `%He only allows `#Conan `%to resurrect a dead warrior `!once a day`%!!", " ");
    // This report needs two calls. The first ends in a blank instead of News_Rule, so that the
    // rule comes only after the lines of the second.
    Write_News(session, "  `%The warrior had been captured trying to rob the `#Lair's `$Vault.",
               "  `#Conan `%cancelled his `!Protection Insurance `%policy afterwards. ", News_Rule,
               " ");
  } else {
    Write_News(session, "  `0" + name + " `%got into big trouble today at `#\"Murkhollow`!\" `0!",
               std::string("  `!") + pronoun(session) +
                   " `%was severely injured, and `#Conan `%healed the warrior's wounds`%! ",
               "  `%The warrior got full value from `#Conan's `!protection insurance policy.",
               News_Rule);
  }
  Lair(session).Conan_Healed_Now = true;
  return healing;
}

// An injured player sees only the speech between the two rules; one who was dead also gets the
// second page, on which the policy is ended.
void Show_Conan_Heal(Session& session, const Conan_Healing& healing) {
  if (!healing.healed) return;
  Terminal& door = session.door;
  Door_Print_Line(door, Conan_Rule);
  Door_Print_Line(door, "  `%\"`0I see that you have been injured, so I will heal you,");
  Door_Print_Line(door, "  `0this time`%\", `$Conan `%tells you as he casts a healing spell. ");
  Door_Blank_Lines(door, 1);
  // The figure comes from the settling, because the current hit points already equal the maximum.
  Door_Print_Line(
      door, "    `!His magic heals `$" + Format_Commas(healing.hit_points) + " `0Hit-Points`%!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!You thank him for the healing magic`%! ");
  Door_Print_Line(door, Conan_Rule);
  if (!healing.was_dead) return;
  Door_More(door);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%\"`0Your injuries would have caused your `@death `0shortly, so I ");
  Door_Print_Line(door, "  `0have `%restored your life.  `0But, I can only do this `#ONE `%time ");
  Door_Print_Line(door, "  `%per day`@!!  `%The `@Grim Reaper `%would claim `!My Soul `%if I ");
  Door_Print_Line(door, "  `0interfered with his collection of warrior's souls again.`%\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0\"I am rescinding your `!protection insurance `0now.  You may buy ");
  Door_Print_Line(door, "  `0a new policy from me if you wish, later today, but your ");
  Door_Print_Line(door, "  `0coverage limit has been reached, so it is terminated.\" ");
  Door_Blank_Lines(door, 1);
}

}  // namespace murk
