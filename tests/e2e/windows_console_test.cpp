// The Windows programs at a console, as a sysop on Windows meets them: the Windows build run by
// Wine on a real terminal (tmux, 80 x 24), where Wine gives the program a console of its own. The
// Windows test step (scripts/test-windows) runs these with MURK_WINDOWS_BIN naming the Windows
// build's programs, once for each width (MURK_WINE names the Wine loader and WINEPREFIX the prefix
// for that width); without MURK_WINDOWS_BIN they are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "standin/lord_dir.hpp"
#include "support/module_records.hpp"
#include "support/tmux_driver.hpp"
#include "support/visit_fixture.hpp"
#include "text/numbers.hpp"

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
    // Wine's 64-bit loader itself by default: the wine wrapper script asks for a 32-bit Wine a
    // 64-bit build does not need.
    const char* wine = std::getenv("MURK_WINE");
    wine_ = wine && *wine ? wine : "/usr/lib/wine/wine64";
  }

  // `program` (a path Wine takes) run by Wine, from `directory` when given.
  Launch Wine(const std::string& program, std::vector<std::string> arguments,
              const std::string& directory = "") const {
    arguments.insert(arguments.begin(), program);
    return Launch{wine_,
                  arguments,
                  {{"WINEDEBUG", "-all"}, {"WINEPREFIX", prefix_}, {"MURK_DELAY_SCALE", "0"}},
                  directory};
  }
  Launch Murkhol3(std::vector<std::string> arguments) const {
    return Wine(bin_ + "/MURKHOL3.EXE", std::move(arguments));
  }
  // The same in a shell that writes the exit code after it, so a test sees what the console shows
  // once the program has put it back. (Wine's console starts empty, not knowing what the terminal
  // showed before: the console it puts back is that one.)
  Launch In_Shell(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& directory) const {
    std::string command = "\"$0\" \"$@\"; echo \"exit=$?\"";
    std::vector<std::string> shell = {"-c", command, wine_, program};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    Launch launch = Wine(program, {}, directory);
    launch.program = "/bin/sh";
    launch.arguments = shell;
    return launch;
  }

  std::string bin_;
  std::string prefix_;
  std::string wine_;
};

// A Linux path as Wine's programs see it: on drive Z:, with backslashes.
std::string on_drive_z(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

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

// INSTALL through its dialogs: a box, Tab and Shift+Tab, Alt+letter, Esc, the entry and the
// configuration written in Windows' forms, and the console as it was once the program ends.
TEST_F(Windows_Console, Install_Dialogs_Write_The_Entry_And_Put_The_Console_Back) {
  // Short paths: the wake-up line of the entry fits LORD's 80 characters.
  Temp_Dir root("w");
  const std::string lord_dir = root / "L/";
  const std::string module_dir = root / "M/";
  std::filesystem::create_directories(module_dir);
  std::filesystem::copy_file(bin_ + "/MURKHOL3.EXE", module_dir + "MURKHOL3.EXE");
  Replace_File(module_dir + "MURKHOL3.ANS", "the title screen");
  standin::Create_Lord_Dir(lord_dir, {}, {});
  const std::string third_party_before = Read_File(lord_dir + "3RDPARTY.DAT");

  Tmux_Session tmux(In_Shell(on_drive_z(module_dir + "MURKHOL3.EXE"), {"install"}, root.Path()));
  ASSERT_TRUE(tmux.Wait_For("Okay to install Murkhollow v3.00 IGM?", std::chrono::seconds(60)));
  const std::string colours = tmux.Screen_Colours();
  EXPECT_NE(colours.find("15/7"), std::string::npos) << "the frame, bright white on grey";
  EXPECT_NE(colours.find("0/7"), std::string::npos) << "the text, black on grey";
  tmux.Send_Keys({"Tab", "BTab", "Enter"});  // round to OK again
  ASSERT_TRUE(tmux.Wait_For("Enter path to LORD directory:"));
  tmux.Type(on_drive_z(lord_dir));
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(tmux.Wait_For("Enter path to IGM directory:"));
  // In lower case and without its final separator (typed over the directory the box offers):
  // the program's own directory all the same.
  std::string module_typed = on_drive_z(module_dir);
  module_typed.pop_back();
  for (char& c : module_typed)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  tmux.Type(module_typed);
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(tmux.Wait_For("Include version data"));
  tmux.Send_Keys({"M-n"});
  ASSERT_TRUE(tmux.Wait_For("Version data was omitted"));
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(tmux.Wait_For("Sysop's First/Last Name:"));
  tmux.Type("Sam Sysop");
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(tmux.Wait_For("Sysop's LORD Name:"));
  tmux.Send_Keys({"Escape"});  // Cancel: an empty name
  ASSERT_TRUE(tmux.Wait_For("BBS Name:"));
  tmux.Type("Harbor Light");
  tmux.Send_Keys({"Tab", "Enter"});  // OK
  ASSERT_TRUE(tmux.Wait_For("Max Visits per Day allowed"));
  tmux.Send_Keys({"Down", "Enter"});
  ASSERT_TRUE(tmux.Wait_For("Max Wishes per Day allowed"));
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(tmux.Wait_For("Murkhollow IGM Install Completed"));
  tmux.Send_Keys({"Enter"});
  // INSTALL ends with the check of what it set up, summed up in a box.
  ASSERT_TRUE(tmux.Wait_For("MURKHOL3 CHECK:"));
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(tmux.Wait_For("exit=0", std::chrono::seconds(30)));
  EXPECT_EQ(tmux.Screen().rfind("exit=0\n", 0), 0u) << "the console as it was: " << tmux.Screen();

  const std::string lord = Upper_Copy(on_drive_z(lord_dir));
  const std::string module = Upper_Copy(on_drive_z(module_dir));
  EXPECT_EQ(Read_File(lord_dir + "3RDPARTY.DAT"), third_party_before + module +
                                                      "MURKHOL3.EXE /N* /G" + Drop_Backslash(lord) +
                                                      "\r\n`!Murkhollow\r\n");
  EXPECT_EQ(Read_File(module_dir + "MURKHOL3.DAT"),
            lord + "\r\n" + module + "\r\nSAM SYSOP\r\n\r\nHARBOR LIGHT\r\n9\r\n10\r\n");
}

// MURKEDIT.EXE: a field changed in its box is in MURKPLAY.DAT at once.
TEST_F(Windows_Console, The_Editor_Writes_An_Edit_To_The_Database) {
  Temp_Dir root("murk-wine");
  const std::string& module_dir = root.Path();
  std::filesystem::copy_file(bin_ + "/MURKEDIT.EXE", module_dir + "MURKEDIT.EXE");
  Replace_File(module_dir + "MURKEDIT.CFG", "\r\n");
  Player_Record tess = Module_Player("Tess Tester", "Tess", 0);
  Replace_File(module_dir + "MURKPLAY.DAT", Database_Bytes({tess}));

  Tmux_Session tmux(In_Shell(on_drive_z(module_dir + "MURKEDIT.EXE"), {}, module_dir));
  ASSERT_TRUE(tmux.Wait_For("MURKPLAY.DAT Record Number: 1 of 1", std::chrono::seconds(60)));
  EXPECT_NE(tmux.Screen().find("(P) Asleep in Lair Inn?: Nope!"), std::string::npos)
      << tmux.Screen();
  tmux.Type("2");
  ASSERT_TRUE(tmux.Wait_For("Enter LORD Name for player"));
  tmux.Type("Dame Tess");
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(tmux.Wait_For("LORD Name       : Dame Tess"));
  tess.set_Lord_Name("Dame Tess");
  EXPECT_EQ(Read_File(module_dir + "MURKPLAY.DAT"), Database_Bytes({tess}));
  tmux.Type("q");
  ASSERT_TRUE(tmux.Wait_For("Credits"));
  tmux.Send_Keys({"Escape"});
  ASSERT_TRUE(tmux.Wait_For("exit=0", std::chrono::seconds(30)));
  EXPECT_EQ(tmux.Screen().rfind("exit=0\n", 0), 0u) << "the console as it was: " << tmux.Screen();
}

TEST_F(Windows_Console, A_Console_Smaller_Than_80_X_24_Is_Refused_In_One_Line) {
  Temp_Dir root("murk-wine");
  Tmux_Session tmux(In_Shell(on_drive_z(bin_ + "/MURKEDIT.EXE"), {}, root.Path()), {80, 23});
  ASSERT_TRUE(tmux.Wait_For("exit=1", std::chrono::seconds(60)));
  EXPECT_NE(tmux.Screen().find(
                "murkedit: the console is 80 x 23 characters; it must be at least 80 x 24"),
            std::string::npos)
      << tmux.Screen();
}

}  // namespace
}  // namespace murk::test
