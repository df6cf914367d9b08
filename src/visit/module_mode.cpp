#include "visit/module_mode.hpp"

#include <iostream>
#include <optional>
#include <string>

#include "common/info_drop.hpp"
#include "common/lord_files.hpp"
#include "core/exit_steps.hpp"
#include "core/lord_host.hpp"
#include "platform/accounts.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "platform/net.hpp"
#include "platform/process.hpp"
#include "platform/terminal_mode.hpp"
#include "text/numbers.hpp"
#include "text/transports.hpp"
#include "visit/startup.hpp"

namespace murk {
namespace {

// Writes one module-mode error before any door exists (a wrong command line from 3RDPARTY.DAT):
// to the caller, and to the sysop's log.
int Command_Line_Error(Sysop_Log& log, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    log.Line(line);
    std::cout << "Murkhollow: " << line << "\r\n";
  }
  std::cout << "Murkhollow: the command line in LORD's 3RDPARTY.DAT needs checking; see "
               "murkhol3 /?\r\n"
            << std::flush;
  return 2;
}

// A node's caller on standard input and output may have standard error on the same screen (a
// BBS's pseudo-terminal): the sysop's lines then go to the log alone.
bool Sysop_Lines_On_Standard_Error(bool on_socket) {
  return on_socket || !(Same_Stream(Standard_Error, Standard_Output) ||
                        Same_Stream(Standard_Error, Standard_Input));
}

// The drop file says a caller is on a comm port, and line 11, which socket hosts fill with the
// caller's socket, holds neither LORD's own baud rate (line 10's, as LORD writes it) nor a socket
// this program can use: the visit then runs on standard input and output, which may be the BBS's
// own console while the caller sees nothing. The sysop learns why.
void Check_Line_11(Sysop_Log& log, const Info_Drop& drop, int node, int comm_port) {
  if (comm_port == 0 || drop.Comm_Handle == drop.Baud_Rate) return;
  log.Line("INFO." + std::to_string(node) + " line 11 holds " + std::to_string(drop.Comm_Handle) +
           ", which is not a socket this program can use (com port " + std::to_string(comm_port) +
           ", line 10 " + std::to_string(drop.Baud_Rate) +
           "): the visit runs on standard input and output, where the caller may not be");
}

}  // namespace

void Module_Visit(Session& session, const Kit_Switches& switches) {
  Load_Info(session);
  session.log.Set_Who("node " + std::to_string(session.node) + ", " + session.lord.Name());
  std::string began = "visit began: player " + std::to_string(session.info.PlayNum) + ", LORD in " +
                      session.paths.lord_dir;
  for (const std::string& other : switches.other)
    began += " " + other;
  session.log.Note(began);
  if (switches.minutes) session.door.Set_Minutes_Left(*switches.minutes);
  session.door.Set_Program_Name((std::string(Program_Name) + Version_Text).substr(0, 30));
  session.door.Set_Version(std::string(Version_Text).substr(0, 12));
  session.door.Set_Author(std::string(Author_Name).substr(0, 30));
  session.door.Set_User_Name(session.lord.Name());
  if (session.door.Is_Local()) session.door.Set_Inactivity_Minutes(15);
  if (switches.inactivity_minutes)
    session.door.Set_Inactivity_Minutes(*switches.inactivity_minutes);
  Igm_Main(session);
}

int Module_Mode(const std::vector<std::string>& arguments, Paths paths, Signal_Watch& signals,
                const Settings& settings, const std::vector<std::string>& setting_warnings,
                Random& random, const Clock& clock) {
  Kit_Switches switches = Parse_Kit_Switches(arguments);
  // The log before any door: lines for the sysop until the session's own log takes over.
  Lock_Context early_locks;
  Sysop_Log early_log;
  early_log.Set_Standard_Error(Sysop_Lines_On_Standard_Error(false));
  // Started from a system folder (by its bare name, found on the PATH), the module would keep its
  // files there: it writes nothing, the log included.
  const bool system_folder = Is_System_Folder(paths.program_dir);
  early_log.Open(paths.program_dir, early_locks, clock, settings.log && !system_folder);
  if (switches.node) early_log.Set_Who("node " + std::to_string(*switches.node));
  for (const std::string& warning : setting_warnings)
    early_log.Line(warning);
  if (switches.help) {
    for (const std::string& line : Kit_Switch_Help())
      std::cout << line << "\n";
    return 0;
  }
  if (!switches.game_dir || !switches.node)
    switches.errors.emplace_back(
        "module mode needs /N<node> and /G<LORD directory> (LORD passes both)");
  if (system_folder)
    switches.errors.push_back(paths.program_dir +
                              " is a system folder, where the module keeps no files: LORD's "
                              "entry must start it through its link in the door directory");
  if (!switches.errors.empty()) return Command_Line_Error(early_log, switches.errors);

  paths.lord_dir = Add_Backslash(*switches.game_dir);
  // The module's own directory, upper-cased where names ignore case (what DOS showed).
  paths.program_dir = Fold_Name_Case(paths.program_dir);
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
  if (switches.socket_description) {
    socket = Adopt_Described_Socket(*switches.socket_description);
    if (!socket)
      return Command_Line_Error(early_log, {*switches.socket_description +
                                            " describes no socket this process can take over"});
  }
  if (!socket && peek && peek->Comm_Handle > 0 && Is_Open_Socket(peek->Comm_Handle))
    socket = peek->Comm_Handle;
  if (socket && !Is_Open_Socket(*socket))
    return Command_Line_Error(early_log,
                              {"descriptor " + std::to_string(*socket) + " is not an open socket"});

  Door_Options options;
  int comm_port = switches.comm_port.value_or(peek ? peek->Comm_Port : 0);
  if (!socket && !switches.local && peek) Check_Line_11(early_log, *peek, node, comm_port);
  options.local = switches.local || (!socket && comm_port == 0);
  options.delay_scale = settings.delay_scale;
  options.minutes_left = switches.minutes.value_or(peek ? peek->Minutes_Left : 60);
  options.inactivity_minutes = 4;
  bool console = !socket && Is_Terminal(Standard_Output);
  if (console && !Takes_Escape_Sequences(Standard_Output)) {
    // The screens are ANSI: on an older console they would show as text. Nothing is read or
    // written yet, so LORD takes the player back as they were.
    const std::string line =
        "this console shows ANSI escape sequences as text: a visit on the local console needs "
        "Windows 10 version 1511 or later (callers through the BBS do not)";
    early_log.Line(line);
    std::cout << "Murkhollow: " << line << "\r\n" << std::flush;
    return 1;
  }
  options.utf8 = switches.utf8.value_or(options.local && console && Locale_Is_Utf8());
  options.status_in_title = options.local && console;

  Door door(socket ? Make_Socket_Transport(*socket, !switches.raw_socket, &signals)
                   : Make_Stdio_Transport(Standard_Input, Standard_Output, &signals),
            options);
  Session session(door, random, clock, settings);
  session.paths = paths;
  session.arguments = arguments;
  session.node = node;
  session.module_mode = true;
  Watch_Lock_Waits(session, signals);
  session.log.Set_Standard_Error(Sysop_Lines_On_Standard_Error(socket.has_value()));
  session.log.Open(session.paths.program_dir, session.locks, clock, settings.log);
  session.log.Set_Who("node " + std::to_string(node));

  return Run_With_Exit_Steps(session, [&](Session& s) { Module_Visit(s, switches); });
}

}  // namespace murk
