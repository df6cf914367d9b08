// MK27PLAY.DAT as any file may hold it, through the whole conversion: every whole record becomes
// its 108 bytes by the two layouts, a cut end gives exit code 2 (and an input without a whole
// record writes nothing), MK27PLAY.DAT stays as it was, and the plain console output holds no
// control character but its line ends, whatever the names hold.
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "common/file_limits.hpp"
#include "convert/database_converter.hpp"
#include "fuzz_support.hpp"
#include "platform/files.hpp"

namespace {

using namespace murk;

// Old bytes [from, from + length) land at new offset `to`; new byte 79 stays 0.
struct Run {
  std::size_t from, length, to;
};
constexpr Run Mapping[] = {{0, 79, 0}, {79, 2, 80}, {83, 21, 82}, {105, 5, 103}};

FUZZ_NO_COVERAGE void check_record(const char* old, const char* converted) {
  FUZZ_CHECK(converted[79] == 0);
  for (const Run& run : Mapping)
    FUZZ_CHECK(std::memcmp(converted + run.to, old + run.from, run.length) == 0);
}

FUZZ_NO_COVERAGE void check_plain_lines(const std::string& sent, std::size_t records) {
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const auto byte = static_cast<unsigned char>(sent[i]);
    if (byte >= 32 && byte != 127) continue;
    FUZZ_CHECK((byte == '\r' && i + 1 < sent.size() && sent[i + 1] == '\n') ||
               (byte == '\n' && i > 0 && sent[i - 1] == '\r'));
  }
  std::size_t shown = 0;
  for (std::size_t at = 0; (at = sent.find("Processing old record of ", at)) != std::string::npos;
       ++at)
    ++shown;
  FUZZ_CHECK(shown == records);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  murk::fuzz::Scratch_Dir dir;
  const std::string input(murk::fuzz::As_Text(data, size));
  Replace_File(dir.Path() + "MK27PLAY.DAT", input);

  const std::size_t records = size / Old_Player_Record::Record_Size;
  const bool nothing_to_convert = records == 0 && size > 0;
  std::string sent;
  int code = -1;
  {
    Converter_Console console(std::make_unique<murk::fuzz::Patient_Caller>(&sent), {.keys = true});
    std::ostringstream errors;
    code = Convert_Database(console, dir.Path(), errors);
    FUZZ_CHECK(errors.str().empty() != nothing_to_convert);
  }

  FUZZ_CHECK(code == (size % Old_Player_Record::Record_Size == 0 ? 0 : 2));
  if (nothing_to_convert) {
    FUZZ_CHECK(!Read_File_If_Present(dir.Path() + "MURKPLAY.DAT", Player_Db_Limit));
    FUZZ_CHECK(Read_File(dir.Path() + "MK27PLAY.DAT", input.size()) == input);
    return 0;
  }
  const std::string converted = Read_File(dir.Path() + "MURKPLAY.DAT", Player_Db_Limit);
  FUZZ_CHECK(converted.size() == records * Player_Record::Record_Size);
  for (std::size_t i = 0; i < records; ++i)
    check_record(input.data() + i * Old_Player_Record::Record_Size,
                 converted.data() + i * Player_Record::Record_Size);
  FUZZ_CHECK(Read_File(dir.Path() + "MK27PLAY.DAT", input.size()) == input);
  check_plain_lines(sent, records);
  return 0;
}
