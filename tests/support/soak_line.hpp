#pragma once

// One caller's line to a real program on a pseudo-terminal, for tests that run many callers at
// once (one thread each). What the program sends is read as a stream of text with the terminal
// control sequences taken out, and the caller waits for texts in that stream: a text counts once,
// where it comes, so a prompt shown again is a new prompt, and an old one still on a screen never
// answers a wait. Waits block in poll() until output comes; nothing spins.
//
//   Caller_Line line;
//   line.Start({.program = "/bbs/murk/murkhol3", .arguments = {"/N3", "/G/bbs/lord"}});
//   line.Advance({"Enter_IGM:"});  // answers every MORE prompt on the way
//   line.Type("A");
//   int status = line.Finish();

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/e2e_driver.hpp"

namespace murk::test::soak {

// A caller that could not go on: a wait timed out, or the program ended before the text came.
class Line_Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Caller_Line {
 public:
  Caller_Line() = default;
  // Kills what is left of the program's process group.
  ~Caller_Line();
  Caller_Line(const Caller_Line&) = delete;
  Caller_Line& operator=(const Caller_Line&) = delete;

  // Starts the program with stdin, stdout and stderr on a new 80 x 25 pseudo-terminal that is its
  // controlling terminal, as a BBS runs a door. The environment is ours plus launch.environment.
  void Start(const Launch& launch);

  struct Seen {
    int index;           // which of the texts came
    std::string before;  // the stream from the previous wait's end up to that text, MOREs and all
  };
  // Waits for the first of `texts` to come, answering with a blank each MORE prompt that comes
  // before it (MORE prompts discard type-ahead, so each gets its key only once it is shown).
  // Throws Line_Error on timeout or when the program's output ends first.
  Seen Advance(std::initializer_list<std::string_view> texts,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Keys as a caller types them; "\r" is Enter.
  void Type(std::string_view keys);
  // Answers MORE prompts until the program ends; its exit status (128 + signal when killed).
  int Finish(std::chrono::milliseconds timeout = std::chrono::seconds(30));

  // The last `length` characters of the text stream, for failure messages.
  std::string Tail(std::size_t length = 1200) const;

 private:
  // Reads what has come, waiting until `deadline` for something; false once the output ended and
  // the program exited.
  bool read_some(std::chrono::steady_clock::time_point deadline);
  void take(std::string_view bytes);
  [[noreturn]] void fail(const std::string& what) const;

  pid_t pid_ = -1;
  int master_ = -1;
  int pid_fd_ = -1;
  bool output_ended_ = false;
  bool exited_ = false;
  int status_ = -1;

  // The stream as text, and where the next wait starts looking.
  std::string text_;
  std::size_t cursor_ = 0;
  enum class Escape { None, Start, Csi } escape_ = Escape::None;
};

}  // namespace murk::test::soak
