#pragma once

#include <string>
#include <vector>

#include "support/board_users.hpp"

// A program run the way a setup script runs it: no terminal at all, standard input /dev/null, its
// two outputs and exit code read afterwards.
namespace murk::test {

struct Script_Run {
  int code = -1;
  std::string out;
  std::string err;
};

// `program` with `arguments` in `directory`, as `user` when one is given (as this process
// otherwise). The environment is the test's own: the waits are not made instant, a script must not
// sit through them.
Script_Run Run_Script(const std::string& directory, const std::string& program,
                      const std::vector<std::string>& arguments, const Board_User* user = nullptr);

}  // namespace murk::test
