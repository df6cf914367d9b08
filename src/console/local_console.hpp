#pragma once

#include <memory>
#include <stdexcept>

#include "console/console_screen.hpp"
#include "platform/signals.hpp"

namespace murk {

// The console cannot be started: standard input or output is no terminal (no console), the
// terminal is smaller than 80 x 24 or of an unknown type. The message is one line, for standard
// error.
class Console_Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Console_Options {
  // Every Door_Delay is multiplied by this; 0 makes them instant.
  double delay_scale = 1.0;
  // How long a lone ESC waits for the rest of a sequence before it counts as the Esc key (where
  // keys arrive as a terminal's bytes).
  int escape_delay_ms = 250;
};

// The sysop's local screen on the terminal of standard input and output, in the 16 PC colours
// with the PC's characters, over everything the terminal showed before: on Linux through ncurses
// and its panels (the top left 80 x 24 characters of the terminal; on a terminal with only 8
// colours the bright ones are the bold ones; code page 437 drawn as Unicode in a UTF-8 locale and
// as the bytes themselves otherwise), on Windows through the console's own calls (a screen buffer
// of its own, drawn cell by cell, no escape sequences, so any console takes it). The terminal or
// console is put back as it was when the object goes, however the program ends: keep it in a
// scope that an exception leaves, and report errors on standard error after it is gone. Signals
// (the console's events on Windows) come through `signals`, which must outlive the console.
//
//   Signal_Watch signals;
//   std::unique_ptr<Console_Screen> console =
//       Open_Local_Console(signals, {.delay_scale = settings.delay_scale});
//   Console_Dialogs dialogs(*console);
//   Door_Print(*console, "`%Hello");
//   if (dialogs.Dialog_Yes_No(" Question ", "Go on?") == Choice_Yes) ...
//
// Throws Console_Error when it cannot start.
std::unique_ptr<Console_Screen> Open_Local_Console(Signal_Watch& signals,
                                                   Console_Options options = {});

}  // namespace murk
