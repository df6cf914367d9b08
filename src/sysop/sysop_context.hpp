#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/igm_config.hpp"
#include "common/lock_file.hpp"
#include "console/dialogs.hpp"
#include "text/terminal.hpp"

// What the sysop commands INSTALL, CONFIG and REMOVE work with: the dialogs they talk to the sysop
// through (boxes on the local screen, or answers given on the command line), the local screen for
// their plain lines and waits, the program as it was started, and what the commands pass on to
// one another (the configuration read, the removal's file names).
namespace murk {

// Exit codes besides 0 (done, or stopped by the sysop's own answer) and the run-time error number
// of a failed file operation.
// CONFIG or REMOVE found no MURKHOL3.DAT, or one that names no LORD or module directory.
inline constexpr int Exit_Not_Installed = 1;
inline constexpr int Exit_Bad_Command_Line = 64;
inline constexpr int Exit_Internal_Error = 70;  // such as too little memory

// A box's title or message text as one line, for standard error: its lines (split at '|') with
// the blanks around them trimmed, the empty ones left out, joined by single blanks.
std::string One_Line(std::string_view text);

struct Sysop_Context {
  Sysop_Context(Dialogs& dialogs_, Terminal& screen_, std::string program_file_,
                std::string program_dir_)
      : dialogs(dialogs_),
        screen(screen_),
        program_file(std::move(program_file_)),
        program_dir(std::move(program_dir_)) {}

  Dialogs& dialogs;
  Terminal& screen;
  std::string program_file;  // as it was started (argv[0]); INSTALL may give it a link's name
  std::string program_dir;   // its directory, absolute, with a trailing separator
  std::string share_dir;     // where an installed program's title screen is ("" for none)
  // In the scripted form, each warning and error box is also written here as one line, so a
  // script's log tells them apart from the steps that went well.
  std::ostream* alerts = nullptr;
  // The scripted form: a refused answer ends the command (Script_Error) instead of asking again.
  bool scripted = false;
  // What the command did, line by line, for the sysop's log in the module directory.
  std::vector<std::string> notes;
  // The scripted form prints this on standard output once the command is over: CHECK's report.
  // (The full-screen form shows CHECK's summary in a box and ends on a cleared screen.)
  std::string closing_text;
  std::string command = "MURKHOL3";  // names the command in those lines
  Lock_Context locks;                // how the commands wait for the locks of shared files

  std::string config_file;  // the MURKHOL3.DAT being read and written
  Igm_Config config;
  // Set once REMOVE has read the configuration and built the names below; the clean-up that
  // follows does nothing without it.
  bool Removal_Done = false;
  std::string lord_dir;  // the configured directories, each with its trailing separator
  std::string igm_dir;

  // The program by its absolute path as started: the name LORD's entry gives it, and the one the
  // module gives itself in a sleeper's wake-up line. A symbolic link is kept as such.
  std::string Program_Path() const;
  // A message box that tells of a fault or a risk; in the scripted form also a line on `alerts`,
  // of `line_text` when given (the box's text broken for the screen, say, where the line holds it
  // whole).
  void Alert(std::string_view title, std::string_view text, std::string_view line_text = {});
};

}  // namespace murk
