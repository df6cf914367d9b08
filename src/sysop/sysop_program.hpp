#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "console/console_screen.hpp"
#include "platform/signals.hpp"

namespace murk {

struct Sysop_Start {
  std::string command;               // INSTALL, CONFIG or REMOVE, upper-cased
  std::vector<std::string> options;  // the parameters after it
  std::string program_file;          // argv[0]
  std::string program_dir;           // Program_Directory(argv[0])
  double delay_scale = 1.0;          // the dialogs' waits
};

// The full-screen form on `console`: the command, then the end the program gives it in the sysop
// modes, where there is no drop file to write back: a wait of 3.2 seconds in all and the screen
// cleared, which a request to end the program (Ctrl-C, a signal) skips. Errors go to `errors`,
// for standard error once the terminal is back. Returns the exit code.
int Run_Full_Screen(Console_Screen& console, const Sysop_Start& start, Signal_Watch& signals,
                    std::ostream& errors);

// Runs a sysop command in its full-screen form (dialog boxes on this terminal) or, with --yes,
// in its scripted form; returns the exit code. Errors are reported on standard error once the
// terminal is back as it was, so nothing clears them away.
int Sysop_Main(const Sysop_Start& start, Signal_Watch& signals);

}  // namespace murk
