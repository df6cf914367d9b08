#pragma once

#include <string>

#include "core/session.hpp"

// The player's module record at the start of a visit: found or created, brought in line with
// the LORD record and counted; and, at the first visit of a day, the rebuild of the database that
// clears the daily counters and keeps only the current player and the players asleep in the inn.
namespace murk {

void Find_Player_Record(Session& session);
// MURKTIME.DAT's content for the date of the last maintenance: three little-endian 16-bit
// numbers, year, month and day.
std::string Maintenance_Date_Bytes(int year, int month, int day);
// Decides whether maintenance runs today and runs it.
void Check_New_Day(Session& session);

}  // namespace murk
