// The scripted forms of INSTALL, CONFIG and REMOVE as a setup script runs them: the real murkhol3
// with no terminal at all, its two outputs and exit code read, the files compared afterwards, and a
// visit played through the entry it wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/file_limits.hpp"
#include "common/lock_file.hpp"
#include "platform/files.hpp"
#include "support/board_users.hpp"
#include "support/e2e_game.hpp"
#include "support/script_run.hpp"
#include "text/numbers.hpp"

namespace murk::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* Visit_Date = "2026-03-10T21:00:00";

// The default setup has the module installed already; these tests need INSTALL to do that itself.
E2e_Game_Setup Not_Installed() {
  E2e_Game_Setup setup;
  setup.installed = false;
  return setup;
}

// Positions matter: the bad-input test replaces element 2, the LORD directory, and element 11, the
// number of visits, by index. The BBS name uses the "--bbs=" form so that both ways of giving a
// value are covered, and --wishes is left out so that its default of 10 applies.
std::vector<std::string> Install_Options(const std::string& lord_dir,
                                         const std::string& module_dir) {
  return {"INSTALL",
          "--lord-dir",
          lord_dir,
          "--module-dir",
          module_dir,
          "--sysop",
          "Sam Sysop",
          "--sysop-lord-name",
          "sammy",
          "--bbs=Harbor Light",
          "--visits",
          "4",
          "--no-version-data",
          "--yes"};
}

TEST(Sysop_Scripted, Install_Play_Config_And_Remove_Without_A_Terminal) {
  E2e_Game game(Not_Installed());
  const std::string root = game.root.Path();
  const std::string lord_before = Read_File(game.lord_dir + "3RDPARTY.DAT");

  // Relative directories, from where the script runs.
  Script_Run install = Run_Script(root, game.program, Install_Options("Lord", "MurkLair/"));
  EXPECT_EQ(install.code, 0) << install.err;
  EXPECT_EQ(install.err, "");
  EXPECT_NE(install.out.find("  Enter path to LORD directory:\n  -> Lord\n"), std::string::npos)
      << install.out;
  EXPECT_NE(install.out.find("MURKHOL3 INSTALL SUCCESS:\n  Murkhollow IGM Install Completed\n"),
            std::string::npos)
      << install.out;
  EXPECT_EQ(Read_File(game.lord_dir + "3RDPARTY.DAT"), lord_before + game.program + " /N* /G" +
                                                           Drop_Backslash(game.lord_dir) +
                                                           "\r\n`!Murkhollow\r\n");
  EXPECT_EQ(Read_File(game.module_dir + "MURKHOL3.DAT"),
            game.lord_dir + "\r\n" + game.module_dir +
                "\r\nSAM SYSOP\r\nSAMMY\r\nHARBOR LIGHT\r\n4\r\n10\r\n");

  Play_Through_The_Entry(game, Visit_Date);
  ASSERT_EQ(game.Records().size(), 1u);

  // A setting left out keeps its value.
  Script_Run config = Run_Script(root, game.program, {"config", "--bbs", "New Harbor", "--yes"});
  EXPECT_EQ(config.code, 0) << config.err;
  EXPECT_EQ(Read_File(game.module_dir + "MURKHOL3.DAT"),
            game.lord_dir + "\r\n" + game.module_dir +
                "\r\nSAM SYSOP\r\nSAMMY\r\nNEW HARBOR\r\n4\r\n10\r\n");

  // Started by a relative name in the module directory, as a sysop in it would.
  Replace_File(game.lord_dir + "OUT.0", "is visiting at `#\"Murkhollow\".\r\n");
  // Another program's, whose line would clear the terminal the script's output goes to.
  Replace_File(game.lord_dir + "OUT.1", "\x1b[2J`2is on a quest.\r\n");
  Script_Run remove = Run_Script(game.module_dir, "./murkhol3", {"REMOVE", "--keep-data", "--yes"});
  EXPECT_EQ(remove.code, 0) << remove.err;
  EXPECT_EQ(remove.err, "");
  EXPECT_EQ(Read_File(game.lord_dir + "3RDPARTY.DAT"), lord_before);
  EXPECT_FALSE(fs::exists(game.lord_dir + "OUT.0"));
  EXPECT_TRUE(fs::exists(game.lord_dir + "OUT.1"));
  EXPECT_NE(remove.out.find("    Checking string data:  [2J`2is on a quest.\n"), std::string::npos)
      << remove.out;
  EXPECT_NE(remove.out.find("      Search result:  Deleted OUT.0 IGM data file. \n"),
            std::string::npos)
      << remove.out;
  EXPECT_TRUE(fs::exists(game.module_dir + "MURKPLAY.DAT")) << "--keep-data";
  EXPECT_TRUE(fs::exists(game.module_dir + "MURKHOL3.DAT"));

  // Each command left its lines in the sysop's log, between the visit's.
  const std::string log = Read_File(game.module_dir + "MURKHOL3.LOG");
  for (const std::string& line :
       {" INSTALL: added the entry \"" + game.program + " /N* /G" + Drop_Backslash(game.lord_dir) +
            "\" to " + game.lord_dir + "3RDPARTY.DAT\r\n",
        " INSTALL: wrote " + game.module_dir + "MURKHOL3.DAT\r\n",
        std::string(" INSTALL: CHECK as root: all 9 checks passed\r\n"),
        " CONFIG: wrote " + game.module_dir +
            "MURKHOL3.DAT: sysop's LORD name SAMMY, BBS NEW HARBOR, 4 visits and 10 wishes a "
            "day\r\n",
        std::string(" CONFIG: ended with exit code 0\r\n"),
        " REMOVE: took the entries of " + game.program + " out of " + game.lord_dir +
            "3RDPARTY.DAT\r\n",
        " REMOVE: deleted " + game.lord_dir + "OUT.0\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\r\n" << log;
  EXPECT_LT(log.find(" INSTALL: "), log.find("visit began")) << log;

  // Without --keep-data every data file goes, the configuration too.
  Script_Run again = Run_Script(root, game.program, {"REMOVE", "--keep-out-files", "--yes"});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_FALSE(fs::exists(game.module_dir + "MURKPLAY.DAT"));
  EXPECT_FALSE(fs::exists(game.module_dir + "MURKHOL3.DAT"));
}

TEST(Sysop_Scripted, Help_Lists_The_Scripted_Forms) {
  Script_Run help = Run_Script("/", std::string(MURK_BIN_DIR) + "/murkhol3", {"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* line :
       {"  murkhol3 INSTALL --lord-dir DIR --module-dir DIR --sysop NAME --sysop-lord-name NAME\n"
        "                   --bbs NAME [--visits N] [--wishes N] [--no-version-data] [--link] "
        "--yes\n",
        "  murkhol3 CONFIG [--sysop-lord-name NAME] [--bbs NAME] [--visits N] [--wishes N] --yes\n",
        "  murkhol3 REMOVE [--keep-data] [--keep-out-files] --yes\n"})
    EXPECT_NE(help.out.find(line), std::string::npos) << help.out;
}

TEST(Sysop_Scripted, Bad_Input_Is_Refused_With_A_Clear_Message_And_Changes_Nothing) {
  E2e_Game game(Not_Installed());
  const std::string root = game.root.Path();
  auto install_with = [&](std::size_t at, const std::string& value) {
    std::vector<std::string> options = Install_Options(game.lord_dir, game.module_dir);
    options[at] = value;
    return options;
  };
  const std::string built = std::string(MURK_BIN_DIR) + "/murkhol3";
  // A directory whose murkhol3 is another program than the one started.
  const std::string elsewhere = root + "Elsewhere/";
  fs::create_directories(elsewhere);
  Replace_File(elsewhere + "murkhol3", "#!/bin/sh\n");
  // LORD's directory by a path with a blank, which LORD could not run.
  fs::create_directory_symlink(game.lord_dir, root + "Lord With Blank");
  const struct {
    std::string program;
    std::vector<std::string> arguments;
    int code;
    std::string error;
  } cases[] = {
      {game.program, install_with(2, game.module_dir), 64,
       "murkhol3 INSTALL: --lord-dir " + game.module_dir +
           ": LORD.EXE does not exist in that directory. You MUST use a directory path that "
           "contains the LORD game files!\n"},
      {game.program, install_with(11, "11"), 64,
       "murkhol3 INSTALL: --visits 11: Error value must be in the range 1 to 10\n"},
      // The program started from the build, with a directory that holds another murkhol3.
      {built, Install_Options(game.lord_dir, elsewhere), 64,
       "murkhol3 INSTALL: --module-dir " + elsewhere +
           ": The murkhol3 in that directory "
           "is not the one you started, which is in " +
           std::string(MURK_BIN_DIR) + "/ Start the program in the directory it is to run in.\n"},
      {game.program, install_with(2, root + "Lord With Blank"), 64,
       "murkhol3 INSTALL: --lord-dir " + root +
           "Lord With Blank: LORD splits its command lines at blanks and puts the node number in "
           "place of '*': it could not run an entry with " +
           root + "Lord With Blank/ Use a symbolic link without blanks (ln -s) instead.\n"},
      {game.program,
       {"INSTALL", "--lord-dir", game.lord_dir},
       64,
       "murkhol3 INSTALL: the answers on the command line are for the scripted form, which also "
       "needs --yes\n(murkhol3 --help lists the options)\n"},
      {game.program,
       {"CONFIG", "--yes"},
       1,
       "murkhol3 CONFIG: MURKHOL3 CONFIG ERROR: Unable to find MURKHOL3.DAT! Have you installed "
       "yet? Searched for:  " +
           game.module_dir + "MURKHOL3.DAT\n"},
      {game.program,
       {"REMOVE", "--yes"},
       1,
       "murkhol3 REMOVE: MURKHOL3 UNINSTALL ERROR #1: Unable to find IGM config file!  Have you "
       "installed yet? Directory Path:  " +
           game.module_dir + " Searched for file:  MURKHOL3.DAT\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const std::string before = Read_File(game.lord_dir + "3RDPARTY.DAT");
    Script_Run run = Run_Script(root, c.program, c.arguments);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(Read_File(game.lord_dir + "3RDPARTY.DAT"), before);
    EXPECT_FALSE(fs::exists(game.module_dir + "MURKHOL3.DAT"));
    EXPECT_FALSE(fs::exists(game.lord_dir + "3RDPARTY.CWI"));
    EXPECT_FALSE(fs::exists(game.module_dir + Gate_Folder)) << "nor a lock's folder";
  }
}

// Every regular file of the directories, by path, with its bytes.
std::map<std::string, std::string> Files_In(const std::vector<std::string>& dirs) {
  std::map<std::string, std::string> files;
  for (const std::string& dir : dirs)
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file()) files[entry.path().string()] = Read_File(entry.path().string());
  return files;
}

// A byte that would drive the terminal a script's output goes to: a control character other than
// the line feed.
bool Holds_Controls(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\n') || byte == 0x7f;
  });
}

// CONFIG and REMOVE act on the directories MURKHOL3.DAT names only once they are what they must
// be; otherwise they say which line of MURKHOL3.DAT is at fault, with what it holds shown harmless,
// and change nothing, wherever they are started.
TEST(Sysop_Scripted, A_Broken_Murkhol3_Dat_Is_Named_And_Changes_Nothing) {
  E2e_Game game;
  const std::string elsewhere = game.root / "elsewhere/";
  fs::create_directories(elsewhere);
  const struct {
    const char* what;
    std::string config;
    std::string fault;  // what standard error says
  } cases[] = {
      {"seven empty lines", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n",
       "line 1, the LORD directory, holds \"\", which is no directory holding LORD.EXE."},
      {"bytes of no text",
       "\x1b[2J\x07\x9b" + game.lord_dir + "\r\n\x1b]0;x\x07\r\n\x01\x02\r\n\r\n\r\n\r\n\r\n",
       "line 1, the LORD directory, holds \"^[[2J^G\\x9B" + game.lord_dir +
           "\", which is no directory holding LORD.EXE."},
      {"a module directory that is not there",
       game.lord_dir + "\r\n" + game.root / "gone/" + "\r\nSAM\r\nSAMMY\r\nBBS\r\n3\r\n3\r\n",
       "line 2, the module directory, holds \"" + game.root / "gone/" +
           "\", which is no directory."},
      {"a LORD directory without LORD.EXE",
       game.module_dir + "\r\n" + game.module_dir + "\r\nSAM\r\nSAMMY\r\nBBS\r\n3\r\n3\r\n",
       "line 1, the LORD directory, holds \"" + game.module_dir +
           "\", which is no directory holding LORD.EXE."},
  };
  for (const auto& c : cases) {
    for (const char* command : {"CONFIG", "REMOVE"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + command);
      Replace_File(game.module_dir + "MURKHOL3.DAT", c.config);
      const auto before = Files_In({game.lord_dir, game.module_dir, elsewhere});
      Script_Run run = Run_Script(elsewhere, game.program, {command, "--yes"});
      EXPECT_EQ(run.code, 1) << run.err;
      EXPECT_NE(
          run.err.find("MURKHOL3.DAT is at fault: " + game.module_dir + "MURKHOL3.DAT " + c.fault),
          std::string::npos)
          << run.err;
      EXPECT_EQ(Files_In({game.lord_dir, game.module_dir, elsewhere}), before);
      EXPECT_TRUE(fs::is_empty(elsewhere));
      EXPECT_FALSE(Holds_Controls(run.out)) << run.out;
      EXPECT_FALSE(Holds_Controls(run.err)) << run.err;
    }
  }
}

// CONFIG's scripted form reads the settings its answers start from before the command itself
// begins. A MURKHOL3.DAT that the sysop's account may not read, or a lock folder it may not write
// in, ends it as any command's failure does: the run-time error's line on standard error and its
// number for the exit code, nothing changed. Before, it aborted on an uncaught error (exit 134).
TEST(Sysop_Scripted, Config_Ends_With_The_Run_Time_Error_When_Its_Settings_Cannot_Be_Read) {
  MURK_SKIP_UNLESS_ROOT();
  struct Case {
    const char* what;
    std::function<void(const E2e_Game&)> refuse;
    const char* names;
  };
  const std::vector<Case> cases = {
      {"MURKHOL3.DAT may not be read",
       [](const E2e_Game& game) { ::chmod((game.module_dir + "MURKHOL3.DAT").c_str(), 0); },
       "MURKHOL3.DAT"},
      {"the lock folder may not be written in",
       [](const E2e_Game& game) {
         const std::string folder = game.module_dir + Gate_Folder;
         fs::create_directory(folder);
         Give_To(folder, Bbs_User);
         ::chmod(folder.c_str(), 0555);
       },
       Gate_Folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    E2e_Game game;
    ::chmod(game.root.Path().c_str(), 0755);
    Give_To(game.lord_dir, Bbs_User);
    Give_To(game.module_dir, Bbs_User);
    const std::string config = game.module_dir + "MURKHOL3.DAT";
    const std::string before = Read_File(config);
    c.refuse(game);
    const Script_Run run = Run_Script(game.module_dir, game.program,
                                      {"CONFIG", "--bbs", "New Harbor", "--yes"}, &Bbs_User);
    EXPECT_EQ(run.code, 5) << run.err;
    EXPECT_EQ(run.err.rfind("murkhol3 CONFIG: Run-time error 5 (file access denied", 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Read_File(config), before);
  }
}

// A 3RDPARTY.DAT larger than any real one, or one that is no file at all: INSTALL and REMOVE
// refuse it with the error that says why, before they change anything. Before, REMOVE read a
// 50 MB file whole (356 MB of memory, 13.8 s) and a FIFO hung both commands.
TEST(Sysop_Scripted, A_3rdparty_Dat_Larger_Than_Any_Or_No_File_Is_Refused_Before_Anything_Changes) {
  struct Kind {
    const char* what;
    std::function<void(const std::string& path)> make;
    int code;
    const char* says;
  };
  const std::vector<Kind> kinds = {
      {"larger than any real one",
       [](const std::string& path) {
         std::string lines = Read_File(path);
         while (lines.size() <= Third_Party_Limit)
           lines += "C:\\DOORS\\OTHER.EXE /N*\r\n`2Another add-on\r\n";
         Replace_File(path, lines);
       },
       100, "more than the 1048576 that any real one holds"},
      {"a FIFO",
       [](const std::string& path) {
         fs::remove(path);
         ::mkfifo(path.c_str(), 0666);
       },
       5, "it is a FIFO, not a regular file"},
      {"a link to /dev/zero",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_symlink("/dev/zero", path);
       },
       5, "it is a character device, not a regular file"},
  };
  for (const Kind& kind : kinds) {
    for (const bool installing : {true, false}) {
      SCOPED_TRACE(std::string(installing ? "INSTALL: " : "REMOVE: ") + kind.what);
      E2e_Game game(installing ? Not_Installed() : E2e_Game_Setup{});
      const std::string third_party = game.lord_dir + "3RDPARTY.DAT";
      kind.make(third_party);
      const auto made = fs::symlink_status(third_party).type();
      const std::optional<std::string> news = Read_File_If_Present(game.lord_dir + "LOGNOW.TXT");
      const std::optional<std::string> config =
          Read_File_If_Present(game.module_dir + "MURKHOL3.DAT");
      const Script_Run run = Run_Script(game.root.Path(), game.program,
                                        installing ? Install_Options(game.lord_dir, game.module_dir)
                                                   : std::vector<std::string>{"REMOVE", "--yes"});
      EXPECT_EQ(run.code, kind.code) << run.err;
      EXPECT_NE(run.err.find(kind.says), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("3RDPARTY.DAT in " + game.lord_dir), std::string::npos) << run.err;
      EXPECT_EQ(fs::symlink_status(third_party).type(), made);
      EXPECT_EQ(Read_File_If_Present(game.lord_dir + "LOGNOW.TXT"), news);
      EXPECT_EQ(Read_File_If_Present(game.module_dir + "MURKHOL3.DAT"), config);
      for (const char* copy : {"3RDPARTY.CWI", "3RDPARTY.CWR", "3RDPARTY.BAK"})
        EXPECT_FALSE(fs::exists(game.lord_dir + copy)) << copy;
    }
  }
}

TEST(Sysop_Scripted, Warnings_Go_To_Standard_Error_And_The_Command_Goes_On) {
  // A LORD directory whose path makes the inn's wake-up line longer than LORD's 80 characters.
  E2e_Game_Setup setup = Not_Installed();
  // "Lord-" and 60 letters make 65 characters; " /N* /G" adds 7 and " \WAKEUP" 8. That is 80
  // already, before the program's path and the rest of the directory's, so the line is too long
  // wherever the temporary root lies.
  setup.lord_dir_name = "Lord-" + std::string(60, 'x');
  E2e_Game game(setup);
  // And a backup copy that cannot be made: a directory stands where 3RDPARTY.CWI goes.
  fs::create_directories(game.lord_dir + "3RDPARTY.CWI/in-the-way");
  Script_Run run = Run_Script(game.root.Path(), game.program,
                              Install_Options(setup.lord_dir_name, game.module_dir));
  // Both problems are warnings only: the exit code stays 0, and the entry and the configuration
  // are still written, as the last checks show.
  EXPECT_EQ(run.code, 0) << run.err;
  // Built the way the module builds it, with the directory's trailing slash kept, so that its size
  // gives the number quoted in the warning.
  const std::string wake_up = game.program + " /N* /G" + game.lord_dir + " \\WAKEUP";
  // Searched for, not compared whole, because standard error holds more than one message here.
  EXPECT_NE(run.err.find("murkhol3 INSTALL: MURKHOL3 INSTALL ERROR: Unable to copy " +
                         game.lord_dir + "3RDPARTY.DAT to " + game.lord_dir + "3RDPARTY.CWI! "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("murkhol3 INSTALL: MURKHOL3 PATH WARNING: The Inn's wake-up line would "
                         "be " +
                         std::to_string(wake_up.size()) +
                         " characters long; LORD keeps 80, so a player asleep at the Inn could "
                         "not be woken. Use shorter paths. Program:  " +
                         game.program + " LORD Path:  " + game.lord_dir + "\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(Read_File(game.lord_dir + "3RDPARTY.DAT").find(game.program + " /N* /G"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(game.module_dir + "MURKHOL3.DAT"));
}

// An installation whose module directory holds a blank, as older versions wrote it: LORD cannot
// run its entry, so CONFIG refuses to go on with it (saying to use a link), and REMOVE takes the
// entry out all the same.
TEST(Sysop_Scripted, An_Entry_Whose_Path_Holds_A_Blank_Is_Refused_By_Config_And_Removed) {
  E2e_Game_Setup setup;
  setup.module_dir_name = "Murk Lair";
  E2e_Game game(setup);
  const std::string config = Read_File(game.module_dir + "MURKHOL3.DAT");
  ASSERT_NE(Read_File(game.lord_dir + "3RDPARTY.DAT").find(game.program + " /N* /G"),
            std::string::npos);

  Script_Run refused = Run_Script(game.root.Path(), game.program, {"CONFIG", "--yes"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("Use a symbolic link without blanks (ln -s) instead."),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(Read_File(game.module_dir + "MURKHOL3.DAT"), config);

  Script_Run removed =
      Run_Script(game.root.Path(), game.program, {"REMOVE", "--keep-data", "--yes"});
  EXPECT_EQ(removed.code, 0) << removed.err;
  const std::string menu = Read_File(game.lord_dir + "3RDPARTY.DAT");
  EXPECT_EQ(menu.find("Murk Lair"), std::string::npos) << menu;
  EXPECT_EQ(menu.find("`!Murkhollow"), std::string::npos) << menu;
}

}  // namespace
}  // namespace murk::test
