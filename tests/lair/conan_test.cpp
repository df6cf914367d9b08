/*
 * Checks what Conan's office charges a player, first through the bare rule functions and then by
 * playing whole visits. A visit gets a script of keys; the test changes the LORD player in the
 * session, runs Conan_Office or Lose_Experience, and then compares the LORD record, the module
 * record's daily counts and the text shown. What Conan remembers sits in two places: Conan_Paid in
 * the module record, and Conan_Paid_Earlier and Conan_Refused in the session. The last test
 * compares whole screens with stored goldens.
 */
#include "lair/conan.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/lord_host.hpp"
#include "lair/lair_state.hpp"
#include "support/event_paths.hpp"
#include "support/visit_fixture.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

using test::Lair_Visit;

// Levels 1 to 12 fall into three bands of four with penalties 15, 30 and 50. Levels 13, 0 and -1
// share one outcome, a fee of 300,000 and no penalty, so both functions must accept a level
// outside 1 to 12.
TEST(Conan_Rules, The_Fee_And_The_Charm_Penalty_Of_Every_Level) {
  const struct {
    int level;
    std::int32_t fee;
    std::int16_t penalty;
  } rows[] = {
      {1, 3000, 15},    {2, 4000, 15},    {3, 5000, 15},   {4, 6000, 15},  {5, 14000, 30},
      {6, 16000, 30},   {7, 18000, 30},   {8, 20000, 30},  {9, 75000, 50}, {10, 150000, 50},
      {11, 300000, 50}, {12, 600000, 50}, {13, 300000, 0}, {0, 300000, 0}, {-1, 300000, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    EXPECT_EQ(Conan_Fee(row.level), row.fee);
    EXPECT_EQ(Conan_Charm_Penalty(row.level), row.penalty);
  }
  // The loss is 5% of the experience, with exact halves rounded to the even number. The next two
  // inputs pin this together: cutting off would turn 1.5 into 1, and rounding halves up would turn
  // 0.5 into 1.
  EXPECT_EQ(Conan_Anger_Loss(1000000), 50000);
  EXPECT_EQ(Conan_Anger_Loss(10), 0);  // 0.5 to the even 0
  EXPECT_EQ(Conan_Anger_Loss(30), 2);  // 1.5 to the even 2
}

// With level 5 and 20,000 gold, the fee of 14,000 leaves 6,000, charm falls from 100 to 70 and
// Charm_Today becomes -30.
TEST(Conan_Office, The_Fee_And_The_Charm_Penalty_Follow_The_Level) {
  const struct {
    std::int16_t level;
    std::int32_t gold;
    std::int32_t fee;
    std::int16_t penalty;
    const char* temper;  // a piece of the line about his mood
  } cases[] = {
      {4, 6000, 6000, 15, "He liked your spunk"},  // exactly the fee: nothing left
      {5, 20000, 14000, 30, "My fee just DOUBLED"},
      {12, 700000, 600000, 50, "My fee just TRIPLED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    Lair_Visit v({.keys = "H"});
    v.session.lord.Level() = c.level;
    v.session.lord.Gold() = c.gold;
    v.session.lord.Charm() = 100;
    Conan_Office(v.session);

    // Results are read back through the records rather than from the session, so a change that
    // stayed in the session alone would not be enough.
    const Lord_Player lord = v.Lord_Record(0);
    EXPECT_EQ(lord.Gold(), c.gold - c.fee);
    EXPECT_EQ(lord.Charm(), 100 - c.penalty);
    const Player_Record record = v.Module_Record(0);
    EXPECT_TRUE(record.Conan_Paid());
    EXPECT_EQ(record.Charm_Today(), -c.penalty);
    // Payment has to leave both marks: the one in the record for later visits today, and this one
    // for the rest of the visit.
    EXPECT_TRUE(Lair(v.session).Conan_Paid_Earlier);
    EXPECT_TRUE(v.Shows(c.temper));
    EXPECT_TRUE(v.Shows("Your bad behavior costs you " + std::to_string(c.penalty) +
                        " Charm Points, buddy!!"));
    EXPECT_TRUE(v.Shows("Hire his protection for " + Format_Commas(c.fee) + " Gold"));
    EXPECT_TRUE(v.Shows("  " + Format_Commas(c.fee) + " Gold coins."));
  }
}

// At level 12 the fee is 600,000, so 599,999 is one coin short. The gold stays whole and 5% of
// 1,000,000 experience goes instead.
TEST(Conan_Office, Too_Little_Gold_Costs_Five_Percent_Of_Experience_And_Ends_His_Offers) {
  // Only the H is meant to be used. The A stays in the script so that Keys_Left can prove that the
  // second call reads no choice.
  Lair_Visit v({.keys = "HA"});
  v.session.lord.Level() = 12;
  v.session.lord.Gold() = 599999;
  v.session.lord.Experience() = 1000000;
  Conan_Office(v.session);

  // Read between the two calls: its charm is the baseline that the second call must leave
  // unchanged.
  Lord_Player lord = v.Lord_Record(0);
  EXPECT_EQ(lord.Gold(), 599999);
  EXPECT_EQ(lord.Experience(), 950000);
  EXPECT_EQ(v.Module_Record(0).Exp_Today(), -50000);
  EXPECT_FALSE(v.Module_Record(0).Conan_Paid());
  EXPECT_TRUE(v.Shows("You were TOLD you only had 599,999 Gold with you!!"));
  EXPECT_TRUE(v.Shows("Your Wisdom DROPS by 50,000 Experience Points!!!"));
  EXPECT_TRUE(v.Shows("You now have 950,000 Exp. Points, Sir Testalot."));

  // The same visit: he will not deal any more, and the charm is not taken twice.
  Conan_Office(v.session);
  EXPECT_TRUE(v.Shows("Sorry warrior, you had your chance!"));
  EXPECT_EQ(v.Lord_Record(0).Charm(), lord.Charm());
  EXPECT_EQ(v.Script().Keys_Left(), 1u);  // no choice was asked for
}

TEST(Conan_Office, Rejecting_Him_Then_Coming_Back_Gets_The_Refusal) {
  Lair_Visit v({.keys = "R"});
  v.session.lord.Gold() = 100000;
  Conan_Office(v.session);
  EXPECT_TRUE(v.Shows("Cursing yourself for being such a fool"));
  // The refusal is kept in the visit's state, which is why the second call must run on the same
  // session.
  EXPECT_TRUE(v.session.Visit_State<Conan_Visit>().Conan_Refused);

  Conan_Office(v.session);
  EXPECT_TRUE(v.Shows("Sorry warrior, you had your chance!"));
  EXPECT_EQ(v.Lord_Record(0).Gold(), 100000);
  EXPECT_FALSE(v.Module_Record(0).Conan_Paid());
}

// Either mark alone must be enough to stop a second sale, so each block sets just one of them. The
// two marks lead to different lines of text.
TEST(Conan_Office, Protection_Bought_Today_Or_In_This_Visit_Is_Not_Sold_Again) {
  {
    Lair_Visit v;
    v.session.player.set_Conan_Paid(true);  // bought in an earlier visit today
    v.session.lord.Gold() = 100000;
    Conan_Office(v.session);
    EXPECT_TRUE(v.Shows("Hey buddy, you already bought protection from me today."));
    EXPECT_TRUE(v.Shows("(4) And my protection fees have gone up"));
    // Meeting the record's mark must also set the visit's flag, so that later events in this visit
    // find the player protected.
    EXPECT_TRUE(Lair(v.session).Conan_Paid_Earlier);
    EXPECT_EQ(v.session.lord.Gold(), 100000);
    // The charm penalty belongs to the greeting of a player who has not paid; here it must not
    // appear.
    EXPECT_FALSE(v.Shows("Charm Points"));
  }
  {
    Lair_Visit v;
    Lair(v.session).Conan_Paid_Earlier = true;
    Conan_Office(v.session);
    EXPECT_TRUE(v.Shows("Don't worry about it warrior, I told ya I got your back"));
    EXPECT_FALSE(v.Shows("Charm Points"));
  }
}

// The amount is passed as a negative number. A loss is taken whole or not at all: 100 with -150
// stays 100 and is reported as a drop of 0, not cut down to the 100 that was there.
TEST(Lose_Experience, Takes_The_Loss_Only_When_It_Leaves_Experience_At_Zero_Or_More) {
  const struct {
    std::int32_t experience;
    std::int32_t amount;
    std::int32_t after;
    const char* drop;
  } cases[] = {
      {1000, -100, 900, "100"},
      {100, -100, 0, "100"},
      {100, -150, 100, "0"},  // would go below zero: nothing taken
      {0, -5, 0, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.experience) + " " + std::to_string(c.amount));
    Lair_Visit v;
    v.session.lord.Experience() = c.experience;
    Lose_Experience(v.session, c.amount);
    EXPECT_EQ(v.Lord_Record(0).Experience(), c.after);
    // Today's count moves by what was really taken, so a loss that is skipped adds 0.
    EXPECT_EQ(v.Module_Record(0).Exp_Today(), c.after - c.experience);
    EXPECT_TRUE(v.Shows(std::string("Your Wisdom DROPS by ") + c.drop + " Experience Points!!!"));
    EXPECT_TRUE(v.Shows("You now have " + Format_Commas(c.after) + " Exp. Points, Sir Testalot."));
  }
}

TEST(Conan_Office, Every_Way_Through_Shows_Its_Screens) {
  // These two set-ups write session flags directly, because the text columns of a path only fill
  // in the fields of the two records.
  const auto refused = [](Session& session) {
    session.Visit_State<Conan_Visit>().Conan_Refused = true;
  };
  const auto protected_earlier = [](Session& session) { Lair(session).Conan_Paid_Earlier = true; };
  const test::Event_Path paths[] = {
      // golden, what runs, Tess's LORD fields, her module record's fields, keys, seed, set-ups
      {"conan_paid_today", Conan_Office, "", "Conan_Paid = 1\n"},
      {"conan_paid_today_woman", Conan_Office, "Sex = 5\n", "Conan_Paid = 1\n"},
      {"conan_refused_earlier", Conan_Office, "", "", "", 1, nullptr, refused},
      {"conan_protecting_already", Conan_Office, "", "", "", 1, nullptr, protected_earlier},
      // The greeting by level: forgiven (1 to 4), the fee doubled (5 to 8), tripled (9 to 12),
      // nothing said above.
      {"conan_hired_forgiven", Conan_Office, "Level = 4\nGold = 6000\nCharm = 100\n", "", "H"},
      {"conan_hired_doubled", Conan_Office, "Level = 5\nGold = 20000\nCharm = 100\n", "", "H"},
      {"conan_hired_tripled", Conan_Office, "Level = 12\nGold = 700000\nCharm = 100\n", "", "H"},
      {"conan_hired_above_level_12", Conan_Office, "Level = 13\nGold = 300000\n", "", "H"},
      {"conan_too_dear", Conan_Office, "Gold = 10\nExperience = 1000000\n", "", "H"},
      {"conan_rejected", Conan_Office, "", "", "Q"},
  };
  test::Expect_Paths_Match_Goldens(paths);
}

}  // namespace
}  // namespace murk
