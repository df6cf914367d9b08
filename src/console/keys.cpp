/*
 * Turns a key into a short printable name, and a console's key press into the same Key values that
 * Key_Parser makes from terminal bytes. Both are plain mappings that keep no state between calls.
 */
#include "console/keys.hpp"

#include "console/glyphs.hpp"

namespace murk {

std::string Key_Name(Key key) {
  switch (key.kind) {
    case Key::Kind::Character:
      // The byte is copied as it stands, so a code page 437 character above 0x7F stays one raw
      // byte in the name.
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
  // Reached only when kind holds a value outside the enumeration, since each enumerator returns
  // above.
  return "?";
}

std::optional<Key> Key_Of(const Console_Key_Press& press) {
  using Name = Console_Key_Press::Name;
  switch (press.name) {
    case Name::Enter:
      return Key::Of(Key::Kind::Enter);
    case Name::Escape:
      return Key::Of(Key::Kind::Escape);
    case Name::Tab:
      // Shift counts only here; the other named keys ignore the modifiers.
      return Key::Of(press.shift ? Key::Kind::Back_Tab : Key::Kind::Tab);
    case Name::Up:
      return Key::Of(Key::Kind::Up);
    case Name::Down:
      return Key::Of(Key::Kind::Down);
    case Name::Left:
      return Key::Of(Key::Kind::Left);
    case Name::Right:
      return Key::Of(Key::Kind::Right);
    case Name::Home:
      return Key::Of(Key::Kind::Home);
    case Name::End:
      return Key::Of(Key::Kind::End);
    case Name::Backspace:
      return Key::Of(Key::Kind::Backspace);
    case Name::Delete:
      return Key::Of(Key::Kind::Delete);
    case Name::Character:
      break;
  }
  // Must come before the next test, which would drop 0x03 as a control character and leave Ctrl+C
  // without effect.
  if (press.character == 0x03) return Key::Of(Key::Kind::Interrupt);
  if (press.character < 0x20 || press.character == 0x7F) return std::nullopt;
  const std::optional<char> byte = Cp437_From_Unicode(press.character);
  if (!byte) return std::nullopt;
  // Ctrl without Alt is not looked at, so such a press with 'a' as its character gives a plain
  // 'a'.
  if (press.alt && !press.control) return Key::Alt_Of(*byte);
  return Key::Char(*byte);
}

}  // namespace murk
