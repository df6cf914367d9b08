#pragma once

#include <functional>

#include "core/kit_switches.hpp"
#include "core/session.hpp"

namespace murk {

// The whole program: dispatch on the first parameter, the mode, and the exit steps.
int Program_Main(int argc, char** argv);

// Runs one mode and then the program's exit steps (Exit_Farewell, then Host_Exit), however the
// mode ends: normally, through End_Program, a lost connection, a signal or a failed file
// operation. Returns the exit code: 0, or the run-time error number of a failed file operation.
int Run_With_Exit_Steps(Session& session, const std::function<void(Session&)>& mode);
// Module mode once the door is up: the drop file and the player's LORD record, the kit's names and
// limits, then the visit.
[[noreturn]] void Module_Visit(Session& session, const Kit_Switches& switches);
void Exit_Farewell(Session& session);

}  // namespace murk
