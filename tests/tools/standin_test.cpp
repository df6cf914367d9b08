/*
 * Checks the tools that play the host game's part in tests: setup text becomes player records, a
 * game directory is written from them, and command lines, drop files and OUT files are handled as
 * the game would. The Lord_Setup that the parser returns is what Create_Lord_Dir writes out, and
 * the directory tests then read the files back. Every test that touches the disk makes its own
 * Temp_Dir, so no files are shared between them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/lord_files.hpp"
#include "platform/files.hpp"
#include "standin/lord_dir.hpp"
#include "standin/player_setup.hpp"
#include "support/visit_fixture.hpp"

namespace murk::standin {
namespace {

using test::Temp_Dir;

TEST(Player_Setup, Blocks_Give_Players_With_Fresh_Defaults) {
  Lord_Setup setup = Parse_Lord_Setup(R"(# two players
[player]
Name = `%Sir Bob
Real_Name = Bob Smith
Gold = 5000
Married_To = 1
byte[74] = 7
[player]
Name = "  Spaced  "
Sex = 5
[marriage]
Seth_Able = 1
)",
                                      "players.txt");
  // Three blocks give two players: [marriage] fills the spouse fields and adds no record.
  ASSERT_EQ(setup.players.size(), 2u);
  const Lord_Player& bob = setup.players[0];
  EXPECT_EQ(bob.Name(), "`%Sir Bob");
  EXPECT_EQ(bob.Gold(), 5000);
  EXPECT_EQ(bob.Married_To(), 1);
  EXPECT_EQ(bob.Bytes()[74], 7);
  // The block sets neither Level nor Hit_Points, so these are the defaults of a fresh player.
  EXPECT_EQ(bob.Level(), 1);
  EXPECT_EQ(bob.Hit_Points(), 20);
  EXPECT_EQ(setup.players[1].Name(), "  Spaced  ");
  // -1 stands for unmarried, since 0 is the number of the first player.
  EXPECT_EQ(setup.players[1].Married_To(), -1);
  // The default real name carries the player's place counted from 1, which keeps the names of
  // several unnamed players apart.
  EXPECT_EQ(setup.players[1].Real_Name(), "Real Person 2");
  EXPECT_FALSE(setup.violet_spouse.has_value());
  EXPECT_EQ(setup.seth_spouse, 1);
}

TEST(Player_Setup, Mistakes_Are_Reported_With_Their_Line) {
  struct Case {
    std::string text;
    std::string message;
  };
  for (const Case& c : {
           Case{"[player]\nGould = 5\n", "p.txt:2: unknown field `Gould`"},
           Case{"Name = Bob\n", "p.txt:1: `Name` comes before any [player] block"},
           Case{"[player]\n\nLevel = 40000\n", "p.txt:3: 40000 is out of range -32768..32767"},
           Case{"[player]\nGold = lots\n", "p.txt:2: 'lots' is not a whole number"},
           Case{"[player]\nName = " + std::string(21, 'n') + "\n",
                "p.txt:2: Name holds at most 20 characters"},
           Case{"[player]\nbyte[236] = 1\n", "p.txt:2: 236 is out of range 0..235"},
           Case{"[players]\n",
                "p.txt:1: unknown block [players] (expected [player] or [marriage])"},
           Case{"[player]\nName\n", "p.txt:2: expected `key = value`"},
       }) {
    try {
      Parse_Lord_Setup(c.text, "p.txt");
      // Reached only when the parser took the text without throwing.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const Setup_Error& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(Player_Setup, A_Printed_Record_Reads_Back_The_Same) {
  // Tabs and a CR at the ends of a text survive the printing too (found by fuzzing).
  Lord_Setup setup = Parse_Lord_Setup(
      "[player]\nName = ` x\nReal_Name = \"\tTess\r\"\nWeapon_Name = \"Stick\t\"\nGold = -5\n"
      "Sex = 5\n",
      "p");
  // Makes sure that the round trip starts with the tab and the carriage return in place. Had the
  // first parse dropped them, both records would still be equal.
  ASSERT_EQ(setup.players[0].Real_Name(), "\tTess\r");
  std::string printed = Describe_Record(setup.players[0].Bytes(), Lord_Player::Fields);
  // The printed text has fields only, so the block line is put in front of it.
  Lord_Setup again = Parse_Lord_Setup("[player]\n" + printed, "printed");
  EXPECT_EQ(again.players[0], setup.players[0]) << printed;
  // Field names are matched without regard to case: gold finds Gold, and the output uses the
  // field's own spelling.
  EXPECT_EQ(Describe_Record(setup.players[0].Bytes(), Lord_Player::Fields, {"gold", "Sex"}),
            "Gold = -5\nSex = 5\n");
}

TEST(Lord_Dir, Holds_What_Lord_Keeps_And_The_Modules_Entry) {
  Temp_Dir root;
  const std::string dir = root / "lord";
  Create_Lord_Dir(dir, Parse_Lord_Setup("[player]\n[player]\n[marriage]\nViolet = 1\n", "p"),
                  {.module_program = "/bbs/lair/murkhol3"});
  for (const char* name : {"LORD.EXE", "PLAYER.DAT", "LOGNOW.TXT", "3RDPARTY.DAT", "GARDEN.TXT",
                           "MARRAGE.DAT", "MARBARD.DAT"})
    EXPECT_TRUE(File_Exists(dir + "/" + name)) << name;
  // The file is bare records with no header, so two players make exactly two record sizes.
  EXPECT_EQ(Read_File(dir + "/PLAYER.DAT").size(), 2 * Lord_Player::Record_Size);
  EXPECT_EQ(Read_Marriage_File(Lock_Context{}, dir + "/MARRAGE.DAT"), 1);
  // The setup names one spouse only. The other file is written all the same and says -1.
  EXPECT_EQ(Read_Marriage_File(Lock_Context{}, dir + "/MARBARD.DAT"), -1);
  std::vector<std::string> lines = Read_Lines(dir + "/3RDPARTY.DAT");
  // An ASSERT, because the lines below index up to 6.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], ";-=-=-=-= LORD'S INTERNAL 3RD PARTY SOFTWARE OPTION =-=-=-");
  // The star stays in the stored entry; Command_Argv puts the node number in when the command is
  // run.
  EXPECT_EQ(lines[5], "/bbs/lair/murkhol3 /N* /G" + dir);
  EXPECT_EQ(lines[6], "`!Murkhollow`0 v3.00");
  EXPECT_EQ(Module_Entry(dir)->command, lines[5]);
}

TEST(Lord_Dir, The_Drop_File_Says_How_The_Player_Is_Connected) {
  Temp_Dir root;
  Create_Lord_Dir(
      root / "lord",
      Parse_Lord_Setup("[player]\n[player]\nName = `%Bea\nReal_Name = Bea  de Wit\n", "p"), {});
  struct Case {
    Info_Options options;
    std::vector<std::string> lines_9_to_11;
  };
  for (const Case& c :
       {Case{{}, {"0", "0", "0"}}, Case{{.connection = Connection::Pty}, {"1", "38400", "38400"}},
        Case{{.connection = Connection::Socket, .socket_fd = 5}, {"1", "38400", "5"}}}) {
    // The 3 picks the file name INFO.3 and the 1 is the player, repeated in the file's first line.
    // Each case overwrites the file of the one before.
    Write_Info(root / "lord", 3, 1, c.options);
    std::vector<std::string> lines = Read_Lines(root / "lord/INFO.3");
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "1");
    // The `% in front of the name is gone. The real name is split after its first word, and the
    // double space leaves no blank before "de Wit".
    EXPECT_EQ(lines[5], "Bea");
    EXPECT_EQ(lines[6], "Bea");
    EXPECT_EQ(lines[7], "de Wit");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.begin() + 11), c.lines_9_to_11);
  }
  // Two players have the numbers 0 and 1, so 2 is one past the end.
  EXPECT_THROW(Write_Info(root / "lord", 1, 2, {}), std::runtime_error);
}

TEST(Lord_Dir, Command_Lines_Run_As_Lord_Runs_Them) {
  Temp_Dir root;
  // Runs of spaces separate the arguments, and those at the ends give no empty ones. With node 12,
  // /N* becomes /N12.
  std::vector<std::string> argv = Command_Argv("  /x/prog  /N*  /G/lord \\WAKEUP ", 12);
  EXPECT_EQ(argv, (std::vector<std::string>{"/x/prog", "/N12", "/G/lord", "\\WAKEUP"}));

  // A program the command line names in capitals, as a DOS file system would find it.
  std::filesystem::create_directories(root / "Lair");
  const std::string program = root / "Lair/record-args";
  // The script writes its arguments beside itself and exits with 3, which can't be confused with
  // success.
  Replace_File(program, "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args.txt\"\nexit 3\n");
  ::chmod(program.c_str(), 0755);
  // Where file names are case-sensitive this path doesn't exist as written, so Command_Argv has to
  // find the real spelling. The arguments keep theirs.
  std::string shouted = root.Path() + "LAIR/RECORD-ARGS";
  argv = Command_Argv(shouted + " /N* /G" + root.Path() + "lord", 2);
  EXPECT_EQ(argv[0], program);
  Launch launch;
  launch.argv = argv;
  // The wait must come before args.txt is read, since the script writes it while running.
  EXPECT_EQ(Wait_Program(Start_Program(launch)), 3);
  EXPECT_EQ(Read_File(root / "Lair/args.txt"), "/N2 /G" + root.Path() + "lord\n");

  launch.argv = {root / "missing"};
  EXPECT_THROW(Start_Program(launch), std::runtime_error);
}

TEST(Lord_Dir, An_Out_File_Is_Followed_Unless_It_Says_Quit) {
  Temp_Dir root;
  const std::string dir = root / "lord";
  Create_Lord_Dir(dir, Parse_Lord_Setup("[player]\n", "p"), {});
  // Two kinds of nothing: without a file the whole result is empty, while a file that gives no
  // command has a result whose command is empty.
  EXPECT_FALSE(Read_Out_File(dir, 0).has_value());
  Replace_File(dir + "/OUT.0", "is in another realm.\r\nquit\r\n");
  EXPECT_FALSE(Read_Out_File(dir, 0)->command.has_value());
  // The lower-case name has to be found too, so OUT.0 is deleted to leave out.0 as the only
  // candidate.
  Replace_File(dir + "/out.0", "");
  Delete_If_Present(dir + "/OUT.0");
  Replace_File(
      dir + "/out.0",
      "is sleeping at `#\"Murkhollow\".\r\n/bbs/lair/murkhol3 /N* /G/bbs/lord \\WAKEUP\r\n");
  std::optional<Out_File> out = Read_Out_File(dir, 0);
  // The first line is the status and the second the command, both without line ends, and /N* is
  // not yet filled in.
  EXPECT_EQ(out->status, "is sleeping at `#\"Murkhollow\".");
  EXPECT_EQ(out->command, "/bbs/lair/murkhol3 /N* /G/bbs/lord \\WAKEUP");
  Replace_File(dir + "/out.0", "is visiting at `#\"Murkhollow\".\r\n");
  EXPECT_FALSE(Read_Out_File(dir, 0)->command.has_value());
}

}  // namespace
}  // namespace murk::standin
