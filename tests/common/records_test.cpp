/*
 * Pins the byte layouts of three player records and the behaviour of the accessors that work on
 * those bytes. The expected layouts are kept apart from the classes' own Fields tables, and
 * expect_table compares the two, so a field that moves, grows or changes kind fails here before it
 * can misread a file. The other tests set bytes and read them through accessors, or the reverse,
 * to check byte order, sign, wrapping and clamping. Filling a whole record with a known pattern
 * first shows which bytes an operation left alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/lord_player.hpp"
#include "common/old_player_record.hpp"
#include "common/player_record.hpp"

namespace murk {
namespace {

// The layouts as the file formats define them: name, offset, bytes taken, kind
// ('s' length-prefixed string, 'i' signed, 'u' unsigned, 'f' flag byte).
struct Expected {
  const char* name;
  std::size_t offset;
  // For a string this includes the length byte: 51 bytes hold up to 50 characters and 21 bytes up
  // to 20.
  std::size_t size;
  char kind;
};

// The fields follow one another without a gap from byte 0 to 107. Their order counts too, since
// expect_table compares entry by entry.
const std::vector<Expected> Player_Record_Layout = {
    {"Real_Name", 0, 51, 's'},           {"Lord_Name", 51, 21, 's'},
    {"Player_Num", 72, 1, 'u'},          {"Visits_Today", 73, 1, 'u'},
    {"Vault_Visits", 74, 1, 'u'},        {"Lays_Today", 75, 1, 'u'},
    {"Kids_Today", 76, 1, 'u'},          {"Forest_Fights_Today", 77, 1, 'u'},
    {"Player_Fights_Today", 78, 1, 'u'}, {"Wishes_Today", 79, 1, 'u'},
    {"Spouse_Num", 80, 2, 'i'},          {"Max_Hp_Today", 82, 2, 'i'},
    {"Strength_Today", 84, 2, 'i'},      {"Defense_Today", 86, 2, 'i'},
    {"Charm_Today", 88, 2, 'i'},         {"Gems_Today", 90, 2, 'i'},
    {"Exp_Today", 92, 4, 'i'},           {"Gold_Today", 96, 4, 'i'},
    {"Fairy_Rescued", 100, 1, 'f'},      {"Conan_Paid", 101, 1, 'f'},
    {"Corridor_Used", 102, 1, 'f'},      {"Hall_Used", 103, 1, 'f'},
    {"Garden_Used", 104, 1, 'f'},        {"Vault_Robbed", 105, 1, 'f'},
    {"Conan_Healed", 106, 1, 'f'},       {"Asleep_In_Inn", 107, 1, 'f'},
};

// Version 2.70's record in MK27PLAY.DAT; bytes 81..82 and 104 are named by no field.
const std::vector<Expected> Old_Player_Record_Layout = {
    {"Real_Name", 0, 51, 's'},           {"Lord_Name", 51, 21, 's'},
    {"Player_Num", 72, 1, 'u'},          {"Visits_Today", 73, 1, 'u'},
    {"Vault_Visits", 74, 1, 'u'},        {"Lays_Today", 75, 1, 'u'},
    {"Kids_Today", 76, 1, 'u'},          {"Forest_Fights_Today", 77, 1, 'u'},
    {"Player_Fights_Today", 78, 1, 'u'}, {"Spouse_Num", 79, 2, 'i'},
    {"Max_Hp_Today", 83, 2, 'i'},        {"Strength_Today", 85, 2, 'i'},
    {"Defense_Today", 87, 2, 'i'},       {"Charm_Today", 89, 2, 'i'},
    {"Gems_Today", 91, 2, 'i'},          {"Exp_Today", 93, 4, 'i'},
    {"Gold_Today", 97, 4, 'i'},          {"Fairy_Rescued", 101, 1, 'f'},
    {"Conan_Paid", 102, 1, 'f'},         {"Corridor_Used", 103, 1, 'f'},
    {"Hall_Used", 105, 1, 'f'},          {"Garden_Used", 106, 1, 'f'},
    {"Vault_Robbed", 107, 1, 'f'},       {"Conan_Healed", 108, 1, 'f'},
    {"Asleep_In_Inn", 109, 1, 'f'},
};

// Some bytes here belong to no listed field, such as 74..77 between Hit_Points and Hit_Max, or
// 233..235 at the end. The six skill bytes at 214..219 are signed, unlike the other single bytes.
const std::vector<Expected> Lord_Player_Layout = {
    {"Name", 0, 21, 's'},
    {"Real_Name", 21, 51, 's'},
    {"Hit_Points", 72, 2, 'i'},
    {"Hit_Max", 78, 2, 'i'},
    {"Weapon_Num", 80, 2, 'i'},
    {"Weapon_Name", 82, 21, 's'},
    {"Seen_Master", 103, 2, 'i'},
    {"Forest_Fights", 105, 2, 'i'},
    {"Player_Fights", 107, 2, 'i'},
    {"Gold", 109, 4, 'i'},
    {"Bank", 113, 4, 'i'},
    {"Defense", 117, 2, 'i'},
    {"Strength", 119, 2, 'i'},
    {"Charm", 121, 2, 'i'},
    {"Seen_Dragon", 123, 2, 'i'},
    {"Flirted_Inn", 125, 2, 'i'},
    {"Level", 127, 2, 'i'},
    {"Armour_Name", 131, 21, 's'},
    {"Armour_Num", 152, 2, 'i'},
    {"Dead", 154, 1, 'u'},
    {"Gems", 156, 2, 'i'},
    {"Experience", 158, 4, 'i'},
    {"Sex", 162, 1, 'u'},
    {"Bard_Sang", 163, 1, 'u'},
    {"Lays", 166, 2, 'i'},
    {"On_Now", 170, 1, 'u'},
    {"Class", 179, 1, 'u'},
    {"Horse", 180, 2, 'i'},
    {"Kids", 210, 2, 'i'},
    {"Games_Won", 212, 2, 'i'},
    {"Skill_Death_Knight", 214, 1, 'i'},
    {"Skill_Mystical", 215, 1, 'i'},
    {"Skill_Thieving", 216, 1, 'i'},
    {"Uses_Death_Knight", 217, 1, 'i'},
    {"Uses_Mystical", 218, 1, 'i'},
    {"Uses_Thieving", 219, 1, 'i'},
    {"Married_To", 221, 2, 'i'},
    {"Player_Kills", 227, 2, 'i'},
    {"Weird_Event", 229, 2, 'i'},
    {"High_Spirits", 231, 1, 'u'},
    {"Flirted_Player", 232, 1, 'u'},
};

// Compares a class's table with the expected one and marks the bytes each field takes, to find
// overlaps. Gaps are accepted. A failed ASSERT leaves this function but not the calling test,
// which still goes on to the next table.
void expect_table(std::span<const Field_Info> table, const std::vector<Expected>& layout,
                  std::size_t record_size) {
  // Must hold before the loop, which reads table at the positions of layout.
  ASSERT_EQ(table.size(), layout.size());
  std::vector<bool> used(record_size, false);
  for (std::size_t i = 0; i < layout.size(); ++i) {
    SCOPED_TRACE(layout[i].name);
    EXPECT_STREQ(table[i].name, layout[i].name);
    EXPECT_EQ(table[i].offset, layout[i].offset);
    EXPECT_EQ(table[i].size, layout[i].size);
    EXPECT_EQ(table[i].kind, layout[i].kind);
    // Guards the marking loop, which would otherwise index past the end of used. A field may end
    // exactly at the record's end, as 107 + 1 = 108 does.
    ASSERT_LE(table[i].offset + table[i].size, record_size);
    for (std::size_t b = table[i].offset; b < table[i].offset + table[i].size; ++b) {
      EXPECT_FALSE(used[b]) << "byte " << b << " belongs to two fields";
      used[b] = true;
    }
  }
}

TEST(Record_Layouts, Field_Tables_Match_The_File_Formats) {
  // A wrong record size stops the build instead of waiting for a test run.
  static_assert(Player_Record::Record_Size == 108);
  static_assert(Lord_Player::Record_Size == 236);
  static_assert(Old_Player_Record::Record_Size == 110);
  {
    SCOPED_TRACE("Player_Record");
    expect_table(Player_Record::Fields, Player_Record_Layout, Player_Record::Record_Size);
  }
  {
    SCOPED_TRACE("Lord_Player");
    expect_table(Lord_Player::Fields, Lord_Player_Layout, Lord_Player::Record_Size);
  }
  {
    SCOPED_TRACE("Old_Player_Record");
    expect_table(Old_Player_Record::Fields, Old_Player_Record_Layout,
                 Old_Player_Record::Record_Size);
  }
}

// The accessors read and write the bytes the tables name, little-endian, and nothing else.
TEST(Record_Layouts, Accessors_Work_On_Exactly_Their_Bytes) {
  Lord_Player player;
  // A view of the player's own storage: writes through it show in the accessors, and it stays
  // valid when player is assigned to further down.
  auto bytes = player.Bytes();
  // Since 7 is odd and the record is shorter than 256 bytes, no two bytes get the same value, so a
  // read from the wrong offset cannot match by chance.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const Lord_Player before = player;

  // The lowest byte goes first, so 78 56 34 12 must read as 0x12345678.
  bytes[109] = 0x78;
  bytes[110] = 0x56;
  bytes[111] = 0x34;
  bytes[112] = 0x12;
  EXPECT_EQ(player.Gold(), 0x12345678);
  bytes[221] = 0xFF;
  bytes[222] = 0xFF;
  EXPECT_EQ(player.Married_To(), -1);
  // 0x9C is 156 unsigned; as a signed byte it is 156 - 256 = -100.
  bytes[214] = 0x9C;
  EXPECT_EQ(player.Skill_Death_Knight(), -100);

  // Brings the pattern back, so that the changes found below come from the accessors and not from
  // the raw writes above.
  player = before;
  // Going from -2 to 3 crosses zero and changes all four bytes of the field.
  player.Gold() = -2;
  player.Gold() += 5;
  // 300 is 0x012C, hence 0x2C in byte 221 and 0x01 in byte 222.
  player.Married_To() = 300;
  player.set_Name("`%Sir Bob");
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bool gold = i >= 109 && i < 113;
    bool married = i == 221 || i == 222;
    // The name has nine characters, so the length byte and text fill bytes 0..9; bytes 10..20 of
    // the field keep their old contents.
    bool name = i <= 9;
    if (!gold && !married && !name) {
      EXPECT_EQ(bytes[i], before.Bytes()[i]) << "byte " << i << " changed";
    }
  }
  EXPECT_EQ(player.Gold(), 3);
  EXPECT_EQ(bytes[221], 0x2C);
  EXPECT_EQ(bytes[222], 0x01);
  EXPECT_EQ(player.Name(), "`%Sir Bob");
  EXPECT_EQ(bytes[0], 9);
}

// Changes of any size wrap at the field's width (found by fuzzing: the sum used to be worked out
// in signed 64 bits, which overflows for the largest changes) and a daily counter stops at its
// ends however far a change would take it.
TEST(Record_Layouts, Arithmetic_Wraps_For_Any_Change) {
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
  Lord_Player player;
  player.Charm() = 13;
  player.Charm() += most;  // 13 + 0x7FFF...FFFF, cut to 16 bits: 0x000C
  EXPECT_EQ(std::as_const(player).Charm(), 12);
  player.Charm() -= least;  // 12 - 0x8000...0000 leaves the low 16 bits as they were
  EXPECT_EQ(std::as_const(player).Charm(), 12);
  player.Gold() = -5;
  // The low 32 bits of most are all ones, which is -1, so this works out as -5 + 1 = -4.
  player.Gold() -= most;
  EXPECT_EQ(std::as_const(player).Gold(), -4);

  Player_Record record;
  record.Visits_Today() = 3;
  // Unlike the += above, Count_Up does not wrap: 3 plus the largest int stops at 255, the most one
  // unsigned byte holds, and the smallest int then takes it down to 0.
  Count_Up(record.Visits_Today(), std::numeric_limits<int>::max());
  EXPECT_EQ(std::as_const(record).Visits_Today(), 255);
  Count_Up(record.Visits_Today(), std::numeric_limits<int>::min());
  EXPECT_EQ(std::as_const(record).Visits_Today(), 0);
}

TEST(Record_Layouts, Strings_Are_Clamped_To_Their_Capacity) {
  Player_Record record;
  record.Bytes()[51] = 200;  // a length byte beyond the 20 characters Lord_Name holds
  EXPECT_EQ(record.Lord_Name().size(), 20u);
  // Ten characters too many; the text may take bytes 52..71 and must stop before Player_Num at 72.
  record.set_Lord_Name(std::string(30, 'x'));
  EXPECT_EQ(record.Bytes()[51], 20);
  EXPECT_EQ(record.Bytes()[72], 0) << "the text ran into Player_Num";
}

TEST(Player_Record, Deleted_Records_And_Daily_Fields) {
  Player_Record record;
  // Either name can mark a record as deleted. The Real_Name does so here, and is made ordinary
  // again before the Lord_Name is tried.
  record.set_Real_Name("x");
  EXPECT_TRUE(record.Is_Deleted());
  record.set_Real_Name("Bob");
  record.set_Lord_Name("* deleted *");
  EXPECT_TRUE(record.Is_Deleted());
  record.set_Lord_Name("Bob");
  EXPECT_FALSE(record.Is_Deleted());

  // No byte is zero before the call, so a cleared one stands out.
  for (auto& byte : record.Bytes())
    byte = 0xAB;
  Player_Record copy = record;
  record.Clear_Daily_Fields();
  for (std::size_t i = 0; i < Player_Record::Record_Size; ++i) {
    // Covers Visits_Today to Wishes_Today and Max_Hp_Today to Conan_Healed. The names, Player_Num,
    // Spouse_Num at 80..81 and Asleep_In_Inn at 107 must outlast the day.
    bool daily = (i >= 73 && i <= 79) || (i >= 82 && i <= 106);
    EXPECT_EQ(record.Bytes()[i], daily ? 0 : copy.Bytes()[i]) << "byte " << i;
  }
}

}  // namespace
}  // namespace murk
