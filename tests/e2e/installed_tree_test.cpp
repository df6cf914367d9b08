// The programs as a sysop gets them: installed by `cmake --install` into a prefix of the test's
// own, then started through the links of a door directory, with this build's LORD stand-in. With
// MURK_INSTALLED_PREFIX set, the tree already installed there is tried instead (/usr, once the
// Debian package is in).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/session.hpp"
#include "platform/accounts.hpp"
#include "platform/files.hpp"
#include "support/e2e_game.hpp"
#include "support/old_database.hpp"

namespace murk::test {
namespace {

// Starts the installed programs as separate processes and judges them by their exit codes, their
// output and the files they leave. SetUp settles prefix_ before each test, and the paths of the
// installed files are built from it. Programs that need no caller go through Run_Program, which
// waits for the end and keeps the output; the door visit instead drives a pseudo-terminal prompt
// by prompt. Whether own_prefix_ is set tells a tree installed here from one that was there
// before.
constexpr const char* Visit_Date = "2026-03-10T21:00:00";
constexpr const char* Menu_Prompt = "Lair Menu: (? for menu.";

struct Run_Result {
  int code = -1;
  std::string output;  // standard output and standard error
};

// A program run as a script runs it: standard input /dev/null, the output kept.
Run_Result Run_Program(const std::string& program, std::vector<std::string> arguments,
                       const std::string& directory = "/") {
  E2e_Driver driver(E2e_Driver::Mode::Socket);
  // With "/" as the default working directory, a program has to find its files through its
  // arguments or the path it was started by, not through where the tests happen to run.
  driver.Start(Launch{program, std::move(arguments), {{"LC_ALL", "C"}}, directory});
  const std::optional<int> code = driver.Wait_Exit(std::chrono::seconds(30));
  // With no exit code from the wait the result is -1, so a check for 0 fails and still has the
  // output to show.
  return {code.value_or(-1), driver.Local_Output()};
}

// The licence as LICENSE in the source tree gives it: its copyright line, and its text from
// the grant of permission on with the line breaks and blank lines taken out.
struct Licence {
  std::string copyright_line;
  std::string text;
};

std::string Without_Line_Breaks(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::string line : lines) {
    line.erase(0, line.find_first_not_of(' '));
    if (line.empty() || line == ".") continue;  // DEP-5 keeps a blank line as " ."
    joined += (joined.empty() ? "" : " ") + line;
  }
  return joined;
}

Licence Source_Licence() {
  const std::vector<std::string> lines =
      Split_Lines(Read_File(std::string(MURK_SOURCE_DIR) + "/LICENSE"), 1000);
  const auto grant = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("Permission is hereby granted");
  });
  if (lines.size() < 3 || grant == lines.end()) return {};
  return {lines[2], Without_Line_Breaks({grant, lines.end()})};
}

std::vector<std::string> Names_In(const char* comma_list) {
  std::vector<std::string> names;
  std::stringstream list(comma_list);
  for (std::string name; std::getline(list, name, ',');)
    names.push_back(name);
  return names;
}
std::vector<std::string> Installed_Programs() {
  return Names_In(MURK_INSTALLED_PROGRAMS);
}

std::set<std::string> Files_In(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

class Installed_Tree : public testing::Test {
 protected:
  void SetUp() override {
    // An empty variable counts as unset; otherwise the paths would start at "/bin/".
    if (const char* prefix = std::getenv("MURK_INSTALLED_PREFIX"); prefix && *prefix) {
      prefix_ = prefix;
      return;
    }
    own_prefix_ = std::make_unique<Temp_Dir>("murk-install");
    prefix_ = own_prefix_->Path() + "usr";
    const Run_Result install =
        Run_Program(MURK_CMAKE_COMMAND, {"--install", MURK_BUILD_DIR, "--prefix", prefix_});
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // half-installed tree.
    ASSERT_EQ(install.code, 0) << install.output;
  }

  std::string Bin(const std::string& program) const { return prefix_ + "/bin/" + program; }
  std::string Shipped(const std::string& name) const {
    return prefix_ + "/share/murkhollow/" + name;
  }

  std::string prefix_;
  // Stays null for a tree that was already installed, whose bin directory may hold other software
  // too.
  std::unique_ptr<Temp_Dir> own_prefix_;
};

TEST_F(Installed_Tree, Every_Program_Is_There_And_Tells_Its_Version_And_Its_Use) {
  const std::string version = Version_Text;  // " v3.00"
  const Licence licence = Source_Licence();
  ASSERT_EQ(licence.copyright_line, "Copyright (c) 2026-2027 The Murkhollow Team");
  const std::vector<std::string> licence_shown = {licence.copyright_line + "\n",
                                                  "MIT License (Expat)"};
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::string> shown;
  };
  const auto with_licence = [&](std::vector<std::string> shown) {
    shown.insert(shown.end(), licence_shown.begin(), licence_shown.end());
    return shown;
  };
  std::vector<Case> cases = {
      {"murkhol3", {"--version"}, with_licence({"murkhol3 (Murkhollow)" + version + "\n"})},
      {"murkhol3", {"/?"}, {"/N<node>", "/G<dir>", "/MU /MC"}},
      {"murkhol3", {"--help"}, {"murkhol3 REPORT", "murkhol3 INSTALL --lord-dir"}},
      {"convmurk", {"--version"}, with_licence({"(Murkhollow" + version + ")\n"})},
      {"convmurk", {"--help"}, {"Usage: convmurk", "Exit codes:"}},
  };
  const std::vector<std::string> programs = Installed_Programs();
  if (std::find(programs.begin(), programs.end(), "murkedit") != programs.end()) {
    cases.push_back({"murkedit", {"--version"}, with_licence({"(Murkhollow" + version + ")\n"})});
    cases.push_back({"murkedit", {"--help"}, {"murkedit"}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.arguments[0]);
    const Run_Result run = Run_Program(Bin(c.program), c.arguments);
    EXPECT_EQ(run.code, 0) << run.output;
    for (const std::string& text : c.shown)
      EXPECT_NE(run.output.find(text), std::string::npos) << text << " in:\n" << run.output;
  }

  for (const std::string& program : programs)
    EXPECT_TRUE(std::filesystem::exists(Bin(program))) << program;
  if (own_prefix_) {
    EXPECT_EQ(Files_In(prefix_ + "/bin"), std::set<std::string>(programs.begin(), programs.end()))
        << "the trial kit stays off the PATH";
  }
}

// lordsim and bbslaunch, for a sysop's trial run, stand outside the PATH in libexec/murkhollow/
// and tell their use; the sysop's guide sends the sysop to their --help.
TEST_F(Installed_Tree, The_Trial_Kit_Is_In_Libexec_And_Tells_Its_Use) {
  const std::vector<std::string> kit = Names_In(MURK_TRIAL_KIT);
  ASSERT_FALSE(kit.empty());
  const std::string libexec = prefix_ + "/libexec/murkhollow/";
  EXPECT_EQ(Files_In(libexec), std::set<std::string>(kit.begin(), kit.end()));
  for (const std::string& tool : kit) {
    SCOPED_TRACE(tool);
    const Run_Result run = Run_Program(libexec + tool, {"--help"});
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("Usage:\n  " + tool + " "), std::string::npos) << run.output;
  }
}

// The package's copyright file, in Debian's machine-readable form, names the licence of every
// file and holds the text of LICENSE word for word.
TEST_F(Installed_Tree, The_Copyright_File_Holds_The_Licence) {
  const Licence licence = Source_Licence();
  ASSERT_FALSE(licence.text.empty()) << "LICENSE holds no grant of permission";
  const std::string copyright = Read_File(prefix_ + "/share/doc/murkhollow/copyright");
  const std::vector<std::string> lines = Split_Lines(copyright, 1000);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
  const std::vector<std::string> files_paragraph = {
      "Files: *", "Copyright: 2026-2027 The Murkhollow Team", "License: Expat"};
  EXPECT_NE(std::search(lines.begin(), lines.end(), files_paragraph.begin(), files_paragraph.end()),
            lines.end())
      << copyright;
  const auto text = std::find(lines.begin(), lines.end(), "License: Expat");
  ASSERT_NE(text, lines.end());
  // The stand-alone paragraph after the Files paragraph holds the text.
  const auto standalone = std::find(std::next(text), lines.end(), "License: Expat");
  ASSERT_NE(standalone, lines.end()) << copyright;
  EXPECT_EQ(Without_Line_Breaks({std::next(standalone), lines.end()}), licence.text);
}

// The door directory holds only a link to the installed program, set up by its INSTALL as a
// sysop would: the entry starts the link, the data files are made beside it, and the title
// screen comes from share/murkhollow/.
TEST_F(Installed_Tree, Install_Then_A_Visit_Through_A_Door_Directory_Link) {
  E2e_Game game({.installed = false, .module_program = Bin("murkhol3"), .title_screen = false});
  // The directory names end in a slash; this one is passed without it, while --lord-dir below
  // keeps its slash.
  const std::string module_dir = game.module_dir.substr(0, game.module_dir.size() - 1);
  const Run_Result install = Run_Program(
      game.program, {"INSTALL", "--lord-dir", game.lord_dir, "--module-dir", module_dir, "--sysop",
                     "Sam Sysop", "--sysop-lord-name", "Sammy", "--bbs", "Harbor Light", "--yes"});
  ASSERT_EQ(install.code, 0) << install.output;
  // The entry must name the link, not the program behind it, and the LORD directory without its
  // final slash: "/x/lord/" becomes "/G/x/lord".
  ASSERT_EQ(game.Entry_Command(),
            game.program + " /N* /G" + game.lord_dir.substr(0, game.lord_dir.size() - 1));
  EXPECT_TRUE(File_Exists(game.module_dir + "MURKHOL3.DAT"));

  E2e_Driver caller(E2e_Driver::Mode::Pty);
  game.Run(caller, game.Entry_Command(), 0, Visit_Date);
  // The result is the index of the text that came first: 0 for the entry prompt, 1 for the menu,
  // negative for neither. A visit may show either first, so the entry prompt is answered only when
  // it appeared.
  const int seen = Answer_More_Until(caller, {"Enter_IGM", Menu_Prompt});
  ASSERT_GE(seen, 0);
  if (seen == 0) {
    caller.Type("A");
    ASSERT_EQ(Answer_More_Until(caller, {Menu_Prompt}), 0);
  }
  caller.Type("L");
  EXPECT_EQ(Answer_More_Until_Exit(caller), 0);

  EXPECT_NE(caller.Received().find(Read_File(Shipped("MURKHOL3.ANS"))), std::string::npos)
      << "the shipped title screen, byte for byte";
  EXPECT_EQ(caller.Received().find("data file is missing"), std::string::npos);
  EXPECT_FALSE(File_Exists(game.module_dir + "MURKHOL3.ANS"));

  const std::vector<Player_Record> records = game.Records();
  // Fatal, because the lines below index the first record.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Lord_Name(), "Tess");
  EXPECT_EQ(records[0].Visits_Today(), 1);
  for (const char* name : {"MURKBACK.DAT", "MURKTIME.DAT", "MK-USAGE.TXT"})
    EXPECT_TRUE(File_Exists(game.module_dir + name)) << name;
  // Bin gives a path in the prefix here, where the file would land if the program took its
  // directory from the link's target.
  EXPECT_FALSE(File_Exists(Bin("MURKPLAY.DAT"))) << "nothing is written beside the real program";
  EXPECT_EQ(Split_Lines(Read_File(game.lord_dir + "INFO.1")).size(), 14u);
}

// Installed in a system folder (the package's /usr/bin), the program started from there, as from
// the PATH, keeps no files beside itself: INSTALL links it into the door directory (--link) or
// says how, and a visit or REPORT started there is refused with nothing written.
TEST_F(Installed_Tree, From_A_System_Folder_Nothing_Is_Written_Beside_The_Program) {
  const std::string bin = prefix_ + "/bin/";
  if (!Is_System_Folder(bin)) GTEST_SKIP() << bin << " is no system folder (the package is not in)";
  const std::set<std::string> before = Files_In(bin);
  E2e_Game game({.installed = false, .module_program = Bin("murkhol3"), .title_screen = false});
  std::filesystem::remove(game.program);
  std::vector<std::string> install = {
      "INSTALL",   "--lord-dir",        game.lord_dir, "--module-dir", game.module_dir, "--sysop",
      "Sam Sysop", "--sysop-lord-name", "Sammy",       "--bbs",        "Harbor Light",  "--yes"};
  const Run_Result refused = Run_Program(Bin("murkhol3"), install);
  EXPECT_EQ(refused.code, 64);
  EXPECT_NE(refused.output.find(bin +
                                " is a system folder, so it runs through a link in the door "
                                "directory: ln -s " +
                                Bin("murkhol3") + " " + game.program + " (or give --link)"),
            std::string::npos)
      << refused.output;
  EXPECT_FALSE(File_Exists(game.module_dir + "MURKHOL3.DAT"));

  install.insert(install.end() - 1, "--link");
  const Run_Result linked = Run_Program(Bin("murkhol3"), install);
  ASSERT_EQ(linked.code, 0) << linked.output;
  EXPECT_EQ(std::filesystem::read_symlink(game.program), Bin("murkhol3"));

  const Run_Result visit = Run_Program(Bin("murkhol3"), {"/N1", "/G" + game.lord_dir});
  EXPECT_EQ(visit.code, 2);
  EXPECT_NE(visit.output.find(bin + " is a system folder, where the module keeps no files"),
            std::string::npos)
      << visit.output;
  EXPECT_EQ(Run_Program(Bin("murkhol3"), {"REPORT"}).code, 64);
  EXPECT_EQ(Files_In(bin), before) << "nothing beside the programs";
}

TEST_F(Installed_Tree, Convmurk_Converts_The_Database_Of_Its_Door_Directory) {
  Temp_Dir door_dir("murk-door");
  const std::string converter = door_dir / "convmurk";
  // The converter runs without arguments and from "/", so the path of this link is all that leads
  // it to the old database.
  std::filesystem::create_symlink(Bin("convmurk"), converter);
  const std::vector<Old_Player_Record> old = Old_Records(30);
  Replace_File(door_dir / "MK27PLAY.DAT", Old_Database_Bytes(old));

  const Run_Result run = Run_Program(converter, {});
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(Read_File(door_dir / "MURKPLAY.DAT"), Expected_Database_Bytes(old));
}

}  // namespace
}  // namespace murk::test
