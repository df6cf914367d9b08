#pragma once

#include <string>
#include <string_view>

namespace murk {

// Why a wait for the caller ended.
enum class Wait_Result {
  Input,       // bytes from the caller arrived
  Timeout,     // the time given passed
  Hangup,      // the connection is gone: end of input, a reset or a failed write
  Terminate,   // the host asked the door to end (SIGHUP or SIGTERM)
  Sysop_Exit,  // the sysop's exit key (SIGUSR1)
};

// The byte stream to and from the caller. Key decoding (Enter, Backspace, escape sequences) is
// the door's; a transport only strips its own protocol (telnet) from the input.
class Transport {
 public:
  virtual ~Transport() = default;
  // Sends every byte in one write where the operating system allows it; false when the
  // connection is gone.
  virtual bool Send(std::string_view bytes) = 0;
  // Waits up to `timeout_ms` (negative: without limit, 0: only looks) for input and appends it to
  // `into`.
  virtual Wait_Result Receive(std::string& into, int timeout_ms) = 0;
  // Waits `ms` milliseconds; input arriving meanwhile is kept for the next Receive. Ends early only
  // on Hangup, Terminate or Sysop_Exit.
  virtual Wait_Result Pause(int ms) = 0;
};

}  // namespace murk
