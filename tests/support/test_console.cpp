/*
 * Turns named keys and typed text into a queue that the program under test reads one key at a
 * time, and gives its screen back as plain text. Press and Type fill the queue; Read_Console_Key
 * empties it and throws once nothing is left, so a program that waits for one key too many ends
 * the test instead of hanging it. Row_Text and Text read the cells, with rows and columns counted
 * from 1.
 */
#include "support/test_console.hpp"

#include <algorithm>

#include "text/program_end.hpp"

namespace murk::test {

Key Key_Named(std::string_view name) {
  using Kind = Key::Kind;
  static const std::pair<std::string_view, Kind> names[] = {{"Tab", Kind::Tab},
                                                            {"BTab", Kind::Back_Tab},
                                                            {"Enter", Kind::Enter},
                                                            {"Escape", Kind::Escape},
                                                            {"Up", Kind::Up},
                                                            {"Down", Kind::Down},
                                                            {"Left", Kind::Left},
                                                            {"Right", Kind::Right},
                                                            {"Home", Kind::Home},
                                                            {"End", Kind::End},
                                                            {"BSpace", Kind::Backspace},
                                                            {"DC", Kind::Delete},
                                                            {"C-c", Kind::Interrupt}};
  for (const auto& [key_name, kind] : names)
    if (name == key_name) return Key::Of(kind);
  if (name == "Space") return Key::Char(' ');
  // "M-o" has three characters with the letter at index 2; a lone "M" falls through to the
  // single-character case below.
  if (name.size() == 3 && name.substr(0, 2) == "M-") return Key::Alt_Of(name[2]);
  if (name.size() == 1) return Key::Char(name[0]);
  throw std::invalid_argument("no key is named \"" + std::string(name) + "\"");
}

Test_Console::Test_Console() = default;
Test_Console::~Test_Console() = default;

Test_Console& Test_Console::Press(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    keys_.push_back(Key_Named(name));
  return *this;
}

Test_Console& Test_Console::Type(std::string_view text) {
  for (char c : text)
    keys_.push_back(Key::Char(c));
  return *this;
}

Key Test_Console::Read_Console_Key() {
  // The hook runs before the check for an empty queue, so it can still add the key that this wait
  // takes.
  if (on_wait_) on_wait_();
  if (keys_.empty())
    throw Out_Of_Keys("the program waits for a key after the last key of the test");
  const Key key = keys_.front();
  keys_.pop_front();
  if (key.kind == Key::Kind::Interrupt) throw Program_End{Interrupted_Exit_Code};
  return key;
}

std::string Test_Console::Row_Text(int row) const {
  std::string text;
  for (int column = 1; column <= Columns; ++column)
    text += At(column, row).character;
  // Cuts after the last non-blank: "OK  " keeps 1 + 1 = 2 characters. On a blank row the search
  // gives npos, and npos + 1 wraps to 0, which empties the text.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Test_Console::Text() const {
  std::string text;
  for (int row = 1; row <= Rows; ++row)
    text += Row_Text(row) + "\n";
  return text;
}

}  // namespace murk::test
