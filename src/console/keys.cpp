/*
 * Turns a key into a short printable name, quoting a plain character and putting M- before an Alt
 * one, so that 'x' and M-x stay distinct.
 */
#include "console/keys.hpp"

namespace murk {

std::string Key_Name(Key key) {
  switch (key.kind) {
    case Key::Kind::Character:
      return "'" + std::string(1, key.character) + "'";
    case Key::Kind::Alt:
      return "M-" + std::string(1, key.character);
    case Key::Kind::Enter:
      return "Enter";
    case Key::Kind::Escape:
      return "Escape";
    case Key::Kind::Tab:
      return "Tab";
    case Key::Kind::Back_Tab:
      return "BTab";
    case Key::Kind::Up:
      return "Up";
    case Key::Kind::Down:
      return "Down";
    case Key::Kind::Left:
      return "Left";
    case Key::Kind::Right:
      return "Right";
    case Key::Kind::Home:
      return "Home";
    case Key::Kind::End:
      return "End";
    case Key::Kind::Backspace:
      return "BSpace";
    case Key::Kind::Delete:
      return "DC";
    case Key::Kind::Interrupt:
      return "C-c";
  }
  // The switch covers every Kind and has no default; this is reached only by a value outside the
  // enumeration.
  return "?";
}

}  // namespace murk
