#include "platform/net.hpp"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/clock.hpp"
#include "platform/process.hpp"
#include "platform/windows/windows_support.hpp"

// The caller's connection on Windows: a Winsock socket handed down by the host, or standard input
// and output (a console, or pipes from a BBS or a script). Waits go through select(), which takes
// sockets only; so standard input is relayed by a thread into a loopback socket, and the signal
// "pipe" is a loopback socket too. Standard output is written as it is: a write to a console or a
// pipe blocks until it is taken.
namespace murk {
namespace {

using windows::Int_To_Socket;

// Standard input as a socket: a thread copies what ReadFile returns (raw keys from a console,
// bytes from a pipe) into one end of a loopback pair, and shuts that end at the end of the input.
// Like descriptor 0 on POSIX it is the process's own, so it lives until the process ends.
class Input_Relay {
 public:
  static SOCKET Socket() {
    static Input_Relay relay;
    return relay.pair_.reader;
  }

 private:
  Input_Relay() : pair_(windows::Make_Socket_Pair()) {
    std::thread([writer = pair_.writer] { copy(writer); }).detach();
  }

  static void copy(SOCKET writer) {
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    char buffer[4096];
    for (;;) {
      DWORD got = 0;
      if (input == nullptr || input == INVALID_HANDLE_VALUE ||
          !::ReadFile(input, buffer, sizeof buffer, &got, nullptr))
        break;
      // A console may give 0 bytes for a read that found no key; anything else (a pipe, a file,
      // the NUL device) only at its end.
      DWORD mode = 0;
      if (got == 0) {
        if (::GetConsoleMode(input, &mode)) continue;
        break;
      }
      for (DWORD sent = 0; sent < got;) {
        int n = ::send(writer, buffer + sent, static_cast<int>(got - sent), 0);
        if (n <= 0) return;
        sent += static_cast<DWORD>(n);
      }
    }
    ::shutdown(writer, SD_SEND);
  }

  windows::Socket_Pair pair_;
};

SOCKET socket_of(int fd) {
  return fd == Standard_Input ? Input_Relay::Socket() : Int_To_Socket(fd);
}

bool is_standard_output(int fd) {
  return fd == Standard_Output || fd == 2;
}

Io_Result socket_outcome(int count, bool reading) {
  if (count > 0) return {Io_Status::Done, static_cast<std::size_t>(count)};
  if (count == 0) return {reading ? Io_Status::Closed : Io_Status::Would_Block};
  switch (::WSAGetLastError()) {
    case WSAEWOULDBLOCK:
      return {Io_Status::Would_Block};
    case WSAEINTR:
      return {Io_Status::Interrupted};
    default:
      return {Io_Status::Closed};
  }
}

// select() on one socket and, when given, the signal socket; -1 when a socket is not one.
int wait_select(SOCKET socket, bool for_writing, SOCKET signal, int timeout_ms) {
  fd_set readable;
  fd_set writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  if (for_writing)
    FD_SET(socket, &writable);
  else
    FD_SET(socket, &readable);
  if (signal != INVALID_SOCKET) FD_SET(signal, &readable);
  timeval limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  int ready = ::select(0, &readable, &writable, nullptr, timeout_ms < 0 ? nullptr : &limit);
  if (ready <= 0) return ready;
  if (signal != INVALID_SOCKET && FD_ISSET(signal, &readable)) return 2;
  return 1;
}

}  // namespace

bool Is_Socket(int fd) {
  if (fd < 0 || fd == Standard_Input || is_standard_output(fd)) return false;
  windows::Start_Winsock();
  int type = 0;
  int size = sizeof type;
  return ::getsockopt(Int_To_Socket(fd), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type),
                      &size) == 0;
}

bool Peer_Gone(int fd) {
  // Standard input reaches the waits through a relay; only the caller's socket can tell.
  if (!Is_Socket(fd)) return false;
  const SOCKET socket = Int_To_Socket(fd);
  if (wait_select(socket, false, INVALID_SOCKET, 0) <= 0) return false;
  // Readable with nothing to read: the peer has shut the connection (a look, nothing is taken).
  char byte = 0;
  return ::recv(socket, &byte, 1, MSG_PEEK) == 0;
}

std::optional<int> Set_No_Delay(int socket_fd) {
  BOOL before = FALSE;
  int size = sizeof before;
  SOCKET socket = Int_To_Socket(socket_fd);
  if (::getsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&before), &size) != 0)
    return std::nullopt;
  const BOOL on = TRUE;
  if (::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                   sizeof on) != 0)
    return std::nullopt;
  return before ? 1 : 0;
}

void Restore_No_Delay(int socket_fd, int before) {
  const BOOL value = before ? TRUE : FALSE;
  ::setsockopt(Int_To_Socket(socket_fd), IPPROTO_TCP, TCP_NODELAY,
               reinterpret_cast<const char*>(&value), sizeof value);
}

Ready Wait_Until_Ready(int fd, bool for_writing, int signal_fd, int timeout_ms) {
  const SOCKET signal = signal_fd >= 0 ? Int_To_Socket(signal_fd) : INVALID_SOCKET;
  // Writes to standard output block until taken; there is nothing to wait for first.
  if (for_writing && is_standard_output(fd)) return Ready::Yes;
  if (fd < 0 && signal == INVALID_SOCKET) {
    ::Sleep(timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
    return Ready::Timeout;
  }
  const SOCKET socket = fd < 0 ? signal : socket_of(fd);
  const std::int64_t deadline = timeout_ms > 0 ? Monotonic_Ms() + timeout_ms : 0;
  for (;;) {
    int wait_ms = timeout_ms;
    if (timeout_ms > 0)
      wait_ms = static_cast<int>(std::max<std::int64_t>(0, deadline - Monotonic_Ms()));
    int ready = wait_select(socket, for_writing, fd < 0 ? INVALID_SOCKET : signal, wait_ms);
    if (ready < 0) {
      if (::WSAGetLastError() == WSAEINTR) continue;
      return Ready::Closed;
    }
    if (ready == 0) return Ready::Timeout;
    if (fd < 0) return Ready::Signal;
    return ready == 2 ? Ready::Signal : Ready::Yes;
  }
}

Io_Result Read_Some(int fd, std::span<char> buffer) {
  int n = ::recv(socket_of(fd), buffer.data(), static_cast<int>(buffer.size()), 0);
  return socket_outcome(n, true);
}

Io_Result Receive_Some(int socket_fd, std::span<char> buffer) {
  // Never blocks, whatever the socket's mode: only a socket select() finds readable is read.
  SOCKET socket = socket_of(socket_fd);
  int ready = wait_select(socket, false, INVALID_SOCKET, 0);
  if (ready < 0) return {Io_Status::Closed};
  if (ready == 0) return {Io_Status::Would_Block};
  return socket_outcome(::recv(socket, buffer.data(), static_cast<int>(buffer.size()), 0), true);
}

Io_Result Send_Some(int socket_fd, std::string_view bytes) {
  // A blocking send waits until every byte is taken; the socket is made non-blocking for this one
  // call and put back to blocking, the mode hosts hand it down in.
  SOCKET socket = Int_To_Socket(socket_fd);
  u_long on = 1;
  u_long off = 0;
  if (::ioctlsocket(socket, FIONBIO, &on) != 0) return {Io_Status::Closed};
  int n = ::send(socket, bytes.data(),
                 static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)), 0);
  Io_Result result = socket_outcome(n, false);
  ::ioctlsocket(socket, FIONBIO, &off);
  return result;
}

// A socket is sent to without waiting (Send_Some); a console or a pipe, which Windows cannot open
// a second time with a mode of its own, is written to as it is, and such a write waits until it is
// taken.
Nonblocking_Output::Nonblocking_Output(int fd) : fd_(fd), socket_(Is_Socket(fd)) {}

Nonblocking_Output::~Nonblocking_Output() = default;

Io_Result Nonblocking_Output::Write_Some(std::string_view bytes) {
  if (socket_) return Send_Some(fd_, bytes);
  DWORD written = 0;
  if (!::WriteFile(windows::Standard_Handle(fd_), bytes.data(), static_cast<DWORD>(bytes.size()),
                   &written, nullptr))
    return {Io_Status::Closed};
  return {written > 0 ? Io_Status::Done : Io_Status::Would_Block, written};
}

}  // namespace murk
