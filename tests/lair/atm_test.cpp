/*
 * Checks the lair's ATM and its two thefts, from the bare arithmetic of fee and share up to whole
 * visits played with scripted keys. A visit is built from LORD fields written as text and a string
 * of keys, one ATM or theft function runs on its session, and the balances and the transcript are
 * then compared with what is expected. The ATM takes its fee before it offers any transaction, so
 * each expected bank figure starts from the reduced balance. Complete screens are compared with
 * stored goldens.
 */
#include "lair/atm.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/lord_host.hpp"
#include "support/event_paths.hpp"
#include "support/golden_screen.hpp"
#include "support/visit_fixture.hpp"

namespace murk {
namespace {

using test::Lair_Visit;
using test::Tess;

// Both rules divide whole numbers and drop the fraction: 150 in the bank gives 150 / 100 = 1, and
// a theft from 3 takes 1. The fee rows sit on either side of the cap: 499,999,999 still pays its
// own one percent, 4,999,999, while 500,000,000 reaches 5,000,000 and larger accounts pay no more.
TEST(Atm_Rules, The_Fee_And_The_Thieves_Share) {
  const struct {
    std::int32_t bank, fee;
  } fees[] = {{1, 0},
              {99, 0},
              {150, 1},
              {1000, 10},
              {499999999, 4999999},
              {500000000, 5000000},
              {600000000, 5000000},
              {2000000000, 5000000}};
  for (const auto& row : fees)
    EXPECT_EQ(Atm_Service_Fee(row.bank), row.fee) << "bank " << row.bank;
  const struct {
    std::int32_t amount, share;
  } thefts[] = {{0, 0}, {1, 0}, {3, 1}, {31999, 15999}, {2000000000, 1000000000}};
  for (const auto& row : thefts)
    EXPECT_EQ(Theft_Share(row.amount), row.share) << row.amount;
}

// A fee of 0 is not a refusal: 99 Gold pays nothing and the ATM still opens, while an account of 0
// is turned away before any key is read. The 10 Gold in hand must stay as it is, since the fee
// comes out of the bank alone.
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
    Lair_Visit v({.players = Tess(std::string("Gold = 10\n") + c.bank), .keys = c.keys});
    Atm_Service(v.session);
    EXPECT_EQ(v.Lord().Bank(), c.bank_after);
    EXPECT_EQ(v.Lord().Gold(), 10);
    EXPECT_TRUE(v.Shows(c.seen)) << v.Transcript();
    const bool opened = *c.keys != '\0';
    // The balances and the farewell stand for the start and the end of an opened visit, so a
    // customer who is turned away must see neither.
    EXPECT_EQ(v.Shows("Balances for Tess:"), opened);
    EXPECT_EQ(v.Shows("Have fun warrior in our Lair"), opened);
  }
}

// Bank figures are before the fee: 1,005,000,000 pays 5,000,000 and keeps 1,000,000,000.
TEST(Atm_Service, Deposits_And_Withdrawals_Are_Checked_In_Order) {
  const struct {
    const char* before;
    // D or W picks the transaction, the digits up to the carriage return are the amount, and Q
    // leaves. Rows refused before an amount is asked for have only DQ.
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
    // Many rows start from the same 50 Gold and 200 in the bank, so the keys are needed as well to
    // tell which row failed.
    SCOPED_TRACE(std::string(c.before) + c.keys);
    Lair_Visit v({.players = Tess(c.before), .keys = c.keys});
    Atm_Service(v.session);
    EXPECT_EQ(v.Lord().Gold(), c.gold_after);
    EXPECT_EQ(v.Lord().Bank(), c.bank_after);
    // Moving Gold between pouch and bank is neither gain nor loss, so the day's figure in the
    // module record stays 0, unlike after a theft.
    EXPECT_EQ(v.Module_Record(0).Gold_Today(), 0);
    EXPECT_TRUE(v.Shows(c.seen)) << v.Transcript();
  }
}

// The fee is 1% of the opening 1,000, so 990 is left; the deposit makes it 1,490 and the
// withdrawal 1,290. A fee charged again for the second transaction would show up in the bank
// figure. The visit ends with R, which leaves the ATM just as Q does.
TEST(Atm_Service, Several_Transactions_In_One_Visit_Pay_One_Fee) {
  Lair_Visit v({.players = Tess("Gold = 500\nBank = 1000\n"), .keys = "D500\rW200\rR"});
  Atm_Service(v.session);
  EXPECT_EQ(v.Lord().Gold(), 200);
  EXPECT_EQ(v.Lord().Bank(), 990 + 500 - 200);
}

TEST(Atm_Service, The_Screen) {
  Lair_Visit v({.players = Tess("Gold = 1234567\nBank = 98765400\nGems = 42\n"), .keys = "Q"});
  // Waits are noted from before the service starts, because the screen wanted is the one standing
  // at the choice prompt, not the one left after Q.
  v.Note_Waits();
  Atm_Service(v.session);
  test::Expect_Screen_Matches_Golden(*v.Screen_At_Wait_Showing("What is your choice"),
                                     "atm_screen");
}

// The victim keeps the odd coin or gem: of 31,999 Gems 15,999 go and 16,000 stay, and a single Gem
// is not lost at all, though the theft is still announced.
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
    Lair_Visit v({.players = Tess(c.before)});
    Session& session = v.session;
    if (c.gems)
      Gem_Theft(session);
    else
      Gold_Theft(session);
    // The braces turn the Gem count into the 32-bit type of the expected column, so one table can
    // serve both kinds of theft.
    EXPECT_EQ(c.gems ? std::int32_t{session.lord.Gems()} : session.lord.Gold(), c.left);
    // The day's figure falls by exactly what was stolen, so it is the negative of the share: 3
    // Gold leaves 2 and a figure of -1.
    EXPECT_EQ(c.gems ? std::int32_t{session.player.Gems_Today()} : session.player.Gold_Today(),
              c.today);
    EXPECT_TRUE(v.Shows(c.seen)) << v.Transcript();
    EXPECT_TRUE(v.Shows(c.gems ? "But, at least they let you keep half of them."
                               : "But at least they left you half of what you had."));
  }
}

TEST(Atm, Every_Way_Through_Shows_Its_Screens) {
  // 1,000 in the bank pays a fee of 10; 2,005,000,000 pays the most, 5,000,000, and leaves two
  // billion.
  const std::string funds = "Gold = 1000\nBank = 1000\n";
  const std::string rich = "Gold = 1000\nBank = 2005000000\n";
  // Amounts are picked just past each limit, counted after the fee. Of 1,000 banked 990 remain, so
  // W991 is one too many; 2,004,999,500 becomes 1,999,999,500, which a deposit of 1,000 would push
  // 500 over two billion. Changing the funds or the fee means working these amounts out again, or
  // a path will end on another screen than its name says.
  const test::Event_Path paths[] = {
      // golden, what runs, Tess's LORD fields, her module record's fields, keys
      {"atm_turned_away", Atm_Service, "Bank = 0\n"},
      {"atm_leave_with_gems", Atm_Service, "Bank = 150\nGems = 5\n", "", "R"},
      {"atm_leave_without_a_fee", Atm_Service, "Bank = 99\n", "", "Q"},
      {"atm_deposit", Atm_Service, funds, "", "D500\rQ"},
      {"atm_deposit_zero", Atm_Service, funds, "", "D0\rQ"},
      {"atm_deposit_negative", Atm_Service, funds, "", "D-5\rQ"},
      {"atm_deposit_more_than_in_hand", Atm_Service, funds, "", "D1001\rQ"},
      {"atm_deposit_past_two_billion", Atm_Service, "Gold = 1000\nBank = 2004999500\n", "",
       "D1000\rQ"},
      {"atm_deposit_past_the_32_bits", Atm_Service, "Gold = 2147483647\nBank = 1900000000\n", "",
       "D2147483647\rQ"},
      {"atm_deposit_bank_full", Atm_Service, rich, "", "DQ"},
      {"atm_deposit_empty_pouch", Atm_Service, "Gold = 0\nBank = 1000\n", "", "DQ"},
      {"atm_withdraw", Atm_Service, funds, "", "W300\rQ"},
      {"atm_withdraw_zero", Atm_Service, funds, "", "W0\rQ"},
      {"atm_withdraw_negative", Atm_Service, funds, "", "W-5\rQ"},
      {"atm_withdraw_more_than_banked", Atm_Service, funds, "", "W991\rQ"},
      {"atm_withdraw_past_two_billion", Atm_Service, "Gold = 1999999000\nBank = 2005000000\n", "",
       "W1001\rQ"},
      {"atm_withdraw_past_the_32_bits", Atm_Service, "Gold = 2147483647\nBank = 2005000000\n", "",
       "W1\rQ"},
      {"atm_withdraw_from_a_debt", Atm_Service, "Gold = -5\nBank = 1000\n", "", "W100\rQ"},
  };
  test::Expect_Paths_Match_Goldens(paths);
}

}  // namespace
}  // namespace murk
