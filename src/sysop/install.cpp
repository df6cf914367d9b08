#include "sysop/install.hpp"

#include <filesystem>
#include <system_error>

#include "common/file_limits.hpp"
#include "console/dialog_boxes.hpp"
#include "console/scripted_dialogs.hpp"
#include "platform/files.hpp"
#include "sysop/check.hpp"
#include "sysop/configure.hpp"
#include "sysop/sysop_files.hpp"
#include "text/numbers.hpp"

namespace murk {
namespace {

namespace fs = std::filesystem;

bool same_file(const std::string& first, const std::string& second) {
  std::error_code error;
  return fs::equivalent(first, second, error) && !error;
}

// The program's own folder may keep the module's files: no system folder, and one the nodes' user
// writes.
bool own_folder_usable(const std::string& own, const Account& nodes_user) {
  return !Is_System_Folder(own) && May_Write_Folder_As(nodes_user, own);
}

// A refused answer to `prompt`. The sysop answers the box with OK (enter another directory) or
// Cancel (end INSTALL, having changed nothing); a script, which has no other answer, ends there.
void refuse(Sysop_Context& context, const std::string& prompt, const std::string& text) {
  if (context.scripted)
    throw Script_Error("the answer to \"" + prompt + "\" was refused: " + One_Line(text));
  if (context.dialogs.Dialog_Ok_Cancel(" MURKHOL3 INSTALL ERROR:",
                                       text + " ||OK: enter another.  Cancel: end INSTALL.") !=
      Choice_Ok)
    throw Sysop_Command_End{{0}};
}

}  // namespace

// `lord_dir` must end in a separator, as Typed_Directory returns it.
bool Holds_Lord(const std::string& lord_dir) {
  return File_Exists(lord_dir + "LORD.EXE");
}

bool Lord_Could_Run(const std::string& path) {
  return path.find_first_of(" *") == std::string::npos;
}

std::string Unrunnable_Path_Refusal(const std::string& dir) {
  return "LORD splits its command lines at blanks and puts |the node number in place of '*': it "
         "could not |run an entry with " +
         dir + " ||Use a symbolic link without blanks (ln -s) instead.";
}

Account Nodes_User(const std::string& lord_dir) {
  return Owner_Account(lord_dir).value_or(Current_Account());
}

Module_Check Check_Module_Directory(const std::string& program_path, const std::string& dir,
                                    const Account& nodes_user) {
  const std::string own = Directory_Of(program_path);
  const std::string named_here = dir + Name_Of(program_path);
  if (!Lord_Could_Run(dir)) return {Module_Directory::Unrunnable, ""};
  std::error_code error;
  if (!fs::is_directory(dir, error)) return {Module_Directory::Missing, ""};
  if (Same_Directory(dir, own))
    return {own_folder_usable(own, nodes_user) ? Module_Directory::Passes
                                               : Module_Directory::Unusable_Own,
            program_path};
  // LORD's entry names the program by its path in the directory, and the module then keeps its
  // files beside that name: this very program there (a link to it) serves.
  if (File_Exists(named_here))
    return {same_file(named_here, program_path) ? Module_Directory::Passes
                                                : Module_Directory::Another_Program,
            named_here};
  if (!own_folder_usable(own, nodes_user)) return {Module_Directory::Needs_Link, named_here};
  return {Module_Directory::No_Program, ""};
}

namespace {

std::string why_not_own(const std::string& own, const Account& nodes_user) {
  return Is_System_Folder(own) ? own + " is a system folder"
                               : own + " is not writable by " + nodes_user.name + ", LORD's user";
}

}  // namespace

std::string Link_Refusal(const std::string& program_path, const Account& nodes_user,
                         const Module_Check& check) {
  return why_not_own(Directory_Of(program_path), nodes_user) +
         ", so it runs through a link in the door directory: " + Link_Command(program_path, check) +
         " (or give --link)";
}

std::string Module_Directory_Refusal(const std::string& program_path, const std::string& dir,
                                     const Account& nodes_user, const Module_Check& check) {
  const std::string name = Name_Of(program_path);
  const std::string own = Directory_Of(program_path);
  const std::string why_not = why_not_own(own, nodes_user);
  switch (check.result) {
    case Module_Directory::Passes:
      return "";
    case Module_Directory::No_Program:
      return name +
             " does not exist in that directory. |You MUST use a directory path that "
             "contains that file.";
    case Module_Directory::Another_Program:
      return "The " + name + " in that directory is not the one you started, |which is in " + own +
             " ||Start the program in the directory it is to run in.";
    case Module_Directory::Unusable_Own:
      return why_not + ", |and the module keeps its files beside the program. |Enter a door " +
             "directory of its own: INSTALL makes |a symbolic link to " + name + " there.";
    case Module_Directory::Needs_Link: {
      // Whole on one line of the box where it fits, else over two as a shell takes it.
      std::string command = Link_Command(program_path, check);
      if (command.size() > 72) command = "ln -s " + program_path + " \\|    " + check.program;
      return why_not + ", |so it runs through a link in the door directory: |" + command;
    }
    case Module_Directory::Missing:
      return "There is no directory " + dir;
    case Module_Directory::Unrunnable:
      return Unrunnable_Path_Refusal(dir);
  }
  return "";
}

std::string Link_Command(const std::string& program_path, const Module_Check& check) {
  return "ln -s " + program_path + " " + check.program;
}

void Install(Sysop_Context& context, std::string name_line_text) {
  Dialogs& dialogs = context.dialogs;
  const std::string error_title = " MURKHOL3 INSTALL ERROR:";
  const std::string program_path = context.Program_Path();

  // Both directories are asked for and checked before anything is written.
  const std::string lord_prompt = "Enter path to LORD directory:";
  std::string lord_dir;
  for (;;) {
    lord_dir =
        Typed_Directory(dialogs.Dialog_Input_Text(lord_prompt, "", "", Directory_Max_Length, true));
    if (!Holds_Lord(lord_dir))
      refuse(context, lord_prompt, No_Lord_Text);
    else if (!Lord_Could_Run(lord_dir))
      refuse(context, lord_prompt, Unrunnable_Path_Refusal(lord_dir));
    else
      break;
  }
  // REMOVE reads the whole of LORD's 3RDPARTY.DAT to take the entry out again: one larger than any
  // real one is refused now, before anything is changed.
  Require_Within_Limit(lord_dir + "3RDPARTY.DAT", Third_Party_Limit);
  const Account nodes_user = Nodes_User(lord_dir);
  // The program's own directory is the one that passes as it is; offered when it does.
  const std::string own = Directory_Of(program_path);
  const std::string offered =
      Check_Module_Directory(program_path, own, nodes_user).result == Module_Directory::Passes ? own
                                                                                               : "";
  const std::string module_prompt = "Enter path to IGM directory:";
  Module_Check module;
  std::string module_dir;
  for (;;) {
    module_dir = Typed_Directory(
        dialogs.Dialog_Input_Text(module_prompt, "", offered, Directory_Max_Length, true));
    module = Check_Module_Directory(program_path, module_dir, nodes_user);
    const std::string refusal =
        Module_Directory_Refusal(program_path, module_dir, nodes_user, module);
    if (module.result == Module_Directory::Passes) break;
    // The question first, naming both ends of the link, so no long path cuts it off.
    if (module.result == Module_Directory::Needs_Link &&
        dialogs.Dialog_Yes_No(" MURKHOL3 INSTALL: ",
                              Broken_Message_Line("Make " + module.program) + " |" +
                                  Broken_Message_Line("a symbolic link to " + program_path + ",") +
                                  " |and name it in LORD's entry? ||" +
                                  why_not_own(Directory_Of(program_path), nodes_user) +
                                  ", |so the module runs through a link in its door directory.") ==
            Choice_Yes)
      break;
    refuse(context, module_prompt, refusal);
  }

  if (module.result == Module_Directory::Needs_Link) {
    Make_Symbolic_Link(program_path, module.program);
    context.notes.push_back("made the link " + module.program + " to " + program_path);
  }
  // From here on the program is the one the entry names, and its directory the module's.
  context.program_dir = Directory_Of(module.program);
  context.program_file = module.program;

  const std::string third_party = lord_dir + "3RDPARTY.DAT";
  if (!File_Exists(third_party)) {
    dialogs.Dialog_Message(error_title, "Unable to find " + third_party + " file! ||" +
                                            "Creating a new file in your LORD directory. |" +
                                            "LORD Path used:  " + lord_dir);
    New_Third_Party_File(context, third_party);
  }
  Backup_Copy(context, error_title, third_party, lord_dir + "3RDPARTY.CWI");

  const std::string version_title = " VERSION DATA USAGE: ";
  if (dialogs.Dialog_Yes_No(version_title,
                            "Include version data in the 3RDPARTY.DAT IGM entry line?") ==
      Choice_Yes) {
    dialogs.Dialog_Message(version_title,
                           "Version data was included in 3RDPARTY.DAT IGM entry lines.");
  } else {
    name_line_text = "`!Murkhollow";
    dialogs.Dialog_Message(version_title,
                           "Version data was omitted from 3RDPARTY.DAT IGM entry lines.");
  }

  // Appended even when the file holds an entry of the module already, as LORD's own add-ons do.
  Check_Entry_Paths(context, context.Program_Path(), lord_dir);
  const std::string entry = context.Program_Path() + " /N* /G" + Drop_Backslash(lord_dir);
  Append_Line(context.locks, third_party, {entry, name_line_text});
  context.notes.push_back("added the entry \"" + entry + "\" to " + third_party);

  Igm_Config& config = context.config;
  config = {};
  config.Lord_Path = lord_dir;
  // The same directory as the one entered, spelt as the module will find itself, so its first
  // visit has nothing to correct.
  config.Igm_Path = Fold_Name_Case(context.program_dir);
  config.Sysop_Name =
      dialogs.Dialog_Input_Text("Sysop's First/Last Name:", "", "", Sysop_Name_Max_Length, true);
  config.Sysop_Lord_Name =
      dialogs.Dialog_Input_Text("Sysop's LORD Name:", "", "", Sysop_Lord_Name_Max_Length, true);
  config.Bbs_Name = dialogs.Dialog_Input_Text("BBS Name:", "", "", Bbs_Name_Max_Length, true);
  const std::string number_title = " Enter Number ";
  config.Visits_Per_Day =
      dialogs.Dialog_Input_Number("Max Visits per Day allowed (MAX(10)", number_title, 10,
                                  Daily_Limit_Minimum, Daily_Limit_Maximum);
  config.Sysop_Name = Upper_Copy(config.Sysop_Name);
  config.Bbs_Name = Upper_Copy(config.Bbs_Name);
  config.Wishes_Per_Day =
      dialogs.Dialog_Input_Number("Max Wishes per Day allowed (MAX(10)", number_title, 10,
                                  Daily_Limit_Minimum, Daily_Limit_Maximum);
  context.config_file = context.program_dir + "MURKHOL3.DAT";
  Sysop_Write_Config(context);
  context.notes.push_back("wrote " + context.config_file);

  const std::string news = lord_dir + "LOGNOW.TXT";
  if (!File_Exists(news)) {
    dialogs.Dialog_Message(error_title, "Unable to find " + news + " file! ||" +
                                            "Creating a new file in your LORD directory. |" +
                                            "LORD Path used:  " + lord_dir);
    New_News_File(context, news);
  }
  Append_Line(context.locks, news,
              {" ", "  `%A suspicious person was seen walking through town today!  Rumor ",
               "  `%has it that he is a member of the `2McCour clan, `%an infamous gang ",
               "  `%of thieves.  Legend says that their hideout is located somewhere ",
               "  `%in the Forest outside of Town.  Be careful.  He may be lying in ",
               "  `%wait to rob you!  The scoundrel is `#Murkhollow`%!! ", Notice_Rule});
  context.notes.push_back("told the news in " + news);
  dialogs.Dialog_Message(" MURKHOL3 INSTALL SUCCESS: ", "Murkhollow IGM Install Completed");
  Check_At_The_End(context);
}

}  // namespace murk
