/*
 * Starts the editor and turns each way it can end into an exit code. Editor_Main answers the help
 * and version options, reads the settings and calls Run_Editor inside one try block. Run_Editor
 * settles the database directory, checks that the file exists and may be written, and only then
 * hands the console, the dialogs and the lock settings to Player_Editor. Failures travel up as
 * exceptions, so the console is closed by its owner on the way out and messages are printed
 * afterwards.
 */
#include "editor/editor_program.hpp"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console_dialogs.hpp"
#include "console/console_lock_waits.hpp"
#include "console/local_console.hpp"
#include "core/session.hpp"
#include "core/settings.hpp"
#include "editor/editor_config.hpp"
#include "editor/player_editor.hpp"
#include "platform/accounts.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "platform/process.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_mode.hpp"
#include "text/coded_text.hpp"
#include "text/door.hpp"
#include "text/numbers.hpp"
#include "text/program_end.hpp"
#include "text/transports.hpp"

namespace murk {
namespace {

// The codes that the program sets itself. An Io_Error brings its own run-time error number
// instead, and a Program_End its own code.
constexpr int Exit_Done = 0;
constexpr int Exit_No_Console = 1;
constexpr int Exit_Bad_Directory = 64;  // started where it may not write MURKEDIT.CFG
constexpr int Exit_Internal_Error = 70;

void Show_Help(const std::string& directory) {
  std::cout
      << "murkedit " << Editor_Version << ": the player database editor of Murkhollow"
      << Version_Text
      << ".\n"
         "\n"
         "Usage: murkedit [/DEBUG]\n"
         "       murkedit --help | --version\n"
         "\n"
         "A full-screen program for the local console (a terminal of at least 80 x 24). It\n"
         "shows one record of MURKPLAY.DAT at a time; a key changes a field, and every change\n"
         "is written at once, safely while nodes play. /DEBUG (in any case) lets the LORD\n"
         "player number and the spouse number be changed too.\n"
         "\n"
         "It reads MURKEDIT.CFG in the current directory, here\n"
         "  "
      << directory
      << "\n"
         "Its first line names the module directory, which holds MURKPLAY.DAT (empty: the\n"
         "current directory). When the file is missing, murkedit asks for the directory and\n"
         "writes it (never in a system folder such as /usr/bin).\n"
         "\n"
         "Exit codes:\n"
         "  0    done (also when MURKPLAY.DAT is missing: the screen says so)\n"
         "  1    no terminal to run on, or ended by Ctrl-C or a signal\n"
         "  64   no MURKEDIT.CFG and the current directory is a system folder\n"
         "  70   an internal error such as too little memory\n"
         "  any other: the run-time error number of a failed file operation (2 file not\n"
         "       found, 3 path not found, 5 access denied, 100 read error, 101 write error\n"
         "       or disk full, 150 write-protected), reported on standard error\n";
}

// The lines for a missing database, on standard output: they stay on the terminal once the
// program has ended, as they would on a PC's screen.
void Report_Missing_Database(Signal_Watch& signals, const std::string& database) {
  // This door runs on the plain standard streams, not on the full-screen console, which Run_Editor
  // has closed by now. UTF-8 is chosen only for a terminal with a UTF-8 locale, so redirected
  // output does not get it.
  Door_Options options;
  options.limits = false;
  options.utf8 = Is_Terminal(Standard_Output) && Locale_Is_Utf8();
  Door door(Make_Stdio_Transport(Standard_Input, Standard_Output, &signals), options);
  Door_Clear_Screen(door);
  Show_Missing_Database(door, database);
  // Back to grey on black, so that what the terminal prints next does not take on the colours of
  // the message.
  door.Foreground(7);
  door.Background(0);
}

// `directory` holds MURKEDIT.CFG (the current one); `program_dir` is the program file's.
int Run_Editor(const std::string& directory, const std::string& program_dir, bool debug,
               const Settings& settings, Signal_Watch& signals) {
  // Stays empty until something must be shown: it is opened for the directory question or, failing
  // that, just before the editor. Owning it here means that a return or an exception closes it.
  std::unique_ptr<Console_Screen> console;
  const Console_Options options{.delay_scale = settings.delay_scale};
  std::optional<std::string> database_dir = Read_Database_Dir(directory);
  if (!database_dir) {
    // Tested before the console is opened, so the message goes to an ordinary terminal and no
    // question is asked whose answer could not be stored. An existing MURKEDIT.CFG skips this
    // test.
    if (Is_System_Folder(directory)) {
      std::cerr << "murkedit: " << directory
                << " is a system folder, where murkedit writes no MURKEDIT.CFG: change to the "
                   "module directory (cd) and start it there\n";
      return Exit_Bad_Directory;
    }
    console = Open_Local_Console(signals, options);
    Console_Dialogs dialogs(*console);
    Door_Clear_Screen(*console);
    database_dir =
        Ask_Database_Dir(dialogs, directory, Offered_Database_Dir(directory, program_dir));
  }
  const std::string database = Database_File(directory, *database_dir);
  if (!File_Exists(database)) {
    // Closed first, because the report is meant for the ordinary terminal, where it remains after
    // the program ends. Without a configuration file the console was opened for the question;
    // otherwise there is nothing to close.
    console.reset();
    Report_Missing_Database(signals, database);
    return Exit_Done;
  }
  // Every key changes the file: one that may not be written ends the editor before it shows a
  // record (run-time error 5, naming the file and its owner).
  Require_Writable(database);
  // The console that asked for the directory is used again; a second one is never opened beside
  // it.
  if (!console) console = Open_Local_Console(signals, options);
  Console_Dialogs dialogs(*console);
  Lock_Context locks{.program = "murkedit"};
  // Without the setting, the default of Lock_Context stays in force.
  if (settings.stale_lock_ms) locks.stale_ms = *settings.stale_lock_ms;
  // Has to come before the editor is built, as `locks` is moved into it there and must already be
  // set up for waits on this console.
  Watch_Console_Lock_Waits(locks, *console, signals);
  Player_Editor editor(*console, dialogs,
                       {.database = database, .debug = debug, .locks = std::move(locks)});
  editor.Run();
  return Exit_Done;
}

}  // namespace

int Editor_Main(int argc, char** argv) {
  // A program may be started with no arguments at all, not even its own name, so argv[0] is read
  // only when argc allows it.
  const std::string program = argc > 0 ? argv[0] : "murkedit";
  const std::string directory = Working_Directory();
  // Help and version count at any position, and the first one found wins: "murkedit /DEBUG
  // --version" prints the version and ends. They are answered before the signal watch and the
  // console exist, so they need no terminal.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h" || argument == "/?" || argument == "-?") {
      Show_Help(directory);
      return Exit_Done;
    }
    if (argument == "--version") {
      std::cout << "murkedit " << Editor_Version << " (Murkhollow" << Version_Text << ")\n"
                << Licence_Text;
      return Exit_Done;
    }
  }
  // Only the first parameter counts; any other is ignored.
  const bool debug = argc > 1 && Upper_Copy(argv[1]) == "/DEBUG";

  // A warning about a setting is printed but does not stop the start-up. It is printed before the
  // console opens.
  std::vector<std::string> warnings;
  const Settings settings =
      Settings::Read([](const char* name) { return std::getenv(name); }, warnings);
  for (const std::string& warning : warnings)
    std::cerr << "murkedit: " << warning << "\n";

  // Declared outside the try block, because the Io_Error handler still asks it whether an end was
  // requested after Run_Editor has been unwound.
  Signal_Watch signals;
  std::string error;
  int code = Exit_Done;
  // The console is gone (and the terminal back in its own mode) when a handler runs.
  try {
    code = Run_Editor(directory, Program_Directory(program), debug, settings, signals);
  } catch (const Program_End& end) {
    // An end asked for within the program is no error: its code is passed on and `error` stays
    // empty, so nothing is printed.
    code = end.code;
  } catch (const Io_Error& failure) {
    // A file operation that a request to end cut short is that request, not a failure of its own.
    if (signals.Terminating()) {
      code = Console_Screen::Interrupted_Exit_Code;
    } else {
      error = failure.what();
      code = failure.run_time_code();
    }
  } catch (const Console_Error& failure) {
    error = failure.what();
    code = Exit_No_Console;
  } catch (const std::exception& failure) {
    // Handlers are tried in order, so this general one stands last and takes what the others
    // leave, such as std::bad_alloc.
    error = failure.what();
    code = Exit_Internal_Error;
  }
  // Printed only now that the console is gone, so the message is not lost with its screen. It is
  // empty after a normal end, a Program_End or an interruption.
  if (!error.empty()) std::cerr << "murkedit: " << error << "\n";
  return code;
}

}  // namespace murk
