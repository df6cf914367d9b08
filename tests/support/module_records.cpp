/*
 * Fills player records with the given names and numbers and joins records into the byte image of a
 * database file.
 */
#include "support/module_records.hpp"

namespace murk::test {

Player_Record Module_Player(const std::string& real_name, const std::string& lord_name,
                            int player_num, int spouse_num) {
  Player_Record record;
  record.set_Real_Name(real_name);
  record.set_Lord_Name(lord_name);
  // The cast keeps the low 8 bits only, so 256 would be stored as 0.
  record.Player_Num() = static_cast<std::uint8_t>(player_num);
  record.Spouse_Num() = static_cast<std::int16_t>(spouse_num);
  return record;
}

std::string Database_Bytes(const std::vector<Player_Record>& records) {
  std::string bytes;
  for (const Player_Record& record : records)
    bytes.append(reinterpret_cast<const char*>(record.Bytes().data()), Player_Record::Record_Size);
  return bytes;
}

}  // namespace murk::test
