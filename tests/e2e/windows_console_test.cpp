// MURKHOL3.EXE at a console, as a sysop on Windows meets it: the Windows build run by Wine on a
// real terminal (tmux), where Wine gives the program a console of its own. The Windows test step
// (scripts/test-windows) runs these with MURK_WINDOWS_BIN naming the Windows build's programs;
// without it they are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/tmux_driver.hpp"

namespace murk::test {
namespace {

class Windows_Console : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("MURK_WINDOWS_BIN");
    if (!bin || !*bin) GTEST_SKIP() << "MURK_WINDOWS_BIN is not set (scripts/test-windows sets it)";
    bin_ = bin;
    const char* prefix = std::getenv("WINEPREFIX");
    prefix_ = prefix && *prefix ? prefix : bin_ + "/../wine-prefix";
  }

  Launch Murkhol3(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), bin_ + "/MURKHOL3.EXE");
    // Wine's 64-bit loader itself: the wine wrapper script asks for a 32-bit Wine this build does
    // not need.
    return Launch{"/usr/lib/wine/wine64",
                  arguments,
                  {{"WINEDEBUG", "-all"}, {"WINEPREFIX", prefix_}, {"MURK_DELAY_SCALE", "0"}},
                  {}};
  }

  std::string bin_;
  std::string prefix_;
};

std::vector<std::string> rows_of(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  for (std::string row; std::getline(in, row);)
    rows.push_back(row);
  return rows;
}

// The "foreground/background" of one cell, from a row of Tmux_Session::Screen_Colours.
std::string colour_at(const std::string& runs, std::size_t column) {
  std::istringstream in(runs);
  for (std::string run; in >> run;) {
    const auto star = run.find('*');
    const std::size_t count = std::stoul(run.substr(star + 1));
    if (column < count) return run.substr(0, star);
    column -= count;
  }
  return "";
}

TEST_F(Windows_Console, Usage_Screen_In_Its_Colours_Until_A_Key) {
  Tmux_Session tmux(Murkhol3({}));
  // The first start of Wine in a fresh prefix takes some seconds.
  ASSERT_TRUE(tmux.Wait_For("  Press any key to carry onward", std::chrono::seconds(60)));
  const std::vector<std::string> rows = rows_of(tmux.Screen());
  const std::vector<std::string> colours = rows_of(tmux.Screen_Colours());

  struct Line {
    const char* text;
    const char* colour;  // PC colours, on black
  };
  for (const Line& line : {
           Line{"  You are using MURKHOL3.EXE v3.00.", "11/0"},
           Line{"  MURKHOL3 ERROR:  Invalid command line usage!", "12/0"},
           Line{"    Valid Command Lines:", "10/0"},
           Line{"  MURKHOL3 INSTALL - (First time setup/config)", "14/0"},
           Line{"  MURKHOL3 /N1 /GC:\\INTERNET\\LORD", "14/0"},
           Line{"  WARNING:  Do NOT try to run this IGM outside of a LORD Game!!", "12/0"},
           Line{"  Press any key to carry onward", "14/0"},
       }) {
    SCOPED_TRACE(line.text);
    std::size_t row = 0;
    while (row < rows.size() && rows[row] != line.text)
      ++row;
    ASSERT_LT(row, rows.size()) << tmux.Screen();
    ASSERT_LT(row, colours.size());
    // The text's first letter (past the indent) in the line's colour.
    const std::size_t first = std::string(line.text).find_first_not_of(' ');
    EXPECT_EQ(colour_at(colours[row], first), line.colour) << colours[row];
  }

  tmux.Type("x");
  EXPECT_EQ(tmux.Wait_Exit(std::chrono::seconds(30)), 0);
  // The key is taken, not echoed, and the program clears the screen on its way out.
  EXPECT_EQ(tmux.Screen().find('x'), std::string::npos) << tmux.Screen();
}

TEST_F(Windows_Console, Full_Screen_Commands_Say_They_Run_On_Linux_And_Stay_Readable) {
  for (const char* command : {"INSTALL", "config", "Remove"}) {
    SCOPED_TRACE(command);
    Tmux_Session tmux(Murkhol3({command}));
    EXPECT_EQ(tmux.Wait_Exit(std::chrono::seconds(60)), 1);
    const std::string screen = tmux.Screen();
    std::string upper = command;
    for (char& c : upper)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(screen.find("MURKHOL3 " + upper + " runs on the Linux build of Murkhollow only."),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("(\"Windows\"); REPORT and visits from LORD work here."),
              std::string::npos)
        << screen;
  }
}

}  // namespace
}  // namespace murk::test
