#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/console_device.hpp"

namespace murk {

// A key as the local console delivers it: a character (code page 437), or one of the keys that
// move and edit, or Alt with a character (terminals send Alt+X as ESC and X).
struct Key {
  enum class Kind {
    Character,
    Alt,
    Enter,
    Escape,
    Tab,
    Back_Tab,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    Backspace,
    Delete,
    // Ctrl-C: the console is in raw mode, so it arrives as a key and ends the program the way
    // SIGINT does.
    Interrupt,
  };

  Kind kind = Kind::Character;
  char character = 0;  // Character and Alt only

  static Key Of(Kind kind) { return Key{kind, 0}; }
  static Key Char(char c) { return Key{Kind::Character, c}; }
  static Key Alt_Of(char c) { return Key{Kind::Alt, c}; }

  bool operator==(const Key&) const = default;
};

// "Tab", "M-o", "'x'": for test messages.
std::string Key_Name(Key key);

// The key a console's key press is here, as a terminal's bytes would have given it: Shift+Tab is
// Back_Tab, Alt with a character is an Alt key (not with Ctrl as well: that is AltGr, which types
// characters), Ctrl+C is Interrupt, and a character is its code page 437 byte. Nothing for a
// control character or a character that code page 437 lacks.
std::optional<Key> Key_Of(const Console_Key_Press& press);

}  // namespace murk
