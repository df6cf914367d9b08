#include "lair/zelda.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/lord_host.hpp"
#include "support/golden_screen.hpp"
#include "support/visit_fixture.hpp"
#include "support/vterm_screen.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

using test::Visit_Fixture;

// The fixture's setup with these players and keys.
test::Visit_Setup Setup(std::string players, std::string keys) {
  test::Visit_Setup setup;
  setup.players = std::move(players);
  setup.keys = std::move(keys);
  return setup;
}

struct Zelda_Visit {
  Zelda_Visit(const std::string& fields, std::string keys)
      : visit(Setup("[player]\nName = Tess\nReal_Name = Tess Tester\n" + fields, std::move(keys))) {
    Load_Info(visit.session);
    visit.session.Is_Female = visit.session.lord.Sex() == Lord_Female;
  }
  std::int32_t Gold() const { return visit.Lord_Record(0).Gold(); }
  bool Saw(const std::string& text) const {
    return visit.Transcript().find(text) != std::string::npos;
  }
  Visit_Fixture visit;
};

TEST(Lady_Zelda, Sells_The_Key_At_500_A_Level_Up_To_6000_Once) {
  const struct {
    int level;
    std::int32_t price;
  } cases[] = {{1, 500}, {12, 6000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Zelda_Visit v("Level = " + std::to_string(c.level) + "\nGold = 10000\n", "BY");
    Lady_Zelda(v.visit.session);
    EXPECT_TRUE(v.visit.session.Has_Room_Key);
    EXPECT_EQ(v.visit.session.Room_Key_Price, c.price);
    EXPECT_EQ(v.Gold(), 10000 - c.price);
    EXPECT_TRUE(v.Saw("You hand Zelda " + Format_Commas(c.price) + " Gold Coins."));
    EXPECT_TRUE(v.Saw("You compliment Zelda on her awesome beauty and wisdom."));

    v.visit.Keys("B");
    Lady_Zelda(v.visit.session);
    EXPECT_TRUE(v.Saw("\"But my child, you already have a room key!\""));
    EXPECT_EQ(v.Gold(), 10000 - c.price);
  }
}

TEST(Lady_Zelda, Nothing_Is_Sold_Without_Gold_Or_Consent) {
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
    Zelda_Visit v(
        "Level = " + std::to_string(c.level) + "\nGold = " + std::to_string(c.gold) + "\n", c.keys);
    Lady_Zelda(v.visit.session);
    EXPECT_FALSE(v.visit.session.Has_Room_Key);
    EXPECT_EQ(v.Gold(), c.gold);
    EXPECT_TRUE(v.Saw(c.line)) << v.visit.Transcript();
  }
}

TEST(Lady_Zelda, Purchase_Screen) {
  Zelda_Visit v("Level = 4\nGold = 2500\nSex = 5\n", "BY");
  Lady_Zelda(v.visit.session);
  EXPECT_TRUE(v.Saw("You compliment Zelda on her beautiful hair and outfit."));
  test::Vterm_Screen screen;
  screen.Feed(v.visit.Output());
  test::Expect_Screen_Matches_Golden(screen, "zelda_purchase");
}

}  // namespace
}  // namespace murk
