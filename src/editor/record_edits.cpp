/*
 * Reads and changes the raw bytes of one player record, finding each field by the offset, size and
 * kind in its table entry. Numbers are little-endian and pass through 64-bit integers, so signed
 * and unsigned fields share one path; strings are a length byte followed by characters. The
 * deletion mark and the new day build on these bytes and finish by zeroing the record's tail.
 * Nothing here keeps state or touches the file, so the functions can be handed to the database
 * layer as changes.
 */
#include "editor/record_edits.hpp"

#include <algorithm>
#include <cstring>

#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// Offsets of the bytes the deletion mark zeroes: Visits_Today to Asleep_In_Inn.
constexpr std::size_t First_Daily_Byte = 73;
// The new day clears from here to the end of the record, with no end offset, so a field added
// behind this point would be zeroed too.
constexpr std::size_t First_Flag_Byte = 100;

// Player_Num and Spouse_Num values the module's maintenance recognises as ones to correct.
constexpr std::int64_t Value_To_Correct = 160;

}  // namespace

// Kind 'i' is signed and any other kind starts at 0. For a signed two-byte field the shift is 15,
// giving -32,768.
std::int64_t Field_Minimum(const Field_Info& field) {
  if (field.kind != 'i') return 0;
  return -(std::int64_t{1} << (8 * field.size - 1));
}

// An unsigned two-byte field gives 65,535 and a signed one 32,767. The 64-bit one matters for four
// unsigned bytes, where the shift by 32 would not fit a 32-bit integer.
std::int64_t Field_Maximum(const Field_Info& field) {
  if (field.kind != 'i') return (std::int64_t{1} << (8 * field.size)) - 1;
  return (std::int64_t{1} << (8 * field.size - 1)) - 1;
}

// Sizes other than 1 and 2 are read as four bytes, so a numeric field must be 1, 2 or 4 wide. The
// byte 255 reads as -1 for kind 'i' and as 255 otherwise.
std::int64_t Number_Of(const Player_Record& record, const Field_Info& field) {
  const std::uint8_t* at = record.Bytes().data() + field.offset;
  switch (field.size) {
    case 1:
      return field.kind == 'i' ? std::int64_t{Load_Little_Endian<std::int8_t>(at)} : at[0];
    case 2:
      return field.kind == 'i' ? std::int64_t{Load_Little_Endian<std::int16_t>(at)}
                               : std::int64_t{Load_Little_Endian<std::uint16_t>(at)};
    default:
      return field.kind == 'i' ? std::int64_t{Load_Little_Endian<std::int32_t>(at)}
                               : std::int64_t{Load_Little_Endian<std::uint32_t>(at)};
  }
}

std::int64_t Store_Number(Player_Record& record, const Field_Info& field, std::int64_t value) {
  // Clamping comes before the bytes are cut, since 65,536 would otherwise store as 0 in two bytes.
  // The clamped value is returned so that the caller can report a difference.
  value = std::clamp(value, Field_Minimum(field), Field_Maximum(field));
  // Little-endian two's complement: the field's bytes are the value's low bytes.
  std::uint8_t* at = record.Bytes().data() + field.offset;
  // Unsigned, so the shifts work on the plain bit pattern: -2 in a two-byte field is stored as FE
  // FF.
  const auto bits = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < field.size; ++i)
    at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return value;
}

std::string Text_Of(const Player_Record& record, const Field_Info& field) {
  const std::uint8_t* at = record.Bytes().data() + field.offset;
  // The length byte comes from the file and may exceed the field. In a field of 21 bytes a length
  // of 200 is read as 20, which keeps the read out of the next field.
  const std::size_t length = std::min<std::size_t>(at[0], field.size - 1);
  return std::string(reinterpret_cast<const char*>(at + 1), length);
}

// Bytes behind the new text keep their old content, so storing a text again does not disturb them
// and the editor's whole-record comparison sees no change there.
void Store_Text(Player_Record& record, const Field_Info& field, std::string_view text) {
  std::uint8_t* at = record.Bytes().data() + field.offset;
  const std::size_t length = std::min(text.size(), field.size - 1);
  at[0] = static_cast<std::uint8_t>(length);
  std::memcpy(at + 1, text.data(), length);
}

std::uint8_t Toggled(std::uint8_t flag) {
  if (flag == 0) return 1;
  if (flag == 1) return 0;
  return flag;
}

void Mark_Deleted(Player_Record& record) {
  record.set_Real_Name("X");
  record.set_Lord_Name("* DELETED *");
  // Without a count the span runs to the record's end, so the daily counts, the gains and the
  // flags all go.
  std::ranges::fill(record.Bytes().subspan(First_Daily_Byte), 0);
}

std::vector<std::string> New_Day_For_Player(Player_Record& record) {
  std::vector<std::string> said;
  // Exactly 160 passes untouched, so a second run does not report the field again; 161 becomes 160
  // with an advisory.
  if (record.Player_Num() > Value_To_Correct) {
    record.Player_Num() = Value_To_Correct;
    said.emplace_back(
        " Resetting invalid LORD Player # field to 160. |The IGM will correct the field to its "
        "correct value when |it runs its New Day Maintenance process. ");
  }

  static constexpr struct {
    const Field_Info* field;
    const char* said;
  } counts[] = {
      {Record_Field("Visits_Today"), " Resetting the IGM Visits field to Zero."},
      {Record_Field("Vault_Visits"), " Resetting the Vault Visits field to Zero."},
      {Record_Field("Lays_Today"), " Resetting the Lays field to Zero."},
      {Record_Field("Kids_Today"), " Resetting the Adoptions field to Zero."},
      {Record_Field("Forest_Fights_Today"), " Resetting the Forest Fights field to Zero."},
      {Record_Field("Player_Fights_Today"), " Resetting the Player Fights field to Zero."},
      {Record_Field("Wishes_Today"), " Resetting the Wishes field to Zero."},
  };
  for (const auto& count : counts) {
    // A count already at zero is skipped to keep it out of the advisories, which follow the order
    // of the table.
    if (Number_Of(record, *count.field) == 0) continue;
    Store_Number(record, *count.field, 0);
    said.emplace_back(count.said);
  }

  // A copy, so both tests see the value as it was. -5 and 200 both become 160 with different
  // advisories, while -1 to 160 stay.
  const std::int16_t spouse = record.Spouse_Num();
  if (spouse < -1) {
    record.Spouse_Num() = Value_To_Correct;
    said.emplace_back(
        " Resetting invalid Spouse Number field to 160. |The IGM will correct the field to its "
        "correct value when  |it checks the player's marital status during its IGM   "
        "|initialization processes. ");
  } else if (spouse > Value_To_Correct) {
    record.Spouse_Num() = Value_To_Correct;
    said.emplace_back(
        " Resetting over-range Spouse Number field to 160. |The IGM will correct the field to its "
        "correct value when  |it checks the player's marital status during its IGM   "
        "|initialization processes. ");
  }

  static constexpr struct {
    const Field_Info* field;
    const char* negative;
    const char* positive;
  } gains[] = {
      {Record_Field("Max_Hp_Today"), " Reset negative Max HitPoints field to Zero.",
       " Resetting the Max HitPoints field to Zero."},
      {Record_Field("Strength_Today"), " Reset negative Strength Points field to Zero.",
       " Resetting the Strength Points field to Zero."},
      {Record_Field("Defense_Today"), " Reset negative Defense Points field to Zero.",
       " Resetting the Defense Points field to Zero."},
      {Record_Field("Charm_Today"), " Reset negative Charm Points field to Zero.",
       " Resetting the Charm Points field to Zero."},
      {Record_Field("Gems_Today"), " Reset negative Gems field to Zero.",
       " Resetting the Gems field to Zero."},
      {Record_Field("Exp_Today"), " Reset negative Wisdom Points field to Zero.",
       " Resetting the Wisdom Points field to Zero."},
      {Record_Field("Gold_Today"), " Reset negative Gold field to Zero.",
       " Resetting the Gold field to Zero."},
  };
  for (const auto& gain : gains) {
    // Read before the store, because the sign of the old value picks the advisory.
    const std::int64_t value = Number_Of(record, *gain.field);
    if (value == 0) continue;
    Store_Number(record, *gain.field, 0);
    said.emplace_back(value < 0 ? gain.negative : gain.positive);
  }

  // The flags are cleared without an advisory, so a record with nothing but flags set returns an
  // empty list.
  std::ranges::fill(record.Bytes().subspan(First_Flag_Byte), 0);
  return said;
}

bool Search_Matches(const Player_Record& record, std::string_view search) {
  // find places an empty string at position 0, so without this test every record would match.
  if (search.empty()) return false;
  // Only the names are upper-cased here, so a search in lower case finds no letters. Codes are
  // stripped from Real_Name first, because one in the middle of a name would split the match:
  // "An`0n" is searched as "ANN".
  return Upper_Copy(record.Lord_Name()).find(search) != std::string::npos ||
         Upper_Copy(Strip_Codes(record.Real_Name())).find(search) != std::string::npos;
}

std::string Known_As(const Player_Record& record) {
  return record.Lord_Name() + " known as " + Strip_Codes(record.Real_Name());
}

}  // namespace murk
