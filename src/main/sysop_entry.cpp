#include "main/sysop_entry.hpp"

#include "sysop/sysop_options.hpp"
#include "sysop/sysop_program.hpp"

namespace murk {

int Sysop_Entry(const std::string& command, const std::vector<std::string>& options,
                const Paths& paths, const Settings& settings, Signal_Watch& signals) {
  return Sysop_Main({.command = command,
                     .options = options,
                     .program_file = paths.program_file,
                     .program_dir = paths.program_dir,
                     .delay_scale = settings.delay_scale},
                    signals);
}

std::string Sysop_Help() {
  return std::string(
             R"(INSTALL, CONFIG and REMOVE talk to the sysop in dialog boxes on this terminal (80 x 24 at
least). The commands are taken in any letter case.

)") + Scripted_Forms_Help();
}

}  // namespace murk
