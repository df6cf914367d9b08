#include "platform/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <system_error>

namespace murk {
namespace {

// A signal handler can reach nothing but file-level state, so this is the one place the program
// keeps any: the write end of the pipe the waits poll, and counts of what arrived. Only one
// Signal_Watch may live at a time; it owns this state while it does.
struct Signal_Pipe {
  std::atomic<int> write_fd{-1};
  std::atomic<unsigned> terminations{0};
  std::atomic<unsigned> sysop_exits{0};
};
Signal_Pipe signal_pipe;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

extern "C" void on_signal(int number) {
  const int saved_errno = errno;
  if (number == SIGUSR1)
    signal_pipe.sysop_exits.fetch_add(1);
  else
    signal_pipe.terminations.fetch_add(1);
  const int fd = signal_pipe.write_fd.load();
  if (fd >= 0) {
    const char byte = static_cast<char>(number);
    // A full pipe is already readable, so a lost byte loses nothing: the counts tell the story.
    [[maybe_unused]] ssize_t written = ::write(fd, &byte, 1);
  }
  errno = saved_errno;
}

}  // namespace

struct Signal_Watch::Previous {
  struct sigaction hup {};
  struct sigaction term {};
  struct sigaction usr1 {};
  struct sigaction interrupt {};
  struct sigaction pipe {};
  bool catch_interrupt = false;
};

Signal_Watch::Signal_Watch() : previous_(std::make_unique<Previous>()) {
  if (signal_pipe.write_fd.load() >= 0)
    throw std::logic_error("only one Signal_Watch may exist at a time");
  int fds[2];
  // Both ends non-blocking: the handler must never block, and Take drains what is there.
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) < 0)
    throw std::system_error(errno, std::generic_category(), "signal pipe");
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  signal_pipe.terminations.store(0);
  signal_pipe.sysop_exits.store(0);
  signal_pipe.write_fd.store(write_fd_);

  struct sigaction action {};
  action.sa_handler = on_signal;
  // No SA_RESTART: a write to a stalled caller or a wait for a lock must return EINTR, so the
  // host's request to end is seen at once.
  action.sa_flags = 0;
  sigemptyset(&action.sa_mask);
  for (int number : {SIGHUP, SIGTERM, SIGINT, SIGUSR1})
    sigaddset(&action.sa_mask, number);

  ::sigaction(SIGHUP, &action, &previous_->hup);
  ::sigaction(SIGTERM, &action, &previous_->term);
  ::sigaction(SIGUSR1, &action, &previous_->usr1);
  // A program started in the background by a shell inherits SIGINT ignored and must keep it so;
  // otherwise an interrupt (a shell or a host may send one when input is no terminal) is a request
  // to end like SIGTERM. On a terminal in raw mode Ctrl-C is an ordinary key and sends nothing.
  ::sigaction(SIGINT, nullptr, &previous_->interrupt);
  previous_->catch_interrupt = previous_->interrupt.sa_handler != SIG_IGN;
  if (previous_->catch_interrupt) ::sigaction(SIGINT, &action, nullptr);
  // A caller who hangs up must show as a failed write, not kill the program before it saves.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previous_->pipe);
}

Signal_Watch::~Signal_Watch() {
  if (ignore_when_gone_) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (struct sigaction* previous : {&previous_->hup, &previous_->term, &previous_->usr1})
      *previous = ignore;
    if (previous_->catch_interrupt) previous_->interrupt = ignore;
  }
  ::sigaction(SIGHUP, &previous_->hup, nullptr);
  ::sigaction(SIGTERM, &previous_->term, nullptr);
  ::sigaction(SIGUSR1, &previous_->usr1, nullptr);
  if (previous_->catch_interrupt) ::sigaction(SIGINT, &previous_->interrupt, nullptr);
  ::sigaction(SIGPIPE, &previous_->pipe, nullptr);
  signal_pipe.write_fd.store(-1);
  ::close(read_fd_);
  ::close(write_fd_);
}

int Signal_Watch::Fd() const {
  return read_fd_;
}

std::optional<Signal_Watch::Event> Signal_Watch::Take() {
  char drained[64];
  while (::read(read_fd_, drained, sizeof drained) > 0) {
  }
  // Several signals of one kind are one request; a termination makes a pending exit key moot.
  const unsigned terminations = signal_pipe.terminations.load();
  const unsigned sysop_exits = signal_pipe.sysop_exits.load();
  if (terminations != taken_terminations_) {
    taken_terminations_ = terminations;
    taken_sysop_exits_ = sysop_exits;
    return Event::Terminate;
  }
  if (sysop_exits != taken_sysop_exits_) {
    taken_sysop_exits_ = sysop_exits;
    return Event::Sysop_Exit;
  }
  return std::nullopt;
}

void Signal_Watch::Ignore_Requests_When_Gone() {
  ignore_when_gone_ = true;
}

bool Signal_Watch::Terminating() const {
  return signal_pipe.terminations.load() != 0;
}

}  // namespace murk
