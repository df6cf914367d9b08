// The real murkhol3 INSTALL, CONFIG and REMOVE as a sysop runs them at a terminal: under tmux,
// keys typed into the dialog boxes, on LORD directories made by the stand-in, the files compared
// afterwards; and a visit played through the entry INSTALL wrote, as LORD plays it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/files.hpp"
#include "support/board_users.hpp"
#include "support/e2e_game.hpp"
#include "support/golden_screen.hpp"
#include "support/tmux_driver.hpp"
#include "text/numbers.hpp"

namespace murk::test {
namespace {

namespace fs = std::filesystem;

// A fixed moment handed to the game for the visit, so that the result does not depend on the day
// the test runs.
constexpr const char* Visit_Date = "2026-03-10T21:00:00";
constexpr const char* Menu_Prompt = "Lair Menu: (? for menu.";

// INSTALL must write exactly these five lines when it makes a new 3RDPARTY.DAT. Other tests put
// them at the top of their own files, so the comparisons also cover the CR LF line ends.
const std::string Header =
    ";-=-=-=-= LORD'S INTERNAL 3RD PARTY SOFTWARE OPTION =-=-=-\r\n"
    ";EXAMPLE OF CORRECT USAGE:\r\n"
    ";C:\\LORD\\3RD\\PROGRAM.EXE <PARMS>  ---  WILL HAVE LORD.EXE INTERJECT NODE #)\r\n"
    ";`9NAME `3AS `3IT `2APPEARS `%TO `2USERS\r\n"
    ";(YES, TWO LINES ARE NEEDED FOR EACH APP)\r\n";

// What LOGNOW.TXT holds before INSTALL or REMOVE runs. Expected files start with it, which checks
// that a notice is added after the old news and does not replace it.
const std::string Stand_In_News =
    "`2  The Daily Happenings....\r\n"
    "`0-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-\r\n";

// Added once for each INSTALL run: two runs leave two copies in a row.
const std::string Install_Notice =
    " \r\n"
    "  `%A suspicious person was seen walking through town today!  Rumor \r\n"
    "  `%has it that he is a member of the `2McCour clan, `%an infamous gang \r\n"
    "  `%of thieves.  Legend says that their hideout is located somewhere \r\n"
    "  `%in the Forest outside of Town.  Be careful.  He may be lying in \r\n"
    "  `%wait to rob you!  The scoundrel is `#Murkhollow`%!! \r\n"
    "          `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-  "
    "`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-\r\n";

const std::string Remove_Notice =
    " \r\n"
    " `@Bad News`%!!  `#Alec McCour's `0Lair `%was destroyed by a forest \r\n"
    " fire today`@!  `%Everyone there was killed by the `@Red Dragon `%who \r\n"
    " `%caused the fire with his fiery breath.  There were a lot of \r\n"
    " people crying over lost comrades in Town for many hours. \r\n"
    "          `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-  "
    "`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-\r\n";

E2e_Game_Setup Not_Installed() {
  E2e_Game_Setup setup;
  setup.installed = false;
  return setup;
}

// The command at a terminal, started in the temporary root (not the module directory).
Launch Sysop_Command(const E2e_Game& game, const char* command) {
  // The working directory matters: the first test types just "Lord" and expects it to be found
  // under this root. It also differs from the module directory, so the directory INSTALL offers
  // cannot simply be the current one.
  return Launch{game.program,
                {command},
                {{"MURK_DELAY_SCALE", "0"}, {"LC_ALL", "C.UTF-8"}},
                game.root.Path()};
}

// Waits for the box showing `text`, then types `typed` (when given) and presses `keys`.
bool Answer(Tmux_Session& tmux, std::string_view text, std::initializer_list<std::string_view> keys,
            std::string_view typed = "") {
  // Nothing is typed before the box is there, or the keys would go to the box before it. The text
  // may match anywhere on the screen, so where a question comes twice the caller waits for the box
  // in between. False means the text never came, and the caller's ASSERT_TRUE then stops at that
  // box.
  if (!tmux.Wait_For(text)) return false;
  // Typing nothing leaves the value the box offers, which the keys then accept or cancel.
  if (!typed.empty()) tmux.Type(typed);
  tmux.Send_Keys(keys);
  return true;
}

// The screen, characters and colours, once it stops changing: a box is drawn whole.
Golden_Screen Steady_Screen(Tmux_Session& tmux) {
  // Call this after waiting for a text of the wanted box: steadiness alone does not tell which box
  // is showing.
  std::string screen, colours = tmux.Screen_Colours();
  // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. After a
  // timeout the last screen read is still returned and compared.
  EXPECT_TRUE(tmux.Wait_Until(
      [&](const std::string& now) {
        // The colours are read by a separate call, so a redraw may fall between them and the
        // characters. Both must therefore equal the previous poll before the pair is accepted.
        const std::string now_colours = tmux.Screen_Colours();
        const bool steady = now == screen && now_colours == colours;
        // Stored on every poll, including the last, so each poll is compared with the one just
        // before it and the pair returned is the one found steady.
        screen = now;
        colours = now_colours;
        return steady;
      },
      "a steady screen"));
  return Golden_Of(screen, colours);
}

// Every file of both directories, by path, with its bytes.
std::map<std::string, std::string> Files_Of(const E2e_Game& game) {
  // A map sorts by path, so two snapshots compare equal whatever order the directories are listed
  // in. A file added, removed or changed makes them differ.
  std::map<std::string, std::string> files;
  // Each directory is listed one level deep; a subdirectory gets only the marker text, and changes
  // inside it do not show.
  for (const std::string& dir : {game.lord_dir, game.module_dir})
    for (const auto& entry : fs::directory_iterator(dir))
      files[entry.path().string()] = fs::is_regular_file(entry.path())
                                         ? Read_File(entry.path().string())
                                         : std::string("(not a file)");
  return files;
}

// Tests fill this with designated initialisers, which must follow the order of the fields here.
// Both directories have to be given; the other fields have usable defaults.
struct Install_Answers {
  std::string lord_dir;
  // Decides the button pressed, the box expected next, and whether the title line in 3RDPARTY.DAT
  // ends in "`0 v3.00".
  bool version_data = true;
  std::string module_dir;
  std::string sysop = "Sam Sysop";
  std::string sysop_lord_name = "sammy";
  std::string bbs = "Harbor Light";
  std::string visits;  // typed over the default of 10; empty keeps it
};

// INSTALL from its confirmation to its last box, for a LORD directory holding 3RDPARTY.DAT and
// LOGNOW.TXT.
void Install_At_The_Terminal(const E2e_Game& game, const Install_Answers& answers) {
  // The boxes must come in just this order. Without a 3RDPARTY.DAT two more appear after the IGM
  // directory, so that case is played by hand in its own test. A failed ASSERT leaves only this
  // function; the calling test goes on to its file comparisons.
  Tmux_Session tmux(Sysop_Command(game, "INSTALL"));
  ASSERT_TRUE(Answer(tmux, "Okay to install Murkhollow v3.00 IGM?", {"Enter"}));
  ASSERT_TRUE(Answer(tmux, "Enter path to LORD directory:", {"Enter"}, answers.lord_dir));
  ASSERT_TRUE(Answer(tmux, "Enter path to IGM directory:", {"Enter"}, answers.module_dir));
  // M-y and M-n are tmux's names for Alt+Y and Alt+N, which pick a button directly, whichever one
  // has the focus.
  ASSERT_TRUE(Answer(tmux, "Include version data in the 3RDPARTY.DAT IGM entry line?",
                     {answers.version_data ? "M-y" : "M-n"}));
  ASSERT_TRUE(
      Answer(tmux, answers.version_data ? "Version data was included" : "was omitted", {"Enter"}));
  ASSERT_TRUE(Answer(tmux, "Sysop's First/Last Name:", {"Enter"}, answers.sysop));
  ASSERT_TRUE(Answer(tmux, "Sysop's LORD Name:", {"Enter"}, answers.sysop_lord_name));
  ASSERT_TRUE(Answer(tmux, "BBS Name:", {"Enter"}, answers.bbs));
  ASSERT_TRUE(Answer(tmux, "Max Visits per Day allowed", {"Enter"}, answers.visits));
  ASSERT_TRUE(Answer(tmux, "Max Wishes per Day allowed", {"Enter"}));
  ASSERT_TRUE(Answer(tmux, "Murkhollow IGM Install Completed", {"Enter"}));
  ASSERT_TRUE(Answer(tmux, "checks of the installation passed", {"Enter"}));
  // Waiting for the exit also ensures that the files are complete before the caller reads them.
  EXPECT_EQ(tmux.Wait_Exit(), 0);
}

// A player's visit started from the module's entry in 3RDPARTY.DAT, into the Lair and back out.
void Visit_Through_The_Entry(E2e_Game& game) {
  E2e_Driver caller(E2e_Driver::Mode::Pty);
  game.Run(caller, game.Entry_Command(), 0, Visit_Date);
  // The result is the index of the text that came first: 0 for "Enter_IGM", 1 for the menu, 2 for
  // "Invalid"; a negative one means that none came.
  int seen = Answer_More_Until(caller, {"Enter_IGM", Menu_Prompt, "Invalid"});
  ASSERT_GE(seen, 0);
  // "Invalid" here would mean that INSTALL wrote a value which the module itself does not accept.
  ASSERT_NE(seen, 2) << "the module corrected its configuration:\n" << caller.Screen().Dump();
  // Only index 0 needs a key to get on to the menu; with 1 the menu is already showing. The second
  // call has a list of its own, so its 0 stands for Menu_Prompt.
  if (seen == 0) {
    caller.Type("A");
    ASSERT_EQ(Answer_More_Until(caller, {Menu_Prompt}), 0);
  }
  caller.Type("L");
  EXPECT_EQ(Answer_More_Until_Exit(caller), 0);
  // Fatal, because the next line reads the first record. Exactly one record with one visit shows
  // that the entry's command led to a real, counted visit.
  ASSERT_EQ(game.Records().size(), 1u);
  EXPECT_EQ(game.Records()[0].Visits_Today(), 1);
}

TEST(Sysop_Install_Dialogs, Makes_3rdparty_Asks_Again_For_A_Wrong_Directory_And_Starts_A_Visit) {
  E2e_Game game(Not_Installed());
  // Without this file INSTALL must create one, which brings the two extra boxes answered below.
  fs::remove(game.lord_dir + "3RDPARTY.DAT");
  {
    Tmux_Session tmux(Sysop_Command(game, "INSTALL"));
    ASSERT_TRUE(Answer(tmux, "Okay to install Murkhollow v3.00 IGM?", {"Enter"}));
    // The module directory has no LORD.EXE: told so, and asked again (OK) or let go (Cancel).
    ASSERT_TRUE(Answer(tmux, "Enter path to LORD directory:", {"Enter"}, game.module_dir));
    // Waited for without a key, since the golden comparison needs the box still on the screen;
    // Enter follows afterwards.
    ASSERT_TRUE(tmux.Wait_For("LORD.EXE does not exist in that directory."));
    Expect_Screen_Matches_Golden(Steady_Screen(tmux), "sysop_install_no_lord");
    tmux.Send_Keys({"Enter"});
    // Typed without its trailing '/' and relative to the current directory.
    ASSERT_TRUE(Answer(tmux, "Enter path to LORD directory:", {"Enter"}, "Lord"));
    // Offered: the directory of the program started, the only one that passes as it is.
    ASSERT_TRUE(tmux.Wait_For("Enter path to IGM directory:"));
    // Only the last 25 characters are looked for, as the length of the temporary path varies and
    // the box need not show all of it. The path must be at least that long, or the subtraction
    // wraps and substr throws.
    EXPECT_NE(tmux.Screen().find(game.module_dir.substr(game.module_dir.size() - 25)),
              std::string::npos)
        << tmux.Screen();
    tmux.Send_Keys({"Enter"});
    // The message carries the full path although only "Lord" was typed: the relative name was made
    // absolute and given its '/'.
    ASSERT_TRUE(Answer(tmux, "Unable to find " + game.lord_dir + "3RDPARTY.DAT file!", {"Enter"}));
    ASSERT_TRUE(Answer(tmux, "A new 3RDPARTY.DAT file has been created", {"Enter"}));
    ASSERT_TRUE(Answer(tmux, "Include version data", {"Enter"}));
    ASSERT_TRUE(Answer(tmux, "Version data was included", {"Enter"}));
    ASSERT_TRUE(Answer(tmux, "Sysop's First/Last Name:", {"Enter"}, "Sam Sysop"));
    ASSERT_TRUE(Answer(tmux, "Sysop's LORD Name:", {"Enter"}, "sammy"));  // upper-cased as typed
    ASSERT_TRUE(Answer(tmux, "BBS Name:", {"Enter"}, "Harbor Light"));
    // Typing replaces the offered 10: the configuration below must hold "4", not "104".
    ASSERT_TRUE(Answer(tmux, "Max Visits per Day allowed", {"Enter"}, "4"));
    ASSERT_TRUE(Answer(tmux, "Max Wishes per Day allowed", {"Enter"}));
    ASSERT_TRUE(Answer(tmux, "Murkhollow IGM Install Completed", {"Enter"}));
    ASSERT_TRUE(Answer(tmux, "checks of the installation passed", {"Enter"}));
    EXPECT_EQ(tmux.Wait_Exit(), 0);
  }

  // An entry is two lines, the command and then the title.
  const std::string entry = game.program + " /N* /G" + Drop_Backslash(game.lord_dir) + "\r\n";
  EXPECT_EQ(Read_File(game.lord_dir + "3RDPARTY.DAT"), Header + entry + "`!Murkhollow`0 v3.00\r\n");
  EXPECT_EQ(Read_File(game.lord_dir + "3RDPARTY.CWI"), Header) << "the file before the entry";
  // Directories keep their case while names are stored in capitals, so "Sam Sysop" becomes SAM
  // SYSOP. The last two lines are visits, 4 as typed, and wishes, the 10 left as offered.
  EXPECT_EQ(Read_File(game.module_dir + "MURKHOL3.DAT"),
            game.lord_dir + "\r\n" + game.module_dir +
                "\r\nSAM SYSOP\r\nSAMMY\r\nHARBOR LIGHT\r\n" + "4\r\n10\r\n");
  EXPECT_EQ(Read_File(game.lord_dir + "LOGNOW.TXT"), Stand_In_News + Install_Notice);

  // Taken before the visit, so the comparison after it shows whether the module rewrote its
  // configuration.
  const std::string config = Read_File(game.module_dir + "MURKHOL3.DAT");
  Visit_Through_The_Entry(game);
  EXPECT_EQ(Read_File(game.module_dir + "MURKHOL3.DAT"), config) << "nothing to correct";
}

TEST(Sysop_Install_Dialogs, Twice_Beside_Another_Program_Appends_Two_Entries) {
  E2e_Game game(Not_Installed());
  // Another program's two lines, which must come through both installs unchanged and stay ahead of
  // the new entries.
  const std::string other = "/bbs/doors/other/other.sh /N* /G/bbs/lord\r\n`2Other Realm\r\n";
  Replace_File(game.lord_dir + "3RDPARTY.DAT", Header + other);
  Install_At_The_Terminal(game, {.lord_dir = game.lord_dir, .module_dir = game.module_dir});
  // Read between the two runs, because the second one replaces 3RDPARTY.CWI with the file as it
  // stands now.
  const std::string after_first = Read_File(game.lord_dir + "3RDPARTY.DAT");
  EXPECT_EQ(Read_File(game.lord_dir + "3RDPARTY.CWI"), Header + other);
  Install_At_The_Terminal(game, {.lord_dir = game.lord_dir,
                                 .version_data = false,
                                 .module_dir = game.module_dir,
                                 .bbs = "Second BBS"});

  const std::string command = game.program + " /N* /G" + Drop_Backslash(game.lord_dir) + "\r\n";
  // The second install adds to the first instead of replacing it; the titles differ because
  // version data was declined the second time.
  EXPECT_EQ(Read_File(game.lord_dir + "3RDPARTY.DAT"),
            Header + other + command + "`!Murkhollow`0 v3.00\r\n" + command + "`!Murkhollow\r\n");
  // The copy holds the state before the latest install, so it now includes the first entry.
  EXPECT_EQ(Read_File(game.lord_dir + "3RDPARTY.CWI"), after_first);
  EXPECT_EQ(Read_File(game.lord_dir + "LOGNOW.TXT"),
            Stand_In_News + Install_Notice + Install_Notice);
  EXPECT_NE(Read_File(game.module_dir + "MURKHOL3.DAT").find("\r\nSECOND BBS\r\n10\r\n10\r\n"),
            std::string::npos);
}

// Started from a folder the nodes' user cannot write (the build's, root's): the program's own
// folder is refused, another directory is offered a link to the program, and the refusal of that
// offer lets the sysop go with nothing changed.
TEST(Sysop_Install_Dialogs, From_A_Folder_The_Nodes_Cannot_Write_Offers_A_Link_Or_Changes_Nothing) {
  // Giving directories to another user takes root, so for anyone else the test is skipped before
  // it changes anything.
  MURK_SKIP_UNLESS_ROOT();
  E2e_Game game(Not_Installed());
  ::chmod(game.root.Path().c_str(), 0755);
  // The refusal below must name this user's number as LORD's user.
  Give_To(game.lord_dir, Bbs_User);
  const std::string door = game.root / "Door/";
  fs::create_directories(door);
  // Writable by LORD's user but without the program in it, which is the case where a link is
  // offered.
  Give_To(door, Bbs_User);
  // Covers the LORD and module directories only; Door and the build's folder are checked
  // separately at the end.
  const std::map<std::string, std::string> before = Files_Of(game);
  const std::string built = std::string(MURK_BIN_DIR) + "/murkhol3";

  Launch launch = Sysop_Command(game, "INSTALL");
  // Starts the binary where it was built instead of the game's own program, so that the link has
  // to point there.
  launch.program = built;
  Tmux_Session tmux(launch);
  ASSERT_TRUE(Answer(tmux, "Okay to install Murkhollow v3.00 IGM?", {"Enter"}));
  ASSERT_TRUE(Answer(tmux, "Enter path to LORD directory:", {"Enter"}, game.lord_dir));
  ASSERT_TRUE(Answer(tmux, "Enter path to IGM directory:", {"Enter"}, MURK_BIN_DIR));
  ASSERT_TRUE(
      tmux.Wait_For("is not writable by " + std::to_string(Bbs_User.uid) + ", LORD's user"));
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(Answer(tmux, "Enter path to IGM directory:", {"Enter"}, door));
  ASSERT_TRUE(tmux.Wait_For("and name it in LORD's entry?"));
  EXPECT_NE(tmux.Screen().find("Make " + door + "murkhol3"), std::string::npos) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("a symbolic link to " + built + ","), std::string::npos)
      << tmux.Screen();
  tmux.Send_Keys({"M-n"});
  // Declined: the command to paste, on one line, or over two where one would not hold it (how
  // long the paths are depends on where the build is).
  ASSERT_TRUE(tmux.Wait_For("ln -s " + built));
  const std::string screen = tmux.Screen();
  // A search cannot match across a line break of the screen, so each layout has its own test. The
  // long one ends its first line in a backslash, the shell's continuation, and indents the second
  // by four spaces.
  const bool one_line =
      screen.find("ln -s " + built + " " + door + "murkhol3") != std::string::npos;
  const bool two_lines = screen.find("ln -s " + built + " \\") != std::string::npos &&
                         screen.find("    " + door + "murkhol3") != std::string::npos;
  EXPECT_TRUE(one_line || two_lines) << screen;
  // Alt+C cancels the directory question. Leaving this way counts as a normal end, with exit code
  // 0.
  tmux.Send_Keys({"M-c"});
  EXPECT_EQ(tmux.Wait_Exit(), 0);

  EXPECT_EQ(Files_Of(game), before);
  EXPECT_TRUE(fs::is_empty(door));
  // The build's folder must stay as it was too: neither a configuration nor a lock file may be
  // left there.
  EXPECT_FALSE(fs::exists(std::string(MURK_BIN_DIR) + "/MURKHOL3.DAT"));
  EXPECT_FALSE(fs::exists(std::string(MURK_BIN_DIR) + "/.murklock"));
}

// The values are picked to tell outcomes apart: mixed-case names show whether the file was
// rewritten in capitals, and 3 and 2 differ from the default of 10.
E2e_Game_Setup Installed_With_Names_In_Lower_Case() {
  E2e_Game_Setup setup;
  setup.adjust_config = [](Igm_Config& config) {
    config.Sysop_Name = "Sam Sysop";
    config.Sysop_Lord_Name = "Tess";
    config.Bbs_Name = "The Stand-in BBS";
    config.Visits_Per_Day = 3;
    config.Wishes_Per_Day = 2;
  };
  return setup;
}

// Cancelling a name keeps the one in the file, but cancelling a number gives the default: 3 visits
// and 2 wishes both become 10. The sysop's own name is not asked here and is carried over.
TEST(Sysop_Config_Dialogs, Cancelled_In_Every_Box_Then_Saved_Writes_The_Defaults) {
  E2e_Game game(Installed_With_Names_In_Lower_Case());
  Tmux_Session tmux(Sysop_Command(game, "CONFIG"));
  ASSERT_TRUE(Answer(tmux, "Okay to reconfigure Murkhollow v3.00 IGM?", {"Enter"}));
  // Escape at this warning does not end CONFIG; the next box still comes.
  ASSERT_TRUE(Answer(tmux, "The CONFIG process *REPLACES* your OLD IGM config file!!", {"Escape"}));
  // Text typed before Escape is dropped: TESS is saved, not SOMEBODY. The 7 typed for visits below
  // goes the same way.
  ASSERT_TRUE(Answer(tmux, "Sysop's LORD Name:", {"Escape"}, "Somebody"));
  ASSERT_TRUE(Answer(tmux, "BBS Name:", {"Escape"}));
  ASSERT_TRUE(Answer(tmux, "Max Visits per Day allowed", {"Escape"}, "7"));
  ASSERT_TRUE(Answer(tmux, "Max Wishes per Day allowed", {"M-c"}));
  // Enter takes the button that has the focus, which saves; the next test needs Tab first to reach
  // the refusal.
  ASSERT_TRUE(Answer(tmux, "Do you wish to SAVE your changes to MURKHOL3.DAT now?", {"Enter"}));
  ASSERT_TRUE(
      Answer(tmux, "The MURKHOL3.DAT file was updated with new Config settings.", {"Enter"}));
  ASSERT_TRUE(Answer(tmux, "checks of the installation passed", {"Enter"}));
  EXPECT_EQ(tmux.Wait_Exit(), 0);
  EXPECT_EQ(Read_File(game.module_dir + "MURKHOL3.DAT"),
            game.lord_dir + "\r\n" + game.module_dir +
                "\r\nSAM SYSOP\r\nTESS\r\nTHE STAND-IN BBS\r\n10\r\n10\r\n");
}

TEST(Sysop_Config_Dialogs, Answered_No_Leaves_The_File_Byte_For_Byte) {
  E2e_Game game(Installed_With_Names_In_Lower_Case());
  const std::string before = Read_File(game.module_dir + "MURKHOL3.DAT");
  Tmux_Session tmux(Sysop_Command(game, "CONFIG"));
  ASSERT_TRUE(Answer(tmux, "Okay to reconfigure", {"Enter"}));
  ASSERT_TRUE(Answer(tmux, "The CONFIG process *REPLACES*", {"Enter"}));
  // Every answer differs from the stored value, so saving any of them would show in the
  // comparison.
  ASSERT_TRUE(Answer(tmux, "Sysop's LORD Name:", {"Enter"}, "Other"));
  ASSERT_TRUE(Answer(tmux, "BBS Name:", {"Enter"}, "Other BBS"));
  ASSERT_TRUE(Answer(tmux, "Max Visits per Day allowed", {"Enter"}, "1"));
  ASSERT_TRUE(Answer(tmux, "Max Wishes per Day allowed", {"Enter"}, "1"));
  ASSERT_TRUE(Answer(tmux, "Do you wish to SAVE your changes", {"Tab", "Enter"}));
  ASSERT_TRUE(Answer(tmux, "Your MURKHOL3.DAT file was NOT updated, as requested.", {"Enter"}));
  EXPECT_EQ(tmux.Wait_Exit(), 0);
  EXPECT_EQ(Read_File(game.module_dir + "MURKHOL3.DAT"), before);
}

// OUT files: the module's sleeper, one LORD wrote, and one of the module past the last name.
void Write_Out_Files(const E2e_Game& game) {
  Replace_File(game.lord_dir + "OUT.7", "is sleeping at `#\"Murkhollow\".\r\n" + game.program +
                                            " /N* /G" + game.lord_dir + " \\WAKEUP\r\n");
  // Names Murkhollow, but not in the quoted form of the module's own files, so a plain search for
  // the name would delete too much.
  Replace_File(game.lord_dir + "OUT.8", "`2is in the `0Murkhollow`2 caves.\r\nQUIT\r\n");
  // The lower-case name must still be found; REMOVE reports it as OUT.9.
  Replace_File(game.lord_dir + "out.9", "is visiting at `#\"Murkhollow\".\r\n");
  // Has the same text as out.9, so only its number can spare it.
  Replace_File(game.lord_dir + "OUT.151", "is visiting at `#\"Murkhollow\".\r\n");
}

TEST(Sysop_Remove_Dialogs, Takes_Out_Both_Entries_Tells_The_News_And_Cleans_Up) {
  E2e_Game game;
  const std::string entry =
      game.program + " /N* /G" + Drop_Backslash(game.lord_dir) + "\r\n`!Murkhollow`0 v3.00\r\n";
  // The Watcher's command has our program as an argument, not as the program started. REMOVE must
  // leave it, so finding the path somewhere in a line is not enough.
  const std::string others =
      "/bbs/doors/other/other.sh /N* /G/bbs/lord\r\n`2Other Realm\r\n"
      "/bbs/doors/log.sh --watch " +
      game.program + " /N*\r\n`2The Watcher\r\n";
  // Our entry stands both before and after the others, and a lone last line follows, so removal
  // must take exact pairs and keep what is around them.
  const std::string before = Header + entry + others + entry + ";the end\r\n";
  Replace_File(game.lord_dir + "3RDPARTY.DAT", before);
  Replace_File(game.lord_dir + "3RDPARTY.CWI", "INSTALL's copy");
  // MK-TRIM.TXT gets no question of its own below, yet it must be gone from the final listing.
  for (const char* name : {"MURKPLAY.DAT", "MURKBACK.DAT", "MURKTIME.DAT", "MURKTALK.TXT",
                           "MK-TRIM.TXT", "MK-USAGE.TXT", "MURKEDIT.CFG"})
    Replace_File(game.module_dir + name, name);
  Write_Out_Files(game);

  Tmux_Session tmux(Sysop_Command(game, "REMOVE"));
  ASSERT_TRUE(Answer(tmux, "Okay to remove Murkhollow v3.00 IGM?", {"Enter"}));
  ASSERT_TRUE(Answer(tmux, "Un-Install Notice was added to LOGNOW.TXT file.", {"Enter"}));
  ASSERT_TRUE(Answer(tmux, "First stage of M.U.R.K. Un-Install is completed.", {"Enter"}));
  // The question asks whether to skip, so No is the answer that goes on to the deletions.
  ASSERT_TRUE(Answer(tmux, "Do you wish to SKIP deleting IGM data files?", {"M-n"}));
  // Each row is a question, the key for it and the box that must follow, in the order REMOVE asks.
  // MURKBACK.DAT alone is refused, which shows that each answer counts only for its own file.
  for (const auto& [question, keys, result] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"MURKPLAY.DAT DELETION:", "M-y", "The IGM's MURKPLAY.DAT file has been deleted."},
           {"MURKBACK.DAT DELETION:", "M-n", "Your MURKBACK.DAT file was not deleted"},
           {"Time/Date Usage File?", "M-y", "The IGM's MURKTIME.DAT file has been deleted."},
           {"IGM Gossip File?", "M-y", "The IGM's MURKTALK.TXT file has been deleted."},
           {"Usage Reports File?", "M-y", "The IGM's MK-USAGE.TXT file has been deleted."},
           {"IGM Config File?", "M-y", "The IGM's MURKHOL3.DAT file has been deleted."},
           {"used by MURKEDIT.EXE?", "M-y", "The IGM's MURKEDIT.CFG file has been deleted."}}) {
    SCOPED_TRACE(question);
    ASSERT_TRUE(Answer(tmux, question, {keys}));
    ASSERT_TRUE(Answer(tmux, result, {"Enter"}));
  }
  ASSERT_TRUE(Answer(tmux, "Do you wish to SKIP deleting IGM OUT files?", {"M-n"}));
  ASSERT_TRUE(tmux.Wait_For("M.U.R.K. OUT Files Cleanup process is Completed."));
  EXPECT_NE(tmux.Screen().find("Search result:  Deleted OUT.9 IGM data file."), std::string::npos)
      << tmux.Screen();
  tmux.Send_Keys({"Enter"});
  EXPECT_EQ(tmux.Wait_Exit(), 0);

  EXPECT_EQ(Read_File(game.lord_dir + "3RDPARTY.DAT"), Header + others + ";the end\r\n");
  // Both copies hold the file from before the removal, with our two entries still in it.
  EXPECT_EQ(Read_File(game.lord_dir + "3RDPARTY.CWR"), before);
  EXPECT_EQ(Read_File(game.lord_dir + "3RDPARTY.BAK"), before);
  // The copy made by INSTALL is removed along with the entries.
  EXPECT_FALSE(fs::exists(game.lord_dir + "3RDPARTY.CWI"));
  EXPECT_EQ(Read_File(game.lord_dir + "LOGNOW.TXT"), Stand_In_News + Remove_Notice);
  EXPECT_FALSE(fs::exists(game.lord_dir + "OUT.7"));
  EXPECT_FALSE(fs::exists(game.lord_dir + "out.9"));
  EXPECT_TRUE(fs::exists(game.lord_dir + "OUT.8")) << "LORD's own, naming no sleeper of ours";
  EXPECT_TRUE(fs::exists(game.lord_dir + "OUT.151"));
  std::vector<std::string> left;
  for (const auto& file : fs::directory_iterator(game.module_dir))
    left.push_back(file.path().filename().string());
  // Directory order is not fixed, so the names are sorted first. Capitals sort before small
  // letters, which puts MURKHOL3.ANS ahead of murkhol3.
  std::sort(left.begin(), left.end());
  // MURKBACK.DAT stays because its deletion was refused; the program and its .ANS file are not
  // removed by REMOVE.
  EXPECT_EQ(left, (std::vector<std::string>{"MURKBACK.DAT", "MURKHOL3.ANS", "murkhol3"}));
}

TEST(Sysop_Remove_Dialogs, Cancel_At_The_Confirmation_Changes_Nothing) {
  E2e_Game game;
  // Gives a clean-up something to delete, so that an unwanted one would show in the comparison.
  Write_Out_Files(game);
  const auto before = Files_Of(game);
  Tmux_Session tmux(Sysop_Command(game, "REMOVE"));
  ASSERT_TRUE(Answer(tmux, "Okay to remove Murkhollow v3.00 IGM?", {"Escape"}));
  EXPECT_EQ(tmux.Wait_Exit(), 0);
  EXPECT_EQ(tmux.Screen().find("CLEANUP"), std::string::npos) << "no clean-up question";
  EXPECT_EQ(Files_Of(game), before);
}

}  // namespace
}  // namespace murk::test
