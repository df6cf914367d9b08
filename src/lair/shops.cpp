/*
 * Runs two shops, one for armour and one for weapons, with a single set of routines driven by a
 * description of their differences. A loop shows the shop's screen, takes a key and goes on to
 * buying, selling or the stats; a finished sale or a look at the stats comes back to the screen,
 * while a purchase, a refusal or quitting leads out to the Lair. A trade changes the gold, a stat,
 * the day's counter and the worn item in the session's records, and stores them before telling the
 * result.
 */
#include "lair/shops.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "core/lord_host.hpp"
#include "core/player_database.hpp"
#include "core/rules.hpp"
#include "lair/stats.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// Indexed by item number, so row 0 stands for having no item, and the order must not change: the
// LORD record keeps these numbers. One price serves both shops: row 3 costs 3000 and gives either
// 11 defense or 22 strength. A missing row would still compile, but its names would be null
// pointers.
constexpr std::array<Shop_Item, Shop_Items + 1> Items_For_Sale = {{
    {0, "Skin", 0, "Fists", 0},
    {200, "Bracer", 1, "Club", 6},
    {1000, "Heavy Bracer", 3, "Dirk", 11},
    {3000, "Chain Shirt", 11, "Stilletto", 22},
    {10000, "Scale Mail", 17, "Katana", 33},
    {30000, "Banded Mail", 28, "Morning Star", 44},
    {100000, "Steel Mail", 39, "NightBlade", 66},
    {150000, "Tower Plate", 55, "Bardiche", 87},
    {200000, "Armour of Life", 83, "Hell's Fury", 132},
    {400000, "Silver Plate", 110, "Violet's Kiss", 198},
    {1000000, "Diamond Plate", 165, "DragonsBane", 275},
    {4000000, "Ichor Armour", 248, "Silver Scimitar", 385},
    {10000000, "Kevlar Armour", 330, "TitanSlayer", 550},
    {40000000, "Dinner Plate", 440, "BlunderBuss", 880},
    {100000000, "Dragon Scales", 660, "Avenger", 1320},
    {400000000, "Adamantium Plate", 1100, "Seven Sword", 1980},
}};

// The weapon price list has its own spelling of three names.
constexpr std::array<const char*, Shop_Items + 1> Weapon_List_Names = {
    "Fists",       "Club",        "Dirk",        "Stilleto",      "Katana",      "Morning Star",
    "Nightblade",  "Bardiche",    "Hell's Fury", "Violet's Kiss", "DragonsBane", "Silver Scimitar",
    "TitanSlayer", "Blunderbuss", "Avenger",     "Seven Sword"};

// 0xC4 is the horizontal line of code page 437, and the 0xB4 and 0xC3 in Price_List are the tees
// that meet it. A negative count would turn into a huge size, so it must be 0 or more.
std::string Lines_196(int count) {
  return std::string(static_cast<std::size_t>(count), '\xC4');
}

// The dots fill a price-list line, codes included, to the list's width.
std::string Price_Line(const std::string& front, std::int32_t price, std::size_t width) {
  // For the Bracer the front has 28 characters and the back 7, so 39 dots bring the line to 74.
  // Seven two-character colour codes take 14 of these, which leaves 60 columns on the screen. A
  // line already too long gets no dots; without that test the unsigned subtraction would wrap
  // round.
  const std::string back = " `0$" + Format_Commas(price);
  const std::size_t used = front.size() + back.size();
  return front + std::string(width > used ? width - used : 0, '.') + back;
}

// From item 10 on, one space gives way to the second digit, so the names stay in one column.
std::string Armour_List_Line(int item) {
  const std::string number = std::to_string(item);
  return Price_Line("  `@[`%" + number + (item < 10 ? "`@] `%   `!" : "`@]`%   `!") +
                        Shop_Item_Number(item).armour + " `%",
                    Shop_Item_Number(item).price, 74);
}

// The list's spelling is for show only: item 3 is listed as Stilleto, but Buy writes the Stilletto
// of Items_For_Sale into the record.
std::string Weapon_List_Line(int item) {
  const std::string name = Weapon_List_Names[static_cast<std::size_t>(item)];
  const bool short_gap = item == 1 || item == Shop_Items;  // "Club" and "Seven Sword"
  return Price_Line("  `@[`$" + std::to_string(item) + (item < 10 ? "`@]`%   `!" : "`@]`%  `!") +
                        name + (short_gap ? " " : "  ") + "`%",
                    Shop_Item_Number(item).price, 68);
}

// Where a shop's stat, item and counter live in the records.
using Stat_Field = Field_Ref<std::int16_t> (*)(Lord_Player&);
using Counter_Field = Field_Ref<std::int16_t> (*)(Player_Record&);

// Everything the armour and the weapon shop do differently: their words, tables and the few
// steps one of them takes and the other does not.
struct Shop {
  // Pointers to members pick the armour or the weapon half of a Shop_Item row, so the same
  // expression, wanted.*shop.value, reads defense in one shop and strength in the other.
  const char* Shop_Item::*name;
  std::int32_t Shop_Item::*value;
  std::string (*list_line)(int item);
  // The stat, the counter and the item number come as a Field_Ref into the record, so adding to
  // what is returned changes the record itself.
  Stat_Field stat;
  Counter_Field counter;
  Stat_Field item_number;
  std::string (Lord_Player::*item_name)() const;
  void (Lord_Player::*set_item_name)(std::string_view);

  // Shop screen.
  const char* title;
  const char* rule;
  const char* buy_sell_line;
  const char* none_worn;
  const char* worn;
  // Buy.
  const char* welcome;
  // The word Weapons is a letter longer than Armour, so that shop has one line character fewer and
  // its heading ends in the same column: 18 + 18 and 17 + 19 both make 36.
  int header_lines;
  const char* header_words;
  int closing_lines;
  const char* remember;
  const char* your_item;
  const char* your_number;
  const char* number_prompt;
  const char* whoa;
  const char* offer_name;
  const char* offer_for;
  bool says_nope;  // answers a declined purchase before leaving
  bool poor_blank_first;
  const char* too_poor;
  const char* handed_1;
  const char* handed_2;
  const char* now_have_end;
  const char* change_end;
  // Sell.
  const char* dumb;
  const char* buy_offer;
  const char* buy_offer_end;
  const char* sell_prompt;
  const char* walk_out;
  const char* fine_sale;
  bool blank_after_sale;
  bool sale_counts_gold;  // proceeds go into Gold_Today
  bool pause_after_sale;  // a blank line before the loss and a pause after the totals
  const char* sale_loss_end;
  const char* sale_now_have_end;
  const char* next_buy;
  const char* redisplay;
  const char* values_item;
  const char* values_stat;
};

// Designated initialisers must keep the order in which Shop declares its members, and one left out
// would quietly become null, 0 or false.
const Shop Armoury = {
    .name = &Shop_Item::armour,
    .value = &Shop_Item::defense,
    .list_line = &Armour_List_Line,
    .stat = [](Lord_Player& lord) { return lord.Defense(); },
    .counter = [](Player_Record& player) { return player.Defense_Today(); },
    .item_number = [](Lord_Player& lord) { return lord.Armour_Num(); },
    .item_name = &Lord_Player::Armour_Name,
    .set_item_name = &Lord_Player::set_Armour_Name,
    .title = "  `!Murkhollow `%- `0Armoury ",
    .rule = "  `#-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-`0",
    .buy_sell_line = "    `0(`%B`0) `%- `!Buy new Armour     `0(`%S`0) `%- `!Sell your Armour",
    .none_worn = "  `%You are currently unprotected, so you need some Armour.",
    .worn = "  `%You currently have on Armour:  `$",
    .welcome = "         Welcome to the Armour Shop",
    .header_lines = 18,
    .header_words = " `$Armour For Sale: `%",
    .closing_lines = 60,
    .remember = "  `!Remember, we pay back `%75% `!of the armour's original price`%!",
    .your_item = ".  `0Your Armour`%:  `#",
    .your_number = "    `0Your Armour #:  `@",
    .number_prompt = "  `!Enter `0Armour Number `!Wanted`#: `%> `$ ",
    .whoa = "  `@Whoa!  `0You already have a Suit of Armour!`0",
    .offer_name = "  `!I will sell you my `$",
    .offer_for = " `!for `$",
    .says_nope = true,
    .poor_blank_first = false,
    .too_poor = "`@You stupid fool!  You don't have enough gold!`0",
    .handed_1 = "  `0Great!  Here's your brand new set of armour.",
    .handed_2 = "  `!He hands you an `$",
    .now_have_end = " `0Defense Points, `!and new `0Armour.",
    .change_end = " `!Defense Points.",
    .dumb = "  `!Boy are you `@DUMB!  `!You can't sell armour you don't have!!",
    .buy_offer = "  `!I will buy your `0",
    .buy_offer_end = "`0!",
    .sell_prompt = "  `!Sell your armour to him? `#[`!y`#/`!N`#] ",
    .walk_out = "  `0You walk out of the Armoury to do something else.",
    .fine_sale = "  `0I am sure you've made a fine sale!",
    .blank_after_sale = true,
    .sale_counts_gold = false,
    .pause_after_sale = false,
    .sale_loss_end = " `0Defense Points.",
    .sale_now_have_end = " `0Defense Points, `!and need new `0Armour.",
    .next_buy = "  `0Now, you probably will want to buy a `!New Armor, `0so the ",
    .redisplay = "  `0IGM will re-display the `%Armor Shop Menu `0in 3 seconds.",
    .values_item = "  `%Note: This IGM values your `!Armour `%at `$110% `%of ",
    .values_stat = "  `@LORD's `%Defense Points values.",
};

const Shop Weapon_Shoppe = {
    .name = &Shop_Item::weapon,
    .value = &Shop_Item::strength,
    .list_line = &Weapon_List_Line,
    .stat = [](Lord_Player& lord) { return lord.Strength(); },
    .counter = [](Player_Record& player) { return player.Strength_Today(); },
    .item_number = [](Lord_Player& lord) { return lord.Weapon_Num(); },
    .item_name = &Lord_Player::Weapon_Name,
    .set_item_name = &Lord_Player::set_Weapon_Name,
    .title = "  `!Murkhollow `%- `0Weapons Shoppe ",
    .rule = "  `#-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-`0",
    .buy_sell_line = "    `0(`%B`0) `%- `!Buy new Weapon     `0(`%S`0) `%- `!Sell your Weapon",
    .none_worn = "  `%You are currently unarmed, so you need a Weapon.",
    .worn = "  `%You currently have a Weapon:  `$",
    .welcome = "             `!Welcome to the Weapon Shoppe!",
    .header_lines = 17,
    .header_words = " `$Weapons For Sale: `%",
    .closing_lines = 54,
    .remember = "  `!Remember, we pay back `%75% `!of the weapon's original price`%!",
    .your_item = ".  `0Your Weapon`%:  `#",
    .your_number = "    `0Your Weapon #:  `@",
    .number_prompt = "  `!Enter `0Weapon # `!Wanted`#: `%> `$ ",
    .whoa = "  `@Whoa!  `0You already have a Weapon!`0",
    .offer_name = "  `!I will sell you my `0",
    .offer_for = " `%for `$",
    .says_nope = false,
    .poor_blank_first = true,
    .too_poor = "  `@You slobbering idiot!  You don't have enough `$gold!`0",
    .handed_1 = "  `!Good doing business with you.  He hands you a new weapon. ",
    .handed_2 = "    `!It is a `$",
    .now_have_end = " `0Strength Points.",
    .change_end = " `!Strength Points.",
    .dumb = "  `!Boy are you `@DUMB!  `!You can't sell a weapon you don't have!!",
    .buy_offer = "  `!I will buy that `$",
    .buy_offer_end = " `%Gold`0!",
    .sell_prompt = "  `!Sell your weapon to him? `#[`!y`#/`!N`#] ",
    .walk_out = "  `0You walk out of the Weapons Shoppe to do something else.",
    .fine_sale = "  `0Great!",
    .blank_after_sale = false,
    .sale_counts_gold = true,
    .pause_after_sale = true,
    .sale_loss_end = " `!Strength Points.",
    .sale_now_have_end = " `0Strength Points, `!and need a new `%Weapon.",
    .next_buy = "  `0Now, you probably will want to buy a `!New Weapon, `0so the ",
    .redisplay = "  `0IGM will re-display the `%Weapons Shop Menu `0in 3 seconds.",
    .values_item = "  `%Note: This IGM values your `!Weapon `%at `$110% `%of ",
    .values_stat = "  `@LORD's `%Strength Points values.",
};

enum class Next { Shop_Screen, Leave };

// Reads the name kept in the record, not the table's, so it also works for an item number outside
// the list. The inner parentheses are needed, as a call binds tighter than .* does.
std::string Worn_Name(Session& session, const Shop& shop) {
  return (session.lord.*shop.item_name)();
}

void Shop_Screen(Session& session, const Shop& shop) {
  Terminal& door = session.door;
  const std::int16_t item = shop.item_number(session.lord);
  Door_Clear_Screen(door);
  Door_Print_Line(door, shop.title);
  Door_Print_Line(door, "  `!Recreation of `#Ravenmoor `!IGM event.");
  Door_Print_Line(door, shop.rule);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, shop.buy_sell_line);
  Door_Print_Line(door,
                  "    `0(`%V`0) `%- `!View your Stats    `0(`%R,Q`0) `%- `!Return to the Lair");
  Door_Blank_Lines(door, 1);
  if (item <= 0)
    Door_Print_Line(door, shop.none_worn);
  else
    Door_Print_Line(door, shop.worn + Worn_Name(session, shop) + "`%.");
  Door_Blank_Lines(door, 1);
  Door_Print(door, "  `!Your choice, `$" + session.lord.Name() + "``%? `0: `$");
}

void Price_List(Terminal& door, const Shop& shop) {
  Door_Print_Line(door, "  `%" + Lines_196(shop.header_lines) + '\xB4' + shop.header_words +
                            '\xC3' + Lines_196(20));
  for (int item = 1; item <= Shop_Items; ++item)
    Door_Print_Line(door, shop.list_line(item));
  Door_Print_Line(door, "  `%" + Lines_196(shop.closing_lines));
}

// Every way out returns Leave, so a purchase ends the visit just as a refusal does. The records
// stay as they were until the player has said yes and the gold is enough.
Next Buy(Session& session, const Shop& shop) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  const std::int16_t worn = shop.item_number(lord);
  Door_Print_Line(door, shop.welcome);
  Door_Blank_Lines(door, 1);
  Price_List(door, shop);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, shop.remember);
  Door_Print_Line(door, "    `0Your Gold`%:   `$" + Format_Commas(lord.Gold()) + shop.your_item +
                            Worn_Name(session, shop));
  Door_Print_Line(door, shop.your_number + std::to_string(worn) + ".  `!(Type `#0 `!to Abort.) ");
  Door_Blank_Lines(door, 1);
  Door_Print(door, shop.number_prompt);
  const int item = Chosen_Item(Text_To_Int(session.door.Read_Line(255)));

  if (worn > 0) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, shop.whoa);
    Door_Print_Line(door, "  `0Go `!SELL `0it, then you can buy a new one.");
    Door_Blank_Lines(door, 1);
    return Next::Leave;
  }
  // No test for negative numbers is needed, since Chosen_Item returns 0 to 255.
  if (item == 0 || item > Shop_Items) return Next::Leave;

  const Shop_Item& wanted = Shop_Item_Number(item);
  const std::int32_t price = wanted.price;
  const std::string name = wanted.*shop.name;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door,
                  shop.offer_name + name + shop.offer_for + Format_Commas(price) + " `%Gold`0!");
  Door_Blank_Lines(door, 1);
  Door_Print(door, "  `!Make the purchase? `#[`!y`#/`!N`#] ");
  if (!Door_Yes_No(door)) {
    if (shop.says_nope) {
      Door_Print_Line(door, "`0 Nope");
      Door_Blank_Lines(door, 1);
      Door_Print_Line(door, "  `%OK, transaction cancelled.");
    }
    return Next::Leave;
  }
  Door_Print_Line(door, "`0 Yes");
  Door_Blank_Lines(door, 1);
  // Exactly the price is enough: 200 gold buys item 1 and leaves 0. This test is what keeps the
  // subtraction below from going under 0.
  if (lord.Gold() < price) {
    if (shop.poor_blank_first) Door_Blank_Lines(door, 1);
    Door_Print_Line(door, shop.too_poor);
    Door_Blank_Lines(door, 1);
    return Next::Leave;
  }
  Door_Print_Line(door, shop.handed_1);
  Door_Print_Line(door, shop.handed_2 + name + "`%.");
  Door_Blank_Lines(door, 1);

  lord.Gold() -= price;
  // The price is paid in full whatever the gain turns out to be. Stat_Cap and 0 are the limits
  // handed over, and the one figure that comes back goes to the stat, the day's counter and the
  // message, so the three agree.
  const std::int32_t gain =
      Bounded_Change(shop.stat(lord), wanted.*shop.value, Stat_Cap, 0, Add_Capped);
  shop.stat(lord) += gain;
  shop.counter(session.player) += gain;
  (lord.*shop.set_item_name)(name);
  shop.item_number(lord) = static_cast<std::int16_t>(item);
  // Stored before the result is told, so a session broken off at a later prompt has the whole
  // trade on record.
  Store_Lord_Player_On(session);
  Save_Player_Record(session);

  Door_Print_Line(door, "  `!You now have `$" + Format_Commas(shop.stat(lord)) + shop.now_have_end);
  Door_Blank_Lines(door, 1);
  if (gain > 0)
    Door_Print_Line(door, "  `0You `!GAINED `$" + Format_Commas(gain) + shop.change_end);
  if (gain < 0) Door_Print_Line(door, "  `0You `!LOST `$" + Format_Commas(gain) + shop.change_end);
  if (gain != 0) Door_Blank_Lines(door, 1);
  return Next::Leave;
}

// Turns the worn item back into gold and takes its points away. Only a finished sale returns
// Shop_Screen, so the player can buy a replacement straight away.
Next Sell(Session& session, const Shop& shop) {
  Terminal& door = session.door;
  Lord_Player& lord = session.lord;
  const std::int16_t worn = shop.item_number(lord);
  // Only items the shop sells can be valued; item numbers outside its list count as nothing.
  if (worn <= 0 || worn > Shop_Items) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, shop.dumb);
    Door_Blank_Lines(door, 1);
    return Next::Leave;
  }
  // Worked out once, so the sum offered is also the one used after the player agrees: 750 for item
  // 2, which costs 1000.
  const std::int32_t value = Sale_Value(worn);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, shop.buy_offer + Worn_Name(session, shop) + " `!for `$" +
                            Format_Commas(value) + shop.buy_offer_end);
  Door_Blank_Lines(door, 1);
  Door_Print(door, shop.sell_prompt);
  if (!Door_Yes_No(door)) {
    Door_Print_Line(door, "`@ Nope");
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `0OK, come back sometime when you want to do business.");
    Door_Print_Line(door, shop.walk_out);
    Door_Blank_Lines(door, 1);
    return Next::Leave;
  }
  Door_Print_Line(door, "`0 Yes");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, shop.fine_sale);
  if (shop.blank_after_sale) Door_Blank_Lines(door, 1);

  // Max_Gold bounds what is added, so it can differ from the offer. Gold_Today is given this
  // figure and not the offer, so the day's count follows the purse.
  const std::int32_t proceeds = Bounded_Change(lord.Gold(), value, Max_Gold, 0, Add_Capped);
  lord.Gold() += proceeds;
  if (shop.sale_counts_gold) session.player.Gold_Today() += proceeds;
  // The counter goes down by the same loss as the stat, so a day's trades even out: a Bracer
  // bought and sold again adds 1 point and takes 1 away.
  const std::int32_t loss =
      Bounded_Change(shop.stat(lord), Shop_Item_Number(worn).*shop.value, Stat_Cap, 0, Take_Away);
  shop.stat(lord) -= loss;
  shop.counter(session.player) -= loss;
  (lord.*shop.set_item_name)(Shop_Item_Number(0).*shop.name);
  // The number goes back to 0 along with the name of row 0. Both are needed: the checks go by the
  // number, while Worn_Name shows whatever name is stored.
  shop.item_number(lord) = 0;
  Store_Lord_Player_On(session);
  Save_Player_Record(session);

  if (shop.pause_after_sale && loss != 0) Door_Blank_Lines(door, 1);
  if (loss > 0)
    Door_Print_Line(door, "  `0You `!LOST `$" + Format_Commas(loss) + shop.sale_loss_end);
  Door_Print_Line(door,
                  "  `!You now have `$" + Format_Commas(shop.stat(lord)) + shop.sale_now_have_end);
  Door_Blank_Lines(door, 1);
  if (shop.pause_after_sale) {
    Door_More(door);
    Door_Blank_Lines(door, 1);
  }
  Door_Print_Line(door, shop.next_buy);
  Door_Print_Line(door, shop.redisplay);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, shop.values_item);
  Door_Print_Line(door, shop.values_stat);
  Door_Blank_Lines(door, 1);
  Door_More(door);
  return Next::Shop_Screen;
}

// The session is passed by reference and its records are read afresh each time round, so the
// screen after a sale shows the item gone.
void Run_Shop(Session& session, const Shop& shop) {
  Terminal& door = session.door;
  for (;;) {
    Shop_Screen(session, shop);
    const char key = Door_Get_Choice(door, "BSVRQ");
    Door_Echo_Choice(door, key);
    Next next = Next::Leave;
    switch (key) {
      case 'B':
        next = Buy(session, shop);
        break;
      case 'S':
        next = Sell(session, shop);
        break;
      case 'V':
        Stats_Screen(session);
        next = Next::Shop_Screen;
        break;
      default:
        break;
    }
    // Every other way falls through to the prompt and returns, so the last messages can be read
    // before the Lair's menu comes up.
    if (next == Next::Shop_Screen) continue;
    Door_Print_Line(door, "  `%Returning to `#Lair Menu `%after the pause.");
    Door_Blank_Lines(door, 1);
    Door_More(door);
    return;
  }
}

}  // namespace

void Armour_Shop(Session& session) {
  Run_Shop(session, Armoury);
}

void Weapon_Shop(Session& session) {
  Run_Shop(session, Weapon_Shoppe);
}

// The index is not checked: item must be 0 to Shop_Items, which Buy and Sell make sure of first.
// The reference points into a constant table, so it may be kept.
const Shop_Item& Shop_Item_Number(int item) {
  return Items_For_Sale[static_cast<std::size_t>(item)];
}

// Three quarters of the price: 150 for item 1, and 0 for row 0. The prices in the table all divide
// by 4, so the rounding matters only if one is added that does not.
std::int32_t Sale_Value(int item) {
  return static_cast<std::int32_t>(Round_Half_Even(Shop_Item_Number(item).price, 3, 4));
}

// Keeps the low eight bits only: -1 becomes 255 and 16 stays 16, both of which Buy turns down,
// while 256 becomes 0, the abort, and 257 becomes 1.
int Chosen_Item(std::int32_t typed) {
  return static_cast<std::uint8_t>(typed);
}

}  // namespace murk
