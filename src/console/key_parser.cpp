#include "console/key_parser.hpp"

#include <optional>

#include "console/glyphs.hpp"

namespace murk {
namespace {

constexpr unsigned char Esc = 0x1B;
// A sequence longer than this is no key a terminal sends; it is dropped.
constexpr int Longest_Parameters = 16;

}  // namespace

void Key_Parser::Feed(std::string_view bytes, std::deque<Key>& keys) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::Text:
        text_byte(byte, keys);
        break;
      case State::After_Cr:
        state_ = State::Text;
        if (byte != '\n' && byte != 0) text_byte(byte, keys);
        break;
      case State::Escape:
        escape_byte(byte, keys);
        break;
      case State::Csi:
        csi_byte(byte, keys);
        break;
      case State::Ss3:
        ss3_byte(byte, keys);
        break;
      case State::Utf8:
        utf8_byte(byte, keys);
        break;
    }
  }
}

// After an ESC: a CSI or SS3 sequence, a second ESC, Alt and a key, or the ESC key alone.
void Key_Parser::escape_byte(unsigned char byte, std::deque<Key>& keys) {
  if (byte == '[') {
    state_ = State::Csi;
    parameter_bytes_ = 0;
    first_parameter_ = 0;
    in_first_parameter_ = true;
  } else if (byte == 'O') {
    state_ = State::Ss3;
  } else if (byte == Esc) {
    keys.push_back(Key::Of(Key::Kind::Escape));  // the first ESC was a key; hold the second
  } else if (byte >= 0x20 && byte < 0x7F) {
    keys.push_back(Key::Alt_Of(static_cast<char>(byte)));
    state_ = State::Text;
  } else {
    keys.push_back(Key::Of(Key::Kind::Escape));
    state_ = State::Text;
    text_byte(byte, keys);
  }
}

// Inside ESC [: the parameters (the first one read as a number), up to the final byte.
void Key_Parser::csi_byte(unsigned char byte, std::deque<Key>& keys) {
  if (byte >= 0x20 && byte <= 0x3F) {
    if (++parameter_bytes_ > Longest_Parameters) {
      state_ = State::Text;  // no terminal key: drop it
    } else if (byte >= '0' && byte <= '9' && in_first_parameter_) {
      first_parameter_ = first_parameter_ * 10 + (byte - '0');
    } else {
      in_first_parameter_ = false;
    }
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::Text;
    csi_final(static_cast<char>(byte), keys);
  } else {
    state_ = State::Text;  // broken off: drop what came, and take this byte as it is
    text_byte(byte, keys);
  }
}

// After ESC O: the arrows, Home, End and the keypad's Enter.
void Key_Parser::ss3_byte(unsigned char byte, std::deque<Key>& keys) {
  state_ = State::Text;
  switch (byte) {
    case 'A':
      keys.push_back(Key::Of(Key::Kind::Up));
      break;
    case 'B':
      keys.push_back(Key::Of(Key::Kind::Down));
      break;
    case 'C':
      keys.push_back(Key::Of(Key::Kind::Right));
      break;
    case 'D':
      keys.push_back(Key::Of(Key::Kind::Left));
      break;
    case 'H':
      keys.push_back(Key::Of(Key::Kind::Home));
      break;
    case 'F':
      keys.push_back(Key::Of(Key::Kind::End));
      break;
    case 'M':
      keys.push_back(Key::Of(Key::Kind::Enter));  // Enter on the keypad
      break;
    default:
      // F1..F4 and the like are dropped; a control (ESC too) is a key of its own.
      if (byte < 0x20) text_byte(byte, keys);
      break;
  }
}

// A continuation byte of a UTF-8 character: the character, once whole, as the CP437 key it is.
void Key_Parser::utf8_byte(unsigned char byte, std::deque<Key>& keys) {
  if ((byte & 0xC0) != 0x80) {
    state_ = State::Text;  // a broken character is dropped
    text_byte(byte, keys);
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (--utf8_left_ == 0) {
    state_ = State::Text;
    if (std::optional<char> typed = Cp437_From_Unicode(code_point_))
      keys.push_back(Key::Char(*typed));
  }
}

void Key_Parser::text_byte(unsigned char byte, std::deque<Key>& keys) {
  if (byte == Esc) {
    state_ = State::Escape;
  } else if (byte == '\r') {
    keys.push_back(Key::Of(Key::Kind::Enter));
    state_ = State::After_Cr;
  } else if (byte == '\n') {
    keys.push_back(Key::Of(Key::Kind::Enter));
  } else if (byte == '\t') {
    keys.push_back(Key::Of(Key::Kind::Tab));
  } else if (byte == 0x7F || byte == '\b') {
    keys.push_back(Key::Of(Key::Kind::Backspace));
  } else if (byte == 0x03) {
    keys.push_back(Key::Of(Key::Kind::Interrupt));
  } else if (byte < 0x20) {
    // Other control keys mean nothing here.
  } else if (byte < 0x80 || !utf8_) {
    // Without UTF-8 a high byte is already a code page 437 character and passes unchanged.
    keys.push_back(Key::Char(static_cast<char>(byte)));
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    state_ = State::Utf8;
    // The lead byte sets how many continuation bytes must follow and supplies the top bits. C0 and
    // C1 are left out because they could only begin overlong forms.
    utf8_left_ = 1;
    code_point_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    state_ = State::Utf8;
    utf8_left_ = 2;
    code_point_ = byte & 0x0F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    state_ = State::Utf8;
    utf8_left_ = 3;
    code_point_ = byte & 0x07;
  }
  // Any other byte cannot start a UTF-8 character: dropped.
}

// The letters ignore the parameters, so ESC [ 1 ; 5 A is Up just like ESC [ A. With a tilde the
// first number picks the key: 3 is Delete, while 1 and 7 are both Home.
void Key_Parser::csi_final(char final, std::deque<Key>& keys) {
  auto push = [&](Key::Kind kind) { keys.push_back(Key::Of(kind)); };
  switch (final) {
    case 'A':
      return push(Key::Kind::Up);
    case 'B':
      return push(Key::Kind::Down);
    case 'C':
      return push(Key::Kind::Right);
    case 'D':
      return push(Key::Kind::Left);
    case 'H':
      return push(Key::Kind::Home);
    case 'F':
      return push(Key::Kind::End);
    case 'Z':
      return push(Key::Kind::Back_Tab);
    case '~':
      switch (first_parameter_) {
        case 1:
        case 7:
          return push(Key::Kind::Home);
        case 4:
        case 8:
          return push(Key::Kind::End);
        case 3:
          return push(Key::Kind::Delete);
        default:
          return;
      }
    default:
      return;
  }
}

// After_Cr is not counted, since its Enter has already been delivered and there is nothing to wait
// for.
bool Key_Parser::Holding() const {
  return state_ == State::Escape || state_ == State::Csi || state_ == State::Ss3 ||
         state_ == State::Utf8;
}

// An ESC [ with parameters, or part of a UTF-8 character, is dropped without a key. The state ends
// as Text in every case, so after a call in After_Cr a late LF counts as a second Enter.
void Key_Parser::Time_Out(std::deque<Key>& keys) {
  switch (state_) {
    case State::Escape:
      keys.push_back(Key::Of(Key::Kind::Escape));
      break;
    case State::Ss3:
      keys.push_back(Key::Alt_Of('O'));
      break;
    case State::Csi:
      if (parameter_bytes_ == 0) keys.push_back(Key::Alt_Of('['));
      break;
    default:
      break;
  }
  state_ = State::Text;
}

}  // namespace murk
