/*
 * Makes old-layout records, either filled with a byte pattern or plain, and works out the
 * new-layout bytes that each should convert to. The expected side copies fixed offset ranges, so
 * its result rests on the offsets written here. A test can give Old_Database_Bytes and
 * Expected_Database_Bytes the same records to get matching input and output.
 */
#include "support/old_database.hpp"

#include <cstring>

namespace murk::test {

Old_Player_Record Old_Record(int index) {
  Old_Player_Record record;
  auto bytes = record.Bytes();
  // 1 .. 251: distinct for the 110 positions of a record, never 0, never the marker.
  for (std::size_t p = 0; p < bytes.size(); ++p)
    bytes[p] = static_cast<std::uint8_t>(1 + (p * 7 + static_cast<std::size_t>(index) * 13) % 251);
  // Names and spouse go in after the pattern, which covers the whole record and would overwrite
  // them.
  record.set_Real_Name("Real Player " + std::to_string(index));
  record.set_Lord_Name("Lord " + std::to_string(index));
  if (index == 0) record.Spouse_Num() = -1;
  for (std::size_t p : {81u, 82u, 104u})
    bytes[p] = Dropped_Marker;
  return record;
}

std::vector<Old_Player_Record> Old_Records(int count) {
  std::vector<Old_Player_Record> records;
  for (int i = 0; i < count; ++i)
    records.push_back(Old_Record(i));
  return records;
}

Old_Player_Record Old_Player(const std::string& real_name, const std::string& lord_name,
                             int player_num, int spouse_num) {
  Old_Player_Record record;
  record.set_Real_Name(real_name);
  record.set_Lord_Name(lord_name);
  record.Player_Num() = static_cast<std::uint8_t>(player_num);
  record.Spouse_Num() = static_cast<std::int16_t>(spouse_num);
  return record;
}

std::string Old_Database_Bytes(const std::vector<Old_Player_Record>& records) {
  std::string bytes;
  for (const Old_Player_Record& record : records)
    bytes.append(reinterpret_cast<const char*>(record.Bytes().data()), record.Bytes().size());
  return bytes;
}

Player_Record Expected_Conversion(const Old_Player_Record& old) {
  // Old bytes [from, from + length) go to new offset `to`; new byte 79 (Wishes_Today) is 0.
  struct Run {
    std::size_t from, length, to;
  };
  Player_Record record;
  const auto in = old.Bytes();
  auto out = record.Bytes();
  // The runs skip old bytes 81, 82 and 104 and move 79 + 2 + 21 + 5 = 107 of the 110; with new
  // byte 79 that makes 108. Old byte 83, for example, lands at 82.
  for (const Run& run : {Run{0, 79, 0}, Run{79, 2, 80}, Run{83, 21, 82}, Run{105, 5, 103}})
    std::memcpy(out.data() + run.to, in.data() + run.from, run.length);
  out[79] = 0;
  return record;
}

std::string Expected_Database_Bytes(const std::vector<Old_Player_Record>& records) {
  std::string bytes;
  for (const Old_Player_Record& record : records) {
    const Player_Record converted = Expected_Conversion(record);
    bytes.append(reinterpret_cast<const char*>(converted.Bytes().data()), 108);
  }
  return bytes;
}

}  // namespace murk::test
