/*
 * Draws two screens about the player, the main figures and then the marks of the day, from LORD's
 * record, the Lair's own record and the session. It is not display alone: before drawing, it looks
 * up the spouse's name and brings the asleep mark into line with the OUT file, storing the record.
 * Table rows go to fixed screen positions, while the sentences around them print wherever the
 * cursor was left. Adding or removing a line therefore means checking the row numbers that follow
 * it.
 */
#include "lair/stats.hpp"

#include <string>

#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "lair/lair_state.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// Falls on row 2 of the first screen and, because of the blank line above the title, on row 3 of
// the second; hence their tables start at rows 3 and 4.
constexpr const char* Rule_Line =
    "`#  `$=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";

std::string Commas(std::int32_t value) {
  return Format_Commas(value);
}
// Small numbers such as the 8-bit skill points widen to int here, so they print as digits and not
// as characters.
std::string Plain(int value) {
  return std::to_string(value);
}

// One row of a two-column screen: the left item from column 1, the right one at `right_column`.
void Row(Terminal& door, int row, const std::string& left, int right_column,
         const std::string& right) {
  // The cursor is placed again for the right item, so the length of the left one cannot shift it,
  // though a left item reaching past that column would be partly overwritten. The right item ends
  // the line, leaving the cursor on the next row for whatever prints there.
  Door_Goto(door, 1, row);
  Door_Print(door, left);
  Door_Goto(door, right_column, row);
  Door_Print_Line(door, right);
}

// A record marked asleep is believed only when the start-up found it so (or the inn just put the
// player to bed); otherwise the mark follows what the OUT file says.
void Match_Asleep_Mark(Session& session) {
  Player_Record& player = session.player;
  // Both marks are cleared together; with only the record's cleared, the next test would set it
  // again from the OUT file's.
  if (player.Asleep_In_Inn() && !session.Sleep_Confirmed) {
    player.set_Asleep_In_Inn(false);
    session.Asleep_Per_Out_File = false;
  }
  // After these two tests the record's mark equals Asleep_Per_Out_File: not asleep in the record
  // but asleep in the file becomes asleep, and a confirmed sleeper whom the file has awake becomes
  // awake.
  if (!player.Asleep_In_Inn() && session.Asleep_Per_Out_File) player.set_Asleep_In_Inn(true);
  if (player.Asleep_In_Inn() && !session.Asleep_Per_Out_File) player.set_Asleep_In_Inn(false);
  Save_Player_Record(session);
}

// Without the colour codes, item 5 gives "[5]   :" and item 12 gives "[12]  :", seven characters
// each. The labels passed in are of equal length too, which the alignment also needs.
std::string Weapon_Or_Armour(const char* label, std::int16_t number, const std::string& name) {
  // One blank less after two digits keeps the colons in line.
  return std::string("`0  ") + label + " `#[`!" + Plain(number) +
         (number > 9 ? "`#]  `%: `$" : "`#]   `%: `$") + name;
}

// Returns nullptr for 0 and for any number without a text, so the caller must test the result
// before printing it.
const char* Horse_Line(int horse_status) {
  switch (horse_status) {
    case 1:
      return "`0  You are riding a `!Horse, `0talking to `#Alec.";
    case 2:
      return "`0  Your `!Horse `0is eating Oats in the `@Lair's `0stable`0.";
    case 3:
      return "`0  You are asleep, and your `!horse `0is in the `@Lair's `0stable`0.";
    case 4:
      return "`0  You are riding a `!Horse, `0returning to `%Town. ";
    case 5:
      return "`0  Your `@ghost `0is taking your `!horse `0to your home.";
    default:
      return nullptr;
  }
}

// A skill is left out only when its points are negative and no uses remain; 0 points with 0 uses
// still gets its row. From 40 points on, the mastered note follows the number.
void Skill_Row(Terminal& door, int row, const char* label, std::int8_t points, std::int8_t uses) {
  if (points < 0 && uses <= 0) return;
  Door_Goto(door, 1, row);
  Door_Print(door, std::string(label) + Plain(points));
  if (points >= 40) Door_Print(door, " `0(`$MASTERED`0) ");
  Door_Goto(door, 42, row);
  Door_Print_Line(door, "`!Uses Today`#:  `0(`$" + Plain(uses) + "`0)");
}

// Both words are four characters wide, the blank after Yes included, so either one covers the same
// space.
const char* Flag(bool set) {
  return set ? "`!Yes " : "`%Nope";
}

// Takes the date from the caller, so both screens show the same one even if midnight passes while
// the first is being read.
void Special_Stats_Screen(Session& session, const std::string& date) {
  Terminal& door = session.door;
  const Lord_Player& lord = session.lord;
  const Player_Record& player = session.player;
  Door_Clear_Screen(door);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "`$    " + lord.Name() + "`%'s `!\"Special Stats\" `%...     `0" + date);
  Door_Print_Line(door, Rule_Line);
  Row(door, 4, std::string("`0  Seen Dragon? `%: ") + Flag(lord.Seen_Dragon() == Lord_Yes), 30,
      std::string("`0Seen Master?      `%: `!") + Flag(lord.Seen_Master() == Lord_Yes));
  Row(door, 5, std::string("`0  Flirt in Inn?`%: ") + Flag(lord.Flirted_Inn() == Lord_Yes), 30,
      std::string("`0Flirt with Player?`%: `!") + Flag(lord.Flirted_Player() == Lord_Yes));
  // High_Spirits counts as yes for any value but 0, while the other marks in this table must equal
  // Lord_Yes.
  Row(door, 6, std::string("`0  Did Bard Sing`%: ") + Flag(lord.Bard_Sang() == Lord_Yes), 30,
      std::string("`0In High Spirits?  `%: `!") + Flag(lord.High_Spirits() != 0));
  Row(door, 7, std::string("`0  Weird Event? `%: ") + Flag(lord.Weird_Event() == Lord_Yes), 30,
      "`0Player Kills      `%: `$" + Commas(lord.Player_Kills()));
  Row(door, 8, "`0  Games Won    `%: `$" + Commas(lord.Games_Won()), 30,
      "`0Vault Visits      `%: `$" + Plain(player.Vault_Visits()));
  Door_Blank_Lines(door, 1);
  if (player.Wishes_Today() > 0)
    Door_Print_Line(
        door, "  `0You have made `$" + Plain(player.Wishes_Today()) + " `%Wishes `0so far today.");
  else
    Door_Print_Line(door, "  `!You have `@NOT `!made any wishes today at the `0Wishing Well. ");
  Door_Print_Line(door, "  `%You are allowed to make `#" + Plain(session.config.Wishes_Per_Day) +
                            " `%Wishes per Day.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, player.Fairy_Rescued()
                            ? "  `!You were rescued from `@Death `!by your Fairy once today."
                            : "  `!Fairy Rescue from `@Death `!has `@NOT `!been used today.");
  Door_Print_Line(door, player.Conan_Paid()
                            ? "  `!You are under `$Conan's `0protection `!currently today."
                            : "  `!You do `@NOT `!have `$Conan's `0protection `!today.");
  Door_Print_Line(door, player.Corridor_Used()
                            ? "  `!You visited the `0Corridor `!earlier today."
                            : "  `!You have `@NOT `!visited the `0Corridor `!today.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, player.Hall_Used()
                            ? "  `!You have visited the `0Hall of Illusion `!at some time today."
                            : "  `!You have `@NOT `!visited the `0Hall of Illusion `!yet today.");
  Door_Print_Line(door, player.Garden_Used()
                            ? "  `!You visited the `0Gardens of Lust `!earlier today."
                            : "  `!You have `@NOT `!visited the `0Gardens of Lust `!today.");
  Door_Print_Line(door, player.Vault_Robbed()
                            ? "  `!You have successfully robbed the `0Vault `!today."
                            : "  `!You have `@NOT `!succeeded in robbing the `0Vault `!today.");
  Door_Print_Line(door,
                  player.Conan_Healed()
                      ? "  `!You have used your `0\"Healing by Conan\" `!privilege for today."
                      : "  `!Your `$\"Healing by Conan\" `!privilege has not been used today.");
  Door_Blank_Lines(door, 1);
}

}  // namespace

// The lookups come before any drawing, because the rows below use their results. The first screen
// then waits in Door_More before the special stats replace it.
void Stats_Screen(Session& session) {
  Terminal& door = session.door;
  Find_Spouse_Name(session);
  const std::string date = Date_Text(session.Now());
  // Has to run before the inn row is drawn, which shows the mark corrected here.
  Match_Asleep_Mark(session);
  const Lord_Player& lord = session.lord;
  const Player_Record& player = session.player;
  // A name of a single space stands for no spouse, so Find_Spouse_Name must have run before this
  // test.
  const bool married = session.Spouse_Name != " ";

  Door_Clear_Screen(door);
  Door_Print_Line(door, "`$    " + lord.Name() + "`%'s Stats ...     `0" + date);
  Door_Print_Line(door, Rule_Line);
  Row(door, 3, "`0  Experience   `%: `!" + Commas(lord.Experience()), 40,
      "`0Visits Today      `%: `0" + Plain(player.Visits_Today()) + " `%of `$" +
          Plain(session.config.Visits_Per_Day));
  Row(door, 4, "`0  Game Level   `%: `!" + Plain(lord.Level()), 40,
      "`0HitPoints         `%: `0" + Commas(lord.Hit_Points()) + "`% of `!" +
          Commas(lord.Hit_Max()));
  Row(door, 5, "`0  Forest Fights`%: `!" + Commas(lord.Forest_Fights()), 40,
      "`0Player Fights Left`%: `!" + Commas(lord.Player_Fights()));
  Row(door, 6, "`0  Gold in Hand `%: `!" + Commas(lord.Gold()), 40,
      "`0Gold In Bank      `%: `!" + Commas(lord.Bank()));
  Row(door, 7, Weapon_Or_Armour("Weapon", lord.Weapon_Num(), lord.Weapon_Name()), 40,
      "`0Strength          `%: `!" + Commas(lord.Strength()));
  Row(door, 8, Weapon_Or_Armour("Armour", lord.Armour_Num(), lord.Armour_Name()), 40,
      "`0Defense           `%: `!" + Commas(lord.Defense()));
  Row(door, 9, "`0  Charm        `%: `!" + Commas(lord.Charm()), 40,
      "`0Gems              `%: `!" + Commas(lord.Gems()));
  Row(door, 10, session.Is_Female ? "  `0Gender       `%: `!Female" : "  `0Gender       `%: `!Male",
      40, "`0Lays              `%: `!" + Commas(lord.Lays()));
  // Today's adoptions come from the Lair's record and the total of children from LORD's, so the
  // two sides are separate counts.
  Row(door, 11,
      player.Kids_Today() > 0 ? "`0  Adoptions    `%: `!" + Plain(player.Kids_Today()) + " `0Kids"
                              : std::string("`0  Adoptions    `%: `0None today"),
      40,
      lord.Kids() != 0 ? "`0Children          `%: `!" + Commas(lord.Kids()) + " `0Kids."
                       : std::string("`0Children          `%: `#None."));
  // The spouse's sleep is tested before the marriage, so a sleeping spouse shows as asleep
  // whatever the name holds.
  Row(door, 12,
      player.Asleep_In_Inn() ? "`0  Inn Room Status`%: `%Asleep"
                             : "`0  Inn Room Status`%: `!Not in Inn",
      40,
      session.Spouse_Asleep ? "`0Spouse's Inn Status`%:  `%Asleep"
      : married             ? "`0Spouse's Inn Status`%:  `!Not in Inn"
                            : "`0Spouse's Inn Status`%:  `!Not married");

  // A class other than 1 to 3 gives an empty name, and the sentence below then prints without a
  // skill.
  const char* interest = lord.Class() == 1   ? "`%Death Knight"
                         : lord.Class() == 2 ? "`%Mystical"
                         : lord.Class() == 3 ? "`%Thieving"
                                             : "";
  Door_Blank_Lines(door, 1);
  Door_Print_Line(
      door, std::string("`!  You are currently interested in the ") + interest + "`! Skills.");
  Door_Blank_Lines(door, 1);
  // The table ends on row 12, and the blank line, the sentence and another blank line fill rows 13
  // to 15, so the skills begin on row 16. A skill that is left out leaves its row empty, and the
  // others do not move up.
  Skill_Row(door, 16, "`!  Death Knight Skills`#: `$", lord.Skill_Death_Knight(),
            lord.Uses_Death_Knight());
  Skill_Row(door, 17, "`!      Mystical Skills`#: `$", lord.Skill_Mystical(), lord.Uses_Mystical());
  Skill_Row(door, 18, "`!      Thieving Skills`#: `$", lord.Skill_Thieving(), lord.Uses_Thieving());
  // The skill rows are fixed, so what follows starts below them even when the last is left empty.
  Door_Goto(door, 1, 19);

  Door_Blank_Lines(door, 1);
  // With the marriage, horse and fairy lines all present, they fill rows 20 to 22, the blank line
  // takes row 23 and Door_More comes on row 24. One more line here would push the prompt off a
  // 24-row screen.
  if (married) Door_Print_Line(door, "`0  You are married to `!" + session.Spouse_Name + "`0.");
  // Owning the horse is not enough: a status without a text prints no line, so no empty row
  // appears.
  if (lord.Horse() == 1) {
    if (const char* line = Horse_Line(Lair(session).Horse_Status)) Door_Print_Line(door, line);
  }
  if (session.info.Fairy)
    Door_Print_Line(door, "`0  You have a `#Fairy `0in your pocket `6-- `0taking a nap.");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Door_Print_Line(door, "  `0Displaying `$Special Stats Screen `0in `$3 `0seconds.");
  // Matches the 3 seconds named in the line above, so the two must be changed together. The pause
  // also gives time to read that line before the next screen clears it.
  door.Door_Delay(3000);
  Special_Stats_Screen(session, date);
  door.Door_Delay(2000);
  Door_More(door);
}

}  // namespace murk
