#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.hpp"
#include "support/old_database.hpp"
#include "win_driver.hpp"

// CONVMURK.EXE as a sysop on Windows runs it: in the directory of its program file, whatever
// the current directory, from a script (no pauses).
namespace murk::test {
namespace {

using namespace std::chrono_literals;

TEST(Convmurk_Exe, Converts_The_Old_Database_Beside_It_And_Says_When_It_Is_Missing) {
  Temp_Dir dir("murk-conv");
  std::filesystem::copy_file(Built_Programs_Dir() + "CONVMURK.EXE", dir / "CONVMURK.EXE");

  {
    Child missing(dir / "CONVMURK.EXE", {});
    EXPECT_EQ(missing.Wait(60s), 1);
  }
  EXPECT_FALSE(File_Exists(dir / "MURKPLAY.DAT"));

  const std::vector<Old_Player_Record> old = Old_Records(45);
  Replace_File(dir / "MK27PLAY.DAT", Old_Database_Bytes(old));
  Replace_File(dir / "MURKPLAY.DAT", "the database before");
  Child convert(dir / "CONVMURK.EXE", {});
  EXPECT_EQ(convert.Wait(60s), 0);
  EXPECT_EQ(Read_File(dir / "MURKPLAY.DAT"), Expected_Database_Bytes(old));
  EXPECT_EQ(Read_File(dir / "MURKPLAY.OLD"), "the database before");
  EXPECT_EQ(Read_File(dir / "MK27PLAY.DAT"), Old_Database_Bytes(old));
  EXPECT_FALSE(File_Exists(dir / "MURKPLAY.DAX"));
}

}  // namespace
}  // namespace murk::test
