#pragma once

#include <cstdint>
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
  // connection is gone. A caller who stops reading is gone too: a send that finds no room gives up
  // once the caller has taken nothing for the stall limit, or at the deadline (Limit_Sends), and
  // the host's request to end and the sysop's exit key end it as well.
  virtual bool Send(std::string_view bytes) = 0;
  // `stall_ms`: how long the caller may take no bytes at all; `deadline_ms`: the monotonic time
  // past which a send no longer waits. Negative: no limit (the default). A transport that never
  // waits to send ignores them.
  virtual void Limit_Sends(std::int64_t stall_ms, std::int64_t deadline_ms) {
    (void)stall_ms;
    (void)deadline_ms;
  }
  // Waits up to `timeout_ms` (negative: without limit, 0: only looks) for input and appends it to
  // `into`.
  virtual Wait_Result Receive(std::string& into, int timeout_ms) = 0;
  // Whether the connection is seen gone without reading any input (a hang-up the system tells of
  // at once): for waits that must not take the caller's keys, such as a wait for a lock.
  virtual bool Hung_Up() { return false; }
  // Waits `ms` milliseconds; input arriving meanwhile is kept for the next Receive. Ends early only
  // on Hangup, Terminate or Sysop_Exit.
  virtual Wait_Result Pause(int ms) = 0;
  // Waits `ms` milliseconds without reading input: what is typed meanwhile stays where it is, for
  // whatever reads it next (on a terminal, the shell once the program has ended). Ends early only
  // on Terminate or Sysop_Exit. A transport without such a place pauses as Pause does.
  virtual Wait_Result Pause_Leaving_Input(int ms) { return Pause(ms); }
};

}  // namespace murk
