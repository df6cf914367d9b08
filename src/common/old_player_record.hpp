#pragma once

#include "common/record.hpp"

namespace murk {

// Version 2.70's 110-byte record of one player, as MK27PLAY.DAT holds it (the old MURKPLAY.DAT
// renamed by the sysop). Each field is named by the Player_Record field it becomes. Bytes 81..82
// and 104 held values version 3.00 no longer keeps; no field names them. Version 3.00 added
// Wishes_Today, which the old record has not.
#define MURK_OLD_PLAYER_RECORD_FIELDS(STRING, NUMBER, FLAG) \
  STRING(0, Real_Name, 50)                                  \
  STRING(51, Lord_Name, 20)                                 \
  NUMBER(72, std::uint8_t, Player_Num)                      \
  NUMBER(73, std::uint8_t, Visits_Today)                    \
  NUMBER(74, std::uint8_t, Vault_Visits)                    \
  NUMBER(75, std::uint8_t, Lays_Today)                      \
  NUMBER(76, std::uint8_t, Kids_Today)                      \
  NUMBER(77, std::uint8_t, Forest_Fights_Today)             \
  NUMBER(78, std::uint8_t, Player_Fights_Today)             \
  NUMBER(79, std::int16_t, Spouse_Num)                      \
  NUMBER(83, std::int16_t, Max_Hp_Today)                    \
  NUMBER(85, std::int16_t, Strength_Today)                  \
  NUMBER(87, std::int16_t, Defense_Today)                   \
  NUMBER(89, std::int16_t, Charm_Today)                     \
  NUMBER(91, std::int16_t, Gems_Today)                      \
  NUMBER(93, std::int32_t, Exp_Today)                       \
  NUMBER(97, std::int32_t, Gold_Today)                      \
  FLAG(101, Fairy_Rescued)                                  \
  FLAG(102, Conan_Paid)                                     \
  FLAG(103, Corridor_Used)                                  \
  FLAG(105, Hall_Used)                                      \
  FLAG(106, Garden_Used)                                    \
  FLAG(107, Vault_Robbed)                                   \
  FLAG(108, Conan_Healed)                                   \
  FLAG(109, Asleep_In_Inn)

class Old_Player_Record : public Record<110> {
 public:
  MURK_OLD_PLAYER_RECORD_FIELDS(MURK_STRING_FIELD, MURK_NUMBER_FIELD, MURK_FLAG_FIELD)

  static constexpr Field_Info Fields[] = {
      MURK_OLD_PLAYER_RECORD_FIELDS(MURK_STRING_INFO, MURK_NUMBER_INFO, MURK_FLAG_INFO)};
};

}  // namespace murk
