// A field read and stored by its entry in the record's field table, as the editor's dialogs store
// their answers: in the field's own bytes, held to what its width takes.
#include "editor/record_edits.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace murk::test {
namespace {

// Drives a table of out-of-range and in-range numbers through Store_Number and checks that each is
// held to the nearest value its field takes. Each case starts from a freshly patterned record, so
// the returned value, two ways of reading it back and the bytes around the field can all be
// checked.
TEST(Record_Edits, A_Number_Is_Stored_In_Its_Fields_Bytes_Without_Wrapping) {
  const struct {
    const Field_Info* field;
    std::int64_t value;
    // The nearest limit, not the low bits: 4000 in an unsigned byte gives 255, where wrapping
    // would give 160.
    std::int64_t stored;
    // Reads without the field table, so a wrong offset or size there cannot cancel itself out
    // between Store_Number and Number_Of.
    std::function<std::int64_t(const Player_Record&)> read;
  } cases[] = {
      {Record_Field("Forest_Fights_Today"), 4000, 255,
       [](const Player_Record& r) { return r.Forest_Fights_Today(); }},
      {Record_Field("Player_Num"), -1, 0, [](const Player_Record& r) { return r.Player_Num(); }},
      {Record_Field("Spouse_Num"), -2, -2, [](const Player_Record& r) { return r.Spouse_Num(); }},
      {Record_Field("Spouse_Num"), 40000, 32767,
       [](const Player_Record& r) { return r.Spouse_Num(); }},
      {Record_Field("Gems_Today"), -40000, -32768,
       [](const Player_Record& r) { return r.Gems_Today(); }},
      {Record_Field("Exp_Today"), -5, -5, [](const Player_Record& r) { return r.Exp_Today(); }},
      {Record_Field("Gold_Today"), 3000000000, 2147483647,
       [](const Player_Record& r) { return r.Gold_Today(); }},
      {Record_Field("Asleep_In_Inn"), 2, 2, [](const Player_Record& r) { return r.Bytes()[107]; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field->name) + " := " + std::to_string(c.value));
    Player_Record record;
    // A non-zero pattern makes stray zero or sign-extension bytes show up outside the field.
    for (std::uint8_t& byte : record.Bytes())
      byte = 0xAA;
    const Player_Record before = record;
    EXPECT_EQ(Store_Number(record, *c.field, c.value), c.stored);
    EXPECT_EQ(c.read(record), c.stored);
    EXPECT_EQ(Number_Of(record, *c.field), c.stored);
    for (std::size_t i = 0; i < Player_Record::Record_Size; ++i) {
      if (i < c.field->offset || i >= c.field->offset + c.field->size) {
        EXPECT_EQ(record.Bytes()[i], before.Bytes()[i]) << "byte " << i;
      }
    }
  }
}

}  // namespace
}  // namespace murk::test
