/*
 * Tests the three usage reports made from the day's player records, as the text file MK-USAGE.TXT,
 * as paged screens during a visit, and through the report command that writes the file and shows
 * it. The viewer that pages a text file is tested at the end. A test typically puts records or a
 * file in the fixture's module directory, calls one entry point, and reads back the file or the
 * transcript. Sixteen records are used where paging matters, one more than a report page holds.
 */
#include "core/usage_reports.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/lord_host.hpp"
#include "platform/files.hpp"
#include "support/visit_fixture.hpp"
#include "text/program_end.hpp"

namespace murk::test {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  // The search resumes one character after each hit, so overlapping matches would be counted too.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The number goes into both names and the player number, so a report row can be traced to its
// record. It must lie between 0 and 255 to survive the cast.
Player_Record Player(int n) {
  Player_Record record;
  record.set_Real_Name("Player " + std::to_string(n));
  record.set_Lord_Name("Hero " + std::to_string(n));
  record.Player_Num() = static_cast<std::uint8_t>(n);
  record.Visits_Today() = 1;
  return record;
}

std::vector<Player_Record> Sixteen_Players() {
  std::vector<Player_Record> records;
  for (int n = 0; n < 16; ++n)
    records.push_back(Player(n));
  // Record 3 holds the unusual values: a loss, amounts that need thousands separators and a night
  // in the inn. The other records show plain zeros beside them.
  records[3].Strength_Today() = -5;
  records[3].Exp_Today() = 2000000000;
  records[3].Gold_Today() = 1234567;
  records[3].set_Asleep_In_Inn(true);
  return records;
}

TEST(Usage_File, An_Empty_Database_Gives_The_Headers_And_The_Trailer) {
  Visit_Fixture visit;
  visit.Put_Module_Records({});
  Write_Usage_File(visit.session);
  // Each report has five header lines and a blank one, and the trailer has three lines, so a file
  // without rows has 3 * 6 + 3 = 21 lines. The time and date come from the fixture's clock and can
  // be compared as fixed text.
  const std::vector<std::string> expected = {
      "          Murkhollow IGM:   Warriors Usage Report #1:    ",
      "============================================================================ ",
      "                      Max     Str.    Def.    Charm             Wisdom  ",
      "LORD Name             HPs.    Pts.    Pts.    Pts.     Gems     Points  ",
      "============================================================================ ",
      " ",
      "          Murkhollow IGM:  Warriors Usage Report #2: ",
      "======================================================================== ",
      "                       Forest   Visits   Gold          Kids      Wishes  ",
      "LORD Name              Fights   Today    Found         Adopted   Made    ",
      "======================================================================== ",
      " ",
      "          Murkhollow IGM:  Warriors Usage Report #3: ",
      "================================================================ ",
      "                       Player   Asleep   Forest          Human   ",
      "LORD Name              Number   in Inn   Fights   Lays   Fights  ",
      "================================================================ ",
      " ",
      "   MURKHOL3.EXE:  Completed file update at:  10:00:00 am ",
      "   on Tuesday March 10, 2026.",
      " ",
  };
  EXPECT_EQ(Split_Lines(visit.Module_File("MK-USAGE.TXT")), expected);
  // The split lines no longer carry their line ends, so the raw file is searched for the CR LF
  // pairs.
  EXPECT_TRUE(Contains(visit.Module_File("MK-USAGE.TXT"), "2026.\r\n \r\n"));
}

// Which file stands at a path now: a rewrite renames a new file over the old one.
ino_t Inode_Of(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_ino;
}

// The reports file is rewritten when the reports change, not at every exit: a later time alone
// leaves it as it is.
TEST(Usage_File, Is_Rewritten_Only_When_The_Reports_Change) {
  Visit_Fixture visit;
  visit.Put_Module_Records(Sixteen_Players());
  Write_Usage_File(visit.session);
  const std::string path = visit.module_dir + "MK-USAGE.TXT";
  const ino_t first = Inode_Of(path);
  // Only the clock moves, from 10:00 to 11:30. The trailer's time must not count as a change, so
  // the file keeps both its inode and the earlier time.
  visit.clock.Set({2026, 3, 10, 2, 11, 30, 0});
  Write_Usage_File(visit.session);
  EXPECT_EQ(Inode_Of(path), first);
  EXPECT_TRUE(Contains(Read_File(path), "10:00:00 am"));

  std::vector<Player_Record> records = Sixteen_Players();
  // A single changed field in one record is enough for a new file, which then carries the current
  // time.
  records[5].Gems_Today() = 2;
  visit.Put_Module_Records(records);
  Write_Usage_File(visit.session);
  EXPECT_NE(Inode_Of(path), first);
  EXPECT_TRUE(Contains(Read_File(path), "11:30:00 am"));
}

TEST(Usage_File, Rows_Fill_Their_Columns) {
  Visit_Fixture visit;
  std::vector<Player_Record> records = Sixteen_Players();
  // A name from LORD's file may hold anything; each player still has one line in each report.
  records[5].set_Lord_Name("Ev\r\nil\x1a\x1b[2J\x9b");
  visit.Put_Module_Records(records);
  Write_Usage_File(visit.session);
  const std::vector<std::string> lines = Split_Lines(visit.Module_File("MK-USAGE.TXT"));
  // The 21 fixed lines plus one row for each of 16 records in three reports make 69. A line break
  // let through from record 5's name would raise the count.
  ASSERT_EQ(lines.size(), 21u + 3 * 16);
  // The row follows five header lines. CR, LF, 0x1a and the escape byte are dropped, 0x9b comes
  // out as the letter c, and the name is padded so that the next column keeps its place.
  EXPECT_EQ(lines[5 + 5].substr(0, 22), "Evil[2Jc              ");
  EXPECT_EQ(lines[5 + 3],
            "Hero 3                0       -5      0       0        0        2,000,000,000");
  // After the 16 rows of report 1 come its blank line and the five header lines of report 2, which
  // is the 6 in the index. Record 3 is thus at 5 + 16 + 6 + 3 = 30, and the same step of 16 + 6
  // leads to report 3 at 52.
  EXPECT_EQ(lines[5 + 16 + 6 + 3],
            "Hero 3                 0        1        1,234,567     0         0     ");
  EXPECT_EQ(lines[5 + 16 + 6 + 16 + 6 + 3],
            "Hero 3                 3        YES      0        0      0     ");
}

TEST(Usage_Screen, Pages_Fifteen_Records_And_Holds_No_Lock_At_Its_Prompts) {
  Visit_Fixture visit;
  Load_Info(visit.session);
  std::vector<Player_Record> records = Sixteen_Players();
  records[0].set_Real_Name("Tess Tester");  // the current player, so the save finds it
  records[0].Player_Num() = 0;
  visit.Put_Module_Records(records);
  visit.session.player = records[0];
  visit.session.player_index = 0;

  // The callback runs whenever the script is waited on for input. It counts the prompts and looks
  // for the lock's file next to the database, because a lock held while a player is slow to answer
  // would keep other nodes waiting.
  int prompts = 0;
  visit.Script().On_Wait([&] {
    ++prompts;
    for (const auto& [upper, name] : List_Directory_Upper(visit.module_dir))
      EXPECT_NE(upper, "MURKPLAY.DAX") << "the database is locked at a MORE prompt";
  });
  Show_Usage_Reports(visit.session);

  const std::string seen = visit.Transcript();
  EXPECT_TRUE(Contains(seen, "Clearing screen in 4 seconds to show IGM Usage Reports."));
  EXPECT_EQ(Count(seen, "Warriors Usage Report #1, Page 1:"), 1);
  // Fifteen of the sixteen records fill page 1, so page 2 has one row. The count of 1 also shows
  // that no page is drawn twice.
  EXPECT_EQ(Count(seen, "Warriors Usage Report #1, Page 2:"), 1);
  EXPECT_EQ(Count(seen, "Warriors Usage Report #2, Page 2:"), 1);
  EXPECT_EQ(Count(seen, "Warriors Usage Report #3, Page 2:"), 1);
  EXPECT_TRUE(Contains(seen, "Displaying 2nd IGM Usage Report after PAUSE on new screen."));
  EXPECT_TRUE(Contains(seen, "Displaying 3rd IGM Usage Report after PAUSE on new screen."));
  EXPECT_EQ(prompts, 5);  // a page break in each report, and the two between them
  // The first page of report 1 has its header in colour 14 before "#1"; later pages do not.
  const std::string& bytes = visit.Output();
  EXPECT_TRUE(Contains(bytes, "Warriors Usage Report \x1b[0;1;33;40m#1"));
  // On the first page the colour code splits the title before "#1", so this unbroken text can come
  // only from a later page.
  EXPECT_TRUE(Contains(bytes, "Warriors Usage Report #1, "));
}

TEST(Usage_Screen, Shows_None_For_Nothing_Gained_And_Marks_A_Nameless_Record) {
  Visit_Fixture visit;
  Load_Info(visit.session);
  Player_Record mine = visit.Record_For(0);
  Player_Record nameless = Player(5);
  nameless.set_Lord_Name(" ");
  // The shared number 0 makes the record count as the current player's, and together with the
  // blank name this brings up the error line.
  nameless.Player_Num() = 0;  // the current player's number
  nameless.Strength_Today() = -5;
  visit.Put_Module_Records({mine, nameless});
  visit.session.player = mine;
  Show_Usage_Reports(visit.session);
  const std::string seen = visit.Transcript();
  EXPECT_TRUE(Contains(seen, "ERROR:  The current player's name was missing from MURKPLAY.DAT."));
  // The line appears once in each of the three reports.
  EXPECT_EQ(Count(seen, "ERROR:  The current player's name"), 3);
  EXPECT_TRUE(Contains(seen, "None"));
  // The screen shows None for a loss of 5, whereas the reports file prints the -5 itself.
  EXPECT_FALSE(Contains(seen, "-5"));
}

TEST(Usage_Screen, Without_A_Database) {
  Visit_Fixture visit;
  Load_Info(visit.session);
  visit.session.player = visit.Record_For(0);
  Show_Usage_Reports(visit.session);
  // The save that starts the reports brings the database back from its backup or anew.
  EXPECT_TRUE(Contains(visit.Transcript(), "Warriors Usage Report"));
}

TEST(Report_Command, Writes_And_Shows_The_Reports_File) {
  // One record gives a file of 21 + 3 = 24 lines. That is past the 23 at which the text viewer
  // first pauses, so one key is scripted.
  Visit_Fixture visit({.keys = " "});
  visit.session.module_mode = false;
  visit.Put_Module_Records({visit.Record_For(0)});
  // The command ends by throwing Program_End instead of returning, so the test catches it and can
  // still read the transcript and the file.
  EXPECT_THROW(Report_Command(visit.session), Program_End);
  const std::string seen = visit.Transcript();
  EXPECT_TRUE(Contains(seen, "Creating the IGM Usage Reports file - MK-USAGE.TXT."));
  EXPECT_TRUE(Contains(seen, "Finished writing Murkhollow's IGM Usage Reports."));
  EXPECT_TRUE(Contains(seen, " Murkhollow IGM:   Warriors Usage Report #1:"));
  EXPECT_TRUE(Contains(seen, " Sir Testalot"));  // colour codes removed for the console
  EXPECT_TRUE(Contains(seen, "Executing temporary IGM data files clean-up process. "));
  EXPECT_TRUE(Contains(seen, "Ending execution of MURKHOL3 REPORT process in 2 seconds."));
  EXPECT_FALSE(visit.Module_File("MK-USAGE.TXT").empty());
}

TEST(Report_Command, Without_A_Database_Says_Where_It_Looked) {
  Visit_Fixture visit;
  visit.session.module_mode = false;
  // The screen reports bring a missing database back, but the command reports the error, names
  // both paths and leaves no reports file behind.
  EXPECT_THROW(Report_Command(visit.session), Program_End);
  const std::string seen = visit.Transcript();
  EXPECT_TRUE(Contains(seen, "ERROR: Could not locate MURKPLAY.DAT IGM database file."));
  EXPECT_TRUE(Contains(seen, "File searched for:  " + visit.module_dir + "MURKPLAY.DAT"));
  EXPECT_TRUE(Contains(seen, "Reports file used:  " + visit.module_dir + "MK-USAGE.TXT"));
  EXPECT_FALSE(File_Exists(visit.module_dir + "MK-USAGE.TXT"));
}

struct Viewer_Case {
  int lines;
  // Serves both as the number of keys scripted and as the number of pauses expected.
  int pauses;
};

class Text_Viewer : public testing::TestWithParam<Viewer_Case> {};

TEST_P(Text_Viewer, Pauses_After_23_Lines_Then_Every_21) {
  const Viewer_Case& c = GetParam();
  // Exactly as many keys are supplied as pauses are expected. The Exhausted check at the end then
  // fails if the viewer took fewer.
  Visit_Fixture visit({.keys = std::string(static_cast<std::size_t>(c.pauses), ' ')});
  std::vector<std::string> lines;
  for (int n = 1; n <= c.lines; ++n)
    lines.push_back("`5line " + std::to_string(n));
  Replace_File(visit.module_dir + "SHOW.TXT", Join_Lines(lines));
  View_Text_File(visit.session, visit.module_dir + "SHOW.TXT");
  const std::string seen = visit.Transcript();
  EXPECT_EQ(Count(seen, "<PAUSE>"), c.pauses);
  EXPECT_EQ(Count(seen, "Displaying remaining data from: "), c.pauses);
  // The last line must appear even when a pause comes just before it. Its colour code must be
  // consumed, since a printed "`5" would stand between the space and the word.
  EXPECT_TRUE(Contains(seen, " line " + std::to_string(c.lines) + "\n"));
  EXPECT_TRUE(visit.Script().Exhausted());
}

INSTANTIATE_TEST_SUITE_P(Sizes, Text_Viewer,
                         testing::Values(Viewer_Case{22, 0}, Viewer_Case{23, 1}, Viewer_Case{43, 1},
                                         Viewer_Case{44, 2}, Viewer_Case{45, 2}));

TEST(Text_Viewer, A_Missing_File_Is_Reported) {
  Visit_Fixture visit;
  View_Text_File(visit.session, visit.module_dir + "NONE.TXT");
  EXPECT_TRUE(Contains(visit.Transcript(),
                       "Could not locate file " + visit.module_dir + "NONE.TXT for display."));
}

}  // namespace
}  // namespace murk::test
