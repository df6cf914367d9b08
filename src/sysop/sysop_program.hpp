#pragma once

#include <string>
#include <vector>

#include "platform/signals.hpp"

namespace murk {

struct Sysop_Start {
  std::string command;               // INSTALL, CONFIG or REMOVE, upper-cased
  std::vector<std::string> options;  // the parameters after it
  std::string program_file;          // argv[0]
  std::string program_dir;           // Program_Directory(argv[0])
  double delay_scale = 1.0;          // the dialogs' waits
};

// Runs a sysop command in its full-screen form (dialog boxes on this terminal) or, with --yes,
// in its scripted form; returns the exit code. Errors are reported on standard error once the
// terminal is back as it was, so nothing clears them away.
int Sysop_Main(const Sysop_Start& start, Signal_Watch& signals);

}  // namespace murk
