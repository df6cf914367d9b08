/*
 * Plays visits to the Hall of Illusions from scripted keys and checks the screens, the records and
 * what the run returns. The plain rules for charm, beating and death loss come first, and the
 * scenes after them count on the same numbers. A scene is set up in the session, where
 * Conan_Paid_Earlier decides between rescue and execution, and the keys K, V and Y then lead
 * through the door, the offer and the price. One test cuts that scene short in one pause after
 * another and compares what is stored with snapshots of an uncut run. The last compares whole
 * screens with goldens.
 */
#include "lair/hall_of_illusions.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/lord_host.hpp"
#include "lair/lair_menu.hpp"
#include "lair/lair_state.hpp"
#include "support/event_paths.hpp"
#include "support/visit_fixture.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

using test::Lair_Visit;

TEST(Hall_Rules, The_Potion_The_Beating_And_The_Execution) {
  const struct {
    // The bonus is 5 a level, but no less than 10: level 1 gets 10 instead of 5, level 2 comes to
    // 10 by itself, and level 12 gets 60.
    int level;
    std::int32_t charm;
  } potions[] = {{1, 10}, {2, 10}, {5, 25}, {12, 60}};
  for (const auto& potion : potions)
    EXPECT_EQ(Hall_Charm_Bonus(potion.level), potion.charm) << "level " << potion.level;
  // Four points are lost for each full ten the player has: 55 div 10 is 5, which costs 20, and 9
  // hit points hold no full ten and cost nothing.
  const struct {
    std::int32_t hit_points, loss;
  } beatings[] = {{9, 0}, {10, 4}, {55, 20}, {100, 40}};
  for (const auto& beating : beatings)
    EXPECT_EQ(Hall_Beating_Loss(beating.hit_points), beating.loss) << beating.hit_points;
  // The two halves pin the way of rounding: rounding up would give 101 for 1005, and cutting off
  // would give 101 for 1015.
  EXPECT_EQ(Hall_Death_Loss(1005), 100);  // 100.5 to the even 100
  EXPECT_EQ(Hall_Death_Loss(1015), 102);  // 101.5 to the even 102
}

TEST(Hall_Of_Illusions, The_Price_Is_Paid_And_The_Player_Caught_With_Words_For_Each_Sex) {
  const struct {
    // Sex and protection are crossed, so that both endings are seen by a man and by a woman, while
    // the levels take the charm bonus from its least, 10, to 60.
    bool female, is_protected;
    std::int16_t level;
    std::int16_t charm_bonus;
    // `partner` is who the player sleeps with and `walker` who comes in on them; `spouse` is the
    // partner as the walker calls them.
    const char *title, *noun, *partner, *walker, *spouse, *walker_pronoun, *warning;
  } cases[] = {
      {false, false, 1, 10, "Lady", "woman", "Leland's wife", "Leland", "wife", "he", "his wife"},
      {false, true, 12, 60, "Lady", "woman", "Leland's wife", "Leland", "wife", "he", "his wife"},
      {true, false, 12, 60, "Warrior", "man", "Leland", "Leland's wife", "husband", "she",
       "her husband"},
      {true, true, 2, 10, "Warrior", "man", "Leland", "Leland's wife", "husband", "she",
       "her husband"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.female ? "female" : "male") + (c.is_protected ? " protected" : "") +
                 " level " + std::to_string(c.level));
    Lair_Visit v({.keys = "KVY"});
    Lord_Player& lord = v.session.lord;
    v.session.Is_Female = c.female;
    // This flag picks the ending: with it set Conan rescues the player, without it the guards'
    // beating is replaced by the execution.
    Lair(v.session).Conan_Paid_Earlier = c.is_protected;
    lord.Level() = c.level;
    lord.Charm() = 100;
    lord.Lays() = 3;
    // 95 of 100 tells the steps apart: the beating leaves 59, and the healing must then reach 100,
    // not just give back the 95.
    lord.Hit_Points() = 95;
    lord.Hit_Max() = 100;
    // Odd amounts show which way a half falls: of 101 gold 50 are lost and 51 kept, of 11 gems 5
    // are lost and 6 kept.
    lord.Gold() = 101;
    lord.Gems() = 11;
    lord.Experience() = 1015;
    // The execution ends the run with true; after a rescue the hall returns to its caller and Run
    // gives false.
    EXPECT_EQ(v.Run(Hall_Of_Illusions), !c.is_protected);

    EXPECT_TRUE(v.Shows(std::string("Talking to the ") + c.title + ":  ([Options: KRQ])"));
    EXPECT_TRUE(
        v.Shows(std::string("The door is answered by a ") + c.noun + " dressed in silk lingerie."));
    EXPECT_TRUE(v.Shows(std::string("Sleeping with ") + c.partner + " ..."));
    EXPECT_TRUE(v.Shows("\n          07 42 00\n"));
    EXPECT_TRUE(v.Shows("You GAIN " + std::to_string(c.charm_bonus) + " Charm Points!!"));
    EXPECT_TRUE(v.Shows(std::string("Just then, ") + c.walker + " walks in"));
    EXPECT_TRUE(v.Shows(std::string("\"How dare you sleep with my ") + c.spouse + "!\", " +
                        c.walker_pronoun + " screams."));

    // The results are taken from player 0's records through the fixture, not from the session's
    // fields that were set above.
    const Lord_Player after = v.Lord_Record(0);
    const Player_Record record = v.Module_Record(0);
    EXPECT_TRUE(record.Hall_Used());
    // The totals go on from the 3 lays and 100 charm set above, today's counters from zero, so
    // that one night shows as 4 in the total and 1 for today.
    EXPECT_EQ(after.Lays(), 4);
    EXPECT_EQ(record.Lays_Today(), 1);
    EXPECT_EQ(after.Charm(), 100 + c.charm_bonus);
    EXPECT_EQ(record.Charm_Today(), c.charm_bonus);
    if (c.is_protected) {
      EXPECT_TRUE(v.Shows("YOUR HIT-POINTS GO DOWN 36 POINTS!!"));  // (95 div 10) x 4
      EXPECT_TRUE(v.Shows("You only have 59 Hit-points now."));
      EXPECT_TRUE(v.Shows(std::string("And stay away from ") + c.warning + "!\""));
      EXPECT_EQ(after.Hit_Points(), 100);  // Conan heals what the guards did
      EXPECT_TRUE(record.Conan_Healed());
      EXPECT_EQ(after.Dead(), 0);
      EXPECT_EQ(after.Gold(), 101);
      // Comparing with the sex checks both sides: a woman sees the embrace, and a man must not.
      EXPECT_EQ(v.Shows("You throw your arms around Conan's neck"), c.female);
      EXPECT_TRUE(v.News_Has("`%got caught in `!Adultery `%over at `#Murkhollow`%!\r\n"));
    } else {
      EXPECT_EQ(after.Hit_Points(), 0);
      EXPECT_EQ(after.Dead(), Lord_Yes);
      EXPECT_TRUE(Lair(v.session).Killed_In_Lair);
      EXPECT_EQ(after.Experience(), 1015 - 102);  // 10%, rounded half to even
      EXPECT_EQ(after.Gold(), 51);
      EXPECT_EQ(after.Gems(), 6);
      EXPECT_TRUE(
          v.News_Has("  `0The `%warrior `0was executed for `#Adultery `0at `%Leland's "
                     "orders! \r\n"));
    }
  }
}

// What paying the price brings (the night, the potion, and then Conan's rescue or the execution
// with all it costs) is stored whole, with its news, when the player pays: a caller who hangs up
// in any pause of the scene has had all of it, or, before paying, none of it.
TEST(Hall_Of_Illusions, Hanging_Up_In_Any_Pause_Leaves_All_Of_The_Night_Or_None) {
  const struct {
    const char* name;
    // `rescued_before` tells the two fairy endings apart: a fairy that has not yet rescued the
    // player does so, one that has flies off.
    bool is_protected, fairy, rescued_before;
    // The amounts follow from the set-up below: half of 101 gold is 50, and the beating takes 36
    // of 95 hit points, which leaves 59 and 41 to heal up to 100.
    const char* seen;  // the run that is not cut short shows it
  } cases[] = {
      {"executed, the fairy flies off", false, true, true, "Your Fairy flies off to freedom"},
      {"executed, the fairy rescues", false, true, false, "You have been HEALED"},
      {"executed", false, false, false, "Those skunks stole 50 Gold from you!"},
      {"rescued by Conan", true, false, false, "His magic heals 41 Hit-Points!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds a fresh visit with the same start each time, so that a run cut short can be compared
    // with the uncut one. Pause numbers count from 1, and 0 lets the scene run to its end.
    auto visit = [&](int hang_up_in_pause) {
      // Chosen from the menu, as a caller does; the seed sees the Red Dragon after a death (its
      // first draw is a 3).
      auto v = std::make_unique<Lair_Visit>(test::Visit_Setup{
          .info = {.fairy = c.fairy}, .delay_scale = 1, .seed = 7, .keys = "HKVY"});
      v->Script().Hang_Up_In_Pause(hang_up_in_pause);
      Lord_Player& lord = v->session.lord;
      lord.Hit_Points() = 95;
      lord.Hit_Max() = 100;
      lord.Gold() = 101;
      lord.Gems() = 11;
      lord.Experience() = 1015;
      Lair(v->session).Conan_Paid_Earlier = c.is_protected;
      v->session.player.set_Fairy_Rescued(c.rescued_before);
      // Both stores must come after the fields are set and before the first snapshot; otherwise
      // `before` would not hold the state that the scene starts from.
      v->Put_Module_Records({v->session.player});
      Store_Lord_Player(v->session);
      return v;
    };
    const std::unique_ptr<Lair_Visit> whole = visit(0);
    const std::string before = whole->Stored_State();
    whole->Run(Lair_Menu);
    EXPECT_TRUE(whole->Shows(c.seen));
    const std::string after = whole->Stored_State();
    const int pauses = whole->Script().Pauses();
    // Without an eighth pause no run would be cut after paying, and the half of the check that
    // expects `after` would not be tried.
    ASSERT_GT(pauses, 7);
    for (int n = 1; n <= pauses; ++n) {
      SCOPED_TRACE("hung up in pause " + std::to_string(n) + " of " + std::to_string(pauses));
      const std::unique_ptr<Lair_Visit> cut = visit(n);
      // A hang-up ends the run with true in whichever pause it comes, also before anything is
      // paid.
      EXPECT_TRUE(cut->Run(Lair_Menu));
      const std::string stored = cut->Stored_State();
      EXPECT_TRUE(stored == before || stored == after) << stored;
      // The price is paid after seven pauses: the menu's two, two at the door, two at the offer
      // and one at the answer.
      EXPECT_EQ(stored == after, n > 7);
    }
  }
}

TEST(Hall_Of_Illusions, The_Night_And_The_Potion_Stop_At_The_Stats_Cap) {
  Lair_Visit v({.keys = "KVY"});
  Lord_Player& lord = v.session.lord;
  Lair(v.session).Conan_Paid_Earlier = true;
  // Level 12 would bring 60 charm, but from 31990 there is room for just 10 up to 32000. The
  // message and today's counter must give the 10 really gained, and lays already at the cap add
  // nothing to today's.
  lord.Level() = 12;
  lord.Lays() = 32000;
  lord.Charm() = 31990;
  v.Run(Hall_Of_Illusions);
  const Lord_Player after = v.Lord_Record(0);
  const Player_Record record = v.Module_Record(0);
  EXPECT_EQ(after.Lays(), 32000);
  EXPECT_EQ(record.Lays_Today(), 0);
  EXPECT_EQ(after.Charm(), 32000);
  EXPECT_EQ(record.Charm_Today(), 10);
  EXPECT_TRUE(v.Shows("You GAIN 10 Charm Points!!"));
}

TEST(Hall_Of_Illusions, Asking_Refusing_Or_Running_Leaves_The_Hall_Open_For_Today) {
  const struct {
    const char* keys;
    bool used_before;
    const char* seen;
  } cases[] = {
      {"KVN", false, "Have it your way!  Try and get the codes without my"},
      {"KI", false, "I'm just visiting for the day."},
      {"R", false, "You always have been a chicken, haven't you?"},
      {"K", true, "You have already visited the Hallway earlier today."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Lair_Visit v({.keys = c.keys});
    v.session.player.set_Hall_Used(c.used_before);
    EXPECT_FALSE(v.Run(Hall_Of_Illusions));
    EXPECT_TRUE(v.Shows(c.seen));
    // The flag must stay as it was in both directions: leaving early does not use up the day, and
    // a used day is not opened again.
    EXPECT_EQ(v.session.player.Hall_Used(), c.used_before);
    EXPECT_FALSE(v.Shows("Sleeping with"));
    EXPECT_EQ(v.Lord_Record(0).Lays(), 0);
    // An empty script shows that the scene went as far as its last key, and did not stop at an
    // earlier question.
    EXPECT_EQ(v.Script().Keys_Left(), 0u);
  }
}

TEST(Hall_Of_Illusions, Every_Way_Through_Shows_Its_Screens) {
  using test::Checked;
  using test::Under_Protection;
  using test::With_Fairy;
  // From 100 hit points the beating takes 40 and leaves 60, so Conan has something to heal.
  const std::string wounded = "Hit_Points = 100\nHit_Max = 100\n";
  const std::string rich = "Gold = 101\nGems = 11\nExperience = 1015\n";
  // The first path goes through Hall_Entry_Check and needs no key; the paths that name
  // Hall_Of_Illusions directly skip that check, which is how a used hall can still be reached at
  // its door.
  const test::Event_Path paths[] = {
      // golden, what runs, Tess's LORD fields, her module record's fields, keys, seed, set-ups
      {"hall_refused", Checked<Hall_Entry_Check, Hall_Of_Illusions>, "", "Hall_Used = 1\n"},
      {"hall_run_away", Hall_Of_Illusions, "", "", "R"},
      // Reached past the menu anyway.
      {"hall_visited_already", Hall_Of_Illusions, "", "Hall_Used = 1\n", "K"},
      {"hall_just_visiting", Hall_Of_Illusions, "", "", "KI"},
      {"hall_just_visiting_woman", Hall_Of_Illusions, "Sex = 5\n", "", "KI"},
      {"hall_price_refused", Hall_Of_Illusions, "", "", "KVN"},
      {"hall_night_conan_rescues", Hall_Of_Illusions, wounded + "Level = 5\n", "", "KVY", 1,
       nullptr, Under_Protection},
      {"hall_night_conan_rescues_woman", Hall_Of_Illusions, wounded + "Sex = 5\n", "", "KVY", 1,
       nullptr, Under_Protection},
      {"hall_night_conan_rescues_healed_earlier", Hall_Of_Illusions, wounded, "Conan_Healed = 1\n",
       "KVY", 1, nullptr, Under_Protection},
      {"hall_night_executed", Hall_Of_Illusions, wounded + rich, "", "KVY"},
      {"hall_night_executed_penniless", Hall_Of_Illusions, wounded + "Gold = 0\n", "", "KVY"},
      {"hall_night_executed_fairy_rescue", Hall_Of_Illusions, wounded + rich, "", "KVY", 1,
       With_Fairy},
      {"hall_night_executed_fairy_flies_off", Hall_Of_Illusions, wounded + rich,
       "Fairy_Rescued = 1\n", "KVY", 1, With_Fairy},
  };
  test::Expect_Paths_Match_Goldens(paths);
}

}  // namespace
}  // namespace murk
