#pragma once

#include <memory>

namespace murk {

bool Is_Terminal(int fd);
// Whether both descriptors lead to one and the same terminal, pipe or file (a BBS's
// pseudo-terminal that carries a node's caller on standard input and output, and its standard
// error too).
bool Same_Stream(int fd, int other_fd);

// What is written to `fd` reaches a screen that takes ANSI escape sequences as commands (colours,
// cursor moves) instead of showing them: every terminal, and anything that is no console (a pipe
// passes the bytes on), on POSIX and on Windows alike; a Windows console only where its
// virtual-terminal processing can be turned on (Windows 10 version 1511 and later). Leaves the
// console's mode as it found it.
bool Takes_Escape_Sequences(int fd);

// Raw mode on a terminal for the object's lifetime: no echo, no line editing, no signals from keys
// (Ctrl-C is a key), no flow control or CR-to-LF translation on input, no post-processing of
// output, reads return as soon as one byte is there. The settings found are put back by the
// destructor. On a descriptor that is no terminal it does nothing.
class Raw_Terminal_Mode {
 public:
  explicit Raw_Terminal_Mode(int fd);
  ~Raw_Terminal_Mode();
  Raw_Terminal_Mode(const Raw_Terminal_Mode&) = delete;
  Raw_Terminal_Mode& operator=(const Raw_Terminal_Mode&) = delete;

  // Raw mode was applied (and will be undone).
  bool Active() const { return saved_ != nullptr; }

 private:
  struct Saved;
  int fd_;
  std::unique_ptr<Saved> saved_;
};

}  // namespace murk
