/*
 * Checks the notices read from the Lair's menu: the rent figure they quote, the forest fights
 * given for reading them, and the optional page about room rent. The two amounts are tested as
 * plain functions of the level, and the screens by scripted visits that answer Y or N.
 */
#include "lair/notices.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/event_paths.hpp"
#include "support/golden_screen.hpp"
#include "support/visit_fixture.hpp"

namespace murk {
namespace {

using test::Lair_Visit;
using test::Tess;

// The figure is 500 Gold a level and goes on rising past level 12: 13 gives 6,500.
TEST(Notice_Rules, The_Rent_Figure_Is_Zeldas_Price_Without_Its_Cap) {
  const struct {
    int level;
    std::int16_t figure;
  } figures[] = {{1, 500}, {12, 6000}, {13, 6500}, {15, 7500}};
  for (const auto& figure : figures)
    EXPECT_EQ(Notice_Rent_Figure(figure.level), figure.figure) << "level " << figure.level;
}

// The gift is one and a half fights a level, rounded down, at most 20, and never more than the
// room left below 32,000: level 3 gives 4, level 14 gives 20 instead of 21, and level 12 with
// 31,990 fights gives 10.
TEST(Notice_Rules, The_Gift_Of_Forest_Fights) {
  const struct {
    int level;
    std::int32_t fights, gift;
  } rows[] = {{1, 10, 1},   {3, 10, 4},      {12, 10, 18},   {14, 10, 20},
              {20, 10, 20}, {12, 31990, 10}, {12, 32000, 0}, {0, 10, 0}};
  for (const auto& row : rows)
    EXPECT_EQ(Notices_Gift_Fights(row.level, row.fights), row.gift)
        << "level " << row.level << ", " << row.fights << " fights";
}

TEST(Show_Notices, Room_Rent_Info_On_Request) {
  for (const bool yes : {true, false}) {
    Lair_Visit v({.players = Tess("Level = 12\n"), .keys = yes ? "Y" : "N"});
    Show_Notices(v.session);
    EXPECT_EQ(v.Shows("Zelda's room key price for you today is \n  6,000 Gold."), yes);
    EXPECT_EQ(v.Shows("Skipped display of the Room Rent Fee Info."), !yes);
    EXPECT_TRUE(v.Shows("You may visit this IGM 3 visits per day."));
    if (yes) {
      // Output still held by the door has to reach the caller's screen before it is compared.
      v.door.Flush();
      test::Expect_Screen_Matches_Golden(*v.Caller_Screen(), "notices_rent_info");
    }
  }
}

TEST(Notices, Every_Way_Through_Shows_Its_Screens) {
  const test::Event_Path paths[] = {
      // golden, what runs, Tess's LORD fields, her module record's fields, keys
      {"notices_without_the_rent", Show_Notices, "", "", "N"},
      // The menu's reading: the notices with the room rent at level 12, then the gift.
      {"notices_read_with_the_rent", Read_Notices, "Level = 12\nForest_Fights = 10\n", "", "Y"},
  };
  test::Expect_Paths_Match_Goldens(paths);
}

}  // namespace
}  // namespace murk
