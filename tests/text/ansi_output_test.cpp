/*
 * Compares the exact bytes Ansi_Output hands back from Take with what each colour form should
 * send, and checks that its screen model ends in the same state in every form. A second output
 * fixed to the Named form gives the model's reference, so the None form is checked though it sends
 * nothing.
 */
#include "text/ansi_output.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace murk {
namespace {

using Colours = Ansi_Output::Colours;

// The bytes each form sends for the same calls; the screen model follows all of them alike.
TEST(Ansi_Output, Sends_Each_Form_Of_The_Colours_And_Follows_Them_All) {
  const struct {
    const char* what;
    std::function<void(Ansi_Output&)> calls;
    // Spells out both colours after the reset, so grey on black is 0;37;40, where the terminal
    // form sends a bare 0. Foreground 14 is 8 + 6: bright, then 33 in ANSI order.
    const char* named;     // a caller's terminal
    const char* terminal;  // the sysop's console
  } cases[] = {
      {"a bright colour", [](Ansi_Output& o) { o.Foreground(14); }, "\x1b[0;1;33;40m",
       "\x1b[0;1;33m"},
      {"back to grey on black",
       [](Ansi_Output& o) {
         o.Foreground(12);
         o.Foreground(7);
       },
       "\x1b[0;1;31;40m\x1b[0;37;40m", "\x1b[0;1;31m\x1b[0m"},
      {"a background", [](Ansi_Output& o) { o.Background(1); }, "\x1b[0;37;44m", "\x1b[0;37;44m"},
      {"blinking", [](Ansi_Output& o) { o.Foreground(16 + 4); }, "\x1b[0;5;31;40m", "\x1b[0;5;31m"},
      {"no change, and colours out of range",
       [](Ansi_Output& o) {
         // 7 is already the starting colour, so nothing is sent.
         o.Foreground(7);
         o.Foreground(32);
         o.Background(8);
       },
       "", ""},
      {"both colours at once", [](Ansi_Output& o) { o.Set_Colours(10, 4); }, "\x1b[0;1;32;41m",
       "\x1b[0;1;32;41m"},
      {"a move held to the screen",
       [](Ansi_Output& o) {
         // Column 0 rises to 1 and row 99 drops to 25; the sequence puts the row first.
         o.Go_To(0, 99);
         o.Clear_To_End_Of_Line();
       },
       "\x1b[25;1H\x1b[K", "\x1b[25;1H\x1b[K"},
      {"a clear on black",
       [](Ansi_Output& o) {
         // Take discards the blue's own bytes but not the colour, so the clear must first return
         // to black.
         o.Background(1);
         o.Take();
         o.Clear_Screen();
       },
       "\x1b[0;37;40m\x1b[2J\x1b[H", "\x1b[0m\x1b[2J\x1b[H"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [colours, expected] :
         {std::pair{Colours::Named, c.named}, std::pair{Colours::Terminal, c.terminal},
          std::pair{Colours::None, ""}}) {
      Ansi_Output output({.colours = colours});
      Ansi_Output named({.colours = Colours::Named});
      c.calls(output);
      c.calls(named);
      EXPECT_EQ(output.Take(), expected);
      EXPECT_EQ(output.Screen().Foreground(), named.Screen().Foreground());
      EXPECT_EQ(output.Screen().Background(), named.Screen().Background());
      EXPECT_EQ(output.Screen().Row(), named.Screen().Row());
    }
  }
}

TEST(Ansi_Output, Translates_Text_To_Utf8_On_Request_And_Nothing_Else) {
  Ansi_Output utf8({.utf8 = true});
  utf8.Text("\xFE ok");
  // These bytes are UTF-8 already; only Text turns the code page's 0xFE into three bytes.
  utf8.Untranslated("/bbs/\xC3\xA9");
  EXPECT_EQ(utf8.Take(), "\xE2\x96\xA0 ok/bbs/\xC3\xA9");
  EXPECT_FALSE(utf8.Pending());
  Ansi_Output plain({});
  plain.Text("\xFE ok");
  EXPECT_EQ(plain.Take(), "\xFE ok");
  EXPECT_EQ(plain.Screen().Row_Text(1), "\xFE ok");
}

}  // namespace
}  // namespace murk
