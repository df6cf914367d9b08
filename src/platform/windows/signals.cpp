#include "platform/signals.hpp"

#include <atomic>
#include <stdexcept>

#include "platform/windows/windows_support.hpp"

// The host's and the sysop's requests to end reach a Windows console program as console control
// events: Ctrl+C (while the console still processes it; in raw mode it is a key), Ctrl+Break, the
// console window closed, the user logging off, the system shutting down. Windows runs the handler
// in a thread of its own; it counts the event and writes a byte into a loopback socket that the
// waits select() on, as the POSIX side does with its pipe. There is no sysop exit key here.
namespace murk {
namespace {

// The handler can reach nothing but file-level state, so this is the one place the program keeps
// any: the socket the waits watch, and counts of what arrived. Only one Signal_Watch may live at a
// time; it owns this state while it does.
struct Event_Socket {
  std::atomic<SOCKET> writer{INVALID_SOCKET};
  std::atomic<unsigned> terminations{0};
};
Event_Socket event_socket;

BOOL WINAPI on_console_event(DWORD type) {
  event_socket.terminations.fetch_add(1);
  const SOCKET writer = event_socket.writer.load();
  if (writer != INVALID_SOCKET) {
    const char byte = static_cast<char>(type);
    ::send(writer, &byte, 1, 0);
  }
  // Windows ends the process as soon as the handler returns from these three (and after about
  // five seconds in any case), so the handler holds on while the program runs its exit steps and
  // ends by itself.
  if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
    ::Sleep(10000);
  return TRUE;
}

}  // namespace

struct Signal_Watch::Previous {};

Signal_Watch::Signal_Watch() : previous_(std::make_unique<Previous>()) {
  if (event_socket.writer.load() != INVALID_SOCKET)
    throw std::logic_error("only one Signal_Watch may exist at a time");
  windows::Socket_Pair pair = windows::Make_Socket_Pair();
  // The reading end never blocks: Take drains what is there.
  u_long on = 1;
  ::ioctlsocket(pair.reader, FIONBIO, &on);
  read_fd_ = windows::Socket_To_Int(pair.reader);
  write_fd_ = windows::Socket_To_Int(pair.writer);
  event_socket.terminations.store(0);
  event_socket.writer.store(pair.writer);
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

Signal_Watch::~Signal_Watch() {
  ::SetConsoleCtrlHandler(on_console_event, FALSE);
  // Ctrl+C ignored from here on (Ctrl+Break and closing the window still end the process).
  if (ignore_when_gone_) ::SetConsoleCtrlHandler(nullptr, TRUE);
  event_socket.writer.store(INVALID_SOCKET);
  ::closesocket(windows::Int_To_Socket(read_fd_));
  ::closesocket(windows::Int_To_Socket(write_fd_));
}

int Signal_Watch::Fd() const {
  return read_fd_;
}

std::optional<Signal_Watch::Event> Signal_Watch::Take() {
  char drained[64];
  while (::recv(windows::Int_To_Socket(read_fd_), drained, sizeof drained, 0) > 0) {
  }
  // Several events are one request.
  const unsigned terminations = event_socket.terminations.load();
  if (terminations != taken_terminations_) {
    taken_terminations_ = terminations;
    return Event::Terminate;
  }
  return std::nullopt;
}

void Signal_Watch::Ignore_Requests_When_Gone() {
  ignore_when_gone_ = true;
}

bool Signal_Watch::Terminating() const {
  return event_socket.terminations.load() != 0;
}

}  // namespace murk
