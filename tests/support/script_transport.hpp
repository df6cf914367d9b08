#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/screen_model.hpp"
#include "text/transport.hpp"

namespace murk::test {

// The test transport: keys come from a script, one per wait for a key (so a MORE prompt's
// discarding of type-ahead never eats them); waits pass at once; every byte written is kept. When
// the script runs out the caller hangs up. With `answer_more` set, a MORE prompt on the cursor's
// row is answered with a space without using the script.
class Script_Transport final : public Transport {
 public:
  explicit Script_Transport(std::string_view keys = "") { Keys(keys); }

  // Appends keys to the script.
  Script_Transport& Keys(std::string_view keys);
  // Bytes the caller has already sent when the door next looks: all of them at once, seen even
  // by a look that does not wait (Key_Waiting).
  Script_Transport& Type_Ahead(std::string_view bytes);
  // The next wait for a key times out (the caller sits idle).
  Script_Transport& Idle();
  // The next wait for a key ends with the host's request to end the door.
  Script_Transport& Terminate();
  // The caller hangs up during the door's `n`-th pause (counted from 1; the door pauses through
  // the transport only at a delay scale above 0).
  Script_Transport& Hang_Up_In_Pause(int n) {
    hang_up_in_pause_ = n;
    return *this;
  }
  Script_Transport& Sysop_Exit();

  void Answer_More(const Screen_Model* screen) { screen_ = screen; }
  // Called at every wait for a key, before the script is consulted: lets a test look at the
  // screen while the door waits.
  void On_Wait(std::function<void()> hook) { on_wait_ = std::move(hook); }

  bool Send(std::string_view bytes) override;
  Wait_Result Receive(std::string& into, int timeout_ms) override;
  Wait_Result Pause(int ms) override;

  const std::string& Output() const { return output_; }
  int Sends() const { return sends_; }
  // Milliseconds of every pause asked for, after the door's scaling, and how many there were.
  long long Paused_Ms() const { return paused_ms_; }
  int Pauses() const { return pauses_; }
  // How much of the output had been written at each pause, in order.
  const std::vector<std::size_t>& Output_At_Pauses() const { return output_at_pauses_; }
  bool Exhausted() const { return steps_.empty(); }
  std::size_t Keys_Left() const;

 private:
  struct Step {
    enum class Kind { Key, Type_Ahead, Idle, Terminate, Sysop_Exit } kind;
    std::string bytes;
  };
  std::deque<Step> steps_;
  const Screen_Model* screen_ = nullptr;
  std::function<void()> on_wait_;
  std::string output_;
  int sends_ = 0;
  long long paused_ms_ = 0;
  int pauses_ = 0;
  std::vector<std::size_t> output_at_pauses_;
  int hang_up_in_pause_ = 0;
};

}  // namespace murk::test
