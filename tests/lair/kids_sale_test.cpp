/*
 * Checks the sale of children for Gems and the loss of Experience for coming with none. The
 * penalty is tested as a plain function, then Sell_Kids runs on scripted visits whose set-up text
 * gives Tess her Gems, Kids and Experience and whose keys answer how many to sell. Afterwards her
 * record, the day's totals and the text shown must agree on whether a sale took place.
 */
#include "lair/kids_sale.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/event_paths.hpp"
#include "support/visit_fixture.hpp"

namespace murk {
namespace {

using test::Lair_Visit;
using test::Tess;

// The penalty is 6% of the Experience, halves rounded to the even number, and at most 50,000,000:
// 25 gives 1.5 and so 2, 75 gives 4.5 and so 4, and 900,000,000 would give 54,000,000.
TEST(Kids_Sale_Rules, The_Penalty_For_Selling_No_Children) {
  const struct {
    std::int32_t experience, penalty;
  } rows[] = {{1000000, 60000}, {25, 2}, {75, 4}, {0, 0}, {900000000, 50000000}};
  for (const auto& row : rows)
    EXPECT_EQ(No_Children_Penalty(row.experience), row.penalty) << row.experience;
}

// A child brings 25 Gems and the pouch holds 32,000. With 31,000 in it, 41 children would bring
// 1,025, and the pouch refusal is expected although Tess also has only 40 to sell; 40 fill it
// exactly. A number above 1,000 is lowered, not refused: 1500 sells 1,000 children for 25,000
// Gems.
TEST(Sell_Kids, Sales_And_Refusals) {
  const struct {
    std::string name;
    std::int16_t gems, kids;
    std::int32_t experience;
    std::string keys;
    std::int16_t gems_after, kids_after;
    std::int32_t experience_after;
    std::string line;
  } cases[] = {
      {"full pouch", 32000, 3, 500, "", 32000, 3, 500,
       "Your Gems Pouch is full, so you can not sell"},
      {"no children", 10, 0, 1000000, "", 10, 0, 940000, "You just LOST 60,000 Exp Points!!"},
      {"no children, rounded", 10, 0, 1000008, "", 10, 0, 940008, "LOST 60,000 Exp"},
      {"no children, capped", 10, 0, 2000000000, "", 10, 0, 1950000000, "LOST 50,000,000 Exp"},
      {"41 of 40 overfill", 31000, 40, 500, "41\r", 31000, 40, 500,
       "Sorry, but your Pouch can't hold that many Gems."},
      {"40 of 40 fill up", 31000, 40, 500, "40\r", 32000, 0, 500,
       "Then he hands you 1,000 Gems in a pouch."},
      {"more than there are", 0, 5, 500, "6\r", 0, 5, 500,
       "Sorry, but you only have 5 Kids to sell."},
      {"zero", 0, 5, 500, "0\r", 0, 5, 500,
       "That amount is Zero or Negative, and is unacceptable."},
      {"negative", 0, 5, 500, "-3\r", 0, 5, 500, "Zero or Negative"},
      {"over a thousand", 0, 2000, 500, "1500\r", 25000, 1000, 500,
       "Sorry, that amount is too high.  Reset to 1,000."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lair_Visit v(
        {.players = Tess("Gems = " + std::to_string(c.gems) + "\nKids = " + std::to_string(c.kids) +
                         "\nExperience = " + std::to_string(c.experience) + "\n"),
         .keys = c.keys});
    Sell_Kids(v.session);
    EXPECT_EQ(v.Lord().Gems(), c.gems_after);
    EXPECT_EQ(v.Lord().Kids(), c.kids_after);
    EXPECT_EQ(v.Lord().Experience(), c.experience_after);
    EXPECT_EQ(v.Module().Gems_Today(), c.gems_after - c.gems);
    EXPECT_EQ(v.Module().Exp_Today(), c.experience_after - c.experience);
    EXPECT_TRUE(v.Shows(c.line)) << v.Transcript();
    // Only a change in Kids counts as a sale, since the penalty rows change Experience and still
    // end with the cancelled line.
    const bool sold = c.kids_after != c.kids;
    EXPECT_EQ(v.Shows("This Kids Sale transaction has been cancelled."), !sold);
  }
}

// The pouch has room for 1,000 more Gems, which at 25 each makes 40 children.
TEST(Sell_Kids, The_Offer_Counts_What_The_Pouch_Can_Still_Hold) {
  Lair_Visit v({.players = Tess("Gems = 31000\nKids = 40\n"), .keys = "0\r"});
  Sell_Kids(v.session);
  EXPECT_TRUE(v.Shows("You may sell up to 40 Children at this time."));
  EXPECT_TRUE(v.Shows("You currently have 31,000 Gems on Hand."));
  EXPECT_TRUE(v.Shows("Sell how many Kids?  [You have 40.] : 0"));
}

TEST(Kids_Sale, Every_Way_Through_Shows_Its_Screens) {
  const test::Event_Path paths[] = {
      // golden, what runs, Tess's LORD fields, her module record's fields, keys
      {"kids_pouch_full", Sell_Kids, "Gems = 32000\nKids = 5\n"},
      {"kids_none_to_sell", Sell_Kids, "Kids = 0\nExperience = 1000000\n"},
      {"kids_sold", Sell_Kids, "Kids = 40\nGems = 100\n", "", "10\r"},
      {"kids_none_offered", Sell_Kids, "Kids = 40\n", "", "0\r"},
      {"kids_more_than_a_sale_takes", Sell_Kids, "Kids = 2000\nGems = 0\n", "", "1500\r"},
      {"kids_more_than_the_pouch_holds", Sell_Kids, "Kids = 40\nGems = 31000\n", "", "41\r"},
      {"kids_more_than_there_are", Sell_Kids, "Kids = 4\n", "", "5\r"},
  };
  test::Expect_Paths_Match_Goldens(paths);
}

}  // namespace
}  // namespace murk
