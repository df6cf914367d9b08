#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace murk {

// LORD's drop file INFO.<node>: 14 lines, each held as the module needs it and written back.
struct Info_Drop {
  std::uint8_t PlayNum = 0;        // 1: the player's record index in PLAYER.DAT
  std::string Graphics;            // 2: kept text (2 characters)
  bool Rip = false;                // 3
  bool Fairy = false;              // 4
  std::uint16_t Minutes_Left = 0;  // 5: minutes the player had at entry
  std::string User_Name;           // 6: 50 characters
  std::string First_Name;          // 7: 20 characters
  std::string Last_Name;           // 8: 20 characters
  std::int16_t Comm_Port = 0;      // 9: 0 means a local session
  std::int32_t Baud_Rate = 0;      // 10
  std::int32_t Comm_Handle = 0;    // 11: a telnet socket for socket hosts; LORD writes a baud rate
  std::string Port_Type;           // 12: kept text (8 characters)
  std::string Status_Word;         // 13: written back as read
  bool Registered = false;         // 13: the status word is REGISTERED
  bool Clean_Mode = true;          // 14: on unless the line says CLEAN MODE OFF
};

// Reads the lines of the file; missing lines read as empty, a number that does not parse (or does
// not fit its field) reads as -1 stored into the field's width.
Info_Drop Parse_Info_Drop(std::string_view content);
// The 14 lines as written back, with `minutes_left` on line 5.
std::string Format_Info_Drop(const Info_Drop& info, std::uint16_t minutes_left);

}  // namespace murk
