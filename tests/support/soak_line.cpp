/*
 * Runs a program on its own pseudo-terminal and lets a test converse with it. Start forks the
 * program and keeps the terminal's master side and a descriptor for the process; read_some polls
 * both, and take turns the raw bytes into the plain text that Advance and Finish search from
 * cursor_ onward. The cursor moves forward only, so text once matched is not matched again. Exit
 * is noted without reaping, and the destructor kills the process group and then reaps the program.
 */
#include "support/soak_line.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

extern char** environ;

namespace murk::test::soak {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view More_Prompt = "<MORE>";

[[noreturn]] void fail_setup(const std::string& what) {
  throw Line_Error("caller line: " + what + ": " + std::strerror(errno));
}

// Descriptors made here stay clear of 0..2 and are closed on exec, so a program started by another
// thread never inherits this line.
int above_stdio(int fd) {
  if (fd < 0) fail_setup("creating a descriptor");
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  // close() may change errno, and the message below has to report the fcntl failure.
  int saved = errno;
  ::close(fd);
  errno = saved;
  if (moved < 0) fail_setup("moving a descriptor");
  return moved;
}

int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // poll() takes a negative timeout as no limit, so a deadline already past gives 0.
  return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

Caller_Line::~Caller_Line() {
  // On a line never started pid_ is -1, and kill(-pid_) would then signal process 1.
  if (pid_ > 0) {
    // Not reaped before this point, so the process-group number is still this program's.
    ::kill(-pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) ::close(master_);
  if (pid_fd_ >= 0) ::close(pid_fd_);
}

void Caller_Line::Start(const Launch& launch) {
  if (pid_ > 0) throw std::logic_error("caller line: a line starts one program");

  // Everything the child needs is made before fork: between fork and exec it only makes
  // async-signal-safe calls (other threads of this process may hold the allocator's locks).
  Exec_Text exec(launch);
  static constexpr char Exec_Failed[] = "caller line: exec failed\n";

  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = Vterm_Screen::Rows;
  size.ws_col = Vterm_Screen::Columns;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) fail_setup("openpty");
  master_ = above_stdio(master);
  slave = above_stdio(slave);

  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(slave);
    fail_setup("fork");
  }
  if (pid == 0) {
    // A blocked mask and ignored signals survive exec, so both are reset for the program. setsid
    // comes before TIOCSCTTY because only a session leader can take a controlling terminal, and it
    // makes the child's pid the process-group number that the destructor signals.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD, SIGALRM})
      ::signal(signal_number, SIG_DFL);
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    ::execve(exec.Argv()[0], exec.Argv(), exec.Envp());
    (void)!::write(2, Exec_Failed, sizeof Exec_Failed - 1);
    ::_exit(127);
  }
  // Set before the steps that can still throw, so the destructor ends the child if they do. The
  // parent's copy of the slave side is closed because an open copy would keep the end of output
  // from showing on the master.
  pid_ = pid;
  ::close(slave);
  // Through syscall(): the C library's header of this version lacks C++ linkage.
  int pid_fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pid_fd < 0) fail_setup("pidfd_open");
  pid_fd_ = above_stdio(pid_fd);
}

// escape_ is kept between calls, so a sequence split over two reads is still removed.
// "\x1b[1;32mHi" gives "Hi" and "\x1b[5;1HHi" gives a newline and "Hi"; carriage returns and other
// control characters are dropped.
void Caller_Line::take(std::string_view bytes) {
  // Colours and clears are dropped; a cursor move or a clear ends a line, so texts on either side
  // of it are never read as one.
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (escape_) {
      case Escape::Start:
        escape_ = c == '[' ? Escape::Csi : Escape::None;
        continue;
      case Escape::Csi:
        if (byte >= 0x40 && byte <= 0x7E) {
          escape_ = Escape::None;
          if (c == 'H' || c == 'f' || c == 'J') text_ += '\n';
        }
        continue;
      case Escape::None:
        break;
    }
    if (c == '\x1b')
      escape_ = Escape::Start;
    else if (c == '\n' || (byte >= 0x20 && byte != 0x7F))
      text_ += c;
  }
}

bool Caller_Line::read_some(Clock::time_point deadline) {
  if (output_ended_ && exited_) return false;
  pollfd fds[2];
  nfds_t count = 0;
  int line_slot = -1;
  int pid_slot = -1;
  // An ended source stays ready and would make poll() return at once each time, so it is left out
  // of the set.
  if (!output_ended_) {
    line_slot = static_cast<int>(count);
    fds[count++] = {master_, POLLIN, 0};
  }
  if (!exited_) {
    pid_slot = static_cast<int>(count);
    fds[count++] = {pid_fd_, POLLIN, 0};
  }
  int ready = ::poll(fds, count, remaining_ms(deadline));
  if (ready < 0 && errno != EINTR) fail_setup("poll");
  if (ready <= 0) return true;
  if (line_slot >= 0 && fds[line_slot].revents != 0) {
    char buffer[65536];
    ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got > 0)
      take(std::string_view(buffer, static_cast<std::size_t>(got)));
    else if (got == 0 || (errno != EINTR && errno != EAGAIN))
      output_ended_ = true;  // EIO once the program's side of the terminal is closed
  }
  if (pid_slot >= 0 && fds[pid_slot].revents != 0) {
    // WNOWAIT keeps the zombie until the destructor, so the process group stays ours to kill.
    siginfo_t info{};
    // With WNOHANG waitid also returns 0 when nothing has exited, leaving si_pid 0, hence the
    // second test. A program killed by signal 9 gets status 128 + 9 = 137.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid_) {
      exited_ = true;
      status_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    }
  }
  return true;
}

Caller_Line::Seen Caller_Line::Advance(std::initializer_list<std::string_view> texts,
                                       std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  const std::size_t start = cursor_;
  for (;;) {
    std::size_t first = std::string::npos;
    int which = -1;
    int index = 0;
    for (std::string_view text : texts) {
      std::size_t at = text_.find(text, cursor_);
      // The earliest match wins, and on a tie the text listed first, since npos is the largest
      // value and the comparison is strict.
      if (at < first) {
        first = at;
        which = index;
      }
      ++index;
    }
    std::size_t more = text_.find(More_Prompt, cursor_);
    // Only a MORE prompt ahead of the match is answered; a later one is left for the next call.
    // start stays put, so the returned text still holds the prompts passed.
    if (more < first) {
      cursor_ = more + More_Prompt.size();
      Type(" ");
      continue;
    }
    if (which >= 0) {
      Seen seen{which, text_.substr(start, first - start)};
      cursor_ = first + (texts.begin() + which)->size();
      return seen;
    }
    std::string wanted;
    for (std::string_view text : texts)
      wanted += " \"" + std::string(text) + "\"";
    if (remaining_ms(deadline) == 0) fail("timed out waiting for" + wanted);
    if (!read_some(deadline))
      fail("the program ended (status " + std::to_string(status_) + ") before" + wanted);
  }
}

void Caller_Line::Type(std::string_view keys) {
  while (!keys.empty()) {
    ssize_t sent = ::write(master_, keys.data(), keys.size());
    if (sent < 0) {
      if (errno == EINTR) continue;
      fail(std::string("typing failed: ") + std::strerror(errno));
    }
    keys.remove_prefix(static_cast<std::size_t>(sent));
  }
}

int Caller_Line::Finish(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    std::size_t more = text_.find(More_Prompt, cursor_);
    if (more != std::string::npos) {
      cursor_ = more + More_Prompt.size();
      Type(" ");
      continue;
    }
    // Both ends are needed: the program can exit while output, perhaps with its last MORE prompt,
    // is still unread.
    if (output_ended_ && exited_) return status_;
    if (remaining_ms(deadline) == 0) fail("timed out waiting for the program to end");
    read_some(deadline);
  }
}

std::string Caller_Line::Tail(std::size_t length) const {
  return text_.size() <= length ? text_ : text_.substr(text_.size() - length);
}

void Caller_Line::fail(const std::string& what) const {
  throw Line_Error(what + "\n--- the last of what the program sent ---\n" + Tail() + "\n---");
}

}  // namespace murk::test::soak
