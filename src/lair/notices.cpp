/*
 * Shows the Lair's house rules and rewards the reader with extra forest fights. Show_Notices only
 * displays: it fills the day's limits in from the configuration and the room price from the
 * player's level, and stops at prompts along the way. Read_Notices calls it first and grants the
 * gift afterwards, so a player who drops out during the notices gets nothing. The two small
 * functions at its side hold the arithmetic for the price and the gift.
 */
#include "lair/notices.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "core/rules.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// Shared by the three rules drawn across the notices, so that they keep the same width and colour.
constexpr const char* Notices_Rule =
    "  `@-------------------------------------------------------------- ";

}  // namespace

// Changes neither the player nor the record, so it can be shown without giving the gift; that part
// belongs to Read_Notices.
void Show_Notices(Session& session) {
  Terminal& door = session.door;
  Door_Print_Line(door, Notices_Rule);
  Door_Print_Line(door,
                  "  `#Alec `%gives you some warnings. `0\"The `!Fairies `0in our hide-out are");
  Door_Print_Line(door,
                  "  `0allowed to rescue a warrior from `@death `0only `%ONCE `0a day.  The ");
  Door_Print_Line(door, "  `@Grim Reaper `0gets very mad when they interfere with his work, so ");
  Door_Print_Line(door,
                  "  `0he only puts up with it one time.  And I will not allow `$Conan `0to ");
  Door_Print_Line(door,
                  "  `0rescue a warrior more than once a day either, or the `@Reaper `0will ");
  Door_Print_Line(door, "  `0come looking for the both of us`%!\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!There are rumours that the corpses of dead warriors were carried ");
  Door_Print_Line(door, "  `!off to the `@Red Dragon's `!cave, where the beast ate them.  Later ");
  Door_Print_Line(door, "  `!on, `0Turgon `!gathered up what was left of them, and he rebuilt ");
  Door_Print_Line(door, "  `!their bodies with his most powerful magic, so that the warriors ");
  Door_Print_Line(door, "  `!could return to the realm.  Nobody knows how many times he can ");
  Door_Print_Line(door, "  `!do that before his magic fails him`%... ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Access to `$The Corridor, Gardens of Lust, `0and `$Hall of Illusions");
  Door_Print_Line(door,
                  "  `0is `%ONE `%Visit per Day.  `0You get up to `%TWO `0chances to rob the");
  Door_Print_Line(door,
                  "  `$Vault `%per Day.  `0Only `$ONE `0robbery `0is allowed each day.  As of");
  // The limits for wishes here and visits further down are read from the configuration at each
  // showing, so these lines follow the sysop's settings, while the other limits are fixed text.
  Door_Print_Line(door, "  `%03/06/07, `0you are allowed to make up to `$" +
                            std::to_string(session.config.Wishes_Per_Day) +
                            " `%Wishes per Day `0at ");
  Door_Print_Line(door,
                  "  `0the `$Wishing Well.   `0Wishes that are `#NOT `0granted do not count ");
  Door_Print_Line(door, "  `0against the limit, which is chosen by your sysop.  ");
  Door_Print_Line(door, Notices_Rule);
  Door_More(door);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0There is a small fee charged for each ATM session by `$Conan. ");
  Door_Print_Line(door, "  `0You may visit this IGM `$" +
                            std::to_string(session.config.Visits_Per_Day) + " `0visits per day. ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0If you are killed during your visit here, you `%MAY `0find that ");
  Door_Print_Line(door, "  `0your corpse got fed to the `@Red Dragon. `0It seems that `$Alec's ");
  Door_Print_Line(door, "  `0guards are lazy, and don't like to dig graves sometimes. ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `$New Events: `%03/06/07: `0Enabled usage of `$Sell Children for Gems ");
  Door_Print_Line(door,
                  "  `0event, which lets you sell Kids for 25 Gems each.  Other events will ");
  Door_Print_Line(door, "  `0merged into this IGM later from the `!Ravenmoor IGM.");
  Door_More(door);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Do you wish to see the `!Room Rent Fee Info? ");
  Door_Print(door, "    `!Enter your choice here:  `#[`!y`#/`!N`#] `$");
  // The rent details are optional, and both answers meet again at the closing lines, so the
  // notices end the same way whichever is chosen.
  if (Door_Yes_No(door)) {
    Door_Print_Line(door, "`%Yes");
    door.Door_Delay(1500);
    // This is Zelda's price; the text calls Alec's rent double that. A level 6 player reads 3,000
    // here, which puts the doubled rent at 6,000.
    const std::int16_t price = Notice_Rent_Figure(session.lord.Level());
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `#09/19/05 Rent change: `0Zelda's `!room key price for you today is ");
    Door_Print_Line(door, "  `$" + Format_Commas(price) +
                              " `%Gold.  `0Alec's `!room rent price is double that amount,");
    Door_Print_Line(door,
                    "  `!but the `%Rent Fee `!is limited to a maximum cost of `$9,000 `%Gold.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `0Our `#Lair's `0Inn costs more than the `!Inn `0in town, but the room ");
    Door_Print_Line(door,
                    "  `0service is much better.  If you are lucky, you get `@laid `0when you ");
    Door_Print_Line(door, "  `0wake up, your wounds are healed for free while you sleep, and you ");
    Door_Print_Line(door,
                    "  `0are woken up in the morning by `$Alec `0or `$Leilani`0, the sexiest ");
    Door_Print_Line(door,
                    "  `0members of the `#McCour clan`0.  Nobody gets past the two guards at ");
    Door_Print_Line(door, "  `0your door, so you can sleep soundly all night long.");
  } else {
    Door_Print_Line(door, "`%Nope");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "    `%Skipped display of the Room Rent Fee Info.");
  }
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  "  `0\"Now go explore our `#Lair, `0and have fun, warrior,\" `#Alec `%says. ");
  Door_Print_Line(door, Notices_Rule);
  Door_Blank_Lines(door, 1);
}

// Level 1 gives 500 and level 12 gives 6,000. The result is a 16-bit number, which holds the
// product up to level 65 (32,500); a larger rate or level range would need a wider type.
std::int16_t Notice_Rent_Figure(int level) {
  return static_cast<std::int16_t>(level * 500);
}

void Read_Notices(Session& session) {
  Terminal& door = session.door;
  Door_Blank_Lines(door, 2);
  Show_Notices(session);
  // Worked out before the fights are changed, then used for both the player's fights and the day's
  // count, so the two rise by the same amount.
  const std::int32_t gift = Notices_Gift_Fights(session.lord.Level(), session.lord.Forest_Fights());
  session.lord.Forest_Fights() += gift;
  Count_Up(session.player.Forest_Fights_Today(), gift);
  Door_Print_Line(door, "  `0You feel different, but can't identify what happened.  The ");
  Door_Print_Line(door, "  `0thought occurs to you that it was something good, though.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!You have a vague feeling that you did something right.");
  // The LORD player holds the new fights, so it is stored before the prompt that follows, while
  // the message on screen keeps the size of the gift to itself.
  Store_Lord_Player_On(session);
  // The day's count of the gift is the module record's: saved now too, so a dropped connection
  // at the MORE prompt below keeps it.
  Save_Player_Record(session);
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

// One and a half fights a level, 20 at most: level 4 gets 6, level 12 gets 18, and level 14 would
// reach 21 but gets 20. The limit of 20 is applied last, to the change that Bounded_Change returns
// for the present fights with Stat_Cap as the upper bound, so the result is an amount to add and
// not a new total.
std::int32_t Notices_Gift_Fights(int level, std::int32_t fights) {
  return std::min<std::int32_t>(
      20, Bounded_Change(fights, static_cast<std::int32_t>(Cut_Fraction(level, 3, 2)), Stat_Cap, 0,
                         Add_Capped));
}

}  // namespace murk
