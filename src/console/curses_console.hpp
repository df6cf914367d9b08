#pragma once

#include <memory>
#include <stdexcept>
#include <string_view>

#include "console/console_screen.hpp"
#include "platform/signals.hpp"

namespace murk {

// The console cannot be started: standard input or output is no terminal, the terminal is smaller
// than 80 x 24 or of an unknown type. The message is one line, for standard error.
class Console_Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Console_Options {
  // Every Door_Delay is multiplied by this; 0 makes them instant.
  double delay_scale = 1.0;
  // How long a lone ESC waits for the rest of a sequence before it counts as the Esc key.
  int escape_delay_ms = 250;
};

// The local screen on the terminal of standard input and output, through ncurses and its panels:
// the top left 80 x 24 characters of the terminal, in the 16 PC colours (on a terminal with only
// 8, the bright ones are the bold ones), code page 437 drawn as Unicode in a UTF-8 locale and as
// the bytes themselves otherwise. The terminal is put back as it was when the object goes, however
// the program ends: keep it in a scope that an exception leaves, and report errors on standard
// error after it is gone. Signals come through `signals`, which must outlive the console.
//
//   Signal_Watch signals;
//   Curses_Console console(signals, {.delay_scale = settings.delay_scale});
//   Console_Dialogs dialogs(console);
//   Door_Print(console, "`%Hello");
//   if (dialogs.Dialog_Yes_No(" Question ", "Go on?") == Choice_Yes) ...
class Curses_Console final : public Console_Screen {
 public:
  explicit Curses_Console(Signal_Watch& signals, Console_Options options = {});
  ~Curses_Console() override;
  Curses_Console(const Curses_Console&) = delete;
  Curses_Console& operator=(const Curses_Console&) = delete;

  bool Key_Waiting() override;
  void Door_Delay(int milliseconds) override;

  Key Read_Console_Key() override;
  std::unique_ptr<Console_Window> Open_Window(int column, int row, int width, int height,
                                              Screen_Colour colour) override;
  void Error_Tone() override;

  // Shows what was drawn (every wait does this first).
  void Flush();

  struct Curses;  // the ncurses state; public only for the window type in the source file

 protected:
  void Put_Cell(int column, int row, unsigned char byte, int foreground, int background) override;
  void Scroll_Up(int foreground, int background) override;
  void Bell() override;

 private:
  std::unique_ptr<Curses> curses_;
};

}  // namespace murk
