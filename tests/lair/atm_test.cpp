#include "lair/atm.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/lord_host.hpp"
#include "support/golden_screen.hpp"
#include "support/visit_fixture.hpp"
#include "support/vterm_screen.hpp"

namespace murk {
namespace {

// A player in the Lair with drop file, LORD record and module record loaded.
struct Atm_Visit {
  static test::Visit_Setup Setup(const std::string& lord_fields, std::string keys) {
    test::Visit_Setup setup;
    setup.players = "[player]\nName = Tess\nReal_Name = Tess Tester\n" + lord_fields;
    setup.keys = std::move(keys);
    return setup;
  }
  Atm_Visit(const std::string& lord_fields, std::string keys)
      : visit(Setup(lord_fields, std::move(keys))) {
    Load_Info(visit.session);
    visit.session.player = visit.Record_For(0);
    visit.Put_Module_Records({visit.session.player});
  }
  bool Saw(const std::string& text) const {
    return visit.Transcript().find(text) != std::string::npos;
  }
  std::int32_t Gold() const { return visit.Lord_Record(0).Gold(); }
  std::int32_t Bank() const { return visit.Lord_Record(0).Bank(); }
  test::Visit_Fixture visit;
};

TEST(Atm_Service, The_Fee_Is_One_Percent_Of_The_Bank_At_Most_Five_Million) {
  const struct {
    const char* bank;
    const char* keys;  // "Q" where the ATM opens
    std::int32_t bank_after;
    const char* seen;
  } cases[] = {
      {"Bank = 150\n", "Q", 149, "Your Service Fee of 1 Gold has been collected."},
      {"Bank = 99\n", "Q", 99, "Your Service Fee of 0 Gold has been collected."},
      {"Bank = 600000000\n", "Q", 595000000, "Your Service Fee of 5,000,000 Gold has been"},
      {"Bank = 0\n", "", 0, "You wasted my time today, asking for access to"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bank);
    Atm_Visit v(std::string("Gold = 10\n") + c.bank, c.keys);
    Atm_Service(v.visit.session);
    EXPECT_EQ(v.Bank(), c.bank_after);
    EXPECT_EQ(v.Gold(), 10);
    EXPECT_TRUE(v.Saw(c.seen)) << v.visit.Transcript();
    const bool opened = *c.keys != '\0';
    EXPECT_EQ(v.Saw("Balances for Tess:"), opened);
    EXPECT_EQ(v.Saw("Have fun warrior in our Lair"), opened);
  }
}

// Bank figures are before the fee: 1,005,000,000 pays 5,000,000 and keeps 1,000,000,000.
TEST(Atm_Service, Deposits_And_Withdrawals_Are_Checked_In_Order) {
  const struct {
    const char* before;
    const char* keys;
    std::int32_t gold_after, bank_after;
    const char* seen;
  } cases[] = {
      {"Gold = 1000000000\nBank = 1005000000\n", "D1000000000\rQ", 0, 2000000000,
       "You DEPOSITED 1,000,000,000 Gold Coins."},
      {"Gold = 1000000001\nBank = 1005000000\n", "D1000000001\rQ", 1000000001, 1000000000,
       "It would cause Gold in Bank to exceed 2 Billion."},
      // A sum beyond 32 bits is caught before the limit test.
      {"Gold = 1000000000\nBank = 1505000000\n", "D1000000000\rQ", 1000000000, 1500000000,
       "go negative!!  Deposit request is cancelled."},
      // No amount is asked for when the account is full.
      {"Gold = 50\nBank = 2005000000\n", "DQ", 50, 2000000000,
       "NOTICE:  You already have Two Billion Gold in your account."},
      {"Gold = 0\nBank = 200\n", "DQ", 0, 198, "your Gold pouch looks a mite empty."},
      {"Gold = 50\nBank = 200\n", "D0\rQ", 50, 198, "Deposit request cancelled by customer."},
      {"Gold = 50\nBank = 200\n", "D-5\rQ", 50, 198, "We don't handle negative deposits punk!"},
      {"Gold = 50\nBank = 200\n", "D51\rQ", 50, 198, "Your pouch does not hold that much Gold!"},
      {"Gold = 50\nBank = 200\n", "W100\rQ", 150, 98, "You WITHDREW 100 Gold Coins."},
      // A negative pouch is emptied first.
      {"Gold = -5\nBank = 200\n", "W10\rQ", 10, 188, "You WITHDREW 10 Gold Coins."},
      {"Gold = 50\nBank = 200\n", "W199\rQ", 50, 198,
       "HEY!  You don't have that much in your account!"},
      {"Gold = 50\nBank = 200\n", "W0\rQ", 50, 198, "Withdrawal request cancelled by customer."},
      {"Gold = 50\nBank = 200\n", "W-1\rQ", 50, 198,
       "We don't handle negative withdrawals, dummy!"},
      {"Gold = 1500000000\nBank = 1005000000\n", "W1000000000\rQ", 1500000000, 1000000000,
       "go negative!!  Withdrawal request is cancelled."},
      {"Gold = 1500000000\nBank = 1005000000\n", "W600000000\rQ", 1500000000, 1000000000,
       "It would cause Gold in Hand to exceed 2 Billion."},
      {"Gold = 1500000000\nBank = 1005000000\n", "W500000000\rQ", 2000000000, 500000000,
       "You WITHDREW 500,000,000 Gold Coins."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + c.keys);
    Atm_Visit v(c.before, c.keys);
    Atm_Service(v.visit.session);
    EXPECT_EQ(v.Gold(), c.gold_after);
    EXPECT_EQ(v.Bank(), c.bank_after);
    EXPECT_EQ(v.visit.Module_Record(0).Gold_Today(), 0);
    EXPECT_TRUE(v.Saw(c.seen)) << v.visit.Transcript();
  }
}

TEST(Atm_Service, Several_Transactions_In_One_Visit_Pay_One_Fee) {
  Atm_Visit v("Gold = 500\nBank = 1000\n", "D500\rW200\rR");
  Atm_Service(v.visit.session);
  EXPECT_EQ(v.Gold(), 200);
  EXPECT_EQ(v.Bank(), 990 + 500 - 200);
}

TEST(Atm_Service, The_Screen) {
  Atm_Visit v("Gold = 1234567\nBank = 98765400\nGems = 42\n", "Q");
  std::size_t at_choice = 0;
  v.visit.Script().On_Wait([&] {
    if (at_choice == 0 && v.visit.Screen().find("What is your choice") != std::string::npos)
      at_choice = v.visit.Output().size();
  });
  Atm_Service(v.visit.session);
  test::Vterm_Screen screen;
  screen.Feed(v.visit.Output().substr(0, at_choice));
  test::Expect_Screen_Matches_Golden(screen, "atm_screen");
}

TEST(Thefts, Half_Is_Taken_With_The_Fraction_Cut_Off) {
  const struct {
    bool gems;
    const char* before;
    std::int32_t left, today;
    const char* seen;
  } cases[] = {
      {false, "Gold = 3\n", 2, -1, "Those skunks stole 1 Gold from you!"},
      {false, "Gold = 2000000000\n", 1000000000, -1000000000, "You now have 1,000,000,000 Gold"},
      {true, "Gems = 1\n", 1, 0, "Those rascals stole 0 Gems from you!"},
      {true, "Gems = 31999\n", 16000, -15999, "You now have 16,000 Gems."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    Atm_Visit v(c.before, "");
    Session& session = v.visit.session;
    if (c.gems)
      Gem_Theft(session);
    else
      Gold_Theft(session);
    EXPECT_EQ(c.gems ? std::int32_t{session.lord.Gems()} : session.lord.Gold(), c.left);
    EXPECT_EQ(c.gems ? std::int32_t{session.player.Gems_Today()} : session.player.Gold_Today(),
              c.today);
    EXPECT_TRUE(v.Saw(c.seen)) << v.visit.Transcript();
    EXPECT_TRUE(v.Saw(c.gems ? "But, at least they let you keep half of them."
                             : "But at least they left you half of what you had."));
  }
}

}  // namespace
}  // namespace murk
