#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/lord_player.hpp"
#include "common/record.hpp"

// The stand-in's readable description of a LORD game's players: `key = value` lines in blocks.
//
//   # a comment
//   [player]              one block per PLAYER.DAT record, in record order
//   Name = `%Sir Galahad   any Lord_Player field by its name; unnamed fields keep the defaults
//   Real_Name = John Smith
//   Gold = 5000
//   byte[74] = 7          any single byte of the 236, by offset (bytes no field names)
//   [marriage]
//   Violet = 0            who is married to Violet (MARRAGE.DAT) and to Seth Able (MARBARD.DAT)
//   Seth_Able = 2
//
// A value may be put in double quotes to keep blanks at its ends. Unknown keys, values that do
// not fit their field and keys outside a block are errors naming the line.
namespace murk::standin {

class Setup_Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Lord_Setup {
  std::vector<Lord_Player> players;
  std::optional<int> violet_spouse;  // MARRAGE.DAT; none means the file holds -1
  std::optional<int> seth_spouse;    // MARBARD.DAT
};

// A fresh level-1 player, as LORD makes one; `index` numbers the default names.
Lord_Player Default_Player(int index);

// `source` names the text in error messages ("players.txt").
Lord_Setup Parse_Lord_Setup(std::string_view text, const std::string& source);

// Field values as text, for any record layout with a field table.
std::string Field_Text(std::span<const std::uint8_t> bytes, const Field_Info& field);
// Throws Setup_Error (without a line number) when the text does not fit the field.
void Set_Field(std::span<std::uint8_t> bytes, const Field_Info& field, std::string_view text);
const Field_Info* Find_Field(std::span<const Field_Info> fields, std::string_view name);

// `key = value` lines of the named fields (all fields when `names` is empty), in the readable
// format above, so a record printed can be read back. Throws Setup_Error for an unknown name.
std::string Describe_Record(std::span<const std::uint8_t> bytes, std::span<const Field_Info> fields,
                            const std::vector<std::string>& names = {});

}  // namespace murk::standin
