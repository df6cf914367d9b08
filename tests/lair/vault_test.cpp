#include "lair/vault.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "core/lord_host.hpp"
#include "lair/lair_menu.hpp"
#include "lair/lair_state.hpp"
#include "platform/random.hpp"
#include "support/event_paths.hpp"
#include "support/visit_fixture.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

using test::Lair_Visit;
using test::Visit_Setup;

// A seed whose first draw of "a random number 1 to 8" gives `r`: the vault draws nothing else
// before its outcome.
std::uint64_t Seed_Drawing(int r) {
  // Each seed gets a fresh generator, so the draw tested is its first. Draw(8) gives 0 to 7, hence
  // the + 1. The loop has no other way out: r must lie between 1 and 8, or it would never return.
  for (std::uint64_t seed = 1;; ++seed) {
    Random random(seed);
    if (random.Draw(8) + 1 == r) return seed;
  }
}

// Sets just what the vault tests vary. The player stays the fixture's own, and tests overwrite his
// values in the session once the visit exists.
Visit_Setup Setup_With(std::string keys, std::uint64_t seed = 1, bool fairy = false) {
  Visit_Setup setup;
  setup.keys = std::move(keys);
  setup.seed = seed;
  setup.info.fairy = fairy;
  return setup;
}

constexpr const char* Right_Codes = "T7\r42\r0\r";  // 7 and 0 are read as 07 and 00

TEST(Vault_Rules, Two_Tries_A_Day_Both_Marks_Shut_It_And_Three_Or_Five_Robs_It) {
  EXPECT_TRUE(Vault_Try_Allowed(1));
  EXPECT_TRUE(Vault_Try_Allowed(2));
  EXPECT_FALSE(Vault_Try_Allowed(3));
  EXPECT_FALSE(Vault_Closed_Today(false, false));
  EXPECT_FALSE(Vault_Closed_Today(true, false));
  EXPECT_FALSE(Vault_Closed_Today(false, true));
  EXPECT_TRUE(Vault_Closed_Today(true, true));
  // One time in four: a 3 or a 5 of 1 to 8.
  const bool robbed[] = {false, false, true, false, true, false, false, false};
  ASSERT_EQ(std::size(robbed), std::size_t{Vault_Robbery_Draws});  // one for every draw
  for (int draw = 1; draw <= Vault_Robbery_Draws; ++draw)
    EXPECT_EQ(Vault_Robbery_Succeeds(draw), robbed[draw - 1]) << "draw " << draw;
}

TEST(Vault_Rules, The_Loot_Is_A_Fifth_Of_The_Bank_Within_Its_Bounds_And_Gems_By_Level) {
  // The fifth of the bank is first held between Level x 2,000 and 100,000,000, and then to the
  // room left in the pouch. A bank of 1,000,000 gives 200,000, but with 1,999,990,000 in hand just
  // 10,000 fits. A negative bank falls back on the lower bound: level 3 gets 6,000. Gems go by
  // level in steps, 25 at levels 1 and 3, 50 at 5, 200 at 10 and 250 at 12, and are then cut to
  // their own pouch in the same way.
  const struct {
    std::int32_t gold, gems, bank;
    int level;
    Vault_Loot loot;
  } rows[] = {
      {0, 0, 0, 5, {10000, 50}},  // an empty bank still pays Level x 2,000
      {0, 0, 1000000000, 5, {100000000, 50}},
      {500, 0, 1000000, 5, {200000, 50}},
      {0, 0, 1000004, 5, {200000, 50}},  // the fraction cut off
      {0, 0, -500, 3, {6000, 25}},
      {0, 0, 0, 1, {2000, 25}},
      {0, 0, 600000, 10, {120000, 200}},
      {0, 0, 0, 12, {24000, 250}},
      {1999990000, 0, 1000000, 5, {10000, 50}},  // as far as the gold pouch holds
      {0, 31990, 0, 12, {24000, 10}},
      {Max_Gold, 32000, 0, 12, {0, 0}},
      {0, 32500, 0, 5, {10000, 0}},  // a pouch above its cap loses nothing
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("level " + std::to_string(row.level) + " bank " + std::to_string(row.bank));
    EXPECT_EQ(Vault_Loot_For(row.gold, row.gems, row.bank, row.level), row.loot);
  }
}

TEST(Vault_Rules, The_Beating_And_The_Experience_Lost) {
  // The guards take 99% of the hit points, rounded to the nearest whole number and a half to the
  // even one: 49.5 becomes 50, 148.5 becomes 148 and 247.5 becomes 248. So 50 hit points are
  // fatal, while 51 lose 50 and leave one. The bust cases further down rest on these two values.
  const struct {
    std::int32_t hit_points, loss;
  } beatings[] = {{0, 0}, {1, 1}, {50, 50}, {51, 50}, {150, 148}, {250, 248}};
  for (const auto& beating : beatings)
    EXPECT_EQ(Vault_Beating_Loss(beating.hit_points), beating.loss) << beating.hit_points;
  // Death costs 10% of the experience and a refusal 2.5%, with the fraction cut off: 107.9 becomes
  // 107, 26.975 becomes 26, and 0.975 becomes 0.
  EXPECT_EQ(Vault_Death_Loss(1079), 107);
  EXPECT_EQ(Vault_Refusal_Loss(1079), 26);
  EXPECT_EQ(Vault_Refusal_Loss(39), 0);
}

TEST(The_Vault, Wrong_Codes_Or_Leaving_Return_To_The_Lair) {
  // The codes must match in place as well as in value, so 24 for 42 fails, and 107 is not
  // shortened to 07. A try counts as a visit even when the codes are wrong, but leaving with Q
  // does not.
  const struct {
    const char* keys;
    int visits_after;
    const char* seen;
  } cases[] = {
      {"T7\r42\r1\r", 1, "I guess you don't know the combination!"},
      {"T07\r24\r00\r", 1, "I guess you don't know the combination!"},
      {"T107\r42\r00\r", 1, "I guess you don't know the combination!"},
      {"Q", 0, "Your conscience gets the better of you"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Lair_Visit v({.keys = c.keys});
    EXPECT_FALSE(v.Run(The_Vault));
    EXPECT_TRUE(v.Shows(c.seen));
    EXPECT_EQ(v.Module_Record(0).Vault_Visits(), c.visits_after);
    EXPECT_FALSE(v.Module_Record(0).Vault_Robbed());
    // An empty script shows that the lock asks for all three numbers even when the first is
    // already wrong, as with 107.
    EXPECT_EQ(v.Script().Keys_Left(), 0u);
  }
}

TEST(The_Vault, Typed_Numbers_Are_Matched_As_Two_Digit_Texts) {
  // Letters read as 0, which the lock shows as 00.
  Lair_Visit v(Setup_With("T7\r42\rxy\r", Seed_Drawing(3)));
  EXPECT_TRUE(v.Run(The_Vault));
  EXPECT_TRUE(v.Shows("Vault codes: 07 42 00"));
}

TEST(The_Vault, A_Success_Pays_A_Fifth_Of_The_Bank_Within_Its_Bounds_And_Gems_By_Level) {
  const struct {
    int r;
    std::int16_t level;
    std::int32_t bank, gold;
    std::int16_t gems;
    std::int32_t gold_gained;
    std::int16_t gems_gained;
  } cases[] = {
      {3, 5, 0, 0, 0, 10000, 50},               // an empty bank still pays Level x 2000
      {5, 5, 1000000000, 0, 0, 100000000, 50},  // a fifth would be 200,000,000
      {3, 5, 1000000, 500, 0, 200000, 50},      // a fifth of the bank
      {3, 1, 0, 0, 0, 2000, 25},                // at least 25 gems
      {3, 12, 0, 0, 31990, 24000, 10},          // 250 gems, but the pouch holds 32,000
      {5, 12, 0, Max_Gold, 32000, 0, 0},        // both pouches full
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " bank " + std::to_string(c.bank));
    Lair_Visit v(Setup_With(Right_Codes, Seed_Drawing(c.r)));
    v.session.lord.Level() = c.level;
    v.session.lord.Bank() = c.bank;
    v.session.lord.Gold() = c.gold;
    v.session.lord.Gems() = c.gems;
    EXPECT_TRUE(v.Run(The_Vault));

    const Lord_Player lord = v.Lord_Record(0);
    EXPECT_EQ(lord.Gold(), c.gold + c.gold_gained);
    EXPECT_EQ(lord.Gems(), c.gems + c.gems_gained);
    EXPECT_EQ(lord.Bank(), c.bank);
    const Player_Record record = v.Module_Record(0);
    EXPECT_EQ(record.Gold_Today(), c.gold_gained);
    EXPECT_EQ(record.Gems_Today(), c.gems_gained);
    EXPECT_TRUE(record.Vault_Robbed());
    EXPECT_EQ(record.Vault_Visits(), 1);
    EXPECT_TRUE(Lair(v.session).Vault_Robbed_Earlier);
    EXPECT_TRUE(v.Shows("SUCCESS!"));
    EXPECT_TRUE(v.Shows("You grab " + Format_Commas(c.gold_gained) + " in Gold and " +
                        Format_Commas(c.gems_gained) + " Gems!"));
    EXPECT_EQ(v.Shows("Sorry, but you already have Two Billion Gold Coins!"), c.gold_gained == 0);
    EXPECT_EQ(v.Shows("Sorry, but you already have 32,000 Gems!"), c.gems_gained == 0);
    EXPECT_TRUE(
        v.News_Has("  `0`%Sir Testalot `%robbed the `#Vault `%today over at "
                   "`#\"Murkhollow`!\"`0!\r\n  `%The lucky thief got `$" +
                   Format_Commas(c.gold_gained) + " `!Gold, `%and `$" +
                   Format_Commas(c.gems_gained) + " `!Gems.\r\n"));
    EXPECT_TRUE(v.Shows("Thanks for using my Murkhollow LORD IGM today."));  // an ordinary exit
  }
}

TEST(The_Vault, A_Bust_Beats_The_Player_And_Ends_By_Protection_Death_Or_Eviction) {
  enum class Ends { Conan, Conan_Revives, Died, Thrown_Out, Fairy };
  const struct {
    const char* name;
    std::int16_t hit_points;
    bool is_protected, healed_before, fairy;
    Ends ends;
    std::int16_t hit_points_after;
    bool thefts;
  } cases[] = {
      {"unprotected, 50 hit points", 50, false, false, false, Ends::Died, 0, true},
      {"unprotected, 51 hit points", 51, false, false, false, Ends::Thrown_Out, 1, true},
      {"protected", 100, true, false, false, Ends::Conan, 100, false},
      {"protected, left at 0, Conan healed earlier", 50, true, true, false, Ends::Conan_Revives, 25,
       false},
      {"unprotected with a fairy", 50, false, false, true, Ends::Fairy, 100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lair_Visit v(Setup_With(Right_Codes, Seed_Drawing(1), c.fairy));
    Lord_Player& lord = v.session.lord;
    lord.Hit_Points() = c.hit_points;
    lord.Hit_Max() = 100;
    lord.Gold() = 101;
    lord.Gems() = 11;
    lord.Experience() = 1015;
    Lair(v.session).Conan_Paid_Earlier = c.is_protected;
    v.session.player.set_Conan_Paid(c.is_protected);
    v.session.player.set_Conan_Healed(c.healed_before);
    EXPECT_TRUE(v.Run(The_Vault));

    const Lord_Player after = v.Lord_Record(0);
    const Player_Record record = v.Module_Record(0);
    EXPECT_TRUE(v.Shows("YOU ARE BUSTED!!"));
    EXPECT_TRUE(
        v.Shows("You LOSE " +
                Format_Commas(static_cast<std::int32_t>(Round_Half_Even(c.hit_points, 99, 100))) +
                " Hit-Points!"));
    EXPECT_EQ(after.Hit_Points(), c.hit_points_after);
    EXPECT_EQ(after.Dead(), c.ends == Ends::Died ? Lord_Yes : 0);
    EXPECT_EQ(Lair(v.session).Killed_In_Lair, c.ends == Ends::Died);
    EXPECT_EQ(after.Gold(), c.thefts ? 51 : 101);
    EXPECT_EQ(after.Gems(), c.thefts ? 6 : 11);
    EXPECT_EQ(record.Gold_Today(), c.thefts ? -50 : 0);
    EXPECT_EQ(record.Gems_Today(), c.thefts ? -5 : 0);
    EXPECT_EQ(after.Experience(), c.ends == Ends::Died ? 1015 - 101 : 1015);  // 10%, cut
    EXPECT_EQ(v.News_Has("guards got `$HALF `%of the varmint's"), c.ends == Ends::Died);
    EXPECT_EQ(v.News_Has("got caught robbing the vault"), c.ends == Ends::Thrown_Out);
    EXPECT_FALSE(record.Vault_Robbed());
    switch (c.ends) {
      case Ends::Conan:
        EXPECT_TRUE(v.Shows("\"Get out of here NOW!\", he whispers to you."));
        EXPECT_TRUE(record.Conan_Healed());
        EXPECT_TRUE(record.Conan_Paid());
        break;
      case Ends::Conan_Revives:
        EXPECT_TRUE(v.Shows("Conan gives you 25 Hit-Points, sparing you from death."));
        EXPECT_FALSE(record.Conan_Paid());
        EXPECT_FALSE(Lair(v.session).Conan_Paid_Earlier);
        break;
      case Ends::Died:
        EXPECT_TRUE(v.Shows("Your spirit leaves your bleeding corpse.  You are DEAD!!"));
        EXPECT_TRUE(
            v.News_Has("  `%The `#warrior `%was captured by the guards while trying to "
                       "rob\r\n"));
        break;
      case Ends::Thrown_Out:
        EXPECT_TRUE(v.Shows("You only have 1 Hit-Point left now!!"));
        break;
      case Ends::Fairy:
        EXPECT_TRUE(record.Fairy_Rescued());
        EXPECT_FALSE(v.session.info.Fairy);
        break;
    }
  }
}

// The outcome of the draw is stored whole, with its news, before its first pause: a caller who
// hangs up in any pause of a bust has had all of it (the beating, the thefts, the death and what
// it costs, the fairy lost), or, before the draw, none of it.
TEST(The_Vault, Hanging_Up_In_Any_Pause_Leaves_All_Of_The_Outcome_Or_None) {
  const struct {
    const char* name;
    std::int16_t hit_points;
    bool is_protected, fairy, rescued_before;
    const char* seen;  // the run that is not cut short shows it
  } cases[] = {
      {"beaten to death, the fairy flies off", 50, false, true, true,
       "Your Fairy flies off to freedom"},
      {"beaten to death, the fairy rescues", 50, false, true, false, "You have been HEALED"},
      {"beaten to death", 50, false, false, false, "Those skunks stole 50 Gold from you!"},
      {"thrown out", 51, false, false, false, "You only have 1 Hit-Point left now!!"},
      {"saved by Conan", 100, true, false, false, "\"Get out of here NOW!\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto visit = [&](int hang_up_in_pause) {
      // Chosen from the menu, as a caller does. The seed busts the robbery (a draw of 1) and then,
      // for a death, sees the Red Dragon (its draw after it is a 3).
      Visit_Setup setup = Setup_With(std::string("1") + Right_Codes, Seed_Drawing(1), c.fairy);
      setup.delay_scale = 1;  // the pauses reach the script, which counts them
      auto v = std::make_unique<Lair_Visit>(std::move(setup));
      v->Script().Hang_Up_In_Pause(hang_up_in_pause);
      Lord_Player& lord = v->session.lord;
      lord.Hit_Points() = c.hit_points;
      lord.Hit_Max() = 100;
      lord.Gold() = 101;
      lord.Gems() = 11;
      lord.Experience() = 1015;
      Lair(v->session).Conan_Paid_Earlier = c.is_protected;
      v->session.player.set_Conan_Paid(c.is_protected);
      v->session.player.set_Fairy_Rescued(c.rescued_before);
      v->Put_Module_Records({v->session.player});
      Store_Lord_Player(v->session);
      return v;
    };
    const std::unique_ptr<Lair_Visit> whole = visit(0);
    const std::string before = whole->Stored_State();
    EXPECT_TRUE(whole->Run(Lair_Menu));
    EXPECT_TRUE(whole->Shows(c.seen));
    const std::string after = whole->Stored_State();
    const int pauses = whole->Script().Pauses();
    ASSERT_GT(pauses, 4);
    for (int n = 1; n <= pauses; ++n) {
      SCOPED_TRACE("hung up in pause " + std::to_string(n) + " of " + std::to_string(pauses));
      const std::unique_ptr<Lair_Visit> cut = visit(n);
      EXPECT_TRUE(cut->Run(Lair_Menu));
      const std::string stored = cut->Stored_State();
      EXPECT_TRUE(stored == before || stored == after) << stored;
      // The draw comes after the first four pauses: the menu's two, the choice's and the walk to
      // the lock.
      EXPECT_EQ(stored == after, n > 4);
    }
  }
}

// The menu's checks before the vault, with the vault behind them.
TEST(The_Vault, The_Menu_Refuses_A_Third_Try_And_A_Vault_Robbed_In_An_Earlier_Visit) {
  {
    Lair_Visit v({.keys = "1"});
    v.session.player.Vault_Visits() = 2;
    EXPECT_TRUE(v.Run(Lair_Menu));  // ends when the caller hangs up at the next menu
    EXPECT_TRUE(v.Shows("You have already visited the Vault 2 times today."));
    EXPECT_FALSE(v.Shows("Trying to crack the code"));
  }
  {
    Lair_Visit v({.keys = "1"});
    v.session.player.set_Vault_Robbed(true);
    Lair(v.session).Vault_Robbed_Earlier = true;
    v.session.lord.Experience() = 1079;
    EXPECT_TRUE(v.Run(Lair_Menu));
    EXPECT_TRUE(v.Shows("VAULT ACCESS DENIED!!"));
    EXPECT_EQ(v.Lord_Record(0).Experience(), 1079 - 26);  // 2.5%, cut
    EXPECT_FALSE(v.Shows("Trying to crack the code"));
  }
  {
    // Reached past the menu anyway: the try is counted and refused.
    Lair_Visit v({.keys = "T"});
    v.session.player.Vault_Visits() = 2;
    EXPECT_FALSE(v.Run(The_Vault));
    EXPECT_TRUE(v.Shows("You have used up your 2 chances,"));
    EXPECT_FALSE(v.Shows("Vault number"));
  }
}

TEST(The_Vault, Every_Way_Through_Shows_Its_Screens) {
  using test::Checked;
  using test::Under_Protection;
  using test::With_Fairy;
  const auto robbed_earlier = [](Session& session) { Lair(session).Vault_Robbed_Earlier = true; };
  // Busted at the lock (a draw of 6) with 100 of 100 hit points: 99 beaten out, 1 left; with 50,
  // beaten to death.
  const std::string bust = "Hit_Points = 100\nHit_Max = 100\nGold = 101\nGems = 11\n";
  const std::string dying = "Hit_Points = 50\nHit_Max = 100\nGold = 101\nGems = 11\n";
  const std::uint64_t robbed = Seed_Drawing(3), busted = Seed_Drawing(6);
  const test::Event_Path paths[] = {
      // golden, what runs, Tess's LORD fields, her module record's fields, keys, seed, set-ups
      {"vault_refused_after_robbery", Checked<Vault_Entry_Check, The_Vault>, "Experience = 1079\n",
       "Vault_Robbed = 1\n", "", 1, nullptr, robbed_earlier},
      {"vault_refused_tries_used", Checked<Vault_Entry_Check, The_Vault>, "", "Vault_Visits = 2\n"},
      {"vault_leave", The_Vault, "", "", "L"},
      {"vault_tries_used_at_the_lock", The_Vault, "", "Vault_Visits = 2\n", "T"},
      {"vault_wrong_codes", The_Vault, "", "", "T7\r24\r0\r"},
      {"vault_robbed", The_Vault, "Level = 5\nBank = 1000000\n", "", Right_Codes, robbed},
      {"vault_robbed_pouches_full", The_Vault, "Level = 12\nGold = 2000000000\nGems = 32000\n", "",
       Right_Codes, robbed},
      {"vault_busted_thrown_out", The_Vault, bust, "", Right_Codes, busted},
      {"vault_busted_to_death", The_Vault, dying + "Experience = 1015\n", "", Right_Codes, busted},
      {"vault_busted_to_death_fairy_rescue", The_Vault, dying, "", Right_Codes, busted, With_Fairy},
      {"vault_busted_to_death_fairy_flies_off", The_Vault, dying + "Experience = 1015\n",
       "Fairy_Rescued = 1\n", Right_Codes, busted, With_Fairy},
      {"vault_busted_conan_heals", The_Vault, bust, "", Right_Codes, busted, nullptr,
       Under_Protection},
      {"vault_busted_to_zero_conan_heals", The_Vault, dying, "", Right_Codes, busted, nullptr,
       Under_Protection},
      // A player LORD counts as dead gets his life back with the healing.
      {"vault_busted_conan_restores_life", The_Vault, dying + "Dead = 5\n", "", Right_Codes, busted,
       nullptr, Under_Protection},
      {"vault_busted_conan_spares", The_Vault, dying, "Conan_Healed = 1\n", Right_Codes, busted,
       With_Fairy, Under_Protection},
  };
  test::Expect_Paths_Match_Goldens(paths);
}

}  // namespace
}  // namespace murk
