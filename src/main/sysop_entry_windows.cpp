#include <iostream>

#include "main/sysop_entry.hpp"

namespace murk {

// The full-screen commands are drawn by the ncurses console, which this build lacks. The notice
// goes out as plain lines, with no door and no exit steps, so no screen clear wipes it.
int Sysop_Entry(const std::string& command, const std::vector<std::string>&, const Paths&,
                const Settings&, Signal_Watch&) {
  std::cout << " \r\n"
            << "  MURKHOL3 " << command << " runs on the Linux build of Murkhollow only.\r\n"
            << "  On Windows, set the module up by hand as the README describes\r\n"
            << "  (\"Windows\"); REPORT and visits from LORD work here.\r\n"
            << " \r\n"
            << std::flush;
  return 1;
}

std::string Sysop_Help() {
  return "INSTALL, CONFIG and REMOVE run on the Linux build only; on Windows they say so and end\n"
         "with exit code 1 (the README's \"Windows\" section tells how to set the module up).\n";
}

}  // namespace murk
