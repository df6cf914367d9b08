/*
 * Runs the Lair's bank machine and the thefts of gold and gems. A visit settles the fee first,
 * then loops over screen, key and one deposit or withdrawal until the player leaves; someone with
 * nothing in the bank is turned away before the loop. The machine works directly on the balances
 * in session.lord and stores them itself. The thefts also lower the day's counts in session.player
 * and leave the storing to their caller. Taking and reporting are separate steps joined by a small
 * result, so a caller can store or pause between them.
 */
#include "lair/atm.hpp"

#include <algorithm>
#include <string>

#include "core/lord_host.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// The sum as the 32-bit balance would hold it: past the top it wraps to a negative number, which
// is how an amount too big for the account shows itself.
std::int32_t Sum_32(std::int32_t a, std::int32_t b) {
  // Unsigned addition wraps in a defined way, where signed overflow is undefined. 2,000,000,000
  // plus 200,000,000 comes back as -2,094,967,296. For two amounts that are not negative, a sum
  // that does not fit is always negative.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Conan's fee for the visit, taken from the bank before anything else; true when the ATM may be
// used.
bool Atm_Fee(Session& session) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  bool allowed = false;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0You walk over to the `$Lair's `#ATM Service.  `$Conan `0is standing ");
  Door_Print_Line(door, "  `0behind a counter.  He says, `%\"We charge a small fee for each ");
  Door_Print_Line(door, "  `%ATM session, limited to `$5 Million Gold, `%maximum. It is ");
  Door_Print_Line(door, "  `%magically deducted from your `0Bank account `%automatically.\" ");
  Door_Blank_Lines(door, 1);
  const std::int32_t bank = lord.Bank();
  if (bank > 0) {
    const std::int32_t fee = Atm_Service_Fee(bank);
    // This changes session.lord itself, which the store below writes. A balance of 250 pays 2 and
    // keeps 248; one of 99 pays 0 and the machine still opens, because the answer rests on the
    // balance before the fee.
    if (fee > 0) lord.Bank() -= fee;
    // Stored before the caller is told and kept waiting at the MORE prompt, so a connection
    // killed there cannot undo a fee the caller has seen taken.
    Store_Lord_Player_On(session);
    Door_Print_Line(door, "    `0\"Your `6Service Fee `0of `$" + Format_Commas(fee) +
                              " `!Gold `0has been collected.");
    Door_Print_Line(door, "    `0You may now use the `#McCour Clan's `!ATM Service`0.\" ");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `!Your `$Bank account `!now holds `0" + Format_Commas(lord.Bank()) +
                              " `$Gold Coins. ");
    allowed = true;
  } else {
    Door_Print_Line(door,
                    "  `0\"We checked your bank account, and you do `@NOT `0have any funds!\", ");
    Door_Print_Line(door,
                    "  `$Conan `%says. `0\"So you can `@NOT `0use my ATM Service at this time.");
    Door_Print_Line(door, "  `0Now get lost, you moron.   You wasted enough of my time`%!`0\" ");
  }
  Door_Blank_Lines(door, 1);
  Door_More(door);
  return allowed;
}

// Reads the balances anew on each pass of the loop in Atm_Service, so they include the fee and the
// last transaction. The keys named here must match the list that loop passes to Door_Get_Choice.
void Atm_Screen(Session& session) {
  Terminal& door = session.door;
  const Lord_Player& lord = session.lord;
  const char* rule = "  `0-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=";
  Door_Clear_Screen(door);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "            `$The `0McCour Clan's `$ATM Service ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "            `$Ye Olde Kingdom Bank `%-- `0Branch Office ");
  Door_Print_Line(door, "            `!Owner: `#Alec McCour.  `!Manager: `#Conan. ");
  Door_Print_Line(door, rule);
  Door_Print_Line(door, "  `%  Balances for `@" + lord.Name() + "`%:");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0    Gold in Hand`%:   `$" + Format_Commas(lord.Gold()) + " `!coins.");
  Door_Print_Line(door, "  `0    Gold in Bank`%:   `$" + Format_Commas(lord.Bank()) + " `!coins.");
  if (lord.Gems() > 0) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(
        door, "  `@    Note:  `!You have `$" + Format_Commas(lord.Gems()) + " `0Gems `!on hand.");
  }
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `%(`#W`%)`!ithdraw `$Gold `!from your `@LORD `!Bank account. ");
  Door_Print_Line(door, "    `%(`#D`%)`!eposit `$Gold `!into `@LORD `!Bank account. ");
  Door_Print_Line(door, "    `%(`#R,Q`%) `0- `!Return to the `0Lair's Main Menu");
  Door_Print_Line(door, rule);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `$ATM Service:  `%(`![`0Options: `$WDRQ`!]`%)");
  Door_Print(door, "    `!What is your choice, `0" + lord.Name() + "?`!: `@");
}

void Too_Much(Terminal& door, const char* where) {
  Door_Print_Line(door, "  `!Sorry that amount is not acceptable`%!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  std::string("    `0It would cause `%") + where + " `0to exceed `%2 Billion.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Please try again, and enter a valid amount. `%");
}

void Would_Go_Negative(Terminal& door, const char* request) {
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `0That amount would cause your Bank account to ");
  Door_Print_Line(door,
                  std::string("    `0go negative`%!!  `%") + request + " request is cancelled.");
}

void Deposit(Session& session) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  Door_Echo_Choice(door, 'D');
  Door_Blank_Lines(door, 1);
  // At the limit even 1 coin would be too much, so no amount is asked for.
  if (lord.Bank() >= Max_Gold) {
    Door_Print_Line(door,
                    "  `#NOTICE:  `0You already have `!Two Billion `$Gold `0in your account.");
    Door_Print_Line(door, "  `0Therefore, no Gold deposits can be made at this time.");
    return;
  }
  if (lord.Gold() <= 0) {
    Door_Print_Line(door, "  `#\"Sorry, but your Gold pouch looks a mite empty.  Come back ");
    Door_Print_Line(door, "  `#another time when you actually have some money.\" ");
    return;
  }
  Door_Print(door, "  `0Deposit how much `#Gold? `$");
  const std::int32_t amount = session.door.Read_Number();
  Door_Blank_Lines(door, 1);
  // The order of these tests matters: the wrap test must come before the limit test, since a
  // wrapped sum is negative and would pass as being under Max_Gold. With 1,900,000,000 in the
  // bank, 50,000,000 is accepted, 150,000,000 gives 2,050,000,000 and is too much, and 300,000,000
  // gives 2,200,000,000, which wraps and gets the negative-balance message.
  if (amount == 0) {
    Door_Print_Line(door, "  `!You entered Zero. Deposit request cancelled by customer.");
  } else if (amount < 0) {
    Door_Print_Line(door, "  `!Please enter a valid value`%! ");
    Door_Print_Line(door, "    `#\"We don't handle negative deposits punk`%!`#\", `0Conan `%says.");
  } else if (amount > lord.Gold()) {
    Door_Print_Line(door, "  `@OOPS`%!  `!Your pouch does not hold that much `$Gold`0! ");
  } else if (Sum_32(lord.Bank(), amount) < 0) {
    Would_Go_Negative(door, "Deposit");
  } else if (Sum_32(lord.Bank(), amount) > Max_Gold) {
    Too_Much(door, "Gold in Bank");
  } else {
    // Pouch and bank move by the same amount, so their total is kept, and one store writes the
    // pair before the player is told. The refusals above change nothing and store nothing.
    lord.Gold() -= amount;
    lord.Bank() += amount;
    Store_Lord_Player_On(session);
    Door_Print_Line(door, "    `#You `0DEPOSITED `$" + Format_Commas(amount) + " `!Gold Coins. `%");
  }
}

// The reverse of Deposit, with the limit applied to the pouch. A full pouch or an empty bank is
// not refused early: the amount is asked for first and the tests after it decide.
void Withdraw(Session& session) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  Door_Echo_Choice(door, 'W');
  Door_Blank_Lines(door, 1);
  Door_Print(door, "  `0Withdraw how much `#Gold? `$");
  const std::int32_t amount = session.door.Read_Number();
  Door_Blank_Lines(door, 1);
  if (amount == 0) {
    Door_Print_Line(door, "  `!You entered Zero. Withdrawal request cancelled by customer.");
    return;
  }
  if (amount < 0) {
    Door_Print_Line(door, "  `!Please enter a valid value`%! ");
    Door_Print_Line(door,
                    "    `#\"We don't handle negative withdrawals, dummy`%!`#\", `0Conan `%says.");
    return;
  }
  // A negative pouch counts as empty. Left at -500, a withdrawal of 200 would sum to -300 and be
  // taken for a wrapped amount.
  if (lord.Gold() < 0) lord.Gold() = 0;
  if (amount > lord.Bank()) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `@HEY`%!  `0You don't have that much in your account`%! ");
  } else if (Sum_32(lord.Gold(), amount) < 0) {
    Would_Go_Negative(door, "Withdrawal");
  } else if (Sum_32(lord.Gold(), amount) > Max_Gold) {
    Too_Much(door, "Gold in Hand");
  } else {
    lord.Gold() += amount;
    lord.Bank() -= amount;
    Door_Print_Line(door, "    `#You `0WITHDREW `$" + Format_Commas(amount) + " `!Gold Coins. `%");
  }
  // Reached after a refusal too, because the pouch may have been raised to 0 above. Zero and
  // negative amounts have returned before anything could change.
  Store_Lord_Player_On(session);
}

void Conan_Turns_Away(Terminal& door) {
  Door_Print_Line(door, "  `$Conan `!frowns, `#\"You wasted my time today, asking for access to ");
  Door_Print_Line(door, "  `#my ATM when you did not have any Gold in your Bank account`%!!  ");
  Door_Print_Line(door, "  `#Consider yourself lucky that I am in a good mood today, or I ");
  Door_Print_Line(door, "  `#would give you a good beating right now`%!! \" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `6You realize it is a good time to vamoose, and run quickly away. ");
}

void Conan_Farewell(Terminal& door) {
  Door_Print_Line(door, "  `$Conan `!says, `%\"Have fun warrior in our `$Lair, `%and remember to ");
  Door_Print_Line(door, "  `%come see me at my office, should you need my protection during ");
  Door_Print_Line(door, "  `%your visit to the `0Lair.  `%After all, there are many thieves ");
  Door_Print_Line(door, "  `%around here, and some of them `#MIGHT `%be tempted by your wealth\",");
  Door_Print_Line(door, "  `!he says with a smile. ");
}

}  // namespace

void Atm_Service(Session& session) {
  Terminal& door = session.door;
  const bool allowed = Atm_Fee(session);
  Store_Lord_Player_On(session);
  if (!allowed) {
    Conan_Turns_Away(door);
  } else {
    for (;;) {
      Atm_Screen(session);
      // The key list and the tests below belong together: whatever is not Q, R or W is handled as
      // a deposit, so a new letter needs its own branch.
      const char key = Door_Get_Choice(door, "WDQR");
      if (key == 'Q' || key == 'R') break;
      if (key == 'W')
        Withdraw(session);
      else
        Deposit(session);
      // The pause keeps the result readable, since the next pass clears the screen.
      Door_Blank_Lines(door, 1);
      Door_More(door);
    }
    // Both ways out are echoed as Q. Withdraw and Deposit echo their own letters.
    Door_Echo_Choice(door, 'Q');
    session.door.Door_Delay(1500);
    Door_Blank_Lines(door, 1);
    Conan_Farewell(door);
    Store_Lord_Player_On(session);
  }
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

void Gold_Theft(Session& session) {
  Show_Gold_Theft(session.door, Steal_Half_Gold(session));
}

void Gem_Theft(Session& session) {
  Show_Gem_Theft(session.door, Steal_Half_Gems(session));
}

// The day's gold falls by the same amount with no floor applied here, so a theft may exceed what
// was gained today. From 1,001 gold, 500 is taken and 501 left. The result reads the balance after
// the change, so the report needs no session.
Theft Steal_Half_Gold(Session& session) {
  const std::int32_t stolen = Theft_Share(session.lord.Gold());
  session.lord.Gold() -= stolen;
  session.player.Gold_Today() -= stolen;
  return {stolen, session.lord.Gold()};
}

// The same steps for gems and the day's gem count. A single gem gives a share of 0, so it stays
// with the player.
Theft Steal_Half_Gems(Session& session) {
  const std::int32_t stolen = Theft_Share(session.lord.Gems());
  session.lord.Gems() -= stolen;
  session.player.Gems_Today() -= stolen;
  return {stolen, session.lord.Gems()};
}

void Show_Gold_Theft(Terminal& door, const Theft& theft) {
  Door_Print_Line(door, "  `6============================================================== ");
  Door_Print_Line(door,
                  "  `@OH NO!!!  `6You suddenly notice that `!HALF `6of your `$Gold `6is `@GONE!!");
  Door_Print_Line(
      door, "    `2Those skunks stole `$" + Format_Commas(theft.stolen) + " `!Gold `2from you`%!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `#But at least they left you `!half `#of what you had.");
  Door_Print_Line(door, "    `%You now have `0" + Format_Commas(theft.left) + " `$Gold coins.");
}

void Show_Gem_Theft(Terminal& door, const Theft& theft) {
  Door_Print_Line(door, "  `6============================================================== ");
  Door_Print_Line(door, "  `@CRAP!! `6You notice that `!HALF `6of your `0Gems `6are missing`%! ");
  Door_Print_Line(
      door, "    `2Those rascals stole `$" + Format_Commas(theft.stolen) + " `!Gems `2from you!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `#But, at least they let you keep `!half `#of them.");
  Door_Print_Line(door, "    `%You now have `0" + Format_Commas(theft.left) + " `$Gems.");
}

// The tests keep an empty or negative balance out of the halving and leave that part of the haul
// unset. Gold and gems are judged separately, so either, both or neither may be filled.
Guards_Haul Guards_Take_Half(Session& session) {
  Guards_Haul haul;
  if (session.lord.Gold() > 0) haul.gold = Steal_Half_Gold(session);
  if (session.lord.Gems() > 0) haul.gems = Steal_Half_Gems(session);
  return haul;
}

// An unset part prints nothing, not even its blank line. Each value is read only after the test
// that it is there.
void Show_Guards_Haul(Terminal& door, const Guards_Haul& haul) {
  if (haul.gold) {
    Door_Blank_Lines(door, 1);
    Show_Gold_Theft(door, *haul.gold);
  }
  if (haul.gems) {
    Door_Blank_Lines(door, 1);
    Show_Gem_Theft(door, *haul.gems);
  }
}

// Expects a balance above 0, which Atm_Fee has checked. A balance of 1,234,567 costs 12,345; from
// 500,000,000 up the cap holds, so 2,000,000,000 costs 5,000,000 and not 20,000,000.
std::int32_t Atm_Service_Fee(std::int32_t bank) {
  // The fee goes through the subtract-with-floor form as it always has; with these numbers that
  // never changes it.
  return std::min(Bounded_Change(bank, bank / 100, Max_Gold, 1, Take_Away), 5000000);
}

// Cuts 7 to 3, so the odd coin or gem stays with the player. Half of a 32-bit amount fits in 32
// bits, so the cast loses nothing.
std::int32_t Theft_Share(std::int32_t amount) {
  return static_cast<std::int32_t>(Cut_Fraction(amount, 1, 2));
}

}  // namespace murk
