/*
 * Plays a queue of scripted steps back to the door as if a caller were typing. The builder methods
 * append steps and return the object so that calls chain; Receive takes at most one step off the
 * front per call, while Send and Pause keep a record of what the door did. A wait that finds the
 * queue empty is a hang-up, so a test with too few keys ends instead of blocking.
 */
#include "support/script_transport.hpp"

namespace murk::test {

Script_Transport& Script_Transport::Keys(std::string_view keys) {
  for (char c : keys)
    steps_.push_back({Step::Kind::Key, std::string(1, c)});
  return *this;
}

Script_Transport& Script_Transport::Type_Ahead(std::string_view bytes) {
  steps_.push_back({Step::Kind::Type_Ahead, std::string(bytes)});
  return *this;
}

Script_Transport& Script_Transport::Idle() {
  steps_.push_back({Step::Kind::Idle, {}});
  return *this;
}

Script_Transport& Script_Transport::Terminate() {
  steps_.push_back({Step::Kind::Terminate, {}});
  return *this;
}

Script_Transport& Script_Transport::Sysop_Exit() {
  steps_.push_back({Step::Kind::Sysop_Exit, {}});
  return *this;
}

std::size_t Script_Transport::Keys_Left() const {
  std::size_t keys = 0;
  for (const Step& step : steps_)
    if (step.kind == Step::Kind::Key || step.kind == Step::Kind::Type_Ahead)
      keys += step.bytes.size();
  return keys;
}

bool Script_Transport::Send(std::string_view bytes) {
  output_.append(bytes);
  ++sends_;
  return true;
}

Wait_Result Script_Transport::Receive(std::string& into, int timeout_ms) {
  // Checked before the timeout and the hook, so a look with timeout 0 gets these bytes; any other
  // step stays queued through such a look.
  if (!steps_.empty() && steps_.front().kind == Step::Kind::Type_Ahead) {
    into += steps_.front().bytes;
    steps_.pop_front();
    return Wait_Result::Input;
  }
  if (timeout_ms == 0) return Wait_Result::Timeout;
  if (on_wait_) on_wait_();
  if (screen_ && screen_->Row_Text(screen_->Row()).find("<MORE>") != std::string::npos) {
    into += ' ';
    return Wait_Result::Input;
  }
  if (steps_.empty()) return Wait_Result::Hangup;
  Step step = steps_.front();
  steps_.pop_front();
  switch (step.kind) {
    case Step::Kind::Key:
    case Step::Kind::Type_Ahead:
      into += step.bytes;
      return Wait_Result::Input;
    case Step::Kind::Idle:
      return Wait_Result::Timeout;
    case Step::Kind::Terminate:
      return Wait_Result::Terminate;
    case Step::Kind::Sysop_Exit:
      return Wait_Result::Sysop_Exit;
  }
  return Wait_Result::Hangup;
}

Wait_Result Script_Transport::Pause(int ms) {
  paused_ms_ += ms;
  output_at_pauses_.push_back(output_.size());
  // The count goes up first, so with hang_up_in_pause_ at 2 the second pause alone hangs up, and
  // the default 0 matches no pause.
  return ++pauses_ == hang_up_in_pause_ ? Wait_Result::Hangup : Wait_Result::Timeout;
}

}  // namespace murk::test
