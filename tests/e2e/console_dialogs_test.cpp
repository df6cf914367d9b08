// The console's dialogs on a real terminal: a small test program (tests/programs/dialog_probe)
// run under tmux opens them and prints what they returned once the terminal is put back.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "support/golden_screen.hpp"
#include "support/tmux_driver.hpp"

namespace murk::test {
namespace {

// Types keys into dialogs running under tmux, then checks the screen, the printed results and the
// exit code. The probe's arguments list the boxes to open in turn, and probe and probe_in_shell
// turn such a list into a Launch, the second adding a comparison of the terminal's settings. The
// tests wait for a text that shows a box is up before they send it keys, and read results only
// after the last box has closed.
const std::string Probe = std::string(MURK_BIN_DIR) + "/dialog_probe";
// LC_ALL overrides the other locale variables, so the screens do not depend on the locale of the
// machine that runs the tests.
const std::vector<std::pair<std::string, std::string>> Utf8 = {{"LC_ALL", "C.UTF-8"}};

Launch probe(std::vector<std::string> arguments) {
  return Launch{Probe, std::move(arguments), Utf8, {}};
}

// The probe in a shell that tells afterwards whether the terminal's settings came back.
Launch probe_in_shell(std::vector<std::string> arguments) {
  // With -c the shell takes the word after the script as $0 and the rest as "$@", so the probe's
  // arguments need no quoting of their own. stty -g prints all settings as one string that can be
  // compared. The exit code is saved at once because the next command would overwrite $?.
  std::vector<std::string> shell = {
      "-c",
      "before=$(stty -g); \"$0\" \"$@\"; code=$?; "
      "if [ \"$(stty -g)\" = \"$before\" ]; then r=yes; else r=no; fi; "
      "echo \"exit=$code restored=$r\"",
      Probe};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  return Launch{"/bin/sh", shell, Utf8, {}};
}

TEST(Console_Dialogs_E2e, Golden_Screens_Of_Each_Kind_Of_Box) {
  const struct {
    // Names both the trace and the golden screen, so renaming a case means renaming its golden
    // screen.
    const char* name;
    std::vector<std::string> arguments;
    const char* shown;  // on the screen once the box is up
    std::initializer_list<std::string_view> keys_first;
    std::string typed;
    std::initializer_list<std::string_view> keys_to_close;
    const char* result;
  } cases[] = {
      {"console_message",
       {"message", " MURKHOL3 INSTALL SUCCESS: ", "Murkhollow IGM Install Completed"},
       "Install Completed",
       {},
       "",
       {"Enter"},
       "message: closed"},
      {"console_yes_no",
       {"yes-no",
        " VERSION DATA USAGE: ", "Include version data in the 3RDPARTY.DAT IGM entry line?"},
       "entry line?",
       {"Tab"},  // the focus on No
       "",
       {"M-y"},
       "yes-no: 1"},
      {"console_ok_cancel",
       {"ok-cancel", " M.U.R.K. Install: ", "Okay to install Murkhollow v3.00 IGM?"},
       "v3.00 IGM?",
       {},
       "",
       {"Escape"},
       "ok-cancel: 2"},
      {"console_input_text",
       {"text", "Enter path to LORD directory:", "", "", "79", "1"},
       "LORD directory:",
       {},
       "/bbs/lord",
       {"Enter"},
       "text: [/bbs/lord]"},
      {"console_input_number",
       {"number", "Max Visits per Day allowed (MAX(10)", " Enter Number ", "10", "1", "10"},
       "(MAX(10)",
       {},
       "",
       {"Down", "Enter"},
       "number: 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux_Session tmux(probe(c.arguments));
    ASSERT_TRUE(tmux.Wait_For(c.shown));
    if (c.keys_first.size() > 0) tmux.Send_Keys(c.keys_first);
    if (!c.typed.empty()) {
      tmux.Type(c.typed);
      // The typed text has to be on the screen before the picture is taken, or the golden screen
      // could show a half-filled field.
      ASSERT_TRUE(tmux.Wait_For(c.typed));
    }
    // The colours settle with the text: wait for the same screen twice in a row.
    std::string screen, colours = tmux.Screen_Colours();
    ASSERT_TRUE(tmux.Wait_Until(
        [&](const std::string& now) {
          // Text and colours come from two separate reads, and a redraw between them could pair
          // old text with new colours. Both must therefore equal the previous look; the first look
          // has only an empty screen to compare with, so at least two are needed.
          const std::string now_colours = tmux.Screen_Colours();
          const bool steady = now == screen && now_colours == colours;
          screen = now;
          colours = now_colours;
          return steady;
        },
        "steady screen"));
    Expect_Screen_Matches_Golden(Golden_Of(screen, colours), c.name);
    // The keys also show how a box answers: M-y gives 1 although Tab has moved the focus to No,
    // and Down takes the number from 10 to 9 before Enter accepts it.
    tmux.Send_Keys(c.keys_to_close);
    ASSERT_TRUE(tmux.Wait_For(c.result));
    EXPECT_EQ(tmux.Wait_Exit(), 0);
  }
}

TEST(Console_Dialogs_E2e, Keys_Arrive_As_The_Terminal_Sends_Them) {
  // Each "key" reads one key, and twelve of them match the eleven keys sent together plus the lone
  // Escape, after which the probe ends by itself.
  Tmux_Session tmux(
      probe({"key", "key", "key", "key", "key", "key", "key", "key", "key", "key", "key", "key"}));
  ASSERT_TRUE(tmux.Wait_For("Corner"));
  // Alt+letter comes as ESC and the letter; a lone Esc after the terminal's escape-key delay.
  tmux.Send_Keys({"BTab", "M-o", "M-C", "Up", "Left", "Home", "End", "DC", "BSpace", "Tab", "x"});
  // Sent last and apart, since an Escape with another key close behind it would be read as Alt
  // with that key.
  tmux.Send_Keys({"Escape"});
  ASSERT_TRUE(tmux.Wait_For("key: Escape"));
  // One unbroken text checks the order as well, and would not be found if a key were lost, doubled
  // or split in two.
  EXPECT_NE(tmux.Screen().find("key: BTab\nkey: M-o\nkey: M-C\nkey: Up\nkey: Left\nkey: Home\n"
                               "key: End\nkey: DC\nkey: BSpace\nkey: Tab\nkey: 'x'\nkey: Escape\n"),
            std::string::npos)
      << tmux.Screen();
  EXPECT_EQ(tmux.Wait_Exit(), 0);
}

TEST(Console_Dialogs_E2e, A_Closed_Box_Leaves_The_Screen_As_It_Was) {
  // The first "key" holds the probe still while the bare screen is recorded, and the last one
  // keeps it running after the box closes, so the screen can be compared before the terminal is
  // put back.
  Tmux_Session tmux(probe({"key", "number", "How many?", " Number ", "5", "1", "10", "key"}));
  ASSERT_TRUE(tmux.Wait_For("Corner"));
  const std::string before = tmux.Screen();
  const std::string before_colours = tmux.Screen_Colours();
  tmux.Type("x");
  ASSERT_TRUE(tmux.Wait_For("How many?"));
  // A refused number puts a second box over the first; both go.
  tmux.Type("0");
  tmux.Send_Keys({"Enter"});
  ASSERT_TRUE(tmux.Wait_For("Error value must be in the range 1 to 10"));
  tmux.Send_Keys({"Enter"});
  // Waits until the message box's title is gone, so that the next key goes to the number box
  // beneath it.
  ASSERT_TRUE(tmux.Wait_Until(
      [](const std::string& screen) { return screen.find("Validation") == std::string::npos; },
      "message box gone"));
  tmux.Send_Keys({"M-c"});
  ASSERT_TRUE(tmux.Wait_Until([&](const std::string& screen) { return screen == before; },
                              "screen as before the box"));
  EXPECT_EQ(tmux.Screen_Colours(), before_colours);
  tmux.Type("q");
  // The box began with 5, so this also shows that the refused entry was not kept.
  ASSERT_TRUE(tmux.Wait_For("number: 5"));
  EXPECT_EQ(tmux.Wait_Exit(), 0);
}

// The probe's process, the only child of the shell around it.
pid_t only_child(pid_t parent) {
  // Linux lists a thread's children here, and a process's main thread has the same number as the
  // process.
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                         "/children");
  // Stays -1 if nothing can be read. The caller must check for that before it sends a signal,
  // because kill with -1 reaches every process the user may signal.
  pid_t child = -1;
  children >> child;
  return child;
}

TEST(Console_Dialogs_E2e, Every_Way_Out_Puts_The_Terminal_Back) {
  const struct {
    const char* what;
    int signal_number;  // 0: Ctrl-C typed
  } cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"Ctrl-C", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The first box is answered and the second is left open with text in it, so each way out
    // strikes in the middle of a dialog.
    Tmux_Session tmux(
        probe_in_shell({"yes-no", " Q ", "Leave?", "text", "Name:", "", "", "20", "0"}));
    ASSERT_TRUE(tmux.Wait_For("Leave?"));
    tmux.Send_Keys({"Enter"});
    ASSERT_TRUE(tmux.Wait_For("Name:"));
    tmux.Type("abc");
    ASSERT_TRUE(tmux.Wait_For("Name: abc"));
    if (c.signal_number == 0) {
      tmux.Send_Keys({"C-c"});
    } else {
      // The signal goes to the probe and not to the shell around it, which has to live on to
      // report the code and the settings.
      const pid_t pid = only_child(tmux.Pid());
      ASSERT_GT(pid, 0);
      ASSERT_EQ(::kill(pid, c.signal_number), 0);
    }
    // A shell reports death by a signal as 128 plus its number, 143 for SIGTERM. Code 1 therefore
    // shows that the probe ended through its own exit.
    ASSERT_TRUE(tmux.Wait_For("exit=1 restored=yes"));
    // The answer given before the interruption is still printed, followed by the line for the
    // early end.
    EXPECT_NE(tmux.Screen().find("yes-no: 1\nended: 1\n"), std::string::npos) << tmux.Screen();
  }
  // The normal end too.
  Tmux_Session tmux(probe_in_shell({"message", "", "Bye"}));
  ASSERT_TRUE(tmux.Wait_For("Bye"));
  tmux.Send_Keys({"M-o"});
  ASSERT_TRUE(tmux.Wait_For("exit=0 restored=yes"));
}

TEST(Console_Dialogs_E2e, A_Terminal_It_Cannot_Use_Is_Refused_In_One_Line) {
  const struct {
    std::string shell_command;
    // The two small sizes each fall short in one direction by one, so width and height are tested
    // apart.
    Tmux_Options size;
    const char* error;
  } cases[] = {
      {"\"$0\" key </dev/null", {}, "dialog_probe: standard input is no terminal"},
      {"\"$0\" key >/dev/null", {}, "dialog_probe: standard output is no terminal"},
      {"\"$0\" key",
       {79, 24},
       "dialog_probe: the terminal is 79 x 24 characters; it must be at least 80 x 24"},
      {"\"$0\" key",
       {80, 23},
       "dialog_probe: the terminal is 80 x 23 characters; it must be at least 80 x 24"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    Tmux_Session tmux(
        Launch{"/bin/sh", {"-c", c.shell_command + "; echo \"exit=$?\"", Probe}, Utf8, {}}, c.size);
    ASSERT_TRUE(tmux.Wait_For("exit=1"));
    // Position 0 means that nothing was drawn before the error. The longest message has 77
    // characters, so it fits on one row even in the 79-column terminal.
    EXPECT_EQ(tmux.Screen().find(c.error), 0u) << tmux.Screen();
  }
}

}  // namespace
}  // namespace murk::test
