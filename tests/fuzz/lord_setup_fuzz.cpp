// The stand-in's readable player format, which tests, the demo and sysops' own files feed it: any
// text. It is read or refused with a Setup_Error naming the line, never anything else; what it
// reads keeps to the fields; and a record described in the format reads back as the same record.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/lord_files.hpp"
#include "fuzz_support.hpp"
#include "standin/player_setup.hpp"

namespace {

using murk::Lord_Player;
using murk::standin::Lord_Setup;

// The bytes of a record that no field of the table names.
FUZZ_NO_COVERAGE std::vector<bool> unnamed_bytes() {
  std::vector<bool> unnamed(Lord_Player::Record_Size, true);
  for (const murk::Field_Info& field : Lord_Player::Fields)
    for (std::size_t i = 0; i < field.size; ++i)
      unnamed[field.offset + i] = false;
  return unnamed;
}

// Every field by name and every unnamed byte by offset: all of the record the format can say.
std::string describe(const Lord_Setup& setup) {
  const std::vector<bool> unnamed = unnamed_bytes();
  std::string text;
  for (const Lord_Player& player : setup.players) {
    text += "[player]\n";
    text += murk::standin::Describe_Record(player.Bytes(), Lord_Player::Fields);
    for (std::size_t i = 0; i < unnamed.size(); ++i)
      if (unnamed[i])
        text += "byte[" + std::to_string(i) + "] = " + std::to_string(player.Bytes()[i]) + "\n";
  }
  if (setup.violet_spouse || setup.seth_spouse) text += "[marriage]\n";
  if (setup.violet_spouse) text += "Violet = " + std::to_string(*setup.violet_spouse) + "\n";
  if (setup.seth_spouse) text += "Seth_Able = " + std::to_string(*setup.seth_spouse) + "\n";
  return text;
}

FUZZ_NO_COVERAGE bool same_as_described(const Lord_Player& a, const Lord_Player& b) {
  for (const murk::Field_Info& field : Lord_Player::Fields)
    if (murk::standin::Field_Text(a.Bytes(), field) != murk::standin::Field_Text(b.Bytes(), field))
      return false;
  const std::vector<bool> unnamed = unnamed_bytes();
  for (std::size_t i = 0; i < unnamed.size(); ++i)
    if (unnamed[i] && a.Bytes()[i] != b.Bytes()[i]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Lord_Setup setup;
  try {
    setup = murk::standin::Parse_Lord_Setup(murk::fuzz::As_Text(data, size), "players.txt");
  } catch (const murk::standin::Setup_Error& error) {
    FUZZ_CHECK(std::string_view(error.what()).starts_with("players.txt:"));
    return 0;
  }

  for (const std::optional<int>& spouse : {setup.violet_spouse, setup.seth_spouse})
    if (spouse) FUZZ_CHECK(*spouse >= -1 && *spouse <= murk::Max_Lord_Players);

  // A line feed inside a name (set byte by byte) has no spelling in a line-based format.
  for (const Lord_Player& player : setup.players)
    for (const murk::Field_Info& field : Lord_Player::Fields)
      if (field.kind == 's' &&
          murk::standin::Field_Text(player.Bytes(), field).find('\n') != std::string::npos)
        return 0;

  const Lord_Setup again = murk::standin::Parse_Lord_Setup(describe(setup), "described");
  FUZZ_CHECK(again.players.size() == setup.players.size());
  for (std::size_t i = 0; i < setup.players.size(); ++i)
    FUZZ_CHECK(same_as_described(again.players[i], setup.players[i]));
  FUZZ_CHECK(again.violet_spouse == setup.violet_spouse && again.seth_spouse == setup.seth_spouse);
  return 0;
}
