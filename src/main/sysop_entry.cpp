/*
 * Hands the sysop commands on to Sysop_Main and puts together their part of the help text. Nothing
 * is checked here: the command goes on as received, and the exit code comes back unchanged.
 */
#include "main/sysop_entry.hpp"

#include "sysop/sysop_options.hpp"
#include "sysop/sysop_program.hpp"

namespace murk {

int Sysop_Entry(const std::string& command, const std::vector<std::string>& options,
                const Paths& paths, const Settings& settings, const Clock& clock,
                Signal_Watch& signals) {
  // Designated initialisers must keep the order in which the struct declares its fields. The clock
  // goes in as a bare pointer, so the caller's clock has to live until Sysop_Main returns.
  return Sysop_Main({.command = command,
                     .options = options,
                     .program_file = paths.program_file,
                     .program_dir = paths.program_dir,
                     .share_dir = paths.share_dir,
                     .delay_scale = settings.delay_scale,
                     .clock = &clock,
                     .log = settings.log},
                    signals);
}

std::string Sysop_Help() {
  return std::string(
             R"(INSTALL, CONFIG and REMOVE talk to the sysop in dialog boxes on this terminal (80 x 24 at
least). The commands are taken in any letter case.

CHECK looks at the installation as a node sees it: MURKHOL3.DAT, LORD's directory and LORD.EXE,
this program's entry in 3RDPARTY.DAT, the wake-up line, write access to every file and folder a
node writes (.murklock/ included) and their owners, the title screen and the log. One line per
check, ok or the fault with its fix; exit code 0 when all pass, 1 otherwise. Run as root,
--as USER checks with that user's access (the user the nodes run as). INSTALL and CONFIG end
with it.

)") + Scripted_Forms_Help();
}

}  // namespace murk
