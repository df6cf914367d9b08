/*
 * Recognises deleted records by their names and zeroes the day's bytes by raw offset.
 */
#include "common/player_record.hpp"

#include "text/numbers.hpp"

namespace murk {

bool Player_Record::Is_Deleted() const {
  return Upper_Copy(Real_Name()) == "X" || Upper_Copy(Lord_Name()) == "* DELETED *";
}

void Player_Record::Clear_Daily_Fields() {
  auto bytes = Bytes();
  for (std::size_t i = 73; i <= 79; ++i)
    bytes[i] = 0;
  // Starts past bytes 80 and 81, so Spouse_Num outlives the day.
  for (std::size_t i = 82; i <= 106; ++i)
    bytes[i] = 0;
}

}  // namespace murk
