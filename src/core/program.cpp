/*
 * Starts the program, chooses its mode from the first argument and turns the way that mode ends
 * into an exit code. Program_Main reads the settings and builds the signal watch, clock, random
 * source and paths; a sysop command or an empty command line then gets a console session, and
 * anything else goes to Module_Mode, which first works out how the caller is connected. Both pass
 * their mode to Run_With_Exit_Steps, which catches the Program_End or error thrown inside it and
 * runs the closing steps. Help and command line errors in Module_Mode return before a door or
 * session exists, so no closing steps run for them.
 */
#include "core/program.hpp"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "common/lord_files.hpp"
#include "core/kit_switches.hpp"
#include "core/lord_host.hpp"
#include "core/session.hpp"
#include "core/startup.hpp"
#include "core/usage_reports.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "platform/signals.hpp"
#include "text/coded_text.hpp"
#include "text/numbers.hpp"
#include "text/program_end.hpp"
#include "text/transports.hpp"

namespace murk {
namespace {

namespace fs = std::filesystem;

// The directory the program file was started from, made absolute, or the PATH entry where it was
// found. A symlink to the program is not resolved: the module's files sit beside the name the
// sysop used.
std::string Find_Program_Dir(const std::string& argv0) {
  fs::path directory;
  if (argv0.find('/') != std::string::npos) {
    directory = fs::path(argv0).parent_path();
  } else if (const char* search = std::getenv("PATH")) {
    std::string_view entries = search;
    while (directory.empty()) {
      auto colon = entries.find(':');
      fs::path entry(std::string(entries.substr(0, colon)));
      // An empty PATH entry, as in "/usr/bin::/bin", means the current directory. It must become
      // "." because an empty directory is also the loop's sign that nothing has been found yet.
      if (entry.empty()) entry = ".";
      if (::access((entry / argv0).c_str(), X_OK) == 0) directory = entry;
      // The last entry has no colon after it. Without this break, npos + 1 would wrap to 0,
      // nothing would be removed and the loop would test the same entry forever.
      if (colon == std::string_view::npos) break;
      entries.remove_prefix(colon + 1);
    }
  }
  // Reached when a bare name is in no PATH entry or PATH is unset. The link gives the real program
  // file; the error_code form keeps a system without /proc from throwing, and the current
  // directory serves instead.
  if (directory.empty()) {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    directory = error ? fs::current_path() : self.parent_path();
  }
  // Started as ./murkhol3 in /bbs/lair, "." becomes /bbs/lair/. and then /bbs/lair/. The
  // normalising works on the text alone, so symlinks in the path stay as they were given.
  if (directory.is_relative()) directory = fs::current_path() / directory;
  std::string text = directory.lexically_normal().string();
  return Add_Backslash(text);
}

bool Locale_Is_Utf8() {
  // Until this call the process is in the "C" locale, whatever the environment says. Only the
  // character type category is taken over, so number formats stay as they were.
  std::setlocale(LC_CTYPE, "");
  std::string codeset = Upper_Copy(::nl_langinfo(CODESET));
  return codeset == "UTF-8" || codeset == "UTF8";
}

// The sysop's local console: the same kit on standard input and output, without limits.
std::unique_ptr<Door> Make_Console(Signal_Watch& signals, const Settings& settings) {
  Door_Options options;
  options.local = true;
  options.limits = false;
  options.delay_scale = settings.delay_scale;
  options.utf8 = ::isatty(STDOUT_FILENO) && Locale_Is_Utf8();
  return std::make_unique<Door>(Make_Stdio_Transport(STDIN_FILENO, STDOUT_FILENO, &signals),
                                options);
}

}  // namespace

// Does nothing for console commands. The LORD record is stored only if it was loaded, so an empty
// one never replaces the player's, and it is stored before the farewell text, so a connection lost
// during the text cannot prevent it.
void Exit_Farewell(Session& session) {
  if (!session.module_mode) return;
  if (session.lord_loaded) Store_Lord_Player(session);
  Terminal& door = session.door;
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "   `0Returning to `@Legend of the Red Dragon.");
  Door_Blank_Lines(door, 1);
  Door_Print_Line(door, "   `%Thanks for using my `0Murkhollow `@LORD IGM.");
  Door_Blank_Lines(door, 1);
  session.door.Door_Delay(1500);
}

namespace {

// A failed file operation: one clear line for the caller (or the sysop) and the host's log.
void Report_Error(Session& session, const std::string& line) {
  // The log line comes first, so the error is recorded even when the caller is gone and nothing
  // more can be shown.
  std::cerr << "murkhol3: " << line << std::endl;
  if (session.door.Carrier_Lost()) return;
  session.door.Write_Line("");
  session.door.Foreground(12);
  session.door.Write_Line(line);
  session.door.Foreground(7);
  session.door.Flush();
}

}  // namespace

int Run_With_Exit_Steps(Session& session, const std::function<void(Session&)>& mode) {
  int code = 0;
  try {
    mode(session);
    // A mode that simply returns is made to end like one that calls End_Program, so code 0 also
    // arrives through the Program_End handler.
    session.door.End_Program(0);
  } catch (const Program_End& end) {
    code = end.code;
  } catch (const Io_Error& error) {
    code = error.run_time_code();
    Report_Error(session, error.what());
  } catch (const std::exception& error) {
    code = 1;
    Report_Error(session, std::string("Internal error: ") + error.what());
  }
  // Once the door is ending, the check set by Watch_Lock_Waits no longer breaks off a lock wait on
  // a termination signal, so the steps below can still get their locks and store.
  session.door.Begin_Exit_Steps();
  // Each step has its own try block, so a failure in Exit_Farewell does not keep Host_Exit from
  // running.
  for (auto step : {&Exit_Farewell, &Host_Exit}) {
    try {
      step(session);
    } catch (const Program_End&) {
    } catch (const Io_Error& error) {
      // The first failure decides the exit code: if the mode failed with 5 and a step then fails
      // with 101, the result stays 5; after a mode that ended with 0 it would be 101.
      if (code == 0) code = error.run_time_code();
      Report_Error(session, error.what());
    } catch (const std::exception& error) {
      if (code == 0) code = 1;
      Report_Error(session, std::string("Internal error: ") + error.what());
    }
  }
  session.door.Flush();
  return code;
}

void Module_Visit(Session& session, const Kit_Switches& switches) {
  Load_Info(session);
  // Comes after Load_Info so that a time limit on the command line has the last word.
  if (switches.minutes) session.door.Set_Minutes_Left(*switches.minutes);
  session.door.Set_Program_Name((std::string(Program_Name) + Version_Text).substr(0, 30));
  session.door.Set_Version(std::string(Version_Text).substr(0, 12));
  session.door.Set_Author(std::string(Author_Name).substr(0, 30));
  session.door.Set_User_Name(session.lord.Name());
  // A local session gets 15 minutes in place of the 4 that Module_Mode put in the door's options;
  // a limit from the command line is set afterwards and so overrides both.
  if (session.door.Is_Local()) session.door.Set_Inactivity_Minutes(15);
  if (switches.inactivity_minutes)
    session.door.Set_Inactivity_Minutes(*switches.inactivity_minutes);
  // Module_Visit is declared noreturn, so Igm_Main has to leave by an exception; returning from
  // here would be undefined behaviour.
  Igm_Main(session);
}

namespace {

void Show_Usage(Session& session) {
  Door& console = session.door;
  auto line = [&](int colour, const char* text) {
    console.Foreground(colour);
    console.Write_Line(text);
  };
  auto empty = [&] { console.Write_Line(" "); };
  console.Clear_Screen();
  empty();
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
  console.Read_Key();
  empty();
  line(14, "  Returning you to the DOS command line prompt in 3 seconds.");
  console.Door_Delay(3000);
  // The colours the console had before the program started.
  console.Foreground(7);
  console.Background(0);
  console.End_Program(0);
}

// Ends with code 1, so a script that called INSTALL, CONFIG or REMOVE can tell that nothing was
// done.
void Sysop_Command_Not_Built(Session& session, const std::string& command) {
  Door& console = session.door;
  console.Write_Line(" ");
  console.Write_Line("  MURKHOL3 " + command +
                     " is not part of this release. Set the module up by hand as the README");
  console.Write_Line("  describes (\"Installing next to LORD\").");
  console.Write_Line(" ");
  console.End_Program(1);
}

// Writes one module-mode error before any door exists (a wrong command line from 3RDPARTY.DAT).
int Command_Line_Error(const std::vector<std::string>& lines) {
  // No door exists yet, so the text goes straight to the streams: standard error for the host's
  // log and standard output, with CR LF line ends, for the caller.
  for (const std::string& line : lines) {
    std::cerr << "murkhol3: " << line << "\n";
    std::cout << "Murkhollow: " << line << "\r\n";
  }
  std::cout << "Murkhollow: the command line in LORD's 3RDPARTY.DAT needs checking; see "
               "murkhol3 /?\r\n"
            << std::flush;
  return 2;
}

int Module_Mode(const std::vector<std::string>& arguments, Paths paths, Signal_Watch& signals,
                const Settings& settings, Random& random, const Clock& clock) {
  Kit_Switches switches = Parse_Kit_Switches(arguments);
  if (switches.help) {
    for (const std::string& line : Kit_Switch_Help())
      std::cout << line << "\n";
    return 0;
  }
  // Added to whatever the parser found, so all errors are shown in one run. Past the next check
  // both values are known to be present, which the dereferences below rely on.
  if (!switches.game_dir || !switches.node)
    switches.errors.push_back(
        "module mode needs /N<node> and /G<LORD directory> (LORD passes both)");
  if (!switches.errors.empty()) return Command_Line_Error(switches.errors);

  paths.lord_dir = Add_Backslash(*switches.game_dir);
  int node = *switches.node;

  // The drop file tells how the caller is connected: a socket handed down, or this terminal. A
  // drop file that cannot be read is reported by Load_Info, inside the exit steps, like any other
  // file error; here it only means that nothing is known about the connection.
  std::optional<Info_Drop> peek;
  try {
    peek = Read_Info_Drop(paths.Info_File(node));
  } catch (const Io_Error&) {
  }
  std::optional<int> socket = switches.socket_handle;
  // A handle from the switches wins. One from the drop file counts only if it is an open socket,
  // and is otherwise passed over in favour of standard input and output, while a bad handle from
  // the switches ends the program below with code 2.
  if (!socket && peek && peek->Comm_Handle > 0 && Is_Open_Socket(peek->Comm_Handle))
    socket = peek->Comm_Handle;
  if (socket && !Is_Open_Socket(*socket))
    return Command_Line_Error({"descriptor " + std::to_string(*socket) + " is not an open socket"});

  Door_Options options;
  int comm_port = switches.comm_port.value_or(peek ? peek->Comm_Port : 0);
  // With no socket, port 0 means a local caller and port 1 a remote one reached through standard
  // input and output. Without a switch or a readable drop file the port is 0, hence local.
  options.local = switches.local || (!socket && comm_port == 0);
  options.delay_scale = settings.delay_scale;
  options.minutes_left = switches.minutes.value_or(peek ? peek->Minutes_Left : 60);
  options.inactivity_minutes = 4;
  bool console = !socket && ::isatty(STDOUT_FILENO);
  options.utf8 = switches.utf8.value_or(options.local && console && Locale_Is_Utf8());
  options.status_in_title = options.local && console;

  Door door(socket ? Make_Socket_Transport(*socket, !switches.raw_socket, &signals)
                   : Make_Stdio_Transport(STDIN_FILENO, STDOUT_FILENO, &signals),
            options);
  // The session keeps references to the door, random source, clock and settings, so they must
  // outlive it; the door is declared first and is therefore destroyed last.
  Session session(door, random, clock, settings);
  session.paths = paths;
  session.arguments = arguments;
  session.node = node;
  session.module_mode = true;

  return Run_With_Exit_Steps(session, [&](Session& s) { Module_Visit(s, switches); });
}

}  // namespace

int Program_Main(int argc, char** argv) {
  std::vector<std::string> warnings;
  const Settings settings =
      Settings::Read([](const char* name) { return std::getenv(name); }, warnings);
  for (const std::string& warning : warnings)
    std::cerr << "murkhol3: " << warning << "\n";

  Signal_Watch signals;
  System_Clock system_clock;
  Fixed_Clock fixed_clock(settings.date.value_or(Date_Time{}));
  // The cast gives both branches the common type Clock; two unrelated clock types would not
  // compile here. The fixed clock is built either way but used only when a date was set.
  const Clock& clock = settings.date ? static_cast<const Clock&>(fixed_clock) : system_clock;
  Random random(settings.seed.value_or(Fresh_Seed()));

  std::vector<std::string> arguments(argv + 1, argv + argc);
  Paths paths;
  paths.program_file = argc > 0 ? argv[0] : "murkhol3";
  paths.program_dir = Find_Program_Dir(paths.program_file);

  // Only the first argument is compared, without regard to case, so "Install" works. A first
  // argument such as /N1 matches no command and leads to module mode.
  std::string command = arguments.empty() ? "" : Upper_Copy(arguments[0]);
  if (command.empty() || command == "INSTALL" || command == "CONFIG" || command == "REMOVE" ||
      command == "REPORT") {
    std::unique_ptr<Door> console = Make_Console(signals, settings);
    Session session(*console, random, clock, settings);
    session.paths = paths;
    session.arguments = arguments;
    return Run_With_Exit_Steps(session, [&](Session& s) {
      if (command.empty())
        Show_Usage(s);
      else if (command == "REPORT")
        Report_Command(s);
      else
        Sysop_Command_Not_Built(s, command);
    });
  }
  return Module_Mode(arguments, paths, signals, settings, random, clock);
}

}  // namespace murk
