#pragma once

#include <optional>

// The PC's characters on a Unicode terminal.
namespace murk {

// The character a PC screen shows for a code page 437 byte, controls included (0x01 is a smiling
// face, 0x10 a right-pointing triangle); 0 shows as a blank.
char32_t Cp437_Glyph(unsigned char byte);
// The code page 437 byte for a typed character from ASCII or the upper half of the code page;
// nothing for any other.
std::optional<char> Cp437_From_Unicode(char32_t code_point);

}  // namespace murk
