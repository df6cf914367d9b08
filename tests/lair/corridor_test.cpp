/*
 * Checks the Corridor of Destiny and the detaining room inside it, from the bare rules to whole
 * visits. The first key answers at the corridor; after W a second key decides about the prisoner:
 * A, F or L. The event reads the protection flag that Conan's office sets, marks the corridor as
 * used in both the session and the module record, and returns true when the visit must end. One
 * answer also appends a line to LORD's GARDEN.TXT, so several tests compare that file as a whole.
 */
#include "lair/corridor.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/lord_host.hpp"
#include "lair/lair_state.hpp"
#include "platform/files.hpp"
#include "support/event_paths.hpp"
#include "support/visit_fixture.hpp"

namespace murk {
namespace {

using test::Lair_Visit;

// The garden file as the fixture leaves it before a visit. Comparing with this text plus an
// optional line proves that the event appends and does not rewrite.
const std::string Garden_Before = "`0The flowers sway in a gentle breeze.\r\n";
// The `% in front of the name comes from the default player's name itself, not from the sentence
// around it.
const std::string Mommy_Line =
    "  `0Hooded Stranger     `%- \"`0I heard `%Sir Testalot `0crying for Mommy!`%\"\r\n";

// The damage is the larger of ten per level and a fifth of the maximum. It is taken in full if at
// least 1 hit point remains, as with 61 - 60 = 1. Otherwise it is cut so that 5 remain: 60 loses
// 55. Players at 5 or below lose 0, because the cut must not turn into healing.
TEST(Corridor_Rules, Closed_By_Either_Mark_And_What_The_Detaining_Room_Costs_And_Gives) {
  EXPECT_FALSE(Corridor_Closed_Today(false, false));
  EXPECT_TRUE(Corridor_Closed_Today(true, false));
  EXPECT_TRUE(Corridor_Closed_Today(false, true));
  EXPECT_TRUE(Corridor_Closed_Today(true, true));
  const struct {
    std::int32_t hit_points, hit_max;
    int level;
    std::int32_t damage;
  } nails[] = {
      {200, 300, 10, 100},                                  // Level x 10 beats a fifth of 300
      {200, 600, 1, 120},                                   // a fifth beats Level x 10
      {40, 300, 6, 35},                                     // leaves 5
      {60, 300, 6, 55},                                     // 60 would leave nothing
      {61, 300, 6, 60},    {5, 300, 6, 0}, {3, 300, 6, 0},  // not healed either
  };
  for (const auto& row : nails)
    EXPECT_EQ(Bed_Of_Nails_Damage(row.hit_points, row.hit_max, row.level), row.damage)
        << row.hit_points << " of " << row.hit_max << " at level " << row.level;
  EXPECT_EQ(Prisoner_Gems(12), 60);
  EXPECT_EQ(Prisoner_Gems(1), 5);
  // Above 200 the rate is 15%, up to 200 it is 10%: 201 gives 30.15 and so 30, while 200 gives 20.
  // Halves go to the even number, which 25 (2.5 to 2) and 35 (3.5 to 4) show together.
  const struct {
    std::int32_t charm, drop;
  } heartless[] = {{201, 30}, {200, 20}, {100, 10}, {25, 2}, {35, 4}, {4, 0}};
  for (const auto& row : heartless)
    EXPECT_EQ(Heartless_Charm_Drop(row.charm), row.drop) << row.charm << " charm";
}

// The six answers share the same bookkeeping: both used marks are set however the event ends. Only
// the insult without protection returns true and leaves 1 hit point.
TEST(Corridor_Of_Destiny, Each_Answer_Uses_Up_The_Day_And_Ends_As_It_Should) {
  const struct {
    const char* keys;
    bool female;
    bool is_protected;
    bool ends_visit;
    std::int16_t hit_points_after;
    const char* seen;
    bool garden_line;
  } cases[] = {
      {"A", false, false, false, 20, "This Corridor is off-limits to visitors!", false},
      {"B", false, false, false, 20, "My mother's calling", true},
      {"N", false, true, false, 20, "\"Stop! He's my friend!\"", false},
      {"N", true, true, false, 20, "\"Stop! She's my friend!\"", false},
      {"N", false, false, true, 1, "YOUR HIT-POINTS GO DOWN TO 1!!!", false},
      {"WL", false, false, false, 20, "You Heartless warrior!", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + (c.is_protected ? " protected" : "") +
                 (c.female ? " female" : ""));
    Lair_Visit v({.keys = c.keys});
    // Set straight in the session; it decides between "He's" and "She's" in the line that saves a
    // protected player.
    v.session.Is_Female = c.female;
    // The same flag that paying Conan sets, so no visit to his office is needed here.
    Lair(v.session).Conan_Paid_Earlier = c.is_protected;
    EXPECT_EQ(v.Run(Corridor_Of_Destiny), c.ends_visit);

    EXPECT_TRUE(Lair(v.session).Corridor_Done_Earlier);
    EXPECT_TRUE(v.Module_Record(0).Corridor_Used());
    EXPECT_EQ(v.Lord_Record(0).Hit_Points(), c.hit_points_after);
    EXPECT_TRUE(v.Shows(c.seen));
    // An exact comparison for each answer: only B may add a line, and the others must leave the
    // file as it was.
    EXPECT_EQ(v.Lord_File("GARDEN.TXT"), Garden_Before + (c.garden_line ? Mommy_Line : ""));
    // An empty script shows that the event asked for exactly the answers given, which matters most
    // for the two keys of WL.
    EXPECT_EQ(v.Script().Keys_Left(), 0u);
  }
}

// LORD's file may hold anything in a name: the garden line stays one line, and no escape sequence
// reaches the callers who read the garden.
TEST(Corridor_Of_Destiny, A_Name_Cannot_Split_The_Garden_Line) {
  Lair_Visit v({.keys = "B"});
  // The carriage return, line feed, 0x1A and escape byte are dropped, while the printable rest of
  // the sequence, "[2J", stays as harmless text. This name carries no colour code of its own, so
  // the expected line has no `% before it.
  v.session.lord.set_Name("Ev\r\nil\x1a\x1b[2J");
  EXPECT_FALSE(v.Run(Corridor_Of_Destiny));
  EXPECT_EQ(v.Lord_File("GARDEN.TXT"),
            Garden_Before +
                "  `0Hooded Stranger     `%- \"`0I heard Evil[2J `0crying for Mommy!`%\"\r\n");
}

// The event appends to an existing file and never creates one. Without a file it can open it shows
// the complaint, yet still runs to its end and returns false.
TEST(Corridor_Of_Destiny, Garden_Line_Needs_A_Garden_File_It_Can_Open) {
  const struct {
    const char* name;
    std::function<void(const std::string& lord_dir)> prepare;
    bool written;
  } cases[] = {
      {"missing", [](const std::string& dir) { std::filesystem::remove(dir + "GARDEN.TXT"); },
       false},
      {"a directory",
       [](const std::string& dir) {
         std::filesystem::remove(dir + "GARDEN.TXT");
         std::filesystem::create_directory(dir + "GARDEN.TXT");
       },
       false},
      {"in lower case",
       [](const std::string& dir) {
         // The name is found whatever its case, and the line goes into the file under the name it
         // already has.
         std::filesystem::rename(dir + "GARDEN.TXT", dir + "garden.txt");
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lair_Visit v({.keys = "B"});
    c.prepare(v.lord_dir);
    EXPECT_FALSE(v.Run(Corridor_Of_Destiny));
    const std::string complaint = "File " + v.lord_dir + "GARDEN.TXT missing - please inform sysop";
    // The complaint and the written line exclude each other, so one flag decides both checks.
    EXPECT_EQ(v.Shows(complaint), !c.written);
    EXPECT_TRUE(v.Shows("<MORE>"));  // the event went on to its end
    if (c.written) {
      EXPECT_EQ(v.Lord_File("garden.txt"), Garden_Before + Mommy_Line);
    } else {
      // Covers both failing cases: the missing file was not created, and the directory was not
      // replaced by a file.
      EXPECT_FALSE(std::filesystem::is_regular_file(v.lord_dir + "GARDEN.TXT"));
    }
    // Checked for the failing cases too: a lock left behind after an early way out could hold up
    // the next writer.
    EXPECT_FALSE(File_Exists(v.lord_dir + "GARDEN.TXX"));  // the lock is gone
  }
}

// Plays the damage rule through the event. At level 6 with a maximum of 100 the blow is 60, so 66
// falls to 6 in full, while 40 would be used up and falls to 5 instead.
TEST(Detaining_Room, The_Bed_Of_Nails_Always_Leaves_Five_And_Never_Heals) {
  const struct {
    std::int16_t level, hit_max, hit_points;
    std::int16_t after;
  } cases[] = {
      {10, 300, 200, 100},                  // ten per level beats a fifth of the maximum
      {1, 200, 100, 60},                    // a fifth of the maximum beats ten per level
      {6, 100, 40, 5},                      // 60 would kill: 35 is taken
      {6, 100, 65, 5},                      // 60 would leave exactly 5
      {6, 100, 66, 6},     {5, 100, 5, 5},  // nothing left to take
      {5, 100, 3, 3},                       // below 5 already: not raised to 5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.hit_max) + "/" +
                 std::to_string(c.hit_points));
    // W opens the detaining room and A asks for the man's story; the nails do their damage on this
    // way through.
    Lair_Visit v({.keys = "WA"});
    v.session.lord.Level() = c.level;
    v.session.lord.Hit_Max() = c.hit_max;
    v.session.lord.Hit_Points() = c.hit_points;
    EXPECT_FALSE(v.Run(Corridor_Of_Destiny));
    EXPECT_EQ(v.session.lord.Hit_Points(), c.after);
    EXPECT_EQ(v.Lord_Record(0).Hit_Points(), c.after);
    const int damage = c.hit_points - c.after;
    // With no damage the whole sentence must be missing, not shown with a 0.
    EXPECT_EQ(v.Shows("GO DOWN BY"), damage > 0);
    if (damage > 0) {
      EXPECT_TRUE(v.Shows("GO DOWN BY " + std::to_string(damage) + " POINTS!!!"));
    }
    // The newlines on both sides pin this to a line of its own, indented by 33 spaces.
    EXPECT_TRUE(v.Shows("\n" + std::string(33, ' ') + "07 42 00\n"));
  }
}

TEST(Detaining_Room, Freeing_The_Man_Gives_Five_Gems_A_Level_Up_To_The_Cap) {
  // Level 12 gives 60 gems and the total stops at 32,000: from 31,990 only 10 are added, and
  // Gems_Today counts those 10.
  const struct {
    std::int16_t gems, after, today;
  } cases[] = {{10, 70, 60}, {31990, 32000, 10}, {32000, 32000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gems);
    Lair_Visit v({.keys = "WF"});
    v.session.lord.Level() = 12;
    v.session.lord.Gems() = c.gems;
    EXPECT_FALSE(v.Run(Corridor_Of_Destiny));
    EXPECT_EQ(v.Lord_Record(0).Gems(), c.after);
    EXPECT_EQ(v.Module_Record(0).Gems_Today(), c.today);
    EXPECT_TRUE(v.Shows("You free the man using your Stick to break"));
    // The text names the full 60 in the bag even when the cap lets the player keep fewer.
    EXPECT_TRUE(v.Shows("You count them, and there are 60 Gems in the bag."));
  }
}

// The drop of the rule function must reach the record, today's count and the screen alike. With 4
// charm, 10% rounds to 0, and then both lines about the loss stay away.
TEST(Detaining_Room, Leaving_Him_Costs_Charm_At_A_Higher_Rate_Above_200) {
  const struct {
    std::int16_t charm, drop;
  } cases[] = {{201, 30}, {200, 20}, {25, 2}, {4, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charm);
    Lair_Visit v({.keys = "WL"});
    v.session.lord.Charm() = c.charm;
    EXPECT_FALSE(v.Run(Corridor_Of_Destiny));
    EXPECT_EQ(v.Lord_Record(0).Charm(), c.charm - c.drop);
    EXPECT_EQ(v.Module_Record(0).Charm_Today(), -c.drop);
    EXPECT_EQ(v.Shows("Suddenly, your Charm DROPS by " + std::to_string(c.drop) + " points!"),
              c.drop > 0);
    EXPECT_EQ(v.Shows("Your heartless behavior does not go un-noticed."), c.drop > 0);
  }
}

TEST(Corridor, Every_Way_Through_Shows_Its_Screens) {
  using test::Checked;
  using test::Under_Protection;
  // Checked pairs the entry check with the event; the other rows call the event directly and so
  // skip the check for an earlier visit today.
  const test::Event_Path paths[] = {
      // golden, what runs, Tess's LORD fields, her module record's fields, keys, seed, set-ups
      {"corridor_refused", Checked<Corridor_Entry_Check, Corridor_Of_Destiny>, "",
       "Corridor_Used = 1\n"},
      {"corridor_invited", Corridor_Of_Destiny, "", "", "A"},
      {"corridor_bye", Corridor_Of_Destiny, "", "", "B"},
      {"corridor_insult", Corridor_Of_Destiny, "Hit_Points = 30\n", "", "N"},
      {"corridor_insult_protected", Corridor_Of_Destiny, "", "", "N", 1, nullptr, Under_Protection},
      {"corridor_insult_protected_woman", Corridor_Of_Destiny, "Sex = 5\n", "", "N", 1, nullptr,
       Under_Protection},
      // The bed of nails takes 20 of 100 hit points; 4 hit points are too few to lose any.
      {"corridor_prisoner_story", Corridor_Of_Destiny, "Hit_Points = 100\nHit_Max = 100\n", "",
       "WA"},
      {"corridor_prisoner_story_unhurt", Corridor_Of_Destiny, "Hit_Points = 4\nHit_Max = 100\n", "",
       "WA"},
      {"corridor_prisoner_freed", Corridor_Of_Destiny, "Level = 3\nGems = 10\n", "", "WF"},
      {"corridor_prisoner_left", Corridor_Of_Destiny, "Charm = 300\n", "", "WL"},
      {"corridor_prisoner_left_no_charm", Corridor_Of_Destiny, "Charm = 4\n", "", "WL"},
  };
  test::Expect_Paths_Match_Goldens(paths);
}

}  // namespace
}  // namespace murk
