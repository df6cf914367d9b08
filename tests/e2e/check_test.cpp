// murkhol3 CHECK as a sysop runs it on a board: as root for the nodes' user (--as), on a good
// installation and on one broken in each way CHECK looks for.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "support/board_users.hpp"
#include "support/e2e_game.hpp"
#include "support/script_run.hpp"

namespace murk::test {
namespace {

namespace fs = std::filesystem;

// Puts the program's CHECK command through whole runs and compares its printed lines and exit
// codes. Checked_Board makes an installed game and hands its two directories to Bbs_User, then its
// Check method runs the program there. One test leaves the board whole and expects code 0; the
// other lets a Fault_Case spoil one thing between building the board and running CHECK, and
// expects code 1 with that fault's line. The user appears as a number in both the options and the
// expected texts, so Bbs serves both.
const std::string Bbs = std::to_string(Bbs_User.uid);

// An installed module on a board whose directories belong to the nodes' user.
struct Checked_Board {
  // The root is opened to others because the nodes' user has to pass through it to reach its own
  // two directories. Giving files to another user takes root, so each test calls
  // MURK_SKIP_UNLESS_ROOT before it builds a board.
  Checked_Board() {
    ::chmod(game.root.Path().c_str(), 0755);
    Give_To(game.lord_dir, Bbs_User);
    Give_To(game.module_dir, Bbs_User);
  }
  // Options follow the command word, and an empty list gives a bare CHECK without --as. The tests
  // leave user null for root's runs and pass Bbs_User to run as the nodes' user.
  Script_Run Check(const std::vector<std::string>& options = {"--as", Bbs},
                   const Board_User* user = nullptr) {
    std::vector<std::string> arguments = {"CHECK"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return Run_Script(game.module_dir, game.program, arguments, user);
  }
  // A file of root's, as an earlier run by root left it.
  void Roots(const std::string& path, const std::string& content = "") {
    // Owner and mode are set by path after the write, so they hold for whatever file the
    // replacement left there. Mode 0644 lets the nodes' user read the file but not write it, which
    // is what the cases about root's files depend on.
    Replace_File(path, content);
    ::chown(path.c_str(), 0, 0);
    ::chmod(path.c_str(), 0644);
  }
  // As a member it is built before the constructor's body runs, so both directories exist by the
  // time they are given away.
  E2e_Game game;
};

TEST(Check, A_Good_Installation_Passes_Every_Check_With_The_Nodes_Users_Access) {
  MURK_SKIP_UNLESS_ROOT();
  Checked_Board board;
  const Script_Run run = board.Check();
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  const std::string& module = board.game.module_dir;
  const std::string& lord = board.game.lord_dir;
  // Each expected text but the heading starts with the two-space indent and the ok mark, and each
  // ends with a newline, so extra words at the end of a line fail the test. The heading shows the
  // user by number, just as --as received it.
  for (const std::string& line :
       {"murkhol3 CHECK of " + module + " as " + Bbs + "\n",
        "  ok     " + Bbs + " may run " + board.game.program + "\n",
        "  ok     " + module + "MURKHOL3.DAT: 7 lines, 3 visits and 3 wishes a day\n",
        "  ok     LORD's directory " + lord + " holds LORD.EXE\n",
        "  ok     the title screen " + module + "MURKHOL3.ANS\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin:\n" << run.out;
  // Compared only up to "and the", which leaves the rest of the line free to change.
  EXPECT_NE(run.out.find("  ok     " + Bbs + " may write " + lord + " and the "), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("FAULT"), std::string::npos) << run.out;
  // The count also covers the checks whose lines are not compared above, so a check added to or
  // dropped from the program needs a new number here.
  EXPECT_NE(run.out.find("murkhol3 CHECK: all 9 checks passed\n"), std::string::npos) << run.out;

  // Root's own check says whose access it did not check.
  const Script_Run as_root = board.Check({});
  EXPECT_EQ(as_root.code, 0) << as_root.out;
  EXPECT_NE(as_root.out.find("murkhol3 CHECK --as " + Bbs + " checks that"), std::string::npos)
      << as_root.out;
  // The nodes' user checks itself, and may not check as another.
  EXPECT_EQ(board.Check({}, &Bbs_User).code, 0);
  // Code 64 keeps a refused command line apart from 1, which means that a check found a fault.
  // Both a forbidden --as and an unknown user name end this way.
  const Script_Run other = board.Check({"--as", "root"}, &Bbs_User);
  EXPECT_EQ(other.code, 64);
  EXPECT_EQ(other.err, "murkhol3 CHECK: --as root: only root may check as another user\n");
  EXPECT_EQ(board.Check({"--as", "no-such-user-of-ours"}).code, 64);
}

struct Fault_Case {
  // Becomes the last part of the test's name, so it has to be unique and may hold only letters,
  // digits and underscores, as GoogleTest demands.
  const char* name;
  // Runs as root on a finished board, after the directories were given away, so a file it makes
  // through Roots stays root's.
  std::function<void(Checked_Board&)> break_it;
  // What the fault's line says (after "FAULT  "), with {module} and {lord} for the directories.
  std::string fault;
};

// Replaces each mark wherever it occurs. The directories end in a slash, so with /bbs/lord/ as
// LORD's directory "{lord}.murklock/" becomes "/bbs/lord/.murklock/". The search starts over after
// each replacement, so a value must not contain its own mark or the loop would not end.
std::string Filled(std::string text, const E2e_Game& game) {
  // The first pair is spelled out to give the list its element type, which cannot be deduced from
  // bare braces.
  for (const auto& [mark, value] :
       {std::pair<std::string, std::string>{"{module}", game.module_dir},
        {"{lord}", game.lord_dir},
        {"{program}", game.program}})
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
      text.replace(at, mark.size(), value);
  return text;
}

class Check_Faults : public testing::TestWithParam<Fault_Case> {};

TEST_P(Check_Faults, Each_Is_Named_With_Its_Fix_And_The_Exit_Code_Is_One) {
  MURK_SKIP_UNLESS_ROOT();
  Checked_Board board;
  GetParam().break_it(board);
  const Script_Run run = board.Check();
  EXPECT_EQ(run.code, 1) << run.out << run.err;
  // Some faults stop before the end of their line, where the rest varies with the board, so this
  // searches for the text and does not compare whole lines.
  const std::string fault = "  FAULT  " + Filled(GetParam().fault, board.game);
  EXPECT_NE(run.out.find(fault), std::string::npos) << fault << "\nin:\n" << run.out;
  // The number before these words is left open, since one broken thing may fail more than one
  // check.
  EXPECT_NE(run.out.find(" checks found a fault\n"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Broken, Check_Faults,
    testing::Values(
        Fault_Case{"no_configuration",
                   [](Checked_Board& b) { fs::remove(b.game.module_dir + "MURKHOL3.DAT"); },
                   "no MURKHOL3.DAT in {module}; fix: murkhol3 INSTALL\n"},
        Fault_Case{"a_short_configuration",
                   [](Checked_Board& b) {
                     // Two directories and A, B and C make five lines, the number the fault has to
                     // report out of seven.
                     Replace_File(
                         b.game.module_dir + "MURKHOL3.DAT",
                         b.game.lord_dir + "\r\n" + b.game.module_dir + "\r\nA\r\nB\r\nC\r\n");
                   },
                   "{module}MURKHOL3.DAT holds 5 of its 7 lines; fix: murkhol3 CONFIG, or "
                   "murkhol3 INSTALL to write it anew\n"},
        Fault_Case{"no_lord_exe",
                   [](Checked_Board& b) { fs::remove(Resolve_Path(b.game.lord_dir + "LORD.EXE")); },
                   "LORD's directory {lord} holds no LORD.EXE; fix: LORD's directory on line 1 "
                   "of MURKHOL3.DAT\n"},
        Fault_Case{"no_entry",
                   [](Checked_Board& b) {
                     Replace_File(b.game.lord_dir + "3RDPARTY.DAT", ";comments only\r\n");
                   },
                   "{lord}3RDPARTY.DAT holds no entry that starts {program}; fix: murkhol3 "
                   "INSTALL through this program, or make that line start with it\n"},
        Fault_Case{"an_entry_of_another_murkhol3",
                   [](Checked_Board& b) {
                     Replace_File(b.game.lord_dir + "3RDPARTY.DAT",
                                  "/usr/games/murkhol3 /N* /G/bbs/lord\r\n`!Murkhollow\r\n");
                   },
                   "{lord}3RDPARTY.DAT holds no entry that starts {program} (line 1 starts "
                   "another program: /usr/games/murkhol3)"},
        Fault_Case{"a_wake_up_line_too_long",
                   [](Checked_Board& b) {
                     // The link's name is 55 characters long and leads to the real directory.
                     // LORD's files can still be found through it, so the length of the path is
                     // what is wrong.
                     const std::string long_lord = b.game.root / ("Lord-" + std::string(50, 'x'));
                     fs::create_directory_symlink(b.game.lord_dir, long_lord);
                     std::string config = Read_File(b.game.module_dir + "MURKHOL3.DAT");
                     config.replace(0, b.game.lord_dir.size(), long_lord + "/");
                     Replace_File(b.game.module_dir + "MURKHOL3.DAT", config);
                   },
                   "the wake-up line is "},
        Fault_Case{"a_lock_folder_left_by_root",
                   [](Checked_Board& b) {
                     const std::string folder = b.game.lord_dir + ".murklock";
                     fs::create_directory(folder);
                     ::chown(folder.c_str(), 0, 0);
                     // The fault is expected to name the folder and mend it with chown -R, which
                     // takes in this file too; a single file of root's gets a plain chown.
                     b.Roots(folder + "/PLAYER.DAX");
                   },
                   Bbs +
                       " may not write {lord}.murklock/: {lord}.murklock/ belongs to root:root, "
                       "not to " +
                       Bbs + " who runs this; mend it with: chown -R " + Bbs + ":" + Bbs +
                       " {lord}.murklock/\n"},
        Fault_Case{"a_database_of_roots",
                   [](Checked_Board& b) { b.Roots(b.game.module_dir + "MURKPLAY.DAT"); },
                   Bbs +
                       " may not write {module}MURKPLAY.DAT: {module}MURKPLAY.DAT belongs to "
                       "root:root, not to " +
                       Bbs + " who runs this; mend it with: chown " + Bbs + ":" + Bbs +
                       " {module}MURKPLAY.DAT\n"},
        Fault_Case{"no_title_screen",
                   [](Checked_Board& b) { fs::remove(b.game.module_dir + "MURKHOL3.ANS"); },
                   "no title screen MURKHOL3.ANS; fix: copy MURKHOL3.ANS into {module}\n"},
        Fault_Case{"a_log_of_roots",
                   [](Checked_Board& b) { b.Roots(b.game.module_dir + "MURKHOL3.LOG", "x\n"); },
                   "the log {module}MURKHOL3.LOG cannot be written: {module}MURKHOL3.LOG belongs "
                   "to root:root"}),
    [](const testing::TestParamInfo<Fault_Case>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace murk::test
