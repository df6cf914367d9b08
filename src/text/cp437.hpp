#pragma once

#include <string>
#include <string_view>

namespace murk {

// Code page 437 to UTF-8 for terminals that expect UTF-8. Bytes below 128 are passed unchanged
// (in a byte stream they are controls and ASCII, not the PC's glyphs).
std::string Cp437_To_Utf8(std::string_view text);

}  // namespace murk
