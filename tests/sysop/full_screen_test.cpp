// The full-screen form's end in-process, on the console in memory: the command, then the wait the
// program's exit steps make in the sysop modes and the cleared screen.
#include "sysop/sysop_program.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/signals.hpp"
#include "support/sysop_dirs.hpp"
#include "support/test_console.hpp"

namespace murk {
namespace {

using test::Sysop_Dirs;
using test::Temp_Dir;
using test::Test_Console;

TEST(Full_Screen_Form, Ends_With_The_Closing_Wait_And_A_Cleared_Screen_Unless_Interrupted) {
  const struct {
    const char* what;
    const char* command;
    bool installed;
    std::vector<std::string_view> keys;
    int code;
    long long waited_ms;  // every wait, the closing one included
  } cases[] = {
      {"CONFIG cancelled at its confirmation", "CONFIG", true, {"Escape"}, 0, 3200},
      {"REMOVE of a module not installed", "REMOVE", false, {"Enter", "Enter"}, 1, 3000 + 3200},
      {"INSTALL cancelled", "INSTALL", true, {"Escape"}, 0, 3200},
      {"Ctrl-C at the confirmation", "CONFIG", true, {"C-c"}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sysop_Dirs dirs;
    Temp_Dir elsewhere;
    const std::string program_dir = c.installed ? dirs.module_dir : elsewhere.Path();
    Test_Console console;
    for (const std::string_view key : c.keys)
      console.Press({key});
    Signal_Watch signals;
    std::ostringstream errors;
    const int code = Run_Full_Screen(console,
                                     {.command = c.command,
                                      .program_file = program_dir + "murkhol3",
                                      .program_dir = program_dir},
                                     signals, errors);
    EXPECT_EQ(code, c.code) << errors.str();
    EXPECT_EQ(console.Delayed_Ms(), c.waited_ms);
    if (c.waited_ms > 0) {
      for (int row = 1; row <= Console_Screen::Rows; ++row)
        EXPECT_EQ(console.Row_Text(row), "") << "row " << row;
    }
  }
}

}  // namespace
}  // namespace murk
