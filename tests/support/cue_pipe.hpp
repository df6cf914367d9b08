#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

namespace murk::test {

// A pipe two processes (a test and its fork) use to tell each other that one has reached a
// point: Tell writes a byte, Await blocks until one arrives.
struct Cue_Pipe {
  int fds[2];
  Cue_Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Cue_Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  Cue_Pipe(const Cue_Pipe&) = delete;
  Cue_Pipe& operator=(const Cue_Pipe&) = delete;
  void Tell() { (void)!::write(fds[1], "x", 1); }
  void Await() {
    char c;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
  }
};

}  // namespace murk::test
