/*
 * Translates between code page 437 bytes and Unicode characters in both directions. Both share one
 * table for bytes 0x80 to 0xFF, built on first use. The lower half is not symmetrical: a control
 * byte has a picture on the way out, but a typed picture has no byte on the way back.
 */
#include "console/glyphs.hpp"

#include <array>
#include <string>

#include "text/cp437.hpp"

namespace murk {
namespace {

constexpr char32_t Low_Glyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// The upper half, taken from the text layer's translation so the two never disagree.
const std::array<char32_t, 128>& high_glyphs() {
  static const std::array<char32_t, 128> table = [] {
    std::array<char32_t, 128> glyphs{};
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      const std::string utf8 = Cp437_To_Utf8(std::string(1, static_cast<char>(byte)));
      auto unit = [&](std::size_t i) { return static_cast<char32_t>(utf8[i] & 0x3F); };
      // Unpacks the UTF-8 by hand: byte 0x80 translates to C3 87, so (0x03 << 6) | 0x07 gives
      // 0xC7. A translation of any other length leaves 0 in the table.
      char32_t code = 0;
      if (utf8.size() == 2)
        code = (static_cast<char32_t>(utf8[0] & 0x1F) << 6) | unit(1);
      else if (utf8.size() == 3)
        code = (static_cast<char32_t>(utf8[0] & 0x0F) << 12) | (unit(1) << 6) | unit(2);
      glyphs[static_cast<std::size_t>(byte - 0x80)] = code;
    }
    return glyphs;
  }();
  return table;
}

}  // namespace

char32_t Cp437_Glyph(unsigned char byte) {
  if (byte < 0x20) return Low_Glyphs[byte];
  if (byte == 0x7F) return 0x2302;
  if (byte < 0x80) return byte;
  return high_glyphs()[byte - 0x80];
}

std::optional<char> Cp437_From_Unicode(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<char>(code_point);
  const auto& table = high_glyphs();
  // The index is the byte less 0x80, so a match at index 2 returns 0x82.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i] == code_point) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

}  // namespace murk
