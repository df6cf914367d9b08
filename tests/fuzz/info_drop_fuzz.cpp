// INFO.<node> as LORD (or a BBS, or anyone who can write to the LORD directory) leaves it: any
// bytes. Reading must not fail, every field keeps to its width, and what the module writes back
// reads in again as the same fields, so a visit never changes the drop file by passing through.
#include <cstdint>
#include <tuple>

#include "common/info_drop.hpp"
#include "fuzz_support.hpp"
#include "platform/files.hpp"

namespace {

using murk::Info_Drop;

auto fields(const Info_Drop& info) {
  return std::tie(info.PlayNum, info.Graphics, info.Rip, info.Fairy, info.Minutes_Left,
                  info.User_Name, info.First_Name, info.Last_Name, info.Comm_Port, info.Baud_Rate,
                  info.Comm_Handle, info.Port_Type, info.Status_Word, info.Registered,
                  info.Clean_Mode);
}

FUZZ_NO_COVERAGE void check_widths(const Info_Drop& info) {
  FUZZ_CHECK(info.Graphics.size() <= 2);
  FUZZ_CHECK(info.User_Name.size() <= 50);
  FUZZ_CHECK(info.First_Name.size() <= 20);
  FUZZ_CHECK(info.Last_Name.size() <= 20);
  FUZZ_CHECK(info.Port_Type.size() <= 8);
  FUZZ_CHECK(info.Status_Word.size() <= 255);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Info_Drop first = murk::Parse_Info_Drop(murk::fuzz::As_Text(data, size));
  check_widths(first);

  const std::string written = murk::Format_Info_Drop(first, first.Minutes_Left);
  FUZZ_CHECK(murk::Split_Lines(written).size() == 14);
  const Info_Drop second = murk::Parse_Info_Drop(written);
  FUZZ_CHECK(fields(second) == fields(first));
  FUZZ_CHECK(murk::Format_Info_Drop(second, second.Minutes_Left) == written);

  // Line 5 carries the minutes given, whatever the file said at entry.
  for (std::uint16_t minutes : {std::uint16_t{0}, std::uint16_t{65535}}) {
    Info_Drop back = murk::Parse_Info_Drop(murk::Format_Info_Drop(first, minutes));
    FUZZ_CHECK(back.Minutes_Left == minutes);
    back.Minutes_Left = first.Minutes_Left;
    FUZZ_CHECK(fields(back) == fields(first));
  }
  return 0;
}
