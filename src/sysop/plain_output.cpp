/*
 * Filters a script's output byte by byte and makes any attempt to read a key an error.
 */
#include "sysop/plain_output.hpp"

#include <ostream>
#include <stdexcept>

namespace murk {

void Plain_Output::Write(std::string_view text) {
  // The cast keeps bytes from 0x80 up, which a signed char would compare as negative.
  for (const char c : text)
    if (c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != '\x7f')) out_.put(c);
}

char Plain_Output::Read_Key() {
  throw std::logic_error("the scripted form reads no keys");
}

}  // namespace murk
