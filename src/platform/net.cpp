/*
 * Waits for, reads from and writes to descriptors owned by someone else, without altering their
 * flags. Each transfer makes one system call, and its count and errno become an Io_Result, so
 * callers handle a single set of outcomes for sockets, terminals and pipes. Waiting is a separate
 * step: poll reports readiness, and the transfer that follows finds out whether there is data, an
 * end or an error. For output, the kind of descriptor is settled once at construction and decides
 * how later writes go out.
 */
#include "platform/net.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/clock.hpp"

namespace murk {
namespace {

// Reads errno, so it must directly follow the system call. A count of zero means end of input for
// a read, but for a write only that nothing was taken; an empty read buffer would therefore look
// like a closed connection.
Io_Result outcome_of(ssize_t count, bool reading) {
  if (count > 0) return {Io_Status::Done, static_cast<std::size_t>(count)};
  if (count == 0) return {reading ? Io_Status::Closed : Io_Status::Would_Block};
  if (errno == EINTR) return {Io_Status::Interrupted};
  if (errno == EAGAIN || errno == EWOULDBLOCK) return {Io_Status::Would_Block};
  return {Io_Status::Closed};
}

}  // namespace

bool Is_Socket(int fd) {
  struct stat status {};
  return fd >= 0 && ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

std::optional<int> Set_No_Delay(int socket_fd) {
  int before = 0;
  socklen_t size = sizeof before;
  if (::getsockopt(socket_fd, IPPROTO_TCP, TCP_NODELAY, &before, &size) != 0) return std::nullopt;
  const int on = 1;
  if (::setsockopt(socket_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) return std::nullopt;
  return before;
}

void Restore_No_Delay(int socket_fd, int before) {
  ::setsockopt(socket_fd, IPPROTO_TCP, TCP_NODELAY, &before, sizeof before);
}

Ready Wait_Until_Ready(int fd, bool for_writing, int signal_fd, int timeout_ms) {
  // A fixed deadline keeps interruptions from extending the wait: with 500 ms given and a signal
  // after 200, the next poll gets about 300.
  const std::int64_t deadline = timeout_ms > 0 ? Monotonic_Ms() + timeout_ms : 0;
  pollfd watched[2] = {{fd, static_cast<short>(for_writing ? POLLOUT : POLLIN), 0},
                       {signal_fd, POLLIN, 0}};
  for (;;) {
    int wait_ms = timeout_ms;
    if (timeout_ms > 0)
      wait_ms = static_cast<int>(std::max<std::int64_t>(0, deadline - Monotonic_Ms()));
    int ready = ::poll(watched, watched[1].fd >= 0 ? 2 : 1, wait_ms);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return Ready::Closed;
    }
    if (ready == 0) return Ready::Timeout;
    // Tested before the descriptor, so the signal wins when both are ready.
    if (watched[1].revents & POLLIN) return Ready::Signal;
    if (watched[0].revents & POLLNVAL) return Ready::Closed;
    // A hang-up or error also counts as ready, leaving the next transfer to report it.
    if (watched[0].revents) return Ready::Yes;
    // Only the signal pipe reported, and not as readable: it is gone; wait on the descriptor.
    watched[1].fd = -1;
  }
}

bool Peer_Gone(int fd) {
  pollfd watched{fd, POLLIN | POLLRDHUP, 0};
  if (::poll(&watched, 1, 0) <= 0) return false;
  // POLLIN is left out, since waiting data alone does not show that the peer has gone.
  return (watched.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0;
}

Io_Result Read_Some(int fd, std::span<char> buffer) {
  return outcome_of(::read(fd, buffer.data(), buffer.size()), true);
}

Io_Result Receive_Some(int socket_fd, std::span<char> buffer) {
  return outcome_of(::recv(socket_fd, buffer.data(), buffer.size(), MSG_DONTWAIT), true);
}

Io_Result Send_Some(int socket_fd, std::string_view bytes) {
  return outcome_of(::send(socket_fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL),
                    false);
}

namespace {

// A second opening of the terminal or pipe behind `fd`, non-blocking, or -1. A terminal is opened
// by its name (without becoming a controlling terminal); a pipe through /proc, the only name it
// has.
int open_second(int fd, const struct stat& status) {
  // O_NONBLOCK belongs to the open file description, which dup() would share with the host; a
  // fresh open gets its own.
  const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (S_ISCHR(status.st_mode) && ::isatty(fd) == 1) {
    char name[256];
    if (::ttyname_r(fd, name, sizeof name) == 0) {
      const int second = ::open(name, flags);
      // The same terminal, not one that took its name since.
      struct stat opened {};
      if (second >= 0 && ::fstat(second, &opened) == 0 && opened.st_rdev == status.st_rdev)
        return second;
      if (second >= 0) ::close(second);
    }
    return -1;
  }
  if (S_ISFIFO(status.st_mode)) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const int second = ::open(link.c_str(), flags);
    struct stat opened {};
    if (second >= 0 && ::fstat(second, &opened) == 0 && opened.st_ino == status.st_ino &&
        opened.st_dev == status.st_dev)
      return second;
    if (second >= 0) ::close(second);
  }
  return -1;
}

}  // namespace

Nonblocking_Output::Nonblocking_Output(int fd) : fd_(fd) {
  struct stat status {};
  // On this return both members keep their defaults, so writes go to `fd` itself.
  if (fd < 0 || ::fstat(fd, &status) != 0) return;
  socket_ = S_ISSOCK(status.st_mode);
  if (!socket_) second_fd_ = open_second(fd, status);
}

Nonblocking_Output::~Nonblocking_Output() {
  // Only the second opening is owned here; `fd_` stays open.
  if (second_fd_ >= 0) ::close(second_fd_);
}

Io_Result Nonblocking_Output::Write_Some(std::string_view bytes) {
  if (socket_) return Send_Some(fd_, bytes);
  return outcome_of(::write(second_fd_ >= 0 ? second_fd_ : fd_, bytes.data(), bytes.size()), false);
}

}  // namespace murk
