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

}  // namespace
}  // namespace murk
