#include "platform/net.hpp"

namespace murk {

// A POSIX host hands the descriptor down as it is; there is no description to take over.
std::optional<int> Adopt_Described_Socket(const std::string&) {
  return std::nullopt;
}

}  // namespace murk
