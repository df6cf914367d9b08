#include "console/key_parser.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/glyphs.hpp"
#include "console/keys.hpp"

namespace murk {
namespace {

std::string names(const std::deque<Key>& keys) {
  std::string text;
  for (const Key& key : keys)
    text += (text.empty() ? "" : " ") + Key_Name(key);
  return text;
}

// Bytes as a terminal sends them, and the keys they are; `timed_out`: then nothing more came.
std::string parse(std::string_view bytes, bool timed_out = false, bool utf8 = false) {
  Key_Parser parser(utf8);
  std::deque<Key> keys;
  parser.Feed(bytes, keys);
  if (timed_out) parser.Time_Out(keys);
  return names(keys);
}

TEST(Key_Parser, Turns_Terminal_Sequences_Into_Keys) {
  using namespace std::string_literals;
  const struct {
    std::string bytes;
    std::string keys;
  } cases[] = {
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "Up Down Right Left"},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", "Up Down Right Left"},  // application cursor mode
      {"\x1b[1;5C\x1b[1;2D", "Right Left"},                // with Ctrl or Shift held
      {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       "Home End Home End Home End Home End"},
      {"\x1b[3~\x1b[Z\t", "DC BTab Tab"},
      {"\x1b[15~\x1b[2~x", "'x'"},  // F5 and Insert name no key here: dropped whole
      {"\x1bo\x1bN\x1b"
       "c",
       "M-o M-N M-c"},
      {"a\rb\r\nc\nd\r\0e"s, "'a' Enter 'b' Enter 'c' Enter 'd' Enter 'e'"},
      {"\x7f\b\x03", "BSpace BSpace C-c"},
      {"\x01\x1a", ""},        // other control keys mean nothing
      {"\x1b\x1b", "Escape"},  // the second one is held: it may start a sequence
      {"\x1b\t", "Escape Tab"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parse(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(Key_Parser, A_Lone_Esc_Waits_For_The_Rest_Of_A_Sequence) {
  Key_Parser parser(false);
  std::deque<Key> keys;
  parser.Feed("\x1b", keys);
  EXPECT_TRUE(parser.Holding());
  EXPECT_TRUE(keys.empty());
  parser.Feed("[", keys);  // the sequence arrives in pieces
  parser.Feed("B", keys);
  EXPECT_EQ(names(keys), "Down");
  EXPECT_FALSE(parser.Holding());

  EXPECT_EQ(parse("\x1b", true), "Escape");
  // ESC O and ESC [ may be Alt+O and Alt+[ when nothing follows.
  EXPECT_EQ(parse("\x1bO", true), "M-O");
  EXPECT_EQ(parse("\x1b[", true), "M-[");
  EXPECT_EQ(parse("\x1b[1;", true), "");
}

TEST(Key_Parser, Characters_Beyond_Ascii_Become_Code_Page_437) {
  // In a UTF-8 locale: é is 0x82, ½ is 0xAB; a character the code page lacks is dropped, and
  // so is a broken sequence.
  EXPECT_EQ(parse("\xc3\xa9\xc2\xbd\xe2\x82\xac!", false, true),
            "'" + std::string(1, '\x82') + "' '" + std::string(1, '\xab') + "' '!'");
  EXPECT_EQ(parse("\xc3x", false, true), "'x'");
  // Otherwise each byte is the code page's own.
  EXPECT_EQ(parse("\x82", false, false), "'" + std::string(1, '\x82') + "'");
}

TEST(Glyphs, The_Pc_Characters_On_A_Unicode_Terminal) {
  EXPECT_EQ(Cp437_Glyph(0xC9), U'\u2554');
  EXPECT_EQ(Cp437_Glyph(0x01), U'\u263A');
  EXPECT_EQ(Cp437_Glyph(0x12), U'\u2195');
  EXPECT_EQ(Cp437_Glyph('A'), U'A');
  EXPECT_EQ(Cp437_Glyph(0x00), U' ');
  EXPECT_EQ(Cp437_From_Unicode(U'\u2554'), '\xC9');
  EXPECT_EQ(Cp437_From_Unicode(U'\u263A'), std::nullopt);  // not a character one types
}

TEST(Console_Keys, A_Consoles_Key_Presses_Are_The_Keys_A_Terminal_Sends) {
  using Name = Console_Key_Press::Name;
  const struct {
    Console_Key_Press press;
    std::optional<Key> key;
  } cases[] = {
      {{Name::Tab}, Key::Of(Key::Kind::Tab)},
      {{Name::Tab, 0, true}, Key::Of(Key::Kind::Back_Tab)},
      {{Name::Enter, 0, true, true}, Key::Of(Key::Kind::Enter)},
      {{Name::Escape}, Key::Of(Key::Kind::Escape)},
      {{Name::Delete}, Key::Of(Key::Kind::Delete)},
      {{Name::Backspace}, Key::Of(Key::Kind::Backspace)},
      {{Name::Home}, Key::Of(Key::Kind::Home)},
      {{Name::Character, U'x'}, Key::Char('x')},
      {{Name::Character, U'o', false, false, true}, Key::Alt_Of('o')},
      // AltGr is Ctrl and Alt together: it types a character.
      {{Name::Character, U'@', false, true, true}, Key::Char('@')},
      {{Name::Character, U'\u00e9'}, Key::Char('\x82')},
      {{Name::Character, 3, false, true}, Key::Of(Key::Kind::Interrupt)},
      {{Name::Character, 1, false, true}, std::nullopt},
      {{Name::Character, U'\u20ac'}, std::nullopt},  // no euro sign in code page 437
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.press.character));
    EXPECT_EQ(Key_Of(c.press), c.key);
  }
}

}  // namespace
}  // namespace murk
