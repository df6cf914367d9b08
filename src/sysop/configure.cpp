/*
 * Finds the settings of an existing installation, lets the sysop change them in dialogs and saves
 * them. The lookup takes two hops: the MURKHOL3.DAT beside the program leads to a directory, and
 * the MURKHOL3.DAT there is the one that counts. Configure carries its state in the context, where
 * config_file has to name the right file before each read or write. Current_Settings makes the
 * same two hops without dialogs and returns nothing where Configure would end the command.
 */
#include "sysop/configure.hpp"

#include "common/file_limits.hpp"
#include "common/lock_file.hpp"
#include "platform/files.hpp"
#include "sysop/check.hpp"
#include "sysop/install.hpp"
#include "sysop/sysop_files.hpp"
#include "text/numbers.hpp"
#include "text/program_end.hpp"

namespace murk {
namespace {

std::optional<Igm_Config> read_if_present(const Lock_Context& locks, const std::string& path) {
  // Nothing is made beside a file that is not there (not even the lock's folder).
  if (!File_Exists(path)) return std::nullopt;
  std::optional<std::string> content;
  {
    // The lock lasts for this block only, so it is released before the parsing. That is why
    // content is declared outside.
    File_Lock lock = Lock_File(locks, path);
    content = Read_File_If_Present(path, Config_File_Limit);
  }
  // The file can disappear between the existence test and the read; that counts as a missing file
  // too.
  if (!content) return std::nullopt;
  return Parse_Igm_Config(*content);
}

}  // namespace

std::string Configured_Config_File(const Igm_Config& config) {
  return Add_Backslash(config.Igm_Path) + "MURKHOL3.DAT";
}

std::optional<Igm_Config> Current_Settings(const Lock_Context& locks,
                                           const std::string& program_dir) {
  const std::optional<Igm_Config> own = read_if_present(locks, program_dir + "MURKHOL3.DAT");
  // A directory line that names no directory is for CONFIG to tell; nothing is read through it.
  if (!own || !Names_A_Directory(own->Igm_Path)) return std::nullopt;
  // The first lock is already released here, so this also works when both hops lead to the same
  // file.
  return read_if_present(locks, Configured_Config_File(*own));
}

void End_Sysop_Command(Sysop_Context& context, int wait_ms, int code) {
  context.screen.Door_Delay(wait_ms);
  // The inner braces fill the Program_End base. A handler for Program_End catches this type as
  // well, so one that tells the two apart must test for Sysop_Command_End first.
  throw Sysop_Command_End{{code}};
}

void Configure(Sysop_Context& context) {
  Dialogs& dialogs = context.dialogs;
  context.screen.Clear_Screen();
  context.config_file = context.program_dir + "MURKHOL3.DAT";
  if (!File_Exists(context.config_file)) {
    context.Alert(" MURKHOL3 CONFIG ERROR: ", std::string("Unable to find ") + "MURKHOL3.DAT" +
                                                  "! Have you installed yet? |" +
                                                  "Searched for:  " + context.config_file);
    End_Sysop_Command(context, 3000, Exit_Not_Installed);
  }
  Sysop_Read_Config(context);
  const std::string error_title = " MURKHOL3 CONFIG ERROR: ";
  Check_Configured_Directories(context, error_title);
  // From here on config_file is the file to be changed; the read below replaces the settings of
  // the first hop, and the later write goes to this path.
  context.config_file = Configured_Config_File(context.config);
  if (!File_Exists(context.config_file)) {
    context.Alert(" MURKHOL3 CONFIG ERROR #2: ",
                  "Unable to find " + context.config_file + "! Have you installed the IGM yet?");
    End_Sysop_Command(context, 3000, Exit_Not_Installed);
  }
  Sysop_Read_Config(context);
  Check_Configured_Directories(context, error_title);
  // LORD could not run the entry or wake a sleeper: such an installation is mended by a link, not
  // by new settings.
  for (const std::string& path : {context.program_dir, Add_Backslash(context.config.Lord_Path)})
    if (!Lord_Could_Run(path)) {
      // Reached for the first path with a blank or a '*', such as "/bbs/my lord/"; the program's
      // directory is tested before LORD's, and only one refusal is told.
      context.Alert(error_title, Unrunnable_Path_Refusal(path));
      End_Sysop_Command(context, 3000, Exit_Not_Installed);
    }

  dialogs.Dialog_Message(
      " MURKHOL3 CONFIG Notice: ",
      "Using CANCEL button in a dialog box does NOT cancel the Config |process.  It only cancels "
      "that dialog box.  The default value |will then be used, unless you typed in a new value "
      "for a variable. ||The CONFIG process *REPLACES* your OLD IGM config file!! ");
  // A reference, not a copy: answers change context.config at once, so after a refusal to save,
  // the context holds the new values while the file keeps the old.
  Igm_Config& config = context.config;
  config.Sysop_Lord_Name =
      dialogs.Dialog_Input_Text("Sysop's LORD Name:", "", Upper_Copy(config.Sysop_Lord_Name),
                                Sysop_Lord_Name_Max_Length, true);
  config.Bbs_Name = dialogs.Dialog_Input_Text("BBS Name:", "", Upper_Copy(config.Bbs_Name),
                                              Bbs_Name_Max_Length, true);
  const std::string number_title = " Enter Number ";
  config.Visits_Per_Day =
      dialogs.Dialog_Input_Number("Max Visits per Day allowed (MAX(10)", number_title, 10,
                                  Daily_Limit_Minimum, Daily_Limit_Maximum);
  config.Wishes_Per_Day =
      dialogs.Dialog_Input_Number("Max Wishes per Day allowed (MAX(10)", number_title, 10,
                                  Daily_Limit_Minimum, Daily_Limit_Maximum);
  // The directories and the sysop's own name stay as they were read.
  config.Sysop_Name = Upper_Copy(config.Sysop_Name);
  config.Bbs_Name = Upper_Copy(config.Bbs_Name);

  // Any answer other than Choice_Yes leaves the file alone, and the command then returns normally
  // without the closing check.
  if (dialogs.Dialog_Yes_No(" SAVING MURKHOL3 CONFIG: ",
                            "Do you wish to SAVE your changes to MURKHOL3.DAT now? ||Click on YES "
                            "to UPDATE the file with new values. |Click on NO to CANCEL the "
                            "Config update process. ") != Choice_Yes) {
    dialogs.Dialog_Message(" MURKHOL3 CONFIG Cancelled: ",
                           "Your MURKHOL3.DAT file was NOT updated, as requested.");
    context.notes.push_back("did not change " + context.config_file + ", as asked");
    return;
  }
  Sysop_Write_Config(context);
  context.notes.push_back("wrote " + context.config_file + ": sysop's LORD name " +
                          config.Sysop_Lord_Name + ", BBS " + config.Bbs_Name + ", " +
                          std::to_string(config.Visits_Per_Day) + " visits and " +
                          std::to_string(config.Wishes_Per_Day) + " wishes a day");
  Check_Entry_Paths(context, context.Program_Path(), Add_Backslash(config.Lord_Path));
  dialogs.Dialog_Message(" MURKHOL3 CONFIG Success: ",
                         "Murkhollow IGM's Config File Update is completed.||The MURKHOL3.DAT "
                         "file was updated with new Config settings.");
  // Comes after the write, so that the check sees the new settings.
  Check_At_The_End(context);
}

}  // namespace murk
