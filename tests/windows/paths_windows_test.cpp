#include <gtest/gtest.h>

#include <string>

#include "common/lock_file.hpp"
#include "core/lord_host.hpp"
#include "lair/inn.hpp"
#include "platform/files.hpp"
#include "platform/windows/windows_support.hpp"
#include "support/visit_fixture.hpp"
#include "text/numbers.hpp"
#include "text/program_end.hpp"

// Paths as Windows writes them: either slash, drive letters, and upper case where the module
// writes names the way DOS showed them.
namespace murk {
namespace {

TEST(Windows_Paths, Directories_Names_And_Separators) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
  };
  for (const Case& c : {Case{"C:\\LORD\\PLAYER.DAT", "C:\\LORD\\", "PLAYER.DAT"},
                        Case{"C:/bbs/lord/info.1", "C:/bbs/lord/", "info.1"},
                        Case{"C:PLAYER.DAT", "C:", "PLAYER.DAT"},
                        Case{"\\\\server\\share\\OUT.3", "\\\\server\\share\\", "OUT.3"},
                        Case{"MURKPLAY.DAT", "", "MURKPLAY.DAT"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Directory_Of(c.path), c.directory);
    EXPECT_EQ(Name_Of(c.path), c.name);
  }
  EXPECT_EQ(Add_Backslash("C:\\LORD"), "C:\\LORD\\");
  EXPECT_EQ(Add_Backslash("D:"), "D:");
  EXPECT_EQ(Lock_Name("c:\\Lord\\player.dat"), "c:\\Lord\\PLAYER.DAX");
  EXPECT_EQ(Fold_Name_Case("c:\\doors\\Murk\\murkhol3.exe"), "C:\\DOORS\\MURK\\MURKHOL3.EXE");
}

// The user's temporary directory, moved for a test to the drive's root: the inn sells no room
// when the wake-up line would not fit the 80 characters of an OUT file line.
struct Short_Temporary_Directory {
  Short_Temporary_Directory() { ::SetEnvironmentVariableA("TMP", "C:\\"); }
  ~Short_Temporary_Directory() { ::SetEnvironmentVariableA("TMP", nullptr); }
};

TEST(Windows_Paths, The_Sleepers_Wake_Up_Line_Is_Written_Upper_Cased) {
  Short_Temporary_Directory short_temporary;
  test::Visit_Fixture visit({.players = "[player]\nName = Tess\nReal_Name = Tess Tester\n"
                                        "Gold = 20000\n",
                             .keys = "Y"});
  Session& session = visit.session;
  Load_Info(session);
  session.player = visit.Record_For(0);
  visit.Put_Module_Records({session.player});
  EXPECT_THROW(Stay_The_Night(session), Program_End);

  const std::vector<std::string> out = visit.Lord_Lines("OUT.0");
  ASSERT_EQ(out.size(), 2u);
  const std::string line =
      session.paths.program_dir + "murkhol3 /N* /G" + session.paths.lord_dir + " \\WAKEUP";
  ASSERT_LE(line.size(), 80u);
  EXPECT_EQ(out[1], Fold_Name_Case(line));
  EXPECT_NE(out[1], line);  // the directories were not all capitals to begin with

  session.paths.program_dir = "c:\\doors\\murk\\";
  session.paths.program_file = "c:\\doors\\murk\\murkhol3.exe";
  session.paths.lord_dir = "c:\\Lord\\";
  EXPECT_EQ(Wake_Up_Command(session), "C:\\DOORS\\MURK\\MURKHOL3.EXE /N* /GC:\\LORD\\ \\WAKEUP");
}

// A LORD directory or a program directory with a blank, as Windows allows: LORD would split the
// wake-up line there, so the inn sells no room and charges nothing.
TEST(Windows_Paths, The_Inn_Refuses_A_Room_When_A_Path_Holds_A_Blank_Or_A_Star) {
  Short_Temporary_Directory short_temporary;
  const struct {
    const char* program_dir;
    const char* lord_dir;
  } cases[] = {
      {"C:\\BBS DOORS\\MURK\\", nullptr}, {nullptr, "F:\\MY LORD\\"}, {"C:\\DOORS*\\", nullptr}};
  for (const auto& c : cases) {
    test::Visit_Fixture visit({.players = "[player]\nName = Tess\nReal_Name = Tess Tester\n"
                                          "Gold = 20000\n",
                               .keys = "Y"});
    Session& session = visit.session;
    Load_Info(session);
    session.player = visit.Record_For(0);
    visit.Put_Module_Records({session.player});
    if (c.program_dir) session.paths.program_dir = c.program_dir;
    if (c.lord_dir) session.paths.lord_dir = c.lord_dir;
    SCOPED_TRACE(Wake_Up_Command(session));
    testing::internal::CaptureStderr();
    Stay_The_Night(session);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("holds a blank or a '*'"),
              std::string::npos);
    EXPECT_EQ(session.lord.Gold(), 20000);
    EXPECT_FALSE(File_Exists(visit.lord_dir + "OUT.0"));
  }
}

}  // namespace
}  // namespace murk
