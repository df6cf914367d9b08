#include "core/lord_host.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/lord_files.hpp"
#include "platform/files.hpp"
#include "support/visit_fixture.hpp"
#include "text/program_end.hpp"

namespace murk {
namespace {

using test::Visit_Fixture;

TEST(Load_Info, A_Missing_Drop_File_Ends_The_Program_And_Writes_Nothing) {
  Visit_Fixture visit;
  Delete_If_Present(visit.lord_dir + "INFO.1");
  const std::string players_before = visit.Lord_File("PLAYER.DAT");

  try {
    Load_Info(visit.session);
    ADD_FAILURE() << "the program went on without its drop file";
  } catch (const Program_End& end) {
    EXPECT_EQ(end.code, 2) << "a failed start ends with the code of a file not found";
  }
  const std::string message =
      "ERROR: Error1 opening " + visit.lord_dir + "INFO.1 File, screaching to program halt!";
  EXPECT_NE(visit.Transcript().find(message), std::string::npos) << visit.Transcript();
  EXPECT_NE(visit.Output().find("\x1b[0;1;37;40m" + message), std::string::npos)
      << "the message is written in white";
  EXPECT_FALSE(visit.session.info_loaded);
  EXPECT_FALSE(visit.session.lord_loaded);

  Host_Exit(visit.session);
  EXPECT_EQ(visit.Lord_File("PLAYER.DAT"), players_before);
  EXPECT_FALSE(File_Exists(visit.lord_dir + "INFO.1")) << "no drop file is made up";
}

TEST(Load_Info, A_Player_Beyond_The_End_Of_Player_Dat_Is_Reported_And_Nothing_Written) {
  Visit_Fixture visit;
  Info_Drop info = *Read_Info_Drop(visit.lord_dir + "INFO.1");
  info.PlayNum = 9;
  Write_Info_Drop(visit.lord_dir + "INFO.1", info, info.Minutes_Left);
  const std::string players_before = visit.Lord_File("PLAYER.DAT");

  EXPECT_THROW(Load_Info(visit.session), Program_End);
  EXPECT_NE(visit.Transcript().find("LORD player 9 (from INFO.1) is not in " +
                                    Fold_Name_Case(visit.lord_dir + "PLAYER.DAT") +
                                    ", which holds 3 records."),
            std::string::npos)
      << visit.Transcript();
  EXPECT_FALSE(visit.session.lord_loaded);

  Host_Exit(visit.session);
  EXPECT_EQ(visit.Lord_File("PLAYER.DAT"), players_before);
  EXPECT_EQ(visit.Lord_Lines("INFO.1").size(), 14u) << "the drop file still goes back to LORD";
}

TEST(Load_Info, Reads_The_Drop_File_And_The_Players_Record) {
  Visit_Fixture visit({.player = 1, .info = {.minutes_left = 45}});
  Load_Info(visit.session);
  EXPECT_TRUE(visit.session.info_loaded);
  EXPECT_TRUE(visit.session.lord_loaded);
  EXPECT_EQ(visit.session.info.PlayNum, 1);
  EXPECT_EQ(visit.session.info.Minutes_Left, 45);
  EXPECT_EQ(visit.session.lord.Name(), "Bob the Brave");
  EXPECT_EQ(visit.session.node, 1);
  EXPECT_EQ(visit.door.Minutes_Left(), 45);
}

// LORD's and other add-ons' bytes in the record survive a load and a store untouched.
TEST(Store_Lord_Player, Writes_The_Whole_Record_Back_As_Read) {
  Visit_Fixture visit({.players = "[player]\nName = Al\n[player]\nName = Bea\nbyte[74] = 7\n"
                                  "byte[76] = 2\nbyte[129] = 200\nbyte[155] = 5\nbyte[171] = 9\n"
                                  "byte[182] = 11\nbyte[207] = 12\nbyte[220] = 13\n"
                                  "byte[225] = 14\nbyte[233] = 15\nbyte[235] = 16\n",
                       .player = 1});
  const Lord_Player other_before = visit.Lord_Record(0);
  const Lord_Player before = visit.Lord_Record(1);
  Load_Info(visit.session);
  visit.session.lord.Gold() = 12345;
  Store_Lord_Player_On(visit.session);

  Lord_Player after = visit.Lord_Record(1);
  EXPECT_EQ(after.Gold(), 12345);
  EXPECT_EQ(after.On_Now(), 1);
  for (std::size_t i = 0; i < Lord_Player::Record_Size; ++i) {
    bool changed = (i >= 109 && i < 113) || i == 170;
    if (!changed) {
      EXPECT_EQ(after.Bytes()[i], before.Bytes()[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(visit.Lord_Record(0), other_before);
}

// Another program (LORD, another add-on) writes the player's record while the player is here: a
// store puts only the fields this visit changed onto the record as it is now, and the visit goes
// on with the other program's change. A field both changed is the visit's, whole.
TEST(Store_Lord_Player, Keeps_What_Another_Program_Wrote_Meanwhile) {
  Visit_Fixture visit({.players = "[player]\nGold = 1000\nGems = 4\n[player]\n[player]\n"});
  Load_Info(visit.session);
  visit.session.lord.Gold() = 1001;  // only the low byte differs from what was loaded
  visit.session.lord.Gems() = 5;

  Lord_Player meanwhile = visit.Lord_Record(0);
  meanwhile.Married_To() = 2;
  meanwhile.Gold() = 70000;
  meanwhile.Bytes()[74] = 9;  // bytes of LORD's own and of other add-ons
  meanwhile.Bytes()[233] = 77;
  Write_Lord_Player(Lock_Context{}, visit.lord_dir + "PLAYER.DAT", 0, meanwhile);

  Store_Lord_Player_On(visit.session);
  const Lord_Player stored = visit.Lord_Record(0);
  EXPECT_EQ(stored.Married_To(), 2);
  EXPECT_EQ(stored.Bytes()[74], 9);
  EXPECT_EQ(stored.Bytes()[233], 77);
  EXPECT_EQ(stored.Gold(), 1001);
  EXPECT_EQ(stored.Gems(), 5);
  EXPECT_EQ(stored.On_Now(), 1);
  EXPECT_EQ(visit.session.lord, stored) << "the visit goes on with the record as stored";

  // Changed again by the other program, and nothing more by the visit: the next store (the exit
  // steps' own) leaves it as it is.
  meanwhile = stored;
  meanwhile.Married_To() = -1;
  Write_Lord_Player(Lock_Context{}, visit.lord_dir + "PLAYER.DAT", 0, meanwhile);
  Store_Lord_Player(visit.session);
  EXPECT_EQ(visit.Lord_Record(0), meanwhile);
}

TEST(Store_Lord_Player_On, Loads_The_Record_First_When_It_Was_Not_Loaded) {
  Visit_Fixture visit({.players = "[player]\n[player]\nGold = 777\nGems = 3\n", .player = 1});
  visit.session.info = *Read_Info_Drop(visit.lord_dir + "INFO.1");
  visit.session.info_loaded = true;
  Store_Lord_Player_On(visit.session);
  Lord_Player after = visit.Lord_Record(1);
  EXPECT_EQ(after.Gold(), 777) << "fields changed elsewhere were overwritten";
  EXPECT_EQ(after.Gems(), 3);
  EXPECT_EQ(after.On_Now(), 1);
}

TEST(Store_Info, Gives_All_Lines_Back_With_The_Minutes_Left) {
  Visit_Fixture visit({.info = {.minutes_left = 30, .fairy = true}});
  Load_Info(visit.session);
  visit.session.info.Fairy = false;  // the fairy left while the player slept
  Store_Info(visit.session);
  std::vector<std::string> lines = visit.Lord_Lines("INFO.1");
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[3], "FAIRY NO");
  EXPECT_EQ(lines[4], "30");
  EXPECT_EQ(visit.Script().Paused_Ms(), 0) << "waits are instant at delay scale 0";
}

// A store that would put back what the files hold already writes nothing: the record of a player
// already on, and the drop file of a visit that used up no minutes.
TEST(Host_Exit, Writes_No_File_It_Would_Leave_As_It_Was) {
  Visit_Fixture visit({.players = "[player]\nName = Tess\nOn_Now = 1\n"});
  Load_Info(visit.session);
  const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  for (const char* name : {"PLAYER.DAT", "INFO.1"})
    std::filesystem::last_write_time(Resolve_Path(visit.lord_dir + name), long_ago);
  const std::string info_before = visit.Lord_File("INFO.1");

  Store_Lord_Player_On(visit.session);
  Host_Exit(visit.session);
  EXPECT_EQ(visit.Lord_File("INFO.1"), info_before);
  // Within a second: some file systems (and Wine) keep the time to the second only; a write would
  // have made it two days later.
  for (const char* name : {"PLAYER.DAT", "INFO.1"})
    EXPECT_LT(std::chrono::abs(
                  std::filesystem::last_write_time(Resolve_Path(visit.lord_dir + name)) - long_ago),
              std::chrono::seconds(1))
        << name << " was written";

  visit.session.lord.Gems() = 99;  // a change is written, of course
  Store_Lord_Player_On(visit.session);
  EXPECT_EQ(visit.Lord_Record(0).Gems(), 99);
}

TEST(Host_Exit, Stores_The_Drop_File_And_The_Record_And_Clears_The_Screen) {
  Visit_Fixture visit;
  Load_Info(visit.session);
  visit.session.lord.Gems() = 99;
  Delete_If_Present(visit.lord_dir + "INFO.1");
  Host_Exit(visit.session);
  EXPECT_EQ(visit.Lord_Record(0).Gems(), 99);
  EXPECT_EQ(visit.Lord_Lines("INFO.1").size(), 14u);
  EXPECT_EQ(visit.Screen(), "");
}

TEST(Write_News, Appends_Exactly_The_Item) {
  struct Case {
    const char* what;
    std::vector<std::string> slots;  // headline, detail, and the third and fourth when given
    std::vector<std::string> appended;
  };
  const std::string rule = News_Rule;
  const std::vector<Case> cases = {
      {"the usual item with the rule line",
       {"`%Bob `0visited", "`0He found gold."},
       {" ", "`%Bob `0visited", "`0He found gold.", rule}},
      {"slots 3 and 4 holding a single blank are left out",
       {"Head", "Detail", " ", " "},
       {" ", "Head", "Detail"}},
      {"all four slots",
       {"Head", "Detail", "Third", "Fourth"},
       {" ", "Head", "Detail", "Third", "Fourth"}},
      {"a slot is cut at 255 characters",
       {std::string(300, 'h'), "d", " ", " "},
       {" ", std::string(255, 'h'), "d"}},
      // A LORD name may hold anything: the item keeps its lines and the file its end.
      {"a name holding line ends, a Ctrl-Z, an escape sequence and a C1 byte",
       {"`%Ev\x1b[2Jil\r\nX\x1a\x9b visited", "d", " ", " "},
       {" ", "`%Ev[2JilXc visited", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Visit_Fixture visit;
    const std::vector<std::string> before = visit.Lord_Lines("LOGNOW.TXT");
    if (c.slots.size() == 2)
      Write_News(visit.session, c.slots[0], c.slots[1]);
    else
      Write_News(visit.session, c.slots[0], c.slots[1], c.slots[2], c.slots[3]);
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(visit.Lord_Lines("LOGNOW.TXT"), expected);
    EXPECT_FALSE(File_Exists(visit.lord_dir + "LOGNOW.TXX"));
  }
}

TEST(Write_News, Continues_A_News_File_As_A_Dos_Program_Left_It) {
  const std::string nul(1, '\0');
  const struct {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"an end-of-file mark after a last line without its end", "last line\x1a", "last line\r\n"},
      {"the mark padded out with more of them", "old item\r\n\x1a\x1a\x1a", "old item\r\n"},
      {"the mark padded out with NULs", "old item\r\n\x1a" + nul + nul, "old item\r\n"},
      // A Ctrl-Z that some writer let into a line is no end of file: cutting there would delete
      // the entries after it.
      {"a Ctrl-Z inside the text", "Bad\x1aName said\r\nlater item\r\n",
       "Bad\x1aName said\r\nlater item\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Visit_Fixture visit;
    // lower case, as a DOS program under an emulator leaves it
    Delete_If_Present(visit.lord_dir + "LOGNOW.TXT");
    Replace_File(visit.lord_dir + "lognow.txt", c.before);
    Write_News(visit.session, "Head", "Detail", " ", " ");
    EXPECT_EQ(visit.Lord_File("lognow.txt"), c.after + " \r\nHead\r\nDetail\r\n");
  }

  Visit_Fixture visit;
  Delete_If_Present(visit.lord_dir + "LOGNOW.TXT");
  Write_News(visit.session, "Head", "Detail", " ", " ");
  EXPECT_EQ(visit.Lord_File("LOGNOW.TXT"), " \r\nHead\r\nDetail\r\n");
}

TEST(Find_Spouse_Name, Names_The_Spouse_Player_Or_Lords_Own_Characters) {
  struct Case {
    const char* what;
    std::string players;  // the current player is record 0
    std::string spouse;
  };
  const std::vector<Case> cases = {
      {"married to another player", "[player]\nMarried_To = 1\n[player]\nName = Bea\n", "Bea"},
      {"a man married to Violet", "[player]\n[marriage]\nViolet = 0\n", "Violet"},
      {"Violet married to someone else", "[player]\n[player]\n[marriage]\nViolet = 1\n", " "},
      {"a woman married to Seth Able", "[player]\nSex = 5\n[marriage]\nSeth_Able = 0\n",
       "Seth Able"},
      {"a woman is never Violet's", "[player]\nSex = 5\n[marriage]\nViolet = 0\n", " "},
      {"neither man nor woman", "[player]\nSex = 2\n[marriage]\nViolet = 0\n", " "},
      {"a spouse number beyond PLAYER.DAT", "[player]\nMarried_To = 20\n", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Visit_Fixture visit({.players = c.players});
    Load_Info(visit.session);
    visit.session.Spouse_Name = "stale";
    Find_Spouse_Name(visit.session);
    EXPECT_EQ(visit.session.Spouse_Name, c.spouse);
  }
}

TEST(Find_Spouse_Name, A_Missing_Marriage_File_Means_No_Spouse) {
  Visit_Fixture visit({.players = "[player]\n[marriage]\nViolet = 0\n"});
  Delete_If_Present(visit.lord_dir + "MARRAGE.DAT");
  Load_Info(visit.session);
  Find_Spouse_Name(visit.session);
  EXPECT_EQ(visit.session.Spouse_Name, " ");
}

}  // namespace
}  // namespace murk
