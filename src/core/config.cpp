#include "core/config.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/file_limits.hpp"
#include "common/lock_file.hpp"
#include "core/file_notices.hpp"
#include "platform/files.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

// The directory fields hold at most 100 characters; a longer directory is compared by what the
// field can hold, or every start would "repair" it again.
constexpr std::size_t Path_Field_Length = 100;

// Compared as the file system compares names: a directory spelt in another case names another
// directory where case matters, and must be corrected there.
bool same_directory(const std::string& actual, const std::string& configured) {
  const std::string held = actual.substr(0, Path_Field_Length);
  return Names_Ignore_Case ? Upper_Copy(held) == Upper_Copy(configured) : held == configured;
}

void missing_config(Session& session, const std::string& path) {
  Terminal& door = session.door;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Murkhollow:  `!Read_Config Error: ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%The IGM was unable to find the `0MURKHOL3.DAT `%IGM config file!");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `!Searched for:  `$" + path);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `%Please notIFy your sysop that the IGM needs to be re-installed.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `$Returning you to `@LORD's `$Other Places Menu now.");
  Door_Blank_Lines(door, 1);
  door.Door_Delay(2000);
  session.door.End_Program(0);
}

// A configuration that is not text at all (bytes no text line holds): guessing values from it
// would turn the module off or rewrite the sysop's file with made-up settings, so the visit ends
// with the reason and the file is left as it is for the sysop to put right.
[[noreturn]] void Broken_Config(Session& session, const std::string& path,
                                const std::string& reason) {
  session.log.Line(path + " is not a configuration file: " + reason);
  Terminal& door = session.door;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `0Murkhollow:  `!Read_Config Error: ");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `%" + path + " `%is not a configuration file:");
  Door_Print_Line(door, "    `!" + reason + ".");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "    `%Please notify your sysop that the IGM needs to be re-installed.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `$Returning you to `@LORD's `$Other Places Menu now.");
  Door_Blank_Lines(door, 1);
  door.Door_Delay(2000);
  session.door.End_Program(0);
}

// Checks the seven lines and tells of lines longer than their fields, which are cut as they are
// read, and of missing lines, which read as empty lines do (a limit as 0).
void Check_Config_Text(Session& session, const std::string& path, std::string_view content) {
  std::vector<std::string> lines = Split_Lines(content, content.size());
  if (lines.size() > 7) lines.resize(7);
  for (std::size_t n = 0; n < lines.size(); ++n)
    for (const char c : lines[n])
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7f') {
        static constexpr char Hex[] = "0123456789ABCDEF";
        const auto byte = static_cast<unsigned char>(c);
        Broken_Config(session, path,
                      "line " + std::to_string(n + 1) + " holds the byte 0x" + Hex[byte >> 4] +
                          Hex[byte & 15] + ", which no text line holds");
      }
  auto notice = [&](const std::string& text) {
    session.log.Line(text);
    Door_Print_Line(session.door, "  `@NOTICE:  `!" + text + ".");
  };
  if (lines.size() < 7)
    notice(path + " holds " + std::to_string(lines.size()) + " of its 7 lines; " +
           (lines.size() == 6 ? "line 7 is"
                              : "lines " + std::to_string(lines.size() + 1) + " to 7 are") +
           " read as empty (a limit as 0)");
  static constexpr std::size_t Field_Length[] = {100, 100, 50, 20, 50};
  for (std::size_t n = 0; n < std::min(std::size(Field_Length), lines.size()); ++n) {
    if (lines[n].size() <= Field_Length[n]) continue;
    notice("line " + std::to_string(n + 1) + " of " + path + " is " +
           std::to_string(lines[n].size()) + " characters long; only its first " +
           std::to_string(Field_Length[n]) + " are used");
  }
}

// A limit above 10 is cut to 10 with a notice; a negative one takes `negative_default` quietly.
void check_limit(Session& session, int& limit, int negative_default, const char* name) {
  if (limit < 0) {
    limit = negative_default;
    session.config_dirty = true;
  } else if (limit > 10) {
    limit = 10;
    session.config_dirty = true;
    Door_Print_Line(session.door, std::string("  `0NOTICE:  `!RESET Invalid `0") + name +
                                      " Limit `!config value to `$10.");
    session.door.Door_Delay(1500);
  }
}

}  // namespace

void Read_Config(Session& session) {
  Terminal& door = session.door;
  session.config_dirty = false;
  const std::string path = session.paths.Config_File();
  std::optional<std::string> content;
  {
    File_Lock lock = Lock_File(session.locks, path);
    // Its seven lines are at its start; a larger file is read no further.
    if (std::optional<File_Part> part = Read_File_Part(path, Config_File_Limit))
      content = std::move(part->bytes);
  }
  Tell_If_Past_Limit(session, path, Config_File_Limit,
                     "only its first " + std::to_string(Config_File_Limit) + " bytes are read");
  if (!content) missing_config(session, path);
  // The text ends at a DOS end-of-file mark for the check as it does for the parse: what follows
  // is not read, or a rewrite would carry bytes no check saw into the lines.
  Check_Config_Text(session, path, std::string_view(*content).substr(0, content->find('\x1a')));

  Igm_Config& config = session.config;
  config = Parse_Igm_Config(*content);
  check_limit(session, config.Visits_Per_Day, 5, "Visits/Day");
  check_limit(session, config.Wishes_Per_Day, 10, "Wishes/Day");

  const std::string& program_dir = session.paths.program_dir;
  if (!same_directory(program_dir, config.Igm_Path)) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `@ERROR:  `!Invalid IGM Directory Path detected in `0MURKHOL3.DAT.");
    Door_Print_Line(door, "  `!IGM Path reset to:  `$" + program_dir);
    Door_Print_Line(door, "  `!IGM Config File rewritten to use corrected IGM Path.");
    Door_Blank_Lines(door, 1);
    config.Igm_Path = program_dir.substr(0, Path_Field_Length);
    session.config_dirty = true;
  }
  const std::string& lord_dir = session.paths.lord_dir;
  if (!same_directory(lord_dir, config.Lord_Path)) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `@ERROR:  `!Invalid LORD Directory Path detected in `0MURKHOL3.DAT.");
    Door_Print_Line(door, "  `!LORD Path reset to:  `$" + lord_dir);
    Door_Print_Line(door, "  `!IGM Config File rewritten to use corrected LORD Path.");
    Door_Blank_Lines(door, 1);
    config.Lord_Path = lord_dir.substr(0, Path_Field_Length);
    session.config_dirty = true;
  }
  if (session.config_dirty) {
    Write_Config(session);
    Door_More(door);
  }

  session.Test_Bbs = Upper_Copy(config.Bbs_Name) == Upper_Copy(session.settings.test_bbs_name);
  session.Sysop_Player =
      Upper_Copy(Strip_Codes(session.lord.Name())) == Upper_Copy(config.Sysop_Lord_Name);
  session.Verbose_Mode = session.Test_Bbs || session.Sysop_Player;
}

void Write_Config(Session& session) {
  Igm_Config& config = session.config;
  if (config.Visits_Per_Day > 10) config.Visits_Per_Day = 10;
  const std::string path = session.paths.Config_File();
  {
    File_Lock lock = Lock_File(session.locks, path);
    Replace_File(path, Format_Igm_Config(config));
  }
  session.config_dirty = false;
}

}  // namespace murk
