#pragma once

#include <array>

#include "common/record.hpp"

namespace murk {

// The module's 108-byte record of one player in MURKPLAY.DAT. "Daily" fields (offsets 73..79 and
// 82..106) are cleared by the daily rebuild.
#define MURK_PLAYER_RECORD_FIELDS(STRING, NUMBER, FLAG) \
  STRING(0, Real_Name, 50)                              \
  STRING(51, Lord_Name, 20)                             \
  NUMBER(72, std::uint8_t, Player_Num)                  \
  NUMBER(73, std::uint8_t, Visits_Today)                \
  NUMBER(74, std::uint8_t, Vault_Visits)                \
  NUMBER(75, std::uint8_t, Lays_Today)                  \
  NUMBER(76, std::uint8_t, Kids_Today)                  \
  NUMBER(77, std::uint8_t, Forest_Fights_Today)         \
  NUMBER(78, std::uint8_t, Player_Fights_Today)         \
  NUMBER(79, std::uint8_t, Wishes_Today)                \
  NUMBER(80, std::int16_t, Spouse_Num)                  \
  NUMBER(82, std::int16_t, Max_Hp_Today)                \
  NUMBER(84, std::int16_t, Strength_Today)              \
  NUMBER(86, std::int16_t, Defense_Today)               \
  NUMBER(88, std::int16_t, Charm_Today)                 \
  NUMBER(90, std::int16_t, Gems_Today)                  \
  NUMBER(92, std::int32_t, Exp_Today)                   \
  NUMBER(96, std::int32_t, Gold_Today)                  \
  FLAG(100, Fairy_Rescued)                              \
  FLAG(101, Conan_Paid)                                 \
  FLAG(102, Corridor_Used)                              \
  FLAG(103, Hall_Used)                                  \
  FLAG(104, Garden_Used)                                \
  FLAG(105, Vault_Robbed)                               \
  FLAG(106, Conan_Healed)                               \
  FLAG(107, Asleep_In_Inn)

class Player_Record : public Record<108> {
 public:
  MURK_PLAYER_RECORD_FIELDS(MURK_STRING_FIELD, MURK_NUMBER_FIELD, MURK_FLAG_FIELD)

  static constexpr Field_Info Fields[] = {
      MURK_PLAYER_RECORD_FIELDS(MURK_STRING_INFO, MURK_NUMBER_INFO, MURK_FLAG_INFO)};

  // A record the editor marked deleted: Real_Name "X" or Lord_Name "* DELETED *" (any case).
  bool Is_Deleted() const;
  // Zeroes the daily fields (offsets 73..79 and 82..106).
  void Clear_Daily_Fields();
};

inline constexpr int Max_Player_Records = 256;

// Adds to a one-byte daily counter without letting it wrap past 255 (or below 0).
inline void Count_Up(Field_Ref<std::uint8_t> counter, int amount) {
  std::int64_t value = std::int64_t{static_cast<std::uint8_t>(counter)} + amount;
  counter = static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace murk
