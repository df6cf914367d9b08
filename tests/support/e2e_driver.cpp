/*
 * Runs a program in a child process, on a pseudo-terminal or with an inherited loopback socket,
 * and plays the caller at the other end. Nothing is read in the background: the waiting and
 * reading methods loop over read_available, which polls the line, the program's local output and
 * its pidfd. Line bytes pass through take_bytes, which takes telnet commands out in socket mode,
 * into pending_, and feed_until moves them on to the screen. The loops stop on line_ended_,
 * exit_status_ or their deadline. The ended child stays unreaped until the destructor, so pid_
 * keeps naming it.
 */
#include "support/e2e_driver.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

extern char** environ;

namespace murk::test {
namespace {

using Clock = std::chrono::steady_clock;

// Upper limit of a single poll in read_available, so a wait with a ten-second deadline still wakes
// about every 50 ms to look at the memory.
constexpr int Memory_Sample_Ms = 50;

// Reports errno, so call it before another library call can change that.
[[noreturn]] void fail_setup(const std::string& what) {
  throw std::runtime_error("e2e driver: " + what + ": " + std::strerror(errno));
}

// Descriptors made here stay clear of 0..2 (a test run without standard input would otherwise
// hand out 0, and the child's stdio set-up would overwrite it) and are closed on exec.
int above_stdio(int fd) {
  // Takes the raw result of the creating call, so callers need not test for -1 themselves; errno
  // is still the one that call set.
  if (fd < 0) fail_setup("creating a descriptor");
  if (fd > 2) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
  }
  // The lowest free number from 3 up: a socket that came out as 0 becomes, say, 3, and 0 is closed
  // again.
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  // close may change errno, and the message below has to tell why fcntl failed.
  int saved = errno;
  ::close(fd);
  errno = saved;
  if (moved < 0) fail_setup("moving a descriptor");
  return moved;
}

// The reset to -1 makes a second close harmless, so Hang_Up or Start may close a descriptor that
// the destructor closes again.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Through syscall(): the C library's header of this version lacks C++ linkage.
int open_pidfd(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Cut down to whole milliseconds and never negative: with 0.4 ms left it gives 0, which the
// waiting loops take as the deadline reached.
int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

std::string escaped(std::string_view bytes) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    // Where char is signed, 0xFF would be -1 and the shift below would give a negative index into
    // Hex.
    auto byte = static_cast<unsigned char>(c);
    if (c == '\x1b') {
      out += "\\e";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      // A backslash is left out here and comes out as \x5C, so each backslash in the result begins
      // an escape.
      out += c;
    } else {
      out += "\\x";
      out += Hex[byte >> 4];
      out += Hex[byte & 15];
    }
  }
  return out;
}

}  // namespace

E2e_Driver::E2e_Driver(Mode mode, Vterm_Screen::Encoding encoding)
    : mode_(mode), screen_(encoding) {
  if (mode_ != Mode::Socket) return;
  int listener = above_stdio(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname then writes the chosen one back into
  // address for the connect below.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener);
    fail_setup("listening on 127.0.0.1");
  }
  line_fd_ = above_stdio(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // The kernel completes the connection through the listen backlog, so one thread can connect
  // first and accept afterwards without blocking itself.
  if (::connect(line_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(listener);
    fail_setup("connecting to 127.0.0.1");
  }
  door_socket_ = above_stdio(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  ::close(listener);
  // Keys go out as typed, not held back to fill a segment.
  int one = 1;
  ::setsockopt(line_fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

E2e_Driver::~E2e_Driver() {
  if (pid_ > 0) {
    // The leader is not reaped before this point, so its process-group number cannot have been
    // reused by anyone else.
    ::kill(-pid_, SIGKILL);
    // The child makes its own process group only after the fork, so a very early group kill may
    // find no such group; this one reaches the child by its own number.
    if (!exit_status_) ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close_fd(line_fd_);
  close_fd(door_socket_);
  close_fd(local_fd_);
  close_fd(pid_fd_);
}

Exec_Text::Exec_Text(const Launch& launch) {
  arguments_.push_back(launch.program);
  arguments_.insert(arguments_.end(), launch.arguments.begin(), launch.arguments.end());
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view variable(*entry);
    bool replaced = false;
    // The "=" is part of the comparison, so a name that is only the start of another does not
    // match: for LC, the variable LC_ALL=C gives "LC_", not "LC=".
    for (const auto& [name, value] : launch.environment)
      replaced = replaced || variable.substr(0, name.size() + 1) == name + "=";
    if (!replaced) environment_.emplace_back(variable);
  }
  for (const auto& [name, value] : launch.environment)
    environment_.push_back(name + "=" + value);
  // Pointers are taken only once the vector is complete: growing it moves the strings, and a short
  // string keeps its characters inside the object itself.
  for (std::string& text : arguments_)
    argv_.push_back(text.data());
  argv_.push_back(nullptr);
  for (std::string& text : environment_)
    envp_.push_back(text.data());
  envp_.push_back(nullptr);
}

void E2e_Driver::Start(const Launch& launch) {
  // pid_ is never reset, so a second Start is refused even after the program has ended.
  if (pid_ > 0) throw std::logic_error("e2e driver: a driver starts one program");

  // Everything the child needs is built before fork: between fork and exec it only calls
  // async-signal-safe functions.
  Exec_Text exec(launch);
  const std::string exec_failed = "e2e driver: cannot run " + launch.program + ": ";
  const std::string chdir_failed = "e2e driver: cannot enter " + launch.working_directory + ": ";
  const std::string seccomp_failed = "e2e driver: cannot install the seccomp filter: ";
  const char* directory =
      launch.working_directory.empty() ? nullptr : launch.working_directory.c_str();

  int slave = -1;
  int local_write = -1;
  if (mode_ == Mode::Pty) {
    int master = -1;
    winsize size{};
    size.ws_row = Vterm_Screen::Rows;
    size.ws_col = Vterm_Screen::Columns;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) fail_setup("openpty");
    // openpty does not set close-on-exec, but above_stdio does. The program then keeps just the
    // copies that dup2 makes on 0 to 2, as dup2 clears that flag on the copy.
    line_fd_ = above_stdio(master);
    slave = above_stdio(slave);
  } else {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) fail_setup("pipe");
    local_fd_ = above_stdio(ends[0]);
    local_write = above_stdio(ends[1]);
  }

  // With before_exec, the child waits for the parent's word (a byte on this pipe) before it runs
  // the program.
  int hold[2] = {-1, -1};
  if (launch.before_exec && ::pipe2(hold, O_CLOEXEC) != 0) fail_setup("pipe");

  pid_t pid = ::fork();
  if (pid < 0) fail_setup("fork");
  if (pid == 0) {
    // The signal mask survives execve, so a signal blocked in the test would stay blocked in the
    // program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // execve resets handlers by itself but leaves ignored signals ignored; a test run with SIGHUP
    // ignored would otherwise pass that on, and a hang-up would go unnoticed.
    for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD, SIGALRM})
      ::signal(signal_number, SIG_DFL);
    // Called after the stdio set-up, so the message arrives on the screen or in Local_Output, and
    // the exit status is 127. _exit keeps the child from running the test's exit handlers or
    // flushing its copied stdio buffers.
    auto die = [](const std::string& message) {
      // Saved first, because the write below may change errno.
      int error = errno;
      (void)!::write(2, message.data(), message.size());
      const char* reason = std::strerror(error);
      (void)!::write(2, reason, std::strlen(reason));
      (void)!::write(2, "\n", 1);
      ::_exit(127);
    };
    // setsid must come first: only a session leader without a terminal can take the slave as its
    // controlling terminal. It also starts the process group that the destructor kills.
    if (mode_ == Mode::Pty) {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::dup2(slave, 2);
    } else {
      ::setpgid(0, 0);
      int null = ::open("/dev/null", O_RDONLY);
      // If descriptor 0 was closed, open returns 0 itself and is already in place; closing it then
      // would take standard input away again.
      if (null > 0) {
        ::dup2(null, 0);
        ::close(null);
      }
      ::dup2(local_write, 1);
      ::dup2(local_write, 2);
      // Clearing close-on-exec lets the socket live through execve under the same number that
      // Socket_Handle gave out.
      int flags = ::fcntl(door_socket_, F_GETFD);
      ::fcntl(door_socket_, F_SETFD, flags & ~FD_CLOEXEC);
    }
    if (launch.user != nullptr) Become(*launch.user);
    if (directory != nullptr && ::chdir(directory) != 0) die(chdir_failed);
    // The child's own copy of the write end goes first; with it open, read could never see the end
    // of the pipe if the parent went away without sending its byte. End of file ends the wait too,
    // as only EINTR is retried.
    if (hold[0] >= 0) {
      ::close(hold[1]);
      char word = 0;
      while (::read(hold[0], &word, 1) < 0 && errno == EINTR) {
      }
    }
    // Without the no-new-privileges flag the kernel refuses a filter from an unprivileged process.
    // The filter goes in after the wait, so the set-up calls above do not pass through it, but the
    // execve below does.
    if (launch.seccomp_filter != nullptr &&
        (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
         ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, launch.seccomp_filter) != 0))
      die(seccomp_failed);
    ::execve(exec.Argv()[0], exec.Argv(), exec.Envp());
    // Reached only when execve fails, since on success it does not return.
    die(exec_failed);
  }

  pid_ = pid;
  // Done in the parent as well as in the child, so the group exists from here on whichever of the
  // two runs first.
  if (mode_ == Mode::Socket) ::setpgid(pid, pid);
  if (hold[0] >= 0) {
    ::close(hold[0]);
    // pid_ is already set, so Pid() works inside the callback, but pid_fd_ is not open yet, so the
    // driver cannot notice an exit until Start goes on.
    launch.before_exec(pid);
    const char word = 1;
    (void)!::write(hold[1], &word, 1);
    ::close(hold[1]);
  }
  // Copies kept open here would hold the line and the pipe open after the program had ended, and
  // their reads would never report an end.
  close_fd(slave);
  close_fd(local_write);
  // The socket is the program's now, as a host hands it to a door.
  close_fd(door_socket_);
  // A pidfd becomes readable when its process ends, so one poll can watch for the exit together
  // with the output. A child that has already ended is still unreaped, so its number remains
  // valid.
  pid_fd_ = open_pidfd(pid);
  if (pid_fd_ < 0) fail_setup("pidfd_open");
  pid_fd_ = above_stdio(pid_fd_);
}

// One round: a single poll of at most 50 ms, then at most one read from each ready descriptor. It
// may come back with nothing, so callers loop and check their own condition.
void E2e_Driver::read_available(int timeout_ms, bool read_line) {
  pollfd fds[3];
  nfds_t count = 0;
  // A slot stays -1 when its source is closed, ended or not wanted, and is then skipped after the
  // poll.
  int line_slot = -1, local_slot = -1, pid_slot = -1;
  if (read_line && line_fd_ >= 0 && !line_ended_) {
    line_slot = static_cast<int>(count);
    fds[count++] = {line_fd_, POLLIN, 0};
  }
  if (local_fd_ >= 0) {
    local_slot = static_cast<int>(count);
    fds[count++] = {local_fd_, POLLIN, 0};
  }
  if (pid_fd_ >= 0 && !exit_status_) {
    pid_slot = static_cast<int>(count);
    fds[count++] = {pid_fd_, POLLIN, 0};
  }
  if (count == 0) return;
  if (!exit_status_) sample_memory();
  // Callers wait in a loop until their own deadline; short polls keep the memory samples close
  // together.
  int ready = ::poll(fds, count,
                     timeout_ms < 0 ? Memory_Sample_Ms : std::min(timeout_ms, Memory_Sample_Ms));
  // A timeout and an interrupted poll are treated alike; the caller's loop simply tries again.
  if (ready <= 0) return;

  char buffer[65536];
  // Tests for any event, not just POLLIN: a hang-up or error must also lead to a read, as that is
  // what marks the line as ended.
  if (line_slot >= 0 && fds[line_slot].revents != 0) {
    ssize_t got = ::read(line_fd_, buffer, sizeof buffer);
    if (got > 0)
      take_bytes(std::string_view(buffer, static_cast<std::size_t>(got)));
    else if (got == 0 || (errno != EINTR && errno != EAGAIN))
      line_ended_ = true;  // EIO on a pty master once the program's side is closed
  }
  if (local_slot >= 0 && fds[local_slot].revents != 0) {
    ssize_t got = ::read(local_fd_, buffer, sizeof buffer);
    if (got > 0)
      local_output_.append(buffer, static_cast<std::size_t>(got));
    else if (got == 0 || (errno != EINTR && errno != EAGAIN))
      close_fd(local_fd_);
  }
  if (pid_slot >= 0 && fds[pid_slot].revents != 0) {
    // WNOWAIT leaves the zombie in place until the destructor, so the process-group number stays
    // ours while left-over children are killed.
    siginfo_t info{};
    // With WNOHANG and nothing to report, si_pid stays 0, hence the zeroed info and the
    // comparison. An exit(3) gives 3; a death by SIGKILL, signal 9, gives 137.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid_)
      exit_status_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
  }
}

void E2e_Driver::sample_memory() {
  // The program's own high-water mark, once it runs in place of the copy of this process that the
  // fork made (whose mark is this process's). Resource usage reported at the end would not do: it
  // counts that copy too.
  static const std::string own_name = [] {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return "Name:\t" + name;
  }();
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The name line comes before the memory lines, so a child that still carries this process's
    // name is left before its mark is read.
    if (line == own_name) return;
    if (line.rfind("VmHWM:", 0) != 0) continue;
    // Skips the six characters of "VmHWM:"; strtol passes over the blanks and stops at the unit,
    // so "VmHWM:    5120 kB" gives 5120.
    const long kb = std::strtol(line.c_str() + 6, nullptr, 10);
    // A zombie's status has no such line, so the last value seen is kept after the program ends.
    if (kb > 0) peak_memory_kb_ = std::max(peak_memory_kb_.value_or(0), kb);
    return;
  }
}

// Keeps the raw bytes in received_ and the screen's share in pending_. The telnet state lives in
// members, so a command split over two reads is still put together: FF FB in one and 01 in the
// next give one entry in sequences_ and nothing for the screen.
void E2e_Driver::take_bytes(std::string_view bytes) {
  received_.append(bytes);
  if (mode_ == Mode::Pty) {
    pending_.append(bytes);
    return;
  }
  for (char c : bytes) {
    switch (telnet_) {
      case Telnet_State::Data:
        if (c == telnet::Iac) {
          telnet_sequence_.assign(1, c);
          telnet_ = Telnet_State::Iac;
        } else {
          pending_ += c;
        }
        break;
      case Telnet_State::Iac:
        // FF FF stands for one data byte FF; the sequence begun is dropped, since the next IAC
        // assigns it afresh.
        if (c == telnet::Iac) {
          pending_ += c;
          telnet_ = Telnet_State::Data;
          break;
        }
        telnet_sequence_ += c;
        if (c == telnet::Will || c == telnet::Wont || c == telnet::Do || c == telnet::Dont) {
          telnet_ = Telnet_State::Option;
        } else if (c == telnet::Sb) {
          telnet_ = Telnet_State::Sub;
        } else {
          // Any other command is complete with its second byte.
          negotiation_ += telnet_sequence_;
          sequences_.push_back(telnet_sequence_);
          telnet_ = Telnet_State::Data;
        }
        break;
      case Telnet_State::Option:
        telnet_sequence_ += c;
        negotiation_ += telnet_sequence_;
        sequences_.push_back(telnet_sequence_);
        telnet_ = Telnet_State::Data;
        break;
      case Telnet_State::Sub:
        telnet_sequence_ += c;
        if (c == telnet::Iac) telnet_ = Telnet_State::Sub_Iac;
        break;
      // Only IAC SE ends a subnegotiation; after another byte, a doubled FF included, it goes on.
      case Telnet_State::Sub_Iac:
        telnet_sequence_ += c;
        if (c == telnet::Se) {
          negotiation_ += telnet_sequence_;
          sequences_.push_back(telnet_sequence_);
          telnet_ = Telnet_State::Data;
        } else {
          telnet_ = Telnet_State::Sub;
        }
        break;
    }
  }
}

bool E2e_Driver::feed_until(std::string_view text) {
  if (screen_.Contains(text)) return true;
  // Fed in pieces that end before an escape sequence or after a line end, so a text that a clear,
  // an erase or a scroll removes again is still seen while it is there.
  std::size_t start = 0;
  while (start < pending_.size()) {
    // Searching from start + 1 keeps a piece from ending at the escape it begins with, and so
    // always moves on. "AB", a clear sequence, "C", a line end and "D" are fed as three pieces:
    // "AB"; the clear with "C" and the line end; "D".
    std::size_t end = pending_.find_first_of("\x1b\n", start + 1);
    if (end == std::string::npos)
      end = pending_.size();
    else if (pending_[end] == '\n')
      ++end;
    screen_.Feed(std::string_view(pending_).substr(start, end - start));
    start = end;
    if (screen_.Contains(text)) {
      // Only what was fed is removed; the rest waits for the next call, so the screen stands still
      // at the match.
      pending_.erase(0, start);
      return true;
    }
  }
  pending_.clear();
  return false;
}

bool E2e_Driver::Wait_For(std::string_view text, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!feed_until(text)) {
    // Checked after feeding, so a text in the program's very last bytes is still found.
    if (line_ended_ || line_fd_ < 0) {
      ADD_FAILURE() << failure_report("the program's output ended before \"" + std::string(text) +
                                      "\" appeared");
      return false;
    }
    int left = remaining_ms(deadline);
    if (left == 0) {
      ADD_FAILURE() << failure_report("timed out after " + std::to_string(timeout.count()) +
                                      " ms waiting for \"" + std::string(text) + "\"");
      return false;
    }
    read_available(left);
  }
  return true;
}

void E2e_Driver::Read_For(std::chrono::milliseconds duration) {
  const Clock::time_point deadline = Clock::now() + duration;
  for (int left = remaining_ms(deadline); left > 0; left = remaining_ms(deadline)) {
    // Ends early only when both the line and the program have ended, as nothing more can then
    // arrive.
    if ((line_ended_ || line_fd_ < 0) && (exit_status_ || pid_fd_ < 0)) break;
    read_available(left);
  }
  feed_until({});
}

void E2e_Driver::Read_Sent() {
  // Starting from npos makes sure of at least one round; the loop ends with the first round that
  // adds no line bytes.
  for (std::size_t before = std::string::npos; before != received_.size();) {
    before = received_.size();
    read_available(0);
  }
  feed_until({});
}

bool E2e_Driver::Type(std::string_view keys) {
  if (mode_ != Mode::Socket) return Send_Raw(keys);
  std::string doubled;
  for (char c : keys) {
    doubled += c;
    if (c == telnet::Iac) doubled += c;
  }
  return Send_Raw(doubled);
}

bool E2e_Driver::Send_Raw(std::string_view bytes) {
  if (line_fd_ < 0) return false;
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error and so a false result, where
    // SIGPIPE would end the test itself. A call may take only part of the bytes, so the loop sends
    // the rest.
    ssize_t sent = mode_ == Mode::Socket
                       ? ::send(line_fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                       : ::write(line_fd_, bytes.data(), bytes.size());
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void E2e_Driver::Hang_Up() {
  close_fd(line_fd_);
  // Bytes already in pending_ are kept, so a later Wait_For can still find its text in them before
  // it reports the end.
  line_ended_ = true;
}

void E2e_Driver::Signal(int signal_number) {
  // Goes to the program alone, not to its process group.
  if (pid_ > 0 && !exit_status_) ::kill(pid_, signal_number);
}

std::optional<int> E2e_Driver::Wait_Exit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) {
    ADD_FAILURE() << "e2e driver: Wait_Exit before Start";
    return std::nullopt;
  }
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!exit_status_) {
    int left = remaining_ms(deadline);
    if (left == 0) {
      feed_until({});
      ADD_FAILURE() << failure_report("the program did not end within " +
                                      std::to_string(timeout.count()) + " ms");
      return std::nullopt;
    }
    read_available(left);
  }
  // What the program wrote just before it ended is still in the buffers.
  while (!line_ended_ && line_fd_ >= 0) {
    // Stops at a round without new bytes and does not wait for the end of the line, since a
    // left-over child of the program may still hold it open.
    std::size_t before = received_.size();
    read_available(0);
    if (received_.size() == before) break;
  }
  while (local_fd_ >= 0) {
    std::size_t before = local_output_.size();
    read_available(0);
    if (local_output_.size() == before) break;
  }
  feed_until({});
  return exit_status_;
}

std::optional<int> E2e_Driver::Wait_Exit_Unread(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!exit_status_) {
    int left = remaining_ms(deadline);
    // Without a pidfd the exit could never be seen, and read_available might return at once each
    // time, so this fails immediately and does not spin until the deadline.
    if (left == 0 || pid_fd_ < 0) {
      ADD_FAILURE() << failure_report("the program did not end within " +
                                      std::to_string(timeout.count()) +
                                      " ms of the caller's last read");
      return std::nullopt;
    }
    // With the line left out of the poll, a program that writes more than the kernel buffers hold
    // finds itself blocked, as with a caller who no longer reads.
    read_available(left, false);
  }
  return exit_status_;
}

bool E2e_Driver::Negotiated(char command, char option) const {
  const char wanted[3] = {telnet::Iac, command, option};
  for (const std::string& sequence : sequences_)
    if (sequence.size() >= 3 && sequence.compare(0, 3, wanted, 3) == 0) return true;
  return false;
}

std::string E2e_Driver::failure_report(const std::string& what) const {
  std::string report = "e2e driver: " + what + "\n" + screen_.Dump();
  if (exit_status_)
    report += "    the program ended with status " + std::to_string(*exit_status_) + "\n";
  constexpr std::size_t Tail = 400;
  // Taken from the raw bytes, so it can show telnet commands and output that the screen above has
  // not been fed yet.
  std::string_view tail(received_);
  if (tail.size() > Tail) tail = tail.substr(tail.size() - Tail);
  report += "    last bytes received: " + escaped(tail) + "\n";
  if (!local_output_.empty()) report += "    the program's stdout and stderr:\n" + local_output_;
  return report;
}

}  // namespace murk::test
