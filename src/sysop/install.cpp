#include "sysop/install.hpp"

#include "platform/files.hpp"
#include "sysop/sysop_files.hpp"
#include "text/numbers.hpp"

namespace murk {

bool Holds_Lord(const std::string& lord_dir) {
  return File_Exists(lord_dir + "LORD.EXE");
}

Module_Directory Check_Module_Directory(const std::string& program_path, const std::string& dir) {
  if (!File_Exists(dir + Name_Of(program_path))) return Module_Directory::No_Program;
  // The entry starts the program by the name it was started with, and the module then looks for
  // its files in that program's directory: settings written into another directory, beside a
  // copy or a link, would never be found.
  if (!Same_Directory(dir, Directory_Of(program_path))) return Module_Directory::Another_Program;
  return Module_Directory::Passes;
}

std::string Module_Directory_Refusal(const std::string& program_path, Module_Directory check) {
  const std::string name = Name_Of(program_path);
  if (check == Module_Directory::No_Program)
    return name +
           " does not exist in that directory. |You MUST use a directory path that "
           "contains that file.";
  return "The " + name + " in that directory is not the one you started, |which is in " +
         Directory_Of(program_path) + " ||Start the program in the directory it is to run in.";
}

void Install(Sysop_Context& context, const std::string& command_line_text,
             std::string name_line_text) {
  Dialogs& dialogs = context.dialogs;
  const std::string error_title = " MURKHOL3 INSTALL ERROR:";

  std::string lord_dir;
  for (;;) {
    lord_dir = Typed_Directory(dialogs.Dialog_Input_Text("Enter path to LORD directory:", "", "",
                                                         Directory_Max_Length, true));
    if (Holds_Lord(lord_dir)) break;
    dialogs.Dialog_Message(error_title, No_Lord_Text);
  }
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
  Append_Line(context.locks, third_party,
              {command_line_text + Drop_Backslash(lord_dir), name_line_text});

  for (;;) {
    const std::string module_dir = Typed_Directory(dialogs.Dialog_Input_Text(
        "Enter path to IGM directory:", "", "", Directory_Max_Length, true));
    const Module_Directory check = Check_Module_Directory(context.Program_Path(), module_dir);
    if (check == Module_Directory::Passes) break;
    dialogs.Dialog_Message(error_title, Module_Directory_Refusal(context.Program_Path(), check));
  }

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
  dialogs.Dialog_Message(" MURKHOL3 INSTALL SUCCESS: ", "Murkhollow IGM Install Completed");
}

}  // namespace murk
