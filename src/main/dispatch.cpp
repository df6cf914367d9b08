/*
 * Turns the command line into one of four courses: a text printed at once, a sysop command, a
 * local console session or a visit in module mode. Program_Main first builds what they share
 * (settings, signals, clock, random numbers), then tests the first parameter case by case, so
 * whatever no test claims ends in Module_Mode. The usage screen and REPORT share one path: a Door
 * on standard input and output, a Session around it, and Run_With_Exit_Steps, whose result becomes
 * the exit code.
 */
#include "main/dispatch.hpp"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/exit_steps.hpp"
#include "core/session.hpp"
#include "core/settings.hpp"
#include "core/usage_reports.hpp"
#include "main/sysop_entry.hpp"
#include "platform/accounts.hpp"
#include "platform/process.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_mode.hpp"
#include "text/numbers.hpp"
#include "text/transports.hpp"
#include "visit/module_mode.hpp"

namespace murk {
namespace {

// Matches upper-case names only, so the caller has to pass the word through Upper_Copy first.
bool Is_Sysop_Command(const std::string& command) {
  return command == "INSTALL" || command == "CONFIG" || command == "REMOVE" || command == "CHECK";
}

// The sysop's local console: the same kit on standard input and output, without limits.
std::unique_ptr<Door> Make_Console(Signal_Watch& signals, const Settings& settings) {
  Door_Options options;
  options.local = true;
  options.limits = false;
  options.delay_scale = settings.delay_scale;
  // Both conditions must hold: with output redirected to a file, utf8 is false even under a UTF-8
  // locale.
  options.utf8 = Is_Terminal(Standard_Output) && Locale_Is_Utf8();
  // What the sysop types during a wait is not taken from the terminal: a key the program asks
  // for later still finds it there, and what is typed during the last waits reaches the shell.
  options.waits_take_input = false;
  return std::make_unique<Door>(Make_Stdio_Transport(Standard_Input, Standard_Output, &signals),
                                options);
}

void Show_Usage(Session& session) {
  Door& console = session.door;
  auto line = [&](int colour, const char* text) {
    console.Foreground(colour);
    console.Write_Line(text);
  };
  auto empty = [&] { console.Write_Line(" "); };
  console.Clear_Screen();
  empty();
  // The joined text is a temporary that lives until the end of this statement, so the pointer
  // stays good while it is written.
  line(11, ("  You are using MURKHOL3.EXE" + std::string(Version_Text) + ".").c_str());
  empty();
  line(12, "  MURKHOL3 ERROR:  Invalid command line usage!");
  empty();
  line(10, "    Valid Command Lines: ");
  line(14, "  MURKHOL3 INSTALL - (First time setup/config)");
  line(14, "  MURKHOL3 CONFIG  - (Change Sysop Handle )");
  line(14, "  MURKHOL3 REMOVE  - (Remove/Uninstall program");
  line(14, "  MURKHOL3 REPORT  - (Create/Update Customer Activity Report)");
  line(14, "  Note: The IGM will automatically display the report on-screen.");
  empty();
  line(14, "  MURKHOL3 /N(node#) /G(path to LORD.EXE) ");
  line(14, "  -- (IGM Mode - see 3rdParty.dat)");
  empty();
  line(10, "    Example Usage:");
  line(14, "  MURKHOL3 Install");
  line(14, "  MURKHOL3 /N1 /GC:\\INTERNET\\LORD");
  empty();
  line(12, "  WARNING:  Do NOT try to run this IGM outside of a LORD Game!!");
  line(11, "  You can ONLY do that with commands like REPORT!!");
  empty();
  line(14, "  Press any key to carry onward");
  // Holds the text on the screen; otherwise only the delay of 3000 ms below would stand between
  // the reader and the end.
  console.Read_Key();
  empty();
  line(14, "  Returning you to the DOS command line prompt in 3 seconds.");
  console.Door_Delay(3000);
  // The colours the console had before the program started.
  console.Foreground(7);
  console.Background(0);
  console.End_Program(0);
}

void Show_Help() {
  std::cout << "murkhol3" << Version_Text << R"( - Murkhollow, an in-game module for LORD

Usage:
  murkhol3                            the usage screen
  murkhol3 /N<node> /G<LORD dir> [\WAKEUP]
                                      a visit, as LORD starts it from its 3RDPARTY.DAT entry
                                      (murkhol3 /? lists the door switches)
  murkhol3 REPORT                     writes MK-USAGE.TXT from MURKPLAY.DAT and shows it
  murkhol3 INSTALL                    sets the module up next to LORD
  murkhol3 CONFIG                     changes its settings
  murkhol3 REMOVE                     takes it out of LORD again
  murkhol3 CHECK [--as USER]          checks the installation as a node sees it
  murkhol3 --help                     this text
  murkhol3 --version                  the program's name and version

)" << Sysop_Help();
}

}  // namespace

int Program_Main(int argc, char** argv) {
  std::vector<std::string> warnings;
  // Read first because the clock, the seed and the console depend on it; the warnings are kept
  // until the command shows where they may be told.
  const Settings settings =
      Settings::Read([](const char* name) { return std::getenv(name); }, warnings);

  Signal_Watch signals;
  signals.Ignore_Requests_When_Gone();
  System_Clock system_clock;
  Fixed_Clock fixed_clock(settings.date.value_or(Date_Time{}));
  // The cast gives both branches the type const Clock, so the reference binds to one of the two
  // objects above, not to a copy. With a date set, Now() gives that same moment throughout the
  // run.
  const Clock& clock = settings.date ? static_cast<const Clock&>(fixed_clock) : system_clock;
  Random random(settings.seed.value_or(Fresh_Seed()));

  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string command = arguments.empty() ? "" : Upper_Copy(arguments[0]);
  // Module mode (door switches, no command) tells them in its log instead: its standard error may
  // be the caller's screen.
  const bool module_mode = !(command.empty() || command == "--HELP" || command == "--VERSION" ||
                             command == "REPORT" || Is_Sysop_Command(command));
  if (!module_mode)
    for (const std::string& warning : warnings)
      Write_Standard_Error("murkhol3: " + warning + "\n");
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::cout << "murkhol3 (" << Program_Name << ")" << Version_Text << "\n" << Licence_Text;
    return 0;
  }
  Paths paths;
  paths.program_file = Program_File(argc > 0 ? argv[0] : "murkhol3");
  paths.program_dir = Program_Directory(paths.program_file);
  paths.share_dir = Shipped_Files_Directory("murkhollow");

  if (command == "--HELP") {
    Show_Help();
    return 0;
  }
  // A non-empty command means there is at least one argument, so begin() + 1 is valid: INSTALL
  // alone passes an empty list, CHECK --as USER passes two entries.
  if (Is_Sysop_Command(command))
    return Sysop_Entry(command, {arguments.begin() + 1, arguments.end()}, paths, settings, clock,
                       signals);
  // Tested before the console and the log exist, since the log below opens in this same folder.
  if (command == "REPORT" && Is_System_Folder(paths.program_dir)) {
    std::cerr << "murkhol3 REPORT: " << paths.program_dir
              << " is a system folder, where the module keeps no files: run REPORT through the "
                 "program's link in the door directory\n";
    return 64;
  }
  // An empty first argument counts as no command too and gets the usage screen.
  if (command.empty() || command == "REPORT") {
    std::unique_ptr<Door> console = Make_Console(signals, settings);
    Session session(*console, random, clock, settings);
    session.paths = paths;
    session.arguments = arguments;
    Watch_Lock_Waits(session, signals);
    // Returns before the log is opened, which only REPORT needs here.
    if (command.empty()) return Run_With_Exit_Steps(session, [](Session& s) { Show_Usage(s); });
    session.log.Open(paths.program_dir, session.locks, clock, settings.log);
    session.log.Set_Who("REPORT");
    // The report is shown on this terminal, where standard error would cut into it.
    session.log.Set_Standard_Error(!Is_Terminal(Standard_Error));
    const int code = Run_With_Exit_Steps(session, [](Session& s) { Report_Command(s); });
    // Noted after the exit steps, once the code is known: 0 gives "was written", any other value
    // "failed".
    session.log.Note("the usage report " + std::string(code == 0 ? "was written" : "failed") +
                     ", exit code " + std::to_string(code));
    return code;
  }
  // Door switches such as /N1 arrive here, and so does a word no test above knew. The warnings go
  // along for the module's log.
  return Module_Mode(arguments, paths, signals, settings, warnings, random, clock);
}

}  // namespace murk
