#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/session.hpp"

// The player's module record at the start of a visit: found or created, brought in line with
// the LORD record and counted; and, at the first visit of a day, the rebuild of the database that
// clears the daily counters and keeps only the current player and the players asleep in the inn.
namespace murk {

void Find_Player_Record(Session& session);
// Which record of the database is the player's (the record-ownership rule of Find_Player_Record):
// the first whose Real_Name is the LORD record's, exactly or with both upper-cased; failing that,
// the first record, not deleted and of the player's LORD account (`play_num`), whose Real_Name is
// a shorter form found inside the player's ("John" for "John Smith"). Nothing when none is.
std::optional<std::size_t> Owned_Record_Index(const std::vector<Player_Record>& records,
                                              std::string_view lord_real_name, int play_num);
// MURKTIME.DAT's content for the date of the last maintenance: three little-endian 16-bit
// numbers, year, month and day.
std::string Maintenance_Date_Bytes(int year, int month, int day);
// Decides whether maintenance runs today and runs it.
void Check_New_Day(Session& session);

}  // namespace murk
