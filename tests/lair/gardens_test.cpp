/*
 * Checks the Gardens of Lust, where one key chooses how to approach the maiden: ask, flatter,
 * invite or show off. The rule functions give the raw gain or loss by level, experience or charm;
 * the event then applies the caps and writes the result to the LORD record and the module record's
 * daily counts. A gain in experience that comes to nothing is replaced by charm. Garden_Used is
 * set before the choice is read, so the visit counts however it ends.
 */
#include "lair/gardens.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/lord_host.hpp"
#include "support/event_paths.hpp"
#include "support/visit_fixture.hpp"
#include "text/program_end.hpp"

namespace murk {
namespace {

using test::Lair_Visit;
using test::Tess;

// Holds the four formulas at their edges, before any cap on the player's totals comes into play.
TEST(Garden_Rules, Every_Approach_By_Level_Experience_And_Charm) {
  // Levels below 1 get the 60 of level 1. From 2 to 6 the gain is 1,200 for each level above the
  // first, so level 5 gives 4,800. The rows for 7 and 12 fit 2,000 times the level squared: 98,000
  // and 288,000.
  const struct {
    int level;
    std::int32_t experience;
  } flattery[] = {{1, 60},   {2, 1200},  {3, 2400},    {4, 3600}, {5, 4800},
                  {6, 6000}, {7, 98000}, {12, 288000}, {0, 60},   {-2, 60}};
  for (const auto& row : flattery)
    EXPECT_EQ(Flatter_Experience(row.level), row.experience) << "level " << row.level;

  // Level 1 is offered 8% of the experience, higher levels 2%, at most 5,000,000. Above two
  // billion the offer turns negative and is exactly what brings the player back to two billion:
  // 2,100,000,000 gives -100,000,000.
  const struct {
    std::int32_t experience;
    int level;
    std::int32_t offered;
  } invitations[] = {
      {1000, 1, 80},
      {1000, 2, 20},
      {0, 2, 0},
      {400000000, 5, 5000000},
      {2100000000, 9, -100000000},
      // 2% reaches the 5,000,000 at 250,000,000; the step back down starts above two billion.
      {249999950, 5, 4999999},
      {250000000, 5, 5000000},
      {2000000000, 9, 5000000},
      {2000000001, 9, -1},
  };
  for (const auto& row : invitations)
    EXPECT_EQ(Invite_Experience(row.experience, row.level), row.offered) << row.experience;

  // The drop is 5% of the charm, cut to a whole number, but at least 10. So 219 (10.95) still
  // gives 10 and 220 gives 11. At 10 charm or less nothing is taken, which keeps the minimum drop
  // from pushing charm below zero.
  const struct {
    std::int32_t charm, drop;
  } show_offs[] = {{300, 15}, {100, 10},  {11, 10},  {10, 0},
                   {-5, 0},   {1000, 50}, {219, 10}, {220, 11}};
  for (const auto& row : show_offs)
    EXPECT_EQ(Show_Off_Charm_Drop(row.charm), row.drop) << row.charm << " charm";

  // Asking brings 15 charm per level.
  EXPECT_EQ(Question_Charm(12), 180);
  EXPECT_EQ(Question_Charm(1), 15);
}

// Each row starts from a fresh player built from the text in before, so no gain carries over.
// Level 5 flattery turns 1,000 into 5,800; an invitation at 400,000,000 brings the capped
// 5,000,000 instead of 8,000,000.
TEST(Gardens_Of_Lust, Experience_By_Approach_And_Level) {
  const struct {
    const char* before;
    const char* key;
    std::int32_t experience_after, gained;
    std::int16_t charm_after;
    const char* seen;
  } cases[] = {
      {"Sex = 5\nLevel = 5\nExperience = 1000\nCharm = 50\n", "F", 5800, 4800, 50,
       "than that bard, Seth Able, over at the LORD Inn!\""},
      {"Level = 7\nExperience = 0\nCharm = 50\n", "F", 98000, 98000, 50,
       "Leilani kisses MUCH better"},
      {"Level = 12\nExperience = 0\nCharm = 50\n", "F", 288000, 288000, 50,
       "Your Wisdom INCREASED by 288,000 Experience Points!!!"},
      {"Level = 0\nExperience = 0\nCharm = 50\n", "F", 60, 60, 50,
       "You now have 60 Exp. Points, Tess."},
      {"Level = 1\nExperience = 5000\nCharm = 50\n", "I", 5080, 80, 50,
       "Your Wisdom INCREASED by 80 Experience Points!!!"},
      {"Level = 2\nExperience = 1000\nCharm = 50\n", "I", 1020, 20, 50,
       "Your Wisdom INCREASED by 20 Experience Points!!!"},
      {"Level = 9\nExperience = 400000000\nCharm = 50\n", "I", 405000000, 5000000, 50,
       "Your Wisdom INCREASED by 5,000,000 Experience Points!!!"},
      // Nothing to gain: 20 charm instead.
      {"Level = 2\nExperience = 0\nCharm = 50\n", "I", 0, 0, 70,
       "you are granted 20 Charm points instead."},
      {"Level = 5\nExperience = 2000000000\nCharm = 31990\n", "F", 2000000000, 0, 32000,
       "you are granted 10 Charm points instead."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " with " + c.before);
    Lair_Visit v({.players = Tess(c.before), .keys = c.key});
    Gardens_Of_Lust(v.session);
    EXPECT_EQ(v.Lord().Experience(), c.experience_after);
    // At two billion experience this must be 0: the gain was not just hidden by a cap but replaced
    // by charm. The 20 charm are themselves capped at 32,000, so 31,990 receives and reports only
    // 10.
    EXPECT_EQ(v.Module().Exp_Today(), c.gained);
    EXPECT_EQ(v.Lord().Charm(), c.charm_after);
    EXPECT_TRUE(v.Shows(c.seen)) << v.Transcript();
    EXPECT_TRUE(v.Module().Garden_Used());
  }
}

// The values sit on both sides of the limit: 31,999 may still rise to 32,000, and 32,000 may not
// rise. At the limit the count, the message and the news entry must all be left out together.
TEST(Gardens_Of_Lust, The_Invitation_Brings_A_Lay_And_News_Below_The_Limit) {
  for (const int lays : {0, 31999, 32000}) {
    SCOPED_TRACE(lays);
    Lair_Visit v(
        {.players = Tess("Level = 2\nExperience = 1000\nLays = " + std::to_string(lays) + "\n"),
         .keys = "I"});
    Gardens_Of_Lust(v.session);
    const bool laid = lays < 32000;
    EXPECT_EQ(v.Lord().Lays(), laid ? lays + 1 : lays);
    EXPECT_EQ(v.Module().Lays_Today(), laid ? 1 : 0);
    EXPECT_EQ(v.Shows("You receive ONE Lay Point."), laid);
    // A search inside the file, so other news around the entry does not matter, but its three
    // pieces must follow each other without a gap.
    EXPECT_EQ(v.Lord_File("LOGNOW.TXT")
                      .find("  `0Tess `%got laid by `$Leilani, `%over at `!\"Murkhollow\"`%! \r\n"
                            "  `%That warrior had a wonderful time in the `!Garden of Lust`%!\r\n"
                            "`0  --==--==") != std::string::npos,
              laid);
  }
}

// For gains the text reports what was really added: at 31,900 the 180 of level 12 are cut to 100
// by the cap of 32,000, and the message says 100.
TEST(Gardens_Of_Lust, Charm_By_Asking_And_Showing_Off) {
  const struct {
    const char* before;
    const char* key;
    std::int16_t charm_after, charm_today;
    const char* seen;  // nullptr: the drop line must not show
  } cases[] = {
      {"Level = 12\nCharm = 100\n", "A", 280, 180, "Your Charm goes up by 180 points!!"},
      {"Level = 12\nCharm = 31900\n", "A", 32000, 100, "Your Charm goes up by 100 points!!"},
      {"Charm = 300\nClass = 2\n", "S", 285, -15, "Your Charm DROPS by 15 points!"},
      {"Charm = 100\n", "S", 90, -10, "Your Charm DROPS by 10 points!"},
      {"Charm = 11\n", "S", 1, -10, "Your Charm DROPS by 10 points!"},
      {"Charm = 10\n", "S", 10, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " with " + c.before);
    Lair_Visit v({.players = Tess(c.before), .keys = c.key});
    Gardens_Of_Lust(v.session);
    EXPECT_EQ(v.Lord().Charm(), c.charm_after);
    EXPECT_EQ(v.Module().Charm_Today(), c.charm_today);
    if (c.seen) {
      EXPECT_TRUE(v.Shows(c.seen)) << v.Transcript();
    } else {
      // A shorter search than the full sentence, so that a drop of any size would be noticed.
      EXPECT_FALSE(v.Shows("DROPS")) << v.Transcript();
    }
  }
}

TEST(Gardens_Of_Lust, Viewing_The_Stats_Returns_To_The_Choices_Not_The_Introduction) {
  // V shows the stats and returns to the choices; A then ends the event.
  Lair_Visit v({.players = Tess("Sex = 5\nClass = 3\nLevel = 1\nCharm = 5\n"), .keys = "VA"});
  Gardens_Of_Lust(v.session);
  // The introduction appears once and the choices twice, which shows that the return skips the
  // entry text. The charm then goes from 5 to 20 by the 15 points of level 1.
  EXPECT_EQ(v.Count("Enter a maiden,"), 1);
  EXPECT_EQ(v.Count("(A)sk how he knew your name"), 2);
  EXPECT_TRUE(v.Shows("(S)how off your great thief skills"));
  EXPECT_TRUE(v.Shows("Re-displaying Gardens of Lust event's entry screen."));
  EXPECT_EQ(v.Lord().Charm(), 20);
  EXPECT_TRUE(v.Module().Garden_Used());
}

// The script is empty, so the event ends with Program_End when it waits for the choice. The mark
// must already be in the record by then, or dropping the line would give the caller another visit
// the same day.
TEST(Gardens_Of_Lust, The_Visit_Is_Spent_Even_When_The_Caller_Drops_Before_Choosing) {
  Lair_Visit v({.players = Tess()});
  EXPECT_THROW(Gardens_Of_Lust(v.session), Program_End);
  EXPECT_TRUE(v.Module().Garden_Used());
}

TEST(Gardens, Every_Way_Through_Shows_Its_Screens) {
  using test::Checked;
  // These paths need no seed or set-up function; the record fields and keys alone decide what each
  // screen shows.
  const test::Event_Path paths[] = {
      // golden, what runs, Tess's LORD fields, her module record's fields, keys
      {"garden_refused", Checked<Garden_Entry_Check, Gardens_Of_Lust>, "", "Garden_Used = 1\n"},
      {"garden_ask", Gardens_Of_Lust, "Level = 12\nCharm = 40\n", "", "A"},
      {"garden_flatter", Gardens_Of_Lust, "Level = 5\nExperience = 1000\n", "", "F"},
      {"garden_flatter_woman", Gardens_Of_Lust, "Sex = 5\nLevel = 5\nExperience = 1000\n", "", "F"},
      {"garden_invite", Gardens_Of_Lust, "Level = 2\nExperience = 1000\nLays = 3\n", "", "I"},
      // At the experience cap the gain falls back to charm; at the lays' cap there is no lay.
      {"garden_invite_at_the_caps", Gardens_Of_Lust,
       "Experience = 2000000000\nLays = 32000\nCharm = 100\n", "", "I"},
      {"garden_show_off", Gardens_Of_Lust, "Charm = 300\n", "", "S"},
      {"garden_show_off_no_charm", Gardens_Of_Lust, "Charm = 10\n", "", "S"},
      {"garden_stats_then_ask", Gardens_Of_Lust, "", "", "VA"},
  };
  test::Expect_Paths_Match_Goldens(paths);
}

}  // namespace
}  // namespace murk
