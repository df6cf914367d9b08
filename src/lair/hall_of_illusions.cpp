/*
 * Plays a visit to a hidden hallway, where the player can run away, chat at the door or pay for
 * the vault codes with a night that ends badly. Control runs from Hall_Of_Illusions through
 * Hall_Door to Vault_Codes_Offer. There Settle_Hall_Night changes and stores the player's records
 * in one go and returns a Hall_Night, and the Show functions then tell the story from that result.
 * Paying is what uses up the day's visit, so the entry check and the knock both test the mark that
 * the settling sets. Whether Conan was paid earlier, kept in the lair's state, decides between
 * rescue and execution.
 */
#include "lair/hall_of_illusions.hpp"

#include <string>

#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "core/rules.hpp"
#include "lair/atm.hpp"
#include "lair/conan.hpp"
#include "lair/lair_menu.hpp"
#include "lair/lair_state.hpp"
#include "lair/rescue.hpp"
#include "lair/vault.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// The words of the hall that depend on who knocks: Leland's wife opens to a man, Leland to a
// woman.
struct Hall_Words {
  const char* title;        // how the player addresses the one at the door
  const char* noun;         // what the one at the door is
  const char* pronoun;      // he or she, of the one at the door
  const char* object;       // him or her
  const char* possessive;   // His or Her
  const char* partner;      // who gives the codes
  const char* walker;       // who walks in on them
  const char* spouse_word;  // what the partner is to the walker
  const char* walker_pronoun;
  const char* warning;  // whom Conan tells the player to keep away from
};

// Both tables are filled by position, and as the fields are all plain strings, the compiler would
// not notice two of them swapped. A new or moved field has to be changed in the struct and in both
// tables together.
constexpr Hall_Words For_Female_Player = {
    "Warrior", "man",           "he",      "him", "His",
    "Leland",  "Leland's wife", "husband", "she", "her husband"};
constexpr Hall_Words For_Male_Player = {"Lady",          "woman",  "she",  "her", "Her",
                                        "Leland's wife", "Leland", "wife", "he",  "his wife"};

// The tables are named after the player, not the one at the door. They last as long as the
// program, so the reference can be passed down through the whole scene.
const Hall_Words& Words_For(const Session& session) {
  return session.Is_Female ? For_Female_Player : For_Male_Player;
}

// This only shows the letters. The keys accepted are given separately to Event_Choice, so the two
// strings have to be kept the same at each call.
std::string Choice_Line(const Hall_Words& words, const char* options) {
  return std::string("  `0Talking to the `%") + words.title + ":  `%(`![`0Options: `$" + options +
         "`!]`%)";
}

// What the price of the codes brings: the night and the potion, then, when Leland or his wife
// walks in, Conan's rescue with a beating, or the execution. It is all worked out, applied and
// stored with its news when the player pays, before the first pause of the scene, so hanging up
// in one keeps the night without escaping what follows, and loses nothing either.
struct Hall_Night {
  std::int32_t lay = 0;
  // What was really gained, after the cap, so the scene reports the same figure that the records
  // got.
  std::int32_t charm = 0;
  // Chooses which of the two endings is shown. The fields of the other ending keep their defaults.
  bool rescued = false;                 // under Conan's protection
  std::int16_t beating = 0;             // rescued: the hit points the guards beat out
  std::int16_t hit_points_after = 0;    // rescued: what the beating left
  // Left at its default when the player is at full hit points after the beating, as no healing is
  // settled then.
  Conan_Healing healing;                // rescued
  Fairy_Help fairy = Fairy_Help::None;  // executed
  Experience_Loss experience{};         // executed, and no fairy saved the player
  Guards_Haul haul;                     // executed, and no fairy saved the player
};

// Applies the whole outcome without printing a word to the player. The order matters: the gains
// are stored first and stand in either ending, then one branch settles the rescue and the other
// the death. Call it once per paid night, since each call would add the gains and the punishment
// again.
Hall_Night Settle_Hall_Night(Session& session) {
  Lord_Player& lord = session.lord;
  Player_Record& player = session.player;
  Hall_Night night;
  // Set before the first save below, so the visit counts as used even if the session ends during
  // the scene.
  player.set_Hall_Used(true);
  // Like every stat change, the night and the potion stop at the 16-bit stats' cap.
  night.lay = Bounded_Change(lord.Lays(), 1, Stat_Cap, 0, Add_Capped);
  lord.Lays() += night.lay;
  // The day's counts take the amounts really gained, so a stat already at its cap adds nothing to
  // them either.
  Count_Up(player.Lays_Today(), night.lay);
  night.charm =
      Bounded_Change(lord.Charm(), Hall_Charm_Bonus(lord.Level()), Stat_Cap, 0, Add_Capped);
  lord.Charm() += night.charm;
  player.Charm_Today() += night.charm;
  // Two records are involved: the LORD player holds lays and charm, and the module's own record
  // holds the mark and the day's counts. Both are written before the ending is settled.
  Store_Lord_Player_On(session);
  Save_Player_Record(session);

  if (Lair(session).Conan_Paid_Earlier) {
    night.rescued = true;
    // Worked out from the hit points before the loss. With 57 of them the beating is 57 / 10 * 4 =
    // 20, which leaves 37; a player with hit points left cannot be killed here, as the loss is at
    // most 40%.
    night.beating = static_cast<std::int16_t>(Hall_Beating_Loss(lord.Hit_Points()));
    lord.Hit_Points() -= night.beating;
    // Noted before the healing below, which may change the hit points; the scene first tells what
    // the beating left and then shows the healing.
    night.hit_points_after = lord.Hit_Points();
    Store_Lord_Player_On(session);
    if (lord.Hit_Points() < lord.Hit_Max()) night.healing = Settle_Conan_Heal(session);
    Write_News(session,
               "  `0" + lord.Name() + " `%got caught in `!Adultery `%over at `#Murkhollow`%!",
               "  `%The warrior was rescued by `#Conan `%from the nasty situation.");
    // Leaving here keeps the rescued player clear of the death settled below.
    return night;
  }
  Lair(session).Killed_In_Lair = true;
  // The death is stored before the fairy is asked, so she deals with a player who is already dead
  // in the record.
  lord.Hit_Points() = 0;
  lord.Dead() = Lord_Yes;
  Store_Lord_Player_On(session);
  night.fairy = Settle_Fairy_At_Death(session);
  // A player the fairy saves loses no experience, gold or gems here, and no execution goes into
  // the news. The rescued flag stays false, as it stands for Conan alone, so the scene still goes
  // through Show_Execution.
  if (night.fairy == Fairy_Help::Rescue) return night;
  // Hall_Death_Loss gives a positive amount, so it is negated to make the change a loss. The
  // result is kept for the scene to report.
  night.experience = Take_Experience(session, -Hall_Death_Loss(lord.Experience()));
  night.haul = Guards_Take_Half(session);
  // Stored again, since the experience and the guards' share were taken after the last store.
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  Write_News(session, "  `0" + lord.Name() + " `%was `@KILLED `%over at `#\"Murkhollow`2!\" ",
             "  `0The `%" + session.Class_Word +
                 " `0was executed for `#Adultery `0at `%Leland's orders! ");
  return night;
}

// Tells the rescue from figures already settled. The beating and what it left come first and the
// healing after, in the order they were applied, so the numbers on screen follow from one another.
void Show_Conan_Hall_Rescue(Session& session, const Hall_Words& words, const Hall_Night& night) {
  Terminal& door = session.door;
  Door_Print_Line(door,
                  "  `0As you are dragged down the `!Hallway, `0your health suffers `@badly, ");
  Door_Print_Line(door, "  `0as other guards punch and kick your body for several minutes.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "     `#YOUR `0HIT-POINTS `#GO DOWN `$" + Format_Commas(night.beating) +
                            " `#POINTS`%!!");
  Door_Print_Line(door, "     `!You only have `$" + Format_Commas(night.hit_points_after) +
                            " `%Hit-points `!now.");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Door_Print_Line(door, "  `$Conan `0bursts in, knocks the guards out, and unties you from the");
  Door_Print_Line(door, "  `0rack.  He hands back your clothes, your armour and your weapon.");
  Door_Print_Line(door, std::string("    `#\"I had a word with `%") + words.walker +
                            "`#.  Keep your mouth shut, and you will");
  Door_Print_Line(door, std::string("    `#be all right.  `!Now Go`%!  `#And stay away from `%") +
                            words.warning + "`0!`#\" ");
  Door_Blank_Lines(door, 1);
  Show_Conan_Heal(session, night.healing);
  Door_Print_Line(door, "  `!You are relieved that he rescued you, and thank him. ");
  // Extra lines for a female player; both paths go on to the same closing lines.
  if (session.Is_Female) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `!You throw your arms around `$Conan's `!neck, and give the big man a");
    Door_Print_Line(door, "  `!long, wet kiss.  For once, the `$Large Man `!is speechless!");
    Door_Blank_Lines(door, 1);
  }
  Door_Print_Line(door, "  `!Then you quickly get out of the `#Hall of Illusion`%!!");
  Door_Blank_Lines(door, 1);
}

// Must not return: Vault_Codes_Offer relies on that to keep the rescue from being shown after an
// execution. The promise is kept by the last call, Leave_Lair, so nothing may be put in its place
// that comes back.
[[noreturn]] void Show_Execution(Session& session, const Hall_Night& night) {
  Terminal& door = session.door;
  door.Door_Delay(2000);
  Door_Print_Line(door,
                  "  `0When you wake up, you are tied to the rack in the `#Detaining Room`0.");
  Door_Print_Line(door, "  `0The guards turn the wheel, slowly, again and again, until your bones");
  Door_Print_Line(door, "  `0crack and your screams echo through the whole `#Lair `%...");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `@Your spirit leaves your bleeding corpse.  You are `%DEAD!!");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  // Shown before the losses, since those were settled only for a player the fairy did not save.
  Show_Fairy_At_Death(session, night.fairy);
  door.Door_Delay(2000);
  Show_Experience_Loss(session, night.experience);
  Door_Print_Line(door, "    `#Your `0Hit-Points `#drop all the way to `%Zero! ");
  // The spacing is wanted only when the guards took something; with neither gold nor gems the
  // blank line is left out.
  if (night.haul.gold || night.haul.gems) Door_Blank_Lines(door, 1);
  Door_More(door);
  Show_Guards_Haul(door, night.haul);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `@DEATH `0claims you `%-- `0as your spirit cries out for help `6....");
  Door_Print_Line(door, "  `0But no one comes to your rescue as things go totally dark! ");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Leave_Lair(session, Leaving::Died);
}

// Nothing is changed until the player says yes. A refusal returns with the hall still unused, so
// the player can come back and pay later the same day.
void Vault_Codes_Offer(Session& session, const Hall_Words& words) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  const std::string pronoun = words.pronoun;
  Door_Title(door, "  `#Vault codes???");
  Door_Print_Line(door, "  `!\"You know the vault codes?\", `%you inquire.  `0\"Yes, but they ");
  Door_Print_Line(door, "  `0come at a price!\", `%" + pronoun + " states in a seductive tone. ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Knowing that the vault is full of `$Gold and Gems, `!you ask, ");
  Door_Print_Line(door, std::string("  `#\"At what price?\"  `%") + words.possessive +
                            " reply is, `0\"I get what I want, and ");
  Door_Print_Line(door, "  `0you get what you want!\" ");
  Door_Blank_Lines(door, 1);
  Door_Print(door, "   `!Pay the price? `0[`$y`#/`$N`0] `#");
  const bool pay = Door_Yes_No(door);
  Door_Print_Line(door, pay ? "`$Yes" : "`#No");
  door.Door_Delay(1500);
  Door_Blank_Lines(door, 1);
  Door_More(door);
  if (!pay) {
    Door_Print_Line(door, "  `#\"Have it your way!  Try and get the codes without my ");
    Door_Print_Line(door, "  help!\", `%" + pronoun + " says.");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }

  // From here on the outcome is fixed and stored; the rest of the function only reads it. Anything
  // that changes the player belongs in Settle_Hall_Night, or hanging up at a pause could skip it.
  const Hall_Night night = Settle_Hall_Night(session);
  Door_Title(door, std::string("  `#Sleeping with `!") + words.partner + "`% ...");
  Door_Print_Line(door, std::string("  `0You completely seduce ") + words.object +
                            " because of greed `%- `0and red-hot desire! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0During your long session of passion, " + pronoun + " whispers ");
  Door_Print_Line(door, "  `0these `%three numbers `0in your ear `%...");
  Door_Blank_Lines(door, 1);
  // The codes come from the lair's state, not from the night's result, and are shown to the player
  // who paid whichever ending follows.
  Door_Print_Line(door, "`$          " + Vault_Codes_Text(Lair(session).Vault_Codes));
  Door_Blank_Lines(door, 1);
  door.Door_Delay(3000);
  Door_Print_Line(door, "    `!You get `#LAID `!extremely well`%!!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "      `0You `!GAIN `$ONE `0Lay point, `!" + lord.Name() + "`%!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(
      door, "  `!Out of gratitude, for your great love-making skills, `%" + pronoun + " `!grants ");
  Door_Print_Line(door, "  `!you something extra `%... `!Some very special `$Love Potion`%!! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%As you drink the potion, you feel your charisma increase`0! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `$You `0GAIN `$" + Format_Commas(night.charm) + " `!Charm Points`0!!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Then you both return to enjoying red-hot passion again.");
  Door_More(door);

  const std::string walker = words.walker_pronoun;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, std::string("  `0Just then, `#") + words.walker +
                            " `0walks in, and catches you in mid-stroke`0!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, std::string("    `@\"How dare you sleep with my `!") + words.spouse_word +
                            "!`#\", `%" + walker + " screams.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(
      door, "  `0In a fit of rage against your `@adultery, `!" + walker + " `0sentences you to ");
  Door_Print_Line(door, "  `0die on the rack`#!  `0A guard knocks you unconscious, and grabs ");
  Door_Print_Line(door,
                  "  `0you by your feet.  He drags you down the `!Hallway of Illusion `%... ");
  Door_Blank_Lines(door, 1);
  door.Door_Delay(2000);
  // No else is needed, because Show_Execution does not return. The lines below are reached by a
  // rescued player alone.
  if (!night.rescued) Show_Execution(session, night);
  Show_Conan_Hall_Rescue(session, words, night);
  Door_More(door);
}

// Offers small talk or the question about the codes. Small talk leaves the day's mark alone, so it
// can be repeated, while the codes lead on to the offer that may set it.
void Hall_Door(Session& session, const Hall_Words& words) {
  Terminal& door = session.door;
  const std::string pronoun = words.pronoun;
  Door_Title(door, std::string("  `#Talking to the `0") + words.title + " `3...");
  Door_Print_Line(door, std::string("  `%The door is answered by a ") + words.noun +
                            " `%dressed in silk lingerie.");
  Door_Print_Line(door, "  `0\"Well hello there!  Are you new in town, or just some fool ");
  Door_Print_Line(
      door, "  `0trying to pry the vault codes out of me?\", `%" + pronoun + " `%questions you.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `$(`@I`$)`%'m just visiting");
  Door_Print_Line(door, "    `$(`@V`$)`%ault codes?  Do you know them?");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, Choice_Line(words, "IV"));
  const char choice = Event_Choice(session, "IV");
  door.Door_Delay(1500);
  // Anything but V is taken as just visiting, the harmless way out.
  if (choice == 'V') {
    Vault_Codes_Offer(session, words);
    return;
  }
  Door_Title(door, "  `#Just visiting...");
  Door_Print_Line(door, "  `!\"I'm just visiting for the day.  I ran into `0Alec `!and he ");
  Door_Print_Line(door, std::string("  `!invited me in for a visit,\" `%you explain to ") +
                            words.object + ".\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "  `!Disappointed, " + pronoun + " says, `0\"That's too bad, I sure would like ");
  Door_Print_Line(door, "  `0some company tonight.  Come back some other time, when you are");
  Door_Print_Line(door, "  `0in the mood for a little more fun!\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Reluctantly, you say goodbye and leave the `0Garden.");
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

}  // namespace

// Reads the mark without setting it, and tells the player why when the answer is false. A player
// who ran away, chatted or refused the price earlier today still gets true.
bool Hall_Entry_Check(Session& session) {
  if (!session.player.Hall_Used()) return true;
  Terminal& door = session.door;
  Door_Title(door, "  `#Whoa! Scary!");
  Door_Print_Line(door, "  `!That `0Hall of Illusion `!place is spooky! ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!You better wait until tomorrow, to visit there again!");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  return false;
}

void Hall_Of_Illusions(Session& session) {
  Terminal& door = session.door;
  const Hall_Words& words = Words_For(session);
  Door_Title(door, "  `#Hall of Illusions");
  Door_Print_Line(door, "  `0As you wander around the `#Lair`0, you notice a hallway that you had");
  Door_Print_Line(door, "  `0never seen before.  Its walls shimmer and change their colour as");
  Door_Print_Line(door, "  `0you look at them, as if they were not really there.  Curious, you");
  Door_Print_Line(door, "  `0step inside, and follow the hallway deeper and deeper into the");
  Door_Print_Line(door, "  `0mountain.  The air grows warm, and smells of perfume.  At the end of");
  Door_Print_Line(door, "  `0the hall, you see a door. You choose to `%...");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `$(`@K`$)   `0- `%Knock on the door");
  Door_Print_Line(door, "    `$(`@R,Q`$) `0- `%Run away like a scared rat");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, Choice_Line(words, "KRQ"));
  const char choice = Event_Choice(session, "KRQ");
  door.Door_Delay(1500);
  // R and Q are two keys for the same answer, so the test is for K and everything else runs away.
  // This path costs nothing and leaves the visit open.
  if (choice != 'K') {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  You always have been a chicken, haven't you?");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }
  // Tested again here, so a caller that did not go through Hall_Entry_Check still cannot give the
  // player a second paid night in one day.
  if (!session.player.Hall_Used()) {
    Hall_Door(session, words);
    return;
  }
  Door_Blank_Lines(door, 2);
  Door_Print_Line(door, "  `0You have already visited the `!Hallway `0earlier today.");
  Door_Print_Line(door, "  `0Go try something else in `!The Lair.");
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

// Five points a level, except that level 1 gets 10 instead of 5. Levels 1 and 2 therefore both
// give 10, level 3 gives 15 and level 12 gives 60.
std::int32_t Hall_Charm_Bonus(int level) {
  return level == 1 ? 10 : level * 5;
}

// Divides first, so the loss goes in steps of 4 for each full ten hit points: 99 gives 9 * 4 = 36,
// and fewer than 10 gives no loss. The order also keeps the product from overflowing.
std::int32_t Hall_Beating_Loss(std::int32_t hit_points) {
  return hit_points / 10 * 4;
}

// A tenth of the experience, with an exact half going to the even number: 1,235 is 123.5 and gives
// 124, while 1,245 is 124.5 and gives 124 as well. A tenth of a 32-bit value fits the cast back.
std::int32_t Hall_Death_Loss(std::int32_t experience) {
  return static_cast<std::int32_t>(Round_Half_Even(experience, 10, 100));
}

}  // namespace murk
