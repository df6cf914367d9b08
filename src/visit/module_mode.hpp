#pragma once

#include <string>
#include <vector>

#include "core/kit_switches.hpp"
#include "core/session.hpp"
#include "platform/signals.hpp"

// Module mode: the program as LORD starts it, from the command line to the end of the visit.
namespace murk {

// Reads the door switches, connects to the caller (a socket handed down, or this terminal), runs
// the visit and the exit steps. Returns the exit code; 2 for a command line that cannot start a
// visit. What was wrong with the settings is told the sysop, in the log, never on the caller's
// screen.
int Module_Mode(const std::vector<std::string>& arguments, Paths paths, Signal_Watch& signals,
                const Settings& settings, const std::vector<std::string>& setting_warnings,
                Random& random, const Clock& clock);
// Module mode once the door is up: the drop file and the player's LORD record, the kit's names and
// limits, then the visit.
[[noreturn]] void Module_Visit(Session& session, const Kit_Switches& switches);

}  // namespace murk
