#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "console/console_screen.hpp"
#include "platform/clock.hpp"
#include "platform/signals.hpp"

namespace murk {

struct Sysop_Start {
  std::string command;               // INSTALL, CONFIG, REMOVE or CHECK, upper-cased
  std::vector<std::string> options;  // the parameters after it
  std::string program_file;          // argv[0]
  std::string program_dir;           // Program_Directory(argv[0])
  std::string share_dir;             // where an installed program's title screen is
  double delay_scale = 1.0;          // the dialogs' waits
  const Clock* clock = nullptr;      // stamps the sysop's log; none: no log
  bool log = true;                   // the sysop has not turned the log off
};

// The full-screen form on `console`: the command, then the end the program gives it in the sysop
// modes, where there is no drop file to write back: a wait of 3.2 seconds in all and the screen
// cleared, which a request to end the program (Ctrl-C, a signal) skips. Errors go to `errors`,
// for standard error once the terminal is back. Returns the exit code.
int Run_Full_Screen(Console_Screen& console, const Sysop_Start& start, Signal_Watch& signals,
                    std::ostream& errors);

// Runs a sysop command in its full-screen form (dialog boxes on this terminal) or, with --yes,
// in its scripted form, or CHECK, which needs neither; returns the exit code. Errors are reported
// on standard error once the terminal is back as it was, so nothing clears them away. What the
// command did, or its error, is noted in the module directory's log.
int Sysop_Main(const Sysop_Start& start, Signal_Watch& signals);

}  // namespace murk
