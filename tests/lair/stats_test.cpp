/*
 * Plays the stats screens for prepared visits and compares what the caller sees with golden
 * screens, and for the asleep mark also with what is saved. The first three tests put players,
 * session flags and the lair's state in place and then call Screens_At_Pauses, which runs
 * everything at once, so later set-up would not show. The last test only supplies a table; the
 * shared path runner does the playing and comparing.
 */
#include "lair/stats.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/lord_host.hpp"
#include "lair/lair_state.hpp"
#include "support/event_paths.hpp"
#include "support/golden_screen.hpp"
#include "support/visit_fixture.hpp"
#include "support/vterm_screen.hpp"

namespace murk {
namespace {

using test::Lair_Visit;

// Shows both screens; returns them as a terminal shows them at each of their pauses.
std::vector<std::unique_ptr<test::Vterm_Screen>> Screens_At_Pauses(Lair_Visit& v) {
  // Comes before the screen runs, because the waits read back below are those met while
  // Stats_Screen is running.
  v.Note_Waits();
  Stats_Screen(v.session);
  std::vector<std::unique_ptr<test::Vterm_Screen>> screens;
  // Wait order is screen order, so element 0 is the first pause. Without a pause the vector is
  // empty, so callers must check its size before indexing.
  for (std::size_t wait = 0; wait < v.Waits(); ++wait)
    screens.push_back(v.Screen_At_Wait(wait));
  return screens;
}

// Records count from 0: Tess, the caller, is record 0, and her Married_To = 1 means Bob.
constexpr const char* Married_Players = R"([player]
Name = `%Sir Testalot
Real_Name = Tess Tester
Experience = 1234567
Level = 6
Hit_Points = 55
Hit_Max = 120
Forest_Fights = 12
Player_Fights = 2
Gold = 1234567
Bank = 7654321
Weapon_Num = 12
Weapon_Name = Huge Axe
Strength = 1500
Armour_Num = 3
Armour_Name = Bronze Armour
Defense = 320
Charm = 42
Gems = 17
Lays = 9
Kids = 3
Class = 1
Horse = 1
Skill_Death_Knight = 40
Uses_Death_Knight = 2
Skill_Mystical = 5
Uses_Mystical = 1
Skill_Thieving = 0
Seen_Dragon = 5
Seen_Master = 5
High_Spirits = 1
Player_Kills = 1234
Games_Won = 2
Married_To = 1
[player]
Name = Bob the Brave
Real_Name = Bob Other
)";

TEST(Stats_Screen, Married_Player_With_A_Horse_And_A_Fairy) {
  Lair_Visit v({.players = Married_Players, .info = {.fairy = true}, .wishes_per_day = 3});
  Session& s = v.session;
  Lair(s).Horse_Status = 2;
  s.Spouse_Asleep = true;
  s.player.Visits_Today() = 2;
  s.player.Kids_Today() = 1;
  s.player.Vault_Visits() = 1;
  s.player.Wishes_Today() = 2;
  s.player.set_Conan_Paid(true);
  s.player.set_Corridor_Used(true);
  s.player.set_Garden_Used(true);
  s.player.set_Conan_Healed(true);
  const auto screens = Screens_At_Pauses(v);
  // ASSERT, not EXPECT: with fewer than two screens the indexing below would read past the end.
  ASSERT_EQ(screens.size(), 2u);
  test::Expect_Screen_Matches_Golden(*screens[0], "stats_married_horse_fairy");
  test::Expect_Screen_Matches_Golden(*screens[1], "stats_second_screen_married_horse_fairy");
}

// The three skills cover a level without uses (3 and 0), a level below zero (-1) and a level with
// uses left (12 and 4).
constexpr const char* Unmarried_Players = R"([player]
Name = Lady Vera
Real_Name = Vera Third
Sex = 5
Experience = 0
Level = 1
Hit_Points = 20
Hit_Max = 20
Gold = 0
Bank = 0
Weapon_Num = 3
Weapon_Name = Short Sword
Armour_Num = 10
Armour_Name = Chain Mail
Kids = 0
Class = 3
Horse = 0
Skill_Death_Knight = 3
Uses_Death_Knight = 0
Skill_Mystical = -1
Uses_Mystical = 0
Skill_Thieving = 12
Uses_Thieving = 4
Flirted_Inn = 5
Flirted_Player = 5
Bard_Sang = 5
Weird_Event = 5
)";

TEST(Stats_Screen, Unmarried_Player_With_A_Skill_Row_Left_Empty) {
  Lair_Visit v({.players = Unmarried_Players, .wishes_per_day = 0});
  Lair(v.session).Horse_Status = 4;  // no horse: nothing is said about one
  v.session.player.set_Fairy_Rescued(true);
  v.session.player.set_Hall_Used(true);
  v.session.player.set_Vault_Robbed(true);
  const auto screens = Screens_At_Pauses(v);
  ASSERT_EQ(screens.size(), 2u);
  test::Expect_Screen_Matches_Golden(*screens[0], "stats_unmarried_empty_skill");
  test::Expect_Screen_Matches_Golden(*screens[1], "stats_second_screen_unmarried_empty_skill");
}

// In these rows the player ends up asleep only if the OUT file says so, and a mark already set
// must be confirmed as well: marked, unconfirmed and asleep per OUT file still ends as false. An
// unmarked player needs no confirmation.
TEST(Stats_Screen, The_Asleep_Mark_Follows_The_Out_File_And_Is_Saved) {
  const struct {
    bool marked, confirmed, per_out_file;
    bool marked_after;
  } cases[] = {
      {true, false, false, false},  // marked, but no OUT file says so
      {true, false, true, false},   // the mark was never confirmed at start-up
      {true, true, true, true},     {true, true, false, false},
      {false, false, true, true},  // the OUT file says so
      {false, false, false, false},
  };
  for (const auto& c : cases) {
    // Three digits name the row: 101 is marked, unconfirmed, asleep per OUT file.
    SCOPED_TRACE(std::to_string(c.marked) + std::to_string(c.confirmed) +
                 std::to_string(c.per_out_file));
    Lair_Visit v;
    v.session.player.set_Asleep_In_Inn(c.marked);
    v.session.Sleep_Confirmed = c.confirmed;
    v.session.Asleep_Per_Out_File = c.per_out_file;
    const auto screens = Screens_At_Pauses(v);
    ASSERT_FALSE(screens.empty());
    EXPECT_TRUE(screens[0]->Contains(c.marked_after ? "Inn Room Status: Asleep"
                                                    : "Inn Room Status: Not in Inn"));
    // The saved record and the session's copy are checked apart, since one could be corrected and
    // the other left stale.
    EXPECT_EQ(v.Module_Record(0).Asleep_In_Inn(), c.marked_after);
    EXPECT_EQ(v.session.player.Asleep_In_Inn(), c.marked_after);
  }
}

TEST(Stats_Screen, Every_Way_Through_Shows_Its_Screens) {
  // What the screen says of the horse at each point of a visit, and of an awake spouse.
  const auto riding_to_alec = [](Session& session) { Lair(session).Horse_Status = 1; };
  // All three flags are needed: by the rule of the test above, a mark without confirmation or
  // without the OUT file is cleared, and the player would not count as asleep.
  const auto asleep_in_the_stable = [](Session& session) {
    Lair(session).Horse_Status = 3;
    session.player.set_Asleep_In_Inn(true);
    session.Sleep_Confirmed = true;
    session.Asleep_Per_Out_File = true;
  };
  const auto riding_home = [](Session& session) { Lair(session).Horse_Status = 4; };
  const auto ghost_rides_home = [](Session& session) { Lair(session).Horse_Status = 5; };
  // Tess's own fields come first; the [player] line ends her record and starts Bob's, so anything
  // added for her belongs before it.
  const std::string married =
      "Class = 2\nMarried_To = 1\n[player]\nName = Bob\nReal_Name = Bob Other\n";
  const test::Event_Path paths[] = {
      // golden, what runs, Tess's LORD fields, her module record's fields, keys, seed, set-up
      {"stats_riding_to_alec", Stats_Screen, "Horse = 1\n", "", "", 1, nullptr, riding_to_alec},
      {"stats_asleep_horse_in_the_stable", Stats_Screen, "Horse = 1\n", "", "", 1, nullptr,
       asleep_in_the_stable},
      {"stats_riding_home", Stats_Screen, "Horse = 1\n", "", "", 1, nullptr, riding_home},
      {"stats_ghost_rides_home", Stats_Screen, "Horse = 1\n", "", "", 1, nullptr, ghost_rides_home},
      {"stats_married_spouse_awake", Stats_Screen, married},
  };
  test::Expect_Paths_Match_Goldens(paths);
}

}  // namespace
}  // namespace murk
