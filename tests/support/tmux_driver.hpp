#pragma once

// Runs a full-screen program on a real terminal: a detached tmux session of its own (its own
// server, on a socket in a temporary directory), 80 x 24 (what xterm and PuTTY open at) unless
// told otherwise, with the test's environment plus Launch::environment and, when given, its
// working directory. Keys go in by tmux's names; the screen comes back as text, or as the colours
// of each cell.
//
//   Tmux_Session tmux({.program = bin + "/murkedit", .working_directory = dir.Path()});
//   ASSERT_TRUE(tmux.Wait_For("Record Number: 1"));
//   tmux.Send_Keys({"2"});
//   ASSERT_TRUE(tmux.Wait_For("Enter LORD Name for player"));
//   tmux.Type("Newname");
//   tmux.Send_Keys({"Tab", "Enter"});       // or {"M-o"} for Alt+O
//   EXPECT_EQ(tmux.Wait_Exit(), 0);
//
// Key names: Tab, BTab (Shift+Tab), Enter, Escape, Up, Down, Left, Right, Home, End, BSpace, DC
// (Delete), C-c, M-o (Alt+O), a single character. After Escape wait for the screen to change
// before the next key, or the two may arrive together as an Alt key. Wait_For polls the screen
// until the text shows or the deadline passes (then the test fails with the screen in the
// message). The pane stays after the program ends, so its last screen (what it printed once the
// terminal was put back) can still be read, and Wait_Exit gives its exit code. LSAN_OPTIONS gets
// tests/lsan.supp, which knows the one block the panel library never frees.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/e2e_driver.hpp"

namespace murk::test {

struct Tmux_Options {
  int columns = 80;
  int rows = 24;
};

class Tmux_Session {
 public:
  explicit Tmux_Session(const Launch& launch, Tmux_Options options = {});
  // Ends the session and its server; the program gets SIGHUP if it still runs.
  ~Tmux_Session();
  Tmux_Session(const Tmux_Session&) = delete;
  Tmux_Session& operator=(const Tmux_Session&) = delete;

  void Send_Keys(std::initializer_list<std::string_view> names);
  // Characters typed as they are.
  void Type(std::string_view text);

  bool Wait_For(std::string_view text,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until `done` holds for the screen's text; `what` names it in the failure message.
  bool Wait_Until(const std::function<bool(const std::string&)>& done, std::string_view what,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // The rows of the screen, each ended by '\n', trailing blanks stripped (UTF-8).
  std::string Screen() const;
  // One line per row: the PC colours of its cells as runs, "foreground/background*count"
  // ("15/1*30 0/7*12"); bold or bright foregrounds as 8..15.
  std::string Screen_Colours() const;

  // The program's process, for sending it signals; -1 once it has ended.
  pid_t Pid() const;
  // The exit code, or 128 + the signal that ended it; on timeout the test fails and nothing comes
  // back.
  std::optional<int> Wait_Exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  std::string tmux(const std::vector<std::string>& arguments, bool check = true) const;
  std::string capture(bool colours) const;

  std::string directory_;
  std::string socket_;
  std::string status_file_;
  Tmux_Options options_;
};

}  // namespace murk::test
