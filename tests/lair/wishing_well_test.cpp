/*
 * Checks the wishing well on two levels: the rule functions against plain tables, and whole wishes
 * played with a scripted key. A played test writes the starting state as field text, runs the
 * well, and then reads back the stored LORD and module records, the text shown and the news. A
 * wish has several effects that do not always go together, such as the stat, its counter for the
 * day, the count of wishes and the news, so they are checked separately. Wishes that depend on
 * chance get a seed chosen for its first draw. The last test compares full screens with goldens.
 */
#include "lair/wishing_well.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lord_host.hpp"
#include "platform/random.hpp"
#include "support/event_paths.hpp"
#include "support/golden_screen.hpp"
#include "support/visit_fixture.hpp"

namespace murk {
namespace {

using test::Lair_Visit;
using test::Tess;

// News items the well wrote.
int Well_News_Items(const Lair_Visit& v) {
  // Counts how often the words occur, not news items as such: an item that names the well twice
  // counts twice, and one that never says "Wishing Well" is missed. Moving on by one character is
  // enough, as the phrase cannot overlap itself.
  int count = 0;
  const std::string news = v.News();
  for (std::size_t at = news.find("Wishing Well"); at != std::string::npos;
       at = news.find("Wishing Well", at + 1))
    ++count;
  return count;
}

// The text passed in starts right after the colour code for the number and brings its own code for
// the rest: "36 `%Charm Points." becomes "warrior `$36 `%Charm Points." and a line end. The comma
// after "Wishing Well" belongs to this form; the news for a horse or a sex change is worded
// without it.
std::string Granted_News(const std::string& what) {
  return "  `0Tess `%visited the `@Wishing Well, `%over at `#\"Murkhollow.\" `0!\r\n"
         "  `0The Genie granted the warrior `$" +
         what + "\r\n";
}

// Each pair is gold first, then experience. Levels outside the table take its nearest end: 0 and
// -4 pay what level 1 pays, and 15 pays what level 13 pays.
TEST(Well_Rules, The_Fortune_Of_Every_Level) {
  const struct {
    int level;
    Well_Fortune fortune;
  } rows[] = {
      {1, {200, 50}},           {2, {600, 200}},          {3, {1500, 500}},
      {4, {10000, 4000}},       {5, {40000, 10000}},      {6, {80000, 40000}},
      {7, {120000, 60000}},     {8, {300000, 150000}},    {9, {525000, 375000}},
      {10, {1000000, 1000000}}, {11, {2000000, 2000000}}, {12, {4000000, 4000000}},
      {13, {2000000, 5000000}},  // less gold than at level 12
      {15, {2000000, 5000000}}, {0, {200, 50}},           {-4, {200, 50}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    EXPECT_EQ(Fortune_At_Level(row.level), row.fortune);
  }
}

// The base is what the level brings before any limit, so it may exceed the most: C at level 5
// gives a base of 75 with a most of 60, and the cutting is left to Wish_Grant. A most of 0 means
// the wish has no such limit, only the cap. G and H take their base from the fortune table:
// 525,000 gold at level 9 and 5,000,000 experience at level 13.
TEST(Well_Rules, Every_Amount_Wish_By_Level) {
  const struct {
    char key;
    int level;
    Wish_Amount amount;  // base, most, cap
  } rows[] = {
      {'A', 1, {7, 30, 32000}},  // 7.5 cut down
      {'A', 3, {22, 30, 32000}},
      {'B', 3, {18, 35, 32000}},
      {'C', 5, {75, 60, 32000}},
      {'D', 3, {36, 36, 32000}},
      {'E', 2, {16, 40, 32000}},
      {'F', 4, {40, 60, 32000}},
      {'G', 9, {525000, 0, 2000000000}},
      {'H', 13, {5000000, 0, 2000000000}},
      {'I', 12, {60, 25, 32000}},
      {'J', 7, {2, 0, 32000}},
      {'K', 7, {2, 0, 100}},
      {'B', -3, {0, 35, 32000}},  // a level below nothing brings nothing
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(1, row.key) + " at level " + std::to_string(row.level));
    EXPECT_EQ(Amount_Of_Wish(row.key, row.level), row.amount);
  }
}

// The grant is the base, cut to the most unless that is 0, then cut to the room left under the
// cap. With a stat of 31,990 and a cap of 32,000 the room is 10, so a base of 36 gives 10. The
// room may be negative, and then the result is too: 32,500 gives -500, which callers have to
// expect.
TEST(Well_Rules, A_Grant_Fits_Under_The_Cap_And_The_Wishs_Most) {
  const struct {
    std::int32_t stat;
    Wish_Amount amount;
    std::int32_t grant;
  } rows[] = {
      {100, {36, 36, 32000}, 36},
      {100, {75, 60, 32000}, 60},  // the wish's most
      {31990, {36, 36, 32000}, 10},
      {32000, {36, 36, 32000}, 0},
      {32500, {36, 36, 32000}, -500},  // brought back down to the cap
      {1999999900, {4000000, 0, 2000000000}, 100},
      {99, {2, 0, 100}, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("stat " + std::to_string(row.stat));
    EXPECT_EQ(Wish_Grant(row.stat, row.amount), row.grant);
  }
}

TEST(Well_Rules, Children_Horses_And_The_Daily_Allowance) {
  // A quarter each: 1 to 5 one child, 6 to 10 twins, 11 to 15 triplets, 16 to 20 quadruplets.
  const int children[] = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4};
  // Guards the indexing below: if the number of draws changed, the loop would run past the table
  // or leave part of it unchecked.
  ASSERT_EQ(std::size(children), std::size_t{Children_Draws});  // one for every draw
  for (int draw = 1; draw <= Children_Draws; ++draw)
    EXPECT_EQ(Children_Of_Draw(draw), children[draw - 1]) << "draw " << draw;
  // The bonus is a quarter of the fights, halves rounded to the even number, and no more than the
  // room under 32,000: 31,990 gets 10, not 7,998. Three fights bring nothing, although 0.75 would
  // round to 1.
  const struct {
    std::int32_t fights, bonus;
  } horses[] = {{3, 0}, {4, 1}, {10, 2}, {14, 4}, {100, 25}, {31990, 10}, {31999, 1}, {32000, 0}};
  for (const auto& horse : horses)
    EXPECT_EQ(Horse_Bonus_Fights(horse.fights), horse.bonus) << horse.fights << " fights";
  // Open while the wishes made (first) are fewer than the day's allowance (second), so an
  // allowance of 0 keeps the well shut from the start.
  EXPECT_TRUE(Well_Open(2, 3));
  EXPECT_FALSE(Well_Open(3, 3));
  EXPECT_FALSE(Well_Open(0, 0));
}

// In these rows a wish is counted and makes news only if something was really granted; a grant of
// zero or less leaves both alone, though the stat may still be corrected. The day's counter moves
// by the same amount as the stat: 32,001 player fights fall to 32,000, and the counter goes from 4
// to 3.
TEST(Wishing_Well, Amount_Wishes_Grow_With_Level_And_Stop_At_Their_Caps) {
  const struct {
    const char* before;  // LORD fields
    const char* module;  // module fields
    const char* key;
    // Names the fields to read back and their expected values in one text. Fields left out are not
    // compared, so a row that should pin down a counter has to list it.
    const char* after;  // LORD and module fields
    int wishes_today;
    const char* news;  // news line 2 after the number, or nullptr for no news
    const char* seen;
  } cases[] = {
      {"Level = 3\nCharm = 100\n", "", "D", "Charm = 136\nCharm_Today = 36\n", 1,
       "36 `%Charm Points.", "Your Charm Points were increased!!"},
      {"Level = 5\nDefense = 10\n", "", "C", "Defense = 70\nDefense_Today = 60\n", 1,
       "60 `%Defense Points.", "You are granted 60 Defense Points, Tess."},
      {"Level = 1\nHit_Max = 20\n", "", "A", "Hit_Max = 27\nMax_Hp_Today = 7\n", 1,
       "7 `%Max Hit-Points.", "You are granted 7 Max Hit-Points, Tess."},
      {"Level = 10\nStrength = 100\n", "", "B", "Strength = 135\nStrength_Today = 35\n", 1,
       "35 `%Strength Points.", "You are granted 35 Strength Points, Tess."},
      {"Level = 12\nForest_Fights = 10\n", "", "I",
       "Forest_Fights = 35\nForest_Fights_Today = 25\n", 1, "25 `%Forest Fights.",
       "You are granted 25 Forest Fights, Tess."},
      {"Level = 2\nGems = 31990\n", "", "F", "Gems = 32000\nGems_Today = 10\n", 1, "10 `%Gems.",
       "You are granted 10 sparkling Gems, Tess."},
      // At the cap nothing is granted and the wish is not counted.
      {"Level = 3\nCharm = 32000\n", "", "D", "Charm = 32000\nCharm_Today = 0\n", 0, nullptr,
       "Your Charm Points were not changed. No reward today."},
      // Above the cap the stat is brought down, and the day's counter with it.
      {"Level = 3\nCharm = 32500\n", "", "D", "Charm = 32000\nCharm_Today = -500\n", 0, nullptr,
       "Since your Charm Points were above-range, and were"},
      {"Level = 15\nGold = 0\n", "", "G", "Gold = 2000000\nGold_Today = 2000000\n", 1,
       "2,000,000 `%Gold Coins.", "You are granted 2,000,000 Gold Coins, Tess."},
      {"Level = 15\nExperience = 0\n", "", "H", "Experience = 5000000\nExp_Today = 5000000\n", 1,
       "5,000,000 `%Experience Points.", "You are granted 5,000,000 Experience Points, Tess."},
      {"Level = 0\nGold = 0\n", "", "G", "Level = 1\nGold = 200\n", 1, "200 `%Gold Coins.",
       "Your Gold Coins were increased!!"},
      {"Level = 1\nGold = -50\n", "", "G", "Gold = 201\n", 1, "200 `%Gold Coins.",
       "You are granted 200 Gold Coins, Tess."},
      {"Level = 12\nGold = 1999999900\n", "", "G", "Gold = 2000000000\n", 1, "100 `%Gold Coins.",
       "You are granted 100 Gold Coins, Tess."},
      {"Player_Fights = 3\n", "", "J", "Player_Fights = 5\nPlayer_Fights_Today = 2\n", 1,
       "2 `%Player Fights.", "You are granted Two Player Fights, Tess."},
      // Fights above the cap are taken down, but the player is told of none.
      {"Player_Fights = 32001\n", "Player_Fights_Today = 4\n", "J",
       "Player_Fights = 32000\nPlayer_Fights_Today = 3\n", 0, nullptr,
       "You are granted 0 Player Fights., Tess."},
      {"Class = 2\nUses_Mystical = 99\n", "", "K", "Uses_Mystical = 100\n", 1,
       "1 `%Skill Use Points.", "You now have 100 Mystical Skill Use Points."},
      {"Class = 3\nUses_Thieving = 100\n", "", "K", "Uses_Thieving = 100\n", 0, nullptr,
       "You are granted 0 Thieving Use Points, Tess."},
  };
  // Two rows start from values below the normal range. Level 0 is stored as 1 and pays 200 gold
  // like level 1. Gold of -50 ends at 201, so the 200 granted is added to 1 and not to the
  // negative amount.
  for (const auto& c : cases) {
    // Several rows share a key, so the starting fields are needed to tell which one failed.
    SCOPED_TRACE(std::string(c.key) + " with " + c.before + c.module);
    Lair_Visit v({.players = Tess(c.before), .module_fields = c.module, .keys = c.key});
    Wishing_Well(v.session);
    EXPECT_EQ(v.Stored(c.after), c.after);
    EXPECT_EQ(v.Module_Record(0).Wishes_Today(), c.wishes_today);
    EXPECT_TRUE(v.Shows(c.seen)) << v.Transcript();
    // With news the exact two lines must be there; without it, no mention of the well may have
    // been written at all.
    if (c.news)
      EXPECT_NE(v.News().find(Granted_News(c.news)), std::string::npos) << v.News();
    else
      EXPECT_EQ(Well_News_Items(v), 0) << v.News();
  }
}

// At level 2 the wish is worth 16 points, which alone would bring 5 to 21. The stored 100 comes
// from the free healing that goes with it. This is the granted wish that counts for the day yet
// makes no news.
TEST(Wishing_Well, Hit_Points_Heal_Up_To_The_Maximum_Without_News) {
  Lair_Visit v({.players = Tess("Level = 2\nHit_Points = 5\nHit_Max = 100\n"), .keys = "E"});
  Wishing_Well(v.session);
  EXPECT_EQ(v.Lord_Record(0).Hit_Points(), 100);
  EXPECT_EQ(v.Module_Record(0).Wishes_Today(), 1);
  EXPECT_TRUE(v.Shows("You are granted 16 temporary Hit_points, Tess."));
  EXPECT_TRUE(v.Shows("You were granted a Free Healing as well."));
  EXPECT_EQ(Well_News_Items(v), 0);
}

// The first seed whose first draw of 1..20 falls in `low`..`high`.
std::uint64_t Seed_Drawing(int low, int high) {
  // The search has no upper end, so the range must include a number from 1 to 20 or it never
  // returns. The seed is good only for a wish whose first draw is this one of 20; any draw made
  // before it would shift the result.
  for (std::uint64_t seed = 1;; ++seed) {
    Random random(seed);
    const int r = random.Draw(20) + 1;
    if (r >= low && r <= high) return seed;
  }
}

// The limit of 32,000 is applied to the children the player already has, not to the sum: 31,999 is
// still below it, so all four are added and 32,003 is stored.
TEST(Wishing_Well, Quadruplets_May_Pass_The_Children_Limit_Once_And_Are_Then_Cut_Back) {
  Lair_Visit v(
      {.players = Tess("Kids = 31999\nClass = 2\n"), .seed = Seed_Drawing(16, 20), .keys = "L"});
  Wishing_Well(v.session);
  EXPECT_EQ(v.Lord_Record(0).Kids(), 32003);
  EXPECT_EQ(v.Module_Record(0).Kids_Today(), 4);
  EXPECT_EQ(v.Module_Record(0).Wishes_Today(), 1);
  EXPECT_TRUE(v.Shows("You now have FOUR new Kids!"));
  EXPECT_TRUE(v.Shows("You now have 32,003 Children."));
  EXPECT_NE(v.News().find("  `!The `0LUCKY `#magician `!was granted `$FOUR `%Orphans `!by the "
                          "`@Well's `0Genie`%!!"),
            std::string::npos);

  // The next visit shows the number, cuts it to the limit and refuses another child.
  Lair_Visit next({.players = Tess("Kids = 32003\n"), .keys = "L"});
  // Cutting the number back is saved even though the wish is refused, and the refusal does not use
  // up one of the day's wishes.
  Wishing_Well(next.session);
  EXPECT_TRUE(next.Shows("Notice:  You currently have 32,003 Children."));
  EXPECT_EQ(next.Lord_Record(0).Kids(), 32000);
  EXPECT_EQ(next.Module_Record(0).Wishes_Today(), 0);
  EXPECT_TRUE(next.Shows("Invalid Wish made.  You get NOTHING!"));
  EXPECT_FALSE(next.Shows("new Child"));
  EXPECT_EQ(Well_News_Items(next), 0);
}

// The horse itself is granted in every row; only the extra fights depend on how many there were.
// When they come to nothing, as with 3 fights, the well is named once in the news instead of
// twice, while the wish counts either way.
TEST(Wishing_Well, A_Horse_Brings_A_Quarter_More_Forest_Fights) {
  const struct {
    const char* before;
    int fights_after, fights_today, news_items;
  } cases[] = {
      {"Forest_Fights = 100\n", 125, 25, 2},
      {"Forest_Fights = 3\n", 3, 0, 1},
      {"Forest_Fights = 10\n", 12, 2, 2},  // 2.5 rounds to the even 2
      {"Forest_Fights = 14\n", 18, 4, 2},  // 3.5 rounds to the even 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    Lair_Visit v({.players = Tess(c.before), .keys = "M"});
    Wishing_Well(v.session);
    EXPECT_EQ(v.Lord_Record(0).Horse(), 1);
    EXPECT_EQ(v.Lord_Record(0).Forest_Fights(), c.fights_after);
    EXPECT_EQ(v.Module_Record(0).Forest_Fights_Today(), c.fights_today);
    EXPECT_EQ(v.Module_Record(0).Wishes_Today(), 1);
    EXPECT_EQ(Well_News_Items(v), c.news_items);
    // Searched for directly, because this wording has no comma after "Wishing Well" and
    // Granted_News would not match it.
    EXPECT_NE(v.News().find("  `0Tess `%visited the `@Wishing Well `%over at"), std::string::npos);
    EXPECT_TRUE(v.Shows("You now have a Horse!"));
  }
}

// The fields do not all point the same way: a wish clears Bard_Sang and Flirted_Inn to 0 but sets
// Weird_Event to 5 and High_Spirits to 1. A field that already has the wished value makes the wish
// invalid. Sex just switches between 0 (man) and 5 (woman), so that wish is granted from both
// sides.
TEST(Wishing_Well, Status_Wishes_Grant_Once_And_Refuse_What_Cannot_Be_Given) {
  const struct {
    const char* before;
    const char* key;
    const char* after;
    int wishes_today;
    const char* seen;
  } cases[] = {
      {"Bard_Sang = 5\n", "N", "Bard_Sang = 0\n", 1, "Seth Able will be happy to Sing for you"},
      {"Bard_Sang = 0\n", "N", "Bard_Sang = 0\n", 0, "Invalid Wish made."},
      {"High_Spirits = 0\n", "R", "High_Spirits = 1\n", 1, "You now have \"High Spirits.\""},
      {"High_Spirits = 1\n", "R", "High_Spirits = 1\n", 0, "Invalid Wish made."},
      {"Weird_Event = 0\n", "S", "Weird_Event = 5\n", 1, "the Angels will sing."},
      {"Weird_Event = 5\n", "S", "Weird_Event = 5\n", 0, "Invalid Wish made."},
      {"Flirted_Inn = 5\n", "P", "Flirted_Inn = 0\n", 1,
       "Lady Violet will be happy to Flirt with you once more today."},
      {"Flirted_Inn = 5\nSex = 5\n", "P", "Flirted_Inn = 0\n", 1,
       "Seth Able will be happy to Flirt with you once more today."},
      // A flirt wish without a flirt today is invalid, and counts all the same.
      {"Flirted_Inn = 0\n", "P", "Flirted_Inn = 0\n", 1, "Invalid Wish made."},
      {"Sex = 0\n", "Q", "Sex = 5\n", 1, "Congratulations.  You are now a woman."},
      {"Sex = 5\n", "Q", "Sex = 0\n", 1, "Congratulations.  You are now a man."},
      {"Horse = 1\nForest_Fights = 3\n", "M", "Horse = 1\n", 1,
       "Your old Horse was replaced with a new, healthy one."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " with " + c.before);
    Lair_Visit v({.players = Tess(c.before), .keys = c.key});
    Wishing_Well(v.session);
    EXPECT_EQ(v.Stored(c.after), c.after);
    EXPECT_EQ(v.Module_Record(0).Wishes_Today(), c.wishes_today);
    EXPECT_TRUE(v.Shows(c.seen)) << v.Transcript();
    // Only uncounted wishes are held to silence in the news here. The flirt wish that is invalid
    // but counted falls outside this check.
    if (c.wishes_today == 0) {
      EXPECT_EQ(Well_News_Items(v), 0);
    }
  }
}

TEST(Wishing_Well, A_Sex_Change_Makes_News_And_Changes_The_Visit) {
  Lair_Visit v({.players = Tess("Sex = 0\n"), .keys = "Q"});
  Wishing_Well(v.session);
  // The session keeps its own flag beside the stored Sex field, and it has to change during the
  // visit too, or the two would disagree.
  EXPECT_TRUE(v.session.Is_Female);
  EXPECT_NE(
      v.News().find("  `0Tess `%visited the `@Wishing Well `%over at `#\"Murkhollow.\" `0!\r\n"
                    "  `0The warrior was granted a `%Sex Change.  `!Weird wish, that one.\r\n"),
      std::string::npos);
}

TEST(Wishing_Well, A_Fairy_Is_Given_To_LORD_At_Once_Through_The_Drop_File) {
  for (const bool had_fairy : {false, true}) {
    SCOPED_TRACE(had_fairy ? "had one" : "had none");
    Lair_Visit v({.players = Tess(), .keys = "O"});
    v.session.info.Fairy = had_fairy;
    // Must be set before the well runs, as it looks at the drop file from inside the visit. The
    // inner check happens only at a wait that follows the announcement; the same line is checked
    // again after the visit, which alone could not tell when it was written.
    v.Script().On_Wait([&] {
      // Before the closing pause: LORD already sees the fairy.
      if (v.Shows("You now have a little Golden Fairy!")) {
        EXPECT_EQ(v.Lord_Lines("INFO.1").at(3), "FAIRY YES");
      }
    });
    Wishing_Well(v.session);
    EXPECT_EQ(v.Lord_Lines("INFO.1").at(3), "FAIRY YES");
    EXPECT_EQ(v.Module_Record(0).Wishes_Today(), 1);
    EXPECT_EQ(v.Shows("Your old Fairy was replaced with a new, stronger one."), had_fairy);
    EXPECT_EQ(v.Shows("Notice:  You ALREADY have a Fairy."), had_fairy);
    EXPECT_NE(v.News().find("  `0The lucky warrior was granted a `!Fairy `0by the Genie.\r\n"),
              std::string::npos);
  }
}

// Four ways out that cost nothing: no wish counted, no news, and Charm still 10 as a sample of the
// untouched record. Only the abort with 0 stops at a <MORE> prompt.
TEST(Wishing_Well, Abort_And_The_Odd_Keys_Leave_Without_A_Wish) {
  const struct {
    const char* key;
    const char* seen;
    bool pauses;
  } cases[] = {
      {"0", "Usage of the Wishing Well was aborted by user.", true},
      {"]", "Fine! Waste your one wish!", false},
      {"!", "Fine! Waste your one wish!", false},
      {"`", "Fine! Waste your one wish!", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Lair_Visit v({.players = Tess("Charm = 10\n"), .keys = c.key});
    Wishing_Well(v.session);
    EXPECT_TRUE(v.Shows(c.seen));
    EXPECT_EQ(v.Shows("<MORE>"), c.pauses);
    EXPECT_EQ(v.Module_Record(0).Wishes_Today(), 0);
    EXPECT_EQ(v.Lord_Record(0).Charm(), 10);
    EXPECT_EQ(Well_News_Items(v), 0);
  }
}

TEST(Wishing_Well, The_Menu_Screen) {
  Lair_Visit v({.players = Tess("Horse = 1\nBard_Sang = 0\nFlirted_Inn = 5\n"),
                .module_fields = "Wishes_Today = 1\n",
                .keys = "0"});
  // Noted before the run so that wait 0 is the menu waiting for its key. The 0 typed there only
  // ends the visit.
  v.Note_Waits();
  Wishing_Well(v.session);
  test::Expect_Screen_Matches_Golden(*v.Screen_At_Wait(0), "wishing_well_menu");
}

TEST(Wishing_Well, Every_Way_Through_Shows_Its_Screens) {
  using test::With_Fairy;
  // Changes the config, not the session, so it goes in the table's set-up column, where With_Fairy
  // also stands. The row using it has the same three wishes made as the closed one above it.
  const auto author = [](test::Visit_Setup& setup) {
    setup.adjust_config = [](Igm_Config& config) { config.Sysop_Name = "Xohqm Xmozqdeq"; };
  };
  // Seeds whose first draw brings one, two, three or four children.
  constexpr std::uint64_t One = 6, Twins = 3, Triplets = 4, Quadruplets = 1;
  // The first four rows enter by Well_Entry, where a used-up allowance closes the well; the others
  // start in the well itself. Some starting values leave room for only part of a wish: 31,999
  // player fights take one of two, and 99 skill uses take one before the cap of 100. The named
  // seeds are fixed numbers, so a change to the random generator would alter the children they
  // bring and break those goldens.
  const test::Event_Path paths[] = {
      // golden, what runs, Tess's LORD fields, her module record's fields, keys, seed, set-up
      {"well_closed", Well_Entry, "", "Wishes_Today = 3\n"},
      {"well_closed_but_the_author_wishes", Well_Entry, "", "Wishes_Today = 3\n", "0", 1, author},
      {"well_abort", Well_Entry, "", "", "0"},
      {"well_wasted", Well_Entry, "", "", "]"},
      // Every notice the well gives, and the wishes so far.
      {"well_every_notice", Wishing_Well,
       "Sex = 5\nHorse = 1\nKids = 32003\nHigh_Spirits = 1\nWeird_Event = 5\n",
       "Wishes_Today = 2\n", "0", 1, With_Fairy},
      {"well_charm_increased", Wishing_Well, "Level = 3\nCharm = 100\nBard_Sang = 5\n", "", "D"},
      {"well_charm_at_the_cap", Wishing_Well, "Charm = 32000\n", "", "D"},
      {"well_charm_above_the_cap", Wishing_Well, "Charm = 32500\n", "", "D"},
      {"well_hit_points_healed", Wishing_Well, "Hit_Points = 10\nHit_Max = 100\n", "", "E"},
      {"well_gold", Wishing_Well, "Level = 15\nGold = 5\n", "", "G"},
      {"well_two_player_fights", Wishing_Well, "", "", "J"},
      {"well_one_player_fight", Wishing_Well, "Player_Fights = 31999\n", "", "J"},
      {"well_skill_uses", Wishing_Well, "Class = 1\nUses_Death_Knight = 99\n", "", "K"},
      {"well_one_child", Wishing_Well, "", "", "L", One},
      {"well_twins", Wishing_Well, "", "", "L", Twins},
      {"well_triplets", Wishing_Well, "", "", "L", Triplets},
      {"well_quadruplets", Wishing_Well, "Kids = 31999\n", "", "L", Quadruplets},
      {"well_children_refused", Wishing_Well, "Kids = 32000\n", "", "L"},
      {"well_horse", Wishing_Well, "Forest_Fights = 100\n", "", "M"},
      {"well_horse_again", Wishing_Well, "Horse = 1\nForest_Fights = 3\n", "", "M"},
      {"well_bard", Wishing_Well, "Bard_Sang = 5\n", "", "N"},
      {"well_bard_refused", Wishing_Well, "", "", "N"},
      {"well_fairy", Wishing_Well, "", "", "O"},
      {"well_fairy_again", Wishing_Well, "", "", "O", 1, With_Fairy},
      {"well_flirt_violet", Wishing_Well, "Flirted_Inn = 5\n", "", "P"},
      {"well_flirt_bard", Wishing_Well, "Sex = 5\nFlirted_Inn = 5\n", "", "P"},
      {"well_flirt_without_a_flirt", Wishing_Well, "", "", "P"},
      {"well_sex_change_to_woman", Wishing_Well, "", "", "Q"},
      {"well_sex_change_to_man", Wishing_Well, "Sex = 5\n", "", "Q"},
      {"well_high_spirits", Wishing_Well, "", "", "R"},
      {"well_high_spirits_refused", Wishing_Well, "High_Spirits = 1\n", "", "R"},
      {"well_weird_event", Wishing_Well, "", "", "S"},
      {"well_weird_event_refused", Wishing_Well, "Weird_Event = 5\n", "", "S"},
  };
  test::Expect_Paths_Match_Goldens(paths);
}

}  // namespace
}  // namespace murk
