// murkhol3 started with no parameters, as a sysop might at the prompt: the usage screen.
#include <gtest/gtest.h>

#include <string>

#include "support/e2e_driver.hpp"
#include "support/golden_screen.hpp"

namespace murk::test {
namespace {

TEST(Usage_Screen_Test, ShowsTheValidCommandLinesAndWaitsForAKey) {
  E2e_Driver driver(E2e_Driver::Mode::Pty);
  driver.Start(Launch{std::string(MURK_BIN_DIR) + "/murkhol3",
                      {},
                      {{"MURK_DELAY_SCALE", "0"}, {"LC_ALL", "C"}},
                      {}});
  ASSERT_TRUE(driver.Wait_For("  Press any key to carry onward"));
  Expect_Screen_Matches_Golden(driver.Screen(), "usage_screen");

  struct Line {
    const char* text;
    int colour;
  };
  for (const Line& line : {
           Line{"  You are using MURKHOL3.EXE v3.00.", 11},
           Line{"  You can ONLY do that with commands like REPORT!!", 11},
           Line{"  MURKHOL3 ERROR:  Invalid command line usage!", 12},
           Line{"  WARNING:  Do NOT try to run this IGM outside of a LORD Game!!", 12},
           Line{"    Valid Command Lines: ", 10},
           Line{"    Example Usage:", 10},
           Line{"  MURKHOL3 INSTALL - (First time setup/config)", 14},
           Line{"  Press any key to carry onward", 14},
       }) {
    SCOPED_TRACE(line.text);
    std::optional<Vterm_Screen::Position> at = driver.Screen().Find(line.text);
    ASSERT_TRUE(at.has_value());
    const int length = static_cast<int>(std::string(line.text).size());
    for (int column = at->column; column < at->column + length; ++column)
      ASSERT_EQ(driver.Screen().Colour_At(at->row, column), (Vterm_Screen::Colour{line.colour}))
          << "column " << column;
  }

  // Nothing more until the sysop presses a key.
  driver.Read_For(std::chrono::milliseconds(300));
  EXPECT_FALSE(driver.Screen().Contains("Returning you"));
  EXPECT_FALSE(driver.Exited());

  driver.Type("x");
  ASSERT_TRUE(driver.Wait_For("  Returning you to the DOS command line prompt in 3 seconds."));
  std::optional<Vterm_Screen::Position> prompt = driver.Screen().Find("  Press any key");
  std::optional<Vterm_Screen::Position> farewell = driver.Screen().Find("  Returning you");
  ASSERT_TRUE(prompt && farewell);
  // An empty line between them; the key itself is not echoed.
  EXPECT_EQ(farewell->row, prompt->row + 2);
  EXPECT_EQ(driver.Screen().Row_Text(prompt->row + 1), "");
  EXPECT_EQ(driver.Screen().Colour_At(farewell->row, 3), (Vterm_Screen::Colour{14}));
  EXPECT_EQ(driver.Wait_Exit(), 0);
}

// The sysop runs the program from a shell and, while it says goodbye, types the next command:
// the keys stay in the terminal, and the shell reads them once the program has ended.
TEST(Usage_Screen_Test, Keys_Typed_During_The_Closing_Wait_Reach_The_Shell) {
  E2e_Driver driver(E2e_Driver::Mode::Pty);
  driver.Start(Launch{"/bin/sh",
                      {"-c", "\"$0\"; read -r line; echo \"the shell read [$line]\"",
                       std::string(MURK_BIN_DIR) + "/murkhol3"},
                      // Waits of a fifth of their length: long enough to type into.
                      {{"MURK_DELAY_SCALE", "0.2"}, {"LC_ALL", "C"}},
                      {}});
  ASSERT_TRUE(driver.Wait_For("  Press any key to carry onward"));
  driver.Type("x");
  ASSERT_TRUE(driver.Wait_For("  Returning you to the DOS command line prompt in 3 seconds."));
  driver.Type("ls -l\n");
  EXPECT_TRUE(driver.Wait_For("the shell read [ls -l]"));
  EXPECT_EQ(driver.Wait_Exit(), 0);
}

}  // namespace
}  // namespace murk::test
