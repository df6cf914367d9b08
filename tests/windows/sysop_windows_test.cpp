#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/player_record.hpp"
#include "platform/files.hpp"
#include "standin/lord_dir.hpp"
#include "standin/player_setup.hpp"
#include "text/numbers.hpp"
#include "win_driver.hpp"

// INSTALL, CONFIG and REMOVE in their scripted form as a Windows sysop runs them: MURKHOL3.EXE in
// a module directory of its own beside a LORD directory made by the stand-in, started by
// CreateProcess, the files compared afterwards in Windows' forms (backslashes, drive letters,
// upper case where DOS showed it, CR LF).
namespace murk::test {
namespace {

using namespace std::chrono_literals;

const Child::Environment Instant = {{"MURK_DELAY_SCALE", "0"}};

struct Sysop_Setup {
  Sysop_Setup() : lord_dir(root / "Lord\\"), module_dir(root / "Murk\\") {
    std::filesystem::create_directories(module_dir);
    std::filesystem::copy_file(Built_Programs_Dir() + "MURKHOL3.EXE", module_dir + "MURKHOL3.EXE");
    standin::Create_Lord_Dir(lord_dir, standin::Parse_Lord_Setup("", "players"), {});
  }

  int Run(const std::string& arguments) const {
    Child child(module_dir + "MURKHOL3.EXE " + arguments, Instant);
    return child.Wait(60s).value_or(-1);
  }

  Temp_Dir root{"murk-sysop"};
  const std::string lord_dir;
  const std::string module_dir;
};

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

TEST(Sysop_Exe, Install_Config_And_Remove_Write_Windows_Paths) {
  Sysop_Setup s;
  const std::string third_party_before = Read_File(s.lord_dir + "3RDPARTY.DAT");
  // The module directory in lower case and without its final separator: the same folder.
  std::string module_typed = lower(s.module_dir);
  module_typed.pop_back();
  ASSERT_EQ(s.Run("INSTALL --lord-dir " + lower(s.lord_dir) + " --module-dir " + module_typed +
                  " --sysop \"Sam Sysop\" --sysop-lord-name Sammy --bbs Harbor --visits 4 "
                  "--no-version-data --yes"),
            0);
  const std::string lord = Upper_Copy(s.lord_dir);
  const std::string module = Upper_Copy(s.module_dir);
  EXPECT_EQ(Read_File(s.lord_dir + "3RDPARTY.DAT"),
            third_party_before + module + "MURKHOL3.EXE /N* /G" + Drop_Backslash(lord) +
                "\r\n`!Murkhollow\r\n");
  EXPECT_EQ(Read_File(s.lord_dir + "3RDPARTY.CWI"), third_party_before);
  EXPECT_EQ(Read_File(s.module_dir + "MURKHOL3.DAT"),
            lord + "\r\n" + module + "\r\nSAM SYSOP\r\nSAMMY\r\nHARBOR\r\n4\r\n10\r\n");
  EXPECT_NE(Read_File(s.lord_dir + "LOGNOW.TXT").find("The scoundrel is `#Murkhollow`%!! \r\n"),
            std::string::npos);

  ASSERT_EQ(s.Run("CONFIG --bbs \"New Harbor\" --wishes 3 --yes"), 0);
  EXPECT_EQ(Read_File(s.module_dir + "MURKHOL3.DAT"),
            lord + "\r\n" + module + "\r\nSAM SYSOP\r\nSAMMY\r\nNEW HARBOR\r\n4\r\n3\r\n");

  // A sleeper's OUT file of the module goes, another add-on's stays.
  Replace_File(s.lord_dir + "OUT.3", "is sleeping at `#\"Murkhollow\".\r\nX\r\n");
  Replace_File(s.lord_dir + "OUT.4", "is fishing at `#\"Elsewhere\".\r\nQUIT\r\n");
  ASSERT_EQ(s.Run("REMOVE --yes"), 0);
  EXPECT_EQ(Read_File(s.lord_dir + "3RDPARTY.DAT"), third_party_before);
  EXPECT_EQ(Read_File(s.lord_dir + "3RDPARTY.BAK"),
            third_party_before + module + "MURKHOL3.EXE /N* /G" + Drop_Backslash(lord) +
                "\r\n`!Murkhollow\r\n");
  EXPECT_NE(Read_File(s.lord_dir + "LOGNOW.TXT").find("was destroyed by a forest \r\n"),
            std::string::npos);
  EXPECT_FALSE(File_Exists(s.module_dir + "MURKHOL3.DAT"));
  EXPECT_FALSE(File_Exists(s.lord_dir + "OUT.3"));
  EXPECT_TRUE(File_Exists(s.lord_dir + "OUT.4"));
}

TEST(Sysop_Exe, Install_Refuses_Another_Directory_And_A_Lord_Directory_Without_Lord) {
  Sysop_Setup s;
  std::filesystem::create_directories(s.root / "Other");
  const std::string third_party_before = Read_File(s.lord_dir + "3RDPARTY.DAT");
  const std::string names = " --sysop Sam --sysop-lord-name Sammy --bbs Harbor --yes --module-dir ";
  EXPECT_EQ(s.Run("INSTALL --lord-dir " + s.lord_dir + names + s.root / "Other"), 64);
  EXPECT_EQ(s.Run("INSTALL --lord-dir " + s.root / "Other" + names + s.module_dir), 64);
  EXPECT_EQ(Read_File(s.lord_dir + "3RDPARTY.DAT"), third_party_before);
  EXPECT_FALSE(File_Exists(s.module_dir + "MURKHOL3.DAT"));
}

// Windows passes the command line as the host wrote it: unquoted, a program path with a blank
// reaches the program as two words. The module directory comes from the program file itself.
TEST(Sysop_Exe, The_Module_Directory_Comes_From_The_Program_File_Even_Through_A_Blank) {
  Temp_Dir root("murk-blank");
  const std::string dir = root / "Murk Lair\\";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(Built_Programs_Dir() + "MURKHOL3.EXE", dir + "MURKHOL3.EXE");
  Player_Record record;
  record.set_Real_Name("Tess Tester");
  record.set_Lord_Name("Tess");
  Replace_File(dir + "MURKPLAY.DAT",
               std::string(reinterpret_cast<const char*>(record.Bytes().data()),
                           Player_Record::Record_Size));
  Child report(dir + "MURKHOL3.EXE REPORT", Instant);  // no quotes
  EXPECT_EQ(report.Wait(60s), 0);
  EXPECT_NE(Read_File_If_Present(dir + "MK-USAGE.TXT").value_or("").find("Tess"),
            std::string::npos);
  EXPECT_FALSE(File_Exists(root / "MK-USAGE.TXT"));
}

}  // namespace
}  // namespace murk::test
