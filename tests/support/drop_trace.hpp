#pragma once

#include <sys/types.h>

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

// Follows the program from its very first system call, from one wait to the next: a wait for the
// caller's key, or a pause (Door_Delay, a poll() of a few seconds at most; run the program with a
// small MURK_DELAY_SCALE above 0, or its pauses never reach the kernel). At each the program is
// held, with its output read, for the test to look at it and at the files, to type, or to drop
// the line; a held wait goes on when Next is called again. Only the waits (and the program's end)
// stop the program, by a seccomp filter, so it runs at nearly full speed. The filter stays with
// the program, so it is followed to its end (Run_To_End), never let go.
//
//   Wait_Follower follow;
//   game.before_exec = [&](pid_t pid) { follow.Hold(pid); };
//   game.seccomp_filter = Wait_Follower::Filter();
//   game.Run(driver, ...);
//   while (follow.Next(driver) == Wait_Follower::Stop::Pause) ...
class Wait_Follower {
 public:
  enum class Stop {
    Key_Wait,    // the program waits for the caller's key
    Pause,       // the program begins a pause
    Ended,       // the program ended (or was let go)
    Not_Traced,  // this machine does not let a test follow its child's system calls
  };

  Wait_Follower() = default;
  ~Wait_Follower();
  Wait_Follower(const Wait_Follower&) = delete;
  Wait_Follower& operator=(const Wait_Follower&) = delete;

  // For Launch::seccomp_filter: the waits and the end of the program go to the follower.
  static const sock_fprog* Filter();
  // For Launch::before_exec: takes hold of the child before it runs the program.
  void Hold(pid_t pid);
  // Lets the program run to its next wait; its output is read meanwhile.
  Stop Next(E2e_Driver& driver);
  // Lets the program run on through all its waits until it ends.
  void Run_To_End(E2e_Driver& driver);

 private:
  pid_t pid_ = -1;
  bool traced_ = false;
  bool held_ = false;  // stopped at a wait (or at its end), not yet let go on
};

}  // namespace murk::test
