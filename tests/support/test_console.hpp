#pragma once

#include <array>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/cell_console.hpp"

// The local console in memory, for in-process tests of the dialogs and of the full-screen
// programs: an 80 x 24 screen with windows over it, drawn as the real console draws, and keys
// from a script.
//
//   Test_Console console;
//   console.Type("abc").Press({"Tab", "Enter"});
//   Console_Dialogs dialogs(console);
//   EXPECT_EQ(dialogs.Dialog_Input_Text("Name:", "", "", 20, true), "ABC");
//
// Keys are named as tmux's send-keys names them (Key_Named), so an in-process test and an
// end-to-end test read alike. When the script runs out and the program waits for another key,
// Out_Of_Keys is thrown. "C-c" ends the program as Ctrl-C does on the real console.
namespace murk::test {

// "Tab", "BTab", "Enter", "Escape", "Up", "Down", "Left", "Right", "Home", "End", "BSpace", "DC"
// (Delete), "C-c", "Space", "M-o" (Alt+O), or a single character.
Key Key_Named(std::string_view name);

class Out_Of_Keys : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Test_Console final : public Cell_Console {
 public:
  Test_Console();
  ~Test_Console() override;

  // Keys to come, by name.
  Test_Console& Press(std::initializer_list<std::string_view> names);
  // Characters to come, one key each.
  Test_Console& Type(std::string_view text);
  // Runs at every wait for a key before the key is taken: to look at the screen while a dialog
  // waits.
  void On_Wait(std::function<void()> hook) { on_wait_ = std::move(hook); }
  // Runs at every Door_Delay, with its length: to look at what a pause shows.
  void On_Delay(std::function<void(int)> hook) { on_delay_ = std::move(hook); }

  Key Read_Console_Key() override;
  bool Key_Waiting() override { return !keys_.empty(); }
  void Door_Delay(int milliseconds) override {
    delayed_ms_ += milliseconds;
    if (on_delay_) on_delay_(milliseconds);
  }
  void Error_Tone() override { ++tones_; }

  // One row, trailing blanks stripped; code page 437 bytes as they are.
  std::string Row_Text(int row) const;
  // All rows, each ended by '\n', trailing blanks stripped.
  std::string Text() const;
  int Tones() const { return tones_; }
  int Bells() const { return bells_; }
  long long Delayed_Ms() const { return delayed_ms_; }
  std::size_t Keys_Left() const { return keys_.size(); }

 protected:
  void Bell() override { ++bells_; }

 private:
  std::deque<Key> keys_;
  std::function<void()> on_wait_;
  std::function<void(int)> on_delay_;
  int tones_ = 0;
  int bells_ = 0;
  long long delayed_ms_ = 0;
};

}  // namespace murk::test
