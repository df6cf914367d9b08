#include "sysop/sysop_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "common/lock_file.hpp"
#include "console/dialog_boxes.hpp"
#include "console/scripted_dialogs.hpp"
#include "core/wake_up_command.hpp"
#include "platform/files.hpp"
#include "support/visit_fixture.hpp"
#include "sysop/plain_output.hpp"
#include "sysop/uninstall.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

namespace fs = std::filesystem;
using test::Temp_Dir;

TEST(Third_Party_Entries, Only_Lines_That_Start_This_Program_Go_With_The_Line_After) {
  Temp_Dir root;
  const std::string lord = root / "Lord/";
  const std::string program = root / "Lair/murkhol3";
  fs::create_directories(lord);
  fs::create_directories(root / "Lair");
  Replace_File(program, "program");
  fs::create_directory_symlink(root / "Lair", root / "Alias");
  // Another module directory whose program links to the same file: another installation.
  fs::create_directories(root / "Second");
  fs::create_symlink(program, root / "Second/murkhol3");

  const std::vector<std::string> lines = {
      ";-=-=-=-= LORD'S INTERNAL 3RD PARTY SOFTWARE OPTION =-=-=-",
      program + " /N* /G" + lord,  // as INSTALL writes it
      "`!Murkhollow`0 v3.00",
      "/bbs/other/tool /N* --log " + program + " /G" + lord,  // names it, but starts another
      "`2Other Tool",
      root / "Alias/murkhol3 /N* /G" + lord,  // the same directory through a link
      "`!Murkhollow",
      root / "Second/murkhol3 /N* /G" + lord,
      "`!Murkhollow Two",
      "../Lair/murkhol3 /N*",  // relative: LORD runs it in its own directory
      "`!Murkhollow",
      root / "Lair/MURKHOL3 /N*",  // found in any letter case, as LORD finds it
      "`!Murkhollow",
      ";" + program + " /N* (kept out of the menu by hand)",
      "`0the last line",
  };
  EXPECT_EQ(Lines_Without_Entries(lines, program, lord),
            (std::vector<std::string>{lines[0], lines[3], lines[4], lines[7], lines[8], lines[13],
                                      lines[14]}));

  // A path with a blank, as older versions wrote it: LORD cannot run it, REMOVE takes it out.
  fs::create_directories(root / "My Lair");
  const std::string spaced = root / "My Lair/murkhol3";
  Replace_File(spaced, "program");
  const std::vector<std::string> older = {spaced + " /N* /G" + lord,
                                          "`!Murkhollow",
                                          root / "My Lair/murkhol3.sh /N*",
                                          "`2Another program in that directory",
                                          root / "My /N*",
                                          "`2A program whose path is where this one's begins"};
  EXPECT_EQ(Lines_Without_Entries(older, spaced, lord),
            (std::vector<std::string>{older[2], older[3], older[4], older[5]}));
}

// An entry or a notice goes on in the file's own line ends (CR LF, LF or CR, as whatever wrote it
// chose), after a last line that lacks its end gets one: never an empty line between, which would
// break the pairs of 3RDPARTY.DAT.
TEST(Append_Line, Keeps_The_Files_Own_Line_Ends) {
  const struct {
    const char* what;
    std::optional<std::string> before;
    std::string after;
  } cases[] = {
      {"no file", std::nullopt, "x\r\ny\r\n"},
      {"an empty file", "", "x\r\ny\r\n"},
      {"CR LF", "a\r\nb\r\n", "a\r\nb\r\nx\r\ny\r\n"},
      {"LF", "a\nb\n", "a\nb\nx\ny\n"},
      {"CR", "a\rb\r", "a\rb\rx\ry\r"},
      {"CR, the last line without its end", "a\rb", "a\rb\rx\ry\r"},
      {"CR LF and a DOS end-of-file mark", "a\r\nb\x1a", "a\r\nb\r\nx\r\ny\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Temp_Dir root;
    const std::string path = root / "3RDPARTY.DAT";
    if (c.before) Replace_File(path, *c.before);
    Append_Line(Lock_Context{}, path, {"x", "y"});
    EXPECT_EQ(Read_File(path), c.after);
  }
}

// The warning exists to show the paths: its boxes show them whole however long they are, broken
// where a line would pass the box's width (the line on standard error holds them unbroken).
TEST(Entry_Paths, The_Warning_Shows_The_Paths_Whole) {
  for (const std::size_t length : {60u, 120u, 230u}) {
    SCOPED_TRACE(length);
    const std::string program = "/" + std::string(length, 'p') + "/murkhol3";
    const std::string lord_dir = "/bbs/" + std::string(length / 2, 'l') + " dir/";
    std::ostringstream out, alerts;
    Plain_Output screen(out);
    Scripted_Dialogs dialogs({}, &out);
    Sysop_Context context(dialogs, screen, program, Directory_Of(program));
    context.command = "INSTALL";
    context.alerts = &alerts;
    Check_Entry_Paths(context, program, lord_dir);

    std::string shown;
    for (const auto& box : dialogs.Dialogs_Shown()) {
      EXPECT_EQ(box.title, " MURKHOL3 PATH WARNING: ");
      EXPECT_LE(box.text.size(), Short_String_Length) << "nothing cut from the box's text";
      for (const std::string& line : Message_Lines(box.text)) {
        EXPECT_LE(line.size(), Widest_Message_Line) << line;
        shown += line;
      }
    }
    EXPECT_NE(shown.find("Program:  " + program), std::string::npos) << shown;
    EXPECT_NE(shown.find("LORD Path:  " + lord_dir), std::string::npos) << shown;
    EXPECT_NE(alerts.str().find("Program:  " + program + " LORD Path:  " + lord_dir + "\n"),
              std::string::npos)
        << alerts.str();
  }
}

TEST(Typed_Directory, Is_Absolute_With_Its_Case_And_A_Trailing_Separator) {
  const std::string current = fs::current_path().string() + "/";
  EXPECT_EQ(Typed_Directory(""), current);
  EXPECT_EQ(Typed_Directory("Lord"), current + "Lord/");
  // Nothing here creates x, so the dots must be folded without needing that directory on disk.
  EXPECT_EQ(Typed_Directory("./x/../Lord/"), current + "Lord/");
  EXPECT_EQ(Typed_Directory("/bbs/Lord"), "/bbs/Lord/");
  EXPECT_EQ(Typed_Directory("/bbs/Lord/"), "/bbs/Lord/");
}

TEST(Same_Directory, With_Or_Without_The_Final_Separator_And_Through_A_Link) {
  Temp_Dir root;
  fs::create_directories(root / "Lair");
  fs::create_directory_symlink(root / "Lair", root / "Alias");
  const std::string lair = root / "Lair";
  EXPECT_TRUE(Same_Directory(lair, lair + "/"));
  EXPECT_TRUE(Same_Directory(lair + "//", root / "Alias/"));
  EXPECT_TRUE(Same_Directory("/", "//"));
  EXPECT_FALSE(Same_Directory(lair, root.Path()));
  EXPECT_FALSE(Same_Directory(lair, root / "Missing/"));
}

TEST(Entry_Paths, Warn_When_The_Wake_Up_Line_Would_Pass_Its_Limit) {
  const struct {
    std::string program;
    std::string lord_dir;
    std::string warning;  // a part of the line on the alerts stream; "" for none
  } cases[] = {
      {"/" + std::string(48, 'p'), "/" + std::string(14, 'l') + "/", ""},  // 80 exactly
      {"/" + std::string(49, 'p'), "/" + std::string(14, 'l') + "/",
       "The Inn's wake-up line would be 81 characters long; LORD keeps 80, so a player asleep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program + " " + c.lord_dir);
    std::ostringstream out, alerts;
    Plain_Output screen(out);
    Scripted_Dialogs dialogs({}, &out);
    Sysop_Context context(dialogs, screen, "/bbs/lair/murkhol3", "/bbs/lair/");
    context.command = "INSTALL";
    context.alerts = &alerts;
    Check_Entry_Paths(context, c.program, c.lord_dir);
    if (c.warning.empty()) {
      EXPECT_EQ(alerts.str(), "");
      EXPECT_TRUE(dialogs.Dialogs_Shown().empty());
      continue;
    }
    ASSERT_EQ(dialogs.Dialogs_Shown().size(), 1u) << "a message box, in either form";
    EXPECT_EQ(alerts.str().rfind("murkhol3 INSTALL: MURKHOL3 PATH WARNING: ", 0), 0u)
        << alerts.str();
    EXPECT_NE(alerts.str().find(c.warning), std::string::npos) << alerts.str();
    EXPECT_NE(alerts.str().find("Program:  " + c.program + " LORD Path:  " + c.lord_dir + "\n"),
              std::string::npos)
        << alerts.str();
  }
}

}  // namespace
}  // namespace murk
