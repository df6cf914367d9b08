/*
 * Checks how Read_Config reads, repairs and reports MURKHOL3.DAT, and how Write_Config writes it
 * back. A typical test builds a Visit_Fixture, edits the file on disk, calls Load_Info and then
 * Read_Config, and compares the session's values, the file's lines and what the caller was shown.
 * Edits must be made before the read under test.
 */
#include "core/config.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lord_host.hpp"
#include "platform/files.hpp"
#include "support/visit_fixture.hpp"
#include "text/numbers.hpp"
#include "text/program_end.hpp"

namespace murk {
namespace {

using test::Visit_Fixture;

// Moves on by one character after each match, so overlapping matches count: "aa" is found twice in
// "aaa".
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

std::vector<std::string> config_lines(const Visit_Fixture& visit) {
  return Split_Lines(visit.Module_File("MURKHOL3.DAT"));
}

// Lines are numbered from 1, so 6 changes lines[5]; the line must already exist. The whole file is
// written again.
void set_line(Visit_Fixture& visit, std::size_t line, const std::string& text) {
  std::vector<std::string> lines = config_lines(visit);
  lines[line - 1] = text;
  Replace_File(visit.module_dir + "MURKHOL3.DAT", Join_Lines(lines));
}

TEST(Read_Config, Daily_Limits_Are_Repaired) {
  struct Case {
    const char* visits_line;
    const char* wishes_line;
    int visits;
    int wishes;
    int visit_notices;
    int wish_notices;
    bool rewritten;
  };
  // Above 10 a limit becomes 10 with a notice, as with 12 visits or 15 wishes; below 0 it becomes
  // 5 visits or 10 wishes, without one. Leading digits are enough, so "7 days" is 7, and text
  // without a number is 0. Both 0 and 10 are accepted, and such values alone do not cause a
  // rewrite.
  const std::vector<Case> cases = {
      {"12", "3", 10, 3, 1, 0, true},  {"7 days", "3", 7, 3, 0, 0, false},
      {"-2", "-1", 5, 10, 0, 0, true}, {"3", "15", 3, 10, 0, 1, true},
      {"", "abc", 0, 0, 0, 0, false},  {"10", "0", 10, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.visits_line) + " / " + c.wishes_line);
    Visit_Fixture visit;
    set_line(visit, 6, c.visits_line);
    set_line(visit, 7, c.wishes_line);
    Load_Info(visit.session);
    Read_Config(visit.session);
    EXPECT_EQ(visit.session.config.Visits_Per_Day, c.visits);
    EXPECT_EQ(visit.session.config.Wishes_Per_Day, c.wishes);
    const std::string seen = visit.Transcript();
    EXPECT_EQ(count(seen, "NOTICE:  RESET Invalid Visits/Day Limit config value to 10."),
              c.visit_notices);
    EXPECT_EQ(count(seen, "NOTICE:  RESET Invalid Wishes/Day Limit config value to 10."),
              c.wish_notices);
    std::vector<std::string> lines = config_lines(visit);
    // A repair writes both limits back as plain numbers and pauses the caller; without one, the
    // sysop's own text such as "7 days" stays in the file.
    if (c.rewritten) {
      EXPECT_EQ(lines[5], std::to_string(c.visits));
      EXPECT_EQ(lines[6], std::to_string(c.wishes));
      EXPECT_NE(seen.find("<MORE>"), std::string::npos);
    } else {
      EXPECT_EQ(lines[5], c.visits_line);
    }
    EXPECT_FALSE(visit.session.config_dirty);
  }
}

TEST(Read_Config, Wrong_Directories_Are_Repaired_Once) {
  Visit_Fixture visit;
  set_line(visit, 1, "/somewhere/else/lord/");
  set_line(visit, 2, "C:\\DOORS\\LAIR\\");
  Load_Info(visit.session);
  Read_Config(visit.session);
  const std::string seen = visit.Transcript();
  EXPECT_NE(seen.find("ERROR:  Invalid IGM Directory Path detected in MURKHOL3.DAT."),
            std::string::npos);
  EXPECT_NE(seen.find("IGM Path reset to:  " + visit.module_dir), std::string::npos);
  EXPECT_NE(seen.find("ERROR:  Invalid LORD Directory Path detected in MURKHOL3.DAT."),
            std::string::npos);
  EXPECT_NE(seen.find("LORD Path reset to:  " + visit.lord_dir), std::string::npos);
  std::vector<std::string> lines = config_lines(visit);
  EXPECT_EQ(lines[0], visit.lord_dir);
  EXPECT_EQ(lines[1], visit.module_dir);
  EXPECT_EQ(lines.size(), 7u);

  // The transcript keeps growing, so only the part written after this point belongs to the second
  // read.
  const std::size_t before = visit.Transcript().size();
  Read_Config(visit.session);
  EXPECT_EQ(visit.Transcript().substr(before).find("ERROR"), std::string::npos)
      << "the next start shows no message";
}

TEST(Read_Config, Directories_Are_Compared_As_The_File_System_Compares_Names) {
  Visit_Fixture visit;
  set_line(visit, 2, Upper_Copy(visit.module_dir));
  set_line(visit, 1, Upper_Copy(visit.lord_dir));
  // Taken after both edits, so an equal file later proves that the upper-case spelling was
  // accepted and not rewritten.
  const std::string upper_file = visit.Module_File("MURKHOL3.DAT");
  Load_Info(visit.session);
  Read_Config(visit.session);
  if (Names_Ignore_Case) {
    EXPECT_EQ(visit.Transcript().find("ERROR"), std::string::npos);
    EXPECT_EQ(visit.Module_File("MURKHOL3.DAT"), upper_file) << "not rewritten";
  } else {
    // Another spelling names another directory here: both are put right.
    EXPECT_NE(visit.Transcript().find("Invalid IGM Directory Path"), std::string::npos);
    EXPECT_NE(visit.Transcript().find("Invalid LORD Directory Path"), std::string::npos);
    const std::vector<std::string> lines = config_lines(visit);
    EXPECT_EQ(lines[0], visit.lord_dir);
    EXPECT_EQ(lines[1], visit.module_dir);
  }
}

// A missing line reads as an empty one would: the texts empty, a limit 0. The sysop hears of it.
TEST(Read_Config, Missing_Lines_Read_As_Empty_Lines) {
  for (const std::size_t kept : {5u, 6u}) {
    Visit_Fixture visit;
    std::vector<std::string> lines = config_lines(visit);
    lines.resize(kept);
    Replace_File(visit.module_dir + "MURKHOL3.DAT", Join_Lines(lines));
    Load_Info(visit.session);
    testing::internal::CaptureStderr();
    Read_Config(visit.session);
    const std::string logged = testing::internal::GetCapturedStderr();
    if (kept == 5) {
      EXPECT_EQ(visit.session.config.Visits_Per_Day, 0);
    }
    EXPECT_EQ(visit.session.config.Wishes_Per_Day, 0);
    const std::string told = kept == 5 ? "holds 5 of its 7 lines; lines 6 to 7 are read as empty"
                                       : "holds 6 of its 7 lines; line 7 is read as empty";
    EXPECT_NE(logged.find(told), std::string::npos) << logged;
    EXPECT_NE(visit.Transcript().find(told), std::string::npos);
  }
}

// A DOS end-of-file mark ends the text: the lines after it are not read, and the file the
// start-up rewrites reads cleanly the next time.
TEST(Read_Config, Text_After_An_End_Of_File_Mark_Is_Not_Read) {
  Visit_Fixture visit;
  std::vector<std::string> lines = config_lines(visit);
  lines.resize(5);
  // A wrong LORD directory forces a repair, so the second Read_Config below works on a rewritten
  // file.
  lines[0] = "/not/the/lord/dir/";
  // The length 6 keeps the NUL byte, at which a plain C string would end, and the junk after it.
  // The mark is a literal of its own because "\x1a4" would take the 4 into the hex escape. If
  // reading went past the mark, the 9 would turn up as a limit in place of 0.
  Replace_File(visit.module_dir + "MURKHOL3.DAT",
               Join_Lines(lines) + "\x1a" + std::string("4\0junk", 6) + "\r\n9\r\n");
  Load_Info(visit.session);
  testing::internal::CaptureStderr();
  visit.Keys(" ");
  Read_Config(visit.session);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("holds 5 of its 7 lines"),
            std::string::npos);
  EXPECT_EQ(visit.session.config.Visits_Per_Day, 0);
  EXPECT_EQ(visit.session.config.Wishes_Per_Day, 0);
  EXPECT_EQ(visit.session.config.Sysop_Name, Split_Lines(Join_Lines(lines))[2]);

  Read_Config(visit.session);
  EXPECT_EQ(visit.session.config.Wishes_Per_Day, 0);
}

TEST(Read_Config, Sets_The_Session_Flags) {
  struct Case {
    const char* what;
    const char* sysop_lord_name;
    const char* bbs_name;
    const char* test_bbs_setting;
    bool test_bbs;
    bool sysop_player;
  };
  // The third and fourth rows differ only in the setting, which shows that the BBS name is
  // compared with the setting, whatever its case, and not with a fixed text.
  const std::vector<Case> cases = {
      {"neither", "SYSOP", "THE STAND-IN BBS", "HARBOR LANTERN", false, false},
      {"the player's LORD name without its colour codes", "SIR TESTALOT", "X", "HARBOR LANTERN",
       false, true},
      {"the test BBS name in another case", "SYSOP", "Harbor Lantern", "HARBOR LANTERN", true,
       false},
      {"the test BBS name comes from the settings", "SYSOP", "Harbor Lantern", "MY TEST BOARD",
       false, false},
      {"a test BBS name of the sysop's own", "SYSOP", "my test board", "MY TEST BOARD", true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Visit_Fixture visit({.adjust_config = [&](Igm_Config& config) {
      config.Sysop_Lord_Name = c.sysop_lord_name;
      config.Bbs_Name = c.bbs_name;
    }});
    visit.settings.test_bbs_name = c.test_bbs_setting;
    Load_Info(visit.session);
    Read_Config(visit.session);
    EXPECT_EQ(visit.session.Test_Bbs, c.test_bbs);
    EXPECT_EQ(visit.session.Sysop_Player, c.sysop_player);
    // Verbose_Mode follows from the other two: either one turns it on.
    EXPECT_EQ(visit.session.Verbose_Mode, c.test_bbs || c.sysop_player);
  }
}

TEST(Read_Config, A_Missing_File_Is_Reported_And_Ends_The_Program) {
  Visit_Fixture visit;
  Delete_If_Present(visit.module_dir + "MURKHOL3.DAT");
  Load_Info(visit.session);
  // The end of the program is an exception here, so the test can go on to read what was shown
  // before it.
  EXPECT_THROW(Read_Config(visit.session), Program_End);
  const std::string seen = visit.Transcript();
  for (const std::string& line :
       {std::string("  Murkhollow:  Read_Config Error: "),
        std::string("  The IGM was unable to find the MURKHOL3.DAT IGM config file!"),
        "    Searched for:  " + visit.module_dir + "MURKHOL3.DAT",
        std::string("    Please notIFy your sysop that the IGM needs to be re-installed."),
        std::string("  Returning you to LORD's Other Places Menu now.")})
    EXPECT_NE(seen.find(line + "\n"), std::string::npos) << line;
  EXPECT_FALSE(File_Exists(visit.module_dir + "MURKHOL3.DAT"));
}

TEST(Write_Config, Writes_The_Seven_Lines_Under_The_Files_Own_Name) {
  Visit_Fixture visit;
  Delete_If_Present(visit.module_dir + "MURKHOL3.DAT");
  // The only file present has the lower-case name, so the write must find and reuse that spelling;
  // a second file in capitals would make two spellings where names keep their case.
  Replace_File(visit.module_dir + "murkhol3.dat", "old\r\n");
  visit.session.config = visit.Default_Config();
  // 40 is over the maximum and must come out as 10, so the limit is enforced on writing too, not
  // just on reading.
  visit.session.config.Visits_Per_Day = 40;
  visit.session.config_dirty = true;
  Write_Config(visit.session);
  EXPECT_FALSE(visit.session.config_dirty);
  std::vector<std::string> lines = Split_Lines(visit.Module_File("murkhol3.dat"));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5], "10");
  EXPECT_EQ(All_Spellings(visit.module_dir + "MURKHOL3.DAT").size(), 1u);
}

}  // namespace
}  // namespace murk
