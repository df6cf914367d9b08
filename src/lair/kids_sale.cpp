/*
 * Trades children for gems in one pass: limits, refusals, one question, more refusals, then the
 * exchange. Checks run on copies of the gem and child counts taken at the start, and the player's
 * figures change only after the last check, so a refused offer costs nothing. The exception is a
 * seller without children, who loses experience before the cancellation. Both outcomes that change
 * figures write the LORD player first and the module's record second.
 */
#include "lair/kids_sale.hpp"

#include <algorithm>
#include <string>

#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "core/rules.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {

void Sell_Kids(Session& session) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `#Conan `!will buy `0Kids `!for `%" + std::to_string(Gems_Per_Child) +
                            " `!Gems `%per `0Child.");
  Door_Print_Line(door, "  `!You can only sell up to `$" + Format_Commas(Max_Kids_Per_Sale) +
                            " `%Children `!per event use.");
  Door_Blank_Lines(door, 1);

  auto cancelled = [&] {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `0This `%Kids Sale `0transaction has been cancelled.");
    Door_Blank_Lines(door, 1);
  };

  const std::int16_t gems = lord.Gems();
  const std::int32_t room = Stat_Cap - gems;
  // A pouch at or above Stat_Cap ends the visit before the children are counted, so a childless
  // player with a full pouch is turned away without the penalty.
  if (room < 0 || gems > Stat_Cap - 1) {
    Door_Print_Line(door, "  `@OOPS:  `%Your Gems Pouch is full, so you can not sell ");
    Door_Print_Line(door, "  `%any Kids to `#Conan `%at this time.");
    return cancelled();
  }
  const std::int16_t kids = lord.Kids();
  if (kids == 0) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `@\"Problem detected. `!You `@DO NOT HAVE `!any `%Children`%!!! ");
    // Worked out once from the experience before the loss, so the total, the day's tally and the
    // message below all use the same figure.
    const std::int32_t penalty = No_Children_Penalty(lord.Experience());
    lord.Experience() -= penalty;
    session.player.Exp_Today() -= penalty;
    Store_Lord_Player_On(session);
    Save_Player_Record(session);
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `@WHAM`%!!!!  `#Conan `!blasts you with a lightning bolt for wasting ");
    Door_Print_Line(door, "  `!his valuable time.  You just `@LOST `$" + Format_Commas(penalty) +
                              " `#Exp Points`%!! ");
    return cancelled();
  }

  Door_Print_Line(door, "  `%You may sell up to `$" + Format_Commas(room / Gems_Per_Child) +
                            " `0Children `%at this time.");
  Door_Print_Line(door, "  `%You currently have `$" + Format_Commas(gems) + " `0Gems on Hand.");
  Door_Blank_Lines(door, 1);
  Door_Print(door,
             "    `!Sell how many Kids?  `#[`%You have `$" + Format_Commas(kids) + "`%.`#] : `0");
  std::int32_t number = session.door.Read_Number();
  // Negative numbers must stop here: they would pass both later checks and run the sale backwards,
  // adding children and taking gems.
  if (number <= 0) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `@WHOA`%!!  `!That amount is `%Zero or Negative, `!and is unacceptable.  ");
    return cancelled();
  }
  if (number > Max_Kids_Per_Sale) {
    Door_Blank_Lines(door, 1);
    number = Max_Kids_Per_Sale;
    Door_Print_Line(door, "  `@Sorry, that amount is too high.  Reset to `$1,000.");
  }
  // With the number held to 1 through 1,000, this is at most 25,000 gems; an offer of 40 children
  // is worth 1,000.
  const std::int32_t worth = Gems_Per_Child * number;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0# of Kids offered by player:    `$" + Format_Commas(number));
  Door_Print_Line(door, "  `0Amount of Gems they are worth:  `$" + Format_Commas(worth));
  // The whole offer is refused rather than trimmed to fit. With room for 60 gems, two children
  // (50) pass and three (75) do not.
  if (gems + worth > Stat_Cap) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `%Sorry, but your `0Pouch `%can't hold that many `0Gems.");
    return cancelled();
  }
  // A sale of more children than the player has is refused, like the other impossible sales:
  // the offer on screen stays the offer, and Kids never drops below zero.
  if (number > kids) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `%Sorry, but you only have `$" + Format_Commas(kids) + " `0Kids `%to sell.");
    return cancelled();
  }
  const std::int32_t added = Bounded_Change(gems, worth, Stat_Cap, 0, Add_Capped);
  lord.Gems() += added;
  lord.Kids() -= number;
  session.player.Gems_Today() += added;
  Store_Lord_Player_On(session);
  Save_Player_Record(session);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `$Conan `!takes `$" + Format_Commas(number) + " `%Kids `!from you.");
  Door_Print_Line(door,
                  "  `!Then he hands you `$" + Format_Commas(added) + " `0Gems `!in a pouch.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0You now have `$" + Format_Commas(lord.Gems()) + " `%Gems, `0and ");
  Door_Print_Line(door,
                  "  `0your family has dropped to `$" + Format_Commas(lord.Kids()) + " `%Kids.");
  Door_Blank_Lines(door, 1);
}

// The cap applies from about 833,333,334 experience upwards. Below it, 1,000 costs 60, while the
// halves go to the even side: 25 gives 1.5 and costs 2, 75 gives 4.5 and costs 4.
std::int32_t No_Children_Penalty(std::int32_t experience) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(Round_Half_Even(experience, 6, 100), 50000000));
}

}  // namespace murk
