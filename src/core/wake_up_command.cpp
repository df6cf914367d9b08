#include "core/wake_up_command.hpp"

#include "platform/files.hpp"

namespace murk {

std::string Wake_Up_Command(const std::string& program, const std::string& lord_dir) {
  // Upper-cased where names ignore case, as the original wrote it for DOS.
  return Fold_Name_Case(program + " /N* /G" + lord_dir + " \\WAKEUP");
}

}  // namespace murk
