// The real murkedit as a sysop runs it: in a terminal (tmux), started through a link in a module
// directory laid out by the LORD stand-in, with the database checked in the file afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/lock_file.hpp"
#include "platform/files.hpp"
#include "support/e2e_game.hpp"
#include "support/golden_screen.hpp"
#include "support/module_records.hpp"
#include "support/old_database.hpp"
#include "support/tmux_driver.hpp"
#include "text/numbers.hpp"

namespace murk::test {
namespace {

// A record with something in every field, so the screen shows each kind of value.
Player_Record Tess() {
  Player_Record tess = Module_Player("Tess Tester", "`%Sir Testalot", 0, 2);
  tess.Visits_Today() = 2;
  tess.Lays_Today() = 1;
  tess.Kids_Today() = 3;
  tess.Forest_Fights_Today() = 12;
  tess.Player_Fights_Today() = 2;
  tess.Wishes_Today() = 1;
  tess.Max_Hp_Today() = 1500;
  tess.Strength_Today() = 12;
  // The one negative value set here, so a sign has to be shown as well.
  tess.Defense_Today() = -3;
  tess.Charm_Today() = 4;
  tess.Gems_Today() = 2;
  tess.Exp_Today() = 1234567;
  tess.Gold_Today() = 25000;
  tess.set_Conan_Paid(true);
  tess.set_Garden_Used(true);
  tess.set_Asleep_In_Inn(true);
  return tess;
}

class Editor_Setup {
 public:
  // The module directory with the editor linked into it, MURKEDIT.CFG there naming that same
  // directory (unless `config` is false) and MURKPLAY.DAT holding `records`. The editor starts in
  // the module directory, as a sysop starts it.
  explicit Editor_Setup(const std::vector<Player_Record>& records = {Tess(), Bob(), Vera()},
                        bool config = true)
      : editor(game.module_dir + "murkedit"), database(game.module_dir + "MURKPLAY.DAT") {
    // The link lies in the module directory while the program stays in the build directory, so the
    // tests can tell which of the two the editor takes for its own.
    std::filesystem::create_symlink(std::string(MURK_BIN_DIR) + "/murkedit", editor);
    if (config) Replace_File(game.module_dir + "MURKEDIT.CFG", "\r\n");
    // An empty list leaves no file at all, not an empty one. The missing-database test needs that,
    // and so does the conversion test, where convmurk makes the file.
    if (!records.empty()) Replace_File(database, Database_Bytes(records));
  }

  static Player_Record Bob() { return Module_Player("Bob Other", "Bob the Brave", 1); }
  static Player_Record Vera() { return Module_Player("Vera Third", "Lady Vera", 2, 0); }

  Launch Start(std::vector<std::string> arguments = {}) const {
    return Launch{editor,
                  std::move(arguments),
                  {{"LC_ALL", "C.UTF-8"}, {"MURK_DELAY_SCALE", "0"}},
                  game.module_dir};
  }
  std::vector<Player_Record> Records() const { return game.Records(); }

  // Must stay declared before the two paths: members are initialised in declaration order, and
  // both paths are built from game.module_dir.
  E2e_Game game;
  const std::string editor;
  const std::string database;
};

// Q, the credits box, OK: the program ends.
void Quit(Tmux_Session& tmux, const std::string& database) {
  tmux.Send_Keys({"q"});
  // A failed ASSERT leaves only this helper, and the calling test goes on. Waiting for the box
  // before Enter keeps the key from arriving while the record screen is still up.
  ASSERT_TRUE(tmux.Wait_For("** Database Path: " + database));
  ASSERT_TRUE(tmux.Wait_For("MURKEDIT.EXE v1.10"));
  tmux.Send_Keys({"Enter"});
  // Callers that check the database do so after this, when the editor can no longer write to it.
  EXPECT_EQ(tmux.Wait_Exit(), 0);
}

// The same screen twice in a row: the colours have settled with the text.
std::string Steady_Screen(Tmux_Session& tmux, std::string& colours) {
  std::string screen;
  colours = tmux.Screen_Colours();
  // Text and colours come from two separate reads, so both must equal those of the poll before. If
  // the text appears at the first poll and the colours change at the second, the third is the
  // first that can succeed. The remembered screen starts empty, so a screen with text is never
  // accepted at the first poll.
  EXPECT_TRUE(tmux.Wait_Until(
      [&](const std::string& now) {
        const std::string now_colours = tmux.Screen_Colours();
        const bool steady = now == screen && now_colours == colours;
        screen = now;
        colours = now_colours;
        return steady;
      },
      "steady screen"));
  return screen;
}

TEST(Murkedit, Shows_A_Record_At_Its_Places_In_Its_Colours) {
  Editor_Setup setup;
  Tmux_Session tmux(setup.Start());
  ASSERT_TRUE(tmux.Wait_For("Input key to change, or Q to quit and save."));
  std::string colours;
  // The prompt being there does not prove that the drawing is done, and a golden comparison of a
  // half-coloured screen would fail now and then.
  const std::string screen = Steady_Screen(tmux, colours);
  Expect_Screen_Matches_Golden(Golden_Of(screen, colours), "murkedit_record");
  Quit(tmux, setup.database);
}

TEST(Murkedit, Steps_Through_The_Records_Round_Both_Ends) {
  Editor_Setup setup;
  Tmux_Session tmux(setup.Start());
  ASSERT_TRUE(tmux.Wait_For("Record Number: 1 of 3"));
  // Back from record 1 wraps to 3, and forward from 3 wraps to 1; the last step, from 1 to 2, is
  // an ordinary one.
  tmux.Send_Keys({"["});
  ASSERT_TRUE(tmux.Wait_For("Record Number: 3 of 3"));
  // The counter alone could be right over the wrong record, so the name is checked with it.
  EXPECT_NE(tmux.Screen().find("(1) Real Name       : Vera Third"), std::string::npos);
  tmux.Send_Keys({"]"});
  ASSERT_TRUE(tmux.Wait_For("Record Number: 1 of 3"));
  EXPECT_NE(tmux.Screen().find("(1) Real Name       : Tess Tester"), std::string::npos);
  tmux.Send_Keys({"]"});
  ASSERT_TRUE(tmux.Wait_For("Record Number: 2 of 3"));
  EXPECT_NE(tmux.Screen().find("(1) Real Name       : Bob Other"), std::string::npos);
  Quit(tmux, setup.database);
}

// Covers a name, a large number, a yes/no field and the player number. This is the only test that
// starts the editor with a switch, and the only one that changes a player number.
TEST(Murkedit, Changes_A_Field_Of_Each_Kind_In_The_File) {
  Editor_Setup setup;
  // The switch in lower case.
  Tmux_Session tmux(setup.Start({"/debug"}));
  ASSERT_TRUE(tmux.Wait_For("Record Number: 1 of 3"));

  tmux.Send_Keys({"2"});
  ASSERT_TRUE(tmux.Wait_For("Enter LORD Name for player"));
  tmux.Type("Dame Tess");
  tmux.Send_Keys({"Enter"});
  // The blanks after the new name matter: 9 characters and 5 blanks make 14, the length of the old
  // name with its colour code, so no tail of the old name may stay on screen.
  ASSERT_TRUE(tmux.Wait_For("(2) LORD Name       : Dame Tess     "));

  tmux.Send_Keys({"h"});
  ASSERT_TRUE(tmux.Wait_For("Enter Gold (0-2 Billion)?"));
  // Just below the prompt's limit of 2 billion, and still within a signed 32-bit number, which
  // ends at 2,147,483,647.
  tmux.Type("1999999999");
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(tmux.Wait_For("(H) Gold Coins: 1,999,999,999"));

  // The key alone changes this field; no box opens and no Enter follows.
  tmux.Send_Keys({"i"});
  ASSERT_TRUE(tmux.Wait_For("(I) Rescued by Fairy?  : Yes!"));

  tmux.Send_Keys({"3"});
  ASSERT_TRUE(tmux.Wait_For("Enter player's LORD Player # (0-180)?"));
  EXPECT_NE(tmux.Screen().find("allowed to modify the Player Number field.  Do so with"),
            std::string::npos)
      << tmux.Screen();
  tmux.Type("42");
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(tmux.Wait_For("(3) Player #: 42"));
  Quit(tmux, setup.database);

  // The expected record starts from the original and takes just the four edits. Comparing all
  // three records whole also catches a write to a wrong field or to a neighbour.
  Player_Record expected = Tess();
  expected.set_Lord_Name("Dame Tess");
  expected.Gold_Today() = 1999999999;
  expected.set_Fairy_Rescued(true);
  expected.Player_Num() = 42;
  EXPECT_EQ(setup.Records(),
            (std::vector<Player_Record>{expected, Editor_Setup::Bob(), Editor_Setup::Vera()}));
}

TEST(Murkedit, Deletes_A_Record_By_Marking_It) {
  Editor_Setup setup;
  Tmux_Session tmux(setup.Start());
  ASSERT_TRUE(tmux.Wait_For("Record Number: 1 of 3"));
  tmux.Send_Keys({"x"});
  ASSERT_TRUE(tmux.Wait_For("`%Sir Testalot known as Tess Tester?"));
  EXPECT_NE(tmux.Screen().find("Are you sure you want to delete the player :"), std::string::npos);
  // This is tmux's name for Alt+Y, which answers the question with yes.
  tmux.Send_Keys({"M-y"});
  ASSERT_TRUE(tmux.Wait_For("next day, when it runs the New Day maintenance process."));
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(tmux.Wait_For("(2) LORD Name       : * DELETED *"));
  // Rows come without trailing blanks, so the line end right after X shows that nothing of the old
  // name is left.
  EXPECT_NE(tmux.Screen().find("(1) Real Name       : X\n"), std::string::npos) << tmux.Screen();
  Quit(tmux, setup.database);

  // The record is still the first in the file: deleting only marks it, and the message above
  // leaves the rest to the New Day maintenance.
  const Player_Record tess = setup.Records().at(0);
  EXPECT_TRUE(tess.Is_Deleted());
  EXPECT_EQ(tess.Real_Name(), "X");
  EXPECT_EQ(tess.Player_Num(), 0);
  // From offset 73 to the end nothing of the old values may survive. Going byte by byte lets a
  // failure name the offset.
  for (std::size_t offset = 73; offset < Player_Record::Record_Size; ++offset)
    EXPECT_EQ(tess.Bytes()[offset], 0) << "byte " << offset;
}

TEST(Murkedit, Searches_By_Name) {
  Editor_Setup setup;
  Tmux_Session tmux(setup.Start());
  ASSERT_TRUE(tmux.Wait_For("Record Number: 1 of 3"));
  tmux.Send_Keys({"y"});
  ASSERT_TRUE(tmux.Wait_For("Enter full or partial name:"));
  // Lower case and only part of the name: the search has to find "Vera Third" all the same, and
  // offers the match before moving to it.
  tmux.Type("vera");
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(tmux.Wait_For("Lady Vera known as Vera Third?"));
  tmux.Send_Keys({"M-y"});
  ASSERT_TRUE(tmux.Wait_For("Record Number: 3 of 3"));

  tmux.Send_Keys({"y"});
  ASSERT_TRUE(tmux.Wait_For("Enter full or partial name:"));
  tmux.Type("Zed");
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(tmux.Wait_For("No match found for Zed!"));
  tmux.Send_Keys({"Enter"});
  // The box takes a moment to close after Enter, and a screen read too early would still show it.
  // The check that follows expects the editor to have stayed on record 3, where the first search
  // led.
  ASSERT_TRUE(tmux.Wait_Until(
      [](const std::string& screen) { return screen.find("Search Error!") == std::string::npos; },
      "the message closed"));
  EXPECT_NE(tmux.Screen().find("Record Number: 3 of 3"), std::string::npos);
  Quit(tmux, setup.database);
}

TEST(Murkedit, Says_So_And_Ends_When_The_Database_Is_Missing) {
  Editor_Setup setup(std::vector<Player_Record>{});
  Tmux_Session tmux(setup.Start());
  // The missing file is reported on the screen only; the exit code is 0, as after an ordinary
  // quit.
  EXPECT_EQ(tmux.Wait_Exit(), 0);
  const std::string screen = tmux.Screen();
  // Blank lines show empty: the screen's rows come without their trailing blanks.
  const std::string lines =
      "\n"
      "  ERROR:  MURKEDIT could not locate the\n"
      "  Murkhollow IGM's MURKPLAY.DAT file, which is REQUIRED\n"
      "  for you to edit this IGM's player database records.\n"
      "\n"
      "  MURKEDIT looked for this file, which was not found:\n"
      "    " +
      setup.database +
      "\n"
      "\n"
      "  You can NOT use this program with Murkhollow\n"
      "  v2.70.  Use ONLY MURKEDIT v1.00 with M.U.R.K. v2.70.\n"
      "\n"
      "  Terminating MURKEDIT immediately.\n";
  // Position 0 means that the message starts at the top row and its lines follow one another with
  // nothing between them.
  EXPECT_EQ(screen.find(lines), 0u) << screen;
  EXPECT_FALSE(File_Exists(setup.database)) << "nothing is created";
}

// MURKEDIT.CFG or MURKPLAY.DAT made a FIFO, a link to /dev/zero or a directory: the editor ends
// at once with the error that says what the name is, and writes nothing. Before, a FIFO kept it
// on a blank screen for good, and a signal then ended it with error 100 ("Interrupted system
// call").
TEST(Murkedit, A_Data_File_That_Is_No_File_Ends_It_With_Its_Error_And_Writes_Nothing) {
  struct Kind {
    const char* what;
    void (*make)(const std::string& path);
    const char* says;
  };
  const Kind kinds[] = {
      {"a FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0666); },
       "it is a FIFO, not a regular file"},
      {"a link to /dev/zero",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
       "it is a character device, not a regular file"},
      {"a directory",
       [](const std::string& path) { std::filesystem::create_directories(path + "/inside"); },
       "it is a directory"},
  };
  for (const char* name : {"MURKEDIT.CFG", "MURKPLAY.DAT"}) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(name) + " is " + kind.what);
      Editor_Setup setup;
      const std::string path = setup.game.module_dir + name;
      std::filesystem::remove(path);
      kind.make(path);
      const std::string other =
          setup.game.module_dir +
          (name == std::string("MURKPLAY.DAT") ? "MURKEDIT.CFG" : "MURKPLAY.DAT");
      const std::string other_before = Read_File(other);
      Tmux_Session tmux(setup.Start(), {.columns = 200});
      EXPECT_EQ(tmux.Wait_Exit(), 5);
      const std::string screen = tmux.Screen();
      EXPECT_NE(screen.find("murkedit: Run-time error 5 (file access denied: " +
                            std::string(kind.says) + ") opening " + name),
                std::string::npos)
          << screen;
      EXPECT_EQ(Read_File(other), other_before);
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path)));
      EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
    }
  }
}

// MURKEDIT.CFG is the current directory's: the editor started by its path in the build (as from
// the PATH) asks there, offers the directory of the program it was started through when that one
// holds the database, and writes nothing beside its program file.
TEST(Murkedit, Asks_For_The_Module_Directory_In_The_Current_Directory) {
  Editor_Setup setup({Tess(), Editor_Setup::Bob(), Editor_Setup::Vera()}, false);
  const std::string elsewhere = setup.game.root / "Elsewhere/";
  std::filesystem::create_directories(elsewhere);
  Launch launch = setup.Start();
  launch.working_directory = elsewhere;
  {
    Tmux_Session tmux(launch);
    ASSERT_TRUE(tmux.Wait_For("Enter directory path to M.U.R.K. IGM"));
    EXPECT_NE(tmux.Screen().find(" Installation "), std::string::npos);
    EXPECT_NE(tmux.Screen().find("/MurkLair/"), std::string::npos) << "offered: " << tmux.Screen();
    std::string typed = setup.game.module_dir;
    typed.pop_back();  // without the final '/'
    tmux.Type(typed);
    tmux.Send_Keys({"Enter"});
    ASSERT_TRUE(tmux.Wait_For("Record Number: 1 of 3"));
    Quit(tmux, setup.database);
  }
  EXPECT_EQ(Read_File(elsewhere + "MURKEDIT.CFG"), setup.game.module_dir + "\r\n");
  EXPECT_FALSE(File_Exists(setup.game.module_dir + "MURKEDIT.CFG"));

  // From the PATH, in the module directory: an empty answer names it.
  launch = setup.Start();
  launch.program = std::string(MURK_BIN_DIR) + "/murkedit";
  Tmux_Session tmux(launch);
  ASSERT_TRUE(tmux.Wait_For("Enter directory path to M.U.R.K. IGM"));
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(tmux.Wait_For("Record Number: 1 of 3"));
  Quit(tmux, setup.database);
  EXPECT_EQ(Read_File(setup.game.module_dir + "MURKEDIT.CFG"), "\r\n");
  EXPECT_FALSE(File_Exists(std::string(MURK_BIN_DIR) + "/MURKEDIT.CFG"));
}

// Gold 777 for the record on screen, answered once a node has taken the database's lock (as for
// its daily rebuild) while the box was open; returns once the box is gone, when the editor waits
// for the lock, which `held` keeps.
void Answer_Gold_While_Locked(Tmux_Session& tmux, const std::string& database,
                              std::optional<File_Lock>& held) {
  tmux.Send_Keys({"h"});
  ASSERT_TRUE(tmux.Wait_For("Enter Gold (0-2 Billion)?"));
  held.emplace(Lock_File(Lock_Context{}, database));
  tmux.Type("777");
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(tmux.Wait_Until(
      [](const std::string& screen) {
        return screen.find("Enter Gold (0-2 Billion)?") == std::string::npos;
      },
      "the box closed"));
}

TEST(Murkedit, An_Edit_Waits_For_The_Database_Lock_And_Loses_Nothing) {
  Editor_Setup setup;
  Tmux_Session tmux(setup.Start());
  ASSERT_TRUE(tmux.Wait_For("Record Number: 1 of 3"));
  const std::string before = Read_File(setup.database);
  {
    std::optional<File_Lock> held;
    ASSERT_NO_FATAL_FAILURE(Answer_Gold_While_Locked(tmux, setup.database, held));
    // It waits for as long as the lock is held: nothing is written, nothing broken.
    EXPECT_EQ(Read_File(setup.database), before);
    EXPECT_NE(tmux.Pid(), -1) << "still running";
    // What the node writes meanwhile stays.
    std::vector<Player_Record> records = setup.Records();
    records[1].Visits_Today() = 4;
    Replace_File(setup.database, Database_Bytes(records));
  }
  ASSERT_TRUE(tmux.Wait_For("(H) Gold Coins: 777 "));
  Quit(tmux, setup.database);
  Player_Record tess = Tess();
  tess.Gold_Today() = 777;
  Player_Record bob = Editor_Setup::Bob();
  bob.Visits_Today() = 4;
  EXPECT_EQ(setup.Records(), (std::vector<Player_Record>{tess, bob, Editor_Setup::Vera()}));
}

// SIGTERM (a host, the system going down) ends a wait for the database's lock too, and the change
// waited for is not written.
TEST(Murkedit, A_Request_To_End_Ends_A_Wait_For_The_Lock) {
  Editor_Setup setup;
  Tmux_Session tmux(setup.Start());
  ASSERT_TRUE(tmux.Wait_For("Record Number: 1 of 3"));
  const std::string before = Read_File(setup.database);
  std::optional<File_Lock> held;
  ASSERT_NO_FATAL_FAILURE(Answer_Gold_While_Locked(tmux, setup.database, held));
  ::kill(tmux.Pid(), SIGTERM);
  EXPECT_EQ(tmux.Wait_Exit(), 1);
  EXPECT_EQ(Read_File(setup.database), before);
}

TEST(Murkedit, Opens_A_Database_That_Convmurk_Converted) {
  Editor_Setup setup(std::vector<Player_Record>{});
  const std::vector<Old_Player_Record> old = Old_Records(3);
  Replace_File(setup.game.module_dir + "MK27PLAY.DAT", Old_Database_Bytes(old));
  const std::string converter = setup.game.module_dir + "convmurk";
  std::filesystem::create_symlink(std::string(MURK_BIN_DIR) + "/convmurk", converter);
  {
    E2e_Driver run(E2e_Driver::Mode::Socket);
    run.Start(Launch{converter, {}, {{"LC_ALL", "C"}}, "/"});
    ASSERT_EQ(run.Wait_Exit(std::chrono::seconds(20)), 0) << run.Local_Output();
  }
  const Player_Record first = Expected_Conversion(old[0]);
  // The conversion is checked before the editor starts, so a failure further down points to the
  // editor and not to convmurk.
  ASSERT_EQ(setup.Records().at(0), first);

  Tmux_Session tmux(setup.Start());
  ASSERT_TRUE(tmux.Wait_For("Record Number: 1 of 3"));
  const std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("(1) Real Name       : Real Player 0\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("(2) LORD Name       : Lord 0 "), std::string::npos) << screen;
  EXPECT_NE(screen.find("(3) Player #: " + std::to_string(first.Player_Num()) + "\n"),
            std::string::npos)
      << screen;
  // The expected number and gold are taken from the converted record and formatted as on the
  // screen, so they follow the old data if it changes.
  EXPECT_NE(screen.find("(H) Gold Coins: " + Format_Commas(first.Gold_Today()) + " "),
            std::string::npos)
      << screen;
  Quit(tmux, setup.database);
  EXPECT_EQ(setup.Records().at(0), first) << "looking changes nothing";
}

}  // namespace
}  // namespace murk::test
