// MURKHOL3.DAT as a sysop's editor (or a damaged disk) may leave it: any bytes. The text format
// reads back as written, and a visit's start-up repairs what is wrong once: the repaired file is
// whole, holds the limits and directories the visit uses, and the next start-up finds nothing to
// repair.
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <tuple>

#include "common/file_limits.hpp"
#include "common/igm_config.hpp"
#include "core/config.hpp"
#include "core/session.hpp"
#include "fuzz_support.hpp"
#include "platform/files.hpp"
#include "text/numbers.hpp"
#include "text/program_end.hpp"

namespace {

using murk::Igm_Config;

auto fields(const Igm_Config& config) {
  return std::tie(config.Lord_Path, config.Igm_Path, config.Sysop_Name, config.Sysop_Lord_Name,
                  config.Bbs_Name, config.Visits_Per_Day, config.Wishes_Per_Day);
}

FUZZ_NO_COVERAGE void check_widths(const Igm_Config& config) {
  FUZZ_CHECK(config.Lord_Path.size() <= 100);
  FUZZ_CHECK(config.Igm_Path.size() <= 100);
  FUZZ_CHECK(config.Sysop_Name.size() <= 50);
  FUZZ_CHECK(config.Sysop_Lord_Name.size() <= 20);
  FUZZ_CHECK(config.Bbs_Name.size() <= 50);
}

// One start-up's reading of the configuration, on a door whose caller answers every prompt.
struct Start_Up {
  Start_Up(const std::string& module_dir, const std::string& lord_dir)
      : door(std::make_unique<murk::fuzz::Patient_Caller>(&sent),
             murk::Door_Options{.limits = false, .delay_scale = 0}),
        random(1),
        clock(murk::Date_Time{2026, 3, 10, 2, 21, 0, 0}),
        session(door, random, clock, settings) {
    settings.delay_scale = 0;
    door.Keep_Transcript();
    session.paths.program_file = module_dir + "murkhol3";
    session.paths.program_dir = module_dir;
    session.paths.lord_dir = lord_dir;
    session.lord.set_Name("`%Sysop");
  }

  std::string sent;
  murk::Door door;
  murk::Settings settings;
  murk::Random random;
  murk::Fixed_Clock clock;
  murk::Session session;
};

bool same_directory(const std::string& configured, const std::string& actual) {
  return murk::Upper_Copy(configured) == murk::Upper_Copy(actual.substr(0, 100));
}

// Read_Config with its report on standard error (meant for the sysop's log) kept out of the
// fuzzer's output; false when it ended the visit.
bool read_config(murk::Session& session) {
  std::streambuf* const kept = std::cerr.rdbuf(nullptr);
  bool read = true;
  try {
    murk::Read_Config(session);
  } catch (const murk::Program_End&) {
    read = false;
  }
  std::cerr.rdbuf(kept);
  std::cerr.clear();
  return read;
}

// "%L" and "%M" in the input stand for the LORD and the module directory of this run, so an input
// can name the right directories (which live in a fresh temporary directory each time).
std::string with_directories(std::string_view input, const std::string& lord_dir,
                             const std::string& module_dir) {
  std::string content;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 1 < input.size() && (input[i + 1] == 'L' || input[i + 1] == 'M')) {
      content += input[i + 1] == 'L' ? lord_dir : module_dir;
      ++i;
    } else {
      content += input[i];
    }
  }
  return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  murk::fuzz::Scratch_Dir root;
  const std::string module_dir = root.Make_Subdir("lair");
  const std::string lord_dir = root.Make_Subdir("lord");
  const std::string content =
      with_directories(murk::fuzz::As_Text(data, size), lord_dir, module_dir);
  const Igm_Config parsed = murk::Parse_Igm_Config(content);
  check_widths(parsed);
  const std::string formatted = murk::Format_Igm_Config(parsed);
  FUZZ_CHECK(murk::Split_Lines(formatted).size() == 7);
  FUZZ_CHECK(fields(murk::Parse_Igm_Config(formatted)) == fields(parsed));

  const std::string config_path = module_dir + "MURKHOL3.DAT";
  murk::Replace_File(config_path, content);

  // A file that cannot be a configuration ends the visit with the reason, untouched for the sysop.
  Start_Up first(module_dir, lord_dir);
  if (!read_config(first.session)) {
    FUZZ_CHECK(first.door.Screen().Transcript().find("Read_Config Error") != std::string::npos);
    FUZZ_CHECK(murk::Read_File(config_path, murk::Config_File_Limit) == content);
    return 0;
  }
  const Igm_Config& config = first.session.config;
  check_widths(config);
  FUZZ_CHECK(config.Visits_Per_Day >= 0 && config.Visits_Per_Day <= 10);
  FUZZ_CHECK(config.Wishes_Per_Day >= 0 && config.Wishes_Per_Day <= 10);
  FUZZ_CHECK(same_directory(config.Igm_Path, module_dir));
  FUZZ_CHECK(same_directory(config.Lord_Path, lord_dir));
  FUZZ_CHECK(first.session.Verbose_Mode == (first.session.Test_Bbs || first.session.Sysop_Player));
  murk::fuzz::Check_Screen(first.door.Screen());

  // What the visit goes on with is what the file holds now; a file with nothing to repair is left
  // exactly as it was.
  const std::string after_first = murk::Read_File(config_path, murk::Config_File_Limit);
  FUZZ_CHECK(fields(murk::Parse_Igm_Config(after_first)) == fields(config));
  if (fields(parsed) == fields(config)) FUZZ_CHECK(after_first == content);

  Start_Up second(module_dir, lord_dir);
  FUZZ_CHECK(read_config(second.session));
  FUZZ_CHECK(fields(second.session.config) == fields(config));
  FUZZ_CHECK(murk::Read_File(config_path, murk::Config_File_Limit) == after_first);
  const std::string& shown = second.door.Screen().Transcript();
  FUZZ_CHECK(shown.find("RESET Invalid") == std::string::npos &&
             shown.find("Path detected") == std::string::npos);
  return 0;
}
