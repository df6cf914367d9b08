#pragma once

#include <functional>

#include "support/e2e_driver.hpp"

// Killing the real program in the middle of a step, at an exact point: between two of the
// changes it makes to files. The program is followed with ptrace, system call by system call,
// and killed as soon as its n-th change since the caller's key has been made, so every point
// between two writes of a step can be tried in turn.
namespace murk::test {

enum class Kill_Point {
  At_Change,   // killed right after the n-th change
  At_Prompt,   // the step made fewer changes: killed when it came to wait for the next key
  Ended,       // the step made fewer changes and the program ended
  Not_Traced,  // this machine does not let a test follow its child's system calls
};

// The program must be waiting at a prompt. Attaches to it, calls `type` (the caller's keys),
// then follows it until the `n`-th change to a file (a write into a file; a file created,
// truncated, linked, renamed or removed) has returned, and kills it with SIGKILL there. Output
// keeps being read meanwhile, so the program never stalls on a full terminal.
Kill_Point Kill_After_File_Change(E2e_Driver& driver, int n, const std::function<void()>& type);

}  // namespace murk::test
