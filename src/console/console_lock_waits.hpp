#pragma once

#include "common/lock_file.hpp"
#include "console/console_screen.hpp"
#include "platform/signals.hpp"

namespace murk {

// Lock waits of a full-screen program on `console`: a request to end the program (`signals`) ends
// a wait as it ends a wait for a key (Program_End with the console's Interrupted_Exit_Code), and a
// long wait behind another process is told on the screen's bottom row, naming the holder, until the
// wait ends. Nothing goes to standard error meanwhile: that is the screen.
void Watch_Console_Lock_Waits(Lock_Context& locks, Console_Screen& console,
                              const Signal_Watch& signals);

}  // namespace murk
