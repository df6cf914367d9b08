/*
 * Checks the armour and weapon shops, which share one numbered list of items and the same rules
 * for buying and selling. The plain functions for prices, sale values and typed numbers come
 * first. Then scripted visits start from a few fields of Tess's record, press the shop's keys, and
 * compare the stored record and the text shown with what is expected. The last tests compare whole
 * screens with goldens. A player can own one armour and one weapon at a time, so a purchase has to
 * start without one.
 */
#include "lair/shops.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/lord_host.hpp"
#include "support/event_paths.hpp"
#include "support/golden_screen.hpp"
#include "support/visit_fixture.hpp"

namespace murk {
namespace {

using test::Lair_Visit;
using test::Tess;

// Lets one table hold rows for both shops.
enum class Which { Armour, Weapon };

void Visit_Shop(Which which, Session& session) {
  if (which == Which::Armour)
    Armour_Shop(session);
  else
    Weapon_Shop(session);
}

// The row's position is the item number, and row 0 is what a player without armour or weapon has.
// The sale value is three quarters of the price, so item 1 costs 200 and sells for 150.
TEST(Shop_Rules, Every_Item_Of_Both_Lists) {
  const struct {
    std::int32_t price, sale_value;
    const char* armour;
    std::int32_t defense;
    const char* weapon;
    std::int32_t strength;
  } rows[] = {
      {0, 0, "Skin", 0, "Fists", 0},
      {200, 150, "Bracer", 1, "Club", 6},
      {1000, 750, "Heavy Bracer", 3, "Dirk", 11},
      {3000, 2250, "Chain Shirt", 11, "Stilletto", 22},
      {10000, 7500, "Scale Mail", 17, "Katana", 33},
      {30000, 22500, "Banded Mail", 28, "Morning Star", 44},
      {100000, 75000, "Steel Mail", 39, "NightBlade", 66},
      {150000, 112500, "Tower Plate", 55, "Bardiche", 87},
      {200000, 150000, "Armour of Life", 83, "Hell's Fury", 132},
      {400000, 300000, "Silver Plate", 110, "Violet's Kiss", 198},
      {1000000, 750000, "Diamond Plate", 165, "DragonsBane", 275},
      {4000000, 3000000, "Ichor Armour", 248, "Silver Scimitar", 385},
      {10000000, 7500000, "Kevlar Armour", 330, "TitanSlayer", 550},
      {40000000, 30000000, "Dinner Plate", 440, "BlunderBuss", 880},
      {100000000, 75000000, "Dragon Scales", 660, "Avenger", 1320},
      {400000000, 300000000, "Adamantium Plate", 1100, "Seven Sword", 1980},
  };
  // This has to stop the test on a mismatch, because the loop below uses the item number as an
  // index into rows. The extra one is for item 0.
  ASSERT_EQ(std::size(rows), static_cast<std::size_t>(Shop_Items) + 1);
  for (int item = 0; item <= Shop_Items; ++item) {
    SCOPED_TRACE("item " + std::to_string(item));
    const auto& row = rows[item];
    const Shop_Item& sold = Shop_Item_Number(item);
    EXPECT_EQ(sold.price, row.price);
    EXPECT_STREQ(sold.armour, row.armour);
    EXPECT_EQ(sold.defense, row.defense);
    EXPECT_STREQ(sold.weapon, row.weapon);
    EXPECT_EQ(sold.strength, row.strength);
    EXPECT_EQ(Sale_Value(item), row.sale_value);
  }
}

// Only the lowest byte is kept, without a range check: 257 is 256 + 1 and gives 1, -1 gives 255,
// and 16 stays 16. Results above 15 name no item, so the shop must refuse them before looking
// anything up.
TEST(Shop_Rules, A_Typed_Number_Chooses_By_Its_Low_8_Bits) {
  const struct {
    std::int32_t typed;
    int item;
  } rows[] = {{1, 1}, {15, 15}, {257, 1}, {256, 0}, {-1, 255}, {16, 16}};
  for (const auto& row : rows)
    EXPECT_EQ(Chosen_Item(row.typed), row.item) << row.typed;
}

// Defense and Strength stop at 32,000, and the gain shown and stored for the day is the real
// change: 31,990 plus 1,100 is cut to 32,000, a gain of 10. The same subtraction turns negative
// for a stat that starts above the cap.
TEST(Shops, Buying_Takes_The_Price_And_Adds_The_Items_Value_Up_To_The_Cap) {
  const struct {
    Which shop;
    const char* before;
    const char* keys;
    const char* after;
    const char* seen;
  } cases[] = {
      {Which::Armour, "Gold = 400000000\nDefense = 5\n", "B15\rY",
       "Gold = 0\nDefense = 1105\nDefense_Today = 1100\nArmour_Num = 15\n"
       "Armour_Name = Adamantium Plate\n",
       "You GAINED 1,100 Defense Points."},
      // Only the low 8 bits of the number choose: 257 is item 1.
      {Which::Armour, "Gold = 1000\nDefense = 5\n", "B257\rY",
       "Gold = 800\nDefense = 6\nArmour_Num = 1\nArmour_Name = Bracer\n",
       "I will sell you my Bracer for 200 Gold!"},
      {Which::Armour, "Gold = 1000\nDefense = 31990\n", "B1\rY", "Defense = 31991\n",
       "You GAINED 1 Defense Points."},
      {Which::Armour, "Gold = 400000000\nDefense = 31990\n", "B15\rY",
       "Defense = 32000\nDefense_Today = 10\n", "You GAINED 10 Defense Points."},
      {Which::Weapon, "Gold = 3000\nStrength = 10\n", "B3\rY",
       "Gold = 0\nStrength = 32\nStrength_Today = 22\nWeapon_Num = 3\n"
       "Weapon_Name = Stilletto\n",
       "It is a Stilletto."},
      // A stat above the cap is brought down to it.
      {Which::Weapon, "Gold = 200\nStrength = 32100\n", "B1\rY", "Strength = 32000\n",
       "You LOST -100 Strength Points."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + c.keys);
    // Both slots are emptied after the row's own fields, since an owner would be turned away
    // before choosing.
    Lair_Visit v({.players = Tess(c.before + std::string("Armour_Num = 0\nWeapon_Num = 0\n")),
                  .keys = c.keys});
    Visit_Shop(c.shop, v.session);
    // The expected text also tells Stored which fields to give back, so a row checks only the
    // fields it names.
    EXPECT_EQ(v.Stored(c.after), c.after);
    // Gold spent in a shop is not counted as a loss in the day's total.
    EXPECT_EQ(v.Module_Record(0).Gold_Today(), 0);
    EXPECT_TRUE(v.Shows(c.seen)) << v.Transcript();
    EXPECT_TRUE(v.Shows("Returning to Lair Menu after the pause."));
  }
}

// The refusals cover a player who owns an item already, input that is not a number, an empty line,
// numbers outside the list, too little Gold, and a purchase declined at the question. The owner's
// refusal comes even when the number typed is 0. With 199 Gold, item 1 is just one Gold out of
// reach.
TEST(Shops, A_Purchase_That_Cannot_Be_Made_Changes_Nothing) {
  const struct {
    Which shop;
    const char* before;
    const char* keys;
    const char* seen;
  } cases[] = {
      {Which::Armour, "Armour_Num = 3\nArmour_Name = \"Chain Shirt\"\n", "B5\r",
       "Whoa!  You already have a Suit of Armour!"},
      {Which::Weapon, "Weapon_Num = 3\nWeapon_Name = Stilletto\n", "B0\r",
       "Whoa!  You already have a Weapon!"},
      {Which::Armour, "Armour_Num = 0\n", "Babc\r", "Enter Armour Number Wanted: >  abc"},
      {Which::Armour, "Armour_Num = 0\n", "B\r", "(Type 0 to Abort.)"},
      {Which::Armour, "Armour_Num = 0\n", "B-1\r", "Enter Armour Number Wanted: >  -1"},
      {Which::Weapon, "Weapon_Num = 0\n", "B16\r", "Enter Weapon # Wanted: >  16"},
      {Which::Armour, "Armour_Num = 0\nGold = 199\n", "B1\rY",
       "You stupid fool!  You don't have enough gold!"},
      {Which::Weapon, "Weapon_Num = 0\nGold = 199\n", "B1\rY",
       "You slobbering idiot!  You don't have enough gold!"},
      {Which::Armour, "Armour_Num = 0\nGold = 1000\n", "B1\rN", "OK, transaction cancelled."},
      {Which::Weapon, "Weapon_Num = 0\nGold = 1000\n", "B1\rN", "Make the purchase? [y/N]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + c.keys);
    // The row's fields come last so that they override these: the rows with 199 Gold would
    // otherwise start with 500 and could afford the item.
    const std::string before = std::string("Gold = 500\nDefense = 7\nStrength = 9\n") + c.before;
    Lair_Visit v({.players = Tess(before), .keys = c.keys});
    // The copy is taken before the visit, and the whole record is compared afterwards, so a change
    // to a field that no row mentions is caught too.
    const Lord_Player lord_before = v.Lord_Record(0);
    Visit_Shop(c.shop, v.session);
    EXPECT_TRUE(v.Shows(c.seen)) << v.Transcript();
    EXPECT_TRUE(v.Shows("Returning to Lair Menu after the pause."));
    EXPECT_TRUE(v.Lord_Record(0) == lord_before);
  }
}

// Selling item 1 pays 150 and takes its 1 point of Defense; selling item 15 pays 300,000,000 and
// takes 1,980 Strength, leaving 20 of 2,000. The slot goes back to item 0 with its name, Skin or
// Fists. Gold is cut at the limit: 1,999,999,900 plus 150 is stored as 2,000,000,000.
TEST(Shops, Selling_Pays_Three_Quarters_And_Takes_The_Items_Value) {
  const struct {
    Which shop;
    const char* before;
    const char* after;
    const char* seen;
  } cases[] = {
      {Which::Armour, "Armour_Num = 1\nArmour_Name = Bracer\nDefense = 10\nGold = 0\n",
       "Gold = 150\nGold_Today = 0\nDefense = 9\nDefense_Today = -1\nArmour_Num = 0\n"
       "Armour_Name = Skin\n",
       "I will buy your Bracer for 150!"},
      {Which::Weapon, "Weapon_Num = 15\nWeapon_Name = \"Seven Sword\"\nStrength = 2000\nGold = 0\n",
       "Gold = 300000000\nGold_Today = 300000000\nStrength = 20\nStrength_Today = -1980\n"
       "Weapon_Num = 0\nWeapon_Name = Fists\n",
       "You LOST 1,980 Strength Points."},
      // Less strength than the sword gives: the subtraction with floor 0 takes nothing.
      {Which::Weapon, "Weapon_Num = 15\nWeapon_Name = \"Seven Sword\"\nStrength = 1000\nGold = 0\n",
       "Strength = 1000\nWeapon_Num = 0\n", "You now have 1,000 Strength Points"},
      // The pouch stops at two billion.
      {Which::Armour, "Armour_Num = 1\nArmour_Name = Bracer\nDefense = 10\nGold = 1999999900\n",
       "Gold = 2000000000\n", "I am sure you've made a fine sale!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    // S and Y make the sale, and Q is for the shop that opens again afterwards.
    Lair_Visit v({.players = Tess(c.before), .keys = "SYQ"});
    Visit_Shop(c.shop, v.session);
    EXPECT_EQ(v.Stored(c.after), c.after);
    EXPECT_TRUE(v.Shows(c.seen)) << v.Transcript();
    // After a sale the shop comes back, so the player can buy at once.
    EXPECT_TRUE(v.Shows("in 3 seconds."));
    // The greeting for a player without the item proves that the shop opened again with the sale
    // already in effect.
    EXPECT_TRUE(v.Shows(c.shop == Which::Armour
                            ? "You are currently unprotected, so you need some Armour."
                            : "You are currently unarmed, so you need a Weapon."));
  }
}

// With nothing to sell the visit ends without a question, so S is the only key; with an item, N
// declines the offer. Either way the player is back at the menu and the record is unchanged.
TEST(Shops, Selling_Nothing_Or_Declining_Leaves_The_Shop) {
  const struct {
    Which shop;
    const char* before;
    const char* keys;
    const char* seen;
  } cases[] = {
      {Which::Armour, "Armour_Num = 0\n", "S", "You can't sell armour you don't have!!"},
      {Which::Weapon, "Weapon_Num = 0\n", "S", "You can't sell a weapon you don't have!!"},
      {Which::Weapon, "Weapon_Num = 2\nWeapon_Name = Dirk\n", "SN",
       "You walk out of the Weapons Shoppe to do something else."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    Lair_Visit v({.players = Tess(c.before), .keys = c.keys});
    const Lord_Player lord_before = v.Lord_Record(0);
    Visit_Shop(c.shop, v.session);
    EXPECT_TRUE(v.Shows(c.seen)) << v.Transcript();
    EXPECT_TRUE(v.Shows("Returning to Lair Menu after the pause."));
    EXPECT_TRUE(v.Lord_Record(0) == lord_before);
  }
}

TEST(Shops, Viewing_The_Stats_Returns_To_The_Shop) {
  // V shows the stats, and R is then read by the shop, which has to be open again for the visit to
  // end with its usual line.
  Lair_Visit v({.players = Tess("Armour_Num = 0\n"), .keys = "VR"});
  Armour_Shop(v.session);
  EXPECT_TRUE(v.Shows("Tess's Stats"));
  EXPECT_TRUE(v.Shows("Returning to Lair Menu after the pause."));
}

// The price list as it stands when the shop asks for the number.
std::unique_ptr<test::Vterm_Screen> Price_List_Screen(Which which) {
  // Both slots are empty so that either shop lets the player reach the list, and the Gold is fixed
  // because the result is compared with a golden. The 0 then leaves without buying.
  Lair_Visit v({.players = Tess("Gold = 12345\nArmour_Num = 0\nArmour_Name = Skin\nWeapon_Num = "
                                "0\nWeapon_Name = Fists\n"),
                .keys = "B0\r"});
  // Has to come before the visit, since the screens are noted while it runs.
  v.Note_Waits();
  Visit_Shop(which, v.session);
  // Waits count from 0: the first is for the B, the second for the item number, when the list is
  // on the screen. The screen is returned as an object of its own because the visit ends with this
  // function.
  return v.Screen_At_Wait(1);
}

TEST(Shops, The_Price_Lists) {
  test::Expect_Screen_Matches_Golden(*Price_List_Screen(Which::Armour), "armour_prices");
  test::Expect_Screen_Matches_Golden(*Price_List_Screen(Which::Weapon), "weapon_prices");
}

TEST(Shops, Every_Way_Through_Shows_Its_Screens) {
  // Tess wears the Coat (1) and carries the Stick (1); these take them off.
  const std::string no_armour = "Armour_Num = 0\nArmour_Name = Skin\nGold = 5000\n";
  // With 5,000 Gold, items 1 and 2 can be paid for at 200 and 1,000, while item 15 at 400,000,000
  // is out of reach.
  const std::string no_weapon = "Weapon_Num = 0\nWeapon_Name = Fists\nGold = 5000\n";
  // Rows that start with an empty LORD field keep Tess's own items, which the selling and
  // already-owned paths need. The sales at Defense 0 and Strength 0 cover an item worth more
  // points than the player has left.
  const test::Event_Path paths[] = {
      // golden, what runs, Tess's LORD fields, her module record's fields, keys
      {"armour_leave", Armour_Shop, "", "", "R"},
      {"armour_stats_then_leave", Armour_Shop, "", "", "VQ"},
      {"armour_bought", Armour_Shop, no_armour + "Defense = 10\n", "", "B2\rY"},
      {"armour_bought_at_the_cap", Armour_Shop, no_armour + "Defense = 32000\n", "", "B1\rY"},
      {"armour_bought_above_the_cap", Armour_Shop, no_armour + "Defense = 32500\n", "", "B1\rY"},
      {"armour_not_bought", Armour_Shop, no_armour, "", "B1\rN"},
      {"armour_too_dear", Armour_Shop, no_armour, "", "B15\rY"},
      {"armour_none_chosen", Armour_Shop, no_armour, "", "B0\r"},
      {"armour_worn_already", Armour_Shop, "", "", "B5\r"},
      {"armour_sold", Armour_Shop, "Defense = 10\n", "", "SYR"},
      {"armour_sold_without_defense", Armour_Shop, "Defense = 0\n", "", "SYR"},
      {"armour_not_sold", Armour_Shop, "", "", "SN"},
      {"armour_none_to_sell", Armour_Shop, no_armour, "", "S"},
      {"weapon_leave", Weapon_Shop, "", "", "Q"},
      {"weapon_bought", Weapon_Shop, no_weapon + "Strength = 10\n", "", "B2\rY"},
      {"weapon_bought_above_the_cap", Weapon_Shop, no_weapon + "Strength = 32500\n", "", "B1\rY"},
      {"weapon_not_bought", Weapon_Shop, no_weapon, "", "B1\rN"},
      {"weapon_too_dear", Weapon_Shop, no_weapon, "", "B15\rY"},
      {"weapon_worn_already", Weapon_Shop, "", "", "B5\r"},
      {"weapon_sold", Weapon_Shop, "Strength = 10\n", "", "SYR"},
      {"weapon_sold_without_strength", Weapon_Shop, "Strength = 0\n", "", "SYR"},
      {"weapon_not_sold", Weapon_Shop, "", "", "SN"},
      {"weapon_none_to_sell", Weapon_Shop, no_weapon, "", "S"},
  };
  test::Expect_Paths_Match_Goldens(paths);
}

}  // namespace
}  // namespace murk
