#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/old_player_record.hpp"
#include "common/player_record.hpp"
#include "support/read_back.hpp"

// Version 2.70 player databases (MK27PLAY.DAT) for the converter's tests.
namespace murk::test {

// The value in every byte the converter must drop (old offsets 81, 82 and 104); no other byte of
// an Old_Record holds it.
inline constexpr std::uint8_t Dropped_Marker = 0xFD;

// Record `index` of a test database: every byte differs from every other byte of the record (so a
// field carried to the wrong place shows), the records differ from each other, the names are
// "Real Player <index>" and "Lord <index>" (bytes past their length keep the pattern), record 0's
// Spouse_Num is -1 (unmarried), and the dropped bytes hold Dropped_Marker.
Old_Player_Record Old_Record(int index);
std::vector<Old_Player_Record> Old_Records(int count);

// A plain old record for a visit: names, LORD number and spouse given, daily counts zero.
Old_Player_Record Old_Player(const std::string& real_name, const std::string& lord_name,
                             int player_num, int spouse_num);

std::string Old_Database_Bytes(const std::vector<Old_Player_Record>& records);

// The new record an old one must become, worked out byte by byte from the two layouts.
Player_Record Expected_Conversion(const Old_Player_Record& old);
std::string Expected_Database_Bytes(const std::vector<Old_Player_Record>& records);

}  // namespace murk::test
