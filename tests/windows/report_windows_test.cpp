#include <gtest/gtest.h>

#include <filesystem>

#include "common/player_record.hpp"
#include "platform/files.hpp"
#include "support/read_back.hpp"
#include "win_driver.hpp"

// MURKHOL3.EXE REPORT as a sysop on Windows runs it, in the module directory of its program file.
// It shares this program's standard input, which scripts/test-windows makes empty: the report's
// pause after 23 lines then meets the end of the input and the program ends there.
namespace murk::test {
namespace {

using namespace std::chrono_literals;

TEST(Report_Exe, Writes_The_Reports_File_Beside_The_Program_Only_With_A_Database) {
  Temp_Dir dir("murk-report");
  std::filesystem::copy_file(Built_Programs_Dir() + "MURKHOL3.EXE", dir / "MURKHOL3.EXE");
  const Child::Environment instant = {{"MURK_DELAY_SCALE", "0"}};
  {
    Child report(dir / "MURKHOL3.EXE report", instant);
    EXPECT_EQ(report.Wait(60s), 0);
  }
  EXPECT_FALSE(File_Exists(dir / "MK-USAGE.TXT"));

  Player_Record record;
  record.set_Real_Name("Tess Tester");
  record.set_Lord_Name("Tess");
  Replace_File(dir / "MURKPLAY.DAT",
               std::string(reinterpret_cast<const char*>(record.Bytes().data()),
                           Player_Record::Record_Size));
  Child report(dir / "MURKHOL3.EXE REPORT", instant);
  EXPECT_EQ(report.Wait(60s), 0);
  const std::string usage = Read_File_If_Present(dir / "MK-USAGE.TXT").value_or("");
  EXPECT_NE(usage.find("Tess"), std::string::npos) << usage;
  EXPECT_FALSE(File_Exists(dir / "MURKPLAY.DAX"));
}

}  // namespace
}  // namespace murk::test
