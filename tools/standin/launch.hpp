#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// How LORD starts a program on a POSIX system (the Windows launcher has its own).
namespace murk::standin {

// Starts a program without a shell. `fds` become its descriptors 0, 1 and 2; descriptors listed
// in `inherit` stay open in it (the caller's socket); `controlling_tty` makes `fds[0]` (a
// pseudo-terminal's slave) its controlling terminal in a session of its own. Throws when the
// program cannot be started.
struct Launch {
  std::vector<std::string> argv;
  int fds[3] = {0, 1, 2};
  std::vector<int> inherit;
  bool controlling_tty = false;
};
pid_t Start_Program(const Launch& launch);
// The exit code, or 128 + the signal that ended it.
int Wait_Program(pid_t pid);

}  // namespace murk::standin
