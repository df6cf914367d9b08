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
  // When this object goes, leave the requests to end ignored instead of putting the earlier
  // handling back: for the object that lives as long as the program's work, so a hang-up that
  // arrives after the exit steps, while the process is ending anyway, cannot turn the program's
  // exit code into death by a signal.
  void Ignore_Requests_When_Gone();

 private:
  struct Previous;  // the dispositions in force before, put back by the destructor
  std::unique_ptr<Previous> previous_;
  int read_fd_ = -1;
  int write_fd_ = -1;
  unsigned taken_terminations_ = 0;
  unsigned taken_sysop_exits_ = 0;
  bool ignore_when_gone_ = false;
};

}  // namespace murk
