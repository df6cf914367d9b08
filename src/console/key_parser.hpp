#pragma once

#include <deque>
#include <string_view>

#include "console/keys.hpp"

namespace murk {

// Turns the bytes a terminal sends into keys. Cursor and editing keys come as escape sequences in
// either cursor mode (ESC [ A or ESC O A, with or without modifiers); Alt plus a character comes
// as ESC and the character; Enter is CR, LF or CR LF; Backspace is DEL or BS. A lone ESC (and
// ESC [ or ESC O, which may also be Alt+[ and Alt+O) is held until more bytes or Time_Out come,
// since the rest of a sequence may still be on its way. With `utf8`, characters beyond ASCII
// arrive in UTF-8 and become their code page 437 bytes (those with none are dropped); otherwise
// every byte is a code page 437 character. Sequences that name no key here are dropped whole.
class Key_Parser {
 public:
  explicit Key_Parser(bool utf8) : utf8_(utf8) {}

  void Feed(std::string_view bytes, std::deque<Key>& keys);
  // Bytes are held that may still become part of a longer sequence.
  bool Holding() const;
  // No more bytes came in time: what is held counts as keys of its own.
  void Time_Out(std::deque<Key>& keys);

 private:
  // One byte in each state of the parser.
  void text_byte(unsigned char byte, std::deque<Key>& keys);
  void escape_byte(unsigned char byte, std::deque<Key>& keys);
  void csi_byte(unsigned char byte, std::deque<Key>& keys);
  void ss3_byte(unsigned char byte, std::deque<Key>& keys);
  void utf8_byte(unsigned char byte, std::deque<Key>& keys);
  void csi_final(char final, std::deque<Key>& keys);

  enum class State { Text, After_Cr, Escape, Csi, Ss3, Utf8 };
  bool utf8_;
  State state_ = State::Text;
  int parameter_bytes_ = 0;
  int first_parameter_ = 0;
  bool in_first_parameter_ = true;
  int utf8_left_ = 0;
  char32_t code_point_ = 0;
};

}  // namespace murk
