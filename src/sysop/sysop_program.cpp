#include "sysop/sysop_program.hpp"

#include <exception>
#include <functional>
#include <iostream>
#include <sstream>

#include "common/sysop_log.hpp"
#include "console/console_dialogs.hpp"
#include "console/console_lock_waits.hpp"
#include "console/local_console.hpp"
#include "console/scripted_dialogs.hpp"
#include "platform/accounts.hpp"
#include "platform/files.hpp"
#include "platform/io_error.hpp"
#include "sysop/answered_once.hpp"
#include "sysop/check.hpp"
#include "sysop/configure.hpp"
#include "sysop/plain_output.hpp"
#include "sysop/sysop_command.hpp"
#include "sysop/sysop_options.hpp"
#include "text/program_end.hpp"

namespace murk {
namespace {

// The exit steps' wait in the sysop modes: 2 seconds for the drop file there is none of, and 1.2
// seconds more.
constexpr int Closing_Wait_Ms = 3200;

// What the command did, or its error, in the sysop's log. The log belongs to an installation: it
// is written only in a module directory that holds MURKHOL3.DAT (never one in a system folder),
// so a refused INSTALL or a REMOVE that deleted the data files leaves nothing behind. The sysop
// has seen these lines on the screen, so they go to the log alone.
void note_in_log(const Sysop_Start& start, const std::string& dir, const Lock_Context& locks,
                 const std::vector<std::string>& notes, int code) {
  // A command stopped before it did anything (Cancel at its confirmation) changed nothing, the
  // log included.
  if (notes.empty() || start.clock == nullptr || Is_System_Folder(dir) ||
      !File_Exists(dir + "MURKHOL3.DAT"))
    return;
  Sysop_Log log;
  log.Set_Who(start.command);
  log.Set_Standard_Error(false);
  log.Open(dir, locks, *start.clock, start.log);
  for (const std::string& note : notes)
    log.Note(note);
  log.Note("ended with exit code " + std::to_string(code));
}

// A part of the command's run with what ends it early: the exit code, and any error as lines for
// `errors` (and as notes for the log, when `notes` is given); `interrupted` tells a request to end
// the program (Ctrl-C, a signal).
int Guarded(const std::string& command, std::ostream& errors, const std::function<void()>& part,
            std::vector<std::string>* notes = nullptr, bool* interrupted = nullptr) {
  const std::string prefix = "murkhol3 " + command + ": ";
  auto fail = [&](const std::string& text, int code) {
    errors << prefix << text << "\n";
    if (notes != nullptr) notes->push_back(text);
    return code;
  };
  try {
    part();
  } catch (const Sysop_Command_End& end) {
    return end.code;
  } catch (const Program_End& end) {
    if (interrupted != nullptr) *interrupted = true;
    return end.code;
  } catch (const Io_Error& error) {
    return fail(error.what(), error.run_time_code());
  } catch (const Script_Error& error) {
    return fail(error.what(), Exit_Bad_Command_Line);
  } catch (const Usage_Error& error) {
    return fail(error.what(), Exit_Bad_Command_Line);
  } catch (const std::exception& error) {
    return fail(std::string("internal error: ") + error.what(), Exit_Internal_Error);
  }
  return 0;
}

// The command's run, its errors also noted for the log.
int Run(Sysop_Context& context, const std::string& command, std::ostream& errors,
        bool* interrupted = nullptr) {
  return Guarded(
      command, errors, [&] { Run_Sysop_Command(context, command); }, &context.notes, interrupted);
}

int Scripted_Form(const Sysop_Start& start, const Sysop_Options& options,
                  const Signal_Watch& signals) {
  // A request to end the program ends a wait for a lock too, from the first one on: reading the
  // settings that CONFIG's answers start from.
  Lock_Context locks;
  locks.check = [&signals](const Lock_Waiting&) {
    if (signals.Terminating()) throw Program_End{Console_Screen::Interrupted_Exit_Code};
  };
  std::vector<Scripted_Answer> answers;
  {
    std::ostringstream errors;
    const int code = Guarded(start.command, errors, [&] {
      answers = Scripted_Answers(start.program_dir + Name_Of(start.program_file), start.command,
                                 options, locks);
    });
    if (code != 0) {
      std::cerr << errors.str();
      return code;
    }
  }
  Plain_Output screen(std::cout);
  Scripted_Dialogs scripted(std::move(answers), &std::cout);
  Answered_Once dialogs(scripted);
  Sysop_Context context(dialogs, screen, start.program_file, start.program_dir);
  context.share_dir = start.share_dir;
  context.alerts = &std::cerr;
  context.scripted = true;
  context.command = start.command;
  context.locks = locks;

  std::ostringstream errors;
  const int code = Run(context, start.command, errors);
  std::cout << context.closing_text;
  std::cout.flush();
  std::cerr << errors.str();
  note_in_log(start, context.program_dir, context.locks, context.notes, code);
  return code;
}

int Full_Screen_Form(const Sysop_Start& start, Signal_Watch& signals) {
  std::ostringstream errors;
  int code = 0;
  try {
    const std::unique_ptr<Console_Screen> console =
        Open_Local_Console(signals, {.delay_scale = start.delay_scale});
    code = Run_Full_Screen(*console, start, signals, errors);
  } catch (const Console_Error& error) {
    std::cerr << "murkhol3 " << start.command << ": " << error.what()
              << " (the scripted form needs none: murkhol3 --help)\n";
    return 1;
  }
  std::cerr << errors.str();
  return code;
}

// CHECK needs no dialogs: it prints its report.
int Check_Form(const Sysop_Start& start) {
  const std::string program = start.program_dir + Name_Of(start.program_file);
  std::ostringstream out;
  std::vector<std::string> notes;
  const int code = Check_Command(program, start.share_dir, start.options, out, std::cerr, &notes);
  std::cout << out.str() << std::flush;
  const Lock_Context locks;
  note_in_log(start, start.program_dir, locks, notes, code);
  return code;
}

}  // namespace

int Run_Full_Screen(Console_Screen& console, const Sysop_Start& start, Signal_Watch& signals,
                    std::ostream& errors) {
  Console_Dialogs dialogs(console);
  Sysop_Context context(dialogs, console, start.program_file, start.program_dir);
  context.share_dir = start.share_dir;
  context.command = start.command;
  Watch_Console_Lock_Waits(context.locks, console, signals);
  bool interrupted = false;
  const int code = Run(context, start.command, errors, &interrupted);
  note_in_log(start, context.program_dir, context.locks, context.notes, code);
  if (!interrupted) {
    try {
      console.Door_Delay(Closing_Wait_Ms);
      console.Clear_Screen();
    } catch (const Program_End&) {
      // Ended during the wait: the terminal is put back all the same.
    }
  }
  return code;
}

int Sysop_Main(const Sysop_Start& start, Signal_Watch& signals) {
  if (start.command == "CHECK") return Check_Form(start);
  Sysop_Options options;
  try {
    options = Parse_Sysop_Options(start.command, start.options);
    if (!options.help && !options.yes && options.Any_Answer())
      throw Usage_Error(
          "the answers on the command line are for the scripted form, which also "
          "needs --yes");
  } catch (const Usage_Error& error) {
    std::cerr << "murkhol3 " << start.command << ": " << error.what()
              << "\n(murkhol3 --help lists the options)\n";
    return Exit_Bad_Command_Line;
  }
  if (options.help) {
    std::cout << Scripted_Forms_Help();
    return 0;
  }
  return options.yes ? Scripted_Form(start, options, signals) : Full_Screen_Form(start, signals);
}

}  // namespace murk
