#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/player_record.hpp"

// The editor's changes to one Player_Record, apart from any screen or file: a field read and
// stored by its entry in the record's field table, the flag toggle, the deletion mark, the new day
// for one player and the name search.
namespace murk {

// The entry of Player_Record::Fields with that name; a name not there does not compile.
consteval const Field_Info* Record_Field(std::string_view name) {
  for (const Field_Info& field : Player_Record::Fields)
    if (std::string_view(field.name) == name) return &field;
  throw std::logic_error("Player_Record has no such field");
}

// A number or flag field as a number.
std::int64_t Number_Of(const Player_Record& record, const Field_Info& field);
// Stores `value` held to what the field's width takes (never wrapped) and returns what was stored.
std::int64_t Store_Number(Player_Record& record, const Field_Info& field, std::int64_t value);
// The smallest and largest value the field's width takes.
std::int64_t Field_Minimum(const Field_Info& field);
std::int64_t Field_Maximum(const Field_Info& field);

// A string field's text, and storing one (cut to the field's length).
std::string Text_Of(const Player_Record& record, const Field_Info& field);
void Store_Text(Player_Record& record, const Field_Info& field, std::string_view text);

// A flag toggled as the editor toggles it: 1 becomes 0, 0 becomes 1, and any other value (a byte
// some other program wrote) is left as it is.
std::uint8_t Toggled(std::uint8_t flag);

// The editor's deletion mark: Real_Name "X", Lord_Name "* DELETED *", every byte from Visits_Today
// to Asleep_In_Inn zero, Player_Num kept. The module's next daily rebuild drops the record.
void Mark_Deleted(Player_Record& record);

// The sysop's new day for one player: the daily counts and the day's gains zero, the flags
// cleared, and a Player_Num or Spouse_Num the module must correct set to 160, the value its own
// maintenance looks for (a Spouse_Num of -1, unmarried, stays). Returns the advisory of each
// change, in the order made.
std::vector<std::string> New_Day_For_Player(Player_Record& record);

// The search: `search` (upper case) occurs in the upper-cased Lord_Name or in the upper-cased
// visible Real_Name. An empty search matches nothing.
bool Search_Matches(const Player_Record& record, std::string_view search);

// "<Lord_Name> known as <Real_Name without its codes>", as the dialogs name a player.
std::string Known_As(const Player_Record& record);

}  // namespace murk
