// The programs as a board runs them: the nodes as the BBS's unprivileged user, the sysop's
// commands, the converter and the editor as root. Whatever root makes or rewrites must leave every
// file usable by the nodes' user, and nothing any of them wrote may be lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "support/board_users.hpp"
#include "support/drop_support.hpp"
#include "support/e2e_game.hpp"
#include "support/old_database.hpp"
#include "support/script_run.hpp"
#include "support/tmux_driver.hpp"
#include "text/numbers.hpp"

namespace murk::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* Visit_Date = "2026-03-10T21:00:00";

// A board whose LORD and module directories belong to the BBS user, LORD's menu file readable by
// that user alone (and its group), as LORD keeps it.
struct Board {
  explicit Board(bool installed = false) : game(Setup(installed)) {
    ::chmod(game.root.Path().c_str(), 0755);
    Give_To(game.lord_dir, Bbs_User);
    Give_To(game.module_dir, Bbs_User);
    ::chmod((game.lord_dir + "3RDPARTY.DAT").c_str(), 0640);
  }
  static E2e_Game_Setup Setup(bool installed) {
    E2e_Game_Setup setup;
    setup.installed = installed;
    return setup;
  }
  // The program linked into the module directory, as the guide lays a door directory out.
  std::string Link(const std::string& program) const {
    std::string link = game.module_dir + program;
    fs::create_symlink(std::string(MURK_BIN_DIR) + "/" + program, link);
    Give_To(link, Bbs_User);
    return link;
  }
  // A visit as the nodes' user through the entry INSTALL wrote.
  void Visit() {
    game.user = &Bbs_User;
    Play_Through_The_Entry(game, Visit_Date);
    game.user = nullptr;
  }
  // Everything in both directories still belongs to the nodes' user.
  void Expect_All_The_Nodes_Users(const std::string& after) const {
    for (const std::string& dir : {game.lord_dir, game.module_dir})
      for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const Owner_And_Mode owner = Owner_Of(entry.path().string());
        EXPECT_TRUE(owner.uid == Bbs_User.uid && owner.gid == Bbs_User.gid)
            << after << ": " << entry.path().string() << " is " << Describe(owner);
      }
  }
  mode_t Mode_Of(const std::string& path) const { return Owner_Of(path).mode; }

  E2e_Game game;
};

TEST(Board_Users, Root_Commands_Leave_A_Board_The_Nodes_User_Plays_On) {
  MURK_SKIP_UNLESS_ROOT();
  Board board;
  E2e_Game& game = board.game;
  const std::string root = game.root.Path();

  Script_Run install = Run_Script(
      root, game.program,
      {"INSTALL", "--lord-dir", game.lord_dir, "--module-dir", game.module_dir, "--sysop",
       "Sam Sysop", "--sysop-lord-name", "Sammy", "--bbs", "Harbor Light", "--yes"});
  ASSERT_EQ(install.code, 0) << install.err;
  board.Expect_All_The_Nodes_Users("after a root INSTALL");
  EXPECT_EQ(board.Mode_Of(game.lord_dir + "3RDPARTY.DAT"), 0640u) << "LORD's file keeps its mode";
  board.Visit();
  ASSERT_EQ(game.Records().size(), 1u);

  Script_Run config = Run_Script(root, game.program, {"CONFIG", "--visits", "7", "--yes"});
  ASSERT_EQ(config.code, 0) << config.err;
  board.Expect_All_The_Nodes_Users("after a root CONFIG");

  // A version 2.70 database converted by root, over the one the visit made.
  std::vector<Old_Player_Record> old = {Old_Player("Tess Tester", "Tess", 0, -1),
                                        Old_Player("Bob Other", "Bob", 1, -1)};
  Replace_File(game.module_dir + "MK27PLAY.DAT", Old_Database_Bytes(old));
  Give_To(game.module_dir + "MK27PLAY.DAT", Bbs_User);
  const std::string made_by_the_visit = Read_File(game.module_dir + "MURKPLAY.DAT");
  Script_Run convert = Run_Script(game.module_dir, board.Link("convmurk"), {});
  ASSERT_EQ(convert.code, 0) << convert.out << convert.err;
  EXPECT_EQ(Read_File(game.module_dir + "MURKPLAY.OLD"), made_by_the_visit);
  board.Expect_All_The_Nodes_Users("after a root convmurk");

  // The editor run by root in the door directory: it asks where the database is, writes
  // MURKEDIT.CFG, and changes a field.
  {
    Tmux_Session editor(Launch{board.Link("murkedit"),
                               {},
                               {{"LC_ALL", "C.UTF-8"}, {"MURK_DELAY_SCALE", "0"}},
                               game.module_dir});
    ASSERT_TRUE(editor.Wait_For(" Installation "));
    editor.Send_Keys({"Enter"});
    ASSERT_TRUE(editor.Wait_For("Record Number: 1 of 2"));
    editor.Send_Keys({"h"});
    ASSERT_TRUE(editor.Wait_For("Enter Gold (0-2 Billion)?"));
    editor.Type("777");
    editor.Send_Keys({"Enter"});
    ASSERT_TRUE(editor.Wait_For("(H) Gold Coins: 777"));
    editor.Send_Keys({"q"});
    ASSERT_TRUE(editor.Wait_For("MURKEDIT.EXE v1.10"));
    editor.Send_Keys({"Enter"});
    ASSERT_EQ(editor.Wait_Exit(), 0);
  }
  board.Expect_All_The_Nodes_Users("after a root murkedit");

  board.Visit();
  const std::vector<Player_Record> records = game.Records();
  ASSERT_EQ(records.size(), 2u) << "the converted records are all there";
  EXPECT_EQ(records[0].Real_Name(), "Tess Tester");
  EXPECT_EQ(records[0].Gold_Today(), 777) << "the editor's change stays";
  EXPECT_EQ(records[1].Real_Name(), "Bob Other");

  const std::string lord_menu = Read_File(game.lord_dir + "3RDPARTY.DAT");
  Script_Run remove = Run_Script(root, game.program, {"REMOVE", "--keep-data", "--yes"});
  ASSERT_EQ(remove.code, 0) << remove.err;
  board.Expect_All_The_Nodes_Users("after a root REMOVE");
  EXPECT_EQ(board.Mode_Of(game.lord_dir + "3RDPARTY.DAT"), 0640u);
  EXPECT_EQ(lord_menu.find(game.program), lord_menu.rfind(game.program)) << lord_menu;
  EXPECT_EQ(Read_File(game.lord_dir + "3RDPARTY.DAT").find(game.program), std::string::npos);
}

// A database the nodes' user may not write (root's, as an earlier convmurk run by root left it):
// the visit and the editor say so at their start, naming the file, its owner and the mend, and
// change nothing.
TEST(Board_Users, A_Database_The_Nodes_User_Cannot_Write_Is_Named_At_The_Start) {
  MURK_SKIP_UNLESS_ROOT();
  Board board(true);
  E2e_Game& game = board.game;
  const std::string database = game.module_dir + "MURKPLAY.DAT";
  Replace_File(database, std::string(108, '\0'));
  ::chown(database.c_str(), 0, 0);
  const std::string told = "Run-time error 5 (file access denied) opening MURKPLAY.DAT in " +
                           game.module_dir + "; " + database + " belongs to root:root, not to " +
                           std::to_string(Bbs_User.uid) + " who runs this; mend it with: chown " +
                           std::to_string(Bbs_User.uid) + ":" + std::to_string(Board_Group) + " " +
                           database;

  E2e_Driver caller(E2e_Driver::Mode::Socket);
  game.user = &Bbs_User;
  game.Run(caller, game.Entry_Command(), 0, Visit_Date);
  EXPECT_EQ(caller.Wait_Exit(), 5);
  EXPECT_NE(caller.Local_Output().find(told), std::string::npos) << caller.Local_Output();
  EXPECT_NE(Plain_Text(caller.Received()).find("Run-time error 5 (file access denied)"),
            std::string::npos);

  Replace_File(game.module_dir + "MURKEDIT.CFG", "\r\n");
  Give_To(game.module_dir + "MURKEDIT.CFG", Bbs_User);
  Script_Run editor = Run_Script(game.module_dir, board.Link("murkedit"), {}, &Bbs_User);
  EXPECT_EQ(editor.code, 5);
  EXPECT_EQ(editor.err, "murkedit: " + told + "\n");
  EXPECT_EQ(Read_File(database), std::string(108, '\0'));
}

// INSTALL started from the PATH, a folder the nodes' user cannot write (the build's, root's):
// refused with the command that makes the link and nothing written, or, with --link, the door
// directory gets the link, LORD's entry names it, and the nodes play through it.
TEST(Board_Users, Install_From_A_Folder_The_Nodes_Cannot_Write_Links_The_Program_Into_The_Door) {
  MURK_SKIP_UNLESS_ROOT();
  Board board;
  E2e_Game& game = board.game;
  fs::remove(game.program);  // the door directory holds no program yet
  const std::string built = std::string(MURK_BIN_DIR) + "/murkhol3";
  const std::vector<std::string> install = {
      "INSTALL",   "--lord-dir",        game.lord_dir, "--module-dir", game.module_dir, "--sysop",
      "Sam Sysop", "--sysop-lord-name", "Sammy",       "--bbs",        "Harbor Light",  "--yes"};
  const std::string lord_menu = Read_File(game.lord_dir + "3RDPARTY.DAT");
  // Started by its bare name, found on the PATH, as a sysop types it.
  const auto from_the_path = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {"PATH=" + std::string(MURK_BIN_DIR) + ":/usr/bin:/bin", "murkhol3"});
    return Run_Script(game.root.Path(), "/usr/bin/env", arguments);
  };

  Script_Run refused = from_the_path(install);
  EXPECT_EQ(refused.code, 64);
  EXPECT_EQ(refused.err, "murkhol3 INSTALL: --module-dir " + game.module_dir + ": " + MURK_BIN_DIR +
                             "/ is not writable by " + std::to_string(Bbs_User.uid) +
                             ", LORD's user, so it runs through a link in the door directory: "
                             "ln -s " +
                             built + " " + game.program + " (or give --link)\n");
  EXPECT_EQ(Read_File(game.lord_dir + "3RDPARTY.DAT"), lord_menu);
  EXPECT_FALSE(fs::exists(game.lord_dir + "3RDPARTY.CWI"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(game.program)));
  for (const std::string& dir : {game.module_dir, std::string(MURK_BIN_DIR) + "/"})
    for (const char* name : {"MURKHOL3.DAT", "MURKHOL3.LOG", ".murklock"})
      EXPECT_FALSE(fs::exists(dir + name)) << dir + name;

  std::vector<std::string> linked = install;
  linked.insert(linked.end() - 1, "--link");
  Script_Run install_run = from_the_path(linked);
  ASSERT_EQ(install_run.code, 0) << install_run.err;
  EXPECT_EQ(fs::read_symlink(game.program), built);
  EXPECT_EQ(game.Entry_Command(), game.program + " /N* /G" + Drop_Backslash(game.lord_dir));
  EXPECT_NE(install_run.out.find("murkhol3 CHECK: all "), std::string::npos) << install_run.out;
  board.Expect_All_The_Nodes_Users("after INSTALL --link");
  board.Visit();
  EXPECT_EQ(game.Records().size(), 1u);
}

}  // namespace
}  // namespace murk::test
