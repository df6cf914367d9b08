#pragma once

#include <iosfwd>
#include <string_view>

#include "text/terminal.hpp"

namespace murk {

// The scripted form's screen: what a command writes goes out as plain lines, without colours or
// cursor moves, and its waits take no time, since nobody watches a script run. It reads no keys.
// Control characters other than the line end are left out: a text read from a file (an OUT
// file's line) must not drive the terminal the script's output may go to.
class Plain_Output final : public Terminal {
 public:
  explicit Plain_Output(std::ostream& out) : out_(out) {}

  void Write(std::string_view text) override;
  void Foreground(int colour) override { foreground_ = colour; }
  void Background(int colour) override { background_ = colour; }
  int Current_Foreground() const override { return foreground_; }
  int Current_Background() const override { return background_; }
  void Go_To(int, int) override {}
  int Column() const override { return 1; }
  int Row() const override { return 1; }
  void Clear_Screen() override {}
  void Clear_To_End_Of_Line() override {}
  char Read_Key() override;
  bool Key_Waiting() override { return false; }
  void Door_Delay(int) override {}
  void Redraw_Status_Line() override {}

 private:
  std::ostream& out_;
  int foreground_ = 7;
  int background_ = 0;
};

}  // namespace murk
