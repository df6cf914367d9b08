#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Descriptor-level I/O for the connections to the caller (a terminal, a pipe, a socket). Nothing
// here changes a descriptor's flags: the descriptors belong to the host.
namespace murk {

bool Is_Socket(int fd);

// The socket another process duplicated for this one and described in the file at `path`
// (WSADuplicateSocket's description on Windows): how a test launcher hands a caller's socket down
// where an inherited handle is no socket in the child, as under an emulator. The descriptor, or
// nullopt when the file holds no usable description (always, on POSIX: descriptors are inherited
// as they are).
std::optional<int> Adopt_Described_Socket(const std::string& path);

// Turns off the delaying of small sends (Nagle's rule) on a TCP socket; returns the setting it had
// when it could be changed, for Restore_No_Delay.
std::optional<int> Set_No_Delay(int socket_fd);
void Restore_No_Delay(int socket_fd, int before);

enum class Ready {
  Yes,      // the descriptor can be read (written); the next call tells what it holds
  Signal,   // the signal pipe became readable
  Timeout,  // the time given passed
  Closed,   // the descriptor is not open
};

// Whether the connection behind `fd` shows that it is gone, without reading from it: a pseudo-
// terminal whose other side was closed, a pipe without a writer, a socket whose peer has shut it.
// False while that cannot be told without reading (and for anything else, such as a file).
bool Peer_Gone(int fd);

// Waits until `fd` can be read (with `for_writing`: written), `signal_fd` (when not negative) is
// readable, or `timeout_ms` passes (negative: no limit; 0: only looks). A signal the program does
// not watch interrupts nothing: the wait goes on for the time left.
Ready Wait_Until_Ready(int fd, bool for_writing, int signal_fd, int timeout_ms);

enum class Io_Status {
  Done,         // `bytes` were transferred (at least one)
  Would_Block,  // nothing now (a descriptor the host left non-blocking, or a spurious wake-up)
  Interrupted,  // a signal arrived first
  Closed,       // end of input, a hang-up, a reset or another error: the connection is gone
};
struct Io_Result {
  Io_Status status;
  std::size_t bytes = 0;
};

// One read().
Io_Result Read_Some(int fd, std::span<char> buffer);
// One recv() / send() that never blocks, whatever the socket's own flags; send() never raises
// SIGPIPE.
Io_Result Receive_Some(int socket_fd, std::span<char> buffer);
Io_Result Send_Some(int socket_fd, std::string_view bytes);

// Writes to a caller's output descriptor that never wait, whatever its own flags (they are the
// host's and stay as they are), so a wait for room can have a limit: a socket is sent to with
// MSG_DONTWAIT; a terminal or a pipe is opened a second time, with a non-blocking flag of its own.
// Anything else (a regular file, which never keeps a writer waiting), or a terminal that cannot be
// opened again, is written to as it is; such a write is still cut short by a caught signal.
class Nonblocking_Output {
 public:
  explicit Nonblocking_Output(int fd);
  ~Nonblocking_Output();
  Nonblocking_Output(const Nonblocking_Output&) = delete;
  Nonblocking_Output& operator=(const Nonblocking_Output&) = delete;

  // One write; Would_Block when there is no room now.
  Io_Result Write_Some(std::string_view bytes);

 private:
  int fd_;
  int second_fd_ = -1;
  bool socket_ = false;
};

}  // namespace murk
