/*
 * Describes the player record as one table of offset, type or length, and name, which the class
 * expands twice so that its members and its Fields list cannot drift apart. Offsets count bytes
 * from the start of the record. A string takes one byte more than its stated length: Name at 0
 * with 20 ends before Real_Name at 21, which with 50 ends before Hit_Points at 72. Gaps in the
 * offsets, such as 74 to 77, are bytes without a name.
 */
#pragma once

#include "common/record.hpp"

namespace murk {

// One 236-byte record of LORD's PLAYER.DAT. Only the fields the module uses are named; every other
// byte is LORD's or another add-on's and is written back exactly as read.
#define MURK_LORD_PLAYER_FIELDS(STRING, NUMBER, FLAG) \
  STRING(0, Name, 20)                                 \
  STRING(21, Real_Name, 50)                           \
  NUMBER(72, std::int16_t, Hit_Points)                \
  NUMBER(78, std::int16_t, Hit_Max)                   \
  NUMBER(80, std::int16_t, Weapon_Num)                \
  STRING(82, Weapon_Name, 20)                         \
  NUMBER(103, std::int16_t, Seen_Master)              \
  NUMBER(105, std::int16_t, Forest_Fights)            \
  NUMBER(107, std::int16_t, Player_Fights)            \
  NUMBER(109, std::int32_t, Gold)                     \
  NUMBER(113, std::int32_t, Bank)                     \
  NUMBER(117, std::int16_t, Defense)                  \
  NUMBER(119, std::int16_t, Strength)                 \
  NUMBER(121, std::int16_t, Charm)                    \
  NUMBER(123, std::int16_t, Seen_Dragon)              \
  NUMBER(125, std::int16_t, Flirted_Inn)              \
  NUMBER(127, std::int16_t, Level)                    \
  STRING(131, Armour_Name, 20)                        \
  NUMBER(152, std::int16_t, Armour_Num)               \
  NUMBER(154, std::uint8_t, Dead)                     \
  NUMBER(156, std::int16_t, Gems)                     \
  NUMBER(158, std::int32_t, Experience)               \
  NUMBER(162, std::uint8_t, Sex)                      \
  NUMBER(163, std::uint8_t, Bard_Sang)                \
  NUMBER(166, std::int16_t, Lays)                     \
  NUMBER(170, std::uint8_t, On_Now)                   \
  NUMBER(179, std::uint8_t, Class)                    \
  NUMBER(180, std::int16_t, Horse)                    \
  NUMBER(210, std::int16_t, Kids)                     \
  NUMBER(212, std::int16_t, Games_Won)                \
  NUMBER(214, std::int8_t, Skill_Death_Knight)        \
  NUMBER(215, std::int8_t, Skill_Mystical)            \
  NUMBER(216, std::int8_t, Skill_Thieving)            \
  NUMBER(217, std::int8_t, Uses_Death_Knight)         \
  NUMBER(218, std::int8_t, Uses_Mystical)             \
  NUMBER(219, std::int8_t, Uses_Thieving)             \
  NUMBER(221, std::int16_t, Married_To)               \
  NUMBER(227, std::int16_t, Player_Kills)             \
  NUMBER(229, std::int16_t, Weird_Event)              \
  NUMBER(231, std::uint8_t, High_Spirits)             \
  NUMBER(232, std::uint8_t, Flirted_Player)

// The size given to Record must cover the last entry and the unnamed tail: Flirted_Player is the
// byte at 232, and 233 to 235 follow it. lord_files.cpp passes the same bytes to Record_File, so a
// changed size or offset would misread existing files.
class Lord_Player : public Record<236> {
 public:
  // A new field needs only a new row in the table; both expansions pick it up.
  MURK_LORD_PLAYER_FIELDS(MURK_STRING_FIELD, MURK_NUMBER_FIELD, MURK_FLAG_FIELD)

  static constexpr Field_Info Fields[] = {
      MURK_LORD_PLAYER_FIELDS(MURK_STRING_INFO, MURK_NUMBER_INFO, MURK_FLAG_INFO)};
};

// LORD's yes value in its own fields.
inline constexpr int Lord_Yes = 5;
// The same number as Lord_Yes but a constant of its own, so neither follows a change to the other.
inline constexpr int Lord_Female = 5;

}  // namespace murk
