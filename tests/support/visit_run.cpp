/*
 * Runs Module_Visit on the fixture's session inside Run_With_Exit_Steps and returns that call's
 * result.
 */
#include "support/visit_run.hpp"

#include "core/exit_steps.hpp"
#include "visit/module_mode.hpp"

namespace murk::test {

int Run_Visit(Visit_Fixture& visit) {
  return Run_With_Exit_Steps(visit.session, [](Session& session) { Module_Visit(session, {}); });
}

}  // namespace murk::test
