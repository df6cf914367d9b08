/*
 * Turns the records of the player database into three tables of the day's figures, once as a plain
 * text file and once as coloured pages at the door. Both ways first read all records into memory
 * and then format them, so a table shows the database as it stood at that read. The file is built
 * under its own lock and replaced only when its tables differ from the ones already there. The
 * report command writes that file, pages through it on the console and ends the program, while the
 * door's reports first save the current player's record so that the visit's own figures are
 * included.
 */
#include "core/usage_reports.hpp"

#include <cerrno>
#include <optional>
#include <vector>

#include "common/file_limits.hpp"
#include "common/lock_file.hpp"
#include "common/player_db.hpp"
#include "core/file_notices.hpp"
#include "core/left_overs.hpp"
#include "core/player_database.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "text/coded_text.hpp"
#include "text/cp437.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

std::string number(int value) {
  return std::to_string(value);
}

// A name as the report file holds it: one line per player whatever the name holds.
std::string file_name(const Player_Record& record) {
  return Plain_Text(record.Lord_Name());
}

// The file's lines of the three reports.
std::vector<std::string> usage_file_lines(const std::vector<Player_Record>& records,
                                          const Date_Time& now) {
  // The spacing of these headings is matched by hand to the Left_Justify widths of the rows below,
  // and a change to one needs the same change in the other. In report 1 the name takes 22
  // characters, so "HPs." starts at column 23, and the next width of 8 puts "Pts." at column 31.
  std::vector<std::string> lines = {
      "          Murkhollow IGM:   Warriors Usage Report #1:    ",
      "============================================================================ ",
      "                      Max     Str.    Def.    Charm             Wisdom  ",
      "LORD Name             HPs.    Pts.    Pts.    Pts.     Gems     Points  ",
      "============================================================================ ",
  };
  // Figures are written as they are, zeros included; the "None" of the screen reports has no
  // counterpart in the file.
  for (const Player_Record& r : records)
    lines.push_back(Left_Justify(file_name(r), 22) +
                    Left_Justify(Format_Commas(r.Max_Hp_Today()), 8) +
                    Left_Justify(Format_Commas(r.Strength_Today()), 8) +
                    Left_Justify(Format_Commas(r.Defense_Today()), 8) +
                    Left_Justify(Format_Commas(r.Charm_Today()), 9) +
                    Left_Justify(Format_Commas(r.Gems_Today()), 9) +
                    Left_Justify(Format_Commas(r.Exp_Today()), 13));
  lines.insert(lines.end(),
               {" ", "          Murkhollow IGM:  Warriors Usage Report #2: ",
                "======================================================================== ",
                "                       Forest   Visits   Gold          Kids      Wishes  ",
                "LORD Name              Fights   Today    Found         Adopted   Made    ",
                "======================================================================== "});
  for (const Player_Record& r : records)
    lines.push_back(
        Left_Justify(file_name(r), 23) + Left_Justify(number(r.Forest_Fights_Today()), 9) +
        Left_Justify(number(r.Visits_Today()), 9) +
        Left_Justify(Format_Commas(r.Gold_Today()), 14) + Left_Justify(number(r.Kids_Today()), 10) +
        Left_Justify(number(r.Wishes_Today()), 6));
  lines.insert(lines.end(), {" ", "          Murkhollow IGM:  Warriors Usage Report #3: ",
                             "================================================================ ",
                             "                       Player   Asleep   Forest          Human   ",
                             "LORD Name              Number   in Inn   Fights   Lays   Fights  ",
                             "================================================================ "});
  for (const Player_Record& r : records)
    lines.push_back(Left_Justify(file_name(r), 23) + Left_Justify(number(r.Player_Num()), 9) +
                    (r.Asleep_In_Inn() ? "YES      " : "NO       ") +
                    Left_Justify(number(r.Forest_Fights_Today()), 9) +
                    Left_Justify(number(r.Lays_Today()), 7) +
                    Left_Justify(number(r.Player_Fights_Today()), 6));
  // Exactly four lines close the file, and only they hold the time of writing. Write_Usage_File
  // cuts off that many before it compares, so a line added or removed here needs its loop changed
  // too; otherwise the time would enter the comparison and each run would rewrite the file.
  lines.insert(lines.end(),
               {" ", "   MURKHOL3.EXE:  Completed file update at:  " + Time_Text(now) + " ",
                "   on " + Date_Text(now) + ".", " "});
  return lines;
}

// One report on screen, 15 records a page.
class Report_Pages {
 public:
  // Keeps references to the session and the records, so both must outlive this object;
  // Show_Usage_Reports holds the records in a local for all three reports.
  Report_Pages(Session& session, const std::vector<Player_Record>& records)
      : session_(session), door_(session.door), records_(records) {}

  // Runs one report: `header` draws the headings for a page number, and `row` draws one record
  // with the name to show. `break_blank_lines` is the number of empty lines between the last row
  // of a full page and the pause. With no records only the first page's headings appear.
  template <typename Header, typename Row>
  void Show(Header header, Row row, int break_blank_lines) {
    int page = 1;
    header(page);
    int on_page = 0;
    for (const Player_Record& record : records_) {
      std::string name = Shared_Text(record.Lord_Name());
      // Only the current player's blank name can be filled in, because the session holds that
      // player's LORD record. The name is replaced for display alone; the record in `records_`
      // stays as it was read.
      if (name == " " && record.Player_Num() == session_.info.PlayNum) {
        Door_Print_Line(door_,
                        " `%ERROR:  `!The current player's name was missing from `$MURKPLAY.DAT.");
        name = session_.lord.Name();
      }
      row(record, name);
      // Counts records, not screen lines, so the error line above takes no place in the count.
      // With 20 records the first page holds 15 and the second 5.
      if (++on_page == 15) {
        on_page = 0;
        ++page;
        Door_Blank_Lines(door_, break_blank_lines);
        Door_More(door_);
        Door_Clear_Screen(door_);
        header(page);
      }
    }
  }

  // Writes `text` at `column` of the current row.
  void At(int column, const std::string& text) {
    Door_Goto(door_, column, door_.Row());
    Door_Print(door_, text);
  }
  // Like At, but also ends the line. A row callback must finish with one call of this, since At
  // stays on the current row and the next record would otherwise be drawn over this one.
  void At_End(int column, const std::string& text) {
    Door_Goto(door_, column, door_.Row());
    Door_Print_Line(door_, text);
  }

 private:
  Session& session_;
  Terminal& door_;
  const std::vector<Player_Record>& records_;
};

// Pauses before it clears, so the last page of the report just shown stays up until the player
// goes on.
void next_report(Terminal& door, const char* which) {
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, std::string("    `0Displaying ") + which +
                            " `%IGM Usage Report `0after `6PAUSE `0on new screen.");
  Door_Blank_Lines(door, 1);
  Door_More(door);
  Door_Clear_Screen(door);
}

}  // namespace

// Rewrites the report file from the database if its tables have changed. The file's lock is taken
// before the records are read and held until the return, so two processes cannot interleave and
// leave the older figures in place. The database's lock is taken inside it, and other code that
// needs both should keep that order.
void Write_Usage_File(Session& session) {
  Tell_If_Database_Past_Limit(session);
  File_Lock usage_lock = Lock_File(session.locks, session.paths.Usage_File());
  std::vector<Player_Record> records = Read_All_Records(session.locks, session.paths.Player_Db());
  const std::string content = Join_Lines(usage_file_lines(records, session.Now()));
  // The reports are rewritten only when they change: the last four lines tell when the file was
  // written and say nothing about the database.
  auto reports = [](std::string_view text) {
    // Each step moves `end` back to the line break before it. With a break at the very end of the
    // text, the first step finds that one and the next four pass the closing lines, which leaves
    // the tables without their last break. The test for `end > 0` keeps `end - 1` from wrapping
    // round.
    std::size_t end = text.size();
    for (int line = 0; line < 5 && end != std::string_view::npos && end > 0; ++line)
      end = text.rfind('\n', end - 1);
    // Text with too few line breaks yields an empty part, which never equals the new tables, so
    // such a file is replaced.
    return text.substr(0, end == std::string_view::npos ? 0 : end);
  };
  const std::optional<File_Part> before =
      Read_File_Part(session.paths.Usage_File(), Usage_File_Limit);
  // A file that could not be read, or was read only in part, is replaced without comparing, as a
  // part cannot show that the rest is unchanged.
  if (before && before->Whole() && reports(before->bytes) == reports(content)) return;
  Replace_File(session.paths.Usage_File(), content);
}

namespace {

// Report 1: what each player gained of the stats today.
void Show_Gains_Report(Terminal& door, Report_Pages& pages) {
  // The caller decides what counts as none, because the columns differ: hit points, strength and
  // defense show "None" for zero and below, while charm, gems and wisdom do so only for zero and
  // show a loss as a number.
  auto commas_or_none = [](std::int32_t value, bool none) {
    return none ? std::string("`!None  ") : "`#" + Format_Commas(value) + "  ";
  };
  pages.Show(
      [&](int page) {
        Door_Print_Line(
            door,
            std::string(page == 1 ? "`!    Murkhollow`%:  `0Warriors Usage Report `$#1, `!Page `#"
                                  : "`!    Murkhollow`%:  `0Warriors Usage Report #1, `!Page `#") +
                std::to_string(page) + "`0: ");
        Door_Print_Line(
            door, "`%=========================================================================== ");
        Door_Print_Line(
            door, "`0                      Max     Str.    Def.    Charm             Wisdom  ");
        Door_Print_Line(
            door, "`0LORD Name             HPs.    Pts.    Pts.    Pts.     Gems     Points  ");
        Door_Print_Line(
            door, "`%=========================================================================== ");
      },
      [&](const Player_Record& r, const std::string& name) {
        // Each cell is placed at a fixed column, so the length of a name or figure does not shift
        // the cells after it. The columns 23, 31, 39, 47, 56 and 65 are the ones the file's widths
        // give for the same table.
        pages.At(1, "`$" + name + "  ");
        pages.At(23, commas_or_none(r.Max_Hp_Today(), r.Max_Hp_Today() <= 0));
        pages.At(31, commas_or_none(r.Strength_Today(), r.Strength_Today() <= 0));
        pages.At(39, commas_or_none(r.Defense_Today(), r.Defense_Today() <= 0));
        pages.At(47, commas_or_none(r.Charm_Today(), r.Charm_Today() == 0));
        pages.At(56, commas_or_none(r.Gems_Today(), r.Gems_Today() == 0));
        pages.At_End(65, commas_or_none(r.Exp_Today(), r.Exp_Today() == 0));
      },
      1);
}

// Report 2: forest fights, visits, gold, kids and wishes of the day.
void Show_Day_Report(Terminal& door, Report_Pages& pages) {
  auto plain_or_none = [](const char* colour, int value) {
    return value == 0 ? std::string("`!None  ") : colour + std::to_string(value) + "  ";
  };
  pages.Show(
      [&](int page) {
        Door_Print_Line(door, "`!    Murkhollow`%:  `0Warriors Usage Report `$#2, `!Page `#" +
                                  std::to_string(page) + "`0: ");
        Door_Print_Line(
            door, "`#=========================================================================== ");
        Door_Print_Line(
            door, "`0                      Forest   Visits   Gold           Kids      Wishes     ");
        Door_Print_Line(
            door, "`0LORD Name             Fights   Today    Found          Adopted   Made       ");
        Door_Print_Line(
            door, "`#=========================================================================== ");
      },
      [&](const Player_Record& r, const std::string& name) {
        pages.At(1, "`$" + name + "  ");
        pages.At(23, plain_or_none("`#", r.Forest_Fights_Today()));
        pages.At(32, plain_or_none("`$", r.Visits_Today()));
        // Gold can grow long enough to need commas, which plain_or_none does not add, so it is
        // formatted here.
        pages.At(41, r.Gold_Today() == 0 ? std::string("`!None  ")
                                         : "`#" + Format_Commas(r.Gold_Today()) + "  ");
        pages.At(56, plain_or_none("`#", r.Kids_Today()));
        pages.At_End(66, r.Wishes_Today() == 0 ? std::string("`!None  ")
                                               : "`#" + std::to_string(r.Wishes_Today()));
      },
      2);
}

// Report 3: each player's number, sleep in the inn, fights and lays.
void Show_Players_Report(Terminal& door, Report_Pages& pages) {
  // Unlike the other two screen reports, this one shows a zero as a number and has no "None".
  pages.Show(
      [&](int page) {
        Door_Print_Line(door, "`!    Murkhollow`%:  `0Warriors Usage Report `$#3, `!Page `#" +
                                  std::to_string(page) + "`0: ");
        Door_Print_Line(
            door, "`#=========================================================================== ");
        Door_Print_Line(door,
                        "`0                       Player   Asleep   Forest          Human    ");
        Door_Print_Line(door,
                        "`0LORD Name              Number   in Inn   Fights   Lays   Fights   ");
        Door_Print_Line(
            door, "`#=========================================================================== ");
      },
      [&](const Player_Record& r, const std::string& name) {
        pages.At(1, "`$" + name + "   ");
        pages.At(24, "`$" + std::to_string(r.Player_Num()) + "   ");
        pages.At(33, r.Asleep_In_Inn() ? "`!YES    " : "`%NO     ");
        pages.At(42, "`$" + std::to_string(r.Forest_Fights_Today()) + "   ");
        pages.At(51, "`$" + std::to_string(r.Lays_Today()) + "   ");
        pages.At_End(58, "`$" + std::to_string(r.Player_Fights_Today()));
      },
      2);
}

}  // namespace

// The reports are read from disk, not from the session, so the current record is saved first;
// without that, what the player did in this visit could be absent. The check for the database
// comes after the save, which may itself restore or create the file.
void Show_Usage_Reports(Session& session) {
  Terminal& door = session.door;
  Save_Player_Record(session);
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "  `!Clearing screen in `$4 `!seconds to show `0IGM Usage Reports.");
  door.Door_Delay(4000);
  Door_Clear_Screen(door);
  if (!File_Exists(session.paths.Player_Db())) {
    Door_Blank_Lines(door, 1);
    Door_Print_Line(door, "  `$No one has visited the `0Murkhollow's `#Home `$so far today.");
    Door_Print_Line(door, "    `!Or the IGM's player database file has been deleted.");
    Door_Blank_Lines(door, 1);
    return;
  }
  // The records are read under the database's lock, which is released before the pages wait
  // for the player.
  const std::vector<Player_Record> records =
      Read_All_Records(session.locks, session.paths.Player_Db());
  Report_Pages pages(session, records);
  Show_Gains_Report(door, pages);
  next_report(door, "2nd");
  Show_Day_Report(door, pages);
  next_report(door, "3rd");
  Show_Players_Report(door, pages);
  Door_Blank_Lines(door, 1);
}

// Shows a text file on the console a screen at a time. A file that is not there gets a message
// instead of an error, and both cases end with the same short wait.
void View_Text_File(Session& session, const std::string& path) {
  Door& console = session.door;
  if (!File_Exists(path)) {
    console.Write_Line("  Could not locate file " + path + " for display.");
    console.Write_Line("  Searched for:  " + path);
  } else {
    console.Write_Line(" ");
    console.Write_Line("     Displaying data file in 6 seconds: ");
    console.Write_Line("       Name of file:  " + path + " ");
    console.Door_Delay(6000);
    console.Clear_Screen();
    int counter = 0;
    std::optional<File_Part> content = Read_File_Part(path, Usage_File_Limit);
    // The file was there before the six-second wait but may have gone since, so failing to read it
    // now is raised as a file error, not shown as an empty file.
    if (!content) throw Io_Error("opening", path, ENOENT);
    for (const std::string& line : Split_Lines(content->bytes)) {
      console.Write_Line(" " + Strip_Codes(line));
      // The first screen takes 23 lines of the file.
      if (++counter > 22) {
        counter = 0;
        console.Write_Line("  Ready to display next screen of data ...");
        console.Write("     <PAUSE> ");
        console.Read_Key();
        console.Clear_Screen();
        console.Write_Line("     Displaying remaining data from: ");
        console.Write_Line("     " + path + ":");
        console.Write_Line(" ");
        // The headings just written use up part of the new screen. Starting the count at 2 makes
        // the next pause come after 21 more lines instead of 23.
        counter += 2;
      }
    }
  }
  console.Write_Line("  ");
  console.Door_Delay(3000);
}

// Handles the report command from start to end. It works only on an existing database: unlike
// Show_Usage_Reports it saves no record first, so a missing file leads to the explanation below.
// Both branches finish with exit code 0.
void Report_Command(Session& session) {
  Door& console = session.door;
  const std::string usage_file = session.paths.Usage_File();
  const std::string database = session.paths.Player_Db();
  console.Write_Line(" ");
  // This has to be asked before Write_Usage_File runs, since afterwards the file exists in either
  // case. "Rewriting" is also shown when the tables turn out unchanged and the file is left alone.
  console.Write_Line(File_Exists(usage_file)
                         ? "     Rewriting the IGM Usage Reports file - MK-USAGE.TXT."
                         : "     Creating the IGM Usage Reports file - MK-USAGE.TXT.");
  if (File_Exists(database)) {
    Write_Usage_File(session);
    console.Write_Line(" ");
    console.Write_Line("     Finished writing Murkhollow's IGM Usage Reports.");
    View_Text_File(session, Resolve_Path(usage_file));
    console.Write_Line(" ");
    console.Write_Line("  Executing temporary IGM data files clean-up process. ");
    // Comes after Write_Usage_File has returned and so released its own lock on the report file.
    Clean_Lock_Files(session);
    console.Write_Line("  Ending execution of MURKHOL3 REPORT process in 2 seconds.");
  } else {
    for (const std::string& line :
         {std::string(" "),
          std::string("  ERROR: Could not locate MURKPLAY.DAT IGM database file."),
          std::string("  Please make sure you have one before using MURKHOL3 REPORT."),
          std::string(" "), "  File searched for:  " + database,
          "  Reports file used:  " + usage_file, std::string(" "),
          std::string("  MURKPLAY.DAT needs to be in the Murkhollow directory for "),
          std::string("  the MURKHOL3 REPORT process to work correctly."), std::string(" ")})
      console.Write_Line(line);
  }
  console.Door_Delay(2000);
  console.End_Program(0);
}

}  // namespace murk
