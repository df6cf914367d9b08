#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// The Lair's armour and weapon shops: sell the worn item for 75% of its price, then buy another
// that adds 110% of LORD's value for it. Both return to the Lair menu.
void Armour_Shop(Session& session);
void Weapon_Shop(Session& session);

// The shops' rules.

inline constexpr int Shop_Items = 15;

// One row of the shops' list. Item 0 is the bare state, never sold; the names are those stored in
// LORD's record, and the values what an item adds to Defense or Strength (110% of LORD's own).
struct Shop_Item {
  std::int32_t price;  // the same in both shops
  const char* armour;
  std::int32_t defense;
  const char* weapon;
  std::int32_t strength;
};
// Items 0 to Shop_Items.
const Shop_Item& Shop_Item_Number(int item);
// What the shops pay for an item: three quarters of its price, rounded.
std::int32_t Sale_Value(int item);
// The item a typed number chooses: its low 8 bits, so 257 is item 1 and -1 is item 255.
int Chosen_Item(std::int32_t typed);

}  // namespace murk
