/*
 * Runs one visit to Lady Zelda: a menu, then the sale of a single room key. The entry routine
 * turns away a player who leaves or already holds a key, and hands the rest to the selling
 * routine. That one works out a price from the player's level, keeps it in the room state, and
 * goes through several tests that can each end the visit before gold is taken. The room state
 * carries both the price and the key flag, so the flag set by a sale is what stops a second one on
 * a later visit.
 */
#include "lair/zelda.hpp"

#include <algorithm>
#include <string>

#include "core/lord_host.hpp"
#include "lair/inn.hpp"
#include "lair/lair_menu.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// Expects a player without a key, since the caller has tested for that and nothing here does. Each
// early return comes before the gold is touched, so a refused or declined sale costs nothing.
void Sell_Room_Key(Session& session) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  Door_Blank_Lines(door, 1);
  // The price is stored before any test, so it changes even when no key is sold. Once a key is
  // held this line is not reached, and the price paid is not overwritten from here.
  Room(session).Room_Key_Price = Room_Key_Price_For(lord.Level());
  const std::string price = Format_Commas(Room(session).Room_Key_Price);
  Door_Print_Line(door, "  `!Ahh, so you wish to stay in our `#Lair's `!enchanted Inn, eh?  ");
  Door_Blank_Lines(door, 1);
  // Asked before the fee is shown, so a player the inn will not take is never offered the key.
  if (!Inn_Takes_Sleepers(session)) {
    Door_More(door);
    return;
  }
  Door_Print_Line(door, "    `!The fee for one night's lodging is `$" + price + "`% Gold Coins.");
  Door_Blank_Lines(door, 1);
  // Only an amount below the price is refused. At level 3 the key costs 1,500: a player with 1,499
  // is sent away here, while one with exactly 1,500 may buy and is left with 0.
  if (lord.Gold() < Room(session).Room_Key_Price) {
    Door_Print_Line(door, "  `0But wait a minute.  I detect that you are low on `$gold `0today.");
    Door_Print_Line(
        door, "    `0You only have `$" + Format_Commas(lord.Gold()) + " `%Gold Coins `0right now.");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `0So I can not sell you a room key at this time.  Go visit the ");
    Door_Print_Line(door, "  `%ATM `0and get some `%Gold.  `0My room key costs `$500 `%Gold Coins");
    Door_Print_Line(door, "  `% * Game Level.  `0So you need to have that much to get a room");
    Door_Print_Line(door, "  `0key from me.\"  ");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `$Alec `%charges full price for rooms.  `$Conan `%will charge you a ");
    Door_Print_Line(door, "  `%small fee for using his `0ATM service `%as well.  Have fun now.");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }
  Door_Print_Line(door,
                  "  `0\"Our `$Inn `0is small, but `$Alec `0and `$Conan `0keep it very safe.\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0\"As a bonus, if you are `!married, `0and your spouse is staying ");
  Door_Print_Line(door, "  `0with us already, you get to sleep with them `%-- `0and your ");
  Door_Print_Line(door, "  `0Room Rent fee will be refunded to you by `$Alec `0as well,\" ");
  Door_Print_Line(door, "  `!Lady Zelda `%tells you. ");
  Door_Blank_Lines(door, 1);
  Door_Print(door, "   `!Pay the room rental fee? `0[`$y`#/`$N`0] `#");
  if (!Door_Yes_No(door)) {
    Door_Print_Line(door, "No");
    Door_Blank_Lines(door, 2);
    Door_Print_Line(door, "  `!You should reconsider`%!  `!It is a well-guarded room`$!");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }
  Door_Print_Line(door, "`$Yes");
  // The gold is tested again after the answer, right before it is taken, so the subtraction below
  // cannot take more than the player has.
  if (lord.Gold() < Room(session).Room_Key_Price) {
    Door_Blank_Lines(door, 2);
    Door_Print_Line(door, "`@  Ahh, My child, come back when you have `$" + price + "`@ in Gold!");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `!Remember, you can get some funds by visiting our `$ATM Service.");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }
  // The gold is taken before the record is stored, so the stored record already has the lower
  // amount.
  lord.Gold() -= Room(session).Room_Key_Price;
  Store_Lord_Player_On(session);
  // Set only once the key is paid for; Lady_Zelda reads it to refuse another sale.
  Room(session).Has_Room_Key = true;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!You hand `$Zelda `#" + price + " `%Gold Coins.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0\"Thank you my child, here is the key to your room.\" ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%\"`0Alec `%now lets the spouse of a guest who is already asleep ");
  Door_Print_Line(door, "  `%in our `$Inn `%join that room for free.  He pays back the key's ");
  Door_Print_Line(door, "  `%price himself, since he handles all of the `0Inn's `%room ");
  Door_Print_Line(door, "  `!rental fee refunds personally,\" `$Zelda `%tells you. ");
  door.Door_Delay(2000);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, session.Is_Female
                            ? "  `!You compliment `0Zelda `!on her beautiful hair and outfit."
                            : "  `!You compliment `0Zelda `!on her awesome beauty and wisdom.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Now you can look for more adventure in the `#Lair, `!or you can go ");
  Door_Print_Line(door, "  `!straight over to the `0Inn `!and get a good night's sleep.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Reminder: `0You have to actually visit `$Alec `0at the `!Inn");
  Door_Print_Line(door, "  `0in order to use your room key, and go to sleep here.");
  Door_Blank_Lines(door, 1);
  Door_More(door);
}

}  // namespace

void Lady_Zelda(Session& session) {
  Terminal& door = session.door;
  Door_Title(door, "  `#Lady Zelda The Wise...");
  Door_Print_Line(door, "  `$\"Ahh,  My child,  I've been waiting for you to come`%!  ");
  Door_Print_Line(door, "  `$How can I be of service to you?,\" `0the beautiful lady asks you.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `$(`@B`$)   `0- `%I want to buy a room key for half-price.");
  Door_Print_Line(door, "    `$(`@L,Q`$) `0- `%Leave her alone, and go somewhere else.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Lady Zelda the Wise!:  `%(`![`0Options: `$BLQ`!]`%)");
  const char choice = Event_Choice(session, "BLQ");
  door.Door_Delay(1500);
  // L and Q need no cases of their own: whatever is not B says goodbye and leaves.
  if (choice != 'B') {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door,
                    "  `!You say goodbye to the beautiful lady, and continue your adventure `%...");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }
  // This must come before the sale, which would otherwise charge again for a key the player
  // already has.
  if (Room(session).Has_Room_Key) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `@\"But my child, you already have a room key`%!`@\" ");
    Door_Print_Line(door, "  `0\"So go on over to `$Alec's Inn, `0and go to sleep now.\" ");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }
  Sell_Room_Key(session);
}

// The cap is reached at level 12, where 12 * 500 is 6,000; level 13 would give 6,500 and is cut to
// 6,000. There is no lower limit, so a level of 1 or more is needed for a price above zero.
std::int32_t Room_Key_Price_For(int level) {
  return std::min(level * 500, 6000);
}

}  // namespace murk
