#pragma once

#include <functional>

#include "core/session.hpp"

// How every mode of the program ends.
namespace murk {

// Runs one mode and then the program's exit steps (Exit_Farewell, then Host_Exit), however the
// mode ends: normally, through End_Program, a lost connection, a signal or a failed file
// operation. Returns the exit code: 0, or the run-time error number of a failed file operation.
int Run_With_Exit_Steps(Session& session, const std::function<void(Session&)>& mode);
void Exit_Farewell(Session& session);

}  // namespace murk
