#include "convert/converter_program.hpp"

#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "convert/database_converter.hpp"
#include "core/session.hpp"
#include "platform/process.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_mode.hpp"
#include "text/transports.hpp"

namespace murk {
namespace {

void Show_Help(const std::string& directory) {
  std::cout
      << "convmurk " << Converter_Version
      << ": converts a Murkhollow v2.70 player database to v3.00.\n"
         "\n"
         "Usage: convmurk             (it takes no arguments)\n"
         "       convmurk --help | --version\n"
         "\n"
         "It works in the directory of its own program file (the directory of the symbolic\n"
         "link it was started through, if any); here that is\n"
         "  "
      << directory
      << "\n"
         "It reads MK27PLAY.DAT there (your v2.70 MURKPLAY.DAT, renamed) and writes the new\n"
         "MURKPLAY.DAT beside it, only once every record is converted. An existing\n"
         "MURKPLAY.DAT is kept as MURKPLAY.OLD; MK27PLAY.DAT is never changed. It pauses\n"
         "after every 20 records up to 140 for a key when it runs at a terminal.\n"
         "\n"
         "Exit codes:\n"
         "  0    converted\n"
         "  1    MK27PLAY.DAT is missing; nothing was written\n"
         "  2    converted, but MK27PLAY.DAT ends in part of a record (reported; MK27PLAY.DAT\n"
         "       still holds those bytes); when it holds no whole record, nothing was written\n"
         "  64   an unknown argument; nothing was done\n"
         "  65   MK27PLAY.DAT is larger than any database (256 records); nothing was written\n"
         "  130  interrupted (Ctrl-C, or a signal); nothing was written\n"
         "  any other: the run-time error number of a failed file operation (3 path not\n"
         "       found, 5 access denied, 100 read error, 101 write error or disk full, 150\n"
         "       write-protected); nothing was written\n";
}

}  // namespace

int Converter_Main(int argc, char** argv) {
  const std::string program = argc > 0 ? argv[0] : "convmurk";
  const std::string directory = Program_Directory(program);
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h" || argument == "/?" || argument == "-?") {
      Show_Help(directory);
      return Exit_Converted;
    }
    if (argument == "--version") {
      std::cout << "convmurk " << Converter_Version << " (Murkhollow" << Version_Text << ")\n"
                << Licence_Text;
      return Exit_Converted;
    }
  }
  // The converter always works in its own directory; an argument (a path, most likely) would be
  // a wish it cannot follow, so it refuses rather than convert some other file.
  if (argc > 1) {
    std::cerr << "convmurk: unknown argument \"" << argv[1]
              << "\": convmurk takes no arguments and works in " << directory
              << "\n(convmurk --help tells more)\n";
    return Exit_Unknown_Argument;
  }

  Signal_Watch signals;
  Converter_Console_Options options;
  options.colours = Is_Terminal(Standard_Output);
  options.utf8 = Locale_Is_Utf8();
  // A pause is for the sysop watching the screen: with the output going to a file there is
  // nothing to watch, and nobody would see what it waits for.
  options.keys = Is_Terminal(Standard_Input) && Is_Terminal(Standard_Output);
  options.ctrl_c_is_a_key = Is_Terminal(Standard_Input);
  std::ostringstream errors;
  int code = Exit_Converted;
  {
    // The transport puts a terminal on standard input in raw mode (a pause takes any key,
    // unseen) and waits on it and on the signals together.
    Converter_Console console(Make_Stdio_Transport(Standard_Input, Standard_Output, &signals),
                              options, &signals);
    code = Convert_Database(console, directory, errors);
  }
  // Written once the terminal is back in its own mode, where a line feed starts a new line.
  std::cerr << errors.str();
  return code;
}

}  // namespace murk
