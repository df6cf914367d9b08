/*
 * Checks how command-line arguments become one Kit_Switches value: the accepted prefixes, letter
 * cases and number ranges, the words passed on in other, and the errors for switches that cannot
 * be used. Each parse starts from its own argument list, so no state carries over between the
 * tests.
 */
#include "core/kit_switches.hpp"

#include <gtest/gtest.h>

namespace murk {
namespace {

TEST(Kit_Switches, Reads_Every_Switch_In_Either_Form_And_Case) {
  const Kit_Switches s = Parse_Kit_Switches({"/N12", "-g/bbs/Lord", "/l", "-H7", "/T45", "/C0",
                                             "/S9", "/B38400", "-mu", "/z", "\\WAKEUP"});
  EXPECT_EQ(s.node, 12);
  EXPECT_EQ(s.game_dir, "/bbs/Lord");  // the directory keeps its case
  EXPECT_TRUE(s.local);
  EXPECT_EQ(s.socket_handle, 7);
  EXPECT_EQ(s.minutes, 45);
  EXPECT_EQ(s.comm_port, 0);
  EXPECT_EQ(s.inactivity_minutes, 9);
  EXPECT_EQ(s.baud, 38400);
  EXPECT_EQ(s.utf8, true);
  EXPECT_TRUE(s.raw_socket);
  EXPECT_EQ(s.other, std::vector<std::string>{"\\WAKEUP"});
  EXPECT_TRUE(s.errors.empty());
  EXPECT_TRUE(Parse_Kit_Switches({"-?"}).help);
  EXPECT_EQ(Parse_Kit_Switches({"/MC"}).utf8, false);
  EXPECT_EQ(Parse_Kit_Switches({"/S0.25"}).inactivity_minutes, 0.25);
  // A Windows socket handle may be any 32-bit number; /X names the test launcher's description.
  EXPECT_EQ(Parse_Kit_Switches({"/H2147483647"}).socket_handle, 2147483647);
  EXPECT_EQ(Parse_Kit_Switches({"-xC:\\LORD\\SOCKET.1"}).socket_description, "C:\\LORD\\SOCKET.1");
}

TEST(Kit_Switches, The_Wake_Up_Word_Is_Passed_On_In_Every_Form) {
  for (const char* word : {"\\WAKEUP", "/WAKEUP", "-WAKEUP", "/wakeup", "-WakeUp"}) {
    const Kit_Switches s = Parse_Kit_Switches({"/N1", "/G/bbs/lord", word});
    EXPECT_TRUE(s.errors.empty()) << word;
    // The word is passed on exactly as typed, with its own prefix and letter case.
    EXPECT_EQ(s.other, std::vector<std::string>{word});
  }
}

TEST(Kit_Switches, A_Switch_That_Cannot_Be_Used_Is_Named) {
  // Several cases lie just outside a range. Handle 2147483648 is one above the largest value
  // accepted in the first test, 1441 minutes is one more than a day has, and /S0 is refused
  // although /S0.25 is accepted.
  for (const char* bad : {"/N", "/Nx", "/N1000", "/G", "/H-1", "/H2147483648", "/T99999", "/S0",
                          "/S-1", "/S1441", "/S1,5", "/MX", "/X", "/Q"}) {
    const Kit_Switches s = Parse_Kit_Switches({bad});
    // This stops the test before errors[0] is read from an empty list.
    ASSERT_EQ(s.errors.size(), 1u) << bad;
    EXPECT_NE(s.errors[0].find(bad), std::string::npos) << s.errors[0];
  }
}

}  // namespace
}  // namespace murk
