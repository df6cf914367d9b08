#include "text/key_decoder.hpp"

#include "text/terminal.hpp"

namespace murk {

void Key_Decoder::Feed(std::string_view bytes, std::deque<char>& keys) {
  for (char c : bytes) {
    switch (state_) {
      case State::After_Cr:
        state_ = State::Text;
        if (c == '\n' || c == '\0') continue;
        [[fallthrough]];
      case State::Text:
        if (c == '\r') {
          keys.push_back(Key_Enter);
          state_ = State::After_Cr;
        } else if (c == '\n') {
          keys.push_back(Key_Enter);
        } else if (c == '\x7f' || c == '\b') {
          keys.push_back(Key_Backspace);
        } else if (c == '\x1b') {
          state_ = State::Escape;
        } else if (c != '\0') {
          keys.push_back(c);
        }
        break;
      case State::Escape:
        if (c == '[') {
          state_ = State::Csi;
        } else if (c == 'O') {
          state_ = State::Ss3;
        } else {
          // ESC and another key (Alt+key on many terminals): the ESC, then the key.
          keys.push_back(Key_Escape);
          state_ = State::Text;
          Feed(std::string_view(&c, 1), keys);
        }
        break;
      case State::Csi:
        // An ESC here starts a new sequence: the one before was cut short, and letting the new
        // one's '[' pass for its final byte would turn its last letter into a key.
        if (c == '\x1b')
          state_ = State::Escape;
        else if (c >= 0x40 && c <= 0x7e)
          state_ = State::Text;
        break;
      case State::Ss3:
        state_ = State::Text;
        break;
    }
  }
}

void Key_Decoder::Release_Escape(std::deque<char>& keys) {
  if (state_ != State::Escape) return;
  keys.push_back(Key_Escape);
  state_ = State::Text;
}

}  // namespace murk
