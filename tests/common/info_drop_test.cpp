#include "common/info_drop.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.hpp"

namespace murk {
namespace {

std::string lines(const std::vector<std::string>& text) {
  return Join_Lines(text);
}

TEST(Info_Drop, A_File_As_Lord_Writes_It_Comes_Back_Unchanged) {
  const std::string written =
      lines({"7", "3", "RIP NO", "FAIRY YES", "42", "Sir Bob", "Bob", "Smith", "1", "38400", "5",
             "FOSSIL", "REGISTERED", "CLEAN MODE OFF"});
  Info_Drop info = Parse_Info_Drop(written);
  EXPECT_EQ(info.PlayNum, 7);
  EXPECT_TRUE(info.Fairy);
  EXPECT_FALSE(info.Rip);
  EXPECT_EQ(info.Minutes_Left, 42);
  EXPECT_EQ(info.Comm_Handle, 5);
  EXPECT_TRUE(info.Registered);
  EXPECT_FALSE(info.Clean_Mode);
  // Comparing the whole text also covers the lines that have no check of their own above, such as
  // the names and FOSSIL.
  EXPECT_EQ(Format_Info_Drop(info, 42), written);
}

TEST(Info_Drop, Edge_Cases_Read_And_Written_Back) {
  struct Case {
    const char* what;
    std::vector<std::string> in;
    std::vector<std::string> out;  // all 14 lines written back (minutes as read)
  };
  // A failed number becomes -1 cut to its field's width: "abc" gives 255 in eight bits, "lots"
  // gives 65535 in sixteen, and "x" stays -1. 99999999999 is beyond 32 bits, so it fails too. A
  // yes counts with other words around it, as in "rip yes please". Texts keep their beginning:
  // INTERNAL-X is cut to eight characters.
  const std::vector<Case> cases = {
      // An empty number line is a number that does not parse.
      {"a short file: missing lines empty, clean mode on",
       {"2", "3", "RIP NO"},
       {"2", "3", "RIP NO", "FAIRY NO", "65535", "", "", "", "-1", "-1", "-1", "", "",
        "CLEAN MODE ON"}},
      {"lower-case yes sets the flag and is written in capitals",
       {"2", "3", "rip yes please", "fairy: yes", "9"},
       {"2", "3", "RIP YES", "FAIRY YES", "9", "", "", "", "-1", "-1", "-1", "", "",
        "CLEAN MODE ON"}},
      {"line 11 a baud rate, as LORD writes it",
       {"0", "3", "RIP NO", "FAIRY NO", "10", "Al", "Al", "B", "2", "19200", "38400", "FOSSIL",
        "UNREGISTERED", "clean mode off"},
       {"0", "3", "RIP NO", "FAIRY NO", "10", "Al", "Al", "B", "2", "19200", "38400", "FOSSIL",
        "UNREGISTERED", "CLEAN MODE OFF"}},
      {"numbers that do not parse read as -1 in their field's width",
       {"abc", "3", "RIP NO", "FAIRY NO", "lots", "", "", "", "x", "", "99999999999"},
       {"255", "3", "RIP NO", "FAIRY NO", "65535", "", "", "", "-1", "-1", "-1", "", "",
        "CLEAN MODE ON"}},
      {"long texts are cut to what the kit holds",
       {"1", "RIP", "RIP NO", "FAIRY NO", "5", std::string(60, 'n'), std::string(25, 'f'),
        std::string(25, 'l'), "0", "0", "0", "INTERNAL-X", "REGISTERED"},
       {"1", "RI", "RIP NO", "FAIRY NO", "5", std::string(50, 'n'), std::string(20, 'f'),
        std::string(20, 'l'), "0", "0", "0", "INTERNAL", "REGISTERED", "CLEAN MODE ON"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Info_Drop info = Parse_Info_Drop(lines(c.in));
    EXPECT_EQ(Split_Lines(Format_Info_Drop(info, info.Minutes_Left)), c.out);
  }
}

}  // namespace
}  // namespace murk
