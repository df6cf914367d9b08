#include "text/transports.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "platform/clock.hpp"
#include "platform/net.hpp"
#include "platform/terminal_mode.hpp"
#include "text/telnet.hpp"

namespace murk {
namespace {

// Type-ahead kept while a pause waits; more than this is no longer typing.
constexpr std::size_t Pending_Limit = 64 * 1024;

// What both transports share: waiting on the caller's descriptor and the signal pipe together,
// input kept across pauses, and the host's requests turned into wait results.
class Descriptor_Transport : public Transport {
 public:
  Descriptor_Transport(int input_fd, int output_fd, Signal_Watch* signals)
      : input_fd_(input_fd), output_fd_(output_fd), signals_(signals) {}

  bool Send(std::string_view bytes) override { return send_raw(bytes); }
  bool Hung_Up() override { return input_gone_ || output_gone_ || Peer_Gone(input_fd_); }
  void Limit_Sends(std::int64_t stall_ms, std::int64_t deadline_ms) override {
    stall_ms_ = stall_ms;
    deadline_ms_ = deadline_ms;
  }

  Wait_Result Receive(std::string& into, int timeout_ms) override {
    if (auto event = signal_event()) return *event;
    if (!pending_.empty()) {
      into += pending_;
      pending_.clear();
      return Wait_Result::Input;
    }
    if (input_gone_) return Wait_Result::Hangup;
    const std::int64_t deadline = Monotonic_Ms() + (timeout_ms > 0 ? timeout_ms : 0);
    for (;;) {
      int wait_ms = timeout_ms < 0
                        ? -1
                        : static_cast<int>(std::max<std::int64_t>(0, deadline - Monotonic_Ms()));
      switch (Wait_Until_Ready(input_fd_, false, signal_fd(), wait_ms)) {
        case Ready::Timeout:
          return Wait_Result::Timeout;
        case Ready::Closed:
          return hang_up();
        case Ready::Signal:
          if (auto event = signal_event()) return *event;
          continue;
        case Ready::Yes:
          break;
      }
      const std::size_t before = into.size();
      if (!read_available(into)) return hang_up();
      if (into.size() > before) return Wait_Result::Input;
      // Only protocol bytes (or a spurious wake-up): the caller typed nothing yet.
      if (timeout_ms == 0) return Wait_Result::Timeout;
    }
  }

  Wait_Result Pause(int ms) override {
    if (auto event = signal_event()) return *event;
    if (input_gone_ && pending_.empty()) return Wait_Result::Hangup;
    const std::int64_t deadline = Monotonic_Ms() + ms;
    for (;;) {
      const auto wait_ms = static_cast<int>(std::max<std::int64_t>(0, deadline - Monotonic_Ms()));
      // Input is read as it comes, so a caller typing during the pause never turns the wait
      // into a spin on a readable descriptor. Once input has ended only signals are watched.
      Ready ready = input_gone_ ? wait_for_signal(wait_ms)
                                : Wait_Until_Ready(input_fd_, false, signal_fd(), wait_ms);
      switch (ready) {
        case Ready::Timeout:
          return Wait_Result::Timeout;
        case Ready::Signal:
          if (auto event = signal_event()) return *event;
          continue;
        case Ready::Closed:
          hang_up();
          break;
        case Ready::Yes: {
          std::string arrived;
          const bool open = read_available(arrived);
          if (pending_.size() < Pending_Limit) pending_ += arrived;
          if (!open) hang_up();
          break;
        }
      }
      // The connection is gone: end the pause at once, unless keys typed before the end are
      // still to be handed over (input piped in by a script ends this way).
      if (input_gone_ && pending_.empty()) return Wait_Result::Hangup;
    }
  }

  Wait_Result Pause_Leaving_Input(int ms) override {
    const std::int64_t deadline = Monotonic_Ms() + ms;
    for (;;) {
      if (auto event = signal_event()) return *event;
      const auto wait_ms = static_cast<int>(std::max<std::int64_t>(0, deadline - Monotonic_Ms()));
      if (wait_for_signal(wait_ms) == Ready::Timeout) return Wait_Result::Timeout;
    }
  }

 protected:
  // One read of what is there, protocol taken out; false when the connection is gone.
  virtual bool read_available(std::string& into) = 0;
  virtual Io_Result write_some(std::string_view bytes) = 0;

  bool send_raw(std::string_view bytes) {
    while (!bytes.empty()) {
      if (output_gone_ || terminating()) return false;
      Io_Result result = write_some(bytes);
      switch (result.status) {
        case Io_Status::Done:
          bytes.remove_prefix(result.bytes);
          last_progress_ms_ = Monotonic_Ms();
          break;
        case Io_Status::Interrupted:
          // Only a write that may block is interrupted; the host's request to end and the
          // sysop's exit key end it, any other signal does not.
          if (ending_requested()) return false;
          break;
        case Io_Status::Would_Block:
          if (!wait_writable()) return false;
          break;
        case Io_Status::Closed:
          output_gone_ = true;
          return false;
      }
    }
    return true;
  }

  Wait_Result hang_up() {
    input_gone_ = true;
    return Wait_Result::Hangup;
  }

  int input_fd_;
  int output_fd_;

 private:
  int signal_fd() const { return signals_ ? signals_->Fd() : -1; }

  Ready wait_for_signal(int wait_ms) {
    if (signal_fd() < 0) {
      Wait_Until_Ready(-1, false, -1, wait_ms);
      return Ready::Timeout;
    }
    return Wait_Until_Ready(signal_fd(), false, -1, wait_ms) == Ready::Yes ? Ready::Signal
                                                                           : Ready::Timeout;
  }
  bool terminating() const { return signals_ && signals_->Terminating(); }

  // A request of the host that ends the wait: a termination (it stays in force), or an exit key
  // taken now or earlier while output was being sent.
  std::optional<Wait_Result> signal_event() {
    if (terminating()) return Wait_Result::Terminate;
    if (!held_exit_ && signals_ && signals_->Take() == Signal_Watch::Event::Sysop_Exit)
      held_exit_ = true;
    if (terminating()) return Wait_Result::Terminate;
    if (held_exit_) {
      held_exit_ = false;
      return Wait_Result::Sysop_Exit;
    }
    return std::nullopt;
  }

  // Waits for room to write. A caller who has taken nothing for the stall limit, or who is past
  // the deadline, is gone; the host's request to end and the sysop's exit key end the wait too.
  bool wait_writable() {
    for (;;) {
      int wait_ms = -1;
      if (stall_ms_ >= 0 || deadline_ms_ >= 0) {
        const std::int64_t now = Monotonic_Ms();
        std::int64_t left = std::int64_t{24} * 3600 * 1000;
        if (stall_ms_ >= 0) left = std::min(left, last_progress_ms_ + stall_ms_ - now);
        if (deadline_ms_ >= 0) left = std::min(left, deadline_ms_ - now);
        if (left <= 0) return false;
        wait_ms = static_cast<int>(left);
      }
      switch (Wait_Until_Ready(output_fd_, true, signal_fd(), wait_ms)) {
        case Ready::Yes:
          return true;
        case Ready::Timeout:
          continue;
        case Ready::Closed:
          output_gone_ = true;
          return false;
        case Ready::Signal:
          if (ending_requested()) return false;
          continue;
      }
    }
  }

  // A termination, or an exit key (kept for the next wait, which reports it); the signal pipe is
  // drained so a wait on it does not spin.
  bool ending_requested() {
    if (signals_ && signals_->Take() == Signal_Watch::Event::Sysop_Exit) held_exit_ = true;
    return held_exit_ || terminating();
  }

  Signal_Watch* signals_;
  std::string pending_;
  bool held_exit_ = false;
  std::int64_t stall_ms_ = -1;
  std::int64_t deadline_ms_ = -1;
  std::int64_t last_progress_ms_ = Monotonic_Ms();  // the caller last took bytes
  // The two directions end apart: a console whose input ends may still show what is written.
  bool input_gone_ = false;
  bool output_gone_ = false;
};

class Stdio_Transport final : public Descriptor_Transport {
 public:
  Stdio_Transport(int input_fd, int output_fd, Signal_Watch* signals)
      : Descriptor_Transport(input_fd, output_fd, signals),
        raw_mode_(input_fd),
        output_(output_fd) {}

 protected:
  bool read_available(std::string& into) override {
    std::array<char, 4096> buffer;
    Io_Result result = Read_Some(input_fd_, buffer);
    if (result.status == Io_Status::Closed) return false;
    into.append(buffer.data(), result.bytes);
    return true;
  }

  Io_Result write_some(std::string_view bytes) override { return output_.Write_Some(bytes); }

 private:
  Raw_Terminal_Mode raw_mode_;
  Nonblocking_Output output_;
};

class Socket_Transport final : public Descriptor_Transport {
 public:
  Socket_Transport(int socket_fd, bool telnet, Signal_Watch* signals)
      : Descriptor_Transport(socket_fd, socket_fd, signals), telnet_(telnet) {
    // Each flush is a whole screen sent at once; waiting for the caller's acknowledgement before
    // sending the next one (Nagle's rule) would add a delay to every prompt. The socket is the
    // host's, so its setting is put back at the end.
    nodelay_before_ = Set_No_Delay(socket_fd);
    // A connection already gone shows at the first write or wait.
    if (telnet_) send_raw(parser_.Start());
  }
  ~Socket_Transport() override {
    if (nodelay_before_) Restore_No_Delay(input_fd_, *nodelay_before_);
  }

  bool Send(std::string_view bytes) override {
    return send_raw(telnet_ ? Telnet_Parser::Escape(bytes) : std::string(bytes));
  }

 protected:
  bool read_available(std::string& into) override {
    std::array<char, 4096> buffer;
    Io_Result result = Receive_Some(input_fd_, buffer);
    if (result.status == Io_Status::Closed) return false;
    std::string_view arrived(buffer.data(), result.bytes);
    if (!telnet_) {
      into.append(arrived);
      return true;
    }
    std::string replies;
    parser_.Feed(arrived, into, replies);
    return replies.empty() || send_raw(replies);
  }

  Io_Result write_some(std::string_view bytes) override { return Send_Some(output_fd_, bytes); }

 private:
  bool telnet_;
  Telnet_Parser parser_;
  std::optional<int> nodelay_before_;  // the host's setting, when ours was set
};

}  // namespace

std::unique_ptr<Transport> Make_Stdio_Transport(int input_fd, int output_fd,
                                                Signal_Watch* signals) {
  return std::make_unique<Stdio_Transport>(input_fd, output_fd, signals);
}

std::unique_ptr<Transport> Make_Socket_Transport(int socket_fd, bool telnet,
                                                 Signal_Watch* signals) {
  return std::make_unique<Socket_Transport>(socket_fd, telnet, signals);
}

bool Is_Open_Socket(int fd) {
  return Is_Socket(fd);
}

}  // namespace murk
