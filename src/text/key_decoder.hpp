#pragma once

#include <deque>
#include <string_view>

namespace murk {

// Turns the bytes a caller's terminal sends into keys: CR LF, CR NUL, a lone CR and a lone LF are
// one Enter; DEL and BS are Backspace; cursor and function-key sequences (ESC [ ... or ESC O x)
// are dropped, so they never pass for the letters they end with. A lone ESC is held until
// Release_Escape: a sequence may still be on its way.
class Key_Decoder {
 public:
  void Feed(std::string_view bytes, std::deque<char>& keys);
  bool Holding_Escape() const { return state_ == State::Escape; }
  // No more bytes came after a lone ESC: it is a key of its own.
  void Release_Escape(std::deque<char>& keys);

 private:
  enum class State { Text, After_Cr, Escape, Csi, Ss3 } state_ = State::Text;
};

}  // namespace murk
