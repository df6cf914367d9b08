/*
 * Plays visits to the lady who sells room keys, with scripted keystrokes and a player of chosen
 * level and gold, then checks the room's state, the purse and the text shown. The price rule is
 * tested alone first, and the sale tests then expect that price both taken from the purse and kept
 * with the room. The last two tests compare against stored goldens, which must change along with
 * any intended change to the screens.
 */
#include "lair/zelda.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/lord_host.hpp"
#include "lair/inn.hpp"
#include "support/event_paths.hpp"
#include "support/golden_screen.hpp"
#include "support/visit_fixture.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

using test::Lair_Visit;
using test::Tess;

TEST(Zelda_Rules, The_Key_By_Level_Past_The_Cap) {
  // Level 11 pays 11 * 500 = 5500 and level 12 reaches 6000; level 13 would come to 6500 but stays
  // at 6000.
  const struct {
    int level;
    std::int32_t key;
  } keys[] = {{1, 500}, {4, 2000}, {11, 5500}, {12, 6000}, {13, 6000}, {15, 6000}};
  for (const auto& key : keys)
    EXPECT_EQ(Room_Key_Price_For(key.level), key.key) << "level " << key.level;
}

TEST(Lady_Zelda, Sells_The_Key_At_500_A_Level_Up_To_6000_Once) {
  const struct {
    int level;
    std::int32_t price;
  } cases[] = {{1, 500}, {12, 6000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    // 10000 covers even the dearest key, leaving 9500 at level 1 and 4000 at level 12.
    Lair_Visit v(
        {.players = Tess("Level = " + std::to_string(c.level) + "\nGold = 10000\n"), .keys = "BY"});
    Lady_Zelda(v.session);
    EXPECT_TRUE(Room(v.session).Has_Room_Key);
    EXPECT_EQ(Room(v.session).Room_Key_Price, c.price);
    EXPECT_EQ(v.Lord().Gold(), 10000 - c.price);
    EXPECT_TRUE(v.Shows("You hand Zelda " + Format_Commas(c.price) + " Gold Coins."));
    EXPECT_TRUE(v.Shows("You compliment Zelda on her awesome beauty and wisdom."));

    // The same visit goes on, so the key is still held. No answer follows the B because the
    // refusal comes before any question, and the unchanged purse shows that nobody is charged
    // twice.
    v.Keys("B");
    Lady_Zelda(v.session);
    EXPECT_TRUE(v.Shows("\"But my child, you already have a room key!\""));
    EXPECT_EQ(v.Lord().Gold(), 10000 - c.price);
  }
}

TEST(Lady_Zelda, Nothing_Is_Sold_Without_Gold_Or_Consent) {
  // A level 3 key costs 1500: with 1499 the B alone ends in a refusal, while exactly 1500 is
  // enough to be asked, and the N declines.
  const struct {
    int level;
    std::int32_t gold;
    std::string keys, line;
  } cases[] = {
      {3, 1499, "B", "You only have 1,499 Gold Coins right now."},
      {3, 1500, "BN", "You should reconsider!  It is a well-guarded room!"},
      {1, 1500, "L", "You say goodbye to the beautiful lady"},
      {1, 1500, "Q", "You say goodbye to the beautiful lady"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Lair_Visit v({.players = Tess("Level = " + std::to_string(c.level) +
                                  "\nGold = " + std::to_string(c.gold) + "\n"),
                  .keys = c.keys});
    Lady_Zelda(v.session);
    EXPECT_FALSE(Room(v.session).Has_Room_Key);
    EXPECT_EQ(v.Lord().Gold(), c.gold);
    EXPECT_TRUE(v.Shows(c.line)) << v.Transcript();
  }
}

TEST(Lady_Zelda, Purchase_Screen) {
  Lair_Visit v({.players = Tess("Level = 4\nGold = 2500\nSex = 5\n"), .keys = "BY"});
  Lady_Zelda(v.session);
  EXPECT_TRUE(v.Shows("You compliment Zelda on her beautiful hair and outfit."));
  test::Expect_Screen_Matches_Golden(*v.Caller_Screen(), "zelda_purchase");
}

TEST(Lady_Zelda, Every_Way_Through_Shows_Its_Screens) {
  // Hands over the key before the scene starts, so the last path meets the refusal without buying
  // first.
  const auto key_bought = [](Session& session) { Room(session).Has_Room_Key = true; };
  const test::Event_Path paths[] = {
      // golden, what runs, Tess's LORD fields, her module record's fields, keys, seed, set-up
      {"zelda_leave", Lady_Zelda, "", "", "L"},
      {"zelda_key_bought", Lady_Zelda, "Gold = 1000\n", "", "BY"},
      {"zelda_key_bought_woman", Lady_Zelda, "Sex = 5\nGold = 1000\n", "", "BY"},
      {"zelda_key_declined", Lady_Zelda, "Gold = 1000\n", "", "BN"},
      {"zelda_too_little_gold", Lady_Zelda, "Level = 12\nGold = 1000\n", "", "B"},
      {"zelda_key_bought_already", Lady_Zelda, "", "", "B", 1, nullptr, key_bought},
  };
  test::Expect_Paths_Match_Goldens(paths);
}

}  // namespace
}  // namespace murk
