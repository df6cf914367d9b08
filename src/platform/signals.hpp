#pragma once

#include <memory>
#include <optional>

namespace murk {

// The host's requests that reach a door as signals: SIGHUP and SIGTERM (end now, the caller is
// gone or going), SIGUSR1 (the sysop's exit key). While one of these objects lives, those signals
// are caught and reported through a pipe that waits can poll; SIGPIPE is ignored, so a closed
// connection shows up as a failed write instead of killing the program. SIGINT counts as a
// termination unless the program was started with it ignored. Only one may exist at a time.
class Signal_Watch {
 public:
  enum class Event { Terminate, Sysop_Exit };

  Signal_Watch();
  ~Signal_Watch();
  Signal_Watch(const Signal_Watch&) = delete;
  Signal_Watch& operator=(const Signal_Watch&) = delete;

  // Becomes readable when a signal arrived.
  int Fd() const;
  // The oldest signal not yet taken, if any (Terminate wins over Sysop_Exit).
  std::optional<Event> Take();
  // A termination arrived (taken or not).
  bool Terminating() const;

 private:
  struct Previous;  // the dispositions in force before, put back by the destructor
  std::unique_ptr<Previous> previous_;
  int read_fd_ = -1;
  int write_fd_ = -1;
  unsigned taken_terminations_ = 0;
  unsigned taken_sysop_exits_ = 0;
};

}  // namespace murk
