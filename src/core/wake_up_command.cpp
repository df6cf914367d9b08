#include "core/wake_up_command.hpp"

namespace murk {

std::string Wake_Up_Command(const std::string& program, const std::string& lord_dir) {
  return program + " /N* /G" + lord_dir + " \\WAKEUP";
}

}  // namespace murk
