// The converter run in-process on a directory of its own, its console on the scripted transport:
// the screen line by line, the pauses, and the files it leaves.
#include "convert/database_converter.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/lock_file.hpp"
#include "platform/files.hpp"
#include "support/old_database.hpp"
#include "support/script_transport.hpp"
#include "support/visit_fixture.hpp"

namespace murk::test {
namespace {

// The code page 437 byte that begins the converter's messages when UTF-8 is off.
const std::string Square = "\xFE";

class Converter_Run {
 public:
  Temp_Dir dir{"murk-convert"};
  int code = -1;
  std::string output;
  std::string errors;
  std::size_t keys_left = 0;
  int sends = 0;

  void Put(const std::string& name, const std::string& bytes) const {
    Replace_File(dir / name, bytes);
  }
  // The tail goes after the last whole record, which is how a test makes a file with a cut record
  // at its end.
  void Put_Input(const std::vector<Old_Player_Record>& records, const std::string& tail = "") {
    Put("MK27PLAY.DAT", Old_Database_Bytes(records) + tail);
  }
  // Empty when there is no such file, so a test can tell an absent file from an empty one.
  std::optional<std::string> File(const std::string& name) const {
    return Read_File_If_Present(dir / name);
  }
  // The directory's files; the folder that locks keep their permanent files in is not one.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      if (entry.path().filename() != Gate_Folder) names.insert(entry.path().filename().string());
    return names;
  }

  // `setup` shapes the script (keys, an end of input, a termination) before the run.
  int Run(Converter_Console_Options options = {.keys = true},
          const std::function<void(Script_Transport&)>& setup = {}) {
    auto transport = std::make_unique<Script_Transport>();
    Script_Transport& script = *transport;
    if (setup) setup(script);
    Converter_Console console(std::move(transport), options);
    std::ostringstream error_stream;
    code = Convert_Database(console, dir.Path(), error_stream);
    output = script.Output();
    keys_left = script.Keys_Left();
    sends = script.Sends();
    errors = error_stream.str();
    return code;
  }

  // Splits the output at CR LF and drops the separators: "a\r\nb\r\n" gives "a" and "b". Text
  // after the last separator is left out of the result and fails the check below.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = output.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(output.substr(start, end - start));
    EXPECT_EQ(start, output.size()) << "the output ends in the middle of a line";
    return lines;
  }
  // Counts lines equal to the text as a whole, not lines that contain it. It goes through Lines,
  // so an unfinished last line fails here too.
  std::size_t Count_Lines(const std::string& text) const {
    auto lines = Lines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
  }
};

// The fixture's names count from 0, so the 20th record is Lord 19.
std::string Processing(int index) {
  return Square + "   Processing old record of Lord " + std::to_string(index);
}

// The screen of a conversion from its first line to the "Creating file" block's end.
std::vector<std::string> Opening_Lines(const std::string& dir) {
  return {
      " ",
      Square + " Running M.U.R.K. v2.70 to v3.00 Database Conversion Utility.",
      " ",
      Square + " CONVMURK.EXE v1.20:  Compile Date: October 03, 2007.",
      Square + "  v1.20 Officially released on:  October 03rd, 2007.",
      " ",
      Square + " CONVMURK.EXE reads your v2.70 MURKPLAY.DAT, renamed by you to ",
      Square + " MK27PLAY.DAT, and it creates a new v3.00 MURKPLAY.DAT File. ",
      " ",
      Square + " Searching now for an MK27PLAY.DAT File to process.",
      Square + "   Looking in directory: " + dir,
      Square + "   Searching for file:   " + dir + "MK27PLAY.DAT",
      " ",
  };
}

// One record stays below the first pause, so this run needs no keys.
TEST(Convert_Database, Shows_Every_Line_Of_A_Conversion) {
  Converter_Run run;
  run.Put_Input(Old_Records(1));
  ASSERT_EQ(run.Run(), Exit_Converted) << run.errors;

  std::vector<std::string> expected = Opening_Lines(run.dir.Path());
  for (const std::string& line : {
           Square + " Located MK27PLAY.DAT File. Processing database records now.",
           Square + "   Creating file:  " + run.dir.Path() + "MURKPLAY.DAT",
           std::string(" "),
           Square + " CONVMURK.EXE will pause screen after displaying each batch of ",
           Square + " 20 records, so user can monitor the records processed.  ",
           std::string(" "),
           Processing(0),
           std::string(" "),
           Square + " FINISHED:  Converted 1 database records.",
           std::string(" "),
           Square + " REMINDER:  Run MURKEDIT and verify record values are OK.",
           std::string(" "),
           Square + " CONVMURK.EXE v1.20 - the database converter of Murkhollow v3.00, a LORD IGM.",
           std::string(" "),
       })
    expected.push_back(line);
  // Comparing the whole list catches a line that is missing, added or out of place, blank ones
  // included.
  EXPECT_EQ(run.Lines(), expected);
  // Plain text for a console that is no terminal: no colours, no screen clear.
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.errors, "");
}

// Every record converted by the mapping, in order, with a pause after each 20th up to the 140th.
TEST(Convert_Database, Converts_Every_Record_And_Pauses_After_Each_Twenty_Up_To_140) {
  struct Case {
    int records;
    int pauses;
  };
  // 45 records pause after 20 and 40. 200 records pause after 20, 40 and so on to 140, which is
  // seven times; 160, 180 and 200 pass without one.
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{45, 2}, Case{200, 7}}) {
    SCOPED_TRACE(std::to_string(c.records) + " records");
    Converter_Run run;
    const std::vector<Old_Player_Record> old = Old_Records(c.records);
    run.Put_Input(old);
    // Ten keys are more than the seven pauses at most, so a pause too many shows up as a key too
    // few: 200 records leave three, 45 leave eight.
    const std::string keys = "abcdefghij";
    ASSERT_EQ(run.Run({.keys = true}, [&](Script_Transport& s) { s.Keys(keys); }), Exit_Converted)
        << run.errors;

    // A missing file becomes a text that cannot match, so the comparison fails instead of an
    // exception ending the test.
    const std::string database = run.File("MURKPLAY.DAT").value_or("missing");
    EXPECT_EQ(database, Expected_Database_Bytes(old));
    // The search covers the whole file, not one field, so the fixture's other values must not
    // produce this byte either.
    EXPECT_EQ(database.find(static_cast<char>(Dropped_Marker)), std::string::npos);
    // With no records the database is empty and there are no 108 bytes to copy.
    if (c.records > 0) {
      Player_Record first;
      std::copy_n(database.begin(), 108, first.Bytes().begin());
      EXPECT_EQ(first.Spouse_Num(), -1);
    }
    // New records are 108 bytes long and this field is the byte at offset 79, so for record 2 it
    // is byte 2 * 108 + 79 = 295. A file that is too short makes at() throw.
    for (int i = 0; i < c.records; ++i)
      EXPECT_EQ(database.at(static_cast<std::size_t>(i) * 108 + 79), 0) << "Wishes_Today " << i;
    // The input is read and left as it was. No MURKPLAY.OLD appears because there was no earlier
    // database to keep.
    EXPECT_EQ(run.File("MK27PLAY.DAT"), Old_Database_Bytes(old));
    EXPECT_FALSE(run.File("MURKPLAY.OLD").has_value());

    // The processing lines in file order; each pause right after its record, one key each.
    std::vector<std::string> lines = run.Lines();
    auto at = std::find(lines.begin(), lines.end(),
                        Square +
                            " 20 records, so user can monitor "
                            "the records processed.  ");
    ASSERT_NE(at, lines.end());
    // Steps over the line just found and the blank one after it, to the first processing line.
    at += 2;
    for (int i = 0; i < c.records; ++i) {
      ASSERT_NE(at, lines.end());
      EXPECT_EQ(*at++, Processing(i));
      // i counts from 0: at 19 and at 139 a pause is due, at 159 the second condition rules it
      // out.
      if ((i + 1) % 20 == 0 && i < 140) {
        ASSERT_NE(at, lines.end());
        EXPECT_EQ(*at++, "     <PAUSE> ") << "after record " << i + 1;
      }
    }
    EXPECT_EQ(run.Count_Lines("     <PAUSE> "), static_cast<std::size_t>(c.pauses));
    EXPECT_EQ(run.keys_left, keys.size() - static_cast<std::size_t>(c.pauses));
    // The closing block is blank, FINISHED, blank, REMINDER, blank, the version line, blank.
    // Checking the count first keeps the reads below inside the list.
    ASSERT_EQ(lines.end() - at, 7);
    EXPECT_EQ(*at++, " ");
    EXPECT_EQ(*at++,
              Square + " FINISHED:  Converted " + std::to_string(c.records) + " database records.");
  }
}

// The directory starts empty and must end so, apart from the lock folder that Entries leaves out.
TEST(Convert_Database, Missing_Input_Is_Told_And_Nothing_Is_Created) {
  Converter_Run run;
  ASSERT_EQ(run.Run(), Exit_Input_Missing);
  std::vector<std::string> expected = Opening_Lines(run.dir.Path());
  for (const std::string& line : {
           Square + " ERROR:  Can't Find MURKHOLLOW User's DAT File ...",
           Square + " The file MK27PLAY.DAT is missing from this directory.",
           std::string(" "),
           Square + " To use CONVMURK to convert your v2.70 MURKPLAY.DAT File ",
           Square + " into a new MURKPLAY.DAT File, which is compatible with ",
           Square + " Murkhollow v3.00, rename your existing v2.70 ",
           Square + " MURKPLAY.DAT File to MK27PLAY.DAT.  Then re-run CONVMURK. ",
           std::string(" "),
       })
    expected.push_back(line);
  EXPECT_EQ(run.Lines(), expected);
  EXPECT_TRUE(run.Entries().empty());
}

// The whole records are converted; the cut bytes are told (how many, from where) and left in
// MK27PLAY.DAT, and the exit code says so.
TEST(Convert_Database, Cut_Last_Record_Is_Reported_With_Its_Bytes) {
  struct Case {
    int records;
    std::size_t cut;
  };
  for (const Case& c : {Case{2, 37}, Case{21, 1}}) {
    SCOPED_TRACE(std::to_string(c.records) + " records and " + std::to_string(c.cut) + " bytes");
    Converter_Run run;
    const std::vector<Old_Player_Record> old = Old_Records(c.records);
    const std::string tail = Old_Database_Bytes({Old_Record(99)}).substr(0, c.cut);
    run.Put_Input(old, tail);
    ASSERT_EQ(run.Run({.keys = true}, [](Script_Transport& s) { s.Keys("x"); }), Exit_Cut_Record)
        << run.errors;
    EXPECT_EQ(run.File("MURKPLAY.DAT"), Expected_Database_Bytes(old));
    EXPECT_EQ(run.File("MK27PLAY.DAT"), Old_Database_Bytes(old) + tail);

    const std::vector<std::string> lines = run.Lines();
    const std::string warning = Square + " WARNING:  MK27PLAY.DAT ends in " +
                                std::to_string(c.cut) + " bytes that make no whole record,";
    auto at = std::find(lines.begin(), lines.end(), warning);
    ASSERT_NE(at, lines.end());
    ASSERT_GE(lines.end() - at, 4);
    EXPECT_EQ(at[1], Square + " starting at byte " + std::to_string(c.records * 110) +
                         ". They were not converted; MK27PLAY.DAT keeps them.");
    EXPECT_EQ(at[2], " ");
    EXPECT_EQ(at[3],
              Square + " FINISHED:  Converted " + std::to_string(c.records) + " database records.");
    EXPECT_EQ(at[-1], " ");
  }
}

// An input that holds no whole record converts nothing, and the database in place stays: the cut
// bytes are told and the exit code says so.
TEST(Convert_Database, Input_Without_A_Whole_Record_Changes_Nothing) {
  Converter_Run run;
  run.Put("MK27PLAY.DAT", Old_Database_Bytes({Old_Record(0)}).substr(0, 109));
  run.Put("MURKPLAY.DAT", "the live database");
  run.Put("MURKPLAY.OLD", "an older copy");
  const std::set<std::string> before = run.Entries();
  ASSERT_EQ(run.Run(), Exit_Cut_Record) << run.errors;
  EXPECT_EQ(run.File("MURKPLAY.DAT"), "the live database");
  EXPECT_EQ(run.File("MURKPLAY.OLD"), "an older copy");
  EXPECT_EQ(run.Entries(), before);

  const std::vector<std::string> lines = run.Lines();
  const std::vector<std::string> tail(lines.end() - std::min<std::ptrdiff_t>(6, lines.size()),
                                      lines.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{
                Square + " WARNING:  MK27PLAY.DAT ends in 109 bytes that make no whole record,",
                Square + " starting at byte 0. They were not converted; MK27PLAY.DAT keeps them.",
                " ",
                Square + " NOTHING CONVERTED:  MK27PLAY.DAT holds no whole record.",
                Square + " MURKPLAY.DAT was not changed.",
                " ",
            }));
  EXPECT_EQ(run.errors,
            "convmurk: MK27PLAY.DAT holds no whole record (109 bytes); MURKPLAY.DAT was not "
            "changed.\n");
}

TEST(Convert_Database, Existing_Database_Is_Kept_As_Murkplay_Old) {
  Converter_Run run;
  run.Put_Input(Old_Records(3));
  const std::string previous = "the database the module wrote before";
  run.Put("MURKPLAY.DAT", previous);
  run.Put("MURKPLAY.OLD", "an older copy");
  ASSERT_EQ(run.Run(), Exit_Converted) << run.errors;

  EXPECT_EQ(run.File("MURKPLAY.DAT"), Expected_Database_Bytes(Old_Records(3)));
  EXPECT_EQ(run.File("MURKPLAY.OLD"), previous);
  const std::vector<std::string> lines = run.Lines();
  auto finished =
      std::find(lines.begin(), lines.end(), Square + " FINISHED:  Converted 3 database records.");
  ASSERT_GE(lines.end() - finished, 4);
  EXPECT_EQ(finished[2], Square + " Your previous MURKPLAY.DAT is kept as MURKPLAY.OLD.");
  EXPECT_EQ(finished[3], " ");
  // Nothing else is left beside them: no temporary file, no lock file.
  EXPECT_EQ(run.Entries(), (std::set<std::string>{"MK27PLAY.DAT", "MURKPLAY.DAT", "MURKPLAY.OLD"}));

  // Run again, it finds the records converted already: the older database stays in MURKPLAY.OLD.
  ASSERT_EQ(run.Run(), Exit_Converted) << run.errors;
  EXPECT_EQ(run.File("MURKPLAY.DAT"), Expected_Database_Bytes(Old_Records(3)));
  EXPECT_EQ(run.File("MURKPLAY.OLD"), previous);
  EXPECT_EQ(run.Count_Lines(Square + " MURKPLAY.DAT held these records already; it was left as it "
                                     "was."),
            1u);
}

#ifndef _WIN32
// The disk fills up while the new database is written (here: a limit on the size of a file that
// the copy of the old database stays under and the new one passes): MURKPLAY.DAT and the older
// generation in MURKPLAY.OLD stay as they were.
TEST(Convert_Database, A_Full_Disk_Leaves_Murkplay_Old_As_It_Was) {
  Converter_Run run;
  run.Put_Input(Old_Records(25));
  run.Put("MURKPLAY.DAT", "previous");
  run.Put("MURKPLAY.OLD", "an older copy");
  const std::set<std::string> before = run.Entries();
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    run.Run();
    ::_exit(run.code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 101);
  EXPECT_EQ(run.File("MURKPLAY.DAT"), "previous");
  EXPECT_EQ(run.File("MURKPLAY.OLD"), "an older copy");
  EXPECT_EQ(run.Entries(), before);
}
#endif

// A conversion that fails leaves MURKPLAY.DAT as it was, and nothing half written.
TEST(Convert_Database, Failed_Conversion_Changes_Nothing) {
  struct Case {
    const char* what;
    const char* directory;  // made where a file is expected
    int code;
  };
  // A directory under the name of a file makes the step that needs that file fail: reading the
  // input in one case, keeping the previous database in the other.
  for (const Case& c : {Case{"the input cannot be read", "MK27PLAY.DAT", 5},
                        Case{"the old database cannot be kept", "MURKPLAY.OLD", 5}}) {
    SCOPED_TRACE(c.what);
    Converter_Run run;
    // In the first case that name is to become a directory, so no input file may be written there.
    if (std::string(c.directory) != "MK27PLAY.DAT") run.Put_Input(Old_Records(25));
    // The inner directory keeps the outer one from being empty, so it cannot simply be removed to
    // make room.
    std::filesystem::create_directories(run.dir / (std::string(c.directory) + "/inside"));
    run.Put("MURKPLAY.DAT", "previous");
    // Taken after the whole setup, so a temporary file left behind by the failed run shows as a
    // difference.
    const std::set<std::string> before = run.Entries();

    // The 25 records of the second case pass one pause, after the 20th, and the key is for that.
    EXPECT_EQ(run.Run({.keys = true}, [](Script_Transport& s) { s.Keys("x"); }), c.code);
    EXPECT_EQ(run.File("MURKPLAY.DAT"), "previous");
    EXPECT_EQ(run.Entries(), before);
    EXPECT_NE(run.errors.find("Run-time error 5"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("MURKPLAY.DAT was not changed."), std::string::npos);
    EXPECT_EQ(run.output.find("FINISHED"), std::string::npos);
  }
}

// An input that is no database of the old program: one larger than any (256 records; LORD keeps
// 150 players) is refused unread, and a FIFO or a device is never read, where before the whole
// input was held in memory and a FIFO hung the converter. Nothing is written either way.
TEST(Convert_Database, An_Input_Larger_Than_Any_Database_Or_No_File_Changes_Nothing) {
  struct Case {
    const char* what;
    std::function<void(const Converter_Run&)> make;
    int code;
    const char* said;  // on the console, or in the errors
  };
  std::vector<Case> cases = {
      {"larger than any database",
       [](const Converter_Run& run) {
         run.Put("MK27PLAY.DAT", Old_Database_Bytes(Old_Records(257)));
       },
       Exit_Input_Too_Large, "ERROR:  MK27PLAY.DAT holds 28270 bytes, room for 257 records."},
#ifndef _WIN32
      {"a FIFO",
       [](const Converter_Run& run) { ::mkfifo((run.dir / "MK27PLAY.DAT").c_str(), 0666); }, 5,
       "Run-time error 5 (file access denied: it is a FIFO, not a regular file) opening "
       "MK27PLAY.DAT"},
      {"a link to /dev/zero",
       [](const Converter_Run& run) {
         std::filesystem::create_symlink("/dev/zero", run.dir / "MK27PLAY.DAT");
       },
       5, "it is a character device, not a regular file"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Converter_Run run;
    c.make(run);
    run.Put("MURKPLAY.DAT", "previous");
    const std::set<std::string> before = run.Entries();
    EXPECT_EQ(run.Run({.keys = true}, [](Script_Transport& s) { s.Keys("xxxxxxxxxxxxxx"); }),
              c.code);
    EXPECT_NE((run.output + run.errors).find(c.said), std::string::npos)
        << run.output << run.errors;
    EXPECT_NE(run.errors.find("MURKPLAY.DAT was not changed."), std::string::npos) << run.errors;
    EXPECT_EQ(run.File("MURKPLAY.DAT"), "previous");
    EXPECT_EQ(run.Entries(), before);
    EXPECT_EQ(run.output.find("Processing old record"), std::string::npos);
  }
}

// A script's converter: no terminal to read from, or its input at an end, never waits.
TEST(Convert_Database, Pauses_Do_Not_Wait_Without_Keys_To_Read) {
  struct Case {
    const char* what;
    Converter_Console_Options options;
    const char* keys;
  };
  // In the first case keys are waiting but must not be read; in the second reading is allowed and
  // there is nothing to read.
  for (const Case& c : {Case{"input is no terminal", {.keys = false}, "abc"},
                        Case{"input has ended", {.keys = true}, ""}}) {
    SCOPED_TRACE(c.what);
    Converter_Run run;
    run.Put_Input(Old_Records(150));
    ASSERT_EQ(run.Run(c.options, [&](Script_Transport& s) { s.Keys(c.keys); }), Exit_Converted);
    // The pause lines are shown even though nothing waits: 150 records still give seven.
    EXPECT_EQ(run.Count_Lines("     <PAUSE> "), 7u);
    // All three keys remain in the first case, which proves that none was read; in the second both
    // sides are 0.
    EXPECT_EQ(run.keys_left, std::string(c.keys).size());
    EXPECT_EQ(run.File("MURKPLAY.DAT"), Expected_Database_Bytes(Old_Records(150)));
  }
}

// Each line goes to the terminal as it ends, not held back until the first pause or the end: a
// slow disk or a wait for the database's lock never leaves the sysop looking at a blank screen.
TEST(Convert_Database, Sends_Each_Line_As_It_Ends) {
  Converter_Run run;
  run.Put_Input(Old_Records(3));
  ASSERT_EQ(run.Run(), Exit_Converted) << run.errors;
  EXPECT_EQ(static_cast<std::size_t>(run.sends), run.Lines().size());
}

// Ctrl-C at a pause, or the signal that ends a program, stops the conversion before anything is
// written.
TEST(Convert_Database, Interruption_At_A_Pause_Writes_Nothing) {
  struct Case {
    const char* what;
    std::function<void(Script_Transport&)> setup;
  };
  // Two ways to the same end: one arrives as a key that the pause reads, the other as a
  // termination from the transport. 45 records make sure there is a pause to interrupt.
  for (const Case& c : {Case{"Ctrl-C", [](Script_Transport& s) { s.Keys("\x03"); }},
                        Case{"termination", [](Script_Transport& s) { s.Terminate(); }}}) {
    SCOPED_TRACE(c.what);
    Converter_Run run;
    run.Put_Input(Old_Records(45));
    run.Put("MURKPLAY.DAT", "previous");
    EXPECT_EQ(run.Run({.keys = true}, c.setup), Exit_Interrupted);
    EXPECT_EQ(run.File("MURKPLAY.DAT"), "previous");
    EXPECT_FALSE(run.File("MURKPLAY.OLD").has_value());
    // Nothing may follow the pause on the screen; the notice goes to the error stream instead.
    EXPECT_EQ(run.Lines().back(), "     <PAUSE> ");
    // The 20th record was shown before the pause, and the 21st must not be.
    EXPECT_EQ(run.Count_Lines(Processing(19)), 1u);
    EXPECT_EQ(run.Count_Lines(Processing(20)), 0u);
    EXPECT_EQ(run.errors, "convmurk: interrupted; MURKPLAY.DAT was not changed.\n");
  }
}

// At a terminal in raw mode Ctrl-C is a key, not a signal: one typed while records are converted
// (between pauses, or with the output going to a log, where there are none) interrupts as well,
// and nothing is written.
TEST(Convert_Database, Ctrl_C_Between_Pauses_Interrupts_Too) {
  for (const Converter_Console_Options options :
       {Converter_Console_Options{.keys = true},
        Converter_Console_Options{.ctrl_c_is_a_key = true}}) {
    SCOPED_TRACE(options.keys ? "at the terminal" : "output to a log");
    Converter_Run run;
    run.Put_Input(Old_Records(10));
    run.Put("MURKPLAY.DAT", "previous");
    EXPECT_EQ(run.Run(options, [](Script_Transport& s) { s.Type_Ahead("\x03"); }),
              Exit_Interrupted);
    EXPECT_EQ(run.File("MURKPLAY.DAT"), "previous");
    EXPECT_EQ(run.Count_Lines(Processing(0)), 1u);
    EXPECT_EQ(run.Count_Lines(Processing(1)), 0u);
    EXPECT_EQ(run.errors, "convmurk: interrupted; MURKPLAY.DAT was not changed.\n");
  }
  // Another key typed meanwhile is the next pause's.
  Converter_Run run;
  run.Put_Input(Old_Records(25));
  EXPECT_EQ(run.Run({.keys = true}, [](Script_Transport& s) { s.Type_Ahead("x").Keys("y"); }),
            Exit_Converted);
  EXPECT_EQ(run.keys_left, 1u) << "the pause took the key typed ahead";
}

// The console's own forms: colour and the clear on a terminal, the small square in UTF-8 for a
// UTF-8 locale, and a name's control characters never reaching the terminal.
TEST(Convert_Database, Console_Shows_Colours_Utf8_And_Names_Safely) {
  Converter_Run run;
  Old_Player_Record hostile = Old_Record(0);
  // An escape sequence that would clear the screen, and a bell. The control bytes become one
  // question mark apiece and the printable rest stays, hence Bad?[2J?Name below.
  hostile.set_Lord_Name("Bad\x1b[2J\x07Name");
  run.Put_Input({hostile});
  ASSERT_EQ(run.Run({.colours = true, .utf8 = true, .keys = true}), Exit_Converted);

  EXPECT_EQ(run.output.rfind("\x1b[2J\x1b[H", 0), 0u) << "the screen is cleared first";
  EXPECT_NE(run.output.find("\xE2\x96\xA0 Running M.U.R.K."), std::string::npos);
  // With UTF-8 on, the square goes out as three bytes; the code page's own byte is not valid UTF-8
  // and would show as garbage.
  EXPECT_EQ(run.output.find('\xFE'), std::string::npos);
  // Yellow, light cyan and light magenta, then back to the terminal's own colours.
  EXPECT_NE(run.output.find("\xE2\x96\xA0  \x1b[0;1;33mv1.20 \x1b[0;1;36mOfficially released "
                            "on:  \x1b[0;1;35mOctober 03rd, 2007.\r\n\x1b[0m \r\n"),
            std::string::npos);
  EXPECT_NE(run.output.find("   Processing old record of Bad?[2J?Name\r\n"), std::string::npos);
}

}  // namespace
}  // namespace murk::test
