/*
 * Brings LORD stats that are outside their valid range back into it, in the session's copy of the
 * player's record and then in the stored one. One pass handles negative values and the next those
 * above their caps. Within a pass every repair goes through a Repair_Pass, which tells the caller
 * and counts it; a count above zero at the end leads to a store, a summary and a pause. A pass
 * that finds nothing stores nothing and shows nothing. The level is repaired first, because many
 * replacement values are multiples of it.
 */
#include "core/stat_repair.hpp"

#include <string>

#include "core/lord_host.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// The 16-bit product the repairs use, as the record's 16-bit arithmetic gives it.
std::int16_t times(std::int16_t level, int factor) {
  // The product is formed as an int and then cut to 16 bits. For levels 1 to 12 nothing is lost:
  // the largest product used is 12 * 200 = 2400.
  return static_cast<std::int16_t>(level * factor);
}

// Lives for one pass. Printing and counting are one step, so the number in the closing summary
// equals the number of notices the caller saw.
class Repair_Pass {
 public:
  explicit Repair_Pass(Session& session) : session_(session) {}
  void Notice(const std::string& text) {
    Door_Print_Line(session_.door, text);
    ++count_;
  }
  // Gives the caller time to read between groups of notices. The count is not reset, so after a
  // first repair each later call in the same pass waits as well, even if its own group had none.
  void Wait_If_Repaired() {
    if (count_ > 0) session_.door.Door_Delay(1500);
  }
  int Count() const { return count_; }

 private:
  Session& session_;
  int count_ = 0;
};

}  // namespace

void Repair_Negative(Session& session) {
  Lord_Player& lord = session.lord;
  Repair_Pass pass(session);
  if (lord.Level() < 0) {
    lord.Level() = 1;
    // Zero needs its own repair: it is not negative, but it would turn every replacement value
    // derived from the level into 0.
    pass.Notice("  `@NOTICE:  `!Repaired Negative `0Game Level.  `!RESET to `0Level `$1. ");
  } else if (lord.Level() == 0) {
    lord.Level() = 1;
    pass.Notice("  `@NOTICE:  `!Your `0Game Level `!was set to `%Zero.  `!RESET to `0Level `$1.");
  }
  // Copied only now, after the repair above, so the values below use a level of at least 1. At
  // level 5, negative hit points become 50, defense 60, gold in hand 1000 and experience 250.
  const std::int16_t level = lord.Level();
  // The field reference is passed by value but still writes to the player's record. Zero counts as
  // valid, so a player with 0 hit points is left alone.
  auto reset = [&](Field_Ref<std::int16_t> field, std::int16_t value, const char* what) {
    if (field >= 0) return;
    field = value;
    pass.Notice(std::string("  `@NOTICE:  `!Repaired Negative `0") + what + ".  `!RESET to `$" +
                std::to_string(value) + ". ");
  };
  auto reset_money = [&](Field_Ref<std::int32_t> field, std::int32_t value, const char* what,
                         const char* unit) {
    if (field >= 0) return;
    field = value;
    pass.Notice(std::string("  `@NOTICE:  `!Repaired Negative `0") + what + " `!RESET to `$" +
                Format_Commas(value) + " `!" + unit + ". ");
  };
  reset(lord.Hit_Points(), times(level, 10), "Hit-Points");
  reset(lord.Hit_Max(), times(level, 10), "Max Hit-Points");
  reset(lord.Strength(), times(level, 10), "Strength Points");
  reset(lord.Charm(), times(level, 10), "Charm Points");
  reset(lord.Defense(), times(level, 12), "Defense Points");
  reset_money(lord.Gold(), times(level, 200), "Gold in Hand.", "Coins");
  reset_money(lord.Bank(), times(level, 200), "Gold in Bank.", "Coins");
  reset_money(lord.Experience(), times(level, 50), "Exp. Points.", "Points");
  if (lord.Forest_Fights() < 0) {
    lord.Forest_Fights() = times(level, 4);
    pass.Notice("  `@NOTICE:  `!Repaired Negative `0Forest Fights. Points. `!RESET to `$" +
                std::to_string(times(level, 4)) + ". ");
  }
  pass.Wait_If_Repaired();
  if (lord.Player_Fights() < 0) {
    lord.Player_Fights() = times(level, 2);
    pass.Notice("  `@NOTICE:  `!Repaired Negative `0Player Fights. `!RESET to `$" +
                std::to_string(times(level, 2)) + ". ");
  }
  // For counters and item numbers, where the level gives no sensible replacement.
  auto zero = [&](Field_Ref<std::int16_t> field, const char* what) {
    if (field >= 0) return;
    field = 0;
    pass.Notice(std::string("  `@NOTICE:  `!RESET Negative `0") + what + " `!to `0Zero.");
  };
  zero(lord.Player_Kills(), "Player Kills");
  zero(lord.Lays(), "Lay Points");
  zero(lord.Kids(), "Kids");
  zero(lord.Games_Won(), "Games Won");
  if (lord.Gems() < 0) {
    lord.Gems() = 10;
    pass.Notice("  `@NOTICE:  `!RESET Negative `0Gems `!to `$10 `0Gems.");
  }
  zero(lord.Armour_Num(), "Armour Number");
  zero(lord.Weapon_Num(), "Weapon Number");
  // The skill fields are 8 bits wide, so they need their own helper. Negative skill points go to
  // 0, but negative uses go to 1.
  auto skill = [&](Field_Ref<std::int8_t> field, std::int8_t value, const char* what,
                   const char* to) {
    if (field >= 0) return;
    field = value;
    pass.Notice(std::string("  `@NOTICE:  `!RESET Negative `0") + what + " `!to " + to);
  };
  skill(lord.Skill_Death_Knight(), 0, "Death Knight `%Skill Points", "`0Zero.");
  skill(lord.Skill_Mystical(), 0, "Mystical `%Skill Points", "`0Zero.");
  pass.Wait_If_Repaired();
  skill(lord.Skill_Thieving(), 0, "Thieving `%Skill Points", "`0Zero.");
  skill(lord.Uses_Death_Knight(), 1, "Death Knight `%Skill Use Points", "`$1.");
  skill(lord.Uses_Mystical(), 1, "Mystical `%Skill Use Points", "`$1.");
  skill(lord.Uses_Thieving(), 1, "Thieving `%Skill Use Points", "`$1.");

  if (pass.Count() == 0) return;
  // Stored before the summary and its delay, so a caller who hangs up while reading them already
  // has the repaired record on disk.
  Store_Lord_Player_On(session);
  Terminal& door = session.door;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Finished repairing any negative `@LORD `0Stats that you had");
  Door_Print_Line(door,
                  "  `0today.  Fixed `$" + std::to_string(pass.Count()) + " `!invalid Stats.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Returning to normal IGM operations in `$3 `0seconds.");
  Door_Blank_Lines(door, 1);
  session.door.Door_Delay(3000);
}

void Repair_Over_Range(Session& session) {
  Lord_Player& lord = session.lord;
  Repair_Pass pass(session);
  // Level 12 is the highest in LORD.
  if (lord.Level() > 12) {
    lord.Level() = 12;
    pass.Notice("  `@NOTICE:  `!Repaired Over-Range `0Game Level. `!RESET to `0Level `$12. ");
  }
  // The cap lies below the 32-bit maximum of 2,147,483,647, so amounts between the two can occur
  // and are cut here. The notice spells the amount out, so it must change along with Max_Gold.
  auto two_billion = [&](Field_Ref<std::int32_t> field, const char* what, const char* unit) {
    if (field <= Max_Gold) return;
    field = Max_Gold;
    pass.Notice(std::string("  `@NOTICE:  `!Repaired Over-Range `0") + what +
                " `!RESET to `$Two Billion `!" + unit + ". ");
  };
  two_billion(lord.Gold(), "Gold in Hand.", "Coins");
  two_billion(lord.Bank(), "Gold in Bank.", "Coins");
  two_billion(lord.Experience(), "Exp. Points.", "Points");
  auto fifteen = [&](Field_Ref<std::int16_t> field, const char* what) {
    if (field <= 15) return;
    field = 15;
    pass.Notice(std::string("  `@NOTICE:  `!RESET Over-Range `0") + what + " `!to `$15.");
  };
  fifteen(lord.Armour_Num(), "Armour Number");
  fifteen(lord.Weapon_Num(), "Weapon Number");
  // An 8-bit field holds at most 127, so this catches 101 to 127. It serves both skill points and,
  // further down, skill uses, whose cap in rules.hpp is also 100.
  auto hundred = [&](Field_Ref<std::int8_t> field, const char* what) {
    if (field <= 100) return;
    field = 100;
    pass.Notice(std::string("  `@NOTICE:  `!RESET Over-Range `0") + what + " `!to `$100.");
  };
  hundred(lord.Skill_Death_Knight(), "Death Knight `%Skill Points");
  hundred(lord.Skill_Mystical(), "Mystical `%Skill Points");
  hundred(lord.Skill_Thieving(), "Thieving `%Skill Points");
  // Catches 32001 to 32767, the top of the 16-bit range. The figure equals Stat_Cap in rules.hpp
  // but is written out here and again in the notice, so a new cap has to be entered in all of
  // these places.
  auto cap = [&](Field_Ref<std::int16_t> field, const char* what) {
    if (field <= 32000) return;
    field = 32000;
    pass.Notice(std::string("  `@NOTICE:  `!RESET Over-Range `0") + what + " `!down to `$32,000.");
  };
  cap(lord.Hit_Points(), "Hit-Points");
  cap(lord.Hit_Max(), "Max Hit-Points");
  pass.Wait_If_Repaired();
  cap(lord.Forest_Fights(), "Forest Fights");
  cap(lord.Player_Fights(), "Player Fights");
  cap(lord.Defense(), "Defense Points");
  cap(lord.Strength(), "Strength Points");
  cap(lord.Charm(), "Charm Points");
  cap(lord.Gems(), "Gems");
  cap(lord.Lays(), "Lays");
  cap(lord.Games_Won(), "Games Won");
  cap(lord.Kids(), "Kids");
  cap(lord.Player_Kills(), "Player Kill Points");
  pass.Wait_If_Repaired();
  hundred(lord.Uses_Death_Knight(), "Death Knight `%Skill Use Points");
  hundred(lord.Uses_Mystical(), "Mystical `%Skill Use Points");
  hundred(lord.Uses_Thieving(), "Thieving `%Skill Use Points");
  pass.Wait_If_Repaired();

  // As in the negative pass, an unchanged record is not written, and a changed one is stored
  // before the long text below.
  if (pass.Count() == 0) return;
  Store_Lord_Player_On(session);
  Terminal& door = session.door;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Finished limited repair of any Over-Range `@LORD `0Stats that you ");
  Door_Print_Line(door,
                  "  `0had today.  Fixed `$" + std::to_string(pass.Count()) + " `!invalid Stats.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%This IGM only repairs these LORD stats if they have invalid values: ");
  Door_Print_Line(door, "    `!Experience, Gold stats, Skill Points stats, Armour Number, ");
  Door_Print_Line(door, "    `!Weapon Number, HitPoints, Max HitPoints, Forest Fights, Player ");
  Door_Print_Line(door, "    `!Fights, Defense Points, Strength Points, Charm Points, Gems, ");
  Door_Print_Line(door, "    `!Lays, Games Won, Kids, Game Level, and Player Kills.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Skill Use Points `%fields are not allowed to go over ");
  Door_Print_Line(door, "  `$100 `%points, as of `#Dec. 11, 2006. ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Returning to normal IGM operations in `$3 `0seconds.");
  Door_Blank_Lines(door, 1);
  session.door.Door_Delay(3000);
}

// The passes count and store separately, so a record with both kinds of bad value is stored twice
// and the caller sees two summaries.
void Repair_Stats(Session& session) {
  Repair_Negative(session);
  Repair_Over_Range(session);
}

}  // namespace murk
