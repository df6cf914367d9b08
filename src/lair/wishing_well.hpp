#pragma once

#include <cstdint>

#include "core/session.hpp"

namespace murk {

// One wish per visit from nineteen; a wish that brings nothing is not counted, so another may be
// made later the same day. Returns to the Lair menu.
void Wishing_Well(Session& session);
// The menu's way to the well: the record saved, then the well and a pause after it while it takes
// wishes today; else the notice that it is closed (the author may wish all the same).
void Well_Entry(Session& session);

// The well's rules.

// The well takes wishes while fewer than the day's allowance have been granted.
bool Well_Open(int wishes_today, int wishes_per_day);

// What the gold (G) and experience (H) wishes bring at a level. Levels below 1 count as 1; 13
// and above take the last row, whose gold is below level 12's.
struct Well_Fortune {
  std::int32_t gold;
  std::int32_t experience;
  bool operator==(const Well_Fortune&) const = default;
};
Well_Fortune Fortune_At_Level(int level);

// An amount wish (keys A to K) at a level: what it brings (never below nothing), the most one
// wish grants (0: as much as the cap allows) and the cap of the stat it raises.
struct Wish_Amount {
  std::int32_t base;
  std::int32_t most;
  std::int32_t cap;
  bool operator==(const Wish_Amount&) const = default;
};
Wish_Amount Amount_Of_Wish(char key, int level);

// The change a wish makes to a stat now at `stat`: the base amount as far as it fits under the
// cap (nothing at the cap, and the negative step back down to it above the cap), cut to the
// wish's most.
std::int32_t Wish_Grant(std::int32_t stat, const Wish_Amount& amount);

// The children a draw of 1 to Children_Draws (20) brings: 1, 2 (twins), 3 (triplets) or 4, a
// quarter each.
inline constexpr int Children_Draws = 20;
int Children_Of_Draw(int draw);

// The forest fights a new horse brings: a quarter more (rounded, halves to even) for a player
// with 4 to 31,999 of them, within the cap; none otherwise.
std::int32_t Horse_Bonus_Fights(std::int32_t fights);

}  // namespace murk
