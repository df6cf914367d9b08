#pragma once

#include <string>
#include <string_view>

namespace murk {

// Code page 437 to UTF-8 for terminals that expect UTF-8. Bytes below 128 are passed unchanged
// (in a byte stream they are controls and ASCII, not the PC's glyphs).
std::string Cp437_To_Utf8(std::string_view text);

// The bytes 0x80..0x9F are letters in code page 437 (accented letters, the cent, pound and yen
// signs) but C1 control codes to a terminal that takes 8-bit controls: 0x9B starts a control
// sequence there, as ESC [ does. A door on a code page 437 stream cannot tell the two kinds of
// terminal apart, so text that did not come from the module itself goes out with each of them
// replaced by the plain letter it carries (0x82, e with acute, becomes e; 0x9B, the cent sign,
// becomes c). The length stays the same.
std::string Without_C1(std::string_view text);

// Text from outside (a LORD name, a caller's line) as it may be written into a shared line file or
// shown to another caller: control characters (0x00..0x1F and DEL), which would end or split the
// line, mark the end of a DOS file or drive a terminal, removed, and the bytes 0x80..0x9F replaced
// as Without_C1 does.
std::string Plain_Text(std::string_view text);

}  // namespace murk
